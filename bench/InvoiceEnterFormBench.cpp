// The invoice entry screen in its window opening an invoice of 200 coded lines for editing, as
// the supplier screen asks it to. Target: 50 ms or less from the request to the painted screen.

#include "app/AppMessages.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/ui/frmInvoiceEnter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int LineCount = 200;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the end of the process: Qt's objects must not be torn down by the exit handlers.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A company with a chart of 50 accounts and two invoices of 200 lines each (some coded to
// accounts that are not in the chart, shown in red), and the screen on it.
struct TBench {
    TCreditorsSystem System;
    TInvoice* Invoices[2] = {};
    std::unique_ptr<TInvoiceEnterForm> Form;

    TBench() {
        System.CompanyRec.Company_Name.Assign("Bench Ltd");
        System.CompanyRec.Use_Chart = true;
        for (int i = 0; i < 50; ++i) {
            auto account = std::make_unique<Account_Rec>();
            account->Account_Code.Assign(std::to_string(4000 + i * 10));
            account->Account_Description.Assign("Account " + std::to_string(i));
            System.Chart.Insert(account.release());
        }
        auto supplier = std::make_unique<tSupplier>();
        supplier->Rec.LRN = System.NextSupplierLRN();
        supplier->Rec.Code.Assign("BIG");
        supplier->Rec.Name.Assign("Big Supplies");
        supplier->Rec.Invoice_Net = true;
        const LRN supplierLRN = supplier->Rec.LRN;
        System.Suppliers.Insert(supplier.release());
        for (int n = 0; n < 2; ++n) {
            auto invoice = std::make_unique<TInvoice>();
            invoice->Rec.LRN = System.NextInvoiceLRN();
            invoice->Rec.Supplier_LRN = supplierLRN;
            invoice->Rec.Invoice_Date = EncodeDate(2010, 3, 1 + n);
            invoice->Rec.Date_Due = EncodeDate(2010, 4, 20);
            invoice->Rec.Reference.Assign("BIG-" + std::to_string(n));
            invoice->Rec.Net = true;
            Money net = 0, tax = 0;
            for (int i = 0; i < LineCount; ++i) {
                auto line = std::make_unique<TInvoiceLine>();
                line->Rec.Account_Code.Assign(std::to_string(4000 + ((i + n) % 60) * 10));
                line->Rec.Description = "Line " + std::to_string(i) + " of " + std::to_string(n);
                line->Rec.Amount = 1000 + i * 7 + n;
                line->Rec.Tax = line->Rec.Amount * 15 / 100;
                net += line->Rec.Amount;
                tax += line->Rec.Tax;
                invoice->Lines.Add(line.release());
            }
            invoice->Rec.Amount = net + tax;
            invoice->Rec.Tax = tax;
            Invoices[n] = invoice.get();
            System.Invoices.Insert(invoice.release());
        }
        Form = std::make_unique<TInvoiceEnterForm>(System);
        System.RegisterScreen(Form.get());
        Form->resize(1200, 800);
        Form->show();
        QApplication::processEvents();
    }

    void Open(int mode, TDBItem* object) {
        Form->HandleMessage(TScreenMessage{msgEnterInvoice, MakeWParam(mode, 1), object});
        QApplication::processEvents();
    }
};

TBench& Bench() {
    static TBench* bench = [] {
        App();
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
            b.Open(emNew, nullptr);
        state.ResumeTiming();
        b.Open(emEdit, b.Invoices[which]);
    }
    state.counters["rows"] = b.Form->gdLines()->rowCount();
}
BENCHMARK(BM_OpenBigInvoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
