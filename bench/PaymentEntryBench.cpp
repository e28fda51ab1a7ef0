// The payment screen's rules over a generated company of 5,000 suppliers and 100,000
// invoices, with one supplier of 2,000 open invoices (every third with a discount, every
// tenth part paid) and 200 unused credit notes. Targets: choosing that supplier fills both
// grids in 50 ms or less, also right after a change; a tick recomputes the totals in 1 ms or
// less.

#include "BenchSupport.h"
#include "PaymentSupplier.h"
#include "model/crObj.h"
#include "transactions/PaymentEntry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct TBenchCompany {
    std::unique_ptr<TCreditorsSystem> System;
    tSupplier* Big = nullptr;
};

// Generated once per process.
TBenchCompany& Company() {
    static TBenchCompany company = [] {
        TBenchCompany c;
        c.System = GenerateBenchCompany(LargeCompanyOptions());
        c.Big = AddPaymentSupplier(*c.System);
        return c;
    }();
    return company;
}

// Choosing the supplier: both grids filled, the method and bank account chosen. With
// range(0) set, a record changed just before, so the supplier's list is built again.
void BM_FillForSupplier(benchmark::State& state) {
    TBenchCompany& c = Company();
    TPaymentEntry entry(*c.System);
    const bool afterChange = state.range(0) != 0;
    size_t rows = 0;
    for (auto _ : state) {
        if (afterChange) c.Big->Invalidate();
        entry.SelectSupplier(c.Big);
        rows = entry.InvoiceRows().size() + entry.CreditRows().size();
        benchmark::DoNotOptimize(rows);
        entry.SelectSupplier(nullptr);
    }
    state.counters["rows"] = static_cast<double>(rows);
    if (rows != OpenInvoices + CreditNotes) state.SkipWithError("the grids are not full");
}
BENCHMARK(BM_FillForSupplier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One click in each grid, each recomputing the three totals.
void BM_TickRecomputesTotals(benchmark::State& state) {
    TBenchCompany& c = Company();
    TPaymentEntry entry(*c.System);
    entry.SelectSupplier(c.Big);
    const bool credits = state.range(0) != 0;
    int row = 0;
    for (auto _ : state) {
        if (credits)
            entry.ClickCreditCheckBox(row % CreditNotes);
        else
            entry.ClickInvoiceCheckBox(row % OpenInvoices, icPayInFull);
        ++row;
        benchmark::DoNotOptimize(entry.PaymentTotal());
    }
}
BENCHMARK(BM_TickRecomputesTotals)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A typed amount on a row of the big grid.
void BM_TypeAmount(benchmark::State& state) {
    TBenchCompany& c = Company();
    TPaymentEntry entry(*c.System);
    entry.SelectSupplier(c.Big);
    int row = 0;
    for (auto _ : state) {
        entry.TypeAmountPaid(row % OpenInvoices, 500 + row % 7);
        ++row;
        benchmark::DoNotOptimize(entry.PaymentTotal());
    }
}
BENCHMARK(BM_TypeAmount)->Unit(benchmark::kMicrosecond);

} // namespace
