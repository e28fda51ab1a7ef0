// The supplier screen's rows over a generated company of 5,000 suppliers and 100,000
// invoices, with one supplier of 500 transactions. Targets: the supplier rows in 150 ms or
// less, the transaction rows of the big supplier in 20 ms or less, and after a change of one
// invoice one supplier row and one transaction grid in 5 ms or less.

#include "BenchSupport.h"
#include "BigSupplier.h"
#include "model/crObj.h"
#include "transactions/SupplierScreen.h"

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
