// The program's keys as a typist uses them, in the real main window with its real screens and
// dialogs: the underlined letters every window shows are the ones Alt takes there, none twice;
// Escape cancels every dialog; Alt drops the menus down and Ctrl+Q quits.

#include "app/AppDialogs.h"
#include "app/ChildFormDlg.h"
#include "app/MainCommands.h"
#include "app/PageControl.h"
#include "app/ScreenClasses.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/YesNoDlg.h"
#include "app/cfChart.h"
#include "app/cfClass.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "codecs/CRacIO.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/frmPreview.h"
#include "support/Accelerators.h"
#include "support/DataFolder.h"
#include "tools/ui/ToolCommands.h"
#include "transactions/ui/frmSupplier.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Lets posted requests and idle-time updates run.
void Settle() {
    QTest::qWait(20);
}

// Makes the window the one the keys go to.
void Activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, key, modifiers);
}

// Plays the user in the next modal window once it is up (the action that opens it runs it in
// its own event loop). None for three seconds fails the test.
void WhenUp(std::function<void(QDialog&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*waited < 300) return;
            ADD_FAILURE() << "no modal window came up";
        } else {
            act(*dialog);
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// The window's accelerators checked, then Escape pressed in it: it must close.
std::function<void(QDialog&)> CheckAndEscape(std::string* title) {
    return [title](QDialog& dialog) {
        *title = dialog.windowTitle().toStdString();
        SCOPED_TRACE(*title);
        Activate(&dialog);
        CheckAccelerators(&dialog);
        Press(&dialog, Qt::Key_Escape);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Escape left the window open";
            dialog.reject();
        }
    };
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Folder = std::make_unique<TDataFolder>();
        Folder->SetUser("bookkeeper", "office");
        Folder->UseDialogs(Dialogs);
        UnregisterScreenClasses();
        ClearScreenRegistry();
        ClearMainCommands();
        RegisterChildScreenClasses();
        RegisterReportCommands();
        RegisterToolCommands();
        MakeCompany();
        Start();
    }
    void TearDown() override {
        if (Main) {
            SetChildFormDialog(nullptr);
            SetNewSupplierEditor(nullptr);
            SetSettingsForm(nullptr);
            Host.reset();
            Accountant.reset();
            Settings.reset();
            Main.reset();
        }
        FreePreviewForm();
        ClearScreenRegistry();
        UnregisterScreenClasses();
        ClearMainCommands();
        Folder.reset();
        SetSessionDateOverride(0);
    }

    // "Hart & Sons", set up, coded to a chart, with a bank account, two suppliers and an
    // invoice to pay.
    void MakeCompany() {
        TCreditorsSystem& sys = Folder->Company();
        Folder->Session().NewCompany("Hart & Sons");
        sys.CompanyRec.Setup_Completed = true;
        sys.CompanyRec.Use_Chart = true;
        sys.CompanyRec.Practice_Name = "Practice";
        std::unique_ptr<Account_Rec> account(New_Account_Rec());
        account->Account_Code.Assign("400");
        account->Account_Description.Assign("Stationery");
        account->Posting_Allowed = true;
        sys.AddAccount(std::move(account));
        std::unique_ptr<TBank_Account> bank = sys.NewBankAccount();
        bank->Rec.Bank_Account_Number.Assign("12-3456-0001");
        bank->Rec.Bank_Account_Name.Assign("Cheque account");
        bank->Rec.Payment_Method_LRN = sys.PaymentMethods.FindByName("Cheque")->Rec.LRN;
        sys.AddBankAccount(std::move(bank));
        tSupplier* acme = nullptr;
        for (auto [code, name] : {std::pair{"ACME", "Acme & Co"}, std::pair{"BETA", "Beta Ltd"}}) {
            auto s = std::make_unique<tSupplier>();
            s->Rec.Code.Assign(code);
            s->Rec.Name.Assign(name);
            tSupplier* added = sys.AddSupplier(std::move(s));
            if (!acme) acme = added;
        }
        auto invoice = std::make_unique<TInvoice>();
        invoice->Rec.Supplier_LRN = acme->Rec.LRN;
        invoice->Rec.Invoice_Date = EncodeDate(2010, 3, 1);
        invoice->Rec.Amount = 11500;
        invoice->Rec.Reference.Assign("INV-1");
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Account_Code.Assign("400");
        line->Rec.Description = "Paper";
        line->Rec.Amount = 11500;
        invoice->Lines.Add(line.release());
        sys.AddInvoice(std::move(invoice));
        sys.SaveCompany();
    }

    // The windows as start-up makes them.
    void Start() {
        Main = std::make_unique<TMainForm>(Folder->Session());
        Settings = std::make_unique<TSettingsForm>(Folder->Session(), Main.get());
        SetSettingsForm(Settings.get());
        Accountant = std::make_unique<TSupplierDialogOnDemand>(Folder->Company(), Main.get());
        SetNewSupplierEditor(Accountant.get());
        Host = std::make_unique<TChildFormDialog>(Main.get());
        SetChildFormDialog(Host.get());
        Main->UpdateActions();
        Main->resize(1200, 800);
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
        Settle();
        Activate(Main.get());
    }

    QString ShownScreen() const {
        TTabSheet* page = Main->pcMain()->ActivePage();
        return page ? page->ScreenClass() : QString();
    }
    TSupplierForm& Suppliers() { return *static_cast<TSupplierForm*>(FindScreen(snSupplierForm)); }

    // Runs a main-window action that brings up a modal window; what it shows is checked and
    // Escape closes it. Gives the window's title.
    std::string CheckDialogOf(const char* action) {
        Main->BuildReportsMenu();
        Main->BuildCompaniesMenu();
        QAction* a = Main->Action(action);
        EXPECT_TRUE(a && a->isEnabled()) << action;
        if (!a || !a->isEnabled()) return {};
        std::string title;
        WhenUp(CheckAndEscape(&title));
        a->trigger();
        Settle();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << action;
        Activate(Main.get());
        return title;
    }

    std::unique_ptr<TDataFolder> Folder;
    TGuiUserDialogs Dialogs;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TSettingsForm> Settings;
    std::unique_ptr<TSupplierDialogOnDemand> Accountant;
    std::unique_ptr<TChildFormDialog> Host;
};

// Every screen of the main window: the letters it shows (its task links, the toolbar's buttons,
// its captions) are the ones Alt takes, none twice. Alt+R, Alt+E and Alt+H drop the menus.
TEST_F(KeyboardTest, EveryScreenShowsTheLettersAltTakesAndNoneTwice) {
    const struct {
        const char* Screen;
        TScreenRequest Request;
    } screens[] = {
        {snSupplierForm, {TScreenAction::ShowSuppliers}},
        {snInvoiceListForm, {TScreenAction::ShowInvoices}},
        {snPaymentListForm, {TScreenAction::ShowPayments}},
        {snCreditNoteListForm, {TScreenAction::ShowCreditNotes}},
        {snInvoiceEnterForm,
         {TScreenAction::EnterInvoice, TEntryMode::New, TEntryOrigin::SupplierScreen}},
        {snCreditNoteEnterForm,
         {TScreenAction::EnterCreditNote, TEntryMode::New, TEntryOrigin::SupplierScreen}},
        {snPaymentEntryForm,
         {TScreenAction::EnterPayment, TEntryMode::New, TEntryOrigin::SupplierScreen}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.Screen);
        Main->HandleRequest(s.Request);
        Settle();
        ASSERT_EQ(ShownScreen(), QString(s.Screen));
        CheckAccelerators(Main.get(), "REH");
    }
    // The supplier screen's deleted list offers "Undelete".
    Main->HandleRequest({TScreenAction::ShowSuppliers});
    Settle();
    QComboBox* filter = Suppliers().cbFilter();
    filter->setCurrentIndex(filter->count() - 1);
    Settle();
    ASSERT_TRUE(Suppliers().Action("acActivate")->isVisible());
    CheckAccelerators(Main.get(), "REH");
}

// The task links answer to their letters: Alt+A on the supplier screen adds a supplier.
TEST_F(KeyboardTest, AltAndATaskLinksLetterRunsTheTask) {
    std::string title;
    WhenUp([&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        dialog.reject();
    });
    Press(Main.get(), Qt::Key_A, Qt::AltModifier);
    Settle();
    EXPECT_EQ(title, "Add a Supplier");
}

TEST_F(KeyboardTest, AltDropsTheMenusDownAndTheirItemsHaveLettersOfTheirOwn) {
    const struct {
        Qt::Key Key;
        QMenu* Menu;
    } menus[] = {{Qt::Key_R, Main->pmReports()},
                 {Qt::Key_E, Main->pmCompanies()},
                 {Qt::Key_H, Main->pmHelp()}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.Menu->objectName().toStdString());
        bool shown = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&shown, timer, menu = m.Menu] {
            if (!menu->isVisible()) return;
            shown = true;
            CheckMenuAccelerators(menu);
            timer->stop();
            timer->deleteLater();
            menu->close();
        });
        timer->start();
        Press(Main.get(), m.Key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 2000));
        Settle();
        Activate(Main.get());
    }
    // Every report has its letter.
    for (QAction* action : Main->pmReports()->actions())
        if (!action->isSeparator())
            EXPECT_FALSE(AcceleratorOf(action->text()).isNull()) << action->text().toStdString();
}

// "Quit" is in the Setup menu with its Ctrl+Q beside it, and Ctrl+Q closes the window.
TEST_F(KeyboardTest, CtrlQQuits) {
    QAction* quit = Main->Action("acQuit");
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    Main->BuildCompaniesMenu();
    EXPECT_EQ(Main->pmCompanies()->actions().last(), quit);
    Press(Main.get(), Qt::Key_Q, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(Main->isVisible());
}

// Each dialog of the main window shows the letters Alt takes there, none twice, and Escape
// closes it without doing anything.
TEST_F(KeyboardTest, EveryDialogShowsTheLettersAltTakesAndEscapeCancelsIt) {
    TCreditorsSystem& sys = Folder->Company();
    const int suppliers = sys.Suppliers.Count();
    const int accounts = sys.BankAccounts.Count();
    const struct {
        const char* Action;
        const char* Title;
    } dialogs[] = {
        {"acSetup", "Company Details for Hart & Sons"},
        {"acChart", "Chart of Accounts"},
        {"acPaymentMethods", "Payment Method Setup"},
        {"acBankAccounts", "Bank Account Setup"},
        {"acAbout", ""},
        {"acBackup", ""},
        {"acRestore", ""},
        {"acRptSupplierList", "Print Supplier List"},
        {"acRptSupplierAging", "Print Summarised Aging Report"},
        {"acRptInvoicesDueXDays", "Print Invoices Due in X Days"},
        {"acRptDetailedPaymentList", "Print Detailed Payments List"},
        // Not settled: the message says so; Escape is its OK.
        {"acDeleteCompany", "Information"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Action);
        const std::string title = CheckDialogOf(d.Action);
        EXPECT_EQ(title.substr(0, std::strlen(d.Title)), d.Title);
    }

    // The import asks for its file first; the dialog behind is checked once that is closed.
    std::string chooser, import;
    WhenUp([&](QDialog& files) {
        chooser = files.windowTitle().toStdString();
        WhenUp(CheckAndEscape(&import));
        files.reject();
    });
    Main->Action("acImportSupplier")->trigger();
    Settle();
    EXPECT_FALSE(chooser.empty());
    EXPECT_FALSE(import.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Activate(Main.get());
    EXPECT_TRUE(sys.HasOpenCompany());
    EXPECT_EQ(sys.Suppliers.Count(), suppliers);
    EXPECT_EQ(sys.BankAccounts.Count(), accounts);

    // The supplier dialog, opened by its task.
    std::string title;
    WhenUp(CheckAndEscape(&title));
    Suppliers().Action("acAdd")->trigger();
    Settle();
    EXPECT_EQ(title, "Add a Supplier");
    EXPECT_EQ(sys.Suppliers.Count(), suppliers);
}

// The supplier list asks one thing: Enter there is OK, and the preview comes up (its letters
// checked too); Escape closes the preview.
TEST_F(KeyboardTest, EnterIsOKInTheSupplierListOptions) {
    std::string options, preview;
    WhenUp([&](QDialog& dialog) {
        options = dialog.windowTitle().toStdString();
        Activate(&dialog);
        WhenUp(CheckAndEscape(&preview));
        Press(&dialog, Qt::Key_Return);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Enter left the options open";
            dialog.reject();
        }
    });
    Main->BuildReportsMenu();
    Main->Action("acRptSupplierList")->trigger();
    Settle();
    EXPECT_EQ(options, "Print Supplier List");
    EXPECT_EQ(preview, "Supplier List");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// In the chart of accounts Alt+A adds an account: the typed code and name go into the account
// dialog and Enter stores it, and the chart stays open for the next; Escape closes the chart.
TEST_F(KeyboardTest, AltAInTheChartAddsAnAccountAndTheChartStaysOpen) {
    TCreditorsSystem& sys = Folder->Company();
    const int accounts = sys.Chart.Count();
    bool chartOpenAfter = false;
    std::string accountTitle;
    WhenUp([&](QDialog& chart) {
        Activate(&chart);
        WhenUp([&](QDialog& account) {
            accountTitle = account.windowTitle().toStdString();
            Activate(&account);
            QTest::keyClicks(QApplication::focusWidget(), "410");
            Press(&account, Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), "Freight");
            Press(&account, Qt::Key_Return);
        });
        Press(&chart, Qt::Key_A, Qt::AltModifier);
        Settle();
        chartOpenAfter = chart.isVisible();
        Activate(&chart);
        Press(&chart, Qt::Key_Escape);
        if (chart.isVisible()) chart.reject();
    });
    Main->Action("acChart")->trigger();
    Settle();
    EXPECT_FALSE(accountTitle.empty());
    EXPECT_TRUE(chartOpenAfter);
    EXPECT_EQ(sys.Chart.Count(), accounts + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
