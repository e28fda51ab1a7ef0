// The payment screen in its window over a generated company of 5,000 suppliers and 100,000
// invoices, with one supplier of 2,000 open invoices and 200 unused credit notes. Targets:
// choosing that supplier fills the screen (both grids, totals, method controls, painted) in
// 50 ms or less; a tick in either grid recomputes and shows the totals in 1 ms or less.

#include "BenchWindow.h"
#include "PaymentSupplier.h"
#include "model/crObj.h"
#include "transactions/ui/frmPaymentEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The company and the screen on it, made once per process.
struct TBench {
    std::unique_ptr<TCreditorsSystem> System;
    tSupplier* Big = nullptr;
    TBenchRequests Requests;
    std::unique_ptr<TPaymentEntryForm> Form;

    // As the user's choice in the supplier combo, painted.
    void Choose(tSupplier* s) {
        QComboBox* combo = Form->cbSupplier();
        combo->setCurrentIndex(s ? combo->findText(QString::fromLatin1(s->Rec.Code.Str())) : -1);
        QApplication::processEvents();
    }
};

TBench& Bench() {
    static TBench* bench = [] {
        BenchApp();
        auto* b = new TBench;
        b->System = GenerateBenchCompany(LargeCompanyOptions());
        b->Big = AddPaymentSupplier(*b->System);
        b->Form = std::make_unique<TPaymentEntryForm>(*b->System, b->Requests);
        ShowBenchScreen(*b->System, *b->Form);
        b->Form->ScreenShown();
        QApplication::processEvents();
        return b;
    }();
    return *bench;
}

// With range(0) set, a record of the supplier changed just before, so its list is built again.
void BM_ChooseBigSupplier(benchmark::State& state) {
    TBench& b = Bench();
    const bool afterChange = state.range(0) != 0;
    int rows = 0;
    for (auto _ : state) {
        if (afterChange) b.Big->Invalidate();
        b.Choose(b.Big);
        rows = b.Form->InvoiceModel()->rowCount() + b.Form->CreditModel()->rowCount();
        state.PauseTiming();
        b.Choose(nullptr);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (rows != OpenInvoices + CreditNotes) state.SkipWithError("the grids are not full");
}
BENCHMARK(BM_ChooseBigSupplier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on a check box of the given grid (0 invoices, 1 credit notes), through the grid's
// model as the view's delegate sends it, with the row and the totals repainted.
void BM_TickShowsTotals(benchmark::State& state) {
    TBench& b = Bench();
    b.Choose(b.Big);
    const bool credits = state.range(0) != 0;
    TPaymentRowsModel* model = credits ? b.Form->CreditModel() : b.Form->InvoiceModel();
    const int column = credits ? int(ccUseCredit) : int(icPayInFull);
    int row = 0;
    QString shown;
    for (auto _ : state) {
        const QModelIndex index = model->index(row % model->rowCount(), column);
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        QApplication::processEvents();
        shown = b.Form->cxPayment()->text();
        ++row;
    }
    benchmark::DoNotOptimize(shown);
    b.Choose(nullptr);
}
BENCHMARK(BM_TickShowsTotals)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
