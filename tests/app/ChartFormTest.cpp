/*
 * Exercises the chart of accounts screen through the program's own main window and child-form
 * host. Each test builds a company in a fresh data folder, opens it in a TMainForm and looks the
 * chart screen up by its registry name. Dialogs are answered by a hook that records each request
 * and replies from the Yes flag at the time of asking. Modal windows are driven by callbacks
 * passed to WhenModal before the call that opens them. A broadcast receiver counts account changes
 * so a test can tell whether the screen told the rest of the program.
 */
#include "app/cfChart.h"

#include "app/ActionList.h"
#include "app/ChildFormDlg.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/PageControl.h"
#include "app/Panels.h"
#include "app/ScreenClasses.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/Splitter.h"
#include "app/VMGroupBar.h"
#include "app/YesNoDlg.h"
#include "app/frmMain.h"
#include "codecs/CRacIO.h"
#include "common/lib/IniSettings.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts only broadcasts about accounts. It is registered on the company in Start and unregistered
// in TearDown while Main, through which it is reached, still exists.
class TChartLog : public IBroadcastReceiver {
public:
    void ReceiveBroadcast(const TChange& change) override {
        if (change.What == TChanged::Account) ++ChartChanges;
    }
    int ChartChanges = 0;
};

class ChartFormTest : public ::testing::Test {
protected:
    // Screen classes and the registry are cleared before the child classes are registered, so no
    // screen left by an earlier test is found. The hook reads Yes when a dialog is asked, so a
    // test can flip it between cases.
    void SetUp() override {
        Folder = std::make_unique<TDataFolder>();
        UnregisterScreenClasses();
        ClearScreenRegistry();
        RegisterChildScreenClasses();
        SetDialogHook([this](const TDialogRequest& r) {
            Asked.push_back(r);
            return Yes ? mrYes : mrNo;
        });
    }
    // The order matters. The log is unregistered through Main, so this happens before Main goes.
    // The child-form dialog is unset before Host is freed. Host, built with Main, goes before
    // Main. The folder that holds the session goes last.
    void TearDown() override {
        if (Main) Main->Company().UnregisterScreen(&Log);
        SetChildFormDialog(nullptr);
        Host.reset();
        Main.reset();
        SetDialogHook({});
        ClearScreenRegistry();
        UnregisterScreenClasses();
        Folder.reset();
    }

    // A company with the chart and these accounts (code, name), opened by the program's windows.
    void Start(std::vector<std::pair<std::string, std::string>> accounts, bool useChart = true) {
        // The company is marked set up, its chart flag set and its accounts added before it is
        // saved and before the main form is built on the session, so the window opens a finished
        // company.
        TCreditorsSystem& system = Folder->Company();
        Folder->Session().NewCompany("Chart Co");
        system.CompanyRec.Setup_Completed = true;
        system.CompanyRec.Use_Chart = useChart;
        for (const auto& [code, name] : accounts)
            Add(code, name);
        system.SaveCompany();
        Main = std::make_unique<TMainForm>(Folder->Session());
        Host = std::make_unique<TChildFormDialog>(Main.get());
        SetChildFormDialog(Host.get());
        Main->UpdateActions();
        Sys().RegisterScreen(&Log);
        // The chart screen already exists once the main form is built; it is only looked up here,
        // not created.
        Chart = qobject_cast<TChartForm*>(FindScreen(snChartForm));
        ASSERT_NE(Chart, nullptr);
    }
    TCreditorsSystem& Sys() { return Main->Company(); }
    // Adds to the same company Sys() returns, and in Start does so before the main form exists.
    // Every account made here allows posting. Ownership passes to AddAccount, whose returned
    // pointer is handed back.
    Account_Rec* Add(const std::string& code, const std::string& name) {
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        a->Account_Description.Assign(name);
        a->Posting_Allowed = true;
        return Folder->Company().AddAccount(std::move(a));
    }
    // The chart screen shown in the host, as the Setup menu shows it (without running it).
    void ShowScreen() {
        // The host must show the very object found in Start. IdleUpdate runs the idle work (tasks,
        // action state) that would otherwise wait for the event loop.
        ASSERT_EQ(Host->ShowChildScreen(snChartForm), Chart);
        Chart->IdleUpdate();
    }
    TGrid* Grid() const { return Chart->gdAccounts(); }
    // Reads every row, so an empty chart, shown as one empty row, gives one empty string.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < Grid()->RowCount(); ++row)
            cells.push_back(Grid()->Cell(column, row).toStdString());
        return cells;
    }
    // Compares codes exactly, letter case included, so "sales" and "SALES" are different rows; -1
    // when no row matches.
    int RowOf(const std::string& code) const {
        for (int row = 0; row < Grid()->RowCount(); ++row)
            if (Grid()->Cell(ccAccountCode, row).toStdString() == code) return row;
        return -1;
    }
    void Select(const std::vector<std::string>& codes) {
        Grid()->clearSelection();
        for (const std::string& code : codes) {
            const int row = RowOf(code);
            ASSERT_GE(row, 0) << code;
            // The first code, found by address so a repeated code counts once, becomes the current
            // and only selected row; each later one is added as a whole row without clearing the
            // others.
            if (&code == &codes.front())
                Grid()->SelectRow(row);
            else
                Grid()->selectionModel()->select(Grid()->model()->index(row, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
        }
        // Runs the idle update so the mode, captions and enabled state follow the new selection
        // before they are checked.
        Chart->IdleUpdate();
    }
    // In the chart's own order, which the grid's code column must match row for row.
    std::vector<std::string> ChartCodes() {
        std::vector<std::string> codes;
        for (const Account_Rec* a : Sys().Chart)
            codes.push_back(a->Account_Code.Str());
        return codes;
    }

    std::unique_ptr<TDataFolder> Folder;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TChildFormDialog> Host;
    TChartForm* Chart = nullptr;
    TChartLog Log;
    std::vector<TDialogRequest> Asked;
    bool Yes = true;
};

} // namespace

// Two codes differ only by letter case and one holds "&", so the grid must keep both apart and
// show the ampersand as data.
TEST_F(ChartFormTest, ListsTheChartInItsOrderAndAnEmptyChartAsOneEmptyRow) {
    Start({{"SALES", "Sales"},
           {"sales", "Small sales"},
           {"ADMIN", "Administration"},
           {"R&D", "Research"}});
    ShowScreen();
    EXPECT_EQ(Column(ccAccountCode), ChartCodes());
    ASSERT_EQ(Grid()->RowCount(), 4);
    EXPECT_EQ(Grid()->Cell(ccAccountName, RowOf("sales")), "Small sales");
    EXPECT_EQ(Chart->gbTasks()->Group(0)->Caption(), "Manage Chart of Accounts");

    // By name the letter case does not count.
    Grid()->SetSortColumn(ccAccountName, true);
    // Sorting by name ignores case: "Sales" and "Small sales" keep their order by letters, not by
    // capitals.
    EXPECT_EQ(Column(ccAccountName),
              (std::vector<std::string>{"Administration", "Research", "Sales", "Small sales"}));

    // The pointers are copied first because RemoveAccount changes Sys().Chart while the loop walks
    // it.
    for (Account_Rec* a : std::vector<Account_Rec*>(Sys().Chart.begin(), Sys().Chart.end()))
        Sys().RemoveAccount(a);
    // With no accounts the grid keeps one empty row rather than none.
    ASSERT_EQ(Grid()->RowCount(), 1);
    EXPECT_EQ(Grid()->Cell(ccAccountCode, 0), "");
    // Without the idle update the selection and the delete action would still reflect the removed
    // accounts.
    Chart->IdleUpdate();
    EXPECT_EQ(Chart->SelectedAccount(), nullptr);
    EXPECT_FALSE(Chart->acDelete()->isEnabled());
}

TEST_F(ChartFormTest, TheTasksFollowHowManyAccountsAreSelected) {
    Start({{"SALES", "Sales"}, {"ADMIN", "Administration"}, {"PURCH", "Purchases"}});
    ShowScreen();
    // Mode is 1 for one selected account and 2 for several. Delete stays enabled in both with a
    // singular or plural caption; Change needs exactly one.
    struct Case {
        std::vector<std::string> Selected;
        int Mode;
        const char* DeleteCaption;
        bool ChangeEnabled;
    } cases[] = {
        {{"SALES"}, 1, "Delete this account", true},
        {{"SALES", "PURCH"}, 2, "Delete these accounts", false},
        {{"ADMIN"}, 1, "Delete this account", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DeleteCaption);
        Select(c.Selected);
        EXPECT_EQ(Chart->Mode(), c.Mode);
        EXPECT_EQ(Chart->acDelete()->text().toStdString(), c.DeleteCaption);
        EXPECT_TRUE(Chart->acDelete()->isEnabled());
        EXPECT_EQ(Chart->acEdit()->isEnabled(), c.ChangeEnabled);
        EXPECT_EQ(Chart->SelectedAccount() != nullptr, c.Mode == 1);
        if (c.Mode == 1) {
            EXPECT_EQ(Chart->SelectedAccount()->Account_Code.Str(), c.Selected.front());
        }
    }
}

TEST_F(ChartFormTest, DeleteAsksWithTheNameAndRemovesTheAccountOnYes) {
    Start({{"RD", "R&D costs"}, {"SALES", "Sales"}});
    ShowScreen();
    // No runs first, then Yes, on the same data. No must leave both accounts and send no
    // broadcast; Yes removes RD and sends exactly one.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        Yes = yes;
        Asked.clear();
        Log.ChartChanges = 0;
        Select({"RD"});
        ASSERT_TRUE(Chart->Actions()->Execute(Chart->acDelete()));
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Kind, TDialogKind::YesNo);
        // The description's "&" is doubled because Qt takes a single "&" in a label as a mnemonic
        // marker; "&&" shows one ampersand.
        EXPECT_EQ(Asked[0].Text, "Delete account code \"RD - R&&D costs\" - Are you sure?");
        EXPECT_EQ(Log.ChartChanges, yes ? 1 : 0);
        const std::vector<std::string> left =
            yes ? std::vector<std::string>{"SALES"} : std::vector<std::string>{"RD", "SALES"};
        EXPECT_EQ(ChartCodes(), left);
        EXPECT_EQ(Column(ccAccountCode), ChartCodes());
        EXPECT_EQ(Chart->focusWidget(), Grid());
    }
    // The grid no longer offers the deleted account.
    Chart->IdleUpdate();
    ASSERT_NE(Chart->SelectedAccount(), nullptr);
    EXPECT_EQ(Chart->SelectedAccount()->Account_Code.Str(), "SALES");
}

// The picker is asked for "sales" while only "SALES" exists, so preselection must ignore letter
// case. Return, Enter and a double-click pick an account; Escape and Cancel return false and leave
// the code as it was.
TEST_F(ChartFormTest, ThePickerPreselectsTheCodeAndClosesAsTheUserSays) {
    Start({{"SALES", "Sales"}, {"ADMIN", "Administration"}, {"PURCH", "Purchases"}});
    struct Case {
        const char* What;
        std::function<void(TChartForm&, TGrid&, TChildFormDialog&)> Act;
        bool Picked;
        const char* Code;
    } cases[] = {
        {"Enter on another account",
         [this](TChartForm&, TGrid& grid, TChildFormDialog&) {
             grid.SelectRow(RowOf("PURCH"));
             QTest::keyClick(&grid, Qt::Key_Return);
         },
         true, "PURCH"},
        {"Enter on the preselected account",
         [](TChartForm&, TGrid& grid, TChildFormDialog&) { QTest::keyClick(&grid, Qt::Key_Enter); },
         true, "SALES"},
        {"double-click",
         [this](TChartForm&, TGrid& grid, TChildFormDialog&) {
             const int row = RowOf("ADMIN");
             QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                                grid.CellRect(ccAccountName, row).center());
         },
         true, "ADMIN"},
        {"Escape",
         [this](TChartForm&, TGrid& grid, TChildFormDialog&) {
             grid.SelectRow(RowOf("PURCH"));
             QTest::keyClick(&grid, Qt::Key_Escape);
         },
         false, "sales"},
        {"Cancel",
         [this](TChartForm&, TGrid& grid, TChildFormDialog& host) {
             grid.SelectRow(RowOf("PURCH"));
             QTest::mouseClick(host.btnCancel(), Qt::LeftButton);
         },
         false, "sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Reset each case because a successful pick overwrites the code.
        std::string code = "sales";
        WhenModal<TChildFormDialog>([this, &c](TChildFormDialog& host) {
            EXPECT_EQ(host.windowTitle(), "Select an Account Code");
            EXPECT_FALSE(host.btnOK()->isVisible());
            EXPECT_TRUE(host.btnCancel()->isVisible());
            EXPECT_TRUE(Chart->SelectionMode());
            EXPECT_FALSE(Chart->pnlTitle()->isVisible());
            EXPECT_EQ(Chart->VSplitter()->Position(), 0);
            EXPECT_TRUE(Chart->VSplitter()->Fixed());
            // Preselected without regard to letter case.
            ASSERT_NE(Chart->SelectedAccount(), nullptr);
            EXPECT_EQ(Chart->SelectedAccount()->Account_Code.Str(), "SALES");
            c.Act(*Chart, *Grid(), host);
            // Closes a picker the action left open so SelectAccountCode returns and the next case
            // can run.
            if (host.isVisible()) {
                ADD_FAILURE() << "the picker stayed open";
                host.done(mrCancel);
            }
        });
        EXPECT_EQ(SelectAccountCode(*Host, code), c.Picked);
        EXPECT_EQ(code, c.Code);
        // The host is hidden by now, so visibility is checked relative to it. OK comes back,
        // Cancel goes and selection mode is off once the picker returns.
        EXPECT_TRUE(Host->btnOK()->isVisibleTo(Host.get()));
        EXPECT_FALSE(Host->btnCancel()->isVisibleTo(Host.get()));
        EXPECT_FALSE(Chart->SelectionMode());
    }
}

TEST_F(ChartFormTest, ThePickerPrefersTheExactCodeAndEnterOnAnEmptyChartDoesNotClose) {
    // Both "SALES" and "sales" exist, so an exact match must win over a case-insensitive one:
    // "Small sales" is preselected.
    Start({{"SALES", "Sales"}, {"sales", "Small sales"}});
    std::string code = "sales";
    WhenModal<TChildFormDialog>([this](TChildFormDialog& host) {
        EXPECT_EQ(Chart->SelectedAccount()->Account_Description.Str(), "Small sales");
        QTest::keyClick(Grid(), Qt::Key_Return);
        if (host.isVisible()) host.done(mrCancel);
    });
    EXPECT_TRUE(SelectAccountCode(*Host, code));
    EXPECT_EQ(code, "sales");

    // Once the chart is empty, Return and a double-click on the lone empty row must leave the
    // picker open; only Escape closes it, returning false with the code unchanged.
    for (Account_Rec* a : std::vector<Account_Rec*>(Sys().Chart.begin(), Sys().Chart.end()))
        Sys().RemoveAccount(a);
    code = "SALES";
    WhenModal<TChildFormDialog>([this](TChildFormDialog& host) {
        QTest::keyClick(Grid(), Qt::Key_Return);
        EXPECT_TRUE(host.isVisible());
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {},
                           Grid()->CellRect(ccAccountCode, 0).center());
        EXPECT_TRUE(host.isVisible());
        QTest::keyClick(Grid(), Qt::Key_Escape);
    });
    EXPECT_FALSE(SelectAccountCode(*Host, code));
    EXPECT_EQ(code, "SALES");
}

TEST_F(ChartFormTest, AnAccountAddedOrChangedInItsDialogIsListedAndSelected) {
    Start({{"SALES", "Sales"}});
    ShowScreen();
    // The add dialog checks the code is given, then that it is new (case-sensitive, so "sales"
    // passes), then that a description is given, pointing each hint at its control. Posting starts
    // checked; unchecking it must be saved.
    WhenModal<TAccountDlg>([](TAccountDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Add an Account");
        EXPECT_TRUE(dlg.cbPostingAllowed()->isChecked());
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.msgHint()->Text(), "You must enter an account code");
        EXPECT_EQ(dlg.msgHint()->Control(), dlg.eAccountCode());
        dlg.eAccountCode()->setText("SALES");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.msgHint()->Text(), "This account code already exists");
        // Another letter case is another account.
        dlg.eAccountCode()->setText("sales");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.msgHint()->Text(), "You must enter a description for the account");
        EXPECT_EQ(dlg.msgHint()->Control(), dlg.eDescription());
        dlg.eDescription()->setText("Small sales");
        dlg.cbPostingAllowed()->setChecked(false);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(Chart->Actions()->Execute(Chart->acAdd()));
    Account_Rec* added = Sys().Chart.FindByCode("sales");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->Posting_Allowed);
    EXPECT_EQ(Column(ccAccountCode), ChartCodes());
    EXPECT_EQ(Chart->SelectedAccount(), added);

    // The change dialog quotes the current code. The rename keeps the same record, so the grid
    // reorders to AAA before SALES and keeps it selected.
    WhenModal<TAccountDlg>([](TAccountDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Change Account \"sales\"");
        EXPECT_EQ(dlg.eDescription()->text(), "Small sales");
        dlg.eAccountCode()->setText("AAA");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    // Updates the actions for the new selection so Change is enabled before it is run.
    Chart->IdleUpdate();
    ASSERT_TRUE(Chart->Actions()->Execute(Chart->acEdit()));
    EXPECT_EQ(added->Account_Code.Str(), "AAA");
    EXPECT_EQ(Column(ccAccountCode), (std::vector<std::string>{"AAA", "SALES"}));
    EXPECT_EQ(Chart->SelectedAccount(), added);
}

TEST_F(ChartFormTest, AChartChangeRefreshesAShownScreenAtOnceAndAHiddenOneWhenShown) {
    // Until the screen is shown a chart change only marks a refresh as pending; ShowScreen must
    // then fill the grid.
    Start({{"SALES", "Sales"}});
    // Not shown yet: the change waits.
    Add("ADMIN", "Administration");
    EXPECT_TRUE(Chart->RefreshPending());
    ShowScreen();
    EXPECT_EQ(Column(ccAccountCode), ChartCodes());
    // Shown: at once.
    Add("PURCH", "Purchases");
    EXPECT_FALSE(Chart->RefreshPending());
    EXPECT_EQ(Column(ccAccountCode), ChartCodes());
    // A company about to close takes its accounts out of the grid.
    Sys().Broadcast({TChanged::Company, TChangeKind::Closing});
    EXPECT_EQ(Grid()->RowCount(), 1);
    EXPECT_EQ(Grid()->Object(0), nullptr);
}

TEST_F(ChartFormTest, F3ShowsASearchBarThatFindsACodeOrAName) {
    Start({{"SALES", "Sales"},
           {"ADMIN", "Administration"},
           {"PURCH", "Purchases"},
           {"PURCH2", "Purchases of stock"}});
    ShowScreen();
    EXPECT_FALSE(Chart->edSearch()->isVisibleTo(Chart));
    // F3 on the grid shows the search bar. Typing finds the first code or name containing the text
    // regardless of case (PURCH); Return moves to the next match (PURCH2). Escape hides the bar
    // and gives focus back to the grid.
    QTest::keyClick(Grid(), Qt::Key_F3);
    EXPECT_TRUE(Chart->edSearch()->isVisibleTo(Chart));
    QTest::keyClicks(Chart->edSearch(), "purch");
    EXPECT_EQ(Grid()->Row(), RowOf("PURCH"));
    QTest::keyClick(Chart->edSearch(), Qt::Key_Return);
    EXPECT_EQ(Grid()->Row(), RowOf("PURCH2"));
    Chart->edSearch()->clear();
    QTest::keyClicks(Chart->edSearch(), "admin");
    EXPECT_EQ(Grid()->Row(), RowOf("ADMIN"));
    QTest::keyClick(Chart->edSearch(), Qt::Key_Escape);
    EXPECT_FALSE(Chart->edSearch()->isVisibleTo(Chart));
    EXPECT_EQ(Chart->focusWidget(), Grid());
}

TEST_F(ChartFormTest, TheSetupMenuOffersTheChartOnlyWithTheChartAndOpensTheWholeScreen) {
    Start({{"SALES", "Sales"}}, false);
    // Rebuilds the companies menu on each call, so a change to Use_Chart shows in the next list.
    auto items = [this] {
        Main->BuildCompaniesMenu();
        return Main->pmCompanies()->actions();
    };
    EXPECT_FALSE(items().contains(Main->Action("acChart")));
    Sys().CompanyRec.Use_Chart = true;
    const QList<QAction*> withChart = items();
    const auto importChart = withChart.indexOf(Main->Action("acImportChart"));
    ASSERT_GE(importChart, 0);
    ASSERT_LT(importChart + 1, withChart.size());
    // The chart command sits right after the chart import command.
    EXPECT_EQ(withChart[importChart + 1], Main->Action("acChart"));
    EXPECT_EQ(Main->Action("acChart")->text(), "Chart of Accounts...");
    EXPECT_TRUE(Main->Action("acChart")->isEnabled());

    // After the picker the screen is whole again.
    std::string code;
    // A picker is run and cancelled first, so the screen opened next must have dropped selection
    // mode: title shown, splitter movable again and OK visible.
    WhenModal<TChildFormDialog>([](TChildFormDialog& host) { host.done(mrCancel); });
    SelectAccountCode(*Host, code);
    WhenModal<TChildFormDialog>([this](TChildFormDialog& host) {
        EXPECT_EQ(host.windowTitle(), "Chart of Accounts");
        EXPECT_FALSE(Chart->SelectionMode());
        EXPECT_TRUE(Chart->pnlTitle()->isVisible());
        EXPECT_GT(Chart->VSplitter()->Position(), 0);
        EXPECT_FALSE(Chart->VSplitter()->Fixed());
        EXPECT_TRUE(host.btnOK()->isVisible());
        EXPECT_EQ(Column(ccAccountCode), std::vector<std::string>{"SALES"});
        host.done(mrOk);
    });
    Main->Action("acChart")->trigger();
}
