/*
 * Builds the supplier list and the summarised and detailed aging reports, and ages a single
 * invoice or credit note into six sums. Each constructor sets a heading and columns and prints the
 * page header. It then puts one row per active supplier or per transaction with a balance. The
 * aging reports take only suppliers with a balance today and share the six money columns in the
 * order PutSums writes them. They age every transaction with AgeTransaction, by due date or by
 * invoice date.
 */
#include "model/crObj.h"
#include "reports/RptReports.h"

#include <algorithm>

namespace {

// Joins texts with line feeds and drops the line feeds in front of the first filled one.
std::string JoinLines(std::initializer_list<std::string> parts) {
    std::string text;
    bool first = true;
    for (const std::string& part : parts) {
        if (!first) text += '\n';
        text += part;
        first = false;
    }
    // Only leading line feeds go: parts "", "", "12 High St", "" give "12 High St\n". Inner and
    // trailing empties stay, and all-empty parts give an empty text.
    const std::size_t start = text.find_first_not_of('\n');
    return start == std::string::npos ? std::string() : text.substr(start);
}

void AddAgingColumns(TReport& report) {
    // These are in the same order as PutSums, so each sum lands under its caption.
    for (const char* caption :
         {"Current", "30 days", "60 days", "90 days", "120+ days", "Total Owing"})
        report.AddColumn(ckMoney, caption, true, false, true, 1.0);
}

void PutSums(TReport& report, const TAgingSums& sums) {
    report.PutMoney(true, sums.Current);
    report.PutMoney(true, sums.Days30);
    report.PutMoney(true, sums.Days60);
    report.PutMoney(true, sums.Days90);
    report.PutMoney(true, sums.Days120);
    report.PutMoney(true, sums.Total);
}

std::string AgingHeading(int basis, const std::string& date) {
    // Any basis other than 1 is described as due date, as AgeTransaction also treats it.
    return (basis == 1 ? "By invoice date as at " : "By due date as at ") + date;
}

} // namespace

void AgeTransaction(TInvoice& item, Date asAt, int basis, TAgingSums& sums) {
    const Money amount = item.BalanceAt(asAt);
    // A zero balance as at the date adds to no bucket, not even Total.
    if (amount == 0) return;
    Money* bucket = &sums.Current;
    if (!item.IsCreditNote()) {
        const Date reference = basis == 1 ? item.Rec.Invoice_Date : item.Rec.Date_Due;
        // Buckets include their lower edge: age 29 is current, 30 goes to 30 days, 95 to 90 days,
        // 120 or more to 120+. A negative age stays current.
        const int age = asAt - reference;
        if (age >= 120)
            bucket = &sums.Days120;
        else if (age >= 90)
            bucket = &sums.Days90;
        else if (age >= 60)
            bucket = &sums.Days60;
        else if (age >= 30)
            bucket = &sums.Days30;
    }
    *bucket += amount;
    // Total takes every amount, so it equals the sum of the five buckets.
    sums.Total += amount;
}

TRptSupplierList::TRptSupplierList(TCreditorsSystem& system, bool includeNotes)
    : TCatalogueReport(system, "Supplier List") {
    AddHeading("As at " + DateText(system.SessionDate()), rsCenter + rsBold);
    AddColumn(ckString, "Code", true, false, false, 0.6);
    AddColumn(ckString, "Supplier", true, false, false, 1.5);
    AddColumn(ckString, "Address", true, true, false, 1.8);
    AddColumn(ckString, "Contact Details", true, true, false, 1.5);
    if (includeNotes)
        AddColumn(ckString, "Notes", true, false, false, 1.5);
    else
        SpreadWidth(1.5);
    PrintPageHeader();

    for (tSupplier* s : system.Suppliers) {
        if (!s->IsActive()) continue;
        const Supplier_Rec& r = s->Rec;
        PutString(r.Code.Str());
        PutString(r.Name.Str());
        PutString(JoinLines(
            {r.Address_L1.Str(), r.Address_L2.Str(), r.Address_L3.Str(), r.Address_L4.Str()}));
        // The contact cell is never empty, because the Ph:, Fax: and Email: prefixes are always
        // there, even with no number.
        PutString(
            JoinLines({r.Contact_Name.Str(), "Ph:" + r.Phone_No.Str(), "Fax:" + r.Fax_No.Str(),
                       "Email:" + r.EMail_Address.Str(), r.Website.Str()}));
        if (includeNotes)
            PutString(r.Notes);
        else
            SkipColumn();
        EndRow();
        DrawSeparator(rpsDot);
    }
}

TRptSupplierAging::TRptSupplierAging(TCreditorsSystem& system, Date asAt, int basis)
    : TCatalogueReport(system, "Summarised Aging Report") {
    SetLandscape(true);
    AddHeading(AgingHeading(basis, DateText(asAt)), rsCenter + rsBold);
    AddColumn(ckString, "Code", true, false, false, 0.8);
    AddColumn(ckString, "Supplier", true, false, false, 2.2);
    AddAgingColumns(*this);
    PrintPageHeader();

    for (tSupplier* s : system.Suppliers) {
        // The supplier's balance of today decides, not its balance as at the date.
        if (!s->HasBalance()) continue;
        // Sums start fresh for each supplier, so a supplier with a balance today but none as at
        // the date prints a row of zeros.
        TAgingSums sums;
        for (TInvoice* inv : system.TransactionsOfSupplier(s->Rec.LRN).Invoices)
            AgeTransaction(*inv, asAt, basis, sums);
        PutString(s->Rec.Code.Str());
        PutString(s->Rec.Name.Str());
        PutSums(*this, sums);
        EndRow();
        AdvanceHalfLine();
    }
    PrintGrandTotals();
}

TRptSupplierDetailedAging::TRptSupplierDetailedAging(TCreditorsSystem& system, Date asAt, int basis)
    : TCatalogueReport(system, "Detailed Aging Report") {
    SetLandscape(true);
    AddHeading(AgingHeading(basis, DateText(asAt)), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Code", 0.5);
    AddHiddenColumn(ckString, "Supplier", 1.2);
    AddColumn(ckString, "Type", true, false, false, 0.8);
    AddColumn(ckString, "Reference", true, false, false, 1.2);
    AddColumn(ckDate, "Date", true, false, false, 0.6);
    AddColumn(ckDate, "Due", true, false, false, 0.6);
    AddAgingColumns(*this);
    PrintPageHeader();

    // The vector is reused across suppliers and cleared for each one.
    std::vector<TInvoice*> items;
    for (tSupplier* s : system.Suppliers) {
        if (!s->HasBalance()) continue;
        GroupHeading(*s);
        items.clear();
        for (TInvoice* inv : system.TransactionsOfSupplier(s->Rec.LRN).Invoices)
            if (inv->BalanceAt(asAt) != 0) items.push_back(inv);
        // The sort is stable on the basis date, so same-dated items keep their stored order.
        std::stable_sort(items.begin(), items.end(), [basis](const TInvoice* a, const TInvoice* b) {
            return basis == 1 ? a->Rec.Invoice_Date < b->Rec.Invoice_Date
                              : a->Rec.Date_Due < b->Rec.Date_Due;
        });
        for (TInvoice* inv : items) {
            // Sums start fresh for each item, so each row shows its nonzero balance in exactly one
            // bucket and in Total.
            TAgingSums sums;
            AgeTransaction(*inv, asAt, basis, sums);
            PutString(s->Rec.Code.Str());
            PutString(s->Rec.Name.Str());
            PutString(inv->GetTypeText());
            PutString(inv->Rec.Reference.Str());
            PutDate(inv->Rec.Invoice_Date);
            // Credit notes show no due date, and AgeTransaction keeps them current anyway.
            if (inv->IsCreditNote())
                SkipColumn();
            else
                PutDate(inv->Rec.Date_Due);
            PutSums(*this, sums);
            EndRow();
            AdvanceHalfLine();
        }
        // A subtotal line closes each supplier's group, after its group heading and rows.
        PrintSubTotals();
        AdvanceHalfLine();
    }
    PrintGrandTotals();
}
