/*
 * Tests the main window end to end, with every screen class replaced by a logging screen and every
 * message box caught by a hook. Each fixture test makes companies in a TDataFolder, then Start
 * builds the main, settings and child-host windows, registers the latter two globally and
 * refreshes the actions. Tests then drive actions, menus, queued requests and modal dialogs and
 * read back what the logging screens, the hook and the company got. The dialog hook records each
 * request in Shown and answers with Answer, so confirmations never block. Stop must undo Start
 * before the folder goes, since the windows hold the open company.
 */
#include "app/ActionList.h"
#include "app/AppLook.h"
#include "app/ChildFormDlg.h"
#include "app/MainCommands.h"
#include "app/MsgAsHint.h"
#include "app/PageControl.h"
#include "app/ScreenRegistry.h"
#include "app/YesNoDlg.h"
#include "app/cfClass.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/IniSettings.h"
#include "model/CompanyFile.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "support/CopiedCompany.h"
#include "support/DataFolder.h"
#include "support/ScreenRequestText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A working screen that logs what reaches it.
class TLoggingScreen : public TRzChildForm {
public:
    explicit TLoggingScreen(QWidget* parent) : TRzChildForm(parent) {}
    // Reports the test-set flag, so a test can make the main window believe an entry screen holds
    // input it must not lose.
    bool HasUnsavedChanges() override { return Unsaved; }
    // Keeps every broadcast in arrival order, so a test can check which change came first, as the
    // company-change test does with Closing before Opened.
    void ReceiveBroadcast(const TChange& change) override { Broadcasts.push_back(change); }
    // Logs the request, then hands it on to the base class so the normal showing and focusing
    // still happen.
    void HandleRequest(const TScreenRequest& request) override {
        Messages.push_back(request);
        TRzChildForm::HandleRequest(request);
    }
    // Set by tests only; false by default, so a screen never blocks leaving unless a test asks.
    bool Unsaved = false;
    // Tests clear this before the step they check, because start-up itself broadcasts.
    std::vector<TChange> Broadcasts;
    // Cleared before each posted request so that exactly one entry means exactly one request
    // arrived.
    std::vector<TScreenRequest> Messages;
};

// Names that SetUp registers the logging screen under, so whatever screen the main window asks for
// is one that logs. Tests that need a screen to be absent unregister all of them and register a
// subset.
const char* const ScreenNames[] = {"SupplierForm",       "InvoiceListForm",  "InvoiceEnterForm",
                                   "PaymentListForm",    "PaymentEntryForm", "CreditNoteListForm",
                                   "CreditNoteEnterForm"};

// Runs act on the next visible modal window.
void WhenModal(std::function<void(QWidget*)> act) {
    // Polls instead of waiting on a signal, because the action that opens a modal window runs it
    // in its own event loop and does not return until it closes. The timer has no parent and frees
    // itself with deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Keeps polling until some modal window is visible; no time limit here, so callers bound
        // the wait with QTRY macros.
        if (!modal || !modal->isVisible()) return;
        // Stopped before act runs: act may click a button that starts another nested loop, and the
        // timer must not fire into it again.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// Creates a company the way the program does, with its details saved.
std::string MakeCompany(TDataFolder& folder, const std::string& name, bool setUp = true) {
    // NewCompany also makes the new company the open one, so the last company made is the one
    // Start opens unless Last_Company says otherwise.
    TCreditorsSystem& system = folder.Company();
    folder.Session().NewCompany(name);
    // Passing false leaves the details unfinished, which makes Start bring up the details dialog.
    system.CompanyRec.Setup_Completed = setUp;
    // Gives the company an accountant name, which validation rejects when blank, so later stores
    // of these details validate.
    system.CompanyRec.Practice_Name = "Practice";
    system.SaveCompany();
    // The GUID is what tests use to name the company for Last_Company and to compare which one is
    // open.
    return system.CompanyGUID();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own data folder, so companies from one test never show in another.
        Folder = std::make_unique<TDataFolder>();
        // A user of our own: with no user name every company would count as the current one.
        Folder->SetUser("tester", "testbox");
        // Clears what other test files may have registered, so that after this only the logging
        // screens exist and no main commands are set.
        UnregisterScreenClasses();
        ClearScreenRegistry();
        ClearMainCommands();
        for (const char* name : ScreenNames)
            RegisterScreenClass<TLoggingScreen>(name);
        // Replaces real message boxes: each request is recorded and answered with Answer, so a
        // test can read the caption, text and kind and choose the branch taken.
        SetDialogHook([this](const TDialogRequest& r) {
            Shown.push_back(r);
            return Answer;
        });
    }
    void TearDown() override {
        // Windows go first, while the company they hold is still open; the folder is freed last.
        Stop();
        SetDialogHook({});
        ClearScreenRegistry();
        UnregisterScreenClasses();
        ClearMainCommands();
        Folder.reset();
    }
    // Closes the windows as the end of a run does; they hold the company, so before it goes.
    void Stop() {
        // The global pointers are cleared before the forms they point to are destroyed.
        SetSettingsForm(nullptr);
        SetChildFormDialog(nullptr);
        // Host and Settings go before Main, the window they were built with.
        Host.reset();
        Settings.reset();
        Main.reset();
    }
    // The windows of the program, as start-up creates them; shown when asked.
    void Start(bool show = true) {
        // Main is made first because the settings form and the child host both take it.
        Main = std::make_unique<TMainForm>(Folder->Session());
        Settings = std::make_unique<TSettingsForm>(Folder->Session(), Main.get());
        SetSettingsForm(Settings.get());
        Host = std::make_unique<TChildFormDialog>(Main.get());
        SetChildFormDialog(Host.get());
        // Brings enabled states and tooltips in line with the screens and commands registered so
        // far, before any test reads them.
        Main->UpdateActions();
        // A hidden start is enough for tests that only inspect actions, menus or forms; the ASSERT
        // ends only Start, not the test, when exposure times out.
        if (show) {
            Main->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
        }
    }
    TLoggingScreen* Screen(const char* name) {
        // The cast holds only because every registered class is the logging screen; a name never
        // registered gives null.
        return static_cast<TLoggingScreen*>(FindScreen(name));
    }
    QString ShownScreen() const {
        TTabSheet* page = Main->pcMain()->ActivePage();
        // Empty when no page is active, as after ShowScreen("").
        return page ? page->ScreenClass() : QString();
    }
    // Lets queued requests run; a modal window opened meanwhile must be handled by WhenModal.
    static void Settle() { QTest::qWait(30); }
    QAction* ChangeCompanyItem(const QString& text) {
        // The menu is rebuilt first so the ticks and enabled states reflect the company open now,
        // not the one open when it was last built.
        Main->BuildCompaniesMenu();
        // Matches the action text, in which an ampersand is doubled: "Smith & Sons" is found as
        // "Smith && Sons".
        for (QAction* a : Main->ChangeCompanyMenu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    std::unique_ptr<TDataFolder> Folder;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TSettingsForm> Settings;
    std::unique_ptr<TChildFormDialog> Host;
    // Filled by the dialog hook, oldest first; tests clear it before the step they count.
    std::vector<TDialogRequest> Shown;
    // The answer to every hooked dialog; mrCancel makes a confirmation refuse.
    int Answer = mrOk;
};

// At the first start the details can be left for later: cancelling keeps the first company
// (not set up), the window can be closed, and the next start asks again.
TEST_F(MainWindowTest, FirstRunCanBeLeftAndAsksAgainAtTheNextStart) {
    int dialogs = 0;
    QString caption;
    bool nameFocusedAndSelected = false;
    // Set up before Start, because with no company yet the first start makes one and brings up its
    // details dialog on its own.
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TSettingsForm*>(w);
        ASSERT_NE(form, nullptr);
        ++dialogs;
        caption = form->windowTitle();
        // The new company's placeholder name must be focused and fully selected, so typing
        // replaces it at once.
        nameFocusedAndSelected =
            form->focusWidget() == form->edtCompanyName() &&
            form->edtCompanyName()->selectedText() == "Your company name goes here";
        form->btnCancel()->click();
    });
    Start();
    // Waits up to three seconds for the dialog to come and be cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, 3000);
    QTRY_VERIFY(!Settings->isVisible());
    // A further pause so that a second opening within this run would be counted.
    QTest::qWait(200);
    // Two here would mean cancelling makes the dialog come back at once.
    EXPECT_EQ(dialogs, 1) << "the dialog is not forced on the user again in this run";
    EXPECT_EQ(caption, QString("Company Details for Your company name goes here"));
    EXPECT_TRUE(nameFocusedAndSelected);
    TCreditorsSystem& system = Folder->Company();
    ASSERT_EQ(Folder->Companies().Count(), 1);
    ASSERT_TRUE(system.HasOpenCompany());
    EXPECT_FALSE(system.CompanyRec.Setup_Completed);
    // Kept to prove the next start reopens this same company instead of making another.
    const std::string guid = system.CompanyGUID();

    // Closing the window quits.
    EXPECT_TRUE(Main->close());
    EXPECT_FALSE(Main->isVisible());
    // Saved before the windows go, as the end of a run does.
    system.SaveCompany(); // as the end of the run does
    Stop();
    ClearScreenRegistry(); // the screens went with the window
    // Restart stands for a new run reading the same data folder.
    Folder->Restart();

    // The next start opens the same company and asks for its details; saved, they stay.
    int again = 0;
    // The company is still not set up, so the next start asks again; this time the details are
    // filled and OK is clicked.
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TSettingsForm*>(w);
        ASSERT_NE(form, nullptr);
        ++again;
        form->edtCompanyName()->setText("Acme Ltd");
        form->edtPracticeName()->setText("Smith & Co");
        form->btnOK()->click();
    });
    Start();
    QTRY_COMPARE_WITH_TIMEOUT(again, 1, 3000);
    QTRY_VERIFY(!Settings->isVisible());
    Settle();
    EXPECT_EQ(Folder->Company().CompanyGUID(), guid);
    EXPECT_TRUE(Folder->Company().CompanyRec.Setup_Completed);
    ASSERT_EQ(Folder->Companies().Count(), 1);
    // The name typed in the dialog is the name the company list now holds.
    EXPECT_EQ(Folder->Companies().Item(0)->Name, "Acme Ltd");
    EXPECT_EQ(ShownScreen(), QString("SupplierForm"));

    // What was saved is what a fresh list reads back.
    Stop();
    ClearScreenRegistry();
    Folder->Restart();
    // RebuildList reads the list again from disk, so this checks what was written, not what is
    // held in memory.
    Folder->Companies().RebuildList();
    ASSERT_EQ(Folder->Companies().Count(), 1);
    EXPECT_EQ(Folder->Companies().Item(0)->Name, "Acme Ltd");
}

TEST_F(MainWindowTest, DetailsAreValidatedInOrderOnTheRightTab) {
    // A second company gives a name that the duplicate check must reject.
    MakeCompany(*Folder, "Other Company");
    MakeCompany(*Folder, "Mine");
    Start(false);
    struct Case {
        std::function<void(TSettingsForm*)> Edit;
        int Tab;
        // Empty means the case must pass validation.
        QString Message; // empty: valid
    } cases[] = {
        {[](TSettingsForm* f) { f->edtCompanyName()->setText("   "); }, 0,
         "You must enter a company name"},
        {[](TSettingsForm* f) { f->edtCompanyName()->setText("Other Company"); }, 0,
         "This company already exists, please enter a different company name"},
        {[](TSettingsForm* f) { f->edtEMail()->setText("me@@example.com"); }, 0,
         QString::fromUtf16(u"Please enter a valid email address \u2013 it must contain an '@'")},
        {[](TSettingsForm* f) { f->edtPracticeName()->setText(" "); }, 1,
         "You must enter an accountant name"},
        {[](TSettingsForm* f) { f->edtPracticeEMail()->setText("a@b@example.com"); }, 1,
         QString::fromUtf16(u"Please enter a valid email address \u2013 it must contain an '@'")},
        {[](TSettingsForm* f) { f->edtPracticeWebsite()->setText("www"); }, 1,
         "Please enter a valid web address with at least one \".\""},
        {[](TSettingsForm* f) { f->edtCompanyName()->setText("Mine"); }, 0, ""},
    };
    // Cases are checked one at a time from freshly loaded details, so each case breaks only its
    // own field.
    for (const Case& c : cases) {
        Settings->LoadFromCompany();
        // Without this the accountant name could fail first and hide the error a case is about.
        Settings->edtPracticeName()->setText("Practice");
        // Starts on the other tab, so a passing check on the tab index shows Validate switched to
        // the tab of the bad field.
        Settings->pcSettings()->setCurrentIndex(c.Tab == 0 ? 1 : 0);
        Settings->show();
        c.Edit(Settings.get());
        bool ok = Settings->Validate();
        EXPECT_EQ(ok, c.Message.isEmpty()) << c.Message.toStdString();
        if (!ok) {
            // The first failing rule's text is shown in the hint; the rules are checked in the
            // order of the cases.
            EXPECT_EQ(Settings->msgHint()->Text(), c.Message);
            EXPECT_EQ(Settings->pcSettings()->currentIndex(), c.Tab) << c.Message.toStdString();
        }
        // Hidden between cases so the next case's message is read fresh.
        Settings->msgHint()->Hide();
        Settings->hide();
    }
}

// The company's country is chosen in its details. A company never saved starts with the
// setting when the settings file names one, else with the locale's territory; what is saved is
// what the company keeps, and decides the currency sign and the tax's name.
TEST_F(MainWindowTest, CountryIsChosenInTheDetails) {
    // Not set up, so its country is still to be chosen and the rule for a new company applies.
    MakeCompany(*Folder, "Mine", false);
    Start(false);
    TCreditorsSystem& system = Folder->Company();
    const struct {
        bool Stored;
        int Setting;
        const char* Locale;
        const char* Shown;
    } cases[] = {
        {false, 0, "en_GB", "United Kingdom"}, {false, 0, "en_AU", "Australia"},
        {false, 0, "de_DE", "New Zealand"},    {true, 1, "en_GB", "Australia"},
        {true, 0, "en_GB", "New Zealand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        Folder->Session().Settings().CountryStored = c.Stored;
        Folder->Session().Settings().Country = c.Setting;
        Settings->SetLocaleName(c.Locale);
        Settings->LoadFromCompany();
        EXPECT_EQ(Settings->cbCountry()->currentText(), QString(c.Shown));
        // While the company is new, no note on changing the country is shown.
        EXPECT_FALSE(Settings->lblCountryNote()->isVisibleTo(Settings.get()));
    }
    Folder->Session().Settings().CountryStored = false;
    Settings->SetLocaleName("en_GB");
    Settings->LoadFromCompany();
    Settings->edtPracticeName()->setText("Practice");
    ASSERT_TRUE(Settings->Validate());
    // The store writes the chosen country into the company record, which then drives the tax name
    // and the money text.
    Settings->StoreToCompany();
    EXPECT_EQ(system.CompanyRec.Country, ctUnitedKingdom);
    EXPECT_EQ(system.TaxName(), "VAT");
    EXPECT_EQ(system.MoneyToText(moShowSign, 150), "\xA3 1.50");

    // Once set up, the company's own country shows, whatever the locale, with a word on what
    // a change does; a change is saved like any other detail.
    Settings->SetLocaleName("en_NZ");
    Settings->LoadFromCompany();
    EXPECT_EQ(Settings->cbCountry()->currentText(), QString("United Kingdom"));
    EXPECT_TRUE(Settings->lblCountryNote()->isVisibleTo(Settings.get()));
    EXPECT_TRUE(Settings->lblCountryNote()->text().contains("shown and named"));
    Settings->cbCountry()->setCurrentIndex(Settings->cbCountry()->findText("Australia"));
    ASSERT_TRUE(Settings->Validate());
    Settings->StoreToCompany();
    EXPECT_EQ(system.CompanyRec.Country, ctAustralia);
    EXPECT_EQ(system.TaxName(), "GST");
    EXPECT_EQ(system.MoneyToText(moShowSign, 150), "$1.50");
    // Choosing a country in the details leaves the settings file's country untouched.
    EXPECT_FALSE(Folder->Session().Settings().CountryStored) << "the setting is not written";
}

TEST_F(MainWindowTest, WebsiteIsNormalisedAndTheAccountantSupplierKeptSingle) {
    MakeCompany(*Folder, "Mine");
    Start(false);
    TCreditorsSystem& system = Folder->Company();
    // Two stores with different names and the same website, both with the accountant-as-supplier
    // box ticked.
    for (const char* name : {"Smith & Co", "Smith & Partners"}) {
        Settings->LoadFromCompany();
        Settings->edtPracticeName()->setText(name);
        Settings->edtPracticeWebsite()->setText("https://www.smith.example\\tax");
        Settings->chkSupplierFromPractice()->setChecked(true);
        ASSERT_TRUE(Settings->Validate());
        // Validate rewrites the field itself: the scheme is dropped and the backslash becomes a
        // slash.
        EXPECT_EQ(Settings->edtPracticeWebsite()->text(), QString("www.smith.example/tax"));
        Settings->StoreToCompany();
    }
    // The second store updates the accountant supplier that the first made, found by its code
    // ACCTNT, rather than adding another.
    EXPECT_EQ(system.Suppliers.Count(), 1);
    tSupplier* accountant = system.Suppliers.FindByCode("ACCTNT");
    ASSERT_NE(accountant, nullptr);
    EXPECT_EQ(accountant->Rec.Name.Str(), "Smith & Partners");
    EXPECT_EQ(accountant->Rec.Website.Str(), "www.smith.example/tax");
    // A positive record number shows the supplier was added to the company's records, not just
    // built.
    EXPECT_GT(accountant->Rec.LRN, 0);
    EXPECT_EQ(system.CompanyRec.Practice_Website.Str(), "www.smith.example/tax");
    EXPECT_TRUE(system.CompanyRec.Setup_Completed);
}

TEST_F(MainWindowTest, ChangeCompanyMenuTicksAndGreysTheOpenCompany) {
    MakeCompany(*Folder, "zeta");
    MakeCompany(*Folder, "Smith & Sons");
    std::string alpha = MakeCompany(*Folder, "alpha");
    // After a restart the open company comes from Last_Company, so alpha is opened though it was
    // not the last made.
    Folder->Restart();
    Folder->Session().Settings().Last_Company = alpha;
    Start(false);
    Main->BuildCompaniesMenu();
    QList<QAction*> items = Main->ChangeCompanyMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    // The menu is sorted without regard to case: "alpha" before "Smith && Sons" before "zeta".
    EXPECT_EQ(items[0]->text(), QString("alpha"));
    EXPECT_EQ(items[1]->text(), QString("Smith && Sons"));
    EXPECT_EQ(items[2]->text(), QString("zeta"));
    EXPECT_TRUE(items[0]->isChecked());
    // The open company is ticked and greyed, so it cannot be chosen again.
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_TRUE(items[1]->isEnabled());

    // Choosing another company opens it; the broadcasts say so before and after.
    auto* suppliers = Screen("SupplierForm");
    suppliers->Broadcasts.clear();
    items[2]->trigger();
    EXPECT_EQ(Folder->Company().CompanyRec.Company_Name.Str(), "zeta");
    ASSERT_GE(suppliers->Broadcasts.size(), 2u);
    // Screens are told the company is closing before anything else, and later that one is open.
    EXPECT_EQ(suppliers->Broadcasts.front(), (TChange{TChanged::Company, TChangeKind::Closing}));
    EXPECT_NE(std::find(suppliers->Broadcasts.begin(), suppliers->Broadcasts.end(),
                        TChange{TChanged::Company, TChangeKind::Opened}),
              suppliers->Broadcasts.end());
    // Rebuilt after the change, the tick moves to the new company.
    EXPECT_TRUE(ChangeCompanyItem("zeta")->isChecked());
    EXPECT_FALSE(ChangeCompanyItem("alpha")->isChecked());
}

// The window's caption names the open company, and follows a change of company.
TEST_F(MainWindowTest, CaptionNamesTheOpenCompany) {
    MakeCompany(*Folder, "Smith & Sons");
    std::string alpha = MakeCompany(*Folder, "alpha");
    Folder->Restart();
    Folder->Session().Settings().Last_Company = alpha;
    Start();
    const QString product = QString::fromStdString(Folder->Session().Dirs().GetProductFullName());
    // The caption is the company name, a dash and the product's full name.
    EXPECT_EQ(Main->windowTitle(), "alpha - " + product);
    // The menu text doubles the ampersand, but the caption shows the name as stored.
    ChangeCompanyItem("Smith && Sons")->trigger();
    EXPECT_EQ(Main->windowTitle(), "Smith & Sons - " + product);
}

TEST_F(MainWindowTest, SetupMenuOffersImportChartOnlyWithTheChart) {
    MakeCompany(*Folder, "Mine");
    Start(false);
    // The Setup menu is built on demand, so it is rebuilt at each check to see the current flag.
    auto hasImportChart = [this] {
        Main->BuildCompaniesMenu();
        return Main->pmCompanies()->actions().contains(Main->Action("acImportChart"));
    };
    EXPECT_FALSE(hasImportChart());
    Folder->Company().CompanyRec.Use_Chart = true;
    EXPECT_TRUE(hasImportChart());
    Main->BuildCompaniesMenu();
    // Importing suppliers is offered whether or not the chart is used.
    EXPECT_TRUE(Main->pmCompanies()->actions().contains(Main->Action("acImportSupplier")));
}

TEST_F(MainWindowTest, ActionsWithoutTheirScreenOrCommandAreDisabled) {
    // Only the supplier screen is left and no main commands are set, so every action needing
    // another screen or a command must be greyed.
    UnregisterScreenClasses();
    RegisterScreenClass<TLoggingScreen>("SupplierForm");
    MakeCompany(*Folder, "Mine");
    Start(false);
    EXPECT_TRUE(Main->Action("acSuppliers")->isEnabled());
    EXPECT_FALSE(Main->Action("acInvoices")->isEnabled());
    EXPECT_FALSE(Main->Action("acPaymentMethods")->isEnabled());
    EXPECT_FALSE(Main->Action("acRptSupplierList")->isEnabled());
    EXPECT_FALSE(Main->Action("acBackup")->isEnabled());

    int reports = 0;
    // Setting the command and rebuilding the menu is enough to enable the report; triggering runs
    // the command once.
    SetMainCommand("acRptSupplierList", [&](TCompanySession&) { ++reports; });
    Main->BuildReportsMenu();
    QAction* report = Main->Action("acRptSupplierList");
    EXPECT_TRUE(report->isEnabled());
    report->trigger();
    EXPECT_EQ(reports, 1);
    // A disabled action does nothing when fired.
    Main->Action("acInvoices")->trigger();
    EXPECT_NE(ShownScreen(), QString("InvoiceListForm"));
}

// A greyed action the user may wonder about says why it is greyed; once it works, it says
// nothing of the kind.
TEST_F(MainWindowTest, DisabledActionsSayWhy) {
    UnregisterScreenClasses();
    RegisterScreenClass<TLoggingScreen>("SupplierForm");
    MakeCompany(*Folder, "Mine");
    Start(false);
    const char* const disabled[] = {
        "acInvoices",        "acPaymentList", "acCreditNotes", "acPaymentMethods",
        "acRptSupplierList", "acBackup",      "acHelp"};
    for (const char* name : disabled) {
        SCOPED_TRACE(name);
        QAction* action = Main->Action(name);
        ASSERT_NE(action, nullptr);
        ASSERT_FALSE(action->isEnabled());
        // Each greyed action's tooltip is its reason from DisabledReason, never empty.
        EXPECT_EQ(action->toolTip(), DisabledReason(name));
        EXPECT_FALSE(action->toolTip().isEmpty());
    }
    EXPECT_EQ(Main->Action("acSuppliers")->toolTip(), QString("Suppliers"));
    SetMainCommand("acRptSupplierList", [](TCompanySession&) {});
    Main->UpdateActions();
    // After the command is set and actions updated, the tooltip goes back to the plain caption.
    EXPECT_EQ(Main->Action("acRptSupplierList")->toolTip(), QString("Supplier List"));
    // Menus show the reasons of their greyed items.
    for (QMenu* menu : {Main->pmReports(), Main->pmCompanies(), Main->pmHelp()})
        EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
}

// The toolbar shows icons from the desktop's icon theme beside the captions, and the menu
// buttons carry no drop-down glyph.
TEST_F(MainWindowTest, ToolbarHasThemeIconsAndPlainMenuButtons) {
    // Installed before the window is built, so the actions pick up the theme's icons.
    InstallIconTheme();
    MakeCompany(*Folder, "Mine");
    Start();
    EXPECT_EQ(Main->tbMenu()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (const char* name : {"acSuppliers", "acInvoices", "acPaymentList", "acCreditNotes"})
        EXPECT_FALSE(Main->Action(name)->icon().isNull()) << name;
    for (QToolButton* button : {Main->ReportsButton(), Main->SetupButton(), Main->HelpButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // A dynamic property on the button tells it not to draw the drop-down glyph.
        EXPECT_TRUE(button->property("NoMenuIndicator").toBool());
    }
}

// A menu button is not left looking pressed once its menu has closed.
TEST_F(MainWindowTest, MenuButtonIsReleasedWhenItsMenuCloses) {
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    QToolButton* setup = Main->SetupButton();
    bool shown = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Closes the Setup menu as soon as it is visible, so the click below returns.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (!Main->pmCompanies()->isVisible()) return;
        shown = true;
        timer->stop();
        timer->deleteLater();
        Main->pmCompanies()->close();
    });
    timer->start();
    QTest::mouseClick(setup, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown, 2000);
    Settle();
    // Once the menu is closed the button must be neither down nor marked as under the mouse.
    EXPECT_FALSE(setup->isDown());
    EXPECT_FALSE(setup->testAttribute(Qt::WA_UnderMouse));
}

TEST_F(MainWindowTest, ReportsMenuHasTheReportsInOrder) {
    MakeCompany(*Folder, "Mine");
    Start(false);
    Main->BuildReportsMenu();
    QStringList texts;
    // Separators are written as "-" so the expected list shows the groups.
    for (QAction* a : Main->pmReports()->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    // Each item has a letter of its own.
    QStringList expected{"&Supplier List",
                         "Summarised &Aging Report",
                         "&Detailed Aging Report",
                         "-",
                         "&Unpaid Invoices",
                         "Invoices Due in &X Days",
                         "&Paid Invoices",
                         "-",
                         "Summarised Payments &List",
                         "Detailed Pa&yments List",
                         "-",
                         "Available &Credit Notes List",
                         "-",
                         "&Transaction List"};
    EXPECT_EQ(texts, expected);
    Main->BuildHelpMenu();
    texts.clear();
    for (QAction* a : Main->pmHelp()->actions())
        texts << a->text();
    // The Help menu holds three items; only the first has a letter.
    EXPECT_EQ(texts, (QStringList{"&Help", "About", "Check for updates..."}));
}

TEST_F(MainWindowTest, ViewBoxSetsTheCutoffOnceAndRemembersIt) {
    MakeCompany(*Folder, "Mine");
    // The stored cutoff 3 is shown as "All Data" when the window starts.
    Folder->Session().Settings().Cutoff_Period = 3;
    Start(false);
    EXPECT_EQ(Main->cbCutoff()->currentText(), QString("All Data"));
    EXPECT_EQ(Folder->Company().CutoffPeriod(), cpAllData);
    auto* suppliers = Screen("SupplierForm");
    suppliers->Broadcasts.clear();
    // The same choice is made twice.
    for (int i = 0; i < 2; ++i) {
        Main->cbCutoff()->setCurrentIndex(1);
        emit Main->cbCutoff()->activated(1);
    }
    // Only the first choice is a change, so screens hear of it once.
    EXPECT_EQ(std::count(suppliers->Broadcasts.begin(), suppliers->Broadcasts.end(),
                         TChange{TChanged::Period, TChangeKind::Changed}),
              1);
    EXPECT_EQ(Folder->Company().CutoffPeriod(), cpSixMonths);
    // The choice is also written to the settings as the box's index, 1.
    EXPECT_EQ(Folder->Session().Settings().Cutoff_Period, 1);
}

TEST_F(MainWindowTest, UnsavedEntryBlocksLeavingAndChangingCompany) {
    std::string other = MakeCompany(*Folder, "Other");
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    // Screens already exist after Start, so the entry screen can be marked before it is ever
    // shown.
    auto* entry = Screen("InvoiceEnterForm");
    entry->Unsaved = true;
    // With input unsaved, asking for the invoice list brings the entry screen forward instead.
    Main->Action("acInvoices")->trigger();
    EXPECT_EQ(ShownScreen(), QString("InvoiceEnterForm"));

    Main->ShowScreen("SupplierForm");
    Shown.clear();
    QAction* item = ChangeCompanyItem("Other");
    ASSERT_NE(item, nullptr);
    // Changing company is refused while the entry is unsaved: the company stays, the entry screen
    // is brought back, and one information message says why.
    item->trigger();
    EXPECT_EQ(Folder->Company().CompanyRec.Company_Name.Str(), "Mine");
    EXPECT_EQ(ShownScreen(), QString("InvoiceEnterForm"));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, QString("Abandon Changes"));
    EXPECT_EQ(Shown[0].Text,
              QString("Changes have not been saved.\r\n\r\nSave or cancel the invoice first."));
    EXPECT_EQ(Shown[0].Kind, TDialogKind::Information);

    // Closing the window is refused for the same reason.
    EXPECT_FALSE(Main->close());
    EXPECT_TRUE(Main->isVisible());
    entry->Unsaved = false;
    // Once nothing is unsaved, the list is shown and the window closes.
    Main->Action("acInvoices")->trigger();
    EXPECT_EQ(ShownScreen(), QString("InvoiceListForm"));
    EXPECT_TRUE(Main->close());
}

TEST_F(MainWindowTest, PaymentsButtonStartsANewPaymentWhileThereIsNoPaymentList) {
    // No payment list screen is registered, so the payments button must fall back to the entry
    // screen.
    UnregisterScreenClasses();
    for (const char* name : {"SupplierForm", "PaymentEntryForm"})
        RegisterScreenClass<TLoggingScreen>(name);
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    auto* entry = Screen("PaymentEntryForm");
    ASSERT_NE(entry, nullptr);
    entry->Messages.clear();
    Main->Action("acPaymentList")->trigger();
    Settle();
    EXPECT_EQ(ShownScreen(), QString("PaymentEntryForm"));
    // One request only: a new payment started from the supplier screen, with no record.
    ASSERT_EQ(entry->Messages.size(), 1u);
    EXPECT_EQ(entry->Messages[0].Action, TScreenAction::EnterPayment);
    EXPECT_EQ(entry->Messages[0].Mode, TEntryMode::New);
    // Closed, it goes back to the supplier screen.
    EXPECT_EQ(entry->Messages[0].Origin, TEntryOrigin::SupplierScreen);
    EXPECT_EQ(entry->Messages[0].RecordKind, TRecordKind::None);

    // Input not yet saved is shown as it stands.
    entry->Unsaved = true;
    Main->ShowScreen("SupplierForm");
    Settle();
    entry->Messages.clear();
    Main->Action("acPaymentList")->trigger();
    Settle();
    EXPECT_EQ(ShownScreen(), QString("PaymentEntryForm"));
    ASSERT_EQ(entry->Messages.size(), 1u);
    // Only a focus request reaches it, so the input is not replaced by a new payment.
    EXPECT_EQ(entry->Messages[0].Action, TScreenAction::SelectFirstControl);
}

TEST_F(MainWindowTest, RequestsShowScreensAndPassTheirParameters) {
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    EXPECT_EQ(ShownScreen(), QString("SupplierForm"));
    // A record of the company goes with each, by its number.
    auto supplier = std::make_unique<tSupplier>();
    supplier->Rec.Code.Assign("ACME");
    supplier->Rec.Name.Assign("Acme & Co");
    // Added after start; its record number is what travels in each request.
    const LRN acme = Folder->Company().AddSupplier(std::move(supplier))->Rec.LRN;
    struct Case {
        TScreenAction Asked;
        const char* Screen;
        bool PassedOn;
    } cases[] = {
        {TScreenAction::ShowInvoices, "InvoiceListForm", false},
        {TScreenAction::ShowPayments, "PaymentListForm", false},
        {TScreenAction::ShowCreditNotes, "CreditNoteListForm", false},
        {TScreenAction::EnterInvoice, "InvoiceEnterForm", true},
        {TScreenAction::EnterCreditNote, "CreditNoteEnterForm", true},
        {TScreenAction::EnterPayment, "PaymentEntryForm", true},
        {TScreenAction::ShowSuppliers, "SupplierForm", false},
    };
    for (const Case& c : cases) {
        auto* screen = Screen(c.Screen);
        screen->Messages.clear();
        // Each request carries every field, so a request passed on can be compared whole.
        const TScreenRequest request{c.Asked, TEntryMode::Edit, TEntryOrigin::PaymentEntry,
                                     TRecordKind::Supplier, acme};
        Main->PostRequest(request);
        EXPECT_NE(ShownScreen(), QString(c.Screen)); // queued, not yet handled
        Settle();
        EXPECT_EQ(ShownScreen(), QString(c.Screen));
        ASSERT_EQ(screen->Messages.size(), 1u) << c.Screen;
        const TScreenRequest& got = screen->Messages[0];
        // Entry screens get the request as posted; list screens only get a request to focus their
        // first control.
        if (c.PassedOn)
            EXPECT_EQ(got, request);
        else
            EXPECT_EQ(got, TScreenRequest{TScreenAction::SelectFirstControl});
    }
    // An empty name shows no screen, so the supplier screen reports it is not shown.
    Main->ShowScreen("");
    EXPECT_FALSE(Screen("SupplierForm")->IsScreenShown());
}

// A request names its record by number, and is handled after the current event: a record
// deleted in between is not shown, and nothing is passed on.
TEST_F(MainWindowTest, ARequestForARecordDeletedBeforeTheQueueRunsIsDropped) {
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    TCreditorsSystem& system = Folder->Company();
    auto supplier = std::make_unique<tSupplier>();
    supplier->Rec.Code.Assign("ACME");
    supplier->Rec.Name.Assign("Acme & Co");
    tSupplier* acme = system.AddSupplier(std::move(supplier));
    auto addInvoice = [&](const char* reference) {
        auto invoice = std::make_unique<TInvoice>();
        invoice->Rec.Supplier_LRN = acme->Rec.LRN;
        invoice->Rec.Invoice_Date = system.SessionDate();
        invoice->Rec.Amount = 5000;
        invoice->Rec.Reference.Assign(reference);
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Description = "Goods";
        line->Rec.Amount = 5000;
        invoice->Lines.Add(line.release());
        // Each invoice has one line for its whole amount, so it is a complete transaction.
        return system.AddInvoice(std::move(invoice));
    };
    TInvoice* gone = addInvoice("INV-1");
    TInvoice* kept = addInvoice("INV-2");
    ASSERT_EQ(ShownScreen(), QString("SupplierForm"));
    auto* entry = Screen("InvoiceEnterForm");
    entry->Messages.clear();

    // Queued only; the delete below runs before the queue does.
    Main->PostRequest(MakeScreenRequest(TScreenAction::EnterInvoice, TEntryMode::Edit,
                                        TEntryOrigin::SupplierScreen, gone));
    ASSERT_TRUE(system.DeleteTransaction(gone, ConfirmWith(Folder->Dialogs)));
    Settle();
    EXPECT_EQ(ShownScreen(), QString("SupplierForm"));
    // The queue finds the record gone: the screen does not change and the entry screen hears
    // nothing.
    EXPECT_TRUE(entry->Messages.empty());

    // One still there is shown.
    const TScreenRequest edit = MakeScreenRequest(TScreenAction::EnterInvoice, TEntryMode::Edit,
                                                  TEntryOrigin::SupplierScreen, kept);
    Main->PostRequest(edit);
    Settle();
    EXPECT_EQ(ShownScreen(), QString("InvoiceEnterForm"));
    ASSERT_EQ(entry->Messages.size(), 1u);
    // A record still there is shown and its request reaches the screen unchanged.
    EXPECT_EQ(entry->Messages[0], edit);
    EXPECT_TRUE(Main->close());
}

TEST_F(MainWindowTest, BusySectionsNestAndAnUnbalancedEndFails) {
    MakeCompany(*Folder, "Mine");
    Start(false);
    // Each call raises the lock count and the pages stay disabled until the count is back to zero.
    Main->Changing();
    Main->Changing();
    EXPECT_EQ(Main->LockCount(), 2);
    EXPECT_FALSE(Main->pcMain()->isEnabled());
    Main->Changed();
    EXPECT_FALSE(Main->pcMain()->isEnabled());
    Main->Changed();
    EXPECT_TRUE(Main->pcMain()->isEnabled());
    // A Changed with the count already at zero throws, and the message names the check and the
    // count.
    try {
        Main->Changed();
        ADD_FAILURE() << "no error";
    } catch (const EmtCheckFailed& e) {
        EXPECT_EQ(std::string(e.what()),
                  "TMainForm.Changed : LockCount (0) failed test : Must be greater than  (0)");
    }
}

TEST_F(MainWindowTest, StatusHandlerShowsLongOperationsAndTheSessionDate) {
    // Set to 0 here and at the end of the test.
    SetSessionDateOverride(0);
    MakeCompany(*Folder, "Mine");
    Start();
    TCreditorsSystem& system = Folder->Company();
    // A status line greys the pages and deactivates the actions until it is cleared.
    system.ShowStatus("Saving company");
    EXPECT_TRUE(Main->spCurrentAction()->isVisible());
    EXPECT_EQ(Main->spCurrentAction()->text(), QString("Saving company"));
    EXPECT_FALSE(Main->pcMain()->isEnabled());
    EXPECT_FALSE(Main->MainActions()->Active());
    system.ShowProgress(40);
    EXPECT_TRUE(Main->spCurrentProgress()->isVisible());
    EXPECT_EQ(Main->spCurrentProgress()->value(), 40);
    // A value over 100 hides the bar and resets it to 0.
    system.ShowProgress(101);
    EXPECT_FALSE(Main->spCurrentProgress()->isVisible());
    EXPECT_EQ(Main->spCurrentProgress()->value(), 0);
    // Progress left showing is hidden by ClearStatus together with the text.
    system.ShowProgress(70);
    system.ClearStatus();
    EXPECT_FALSE(Main->spCurrentAction()->isVisible());
    EXPECT_TRUE(Main->spCurrentAction()->text().isEmpty());
    EXPECT_FALSE(Main->spCurrentProgress()->isVisible());
    EXPECT_TRUE(Main->pcMain()->isEnabled());
    EXPECT_TRUE(Main->MainActions()->Active());

    SetSessionDateOverride(145000);
    // Dates are reset and the session date read again, which updates the status bar's date text.
    system.ResetDates();
    system.SessionDate();
    EXPECT_EQ(Main->spSessionDate()->text().toStdString(),
              "Session date: " + system.DateToText(145000));
    SetSessionDateOverride(0);
}

TEST_F(MainWindowTest, DeletingACompanyNeedsEverythingSettled) {
    std::string keep = MakeCompany(*Folder, "Keep");
    // Made last, "Doomed" is the open company that the action deletes.
    MakeCompany(*Folder, "Doomed");
    Start(false);
    TCreditorsSystem& system = Folder->Company();
    auto* invoice = new TInvoice;
    invoice->Rec.LRN = system.NextInvoiceLRN();
    invoice->Rec.Amount = 1000;
    // Inserted straight into the list: an unpaid invoice is what blocks the delete.
    system.Invoices.Insert(invoice);

    Main->Action("acDeleteCompany")->trigger();
    // Refused with one message and no confirmation; both companies remain.
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, QString("You cannot delete this company as there are outstanding "
                                     "invoices and/or credit notes"));
    EXPECT_EQ(Folder->Companies().Count(), 2);

    system.Invoices.Discard(invoice);
    Shown.clear();
    // With nothing outstanding a warning asks first; answered with Cancel, nothing is deleted.
    Answer = mrCancel;
    Main->Action("acDeleteCompany")->trigger();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TDialogKind::Warning);
    EXPECT_EQ(Shown[0].Text, QString("If you delete this company you will no longer have access "
                                     "to any invoice, credit note or payment information you "
                                     "have entered"));
    EXPECT_EQ(Folder->Companies().Count(), 2);

    // Answered with OK, the open company is deleted and the other one is opened.
    Answer = mrOk;
    Main->Action("acDeleteCompany")->trigger();
    EXPECT_EQ(Folder->Companies().Count(), 1);
    EXPECT_EQ(system.CompanyGUID(), keep);
    EXPECT_EQ(system.CompanyRec.Company_Name.Str(), "Keep");
}

TEST_F(MainWindowTest, CancellingANewCompanysDetailsReopensThePreviousOne) {
    std::string first = MakeCompany(*Folder, "First");
    Start();
    Settle();
    bool sawNewCompany = false;
    // Adding a company brings up its details with "New Company" as the name; the dialog is
    // cancelled.
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TSettingsForm*>(w);
        ASSERT_NE(form, nullptr);
        sawNewCompany = form->edtCompanyName()->text() == "New Company";
        form->btnCancel()->click();
    });
    Main->Action("acAddCompany")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(sawNewCompany, 3000);
    QTRY_VERIFY(!Settings->isVisible());
    Settle();
    // The unfinished new company is removed and the previous one opened again.
    EXPECT_EQ(Folder->Companies().Count(), 1);
    EXPECT_EQ(Folder->Company().CompanyGUID(), first);
    EXPECT_EQ(Folder->Company().CompanyRec.Company_Name.Str(), "First");
}

// A company made elsewhere (the command line, an import) without its details keeps its records
// when the details dialog is cancelled; only an empty one is removed.
TEST_F(MainWindowTest, CancellingTheDetailsNeverRemovesACompanyWithRecords) {
    // Left not set up so the start asks for details, but it already holds a supplier.
    const std::string guid = MakeCompany(*Folder, "Made Elsewhere", false);
    {
        TCreditorsSystem& system = Folder->Company();
        auto supplier = std::make_unique<tSupplier>();
        supplier->Rec.Code.Assign("ACME");
        supplier->Rec.Name.Assign("Acme Ltd");
        system.AddSupplier(std::move(supplier));
        system.SaveCompany();
    }
    int dialogs = 0;
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TSettingsForm*>(w);
        ASSERT_NE(form, nullptr);
        ++dialogs;
        form->btnCancel()->click();
    });
    Start();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, 3000);
    QTRY_VERIFY(!Settings->isVisible());
    Settle();
    ASSERT_EQ(Folder->Companies().Count(), 1);
    EXPECT_EQ(Folder->Company().CompanyGUID(), guid);
    // Read from its file into a new system, so the check is on what is stored, not what is held
    // open.
    auto stored = std::make_unique<TCreditorsSystem>();
    LoadCompanyFile(*stored, Folder->Companies().DataFilePath(guid));
    EXPECT_NE(stored->Suppliers.FindByCode("ACME"), nullptr);
}

// The window opens where it was closed, run after run: the frame's place, not the client
// area's taken for the frame's (which moved it down by its title bar at every start).
TEST_F(MainWindowTest, WindowPlaceIsKeptBetweenRuns) {
    MakeCompany(*Folder, "Mine");
    // Each restart closes the window, which must succeed, and starts it again.
    auto restart = [this] {
        ASSERT_TRUE(Main->close());
        Stop();
        Start();
        Settle();
    };
    Start();
    Settle();
    Main->resize(620, 410);
    Main->move(40, 107);
    Settle();
    // pos() is the frame's place and geometry() the client area's; both are checked, so a frame
    // place restored into the client area would shift the window each run.
    const QPoint placed = Main->pos();
    const QRect client = Main->geometry();
    // Three runs, so any shift that builds up from run to run shows.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        restart();
        EXPECT_EQ(Main->size(), QSize(620, 410));
        EXPECT_EQ(Main->pos(), placed);
        EXPECT_EQ(Main->geometry(), client);
    }

    // A place no screen shows any more (a screen taken away) is brought back onto one.
    Main->move(5000, 4000);
    Settle();
    restart();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Main->geometry().topLeft()))
        << Main->geometry().x() << "," << Main->geometry().y();
    EXPECT_EQ(Main->size(), QSize(620, 410));
}

TEST(KeepOnScreenTest, AWindowThatWouldOpenOffScreenIsBroughtBack) {
    const QList<QRect> one{QRect(0, 0, 1280, 1024)};
    const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    const struct {
        QList<QRect> Screens;
        QRect Window;
        QRect Expected;
    } cases[] = {
        {one, QRect(100, 107, 800, 600), QRect(100, 107, 800, 600)},    // on screen
        {one, QRect(900, 500, 800, 600), QRect(900, 500, 800, 600)},    // partly off, grabbable
        {one, QRect(2000, 300, 800, 600), QRect(480, 300, 800, 600)},   // right of the screen
        {one, QRect(100, 1500, 800, 600), QRect(100, 424, 800, 600)},   // below it
        {one, QRect(100, 5, 800, 600), QRect(100, 32, 800, 600)},       // title bar above it
        {one, QRect(-900, 100, 800, 600), QRect(0, 100, 800, 600)},     // left of it
        {one, QRect(10, 40, 1600, 1200), QRect(10, 40, 1600, 1200)},    // larger, grabbable
        {one, QRect(3000, 40, 1600, 1200), QRect(0, 32, 1280, 992)},    // larger and off it
        {two, QRect(2000, 300, 800, 600), QRect(2000, 300, 800, 600)},  // on the second screen
        {two, QRect(3400, 300, 800, 600), QRect(2400, 300, 800, 600)},  // beyond the second
        {{}, QRect(5000, 5000, 800, 600), QRect(5000, 5000, 800, 600)}, // no screens known
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.Window, c.Screens), c.Expected)
            << c.Window.x() << "," << c.Window.y() << " " << c.Window.width() << "x"
            << c.Window.height();
}

TEST_F(MainWindowTest, AltRDropsTheReportsMenuDown) {
    MakeCompany(*Folder, "Mine");
    Start();
    Settle();
    bool reportsShown = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Closes the Reports menu once it shows, so the wait ends.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (!Main->pmReports()->isVisible()) return;
        reportsShown = true;
        timer->stop();
        timer->deleteLater();
        Main->pmReports()->close();
    });
    timer->start();
    // Sent straight to the page control, as when focus is inside the window rather than on it.
    QKeyEvent altR(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier, "r");
    QApplication::sendEvent(Main->pcMain(), &altR);
    EXPECT_TRUE(altR.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(reportsShown, 2000);
}

// A company folder copied by hand and the copy renamed: the menu reaches the copy by its
// folder and ticks it alone, the original stays free, and each opening says which folders
// share the GUID.
TEST_F(MainWindowTest, ACopiedCompanyIsChangedToByItsFolder) {
    MakeCompany(*Folder, "Acme");
    const std::string data = Folder->DataDir();
    const std::string fileName = Folder->Session().Dirs().GetDataFileName();
    // A hand copy of the first company's folder, whose file is then renamed, so two folders share
    // one GUID.
    CopyCompanyFolder(data + "Company0001", data + "Company0002");
    RenameCompanyFile(data + "Company0002/" + fileName, "Copy Co");
    Folder->Restart();
    // Cleared so only the messages from this start are counted.
    Folder->Dialogs.Informations.clear();
    Start(false);
    // At start the original folder is opened, and one message names both folders sharing the GUID.
    EXPECT_EQ(Folder->Company().DataFilePath(), data + "Company0001/" + fileName);
    ASSERT_EQ(Folder->Dialogs.Informations.size(), 1u);
    EXPECT_NE(Folder->Dialogs.Informations[0].find("Company0001 (Acme) and Company0002 (Copy Co)"),
              std::string::npos)
        << Folder->Dialogs.Informations[0];

    QAction* copy = ChangeCompanyItem("Copy Co");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isChecked());
    EXPECT_TRUE(copy->isEnabled());
    // Chosen by its own folder, the copy opens even though its GUID matches the original's.
    copy->trigger();
    EXPECT_EQ(Folder->Company().DataFilePath(), data + "Company0002/" + fileName);
    // A position of 0 from rfind at 0 means the caption starts with the copy's name.
    EXPECT_EQ(Main->windowTitle().toStdString().rfind("Copy Co - ", 0), 0u);
    EXPECT_TRUE(ChangeCompanyItem("Copy Co")->isChecked());
    EXPECT_FALSE(ChangeCompanyItem("Acme")->isChecked());
    // The original is now free to choose, and opening the copy gave a second message about the
    // shared GUID.
    EXPECT_TRUE(ChangeCompanyItem("Acme")->isEnabled());
    EXPECT_EQ(Folder->Dialogs.Informations.size(), 2u);
}

} // namespace
