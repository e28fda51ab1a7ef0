// The transaction lists' rows over the generated company of `ravelin-cli demo --invoices
// 100000` (100,000 invoices, 10,000 credit notes, up to 100,000 payments). Targets: the
// invoice list's rows in 200 ms or less, its rows after a filter change in 100 ms or less,
// and one changed invoice's row in a small fraction of a millisecond.

#include "BenchSupport.h"
#include "model/crObj.h"
#include "transactions/TransactionLists.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Generated once per process.
TCreditorsSystem& Company() {
    static std::unique_ptr<TCreditorsSystem> system =
        GenerateBenchCompany(DemoCommandOptions(100000));
    return *system;
}

// The list filled as the screen fills it when shown: every invoice, by due date.
void BM_InvoiceRows(benchmark::State& state) {
    TTransactionList list(Company(), tkInvoice);
    size_t rows = 0;
    for (auto _ : state) {
        rows = list.Rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_InvoiceRows)->Unit(benchmark::kMillisecond);

// The filter changed to "All", "Unpaid", "Paid" or "Part Paid": the rows again.
void BM_InvoiceFilterChange(benchmark::State& state) {
    TTransactionList list(Company(), tkInvoice);
    const int filter = static_cast<int>(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        list.SetFilter(filter);
        rows = list.Rows().size();
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        list.SetFilter(filter == ifAll ? ifUnpaid : ifAll);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_InvoiceFilterChange)
    ->Arg(ifAll)
    ->Arg(ifUnpaid)
    ->Arg(ifPaid)
    ->Arg(ifPartPaid)
    ->Unit(benchmark::kMillisecond);

// Sorted by a text column (supplier name) or a value column (amount) instead.
void BM_InvoiceRowsSorted(benchmark::State& state) {
    TTransactionList list(Company(), tkInvoice);
    list.SetSort(static_cast<int>(state.range(0)), sdDescending);
    size_t rows = 0;
    for (auto _ : state) {
        rows = list.Rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_InvoiceRowsSorted)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The other two lists, every item.
void BM_OtherListRows(benchmark::State& state) {
    TTransactionList list(Company(), static_cast<TTxKind>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        rows = list.Rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OtherListRows)->Arg(tkCreditNote)->Arg(tkPayment)->Unit(benchmark::kMillisecond);

// One invoice changed: whether it is still admitted, and its row.
void BM_OneInvoiceChanged(benchmark::State& state) {
    TCreditorsSystem& sys = Company();
    TTransactionList list(sys, tkInvoice);
    TInvoice* changed = sys.Invoices.At(sys.Invoices.Count() / 2);
    for (auto _ : state) {
        changed->Invalidate();
        const bool admitted = list.Admits(*changed);
        TListRow row = list.Row(*changed);
        benchmark::DoNotOptimize(admitted);
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_OneInvoiceChanged)->Unit(benchmark::kMicrosecond);

} // namespace
