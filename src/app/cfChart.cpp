/*
 * Shows the company's chart of accounts in a sortable grid with a task bar (add, change, delete,
 * help) and an F3 search bar. The same screen also serves as an account picker inside a
 * TChildFormDialog. Grid rows come from a TGridManager over FSystem.Chart. UpdateSelection turns
 * the selected rows into FSelection through TChartRules, and the actions, the delete caption and
 * picking all read FSelection. Broadcasts about accounts or the company refresh or clear the rows.
 * TAccountDlg copies its controls into a TAccountEdit, shows the first failure beside its control
 * and stores only after OK.
 */
#include "app/cfChart.h"

#include "app/ActionList.h"
#include "app/AppDialogs.h"
#include "app/AppHelp.h"
#include "app/ChildFormDlg.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/Panels.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/Splitter.h"
#include "app/UpdateMgr.h"
#include "app/VMGroupBar.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "codecs/CRacIO.h"
#include "common/database/Collections.h"
#include "common/lib/DebugUtils.h"
#include "model/crObj.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChartForm::TChartForm(TCreditorsSystem& system, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSystem(system) {
    SetTitle("Chart of Accounts");

    FActions = new TActionList(this);
    FActions->setObjectName("alChart");
    FAdd = FActions->Add("acAdd", "&Add a new account...", [this] { AddAccount(); });
    FEdit = FActions->Add("acEdit", "&Change this account...", [this] { ChangeAccount(); });
    FDelete = FActions->Add("acDelete", "&Delete this account", [this] { DeleteAccount(); });
    FLearn =
        FActions->Add("acLearn", "&Learn about the chart of accounts.", [] { ShowHelpContents(); });
    // Change and Delete wait for a selection; UpdateSelection and RebuildTasks enable them.
    FEdit->setEnabled(false);
    FDelete->setEnabled(false);
    // Placeholder caption; UpdateSelection replaces it with the rules' delete caption.
    FDelete->setText("Delete ");
    // Help is offered only when the help file is present.
    FLearn->setEnabled(HelpFileExists());

    TVMGroup* group = gbTasks()->AddGroup("Manage Chart of Accounts");
    group->SetCaptionHeight(30);
    group->SetItemHeight(26);
    group->SetOpened(true);
    group->AddItem(FAdd);
    group->AddItem(FEdit);
    group->AddItem(FDelete);
    group->AddSeparator();
    group->AddItem(FLearn);

    FSearch = new QLineEdit(pnlRight());
    FSearch->setObjectName("edSearch");
    FSearch->setPlaceholderText("Find a code or name");
    FSearch->setClearButtonEnabled(true);
    // Hidden until F3. eventFilter watches both the search edit and the grid for their keys.
    FSearch->hide();
    FSearch->installEventFilter(this);
    RightLayout()->addWidget(FSearch);
    // textEdited fires only on user edits, so a programmatic setText does not search. Each edit
    // searches from the first row.
    connect(FSearch, &QLineEdit::textEdited, this, [this] { Search(false); });

    FGrid = new TGrid(pnlRight());
    FGrid->setObjectName("gdAccounts");
    FGrid->SetColCount(2);
    FGrid->SetColumnTitle(ccAccountCode, "Code");
    FGrid->SetColumnTitle(ccAccountName, "Name");
    FGrid->SetColumnAlignment(ccAccountCode, Qt::AlignLeft | Qt::AlignVCenter);
    FGrid->SetColumnAlignment(ccAccountName, Qt::AlignLeft | Qt::AlignVCenter);
    FGrid->SetColWidth(ccAccountCode, 120);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->SetMultiSelect(true);
    FGrid->installEventFilter(this);
    RightLayout()->addWidget(FGrid, 1);
    SetFirstControl(FGrid);
    HookGrid(FGrid);
    // FManager is created further down; the lambda reads it only when a cell is double-clicked.
    // Only rows with a record are picked, and only in selection mode.
    connect(FGrid, &TGrid::CellDoubleClicked, this, [this](int, int row) {
        if (FSelectionMode && FManager->Record(row)) Pick();
    });
    // Repaints the grid whenever the task bar scrolls.
    connect(gbTasks(), &TVMGroupBar::Scrolled, FGrid->viewport(), qOverload<>(&QWidget::update));

    // The fill callback writes both cells of a row, and the filter accepts every account.
    FManager = std::make_unique<TGridManager<Account_Rec>>(
        FGrid, &FSystem.Chart,
        [this](int row, Account_Rec& account) {
            FGrid->SetCellText(ccAccountCode, row, account.Account_Code.View());
            FGrid->SetCellText(ccAccountName, row, account.Account_Description.View());
        },
        [](const Account_Rec&) { return true; });
    // Codes in the chart's order (letter case counts), names without regard to it.
    FManager->SetSortCompare(ccAccountCode, [](const Account_Rec& a, const Account_Rec& b) {
        return CompareText(a.Account_Code.View(), b.Account_Code.View());
    });
    FManager->SetSortCompare(ccAccountName, [](const Account_Rec& a, const Account_Rec& b) {
        return CompareTextNoCase(a.Account_Description.View(), b.Account_Description.View());
    });
    // Starts sorted on the code column, the same order RefreshScreen restores.
    FGrid->SetSortColumn(ccAccountCode, true);
}

TChartForm::~TChartForm() = default;

bool TChartForm::FreeOnHide() {
    // Screens are freed on hide only in testing mode, a case that SelectAccountCode allows for
    // with its QPointer.
    return TestingMode();
}

void TChartForm::ReceiveBroadcast(const TChange& change) {
    const bool company = change.What == TChanged::Company;
    // Account changes and a newly opened company are handled later through RequestRefresh; a
    // closing company is cleared at once.
    if (change.What == TChanged::Account || (company && change.How == TChangeKind::Opened)) {
        RequestRefresh();
    } else if (company && change.How == TChangeKind::Closing) {
        // The rows carry the closing company's accounts.
        SetSelectedItem(nullptr);
        // Rows and selection are dropped now, before the company's records go.
        FManager->Clear();
        FSelection = TChartSelection{};
    } else {
        // Other changes get the base handling.
        TRzChildGroupBarForm::ReceiveBroadcast(change);
    }
}

void TChartForm::RefreshScreen() {
    TRzChildGroupBarForm::RefreshScreen();
    // BeginUpdate and EndUpdate hold repaints while rows are rebuilt and resorted.
    FGrid->BeginUpdate();
    // The rows may have carried an account that is gone.
    FSelection = TChartSelection{};
    SetSelectedItem(nullptr);
    // Refresh reloads the rows, so the sort on code is applied again after it.
    FManager->Refresh();
    FGrid->SetSortColumn(ccAccountCode, true);
    FGrid->EndUpdate();
    // Called after EndUpdate, once the rows are final.
    MarkAllDirty();
}

void TChartForm::UpdateSelection() {
    std::vector<Account_Rec*> selected;
    // Record may be null for a row with no account; the null goes to TChartRules::Selection as it
    // is.
    for (int row : FGrid->SelectedRows())
        selected.push_back(FManager->Record(row));
    FSelection = TChartRules::Selection(selected);
    SetSelectedItem(FSelection.Account);
    SetMode(FSelection.Mode);
    // Delete's state and caption come from the selection; Change's state is set in RebuildTasks.
    FDelete->setEnabled(FSelection.DeleteEnabled);
    FDelete->setText(ToQ(FSelection.DeleteCaption));
}

void TChartForm::RebuildTasks() {
    FEdit->setEnabled(FSelection.ChangeEnabled);
}

Account_Rec* TChartForm::SelectedAccount() const {
    return FSelection.Account;
}

void TChartForm::SelectCode(std::string_view code) {
    // Rows mirror the grid in its current sort order, and a row without a record carries an empty
    // code. The index PreselectedRow returns is therefore a grid row.
    std::vector<TChartRow> rows;
    rows.reserve(static_cast<std::size_t>(FGrid->RowCount()));
    for (int row = 0; row < FGrid->RowCount(); ++row) {
        Account_Rec* account = FManager->Record(row);
        rows.push_back({account, account ? account->Account_Code.Str() : std::string(), {}});
    }
    const int row = TChartRules::PreselectedRow(rows, code);
    // Negative when no row matches; the grid and the selection are then left as they were.
    if (row < 0) return;
    FGrid->SelectRow(row);
    FGrid->ScrollToCell(ccAccountCode, row);
    // Immediate, so FSelection is current as soon as the row is selected.
    UpdateSelection();
}

void TChartForm::SetSelectionMode(bool on, TChildFormDialog* host) {
    // The host is replaced even when the mode does not change, and cleared whenever the mode is
    // off.
    FHost = on ? host : nullptr;
    if (on == FSelectionMode) return;
    FSelectionMode = on;
    pnlTitle()->setVisible(!on);
    TSplitter* splitter = VSplitter();
    if (on) {
        // Saved on entering selection mode so RestoreSplitter can bring the task side back; then
        // the task side is collapsed to zero size with no bar.
        FSplitterState = {splitter->MinPercent(), splitter->Percent(), splitter->Position(),
                          splitter->BarWidth(), true};
        splitter->SetMinPercent(0);
        splitter->SetPercent(0);
        splitter->SetPosition(0);
        splitter->SetBarWidth(0);
        // The task side stays put away.
        splitter->SetFixed(true);
    } else {
        RestoreSplitter();
    }
    // The search bar is hidden on every switch.
    if (!FSearch->isHidden()) ToggleSearchBar();
    RequestRefresh();
}

void TChartForm::RestoreSplitter() {
    // Nothing is done unless selection mode saved a state. Saved is cleared afterwards, so a
    // second call does nothing.
    if (!FSplitterState.Saved) return;
    TSplitter* splitter = VSplitter();
    // Unfixed before the bar width and percentages are put back.
    splitter->SetFixed(false);
    splitter->SetBarWidth(FSplitterState.BarWidth);
    splitter->SetMinPercent(FSplitterState.MinPercent);
    splitter->SetPercent(FSplitterState.Percent);
    FSplitterState.Saved = false;
}

void TChartForm::DoShow() {
    TRzChildGroupBarForm::DoShow();
    const int row = FGrid->Row();
    // Row() is negative when no row is current; otherwise that row is scrolled into view.
    if (row >= 0) FGrid->ScrollToCell(ccAccountCode, row);
    FGrid->setFocus(Qt::OtherFocusReason);
    MarkAllDirty();
}

void TChartForm::Pick() {
    // At once, not at idle time: the choice is read as the host closes.
    UpdateSelection();
    // Closes the host with OK only when the rules allow picking the current selection.
    if (FHost && FSelection.CanPick()) FHost->done(mrOk);
}

void TChartForm::AddAccount() {
    // A TAccountEdit built from the system alone starts a new account; on save, the new code is
    // selected.
    TAccountEdit edit(FSystem);
    TAccountDlg dialog(window());
    if (dialog.Execute(edit)) SelectCode(edit.Fields.Code);
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TChartForm::ChangeAccount() {
    // The selection is recomputed first, since searching only marks it dirty.
    UpdateSelection();
    Account_Rec* account = SelectedAccount();
    if (!account) return;
    TAccountEdit edit(FSystem, *account);
    TAccountDlg dialog(window());
    // Selecting by the stored code finds the account even when its code was changed.
    if (dialog.Execute(edit)) SelectCode(edit.Fields.Code);
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TChartForm::DeleteAccount() {
    UpdateSelection();
    if (Account_Rec* account = SelectedAccount()) {
        TGuiUserDialogs dialogs;
        // Deleting, including any confirmation, is left to TChartRules through the GUI dialogs.
        TChartRules(FSystem).DeleteAccount(*account, dialogs);
    }
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TChartForm::ToggleSearchBar() {
    const bool show = FSearch->isHidden();
    FSearch->setVisible(show);
    if (show) {
        // All text is selected so typing replaces the last search.
        FSearch->selectAll();
        FSearch->setFocus(Qt::OtherFocusReason);
    } else {
        FGrid->setFocus(Qt::OtherFocusReason);
    }
}

void TChartForm::Search(bool next) {
    const QString text = FSearch->text().trimmed();
    if (text.isEmpty()) return;
    const int count = FGrid->RowCount();
    // A next search starts after the current row and wraps. With five rows and row 3 current, rows
    // 4, 0, 1, 2 and 3 are tried. With no current row, Row() is -1 and the search starts at 0.
    const int start = next ? FGrid->Row() + 1 : 0;
    // An empty grid skips the loop, so the modulo never divides by zero.
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (!FManager->Record(row)) continue;
        // Matched case-insensitively against the shown text of either column.
        if (FGrid->Cell(ccAccountCode, row).contains(text, Qt::CaseInsensitive) ||
            FGrid->Cell(ccAccountName, row).contains(text, Qt::CaseInsensitive)) {
            FGrid->SelectRow(row);
            FGrid->ScrollToCell(ccAccountCode, row);
            // The selection is marked dirty rather than recomputed at once.
            MarkSelectionDirty();
            return;
        }
    }
}

bool TChartForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == FGrid || watched == FSearch)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // F3 toggles the search bar from either widget.
        if (key->key() == Qt::Key_F3) {
            ToggleSearchBar();
            return true;
        }
        if (watched == FSearch) {
            if (key->key() == Qt::Key_Escape) {
                ToggleSearchBar();
                return true;
            }
            // Enter in the search bar finds the next match.
            if (enter) {
                Search(true);
                return true;
            }
        } else if (FSelectionMode) {
            // In selection mode, Enter in the grid picks and Escape cancels the host; outside
            // selection mode both reach the grid as usual.
            if (enter) {
                Pick();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                if (FHost) FHost->done(mrCancel);
                return true;
            }
        }
    }
    // Every other event, and these keys outside the cases above, go to the base filter.
    return TRzChildGroupBarForm::eventFilter(watched, event);
}

// --- The account dialog ----------------------------------------------------------------------

TAccountDlg::TAccountDlg(QWidget* parent) : TModalBaseForm(parent) {
    setObjectName("AccountDlg");
    // OK does not close the dialog by itself; OKClicked closes it only when Validate passes.
    SetOKClosesDialog(false);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RootLayout()->addLayout(form);
    // Each line edit is limited to storable characters and to its field's length. Its label is
    // made its buddy, so the label's mnemonic focuses the edit.
    auto edit = [this, form](TAccountControl control, int width) {
        auto* e = new QLineEdit(lcForm());
        e->setObjectName(AccountControlName(control));
        RestrictToWin1252(e, AccountFieldLength(control));
        e->setMinimumWidth(width);
        auto* label = new QLabel(AccountControlCaption(control), lcForm());
        label->setBuddy(e);
        form->addRow(label, e);
        return e;
    };
    FCode = edit(TAccountControl::Code, 160);
    FDescription = edit(TAccountControl::Description, 300);
    FPostingAllowed =
        new QCheckBox(AccountControlCaption(TAccountControl::PostingAllowed), lcForm());
    FPostingAllowed->setObjectName(AccountControlName(TAccountControl::PostingAllowed));
    form->addRow(QString(), FPostingAllowed);
}

QWidget* TAccountDlg::Control(TAccountControl control) const {
    switch (control) {
    case TAccountControl::Code:
        return FCode;
    case TAccountControl::Description:
        return FDescription;
    case TAccountControl::PostingAllowed:
        return FPostingAllowed;
    }
    // Not reached for the three listed controls; any other value yields null.
    return nullptr;
}

bool TAccountDlg::Execute(TAccountEdit& edit) {
    // FEdit is set only for the time of exec(), where Validate uses it.
    FEdit = &edit;
    setWindowTitle(ToQ(edit.Title()));
    // Any alert left from an earlier run is hidden, before and after exec().
    msgHint()->Hide();
    FCode->setText(ToQ(edit.Fields.Code));
    FDescription->setText(ToQ(edit.Fields.Description));
    FPostingAllowed->setChecked(edit.Fields.PostingAllowed);
    // Store runs only after OK, which is reached only once Validate has passed.
    const bool saved = exec() == mrOk;
    msgHint()->Hide();
    if (saved) {
        try {
            edit.Store();
        } catch (const std::exception& e) {
            // A store failure is reported and counted as not saved; FEdit is cleared on this path
            // too.
            MessageBoxError(ApplicationTitle, ToQ(e.what()));
            FEdit = nullptr;
            return false;
        }
    }
    FEdit = nullptr;
    return saved;
}

bool TAccountDlg::Validate() {
    // The controls are copied into the edit first, so the edit's Validate sees what the user
    // typed.
    FEdit->Fields.Code = FromQ(FCode->text());
    FEdit->Fields.Description = FromQ(FDescription->text());
    FEdit->Fields.PostingAllowed = FPostingAllowed->isChecked();
    std::optional<TAccountFailure> failure = FEdit->Validate();
    if (!failure) return true;
    // The first failure's message is shown at the control it names.
    msgHint()->ShowAlert(Control(failure->Control), ToQ(failure->Message));
    return false;
}

void TAccountDlg::OKClicked() {
    if (Validate()) done(mrOk);
}

void TAccountDlg::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    FCode->setFocus(Qt::OtherFocusReason);
    // The code text is selected so typing replaces it.
    FCode->selectAll();
}

// --- Entry points --------------------------------------------------------------------------

namespace {

TChartForm* ShowChartIn(TChildFormDialog& host, const char* caption) {
    // Null when the shown screen is not a TChartForm; the caption is set only on success.
    auto* screen = qobject_cast<TChartForm*>(host.ShowChildScreen(snChartForm));
    if (screen) host.setWindowTitle(caption);
    return screen;
}

} // namespace

bool SelectAccountCode(TChildFormDialog& host, std::string& code) {
    TChartForm* screen = ShowChartIn(host, SelectAccountCaption);
    if (!screen) return false;
    screen->SetSelectionMode(true, &host);
    // The host is the picker's: Cancel instead of OK until it closes, whatever happens.
    struct TButtons {
        TChildFormDialog& Host;
        explicit TButtons(TChildFormDialog& host) : Host(host) {
            Host.btnOK()->setVisible(false);
            Host.btnCancel()->setVisible(true);
        }
        ~TButtons() {
            Host.btnCancel()->setVisible(false);
            Host.btnOK()->setVisible(true);
        }
    } buttons(host);
    // Preselects the current code when it is in the list.
    screen->SelectCode(code);
    // Followed through the dialog: a screen freed on hide may be gone when it closes.
    QPointer<TChartForm> alive(screen);
    const bool ok = host.exec() == mrOk;
    // No account is read when the screen was freed on hide.
    Account_Rec* picked = alive ? alive->SelectedAccount() : nullptr;
    // PickedCode decides the code handed back from the old code, the dialog result and the picked
    // account.
    code = TChartRules::PickedCode(code, ok, picked);
    // Back to the normal screen, so a later ShowChartOfAccounts does not open a picker.
    if (alive) alive->SetSelectionMode(false);
    // True only when the host closed with OK and an account was selected.
    return ok && picked;
}

bool SelectAccountCode(std::string& code) {
    TChildFormDialog* host = ChildFormDialog();
    // Without a host the answer is false and code is left unchanged.
    return host && SelectAccountCode(*host, code);
}

void ShowChartOfAccounts(TChildFormDialog& host) {
    TChartForm* screen = ShowChartIn(host, "Chart of Accounts");
    if (!screen) return;
    // Clears any selection mode still set on the screen, along with its host.
    screen->SetSelectionMode(false);
    host.SetHelpContext(0);
    host.exec();
}
