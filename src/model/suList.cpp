/*
 * Computes a supplier's totals and ordered transaction list from the invoices and payments the
 * company groups under its LRN, renders supplier details and balance tables as HTML, and keeps
 * suppliers sorted by code for lookup and file I/O. Calculate fills the totals, the transaction
 * list and each item's running balance together, and the getters call EnsureCalculated before
 * reading them. TransactionBefore puts the merged items into the order the transaction list uses.
 */
#include "model/suList.h"

#include "codecs/CRsuIO.h"
#include "common/database/IOStream.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/ListUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "model/inList.h"
#include "model/pyList.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Sort key taken from either record kind, so invoices and payments compare on the same fields.
struct TTxKey {
    Date Day;
    std::uint8_t Type;
    std::string_view Reference;
    LRN Number;
};

TTxKey KeyOf(const TTxItem* tx) {
    // Any item that is not an invoice is read as a payment.
    if (tx->GetRecordType() == InvoiceTokens::Begin) {
        const Invoice_Rec& r = static_cast<const TInvoice*>(tx)->Rec;
        return {r.Invoice_Date, InvoiceTokens::Begin, r.Reference.View(), r.LRN};
    }
    const Payment_Rec& r = static_cast<const TPayment*>(tx)->Rec;
    return {r.Date, PaymentTokens::Begin, r.Reference.View(), r.LRN};
}

// The order of trxList::Compare: date, type, reference (bytes, shorter first), LRN.
bool TransactionBefore(const TTxItem* a, const TTxItem* b) {
    TTxKey x = KeyOf(a), y = KeyOf(b);
    if (x.Day != y.Day) return x.Day < y.Day;
    if (x.Type != y.Type) return x.Type < y.Type;
    int c = x.Reference.compare(y.Reference);
    if (c != 0) return c < 0;
    return x.Number < y.Number;
}

} // namespace

void tSupplier::Calculate() {
    FOverdueTotal = 0;
    FOutstandingTotal = 0;
    FUnpaidTotal = 0;
    FAvailableCredit = 0;
    FTransactions.Clear();

    if (TCreditorsSystem* sys = CompanyOf(*this)) {
        const TSupplierTransactions& own = sys->TransactionsOfSupplier(Rec.LRN);
        // The session date is fetched only when there are invoices to test against a due date.
        const Date today = own.Invoices.empty() ? 0 : sys->SessionDate();
        // Scratch space kept between calls: the totals of every supplier are computed in a row.
        static std::vector<TTxItem*> ordered;
        ordered.clear();
        ordered.reserve(own.Invoices.size() + own.Payments.size());
        for (TInvoice* inv : own.Invoices) {
            ordered.push_back(inv);
            // One balance per item: the overdue balance and the status follow from it.
            Money balance = inv->Balance();
            FOutstandingTotal = MoneyAdd(FOutstandingTotal, balance);
            // Same test as OverdueBalance, with the session date read once for all items.
            if (inv->Rec.Date_Due > 0 && today >= inv->Rec.Date_Due)
                FOverdueTotal = MoneyAdd(FOverdueTotal, balance);
            const TTxStatus status = inv->StatusOf(balance);
            // Example: an invoice of 100 with 40 paid and an unused credit note of -30 give
            // outstanding 30, unpaid 60 and available credit -30.
            if (inv->IsCreditNote() && status == TTxStatus::Available)
                FAvailableCredit = MoneyAdd(FAvailableCredit, balance);
            else if (status == TTxStatus::Unpaid || status == TTxStatus::PartPaid)
                FUnpaidTotal = MoneyAdd(FUnpaidTotal, balance);
        }
        for (TPayment* pay : own.Payments)
            ordered.push_back(pay);
        // Sorted once rather than inserted one by one; the order is the list's own.
        std::sort(ordered.begin(), ordered.end(), TransactionBefore);
        // Capacity is raised once before the adds when the collection's limit is smaller.
        if (FTransactions.Limit() < static_cast<int>(ordered.size()))
            FTransactions.SetLimit(static_cast<int>(ordered.size()));
        for (TTxItem* tx : ordered)
            FTransactions.Add(tx);
    }

    // Invoices add their debit, credit notes and payments subtract their credit, and payments also
    // subtract the discounts they used. Example: invoice 100 then a payment of 95 with a 5
    // discount leaves 100, then 0. With no company the list was cleared and this loop does
    // nothing.
    Money running = 0;
    for (TTxItem* tx : FTransactions) {
        running = MoneySub(MoneyAdd(running, tx->GetDebit()), tx->GetCredit());
        if (tx->GetRecordType() == PaymentTokens::Begin)
            running = MoneySub(running, tx->GetDiscount());
        tx->SetRunningBalance(running);
    }
    TDBItem::Calculate();
}

std::string tSupplier::GetColumnText(int column) const {
    if (column == 0) return GetCode();
    if (column == 1) return GetName();
    return std::string();
}

std::string tSupplier::BalanceTable(bool overdueOnly, ITextMeasurer* canvas) {
    EnsureCalculated();
    TDBSystem* sys = System();
    THTMLTable table(4, 0);
    for (TTxItem* tx : FTransactions) {
        // Only invoices and credit notes appear; an item is skipped when the balance chosen for
        // the filter is zero.
        if (tx->GetRecordType() != InvoiceTokens::Begin) continue;
        auto* inv = static_cast<TInvoice*>(tx);
        Money shown = overdueOnly ? inv->OverdueBalance() : inv->Balance();
        if (shown == 0) continue;
        // The overdue table lists overdue items but shows their whole balance.
        Money balance = inv->Balance();
        table.AddRow(
            {inv->GetTypeText(), inv->GetReference(), DateToText(inv->GetDate()),
             sys ? sys->MoneyToText(moShowSign | moBlankZero, balance) : std::to_string(balance)});
    }
    return table.Render(canvas);
}

std::string tSupplier::GetHTML(int kind, ITextMeasurer* canvas) {
    std::string text;
    switch (kind) {
    case 1:
        return Rec.Notes;
    case 2:
        return Rec.Code.Str();
    case 3:
        if (!Rec.Website.Empty())
            return "<A href=\"http://" + Rec.Website.Str() + "\">" + Rec.Name.Str() + "</A>";
        return Rec.Name.Str();
    case 4:
        if (!Rec.EMail_Address.Empty()) {
            // The link text is the contact's name when there is one, else the address itself.
            std::string shown =
                Rec.Contact_Name.Empty() ? Rec.EMail_Address.Str() : Rec.Contact_Name.Str();
            return "<A href=\"mailto:" + Rec.EMail_Address.Str() + "\">" + shown + "</A>";
        }
        return Rec.Contact_Name.Str();
    case 5:
        AppendLine(text, Rec.Address_L1.View());
        AppendLine(text, Rec.Address_L2.View());
        AppendLine(text, Rec.Address_L3.View());
        AppendLine(text, Rec.Address_L4.View());
        return text;
    case 6:
        AppendLine(text, Rec.Phone_No.View(), "Ph ");
        AppendLine(text, Rec.Fax_No.View(), "Fx ");
        return text;
    case 7:
        return BalanceTable(false, canvas);
    case 8:
        return BalanceTable(true, canvas);
    default:
        return std::string();
    }
}

Money tSupplier::GetOverdueTotal() {
    EnsureCalculated();
    return FOverdueTotal;
}

Money tSupplier::GetOutstandingTotal() {
    EnsureCalculated();
    return FOutstandingTotal;
}

Money tSupplier::GetUnpaidTotal() {
    EnsureCalculated();
    return FUnpaidTotal;
}

Money tSupplier::GetAvailableCredit() {
    EnsureCalculated();
    return FAvailableCredit;
}

bool tSupplier::HasBalance() {
    // Either total being nonzero counts; both come from the same Calculate.
    return GetOutstandingTotal() != 0 || GetOverdueTotal() != 0;
}

trxList& tSupplier::Transactions() {
    EnsureCalculated();
    return FTransactions;
}

int TSupplier_List::Compare(const tSupplier* key, const tSupplier* item) const {
    return CompareTextNoCase(key->Rec.Code.View(), item->Rec.Code.View());
}

tSupplier* TSupplier_List::FindByCode(std::string_view code) const {
    tSupplier key;
    key.Rec.Code.Assign(code); // cuts to 8 characters
    int index = 0;
    // Search follows the list's code order, which ignores case, so "abc" finds "ABC".
    if (Search(&key, index)) return At(index);
    return nullptr;
}

tSupplier* TSupplier_List::FindByLRN(LRN lrn) const {
    // Linear, because the list is ordered by code rather than LRN.
    for (tSupplier* s : *this)
        if (s->GetLRN() == lrn) return s;
    return nullptr;
}

tSupplier* TSupplier_List::SupplierAt(int index) const {
    tSupplier* s = At(index);
    IsASupplier_Rec(&s->Rec);
    return s;
}

void TSupplier_List::ReadSection(TIOStream& stream) {
    std::uint8_t token = stream.ReadToken();
    while (token != SectionTokens::EndOfList) {
        if (token != SupplierTokens::Begin)
            throw Exception("suList Error: Unknown token " + std::to_string(token));
        auto supplier = std::make_unique<tSupplier>();
        Read_Supplier_Rec(supplier->Rec, stream);
        // The list takes ownership only after the record is read and inserted.
        InsertInOrder(*this, supplier.get());
        supplier.release();
        token = stream.ReadToken();
    }
}

void TSupplier_List::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::Suppliers);
    for (const tSupplier* s : *this)
        Write_Supplier_Rec(s->Rec, stream);
    stream.WriteToken(SectionTokens::EndOfList);
}
