/*
 * Builds the creditor reports over invoices and credit notes: unpaid invoices, invoices due within
 * some days, paid invoices in a date range, the transaction list and available credit notes. Each
 * constructor declares its headings and columns, prints the page header, then walks the system's
 * suppliers and streams one row per item through PutString, PutMoney, PutDate and SkipColumn,
 * closing each row with EndRow. Per-supplier groups open with GroupHeading and close with
 * PrintSubTotals, and every report ends with PrintGrandTotals. Cells must be put in the order the
 * columns were added, hidden ones included, so every branch that leaves a cell empty calls
 * SkipColumn to keep later values under their captions.
 */
#include "model/crObj.h"
#include "reports/RptReports.h"

#include <algorithm>

namespace {

// Open means IsInvoice holds and the status is Unpaid or PartPaid; any other status, Paid
// included, is not open.
bool IsOpenInvoice(TInvoice& inv) {
    if (!inv.IsInvoice()) return false;
    const TTxStatus status = inv.Status();
    return status == TTxStatus::Unpaid || status == TTxStatus::PartPaid;
}

// The supplier's invoices and credit notes in its transaction list's order.
template <class F> void ForEachItem(tSupplier& s, F&& f) {
    // Only transactions whose record type is the invoice begin token are cast to TInvoice and
    // passed on; other record types are skipped.
    for (TTxItem* tx : s.Transactions())
        if (tx->GetRecordType() == InvoiceTokens::Begin) f(*static_cast<TInvoice*>(tx));
}

// Country code 2 gets "VAT" and every other code "GST", in step with TReport's rule that code 2
// shows the pound sign.
std::string TaxCaption(int countryCode) {
    return countryCode == 2 ? "VAT" : "GST";
}

} // namespace

// The two hidden columns take the supplier code and name on every row, ahead of the visible cells.
TRptUnpaidInvoiceList::TRptUnpaidInvoiceList(TCreditorsSystem& system, bool includeNotes,
                                             tSupplier* supplier, Date asAt)
    : TCatalogueReport(system, "Unpaid Invoices") {
    AddHeading("As at " + DateText(asAt), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Code", 0.5);
    AddHiddenColumn(ckString, "Supplier", 1.2);
    AddColumn(ckDate, "Date", true, false, false, 0.7);
    AddColumn(ckString, "Reference", true, false, false, 0.8);
    AddColumn(ckMoney, "Total Amount", true, false, true, 1.0);
    AddColumn(ckDate, "Due Date", true, false, false, 0.7);
    AddColumn(ckString, "Discount", true, false, false, 0.7);
    AddColumn(ckMoney, "Discount Amt", true, false, true, 1.0);
    // Without notes, the 1.5 inches the Notes column would have taken are spread over the visible
    // columns, so the row keeps its width.
    if (includeNotes)
        AddColumn(ckString, "Notes", true, false, false, 1.5);
    else
        SpreadWidth(1.5);
    PrintPageHeader();
    // HasData starts false and is set only when a row is written, so the check after the grand
    // totals can tell an empty report.
    SetHasData(false);

    for (tSupplier* s : system.Suppliers) {
        if (supplier && s != supplier) continue;
        if (!s->IsActive()) continue;
        bool any = false;
        // A supplier gets a heading only if at least one of its items is open, so no empty group
        // is printed; the rows below are chosen by a non-zero Balance instead of by status.
        ForEachItem(*s, [&](TInvoice& inv) { any = any || IsOpenInvoice(inv); });
        if (!any) continue;
        GroupHeading(*s);
        ForEachItem(*s, [&](TInvoice& inv) {
            if (!inv.IsInvoice()) return;
            const Money outstanding = inv.Balance();
            // Invoices with nothing outstanding are left out.
            if (outstanding == 0) return;
            SetHasData(true);
            PutString(s->Rec.Code.Str());
            PutString(s->Rec.Name.Str());
            PutDate(inv.Rec.Invoice_Date);
            PutString(inv.Rec.Reference.Str());
            PutMoney(true, outstanding);
            PutDate(inv.Rec.Date_Due);
            // With a discount recorded, Discount shows "Yes" and Discount Amt is Amount minus
            // Discount_Amount, for example 1000 and 20 give 980; without one, an empty cell and a
            // zero still fill both columns so Notes stays aligned.
            if (inv.Rec.Discount_Amount != 0) {
                PutString("Yes");
                PutMoney(true, inv.Rec.Amount - inv.Rec.Discount_Amount);
            } else {
                PutString("");
                PutMoney(true, 0);
            }
            if (includeNotes) PutString(inv.Rec.Notes);
            EndRow();
            AdvanceHalfLine();
        });
        PrintSubTotals();
        AdvanceHalfLine();
    }
    PrintGrandTotals();

    // With a single supplier chosen, an empty report gets a NoData message; for all suppliers
    // HasData is set back to true and no message is given.
    if (!HasData()) {
        if (supplier)
            NoData(supplier->Rec.Name.Str() + " has no unpaid invoices.");
        else
            SetHasData(true);
    }
}

TRptInvoiceDueInXDays::TRptInvoiceDueInXDays(TCreditorsSystem& system, bool includeNotes, int order,
                                             int days)
    : TCatalogueReport(system, "Invoices Due in " + std::to_string(days) + " Days Report") {
    const Date session = system.SessionDate();
    // Invoices are kept when their due date is strictly before session plus days, so those already
    // overdue are included too; with days 30, one due exactly 30 days after the session date is
    // left out.
    const Date limit = session + days;
    AddHeading("As at " + DateText(session), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Code", 0.5);
    AddHiddenColumn(ckString, "Supplier", 1.2);
    AddColumn(ckDate, "Date", true, false, false, 0.6);
    // This visible Code column repeats the supplier code, which is put again at its place in each
    // row.
    AddColumn(ckString, "Code", true, false, false, 0.6);
    AddColumn(ckString, "Reference", true, false, false, 0.8);
    AddColumn(ckMoney, "Total Amount", true, false, true, 1.0);
    AddColumn(ckDate, "Due Date", true, false, false, 0.7);
    AddColumn(ckMoney, "Discount Amt", true, false, true, 1.0);
    if (includeNotes)
        AddColumn(ckString, "Notes", true, false, false, 1.5);
    else
        SpreadWidth(1.5);
    PrintPageHeader();

    // Due items are gathered across all suppliers first, so they can be sorted before any row is
    // printed.
    struct TDue {
        tSupplier* Supplier;
        TInvoice* Invoice;
    };
    std::vector<TDue> due;
    for (tSupplier* s : system.Suppliers)
        ForEachItem(*s, [&](TInvoice& inv) {
            if (inv.Rec.Date_Due < limit && IsOpenInvoice(inv)) due.push_back({s, &inv});
        });
    // Order 0 sorts by supplier code with LocaleCompare, then by due date; any other order sorts
    // by due date alone and mixes suppliers. The stable sort keeps the transaction list's order
    // for ties.
    if (order == 0) {
        std::stable_sort(due.begin(), due.end(), [](const TDue& a, const TDue& b) {
            const int byCode =
                LocaleCompare(a.Supplier->Rec.Code.View(), b.Supplier->Rec.Code.View());
            if (byCode != 0) return byCode < 0;
            return a.Invoice->Rec.Date_Due < b.Invoice->Rec.Date_Due;
        });
    } else {
        std::stable_sort(due.begin(), due.end(), [](const TDue& a, const TDue& b) {
            return a.Invoice->Rec.Date_Due < b.Invoice->Rec.Date_Due;
        });
    }

    // Group holds the supplier whose rows are being printed; with order 0 a change of supplier
    // closes the previous group's subtotals and opens a new heading. With other orders it stays
    // null, so only grand totals are printed.
    tSupplier* group = nullptr;
    for (const TDue& d : due) {
        if (order == 0 && d.Supplier != group) {
            if (group) {
                PrintSubTotals();
                AdvanceHalfLine();
            }
            group = d.Supplier;
            GroupHeading(*group);
        }
        const Invoice_Rec& r = d.Invoice->Rec;
        PutString(d.Supplier->Rec.Code.Str());
        PutString(d.Supplier->Rec.Name.Str());
        PutDate(r.Invoice_Date);
        PutString(d.Supplier->Rec.Code.Str());
        PutString(r.Reference.Str());
        // Total Amount is the invoice's full Amount here, not its outstanding balance as in the
        // unpaid list.
        PutMoney(true, r.Amount);
        PutDate(r.Date_Due);
        PutMoney(true, r.Discount_Amount != 0 ? r.Amount - r.Discount_Amount : 0);
        if (includeNotes) PutString(r.Notes);
        EndRow();
        AdvanceHalfLine();
    }
    // Closes the last supplier's group, which no change of supplier ended inside the loop.
    if (group) {
        PrintSubTotals();
        AdvanceHalfLine();
    }
    PrintGrandTotals();
}

TRptPaidInvoiceList::TRptPaidInvoiceList(TCreditorsSystem& system, bool includeNotes,
                                         tSupplier* supplier, Date from, Date to)
    : TCatalogueReport(system, "Paid Invoices") {
    AddHeading("From " + DateText(from) + " to " + DateText(to), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Code", 0.5);
    AddHiddenColumn(ckString, "Supplier", 1.2);
    AddColumn(ckDate, "Inv Date", true, false, false, 0.7);
    AddColumn(ckString, "Inv Ref", true, false, false, 0.8);
    AddColumn(ckMoney, "Inv Amt", true, false, true, 0.8);
    AddColumn(ckDate, "Due", true, false, false, 0.7);
    AddColumn(ckDate, "Paid", true, false, false, 0.7);
    AddColumn(ckString, "Payment Ref", true, false, false, 0.9);
    AddColumn(ckMoney, "Amt Paid", true, false, true, 0.8);
    if (includeNotes)
        AddColumn(ckString, "Notes", true, false, false, 1.2);
    else
        SpreadWidth(1.2);
    PrintPageHeader();

    // An invoice qualifies when it is Paid and at least one payment link has a payment dated from
    // to to, both ends included; links without a payment are passed over.
    auto qualifies = [&](TInvoice& inv) {
        if (!inv.IsInvoice() || inv.Status() != TTxStatus::Paid) return false;
        for (const TPaymentLine* link : inv.PaymentLinks())
            if (link->Payment && link->Payment->Rec.Date >= from && link->Payment->Rec.Date <= to)
                return true;
        return false;
    };

    // Any records whether some supplier had a qualifying invoice, for the message at the end.
    bool any = false;
    for (tSupplier* s : system.Suppliers) {
        if (supplier && s != supplier) continue;
        bool has = false;
        ForEachItem(*s, [&](TInvoice& inv) { has = has || qualifies(inv); });
        if (!has) continue;
        any = true;
        GroupHeading(*s);
        ForEachItem(*s, [&](TInvoice& inv) {
            if (!qualifies(inv)) return;
            PutString(s->Rec.Code.Str());
            PutString(s->Rec.Name.Str());
            PutDate(inv.Rec.Invoice_Date);
            PutString(inv.Rec.Reference.Str());
            PutMoney(true, inv.Rec.Amount);
            PutDate(inv.Rec.Date_Due);
            // NotesPrinted keeps the notes to the first row of an invoice that spans several
            // payment rows.
            bool notesPrinted = false;
            const TPaymentLineList& links = inv.PaymentLinks();
            // Each payment link fills Paid, Payment Ref and Amt Paid. From the second link on, the
            // row in progress is closed, with the notes on the first row when asked, and the new
            // row skips six cells: the two hidden columns, Inv Date, Inv Ref, Inv Amt and Due.
            // Three links thus give three rows, the invoice cells only on the first.
            for (int k = 0; k < links.Count(); ++k) {
                const TPaymentLine* link = links.At(k);
                if (k > 0) {
                    if (includeNotes) {
                        if (!notesPrinted)
                            PutString(inv.Rec.Notes);
                        else
                            SkipColumn();
                        notesPrinted = true;
                    }
                    EndRow();
                    AdvanceHalfLine();
                    for (int i = 0; i < 6; ++i)
                        SkipColumn();
                }
                // A link without a payment gets date 0 and an empty reference, but its amount
                // still adds to the totals.
                PutDate(link->Payment ? link->Payment->Rec.Date : 0);
                PutString(link->Payment ? link->Payment->Rec.Reference.Str() : std::string());
                PutMoney(true, link->Rec.Amount);
            }
            // With a single link the notes go on the only row; after several links they already
            // sit on the first row, so the last row's Notes cell is skipped.
            if (includeNotes && !notesPrinted)
                PutString(inv.Rec.Notes);
            else
                SkipColumn();
            EndRow();
            AdvanceHalfLine();
        });
        PrintSubTotals();
        AdvanceHalfLine();
    }
    PrintGrandTotals();

    // Only a chosen supplier with no qualifying invoice gets a NoData message.
    if (supplier && !any) {
        SetHasData(false);
        NoData(supplier->Rec.Name.Str() + " has no paid invoices between " + DateText(from) +
               " and " + DateText(to) + ".");
    }
}

TRptTransactionList::TRptTransactionList(TCreditorsSystem& system, Date from, Date to)
    : TCatalogueReport(system, "Transaction List") {
    const bool useChart = system.CompanyRec.Use_Chart;
    AddHeading("From " + DateText(from) + " to " + DateText(to), rsCenter + rsBold);
    AddColumn(ckDate, "Date", true, false, false, 0.55);
    AddColumn(ckString, "Inv/Crn Ref", true, false, false, 0.75);
    AddColumn(ckString, "Supplier", true, false, false, 0.6);
    if (useChart) AddColumn(ckString, "Account", true, false, false, 0.65);
    AddColumn(ckString, "Description", true, false, false, 1.0);
    AddColumn(ckMoney, "Amount", true, false, true, 0.9);
    AddColumn(ckMoney, TaxCaption(CountryCode()), true, false, true, 0.7);
    AddColumn(ckString, "Status", true, false, false, 0.53);
    AddColumn(ckMoney, "Outstanding", true, false, true, 0.9);
    // Without the chart, 0.6 inches are spread over the visible columns in place of the Account
    // column.
    if (!useChart) SpreadWidth(0.6);
    PrintPageHeader();
    SetHasData(false);

    struct TItem {
        tSupplier* Supplier;
        TInvoice* Invoice;
    };
    std::vector<TItem> items;
    // Items are the invoices dated from to to, both ends included, of every supplier; credit notes
    // among them are handled by the sign below.
    for (tSupplier* s : system.Suppliers)
        for (TInvoice* inv : system.TransactionsOfSupplier(s->Rec.LRN).Invoices)
            if (inv->Rec.Invoice_Date >= from && inv->Rec.Invoice_Date <= to)
                items.push_back({s, inv});
    // Rows run by invoice date, then by reference in locale order, then by LRN, so items with
    // equal date and reference still come out in a fixed order despite the unstable sort.
    std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        const Invoice_Rec& x = a.Invoice->Rec;
        const Invoice_Rec& y = b.Invoice->Rec;
        if (x.Invoice_Date != y.Invoice_Date) return x.Invoice_Date < y.Invoice_Date;
        const int byRef = LocaleCompare(x.Reference.View(), y.Reference.View());
        if (byRef != 0) return byRef < 0;
        return x.LRN < y.LRN;
    });

    for (const TItem& item : items) {
        TInvoice& inv = *item.Invoice;
        // Credit note lines are negated so their amounts and tax net against invoices in the
        // totals, for example a line of 50 shows as -50; the outstanding balance is not negated.
        const Money sign = inv.IsCreditNote() ? -1 : 1;
        SetHasData(true);
        PutDate(inv.Rec.Invoice_Date);
        PutString(inv.Rec.Reference.Str());
        PutString(item.Supplier->Rec.Code.Str());
        if (inv.Lines.Count() == 0) {
            // Nothing coded: the line cells stay empty, the status still shows.
            if (useChart) SkipColumn();
            SkipColumn();
            SkipColumn();
            SkipColumn();
        }
        // Each invoice line gives a row; from the second line on, the previous row is closed and
        // Date, Inv/Crn Ref and Supplier are skipped. Status and Outstanding are filled only on
        // the first line's row, so each balance is totalled once.
        for (int i = 0; i < inv.Lines.Count(); ++i) {
            const Invoice_Line_Rec& line = inv.Lines.At(i)->Rec;
            if (i > 0) {
                EndRow();
                AdvanceHalfLine();
                for (int k = 0; k < 3; ++k)
                    SkipColumn();
            }
            if (useChart) PutString(line.Account_Code.Str());
            PutString(line.Description);
            PutMoney(true, sign * line.Amount);
            PutMoney(true, sign * line.Tax);
            if (i > 0) {
                SkipColumn();
                SkipColumn();
            } else {
                PutString(inv.StatusText());
                PutMoney(true, inv.Balance());
            }
        }
        // An item with no lines gets its status and balance after the cells skipped above, on its
        // only row.
        if (inv.Lines.Count() == 0) {
            PutString(inv.StatusText());
            PutMoney(true, inv.Balance());
        }
        EndRow();
        AdvanceHalfLine();
    }
    PrintGrandTotals();

    if (!HasData())
        NoData("There are no transactions between " + DateText(from) + " and " + DateText(to) +
               ".");
}

TRptAvailableCreditNoteList::TRptAvailableCreditNoteList(TCreditorsSystem& system,
                                                         bool includeNotes, tSupplier* supplier)
    : TCatalogueReport(system, "Available Credit Notes List") {
    const bool useChart = system.CompanyRec.Use_Chart;
    AddHeading("As at " + DateText(system.SessionDate()), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Code", 0.5);
    AddHiddenColumn(ckString, "Supplier", 1.2);
    AddColumn(ckDate, "Date", true, false, false, 0.5);
    AddColumn(ckString, "Reference", true, false, false, 0.72);
    AddColumn(ckMoney, "Amount", true, false, true, 0.7);
    if (useChart) AddColumn(ckString, "Chart", true, false, false, 0.6);
    AddColumn(ckString, "Description", true, false, false, 0.9);
    AddColumn(ckMoney, "Net", true, false, true, 0.7);
    AddColumn(ckMoney, TaxCaption(CountryCode()), true, false, true, 0.6);
    AddColumn(ckMoney, "Gross", true, false, true, 0.7);
    if (includeNotes)
        AddColumn(ckString, "Notes", true, false, false, 1.2);
    else
        SpreadWidth(1.2);
    // Both spreads can apply: without notes and without the chart the visible columns widen by 1.8
    // inches in all.
    if (!useChart) SpreadWidth(0.6);
    PrintPageHeader();
    SetHasData(false);

    auto available = [](TInvoice& inv) {
        return inv.IsCreditNote() && inv.Status() == TTxStatus::Available;
    };
    for (tSupplier* s : system.Suppliers) {
        if (supplier && s != supplier) continue;
        bool has = false;
        ForEachItem(*s, [&](TInvoice& inv) { has = has || available(inv); });
        if (!has) continue;
        GroupHeading(*s);
        ForEachItem(*s, [&](TInvoice& cn) {
            if (!available(cn)) return;
            SetHasData(true);
            PutString(s->Rec.Code.Str());
            PutString(s->Rec.Name.Str());
            PutDate(cn.Rec.Invoice_Date);
            PutString(cn.Rec.Reference.Str());
            PutMoney(true, cn.Rec.Amount);
            bool notesPrinted = false;
            // Each line of the credit note gives a row; from the second line on, the row in
            // progress is closed and five cells are skipped: the two hidden columns, Date,
            // Reference and Amount.
            for (int i = 0; i < cn.Lines.Count(); ++i) {
                const Invoice_Line_Rec& line = cn.Lines.At(i)->Rec;
                if (i > 0) {
                    if (includeNotes) {
                        if (!notesPrinted)
                            PutString(cn.Rec.Notes);
                        else
                            SkipColumn();
                        notesPrinted = true;
                    }
                    EndRow();
                    AdvanceHalfLine();
                    for (int k = 0; k < 5; ++k)
                        SkipColumn();
                }
                if (useChart) PutString(line.Account_Code.Str());
                PutString(line.Description);
                // When Net is set, the line amount excludes tax and Gross is amount plus tax;
                // otherwise the amount includes tax and Net is amount minus tax, so an amount of
                // 110 with tax 10 shows Net 100, Tax 10, Gross 110.
                if (cn.Rec.Net) {
                    PutMoney(true, line.Amount);
                    PutMoney(true, line.Tax);
                    PutMoney(true, line.Amount + line.Tax);
                } else {
                    PutMoney(true, line.Amount - line.Tax);
                    PutMoney(true, line.Tax);
                    PutMoney(true, line.Amount);
                }
            }
            // A credit note with no lines skips Chart when shown, Description, Net, Tax and Gross:
            // five cells with the chart, four without.
            if (cn.Lines.Count() == 0)
                for (int k = 0; k < (useChart ? 5 : 4); ++k)
                    SkipColumn();
            // The notes land on the first row only: when later lines already put them there, an
            // empty string fills the last row's Notes cell.
            if (includeNotes) PutString(notesPrinted ? std::string() : cn.Rec.Notes);
            EndRow();
            AdvanceHalfLine();
        });
        PrintSubTotals();
        AdvanceHalfLine();
    }
    PrintGrandTotals();

    // As in the unpaid list, only a chosen supplier gets a NoData message; for all suppliers
    // HasData is set back to true.
    if (!HasData()) {
        if (supplier)
            NoData(supplier->Rec.Name.Str() + " has no available credit notes.");
        else
            SetHasData(true);
    }
}
