// The invoice entry screen in its window opening an invoice of 200 coded lines for editing, as
// the supplier screen asks it to. Target: 50 ms or less from the request to the painted screen.

#include "BenchWindow.h"
#include "app/AppMessages.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/ui/frmInvoiceEnter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A company with a chart of 50 accounts and two invoices of 200 lines each (some coded to
// accounts that are not in the chart, shown in red), and the screen on it.
struct TBench {
    TCreditorsSystem System;
    TInvoice* Invoices[2] = {};
    TBenchRequests Requests;
    std::unique_ptr<TInvoiceEnterForm> Form;

    TBench() {
        const LRN supplier = AddChartAndNetSupplier(System);
        for (int n = 0; n < 2; ++n)
            Invoices[n] =
                AddCodedInvoice(System, supplier, EncodeDate(2010, 3, 1 + n),
                                "BIG-" + std::to_string(n), n, " of " + std::to_string(n));
        Form = std::make_unique<TInvoiceEnterForm>(System, Requests);
        ShowBenchScreen(System, *Form);
        QApplication::processEvents();
    }

    void Open(TEntryMode mode, TDBItem* object) {
        Form->HandleRequest(MakeScreenRequest(TScreenAction::EnterInvoice, mode,
                                              TEntryOrigin::SupplierScreen, object));
        QApplication::processEvents();
    }
};

TBench& Bench() {
    static TBench* bench = [] {
        BenchApp();
        return new TBench;
    }();
    return *bench;
}

// Opening an invoice of 200 lines for editing. Argument 0: the screen held a new, empty entry
// (every row is made); 1: it held the other invoice of 200 lines (every cell is rewritten).
void BM_OpenBigInvoice(benchmark::State& state) {
    TBench& b = Bench();
    const bool fromOther = state.range(0) != 0;
    int which = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (fromOther)
            which = 1 - which;
        else
            b.Open(TEntryMode::New, nullptr);
        state.ResumeTiming();
        b.Open(TEntryMode::Edit, b.Invoices[which]);
    }
    state.counters["rows"] = b.Form->gdLines()->rowCount();
}
BENCHMARK(BM_OpenBigInvoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
