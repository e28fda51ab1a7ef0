/*
 * Implements the company session: store calls passed through, the delete and void operations,
 * record numbering and two lookup indexes. Delete and void first check a lock reason, then ask
 * through a callback, and then change the data and broadcast. The supplier index is rebuilt
 * whenever the supplier list's modification count differs from the one it was built at. The
 * transaction index groups invoices and payments by supplier LRN. A changed list count rebuilds
 * it, while transactions queued by ItemInvalidated are only moved to their current supplier when
 * TransactionsOfSupplier is next called.
 */
#include "model/crObj.h"

#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/CompanyFile.h"
#include "model/MoneyUtils.h"
#include "model/Validation.h"

#include <limits>
#include <memory>

namespace {
const char* const LineBreak = "\n\r"; // line feed, then carriage return
} // namespace

// Example: "Smith & Co" becomes "Smith && Co", and an empty text gives an empty result.
std::string EscapeAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The returned callback holds dialogs by reference, so dialogs must outlive every call to it.
TCreditorsSystem::TConfirm ConfirmWith(TUserDialogs& dialogs) {
    return [&dialogs](const std::string& question) { return dialogs.AskYesNo(question); };
}

TCreditorsSystem::TAskReason VoidReasonFrom(TUserDialogs& dialogs) {
    return [&dialogs](std::string& reason) {
        return dialogs.InputText("Void Payment", "Please enter a reason for voiding this payment.",
                                 60, reason);
    };
}

TCreditorsSystem::TCreditorsSystem() : TCompanyData(this) {}

TCreditorsSystem::~TCreditorsSystem() = default;

void TCreditorsSystem::SetIdentity(const std::string& guid, const std::string& folder) {
    FCompanyGUID = guid;
    FCompanyFolder = folder;
}

void TCreditorsSystem::SaveCompany() {
    if (FStore) FStore->SaveCompany();
}

bool TCreditorsSystem::HasOpenCompany() const {
    return FStore && FStore->HasOpenCompany();
}

std::string TCreditorsSystem::DataFilePath() const {
    return FStore ? FStore->DataFilePath() : std::string();
}

// A credit note's amount is negated before it is formatted, so that its sign differs from an
// invoice's.
std::string TCreditorsSystem::DeleteConfirmationText(TInvoice* item) {
    const bool credit = item->IsCreditNote();
    std::string text = credit ? "Are you sure you want to delete this credit note?"
                              : "Are you sure you want to delete this invoice?";
    text += LineBreak;
    text += LineBreak;
    text += "Date: " + DateToText(item->Rec.Invoice_Date);
    text += LineBreak;
    text += "Supplier: " + EscapeAmpersands(item->GetName());
    text += LineBreak;
    text += "Reference: " + EscapeAmpersands(item->GetReference());
    text += LineBreak;
    text += "Amount: " + MoneyToText(moShowSign | moBlankZero,
                                     credit ? MoneyNeg(item->Rec.Amount) : item->Rec.Amount);
    return text;
}

bool TCreditorsSystem::DeleteTransaction(TInvoice* item, const TConfirm& confirm) {
    // Whoever asks, what the lists would not offer is not done.
    if (std::string reason = TransactionLockReason(*item); !reason.empty())
        throw EChangeRefused("The " +
                             std::string(item->IsCreditNote() ? "credit note" : "invoice") + " \"" +
                             item->GetReference() + "\" cannot be deleted: " + reason);
    // A refusal returns false before anything is removed, so the item stays in the list and in
    // memory.
    if (!confirm(DeleteConfirmationText(item))) return false;
    // The supplier is fetched while the item is still in the list, and the supplier's broadcast
    // follows the item's.
    TDBItem* supplier = item->GetSupplier();
    Invoices.Remove(item);
    // Out of the list, it still exists while the screens are told, so that they can let go.
    std::unique_ptr<TInvoice> gone(item);
    if (supplier) supplier->Invalidate();
    Broadcast({TChanged::Invoice, TChangeKind::Deleted, item});
    if (supplier) Broadcast({TChanged::Supplier, TChangeKind::Changed, supplier});
    return true;
}

bool TCreditorsSystem::VoidPayment(TPayment* payment, const TAskReason& askReason) {
    if (std::string reason = PaymentLockReason(*payment); !reason.empty())
        throw EChangeRefused("The payment cannot be voided: " + reason);
    // The date is taken before the dialog, so the void keeps the date from when it was started.
    const Date today = SessionDate();
    std::string reason;
    if (!askReason(reason)) return false;
    // Only spaces count as blank: "   " cancels, while a reason with a tab or a letter is kept,
    // leading spaces included.
    size_t first = reason.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    // A 75-character reason keeps its first 60 characters.
    if (reason.size() > 60) reason.resize(60);
    ApplyVoid(payment, today, reason);
    return true;
}

int TCreditorsSystem::Country() const {
    return CountryFromCode(CompanyRec.Country);
}

TDBItem* TCreditorsSystem::FindSupplierByLRN(LRN lrn) const {
    // Same answer as the linear scan (the first supplier with the LRN), through an index
    // rebuilt whenever the list has changed.
    if (FSupplierIndexCount != Suppliers.ModCount()) {
        FSupplierIndex.clear();
        // The loop runs backwards so that earlier suppliers overwrite later ones. With LRN 7 at
        // positions 3 and 0, position 3 is written first and position 0 wins, as in a forward
        // scan.
        for (int i = Suppliers.LastIndex(); i >= 0; --i)
            FSupplierIndex[Suppliers.At(i)->GetLRN()] = Suppliers.At(i);
        FSupplierIndexCount = Suppliers.ModCount();
    }
    auto it = FSupplierIndex.find(lrn);
    if (it == FSupplierIndex.end()) return nullptr;
    if (it->second->GetLRN() != lrn) { // an LRN edited in place: fall back to the scan
        // This value differs from the list's count in every case but one, so the next lookup
        // rebuilds the index.
        FSupplierIndexCount = ~std::uint32_t(0);
        return Suppliers.FindByLRN(lrn);
    }
    return it->second;
}

void TCreditorsSystem::ClearCompany() {
    TCompanyData::Clear();
    ResetDates();
    // The transaction index holds pointers to items of the lists just emptied, so it is dropped
    // and marked unbuilt so that the next query rebuilds it.
    FTxIndex.clear();
    FTxIndexBuilt = false;
    FTxChanged.clear();
}

LRN TCreditorsSystem::NextLRN(std::int32_t& counter) {
    // The check comes before the increment, so a refused counter stays at its maximum. A counter
    // at 0 gives LRN 1.
    if (counter == std::numeric_limits<std::int32_t>::max()) throw EIntOverflow();
    return ++counter;
}

void TCreditorsSystem::ApplyVoid(TPayment* payment, Date voidDate, const std::string& reason) {
    payment->Rec.Void_Date = voidDate;
    payment->Rec.Void_Reason = reason;
    std::vector<TChange> changes;
    for (int i = 0; i <= payment->PaymentLinks.LastIndex(); ++i) {
        TPaymentLine* link = payment->PaymentLinks.At(i);
        TInvoice* inv = link->Invoice;
        if (!inv) continue;
        inv->Invalidate();
        // The same link object is held on both sides; it is taken out of the invoice's list by
        // identity.
        int at = inv->PaymentLinks().IndexOf(link);
        if (at >= 0) inv->PaymentLinks().AtDelete(at);
        changes.push_back({TChanged::Invoice, TChangeKind::Changed, inv});
    }
    payment->Invalidate();
    // This comes after the loop, which still reads the payment's links.
    payment->PaymentLinks.Clear();
    changes.push_back({TChanged::Payment, TChangeKind::Changed, payment});
    if (TDBItem* supplier = payment->GetSupplier()) {
        supplier->Invalidate();
        changes.push_back({TChanged::Supplier, TChangeKind::Changed, supplier});
    }
    // Told once every item has its balance back and the payment has let go of its links.
    for (const TChange& change : changes)
        Broadcast(change);
}

bool TCreditorsSystem::IsAccountUsed(LRN bankAccountLRN) const {
    for (const TPayment* pay : Payments)
        if (pay->Rec.Bank_Account == bankAccountLRN) return true;
    return false;
}

bool TCreditorsSystem::IsInPeriod(TTxItem* tx) {
    // A transaction dated exactly on the cutoff counts as in the period.
    return tx->GetDate() >= CutoffDate();
}

bool TCreditorsSystem::HoldsRecords() const {
    return Suppliers.Count() > 0 || Invoices.Count() > 0 || Payments.Count() > 0 ||
           BankAccounts.Count() > 0 || Chart.Count() > 0;
}

// Items that are neither invoices nor credit notes are not checked, and an empty list gives true.
bool TCreditorsSystem::AllSettled() {
    for (TInvoice* inv : Invoices) {
        if (inv->IsInvoice() && inv->Balance() != 0) return false;
        if (inv->IsCreditNote() && inv->Status() != TTxStatus::Used) return false;
    }
    return true;
}

void TCreditorsSystem::RebuildTransactionIndex() {
    FTxIndex.clear();
    FTxChanged.clear();
    // Counted first, so that every supplier's vectors are allocated once.
    std::unordered_map<LRN, std::pair<int, int>> counts;
    // The 16 extra slots leave room for transactions whose Supplier_LRN names no listed supplier.
    counts.reserve(static_cast<size_t>(Suppliers.Count()) + 16);
    for (const TInvoice* inv : Invoices)
        ++counts[inv->Rec.Supplier_LRN].first;
    for (const TPayment* pay : Payments)
        ++counts[pay->Rec.Supplier_LRN].second;
    FTxIndex.reserve(counts.size());
    for (const auto& [lrn, n] : counts) {
        TSupplierTransactions& t = FTxIndex[lrn];
        t.Invoices.reserve(static_cast<size_t>(n.first));
        t.Payments.reserve(static_cast<size_t>(n.second));
    }
    for (TInvoice* inv : Invoices) {
        // Each item records the supplier it is filed under, which ReindexChangedTransactions uses
        // to find it again.
        inv->SetIndexedSupplier(inv->Rec.Supplier_LRN);
        FTxIndex[inv->Rec.Supplier_LRN].Invoices.push_back(inv);
    }
    for (TPayment* pay : Payments) {
        pay->SetIndexedSupplier(pay->Rec.Supplier_LRN);
        FTxIndex[pay->Rec.Supplier_LRN].Payments.push_back(pay);
    }
    FTxIndexBuilt = true;
    // These counts let TransactionsOfSupplier tell an addition or removal from an in-place change.
    FTxIndexInvoiceCount = Invoices.ModCount();
    FTxIndexPaymentCount = Payments.ModCount();
}

void TCreditorsSystem::ItemInvalidated(TDBItem* item) {
    // While unbuilt, nothing is queued, since the next rebuild reads every item anyway.
    if (!FTxIndexBuilt) return;
    auto* tx = dynamic_cast<TTxItem*>(item);
    if (!tx) return;
    // A burst of changes (a whole company recomputed) is cheaper to index again from scratch.
    if (FTxChanged.size() >= 4096) {
        FTxIndexBuilt = false;
        FTxChanged.clear();
        return;
    }
    FTxChanged.push_back(tx);
}

namespace {

// Takes item out of list; false when it is not there.
template <class T> bool TakeOut(std::vector<T*>& list, TTxItem* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) {
            // The last element takes the removed one's place, so removal needs no shifting.
            list[i] = list.back();
            list.pop_back();
            return true;
        }
    return false;
}

} // namespace

void TCreditorsSystem::ReindexChangedTransactions() {
    // The lists have not changed size since the index was built, so a transaction still held
    // under the supplier it was indexed under is alive and in its list; only then is it read.
    std::vector<TTxItem*> changed;
    // The queue is swapped out first, so that invalidations raised during the loop land in an
    // empty FTxChanged and are not lost.
    changed.swap(FTxChanged);
    for (TTxItem* tx : changed) {
        const LRN indexedAt = tx->IndexedSupplier();
        auto from = FTxIndex.find(indexedAt);
        if (from == FTxIndex.end()) continue;
        // Compared as pointers before the item is touched.
        auto* inv = static_cast<TInvoice*>(nullptr);
        auto* pay = static_cast<TPayment*>(nullptr);
        for (TInvoice* i : from->second.Invoices)
            if (i == tx) inv = i;
        if (!inv)
            for (TPayment* p : from->second.Payments)
                if (p == tx) pay = p;
        if (!inv && !pay) continue;
        const LRN now = tx->GetSupplierLRN();
        // A duplicate queue entry stops here, because its first pass already set IndexedSupplier
        // to the current LRN.
        if (now == indexedAt) continue;
        if (inv) {
            TakeOut(from->second.Invoices, tx);
            // FTxIndex[now] creates an entry for a supplier that had no transactions yet.
            FTxIndex[now].Invoices.push_back(inv);
        } else {
            TakeOut(from->second.Payments, tx);
            FTxIndex[now].Payments.push_back(pay);
        }
        tx->SetIndexedSupplier(now);
    }
    changed.clear();
    // The old buffer is handed back only when nothing new was queued during the loop.
    if (FTxChanged.empty()) FTxChanged.swap(changed); // keeps the capacity
}

const TSupplierTransactions& TCreditorsSystem::TransactionsOfSupplier(LRN supplierLRN) {
    // Additions and removals change the lists' counts: built again. Otherwise only the
    // transactions invalidated since are looked at.
    if (!FTxIndexBuilt || FTxIndexInvoiceCount != Invoices.ModCount() ||
        FTxIndexPaymentCount != Payments.ModCount())
        RebuildTransactionIndex();
    else if (!FTxChanged.empty())
        ReindexChangedTransactions();
    // A supplier without transactions gets this shared empty value. Any returned reference can be
    // invalidated by the next call that rebuilds or reindexes.
    static const TSupplierTransactions none;
    auto it = FTxIndex.find(supplierLRN);
    return it == FTxIndex.end() ? none : it->second;
}
