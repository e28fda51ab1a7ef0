/*
 * Computes invoice and credit note balances and status from the payment links each one refers to,
 * renders them as HTML tables, and reads and writes the invoice section. An invoice's link list
 * does not own its links, so the destructor only clears each link's back pointer. BalanceAt is the
 * core: Balance, OverdueBalance and Status all go through it, and a cutoff of zero means no date
 * limit. The list is ordered by LRN, and on reading, each line attaches to the invoice read just
 * before it.
 */
#include "model/inList.h"

#include "codecs/CRilIO.h"
#include "codecs/CRinIO.h"
#include "common/database/IOStream.h"
#include "model/DateUtils.h"
#include "model/ListUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "model/pyList.h"

#include <memory>

// The list neither owns its links nor has an owner payment, so AddLink never overwrites a link's
// Payment when it is added here.
TInvoice::TInvoice() : FPaymentLinks(false, nullptr) {}

TInvoice::~TInvoice() {
    // Links belong to their payments; make sure none keeps pointing here.
    for (TPaymentLine* link : FPaymentLinks)
        if (link->Invoice == this) link->Invoice = nullptr;
}

std::string TInvoice::GetTypeText() const {
    return IsInvoice() ? "Invoice" : "Cr. Note";
}

Money TInvoice::LineTotal(int index) const {
    const TInvoiceLine* line = Lines.At(index);
    return Rec.Net ? line->Rec.Amount + line->Rec.Tax : line->Rec.Amount;
}

bool TInvoice::InScope(Date cutoff) const {
    // An invoice counts if it is dated or due on or before the cutoff, e.g. dated day 10, due day
    // 40, cutoff 20 is in scope; a credit note counts only by its date.
    if (cutoff == 0) return true;
    if (IsCreditNote()) return cutoff >= Rec.Invoice_Date;
    return cutoff >= Rec.Invoice_Date || cutoff >= Rec.Date_Due;
}

Money TInvoice::BalanceAt(Date cutoff) {
    EnsureCalculated();
    if (!InScope(cutoff)) return 0;
    Money balance = Rec.Amount;
    for (const TPaymentLine* link : FPaymentLinks) {
        // Links whose payment is dated after the cutoff are skipped, and a link with no payment is
        // always counted. Example: Amount 100, one link of 60 with discount used and
        // Discount_Amount 5 gives 100 - 60 - 5 = 35.
        if (cutoff != 0 && link->Payment && link->Payment->Rec.Date > cutoff) continue;
        balance = MoneySub(balance, link->Rec.Amount);
        if (link->Rec.Discount_Used) balance = MoneySub(balance, Rec.Discount_Amount);
    }
    return balance;
}

Money TInvoice::OverdueBalance() {
    // A due date of zero or less means there is none, so nothing is overdue; the due day itself
    // already counts as overdue.
    if (Rec.Date_Due <= 0) return 0;
    TDBSystem* sys = System();
    Date today = sys ? sys->SessionDate() : SessionToday();
    return today >= Rec.Date_Due ? Balance() : 0;
}

TTxStatus TInvoice::StatusOf(Money balance) const {
    if (IsInvoice()) {
        if (balance == 0) return TTxStatus::Paid;
        // A nonzero balance with at least one link is PartPaid. An Amount of zero is neither
        // invoice nor credit note and falls to the Available/Used branch.
        return FPaymentLinks.Count() == 0 ? TTxStatus::Unpaid : TTxStatus::PartPaid;
    }
    return balance != 0 ? TTxStatus::Available : TTxStatus::Used;
}

std::string TInvoice::StatusText() {
    return TxStatusText(Status());
}

std::string TInvoice::GetHTML(int kind, ITextMeasurer* canvas) {
    // Kind 4 shows the lines of an invoice and the links of anything else; kind 5 shows the lines
    // of a credit note and the links of anything else.
    if (kind == 4)
        kind = IsInvoice() ? 7 : 6;
    else if (kind == 5)
        kind = IsCreditNote() ? 7 : 6;

    TCreditorsSystem* sys = CompanyOf(*this);
    if (kind == 6) {
        if (FPaymentLinks.Count() == 0) return StatusText();
        THTMLTable table(4, 0);
        for (const TPaymentLine* link : FPaymentLinks) {
            const TPayment* pay = link->Payment;
            table.AddRow({pay ? pay->GetTypeText() : std::string(),
                          pay ? pay->GetReference() : std::string(),
                          pay ? DateToText(pay->GetDate()) : std::string(),
                          sys ? sys->MoneyToText(moShowSign | moBlankZero, link->Rec.Amount)
                              : std::string()});
        }
        return table.Render(canvas);
    }
    if (kind == 7) {
        // Without lines only the total is shown; the account column stays blank unless the company
        // uses a chart.
        if (Lines.Count() == 0)
            return sys ? sys->MoneyToText(moShowSign | moBlankZero, Rec.Amount) : std::string();
        bool useChart = sys && sys->CompanyRec.Use_Chart;
        THTMLTable table(3, 0);
        for (int i = 0; i <= Lines.LastIndex(); ++i) {
            const Invoice_Line_Rec& line = Lines.At(i)->Rec;
            table.AddRow(
                {useChart ? line.Account_Code.Str() : std::string(), line.Description,
                 sys ? sys->MoneyToText(moShowSign | moBlankZero, LineTotal(i)) : std::string()});
        }
        return table.Render(canvas);
    }
    return TTxItem::GetHTML(kind, canvas);
}

int TInvoice_List::Compare(const TInvoice* key, const TInvoice* item) const {
    return CompareInt(key->Rec.LRN, item->Rec.LRN);
}

TInvoice* TInvoice_List::FindByLRN(LRN lrn) const {
    return FindSortedByLRN(begin(), Count(), lrn);
}

TInvoice* TInvoice_List::InvoiceAt(int index) const {
    TInvoice* inv = At(index);
    IsAInvoice_Rec(&inv->Rec);
    return inv;
}

void TInvoice_List::ReadSection(TIOStream& stream) {
    TInvoice* last = nullptr;
    std::uint8_t token = stream.ReadToken();
    while (token != SectionTokens::EndOfList) {
        if (token == InvoiceTokens::Begin) {
            auto inv = std::make_unique<TInvoice>();
            Read_Invoice_Rec(inv->Rec, stream);
            InsertInOrder(*this, inv.get());
            // The list takes ownership only after the read and insert succeed; later line tokens
            // attach to this invoice.
            last = inv.release();
        } else if (token == InvoiceLineTokens::Begin) {
            // A line before any invoice has nowhere to go and is not read.
            if (last) {
                auto line = std::make_unique<TInvoiceLine>();
                Read_Invoice_Line_Rec(line->Rec, stream);
                last->Lines.Add(line.get());
                line.release();
            }
        } else {
            throw Exception("inList Error: Unknown token " + std::to_string(token));
        }
        token = stream.ReadToken();
    }
}

void TInvoice_List::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::Invoices);
    for (const TInvoice* inv : *this) {
        Write_Invoice_Rec(inv->Rec, stream);
        for (const TInvoiceLine* line : inv->Lines)
            Write_Invoice_Line_Rec(line->Rec, stream);
    }
    stream.WriteToken(SectionTokens::EndOfList);
}
