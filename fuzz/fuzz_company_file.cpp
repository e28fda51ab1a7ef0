// libFuzzer target: arbitrary bytes as the body of a company data file.
// The harness puts a fixed header in front and stores a matching checksum, so every input
// reaches the section parser instead of stopping at the checksum test. A damaged body must
// raise Exception and leave nothing behind. A body that loads is used as the program uses a
// loaded company (supplier totals and transaction lists), then saved and loaded again: the
// saved file must load, and saving it again must settle on the same bytes.
//
// Seeds: fuzz_company_file --write-seeds=DIR writes the bodies of a few generated companies
// (libFuzzer ignores arguments that start with "--").

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "common/database/IOStream.h"
#include "common/lib/CRCFileUtils.h"
#include "common/lib/CompanyHeader.h"
#include "model/CompanyFile.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "platform/Exceptions.h"
#include "tools/DemoCompany.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_company_file: %s\n", what);
    std::abort();
}

// What the screens and reports ask of every supplier of a loaded company.
void UseSuppliers(TCreditorsSystem& sys) {
    Money sum = 0;
    for (tSupplier* s : sys.Suppliers) {
        sum ^= s->GetOutstandingTotal() ^ s->GetOverdueTotal() ^ s->GetUnpaidTotal() ^
               s->GetAvailableCredit();
        // The transaction list (built from an index) holds exactly this supplier's items.
        int own = 0;
        for (const TInvoice* inv : sys.Invoices)
            own += inv->Rec.Supplier_LRN == s->GetLRN();
        for (const TPayment* pay : sys.Payments)
            own += pay->Rec.Supplier_LRN == s->GetLRN();
        if (s->Transactions().Count() != own) Fail("wrong number of transactions of a supplier");
        for (TTxItem* tx : s->Transactions())
            if (tx->GetSupplierLRN() != s->GetLRN())
                Fail("transaction listed under another supplier");
    }
    // Keeps the totals from being optimised away.
    volatile Money sink = sum;
    (void)sink;
}

TCompanyHeaderFields HeaderOf(const TCreditorsSystem& sys) {
    TCompanyHeaderFields header;
    header.GUID = sys.CompanyRec.GUID.Str();
    header.Name = sys.CompanyRec.Company_Name.Str();
    return header;
}

// Checksum, fixed header, body: the file as LoadCompanyFile would have read it.
void MakeFile(const std::uint8_t* body, std::size_t size, TIOStream& file) {
    static const TCompanyHeaderBlock header = [] {
        TCompanyHeaderFields fields;
        fields.GUID = "{00000000-0000-0000-0000-000000000000}";
        fields.Name = "Fuzz";
        return EncodeCompanyHeader(fields);
    }();
    const std::uint8_t zeros[4] = {0, 0, 0, 0};
    file.Write(zeros, 4);
    file.Write(header.data(), header.size());
    if (size > 0) file.Write(body, std::int64_t(size));
    StoreEmbeddedCRC(file.Memory(), std::size_t(file.Size()));
}

// Parses the body as LoadCompanyFile does: on failure the company is cleared and the error
// passed on.
void Parse(TCreditorsSystem& sys, TIOStream& file) {
    CheckEmbeddedCRC(file.Memory(), std::size_t(file.Size()));
    file.SetPosition(CompanyBodyOffset);
    try {
        ParseCompanyBody(sys, file);
    } catch (...) {
        sys.ClearCompany();
        throw;
    }
}

// Loads a file the harness saved (it must load), uses it and saves it again into resaved
// with the same save count.
void LoadAndSaveAgain(TIOStream& saved, std::int32_t saveCount, TIOStream& resaved) {
    TCreditorsSystem again;
    try {
        Parse(again, saved);
    } catch (const Exception& e) {
        std::fprintf(stderr, "reloading a saved company failed: %s\n", e.what());
        Fail("a saved company does not load");
    }
    // The count wraps around at its largest value.
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(saveCount) + 1u);
    if (again.CompanyRec.File_Save_Count != next) Fail("save count not stored");
    UseSuppliers(again);

    TCompanyHeaderBlock block;
    std::memcpy(block.data(), saved.Memory() + CompanyHeaderOffset, block.size());
    TCompanyHeaderFields header = DecodeCompanyHeader(block);
    if (header.GUID != again.CompanyRec.GUID.Str() ||
        header.Name != again.CompanyRec.Company_Name.Str())
        Fail("header does not match the company record");

    again.CompanyRec.File_Save_Count = saveCount;
    BuildCompanyFile(again, HeaderOf(again), resaved);
}

// A saved file loads, and saving it again gives the same file. Loading may complete the data
// once (an empty payment method list gets the default methods), so the second save may
// differ from the first, but the third must equal the second.
void CheckSavedFile(TIOStream& saved, std::int32_t saveCount) {
    TIOStream second;
    LoadAndSaveAgain(saved, saveCount, second);
    if (second.Bytes() == saved.Bytes()) return;
    TIOStream third;
    LoadAndSaveAgain(second, saveCount, third);
    if (third.Bytes() != second.Bytes()) Fail("saving a reloaded company keeps changing the file");
}

void WriteSeeds(const std::string& dir) {
    struct TSeed {
        const char* Name;
        int Suppliers, Invoices, CreditNotes, Payments, BankAccounts, Country;
    };
    const TSeed seeds[] = {{"one_supplier", 1, 2, 0, 1, 1, 0},
                           {"small_nz", 2, 4, 1, 4, 1, 0},
                           {"small_au", 3, 8, 2, 8, 2, 1},
                           {"small_uk", 4, 12, 2, 10, 2, 2}};
    auto write = [&](const std::string& name, TCreditorsSystem& sys) {
        TIOStream file;
        BuildCompanyFile(sys, HeaderOf(sys), file);
        std::string path = dir + "/" + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) Fail("cannot write a seed");
        std::fwrite(file.Memory() + CompanyBodyOffset, 1,
                    std::size_t(file.Size() - CompanyBodyOffset), out);
        std::fclose(out);
    };
    {
        TCreditorsSystem sys;
        sys.CompanyRec.GUID.Assign("{7F3C2A10-5B1E-4D2C-9A77-0E1F2D3C4B5A}");
        sys.CompanyRec.Company_Name.Assign("Empty Ltd");
        write("empty", sys);
    }
    for (const TSeed& seed : seeds) {
        TCreditorsSystem sys;
        TDemoCompanyOptions options;
        options.Suppliers = seed.Suppliers;
        options.Invoices = seed.Invoices;
        options.LinesPerInvoice = 2;
        options.CreditNotes = seed.CreditNotes;
        options.Payments = seed.Payments;
        options.BankAccounts = seed.BankAccounts;
        options.Country = seed.Country;
        options.Seed = 11;
        options.AsAt = SessionDateOverride();
        GenerateDemoCompany(sys, options);
        sys.CompanyRec.GUID.Assign("{7F3C2A10-5B1E-4D2C-9A77-0E1F2D3C4B5B}");
        write(seed.Name, sys);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Overdue totals depend on the session date: fix it so that every run sees the same.
    SetSessionDateOverride(EncodeDate(2010, 6, 30));
    const char* flag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], flag, std::strlen(flag)) == 0) {
            WriteSeeds((*argv)[i] + std::strlen(flag));
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        TIOStream file;
        MakeFile(data, size, file);

        TIOStream saved;
        std::int32_t saveCount = 0;
        {
            TCreditorsSystem sys;
            try {
                Parse(sys, file);
            } catch (const Exception&) {
                // Damaged data raises and leaves an empty company.
                if (sys.Suppliers.Count() != 0 || sys.Invoices.Count() != 0 ||
                    sys.Payments.Count() != 0 || sys.Chart.Count() != 0 ||
                    sys.BankAccounts.Count() != 0 || sys.PaymentMethods.Count() != 0 ||
                    !(sys.CompanyRec == Company_Rec{}))
                    Fail("a failed load left data behind");
                return 0;
            }
            UseSuppliers(sys);
            saveCount = sys.CompanyRec.File_Save_Count;
            BuildCompanyFile(sys, HeaderOf(sys), saved);
        }
        // A company object is the current one for its records from construction on, so the
        // first one is gone before the second is made.
        CheckSavedFile(saved, saveCount);
    } catch (const Exception& e) {
        // Only the read of the fuzzed body may fail; using and saving what was read must not.
        std::fprintf(stderr, "unexpected Exception: %s\n", e.what());
        Fail("a loaded company raised");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception outside the program's hierarchy: %s\n", e.what());
        Fail("non-program exception");
    }
    return 0;
}
