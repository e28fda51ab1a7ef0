#pragma once

#include "app/cfGroupBar.h"
#include "app/frmBase.h"
#include "transactions/ChartRules.h"

#include <QPointer>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLineEdit;
class TActionList;
class TChildFormDialog;
class TCreditorsSystem;
class TGrid;
template <class T> class TGridManager;
struct Account_Rec;

// The chart of accounts screen, shown in the dialog host: the accounts of the open company
// with their codes and names, a task group to add, change and delete them, and F3 for a
// search bar over the list. As the account picker (selection mode) its task side and title
// are put away, and Enter or a double-click on an account closes the host with OK, Escape
// with Cancel.
class TChartForm : public TRzChildGroupBarForm {
    Q_OBJECT
public:
    explicit TChartForm(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TChartForm() override;

    // Freed on hide only in a testing run.
    bool FreeOnHide() override;
    // A chart change refreshes the list; a company about to close empties it, the opened one
    // fills it.
    void ReceiveBroadcast(const TChange& change) override;

    void UpdateSelection() override;
    void RebuildTasks() override;
    void RefreshScreen() override;

    bool SelectionMode() const { return FSelectionMode; }
    // Selection mode puts the title and the task side away and keeps the splitter at 0; the
    // host it closes. Off brings them back.
    void SetSelectionMode(bool on, TChildFormDialog* host = nullptr);

    // The account of the one selected row (none for several or none).
    Account_Rec* SelectedAccount() const;
    const TChartSelection& Selection() const { return FSelection; }
    // Selects the row of the account with this code (exactly, else ignoring letter case).
    void SelectCode(std::string_view code);

    // The tasks.
    void AddAccount();
    void ChangeAccount();
    void DeleteAccount();

    // Shows or hides the search bar (F3).
    void ToggleSearchBar();

    TGrid* gdAccounts() const { return FGrid; }
    QLineEdit* edSearch() const { return FSearch; }
    TActionList* Actions() const { return FActions; }
    QAction* acAdd() const { return FAdd; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }
    QAction* acLearn() const { return FLearn; }

protected:
    void DoShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter or a double-click in selection mode: closes the host with OK on an account.
    void Pick();
    void Search(bool next);
    void RestoreSplitter();

    TCreditorsSystem& FSystem;
    TGrid* FGrid;
    QLineEdit* FSearch;
    std::unique_ptr<TGridManager<Account_Rec>> FManager;
    TActionList* FActions;
    QAction* FAdd;
    QAction* FEdit;
    QAction* FDelete;
    QAction* FLearn;
    TChartSelection FSelection;
    bool FSelectionMode = false;
    QPointer<TChildFormDialog> FHost;
    // The splitter as it was before selection mode put the task side away.
    struct TSplitterState {
        int MinPercent = 0;
        double Percent = 0;
        int Position = 0;
        int BarWidth = 0;
        bool Saved = false;
    } FSplitterState;
};

// The small dialog that adds an account to the chart or changes one: code, description and
// whether invoices may be coded to it.
class TAccountDlg : public TModalBaseForm {
    Q_OBJECT
public:
    explicit TAccountDlg(QWidget* parent = nullptr);

    // Runs the dialog on the rules; true when "&OK" found the fields valid and they were stored.
    bool Execute(TAccountEdit& edit);
    // Reads the controls and runs the checks; the first failure is shown at its control.
    bool Validate();

    QLineEdit* eAccountCode() const { return FCode; }
    QLineEdit* eDescription() const { return FDescription; }
    QCheckBox* cbPostingAllowed() const { return FPostingAllowed; }
    QWidget* Control(TAccountControl control) const;

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    TAccountEdit* FEdit = nullptr;
    QLineEdit* FCode;
    QLineEdit* FDescription;
    QCheckBox* FPostingAllowed;
};

// The account picker (invoice entry): the chart screen in the host captioned "Select an
// Account Code", the row of code preselected (letter case ignored when no code matches
// exactly). True when the user picked an account, whose code is then in code; false leaves
// code as it was.
bool SelectAccountCode(TChildFormDialog& host, std::string& code);
// The same in the program's dialog host; false when there is none.
bool SelectAccountCode(std::string& code);

// The Setup menu's "Chart of Accounts...": the chart screen in the host with its task side.
void ShowChartOfAccounts(TChildFormDialog& host);
