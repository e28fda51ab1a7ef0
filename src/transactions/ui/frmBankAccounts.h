#pragma once

#include "app/cfGroupBar.h"
#include "app/frmBase.h"
#include "transactions/BankAccounts.h"

#include <functional>
#include <memory>
#include <span>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TActionList;
class TBank_Account;
class TCreditorsSystem;
class TGrid;
class TPaymentMethod;
template <class T> class TGridManager;
template <class T> class TSimpleComboBoxManager;

// What the two set-up dialogs share: "&OK" runs the checks and closes only when they pass,
// the first field takes the focus with its text selected, and an alert left over is cleared
// around each run.
class TSetupEditForm : public TModalBaseForm {
    Q_OBJECT
public:
    // Reads the controls and runs the checks; the first failure is shown at its control.
    virtual bool Validate() = 0;

protected:
    TSetupEditForm(const char* name, QWidget* parent);

    // Runs the dialog modally; true once "&OK" found the fields valid.
    bool RunModal();
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;
    virtual QLineEdit* FirstField() const = 0;
};

// The bank account dialog: number, name and default payment method (never "Cash"); the last
// cheque number is carried but hidden. The rules (title, the checks in their order, storing)
// are TBankAccountEdit's; the first failed check shows as an alert under its control. While
// it is open, changes to the payment methods reach its combo.
class TBankAccountForm : public TSetupEditForm,
                         public IBankAccountDialog,
                         public IBroadcastReceiver {
    Q_OBJECT
public:
    explicit TBankAccountForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TBankAccountForm() override;

    // Shows the dialog modally on the rules' fields; true once "&OK" found them valid.
    bool Execute(TBankAccountEdit& edit) override;
    bool Validate() override;

    // While the dialog runs the combo follows the payment methods.
    void ReceiveBroadcast(const TChange& change) override;

    QWidget* Control(TBankAccountControl control) const;
    QLineEdit* eBankAccountNumber() const { return FNumber; }
    QLineEdit* eBankAccountName() const { return FName; }
    QComboBox* cbPaymentMethod() const { return FMethod; }
    QSpinBox* eLastChequeNumber() const { return FLastCheque; }
    // The rules of the running dialog (null outside Execute).
    TBankAccountEdit* Edit() const { return FEdit; }

protected:
    QLineEdit* FirstField() const override { return FNumber; }

private:
    void LoadFields();
    void ReadFields();
    void SelectMethod(LRN method);

    TCreditorsSystem& FSystem;
    TBankAccountEdit* FEdit = nullptr;
    QLineEdit* FNumber;
    QLineEdit* FName;
    QComboBox* FMethod;
    QLabel* FLastChequeLabel;
    QSpinBox* FLastCheque;
    std::unique_ptr<TSimpleComboBoxManager<TPaymentMethod>> FMethods;
};

// The payment method dialog: one name under a prompt that says whether it is added or edited.
class TPaymentMethodForm : public TSetupEditForm, public IPaymentMethodDialog {
    Q_OBJECT
public:
    explicit TPaymentMethodForm(QWidget* parent = nullptr);

    bool Execute(TPaymentMethodEdit& edit) override;
    bool Validate() override;

    QLabel* lPrompt() const { return FPrompt; }
    QLineEdit* ePaymentMethod() const { return FName; }
    TPaymentMethodEdit* Edit() const { return FEdit; }

protected:
    QLineEdit* FirstField() const override { return FName; }

private:
    TPaymentMethodEdit* FEdit = nullptr;
    QLabel* FPrompt;
    QLineEdit* FName;
};

// The names and texts that tell the two set-up screens apart.
struct TSetupListTexts {
    const char* Title;
    const char* ActionListName;
    const char* AddHint;
    const char* EditHint;
    const char* DeleteHint;
    const char* GroupCaption;
    const char* GridName;
};

// What the two set-up screens of the dialog host share: one grid of the company's T records
// bound by a grid manager, the add, edit and delete tasks in one group of the task bar, and
// the selection and the change notifications handed to the screen's rules (TRules). Qt's
// meta objects stay with the screens themselves, which name the tasks.
template <class T, class TRules> class TSetupListForm : public TRzChildGroupBarForm {
public:
    ~TSetupListForm() override;

    void ReceiveBroadcast(const TChange& change) override;
    void UpdateSelection() override;
    void RebuildTasks() override;
    void RefreshScreen() override;

    TRules& Rules() { return FRules; }
    TGridManager<T>& Manager() const { return *FManager; }
    TActionList* Actions() const { return FActions; }
    QAction* acAdd() const { return FAdd; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }

protected:
    using TPainter = std::function<void(int row, T& record)>;
    using TCompare = std::function<int(const T& a, const T& b)>;

    TSetupListForm(TCreditorsSystem& system, const TSetupListTexts& texts,
                   std::span<const TGridColumnInfo> columns, std::function<void()> add,
                   std::function<void()> edit, std::function<void()> remove, QWidget* parent);
    // Binds the grid to the company's list, sorted on the first column by compare.
    template <class C> void Bind(C* collection, TPainter painter, TCompare compare);

    void DoShow() override;
    // Whether a double-click or Enter on the record's row edits it.
    virtual bool EditsOnOpen(const T& record) const;

    // The tasks; makeDialog builds the dialog that the rules run.
    template <class MakeDialog> void AddWith(MakeDialog makeDialog);
    template <class MakeDialog> void EditWith(MakeDialog makeDialog);
    void DeleteCurrent();

    TGrid* Grid() const { return FGrid; }

    TCreditorsSystem& FSystem;

private:
    void SelectRecord(T* record);

    TRules FRules;
    TGrid* FGrid;
    std::unique_ptr<TGridManager<T>> FManager;
    TActionList* FActions;
    QAction* FAdd;
    QAction* FEdit;
    QAction* FDelete;
};

extern template class TSetupListForm<TBank_Account, TBankAccountsScreen>;
extern template class TSetupListForm<TPaymentMethod, TPaymentMethodsScreen>;

// The bank accounts screen of the dialog host: the company's accounts with their default
// payment method, and the tasks that add, edit and delete them. What it shows and offers
// comes from TBankAccountsScreen.
class TBankAccountsForm : public TSetupListForm<TBank_Account, TBankAccountsScreen> {
    Q_OBJECT
public:
    explicit TBankAccountsForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TBankAccountsForm() override;

    // The tasks.
    void AddAccount();
    void EditAccount();
    void DeleteAccount();

    TGrid* gdBankAccounts() const { return Grid(); }
};

// The payment methods screen of the dialog host: the company's methods, the six it started
// with neither editable nor deletable. What it shows and offers comes from
// TPaymentMethodsScreen.
class TPaymentMethodsForm : public TSetupListForm<TPaymentMethod, TPaymentMethodsScreen> {
    Q_OBJECT
public:
    explicit TPaymentMethodsForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TPaymentMethodsForm() override;

    void AddMethod();
    void EditMethod();
    void DeleteMethod();

    TGrid* gdPaymentMethods() const { return Grid(); }

protected:
    // Only a method the user may edit is edited by a double-click or Enter.
    bool EditsOnOpen(const TPaymentMethod& method) const override;
};

// What the rest of the window calls (payment entry's Insert in its combos). Each runs the
// dialog modally over parent (the main window when none) on the company given; the change is
// broadcast by the company and reaches the file with its next save.

// Runs the dialog on a new account; true when it was saved, the account (in the company's
// list) then in *added when added is given.
bool AddBankAccountDialog(TCreditorsSystem& system, QWidget* parent = nullptr,
                          TBank_Account** added = nullptr);
bool EditBankAccountDialog(TCreditorsSystem& system, TBank_Account& account,
                           QWidget* parent = nullptr);
// Runs the dialog on a new payment method; true when it was saved, the method then in *added.
bool AddPaymentMethodDialog(TCreditorsSystem& system, QWidget* parent = nullptr,
                            TPaymentMethod** added = nullptr);
bool EditPaymentMethodDialog(TCreditorsSystem& system, TPaymentMethod& method,
                             QWidget* parent = nullptr);
