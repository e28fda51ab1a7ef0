// A book-keeper's first day with the program, through the real main window and its real
// screens: from an empty data folder to a company with suppliers, invoices, a credit note and
// payments, a report exported, and the program started again on what it saved.

#include "app/AppDialogs.h"
#include "app/AutoSizeButton.h"
#include "app/ChildFormDlg.h"
#include "app/EntryEdits.h"
#include "app/MainCommands.h"
#include "app/MsgAsHint.h"
#include "app/PageControl.h"
#include "app/ScreenClasses.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/YesNoDlg.h"
#include "app/cfClass.h"
#include "app/frmInput.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/IniSettings.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/RptCols.h"
#include "reports/RptGen.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/frmPreview.h"
#include "reports/ui/frmReportOptions.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"
#include "transactions/ui/frmBankAccounts.h"
#include "transactions/ui/frmInvoiceEnter.h"
#include "transactions/ui/frmPaymentEntry.h"
#include "transactions/ui/frmSupplier.h"
#include "transactions/ui/frmSupplierEdit.h"
#include "transactions/ui/frmTransactionList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

std::string Std(const QString& text) {
    return text.toStdString();
}

// Lets posted requests and idle-time updates run.
void Settle() {
    QTest::qWait(20);
}

// Replaces an edit's text by typing into it, entering and leaving it as the user does.
void Type(QLineEdit* edit, const QString& text) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &in);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    QApplication::processEvents();
}

void ClickRow(QTableView* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    ASSERT_TRUE(index.isValid()) << "row " << row << ", column " << column;
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(index).center());
    Settle();
}

// The modal windows the test waits for and has not yet seen.
int GAwaited = 0;

// Plays the user in the next modal window of that kind, once it is up: requests are posted,
// so the window may come a little after the action that asks for it. A window of another
// kind, or none for three seconds, fails the test and is closed so that nothing hangs.
template <class W> void WhenUp(std::function<void(W&)> act) {
    ++GAwaited;
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<W*>(modal);
        if (!window || !window->isVisible()) {
            if (++*waited < 600) return;
            timer->stop();
            timer->deleteLater();
            --GAwaited;
            ADD_FAILURE() << "expected a modal " << W::staticMetaObject.className() << ", found "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal) modal->close();
            return;
        }
        timer->stop();
        timer->deleteLater();
        --GAwaited;
        act(*window);
    });
    timer->start();
}

// Closes, as a failure, a modal window nobody waits for, once it has been up for a second.
class TModalWatchdog {
public:
    TModalWatchdog() {
        FTimer.setInterval(100);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || GAwaited > 0) {
                FTicks = 0;
                return;
            }
            if (++FTicks < 10) return;
            FTicks = 0;
            ADD_FAILURE() << "unexpected modal " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            modal->close();
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
    int FTicks = 0;
};

// A message that comes up in the stock message window: its text is kept and it is closed
// with its one button.
void AcknowledgeMessage(QString* text) {
    WhenUp<TdlgYesNo>([text](TdlgYesNo& box) {
        if (text) *text = box.MessageText();
        QAbstractButton* only = nullptr;
        for (QAbstractButton* b : {box.btnYes(), box.btnNo(), box.btnCancel()})
            if (b->isVisible()) only = b;
        ASSERT_NE(only, nullptr);
        QTest::mouseClick(only, Qt::LeftButton);
    });
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Folder = std::make_unique<TDataFolder>();
        // A user of our own, as the program has one.
        Folder->SetUser("bookkeeper", "office");
        // The program's own dialogs, not recorded answers.
        Folder->UseDialogs(Dialogs);
        UnregisterScreenClasses();
        ClearScreenRegistry();
        ClearMainCommands();
        RegisterChildScreenClasses();
        RegisterReportCommands();
    }
    void TearDown() override {
        Stop();
        FreePreviewForm();
        ClearScreenRegistry();
        UnregisterScreenClasses();
        ClearMainCommands();
        Folder.reset();
        SetSessionDateOverride(0);
    }

    // The windows as start-up makes them, on the company object of the run.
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
    }
    // What the end of the run does once the window has closed.
    void Stop() {
        if (!Main) return;
        Folder->Company().SaveCompany();
        SetChildFormDialog(nullptr);
        SetNewSupplierEditor(nullptr);
        SetSettingsForm(nullptr);
        Host.reset();
        Accountant.reset();
        Settings.reset();
        Main.reset();
    }

    QString ShownScreen() const {
        TTabSheet* page = Main->pcMain()->ActivePage();
        return page ? page->ScreenClass() : QString();
    }
    TSupplierForm& Suppliers() { return *static_cast<TSupplierForm*>(FindScreen(snSupplierForm)); }
    TInvoiceEnterForm& Entry(const char* name) {
        return *static_cast<TInvoiceEnterForm*>(FindScreen(name));
    }
    TPaymentEntryForm& Payment() {
        return *static_cast<TPaymentEntryForm*>(FindScreen(snPaymentEntryForm));
    }

    // A task of the supplier screen, as its group bar runs it.
    void Task(const char* name) {
        Settle();
        QAction* action = Suppliers().Action(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name << " is disabled";
        action->trigger();
        Settle();
    }
    // A main-window action from the toolbar or a menu.
    void MainAction(const char* name) {
        Main->BuildReportsMenu();
        Main->BuildCompaniesMenu();
        QAction* action = Main->Action(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name << " is disabled";
        action->trigger();
        Settle();
    }

    void ChooseSupplier(const std::string& code) {
        TSupplierForm& screen = Suppliers();
        tSupplier* supplier = Folder->Company().Suppliers.FindByCode(code);
        ASSERT_NE(supplier, nullptr) << code;
        const int row = screen.SupplierManager().FindRow(*supplier);
        ASSERT_GE(row, 0) << code << " is not listed";
        ClickRow(screen.gdSuppliers(), row, 1);
        ASSERT_EQ(screen.Rules().CurrentSupplier(), supplier);
    }
    TTxItem* FindTransaction(const std::string& reference) {
        TCreditorsSystem& system = Folder->Company();
        for (TInvoice* invoice : system.Invoices)
            if (invoice->Rec.Reference.Str() == reference) return invoice;
        for (TPayment* payment : system.Payments)
            if (payment->Rec.Reference.Str() == reference) return payment;
        return nullptr;
    }
    void ChooseTransaction(const std::string& reference) {
        TSupplierForm& screen = Suppliers();
        TTxItem* tx = FindTransaction(reference);
        ASSERT_NE(tx, nullptr) << reference;
        const int row = screen.TransactionManager().FindRow(*tx);
        ASSERT_GE(row, 0) << reference << " is not listed";
        ClickRow(screen.gdTrans(), row, 1);
        ASSERT_EQ(screen.Rules().CurrentTransaction(), tx);
    }
    // The supplier screen's rows: code and total owing, as shown.
    Texts SupplierRows() {
        Texts rows;
        TSupplierForm& screen = Suppliers();
        TGrid* grid = screen.gdSuppliers();
        for (int row = 0; row < grid->RowCount(); ++row)
            if (tSupplier* s = screen.SupplierManager().Record(row))
                rows.push_back(s->Rec.Code.Str() + " " +
                               Std(MarkupPlainText(grid->Cell(scTotalOwing, row))));
        return rows;
    }

    TInvoiceListForm& List(const char* name) {
        return *static_cast<TInvoiceListForm*>(FindScreen(name));
    }
    // The references a list screen shows under a filter item chosen in its title bar.
    Texts ListRows(const char* name, const char* filter) {
        TInvoiceListForm& list = List(name);
        QComboBox* combo = list.cbFilter();
        const int index = combo->findText(filter);
        if (index < 0) {
            ADD_FAILURE() << name << " has no filter item " << filter;
            return {};
        }
        combo->setCurrentIndex(index);
        Settle();
        Texts references;
        for (int row = 0; row < list.Grid()->RowCount(); ++row)
            if (TTxItem* tx = list.Record(row)) references.push_back(tx->GetReference());
        return references;
    }

    // Enters an invoice or credit note on the entry screen the request opened.
    struct TEntry {
        const char* Date;
        const char* Reference;
        const char* Total;
        const char* Tax;
        const char* Due;           // none for a credit note
        const char* Discount;      // none: no settlement discount
        const char* DiscountUntil; //
        const char* Description;   // of the one line
    };
    void EnterTransaction(const char* screenName, const TEntry& e) {
        ASSERT_EQ(ShownScreen(), QString(screenName));
        TInvoiceEnterForm& form = Entry(screenName);
        Type(form.eDate(), e.Date);
        Type(form.eReference(), e.Reference);
        Type(form.eTotal(), e.Total);
        Type(form.eTax(), e.Tax);
        if (e.Due) Type(form.eDateDue(), e.Due);
        if (e.Discount) {
            QTest::mouseClick(form.cbDiscount(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, form.cbDiscount()->height() / 2));
            ASSERT_TRUE(form.cbDiscount()->isChecked());
            Type(form.eDiscount(), e.Discount);
            Type(form.eDiscountDate(), e.DiscountUntil);
        }
        // One line holds what is not yet coded; it needs a description.
        TEntryLinesGrid* lines = form.gdLines();
        ASSERT_EQ(lines->rowCount(), 1);
        ASSERT_TRUE(lines->EditCell(0, lcDesc));
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : lines->viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible()) editor = candidate;
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, e.Description);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        QTest::mouseClick(form.btnSaveExit(), Qt::LeftButton);
        Settle();
        ASSERT_NE(FindTransaction(e.Reference), nullptr)
            << e.Reference << " was not saved: "
            << (form.Alert()->Showing() ? Std(form.Alert()->Text()) : std::string("no alert"));
        EXPECT_EQ(ShownScreen(), QString(snSupplierForm)) << "after " << e.Reference;
    }

    std::unique_ptr<TDataFolder> Folder;
    TGuiUserDialogs Dialogs;
    TModalWatchdog Watchdog;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TSettingsForm> Settings;
    std::unique_ptr<TSupplierDialogOnDemand> Accountant;
    std::unique_ptr<TChildFormDialog> Host;
};

TEST_F(JourneyTest, FromAnEmptyFolderToASettledCompanyAndBackAfterARestart) {
    // First run: the details of the default company are asked for at once.
    QString detailsCaption;
    std::string accountant;
    WhenUp<TSettingsForm>([&](TSettingsForm& form) {
        detailsCaption = form.windowTitle();
        Type(form.edtCompanyName(), "Hart & Sons");
        Type(form.edtPracticeName(), "Smith Accounting");
        EXPECT_TRUE(form.chkSupplierFromPractice()->isChecked());
        // The accountant is offered as a supplier, filled from the practice details.
        WhenUp<TSupplierEditDlg>([&](TSupplierEditDlg& dlg) {
            accountant = Std(dlg.eCode()->text() + " " + dlg.eName()->text());
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        });
        QTest::mouseClick(form.btnOK(), Qt::LeftButton);
    });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(!Settings->isVisible() && !detailsCaption.isEmpty(), 3000);
    Settle();
    EXPECT_EQ(detailsCaption, QString("Company Details for Your company name goes here"));
    TCreditorsSystem& system = Folder->Company();
    EXPECT_EQ(system.CompanyRec.Company_Name.Str(), "Hart & Sons");
    EXPECT_TRUE(system.CompanyRec.Setup_Completed);
    EXPECT_EQ(accountant, "ACCTNT Smith Accounting");
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));

    // Two suppliers through the supplier dialog.
    for (auto [code, name] :
         {std::pair{"ACME", "Acme Supplies"}, std::pair{"BETA", "Beta Freight"}}) {
        WhenUp<TSupplierEditDlg>([code, name](TSupplierEditDlg& dlg) {
            Type(dlg.eCode(), code);
            Type(dlg.eName(), name);
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        });
        Task("acAdd");
    }
    EXPECT_EQ(SupplierRows(), (Texts{"ACCTNT ", "ACME ", "BETA "}));

    // A bank account from Setup; payments may then go by cheque.
    WhenUp<TChildFormDialog>([](TChildFormDialog& host) {
        auto* accounts = static_cast<TBankAccountsForm*>(FindScreen(snBankAccountsForm));
        ASSERT_NE(accounts, nullptr);
        WhenUp<TBankAccountForm>([](TBankAccountForm& dlg) {
            Type(dlg.eBankAccountNumber(), "12-3456-0001");
            Type(dlg.eBankAccountName(), "Business Cheque");
            dlg.cbPaymentMethod()->setCurrentIndex(dlg.cbPaymentMethod()->findText("Cheque"));
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        });
        accounts->acAdd()->trigger();
        host.accept();
    });
    MainAction("acBankAccounts");
    ASSERT_EQ(system.BankAccounts.Count(), 1);

    // Two invoices, one with a settlement discount, and a credit note.
    ChooseSupplier("ACME");
    Task("acNewInvoice");
    EnterTransaction(snInvoiceEnterForm,
                     {"1/3/10", "A-100", "110", "10", "30/4/10", "100", "20/4/10", "Stationery"});
    ChooseSupplier("BETA");
    Task("acNewInvoice");
    EnterTransaction(snInvoiceEnterForm,
                     {"15/1/10", "B-200", "200", "0", "14/2/10", nullptr, nullptr, "Freight"});
    Task("acNewCreditNote");
    EnterTransaction(snCreditNoteEnterForm,
                     {"20/3/10", "BC-1", "30", "0", nullptr, nullptr, nullptr, "Damaged goods"});
    EXPECT_EQ(SupplierRows(), (Texts{"ACCTNT ", "ACME $110.00", "BETA $170.00"}));

    // The discounted invoice paid in full from the invoice list; the payment screen comes
    // back to the list.
    MainAction("acInvoices");
    ASSERT_EQ(ShownScreen(), QString(snInvoiceListForm));
    EXPECT_EQ(ListRows(snInvoiceListForm, "Unpaid"), (Texts{"B-200", "A-100"}));
    {
        TInvoiceListForm& list = List(snInvoiceListForm);
        const int row = list.RowOf(FindTransaction("A-100"));
        ASSERT_GE(row, 0);
        ClickRow(list.Grid(), row, 1);
        QAction* pay = list.Action("acExtra");
        ASSERT_TRUE(pay->isEnabled());
        EXPECT_EQ(Std(pay->text()), "Pay this invoice");
        pay->trigger();
        Settle();
    }
    {
        ASSERT_EQ(ShownScreen(), QString(snPaymentEntryForm));
        TPaymentEntryForm& pay = Payment();
        EXPECT_EQ(Std(pay.cbSupplier()->currentText()), "ACME");
        EXPECT_EQ(Std(pay.cbBankAccount()->currentText()), "12-3456-0001");
        EXPECT_EQ(Std(pay.cbPaymentMethod()->currentText()), "Cheque");
        EXPECT_EQ(Std(pay.cxInvoiceTotal()->text()), "$100.00"); // the discount taken
        Type(pay.eReference(), "100001");
        QTest::mouseClick(pay.btnSaveExit(), Qt::LeftButton);
        Settle();
    }
    EXPECT_EQ(ShownScreen(), QString(snInvoiceListForm));
    EXPECT_EQ(ListRows(snInvoiceListForm, "Unpaid"), Texts{"B-200"});
    MainAction("acSuppliers");
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));
    auto* a100 = static_cast<TInvoice*>(FindTransaction("A-100"));
    EXPECT_EQ(a100->StatusText(), "Paid");

    // The other invoice part-paid with the credit note and a cheque.
    ChooseSupplier("BETA");
    ChooseTransaction("BC-1");
    Task("acUseCreditFromTxn");
    {
        ASSERT_EQ(ShownScreen(), QString(snPaymentEntryForm));
        TPaymentEntryForm& pay = Payment();
        EXPECT_EQ(Std(pay.cxCreditNoteTotal()->text()), "$30.00");
        QTableView* grid = pay.gdInvoices();
        const int row =
            pay.Rules().FindInvoiceRow(static_cast<TInvoice*>(FindTransaction("B-200")));
        ASSERT_GE(row, 0);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, icAmountPaid));
        grid->edit(grid->currentIndex());
        auto* editor = grid->findChild<QLineEdit*>("AmountPaidEditor");
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "80");
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        EXPECT_EQ(Std(pay.cxInvoiceTotal()->text()), "$80.00");
        EXPECT_EQ(Std(pay.cxPayment()->text()), "$50.00");
        Type(pay.eReference(), "100002");
        QTest::mouseClick(pay.btnSaveExit(), Qt::LeftButton);
        Settle();
    }
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));
    auto* b200 = static_cast<TInvoice*>(FindTransaction("B-200"));
    auto* bc1 = static_cast<TInvoice*>(FindTransaction("BC-1"));
    EXPECT_EQ(b200->StatusText(), "Part Paid");
    EXPECT_EQ(b200->Balance(), 12000);
    EXPECT_EQ(bc1->StatusText(), "Used");
    EXPECT_EQ(SupplierRows(), (Texts{"ACCTNT ", "ACME ", "BETA $120.00"}));

    // The invoice list from the toolbar: each filter shows its invoices.
    MainAction("acInvoices");
    ASSERT_EQ(ShownScreen(), QString(snInvoiceListForm));
    struct TFilterCase {
        const char* Item;
        Texts References;
    } const invoiceFilters[] = {
        {"All", {"B-200", "A-100"}},
        {"Unpaid", {"B-200"}},
        {"Paid", {"B-200", "A-100"}},
        {"Part Paid", {"B-200"}},
    };
    for (const TFilterCase& c : invoiceFilters)
        EXPECT_EQ(ListRows(snInvoiceListForm, c.Item), c.References) << c.Item;
    MainAction("acCreditNotes");
    ASSERT_EQ(ShownScreen(), QString(snCreditNoteListForm));
    EXPECT_EQ(ListRows(snCreditNoteListForm, "Used"), Texts{"BC-1"});
    EXPECT_EQ(ListRows(snCreditNoteListForm, "Available"), Texts{});
    MainAction("acSuppliers");
    ASSERT_EQ(ShownScreen(), QString(snSupplierForm));

    // The part payment voided from the supplier screen, with a reason.
    ChooseTransaction("100002");
    EXPECT_EQ(Std(Suppliers().Action("acDeleteVoidTxn")->text()), "Void this payment");
    QString voidPrompt;
    WhenUp<TInputBox>([&](TInputBox& box) {
        voidPrompt = box.lblPrompt()->text();
        QTest::keyClicks(box.edtText(), "Cheque not sent");
        QTest::mouseClick(box.btnOK(), Qt::LeftButton);
    });
    Task("acDeleteVoidTxn");
    auto* p2 = static_cast<TPayment*>(FindTransaction("100002"));
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(voidPrompt, QString("Please enter a reason for voiding this payment."));
    EXPECT_TRUE(p2->IsVoid());
    EXPECT_EQ(p2->Rec.Void_Reason, "Cheque not sent");
    EXPECT_EQ(b200->StatusText(), "Unpaid");
    EXPECT_EQ(bc1->StatusText(), "Available");
    EXPECT_EQ(SupplierRows(), (Texts{"ACCTNT ", "ACME ", "BETA $170.00"}));
    // The lists follow at once: the invoice is unpaid again, the credit note free again and
    // the payment listed only as voided.
    MainAction("acInvoices");
    EXPECT_EQ(List(snInvoiceListForm).cbFilter()->currentText(), QString("Part Paid"));
    EXPECT_EQ(ListRows(snInvoiceListForm, "Part Paid"), Texts{});
    EXPECT_EQ(ListRows(snInvoiceListForm, "Unpaid"), Texts{"B-200"});
    EXPECT_EQ(ListRows(snInvoiceListForm, "Paid"), Texts{"A-100"});
    MainAction("acCreditNotes");
    EXPECT_EQ(ListRows(snCreditNoteListForm, "Available"), Texts{"BC-1"});
    MainAction("acPaymentList");
    ASSERT_EQ(ShownScreen(), QString(snPaymentListForm));
    EXPECT_EQ(ListRows(snPaymentListForm, "All"), Texts{"100001"});
    EXPECT_EQ(ListRows(snPaymentListForm, "Voided"), Texts{"100002"});
    EXPECT_EQ(ListRows(snPaymentListForm, "Cash"), Texts{});
    MainAction("acSuppliers");

    // A new invoice begun is kept while the user looks elsewhere, and stops the program from
    // closing until it is dealt with.
    ChooseSupplier("ACME");
    Task("acNewInvoice");
    ASSERT_EQ(ShownScreen(), QString(snInvoiceEnterForm));
    Type(Entry(snInvoiceEnterForm).eReference(), "A-101");
    MainAction("acSuppliers");
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));
    MainAction("acInvoices");
    EXPECT_EQ(ShownScreen(), QString(snInvoiceEnterForm));
    EXPECT_EQ(Entry(snInvoiceEnterForm).eReference()->text(), QString("A-101"));
    MainAction("acSuppliers");
    QString refusal, refusalCaption;
    WhenUp<TdlgYesNo>([&](TdlgYesNo& box) {
        refusal = box.MessageText();
        refusalCaption = box.windowTitle();
        QTest::mouseClick(box.btnYes(), Qt::LeftButton);
    });
    EXPECT_FALSE(Main->close());
    EXPECT_EQ(refusal,
              QString("Changes have not been saved.\n\nSave or cancel the invoice first."));
    EXPECT_EQ(refusalCaption, QString("Abandon Changes"));
    EXPECT_EQ(ShownScreen(), QString(snInvoiceEnterForm));
    QString abandon;
    WhenUp<TdlgYesNo>([&](TdlgYesNo& box) {
        abandon = box.MessageText();
        EXPECT_EQ(box.btnYes()->text(), QString("OK"));
        EXPECT_TRUE(box.btnCancel()->isVisible());
        QTest::mouseClick(box.btnYes(), Qt::LeftButton);
    });
    QTest::mouseClick(Entry(snInvoiceEnterForm).btncanceled(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(abandon, QString("If you exit now you will lose your changes, click OK to continue "
                               "or Cancel to return to the document you are entering."));
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));
    EXPECT_EQ(FindTransaction("A-101"), nullptr);

    // The summarised aging report from the Reports menu, as at the session date by due date.
    const QString csvFile = QString::fromStdString(Folder->Root + "/aging.csv");
    std::vector<std::vector<std::string>> reportRows;
    QString savedMessage;
    WhenUp<TReportOptionsForm>([&](TReportOptionsForm& options) {
        WhenUp<TPreviewForm>([&](TPreviewForm& preview) {
            TReport* report = preview.Report();
            ASSERT_NE(report, nullptr);
            for (int row = 0; row < report->RecordedRows(); ++row) {
                std::vector<std::string> cells;
                for (const auto& column : report->Columns())
                    cells.push_back(column->CsvText(row));
                reportRows.push_back(cells);
            }
            // Exported as CSV through the save dialog.
            preview.cbSelectFormat()->setCurrentIndex(efCsv);
            WhenUp<QFileDialog>([&](QFileDialog& save) {
                AcknowledgeMessage(&savedMessage);
                save.selectNameFilter("CSV (Comma Delimited) (*.csv)");
                save.selectFile(csvFile);
                static_cast<QDialog&>(save).accept();
            });
            preview.acExport()->trigger();
            preview.acClose()->trigger();
        });
        QPushButton* ok = nullptr;
        for (QPushButton* b : options.findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK") ok = b;
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    MainAction("acRptSupplierAging");
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 3000);
    // ACME owes nothing and is left out; BETA's credit note is current, its invoice 45 days
    // overdue.
    ASSERT_EQ(reportRows.size(), 1u);
    EXPECT_EQ(reportRows[0],
              (std::vector<std::string>{"\"BETA\"", "\"Beta Freight\"", "-30.00", "200.00", "0.00",
                                        "0.00", "0.00", "170.00"}));
    EXPECT_EQ(savedMessage, "The report was saved as " + csvFile);
    QFile csv(csvFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << Std(csvFile);
    const QString csvText = QString::fromUtf8(csv.readAll());
    EXPECT_EQ(Std(csvText), "Hart & Sons\r\n"
                            "Summarised Aging Report\r\n"
                            "By due date as at 31/03/10\r\n"
                            "\"Code\",\"Supplier\",\"Current\",\"30 days\",\"60 days\",\"90 days\","
                            "\"120+ days\",\"Total Owing\"\r\n"
                            "\"BETA\",\"Beta Freight\",-30.00,200.00,0.00,0.00,0.00,170.00\r\n");

    // Quit; the next run opens the same company straight away, with everything in it.
    ASSERT_TRUE(Main->close());
    const std::string guid = system.CompanyGUID();
    Stop();
    // The screens went with the window: forgotten before the company they showed.
    ClearScreenRegistry();
    Folder->Restart();
    {
        TNoModalWindow noDetailsAgain;
        Start();
        Settle();
    }
    EXPECT_EQ(Folder->Company().CompanyGUID(), guid);
    EXPECT_EQ(Folder->Company().CompanyRec.Company_Name.Str(), "Hart & Sons");
    EXPECT_EQ(ShownScreen(), QString(snSupplierForm));
    EXPECT_EQ(SupplierRows(), (Texts{"ACCTNT ", "ACME ", "BETA $170.00"}));
    ChooseSupplier("BETA");
    ChooseTransaction("B-200");
    EXPECT_EQ(Std(Suppliers().Action("acPayInvoiceFromTxn")->text()), "Pay this invoice");

    // The data file as the command line reads it.
    TCreditorsSystem stored;
    LoadCompanyFile(stored, Folder->Companies().DataFilePath(guid));
    EXPECT_EQ(stored.CompanyRec.Company_Name.Str(), "Hart & Sons");
    EXPECT_EQ(stored.CompanyRec.Practice_Name.Str(), "Smith Accounting");
    EXPECT_EQ(stored.Suppliers.Count(), 3);
    ASSERT_EQ(stored.BankAccounts.Count(), 1);
    EXPECT_EQ(stored.BankAccounts.At(0)->Rec.Bank_Account_Name.Str(), "Business Cheque");
    struct TStoredInvoice {
        const char* Reference;
        Money Amount, Discount, Balance;
        const char* Status;
    } invoices[] = {
        {"A-100", 11000, 1000, 0, "Paid"},
        {"B-200", 20000, 0, 20000, "Unpaid"},
        {"BC-1", -3000, 0, -3000, "Available"},
    };
    ASSERT_EQ(stored.Invoices.Count(), 3);
    for (const TStoredInvoice& want : invoices) {
        SCOPED_TRACE(want.Reference);
        TInvoice* got = nullptr;
        for (TInvoice* i : stored.Invoices)
            if (i->Rec.Reference.Str() == want.Reference) got = i;
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->Rec.Amount, want.Amount);
        EXPECT_EQ(got->Rec.Discount_Amount, want.Discount);
        EXPECT_EQ(got->Balance(), want.Balance);
        EXPECT_EQ(got->StatusText(), want.Status);
    }
    ASSERT_EQ(stored.Payments.Count(), 2);
    int voided = 0;
    for (TPayment* p : stored.Payments) {
        if (p->IsVoid()) {
            ++voided;
            EXPECT_EQ(p->Rec.Reference.Str(), "100002");
            EXPECT_EQ(p->Rec.Void_Reason, "Cheque not sent");
        } else {
            EXPECT_EQ(p->Rec.Reference.Str(), "100001");
            EXPECT_EQ(p->Rec.Amount, 10000);
        }
    }
    EXPECT_EQ(voided, 1);
}

} // namespace
