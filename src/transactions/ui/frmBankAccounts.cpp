/*
 * Builds the bank account and payment method dialogs, the two set-up list screens that add, edit
 * and delete those records, and the free functions the rest of the window uses to run the dialogs.
 * Each dialog is handed a rules object in Execute, which it loads into its controls and runs
 * modally; "&OK" calls Validate, which writes the controls back into the rules, runs the rules'
 * checks and shows the first failure at its control. A list screen binds a grid manager to one
 * company collection, passes the grid's selection and each change notification to its TRules
 * object, and lets those rules run a freshly built dialog for add and edit. A std::exception
 * thrown while storing is shown as a message box and counts as not saved.
 */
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

// With no parent given, the dialog is owned by the main window.
QWidget* Owner(QWidget* parent) {
    return parent ? parent : MainWindowWidget();
}

// A failure of the rules that the window cannot mend shows as a message.
void ShowStoreError(const std::exception& e) {
    // The message box carries the application's title and the exception's text.
    MessageBoxError(ApplicationTitle, ToQ(e.what()));
}

// Lets the rules show an information message through the application's own message box, converting
// both texts to QString.
class TSetupMessages : public ISetupMessages {
public:
    void ShowInformation(const std::string& caption, const std::string& text) override {
        ::ShowInformation(ToQ(caption), ToQ(text));
    }
};

// The group of a set-up screen's task bar with its three tasks.
void AddTaskGroup(TVMGroupBar* bar, const char* caption, std::initializer_list<QAction*> tasks) {
    // Every task group of these screens has the same look: a 30-pixel caption, 26-pixel items and
    // the group opened.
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
    // Registration lasts exactly as long as this object, so the receiver is unregistered even when
    // the modal run leaves by an exception.
    TReceiving(TCreditorsSystem& system, IBroadcastReceiver* receiver)
        : FSystem(system), FReceiver(receiver) {
        FSystem.RegisterScreen(FReceiver);
    }
    ~TReceiving() { FSystem.UnregisterScreen(FReceiver); }
    // Copying would unregister the same receiver twice.
    TReceiving(const TReceiving&) = delete;
    TReceiving& operator=(const TReceiving&) = delete;

private:
    TCreditorsSystem& FSystem;
    IBroadcastReceiver* FReceiver;
};

// Runs what stores a change; a failure of the rules shows as a message and counts as not saved.
template <class Run> bool StoringOrShowing(Run run) {
    // Only std::exception and its subclasses are caught; any other thrown type passes through to
    // the caller.
    try {
        return run();
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

// The same for an add: the new record goes to *added when added is given, null otherwise.
template <class T, class Run> bool AddingOrShowing(T** added, Run run) {
    // Cleared first so that a throw from run, or a null result, leaves *added null.
    if (added) *added = nullptr;
    return StoringOrShowing([&] {
        T* record = run();
        if (added) *added = record;
        return record != nullptr;
    });
}

} // namespace

// --- What the set-up dialogs share -----------------------------------------------------------

TSetupEditForm::TSetupEditForm(const char* name, QWidget* parent) : TModalBaseForm(parent) {
    // The object name set here tells the bank account dialog and the payment method dialog apart.
    setObjectName(name);
    // The OK button does not close the dialog itself; OKClicked closes it only after Validate
    // passes.
    SetOKClosesDialog(false);
}

bool TSetupEditForm::RunModal() {
    // An alert still showing from an earlier dialog or screen is hidden before the run, and this
    // dialog's last alert after it.
    msgHint()->Hide();
    // exec returns mrOk only through done(mrOk) in OKClicked, so true means the fields passed the
    // checks.
    const bool saved = exec() == mrOk;
    msgHint()->Hide();
    return saved;
}

void TSetupEditForm::OKClicked() {
    // On failure the dialog stays open; Validate has already shown the alert.
    if (Validate()) done(mrOk);
}

void TSetupEditForm::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    // Set after the base showEvent so the focus lands on a visible widget; selecting the text lets
    // typing replace it.
    FirstField()->setFocus(Qt::OtherFocusReason);
    FirstField()->selectAll();
}

// --- The bank account dialog -----------------------------------------------------------------

TBankAccountForm::TBankAccountForm(TCreditorsSystem& system, QWidget* parent)
    : TSetupEditForm("BankAccountForm", parent), FSystem(system) {
    // Labels are right-aligned beside their fields, and every field that is not fixed-size grows
    // with the dialog.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    RootLayout()->addLayout(form);
    using C = TBankAccountControl;
    // The label's buddy lets its accelerator key focus the control.
    auto caption = [this](C control, QWidget* buddy) {
        auto* label = new QLabel(BankAccountControlCaption(control), lcForm());
        label->setBuddy(buddy);
        return label;
    };
    auto edit = [&](C control, int width) {
        auto* e = new QLineEdit(lcForm());
        e->setObjectName(BankAccountControlName(control));
        // Input is limited to Windows-1252 characters and to the field's stored length.
        RestrictToWin1252(e, BankAccountFieldLength(control));
        e->setMinimumWidth(width);
        form->addRow(caption(control, e), e);
        return e;
    };
    // The rows are added in creation order, so the number comes first, then the name, the payment
    // method and the last cheque number.
    FNumber = edit(C::Number, 180);
    FName = edit(C::Name, 320);

    auto* combo = new TRecordComboBox(lcForm());
    FMethod = combo;
    FMethod->setObjectName(BankAccountControlName(C::PaymentMethod));
    form->addRow(caption(C::PaymentMethod, FMethod), FMethod);
    // The combo lists the company's payment methods minus every one whose IsCash is true.
    FMethods = std::make_unique<TSimpleComboBoxManager<TPaymentMethod>>(
        FMethod, &FSystem.PaymentMethods, [](TPaymentMethod& m) { return !m.IsCash(); });
    // Added or renamed methods take their place in the list's order.
    FMethods->SetSortAfterChange(true);

    FLastCheque = new QSpinBox(lcForm());
    FLastCheque->setObjectName(BankAccountControlName(C::LastChequeNumber));
    // Any non-negative int is accepted.
    FLastCheque->setRange(0, std::numeric_limits<int>::max());
    FLastChequeLabel = caption(C::LastChequeNumber, FLastCheque);
    form->addRow(FLastChequeLabel, FLastCheque);
    // The label and the spin box are shown or hidden together, as BankAccountControlVisible
    // decides.
    const bool chequeShown = BankAccountControlVisible(C::LastChequeNumber);
    FLastChequeLabel->setVisible(chequeShown);
    FLastCheque->setVisible(chequeShown);

    ApplyLook(this);
}

TBankAccountForm::~TBankAccountForm() = default;

// Maps a control named by a failed check to its widget so the alert can sit under it; a value
// outside the four cases gives null.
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
    // NoLRN clears the combo's selection; any other value selects the method the company's list
    // finds for it.
    FMethods->SelectItem(method == NoLRN ? nullptr : FSystem.PaymentMethods.FindByLRN(method));
}

// Needs FEdit set, which Execute does before calling this.
void TBankAccountForm::LoadFields() {
    const TBankAccountFields& f = FEdit->Fields;
    FNumber->setText(ToQ(f.Number));
    FName->setText(ToQ(f.Name));
    FLastCheque->setValue(f.LastChequeNumber);
    // The combo is refilled before selecting, so a method added since the last run can be chosen.
    FMethods->Refresh();
    SelectMethod(f.PaymentMethod);
}

// Writes the controls into the rules' fields; the order of the writes does not matter to the
// checks, which run afterwards.
void TBankAccountForm::ReadFields() {
    TBankAccountFields& f = FEdit->Fields;
    f.Number = FromQ(FNumber->text());
    f.Name = FromQ(FName->text());
    const TPaymentMethod* method = FMethods->SelectedItem();
    // No selection is stored as NoLRN.
    f.PaymentMethod = method ? method->Rec.LRN : NoLRN;
    f.LastChequeNumber = FLastCheque->value();
}

bool TBankAccountForm::Validate() {
    // Read first so the checks judge what is on screen, not what was loaded.
    ReadFields();
    std::optional<TBankAccountFailure> failure = FEdit->Validate();
    // The texts as the checks trimmed them, whether they passed or not.
    FNumber->setText(ToQ(FEdit->Fields.Number));
    FName->setText(ToQ(FEdit->Fields.Name));
    if (!failure) return true;
    // The alert is placed under the control that the failed check names.
    msgHint()->ShowAlert(Control(failure->Control), ToQ(failure->Message));
    return false;
}

// FEdit must be set before LoadFields and stays set for the whole modal run, since
// ReceiveBroadcast and Validate work through it.
bool TBankAccountForm::Execute(TBankAccountEdit& edit) {
    FEdit = &edit;
    setWindowTitle(ToQ(edit.Title()));
    LoadFields();
    bool saved = false;
    {
        // Scoped so that the dialog stops hearing changes as soon as the modal run ends, before
        // FEdit is cleared.
        TReceiving receiving(FSystem, this);
        saved = RunModal();
    }
    FEdit = nullptr;
    return saved;
}

void TBankAccountForm::ReceiveBroadcast(const TChange& change) {
    // Outside Execute, and for any change other than one to the payment methods, nothing happens.
    if (!FEdit || change.What != TChanged::PaymentMethod) return;
    // What the user chose so far is what the rules decide about.
    const TPaymentMethod* chosen = FMethods->SelectedItem();
    FEdit->Fields.PaymentMethod = chosen ? chosen->Rec.LRN : NoLRN;
    // The rules return a set of flags; the combo is touched only when the srMethodCombo flag is
    // among them.
    if (!(FEdit->HandleBroadcast(change) & srMethodCombo)) return;
    // The manager adds, renames or removes the changed method in the combo.
    FMethods->HandleBroadcast(change);
    // A deleted choice leaves nothing selected; any other keeps its item.
    SelectMethod(FEdit->Fields.PaymentMethod);
}

// --- The payment method dialog ---------------------------------------------------------------

TPaymentMethodForm::TPaymentMethodForm(QWidget* parent)
    : TSetupEditForm("PaymentMethodForm", parent) {
    // The prompt's text comes from the rules in Execute; the name edit sits below it.
    FPrompt = new QLabel(lcForm());
    FPrompt->setObjectName("lPrompt");
    FName = new QLineEdit(lcForm());
    FName->setObjectName(PaymentMethodControlName);
    RestrictToWin1252(FName, PaymentMethodFieldLength);
    FName->setMinimumWidth(320);
    // The prompt's accelerator key focuses the name edit.
    FPrompt->setBuddy(FName);
    RootLayout()->addWidget(FPrompt);
    RootLayout()->addWidget(FName);
    ApplyLook(this);
}

// Unlike the bank account dialog, this one does not register for change notifications while it
// runs.
bool TPaymentMethodForm::Execute(TPaymentMethodEdit& edit) {
    FEdit = &edit;
    setWindowTitle(ToQ(edit.Title()));
    FPrompt->setText(ToQ(edit.Prompt()));
    FName->setText(ToQ(edit.Name));
    const bool saved = RunModal();
    FEdit = nullptr;
    return saved;
}

bool TPaymentMethodForm::Validate() {
    // Written before the checks so they see the typed name.
    FEdit->Name = FromQ(FName->text());
    std::optional<TPaymentMethodFailure> failure = FEdit->Validate();
    // The name is written back as the checks left it, whether it passed or not.
    FName->setText(ToQ(FEdit->Name));
    if (!failure) return true;
    msgHint()->ShowAlert(FName, ToQ(failure->Message));
    return false;
}

// --- What the set-up screens share ----------------------------------------------------------

template <class T, class TRules>
TSetupListForm<T, TRules>::TSetupListForm(TCreditorsSystem& system, const TSetupListTexts& texts,
                                          std::span<const TGridColumnInfo> columns,
                                          std::function<void()> add, std::function<void()> edit,
                                          std::function<void()> remove, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSystem(system), FRules(system) {
    // The screen's title comes from the texts that tell the two screens apart.
    SetTitle(texts.Title);
    // The dialog host's caption names the screen.
    pnlTitle()->setVisible(false);

    // Each action calls the function passed in for it, so the derived screen decides what add,
    // edit and delete do.
    FActions = new TActionList(this);
    FActions->setObjectName(texts.ActionListName);
    FAdd = FActions->Add("acAdd", texts.AddHint, std::move(add));
    FEdit = FActions->Add("acEdit", texts.EditHint, std::move(edit));
    FDelete = FActions->Add("acDelete", texts.DeleteHint, std::move(remove));
    // The three tasks appear in the task bar in the order add, edit, delete.
    AddTaskGroup(gbTasks(), texts.GroupCaption, {FAdd, FEdit, FDelete});

    FGrid = new TGrid(pnlRight());
    FGrid->setObjectName(texts.GridName);
    // The grid gets exactly as many columns as the span holds; a width of zero or less keeps the
    // grid's default width.
    const int count = static_cast<int>(columns.size());
    FGrid->SetColCount(count);
    for (int c = 0; c < count; ++c) {
        const TGridColumnInfo& info = columns[static_cast<std::size_t>(c)];
        FGrid->SetColumnTitle(c, info.Title);
        FGrid->SetColumnAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        if (info.Width > 0) FGrid->SetColWidth(c, info.Width);
    }
    // The last column takes whatever width is left.
    FGrid->horizontalHeader()->setStretchLastSection(true);
    RightLayout()->addWidget(FGrid, 1);
    SetFirstControl(FGrid);
    // FManager is null until the derived constructor calls Bind, so the grid's handlers rely on
    // Bind running first.
    HookGrid(FGrid);
    // A row with no record, or one that EditsOnOpen refuses, is not edited; otherwise the edit
    // task runs through the action list.
    auto editRow = [this](int row) {
        T* record = FManager->Record(row);
        if (record && EditsOnOpen(*record)) FActions->Execute(FEdit);
    };
    // The grid's signal passes the column first and the row second; only the row is used.
    connect(FGrid, &TGrid::CellDoubleClicked, this, [editRow](int, int row) { editRow(row); });
    connect(FGrid, &TGrid::KeyDown, this, [this, editRow](int key) {
        // Both the main Return key and the keypad Enter open the current row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) editRow(FGrid->Row());
    });
}

template <class T, class TRules> TSetupListForm<T, TRules>::~TSetupListForm() = default;

template <class T, class TRules>
template <class C>
void TSetupListForm<T, TRules>::Bind(C* collection, TPainter painter, TCompare compare) {
    // The filter accepts every record, so the grid shows the whole collection.
    FManager = std::make_unique<TGridManager<T>>(FGrid, collection, std::move(painter),
                                                 [](const T&) { return true; });
    // Rows are sorted on the first column with the compare given by the derived screen.
    FManager->SetSortCompare(0, std::move(compare));
    FGrid->SetSortColumn(0, true);
    // The rules learn the first selection and the tasks take their first states.
    UpdateSelection();
    RebuildTasks();
}

// By default every record opens for editing on a double-click or Enter.
template <class T, class TRules> bool TSetupListForm<T, TRules>::EditsOnOpen(const T&) const {
    return true;
}

template <class T, class TRules>
void TSetupListForm<T, TRules>::ReceiveBroadcast(const TChange& change) {
    // On a closing company, the rules' selection, the host's selected item and the rows are all
    // dropped, and the rules are not asked about the change.
    if (change.What == TChanged::Company && change.How == TChangeKind::Closing) {
        // The rows carry the closing company's records.
        FRules.Select({});
        SetSelectedItem(nullptr);
        FManager->Clear();
        return;
    }
    // The rules' flags choose the work: srRefill asks for a full refresh, otherwise srRow lets the
    // grid manager update single rows, srActions repaints the tasks, and srNone leaves the change
    // to the base screen.
    const unsigned refresh = FRules.HandleBroadcast(change);
    if (refresh & srRefill)
        RequestRefresh();
    else if (refresh & srRow)
        FManager->HandleBroadcast(change);
    if (refresh & srActions) MarkAllDirty();
    if (refresh == srNone) TRzChildGroupBarForm::ReceiveBroadcast(change);
}

// The rows are refilled and re-sorted on the first column before the tasks are marked for
// repainting.
template <class T, class TRules> void TSetupListForm<T, TRules>::RefreshScreen() {
    TRzChildGroupBarForm::RefreshScreen();
    FManager->Refresh();
    FGrid->SetSortColumn(0, true);
    MarkAllDirty();
}

// The records are gathered in the order the grid reports its selected rows.
template <class T, class TRules> void TSetupListForm<T, TRules>::UpdateSelection() {
    std::vector<T*> selected;
    for (int row : FGrid->SelectedRows())
        selected.push_back(FManager->Record(row));
    // The rules decide which of the selected records is the current one; that one becomes the
    // host's selected item.
    FRules.Select(std::move(selected));
    SetSelectedItem(FRules.Current());
    RebuildTasks();
}

template <class T, class TRules> void TSetupListForm<T, TRules>::RebuildTasks() {
    // Each task's state is taken from the rules' answer for the current selection.
    const auto a = FRules.Actions();
    ApplyState(FAdd, a.Add);
    ApplyState(FEdit, a.Edit);
    ApplyState(FDelete, a.Delete);
}

template <class T, class TRules> void TSetupListForm<T, TRules>::DoShow() {
    // The grid takes the focus each time the screen is shown.
    TRzChildGroupBarForm::DoShow();
    FGrid->setFocus(Qt::OtherFocusReason);
    MarkAllDirty();
}

template <class T, class TRules> void TSetupListForm<T, TRules>::SelectRecord(T* record) {
    // A null record, or one the grid manager cannot find, gives row -1: no row is selected, but
    // the rules still hear the selection.
    const int row = record ? FManager->FindRow(*record) : -1;
    if (row >= 0) {
        FGrid->SelectRow(row);
        FGrid->ScrollToCell(0, row);
    }
    UpdateSelection();
    RebuildTasks();
}

template <class T, class TRules>
template <class MakeDialog>
void TSetupListForm<T, TRules>::AddWith(MakeDialog makeDialog) {
    // A new dialog is built for every add, so no state carries over from an earlier run.
    auto dialog = makeDialog();
    try {
        // The rules run the dialog and return the new record, or null when nothing was saved; a
        // new record is selected and scrolled into view.
        if (T* added = FRules.Add(dialog)) SelectRecord(added);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    // The grid gets the focus back whether the add was saved, cancelled or failed.
    FGrid->setFocus(Qt::OtherFocusReason);
}

template <class T, class TRules>
template <class MakeDialog>
void TSetupListForm<T, TRules>::EditWith(MakeDialog makeDialog) {
    // Read afresh so the edit works on what the grid shows selected now; with no current record
    // there is nothing to edit.
    UpdateSelection();
    T* record = FRules.Current();
    if (!record) return;
    auto dialog = makeDialog();
    try {
        // The edited record is reselected, since a changed sort key may have moved its row.
        if (FRules.Edit(dialog)) SelectRecord(record);
    } catch (const std::exception& e) {
        ShowStoreError(e);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

template <class T, class TRules> void TSetupListForm<T, TRules>::DeleteCurrent() {
    UpdateSelection();
    TSetupMessages messages;
    // Only a real deletion refreshes the selection, since rows have gone.
    if (FRules.Delete(messages) == sdDeleted) {
        UpdateSelection();
        RebuildTasks();
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

// The two instantiations the header declares extern, so other files use these instead of building
// their own.
template class TSetupListForm<TBank_Account, TBankAccountsScreen>;
template class TSetupListForm<TPaymentMethod, TPaymentMethodsScreen>;

// --- The bank accounts screen ----------------------------------------------------------------

TBankAccountsForm::TBankAccountsForm(TCreditorsSystem& system, QWidget* parent)
    : TSetupListForm(
          system,
          {"Bank Accounts", "alBankAccounts", "Add a bank account", "Edit this bank account",
           "Delete this bank account", BankAccountsGroupCaption, "gdBankAccounts"},
          TBankAccountsScreen::Columns(), [this] { AddAccount(); }, [this] { EditAccount(); },
          [this] { DeleteAccount(); }, parent) {
    // Each row is painted with the texts the rules give for its account, one per column up to
    // BankAccountColumnCount.
    Bind(
        &FSystem.BankAccounts,
        [this](int row, TBank_Account& account) {
            const TBankAccountRow r = Rules().Row(account);
            for (int c = 0; c < BankAccountColumnCount; ++c)
                Grid()->SetCellText(c, row, r.Text[static_cast<std::size_t>(c)]);
        },
        // In the list's order: by number, letter case counts.
        [](const TBank_Account& a, const TBank_Account& b) {
            return CompareText(a.Rec.Bank_Account_Number.View(), b.Rec.Bank_Account_Number.View());
        });
}

TBankAccountsForm::~TBankAccountsForm() = default;

void TBankAccountsForm::AddAccount() {
    // The dialog is parented to this screen's top-level window.
    AddWith([this] { return TBankAccountForm(FSystem, window()); });
}

void TBankAccountsForm::EditAccount() {
    EditWith([this] { return TBankAccountForm(FSystem, window()); });
}

void TBankAccountsForm::DeleteAccount() {
    DeleteCurrent();
}

// --- The payment methods screen --------------------------------------------------------------

TPaymentMethodsForm::TPaymentMethodsForm(TCreditorsSystem& system, QWidget* parent)
    : TSetupListForm(
          system,
          {"Payment Methods", "alPaymentMethods", "Add a payment method",
           "Edit this payment method", "Delete this payment method", PaymentMethodsGroupCaption,
           "gdPaymentMethods"},
          {&TPaymentMethodsScreen::Column(), 1}, [this] { AddMethod(); }, [this] { EditMethod(); },
          [this] { DeleteMethod(); }, parent) {
    Bind(
        &FSystem.PaymentMethods,
        [this](int row, TPaymentMethod& method) {
            // The one column shows the name the rules give for the method.
            Grid()->SetCellText(0, row, Rules().Row(method).Name);
        },
        // In the list's order: by name without regard to letter case.
        [](const TPaymentMethod& a, const TPaymentMethod& b) {
            return CompareTextNoCase(a.Rec.Payment_Method.View(), b.Rec.Payment_Method.View());
        });
}

TPaymentMethodsForm::~TPaymentMethodsForm() = default;

bool TPaymentMethodsForm::EditsOnOpen(const TPaymentMethod& method) const {
    // Methods whose Allow_Edit is false are not opened by a double-click or Enter.
    return method.Rec.Allow_Edit;
}

void TPaymentMethodsForm::AddMethod() {
    AddWith([this] { return TPaymentMethodForm(window()); });
}

void TPaymentMethodsForm::EditMethod() {
    EditWith([this] { return TPaymentMethodForm(window()); });
}

void TPaymentMethodsForm::DeleteMethod() {
    DeleteCurrent();
}

// --- What the window calls -----------------------------------------------------------------

bool AddBankAccountDialog(TCreditorsSystem& system, QWidget* parent, TBank_Account** added) {
    // The dialog lives on the stack for the whole add, including the storing done after the modal
    // run.
    TBankAccountForm dialog(system, Owner(parent));
    // AddBankAccount runs the dialog and stores the account; a thrown rule failure shows as a
    // message and returns false.
    return AddingOrShowing(added, [&] { return AddBankAccount(system, dialog); });
}

bool EditBankAccountDialog(TCreditorsSystem& system, TBank_Account& account, QWidget* parent) {
    TBankAccountForm dialog(system, Owner(parent));
    // A failure while storing the edit shows as a message and returns false.
    return StoringOrShowing([&] { return EditBankAccount(system, account, dialog); });
}

bool AddPaymentMethodDialog(TCreditorsSystem& system, QWidget* parent, TPaymentMethod** added) {
    // The payment method dialog needs no company, only its owner window.
    TPaymentMethodForm dialog(Owner(parent));
    return AddingOrShowing(added, [&] { return AddPaymentMethod(system, dialog); });
}

bool EditPaymentMethodDialog(TCreditorsSystem& system, TPaymentMethod& method, QWidget* parent) {
    TPaymentMethodForm dialog(Owner(parent));
    // A failure while storing the edit shows as a message and returns false.
    return StoringOrShowing([&] { return EditPaymentMethod(system, method, dialog); });
}
