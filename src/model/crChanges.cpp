// The company's change operations: each one makes its change, saves where a saved record is
// concerned, and only then tells the screens, once for each record changed.

#include "model/DateUtils.h"
#include "model/Validation.h"
#include "model/crObj.h"

#include <initializer_list>

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// This is the code of the supplier that mirrors the practice details while Supplier_From_Practice
// is on. IsAccountant compares against it byte for byte.
const char* const AccountantCode = "ACCTNT";

[[noreturn]] void Refuse(const std::string& message) {
    // Every refusal leaves as EChangeRefused, carrying the text meant for the user.
    throw TCreditorsSystem::EChangeRefused(message);
}

// Position of this very object in a sorted list, or -1: a pointer from another company (or
// one already destroyed and replaced) must not be taken for the object with the same key.
template <class L, class T> int ExactIndex(const L& list, const T* item) {
    if (!item) return -1;
    int index = 0;
    if (list.Search(item, index) && list.At(index) == item) return index;
    // The fallback scans by pointer. It also finds the item when several share a key and Search
    // landed on another of them, at a cost of one pass over the list.
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i) == item) return i;
    return -1;
}

template <class L, class T> int IndexInList(const L& list, const T* item, const char* what) {
    int index = ExactIndex(list, item);
    // This refuses instead of returning -1, so each caller can use the index directly.
    if (index < 0) Refuse(std::string("The ") + what + " is not one of the open company's");
    return index;
}

// Moves an item whose key is about to change to its new sorted place. The item is taken out
// under its old key, changed by apply, and put back; should the insert fail, the old values
// go back where they were, so the list never loses the item.
template <class L, class T, class Apply, class Undo>
void ResortWith(L& list, T* item, int index, Apply apply, Undo undo) {
    // The item leaves the list before apply runs, so the list never holds it in a place that no
    // longer matches its key.
    list.AtDelete(index);
    apply();
    try {
        list.Insert(item);
    } catch (...) {
        undo();
        // AtInsert puts the item back at its old index instead of calling Insert. With the old
        // values restored, that index is its sorted place, and no comparison is needed that could
        // fail again.
        list.AtInsert(index, item);
        throw;
    }
}

// A changed record keeps the number and the markers of the one it replaces.
template <class R> void KeepIdentity(R& changed, const R& current) {
    // The incoming record may carry anything in these fields. Copying them from the stored record
    // keeps the LRN that invoices and payments refer to.
    changed.Record_Type = current.Record_Type;
    changed.LRN = current.LRN;
    changed.EOR = current.EOR;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A NUL in a record text would cut it short wherever it is shown, and a code holding one
// could never be typed: whatever front end sent it, it is not stored.
void RefuseNul(std::initializer_list<std::string_view> texts, const std::string& what) {
    for (std::string_view text : texts)
        if (HoldsNul(text))
            Refuse("A text of the " + what + " holds a NUL character, which cannot be stored");
}

void RefuseNul(const Supplier_Rec& r) {
    RefuseNul({r.Code, r.Name, r.Address_L1, r.Address_L2, r.Address_L3, r.Address_L4,
               r.Contact_Name, r.Phone_No, r.Fax_No, r.EMail_Address, r.Website, r.Notes,
               r.Default_Code},
              "supplier");
}

void RefuseNul(const TInvoice& item, const std::string& what) {
    RefuseNul({item.Rec.Reference, item.Rec.Notes, item.Rec.Void_Reason}, what);
    // Each line's account code and description are checked too, since they are stored with the
    // item.
    for (const TInvoiceLine* line : item.Lines)
        RefuseNul({line->Rec.Account_Code, line->Rec.Description}, what);
}

tSupplier* SupplierOfItem(TTxItem& item) {
    return static_cast<tSupplier*>(item.GetSupplier());
}

std::string KindWord(const TInvoice* item) {
    return item->IsCreditNote() ? "credit note" : "invoice";
}

bool IsAccountant(const tSupplier* supplier) {
    // This is a byte-for-byte comparison, so a supplier coded "acctnt" is not taken for the
    // accountant here.
    return supplier->Rec.Code.View() == AccountantCode;
}

void FillFromPractice(tSupplier& supplier, const Company_Rec& c) {
    Supplier_Rec& r = supplier.Rec;
    // Only the code and the name, address, contact, phone, fax, email and website are overwritten.
    // Fields such as Notes, Default_Code and the LRN keep what they held.
    r.Code.Assign(AccountantCode);
    r.Name = c.Practice_Name.View();
    r.Address_L1 = c.Practice_Address_L1.View();
    r.Address_L2 = c.Practice_Address_L2.View();
    r.Address_L3 = c.Practice_Address_L3.View();
    r.Address_L4 = c.Practice_Address_L4.View();
    r.Contact_Name = c.Practice_Contact_Name.View();
    r.Phone_No = c.Practice_Phone_No.View();
    r.Fax_No = c.Practice_Fax_No.View();
    r.EMail_Address = c.Practice_EMail_Address.View();
    r.Website = c.Practice_Website.View();
}

// The accountant's supplier as saved by the supplier editor becomes the practice details.
void PracticeFromAccountant(Company_Rec& c, const tSupplier& supplier) {
    // This runs only when practice details feed a supplier and this supplier is that one. Any
    // other supplier leaves CompanyRec untouched.
    if (!c.Supplier_From_Practice || !IsAccountant(&supplier)) return;
    const Supplier_Rec& r = supplier.Rec;
    c.Practice_Name = r.Name.View();
    c.Practice_Address_L1 = r.Address_L1.View();
    c.Practice_Address_L2 = r.Address_L2.View();
    c.Practice_Address_L3 = r.Address_L3.View();
    c.Practice_Address_L4 = r.Address_L4.View();
    c.Practice_Contact_Name = r.Contact_Name.View();
    c.Practice_Phone_No = r.Phone_No.View();
    c.Practice_Fax_No = r.Fax_No.View();
    c.Practice_EMail_Address = r.EMail_Address.View();
    c.Practice_Website = r.Website.View();
}

// Numbers and inserts a new supplier; the code must be free.
tSupplier* InsertNewSupplier(TCreditorsSystem& sys, std::unique_ptr<tSupplier> supplier) {
    if (!supplier) Refuse("No supplier was given");
    // Inserted first, so that a code in use costs no number; the list sorts by code. Until
    // the supplier is in the list and numbered, the unique_ptr still owns it.
    try {
        sys.Suppliers.Insert(supplier.get());
    } catch (const CollException& e) {
        // Only a duplicate key becomes a refusal; any other collection error goes on as it was
        // thrown.
        if (e.Code() == coDuplicateKey) Refuse("This supplier code already exists");
        throw;
    }
    try {
        supplier->Rec.LRN = sys.NextSupplierLRN();
    } catch (...) {
        // Numbering failed, so the supplier is taken out of the list again by pointer. The
        // unique_ptr then frees it as the exception leaves.
        sys.Suppliers.AtDelete(ExactIndex(sys.Suppliers, supplier.get()));
        throw;
    }
    // From here on the list owns the supplier.
    return supplier.release();
}

void Tell(TCreditorsSystem& sys, const std::vector<TChange>& changes) {
    for (const TChange& change : changes)
        sys.Broadcast(change);
}

// Saves the company, then tells the screens. A refused save leaves the change in memory, so
// they are told then too, before the refusal goes on to the caller.
void SaveThenTell(TCreditorsSystem& sys, const std::vector<TChange>& changes) {
    try {
        sys.SaveCompany();
    } catch (...) {
        Tell(sys, changes);
        throw;
    }
    Tell(sys, changes);
}

tSupplier* SupplierOf(TCreditorsSystem& sys, LRN lrn) {
    return static_cast<tSupplier*>(sys.FindSupplierByLRN(lrn));
}

void CheckMethodAndAccount(const TCreditorsSystem& sys, LRN methodLRN, LRN accountLRN) {
    // An LRN of 0 means that none was chosen and it is not checked; any other LRN must exist in
    // its list.
    if (methodLRN != 0 && !sys.PaymentMethods.FindByLRN(methodLRN))
        Refuse("There is no payment method with the LRN " + std::to_string(methodLRN));
    if (accountLRN != 0 && !sys.BankAccounts.FindByLRN(accountLRN))
        Refuse("There is no bank account with the LRN " + std::to_string(accountLRN));
}

// Takes a link out of its invoice's list again (the payment still owns it).
void Unlink(TPaymentLine* link) {
    TInvoice* inv = link->Invoice;
    if (!inv) return;
    TPaymentLineList& links = inv->PaymentLinks();
    // The search runs from the end by pointer and removes only the first match. A link that never
    // got into the list is simply not found.
    for (int i = links.LastIndex(); i >= 0; --i)
        if (links.At(i) == link) {
            links.AtDelete(i);
            break;
        }
    inv->Invalidate();
}

} // namespace

// --- Suppliers ----------------------------------------------------------------------------

tSupplier* TCreditorsSystem::AddSupplier(std::unique_ptr<tSupplier> supplier) {
    // A null supplier skips this check and is refused inside InsertNewSupplier.
    if (supplier) RefuseNul(supplier->Rec);
    tSupplier* added = InsertNewSupplier(*this, std::move(supplier));
    // This runs only after the insert and numbering have succeeded, so a refused code never
    // touches the practice details.
    PracticeFromAccountant(CompanyRec, *added);
    SaveThenTell(*this, {{TChanged::Supplier, TChangeKind::Added, added}});
    return added;
}

void TCreditorsSystem::ChangeSupplier(tSupplier* supplier, const Supplier_Rec& changed) {
    // The pointer is checked first, so one from another company is refused before anything else is
    // read from it.
    const int index = IndexInList(Suppliers, supplier, "supplier");
    RefuseNul(changed);
    // The new code may be held by this same supplier, which is not a clash.
    tSupplier* holder = Suppliers.FindByCode(changed.Code.View());
    if (holder && holder != supplier) Refuse("This supplier code already exists");

    Supplier_Rec rec = changed;
    KeepIdentity(rec, supplier->Rec);
    // A code that differs only in letter case is written in place with no resort; any other code
    // change moves the supplier. For example, "smith" to "SMITH" stays put, while "SMITH" to
    // "JONES" is taken out and reinserted.
    if (CompareTextNoCase(rec.Code.View(), supplier->Rec.Code.View()) != 0) {
        const Supplier_Rec old = supplier->Rec;
        // apply and undo capture by reference. rec is moved only inside apply, after the item has
        // left the list.
        ResortWith(
            Suppliers, supplier, index, [&] { supplier->Rec = std::move(rec); },
            [&] { supplier->Rec = old; });
    } else {
        supplier->Rec = std::move(rec);
    }
    supplier->Invalidate();
    // This runs after the record is in place, so the practice details take the values just stored.
    PracticeFromAccountant(CompanyRec, *supplier);
    SaveThenTell(*this, {{TChanged::Supplier, TChangeKind::Changed, supplier}});
}

void TCreditorsSystem::MarkSupplierDeleted(tSupplier* supplier, Date taggedOn) {
    IndexInList(Suppliers, supplier, "supplier");
    // A supplier with outstanding items cannot be tagged as deleted.
    if (supplier->HasBalance())
        Refuse("Supplier " + Quoted(supplier->GetName()) +
               " has outstanding items and can't be deleted.");
    // A taggedOn of 0 picks SystemToday(), so the tag is never 0, which UndeleteSupplier uses to
    // mean not deleted.
    supplier->Rec.Tagged_As_Deleted = taggedOn != 0 ? taggedOn : SystemToday();
    // This only broadcasts; unlike the saved operations, nothing here calls SaveCompany.
    Broadcast({TChanged::Supplier, TChangeKind::Changed, supplier});
}

void TCreditorsSystem::UndeleteSupplier(tSupplier* supplier) {
    IndexInList(Suppliers, supplier, "supplier");
    supplier->Rec.Tagged_As_Deleted = 0;
    Broadcast({TChanged::Supplier, TChangeKind::Changed, supplier});
}

void TCreditorsSystem::RemoveSupplier(tSupplier* supplier) {
    const int index = IndexInList(Suppliers, supplier, "supplier");
    const TSupplierTransactions& own = TransactionsOfSupplier(supplier->Rec.LRN);
    // Unlike MarkSupplierDeleted, which looks at the balance, this refuses when the supplier has
    // any invoice or payment at all.
    if (!own.Invoices.empty() || !own.Payments.empty())
        Refuse("Supplier " + Quoted(supplier->GetName()) +
               " has transactions and can't be removed.");
    Suppliers.AtDelete(index);
    // Out of the list, it still exists while the screens are told, so that they can let go.
    std::unique_ptr<tSupplier> gone(supplier);
    // Broadcast still gets the live pointer. gone frees the supplier when the function returns,
    // even if Broadcast throws.
    Broadcast({TChanged::Supplier, TChangeKind::Deleted, supplier});
}

tSupplier* TCreditorsSystem::SyncAccountantSupplier(const TNewSupplierOffer& offerNew) {
    // nullptr means that practice details do not feed a supplier for this company.
    if (!CompanyRec.Supplier_From_Practice) return nullptr;
    if (tSupplier* existing = Suppliers.FindByCode(AccountantCode)) {
        // Found without regard to letter case; the code is written as it should be, which
        // keeps its sorted place.
        FillFromPractice(*existing, CompanyRec);
        // The supplier is refilled from CompanyRec every time, so edits made to it through other
        // fields are overwritten.
        existing->Invalidate();
        Broadcast({TChanged::Supplier, TChangeKind::Changed, existing});
        return existing;
    }
    auto supplier = std::make_unique<tSupplier>();
    FillFromPractice(*supplier, CompanyRec);
    // When offerNew is set, it receives ownership of the unsaved supplier, and its result is
    // returned unchanged; nothing is inserted or broadcast here.
    if (offerNew) return offerNew(std::move(supplier));
    tSupplier* added = InsertNewSupplier(*this, std::move(supplier));
    // This is broadcast without a save, as in the in-place refresh above.
    Broadcast({TChanged::Supplier, TChangeKind::Added, added});
    return added;
}

// --- What can still change -----------------------------------------------------------------

std::string TCreditorsSystem::TransactionLockReason(TInvoice& item) {
    const TTxStatus status = item.Status();
    // An invoice locks in any status other than Unpaid, while a credit note locks only in Used. So
    // a part-settled invoice cannot change, but a credit note can until it has been used.
    if (item.IsInvoice() ? status != TTxStatus::Unpaid : status == TTxStatus::Used)
        return std::string("it is ") + TxStatusText(status);
    if (tSupplier* supplier = SupplierOfItem(item); supplier && !supplier->IsActive())
        return "its supplier " + Quoted(supplier->GetName()) + " is marked deleted";
    // An empty string means the item may still change.
    return std::string();
}

std::string TCreditorsSystem::PaymentLockReason(TPayment& payment) {
    // The void check comes before the supplier check, so a voided payment of a deleted supplier
    // reports that it is voided.
    if (payment.IsVoid()) return "it is voided";
    if (tSupplier* supplier = SupplierOfItem(payment); supplier && !supplier->IsActive())
        return "its supplier " + Quoted(supplier->GetName()) + " is marked deleted";
    return std::string();
}

// --- Invoices and credit notes -------------------------------------------------------------

TInvoice* TCreditorsSystem::AddInvoice(std::unique_ptr<TInvoice> invoice) {
    if (!invoice) Refuse("No invoice or credit note was given");
    // The supplier is looked up by LRN, so it must belong to the open company.
    tSupplier* supplier = SupplierOf(*this, invoice->Rec.Supplier_LRN);
    if (!supplier)
        Refuse("There is no supplier with the LRN " + std::to_string(invoice->Rec.Supplier_LRN));
    // Links are made only by PostPayment, which requires the item to be in Invoices already.
    if (invoice->PaymentLinks().Count() != 0)
        Refuse("A new " + KindWord(invoice.get()) + " cannot have payments linked to it");
    RefuseNul(*invoice, KindWord(invoice.get()));
    // The item is numbered just before Insert; if Insert throws, the unique_ptr frees the invoice.
    invoice->Rec.LRN = NextInvoiceLRN();
    Invoices.Insert(invoice.get());
    TInvoice* added = invoice.release();
    supplier->Rec.Invoice_Net = added->Rec.Net;
    supplier->Invalidate();
    // The new item and then its supplier are told, after the save.
    SaveThenTell(*this, {{TChanged::Invoice, TChangeKind::Added, added},
                         {TChanged::Supplier, TChangeKind::Changed, supplier}});
    return added;
}

void TCreditorsSystem::ChangeInvoice(TInvoice* invoice, const TInvoice& edited) {
    // FindByLRN must give back this very object. That rejects a pointer from another company whose
    // LRN is also used here.
    if (!invoice || Invoices.FindByLRN(invoice->Rec.LRN) != invoice)
        Refuse("The invoice or credit note is not one of the open company's");
    tSupplier* supplier = SupplierOf(*this, edited.Rec.Supplier_LRN);
    if (!supplier)
        Refuse("There is no supplier with the LRN " + std::to_string(edited.Rec.Supplier_LRN));
    RefuseNul(edited, KindWord(invoice));
    const bool moved = edited.Rec.Supplier_LRN != invoice->Rec.Supplier_LRN;
    if (invoice->PaymentLinks().Count() != 0) {
        // The links carry the supplier and settle the item by its kind.
        if (moved)
            Refuse("The " + KindWord(invoice) +
                   " has payments linked to it and cannot move to another supplier");
        // Both kind tests are compared, so a change in either one counts as a change of kind.
        if (edited.IsCreditNote() != invoice->IsCreditNote() ||
            edited.IsInvoice() != invoice->IsInvoice())
            Refuse("The " + KindWord(invoice) +
                   " has payments linked to it and cannot change between invoice and credit note");
    }
    // The new lines are made first, so that running out of memory leaves the old ones.
    std::vector<std::unique_ptr<TInvoiceLine>> lines;
    lines.reserve(static_cast<size_t>(edited.Lines.Count()));
    // Only each line's Rec is copied; the edited object keeps its own lines.
    for (const TInvoiceLine* line : edited.Lines) {
        auto copy = std::make_unique<TInvoiceLine>();
        copy->Rec = line->Rec;
        lines.push_back(std::move(copy));
    }
    // This lookup happens before Supplier_LRN is overwritten below; afterwards only the new
    // supplier could be found.
    tSupplier* previous = SupplierOf(*this, invoice->Rec.Supplier_LRN);

    Invoice_Rec& r = invoice->Rec;
    const Invoice_Rec& e = edited.Rec;
    // Only these fields come from the edit. The LRN, the payment links and every other field of
    // the stored record stay as they were.
    r.Invoice_Date = e.Invoice_Date;
    r.Net = e.Net;
    r.Amount = e.Amount;
    r.Tax = e.Tax;
    r.Supplier_LRN = e.Supplier_LRN;
    r.Date_Due = e.Date_Due;
    r.Reference = e.Reference.View();
    r.Discount_Amount = e.Discount_Amount;
    r.Discount_Expiry_Date = e.Discount_Expiry_Date;
    r.Notes = e.Notes;
    // The old lines go only now, once every copy has been made.
    invoice->Lines.Clear();
    for (auto& line : lines) {
        invoice->Lines.Add(line.get());
        // release is called after Add, so an Add that throws leaves the copy owned by the vector.
        line.release();
    }
    invoice->Invalidate();
    // Its cached supplier is looked up again now, while the old one still exists.
    invoice->GetSupplier();
    supplier->Rec.Invoice_Net = r.Net;

    std::vector<TChange> changes{{TChanged::Invoice, TChangeKind::Changed, invoice}};
    // The old supplier is told only when the item really moved and that supplier still exists.
    if (moved && previous) {
        previous->Invalidate();
        changes.push_back({TChanged::Supplier, TChangeKind::Changed, previous});
    }
    // The current supplier is always told, last, whether the item moved or not.
    supplier->Invalidate();
    changes.push_back({TChanged::Supplier, TChangeKind::Changed, supplier});
    SaveThenTell(*this, changes);
}

// --- Payments ------------------------------------------------------------------------------

TPayment* TCreditorsSystem::PostPayment(std::unique_ptr<TPayment> payment) {
    if (!payment) Refuse("No payment was given");
    Payment_Rec& rec = payment->Rec;
    tSupplier* supplier = SupplierOf(*this, rec.Supplier_LRN);
    if (!supplier) Refuse("There is no supplier with the LRN " + std::to_string(rec.Supplier_LRN));
    // Its payment could never be voided, nor the supplier made active again to void it.
    if (!supplier->IsActive())
        Refuse("Supplier " + Quoted(supplier->GetName()) + " is marked deleted and cannot be paid");
    CheckMethodAndAccount(*this, rec.Payment_Method_LRN, rec.Bank_Account);
    RefuseNul({rec.Reference, rec.Notes, rec.Void_Reason}, "payment");

    // Every link is checked before anything is touched.
    std::unordered_set<const TInvoice*> seen;
    Money sum = 0;
    for (TPaymentLine* link : payment->PaymentLinks) {
        // A link may arrive with only an Invoice_LRN, or with a pointer that is checked on the
        // next lines.
        TInvoice* inv = link->Invoice ? link->Invoice : Invoices.FindByLRN(link->Rec.Invoice_LRN);
        if (!inv)
            Refuse("There is no invoice or credit note with the LRN " +
                   std::to_string(link->Rec.Invoice_LRN));
        // This catches a pointer from another company: the LRN it carries must lead back to the
        // same object.
        if (Invoices.FindByLRN(inv->Rec.LRN) != inv)
            Refuse("The " + KindWord(inv) + " " + Quoted(inv->GetReference()) +
                   " is not one of the open company's");
        const std::string name = KindWord(inv) + " " + Quoted(inv->GetReference());
        if (inv->Rec.Supplier_LRN != rec.Supplier_LRN)
            Refuse("The " + name + " belongs to another supplier");
        // insert().second is false for the second link to the same item.
        if (!seen.insert(inv).second) Refuse("The " + name + " is linked twice");
        // An invoice takes any amount above zero as a part payment, while a credit note must be
        // used whole and only once.
        if (inv->IsInvoice()) {
            if (link->Rec.Amount <= 0)
                Refuse("The amount paid on the " + name + " must be above zero");
        } else if (inv->IsCreditNote()) {
            if (link->Rec.Discount_Used) Refuse("The " + name + " has no discount to take");
            // For example, a credit note of 40.00 accepts a link of exactly 40.00; a link of 30.00
            // is refused.
            if (link->Rec.Amount != inv->Rec.Amount)
                Refuse("The " + name + " can only be used whole");
            // A credit note with a balance of 0 has already been taken up by another payment.
            if (inv->Balance() == 0) Refuse("The " + name + " is used already");
        } else {
            Refuse("The item " + Quoted(inv->GetReference()) +
                   " is neither an invoice nor a credit note");
        }
        link->Invoice = inv;
        // For example, links of 100.00 and 50.00 sum to 150.00, which must equal the payment's
        // amount.
        sum = MoneyAdd(sum, link->Rec.Amount);
    }
    if (sum != rec.Amount) Refuse("The payment's amount is not the sum of what it pays");

    const LRN lrn = NextPaymentLRN();
    if (Payments.FindByLRN(lrn)) Refuse("Trying to add duplicate key"); // a damaged counter
    rec.LRN = lrn;
    // A new payment is never posted void, whatever the caller filled in.
    rec.Void_Date = 0;
    rec.Void_Reason.clear();

    // Each item is linked; should anything fail before the payment is in its list, the items
    // let go of the links again, since the payment and its links go.
    TPaymentLineList& links = payment->PaymentLinks;
    int linked = 0;
    try {
        // The check loop set link->Invoice for every link, so it is never null here.
        for (; linked < links.Count(); ++linked) {
            TPaymentLine* link = links.At(linked);
            TInvoice* inv = link->Invoice;
            link->Payment = payment.get();
            link->Rec.Supplier_LRN = rec.Supplier_LRN;
            link->Rec.Payment_LRN = lrn;
            link->Rec.Invoice_LRN = inv->Rec.LRN;
            inv->PaymentLinks().AddLink(link);
            inv->Invalidate();
        }
        Payments.Insert(payment.get());
    } catch (...) {
        // The bound i <= linked includes the link being added when the throw came; Unlink finds it
        // only if it got in. After a failed Payments.Insert, linked equals Count, so every link is
        // undone.
        for (int i = 0; i < links.Count() && i <= linked; ++i)
            Unlink(links.At(i));
        throw;
    }
    TPayment* posted = payment.release();
    // The supplier keeps the method and account of its latest payment.
    supplier->Rec.Payment_Method_LRN = rec.Payment_Method_LRN;
    supplier->Rec.Pay_From_Account = rec.Bank_Account;
    std::vector<TChange> changes{{TChanged::Payment, TChangeKind::Added, posted}};
    // Changes are listed as the Payment, then one Invoice change per link, then the supplier last.
    for (TPaymentLine* link : posted->PaymentLinks) {
        link->Invoice->Invalidate();
        changes.push_back({TChanged::Invoice, TChangeKind::Changed, link->Invoice});
    }
    supplier->Invalidate();
    changes.push_back({TChanged::Supplier, TChangeKind::Changed, supplier});
    SaveThenTell(*this, changes);
    return posted;
}

void TCreditorsSystem::ChangePostedPayment(TPayment* payment, const TPostedPaymentChange& change) {
    if (!payment || Payments.FindByLRN(payment->Rec.LRN) != payment)
        Refuse("The payment is not one of the open company's");
    Payment_Rec& rec = payment->Rec;
    // The lists offer no edit for these; the note alone may still change, as from the lists.
    if (change.Reference || change.PaymentMethodLRN || change.BankAccountLRN)
        if (std::string reason = PaymentLockReason(*payment); !reason.empty())
            Refuse("The payment cannot be changed: " + reason);
    // An absent field passes 0, which CheckMethodAndAccount skips.
    CheckMethodAndAccount(*this, change.PaymentMethodLRN.value_or(0),
                          change.BankAccountLRN.value_or(0));
    // Absent fields are checked as empty strings, which hold no NUL.
    RefuseNul({change.Reference.value_or(std::string()), change.Notes.value_or(std::string())},
              "payment");
    if (change.Reference) rec.Reference = *change.Reference;
    if (change.Notes) rec.Notes = *change.Notes;
    if (change.PaymentMethodLRN) rec.Payment_Method_LRN = *change.PaymentMethodLRN;
    if (change.BankAccountLRN) rec.Bank_Account = *change.BankAccountLRN;
    tSupplier* supplier = SupplierOf(*this, rec.Supplier_LRN);
    // The supplier's defaults follow only a change of method or account, and then both are copied
    // from the payment.
    if (supplier && (change.PaymentMethodLRN || change.BankAccountLRN)) {
        supplier->Rec.Payment_Method_LRN = rec.Payment_Method_LRN;
        supplier->Rec.Pay_From_Account = rec.Bank_Account;
    }
    payment->Invalidate();
    std::vector<TChange> changes{{TChanged::Payment, TChangeKind::Changed, payment}};
    for (TPaymentLine* link : payment->PaymentLinks) {
        // Links without an invoice pointer are skipped, both for invalidation and for the notice.
        if (!link->Invoice) continue;
        link->Invoice->Invalidate();
        changes.push_back({TChanged::Invoice, TChangeKind::Changed, link->Invoice});
    }
    if (supplier) {
        supplier->Invalidate();
        changes.push_back({TChanged::Supplier, TChangeKind::Changed, supplier});
    }
    SaveThenTell(*this, changes);
}

// --- Notes ---------------------------------------------------------------------------------

void TCreditorsSystem::ChangeNote(tSupplier* supplier, const std::string& notes) {
    IndexInList(Suppliers, supplier, "supplier");
    // A note change is broadcast but not saved here.
    RefuseNul({notes}, "note");
    supplier->Rec.Notes = notes;
    Broadcast({TChanged::Supplier, TChangeKind::Changed, supplier});
}

void TCreditorsSystem::ChangeNote(TInvoice* invoice, const std::string& notes) {
    if (!invoice || Invoices.FindByLRN(invoice->Rec.LRN) != invoice)
        Refuse("The invoice or credit note is not one of the open company's");
    RefuseNul({notes}, "note");
    invoice->Rec.Notes = notes;
    Broadcast({TChanged::Invoice, TChangeKind::Changed, invoice});
}

void TCreditorsSystem::ChangeNote(TPayment* payment, const std::string& notes) {
    if (!payment || Payments.FindByLRN(payment->Rec.LRN) != payment)
        Refuse("The payment is not one of the open company's");
    RefuseNul({notes}, "note");
    payment->Rec.Notes = notes;
    Broadcast({TChanged::Payment, TChangeKind::Changed, payment});
}

// --- Bank accounts and payment methods -------------------------------------------------------

std::unique_ptr<TBank_Account> TCreditorsSystem::NewBankAccount() {
    auto account = std::make_unique<TBank_Account>();
    // AddBankAccount keeps this LRN and numbers only accounts that arrive with 0.
    account->Rec.LRN = NextBankAccountLRN();
    return account;
}

TBank_Account* TCreditorsSystem::AddBankAccount(std::unique_ptr<TBank_Account> account) {
    if (!account) Refuse("No bank account was given");
    RefuseNul({account->Rec.Bank_Account_Number, account->Rec.Bank_Account_Name}, "bank account");
    // A duplicate number is found through the list's sort key, so letter case counts.
    if (BankAccounts.FindByNumber(account->Rec.Bank_Account_Number.View()))
        Refuse("Bank account already exists, please check the account number");
    CheckMethodAndAccount(*this, account->Rec.Payment_Method_LRN, 0);
    if (account->Rec.LRN == 0) account->Rec.LRN = NextBankAccountLRN();
    // An LRN given by the caller must not already be in use.
    if (BankAccounts.FindByLRN(account->Rec.LRN))
        Refuse("Another bank account has the LRN " + std::to_string(account->Rec.LRN));
    BankAccounts.Insert(account.get());
    TBank_Account* added = account.release();
    Broadcast({TChanged::BankAccount, TChangeKind::Added, added});
    return added;
}

void TCreditorsSystem::ChangeBankAccount(TBank_Account* account, const Bank_Account_Rec& changed) {
    const int index = IndexInList(BankAccounts, account, "bank account");
    RefuseNul({changed.Bank_Account_Number, changed.Bank_Account_Name}, "bank account");
    TBank_Account* holder = BankAccounts.FindByNumber(changed.Bank_Account_Number.View());
    if (holder && holder != account)
        Refuse("Bank account already exists, please check the account number");
    CheckMethodAndAccount(*this, changed.Payment_Method_LRN, 0);
    Bank_Account_Rec rec = changed;
    KeepIdentity(rec, account->Rec);
    // The account is resorted whenever the number differs byte for byte, since the list compares
    // with letter case counting.
    if (rec.Bank_Account_Number.View() != account->Rec.Bank_Account_Number.View()) {
        // Kept in number order, so that looking an account up by number keeps finding it.
        const Bank_Account_Rec old = account->Rec;
        ResortWith(
            BankAccounts, account, index, [&] { account->Rec = rec; }, [&] { account->Rec = old; });
    } else {
        account->Rec = rec;
    }
    Broadcast({TChanged::BankAccount, TChangeKind::Changed, account});
}

void TCreditorsSystem::RemoveBankAccount(TBank_Account* account) {
    const int index = IndexInList(BankAccounts, account, "bank account");
    // An account used by any payment stays.
    if (IsAccountUsed(account->Rec.LRN))
        Refuse("You cannot delete this bank account as there are payments associated with it.");
    BankAccounts.AtDelete(index);
    std::unique_ptr<TBank_Account> gone(account);
    Broadcast({TChanged::BankAccount, TChangeKind::Deleted, account});
}

std::unique_ptr<TPaymentMethod> TCreditorsSystem::NewPaymentMethod() {
    auto method = std::make_unique<TPaymentMethod>();
    method->Rec.LRN = NextPaymentMethodLRN();
    // Every method made here is editable; only methods with Allow_Edit off are protected.
    method->Rec.Allow_Edit = true;
    return method;
}

TPaymentMethod* TCreditorsSystem::AddPaymentMethod(std::unique_ptr<TPaymentMethod> method) {
    if (!method) Refuse("No payment method was given");
    RefuseNul({method->Rec.Payment_Method}, "payment method");
    int index = 0;
    // Search compares by the list's key, so a name already in the list is refused.
    if (PaymentMethods.Search(method.get(), index))
        Refuse("The payment method '" + method->Rec.Payment_Method.Str() +
               "' is already in the list");
    if (method->Rec.LRN == 0) method->Rec.LRN = NextPaymentMethodLRN();
    if (PaymentMethods.FindByLRN(method->Rec.LRN))
        Refuse("Another payment method has the LRN " + std::to_string(method->Rec.LRN));
    // This is set again here, so a caller cannot add a locked method.
    method->Rec.Allow_Edit = true;
    PaymentMethods.Insert(method.get());
    TPaymentMethod* added = method.release();
    Broadcast({TChanged::PaymentMethod, TChangeKind::Added, added});
    return added;
}

void TCreditorsSystem::ChangePaymentMethod(TPaymentMethod* method, std::string_view name) {
    const int index = IndexInList(PaymentMethods, method, "payment method");
    RefuseNul({name}, "payment method");
    // The methods every company starts with keep their names: "Cash" has a meaning of its own.
    if (!method->Rec.Allow_Edit)
        Refuse("The payment method '" + method->Rec.Payment_Method.Str() + "' cannot be changed");
    TPaymentMethod key;
    key.Rec.Payment_Method.Assign(name);
    int at = 0;
    // A hit on this same method is not a clash, so a rename that keeps the same key is accepted.
    if (PaymentMethods.Search(&key, at) && PaymentMethods.At(at) != method)
        Refuse("The payment method '" + key.Rec.Payment_Method.Str() + "' is already in the list");
    // A name that differs only in letter case is assigned in place; any other rename moves the
    // method to its new place.
    if (CompareTextNoCase(key.Rec.Payment_Method.View(), method->Rec.Payment_Method.View()) != 0) {
        const auto old = method->Rec.Payment_Method;
        ResortWith(
            PaymentMethods, method, index,
            [&] { method->Rec.Payment_Method = key.Rec.Payment_Method; },
            [&] { method->Rec.Payment_Method = old; });
    } else {
        method->Rec.Payment_Method = key.Rec.Payment_Method;
    }
    Broadcast({TChanged::PaymentMethod, TChangeKind::Changed, method});
}

void TCreditorsSystem::RemovePaymentMethod(TPaymentMethod* method) {
    const int index = IndexInList(PaymentMethods, method, "payment method");
    if (!method->Rec.Allow_Edit)
        Refuse("The payment method '" + method->Rec.Payment_Method.Str() + "' cannot be deleted");
    if (BankAccounts.IsMethodUsedByAccount(method->Rec.LRN))
        Refuse("You cannot delete a payment method associated with a bank account.");
    // Every payment in Payments is scanned, so any payment naming the method blocks its removal.
    for (const TPayment* pay : Payments)
        if (pay->Rec.Payment_Method_LRN == method->Rec.LRN)
            Refuse("You cannot delete this payment method as there are payments associated with "
                   "it.");
    PaymentMethods.AtDelete(index);
    std::unique_ptr<TPaymentMethod> gone(method);
    Broadcast({TChanged::PaymentMethod, TChangeKind::Deleted, method});
}

// --- Chart of accounts -----------------------------------------------------------------------

Account_Rec* TCreditorsSystem::AddAccount(std::unique_ptr<Account_Rec> account) {
    if (!account) Refuse("No account was given");
    RefuseNul({account->Account_Code, account->Account_Description}, "account");
    // An empty code could never be looked up again.
    if (account->Account_Code.Empty()) Refuse("An account needs a code");
    // The duplicate check uses the chart's case-sensitive search, so "4000a" and "4000A" can both
    // exist.
    if (Chart.FindByCode(account->Account_Code.View()))
        Refuse("The account code " + Quoted(account->Account_Code.View()) + " already exists");
    Chart.Insert(account.get());
    Account_Rec* added = account.release();
    // Accounts are bare records, so the notification names none.
    Broadcast({TChanged::Account, TChangeKind::Added});
    return added;
}

void TCreditorsSystem::ChangeAccount(Account_Rec* account, const Account_Rec& changed) {
    const int index = IndexInList(Chart, account, "account");
    // An empty code is checked before the duplicate search, because FindByCode reports no account
    // for an empty code.
    if (changed.Account_Code.Empty()) Refuse("An account needs a code");
    RefuseNul({changed.Account_Code, changed.Account_Description}, "account");
    Account_Rec* holder = Chart.FindByCode(changed.Account_Code.View());
    if (holder && holder != account)
        Refuse("The account code " + Quoted(changed.Account_Code.View()) + " already exists");
    Account_Rec rec = changed;
    KeepIdentity(rec, *account);
    // Letter case counts in the chart, so even a change of case alone resorts the account.
    if (rec.Account_Code.View() != account->Account_Code.View()) {
        const Account_Rec old = *account;
        ResortWith(
            Chart, account, index, [&] { *account = rec; }, [&] { *account = old; });
    } else {
        *account = rec;
    }
    Broadcast({TChanged::Account, TChangeKind::Changed});
}

void TCreditorsSystem::RemoveAccount(Account_Rec* account) {
    const int index = IndexInList(Chart, account, "account");
    Chart.AtDelete(index);
    // The record is taken out of the list first and then freed through FreeItem, like the chart's
    // own items.
    Chart.FreeItem(account);
    // The broadcast comes after the free; it names no record, so no freed pointer reaches the
    // screens.
    Broadcast({TChanged::Account, TChangeKind::Deleted});
}
