#pragma once

#include "common/Values.h"
#include "transactions/SupplierScreen.h" // TActionState, TGridColumnInfo

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBank_Account;
class TCreditorsSystem;
class TDBItem;
struct TChange;
class TPaymentMethod;

// The rules of the bank account and payment method set-up: the two list screens, their add
// and edit dialogs, and deleting. The window and the command line both sit on these classes,
// so they refuse the same things with the same messages. Changes go through the company's
// change operations, which broadcast them; none of them writes the company file. Texts are
// Windows-1252.

// The dialog host's titles and help contexts for the two screens.
extern const char* const BankAccountSetupTitle;   // "Bank Account Setup"
extern const char* const PaymentMethodSetupTitle; // "Payment Method Setup"
constexpr int BankAccountSetupHelpContext = 147;
constexpr int PaymentMethodSetupHelpContext = 146;

// How the screens tell: a message box with an information icon and one OK button.
class ISetupMessages {
public:
    virtual ~ISetupMessages() = default;
    virtual void ShowInformation(const std::string& caption, const std::string& text) = 0;
};

enum TSetupDeleteResult : int {
    sdNothing = 0, // no current record, or it may not be deleted
    sdRefused,     // still in use: told why, nothing changed
    sdDeleted,
};

// What a notification asks a screen or dialog to refresh.
enum TSetupRefresh : unsigned {
    srNone = 0,
    srRefill = 1u << 0,      // refill the grid
    srRow = 1u << 1,         // add, repaint or drop the notified record's row
    srActions = 1u << 2,     // the selection changed: recompute the action states
    srMethodCombo = 1u << 3, // refill the dialog's payment method combo
};

// --- The bank account dialog -----------------------------------------------------------------

enum class TBankAccountControl { Number, Name, PaymentMethod, LastChequeNumber };

// "eBankAccountNumber", "eBankAccountName", "cbPaymentMethod", "eLastChequeNumber".
const char* BankAccountControlName(TBankAccountControl control);
// "Bank account number:", "Bank account name:", "Payment method:", "Last cheque number:".
const char* BankAccountControlCaption(TBankAccountControl control);
// 20 for the number, 60 for the name, 0 otherwise.
int BankAccountFieldLength(TBankAccountControl control);
// The last cheque number is kept hidden.
bool BankAccountControlVisible(TBankAccountControl control);

struct TBankAccountFields {
    std::string Number;
    std::string Name;
    LRN PaymentMethod = NoLRN; // NoLRN: nothing selected
    std::int32_t LastChequeNumber = 0;

    bool operator==(const TBankAccountFields&) const = default;
};

struct TBankAccountFailure {
    TBankAccountControl Control;
    std::string Message;

    const char* ControlName() const { return BankAccountControlName(Control); }
};

class TBankAccountEdit {
public:
    // Adding: the new account takes its number now, so a cancelled add leaves a gap.
    explicit TBankAccountEdit(TCreditorsSystem& system);
    // Editing an account of the company's list.
    TBankAccountEdit(TCreditorsSystem& system, TBank_Account& account);
    ~TBankAccountEdit();
    TBankAccountEdit(const TBankAccountEdit&) = delete;
    TBankAccountEdit& operator=(const TBankAccountEdit&) = delete;

    bool IsAdding() const { return FAdding; }
    // The account edited; after an add was stored, the one in the list.
    TBank_Account& Account() const { return *FAccount; }
    bool Stored() const { return FStored; }

    // "Add a Bank Account" or "Edit this Bank Account".
    std::string Title() const;
    // The method combo's items: every payment method but "Cash", in the list's order.
    std::vector<TPaymentMethod*> MethodItems() const;

    // Loaded from the account: its method when the combo offers it, else "Cheque".
    TBankAccountFields Fields;
    // Whether the fields differ from what the dialog showed at first.
    bool HasUnsavedChanges() const { return Fields != FLoaded; }

    // The checks of "&OK" in their order; the number and the name are written back trimmed
    // as each check reaches them. None when all pass.
    std::optional<TBankAccountFailure> Validate();
    // After Validate passed: adds or changes the account (the last cheque number starts again
    // at 0) through the company, which broadcasts it.
    void Store();

    // A notification while the dialog is open: a changed method list refills the combo, and a
    // deleted selected method leaves nothing selected.
    unsigned HandleBroadcast(const TChange& change);

private:
    void Load();
    LRN InitialMethod() const;

    TCreditorsSystem& FSystem;
    std::unique_ptr<TBank_Account> FNew;
    TBank_Account* FAccount;
    bool FAdding;
    bool FStored = false;
    TBankAccountFields FLoaded;
};

// How the flows run the dialog: the window shows it modally and answers true once "&OK"
// found the fields valid; false when it was cancelled.
class IBankAccountDialog {
public:
    virtual ~IBankAccountDialog() = default;
    virtual bool Execute(TBankAccountEdit& edit) = 0;
};

// Runs the dialog on the account; true when it was saved.
bool EditBankAccount(TCreditorsSystem& system, TBank_Account& account, IBankAccountDialog& dialog);
// Runs the dialog on a new account; the account when it was saved, else null.
TBank_Account* AddBankAccount(TCreditorsSystem& system, IBankAccountDialog& dialog);

// --- The payment method dialog ---------------------------------------------------------------

// The one text of the dialog.
extern const char* const PaymentMethodControlName; // "ePaymentMethod"
constexpr int PaymentMethodFieldLength = 60;

struct TPaymentMethodFailure {
    std::string Message;

    const char* ControlName() const { return PaymentMethodControlName; }
};

class TPaymentMethodEdit {
public:
    // Adding: the new method takes its number now, so a cancelled add leaves a gap.
    explicit TPaymentMethodEdit(TCreditorsSystem& system);
    // Editing a method of the company's list.
    TPaymentMethodEdit(TCreditorsSystem& system, TPaymentMethod& method);
    ~TPaymentMethodEdit();
    TPaymentMethodEdit(const TPaymentMethodEdit&) = delete;
    TPaymentMethodEdit& operator=(const TPaymentMethodEdit&) = delete;

    bool IsAdding() const { return FAdding; }
    TPaymentMethod& Method() const { return *FMethod; }
    bool Stored() const { return FStored; }

    // "Add a payment method" or "Edit this payment method".
    std::string Title() const;
    // The caption over the text: "Please enter a payment method" or "Please edit the payment
    // method".
    std::string Prompt() const;

    std::string Name;
    bool HasUnsavedChanges() const { return Name != FLoaded; }

    // The text written back trimmed; not empty, and no other method has the name in any letter
    // case. None when both pass.
    std::optional<TPaymentMethodFailure> Validate();
    // After Validate passed: adds or renames the method through the company, which broadcasts
    // it. A stored method can be edited by the user from then on.
    void Store();

private:
    TCreditorsSystem& FSystem;
    std::unique_ptr<TPaymentMethod> FNew;
    TPaymentMethod* FMethod;
    bool FAdding;
    bool FStored = false;
    std::string FLoaded;
};

class IPaymentMethodDialog {
public:
    virtual ~IPaymentMethodDialog() = default;
    virtual bool Execute(TPaymentMethodEdit& edit) = 0;
};

bool EditPaymentMethod(TCreditorsSystem& system, TPaymentMethod& method,
                       IPaymentMethodDialog& dialog);
TPaymentMethod* AddPaymentMethod(TCreditorsSystem& system, IPaymentMethodDialog& dialog);

// --- The bank accounts screen ----------------------------------------------------------------

extern const char* const BankAccountsGroupCaption; // "Maintain Bank Accounts"

enum TBankAccountColumn : int { bcNumber = 0, bcName, bcMethod, BankAccountColumnCount };

struct TBankAccountRow {
    TBank_Account* Account = nullptr;
    // The number, the name, the default method's name (empty when it has none).
    std::array<std::string, BankAccountColumnCount> Text;
};

struct TBankAccountActions {
    TActionState Add, Edit, Delete;
};

class TBankAccountsScreen {
public:
    // The company stays the caller's and must outlive the screen.
    explicit TBankAccountsScreen(TCreditorsSystem& system) : FSystem(system) {}
    TBankAccountsScreen(const TBankAccountsScreen&) = delete;
    TBankAccountsScreen& operator=(const TBankAccountsScreen&) = delete;

    // "Account Number", "Account Name", "Payment Method" (this one stretches).
    static const std::array<TGridColumnInfo, BankAccountColumnCount>& Columns();
    // The accounts in the list's order (by number, letter case counts).
    std::vector<TBankAccountRow> Rows() const;
    TBankAccountRow Row(TBank_Account& account) const;

    // With exactly one account selected it is the current one. Editing and deleting work on
    // the current record only, so the grid is best left to select single rows.
    void Select(std::vector<TBank_Account*> selected);
    const std::vector<TBank_Account*>& Selected() const { return FSelected; }
    TBank_Account* Current() const { return FSelected.size() == 1 ? FSelected.front() : nullptr; }
    TBankAccountActions Actions() const;

    // "Add a bank account": the new account, or null when the dialog was cancelled.
    TBank_Account* Add(IBankAccountDialog& dialog);
    // "Edit this bank account" and a double-click on a row: true when saved.
    bool Edit(IBankAccountDialog& dialog);
    // "Delete this bank account": refused while a payment was made from it; otherwise removed
    // without a question.
    TSetupDeleteResult Delete(ISetupMessages& messages);

    static const char* const DeleteCaption; // "Delete Bank Account"
    static const char* const AccountInUse;  // "You cannot delete this bank account as ..."

    // Takes a change notification; says what to refresh (TSetupRefresh bits).
    unsigned HandleBroadcast(const TChange& change);

private:
    TCreditorsSystem& FSystem;
    std::vector<TBank_Account*> FSelected;
};

// --- The payment methods screen --------------------------------------------------------------

extern const char* const PaymentMethodsGroupCaption; // "Maintain Payment Methods"

struct TPaymentMethodRow {
    TPaymentMethod* Method = nullptr;
    std::string Name;
    bool Editable = false; // added or edited by the user
};

struct TPaymentMethodActions {
    TActionState Add, Edit, Delete;
};

class TPaymentMethodsScreen {
public:
    explicit TPaymentMethodsScreen(TCreditorsSystem& system) : FSystem(system) {}
    TPaymentMethodsScreen(const TPaymentMethodsScreen&) = delete;
    TPaymentMethodsScreen& operator=(const TPaymentMethodsScreen&) = delete;

    // The one column "Payment Methods".
    static const TGridColumnInfo& Column();
    // The methods in the list's order (by name without regard to letter case).
    std::vector<TPaymentMethodRow> Rows() const;
    TPaymentMethodRow Row(TPaymentMethod& method) const;

    void Select(std::vector<TPaymentMethod*> selected);
    const std::vector<TPaymentMethod*>& Selected() const { return FSelected; }
    TPaymentMethod* Current() const { return FSelected.size() == 1 ? FSelected.front() : nullptr; }
    // The methods the company started with can be neither edited nor deleted.
    TPaymentMethodActions Actions() const;

    TPaymentMethod* Add(IPaymentMethodDialog& dialog);
    // "Edit this payment method" and a double-click on a row (which edits only a method the
    // user may edit): true when saved.
    bool Edit(IPaymentMethodDialog& dialog);
    // "Delete this payment method": refused while a bank account has it as its default or a
    // payment uses it; otherwise removed without a question and the deletion told.
    TSetupDeleteResult Delete(ISetupMessages& messages);

    static const char* const DeleteCaption;   // "Delete Payment Method"
    static const char* const MethodOfAccount; // "You cannot delete a payment method associated ..."
    static const char* const MethodInUse;     // "You cannot delete this payment method as ..."
    static const char* const MethodDeleted;   // "Selected payment method has been deleted."

    unsigned HandleBroadcast(const TChange& change);

private:
    TCreditorsSystem& FSystem;
    std::vector<TPaymentMethod*> FSelected;
};
