#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "tools/DemoCompany.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Set-up shared by the benchmarks (no Qt here: the benchmarks of the rules include it too).

// The day the benchmarks' companies are seen from, unless one says otherwise.
inline Date BenchSessionDate() {
    return EncodeDate(2010, 3, 31);
}

// The generated company of the supplier and payment screens: 5,000 suppliers, 100,000
// invoices, 10,000 credit notes and up to 100,000 payments.
inline TDemoCompanyOptions LargeCompanyOptions() {
    TDemoCompanyOptions options;
    options.Suppliers = 5000;
    options.Invoices = 100000;
    options.CreditNotes = 10000;
    options.Payments = 100000;
    return options;
}

// The company of `ravelin-cli demo --invoices N`: the demo's suppliers, N invoices, a tenth as
// many credit notes and up to N payments.
inline TDemoCompanyOptions DemoCommandOptions(int invoices) {
    TDemoCompanyOptions options;
    options.Invoices = invoices;
    options.CreditNotes = invoices / 10;
    options.Payments = invoices;
    return options;
}

// The session date is set first: the generator dates the transactions from it.
inline void FillBenchCompany(TCreditorsSystem& sys, const TDemoCompanyOptions& options,
                             Date sessionDate = BenchSessionDate()) {
    SetSessionDateOverride(sessionDate);
    GenerateDemoCompany(sys, options);
}

inline std::unique_ptr<TCreditorsSystem>
GenerateBenchCompany(const TDemoCompanyOptions& options, Date sessionDate = BenchSessionDate()) {
    auto sys = std::make_unique<TCreditorsSystem>();
    FillBenchCompany(*sys, options, sessionDate);
    return sys;
}

// A temporary folder of the process's own, made on first use and removed at exit.
inline const std::string& BenchFolder() {
    struct TFolder {
        std::string Path;
        ~TFolder() {
            std::error_code ec;
            std::filesystem::remove_all(Path, ec);
        }
    };
    static const TFolder folder{[] {
        std::string name =
            (std::filesystem::temp_directory_path() / "ravelin-bench-XXXXXX").string();
        return std::string(::mkdtemp(name.data()));
    }()};
    return folder.Path;
}

// The invoice entry benchmarks' company: a chart of 50 accounts (4000 to 4490 by tens) and
// one supplier whose invoices are entered net of tax. Returns the supplier's LRN.
inline LRN AddChartAndNetSupplier(TCreditorsSystem& sys) {
    sys.CompanyRec.Company_Name.Assign("Bench Ltd");
    sys.CompanyRec.Use_Chart = true;
    for (int i = 0; i < 50; ++i) {
        auto account = std::make_unique<Account_Rec>();
        account->Account_Code.Assign(std::to_string(4000 + i * 10));
        account->Account_Description.Assign("Account " + std::to_string(i));
        sys.Chart.Insert(account.release());
    }
    auto supplier = std::make_unique<tSupplier>();
    supplier->Rec.LRN = sys.NextSupplierLRN();
    supplier->Rec.Code.Assign("BIG");
    supplier->Rec.Name.Assign("Big Supplies");
    supplier->Rec.Invoice_Net = true;
    const LRN lrn = supplier->Rec.LRN;
    sys.Suppliers.Insert(supplier.release());
    return lrn;
}

constexpr int CodedInvoiceLines = 200;

// A net invoice of 200 coded lines with 15% tax, due on 20 April 2010. Line i is coded to
// account 4000 + ((i + shift) % 60) * 10, so some codes are not in the chart, and its amount
// is 1000 + 7i + shift; its description is "Line i" followed by lineSuffix.
inline TInvoice* AddCodedInvoice(TCreditorsSystem& sys, LRN supplier, Date date,
                                 const std::string& reference, int shift,
                                 const std::string& lineSuffix) {
    auto invoice = std::make_unique<TInvoice>();
    invoice->Rec.LRN = sys.NextInvoiceLRN();
    invoice->Rec.Supplier_LRN = supplier;
    invoice->Rec.Invoice_Date = date;
    invoice->Rec.Date_Due = EncodeDate(2010, 4, 20);
    invoice->Rec.Reference.Assign(reference);
    invoice->Rec.Net = true;
    Money net = 0, tax = 0;
    for (int i = 0; i < CodedInvoiceLines; ++i) {
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Account_Code.Assign(std::to_string(4000 + ((i + shift) % 60) * 10));
        line->Rec.Description = "Line " + std::to_string(i) + lineSuffix;
        line->Rec.Amount = 1000 + i * 7 + shift;
        line->Rec.Tax = line->Rec.Amount * 15 / 100;
        net += line->Rec.Amount;
        tax += line->Rec.Tax;
        invoice->Lines.Add(line.release());
    }
    invoice->Rec.Amount = net + tax;
    invoice->Rec.Tax = tax;
    sys.Invoices.Insert(invoice.get());
    return invoice.release();
}
