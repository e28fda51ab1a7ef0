/*
 * Drives the bank account and payment method set-up: the dialogs' control tables, the add and edit
 * objects behind the two dialogs, and the two list screens. An edit object copies a record into
 * public fields and snapshots them. Validate trims and checks those fields, and Store hands the
 * result to the TCreditorsSystem's add or change call. RunAndStore fixes the order: Store runs
 * only after the dialog's Execute returns true. Each screen keeps the selected records in
 * FSelected and builds rows and action states from it. Delete and HandleBroadcast drop records
 * from FSelected before they are destroyed, so the selection never holds a pointer to a removed
 * record.
 */
#include "transactions/BankAccounts.h"

#include "common/database/Collections.h"
#include "common/lib/SysUtils.h"
#include "model/DBSystem.h"
#include "model/crObj.h"

#include <algorithm>

const char* const BankAccountSetupTitle = "Bank Account Setup";
const char* const PaymentMethodSetupTitle = "Payment Method Setup";
const char* const PaymentMethodControlName = "ePaymentMethod";
const char* const BankAccountsGroupCaption = "Maintain Bank Accounts";
const char* const PaymentMethodsGroupCaption = "Maintain Payment Methods";

const char* const TBankAccountsScreen::DeleteCaption = "Delete Bank Account";
const char* const TBankAccountsScreen::AccountInUse =
    "You cannot delete this bank account as there are payments associated with it.";
const char* const TPaymentMethodsScreen::DeleteCaption = "Delete Payment Method";
const char* const TPaymentMethodsScreen::MethodOfAccount =
    "You cannot delete a payment method associated with a bank account.";
const char* const TPaymentMethodsScreen::MethodInUse =
    "You cannot delete this payment method as there are payments associated with it.";
const char* const TPaymentMethodsScreen::MethodDeleted =
    "Selected payment method has been deleted.";

namespace {

// One row per dialog control. Length is the text limit the control shows; it is 0 for the combo
// and for the hidden cheque number.
struct TControlInfo {
    const char* Name;
    const char* Caption;
    int Length;
    bool Visible;
};

// In the order of TBankAccountControl.
constexpr TControlInfo ControlInfo[] = {
    {"eBankAccountNumber", "Bank account number:", 20, true},
    {"eBankAccountName", "Bank account name:", 60, true},
    {"cbPaymentMethod", "Payment method:", 0, true},
    {"eLastChequeNumber", "Last cheque number:", 0, false},
};

// Indexes by the enum's underlying value, so ControlInfo must keep one entry per enumerator in the
// enum's order, and the control must be one of the four enumerators.
const TControlInfo& Info(TBankAccountControl control) {
    return ControlInfo[static_cast<int>(control)];
}

// The method a new account's combo starts with.
constexpr const char* DefaultAccountMethod = "Cheque";

// The action captions name the kind of record; several selected rows make it plural.
std::string DeleteCaptionFor(const char* kind, std::size_t selected) {
    // Example: ("bank account", 2) gives "Delete bank accounts"; a count of 0 or 1 keeps the
    // singular.
    return std::string("Delete ") + kind + (selected > 1 ? "s" : "");
}

// Forgets a record about to be destroyed; true when it was selected.
template <typename T> bool Forget(std::vector<T*>& selected, TDBItem* object) {
    // Compares pointers, so a record is found only if the same object is in the vector; only the
    // first match is erased.
    auto at = std::find(selected.begin(), selected.end(), object);
    if (at == selected.end()) return false;
    selected.erase(at);
    return true;
}

bool IsMethodUsed(const TCreditorsSystem& system, LRN methodLRN) {
    // Scans every payment in the company, so the cost grows with the number of payments.
    for (const TPayment* pay : system.Payments)
        if (pay->Rec.Payment_Method_LRN == methodLRN) return true;
    return false;
}

} // namespace

// These four accessors read the same table, so the header's name, caption and length lists come
// from ControlInfo.
const char* BankAccountControlName(TBankAccountControl control) {
    return Info(control).Name;
}

const char* BankAccountControlCaption(TBankAccountControl control) {
    return Info(control).Caption;
}

int BankAccountFieldLength(TBankAccountControl control) {
    return Info(control).Length;
}

bool BankAccountControlVisible(TBankAccountControl control) {
    return Info(control).Visible;
}

// --- The bank account dialog -----------------------------------------------------------------

TBankAccountEdit::TBankAccountEdit(TCreditorsSystem& system)
    : FSystem(system), FNew(system.NewBankAccount()), FAccount(FNew.get()), FAdding(true) {
    // FNew owns the new account until Store gives it to the system, and FAccount points into it
    // meanwhile; FNew.get() is valid here because FNew is declared before FAccount.
    Load();
}

TBankAccountEdit::TBankAccountEdit(TCreditorsSystem& system, TBank_Account& account)
    : FSystem(system), FAccount(&account), FAdding(false) {
    // FNew stays empty, and FAccount refers to the company's record, which must outlive the edit.
    Load();
}

TBankAccountEdit::~TBankAccountEdit() = default;

void TBankAccountEdit::Load() {
    // Takes a snapshot in FLoaded, so HasUnsavedChanges starts false and is false again after each
    // Store reloads.
    const Bank_Account_Rec& rec = FAccount->Rec;
    Fields.Number = rec.Bank_Account_Number.Str();
    Fields.Name = rec.Bank_Account_Name.Str();
    Fields.LastChequeNumber = rec.Last_Cheque_Number;
    Fields.PaymentMethod = InitialMethod();
    FLoaded = Fields;
}

// The account's own method wins only when the combo offers it. Otherwise the first method named
// exactly "Cheque" is chosen (letter case counts), else nothing. Example: an account whose method
// is cash falls back to "Cheque", because MethodItems leaves cash out.
LRN TBankAccountEdit::InitialMethod() const {
    const std::vector<TPaymentMethod*> items = MethodItems();
    const LRN own = FAccount->Rec.Payment_Method_LRN;
    for (const TPaymentMethod* m : items)
        if (own != NoLRN && m->Rec.LRN == own) return own;
    for (const TPaymentMethod* m : items)
        if (m->Rec.Payment_Method.View() == DefaultAccountMethod) return m->Rec.LRN;
    return NoLRN;
}

std::string TBankAccountEdit::Title() const {
    return FAdding ? "Add a Bank Account" : "Edit this Bank Account";
}

std::vector<TPaymentMethod*> TBankAccountEdit::MethodItems() const {
    std::vector<TPaymentMethod*> items;
    // Only an upper bound, since methods for which IsCash is true are skipped.
    items.reserve(static_cast<std::size_t>(FSystem.PaymentMethods.Count()));
    // Cash is paid from no bank account.
    for (TPaymentMethod* m : FSystem.PaymentMethods)
        if (!m->IsCash()) items.push_back(m);
    return items;
}

std::optional<TBankAccountFailure> TBankAccountEdit::Validate() {
    using C = TBankAccountControl;
    Fields.Number = TrimText(Fields.Number);
    if (Fields.Number.empty())
        return TBankAccountFailure{C::Number, "You must enter a bank account number"};
    Fields.Name = TrimText(Fields.Name);
    if (Fields.Name.empty())
        return TBankAccountFailure{C::Name, "You must enter a name for the bank account"};
    // Looked up as it will be stored (cut to the field's length); letter case counts.
    TBank_Account key;
    key.Rec.Bank_Account_Number.Assign(Fields.Number);
    // Skipping the lookup when the number equals the record's own lets an edit keep its number
    // without finding itself as a duplicate.
    if (key.Rec.Bank_Account_Number.View() != FAccount->Rec.Bank_Account_Number.View() &&
        FSystem.BankAccounts.FindByNumber(key.Rec.Bank_Account_Number.View()))
        return TBankAccountFailure{C::Number,
                                   "Bank account already exists, please check the account number"};
    return std::nullopt;
}

void TBankAccountEdit::Store() {
    // New values are built in a copy. An existing record is changed only through
    // ChangeBankAccount.
    Bank_Account_Rec rec = FAccount->Rec;
    rec.Bank_Account_Number.Assign(TrimText(Fields.Number));
    rec.Bank_Account_Name.Assign(TrimText(Fields.Name));
    // The dialog never carries the last cheque number over: storing starts it again.
    rec.Last_Cheque_Number = 0;
    // May be NoLRN, when nothing was selected or a broadcast cleared the choice; it is stored as
    // it is.
    rec.Payment_Method_LRN = Fields.PaymentMethod;
    if (FAdding) {
        FNew->Rec = rec;
        try {
            // On success FAccount switches to the account now in the company's list, which
            // outlives this edit.
            FAccount = FSystem.AddBankAccount(std::move(FNew));
        } catch (...) {
            // A refused account is destroyed: the dialog keeps a copy to go on with.
            FNew = std::make_unique<TBank_Account>();
            // The rebuilt record carries rec, including the LRN taken at construction, so a second
            // OK retries with the same values.
            FNew->Rec = rec;
            FAccount = FNew.get();
            throw;
        }
    } else {
        FSystem.ChangeBankAccount(FAccount, rec);
    }
    FStored = true;
    // Reloading shows the values as stored (cut to the field lengths, cheque number 0) and makes
    // HasUnsavedChanges false.
    Load();
}

unsigned TBankAccountEdit::HandleBroadcast(const TChange& change) {
    if (change.What != TChanged::PaymentMethod) return srNone;
    // Record may be null, which the check allows for. Deleting a method that is not selected only
    // refills the combo.
    if (change.How == TChangeKind::Deleted && change.Record &&
        change.Record->GetLRN() == Fields.PaymentMethod)
        Fields.PaymentMethod = NoLRN;
    return srMethodCombo;
}

namespace {

// Any exception from Store passes on to the flow's caller.
bool RunAndStore(TBankAccountEdit& edit, IBankAccountDialog& dialog) {
    if (!dialog.Execute(edit)) return false;
    edit.Store();
    return true;
}

bool RunAndStore(TPaymentMethodEdit& edit, IPaymentMethodDialog& dialog) {
    if (!dialog.Execute(edit)) return false;
    edit.Store();
    return true;
}

} // namespace

bool EditBankAccount(TCreditorsSystem& system, TBank_Account& account, IBankAccountDialog& dialog) {
    TBankAccountEdit edit(system, account);
    return RunAndStore(edit, dialog);
}

TBank_Account* AddBankAccount(TCreditorsSystem& system, IBankAccountDialog& dialog) {
    // The edit lives on the stack. When adding is cancelled, its unstored account is destroyed
    // with it.
    TBankAccountEdit edit(system);
    // After a successful add, Account() refers to the list's account, so the pointer stays valid
    // after edit is gone.
    return RunAndStore(edit, dialog) ? &edit.Account() : nullptr;
}

// --- The payment method dialog ---------------------------------------------------------------

TPaymentMethodEdit::TPaymentMethodEdit(TCreditorsSystem& system)
    : FSystem(system), FNew(system.NewPaymentMethod()), FMethod(FNew.get()), FAdding(true) {
    // Name starts from whatever name the system gave the new method.
    Name = FLoaded = FMethod->Rec.Payment_Method.Str();
}

TPaymentMethodEdit::TPaymentMethodEdit(TCreditorsSystem& system, TPaymentMethod& method)
    : FSystem(system), FMethod(&method), FAdding(false) {
    Name = FLoaded = FMethod->Rec.Payment_Method.Str();
}

TPaymentMethodEdit::~TPaymentMethodEdit() = default;

std::string TPaymentMethodEdit::Title() const {
    return FAdding ? "Add a payment method" : "Edit this payment method";
}

std::string TPaymentMethodEdit::Prompt() const {
    return FAdding ? "Please enter a payment method" : "Please edit the payment method";
}

std::optional<TPaymentMethodFailure> TPaymentMethodEdit::Validate() {
    // The duplicate check ignores letter case but skips this method itself. So renaming "cheque"
    // to "Cheque" passes, while a second method named "CHEQUE" fails.
    Name = TrimText(Name);
    if (Name.empty()) return TPaymentMethodFailure{"You must enter a name for the payment method"};
    // Compared as it will be stored (cut to the field's length).
    TPaymentMethod key;
    key.Rec.Payment_Method.Assign(Name);
    for (const TPaymentMethod* m : FSystem.PaymentMethods)
        if (m != FMethod &&
            CompareTextNoCase(m->Rec.Payment_Method.View(), key.Rec.Payment_Method.View()) == 0)
            return TPaymentMethodFailure{"The payment method '" + Name +
                                         "' is already in the list"};
    return std::nullopt;
}

void TPaymentMethodEdit::Store() {
    const std::string name = TrimText(Name);
    if (FAdding) {
        FNew->Rec.Payment_Method.Assign(name);
        // Set only when adding; renaming leaves the flag as it was.
        FNew->Rec.Allow_Edit = true;
        // Copied before the move so the catch below can rebuild FNew with the same values.
        const Payment_Method_Rec rec = FNew->Rec;
        try {
            FMethod = FSystem.AddPaymentMethod(std::move(FNew));
        } catch (...) {
            FNew = std::make_unique<TPaymentMethod>();
            FNew->Rec = rec;
            FMethod = FNew.get();
            throw;
        }
    } else {
        FSystem.ChangePaymentMethod(FMethod, name);
    }
    FStored = true;
    // Reloaded from the stored field, so Name shows the stored form and HasUnsavedChanges is
    // false.
    Name = FLoaded = FMethod->Rec.Payment_Method.Str();
}

bool EditPaymentMethod(TCreditorsSystem& system, TPaymentMethod& method,
                       IPaymentMethodDialog& dialog) {
    TPaymentMethodEdit edit(system, method);
    return RunAndStore(edit, dialog);
}

TPaymentMethod* AddPaymentMethod(TCreditorsSystem& system, IPaymentMethodDialog& dialog) {
    TPaymentMethodEdit edit(system);
    return RunAndStore(edit, dialog) ? &edit.Method() : nullptr;
}

// --- The bank accounts screen ----------------------------------------------------------------

const std::array<TGridColumnInfo, BankAccountColumnCount>& TBankAccountsScreen::Columns() {
    // Width 0: the column takes the rest of the grid.
    static const std::array<TGridColumnInfo, BankAccountColumnCount> columns = {{
        {"Account Number", 140, false},
        {"Account Name", 220, false},
        {"Payment Method", 0, false},
    }};
    return columns;
}

// One row per account, in the order the company's list gives.
std::vector<TBankAccountRow> TBankAccountsScreen::Rows() const {
    std::vector<TBankAccountRow> rows;
    rows.reserve(static_cast<std::size_t>(FSystem.BankAccounts.Count()));
    for (TBank_Account* account : FSystem.BankAccounts)
        rows.push_back(Row(*account));
    return rows;
}

TBankAccountRow TBankAccountsScreen::Row(TBank_Account& account) const {
    TBankAccountRow row;
    row.Account = &account;
    row.Text[bcNumber] = account.GetColumnText(0);
    row.Text[bcName] = account.GetColumnText(1);
    // The method cell stays empty when the account's LRN finds no method, for example NoLRN.
    if (const TPaymentMethod* m = FSystem.PaymentMethods.FindByLRN(account.Rec.Payment_Method_LRN))
        row.Text[bcMethod] = m->GetName();
    return row;
}

void TBankAccountsScreen::Select(std::vector<TBank_Account*> selected) {
    // Nulls are dropped, so Current is non-null only when exactly one real record remains.
    std::erase(selected, nullptr);
    FSelected = std::move(selected);
}

TBankAccountActions TBankAccountsScreen::Actions() const {
    TBankAccountActions a;
    a.Add = {"Add a bank account", true, true};
    // Add is always enabled; Edit needs exactly one selected account.
    const bool one = Current() != nullptr;
    a.Edit = {"Edit this bank account", true, one};
    a.Delete = {DeleteCaptionFor("bank account", FSelected.size()), true, !FSelected.empty()};
    return a;
}

TBank_Account* TBankAccountsScreen::Add(IBankAccountDialog& dialog) {
    return AddBankAccount(FSystem, dialog);
}

bool TBankAccountsScreen::Edit(IBankAccountDialog& dialog) {
    TBank_Account* account = Current();
    return account && EditBankAccount(FSystem, *account, dialog);
}

TSetupDeleteResult TBankAccountsScreen::Delete(ISetupMessages& messages) {
    TBank_Account* account = Current();
    if (!account) return sdNothing;
    // The record is forgotten before RemoveBankAccount, so FSelected never keeps a pointer to a
    // removed account.
    if (FSystem.IsAccountUsed(account->Rec.LRN)) {
        messages.ShowInformation(DeleteCaption, AccountInUse);
        return sdRefused;
    }
    Forget(FSelected, account);
    FSystem.RemoveBankAccount(account);
    return sdDeleted;
}

unsigned TBankAccountsScreen::HandleBroadcast(const TChange& change) {
    switch (change.What) {
    case TChanged::Company:
        // Changes to a company other than opening one leave the screen as it is.
        if (change.How != TChangeKind::Opened) return srNone;
        // The records of the company before are gone.
        FSelected.clear();
        return srRefill | srActions;
    case TChanged::PaymentMethod:
        // The method column shows names.
        return srRefill;
    case TChanged::BankAccount:
        if (change.How == TChangeKind::General || !change.Record) return srRefill;
        // When this screen's own Delete already forgot the record, Forget finds nothing and only
        // the row is refreshed.
        if (change.How == TChangeKind::Deleted && Forget(FSelected, change.Record))
            return srRow | srActions;
        return srRow;
    default:
        return srNone;
    }
}

// --- The payment methods screen --------------------------------------------------------------

const TGridColumnInfo& TPaymentMethodsScreen::Column() {
    static const TGridColumnInfo column = {"Payment Methods", 0, false};
    return column;
}

std::vector<TPaymentMethodRow> TPaymentMethodsScreen::Rows() const {
    std::vector<TPaymentMethodRow> rows;
    rows.reserve(static_cast<std::size_t>(FSystem.PaymentMethods.Count()));
    for (TPaymentMethod* m : FSystem.PaymentMethods)
        rows.push_back(Row(*m));
    return rows;
}

TPaymentMethodRow TPaymentMethodsScreen::Row(TPaymentMethod& method) const {
    // Editable mirrors Allow_Edit, which Store sets for methods the user added.
    return {&method, method.GetColumnText(0), method.Rec.Allow_Edit};
}

void TPaymentMethodsScreen::Select(std::vector<TPaymentMethod*> selected) {
    std::erase(selected, nullptr);
    FSelected = std::move(selected);
}

TPaymentMethodActions TPaymentMethodsScreen::Actions() const {
    TPaymentMethodActions a;
    a.Add = {"Add a payment method", true, true};
    const char* kind = "payment method";
    // With nothing selected, Edit and Delete stay disabled.
    a.Edit = {"Edit this payment method", true, false};
    a.Delete = {DeleteCaptionFor(kind, FSelected.size()), true, false};
    if (FSelected.size() == 1) {
        // A method the company started with stays as it is.
        const bool editable = FSelected.front()->Rec.Allow_Edit;
        a.Edit.Enabled = editable;
        a.Delete.Enabled = editable;
    } else if (FSelected.size() > 1) {
        // With several selected, Edit stays disabled. Example: one method with Allow_Edit false
        // among them disables Delete and sets the caption to "Cannot delete (active or supplied
        // payment methods)".
        const bool anyStarting =
            std::any_of(FSelected.begin(), FSelected.end(),
                        [](const TPaymentMethod* m) { return !m->Rec.Allow_Edit; });
        a.Delete.Enabled = !anyStarting;
        if (anyStarting)
            a.Delete.Caption = std::string("Cannot delete (active or supplied ") + kind + "s)";
    }
    return a;
}

TPaymentMethod* TPaymentMethodsScreen::Add(IPaymentMethodDialog& dialog) {
    return AddPaymentMethod(FSystem, dialog);
}

bool TPaymentMethodsScreen::Edit(IPaymentMethodDialog& dialog) {
    TPaymentMethod* method = Current();
    // Checked again here because a double-click reaches Edit without the action states.
    if (!method || !method->Rec.Allow_Edit) return false;
    return EditPaymentMethod(FSystem, *method, dialog);
}

TSetupDeleteResult TPaymentMethodsScreen::Delete(ISetupMessages& messages) {
    TPaymentMethod* method = Current();
    // A method with Allow_Edit false returns sdNothing without a message. The account check comes
    // first, so only the first reason found is told.
    if (!method || !method->Rec.Allow_Edit) return sdNothing;
    if (FSystem.BankAccounts.IsMethodUsedByAccount(method->Rec.LRN)) {
        messages.ShowInformation(DeleteCaption, MethodOfAccount);
        return sdRefused;
    }
    if (IsMethodUsed(FSystem, method->Rec.LRN)) {
        messages.ShowInformation(DeleteCaption, MethodInUse);
        return sdRefused;
    }
    Forget(FSelected, method);
    FSystem.RemovePaymentMethod(method);
    messages.ShowInformation(DeleteCaption, MethodDeleted);
    return sdDeleted;
}

unsigned TPaymentMethodsScreen::HandleBroadcast(const TChange& change) {
    // Bank account changes are ignored, since the rows show only method names.
    switch (change.What) {
    case TChanged::Company:
        if (change.How != TChangeKind::Opened) return srNone;
        FSelected.clear();
        return srRefill | srActions;
    case TChanged::PaymentMethod:
        if (change.How == TChangeKind::General || !change.Record) return srRefill;
        if (change.How == TChangeKind::Deleted && Forget(FSelected, change.Record))
            return srRow | srActions;
        return srRow;
    default:
        return srNone;
    }
}
