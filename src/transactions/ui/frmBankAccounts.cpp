#include "transactions/ui/frmBankAccounts.h"
#include "transactions/ui/ScreenHelpers.h"

#include "app/ActionList.h"
#include "app/AppDialogs.h"
#include "app/AppLook.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/Panels.h"
#include "app/QtText.h"
#include "app/UpdateMgr.h"
#include "app/VMGroupBar.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "common/database/Collections.h"
#include "model/crObj.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

QWidget* Owner(QWidget* parent) {
    return parent ? parent : MainWindowWidget();
}

// A failure of the rules that the window cannot mend shows as a message.
void ShowStoreError(const std::exception& e) {
    MessageBoxError(ApplicationTitle, ToQ(e.what()));
}

class TSetupMessages : public ISetupMessages {
public:
    void ShowInformation(const std::string& caption, const std::string& text) override {
        ::ShowInformation(ToQ(caption), ToQ(text));
    }
};

// The group of a set-up screen's task bar with its three tasks.
void AddTaskGroup(TVMGroupBar* bar, const char* caption, std::initializer_list<QAction*> tasks) {
    TVMGroup* group = bar->AddGroup(caption);
    group->SetCaptionHeight(30);
    group->SetItemHeight(26);
    group->SetOpened(true);
    for (QAction* task : tasks)
        group->AddItem(task);
}

// Registered with the company while a dialog runs, so that it hears about changes.
class TReceiving {
public:
    TReceiving(TCreditorsSystem& system, IBroadcastReceiver* receiver)
        : FSystem(system), FReceiver(receiver) {
        FSystem.RegisterScreen(FReceiver);
    }
    ~TReceiving() { FSystem.UnregisterScreen(FReceiver); }
    TReceiving(const TReceiving&) = delete;
    TReceiving& operator=(const TReceiving&) = delete;

private:
    TCreditorsSystem& FSystem;
    IBroadcastReceiver* FReceiver;
};

} // namespace

// --- The bank account dialog -----------------------------------------------------------------

TBankAccountForm::TBankAccountForm(TCreditorsSystem& system, QWidget* parent)
    : TModalBaseForm(parent), FSystem(system) {
    setObjectName("BankAccountForm");
    SetOKClosesDialog(false);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    RootLayout()->addLayout(form);
    using C = TBankAccountControl;
    auto caption = [this](C control, QWidget* buddy) {
        auto* label = new QLabel(BankAccountControlCaption(control), lcForm());
        label->setBuddy(buddy);
        return label;
    };
    auto edit = [&](C control, int width) {
        auto* e = new QLineEdit(lcForm());
        e->setObjectName(BankAccountControlName(control));
        RestrictToWin1252(e, BankAccountFieldLength(control));
        e->setMinimumWidth(width);
        form->addRow(caption(control, e), e);
        return e;
    };
    FNumber = edit(C::Number, 180);
    FName = edit(C::Name, 320);

    auto* combo = new TRecordComboBox(lcForm());
    FMethod = combo;
    FMethod->setObjectName(BankAccountControlName(C::PaymentMethod));
    form->addRow(caption(C::PaymentMethod, FMethod), FMethod);
    FMethods = std::make_unique<TSimpleComboBoxManager<TPaymentMethod>>(
        FMethod, &FSystem.PaymentMethods, [](TPaymentMethod& m) { return !m.IsCash(); });
    // Added or renamed methods take their place in the list's order.
    FMethods->SetSortAfterChange(true);

    FLastCheque = new QSpinBox(lcForm());
    FLastCheque->setObjectName(BankAccountControlName(C::LastChequeNumber));
    FLastCheque->setRange(0, std::numeric_limits<int>::max());
    FLastChequeLabel = caption(C::LastChequeNumber, FLastCheque);
    form->addRow(FLastChequeLabel, FLastCheque);
    const bool chequeShown = BankAccountControlVisible(C::LastChequeNumber);
    FLastChequeLabel->setVisible(chequeShown);
    FLastCheque->setVisible(chequeShown);

    ApplyLook(this);
}

TBankAccountForm::~TBankAccountForm() = default;

QWidget* TBankAccountForm::Control(TBankAccountControl control) const {
    switch (control) {
    case TBankAccountControl::Number:
        return FNumber;
    case TBankAccountControl::Name:
        return FName;
    case TBankAccountControl::PaymentMethod:
        return FMethod;
    case TBankAccountControl::LastChequeNumber:
        return FLastCheque;
    }
    return nullptr;
}

void TBankAccountForm::SelectMethod(LRN method) {
    FMethods->SelectItem(method == NoLRN ? nullptr : FSystem.PaymentMethods.FindByLRN(method));
}

void TBankAccountForm::LoadFields() {
    const TBankAccountFields& f = FEdit->Fields;
    FNumber->setText(ToQ(f.Number));
    FName->setText(ToQ(f.Name));
    FLastCheque->setValue(f.LastChequeNumber);
    FMethods->Refresh();
    SelectMethod(f.PaymentMethod);
}

void TBankAccountForm::ReadFields() {
    TBankAccountFields& f = FEdit->Fields;
    f.Number = FromQ(FNumber->text());
    f.Name = FromQ(FName->text());
    const TPaymentMethod* method = FMethods->SelectedItem();
    f.PaymentMethod = method ? method->Rec.LRN : NoLRN;
    f.LastChequeNumber = FLastCheque->value();
}

bool TBankAccountForm::Validate() {
    ReadFields();
    std::optional<TBankAccountFailure> failure = FEdit->Validate();
    // The texts as the checks trimmed them, whether they passed or not.
    FNumber->setText(ToQ(FEdit->Fields.Number));
    FName->setText(ToQ(FEdit->Fields.Name));
    if (!failure) return true;
    msgHint()->ShowAlert(Control(failure->Control), ToQ(failure->Message));
    return false;
}

void TBankAccountForm::OKClicked() {
    if (Validate()) done(mrOk);
}

bool TBankAccountForm::Execute(TBankAccountEdit& edit) {
    FEdit = &edit;
    setWindowTitle(ToQ(edit.Title()));
    msgHint()->Hide();
    LoadFields();
    bool saved = false;
    {
        TReceiving receiving(FSystem, this);
        saved = exec() == mrOk;
    }
    msgHint()->Hide();
    FEdit = nullptr;
    return saved;
}

void TBankAccountForm::ReceiveBroadcast(int message, int kind, TDBItem* object) {
    if (!FEdit || message != msgPaymentMethodsChanged) return;
    // What the user chose so far is what the rules decide about.
    const TPaymentMethod* chosen = FMethods->SelectedItem();
    FEdit->Fields.PaymentMethod = chosen ? chosen->Rec.LRN : NoLRN;
    if (!(FEdit->HandleBroadcast(message, kind, object) & srMethodCombo)) return;
    FMethods->HandleBroadcast(kind, object);
    // A deleted choice leaves nothing selected; any other keeps its item.
    SelectMethod(FEdit->Fields.PaymentMethod);
}

void TBankAccountForm::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    FNumber->setFocus(Qt::OtherFocusReason);
    FNumber->selectAll();
}

// --- The payment method dialog ---------------------------------------------------------------

TPaymentMethodForm::TPaymentMethodForm(QWidget* parent) : TModalBaseForm(parent) {
    setObjectName("PaymentMethodForm");
    SetOKClosesDialog(false);
    FPrompt = new QLabel(lcForm());
    FPrompt->setObjectName("lPrompt");
    FName = new QLineEdit(lcForm());
    FName->setObjectName(PaymentMethodControlName);
    RestrictToWin1252(FName, PaymentMethodFieldLength);
    FName->setMinimumWidth(320);
    FPrompt->setBuddy(FName);
    RootLayout()->addWidget(FPrompt);
    RootLayout()->addWidget(FName);
    ApplyLook(this);
}

bool TPaymentMethodForm::Execute(TPaymentMethodEdit& edit) {
    FEdit = &edit;
    setWindowTitle(ToQ(edit.Title()));
    FPrompt->setText(ToQ(edit.Prompt()));
    FName->setText(ToQ(edit.Name));
    msgHint()->Hide();
    const bool saved = exec() == mrOk;
    msgHint()->Hide();
    FEdit = nullptr;
    return saved;
}

bool TPaymentMethodForm::Validate() {
    FEdit->Name = FromQ(FName->text());
    std::optional<TPaymentMethodFailure> failure = FEdit->Validate();
    FName->setText(ToQ(FEdit->Name));
    if (!failure) return true;
    msgHint()->ShowAlert(FName, ToQ(failure->Message));
    return false;
}

void TPaymentMethodForm::OKClicked() {
    if (Validate()) done(mrOk);
}

void TPaymentMethodForm::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    FName->setFocus(Qt::OtherFocusReason);
    FName->selectAll();
}

// --- The bank accounts screen ----------------------------------------------------------------

TBankAccountsForm::TBankAccountsForm(TCreditorsSystem& system, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSystem(system), FRules(system) {
    SetTitle("Bank Accounts");
    // The dialog host's caption names the screen.
    pnlTitle()->setVisible(false);

    FActions = new TActionList(this);
    FActions->setObjectName("alBankAccounts");
    FAdd = FActions->Add("acAdd", "Add a bank account", [this] { AddAccount(); });
    FEdit = FActions->Add("acEdit", "Edit this bank account", [this] { EditAccount(); });
    FDelete = FActions->Add("acDelete", "Delete this bank account", [this] { DeleteAccount(); });
    AddTaskGroup(gbTasks(), BankAccountsGroupCaption, {FAdd, FEdit, FDelete});

    FGrid = new TGrid(pnlRight());
    FGrid->setObjectName("gdBankAccounts");
    const auto& columns = TBankAccountsScreen::Columns();
    FGrid->SetColCount(BankAccountColumnCount);
    for (int c = 0; c < BankAccountColumnCount; ++c) {
        const TGridColumnInfo& info = columns[static_cast<std::size_t>(c)];
        FGrid->SetColumnTitle(c, info.Title);
        FGrid->SetColumnAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        if (info.Width > 0) FGrid->SetColWidth(c, info.Width);
    }
    FGrid->horizontalHeader()->setStretchLastSection(true);
    RightLayout()->addWidget(FGrid, 1);
    SetFirstControl(FGrid);
    HookGrid(FGrid);
    connect(FGrid, &TGrid::CellDoubleClicked, this, [this](int, int row) {
        if (FManager->Record(row)) FActions->Execute(FEdit);
    });
    connect(FGrid, &TGrid::KeyDown, this, [this](int key) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FManager->SelectedRecord())
            FActions->Execute(FEdit);
    });

    FManager = std::make_unique<TGridManager<TBank_Account>>(
        FGrid, &FSystem.BankAccounts,
        [this](int row, TBank_Account& account) {
            const TBankAccountRow r = FRules.Row(account);
            for (int c = 0; c < BankAccountColumnCount; ++c)
                FGrid->SetCellText(c, row, r.Text[static_cast<std::size_t>(c)]);
        },
        [](const TBank_Account&) { return true; });
    // In the list's order: by number, letter case counts.
    FManager->SetSortCompare(bcNumber, [](const TBank_Account& a, const TBank_Account& b) {
        return CompareText(a.Rec.Bank_Account_Number.View(), b.Rec.Bank_Account_Number.View());
    });
    FGrid->SetSortColumn(bcNumber, true);
    UpdateSelection();
    RebuildTasks();
}

TBankAccountsForm::~TBankAccountsForm() = default;

void TBankAccountsForm::ReceiveBroadcast(int message, int kind, TDBItem* object) {
    if (message == msgBeforeCompanyChanged) {
        // The rows carry the closing company's accounts.
        FRules.Select({});
        SetSelectedItem(nullptr);
        FManager->Clear();
        return;
    }
    const unsigned refresh = FRules.HandleBroadcast(message, kind, object);
    if (refresh & srRefill)
        RequestRefresh();
    else if (refresh & srRow)
        FManager->HandleBroadcast(kind, object);
    if (refresh & srActions) MarkAllDirty();
    if (refresh == srNone) TRzChildGroupBarForm::ReceiveBroadcast(message, kind, object);
}

void TBankAccountsForm::RefreshScreen() {
    TRzChildGroupBarForm::RefreshScreen();
    FManager->Refresh();
    FGrid->SetSortColumn(bcNumber, true);
    MarkAllDirty();
}

void TBankAccountsForm::UpdateSelection() {
    std::vector<TBank_Account*> selected;
    for (int row : FGrid->SelectedRows())
        selected.push_back(FManager->Record(row));
    FRules.Select(std::move(selected));
    SetSelectedItem(FRules.Current());
    RebuildTasks();
}

void TBankAccountsForm::RebuildTasks() {
    const TBankAccountActions a = FRules.Actions();
    ApplyState(FAdd, a.Add);
    ApplyState(FEdit, a.Edit);
    ApplyState(FDelete, a.Delete);
}

void TBankAccountsForm::DoShow() {
    TRzChildGroupBarForm::DoShow();
    FGrid->setFocus(Qt::OtherFocusReason);
    MarkAllDirty();
}

void TBankAccountsForm::SelectAccount(TBank_Account* account) {
    const int row = account ? FManager->FindRow(*account) : -1;
    if (row >= 0) {
        FGrid->SelectRow(row);
        FGrid->ScrollToCell(bcNumber, row);
    }
    UpdateSelection();
    RebuildTasks();
}

void TBankAccountsForm::AddAccount() {
    TBankAccountForm dialog(FSystem, window());
    try {
        if (TBank_Account* added = FRules.Add(dialog)) SelectAccount(added);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TBankAccountsForm::EditAccount() {
    UpdateSelection();
    TBank_Account* account = FRules.Current();
    if (!account) return;
    TBankAccountForm dialog(FSystem, window());
    try {
        if (FRules.Edit(dialog)) SelectAccount(account);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TBankAccountsForm::DeleteAccount() {
    UpdateSelection();
    TSetupMessages messages;
    if (FRules.Delete(messages) == sdDeleted) {
        UpdateSelection();
        RebuildTasks();
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

// --- The payment methods screen --------------------------------------------------------------

TPaymentMethodsForm::TPaymentMethodsForm(TCreditorsSystem& system, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSystem(system), FRules(system) {
    SetTitle("Payment Methods");
    pnlTitle()->setVisible(false);

    FActions = new TActionList(this);
    FActions->setObjectName("alPaymentMethods");
    FAdd = FActions->Add("acAdd", "Add a payment method", [this] { AddMethod(); });
    FEdit = FActions->Add("acEdit", "Edit this payment method", [this] { EditMethod(); });
    FDelete = FActions->Add("acDelete", "Delete this payment method", [this] { DeleteMethod(); });
    AddTaskGroup(gbTasks(), PaymentMethodsGroupCaption, {FAdd, FEdit, FDelete});

    FGrid = new TGrid(pnlRight());
    FGrid->setObjectName("gdPaymentMethods");
    FGrid->SetColCount(1);
    FGrid->SetColumnTitle(0, TPaymentMethodsScreen::Column().Title);
    FGrid->SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    RightLayout()->addWidget(FGrid, 1);
    SetFirstControl(FGrid);
    HookGrid(FGrid);
    // Only a method the user may edit is edited by a double-click or Enter.
    auto editRow = [this](int row) {
        TPaymentMethod* method = FManager->Record(row);
        if (method && method->Rec.Allow_Edit) FActions->Execute(FEdit);
    };
    connect(FGrid, &TGrid::CellDoubleClicked, this, [editRow](int, int row) { editRow(row); });
    connect(FGrid, &TGrid::KeyDown, this, [this, editRow](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) editRow(FGrid->Row());
    });

    FManager = std::make_unique<TGridManager<TPaymentMethod>>(
        FGrid, &FSystem.PaymentMethods,
        [this](int row, TPaymentMethod& method) {
            FGrid->SetCellText(0, row, FRules.Row(method).Name);
        },
        [](const TPaymentMethod&) { return true; });
    // In the list's order: by name without regard to letter case.
    FManager->SetSortCompare(0, [](const TPaymentMethod& a, const TPaymentMethod& b) {
        return CompareTextNoCase(a.Rec.Payment_Method.View(), b.Rec.Payment_Method.View());
    });
    FGrid->SetSortColumn(0, true);
    UpdateSelection();
    RebuildTasks();
}

TPaymentMethodsForm::~TPaymentMethodsForm() = default;

void TPaymentMethodsForm::ReceiveBroadcast(int message, int kind, TDBItem* object) {
    if (message == msgBeforeCompanyChanged) {
        FRules.Select({});
        SetSelectedItem(nullptr);
        FManager->Clear();
        return;
    }
    const unsigned refresh = FRules.HandleBroadcast(message, kind, object);
    if (refresh & srRefill)
        RequestRefresh();
    else if (refresh & srRow)
        FManager->HandleBroadcast(kind, object);
    if (refresh & srActions) MarkAllDirty();
    if (refresh == srNone) TRzChildGroupBarForm::ReceiveBroadcast(message, kind, object);
}

void TPaymentMethodsForm::RefreshScreen() {
    TRzChildGroupBarForm::RefreshScreen();
    FManager->Refresh();
    FGrid->SetSortColumn(0, true);
    MarkAllDirty();
}

void TPaymentMethodsForm::UpdateSelection() {
    std::vector<TPaymentMethod*> selected;
    for (int row : FGrid->SelectedRows())
        selected.push_back(FManager->Record(row));
    FRules.Select(std::move(selected));
    SetSelectedItem(FRules.Current());
    RebuildTasks();
}

void TPaymentMethodsForm::RebuildTasks() {
    const TPaymentMethodActions a = FRules.Actions();
    ApplyState(FAdd, a.Add);
    ApplyState(FEdit, a.Edit);
    ApplyState(FDelete, a.Delete);
}

void TPaymentMethodsForm::DoShow() {
    TRzChildGroupBarForm::DoShow();
    FGrid->setFocus(Qt::OtherFocusReason);
    MarkAllDirty();
}

void TPaymentMethodsForm::SelectMethod(TPaymentMethod* method) {
    const int row = method ? FManager->FindRow(*method) : -1;
    if (row >= 0) {
        FGrid->SelectRow(row);
        FGrid->ScrollToCell(0, row);
    }
    UpdateSelection();
    RebuildTasks();
}

void TPaymentMethodsForm::AddMethod() {
    TPaymentMethodForm dialog(window());
    try {
        if (TPaymentMethod* added = FRules.Add(dialog)) SelectMethod(added);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TPaymentMethodsForm::EditMethod() {
    UpdateSelection();
    TPaymentMethod* method = FRules.Current();
    if (!method) return;
    TPaymentMethodForm dialog(window());
    try {
        if (FRules.Edit(dialog)) SelectMethod(method);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TPaymentMethodsForm::DeleteMethod() {
    UpdateSelection();
    TSetupMessages messages;
    if (FRules.Delete(messages) == sdDeleted) {
        UpdateSelection();
        RebuildTasks();
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

// --- What the window calls -----------------------------------------------------------------

bool AddBankAccountDialog(TCreditorsSystem& system, QWidget* parent, TBank_Account** added) {
    if (added) *added = nullptr;
    TBankAccountForm dialog(system, Owner(parent));
    try {
        TBank_Account* account = AddBankAccount(system, dialog);
        if (added) *added = account;
        return account != nullptr;
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

bool EditBankAccountDialog(TCreditorsSystem& system, TBank_Account& account, QWidget* parent) {
    TBankAccountForm dialog(system, Owner(parent));
    try {
        return EditBankAccount(system, account, dialog);
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

bool AddPaymentMethodDialog(TCreditorsSystem& system, QWidget* parent, TPaymentMethod** added) {
    if (added) *added = nullptr;
    TPaymentMethodForm dialog(Owner(parent));
    try {
        TPaymentMethod* method = AddPaymentMethod(system, dialog);
        if (added) *added = method;
        return method != nullptr;
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

bool EditPaymentMethodDialog(TCreditorsSystem& system, TPaymentMethod& method, QWidget* parent) {
    TPaymentMethodForm dialog(Owner(parent));
    try {
        return EditPaymentMethod(system, method, dialog);
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}
