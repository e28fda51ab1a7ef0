// The supplier screen's rows over a generated company of 5,000 suppliers and 100,000
// invoices, with one supplier of 500 transactions. Targets: the supplier rows in 150 ms or
// less, the transaction rows of the big supplier in 20 ms or less, and after a change of one
// invoice one supplier row and one transaction grid in 5 ms or less.

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "tools/DemoCompany.h"
#include "transactions/SupplierScreen.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int BigSupplierInvoices = 300;
constexpr int BigSupplierPayments = 200;

// Adds a supplier with 300 invoices (every third with a discount) and 200 payments, each
// settling one of them, a few taking the discount and every tenth voided.
tSupplier* AddBigSupplier(TCreditorsSystem& sys) {
    auto owned = std::make_unique<tSupplier>();
    owned->Rec.LRN = sys.NextSupplierLRN();
    owned->Rec.Code.Assign("ZZBIG");
    owned->Rec.Name.Assign("Big Volume Supplies Ltd");
    owned->Rec.Contact_Name.Assign("Pat Lee");
    sys.Suppliers.Insert(owned.get());
    tSupplier* s = owned.release();

    const Date start = EncodeDate(2008, 1, 1);
    std::vector<TInvoice*> invoices;
    for (int i = 0; i < BigSupplierInvoices; ++i) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        inv->Rec.Invoice_Date = start + i * 2;
        inv->Rec.Date_Due = inv->Rec.Invoice_Date + 30;
        inv->Rec.Amount = 10000 + i * 37;
        if (i % 3 == 0) {
            inv->Rec.Discount_Amount = 250;
            inv->Rec.Discount_Expiry_Date = inv->Rec.Invoice_Date + 10;
        }
        inv->Rec.Reference.Assign("BIG" + std::to_string(i));
        sys.Invoices.Insert(inv.get());
        invoices.push_back(inv.release());
    }
    for (int i = 0; i < BigSupplierPayments; ++i) {
        TInvoice* paid = invoices[static_cast<size_t>(i)];
        const bool discount = paid->Rec.Discount_Amount != 0 && i % 2 == 0;
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = paid->Rec.Invoice_Date + 20;
        pay->Rec.Amount = paid->Rec.Amount - (discount ? paid->Rec.Discount_Amount : 0);
        pay->Rec.Reference.Assign("BP" + std::to_string(i));
        if (i % 10 == 9) {
            pay->Rec.Void_Date = pay->Rec.Date + 1;
            pay->Rec.Void_Reason = "Stopped";
        } else {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = paid->Rec.LRN;
            link->Rec.Amount = pay->Rec.Amount;
            link->Rec.Discount_Used = discount;
            link->Invoice = paid;
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            paid->PaymentLinks().AddLink(raw);
        }
        sys.Payments.Insert(pay.release());
    }
    return s;
}

struct TBenchCompany {
    std::unique_ptr<TCreditorsSystem> System;
    tSupplier* Big = nullptr;
};

// Generated once per process.
TBenchCompany& Company() {
    static TBenchCompany company = [] {
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        TBenchCompany c;
        c.System = std::make_unique<TCreditorsSystem>();
        TDemoCompanyOptions options;
        options.Suppliers = 5000;
        options.Invoices = 100000;
        options.CreditNotes = 10000;
        options.Payments = 100000;
        GenerateDemoCompany(*c.System, options);
        c.Big = AddBigSupplier(*c.System);
        return c;
    }();
    return company;
}

void InvalidateSuppliers(TCreditorsSystem& sys) {
    for (tSupplier* s : sys.Suppliers)
        s->Invalidate();
}

// The screen filled right after the company is opened: every supplier's totals computed.
void BM_SupplierRowsFirstFill(benchmark::State& state) {
    TCreditorsSystem& sys = *Company().System;
    TSupplierScreen screen(sys);
    screen.SetSort(static_cast<int>(state.range(0)), sdAscending);
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InvalidateSuppliers(sys);
        state.ResumeTiming();
        rows = screen.SupplierRows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SupplierRowsFirstFill)
    ->Arg(scCode)
    ->Arg(scName)
    ->Arg(scTotalOwing)
    ->Unit(benchmark::kMillisecond);

// Filled again with the totals known (a filter or sort change).
void BM_SupplierRowsRefill(benchmark::State& state) {
    TCreditorsSystem& sys = *Company().System;
    TSupplierScreen screen(sys);
    screen.SetFilter(static_cast<int>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        rows = screen.SupplierRows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SupplierRowsRefill)
    ->Arg(sfAll)
    ->Arg(sfCurrentDue)
    ->Arg(sfOverdue)
    ->Unit(benchmark::kMillisecond);

// Choosing the supplier of 500 transactions.
void BM_TransactionRowsOfBigSupplier(benchmark::State& state) {
    TBenchCompany& c = Company();
    TSupplierScreen screen(*c.System);
    screen.SetShowVoided(state.range(0) != 0);
    c.Big->Transactions(); // its totals are known once the supplier grid shows it
    size_t rows = 0;
    for (auto _ : state) {
        screen.SelectSuppliers({c.Big});
        rows = screen.TransactionRows().size();
        benchmark::DoNotOptimize(rows);
        screen.SelectSuppliers({});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_TransactionRowsOfBigSupplier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One invoice of the big supplier changed: its row and its transaction grid again.
void BM_OneInvoiceChanged(benchmark::State& state) {
    TBenchCompany& c = Company();
    TSupplierScreen screen(*c.System);
    screen.SelectSuppliers({c.Big});
    TInvoice* changed = static_cast<TInvoice*>(c.Big->Transactions().At(0));
    size_t rows = 0;
    for (auto _ : state) {
        changed->Invalidate();
        c.Big->Invalidate();
        TSupplierRow row = screen.SupplierRow(*c.Big);
        rows = screen.TransactionRows().size();
        benchmark::DoNotOptimize(row);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OneInvoiceChanged)->Unit(benchmark::kMillisecond);

} // namespace
