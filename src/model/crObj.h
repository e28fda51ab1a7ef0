#pragma once

#include "model/CompanyData.h"
#include "model/DBSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Keeps a company in its data file: the session that opened it.
class ICompanyStore {
public:
    virtual ~ICompanyStore() = default;
    // Writes the open company's data file; does nothing when no company is open. Refused
    // (TCreditorsSystem::ESaveRefused, naming the company) when another process has taken the
    // company since its lock file was removed, or has saved it since this one read or wrote
    // it. A later backup moment in the file on disk is kept.
    virtual void SaveCompany() = 0;
    virtual bool HasOpenCompany() const = 0;
    virtual std::string DataFilePath() const = 0;
};

// Raised when a record number counter would pass the largest 32-bit value.
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

// One supplier's invoices, credit notes and payments, each in list (LRN) order.
struct TSupplierTransactions {
    std::vector<TInvoice*> Invoices;
    std::vector<TPayment*> Payments;
};


// The open company in memory (its data) and the session around it: opening, saving and
// locking the company, record numbers, notifications and the changes the screens make.
class TCreditorsSystem : public TDBSystem, public TCompanyData {
public:
    TCreditorsSystem();
    ~TCreditorsSystem() override;
    TCreditorsSystem(const TCreditorsSystem&) = delete;
    TCreditorsSystem& operator=(const TCreditorsSystem&) = delete;

    // Raised by a save that would undo another process's work: nothing is written and the
    // company in memory stays as it is.
    class ESaveRefused : public Exception {
    public:
        using Exception::Exception;
    };

    int Country() const override;
    TDBItem* FindSupplierByLRN(LRN lrn) const override;

    // Empties the record and the lists (destroying their items) and resets the dates.
    void ClearCompany();

    // --- The company's file: kept by the store that opened it (the session) -------------

    // The session that opened the company keeps it in its file; null for a company in memory
    // only (its saves do nothing). Not owned.
    void SetStore(ICompanyStore* store) { FStore = store; }
    ICompanyStore* Store() const { return FStore; }
    // What the store opened: set when a company is opened, cleared when it is closed.
    void SetIdentity(const std::string& guid, const std::string& folder);
    // Writes the company's data file through its store; nothing without one. See
    // ICompanyStore::SaveCompany for what refuses a save.
    void SaveCompany();
    // Whether a company is open (its identifier names a company of the list).
    bool HasOpenCompany() const;
    // The open company's data file, or empty.
    std::string DataFilePath() const;

    const std::string& CompanyGUID() const { return FCompanyGUID; }
    const std::string& CompanyFolder() const { return FCompanyFolder; }

    // --- Transactions ----------------------------------------------------------------------

    // Why an invoice or credit note can no longer be edited or deleted, or "" when it can: an
    // invoice once anything is paid on it ("it is Part Paid"), a credit note once used ("it is
    // Used"), either while its supplier is marked deleted ("its supplier \"...\" is marked
    // deleted"). The lists, the screens and the command line all go by it.
    static std::string TransactionLockReason(TInvoice& item);
    // The same for a posted payment: "it is voided", or its supplier is marked deleted.
    static std::string PaymentLockReason(TPayment& payment);

    // The delete confirmation text for an invoice or credit note.
    std::string DeleteConfirmationText(TInvoice* item);
    // Asks confirm (given DeleteConfirmationText), then removes the item, broadcasts it (deleted)
    // and its supplier, and destroys it; true when it was deleted. An item that TransactionLockReason keeps raises EChangeRefused before
    // anything is asked.
    using TConfirm = std::function<bool(const std::string& question)>;
    bool DeleteTransaction(TInvoice* item, const TConfirm& confirm);
    // Asks askReason for the reason (up to 60 characters; false or a blank reason cancels), then
    // voids the payment; true when it was voided. A payment that PaymentLockReason keeps raises
    // EChangeRefused before anything is asked.
    using TAskReason = std::function<bool(std::string& reason)>;
    bool VoidPayment(TPayment* payment, const TAskReason& askReason);

    LRN NextSupplierLRN() { return NextLRN(CompanyRec.Supplier_LRN_Count); }
    LRN NextInvoiceLRN() { return NextLRN(CompanyRec.Invoice_LRN_Count); }
    LRN NextPaymentLRN() { return NextLRN(CompanyRec.Payment_LRN_Count); }
    LRN NextBankAccountLRN() { return NextLRN(CompanyRec.Bank_Account_LRN_Count); }
    LRN NextPaymentMethodLRN() { return NextLRN(CompanyRec.Payment_Method_LRN_Count); }

    // What voiding does to the data: the void date and reason are set, every invoice gets
    // its balance back, the links are destroyed; then the items, the payment and the supplier
    // are broadcast.
    void ApplyVoid(TPayment* payment, Date voidDate, const std::string& reason);

    bool IsAccountUsed(LRN bankAccountLRN) const;
    bool IsInPeriod(TTxItem* tx);
    // Whether the company holds anything a user entered or imported: suppliers, transactions,
    // bank accounts or accounts (the starting payment methods do not count).
    bool HoldsRecords() const;
    bool AllSettled();

    // --- Changes: what the screens and the command line call ------------------------------
    // Each operation numbers, inserts and invalidates, saves where a saved record is
    // concerned (the rest reaches the file with the next save), and then broadcasts each
    // record changed once; a refused save is broadcast too, then raised. Objects come
    // in as unique_ptr and are released only once inserted. What would break the data (a
    // duplicate key, a link to another supplier's invoice, an object of another company)
    // raises EChangeRefused before anything changes. The screens' checks stay with the screens.

    class EChangeRefused : public Exception {
    public:
        using Exception::Exception;
    };

    // Numbers and inserts the supplier, saves, then broadcasts it (added).
    tSupplier* AddSupplier(std::unique_ptr<tSupplier> supplier);
    // Takes every field but the LRN from changed; a new code moves the supplier to its sorted
    // place. Saves, then broadcasts it (changed).
    void ChangeSupplier(tSupplier* supplier, const Supplier_Rec& changed);
    // Marks a supplier without outstanding items deleted on the given day (0: the computer's
    // date) or makes it active again; memory only.
    void MarkSupplierDeleted(tSupplier* supplier, Date taggedOn = 0);
    void UndeleteSupplier(tSupplier* supplier);
    // Takes a supplier that has no transactions out of the list, broadcasts it (deleted) and
    // destroys it; memory only.
    void RemoveSupplier(tSupplier* supplier);
    // With Supplier_From_Practice on, brings the supplier coded "ACCTNT" in line with the
    // practice details and broadcasts it. A missing one is made from them and handed to
    // offerNew, which adds it (AddSupplier) and gives it back, or drops it; without offerNew it
    // is numbered, inserted and broadcast at once. The caller saves (the company details
    // dialog does). Gives the supplier, or null when there is none.
    using TNewSupplierOffer = std::function<tSupplier*(std::unique_ptr<tSupplier>)>;
    tSupplier* SyncAccountantSupplier(const TNewSupplierOffer& offerNew = nullptr);

    // Numbers and inserts an invoice or credit note, sets its supplier's Invoice_Net, saves,
    // then broadcasts it (added) and its supplier.
    TInvoice* AddInvoice(std::unique_ptr<TInvoice> invoice);
    // Takes the entered fields and the lines of edited (the old lines are destroyed); the LRN,
    // links and the rest stay. Saves, then broadcasts it, the old supplier when it moved, the
    // new one.
    void ChangeInvoice(TInvoice* invoice, const TInvoice& edited);

    // Posts a new payment whose links name their invoices and credit notes (Invoice_LRN or
    // Invoice): numbers it, links both sides, inserts it, saves, then broadcasts it (added),
    // each item linked and the supplier, whose last-used method and bank account follow.
    // Amount must be the links' sum; a supplier marked deleted is not paid (the payment could
    // never be voided).
    TPayment* PostPayment(std::unique_ptr<TPayment> payment);
    // What may change once a payment is posted; what is not given stays. Only the note of a
    // payment that PaymentLockReason keeps may change.
    struct TPostedPaymentChange {
        std::optional<LRN> PaymentMethodLRN;
        std::optional<LRN> BankAccountLRN;
        std::optional<std::string> Reference;
        std::optional<std::string> Notes;
    };
    void ChangePostedPayment(TPayment* payment, const TPostedPaymentChange& change);

    // A note changed on its own (from a list or a note frame): stored and broadcast; memory only.
    void ChangeNote(tSupplier* supplier, const std::string& notes);
    void ChangeNote(TInvoice* invoice, const std::string& notes);
    void ChangeNote(TPayment* payment, const std::string& notes);

    // Bank accounts and payment methods take their LRN when the editor's object is made, so a
    // cancelled editor leaves a gap. Changes are memory only.
    std::unique_ptr<TBank_Account> NewBankAccount();
    TBank_Account* AddBankAccount(std::unique_ptr<TBank_Account> account);
    // Takes every field but the LRN; a new number moves the account to its sorted place.
    void ChangeBankAccount(TBank_Account* account, const Bank_Account_Rec& changed);
    void RemoveBankAccount(TBank_Account* account);
    std::unique_ptr<TPaymentMethod> NewPaymentMethod();
    TPaymentMethod* AddPaymentMethod(std::unique_ptr<TPaymentMethod> method);
    void ChangePaymentMethod(TPaymentMethod* method, std::string_view name);
    void RemovePaymentMethod(TPaymentMethod* method);

    // The chart of accounts; memory only.
    Account_Rec* AddAccount(std::unique_ptr<Account_Rec> account);
    void ChangeAccount(Account_Rec* account, const Account_Rec& changed);
    void RemoveAccount(Account_Rec* account);

    // Supplier filters.
    static bool IsActiveSupplier(tSupplier* s) { return s->IsActive(); }
    static bool HasOutstanding(tSupplier* s) {
        return s->IsActive() && s->GetOutstandingTotal() != 0;
    }
    static bool HasOverdue(tSupplier* s) { return s->IsActive() && s->GetOverdueTotal() != 0; }
    static bool IsDeletedSupplier(tSupplier* s) { return !s->IsActive(); }
    static bool HasUnpaid(tSupplier* s) { return s->IsActive() && s->GetUnpaidTotal() > 0; }
    static bool AnyItem(tSupplier*) { return true; }

    // The invoices and payments whose Supplier_LRN is this LRN, from an index built in one
    // pass, built again when a list has gained or lost records, and kept in place when a
    // transaction is invalidated (it may have moved to another supplier).
    const TSupplierTransactions& TransactionsOfSupplier(LRN supplierLRN);
    void ItemInvalidated(TDBItem* item) override;

private:
    static LRN NextLRN(std::int32_t& counter);

    ICompanyStore* FStore = nullptr;
    std::string FCompanyGUID;
    std::string FCompanyFolder; // what names the open company
    void RebuildTransactionIndex();
    void ReindexChangedTransactions();

    std::unordered_map<LRN, TSupplierTransactions> FTxIndex;
    bool FTxIndexBuilt = false;
    // Transactions invalidated since the index was last brought up to date.
    std::vector<TTxItem*> FTxChanged;
    std::uint32_t FTxIndexInvoiceCount = ~std::uint32_t(0);
    std::uint32_t FTxIndexPaymentCount = ~std::uint32_t(0);

    mutable std::unordered_map<LRN, tSupplier*> FSupplierIndex;
    mutable std::uint32_t FSupplierIndexCount = ~std::uint32_t(0);
};

// The company whose list holds the record, or null.
inline TCreditorsSystem* CompanyOf(const TDBItem& item) {
    return dynamic_cast<TCreditorsSystem*>(item.System());
}

class TUserDialogs;

// The program's questions for DeleteTransaction and VoidPayment, asked through dialogs.
TCreditorsSystem::TConfirm ConfirmWith(TUserDialogs& dialogs);
TCreditorsSystem::TAskReason VoidReasonFrom(TUserDialogs& dialogs);

// Every "&" doubled, so that a user's text shows a single "&" where "&" marks a shortcut.
std::string EscapeAmpersands(const std::string& text);
