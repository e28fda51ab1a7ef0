// Invoice entry's rules on an invoice of 200 coded lines. Target: the recalculation after a
// change of the header or of a line in 2 ms or less. Loading the invoice into the rules is
// measured too: it is the part of opening the invoice on the screen (50 ms or less with the
// widgets) that the rules do.

#include "BenchSupport.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/InvoiceEntry.h"

#include <benchmark/benchmark.h>

namespace {

struct TBenchCompany {
    TCreditorsSystem System;
    TInvoice* Invoice = nullptr;

    TBenchCompany() {
        Invoice = AddCodedInvoice(System, AddChartAndNetSupplier(System), EncodeDate(2010, 3, 1),
                                  "BIG-200", 0, "");
    }
};

void BM_RecalculateAfterHeaderChange(benchmark::State& state) {
    TBenchCompany company;
    TInvoiceEntry entry(company.System, TEntryKind::Invoice);
    entry.OpenEdit(*company.Invoice, TEntryOrigin::TransactionList);
    entry.Recalculate();
    const Money total = entry.Total();
    bool up = false;
    for (auto _ : state) {
        up = !up;
        entry.EnterTotal(up ? total + 100 : total);
        benchmark::DoNotOptimize(entry.Recalculate());
    }
    state.counters["rows"] = entry.RowCount();
}
BENCHMARK(BM_RecalculateAfterHeaderChange)->Unit(benchmark::kMicrosecond);

void BM_RecalculateAfterLineAmount(benchmark::State& state) {
    TBenchCompany company;
    TInvoiceEntry entry(company.System, TEntryKind::Invoice);
    entry.OpenEdit(*company.Invoice, TEntryOrigin::TransactionList);
    entry.Recalculate();
    const Money amount = entry.Lines()[100].AmountValue();
    bool up = false;
    for (auto _ : state) {
        up = !up;
        entry.EnterLineAmount(100, up ? amount + 333 : amount);
        benchmark::DoNotOptimize(entry.Recalculate());
    }
    state.counters["rows"] = entry.RowCount();
}
BENCHMARK(BM_RecalculateAfterLineAmount)->Unit(benchmark::kMicrosecond);

void BM_LoadInvoiceIntoTheRules(benchmark::State& state) {
    TBenchCompany company;
    TInvoiceEntry entry(company.System, TEntryKind::Invoice);
    for (auto _ : state) {
        entry.OpenEdit(*company.Invoice, TEntryOrigin::TransactionList);
        entry.Recalculate();
        benchmark::DoNotOptimize(entry.HasUnsavedChanges());
    }
}
BENCHMARK(BM_LoadInvoiceIntoTheRules)->Unit(benchmark::kMicrosecond);

} // namespace
