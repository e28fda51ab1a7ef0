// Invoice entry's rules on an invoice of 200 coded lines. Target: the recalculation after a
// change of the header or of a line in 2 ms or less. Loading the invoice into the rules is
// measured too: it is the part of opening the invoice on the screen (50 ms or less with the
// widgets) that the rules do.

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/InvoiceEntry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int LineCount = 200;

struct TBenchCompany {
    TCreditorsSystem System;
    TInvoice* Invoice = nullptr;

    TBenchCompany() {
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
        System.Suppliers.Insert(supplier.get());

        auto invoice = std::make_unique<TInvoice>();
        invoice->Rec.LRN = System.NextInvoiceLRN();
        invoice->Rec.Supplier_LRN = supplier.release()->Rec.LRN;
        invoice->Rec.Invoice_Date = EncodeDate(2010, 3, 1);
        invoice->Rec.Date_Due = EncodeDate(2010, 4, 20);
        invoice->Rec.Reference.Assign("BIG-200");
        invoice->Rec.Net = true;
        Money net = 0, tax = 0;
        for (int i = 0; i < LineCount; ++i) {
            auto line = std::make_unique<TInvoiceLine>();
            line->Rec.Account_Code.Assign(
                std::to_string(4000 + (i % 60) * 10)); // some not in the chart
            line->Rec.Description = "Line " + std::to_string(i);
            line->Rec.Amount = 1000 + i * 7;
            line->Rec.Tax = line->Rec.Amount * 15 / 100;
            net += line->Rec.Amount;
            tax += line->Rec.Tax;
            invoice->Lines.Add(line.release());
        }
        invoice->Rec.Amount = net + tax;
        invoice->Rec.Tax = tax;
        Invoice = invoice.get();
        System.Invoices.Insert(invoice.release());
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
