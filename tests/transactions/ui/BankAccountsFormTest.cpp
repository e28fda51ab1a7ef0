// The bank account and payment method screens and their dialogs on the offscreen platform:
// checks shown as alerts under their controls, the started-with methods kept as they are,
// refused deletions told, and the lists and the method combo following the company's changes.
#include "transactions/ui/frmBankAccounts.h"

#include "app/ActionList.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/UpdateMgr.h"
#include "app/YesNoDlg.h"
#include "support/BroadcastLog.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// One message box as the dialog hook saw it; the defaulted equality lets a whole vector of boxes
// be compared in one EXPECT_EQ, in the order they were shown.
struct TBox {
    std::string Caption, Text;
    bool operator==(const TBox&) const = default;
};

// Reads every item's text in index order, so a comparison checks the combo's order as well as its
// contents; an empty combo gives an empty vector.
Texts ComboTexts(const QComboBox* combo) {
    Texts texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i).toStdString());
    return texts;
}

// Walks the rows top to bottom and keeps the cell text only where the grid has an object behind
// the row, so only rows standing for a record are compared.
Texts Column(const TGrid* grid, int column) {
    Texts texts;
    for (int row = 0; row < grid->RowCount(); ++row)
        if (grid->Object(row)) texts.push_back(grid->Cell(column, row).toStdString());
    return texts;
}

// Each test gets a fresh company in its own data folder, a log of the company's broadcasts and a
// record of every message box, and opens at most one of each screen.
class BankAccountsFormTest : public ::testing::Test {
protected:
    // The company list is rebuilt before the new company is made, and the log is set as main
    // receiver before any test code runs, so every broadcast of the test reaches it.
    void SetUp() override {
        Data.Companies().RebuildList();
        Data.Session().NewCompany("Harbour Traders");
        Sys.SetMainReceiver(&Log);
        // Every message box is answered at once with its default result, so no box waits for a
        // click; its caption and text are kept for the tests to compare.
        SetDialogHook([this](const TDialogRequest& r) {
            Boxes.push_back({r.Caption.toStdString(), r.Text.toStdString()});
            return r.DefaultResult;
        });
    }
    // The screens are unregistered before their unique_ptrs free them, and the main receiver is
    // cleared, so the company keeps no pointer to the screens or to the log once the fixture goes.
    void TearDown() override {
        // A test may open only one screen, or none; the empty pointer is skipped.
        for (IBroadcastReceiver* screen :
             std::vector<IBroadcastReceiver*>{Accounts.get(), Methods.get()})
            if (screen) Sys.UnregisterScreen(screen);
        Accounts.reset();
        Methods.reset();
        SetDialogHook({});
        Sys.SetMainReceiver(nullptr);
    }

    // Builds an account from Sys, fills number, name and method, and returns the account as Sys
    // stored it; NoLRN leaves the account without a method, which the accounts grid shows as an
    // empty method cell.
    TBank_Account& Listed(const std::string& number, const std::string& name, LRN method) {
        auto a = Sys.NewBankAccount();
        a->Rec.Bank_Account_Number.Assign(number);
        a->Rec.Bank_Account_Name.Assign(name);
        a->Rec.Payment_Method_LRN = method;
        return *Sys.AddBankAccount(std::move(a));
    }
    // Allow_Edit set is what separates a method the user added from the starting ones, which the
    // methods screen will neither edit nor delete.
    TPaymentMethod& UserMethod(const std::string& name) {
        auto m = Sys.NewPaymentMethod();
        m->Rec.Payment_Method.Assign(name);
        m->Rec.Allow_Edit = true;
        return *Sys.AddPaymentMethod(std::move(m));
    }
    // Finds a method by its exact name; a missing name is reported with that name.
    TPaymentMethod& Method(const std::string& name) {
        TPaymentMethod* m = Sys.PaymentMethods.FindByName(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    // A payment as a data file holds it.
    void PaidWith(LRN method, LRN account) {
        // Inserted straight into Sys.Payments; release() after Insert hands the payment to the
        // collection, so the unique_ptr does not delete an object the collection still points to.
        auto pay = std::make_unique<TPayment>();
        // A fresh number from the company, so payments added in one test never share an LRN.
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Payment_Method_LRN = method;
        pay->Rec.Bank_Account = account;
        Sys.Payments.Insert(pay.get());
        pay.release();
    }
    // Reads the stored accounts in the collection's own order, so a test can check what was kept
    // independently of any screen.
    Texts Numbers() const {
        Texts numbers;
        for (const TBank_Account* a : Sys.BankAccounts)
            numbers.push_back(a->Rec.Bank_Account_Number.Str());
        return numbers;
    }
    // The same for the stored payment methods, in the list's own order.
    Texts MethodNames() const {
        Texts names;
        for (const TPaymentMethod* m : Sys.PaymentMethods)
            names.push_back(m->Rec.Payment_Method.Str());
        return names;
    }

    // The screens as the dialog host shows them, receiving the company's notifications.
    template <class T> T& Open(std::unique_ptr<T>& screen) {
        // Each screen is built on the fixture's company and registered so that its notifications
        // reach it; a real size and show() give the grid rows geometry, which CellRect and the
        // double-clicks need.
        screen = std::make_unique<T>(Sys);
        Sys.RegisterScreen(screen.get());
        screen->resize(700, 400);
        screen->show();
        screen->ScreenShown();
        Idle(*screen);
        return *screen;
    }
    // Pending Qt events are delivered first, then the screen's idle update runs, so action states
    // read afterwards follow the latest selection or broadcast.
    static void Idle(TRzChildGroupBarForm& screen) {
        QApplication::processEvents();
        screen.IdleUpdate();
    }
    // Selects the row showing text in column 0 and lets the screen take it up.
    static void SelectRow(TRzChildGroupBarForm& screen, TGrid* grid, const std::string& text) {
        // Takes the first row whose column 0 matches; when none does, the failure is recorded and
        // the test goes on.
        for (int row = 0; row < grid->RowCount(); ++row)
            if (grid->Cell(0, row).toStdString() == text) {
                grid->SelectRow(row);
                Idle(screen);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
    static void DoubleClickRow(TGrid* grid, int row) {
        // Mouse positions on a grid are taken in its viewport, so the centre of the row's first
        // cell is used as the click point.
        const QPoint at = grid->CellRect(0, row).center();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    TDataFolder Data;
    // Declared after Data because members are built in declaration order; the reference needs the
    // data folder to exist first.
    TCreditorsSystem& Sys = Data.Company();
    TBroadcastLog Log;
    std::vector<TBox> Boxes;
    std::unique_ptr<TBankAccountsForm> Accounts;
    std::unique_ptr<TPaymentMethodsForm> Methods;
};

} // namespace

// Three refused inputs: a blank number, a blank name and a number that matches an existing one
// once its spaces are trimmed; each keeps the dialog open, puts the alert under the right control
// and moves focus there.
TEST_F(BankAccountsFormTest, EachBankAccountCheckKeepsTheDialogOpenWithItsAlertUnderItsControl) {
    Listed("12-3456-01", "Trading", NoLRN);
    struct TCase {
        const char* Number;
        const char* Name;
        const char* Message;
        const char* Control;
    };
    const TCase cases[] = {
        {"   ", "Savings", "You must enter a bank account number", "eBankAccountNumber"},
        {"99-1", "  ", "You must enter a name for the bank account", "eBankAccountName"},
        {" 12-3456-01 ", "Another", "Bank account already exists, please check the account number",
         "eBankAccountNumber"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        Log.Entries.clear();
        // Read before each dialog opens: with one account listed, a count of n becomes n + 1 even
        // though the case is cancelled.
        const std::int32_t numbered = Sys.CompanyRec.Bank_Account_LRN_Count;
        WhenModal<TBankAccountForm>([&](TBankAccountForm& dlg) {
            dlg.eBankAccountNumber()->setText(c.Number);
            dlg.eBankAccountName()->setText(c.Name);
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(dlg.msgHint()->Showing());
            EXPECT_EQ(dlg.msgHint()->Text().toStdString(), c.Message);
            ASSERT_NE(dlg.msgHint()->Control(), nullptr);
            EXPECT_EQ(dlg.msgHint()->Control()->objectName().toStdString(), c.Control);
            EXPECT_EQ(dlg.focusWidget(), dlg.msgHint()->Control());
            // Only reject() closes the dialog here, since OK has just been refused.
            dlg.reject();
        });
        // The out pointer starts at a non-null address, so the check below proves a cancelled
        // dialog sets it to nullptr rather than leaving it untouched.
        TBank_Account stale;
        TBank_Account* added = &stale;
        EXPECT_FALSE(AddBankAccountDialog(Sys, nullptr, &added));
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(Numbers(), Texts{"12-3456-01"});
        // A cancelled add stores nothing and broadcasts nothing.
        EXPECT_TRUE(Log.Entries.empty());
        // The account was numbered as the dialog opened: the cancelled add leaves a gap.
        EXPECT_EQ(Sys.CompanyRec.Bank_Account_LRN_Count, numbered + 1);
    }
}

TEST_F(BankAccountsFormTest, AnAddedAccountIsStoredTrimmedWithTheChosenMethodAndBroadcast) {
    Listed("ABC", "Upper", NoLRN);
    Log.Entries.clear();
    WhenModal<TBankAccountForm>([&](TBankAccountForm& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Add a Bank Account");
        EXPECT_EQ(dlg.focusWidget(), dlg.eBankAccountNumber());
        // The last cheque number is hidden while adding; it shows when editing an account.
        EXPECT_FALSE(dlg.eLastChequeNumber()->isVisible());
        EXPECT_EQ(dlg.eBankAccountNumber()->maxLength(), 20);
        EXPECT_EQ(dlg.eBankAccountName()->maxLength(), 60);
        // Every method but Cash, in the list's order; a new account starts on Cheque.
        EXPECT_EQ(ComboTexts(dlg.cbPaymentMethod()),
                  (Texts{"Cheque", "Credit Card", "Direct Debit", "Internet Banking", "Other"}));
        EXPECT_EQ(dlg.cbPaymentMethod()->currentText(), "Cheque");
        // The number is compared with its letter case.
        dlg.eBankAccountNumber()->setText("  abc ");
        dlg.eBankAccountName()->setText(" Lower case ");
        dlg.cbPaymentMethod()->setCurrentIndex(dlg.cbPaymentMethod()->findText("Internet Banking"));
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    TBank_Account* added = nullptr;
    ASSERT_TRUE(AddBankAccountDialog(Sys, nullptr, &added));
    ASSERT_NE(added, nullptr);
    // "  abc " is stored as "abc" and does not clash with "ABC", because the number check keeps
    // letter case.
    EXPECT_EQ(Sys.BankAccounts.FindByNumber("abc"), added);
    EXPECT_EQ(added->Rec.Bank_Account_Name.Str(), "Lower case");
    EXPECT_EQ(added->Rec.Payment_Method_LRN, Method("Internet Banking").Rec.LRN);
    // Exactly one broadcast: the account added, pointing at the stored record.
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {TChanged::BankAccount, TChangeKind::Added, added}}));
}

TEST_F(BankAccountsFormTest, PaymentMethodNamesAreCheckedWithTheAlertUnderTheText) {
    UserMethod("EFTPOS");
    struct TCase {
        const char* Typed;
        const char* Message; // none: accepted
    };
    // Unlike account numbers, method names clash regardless of letter case, after trimming; the
    // message quotes the trimmed text as typed, so " eftpos " gives 'eftpos'.
    const TCase cases[] = {
        {"   ", "You must enter a name for the payment method"},
        {"cheque", "The payment method 'cheque' is already in the list"},
        {" eftpos ", "The payment method 'eftpos' is already in the list"},
        {"  Bank Transfer ", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        WhenModal<TPaymentMethodForm>([&](TPaymentMethodForm& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Add a payment method");
            EXPECT_EQ(dlg.lPrompt()->text(), "Please enter a payment method");
            EXPECT_EQ(dlg.ePaymentMethod()->maxLength(), 60);
            dlg.ePaymentMethod()->setText(c.Typed);
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
            // An accepted name closes the dialog through OK, so there is nothing left to check or
            // reject.
            if (!c.Message) return;
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.msgHint()->Text().toStdString(), c.Message);
            EXPECT_EQ(dlg.msgHint()->Control(), dlg.ePaymentMethod());
            dlg.reject();
        });
        TPaymentMethod* added = nullptr;
        // The dialog returns true, and fills the out pointer, only for the accepted name.
        EXPECT_EQ(AddPaymentMethodDialog(Sys, nullptr, &added), c.Message == nullptr);
        EXPECT_EQ(added != nullptr, c.Message == nullptr);
    }
    TPaymentMethod& added = Method("Bank Transfer");
    EXPECT_TRUE(added.Rec.Allow_Edit);
    // The new method lands in its alphabetical place among the seven already there.
    EXPECT_EQ(MethodNames(), (Texts{"Bank Transfer", "Cash", "Cheque", "Credit Card",
                                    "Direct Debit", "EFTPOS", "Internet Banking", "Other"}));
}

// The six starting methods allow neither edit nor delete, and Execute on the disabled delete
// action returns false; EFTPOS, added with Allow_Edit, allows both.
TEST_F(BankAccountsFormTest, StartingMethodsCanBeNeitherEditedNorDeletedFromTheScreen) {
    UserMethod("EFTPOS");
    TPaymentMethodsForm& screen = Open(Methods);
    EXPECT_EQ(Column(screen.gdPaymentMethods(), 0),
              (Texts{"Cash", "Cheque", "Credit Card", "Direct Debit", "EFTPOS", "Internet Banking",
                     "Other"}));
    for (const char* name :
         {"Cash", "Cheque", "Credit Card", "Direct Debit", "Internet Banking", "Other"}) {
        SCOPED_TRACE(name);
        SelectRow(screen, screen.gdPaymentMethods(), name);
        EXPECT_TRUE(screen.acAdd()->isEnabled());
        EXPECT_FALSE(screen.acEdit()->isEnabled());
        EXPECT_FALSE(screen.acDelete()->isEnabled());
        EXPECT_FALSE(screen.Actions()->Execute(screen.acDelete()));
        // A double-click opens nothing.
        TNoModalWindow none;
        DoubleClickRow(screen.gdPaymentMethods(), screen.gdPaymentMethods()->Row());
        Idle(screen);
    }
    // Seven methods still stored: six starting ones plus EFTPOS.
    EXPECT_EQ(MethodNames().size(), 7u);

    // A method the user added is edited by a double-click, but not into another's name.
    SelectRow(screen, screen.gdPaymentMethods(), "EFTPOS");
    EXPECT_TRUE(screen.acEdit()->isEnabled());
    EXPECT_TRUE(screen.acDelete()->isEnabled());
    EXPECT_EQ(screen.acDelete()->text(), "Delete payment method");
    // Set up before the double-click, because the dialog runs modally and the callback drives it
    // from inside.
    WhenModal<TPaymentMethodForm>([](TPaymentMethodForm& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Edit this payment method");
        EXPECT_EQ(dlg.lPrompt()->text(), "Please edit the payment method");
        EXPECT_EQ(dlg.ePaymentMethod()->text(), "EFTPOS");
        dlg.ePaymentMethod()->setText("CREDIT card");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        // "CREDIT card" clashes with "Credit Card" regardless of case; the message keeps the case
        // as typed.
        EXPECT_EQ(dlg.msgHint()->Text(), "The payment method 'CREDIT card' is already in the list");
        dlg.ePaymentMethod()->setText("Card Terminal");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    DoubleClickRow(screen.gdPaymentMethods(), screen.gdPaymentMethods()->Row());
    Idle(screen);
    // The renamed method moves to its alphabetical place, first here.
    EXPECT_EQ(Column(screen.gdPaymentMethods(), 0),
              (Texts{"Card Terminal", "Cash", "Cheque", "Credit Card", "Direct Debit",
                     "Internet Banking", "Other"}));
    // The selection follows the renamed method to its new row.
    EXPECT_EQ(screen.gdPaymentMethods()->Cell(0, screen.gdPaymentMethods()->Row()),
              "Card Terminal");
}

TEST_F(BankAccountsFormTest, DeletingAPaymentMethodIsRefusedWithItsMessageWhileInUse) {
    // Three user methods, each in a different state: one set on an account, one used only by a
    // payment, one used nowhere.
    TPaymentMethod& ofAccount = UserMethod("Account Default");
    TPaymentMethod& paid = UserMethod("Paid With");
    UserMethod("Unused");
    TBank_Account& account = Listed("01", "Main", ofAccount.Rec.LRN);
    PaidWith(paid.Rec.LRN, account.Rec.LRN);
    TPaymentMethodsForm& screen = Open(Methods);
    struct TCase {
        const char* Name;
        const char* Message;
        bool Deleted;
    };
    const TCase cases[] = {
        {"Account Default", "You cannot delete a payment method associated with a bank account.",
         false},
        {"Paid With",
         "You cannot delete this payment method as there are payments associated with it.", false},
        {"Unused", "Selected payment method has been deleted.", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        SelectRow(screen, screen.gdPaymentMethods(), c.Name);
        // Execute returns true even when the deletion is refused; what happened is told only by
        // the box.
        ASSERT_TRUE(screen.Actions()->Execute(screen.acDelete()));
        Idle(screen);
        // Exactly one box per attempt, under the same caption, for refusals and for the deletion
        // alike.
        EXPECT_EQ(Boxes, (std::vector<TBox>{{"Delete Payment Method", c.Message}}));
        const Texts shown = Column(screen.gdPaymentMethods(), 0);
        // Both the grid and the stored list must agree on whether the method went.
        EXPECT_EQ(std::find(shown.begin(), shown.end(), c.Name) == shown.end(), c.Deleted);
        EXPECT_EQ(Sys.PaymentMethods.FindByName(c.Name) == nullptr, c.Deleted);
    }
}

TEST_F(BankAccountsFormTest, DeletingABankAccountIsRefusedWhilePaymentsWereMadeFromIt) {
    TBank_Account& used = Listed("01", "Used", Method("Cheque").Rec.LRN);
    Listed("02", "Unused", NoLRN);
    PaidWith(Method("Cheque").Rec.LRN, used.Rec.LRN);
    TBankAccountsForm& screen = Open(Accounts);
    // The unused account has no method, so its method cell is empty.
    EXPECT_EQ(Column(screen.gdBankAccounts(), bcMethod), (Texts{"Cheque", ""}));

    SelectRow(screen, screen.gdBankAccounts(), "01");
    EXPECT_EQ(screen.acDelete()->text(), "Delete bank account");
    // The account's own method does not matter here; payments made from the account are what
    // refuse the deletion.
    ASSERT_TRUE(screen.Actions()->Execute(screen.acDelete()));
    EXPECT_EQ(Boxes, (std::vector<TBox>{{"Delete Bank Account",
                                         "You cannot delete this bank account as there are "
                                         "payments associated with it."}}));
    EXPECT_EQ(Column(screen.gdBankAccounts(), bcNumber), (Texts{"01", "02"}));

    // No question and no message: the row goes.
    Boxes.clear();
    SelectRow(screen, screen.gdBankAccounts(), "02");
    ASSERT_TRUE(screen.Actions()->Execute(screen.acDelete()));
    Idle(screen);
    // Not even a yes/no question reached the hook.
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Column(screen.gdBankAccounts(), bcNumber), Texts{"01"});
    EXPECT_EQ(Numbers(), Texts{"01"});
    // The row left selected is the current account.
    EXPECT_EQ(screen.Rules().Current(), &used);
    // Edit stays enabled because the remaining row became current.
    EXPECT_TRUE(screen.acEdit()->isEnabled());
}

TEST_F(BankAccountsFormTest, EditingFromTheScreenKeepsAnUnchangedNumberAndRefusesAnotherAccounts) {
    TBank_Account& first = Listed("01", "First", Method("Other").Rec.LRN);
    // Set directly on the stored record, so the dialog must read it when it opens.
    first.Rec.Last_Cheque_Number = 120;
    Listed("02", "Second", NoLRN);
    TBankAccountsForm& screen = Open(Accounts);
    SelectRow(screen, screen.gdBankAccounts(), "01");
    WhenModal<TBankAccountForm>([](TBankAccountForm& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Edit this Bank Account");
        EXPECT_EQ(dlg.cbPaymentMethod()->currentText(), "Other");
        EXPECT_EQ(dlg.eLastChequeNumber()->value(), 120);
        // Another account's number is refused while editing, as it is when adding.
        dlg.eBankAccountNumber()->setText("02");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.msgHint()->Text(),
                  "Bank account already exists, please check the account number");
        // The account's own unchanged number is accepted: the check skips the account being
        // edited.
        dlg.eBankAccountNumber()->setText("01");
        dlg.eBankAccountName()->setText("First renamed");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    DoubleClickRow(screen.gdBankAccounts(), screen.gdBankAccounts()->Row());
    Idle(screen);
    EXPECT_EQ(Column(screen.gdBankAccounts(), bcName), (Texts{"First renamed", "Second"}));
    EXPECT_EQ(first.Rec.Last_Cheque_Number, 0);
}

TEST_F(BankAccountsFormTest, TheListsFollowTheBroadcasts) {
    TPaymentMethod& eftpos = UserMethod("EFTPOS");
    Listed("05", "Middle", eftpos.Rec.LRN);
    TBankAccountsForm& accounts = Open(Accounts);
    TPaymentMethodsForm& methods = Open(Methods);

    // Added elsewhere (payment entry's Insert): both lists show it in their order.
    TBank_Account& added = Listed("01", "First", NoLRN);
    UserMethod("Bank Transfer");
    // Each screen needs its own idle pass before its grid shows the change.
    Idle(accounts);
    Idle(methods);
    // Accounts are listed by number, so "01" comes before "05".
    EXPECT_EQ(Column(accounts.gdBankAccounts(), bcNumber), (Texts{"01", "05"}));
    EXPECT_EQ(Column(methods.gdPaymentMethods(), 0).front(), "Bank Transfer");

    // A renamed method shows in the accounts' method column.
    Sys.ChangePaymentMethod(&eftpos, "Card");
    Idle(accounts);
    // Row "01" has no method; row "05" now shows the new name.
    EXPECT_EQ(Column(accounts.gdBankAccounts(), bcMethod), (Texts{"", "Card"}));
    // "Bank Transfer", "Card", "Cash": the renamed method moves to the second row.
    EXPECT_EQ(Column(methods.gdPaymentMethods(), 0)[1], "Card");

    // A deleted account goes, and with it the selection.
    SelectRow(accounts, accounts.gdBankAccounts(), "01");
    EXPECT_EQ(accounts.Rules().Current(), &added);
    // Removed through the company while it is the screen's current row.
    Sys.RemoveBankAccount(&added);
    Idle(accounts);
    EXPECT_EQ(Column(accounts.gdBankAccounts(), bcNumber), Texts{"05"});
    // The screen must not keep pointing at the removed account.
    EXPECT_NE(accounts.Rules().Current(), &added);
}

TEST_F(BankAccountsFormTest, TheOpenAccountDialogsMethodComboFollowsTheMethodList) {
    TPaymentMethod& eftpos = UserMethod("EFTPOS");
    TPaymentMethod& spare = UserMethod("Spare");
    // The dialog stays open while the method list changes under it.
    WhenModal<TBankAccountForm>([&](TBankAccountForm& dlg) {
        QComboBox* combo = dlg.cbPaymentMethod();
        combo->setCurrentIndex(combo->findText("EFTPOS"));
        UserMethod("Bank Transfer");
        // The combo is rebuilt in the list's order, still without Cash, and keeps the chosen
        // method by its name.
        EXPECT_EQ(ComboTexts(combo),
                  (Texts{"Bank Transfer", "Cheque", "Credit Card", "Direct Debit", "EFTPOS",
                         "Internet Banking", "Other", "Spare"}));
        EXPECT_EQ(combo->currentText(), "EFTPOS");
        // Another method deleted keeps the choice; the chosen one deleted leaves none.
        Sys.RemovePaymentMethod(&spare);
        EXPECT_EQ(combo->currentText(), "EFTPOS");
        Sys.RemovePaymentMethod(&eftpos);
        // Deleting the chosen method leaves the combo with no current item.
        EXPECT_EQ(combo->currentIndex(), -1);
        dlg.eBankAccountNumber()->setText("77");
        dlg.eBankAccountName()->setText("No method");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    TBank_Account* added = nullptr;
    // With no method chosen the add is still accepted and stores NoLRN.
    ASSERT_TRUE(AddBankAccountDialog(Sys, nullptr, &added));
    EXPECT_EQ(added->Rec.Payment_Method_LRN, NoLRN);
    // Closed, the dialog hears nothing more.
    EXPECT_EQ(Sys.Screens().size(), 0u);
}
