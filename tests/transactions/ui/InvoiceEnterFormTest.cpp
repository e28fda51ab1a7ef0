// The invoice and credit-note entry screens in their window, played as a user does: typing into
// the header, editing grid cells, pressing the buttons; and the same invoice entered through the
// screen and through the command line.

#include "transactions/ui/frmInvoiceEnter.h"

#include "app/AppMessages.h"
#include "app/EntryEdits.h"
#include "app/MsgAsHint.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "codecs/CRacIO.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/BroadcastLog.h"
#include "support/CliRun.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"
#include "support/TempDir.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

Date D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

using Actions = std::vector<TScreenAction>;

// The main window: what the screen asks of it, once the queue has delivered it.
class TPostLog : public QObject, public IRequestTarget, public IRequestQueue {
public:
    void PostRequest(const TScreenRequest& request) override { PostRequestTo(this, request); }
    void HandleRequest(const TScreenRequest& request) override { Posted.push_back(request.Action); }
    Actions Posted;
};

void Idle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

void Enter(QWidget* edit) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &in);
}

void Leave(QWidget* edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Replaces the edit's text by typing, then leaves it.
void Type(QLineEdit* edit, const QString& text) {
    Enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    Leave(edit);
    Idle();
}

// "Hart & Sons", coded to a chart of three accounts: ACME enters net, BETA gross.
class InvoiceEnterFormTest : public ::testing::Test {
public:
    void SetUp() override {
        SetSessionDateOverride(D(2010, 3, 31));
        Folder = std::make_unique<TDataFolder>();
        Sys = &Folder->Company();
        Folder->Session().NewCompany("Hart & Sons");
        Sys->CompanyRec.Use_Chart = true;
        for (auto [code, description] : {std::pair{"400", "Stationery"},
                                         std::pair{"410", "Freight"}, std::pair{"500", "Rent"}}) {
            std::unique_ptr<Account_Rec> account(New_Account_Rec());
            account->Account_Code.Assign(code);
            account->Account_Description.Assign(description);
            account->Posting_Allowed = true;
            Sys->AddAccount(std::move(account));
        }
        Acme = AddSupplier("ACME", "Acme & Co", true);
        Beta = AddSupplier("BETA", "Beta Ltd", false);
        Sys->SaveCompany();
        SetDialogHook([this](const TDialogRequest& r) {
            Dialogs.push_back(r);
            return Answer ? Answer(r) : r.DefaultResult;
        });
    }

    void TearDown() override {
        CloseForm();
        SetDialogHook({});
        Sys = nullptr;
        Folder.reset();
        SetSessionDateOverride(0);
    }

    tSupplier* AddSupplier(const std::string& code, const std::string& name, bool net) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        s->Rec.Invoice_Net = net;
        return Sys->AddSupplier(std::move(s));
    }

    template <class F = TInvoiceEnterForm> F& OpenForm() {
        CloseForm();
        auto form = std::make_unique<F>(*Sys, Posts);
        F& shown = *form;
        Form = std::move(form);
        Sys->RegisterScreen(Form.get());
        Sys->SetMainReceiver(&Log);
        Form->resize(1100, 700);
        Form->show();
        Form->ScreenShown();
        Idle();
        return shown;
    }

    void CloseForm() {
        if (!Form) return;
        Sys->SetMainReceiver(nullptr);
        Sys->UnregisterScreen(Form.get());
        Form.reset();
    }

    // An open request as the supplier screen posts it.
    void Request(TScreenAction asked, TEntryMode mode, TDBItem* object,
                 TEntryOrigin origin = TEntryOrigin::SupplierScreen) {
        Form->HandleRequest(MakeScreenRequest(asked, mode, origin, object));
        Idle();
    }

    // Edits a line cell in place: the editor opens, takes the text and closes with Return.
    void TypeCell(int row, int column, const QString& text) {
        TEntryLinesGrid* grid = Form->gdLines();
        ASSERT_LT(row, grid->rowCount());
        ASSERT_TRUE(grid->EditCell(row, column))
            << "cell " << row << "," << column << " cannot be edited";
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        Idle();
    }

    QString Cell(int row, int column) const {
        QTableWidgetItem* item = Form->gdLines()->item(row, column);
        return item ? item->text() : QString("<none>");
    }

    // The header of a valid invoice of 115.00 with 15.00 tax, due 20/04/2010.
    void TypeHeader(const char* reference = "INV-1") {
        Type(Form->eReference(), reference);
        Type(Form->eTotal(), "115");
        Type(Form->eTax(), "15");
        Type(Form->eDateDue(), "20/4/10");
    }

    // Two coded lines of 60.00 and 40.00 net: the first code typed, the second picked with F2.
    void TypeTwoLines() {
        Form->SetAccountPicker([](std::string& code) {
            code = "410";
            return true;
        });
        TypeCell(0, lcChart, "400");
        TypeCell(0, lcDesc, "Paper");
        TypeCell(0, lcAmount, "60");
        Form->gdLines()->setCurrentCell(1, lcDesc);
        QTest::keyClick(Form->gdLines(), Qt::Key_F2);
        Idle();
        TypeCell(1, lcDesc, "Courier");
        TypeCell(1, lcAmount, "40");
    }

    TInvoice* Stored(const std::string& reference) const {
        for (TInvoice* invoice : Sys->Invoices)
            if (invoice->Rec.Reference.Str() == reference) return invoice;
        return nullptr;
    }

    std::unique_ptr<TDataFolder> Folder;
    TCreditorsSystem* Sys = nullptr; // the session's company
    tSupplier* Acme = nullptr;
    tSupplier* Beta = nullptr;
    TPostLog Posts; // the main window
    std::unique_ptr<TInvoiceEnterForm> Form;
    TBroadcastLog Log;
    std::vector<TDialogRequest> Dialogs;
    std::function<int(const TDialogRequest&)> Answer;
};

TEST_F(InvoiceEnterFormTest, AnInvoiceOverTwoLinesIsSavedIntoTheCompany) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - Enter a new invoice");
    EXPECT_EQ(form.eDate()->text(), "31/03/2010");
    EXPECT_EQ(form.cbSupplier()->currentIndex(), form.SupplierManager().FindItem(Acme));
    EXPECT_TRUE(form.rbNet()->isChecked());
    EXPECT_TRUE(form.btnSaveAndNew()->isVisible());
    EXPECT_EQ(form.FirstControl(), form.eDate());
    EXPECT_EQ(form.gdLines()->rowCount(), 0);

    TypeHeader();
    // The header alone leaves one row holding what is not yet coded.
    ASSERT_EQ(form.gdLines()->rowCount(), 1);
    EXPECT_EQ(Cell(0, lcAmount), "$100.00");
    EXPECT_EQ(Cell(0, lcTax), "$15.00");
    EXPECT_EQ(Cell(0, lcTotal), "$115.00");

    TypeTwoLines();
    ASSERT_EQ(form.gdLines()->rowCount(), 2);
    const QStringList expected[] = {{"400", "Paper", "$60.00", "$9.00", "$69.00"},
                                    {"410", "Courier", "$40.00", "$6.00", "$46.00"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < LineColumnCount; ++column)
            EXPECT_EQ(Cell(row, column), expected[row][column]) << row << "," << column;
    // The account's description is the code cell's hint.
    EXPECT_EQ(form.gdLines()->item(1, lcChart)->toolTip(), "Freight");

    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("INV-1");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Rec.Amount, 11500);
    EXPECT_EQ(saved->Rec.Tax, 1500);
    EXPECT_EQ(saved->Rec.Date_Due, D(2010, 4, 20));
    EXPECT_EQ(saved->Rec.Supplier_LRN, Acme->Rec.LRN);
    ASSERT_EQ(saved->Lines.Count(), 2);
    EXPECT_EQ(saved->Lines.At(1)->Rec.Account_Code.Str(), "410");
    EXPECT_EQ(saved->Lines.At(1)->Rec.Amount, 4000);
    EXPECT_EQ(saved->Lines.At(1)->Rec.Tax, 600);
    EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowSuppliers});
    EXPECT_TRUE(Dialogs.empty());
    // The screen is empty again for the next time.
    EXPECT_EQ(form.eReference()->text(), "");
    EXPECT_EQ(form.gdLines()->rowCount(), 0);

    // Written to the company file.
    TCreditorsSystem reloaded;
    LoadCompanyFile(reloaded, Sys->DataFilePath());
    ASSERT_EQ(reloaded.Invoices.Count(), 1);
    EXPECT_EQ(reloaded.Invoices.At(0)->Rec.Reference.Str(), "INV-1");
    EXPECT_EQ(reloaded.Invoices.At(0)->Lines.Count(), 2);
}

TEST_F(InvoiceEnterFormTest, ReopenedUnchangedCancelAsksNothingButAChangeAsks) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    TypeTwoLines();
    QTest::mouseClick(form.cbDiscount(), Qt::LeftButton);
    Type(form.eDiscount(), "110");
    Type(form.eDiscountDate(), "10/4/10");
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("INV-1");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Rec.Discount_Amount, 500);
    Posts.Posted.clear();

    for (TEntryMode mode : {TEntryMode::Edit, TEntryMode::View}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Request(TScreenAction::EnterInvoice, mode, saved);
        EXPECT_EQ(form.eDiscount()->text(), "$110.00");
        EXPECT_EQ(form.gdLines()->rowCount(), 2);
        EXPECT_FALSE(form.HasUnsavedChanges());
        QTest::mouseClick(form.btncanceled(), Qt::LeftButton);
        Idle();
        EXPECT_TRUE(Dialogs.empty());
        EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowSuppliers});
        Posts.Posted.clear();
    }

    // A changed reference: Cancel asks, and "Cancel" there keeps the entry.
    Request(TScreenAction::EnterInvoice, TEntryMode::Edit, saved);
    Type(form.eReference(), "INV-2");
    Answer = [](const TDialogRequest&) { return mrCancel; };
    QTest::mouseClick(form.btncanceled(), Qt::LeftButton);
    Idle();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Kind, TDialogKind::Information);
    EXPECT_EQ(Dialogs[0].Caption, "Cancel");
    EXPECT_EQ(Dialogs[0].Text, "If you exit now you will lose your changes, click OK to continue "
                               "or Cancel to return to the document you are entering.");
    EXPECT_EQ(Dialogs[0].Buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_TRUE(Posts.Posted.empty());
    EXPECT_EQ(form.eReference()->text(), "INV-2");

    // Another request while the change is held asks to abandon it; "Save" stores it first.
    Answer = [](const TDialogRequest& r) { return r.Kind == TDialogKind::YesNo ? mrYes : mrOk; };
    Dialogs.clear();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Beta);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Caption, "Abandon Changes");
    EXPECT_EQ(Dialogs[0].Text, "Changes have not been saved");
    EXPECT_EQ(Dialogs[0].Buttons, (QStringList{"Save", "Cancel"}));
    EXPECT_EQ(saved->Rec.Reference.Str(), "INV-2");
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - Enter a new invoice");
    EXPECT_FALSE(form.rbNet()->isChecked());
}

struct TFailureCase {
    const char* Name;
    std::function<void(InvoiceEnterFormTest&, TInvoiceEnterForm&)> Break;
    const char* Message;
    // The control the hint is shown under; null: under the grid cell at Row and Column.
    std::function<QWidget*(TInvoiceEnterForm&)> Control;
    int Row = -1, Column = -1;
};

TEST_F(InvoiceEnterFormTest, EachFailureShowsItsHintAtItsControlAndSavesNothing) {
    using F = TInvoiceEnterForm;
    const TFailureCase cases[] = {
        {"date before 2000", [](auto&, F& f) { Type(f.eDate(), "31/12/1999"); },
         "The minimum date allowed is 01/01/2000", [](F& f) -> QWidget* { return f.eDate(); }},
        {"date after 2099", [](auto&, F& f) { Type(f.eDate(), "1/1/2100"); },
         "The maximum date allowed is 31/12/2099", [](F& f) -> QWidget* { return f.eDate(); }},
        {"no supplier", [](auto&, F& f) { f.SupplierManager().SelectItem(nullptr); },
         "Please select a supplier", [](F& f) -> QWidget* { return f.cbSupplier(); }},
        {"blank reference", [](auto&, F& f) { Type(f.eReference(), "   "); },
         "Please enter a reference", [](F& f) -> QWidget* { return f.eReference(); }},
        {"no total",
         [](auto&, F& f) {
             Type(f.eTax(), "0");
             Type(f.eTotal(), "0");
         },
         "Please enter an amount to pay", [](F& f) -> QWidget* { return f.eTotal(); }},
        {"tax above total", [](auto&, F& f) { Type(f.eTax(), "115.01"); },
         "The GST amount cannot be greater than the total amount to pay",
         [](F& f) -> QWidget* { return f.eTax(); }},
        {"no due date", [](auto&, F& f) { Type(f.eDateDue(), ""); }, "Please enter a valid date",
         [](F& f) -> QWidget* { return f.eDateDue(); }},
        {"discount without amount",
         [](auto&, F& f) { QTest::mouseClick(f.cbDiscount(), Qt::LeftButton); },
         "Please enter a discounted amount", [](F& f) -> QWidget* { return f.eDiscount(); }},
        {"discount without date",
         [](auto&, F& f) {
             QTest::mouseClick(f.cbDiscount(), Qt::LeftButton);
             Type(f.eDiscount(), "110");
         },
         "Please enter a valid date", [](F& f) -> QWidget* { return f.eDiscountDate(); }},
        {"line without amount",
         [](InvoiceEnterFormTest& t, F&) {
             t.TypeCell(0, lcDesc, "Paper");
             t.TypeCell(0, lcAmount, "0");
             t.TypeCell(0, lcTax, "0");
         },
         "Please enter a line or tax amount", nullptr, 0, lcAmount},
        {"line without text",
         [](InvoiceEnterFormTest& t, F&) {
             t.TypeCell(0, lcDesc, "Paper");
             t.TypeCell(0, lcAmount, "60");
         },
         "Please enter an account code or description", nullptr, 1, lcChart},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoiceEnterForm& form = OpenForm();
        Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
        TypeHeader();
        c.Break(*this, form);
        Idle();
        QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
        Idle();
        EXPECT_EQ(Sys->Invoices.Count(), 0);
        EXPECT_TRUE(Posts.Posted.empty());
        EXPECT_TRUE(form.Alert()->Showing());
        EXPECT_EQ(form.Alert()->Text(), c.Message);
        if (c.Control) {
            EXPECT_EQ(form.Alert()->Control(), c.Control(form));
        } else {
            // Under the cell named, which is made current.
            TEntryLinesGrid* grid = form.gdLines();
            EXPECT_EQ(grid->currentRow(), c.Row);
            EXPECT_EQ(grid->currentColumn(), c.Column);
            const QRect cell = grid->visualRect(grid->currentIndex());
            EXPECT_EQ(form.Alert()->Geometry().top(),
                      grid->viewport()->mapToGlobal(cell.bottomLeft()).y());
        }
        form.Alert()->Hide();
    }
    // A refused transaction date stays as typed, with the message at it and the focus in it,
    // whether it is out of range or a day that does not exist.
    for (const char* typed : {"31/12/1999", "31/02/2026"}) {
        SCOPED_TRACE(typed);
        TInvoiceEnterForm& form = OpenForm();
        Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
        TypeHeader();
        Type(form.eDate(), typed);
        QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
        Idle();
        EXPECT_EQ(Sys->Invoices.Count(), 0);
        EXPECT_EQ(form.eDate()->text(), QString(typed));
        EXPECT_EQ(form.Alert()->Control(), form.eDate());
        EXPECT_TRUE(form.eDate()->hasFocus());
        form.Alert()->Hide();
    }
}

// The supplier screen marks the chosen supplier deleted, or removes it, while an invoice for it
// is being typed: the combo drops it at once, and saving asks for another supplier instead of
// posting to one that is gone.
TEST_F(InvoiceEnterFormTest, ASupplierDeletedMeanwhileLeavesTheComboAndIsRefusedAtSave) {
    struct TCase {
        const char* Name;
        void (*Delete)(TCreditorsSystem&, tSupplier*);
    };
    const TCase cases[] = {
        {"marked deleted", [](TCreditorsSystem& sys, tSupplier* s) { sys.MarkSupplierDeleted(s); }},
        {"removed", [](TCreditorsSystem& sys, tSupplier* s) { sys.RemoveSupplier(s); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tSupplier* zap = AddSupplier("ZAP", "Zap Electrical", true);
        TInvoiceEnterForm& form = OpenForm();
        Request(TScreenAction::EnterInvoice, TEntryMode::New, zap);
        ASSERT_GE(form.SupplierManager().FindItem(zap), 0);
        TypeHeader();
        c.Delete(*Sys, zap);
        Idle();
        EXPECT_LT(form.SupplierManager().FindItem(zap), 0);
        for (int i = 0; i < form.cbSupplier()->count(); ++i)
            EXPECT_FALSE(form.cbSupplier()->itemText(i).contains("ZAP"));
        EXPECT_EQ(form.SupplierManager().SelectedItem(), nullptr);

        QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
        Idle();
        EXPECT_EQ(Sys->Invoices.Count(), 0);
        EXPECT_TRUE(Posts.Posted.empty());
        ASSERT_TRUE(form.Alert()->Showing());
        EXPECT_EQ(form.Alert()->Text(), "Please select a supplier");
        EXPECT_EQ(form.Alert()->Control(), form.cbSupplier());
        // What was typed is still there to be saved for another supplier.
        EXPECT_EQ(form.eReference()->text(), "INV-1");
        form.Alert()->Hide();
        CloseForm();
        if (tSupplier* left = Sys->Suppliers.FindByCode("ZAP")) Sys->UndeleteSupplier(left);
        if (tSupplier* left = Sys->Suppliers.FindByCode("ZAP")) Sys->RemoveSupplier(left);
    }
}

TEST_F(InvoiceEnterFormTest, TypingRefusesNegativesAndEmptyRowsCannotBeAmounted) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    Type(form.eTotal(), "115");
    Type(form.eTotal(), "-5");
    EXPECT_EQ(GetMoneyEditValue(form.eTotal()), 11500);
    EXPECT_EQ(form.Alert()->Text(), "Cannot enter a negative invoice amount");
    EXPECT_EQ(form.Alert()->Control(), form.eTotal());
    Type(form.eTax(), "-1");
    EXPECT_EQ(form.Alert()->Text(), "Cannot enter a negative GST amount");

    // The balancing row has no text: its amount cannot be typed.
    ASSERT_EQ(form.gdLines()->rowCount(), 1);
    EXPECT_FALSE(form.gdLines()->EditCell(0, lcAmount));
    EXPECT_EQ(form.Alert()->Text(), "Please enter an account code or description first");

    // The last row cannot be deleted, nor a row inserted; F3 off the code column looks up nothing.
    int lookups = 0;
    form.SetAccountPicker([&](std::string&) { return ++lookups, false; });
    QTest::keyClick(form.gdLines(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(form.gdLines(), Qt::Key_Insert);
    QTest::keyClick(form.gdLines(), Qt::Key_F3);
    Idle();
    EXPECT_EQ(form.gdLines()->rowCount(), 1);
    EXPECT_EQ(lookups, 0);
    form.gdLines()->setCurrentCell(0, lcChart);
    QTest::keyClick(form.gdLines(), Qt::Key_F3);
    EXPECT_EQ(lookups, 1);
    // An unknown code is shown in red.
    TypeCell(0, lcChart, "999");
    EXPECT_EQ(Cell(0, lcChart), "<FONT color=\"clred\">999</FONT>");
}

TEST_F(InvoiceEnterFormTest, ViewModeChangesNothing) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    TypeTwoLines();
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("INV-1");
    ASSERT_NE(saved, nullptr);
    Posts.Posted.clear();

    Request(TScreenAction::EnterInvoice, TEntryMode::View, saved, TEntryOrigin::TransactionList);
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - View invoice");
    EXPECT_FALSE(form.btnSaveExit()->isVisible());
    EXPECT_FALSE(form.btnSaveAndNew()->isVisible());
    EXPECT_EQ(form.btncanceled()->text(), "&OK");
    EXPECT_TRUE(form.btncanceled()->isDefault());
    EXPECT_EQ(form.FirstControl(), form.btncanceled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.eDate(), form.cbSupplier(), form.eReference(), form.eTotal(), form.eTax(),
             form.eDateDue(), form.cbDiscount(), form.eDiscount(), form.rbNet(), form.rbGross()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    TEntryLinesGrid* grid = form.gdLines();
    for (int column : {lcChart, lcDesc, lcAmount, lcTax})
        EXPECT_FALSE(grid->EditCell(0, column));
    EXPECT_FALSE(grid->ShowsLookupImage());
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);

    // The note stays editable and is stored at once.
    form.Postit()->mNotes()->setPlainText("Checked by Ann");
    form.Postit()->CheckTextChange();
    EXPECT_EQ(saved->Rec.Notes, "Checked by Ann");

    QTest::mouseClick(form.btncanceled(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(Dialogs.empty());
    // Opened from a list, it returns to the list.
    EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowInvoices});
    EXPECT_EQ(saved->Rec.Amount, 11500);
}

// The lines start right below the header: a credit note, whose header hides the due date and
// the discount, leaves no empty band where they were.
TEST_F(InvoiceEnterFormTest, LinesFollowTheHeaderWithoutAGap) {
    auto gap = [](TInvoiceEnterForm& form) {
        const int amountsBottom = form.rbNet()->mapTo(&form, QPoint(0, form.rbNet()->height())).y();
        return form.gdLines()->mapTo(&form, QPoint(0, 0)).y() - amountsBottom;
    };
    TInvoiceEnterForm& invoice = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    const int invoiceGap = gap(invoice);
    const int invoiceNote = invoice.Postit()->height();
    EXPECT_LT(invoiceGap, 30);
    TInvoiceEnterForm& credit = OpenForm<TCreditNoteEnterForm>();
    Request(TScreenAction::EnterCreditNote, TEntryMode::New, Acme, TEntryOrigin::TransactionList);
    EXPECT_FALSE(credit.eDateDue()->isVisible());
    EXPECT_LE(gap(credit), invoiceGap);
    // The note stays beside the header, at its height.
    EXPECT_LT(credit.Postit()->height(), invoiceNote);
    EXPECT_GE(credit.Postit()->height(), 72);
}

TEST_F(InvoiceEnterFormTest, ACreditNoteIsStoredNegativeWithPositiveLines) {
    TInvoiceEnterForm& form = OpenForm<TCreditNoteEnterForm>();
    // The invoice screen's request is not this screen's.
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Beta);
    EXPECT_EQ(form.cbSupplier()->currentIndex(), -1);
    Request(TScreenAction::EnterCreditNote, TEntryMode::New, Acme, TEntryOrigin::TransactionList);
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - Enter a new credit note");
    EXPECT_EQ(form.CaptionOf(TEntryControl::Total)->text(), "Total amount:");
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{form.eDateDue(), form.CaptionOf(TEntryControl::DateDue),
                                         form.cbDiscount(), form.eDiscount(), form.eDiscountDate()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();

    Type(form.eReference(), "CN-1");
    Type(form.eTotal(), "50");
    Type(form.eTax(), "5");
    TypeCell(0, lcDesc, "Returned pallets");
    Type(form.eTotal(), "-50");
    EXPECT_EQ(form.Alert()->Text(), "Cannot enter a negative credit note amount");
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("CN-1");
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->IsInvoice());
    EXPECT_EQ(saved->Rec.Amount, -5000);
    EXPECT_EQ(saved->Rec.Tax, -500);
    EXPECT_EQ(saved->Rec.Date_Due, NoDate);
    ASSERT_EQ(saved->Lines.Count(), 1);
    EXPECT_EQ(saved->Lines.At(0)->Rec.Amount, 4500);
    EXPECT_EQ(saved->Lines.At(0)->Rec.Tax, 500);
    EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowCreditNotes});

    // Shown again as the user typed it.
    Request(TScreenAction::EnterCreditNote, TEntryMode::Edit, saved);
    EXPECT_EQ(GetMoneyEditValue(form.eTotal()), 5000);
    EXPECT_EQ(form.eTax()->text(), "$5.00");
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - Edit credit note");
    EXPECT_FALSE(form.HasUnsavedChanges());
}

// A request is handled after the current event; the invoice it names may be deleted in between.
TEST_F(InvoiceEnterFormTest, AQueuedRequestForAnInvoiceDeletedMeanwhileLeavesTheEntryAlone) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    TypeTwoLines();
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("INV-1");
    ASSERT_NE(saved, nullptr);
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Beta);
    Type(form.eReference(), "INV-2");
    ASSERT_TRUE(form.HasUnsavedChanges());
    Posts.Posted.clear();
    Dialogs.clear();

    form.Post(MakeScreenRequest(TScreenAction::EnterInvoice, TEntryMode::Edit,
                                TEntryOrigin::SupplierScreen, saved));
    ASSERT_TRUE(Sys->DeleteTransaction(saved, ConfirmWith(Folder->Dialogs)));
    Idle();
    // No question about the input held, which stays as typed.
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_EQ(form.Title().toStdString(), "Hart & Sons - Enter a new invoice");
    EXPECT_EQ(form.SupplierManager().SelectedItem(), Beta);
    EXPECT_EQ(form.eReference()->text(), "INV-2");
    EXPECT_TRUE(form.HasUnsavedChanges());
    EXPECT_TRUE(Posts.Posted.empty());
}

TEST_F(InvoiceEnterFormTest, MovingAnInvoiceToAnotherSupplierRefreshesBoth) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    TypeTwoLines();
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    TInvoice* saved = Stored("INV-1");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Acme->GetOutstandingTotal(), 11500);

    Request(TScreenAction::EnterInvoice, TEntryMode::Edit, saved);
    EXPECT_EQ(form.FirstControl(), form.eTotal());
    form.SupplierManager().SelectItem(Beta);
    // Beta enters gross; the lines that matched in net are balanced again once net is chosen.
    EXPECT_TRUE(form.rbGross()->isChecked());
    QTest::mouseClick(form.rbNet(), Qt::LeftButton);
    Idle();
    Log.Entries.clear();
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    EXPECT_EQ(saved->Rec.Supplier_LRN, Beta->Rec.LRN);
    EXPECT_EQ(Acme->GetOutstandingTotal(), 0);
    EXPECT_EQ(Beta->GetOutstandingTotal(), 11500);
    std::vector<TDBItem*> suppliers;
    for (const auto& e : Log.Entries)
        if (e.What == TChanged::Supplier) suppliers.push_back(e.Record);
    EXPECT_EQ(suppliers, (std::vector<TDBItem*>{Acme, Beta}));
}

// One invoice of `show`, field by field ("key: value" lines of its block).
std::vector<std::string> ShownInvoiceFields(const std::string& dataDir, int lrn) {
    TCliRun show = RunCli(dataDir, "show");
    EXPECT_EQ(show.Status, 0) << show.Err;
    const std::size_t list = show.Out.find("\"invoices\": [");
    const std::string first = "    {\n      \"LRN\": " + std::to_string(lrn) + ",\n";
    const std::size_t start = show.Out.find(first, list);
    if (list == std::string::npos || start == std::string::npos) return {};
    const std::size_t end = show.Out.find("\n    }", start);
    std::vector<std::string> fields;
    std::istringstream block(show.Out.substr(start, end - start));
    for (std::string line; std::getline(block, line);)
        fields.push_back(line);
    return fields;
}

TEST_F(InvoiceEnterFormTest, TheScreenAndTheCommandLineEnterTheSameInvoice) {
    // The same company in a second data folder, for the command line.
    TTempDir other;
    const std::string screenData = Folder->Root + "/data";
    const std::string cliData = other.File("data");
    std::filesystem::copy(screenData, cliData, std::filesystem::copy_options::recursive);

    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    Type(form.eDate(), "15/3/10");
    TypeHeader("INV-100");
    TypeTwoLines();
    QTest::mouseClick(form.cbDiscount(), Qt::LeftButton);
    Type(form.eDiscount(), "110");
    Type(form.eDiscountDate(), "25/3/10");
    form.Postit()->mNotes()->setPlainText("Call first");
    QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
    Idle();
    ASSERT_NE(Stored("INV-100"), nullptr);
    const int lrn = Stored("INV-100")->Rec.LRN;
    // Given up as the window does when it closes, so that the command line can lock it.
    CloseForm();
    Sys = nullptr;
    Folder->Restart();

    TCliRun added = RunCli(cliData, "add-invoice --supplier ACME --date 15/03/2010 "
                                    "--reference INV-100 --total 115.00 --tax 15.00 "
                                    "--due 2010-04-20 --discount-due 110.00 "
                                    "--discount-date 2010-03-25 --line '400|Paper|60.00' "
                                    "--line '410|Courier|40.00' --note 'Call first'");
    ASSERT_EQ(added.Status, 0) << added.Err;
    EXPECT_EQ(added.Out, std::to_string(lrn) + "\n");

    const std::vector<std::string> screen = ShownInvoiceFields(screenData, lrn);
    const std::vector<std::string> cli = ShownInvoiceFields(cliData, lrn);
    ASSERT_FALSE(screen.empty());
    ASSERT_EQ(screen.size(), cli.size());
    for (std::size_t i = 0; i < screen.size(); ++i)
        EXPECT_EQ(screen[i], cli[i]);
}

} // namespace

namespace {

TEST_F(InvoiceEnterFormTest, InsertInTheSupplierComboAddsASupplierAndSelectsIt) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Add a Supplier");
        dlg.eCode()->setText("GAMMA");
        dlg.eName()->setText("Gamma Goods");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    QTest::keyClick(form.cbSupplier(), Qt::Key_Insert);
    Idle();
    tSupplier* added = Sys->Suppliers.FindByCode("GAMMA");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(form.cbSupplier()->currentIndex(), form.SupplierManager().FindItem(added));
    EXPECT_EQ(form.Rules().Supplier(), added);
    // A new supplier enters gross until an invoice of its says otherwise.
    EXPECT_EQ(form.rbNet()->isChecked(), added->Rec.Invoice_Net);
}

} // namespace

namespace {

TEST_F(InvoiceEnterFormTest, TabLeavesAGridWithoutLinesAndDownPastTheLastRowAddsOne) {
    TInvoiceEnterForm& form = OpenForm();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TEntryLinesGrid* grid = form.gdLines();
    ASSERT_EQ(grid->rowCount(), 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    // The note is folded away while it is empty: the next control is "&Save".
    ASSERT_FALSE(form.Postit()->mNotes()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.btnSaveExit());

    // With lines, Tab walks the cells of a row and on to the next row.
    TypeHeader();
    ASSERT_EQ(grid->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentCell(0, lcDesc);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentColumn(), lcAmount);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    grid->setCurrentCell(0, lcTax);
    QTest::keyClick(grid, Qt::Key_Down);
    Idle();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
}

} // namespace

namespace {

class InvoiceEntryKeysTest : public InvoiceEnterFormTest {
protected:
    TInvoiceEnterForm& OpenActive() {
        TInvoiceEnterForm& form = OpenForm();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return form;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        Idle();
    }
    // Each key to whatever has the focus then, as typing does.
    void Keys(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
        Idle();
    }
    // The columns of the widget's picture that hold dark ink.
    static int RightmostInk(QWidget* widget) {
        const QImage image = widget->grab().toImage();
        int right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (QColor(image.pixel(x, y)).lightness() < 100) right = std::max(right, x);
        return right;
    }
};

} // namespace

// A book-keeper keys invoice after invoice: what was typed into the supplier box for one never
// carries over into the next, a letter that matches nothing chooses nobody, and a pause starts
// the search again. The closed box shows the code and the name.
TEST_F(InvoiceEntryKeysTest, TypeAheadInTheSupplierBoxStartsAfreshForEachInvoice) {
    tSupplier* freight = AddSupplier("FREIGHT", "Freight Forwarders", true);
    tSupplier* office = AddSupplier("OFFICE", "Office Supplies", true);
    tSupplier* power = AddSupplier("POWER", "Power Company", true);
    TInvoiceEnterForm& form = OpenActive();
    Answer = [](const TDialogRequest&) { return mrOk; };

    Request(TScreenAction::EnterInvoice, TEntryMode::New, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), form.eDate());
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.cbSupplier());
    Keys("POW");
    EXPECT_EQ(form.Rules().Supplier(), power);
    form.btncanceledClick();

    Request(TScreenAction::EnterInvoice, TEntryMode::New, nullptr);
    Key(Qt::Key_Tab);
    Keys("OFF");
    EXPECT_EQ(form.Rules().Supplier(), office);
    // The code and the name, not the code alone.
    const int codeOnly = 4 + form.cbSupplier()->fontMetrics().horizontalAdvance("OFFICE");
    EXPECT_GT(RightmostInk(form.cbSupplier()), codeOnly + 20);

    // Letters that match nothing leave the supplier empty, never another one.
    Keys("FR");
    EXPECT_EQ(form.Rules().Supplier(), nullptr);
    EXPECT_EQ(form.cbSupplier()->currentIndex(), -1);
    // After a pause the letters start a new search.
    form.SupplierManager().SetSearchPause(50);
    Keys("X");
    QTest::qWait(150);
    Keys("FR");
    EXPECT_EQ(form.Rules().Supplier(), freight);
}

// Escape cancels from anywhere on the screen; with input it asks first, and "Cancel" there
// keeps the entry. An open cell edit takes the Escape for itself.
TEST_F(InvoiceEntryKeysTest, EscapeCancelsAndAsksFirstWhenThereIsInput) {
    TInvoiceEnterForm& form = OpenActive();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    form.eReference()->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowSuppliers});
    EXPECT_TRUE(Dialogs.empty());

    Posts.Posted.clear();
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    Answer = [](const TDialogRequest&) { return mrCancel; };
    for (QWidget* from : std::initializer_list<QWidget*>{
             form.eReference(), form.cbSupplier(), form.eTotal(), form.gdLines(), form.rbNet()}) {
        SCOPED_TRACE(from->objectName().toStdString());
        Dialogs.clear();
        from->setFocus();
        Key(Qt::Key_Escape);
        ASSERT_EQ(Dialogs.size(), 1u);
        EXPECT_EQ(Dialogs[0].Caption, "Cancel");
        EXPECT_TRUE(Posts.Posted.empty());
        EXPECT_EQ(form.eReference()->text(), "INV-1");
    }

    // In a cell being edited Escape only drops the typing.
    Dialogs.clear();
    TEntryLinesGrid* grid = form.gdLines();
    ASSERT_TRUE(grid->EditCell(0, lcDesc));
    ASSERT_TRUE(grid->Editing());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->Editing());
    EXPECT_TRUE(Dialogs.empty());

    Answer = [](const TDialogRequest&) { return mrOk; };
    Key(Qt::Key_Escape);
    EXPECT_EQ(Posts.Posted, Actions{TScreenAction::ShowSuppliers});
    EXPECT_FALSE(form.HasUnsavedChanges());
}

// Opened from payment entry to correct an invoice's coding, the screen is ready for the
// look-up at once: the first F2 opens it.
TEST_F(InvoiceEntryKeysTest, TheFirstF2AfterAnInvalidPaymentOpensTheLookUp) {
    // Coded to an account that is not in the chart (imported so, or the chart changed since).
    auto invoice = std::make_unique<TInvoice>();
    invoice->Rec.Supplier_LRN = Acme->Rec.LRN;
    invoice->Rec.Invoice_Date = D(2010, 3, 2);
    invoice->Rec.Amount = 4000;
    invoice->Rec.Reference.Assign("B-1");
    auto line = std::make_unique<TInvoiceLine>();
    line->Rec.Account_Code.Assign("999");
    line->Rec.Description = "Paper";
    line->Rec.Amount = 4000;
    invoice->Lines.Add(line.release());
    TInvoice* saved = Sys->AddInvoice(std::move(invoice));
    TInvoiceEnterForm& form = OpenActive();
    // The screen has been worked in before: an invoice begun in the grid and cancelled.
    Request(TScreenAction::EnterInvoice, TEntryMode::New, Acme);
    TypeHeader();
    TypeCell(0, lcDesc, "Paper");
    Answer = [](const TDialogRequest&) { return mrOk; };
    form.btncanceledClick();
    Idle();

    // As the main window hands the request on after "Invalid Payment" -> OK.
    form.btnSaveExit()->setFocus();
    Request(TScreenAction::EnterInvoice, TEntryMode::Edit, saved, TEntryOrigin::PaymentEntry);
    ASSERT_EQ(QApplication::focusWidget(), form.gdLines());
    // On the code to correct.
    EXPECT_EQ(form.gdLines()->currentRow(), 0);
    EXPECT_EQ(form.gdLines()->currentColumn(), lcChart);
    int lookups = 0;
    form.SetAccountPicker([&](std::string& code) {
        ++lookups;
        code = "400";
        return true;
    });
    Key(Qt::Key_F2);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(Cell(0, lcChart), "400");
}
