/*
 * Tests the report options dialog, the print preview and the preview's export, e-mail and print
 * paths, mostly inside the ReportUiTest fixture. The fixture creates a company folder, fixes the
 * session date, supplies a printer list and installs hooks so that no real dialog, preview window
 * or options dialog blocks a run. Options are declared on a TReportOptionList, shown by a
 * TReportOptionsForm built from it, and copied back into the options by ReadBack. Reports come
 * from BuildReport or a launcher command and are shown by attaching them to a TPreviewForm with
 * SetReport. Each test detaches the report with SetReport(nullptr) before the end of its scope.
 */
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/MsgAsHint.h"
#include "app/UpdateMgr.h"
#include "app/YesNoDlg.h"
#include "common/lib/CompanySettings.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/RptCatalogue.h"
#include "reports/RptGen.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/frmPreview.h"
#include "reports/ui/frmReportOptions.h"
#include "support/DataFolder.h"
#include "support/FileSizeLimit.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One record per dialog the hook answered, kept so that a test can check its kind, caption and
// text after the call that raised it has returned.
struct TShownMessage {
    TDialogKind Kind;
    QString Caption;
    QString Text;
};

// A company in the process's company system, the session date fixed at 31/03/2010, one
// printer, and every dialog answered in code.
class ReportUiTest : public ::testing::Test {
protected:
    // Every hook captures this, so TearDown must clear them all before the fixture is destroyed.
    void SetUp() override {
        Folder = std::make_unique<TDataFolder>();
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Folder->Company().CompanyRec.Company_Name.Assign("Test Company");
        // The query returns the member's current contents on each call, so a test that clears
        // Printers before running a report is seen as having no printers.
        SetPrinterNamesQuery([this] { return Printers; });
        // Answers every dialog with its own default result, as if its default button were pressed,
        // and records it.
        SetDialogHook([this](const TDialogRequest& r) {
            Messages.push_back({r.Kind, r.Caption, r.Text});
            return r.DefaultResult;
        });
        // Counts the previews instead of showing them and keeps the title and page count.
        // OnPreview, when a test sets it, then gets the form while the report is still attached.
        SetPreviewShowHook([this](TPreviewForm& form) {
            ++PreviewShown;
            ShownTitle = form.windowTitle();
            ShownPages = form.PageCount();
            if (OnPreview) OnPreview(form);
        });
    }
    // Clears the hooks, including the options hook that only some tests set. It also empties the
    // process-wide option list that a launcher run fills, so nothing carries over into the next
    // test. The company folder is released before the date override is set back to 0.
    void TearDown() override {
        SetReportOptionsHook(nullptr);
        SetPreviewShowHook(nullptr);
        SetDialogHook(nullptr);
        SetPrinterNamesQuery(nullptr);
        ReportOptionList().Clear();
        Folder.reset();
        SetSessionDateOverride(0);
    }

    // The LRN comes from the company system's counter, so suppliers added in turn get the values
    // it hands out. Insert is called while the unique_ptr still owns the object, so it is freed if
    // Insert throws. After release nothing in this fixture deletes it.
    tSupplier* AddSupplier(const std::string& code, const std::string& name) {
        TCreditorsSystem& sys = Folder->Company();
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        sys.Suppliers.Insert(s.get());
        return s.release();
    }

    // Same order as AddSupplier: take the next LRN, insert while still owned, then release to the
    // BankAccounts collection.
    TBank_Account* AddBankAccount(const std::string& number, const std::string& name) {
        TCreditorsSystem& sys = Folder->Company();
        auto a = std::make_unique<TBank_Account>();
        a->Rec.LRN = sys.NextBankAccountLRN();
        a->Rec.Bank_Account_Number.Assign(number);
        a->Rec.Bank_Account_Name.Assign(name);
        sys.BankAccounts.Insert(a.get());
        return a.release();
    }

    static QLineEdit* DateEdit(TReportOptionsForm& form, int n) {
        auto edits = form.findChildren<QLineEdit*>();
        return n < edits.size() ? edits[n] : nullptr;
    }

    // Owns the company data that the reports read, with the name set in SetUp.
    std::unique_ptr<TDataFolder> Folder;
    // Starts with one printer. Tests that need none clear it before calling anything that asks.
    QStringList Printers{"Office Laser"};
    std::vector<TShownMessage> Messages;
    // Set by the preview hook: how many previews were shown, with the title and page count of the
    // last one.
    int PreviewShown = 0;
    QString ShownTitle;
    int ShownPages = 0;
    // Empty by default, in which case the preview hook only records.
    std::function<void(TPreviewForm&)> OnPreview;
};

// Each row gives the typed text, the alert expected, and the date when the text is accepted (an
// empty alert). Out-of-range years have their own alerts naming the bounds, so 31/12/1999 and
// 01/01/2100 fail while both limits pass.
TEST(ReportDateCheck, AcceptsTheYears2000To2099AndNamesEveryFault) {
    const struct {
        const char* Text;
        const char* Alert;
        int Year, Month, Day;
    } cases[] = {
        {"15/13/2010", "Please enter a valid date", 0, 0, 0},
        {"", "Please enter a valid date", 0, 0, 0},
        {"31/02/2010", "Please enter a valid date", 0, 0, 0},
        {"abc", "Please enter a valid date", 0, 0, 0},
        {"31/12/1999", "The minimum date allowed is 01/01/2000", 0, 0, 0},
        {"01/01/2100", "The maximum date allowed is 31/12/2099", 0, 0, 0},
        {"01/01/2000", "", 2000, 1, 1},
        {"31/12/2099", "", 2099, 12, 31},
        {"5/3/2009", "", 2009, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Date value = 0;
        EXPECT_EQ(CheckReportDate(c.Text, value).toStdString(), c.Alert);
        // Rejected rows carry year 0, so value is only compared for accepted texts. 5/3/2009 shows
        // that day and month may be single digits and that the day comes first.
        if (c.Year) {
            EXPECT_EQ(value, EncodeDate(c.Year, c.Month, c.Day));
        }
    }
    // Formatting pads back to two digits: 5 March 2009 gives 05/03/2009.
    EXPECT_EQ(ReportDateText(EncodeDate(2009, 3, 5)), "05/03/2009");
}

// A result code maps to its message. 0 gives an empty text, and codes with no entry, such as 27 or
// -1, give the same Unknown error text as 7.
TEST(MailResult, TextsFollowTheResultTable) {
    const struct {
        int Result;
        const char* Text;
    } cases[] = {
        {0, ""},
        {1, "The process was canceled by the user"},
        {2, "General MAPI failure"},
        {7, "Unknown error"},
        {11, "A specified attachment was not found"},
        {21, "The recipient could not be resolved to a unique email address"},
        {26, "Not supported"},
        {27, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailErrorText(c.Result).toStdString(), c.Text) << c.Result;
}

// The form is given 31/03/2010 as its session date, and that date, not the option's own
// 15/01/2010, replaces a text that fails the check.
TEST_F(ReportUiTest, InvalidDateIsReportedAndReplacedBySessionDate) {
    TReportOptionList list;
    auto* asAt = list.AddDate("As at:", EncodeDate(2010, 1, 15));
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    QLineEdit* edit = asAt->Control;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "15/01/2010");
    edit->setText("15/13/2010");
    // Month 13 fails the check, so the hint shows the alert and the edit text is replaced.
    form.CheckDateEdit(edit);
    EXPECT_EQ(form.Hint()->Text(), "Please enter a valid date");
    EXPECT_EQ(edit->text(), "31/03/2010");
    // Confirm succeeds because the edit now holds a valid date.
    EXPECT_TRUE(form.Confirm());
    form.ReadBack();
    EXPECT_EQ(asAt->Value, EncodeDate(2010, 3, 31));
    // After ReadBack the option no longer points at its control, so an option's Control must not
    // be used once the form has been read back.
    EXPECT_EQ(asAt->Control, nullptr);
}

// From 1 May and to 30 April: Confirm refuses, the dialog stays open, and the hint points at the
// To edit.
TEST_F(ReportUiTest, ReversedRangeKeepsTheDialogOpen) {
    TReportOptionList list;
    auto* range = list.AddDateRange("Date range", EncodeDate(2010, 5, 1), EncodeDate(2010, 4, 30));
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    EXPECT_FALSE(form.Confirm());
    EXPECT_EQ(form.Hint()->Text(), "The to date cannot be before the from date");
    EXPECT_EQ(form.Hint()->Control(), range->ToControl);
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Equal from and to dates are allowed: 1 May to 1 May is accepted and read back unchanged.
    range->ToControl->setText("01/05/2010");
    EXPECT_TRUE(form.Confirm());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.ReadBack();
    EXPECT_EQ(range->FromDate, EncodeDate(2010, 5, 1));
    EXPECT_EQ(range->ToDate, EncodeDate(2010, 5, 1));
}

// The spin box clamps rather than rejects: 1000 is kept as 999 and -1 as 0.
TEST_F(ReportUiTest, NumberOfDaysStaysWithin0And999) {
    TReportOptionList list;
    auto* days = list.AddInteger("Number of days:", 7);
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    const struct {
        int Typed, Kept;
    } cases[] = {{0, 0}, {999, 999}, {1000, 999}, {-1, 0}, {45, 45}};
    for (const auto& c : cases) {
        days->Control->setValue(c.Typed);
        EXPECT_EQ(days->Control->value(), c.Kept) << c.Typed;
    }
}

// An extra item attaches to the filter added most recently and is listed before the records,
// indented by two spaces. A record's index is the combo index minus the number of extras, so an
// extra gives a null Selected.
TEST_F(ReportUiTest, FilterExtraItemsComeFirstAndGiveNoRecord) {
    AddSupplier("B01", "Beta Ltd");
    AddSupplier("A01", "Alpha Ltd");
    TBank_Account* bank = AddBankAccount("12-3456", "Cheque Account");
    TCreditorsSystem& sys = Folder->Company();

    TReportOptionList list;
    auto* accounts = list.AddFilter(
        "Bank account:", std::vector<TDBItem*>(sys.BankAccounts.begin(), sys.BankAccounts.end()));
    list.AddFilterItem("All");
    list.AddFilterItem("Cash");
    auto* suppliers = list.AddFilter(
        "Supplier:", std::vector<TDBItem*>(sys.Suppliers.begin(), sys.Suppliers.end()));
    list.AddFilterItem("All");

    const struct {
        int BankIndex;
        TDBItem* Bank;
        int SupplierIndex;
        bool SupplierChosen;
    } cases[] = {{0, nullptr, 0, false}, {1, nullptr, 1, true}, {2, bank, 2, true}};
    // A new form is built from the same list each time, and it starts on index 0 even though the
    // previous ReadBack stored a higher ItemIndex.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BankIndex);
        TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
        ASSERT_EQ(accounts->Control->count(), 3);
        EXPECT_EQ(accounts->Control->itemText(0), "  All");
        EXPECT_EQ(accounts->Control->itemText(1), "  Cash");
        // The records' items lead with their code; the name is the second column.
        EXPECT_EQ(accounts->Control->itemText(2), "12-3456");
        EXPECT_EQ(suppliers->Control->itemText(0), "  All");
        EXPECT_EQ(accounts->Control->currentIndex(), 0);
        accounts->Control->setCurrentIndex(c.BankIndex);
        suppliers->Control->setCurrentIndex(c.SupplierIndex);
        form.ReadBack();
        EXPECT_EQ(accounts->ItemIndex, c.BankIndex);
        EXPECT_EQ(accounts->Selected, c.Bank);
        EXPECT_EQ(suppliers->ItemIndex, c.SupplierIndex);
        // Supplier index 1 follows the single extra, so it is the first record, At(0).
        if (c.SupplierChosen)
            EXPECT_EQ(suppliers->Selected, sys.Suppliers.At(c.SupplierIndex - 1));
        else
            EXPECT_EQ(suppliers->Selected, nullptr);
    }
}

// Two suppliers of one name are told apart by their codes: the choice is the combo of the
// screens, a column of codes and a column of names.
TEST_F(ReportUiTest, SupplierAndBankChoicesShowCodeAndName) {
    // Two suppliers share a name and two accounts share a name, so only the codes shown in the
    // combo tell them apart.
    AddSupplier("SMI01", "Smith Ltd");
    AddSupplier("SMI02", "Smith Ltd");
    AddBankAccount("12-3456", "Cheque Account");
    AddBankAccount("12-7890", "Cheque Account");
    TCreditorsSystem& sys = Folder->Company();
    const struct {
        const char* Caption;
        std::vector<TDBItem*> Records;
        int Extras;
        const char* Codes[2];
    } cases[] = {
        {"Supplier:", {sys.Suppliers.begin(), sys.Suppliers.end()}, 1, {"SMI01", "SMI02"}},
        {"Bank account:",
         {sys.BankAccounts.begin(), sys.BankAccounts.end()},
         2,
         {"12-3456", "12-7890"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        TReportOptionList list;
        // The supplier filter takes one extra (All) and the bank filter two (All, Cash), so each
        // combo holds Extras + 2 items.
        auto* filter = list.AddFilter(c.Caption, c.Records);
        for (int i = 0; i < c.Extras; ++i)
            list.AddFilterItem(i == 0 ? "All" : "Cash");
        TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
        // The form keeps a manager for each filter combo. It drives the same QComboBox as the
        // option and shows two columns, both with a positive width.
        TComboBoxManagerBase* manager = form.FilterManager(filter);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->Combo(), filter->Control);
        ASSERT_EQ(filter->Control->count(), c.Extras + 2);
        EXPECT_EQ(filter->Control->currentIndex(), 0);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(filter->Control->itemText(c.Extras + k), c.Codes[k]);
        EXPECT_GT(manager->ColumnWidth(0), 0);
        EXPECT_GT(manager->ColumnWidth(1), 0); // the names
        // The second of the two is the one read back.
        filter->Control->setCurrentIndex(c.Extras + 1);
        form.ReadBack();
        EXPECT_EQ(filter->Selected, c.Records[1]);
        EXPECT_EQ(filter->ItemIndex, c.Extras + 1);
    }
}

// The options come first: the focus starts on the first one and Tab goes through them in the
// order they are shown, then OK and Cancel.
TEST_F(ReportUiTest, FocusStartsOnTheFirstOptionAndTabFollowsTheLayout) {
    // Four kinds of option, so Tab has to pass through a spin box, a check box, two date edits and
    // a combo in the order they were added.
    AddSupplier("A01", "Alpha Ltd");
    TCreditorsSystem& sys = Folder->Company();
    TReportOptionList list;
    auto* days = list.AddInteger("Number of days:", 7);
    auto* notes = list.AddBoolean("Include notes", false);
    auto* range = list.AddDateRange("Date range", EncodeDate(2010, 3, 1), EncodeDate(2010, 3, 31));
    auto* supplier = list.AddFilter("Supplier:", {sys.Suppliers.begin(), sys.Suppliers.end()});
    list.AddFilterItem("All");
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus counts as on a control when it is that widget or one inside it, such as the line
    // edit within a spin box or combo.
    auto owns = [](QWidget* control) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == control || control->isAncestorOf(focus));
    };
    // Focus arrives only after the window is activated, hence the wait before the first check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owns(days->Control); }));
    const std::vector<std::pair<const char*, QWidget*>> order = {
        {"notes", notes->Control},
        {"from", range->FromControl},
        {"to", range->ToControl},
        {"supplier", supplier->Control},
        {"OK", form.findChild<QPushButton*>("btnOK")},
    };
    // Each Tab starts from wherever the focus is now, so one step out of order fails every later
    // step too.
    for (const auto& [name, control] : order) {
        SCOPED_TRACE(name);
        ASSERT_NE(control, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(owns(control));
    }
    // One Enter in the first option does not print.
    days->Control->setFocus();
    // Enter in the first option moves the focus to the next option. The dialog stays open and is
    // not accepted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(owns(notes->Control));
}

// The radio group starts with its first item checked (id 0). ReadBack copies the check state and
// the checked radio's index into the options.
TEST_F(ReportUiTest, RadioAndCheckBoxValuesAreReadBack) {
    TReportOptionList list;
    auto* notes = list.AddBoolean("Include notes", false);
    auto* order = list.AddRadioGroup("Sort options");
    list.AddRadioItem("Date within supplier");
    list.AddRadioItem("Supplier within date");
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    EXPECT_EQ(order->Control->checkedId(), 0);
    notes->Control->setChecked(true);
    order->Control->button(1)->setChecked(true);
    form.ReadBack();
    EXPECT_TRUE(notes->Checked);
    EXPECT_EQ(order->ItemIndex, 1);
}

// Enter on the check box passes the focus to the following spin box, or to the edit inside it, and
// the dialog stays open.
TEST_F(ReportUiTest, EnterMovesToTheNextOptionWithoutConfirming) {
    TReportOptionList list;
    auto* notes = list.AddBoolean("Include notes", false);
    auto* days = list.AddInteger("Number of days:", 7);
    TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
    form.show();
    QApplication::setActiveWindow(&form);
    notes->Control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes->Control->hasFocus(); }));
    QTest::keyClick(notes->Control, Qt::Key_Return);
    EXPECT_TRUE(days->Control->hasFocus() ||
                days->Control->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

// Enter and Escape as a typist uses them: with the one option of the supplier list Enter is
// OK; with more, Enter walks on to the buttons and presses the one that has the focus; Escape
// cancels from anywhere, a filter combo included.
TEST_F(ReportUiTest, EnterConfirmsAOneOptionDialogAndEscapeCancelsAny) {
    // Each case builds a dialog, presses its keys where the focus is, and compares the dialog's
    // result.
    AddSupplier("A01", "Alpha Ltd");
    TCreditorsSystem& sys = Folder->Company();
    struct TCase {
        const char* Name;
        bool Days;     // a second option
        bool Supplier; // a filter combo
        std::vector<Qt::Key> Keys;
        int Result;
    };
    const TCase cases[] = {
        {"one option: Enter", false, false, {Qt::Key_Return}, QDialog::Accepted},
        {"two options: Enter, Enter", true, false, {Qt::Key_Return, Qt::Key_Return}, -1},
        {"two options: to OK",
         true,
         false,
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return},
         QDialog::Accepted},
        {"two options: to Cancel",
         true,
         false,
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return},
         QDialog::Rejected},
        {"one option: Escape", false, false, {Qt::Key_Escape}, QDialog::Rejected},
        {"in the supplier combo: Escape",
         false,
         true,
         {Qt::Key_Tab, Qt::Key_Escape},
         QDialog::Rejected},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportOptionList list;
        list.AddBoolean("Include notes", false);
        if (c.Days) list.AddInteger("Number of days:", 7);
        if (c.Supplier) {
            list.AddFilter("Supplier:", {sys.Suppliers.begin(), sys.Suppliers.end()});
            list.AddFilterItem("All");
        }
        TReportOptionsForm form(list, EncodeDate(2010, 3, 31));
        // QDialog uses 0 for Rejected and 1 for Accepted, so -1 marks a dialog that is still open.
        // Only the -1 case expects the form to stay visible.
        form.setResult(-1);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
        // Once the dialog has closed the focus is no longer in it, so no further keys are sent.
        for (Qt::Key key : c.Keys) {
            if (!form.isVisible()) break;
            // Two options: the first Enter goes to the spin box, the second to OK, and a third
            // presses OK. A Tab in between moves to Cancel, so that Enter rejects. With a supplier
            // combo, one Tab puts the focus in the combo and Escape still rejects.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        EXPECT_EQ(form.result(), c.Result);
        EXPECT_EQ(form.isVisible(), c.Result == -1);
        // Every case ends with ReadBack, whether the dialog was accepted, rejected or left open.
        form.ReadBack();
    }
}

// The options hook replaces the options dialog and confirms it. The launcher builds the report and
// hands it to the preview hook.
TEST_F(ReportUiTest, LauncherShowsTheReportInThePreview) {
    AddSupplier("A01", "Alpha Ltd");
    QString caption;
    SetReportOptionsHook([&](TReportOptionsForm& form) {
        caption = form.windowTitle();
        return form.Confirm();
    });
    RegisterReportCommands();
    ASSERT_TRUE(HasMainCommand("acRptSupplierList"));
    EXPECT_TRUE(RunMainCommand("acRptSupplierList", Folder->Session()));
    // The options dialog's title is Print followed by the report's title.
    EXPECT_EQ(caption, "Print Supplier List");
    EXPECT_EQ(PreviewShown, 1);
    EXPECT_EQ(ShownTitle, "Supplier List");
    EXPECT_GE(ShownPages, 1);
    // Once the preview has been shown the shared preview form holds no report.
    EXPECT_EQ(PreviewForm().Report(), nullptr);
    // The registered commands are cleared so that the next test starts with none.
    ClearMainCommands();
}

// A known report whose options are cancelled still returns true but builds and shows nothing. An
// unknown name returns false.
TEST_F(ReportUiTest, CancelledOptionsBuildNothing) {
    SetReportOptionsHook([](TReportOptionsForm&) { return false; });
    EXPECT_TRUE(RunReportLauncher("acRptTransactionList", Folder->Session()));
    EXPECT_EQ(PreviewShown, 0);
    EXPECT_FALSE(RunReportLauncher("acNoSuchReport", Folder->Session()));
}

// With no printers the options are still asked for once and the report is still previewed, with no
// message about printers.
TEST_F(ReportUiTest, WithoutPrintersReportsAreStillPreviewed) {
    Printers.clear();
    AddSupplier("A01", "Alpha Ltd");
    int asked = 0;
    SetReportOptionsHook([&](TReportOptionsForm&) { return ++asked, true; });
    RunReportLauncher("acRptSupplierList", Folder->Session());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PreviewShown, 1);
    EXPECT_TRUE(Messages.empty());
}

// The first time, the hook picks the supplier, who has no unpaid invoices, and confirms. The
// launcher warns and asks again, and the second answer, false, ends the run with nothing shown.
TEST_F(ReportUiTest, NoDataShowsTheMessageThenTheOptionsAgain) {
    AddSupplier("A01", "Alpha Ltd");
    int asked = 0;
    SetReportOptionsHook([&](TReportOptionsForm& form) {
        ++asked;
        if (asked > 1) return false;
        // Pick the supplier, who has no unpaid invoices.
        auto* filter = dynamic_cast<TFilterReportOption*>(ReportOptionList().Item(1));
        EXPECT_NE(filter, nullptr);
        // Index 1 follows the filter's one extra, so it is the first and only supplier.
        if (filter) filter->Control->setCurrentIndex(1);
        return form.Confirm();
    });
    RunReportLauncher("acRptUnpaidInvoices", Folder->Session());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(PreviewShown, 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Kind, TDialogKind::Warning);
    EXPECT_EQ(Messages[0].Caption, "Unpaid Invoices");
    // The caption is the report's title and the text names the chosen supplier.
    EXPECT_EQ(Messages[0].Text, "Alpha Ltd has no unpaid invoices.");
}

// 120 suppliers give at least two pages, so both page actions can be seen enabled and disabled.
TEST_F(ReportUiTest, PreviewPagesAndZoomSetTheirActions) {
    for (int i = 0; i < 120; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "S%03d", i);
        AddSupplier(code, std::string("Supplier ") + code);
    }
    TReportOptions options;
    auto report = BuildReport("supplier-list", options, Folder->Company());
    ASSERT_GE(report->PageCount(), 2);
    TPreviewForm preview;
    preview.SetReport(report.get());
    EXPECT_EQ(preview.windowTitle(), "Supplier List");
    EXPECT_TRUE(preview.acNext()->isEnabled());
    EXPECT_FALSE(preview.acPrev()->isEnabled());
    // Stepping pageCount - 1 times from page 0 reaches the last page, where Next is disabled and
    // Prev is enabled.
    for (int i = 1; i < report->PageCount(); ++i)
        preview.NextPage();
    EXPECT_EQ(preview.PageIndex(), report->PageCount() - 1);
    EXPECT_FALSE(preview.acNext()->isEnabled());
    EXPECT_TRUE(preview.acPrev()->isEnabled());
    preview.PrevPage();
    EXPECT_EQ(preview.PageIndex(), report->PageCount() - 2);

    // The zoom starts at 80.
    EXPECT_EQ(preview.Zoom(), 80);
    // Zooming in stops below the maximum whenever one more step would pass it. Zooming out does
    // the same against the minimum, so neither bound is ever crossed.
    while (preview.acZoomIn()->isEnabled())
        preview.ZoomIn();
    EXPECT_LE(preview.Zoom(), TPreviewForm::MaxZoom);
    EXPECT_GT(preview.Zoom() + TPreviewForm::ZoomStep, TPreviewForm::MaxZoom);
    while (preview.acZoomOut()->isEnabled())
        preview.ZoomOut();
    EXPECT_GE(preview.Zoom(), TPreviewForm::MinZoom);
    EXPECT_LT(preview.Zoom() - TPreviewForm::ZoomStep, TPreviewForm::MinZoom);
    EXPECT_FALSE(preview.acZoomOut()->isEnabled());
    EXPECT_TRUE(preview.acZoomIn()->isEnabled());
    preview.SetReport(nullptr);
}

// The export name is the title with spaces replaced by underscores and the report date as day,
// short month and two-digit year: 5 March 2009 gives 05_Mar_09. The month name depends on the
// default locale.
TEST_F(ReportUiTest, ExportWritesTheFileAndNamesIt) {
    AddSupplier("A01", "Alpha Ltd");
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPreviewForm preview;
    preview.SetReportDate(EncodeDate(2009, 3, 5));
    preview.SetReport(report.get());
    EXPECT_EQ(preview.ExportName(efCsv), "Supplier_List_05_Mar_09.csv");
    const QString file = dir.filePath("list.csv");
    // A successful export is reported with the full path the file was written to.
    EXPECT_TRUE(preview.ExportToFile(file, efCsv));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains("Alpha Ltd"));
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Text, "The report was saved as " + file);

    // A folder that does not exist cannot take the PDF: the user is told to check the file.
    Messages.clear();
    // The subfolder does not exist, so creating the file fails. The message gives the PDF opening,
    // the path twice and the system text for ENOENT.
    const QString bad = dir.filePath("missing/list.pdf");
    EXPECT_FALSE(preview.ExportToFile(bad, efPdf));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "There was an error saving the report to a PDF file.\r\n\r\n"
                                "Please check " +
                                    bad + " is not already \"open\"\r\n\r\nCould not create " +
                                    bad + ". " + std::strerror(ENOENT));
    preview.SetReport(nullptr);
}

// A report made directly rather than by BuildReport gets a name by the same rule, with the PDF
// extension.
TEST_F(ReportUiTest, ExportNameOfTheAgingReport) {
    auto report = std::make_unique<TReport>("Summarised Aging Report", 1, "Test Company");
    TPreviewForm preview;
    preview.SetReportDate(EncodeDate(2009, 3, 5));
    preview.SetReport(report.get());
    EXPECT_EQ(preview.ExportName(efPdf), "Summarised_Aging_Report_05_Mar_09.pdf");
    preview.SetReport(nullptr);
}

// Writes a script that records its arguments, one a line, and sets it as the mail command; it
// ends with the exit code given, after sleeping the seconds given.
class MailCommand {
public:
    // The placeholders take the values in the order of the arg calls: %1 is the log path, %2 the
    // exit code and %3 the sleep. With exitCode 3 and sleepSeconds 6, the script writes its
    // arguments, sleeps six seconds, then exits 3.
    explicit MailCommand(const QString& folder, int exitCode = 0, int sleepSeconds = 0)
        : FScript(folder + "/mail.sh"), FLog(folder + "/args.txt") {
        QFile script(FScript);
        script.open(QIODevice::WriteOnly);
        // The log is appended to, so a log in a reused folder keeps the arguments of earlier runs.
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                             "sleep %3\nexit %2\n")
                         .arg(FLog)
                         .arg(exitCode)
                         .arg(sleepSeconds)
                         .toUtf8());
        script.close();
        // Owner-only read, write and execute, so the mail path can run the script directly.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The preview reads the mail program from this variable. The destructor removes it, so the
        // next test runs without it.
        qputenv("RAVELIN_MAIL_COMMAND", FScript.toUtf8());
    }
    ~MailCommand() { qunsetenv("RAVELIN_MAIL_COMMAND"); }
    // No log means the script never ran, so the list is empty. SkipEmptyParts drops the empty
    // piece after the last newline and would also drop an empty argument.
    QStringList Arguments() const {
        QFile log(FLog);
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString FScript;
    QString FLog;
};

// The mail program is given the bare address (a name, above all one with a quote in it, would
// break its quoting) and the report's name in the subject.
TEST_F(ReportUiTest, EmailAttachesTheReportInTheChosenFormat) {
    // Format is the index in the preview's format box: 0 gives .xlsx, 1 .pdf and 2 .csv.
    AddSupplier("A01", "Alpha Ltd");
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int Format;
        const char* Address;
        const char* Name;
        const char* Extension;
    } cases[] = {
        {2, "ap@example.com", "Accounts", ".csv"},
        {0, " kate@obrien.example ", "O'Brien & Co \"Tax\"", ".xlsx"},
        {1, "", "", ".pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        // Each case gets its own log folder, so the arguments compared are only that case's.
        QTemporaryDir logDir;
        MailCommand mail(logDir.path());
        TPreviewForm preview;
        preview.SetAttachmentFolder(dir.path());
        preview.SetReportDate(EncodeDate(2010, 3, 31));
        preview.SetRecipientAddress(c.Address);
        preview.SetRecipientName(c.Name);
        preview.cbSelectFormat()->setCurrentIndex(c.Format);
        preview.SetReport(report.get());
        // The attachment is written to the attachment folder and named like an export, here with
        // 31 March 2010.
        EXPECT_EQ(preview.EmailReport(), 0);
        const QString attachment = dir.filePath(QString("Supplier_List_31_Mar_10") + c.Extension);
        EXPECT_TRUE(QFile::exists(attachment));
        QStringList expected{"--subject", "Ravelin Report: Supplier List",
                             "--body",    "Report attached.",
                             "--attach",  attachment};
        // The address is passed trimmed and comes last. The recipient's name is never passed, and
        // an empty address adds no argument.
        if (*c.Address) expected << QString(c.Address).trimmed();
        EXPECT_EQ(mail.Arguments(), expected);
        EXPECT_TRUE(Messages.empty());
        preview.SetReport(nullptr);
    }
}

// A failed e-mail says in plain words what failed, what to install and where the report's file
// is, so that the user can send it another way.
TEST_F(ReportUiTest, MailClientFailuresAreShown) {
    // Each row gives the script's exit code, the value EmailReport is expected to return, and the
    // words the error must contain. Exit 2 (file not found) returns 11, exit 4 returns 2, and a
    // program that could not be started or found no mail program returns -1.
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    QTemporaryDir dir;
    const struct {
        bool Missing;
        int ExitCode;
        int Result;
        const char* What;
        bool Install;
    } cases[] = {
        {true, 0, -1, "\" could not be started.", true},
        {false, 3, -1, "\" found no mail program to write the message in.", true},
        {false, 2, 11, "\" could not find the report's file.", false},
        {false, 4, 2, "\" stopped with an error (exit code 4).", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Messages.clear();
        // The same folder is used each time, so the script is rewritten for each case and its log
        // keeps growing, though it is never read here.
        MailCommand mail(dir.path(), c.ExitCode);
        // Pointing the variable at a file that does not exist makes the start fail. The destructor
        // still unsets it at the end of the case.
        if (c.Missing) qputenv("RAVELIN_MAIL_COMMAND", dir.filePath("no-such-mailer").toUtf8());
        // The path is read after any change, so the expected message names the program actually
        // tried.
        const QString program = qEnvironmentVariable("RAVELIN_MAIL_COMMAND");
        TPreviewForm preview;
        preview.SetAttachmentFolder(dir.path());
        preview.cbSelectFormat()->setCurrentIndex(2);
        preview.SetReport(report.get());
        // Format 2 is CSV, so the attachment's name is the CSV export name in the attachment
        // folder.
        const QString attachment = dir.filePath(QString::fromStdString(preview.ExportName(efCsv)));
        EXPECT_EQ(preview.EmailReport(), c.Result);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Kind, TDialogKind::Error);
        const QString text = Messages[0].Text;
        EXPECT_TRUE(text.startsWith("The report could not be e-mailed. The mail program \"" +
                                    program + c.What))
            << text.toStdString();
        // Only the missing-file case omits the install advice, since there the mail program did
        // run.
        EXPECT_EQ(text.contains("Install xdg-utils and a mail program"), c.Install)
            << text.toStdString();
        EXPECT_FALSE(text.contains("MAPI")) << text.toStdString();
        EXPECT_FALSE(text.contains("Unknown error")) << text.toStdString();
        // Each failure ends by naming the saved file, and the file exists afterwards.
        EXPECT_TRUE(text.endsWith("No mail was sent. The report was saved as " + attachment))
            << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(attachment));
        preview.SetReport(nullptr);
    }
}

// A mail program still open after the wait may or may not have the message sent: the user is
// told where the attachment is rather than nothing, and when it gives up later (as xdg-email
// does without a mail program, after trying every browser it knows) that is said too.
TEST_F(ReportUiTest, MailProgramStillOpenIsNotTakenAsSent) {
    // The script sleeps six seconds and then exits 3. EmailReport returns 0 after its wait with an
    // information message, and the error follows when the script exits.
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    QTemporaryDir dir;
    MailCommand mail(dir.path(), 3, 6);
    TPreviewForm preview;
    preview.SetAttachmentFolder(dir.path());
    preview.cbSelectFormat()->setCurrentIndex(2);
    preview.SetReport(report.get());
    const QString attachment = dir.filePath(QString::fromStdString(preview.ExportName(efCsv)));
    EXPECT_EQ(preview.EmailReport(), 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Kind, TDialogKind::Information);
    EXPECT_TRUE(Messages[0].Text.contains("is still open")) << Messages[0].Text.toStdString();
    EXPECT_TRUE(Messages[0].Text.endsWith("attach it from " + attachment))
        << Messages[0].Text.toStdString();
    // Messages are only added while events are processed, which this macro does. Since the script
    // runs for six seconds and the macro allows five, the test needs EmailReport's own wait to
    // last about a second or more.
    QTRY_COMPARE_WITH_TIMEOUT(Messages.size(), size_t(2), 5000);
    EXPECT_EQ(Messages[1].Kind, TDialogKind::Error);
    EXPECT_TRUE(Messages[1].Text.contains("found no mail program"))
        << Messages[1].Text.toStdString();
    EXPECT_TRUE(Messages[1].Text.endsWith("The report was saved as " + attachment));
    preview.SetReport(nullptr);
}

// Printing through the system's dialog prints the pages and copies chosen there, as a job named
// after the report.
TEST_F(ReportUiTest, PrintDialogPrintsTheChosenPagesAsAJobNamedAfterTheReport) {
    // 120 suppliers give at least three pages, so the ranges 2 to 3 and 2 to 2 lie inside the
    // report.
    for (int i = 0; i < 120; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "S%03d", i);
        AddSupplier(code, std::string("Supplier ") + code);
    }
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    ASSERT_GE(report->PageCount(), 3);
    QTemporaryDir dir;
    const struct {
        int From, To, Copies;
        bool Collate;
        int Sheets;
    } cases[] = {
        {0, 0, 1, false, -1}, // every page
        {2, 3, 1, false, 2},
        {2, 2, 3, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        const QString file =
            dir.filePath(QString("out%1-%2-%3.pdf").arg(c.From).arg(c.To).arg(c.Copies));
        QString jobName;
        // The hook stands in for the system print dialog. It sends the output to a PDF file and
        // sets the range and copies as a user would, and returning true means the user pressed
        // Print.
        SetPrintDialogHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            if (c.From > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.From, c.To);
            }
            printer.setCopyCount(c.Copies);
            printer.setCollateCopies(c.Collate);
            // The document name is read when the dialog opens, so the job must already be named
            // after the report by then.
            jobName = printer.docName();
            return true;
        });
        TPreviewForm preview;
        preview.SetReport(report.get());
        EXPECT_TRUE(preview.acPrintDialog()->isEnabled());
        preview.acPrintDialog()->trigger();
        // The hook captures this iteration's locals by reference, so it is removed before they go
        // out of scope.
        SetPrintDialogHook(nullptr);
        EXPECT_EQ(jobName, QString("Supplier List"));
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // A row without a range prints every page. Pages 2 to 3 give two sheets, and page 2 with
        // three collated copies gives three, so copies appear as separate pages in the file.
        const int sheets = c.Sheets < 0 ? report->PageCount() : c.Sheets;
        // Counting /Type /Page followed by a newline, carriage return or space counts page objects
        // but not the /Type /Pages tree node.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                      bytes.count("/Type /Page "),
                  sheets);
        preview.SetReport(nullptr);
    }
    // Cancelling the dialog prints nothing.
    SetPrintDialogHook([](QPrinter&) { return false; });
    TPreviewForm preview;
    preview.SetReport(report.get());
    // When the dialog is cancelled, PrintWithDialog returns false.
    EXPECT_FALSE(preview.PrintWithDialog());
    SetPrintDialogHook(nullptr);
    preview.SetReport(nullptr);
}

// The preview is used from the keyboard: the buttons show and answer their accelerators,
// Tab reaches them, the page keys turn the pages, and the page and zoom are shown.
TEST_F(ReportUiTest, PreviewWorksFromTheKeyboard) {
    // Three or more pages let PageUp from the last page land on a page that is neither the first
    // nor the last.
    for (int i = 0; i < 120; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "S%03d", i);
        AddSupplier(code, std::string("Supplier ") + code);
    }
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    const int pages = report->PageCount();
    ASSERT_GE(pages, 3);
    TPreviewForm preview;
    preview.SetReport(report.get());
    // A fixed size makes the fit-to-width check below independent of the screen's default size.
    preview.resize(1280, 760);
    preview.show();
    QApplication::setActiveWindow(&preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));

    const struct {
        QAction* Action;
        const char* Shown;
    } captions[] = {
        {preview.acZoomOut(), "Zoom &Out"},    {preview.acZoomIn(), "Zoom &In"},
        {preview.acFitWidth(), "Fit &Width"},  {preview.acPrev(), "&Prev Page"},
        {preview.acNext(), "&Next Page"},      {preview.acSelectPrinter(), "&Select Printer"},
        {preview.acPrint(), "Print &Report"},  {preview.acPrintDialog(), "Prin&t..."},
        {preview.acEmail(), "&Email"},         {preview.acExport(), "E&xport"},
        {preview.acClose(), "&Close Preview"},
    };
    // Each action has a button whose text carries its accelerator and that Tab can reach.
    for (const auto& c : captions) {
        SCOPED_TRACE(c.Shown);
        QAbstractButton* button = preview.ButtonOf(c.Action);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString(c.Shown));
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }

    auto label = [&] { return preview.lblPage()->text(); };
    EXPECT_EQ(label(), QString("Page 1 of %1").arg(pages));
    EXPECT_EQ(preview.lblZoom()->text(), QString("80%"));

    // Keys pressed where the focus is, even on the format box.
    preview.cbSelectFormat()->setFocus();
    const int format = preview.cbSelectFormat()->currentIndex();
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
    } keys[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 1},
        {Qt::Key_End, Qt::NoModifier, pages - 1},
        {Qt::Key_PageUp, Qt::NoModifier, pages - 2},
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_N, Qt::AltModifier, 1},
        {Qt::Key_P, Qt::AltModifier, 0},
    };
    // A button pressed by its accelerator clicks a moment later, as a mouse click would.
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.Key | k.Modifiers).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k.Key), k.Modifiers);
        QTRY_COMPARE(preview.PageIndex(), k.Page);
        EXPECT_EQ(label(), QString("Page %1 of %2").arg(k.Page + 1).arg(pages));
    }
    // Alt + a letter is never the format box's search, also while that button is greyed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    QTest::qWait(150);
    EXPECT_EQ(preview.PageIndex(), 0);
    EXPECT_EQ(preview.cbSelectFormat()->currentIndex(), format);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(preview.Zoom(), 80 + TPreviewForm::ZoomStep);
    EXPECT_EQ(preview.lblZoom()->text(), QString("%1%").arg(80 + TPreviewForm::ZoomStep));

    // Fit to width: the page fills the view's width.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    // Fit width changes the zoom. The short wait lets the layout settle before the widths are
    // read.
    QTRY_VERIFY(preview.Zoom() != 80 + TPreviewForm::ZoomStep);
    QTest::qWait(20);
    const int viewWidth = preview.PageView()->viewport()->width();
    const int pageWidth = preview.PageView()->widget()->width();
    // The page must fit inside the viewport and fill all but at most 40 pixels of its width.
    EXPECT_LE(pageWidth, viewWidth);
    EXPECT_GE(pageWidth, viewWidth - 40);
    EXPECT_EQ(preview.lblZoom()->text(), QString("%1%").arg(preview.Zoom()));
    preview.SetReport(nullptr);
}

// A disk that fills up part way: the export says so, naming the file and the reason, and the
// file that was there stays as it was.
TEST_F(ReportUiTest, AFailedExportIsToldAndKeepsThePreviousFile) {
    // 150 suppliers make each format's output larger than the 2048-byte limit set below, so
    // writing stops part way.
    for (int i = 0; i < 150; ++i)
        AddSupplier("S" + std::to_string(1000 + i), "Supplier number " + std::to_string(i));
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPreviewForm preview;
    preview.SetReport(report.get());
    // The last report folder saved in the company settings is compared after the loop: failed
    // exports must not change it.
    const std::string folderBefore = LoadCompanySettings(Folder->Company().DataFilePath()).Last_Report_Folder;
    const struct {
        TExportFormat Format;
        const char* Name;
        const char* First; // the opening of the message, when the format has its own
    } cases[] = {
        {efPdf, "list.pdf", "There was an error saving the report to a PDF file.\r\n\r\n"},
        {efCsv, "list.csv", ""},
        {efXlsx, "list.xlsx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        const QString file = dir.filePath(c.Name);
        {
            QFile previous(file);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            previous.write("previous export");
        }
        {
            // The limit only applies inside this block, so reading the file back afterwards is not
            // limited.
            TFileSizeLimit limit(2048);
            ASSERT_TRUE(limit.Active());
            EXPECT_FALSE(preview.ExportToFile(file, c.Format));
        }
        ASSERT_EQ(Messages.size(), 1u);
        // For CSV and XLSX the expected opening is empty, which every text starts with, so only
        // the PDF row checks an opening.
        EXPECT_TRUE(Messages[0].Text.startsWith(c.First)) << Messages[0].Text.toStdString();
        EXPECT_TRUE(Messages[0].Text.contains(file)) << Messages[0].Text.toStdString();
        EXPECT_TRUE(Messages[0].Text.contains(std::strerror(EFBIG)))
            << Messages[0].Text.toStdString();
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "previous export");
        // The folder holds only the old file, hidden files included, so the failed export leaves
        // no partial file beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.Name});
        // Removing the file leaves the folder empty for the next format and for the e-mail checks.
        QFile::remove(file);
    }
    EXPECT_EQ(LoadCompanySettings(Folder->Company().DataFilePath()).Last_Report_Folder, folderBefore);

    // The e-mail attachment likewise: no mail is started with a broken file.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Messages.clear();
        QTemporaryDir logDir;
        MailCommand mail(logDir.path());
        preview.SetAttachmentFolder(dir.path());
        preview.cbSelectFormat()->setCurrentIndex(format);
        {
            TFileSizeLimit limit(2048);
            EXPECT_EQ(preview.EmailReport(), -2);
        }
        EXPECT_TRUE(mail.Arguments().isEmpty());
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_TRUE(Messages[0].Text.startsWith(
            "There was an error saving the report to the selected format.\r\n\r\n"));
        EXPECT_TRUE(Messages[0].Text.contains(std::strerror(EFBIG)))
            << Messages[0].Text.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    preview.SetReport(nullptr);
}

// With no printers, choosing a printer and printing both fail, and each shows the same message
// once.
TEST_F(ReportUiTest, SelectingAPrinterWithoutPrintersSaysSo) {
    Printers.clear();
    auto report = BuildReport("supplier-list", TReportOptions(), Folder->Company());
    TPreviewForm preview;
    preview.SetReport(report.get());
    EXPECT_FALSE(preview.SelectReportPrinter());
    EXPECT_FALSE(preview.PrintReport());
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Text, "There are no printers available!");
    EXPECT_EQ(Messages[1].Text, "There are no printers available!");
    preview.SetReport(nullptr);
}

} // namespace
