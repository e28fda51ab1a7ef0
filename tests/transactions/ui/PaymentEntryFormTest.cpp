// The payment screen in its window, on the small company of PaymentEntryFixture.h, on the
// offscreen platform: opened by requests as the main window hands them on, driven by clicks and
// typing in its grids and buttons, with the message boxes answered by the dialog hook.
#include "transactions/ui/frmPaymentEntry.h"

#include "app/AppMessages.h"
#include "app/EntryEdits.h"
#include "app/MsgAsHint.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "model/DBSystem.h"
#include "support/ModalWindows.h"
#include "support/ScreenRequests.h"
#include "transactions/PaymentEntryFixture.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/frmBankAccounts.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixed before the company is made: the company fixes its session date on first use.
struct TSessionDate {
    // The fixture's first member, SessionDate, is constructed before Sys and Co, so the company
    // sees 31 March 2010 from its first use. The destructor sets the override back to 0 once the
    // fixture is gone.
    TSessionDate() { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    ~TSessionDate() { SetSessionDateOverride(0); }
};

// Converts Qt text to std::string so gtest comparisons against string literals print readable
// values when they fail.
std::string Std(const QString& text) {
    return text.toStdString();
}

using Actions = std::vector<TScreenAction>;

// Each test gets a new payment form over a new system and company, registered with Sys and shown.
// Every message box the form raises goes through the dialog hook, which records it in Shown and
// answers it from AnswerOK and AnswerSave.
class PaymentEntryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The button list is checked before the kind, so any box offering exactly OK and Cancel is
        // answered from AnswerOK whatever its kind. Other Yes/No boxes, such as Abandon Changes
        // with its Save and Cancel buttons, are answered from AnswerSave. Everything else gets its
        // own default result.
        SetDialogHook([this](const TDialogRequest& r) {
            Shown.push_back(r);
            if (r.Buttons == QStringList{"OK", "Cancel"}) return AnswerOK ? mrOk : mrCancel;
            if (r.Kind == TDialogKind::YesNo) return AnswerSave ? mrYes : mrNo;
            return r.DefaultResult;
        });
        // Posts stands in for the main window: whatever the form asks the application to show next
        // lands in Posts.Posted instead of being carried out.
        Form = std::make_unique<TPaymentEntryForm>(Sys, Posts);
        Sys.RegisterScreen(Form.get());
        // A fixed size gives both grids room, so the cells that Click aims at lie inside their
        // viewports.
        Form->resize(1100, 750);
        Form->show();
        // ScreenShown comes after show(). processEvents then lets pending show and layout events
        // finish before a test drives any widget.
        Form->ScreenShown();
        QApplication::processEvents();
    }

    void TearDown() override {
        // Unregistered before the form is destroyed, so Sys keeps no pointer to a deleted screen.
        Sys.UnregisterScreen(Form.get());
        Form.reset();
        // The hook captured this, so it is cleared before the fixture goes; a later box would
        // otherwise call into a dead fixture.
        SetDialogHook({});
    }

    // The request as the main window passes it on.
    void Open(TEntryMode mode, TEntryOrigin origin, TDBItem* object) {
        // Cleared first, so PostedMessages and Posts.Posted report only what follows from this
        // request.
        Posts.Posted.clear();
        Form->HandleRequest(MakeScreenRequest(TScreenAction::EnterPayment, mode, origin, object));
        QApplication::processEvents();
    }

    // A negative row means the item is not in the grid; tests ASSERT_GE on it before clicking, so
    // a missing invoice fails there instead of at an invalid index.
    int Row(TInvoice* invoice) const { return Form->Rules().FindInvoiceRow(invoice); }
    int CreditRow(TInvoice* credit) const { return Form->Rules().FindCreditRow(credit); }
    QModelIndex Cell(QTableView* grid, int row, int column) const {
        return grid->model()->index(row, column);
    }
    std::string Text(QTableView* grid, int row, int column) const {
        return Std(Cell(grid, row, column).data().toString());
    }
    // A cell without a check state gives an invalid variant, whose toInt() is 0, so it reads as
    // not ticked.
    bool Ticked(QTableView* grid, int row, int column) const {
        return Cell(grid, row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // The ASSERT_TRUE leaves only this helper, not the calling test. scrollTo brings the cell into
    // view so its visualRect centre is a real point on the viewport.
    void Click(QTableView* grid, int row, int column) {
        const QModelIndex index = Cell(grid, row, column);
        ASSERT_TRUE(index.isValid());
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(index).center());
        QApplication::processEvents();
    }
    // Typing into the amount-paid cell and pressing Enter.
    void TypeAmount(int row, const QString& text) {
        QTableView* grid = Form->gdInvoices();
        grid->setFocus();
        // Making the amount cell current and calling edit() opens the delegate's editor. The
        // editor is then found among the grid's children by its object name.
        grid->setCurrentIndex(Cell(grid, row, icAmountPaid));
        grid->edit(grid->currentIndex());
        auto* editor = grid->findChild<QLineEdit*>("AmountPaidEditor");
        ASSERT_NE(editor, nullptr);
        // selectAll makes the typed text replace the amount already shown, e.g. the $100.00 that
        // Pay in Full filled in, rather than being appended to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Gives "Caption: Text" for every recorded box of that kind, in the order the boxes were
    // shown.
    std::vector<std::string> Captions(TDialogKind kind) const {
        std::vector<std::string> texts;
        for (const TDialogRequest& r : Shown)
            if (r.Kind == kind) texts.push_back(Std(r.Caption) + ": " + Std(r.Text));
        return texts;
    }
    // Keeps only the action of each posted request; mode, origin and object are dropped.
    Actions PostedMessages() const {
        Actions asked;
        for (const TScreenRequest& r : Posts.Posted)
            asked.push_back(r.Action);
        return asked;
    }
    // Empty when no alert is showing, so a test can compare with "" to mean no hint, as the
    // typed-amount cases do.
    std::string Alert() const {
        return Form->Alert()->Showing() ? Std(Form->Alert()->Text()) : std::string();
    }

    TSessionDate SessionDate;
    TCreditorsSystem Sys;
    TPaymentCompany Co{Sys};
    TPostLog Posts; // the main window
    std::unique_ptr<TPaymentEntryForm> Form;
    std::vector<TDialogRequest> Shown;
    // Both answers default to accepting; tests change them just before the step whose box they
    // mean to steer.
    bool AnswerOK = true;
    bool AnswerSave = true;
};

} // namespace

// With no bank account on file, the only method is Cash, the method combo is disabled, and the
// set-up hint sits in the account combo as both placeholder and tooltip.
TEST_F(PaymentEntryFormTest, WithoutABankAccountTheMethodIsCashAndTheSetUpHintShows) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    EXPECT_EQ(Std(Form->Title()), "Hart & Sons - Enter a new payment");
    EXPECT_EQ(Std(Form->cbSupplier()->currentText()), "ACME");
    EXPECT_EQ(Std(Form->cbPaymentMethod()->currentText()), "Cash");
    EXPECT_FALSE(Form->cbPaymentMethod()->isEnabled());
    EXPECT_EQ(Form->cbBankAccount()->currentIndex(), -1);
    const std::string hint =
        "Setup a bank account in the setup menu to enable payment methods other than cash";
    EXPECT_EQ(Std(Form->cbBankAccount()->placeholderText()), hint);
    EXPECT_EQ(Std(Form->cbBankAccount()->toolTip()), hint);
    EXPECT_EQ(Std(Form->lblReference()->text()), "Reference:");

    // Accounts added elsewhere reach the combo, and the first one is chosen with its method.
    Co.AddBankAccounts();
    // The two accounts reach the open form without a new request; the first is Co.Cheque, and its
    // method changes the reference label.
    EXPECT_EQ(Form->cbBankAccount()->count(), 2);
    EXPECT_TRUE(Form->cbBankAccount()->placeholderText().isEmpty());
    EXPECT_EQ(Form->Rules().BankAccount(), Co.Cheque);
    EXPECT_EQ(Std(Form->cbPaymentMethod()->currentText()), "Cheque");
    EXPECT_TRUE(Form->cbPaymentMethod()->isEnabled());
    EXPECT_EQ(Std(Form->lblReference()->text()), "Cheque number:");

    // Choosing an account brings its own method; choosing "Cash" lets the account go.
    Form->cbBankAccount()->setCurrentIndex(Form->cbBankAccount()->findText("12-3456-0002"));
    // Choosing the savings account switches the method to Internet Banking, and the label goes
    // back to the plain "Reference:".
    EXPECT_EQ(Form->Rules().BankAccount(), Co.Savings);
    EXPECT_EQ(Std(Form->cbPaymentMethod()->currentText()), "Internet Banking");
    EXPECT_EQ(Std(Form->lblReference()->text()), "Reference:");
    // Picking Cash drops the account, empties the account combo (index -1) and disables the method
    // combo again.
    Form->cbPaymentMethod()->setCurrentIndex(Form->cbPaymentMethod()->findText("Cash"));
    EXPECT_EQ(Form->Rules().BankAccount(), nullptr);
    EXPECT_EQ(Form->cbBankAccount()->currentIndex(), -1);
    EXPECT_FALSE(Form->cbPaymentMethod()->isEnabled());
    EXPECT_EQ(Form->cbBankAccount()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(PaymentEntryFormTest, InsertInTheCombosAddsAnAccountOrAMethodAndChoosesIt) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    // WhenModal is set up before the key press because the dialog runs modally; the callback fills
    // in the dialog and presses OK while it is open.
    WhenModal<TBankAccountForm>([](TBankAccountForm& dialog) {
        dialog.eBankAccountNumber()->setText("03-1111-0001");
        dialog.eBankAccountName()->setText("Trading");
        dialog.cbPaymentMethod()->setCurrentIndex(dialog.cbPaymentMethod()->findText("Cheque"));
        dialog.btnOK()->click();
    });
    QTest::keyClick(Form->cbBankAccount(), Qt::Key_Insert);
    // The fixture starts with no accounts here, so exactly one means the dialog saved its account.
    ASSERT_EQ(Sys.BankAccounts.Count(), 1);
    EXPECT_EQ(Std(Form->cbBankAccount()->currentText()), "03-1111-0001");
    EXPECT_EQ(Std(Form->cbPaymentMethod()->currentText()), "Cheque");
    EXPECT_TRUE(Form->cbBankAccount()->placeholderText().isEmpty());
    EXPECT_EQ(Std(Form->lblReference()->text()), "Cheque number:");

    // The same pattern for a new payment method, opened by Insert on the method combo.
    WhenModal<TPaymentMethodForm>([](TPaymentMethodForm& dialog) {
        dialog.ePaymentMethod()->setText("Bank Draft");
        dialog.btnOK()->click();
    });
    Form->cbPaymentMethod()->setFocus();
    QTest::keyClick(Form->cbPaymentMethod(), Qt::Key_Insert);
    ASSERT_NE(Co.Method("Bank Draft"), nullptr);
    EXPECT_EQ(Std(Form->cbPaymentMethod()->currentText()), "Bank Draft");
    // Adding a method leaves the chosen account in place, yet the label shows "Reference:" because
    // the new method is not Cheque.
    EXPECT_EQ(Form->Rules().BankAccount(), Sys.BankAccounts.At(0));
    EXPECT_EQ(Std(Form->lblReference()->text()), "Reference:");
    // The new method takes its place in the list's order, not after "Other".
    std::vector<std::string> listed, ordered;
    // Combo texts are cut to their first 60 characters before they are compared with the stored
    // method names, in Sys.PaymentMethods order.
    for (int i = 0; i < Form->cbPaymentMethod()->count(); ++i)
        listed.push_back(Std(Form->cbPaymentMethod()->itemText(i)).substr(0, 60));
    for (TPaymentMethod* method : Sys.PaymentMethods)
        ordered.push_back(method->Rec.Payment_Method.Str());
    EXPECT_EQ(listed, ordered);
    EXPECT_EQ(listed.front(), "Bank Draft");
}

TEST_F(PaymentEntryFormTest, PayInFullWithALiveDiscountPaysTheInvoice) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    QTableView* grid = Form->gdInvoices();
    const int live = Row(Co.ALive);
    ASSERT_GE(live, 0);
    // ALive totals $110.00 with a $10.00 discount that is still live, so the discount cell has no
    // colour of its own, unlike AOld's red one.
    EXPECT_EQ(Text(grid, live, icTotal), "$110.00");
    EXPECT_EQ(Text(grid, live, icDiscount), "$10.00");
    EXPECT_FALSE(Cell(grid, live, icDiscount).data(Qt::ForegroundRole).isValid());
    // The expired discount of another invoice is red.
    EXPECT_EQ(Cell(grid, Row(Co.AOld), icDiscount).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));

    // Pay in Full on a live discount also ticks Use Discount: 110 - 10 = $100.00 paid. With no
    // credit note used, both the invoice total and the payment show $100.00.
    Click(grid, live, icPayInFull);
    EXPECT_TRUE(Ticked(grid, live, icPayInFull));
    EXPECT_TRUE(Ticked(grid, live, icUseDiscount));
    EXPECT_EQ(Text(grid, live, icAmountPaid), "$100.00");
    EXPECT_EQ(Std(Form->cxInvoiceTotal()->text()), "$100.00");
    EXPECT_EQ(Std(Form->cxPayment()->text()), "$100.00");
    EXPECT_TRUE(Form->HasUnsavedChanges());

    // The count is taken first so the save is checked as adding exactly one payment.
    const int payments = Sys.Payments.Count();
    QTest::mouseClick(Form->btnSaveExit(), Qt::LeftButton);
    QApplication::processEvents();
    // The $100.00 clears the $110.00 invoice because the $10.00 discount is taken, leaving a
    // balance of 0.
    ASSERT_EQ(Sys.Payments.Count(), payments + 1);
    EXPECT_EQ(Co.ALive->Balance(), 0);
    EXPECT_EQ(Co.ALive->StatusText(), "Paid");
    // Back where it came from, cleared for the next payment.
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowSuppliers});
    EXPECT_FALSE(Form->HasUnsavedChanges());
    EXPECT_EQ(Form->cbSupplier()->currentIndex(), -1);
    EXPECT_EQ(Form->gdInvoices()->model()->rowCount(), 0);
}

TEST_F(PaymentEntryFormTest, ATypedAmountIsCheckedAgainstTheBalance) {
    struct TCase {
        const char* Typed;
        const char* Hint; // "" for none
        const char* Cell;
        bool PayInFull;
    };
    const TCase cases[] = {
        {"120.00", "Cannot pay more than the invoice balance", "$110.00", true},
        {"-5.00", "Cannot make a negative payment", "", false},
        {"100.00", "", "$100.00", false}, // balance less discount by hand: no discount
        {"40", "", "$40.00", false},
    };
    // Each case opens the form anew and ticks Pay in Full with the discount before typing, so
    // every case starts from $100.00 with Use Discount ticked.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
        QTableView* grid = Form->gdInvoices();
        const int live = Row(Co.ALive);
        Click(grid, live, icPayInFull);
        ASSERT_TRUE(Ticked(grid, live, icUseDiscount));
        // After any typed amount, Use Discount is unticked. 120 is above the $110.00 balance, so
        // it is refused and the cell shows the full balance with Pay in Full still ticked. -5 is
        // refused and leaves the cell empty. Typing 100, the discounted sum, takes no discount.
        TypeAmount(live, c.Typed);
        EXPECT_EQ(Alert(), c.Hint);
        EXPECT_EQ(Text(grid, live, icAmountPaid), c.Cell);
        EXPECT_EQ(Ticked(grid, live, icPayInFull), c.PayInFull);
        EXPECT_FALSE(Ticked(grid, live, icUseDiscount));
        // An empty cell adds nothing, so the invoice total then reads $0.00.
        EXPECT_EQ(Std(Form->cxInvoiceTotal()->text()), std::string(*c.Cell ? c.Cell : "$0.00"));
        // The hint is hidden and Finish is called before the next case opens the form again.
        Form->Alert()->Hide();
        Form->Finish();
    }
}

TEST_F(PaymentEntryFormTest, ACreditNoteBiggerThanTheInvoicesIsRefused) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    // APlain is paid in full and CN80 used: the $80.00 credit against the $50.00 invoice gives 50
    // - 80 = -$30.00.
    Click(Form->gdInvoices(), Row(Co.APlain), icPayInFull);
    Click(Form->gdCredits(), CreditRow(Co.CN80), ccUseCredit);
    EXPECT_TRUE(Ticked(Form->gdCredits(), CreditRow(Co.CN80), ccUseCredit));
    EXPECT_EQ(Std(Form->cxCreditNoteTotal()->text()), "$80.00");
    EXPECT_EQ(Std(Form->cxPayment()->text()), "-$30.00");

    const int payments = Sys.Payments.Count();
    // A payment that comes out as a credit is refused with an information box. Nothing is saved,
    // and nothing is posted.
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    EXPECT_EQ(Captions(TDialogKind::Information),
              std::vector<std::string>{"Save Payment: The payment total is a credit amount "
                                       "\u2013 either choose another invoice to pay, or deselect "
                                       "a credit note."});
    EXPECT_EQ(Sys.Payments.Count(), payments);
    EXPECT_TRUE(Posts.Posted.empty());
    // The input stays; the smaller credit note covers the invoice exactly and is accepted.
    Click(Form->gdCredits(), CreditRow(Co.CN80), ccUseCredit);
    Click(Form->gdCredits(), CreditRow(Co.CN50), ccUseCredit);
    EXPECT_EQ(Std(Form->cxPayment()->text()), "$0.00");
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    ASSERT_EQ(Sys.Payments.Count(), payments + 1);
    EXPECT_EQ(Co.CN50->StatusText(), "Used");
    EXPECT_EQ(Co.APlain->StatusText(), "Paid");
}

TEST_F(PaymentEntryFormTest, AStoredPaymentOpensOnlyItsMethodReferenceAndNote) {
    Co.AddBankAccounts();
    // A payment dated 20 March 2010 allocating 5000 to APlain, shown below as $50.00. Its account,
    // method and reference are set straight on the record afterwards.
    TPayment* p = Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 20), {{Co.APlain, 5000}});
    p->Rec.Bank_Account = Co.Cheque->Rec.LRN;
    p->Rec.Payment_Method_LRN = Co.Method("Cheque")->Rec.LRN;
    p->Rec.Reference.Assign("100200");

    // In Edit mode, supplier and date are fixed, but the account and the reference stay open. Only
    // Save & Exit is shown, and Finished reads Cancel.
    Open(TEntryMode::Edit, TEntryOrigin::SupplierScreen, p);
    EXPECT_EQ(Std(Form->Title()), "Hart & Sons - Edit payment");
    EXPECT_EQ(Form->cbSupplier()->count(), 1);
    EXPECT_FALSE(Form->cbSupplier()->isEnabled());
    EXPECT_FALSE(Form->eDate()->isEnabled());
    EXPECT_EQ(GetDateEditValue(Form->eDate()), TPaymentCompany::D(2010, 3, 20));
    EXPECT_TRUE(Form->cbBankAccount()->isEnabled());
    EXPECT_TRUE(Form->eReference()->isEnabled());
    EXPECT_EQ(Std(Form->lblReference()->text()), "Cheque number:");
    EXPECT_EQ(Std(Form->eReference()->text()), "100200");
    EXPECT_TRUE(Form->btnSaveExit()->isVisible());
    EXPECT_FALSE(Form->btnSave()->isVisible());
    EXPECT_EQ(Std(Form->btnFinished()->text()), "Cancel");
    QTableView* grid = Form->gdInvoices();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(Text(grid, 0, icAmountPaid), "$50.00");
    EXPECT_TRUE(Ticked(grid, 0, icPayInFull));
    // No cell of the allocation can be changed.
    Click(grid, 0, icPayInFull);
    EXPECT_TRUE(Ticked(grid, 0, icPayInFull));
    EXPECT_FALSE(Cell(grid, 0, icAmountPaid).flags() & Qt::ItemIsEditable);

    // A new cheque number is stored with Save.
    Form->eReference()->setFocus();
    // selectAll makes the typed number replace 100200 rather than extend it.
    Form->eReference()->selectAll();
    QTest::keyClicks(Form->eReference(), "100201");
    EXPECT_TRUE(Form->HasUnsavedChanges());
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    // Saving changes the reference but leaves the single payment link as it was.
    EXPECT_EQ(p->Rec.Reference.Str(), "100201");
    EXPECT_EQ(p->PaymentLinks.Count(), 1);
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowSuppliers});

    // In view mode only the note is open, and a change of it is kept at once.
    Open(TEntryMode::View, TEntryOrigin::TransactionList, p);
    EXPECT_EQ(Std(Form->Title()), "Hart & Sons - View payment");
    EXPECT_FALSE(Form->cbBankAccount()->isEnabled());
    EXPECT_FALSE(Form->cbPaymentMethod()->isEnabled());
    EXPECT_FALSE(Form->eReference()->isEnabled());
    EXPECT_FALSE(Form->btnSaveExit()->isVisible());
    EXPECT_EQ(Std(Form->btnFinished()->text()), "&OK");
    EXPECT_TRUE(Form->btnFinished()->isDefault());
    EXPECT_TRUE(Form->Postit()->isEnabled());
    // The note is emptied, typed into, and CheckTextChange stores it on the record at once, with
    // no Save.
    Form->Postit()->SetText("");
    QTest::keyClicks(Form->Postit()->mNotes(), "Posted on Monday");
    Form->Postit()->CheckTextChange();
    EXPECT_EQ(p->Rec.Notes, "Posted on Monday");
    Form->btnFinished()->click();
    QApplication::processEvents();
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowPayments});
    // No Yes/No box came up, since the note was already kept when the form closed.
    EXPECT_TRUE(Captions(TDialogKind::YesNo).empty());
}

TEST_F(PaymentEntryFormTest, AVoidedPaymentShowsItsVoidInsteadOfTheGrids) {
    TPayment* p = Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 20), {{Co.APlain, 5000}});
    // Voided on 30 March 2010 with a reason; opening it then shows the void group in place of both
    // grids.
    Sys.ApplyVoid(p, TPaymentCompany::D(2010, 3, 30), "Cheque lost");

    Open(TEntryMode::View, TEntryOrigin::SupplierScreen, p);
    EXPECT_TRUE(Form->gbVoid()->isVisible());
    EXPECT_FALSE(Form->gdInvoices()->isVisible());
    EXPECT_FALSE(Form->gdCredits()->isVisible());
    // The void date is shown as day/month/two-digit year, and the payment still shows its $50.00.
    EXPECT_EQ(Std(Form->lblVoidDate()->text()), "30/03/10");
    EXPECT_EQ(Std(Form->edtVoidReason()->text()), "Cheque lost");
    EXPECT_EQ(Std(Form->cxPayment()->text()), "$50.00");

    // The next new payment has its grids back.
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    EXPECT_FALSE(Form->gbVoid()->isVisible());
    EXPECT_TRUE(Form->gdInvoices()->isVisible());
}

TEST_F(PaymentEntryFormTest, CorrectingTheCodingComesBackToTheSamePayment) {
    // The chart is switched on before opening. Saving then shows one warning box headed Invalid
    // Payment.
    Sys.CompanyRec.Use_Chart = true;
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Beta);
    Click(Form->gdInvoices(), Row(Co.B1), icPayInFull);
    Form->eReference()->setFocus();
    QTest::keyClicks(Form->eReference(), "778");

    AnswerOK = true;
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    // With AnswerOK the warning is accepted, and the form posts a request to edit B1 with
    // PaymentEntry as its origin, instead of saving.
    ASSERT_EQ(Captions(TDialogKind::Warning).size(), 1u);
    EXPECT_EQ(Std(Shown.back().Caption), "Invalid Payment");
    ASSERT_EQ(Posts.Posted.size(), 1u);
    EXPECT_EQ(Posts.Posted[0],
              (TScreenRequest{TScreenAction::EnterInvoice, TEntryMode::Edit,
                              TEntryOrigin::PaymentEntry, TRecordKind::Invoice, Co.B1->Rec.LRN}));

    // Invoice entry sends the payment request back when it closes.
    Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr);
    EXPECT_EQ(Std(Form->cbSupplier()->currentText()), "BETA");
    EXPECT_EQ(Std(Form->eReference()->text()), "778");
    EXPECT_TRUE(Ticked(Form->gdInvoices(), Row(Co.B1), icPayInFull));
    EXPECT_EQ(Form->gdInvoices()->currentIndex(),
              Cell(Form->gdInvoices(), Row(Co.B1), icPayInFull));
    EXPECT_EQ(Form->focusWidget(), Form->gdInvoices());

    // Cancel in the box leaves the payment at once.
    AnswerOK = false;
    Posts.Posted.clear();
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowSuppliers});
    EXPECT_FALSE(Form->HasUnsavedChanges());
}

TEST_F(PaymentEntryFormTest, OpenedForAnInvoiceOrACreditNoteItIsTickedAndCurrent) {
    struct TCase {
        const char* Name;
        TInvoice* TPaymentCompany::*Item;
        bool Credit;
        int Column;
        const char* InvoiceTotal;
        const char* CreditTotal;
        bool DiscountTicked;
    };
    const TCase cases[] = {
        {"live discount", &TPaymentCompany::ALive, false, icPayInFull, "$100.00", "$0.00", true},
        {"expired discount", &TPaymentCompany::AOld, false, icPayInFull, "$110.00", "$0.00", false},
        {"part paid", &TPaymentCompany::APart, false, icPayInFull, "$150.00", "$0.00", false},
        {"credit note", &TPaymentCompany::CN50, true, ccUseCredit, "$0.00", "$50.00", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoice* item = Co.*c.Item;
        // Opening from the invoice list with an item ticks that item and makes its check cell
        // current. The totals give $100.00 with the live discount, $110.00 with an expired one,
        // $150.00 for the part-paid balance, and $50.00 in credit for the note.
        Open(TEntryMode::New, TEntryOrigin::InvoiceList, item);
        EXPECT_EQ(Std(Form->cbSupplier()->currentText()), "ACME");
        QTableView* grid = c.Credit ? Form->gdCredits() : Form->gdInvoices();
        const int row = c.Credit ? CreditRow(item) : Row(item);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(Ticked(grid, row, c.Column));
        if (!c.Credit) {
            EXPECT_EQ(Ticked(grid, row, icUseDiscount), c.DiscountTicked);
        }
        EXPECT_EQ(grid->currentIndex(), Cell(grid, row, c.Column));
        EXPECT_EQ(Form->focusWidget(), grid);
        EXPECT_EQ(Std(Form->cxInvoiceTotal()->text()), c.InvoiceTotal);
        EXPECT_EQ(Std(Form->cxCreditNoteTotal()->text()), c.CreditTotal);
        // Set after the first case has been checked. The first Open has no unsaved input, so only
        // the later ones meet the Abandon Changes box, and it drops their ticked item.
        AnswerSave = false; // the next request drops this one
    }
}

TEST_F(PaymentEntryFormTest, ClosingReturnsToTheScreenItCameFrom) {
    const struct {
        TEntryOrigin Origin;
        TScreenAction Return;
    } cases[] = {
        {TEntryOrigin::TransactionList, TScreenAction::ShowPayments},
        {TEntryOrigin::SupplierScreen, TScreenAction::ShowSuppliers},
        {TEntryOrigin::InvoiceList, TScreenAction::ShowInvoices},
        {TEntryOrigin::CreditNoteList, TScreenAction::ShowCreditNotes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Origin));
        // Each origin maps to its own return action. With no input, Finished posts it without
        // asking.
        Open(TEntryMode::New, c.Origin, Co.Acme);
        Form->btnFinished()->click();
        QApplication::processEvents();
        EXPECT_EQ(PostedMessages(), Actions{c.Return});
    }
    EXPECT_TRUE(Captions(TDialogKind::YesNo).empty());
}

TEST_F(PaymentEntryFormTest, ARequestOverUnsavedInputOffersToSaveIt) {
    const int payments = Sys.Payments.Count();
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    Click(Form->gdInvoices(), Row(Co.APlain), icPayInFull);

    // "Cancel" drops the input and the request goes on.
    AnswerSave = false;
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Beta);
    EXPECT_EQ(Captions(TDialogKind::YesNo),
              std::vector<std::string>{"Abandon Changes: Changes have not been saved"});
    EXPECT_EQ(Shown.back().Buttons, (QStringList{"Save", "Cancel"}));
    EXPECT_EQ(Sys.Payments.Count(), payments);
    EXPECT_EQ(Std(Form->cbSupplier()->currentText()), "BETA");

    // "Save" posts it first.
    Click(Form->gdInvoices(), Row(Co.B1), icPayInFull);
    // Now the box is answered Save. B1's payment is posted before the form turns to ACME, and the
    // form starts with nothing unsaved.
    AnswerSave = true;
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    EXPECT_EQ(Sys.Payments.Count(), payments + 1);
    EXPECT_EQ(Co.B1->StatusText(), "Paid");
    EXPECT_EQ(Std(Form->cbSupplier()->currentText()), "ACME");
    EXPECT_FALSE(Form->HasUnsavedChanges());
}

TEST_F(PaymentEntryFormTest, SavingWithoutASupplierHintsAtTheSupplier) {
    Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr);
    EXPECT_EQ(Form->cbSupplier()->currentIndex(), -1);
    // Without a supplier, saving shows the hint tied to the supplier combo and posts nothing.
    Form->btnSaveExit()->click();
    QApplication::processEvents();
    EXPECT_EQ(Alert(), "Please select a supplier");
    EXPECT_EQ(Form->Alert()->Control(), Form->cbSupplier());
    EXPECT_TRUE(Posts.Posted.empty());
}

namespace {

// The control that has the focus, by name.
std::string Focused() {
    // Returns "none" when nothing has the focus. Otherwise it is the widget's objectName, so the
    // expected paths name controls by object name.
    QWidget* focus = QApplication::focusWidget();
    return focus ? Std(focus->objectName()) : std::string("none");
}

// QApplication::focusWidget is the focus widget of the active window only, so the keyboard tests
// wait for the form to become active before sending keys.
class PaymentEntryKeysTest : public PaymentEntryFormTest {
protected:
    void SetUp() override {
        PaymentEntryFormTest::SetUp();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    // Keys go to whatever holds the focus at that moment, as a real keystroke would, so a grid's
    // open editor receives them in its place.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    // The focus's path through Tab presses, from where it is.
    std::vector<std::string> Tabs(int count, Qt::Key key = Qt::Key_Tab) {
        std::vector<std::string> path;
        for (int i = 0; i < count; ++i) {
            Key(key);
            path.push_back(Focused());
        }
        return path;
    }
};

} // namespace

// Tab walks the screen in its order: the note folded away is passed by (it held the focus in
// "Cheque number:"), the invoice grid is entered on its first "Pay in Full" cell, the credit
// grid on its first "Use Credit" cell, and Shift+Tab walks back.
TEST_F(PaymentEntryKeysTest, TabWalksEveryControlIntoBothGridsAndOnToTheButtons) {
    Co.AddBankAccounts();
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    // The method is Cheque and the note is folded, so the path shows the note is skipped.
    ASSERT_EQ(Std(Form->lblReference()->text()), "Cheque number:");
    ASSERT_TRUE(Form->Postit()->Collapsed());
    Form->cbSupplier()->setFocus();
    // Ten presses go round the whole screen once and wrap back to cbSupplier.
    EXPECT_EQ(Tabs(10), (std::vector<std::string>{
                            "eDate", "cbPaymentMethod", "cbBankAccount", "eReference", "gdInvoices",
                            "gdCredits", "btnSaveExit", "btnSave", "btnFinished", "cbSupplier"}));
    Form->eReference()->setFocus();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "gdInvoices");
    // The grids are entered on row 0, in the Pay in Full column and in the Use Credit column.
    EXPECT_EQ(Form->gdInvoices()->currentIndex(), Cell(Form->gdInvoices(), 0, icPayInFull));
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "gdCredits");
    EXPECT_EQ(Form->gdCredits()->currentIndex(), Cell(Form->gdCredits(), 0, ccUseCredit));
    EXPECT_EQ(Tabs(3, Qt::Key_Backtab),
              (std::vector<std::string>{"gdInvoices", "eReference", "cbBankAccount"}));

    // A note that is shown is a stop of its own, between the reference and the grids.
    Form->Postit()->SetText("Ring before paying");
    Form->eReference()->setFocus();
    EXPECT_EQ(Tabs(2), (std::vector<std::string>{"mNotes", "gdInvoices"}));
}

// In the grids the keys do what the mouse does: Space ticks the current check cell, typing in
// the amount cell types the amount, and the totals follow.
TEST_F(PaymentEntryKeysTest, SpaceTicksACheckCellAndTypingEntersTheAmount) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    QTableView* grid = Form->gdInvoices();
    Form->eReference()->setFocus();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "gdInvoices");
    const int first = grid->currentIndex().row();
    ASSERT_EQ(first, 0);
    // Space ticks Pay in Full. The filled-in amount equals the invoice total, since it is the only
    // ticked row. A second Space unticks it and empties the amount.
    Key(Qt::Key_Space);
    EXPECT_TRUE(Ticked(grid, first, icPayInFull));
    const std::string paid = Text(grid, first, icAmountPaid);
    EXPECT_FALSE(paid.empty());
    EXPECT_EQ(Std(Form->cxInvoiceTotal()->text()), paid);
    Key(Qt::Key_Space);
    EXPECT_FALSE(Ticked(grid, first, icPayInFull));
    EXPECT_EQ(Text(grid, first, icAmountPaid), "");

    // Down to the plain invoice, right to its amount, and typed.
    const int plain = Row(Co.APlain);
    grid->setCurrentIndex(Cell(grid, plain, icPayInFull));
    // Two Right presses move the current cell from Pay in Full to Amount Paid; the assert checks
    // that they landed there.
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    ASSERT_EQ(grid->currentIndex(), Cell(grid, plain, icAmountPaid));
    // Each key to whatever has the focus then, as typing does.
    for (const char* key : {"2", "0"})
        QTest::keyClicks(QApplication::focusWidget(), key);
    // Return stores $20.00, updates the total and hands the focus back to the grid.
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(grid, plain, icAmountPaid), "$20.00");
    EXPECT_EQ(Std(Form->cxInvoiceTotal()->text()), "$20.00");
    EXPECT_EQ(Focused(), "gdInvoices");

    // Space in the credit grid uses a credit note.
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "gdCredits");
    Key(Qt::Key_Space);
    EXPECT_TRUE(Ticked(Form->gdCredits(), 0, ccUseCredit));
}

// Escape leaves the screen as "Cancel" does, but asks first when there is input to lose.
TEST_F(PaymentEntryKeysTest, EscapeCancelsAndAsksFirstWhenThereIsInput) {
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    Form->cbSupplier()->setFocus();
    // With no input, Escape leaves at once: ShowSuppliers is posted and no box is shown.
    Key(Qt::Key_Escape);
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowSuppliers});
    EXPECT_TRUE(Shown.empty());

    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    Click(Form->gdInvoices(), Row(Co.APlain), icPayInFull);
    const std::string question =
        "Cancel: If you exit now you will lose your changes, click OK to continue or Cancel to "
        "return to the document you are entering.";
    // With input present, Escape from the grid, the reference and the method combo each asks the
    // same OK/Cancel question. Cancel keeps both the input and the screen.
    for (QWidget* from : std::initializer_list<QWidget*>{Form->gdInvoices(), Form->eReference(),
                                                         Form->cbPaymentMethod()}) {
        SCOPED_TRACE(Std(from->objectName()));
        Shown.clear();
        AnswerOK = false;
        from->setFocus();
        Key(Qt::Key_Escape);
        EXPECT_EQ(Captions(TDialogKind::Information), std::vector<std::string>{question});
        EXPECT_TRUE(Posts.Posted.empty());
        EXPECT_TRUE(Form->HasUnsavedChanges());
    }
    AnswerOK = true;
    // The focus is still on the method combo from the last round. Answering OK now leaves and
    // drops the input.
    Key(Qt::Key_Escape);
    EXPECT_EQ(PostedMessages(), Actions{TScreenAction::ShowSuppliers});
    EXPECT_FALSE(Form->HasUnsavedChanges());

    // Escape in an amount being typed only drops the typing.
    Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Acme);
    QTableView* grid = Form->gdInvoices();
    grid->setFocus();
    grid->setCurrentIndex(Cell(grid, Row(Co.APlain), icAmountPaid));
    // Typing on the grid opens the amount editor. Escape then goes to that editor, which only
    // drops the typed 7: the cell stays empty and nothing is posted.
    QTest::keyClicks(grid, "7");
    ASSERT_NE(grid->findChild<QLineEdit*>("AmountPaidEditor"), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Posts.Posted.empty());
    EXPECT_EQ(Text(grid, Row(Co.APlain), icAmountPaid), "");
}
