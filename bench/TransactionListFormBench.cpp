// The invoice list in its window over the generated company of `ravelin-cli demo --invoices
// 100000` (100,000 invoices, 10,000 credit notes, 100,000 payments). Targets: the list filled
// in 200 ms or less, a filter change in 100 ms or less, and a change of one invoice repainting
// its one row.

#include "BenchWindow.h"
#include "app/Grid.h"
#include "model/crObj.h"
#include "transactions/TransactionLists.h"
#include "transactions/ui/frmTransactionList.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <memory>
#include <set>

namespace {

// The company and the screen on it, made once per process.
struct TBench {
    std::unique_ptr<TCompanySession> Session;
    TCreditorsSystem* System = nullptr; // the session's company
    TBenchRequests Requests;
    std::unique_ptr<TInvoiceListForm> Form;
};

TBench& Bench() {
    static TBench* bench = [] {
        BenchApp();
        UseBenchDataFolder();
        auto* b = new TBench;
        b->Session = GenerateBenchSession(DemoCommandOptions(100000));
        b->System = &b->Session->Company();
        b->Form = std::make_unique<TInvoiceListForm>(*b->Session, b->Requests);
        ShowBenchScreen(*b->System, *b->Form);
        b->Form->ScreenShown(); // as the main window shows it
        QApplication::processEvents();
        return b;
    }();
    return *bench;
}

// The list filled as when the company opens or the cut-off changes: every invoice, by due
// date, painted and sorted.
void BM_InvoiceListFill(benchmark::State& state) {
    TBench& b = Bench();
    b.Form->cbFilter()->setCurrentIndex(ifAll);
    for (auto _ : state) {
        b.Form->InvoiceManager()->Refresh();
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->Grid()->RowCount();
}
BENCHMARK(BM_InvoiceListFill)->Unit(benchmark::kMillisecond);

// The filter combo changed to "All", "Unpaid", "Paid" or "Part Paid" (from another item).
void BM_InvoiceListFilterChange(benchmark::State& state) {
    TBench& b = Bench();
    const int filter = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        b.Form->cbFilter()->setCurrentIndex(filter == ifPartPaid ? ifUnpaid : ifPartPaid);
        QApplication::processEvents();
        state.ResumeTiming();
        b.Form->cbFilter()->setCurrentIndex(filter);
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->Grid()->RowCount();
    b.Form->cbFilter()->setCurrentIndex(ifAll);
}
BENCHMARK(BM_InvoiceListFilterChange)
    ->Arg(ifAll)
    ->Arg(ifUnpaid)
    ->Arg(ifPaid)
    ->Arg(ifPartPaid)
    ->Unit(benchmark::kMillisecond);

// A click on a column header with all 100,000 listed: the rows sorted again by the date due,
// the amount, the balance (by value) or the supplier name (by text).
void BM_InvoiceListSort(benchmark::State& state) {
    TBench& b = Bench();
    b.Form->cbFilter()->setCurrentIndex(ifAll);
    QApplication::processEvents();
    TGrid* grid = b.Form->Grid();
    const int column = static_cast<int>(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        ascending = !ascending;
        grid->SetSortColumn(column, ascending);
        QApplication::processEvents();
    }
    state.counters["rows"] = grid->RowCount();
    grid->SetSortColumn(b.Form->Rules().DefaultSortColumn(), true);
}
BENCHMARK(BM_InvoiceListSort)->Arg(6)->Arg(4)->Arg(5)->Arg(2)->Unit(benchmark::kMillisecond);

// One invoice changed, as the company tells it, with all 100,000 listed: its row is repainted
// and moved to its place. The counter says how many rows were repainted.
void BM_OneInvoiceChanged(benchmark::State& state) {
    TBench& b = Bench();
    b.Form->cbFilter()->setCurrentIndex(ifAll);
    QApplication::processEvents();
    TInvoice* changed = nullptr;
    for (TInvoice* inv : b.System->Invoices)
        if (inv->IsInvoice()) changed = inv;
    std::set<int> rows;
    auto connection =
        QObject::connect(b.Form->Grid()->GridModel(), &QAbstractItemModel::dataChanged,
                         [&rows](const QModelIndex& from, const QModelIndex& to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows.insert(row);
                         });
    for (auto _ : state) {
        changed->Rec.Notes = changed->Rec.Notes.empty() ? "Checked" : "";
        b.System->Broadcast({TChanged::Invoice, TChangeKind::Changed, changed});
        QApplication::processEvents();
    }
    QObject::disconnect(connection);
    state.counters["rows_repainted"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_OneInvoiceChanged)->Unit(benchmark::kMicrosecond);

// The "View" box changed from "Last 3 Months" to "All Data" (or back) with the list on "All":
// the company tells every screen, and the list is filled again for the new cut-off.
void BM_InvoiceListViewChange(benchmark::State& state) {
    TBench& b = Bench();
    b.Form->cbFilter()->setCurrentIndex(ifAll);
    QApplication::processEvents();
    const bool toAll = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.System->SetCutoffPeriod(toAll ? cpThreeMonths : cpAllData);
        QApplication::processEvents();
        state.ResumeTiming();
        b.System->SetCutoffPeriod(toAll ? cpAllData : cpThreeMonths);
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->Grid()->RowCount();
    b.System->SetCutoffPeriod(cpAllData);
}
BENCHMARK(BM_InvoiceListViewChange)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
