// The supplier screen in its window over a generated company of 5,000 suppliers and 100,000
// invoices, with one supplier of 500 transactions. Targets: the screen filled in 150 ms or
// less, the big supplier's transaction grid in 20 ms or less, and a change of one invoice (one
// supplier row repainted, one transaction grid refilled) in 5 ms or less.

#include "BenchWindow.h"
#include "BigSupplier.h"
#include "app/Grid.h"
#include "model/crObj.h"
#include "transactions/ui/frmSupplier.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The company and the screen on it, made once per process.
struct TBench {
    std::unique_ptr<TCompanySession> Session;
    TCreditorsSystem* System = nullptr; // the session's company
    tSupplier* Big = nullptr;
    tSupplier* Other = nullptr;
    TBenchRequests Requests;
    std::unique_ptr<TSupplierForm> Form;

    void Select(tSupplier* s) {
        TGrid* grid = Form->gdSuppliers();
        grid->SelectRow(Form->SupplierManager().FindRow(*s));
        Form->UpdateSelection();
    }
};

TBench& Bench() {
    static TBench* bench = [] {
        BenchApp();
        UseBenchDataFolder();
        auto* b = new TBench;
        b->Session = GenerateBenchSession(LargeCompanyOptions());
        b->System = &b->Session->Company();
        b->Big = AddBigSupplier(*b->System);
        b->Other = b->System->Suppliers.At(0);
        b->Form = std::make_unique<TSupplierForm>(*b->Session, b->Requests);
        ShowBenchScreen(*b->System, *b->Form);
        QApplication::processEvents();
        return b;
    }();
    return *bench;
}

// The screen filled right after a company is opened: every supplier's totals computed, the
// rows painted.
void BM_SupplierFormFill(benchmark::State& state) {
    TBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        for (tSupplier* s : b.System->Suppliers)
            s->Invalidate();
        state.ResumeTiming();
        b.Form->SupplierManager().Refresh();
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->gdSuppliers()->RowCount();
}
BENCHMARK(BM_SupplierFormFill)->Unit(benchmark::kMillisecond);

// Choosing the supplier of 500 transactions ("Show voided" ticked: all of them).
void BM_ChooseBigSupplier(benchmark::State& state) {
    TBench& b = Bench();
    b.Form->Rules().SetShowVoided(true);
    b.Big->Transactions(); // its totals are known once the supplier grid shows it
    for (auto _ : state) {
        state.PauseTiming();
        b.Select(b.Other);
        QApplication::processEvents();
        state.ResumeTiming();
        b.Select(b.Big);
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->gdTrans()->RowCount();
    b.Form->Rules().SetShowVoided(false);
}
BENCHMARK(BM_ChooseBigSupplier)->Unit(benchmark::kMillisecond);

// One invoice changed, as the company tells it: the invoice, then its supplier. The supplier's
// row is repainted and its transaction grid refilled. Arguments: the supplier (0: one of the
// generated ones, 1: the one of 500 transactions) and whether the company has recomputed the
// supplier before the screen hears of it (1: the time is the screen's alone; 0: it includes the
// company rebuilding its index of transactions after the change).
void BM_OneInvoiceChanged(benchmark::State& state) {
    TBench& b = Bench();
    tSupplier* s = state.range(0) ? b.Big : b.System->Suppliers.At(b.System->Suppliers.Count() / 2);
    const bool screenOnly = state.range(1) != 0;
    b.Select(s);
    QApplication::processEvents();
    auto* changed = static_cast<TInvoice*>(s->Transactions().At(0));
    for (auto _ : state) {
        if (screenOnly) state.PauseTiming();
        changed->Invalidate();
        s->Invalidate();
        if (screenOnly) {
            s->Transactions();
            state.ResumeTiming();
        }
        b.System->Broadcast({TChanged::Invoice, TChangeKind::Changed, changed});
        b.System->Broadcast({TChanged::Supplier, TChangeKind::Changed, s});
        QApplication::processEvents();
    }
    state.counters["rows"] = b.Form->gdTrans()->RowCount();
}
BENCHMARK(BM_OneInvoiceChanged)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
