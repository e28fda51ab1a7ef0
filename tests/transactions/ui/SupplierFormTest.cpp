// The supplier screen in its window, on a small company (see SupplierScreenFixture.h), on the
// offscreen platform: what the grids show, what the tasks offer and do, the requests posted to
// the main window, the notifications, and the settings kept per company.
#include "transactions/ui/frmSupplier.h"

#include "app/ActionList.h"
#include "app/AppDialogs.h"
#include "app/AppMessages.h"
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/PageControl.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "app/frmInput.h"
#include "common/lib/CompanySettings.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"
#include "support/ScreenRequests.h"
#include "support/ScreenTest.h"
#include "transactions/SupplierScreenFixture.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The URLs handed to the desktop's opener.
class TUrlLog : public QObject {
    Q_OBJECT
public:
    // Each URL handed to Open, as text, in the order received; the tests clear it before an action
    // and then compare the whole list.
    std::vector<std::string> Opened;
public slots:
    // QDesktopServices finds this slot by the name "Open" given in setUrlHandler, so it must stay
    // a slot with that name and a const QUrl& parameter.
    void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

namespace {

using Texts = std::vector<std::string>;

// Records every dialog request in Shown and answers yes/no questions from Yes. It also routes
// mailto and http URLs to Urls, so following a link or mailing only adds to a list.
class SupplierFormTest : public TScreenTest<TSupplierScreenCompany, TSupplierForm> {
protected:
    // Installs the hook and the URL handlers after the base SetUp, so they are in place before any
    // test opens the form.
    void SetUp() override {
        TScreenTest::SetUp();
        // Every request is kept before it is answered. Yes/no questions get the Yes flag; any
        // other kind returns its own DefaultResult, so information messages return at once instead
        // of waiting.
        SetDialogHook([this](const TDialogRequest& r) {
            Shown.push_back(r);
            if (r.Kind == TDialogKind::YesNo) return Yes ? mrYes : mrNo;
            return r.DefaultResult;
        });
        // Only the mailto and http schemes are redirected; each QDesktopServices::openUrl call
        // with them reaches Urls.Open instead of the desktop.
        QDesktopServices::setUrlHandler("mailto", &Urls, "Open");
        QDesktopServices::setUrlHandler("http", &Urls, "Open");
    }

    // The form is closed before the hook and the handlers are removed, so anything it does while
    // closing still reaches them; the base TearDown runs last.
    void TearDown() override {
        CloseForm();
        QDesktopServices::unsetUrlHandler("mailto");
        QDesktopServices::unsetUrlHandler("http");
        // An empty function clears the dialog hook for the tests that follow.
        SetDialogHook({});
        TScreenTest::TearDown();
    }

    // Any earlier form is closed first, so a test can reopen the screen and have the new form read
    // what the old one stored. The form is built on the folder's session and posts its requests to
    // Posts.
    TSupplierForm& OpenForm() {
        CloseForm();
        Form = std::make_unique<TSupplierForm>(Folder->Session(), Posts);
        return ShowForm();
    }

    // Looks the task up by name on the form; callers dereference the result without a check, so
    // every name used must exist.
    QAction* Act(const char* name) { return Form->Action(name); }
    // The Idle before the check lets pending task updates settle the enabled state. The assertion
    // fails the test with the task's name when the task is disabled, rather than triggering it
    // anyway; being an ASSERT in a helper, it returns only from Run. The Idle after lets queued
    // work from the task finish.
    void Run(const char* name) {
        Idle();
        ASSERT_TRUE(Act(name)->isEnabled()) << name;
        Act(name)->trigger();
        Idle();
    }

    // Strips the markup from a cell, so comparisons see the text without the link, colour or image
    // tags.
    static std::string Plain(const QString& cell) { return MarkupPlainText(cell).toStdString(); }
    // Walks the supplier grid row by row and keeps only rows for which the manager has a record,
    // so the result is the codes in display order; sort and filter checks compare this list whole.
    Texts Codes() {
        Texts codes;
        TGrid* grid = Form->gdSuppliers();
        for (int row = 0; row < grid->RowCount(); ++row)
            if (Form->SupplierManager().Record(row))
                codes.push_back(Plain(grid->Cell(scCode, row)));
        return codes;
    }
    // Same walk over the transaction grid, giving each listed transaction's reference in display
    // order.
    Texts References() {
        Texts refs;
        TGrid* grid = Form->gdTrans();
        for (int row = 0; row < grid->RowCount(); ++row)
            if (Form->TransactionManager().Record(row))
                refs.push_back(Plain(grid->Cell(tcReference, row)));
        return refs;
    }
    // FindRow gives -1 for a supplier that is not listed, which the tests compare against after
    // deletes and filters.
    int SupplierRow(tSupplier* s) { return Form->SupplierManager().FindRow(*s); }
    int TxRow(TTxItem* tx) { return Form->TransactionManager().FindRow(*tx); }
    // The row is checked before SelectRow, so a supplier that is not listed fails with its code
    // instead of selecting row -1. After the idle, the rules must report this supplier as current.
    void Select(tSupplier* s) {
        ASSERT_GE(SupplierRow(s), 0) << s->Rec.Code.Str();
        Form->gdSuppliers()->SelectRow(SupplierRow(s));
        Idle();
        ASSERT_EQ(Form->Rules().CurrentSupplier(), s);
    }
    // Same as Select for the transaction grid: the row is checked first and then confirmed as the
    // rules' current transaction.
    void SelectTx(TTxItem* tx) {
        ASSERT_GE(TxRow(tx), 0) << tx->GetReference();
        Form->gdTrans()->SelectRow(TxRow(tx));
        Idle();
        ASSERT_EQ(Form->Rules().CurrentTransaction(), tx);
    }
    // The texts of the yes/no questions only, in the order asked, so back() is the latest
    // question.
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const TDialogRequest& r : Shown)
            if (r.Kind == TDialogKind::YesNo) texts.push_back(r.Text.toStdString());
        return texts;
    }

    TUrlLog Urls;
    // Every dialog request seen by the hook, in order; tests clear it when they want to count only
    // later messages.
    std::vector<TDialogRequest> Shown;
    // The answer given to every yes/no question; it starts true and a test sets it false to
    // decline.
    bool Yes = true;
};

// The list under the "All" filter, sorted by code; it is also the order expected for the name
// column sorted ascending.
const Texts AllCodes = {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"};
// Acme's transactions in grid order on opening; the date-sort test expects exactly this list
// reversed.
const Texts AcmeRefs = {"A-0", "CHQ100", "A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"};

} // namespace

TEST_F(SupplierFormTest, ShowsTheSuppliersWithWhatTheyAreOwed) {
    OpenForm();
    // The title is the company name followed by " - Suppliers"; the company test later checks that
    // it follows a rename.
    EXPECT_EQ(Form->Title().toStdString(), "Hart & Sons - Suppliers");
    QComboBox* filter = Form->cbFilter();
    ASSERT_EQ(filter->count(), 4);
    EXPECT_EQ(filter->itemText(3).toStdString(), "Deleted");
    EXPECT_FALSE(filter->itemIcon(0).isNull());

    TGrid* grid = Form->gdSuppliers();
    const Texts titles = {"Supplier Code", "Supplier Name", "Contact Name",
                          "Phone Number",  "Total Owing",   "Overdue"};
    // titles covers all six columns, but widths has five entries, and the guard below keeps the
    // index inside widths.
    const int widths[] = {100, 200, 110, 110, 90};
    for (int c = 0; c < SupplierColumnCount; ++c) {
        EXPECT_EQ(grid->ColumnTitle(c).toStdString(), titles[static_cast<size_t>(c)]);
        // As wide as the screen sets it, or as the caption needs when that is wider.
        if (c < 5) {
            // For example, a column the screen sets to 110 whose caption needs 130 pixels must be
            // 130 wide.
            EXPECT_EQ(grid->ColWidth(c), std::max(widths[c], grid->Header()->CaptionWidth(c))) << c;
        }
    }
    // The screen opens on the first filter item, which lists every active supplier.
    EXPECT_EQ(Codes(), AllCodes);

    // Links drawn as links; the note mark after the code of a supplier with a note.
    const int acme = SupplierRow(Co->Acme);
    EXPECT_EQ(Plain(grid->Cell(scCode, acme)), "ACME");
    // The note mark is an image tag at the very end of the code cell; Beta, which has no note, has
    // no image tag at all.
    EXPECT_TRUE(grid->Cell(scCode, acme).endsWith("<IMG src=\"note\">"));
    EXPECT_FALSE(grid->Cell(scCode, SupplierRow(Co->Beta)).contains("IMG"));
    EXPECT_EQ(Plain(grid->Cell(scName, acme)), "Acme & Co");
    // Underlining marks a cell as a link; Beta's name carries no underline, and SupplierLinkAt
    // gives an empty string for it.
    EXPECT_TRUE(grid->Cell(scName, acme).contains("<U>"));
    EXPECT_FALSE(grid->Cell(scName, SupplierRow(Co->Beta)).contains("<U>"));
    EXPECT_EQ(Plain(grid->Cell(scContact, acme)), "Jo Bloggs");
    EXPECT_EQ(Plain(grid->Cell(scTotalOwing, acme)), "$420.00");
    EXPECT_EQ(Plain(grid->Cell(scOverdue, acme)), "$300.00");
    // Beta owes nothing, and its cell is left blank rather than showing a zero amount.
    EXPECT_EQ(Plain(grid->Cell(scTotalOwing, SupplierRow(Co->Beta))), "");
    // The name links to the supplier's web address and the contact to a mailto of its email
    // address.
    EXPECT_EQ(Form->SupplierLinkAt(scName, acme).toStdString(), "http://www.acme.co.nz");
    EXPECT_EQ(Form->SupplierLinkAt(scContact, acme).toStdString(), "mailto:jo@acme.co.nz");
    EXPECT_EQ(Form->SupplierLinkAt(scName, SupplierRow(Co->Beta)).toStdString(), "");

    // The first row is current: its history is shown below.
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);
    EXPECT_EQ(References(), AcmeRefs);
}

TEST_F(SupplierFormTest, FilterChoosesTheSuppliersAndIsStoredAtOnce) {
    OpenForm();
    // Index is the filter item chosen, Codes is the list expected under it, and DeletedList marks
    // the one item that lists deleted suppliers.
    struct TCase {
        int Index;
        Texts Codes;
        bool DeletedList;
    } cases[] = {
        {1, {"ACME", "EPS", "ZETA"}, false},
        {2, {"ACME"}, false},
        {3, {"DELTA"}, true},
        {0, AllCodes, false},
    };
    // The last case returns to index 0, so the loop ends with the full list showing again.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        Form->cbFilter()->setCurrentIndex(c.Index);
        Idle();
        EXPECT_EQ(Codes(), c.Codes);
        // The choice is read back from the company file right after the change, without closing
        // the form; the -1 default tells a missing key from a stored 0.
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "FilterSettings", "SupplierFilter", -1), c.Index);
        // The deleted list offers undelete instead of adding, deleting and new transactions.
        EXPECT_EQ(Act("acActivate")->isVisible(), c.DeletedList);
        for (const char* name :
             {"acAdd", "acDelete", "acNewInvoice", "acNewPayment", "acNewCreditNote"})
            EXPECT_EQ(Act(name)->isVisible(), !c.DeletedList) << name;
        // After each refill, the current supplier is the record at the grid's current row.
        EXPECT_EQ(Form->Rules().CurrentSupplier(),
                  Form->SupplierManager().Record(Form->gdSuppliers()->Row()));
    }
}

TEST_F(SupplierFormTest, TransactionGridShowsTheCurrentSuppliersHistory) {
    OpenForm();
    Select(Co->Acme);
    TGrid* grid = Form->gdTrans();
    EXPECT_EQ(References(), AcmeRefs);
    EXPECT_EQ(grid->ColumnTitle(tcStatus).toStdString(), "Status");
    // The debit column width is checked as a fixed 85, with no caption adjustment.
    EXPECT_EQ(grid->ColWidth(tcDebit), 85);

    // A payment that took a discount is two lines high; a note shows on "Date".
    const int p1 = TxRow(Co->P1);
    EXPECT_EQ(Plain(grid->Cell(tcType, p1)), "Payment\nDiscount");
    EXPECT_EQ(Plain(grid->Cell(tcCredit, p1)), "$95.00\n$5.00");
    // Rows are 21 pixels per text line, so the two-line payment is 42 and a one-line invoice is
    // 21.
    EXPECT_EQ(grid->rowHeight(p1), 42);
    EXPECT_EQ(grid->rowHeight(TxRow(Co->A1)), 21);
    EXPECT_TRUE(grid->Cell(tcDate, TxRow(Co->A3)).endsWith("<IMG src=\"note\">"));
    EXPECT_EQ(Plain(grid->Cell(tcBalance, TxRow(Co->A3))), "$450.00");
    EXPECT_EQ(Plain(grid->Cell(tcStatus, TxRow(Co->A2))), "Part Paid");

    // "Show voided" lists the voided payment, in red.
    Form->cbVoided()->click();
    Idle();
    ASSERT_GE(TxRow(Co->P3), 0);
    EXPECT_EQ(Plain(grid->Cell(tcStatus, TxRow(Co->P3))), "Void");
    EXPECT_TRUE(grid->Cell(tcReference, TxRow(Co->P3)).contains("clred"));
    EXPECT_FALSE(grid->Cell(tcReference, TxRow(Co->P2)).contains("clred"));
    Form->cbVoided()->click();
    Idle();
    EXPECT_EQ(TxRow(Co->P3), -1);

    // Another supplier, then several: their own history, then none.
    Select(Co->Gamma);
    EXPECT_EQ(References(), (Texts{"G-1", "CHQ300"}));
    // Acme is added to the selection while Gamma stays selected. With two rows chosen there is no
    // current supplier, the history grid is empty, and the delete task's text switches to the
    // plural form.
    Form->gdSuppliers()->selectionModel()->select(
        Form->gdSuppliers()->model()->index(SupplierRow(Co->Acme), 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Idle();
    EXPECT_EQ(Form->Rules().CurrentSupplier(), nullptr);
    EXPECT_TRUE(References().empty());
    EXPECT_EQ(Act("acDelete")->text().toStdString(), "Can't delete suppliers (Active)");
}

TEST_F(SupplierFormTest, OnlyTheDateColumnSortsTheTransactions) {
    OpenForm();
    Select(Co->Acme);
    // The reference header does not change the order; only the date column's click reverses it.
    ClickHeader(Form->gdTrans(), tcReference);
    EXPECT_EQ(References(), AcmeRefs);
    ClickHeader(Form->gdTrans(), tcDate);
    EXPECT_EQ(Form->Rules().TransactionSortDirection(), sdDescending);
    EXPECT_EQ(References(), Texts(AcmeRefs.rbegin(), AcmeRefs.rend()));
    // The running balance stays each transaction's own.
    EXPECT_EQ(Plain(Form->gdTrans()->Cell(tcBalance, 0)), "$420.00");
}

TEST_F(SupplierFormTest, SupplierSortFollowsTheHeaderWithTiesOnTheCode) {
    OpenForm();
    struct TCase {
        // Column is the header clicked, Direction the order wanted, and Codes the list expected;
        // suppliers with equal values fall back to the code.
        int Column;
        TSortDirection Direction;
        Texts Codes;
    } cases[] = {
        {scTotalOwing, sdAscending, {"ZETA", "BETA", "BETA2", "GAMMA", "EPS", "ACME"}},
        {scTotalOwing, sdDescending, {"ACME", "EPS", "GAMMA", "BETA2", "BETA", "ZETA"}},
        {scName, sdAscending, AllCodes},
        {scContact, sdAscending, {"BETA2", "EPS", "GAMMA", "ZETA", "BETA", "ACME"}},
        {scOverdue, sdAscending, {"BETA", "BETA2", "EPS", "GAMMA", "ZETA", "ACME"}},
    };
    // A first click may give either direction, depending on the column sorted before, so a second
    // click is made when the direction differs. Ties follow the direction too: BETA comes before
    // BETA2 ascending and after it descending, both owing nothing.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        ClickHeader(Form->gdSuppliers(), c.Column);
        if (Form->Rules().SortDirection() != c.Direction)
            ClickHeader(Form->gdSuppliers(), c.Column);
        EXPECT_EQ(Form->Rules().SortColumn(), c.Column);
        EXPECT_EQ(Codes(), c.Codes);
    }
    // A changed supplier moves to its place in the order.
    ClickHeader(Form->gdSuppliers(), scTotalOwing);
    // The transaction is deleted through the company, not the form; the form learns of it from the
    // company's notification, and the Idle lets the re-sort happen.
    Sys->DeleteTransaction(Co->ZetaCredit, ConfirmWith(Folder->Dialogs));
    Idle();
    EXPECT_EQ(Codes(), (Texts{"BETA", "BETA2", "GAMMA", "ZETA", "EPS", "ACME"}));
}

TEST_F(SupplierFormTest, DeletingASupplierFollowsWhatItHas) {
    OpenForm();
    // Something owed: the task says why it cannot be done.
    Select(Co->Acme);
    // The delete task is disabled, and its text carries the reason in parentheses.
    EXPECT_EQ(Act("acDelete")->text().toStdString(), "Can't delete supplier (Active)");
    EXPECT_FALSE(Act("acDelete")->isEnabled());

    // Only paid transactions: marked deleted after the question, then listed under "Deleted".
    Select(Co->Gamma);
    EXPECT_EQ(Act("acDelete")->text().toStdString(), "Delete supplier");
    // The first question is declined, so Gamma stays active; the second run below answers yes.
    Yes = false;
    Run("acDelete");
    EXPECT_TRUE(Co->Gamma->IsActive());
    Yes = true;
    Run("acDelete");
    // The question separates its two sentences with two carriage returns.
    EXPECT_EQ(Questions().back(), "Supplier \"Gamma Supplies\" has transactions and can't be "
                                  "removed.\r\rDo you wish to mark this supplier as deleted?");
    EXPECT_FALSE(Co->Gamma->IsActive());
    EXPECT_EQ(SupplierRow(Co->Gamma), -1);

    // The deleted list now shows GAMMA as well as DELTA, which is deleted in the company from the
    // start.
    Form->cbFilter()->setCurrentIndex(sfDeleted);
    Idle();
    EXPECT_EQ(Codes(), (Texts{"DELTA", "GAMMA"}));
    Select(Co->Gamma);
    EXPECT_TRUE(Act("acActivate")->isEnabled());
    // Undeleting takes Gamma off the deleted list at once, leaving only DELTA.
    Run("acActivate");
    EXPECT_TRUE(Co->Gamma->IsActive());
    EXPECT_EQ(Codes(), (Texts{"DELTA"}));

    // Nothing at all: removed after its own question; the name shows its "&" once.
    Form->cbFilter()->setCurrentIndex(sfAll);
    Idle();
    // The name is changed on the record directly, just before the question is asked. The question
    // doubles the "&", which the dialog shows as a single one.
    Co->Beta->Rec.Name.Assign("Beta & Sons");
    Select(Co->Beta);
    Run("acDelete");
    EXPECT_EQ(Questions().back(), "Delete Supplier \"Beta && Sons\" - Are you sure?");
    // A supplier with nothing at all is removed from the company, not just marked, so looking up
    // its code finds nothing.
    EXPECT_EQ(Sys->Suppliers.FindByCode("BETA"), nullptr);
    EXPECT_EQ(Codes(), (Texts{"ACME", "BETA2", "EPS", "GAMMA", "ZETA"}));
    // After the removal, another supplier becomes current rather than leaving none.
    EXPECT_NE(Form->Rules().CurrentSupplier(), nullptr);
}

TEST_F(SupplierFormTest, TransactionTasksPostRequestsOnlyWhenTheirScreenExists) {
    OpenForm();
    Select(Co->Acme);
    SelectTx(Co->A3);
    // The task texts follow the kind of the selected transaction; an invoice offers paying it, and
    // a credit note offers using it.
    EXPECT_EQ(Act("acViewTxn")->text().toStdString(), "View this invoice");
    EXPECT_EQ(Act("acDeleteVoidTxn")->text().toStdString(), "Delete this invoice");
    EXPECT_TRUE(Act("acPayInvoiceFromTxn")->isVisible());
    EXPECT_FALSE(Act("acUseCreditFromTxn")->isVisible());
    // Without the entry screens these tasks are shown but cannot be chosen.
    for (const char* name : {"acViewTxn", "acChangeTxn", "acPayInvoiceFromTxn", "acNewInvoice",
                             "acNewPayment", "acNewCreditNote"})
        EXPECT_FALSE(Act(name)->isEnabled()) << name;
    EXPECT_TRUE(Act("acDeleteVoidTxn")->isEnabled());

    RegisterScreenClass<TStandInScreen>(snInvoiceEnterForm);
    RegisterScreenClass<TStandInScreen>(snPaymentEntryForm);
    // The page control lives to the end of the test, so the screens stay present while the tasks
    // run.
    TPageControl pages;
    AddScreen(&pages, snInvoiceEnterForm, "Invoice Entry");
    AddScreen(&pages, snPaymentEntryForm, "Payment Entry");
    Form->MarkAllDirty();
    Idle();

    // Each names this screen as its origin, so that the entry screen comes back to it.
    const auto from = TEntryOrigin::SupplierScreen;
    // The record numbers expected in the requests: the invoice for the tasks on a transaction, and
    // the supplier for the tasks that make something new.
    const LRN a3 = Co->A3->Rec.LRN, acme = Co->Acme->Rec.LRN;
    struct TCase {
        const char* Action;
        TScreenRequest Request;
    } cases[] = {
        {"acViewTxn",
         {TScreenAction::EnterInvoice, TEntryMode::View, from, TRecordKind::Invoice, a3}},
        {"acChangeTxn",
         {TScreenAction::EnterInvoice, TEntryMode::Edit, from, TRecordKind::Invoice, a3}},
        {"acPayInvoiceFromTxn",
         {TScreenAction::EnterPayment, TEntryMode::New, from, TRecordKind::Invoice, a3}},
        {"acNewInvoice",
         {TScreenAction::EnterInvoice, TEntryMode::New, from, TRecordKind::Supplier, acme}},
        {"acNewPayment",
         {TScreenAction::EnterPayment, TEntryMode::New, from, TRecordKind::Supplier, acme}},
    };
    // Posted is cleared before each task, so each task must post exactly one request.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        Posts.Posted.clear();
        Run(c.Action);
        ASSERT_EQ(Posts.Posted.size(), 1u);
        EXPECT_EQ(Posts.Posted[0], c.Request);
    }
    // Credit-note entry is still missing.
    EXPECT_FALSE(Act("acNewCreditNote")->isEnabled());

    // A payment: viewed and edited on payment entry; a credit note used there.
    SelectTx(Co->P2);
    EXPECT_EQ(Act("acViewTxn")->text().toStdString(), "View this payment");
    EXPECT_FALSE(Act("acPayInvoiceFromTxn")->isVisible());
    Posts.Posted.clear();
    // Return on the transaction grid posts the same request the view task would, here for the
    // payment.
    QTest::keyClick(Form->gdTrans(), Qt::Key_Return);
    Idle();
    ASSERT_EQ(Posts.Posted.size(), 1u);
    EXPECT_EQ(Posts.Posted[0], (TScreenRequest{TScreenAction::EnterPayment, TEntryMode::View, from,
                                               TRecordKind::Payment, Co->P2->Rec.LRN}));
    SelectTx(Co->C1);
    EXPECT_TRUE(Act("acUseCreditFromTxn")->isVisible());
    EXPECT_FALSE(Act("acViewTxn")->isEnabled()); // no credit-note entry
    Posts.Posted.clear();
    Run("acUseCreditFromTxn");
    ASSERT_EQ(Posts.Posted.size(), 1u);
    // Using a credit opens payment entry in New mode, with the credit note's number and the
    // Invoice record kind.
    EXPECT_EQ(Posts.Posted[0], (TScreenRequest{TScreenAction::EnterPayment, TEntryMode::New, from,
                                               TRecordKind::Invoice, Co->C1->Rec.LRN}));
}

TEST_F(SupplierFormTest, DeleteAndVoidGoThroughTheCompany) {
    OpenForm();
    Select(Co->Acme);
    SelectTx(Co->A3);
    Run("acDeleteVoidTxn");
    // Deleting the invoice asks one question through the folder's dialogs, not through the
    // fixture's hook.
    ASSERT_EQ(Folder->Dialogs.Questions.size(), 1u);
    EXPECT_EQ(TxRow(Co->A3), -1); // the row went with the invoice
    // Acme's total falls from $420.00 to $120.00 when A3 is deleted, $300.00 less.
    EXPECT_EQ(Plain(Form->gdSuppliers()->Cell(scTotalOwing, SupplierRow(Co->Acme))), "$120.00");
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);

    SelectTx(Co->P2);
    EXPECT_EQ(Act("acDeleteVoidTxn")->text().toStdString(), "Void this payment");
    // The void asks for a reason, and this answer is what that question returns.
    Folder->Dialogs.InputAnswer = "Bounced";
    Run("acDeleteVoidTxn");
    EXPECT_TRUE(Co->P2->IsVoid());
    EXPECT_EQ(TxRow(Co->P2), -1); // voided payments are not shown
    EXPECT_EQ(Plain(Form->gdTrans()->Cell(tcStatus, TxRow(Co->A2))), "Unpaid");
    // Voiding P2 raises Acme's total from $120.00 to $170.00, and A2 goes from part paid back to
    // unpaid.
    EXPECT_EQ(Plain(Form->gdSuppliers()->Cell(scTotalOwing, SupplierRow(Co->Acme))), "$170.00");
}

TEST_F(SupplierFormTest, EmailAsksForAMissingAddressThenOpensTheMailProgram) {
    OpenForm();
    struct TCase {
        // Supplier is the one selected, Asked whether the address question should appear, and Url
        // the mailto expected; Stored is the supplier's address afterwards.
        tSupplier* Supplier;
        bool Asked;
        const char* Answer; // null: the question is cancelled
        std::string Url;
        std::string Stored;
    } cases[] = {
        {Co->Acme, false, nullptr, "mailto:jo@acme.co.nz", "jo@acme.co.nz"},
        {Co->Beta2, true, nullptr, "mailto:", ""},
        {Co->Beta2, true, "ann@beta.example", "mailto:ann@beta.example", "ann@beta.example"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url);
        Select(c.Supplier);
        Urls.Opened.clear();
        ASSERT_TRUE(Act("acMailTo")->isEnabled());
        // The question is modal: it is answered from inside its own event loop.
        bool asked = false;
        // A zero timer fires once the modal loop is running. When no input box is active, as for
        // Acme, which already has an address, it returns and asked stays false.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TInputBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = true;
            EXPECT_EQ(box->windowTitle().toStdString(), "Supplier Email Address");
            EXPECT_EQ(box->lblPrompt()->text().toStdString(),
                      "Please enter an email address for \"beta ltd\".");
            if (c.Answer) {
                box->edtText()->setText(c.Answer);
                box->btnOK()->click();
            } else {
                box->btnCancel()->click();
            }
        });
        // The trigger blocks inside the question's modal loop until the timer answers or cancels
        // it.
        Act("acMailTo")->trigger();
        Idle();
        EXPECT_EQ(asked, c.Asked);
        // The mail program is opened even after a cancel, then with a bare "mailto:", and nothing
        // is stored.
        ASSERT_EQ(Urls.Opened.size(), 1u);
        EXPECT_EQ(Urls.Opened[0], c.Url);
        EXPECT_EQ(c.Supplier->Rec.EMail_Address.Str(), c.Stored);
    }
}

// A plain click on a link follows it (and selects its row, as any click does); with Shift it
// only follows it. When no program can open it, the message window says so.
TEST_F(SupplierFormTest, LinksAreFollowedWithAClickAndCellsHaveHints) {
    OpenForm();
    TGrid* grid = Form->gdSuppliers();
    const int acme = SupplierRow(Co->Acme);
    // Eight pixels inside the left edge of the name cell, where the link text starts. For a
    // 200-wide cell centred at x=100, that is x=8 in cell terms.
    const QPoint onName = grid->visualRect(grid->model()->index(acme, scName)).center() -
                          QPoint(grid->columnWidth(scName) / 2 - 8, 0);
    // Eight pixels inside the right edge of the same cell, past the end of the short link text.
    const QPoint offName = grid->visualRect(grid->model()->index(acme, scName)).center() +
                           QPoint(grid->columnWidth(scName) / 2 - 8, 0);
    // Beta is selected first, so the click's change of selection to Acme can be seen.
    Select(Co->Beta);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, offName);
    Idle();
    EXPECT_TRUE(Urls.Opened.empty()) << "beside the link text a click only selects";
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);
    Select(Co->Beta);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
    Idle();
    EXPECT_EQ(Urls.Opened, (Texts{"http://www.acme.co.nz"}));
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);
    // With Shift the link is opened again, giving a second entry, while the selection stays as it
    // was.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, onName);
    Idle();
    EXPECT_EQ(Urls.Opened, (Texts{"http://www.acme.co.nz", "http://www.acme.co.nz"}));
    // No message has been shown for the three clicks so far.
    EXPECT_TRUE(Shown.empty());

    // No program to open it: said in the program's message window, with what to install.
    SetLinkOpener([](const QUrl&) { return false; });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
    Idle();
    SetLinkOpener(nullptr);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TDialogKind::Information);
    EXPECT_TRUE(Shown[0].Text.startsWith("No program could open http://www.acme.co.nz"))
        << Shown[0].Text.toStdString();
    // The message also names the package to install.
    EXPECT_TRUE(Shown[0].Text.contains("xdg-utils")) << Shown[0].Text.toStdString();
    Shown.clear();

    // Over a link the hint says how to follow it; elsewhere it is the column's hint.
    QHelpEvent overLink(QEvent::ToolTip, onName, grid->viewport()->mapToGlobal(onName));
    QApplication::sendEvent(grid->viewport(), &overLink);
    QWidget* hint = Form->findChild<QWidget*>("hintWindow");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    // The code cell's hint carries the supplier's note, and the name cell's hint carries its
    // address.
    EXPECT_TRUE(Form->SupplierHintAt(scCode, acme).contains("Call before noon"));
    EXPECT_TRUE(Form->SupplierHintAt(scName, acme).contains("1 High Street"));

    Form->cbVoided()->click();
    Idle();
    // The voided payment's hint begins with the void reason in red, before anything else.
    EXPECT_TRUE(Form->TransactionHintAt(tcDate, TxRow(Co->P3))
                    .startsWith("<FONT color=\"clred\"> ** VOID : Cheque lost **</FONT>"));
    EXPECT_TRUE(Form->TransactionHintAt(tcDate, TxRow(Co->A3)).contains("Disputed"));
}

TEST_F(SupplierFormTest, AddressDetailsGrowTheRowsAndComeBack) {
    OpenForm();
    TGrid* grid = Form->gdSuppliers();
    Select(Co->Acme);
    EXPECT_EQ(Act("acAddressDetails")->text().toStdString(), "Show address details");
    Run("acAddressDetails");
    // The rows change height, not the selection.
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);
    EXPECT_EQ(References(), AcmeRefs);
    EXPECT_EQ(Act("acAddressDetails")->text().toStdString(), "Hide address details");
    const int acme = SupplierRow(Co->Acme);
    // With details shown, the name cell adds the address lines below the name, and the phone cell
    // gives the phone and fax on separate prefixed lines.
    EXPECT_EQ(Plain(grid->Cell(scName, acme)), "Acme & Co\n1 High Street\nAuckland");
    EXPECT_EQ(Plain(grid->Cell(scPhone, acme)), "Ph 09 555 1234\nFx 09 555 9999");
    EXPECT_GT(grid->rowHeight(acme), 42);
    EXPECT_EQ(grid->rowHeight(SupplierRow(Co->Beta2)), 21);
    // A supplier changed elsewhere keeps its address lines.
    Sys->ChangeNote(Co->Acme, "New note");
    EXPECT_GT(grid->rowHeight(SupplierRow(Co->Acme)), 42);
    Run("acAddressDetails");
    EXPECT_EQ(Plain(grid->Cell(scName, acme)), "Acme & Co");
    EXPECT_EQ(grid->rowHeight(acme), 21);
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Acme);
}

// Rows are as high as their lines from the first fill on: the address lines restored with the
// settings, and the transactions of one supplier after another's.
TEST_F(SupplierFormTest, RowHeightsFollowTheRowsAtEveryFill) {
    // Four more invoices, G-2 to G-5, give Gamma enough rows to reach the row where Acme's
    // two-line payment sat.
    for (int i = 0; i < 4; ++i)
        Co->AddInvoice(Co->Gamma, EncodeDate(2010, 2, 2 + i), 1000, EncodeDate(2010, 3, 1),
                       "G-" + std::to_string(i + 2));
    // The setting is written before the form opens, so the very first fill must already use it.
    WriteCompanyInt(Sys->DataFilePath(), "GridSettings", "SupplierShowAddress", 1);
    OpenForm();
    TGrid* grid = Form->gdSuppliers();
    EXPECT_GT(grid->rowHeight(SupplierRow(Co->Acme)), 42) << "the address lines show at once";
    EXPECT_EQ(grid->rowHeight(SupplierRow(Co->Beta2)), 21);

    Select(Co->Acme);
    TGrid* trans = Form->gdTrans();
    const int p1 = TxRow(Co->P1);
    ASSERT_GE(p1, 0);
    EXPECT_EQ(trans->rowHeight(p1), 42);
    Select(Co->Gamma);
    // Gamma's list must reach the row that held P1, so a height left over from Acme's list there
    // would be caught.
    ASSERT_GT(trans->RowCount(), p1);
    for (int row = 0; row < trans->RowCount(); ++row)
        EXPECT_EQ(trans->rowHeight(row), 21) << row;
    Select(Co->Acme);
    EXPECT_EQ(trans->rowHeight(TxRow(Co->P1)), 42);
}

TEST_F(SupplierFormTest, SettingsAreKeptPerCompanyAndComeBack) {
    // An index out of range reads as "All"; the splitter position is read as stored.
    WriteCompanyInt(Sys->DataFilePath(), "FilterSettings", "SupplierFilter", 7);
    WriteCompanyInt(Sys->DataFilePath(), "GridSettings", "TransactionSplitter", 220);
    OpenForm();
    EXPECT_EQ(Form->cbFilter()->currentIndex(), 0);
    EXPECT_EQ(Form->HSplitter()->sizes().value(0), 220);

    Form->cbFilter()->setCurrentIndex(sfCurrentDue);
    Idle();
    ClickHeader(Form->gdSuppliers(), scTotalOwing);
    // The second click turns total owing to descending, the direction expected in the stored
    // settings.
    ClickHeader(Form->gdSuppliers(), scTotalOwing);
    Run("acAddressDetails");
    Form->cbVoided()->click();
    Select(Co->Zeta);
    const int zetaRow = Form->gdSuppliers()->Row();
    // Zeta is not in the first row, so restoring the row is shown to be more than a default of 0.
    EXPECT_GT(zetaRow, 0);
    // Closing the form writes the grid settings, which are then read from the company file.
    CloseForm();

    struct TCase {
        const char* Key;
        int Value;
    } stored[] = {
        {"SupplierSortColumn", scTotalOwing},
        {"SupplierSortDirection", sdDescending},
        {"SupplierShowAddress", 1},
        {"SupplierRow", zetaRow},
        {"TransactionFilter", 1},
        {"TransactionSplitter", 220},
    };
    // Each key is read from the GridSettings section, with -1 as the default for a missing key.
    for (const TCase& c : stored)
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "GridSettings", c.Key, -1), c.Value) << c.Key;

    // The reopened form must restore every setting written above, including Zeta as the current
    // supplier.
    OpenForm();
    EXPECT_EQ(Form->cbFilter()->currentIndex(), sfCurrentDue);
    EXPECT_EQ(Codes(), (Texts{"ACME", "EPS", "ZETA"}));
    EXPECT_EQ(Form->gdSuppliers()->SortColumn(), scTotalOwing);
    EXPECT_FALSE(Form->gdSuppliers()->SortAscending());
    EXPECT_EQ(Act("acAddressDetails")->text().toStdString(), "Hide address details");
    EXPECT_TRUE(Form->cbVoided()->isChecked());
    EXPECT_EQ(Form->gdSuppliers()->Row(), zetaRow);
    EXPECT_EQ(Form->Rules().CurrentSupplier(), Co->Zeta);
    EXPECT_EQ(Form->HSplitter()->sizes().value(0), 220);
}

TEST_F(SupplierFormTest, AnotherCompanyBringsItsOwnSuppliersAndSettings) {
    OpenForm();
    // The first company's GUID, used later to return to it.
    const std::string first = Sys->CompanyGUID();
    Form->cbFilter()->setCurrentIndex(sfOverdue);
    Run("acAddressDetails");
    Idle();

    Co.reset(); // the records go with the company
    Folder->Session().NewCompany("Second & Co");
    Idle();
    EXPECT_EQ(Form->Title().toStdString(), "Second & Co - Suppliers");
    // The new company has no stored settings, so the filter, details and current supplier start
    // from their defaults.
    EXPECT_EQ(Form->cbFilter()->currentIndex(), sfAll);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(Act("acAddressDetails")->text().toStdString(), "Show address details");
    EXPECT_EQ(Form->Rules().CurrentSupplier(), nullptr);

    // Back to the first: what was written before the change is read again.
    Folder->Session().ChangeCompany(first);
    Idle();
    EXPECT_EQ(Form->Title().toStdString(), "Hart & Sons - Suppliers");
    EXPECT_EQ(Form->cbFilter()->currentIndex(), sfOverdue);
    EXPECT_EQ(Act("acAddressDetails")->text().toStdString(), "Hide address details");
    // The company file was saved without the test's records: none is overdue.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(SupplierFormTest, NotificationsFromElsewhereRepaintWhatTheyConcern) {
    OpenForm();
    Select(Co->Acme);
    // A note on another supplier: its row alone shows the mark.
    Sys->ChangeNote(Co->Beta, "Ring first");
    EXPECT_TRUE(Form->gdSuppliers()->Cell(scCode, SupplierRow(Co->Beta)).contains("IMG"));
    // A note on a transaction of the current supplier.
    Sys->ChangeNote(Co->A2, "Query");
    EXPECT_TRUE(Form->gdTrans()->Cell(tcDate, TxRow(Co->A2)).contains("IMG"));
    // The cut-off hides older transactions; what is owed stays.
    Sys->SetCutoffPeriod(cpThreeMonths);
    Idle();
    EXPECT_EQ(References(), (Texts{"A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"}));
    EXPECT_EQ(Plain(Form->gdSuppliers()->Cell(scTotalOwing, SupplierRow(Co->Acme))), "$420.00");
    // The company's details: the title follows.
    Sys->CompanyRec.Company_Name.Assign("Hart & Daughters");
    // The company's name is changed on its record, then broadcast as a company change; the title
    // follows without an Idle.
    Sys->Broadcast({TChanged::Company, TChangeKind::Changed});
    EXPECT_EQ(Form->Title().toStdString(), "Hart & Daughters - Suppliers");
}

TEST_F(SupplierFormTest, ReportsRunTheMainWindowsLaunchersOnTheCompany) {
    OpenForm();
    // The detailed aging task is disabled before any launcher is registered.
    EXPECT_FALSE(Act("acRptSupplierDetailedAging")->isEnabled());
    std::vector<std::pair<std::string, TCreditorsSystem*>> runs;
    for (const char* name : {"acRptSupplierList", "acRptSupplierAging", "acRptSupplierAgingDetail"})
        SetMainCommand(name, [&runs, name](TCompanySession& session) {
            runs.push_back({name, &session.Company()});
        });
    // The tasks are recomputed, so the newly registered launchers make them available before they
    // are run.
    Form->MarkTasksDirty();
    Run("acRptSupplierList");
    Run("acRptSupplierAging");
    // This task runs the main command named "acRptSupplierAgingDetail", as the check on runs[2]
    // shows.
    Run("acRptSupplierDetailedAging");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].first, "acRptSupplierAgingDetail");
    // Every launcher was run on the session of the company under test.
    for (const auto& run : runs)
        EXPECT_EQ(run.second, Sys);
}

TEST_F(SupplierFormTest, AddingEditingAndNotesGoThroughTheirDialogs) {
    OpenForm();
    // Adding: the new supplier is listed and becomes the current one.
    Idle();
    // The callback runs on the next modal dialog of this type; the trigger below blocks until the
    // dialog closes.
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        dlg.eCode()->setText("NEWCO");
        dlg.eName()->setText("New & Co");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    Act("acAdd")->trigger();
    Idle();
    tSupplier* added = Sys->Suppliers.FindByCode("NEWCO");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Form->Rules().CurrentSupplier(), added);
    // The new supplier is listed in code order, between GAMMA and ZETA.
    EXPECT_EQ(Codes(), (Texts{"ACME", "BETA", "BETA2", "EPS", "GAMMA", "NEWCO", "ZETA"}));

    // A new code moves it to its place.
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        EXPECT_EQ(dlg.eName()->text().toStdString(), "New & Co");
        dlg.eCode()->setText("AAA");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    Act("acEdit")->trigger();
    Idle();
    // With its code changed to AAA, the edited supplier moves to the top of the list and stays
    // current.
    EXPECT_EQ(Codes().front(), "AAA");
    EXPECT_EQ(Form->Rules().CurrentSupplier(), added);

    // A note: stored, the row marked, the task renamed.
    WhenModal<TEditNoteForm>([](TEditNoteForm& form) {
        form.Postit()->mNotes()->setPlainText("Call first");
        QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
    });
    Act("acEditNotes")->trigger();
    Idle();
    EXPECT_EQ(added->Rec.Notes, "Call first");
    EXPECT_TRUE(Form->gdSuppliers()->Cell(scCode, SupplierRow(added)).contains("IMG"));
    // Once a note exists, the task's text says it edits the note.
    EXPECT_EQ(Act("acEditNotes")->text().toStdString(), "Edit the note for this supplier");

    // A note on a payment.
    Select(Co->Acme);
    SelectTx(Co->P2);
    // Before a note is attached, the payment task offers to attach one; afterwards, its text is
    // for editing it.
    EXPECT_EQ(Act("acAttachNoteToTxn")->text().toStdString(), "Attach a note to this payment");
    WhenModal<TEditNoteForm>([](TEditNoteForm& form) {
        form.Postit()->mNotes()->setPlainText("Bounced once");
        QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
    });
    Act("acAttachNoteToTxn")->trigger();
    Idle();
    EXPECT_EQ(Co->P2->Rec.Notes, "Bounced once");
    EXPECT_TRUE(Form->gdTrans()->Cell(tcDate, TxRow(Co->P2)).contains("IMG"));
    EXPECT_EQ(Act("acAttachNoteToTxn")->text().toStdString(), "Edit the note for this payment");
}

#include "SupplierFormTest.moc"
