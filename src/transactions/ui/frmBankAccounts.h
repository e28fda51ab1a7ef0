#pragma once

#include "app/cfGroupBar.h"
#include "app/frmBase.h"
#include "transactions/BankAccounts.h"

#include <memory>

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

// The bank account dialog: number, name and default payment method (never "Cash"); the last
// cheque number is carried but hidden. The rules (title, the checks in their order, storing)
// are TBankAccountEdit's; the first failed check shows as an alert under its control. While
// it is open, changes to the payment methods reach its combo.
class TBankAccountForm : public TModalBaseForm,
                         public IBankAccountDialog,
                         public IBroadcastReceiver {
    Q_OBJECT
public:
    explicit TBankAccountForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TBankAccountForm() override;

    // Shows the dialog modally on the rules' fields; true once "&OK" found them valid.
    bool Execute(TBankAccountEdit& edit) override;
    // Reads the controls and runs the checks; the first failure is shown at its control.
    bool Validate();

    // 0x8610 while the dialog runs: the combo follows the payment methods.
    void ReceiveBroadcast(int message, int kind, TDBItem* object) override;

    QWidget* Control(TBankAccountControl control) const;
    QLineEdit* eBankAccountNumber() const { return FNumber; }
    QLineEdit* eBankAccountName() const { return FName; }
    QComboBox* cbPaymentMethod() const { return FMethod; }
    QSpinBox* eLastChequeNumber() const { return FLastCheque; }
    // The rules of the running dialog (null outside Execute).
    TBankAccountEdit* Edit() const { return FEdit; }

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;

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
class TPaymentMethodForm : public TModalBaseForm, public IPaymentMethodDialog {
    Q_OBJECT
public:
    explicit TPaymentMethodForm(QWidget* parent = nullptr);

    bool Execute(TPaymentMethodEdit& edit) override;
    bool Validate();

    QLabel* lPrompt() const { return FPrompt; }
    QLineEdit* ePaymentMethod() const { return FName; }
    TPaymentMethodEdit* Edit() const { return FEdit; }

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    TPaymentMethodEdit* FEdit = nullptr;
    QLabel* FPrompt;
    QLineEdit* FName;
};

// The bank accounts screen of the dialog host: the company's accounts with their default
// payment method, and the tasks that add, edit and delete them. What it shows and offers
// comes from TBankAccountsScreen.
class TBankAccountsForm : public TRzChildGroupBarForm {
    Q_OBJECT
public:
    explicit TBankAccountsForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TBankAccountsForm() override;

    void ReceiveBroadcast(int message, int kind, TDBItem* object) override;
    void UpdateSelection() override;
    void RebuildTasks() override;
    void RefreshScreen() override;

    // The tasks.
    void AddAccount();
    void EditAccount();
    void DeleteAccount();

    TBankAccountsScreen& Rules() { return FRules; }
    TGrid* gdBankAccounts() const { return FGrid; }
    TGridManager<TBank_Account>& Manager() const { return *FManager; }
    TActionList* Actions() const { return FActions; }
    QAction* acAdd() const { return FAdd; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }

protected:
    void DoShow() override;

private:
    void SelectAccount(TBank_Account* account);

    TCreditorsSystem& FSystem;
    TBankAccountsScreen FRules;
    TGrid* FGrid;
    std::unique_ptr<TGridManager<TBank_Account>> FManager;
    TActionList* FActions;
    QAction* FAdd;
    QAction* FEdit;
    QAction* FDelete;
};

// The payment methods screen of the dialog host: the company's methods, the six it started
// with neither editable nor deletable. What it shows and offers comes from
// TPaymentMethodsScreen.
class TPaymentMethodsForm : public TRzChildGroupBarForm {
    Q_OBJECT
public:
    explicit TPaymentMethodsForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TPaymentMethodsForm() override;

    void ReceiveBroadcast(int message, int kind, TDBItem* object) override;
    void UpdateSelection() override;
    void RebuildTasks() override;
    void RefreshScreen() override;

    void AddMethod();
    void EditMethod();
    void DeleteMethod();

    TPaymentMethodsScreen& Rules() { return FRules; }
    TGrid* gdPaymentMethods() const { return FGrid; }
    TGridManager<TPaymentMethod>& Manager() const { return *FManager; }
    TActionList* Actions() const { return FActions; }
    QAction* acAdd() const { return FAdd; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }

protected:
    void DoShow() override;

private:
    void SelectMethod(TPaymentMethod* method);

    TCreditorsSystem& FSystem;
    TPaymentMethodsScreen FRules;
    TGrid* FGrid;
    std::unique_ptr<TGridManager<TPaymentMethod>> FManager;
    TActionList* FActions;
    QAction* FAdd;
    QAction* FEdit;
    QAction* FDelete;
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
