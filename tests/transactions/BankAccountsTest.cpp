/*
 * Tests the bank account and payment method rules: validating, storing and numbering edits, the
 * dialogs' method combo, the two list screens with their actions, deletion and broadcast handling.
 * Each test starts from a new company in a data folder and adds records straight into the
 * company's lists, the way a loaded data file would hold them, so setting up sends no broadcasts.
 * A log records every broadcast and whether its record was still listed when it arrived, which
 * shows whether a change was broadcast before or after the list changed. Comparing the data file's
 * bytes before and after shows which operations leave the file unwritten.
 */
#include "transactions/BankAccounts.h"

#include "model/CompanyFile.h"
#include "support/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// Records the notifications, and for each whether its object was listed then.
class TBroadcastLog : public IBroadcastReceiver {
public:
    // The log keeps a reference to the system so that each check reads the lists as they stand
    // when the broadcast arrives; the system must outlive the log.
    explicit TBroadcastLog(TCreditorsSystem& sys) : FSys(sys) {}
    struct TEntry {
        TChange Change;
        bool Listed;
        bool operator==(const TEntry&) const = default;
    };
    // Both lists are searched by pointer whatever the change's kind, so an Added or Changed record
    // shows true, and a Deleted one shows false only if it was removed before the broadcast was
    // sent.
    void ReceiveBroadcast(const TChange& change) override {
        bool listed = false;
        for (TBank_Account* a : FSys.BankAccounts)
            listed = listed || a == change.Record;
        for (TPaymentMethod* m : FSys.PaymentMethods)
            listed = listed || m == change.Record;
        Entries.push_back({change, listed});
    }
    std::vector<TEntry> Entries;

private:
    TCreditorsSystem& FSys;
};

// Plays the user in a dialog: looks, fills in, then presses OK (kept open while a check
// fails) or cancels.
template <typename TEdit, typename TFailure, typename TBase> class TScriptedDialog : public TBase {
public:
    // The title is recorded before Fill and before the Ok check, so a cancelled run still shows
    // which dialog opened. On cancel it returns false without validating, and Failure keeps
    // whatever an earlier run left. On OK it returns false while a check fails; this single false
    // is how the script models a dialog kept open, and the Add functions then return null.
    bool Execute(TEdit& edit) override {
        ++Runs;
        Titles.push_back(edit.Title());
        if (Fill) Fill(edit);
        if (!Ok) return false;
        Failure = edit.Validate();
        return !Failure;
    }
    // Left empty, the edit keeps the fields it was constructed with.
    std::function<void(TEdit&)> Fill;
    bool Ok = true;
    int Runs = 0;
    std::vector<std::string> Titles;
    std::optional<TFailure> Failure;
};
using TAccountDialog = TScriptedDialog<TBankAccountEdit, TBankAccountFailure, IBankAccountDialog>;
using TMethodDialog =
    TScriptedDialog<TPaymentMethodEdit, TPaymentMethodFailure, IPaymentMethodDialog>;

// Collects each information box in order, so tests can compare the whole sequence, including that
// none appeared.
class TMessages : public ISetupMessages {
public:
    struct TBox {
        std::string Caption, Text;
        bool operator==(const TBox&) const = default;
    };
    void ShowInformation(const std::string& caption, const std::string& text) override {
        Boxes.push_back({caption, text});
    }
    std::vector<TBox> Boxes;
};

class BankAccountsTest : public ::testing::Test {
protected:
    // The log is attached only after the company exists, so broadcasts from creating it never
    // reach Log.Entries. A fatal failure here keeps gtest from running the test body.
    void SetUp() override {
        Data.Companies().RebuildList();
        Data.Session().NewCompany("Harbour Traders");
        ASSERT_TRUE(Sys.HasOpenCompany());
        Sys.SetMainReceiver(&Log);
    }
    // Log is declared after Data and is destroyed first, so it is detached here before anything
    // the system does during teardown could broadcast to it.
    void TearDown() override { Sys.SetMainReceiver(nullptr); }

    // An account as a data file holds it, listed directly.
    TBank_Account& Listed(const std::string& number, const std::string& name, LRN method = NoLRN,
                          std::int32_t lastCheque = 0) {
        // The LRN comes from the system's counter, as when an account is added, but Insert lists
        // the record without an edit and without a broadcast. The unique_ptr frees the record if
        // Insert throws; after that it is released and left to the list.
        auto a = std::make_unique<TBank_Account>();
        a->Rec.LRN = Sys.NextBankAccountLRN();
        a->Rec.Bank_Account_Number.Assign(number);
        a->Rec.Bank_Account_Name.Assign(name);
        a->Rec.Payment_Method_LRN = method;
        a->Rec.Last_Cheque_Number = lastCheque;
        Sys.BankAccounts.Insert(a.get());
        return *a.release();
    }
    // Allow_Edit marks a method the user made; the methods the company starts with are not
    // editable. The next LRN follows the company's own methods, which is 7 for a fresh company.
    TPaymentMethod& UserMethod(const std::string& name) {
        auto m = std::make_unique<TPaymentMethod>();
        m->Rec.LRN = Sys.NextPaymentMethodLRN();
        m->Rec.Payment_Method.Assign(name);
        m->Rec.Allow_Edit = true;
        Sys.PaymentMethods.Insert(m.get());
        return *m.release();
    }
    // A payment from a file, made with the method from the account.
    void PaidWith(LRN method, LRN account) {
        // A payment that names both the method and the account, which blocks deleting either of
        // them. The account may be NoLRN when only the method matters.
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Payment_Method_LRN = method;
        pay->Rec.Bank_Account = account;
        Sys.Payments.Insert(pay.get());
        pay.release();
    }
    TPaymentMethod& Method(const std::string& name) {
        // The name is streamed into the message so a missing method names itself in the failure.
        TPaymentMethod* m = Sys.PaymentMethods.FindByName(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    std::vector<std::string> Numbers() const {
        // Returns the numbers in list order, so tests see the order the list keeps, not only what
        // it contains.
        std::vector<std::string> numbers;
        for (const TBank_Account* a : Sys.BankAccounts)
            numbers.push_back(a->Rec.Bank_Account_Number.Str());
        return numbers;
    }
    std::vector<std::string> MethodNames() const {
        std::vector<std::string> names;
        for (const TPaymentMethod* m : Sys.PaymentMethods)
            names.push_back(m->Rec.Payment_Method.Str());
        return names;
    }
    std::string FileBytes() const {
        // Reads the whole file as raw bytes; comparing two reads shows whether anything was
        // written in between.
        std::ifstream f(Sys.DataFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // The order of these members matters: Sys binds to the company inside Data, and Log binds to
    // Sys, so each must be declared after the member it uses.
    TDataFolder Data;
    TCreditorsSystem& Sys = Data.Company();
    TBroadcastLog Log{Sys};
};

} // namespace

// --- The bank account dialog -----------------------------------------------------------------

TEST_F(BankAccountsTest, BankAccountChecksRunInOrderAndTheFirstFailureNamesItsControl) {
    // main is the account the editing cases open. The lower case "abc-1" shows that numbers are
    // compared with their letter case.
    TBank_Account& main = Listed("acc-789", "Main");
    Listed("abc-1", "Lower case, as an old file may hold it");
    const std::string exists = "Bank account already exists, please check the account number";

    struct TCase {
        const char* What;
        bool Editing; // the account "acc-789", else a new one
        std::string Number, Name;
        const char* Control; // null: valid
        std::string Message;
    } cases[] = {
        {"a new account", false, "99-1", "Savings", nullptr, ""},
        {"empty number before a blank name", false, "", "", "eBankAccountNumber",
         "You must enter a bank account number"},
        {"blanks are empty", false, "   ", "Savings", "eBankAccountNumber",
         "You must enter a bank account number"},
        {"blank name before a taken number", false, "acc-789", " ", "eBankAccountName",
         "You must enter a name for the bank account"},
        {"another account's number", false, "acc-789", "Savings", "eBankAccountNumber", exists},
        {"trimmed before it is compared", false, " acc-789 ", "Savings", "eBankAccountNumber",
         exists},
        {"letter case counts", false, "ABC-1", "Savings", nullptr, ""},
        {"the number kept when editing", true, "acc-789", "Main account", nullptr, ""},
        {"changed to another account's number", true, "abc-1", "Main", "eBankAccountNumber",
         exists},
        {"changed in letter case only", true, "ACC-789", "Main", nullptr, ""},
    };
    // Validate reports the first failing check. The cases show the order: empty number, then blank
    // name, then taken number. For example, "acc-789" with the blank name " " fails on the name,
    // and never reaches the duplicate check on the number.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto edit = c.Editing ? std::make_unique<TBankAccountEdit>(Sys, main)
                              : std::make_unique<TBankAccountEdit>(Sys);
        edit->Fields.Number = c.Number;
        edit->Fields.Name = c.Name;
        std::optional<TBankAccountFailure> failure = edit->Validate();
        if (!c.Control) {
            // gtest evaluates the streamed message only when the expectation fails, so Message is
            // read only when a failure is actually present.
            EXPECT_FALSE(failure) << failure->Message;
            continue;
        }
        // A fatal assertion returns from the whole test, so the remaining cases are skipped.
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->ControlName(), c.Control);
        EXPECT_EQ(failure->Message, c.Message);
    }
}

// Each check writes its field back trimmed as it passes, so after a full pass "  01-02  " becomes
// "01-02" and "  Cheque account " becomes "Cheque account".
TEST_F(BankAccountsTest, BankAccountTextsAreWrittenBackTrimmedAsEachCheckReachesThem) {
    TBankAccountEdit edit(Sys);
    edit.Fields.Number = "  01-02  ";
    edit.Fields.Name = "  Cheque account ";
    EXPECT_FALSE(edit.Validate());
    EXPECT_EQ(edit.Fields.Number, "01-02");
    EXPECT_EQ(edit.Fields.Name, "Cheque account");

    // The name is checked only once the number passed.
    TBankAccountEdit empty(Sys);
    // The blank number fails first, so the name's check never runs and "  name " keeps its spaces,
    // while the number is already written back as empty.
    empty.Fields.Number = " ";
    empty.Fields.Name = "  name ";
    ASSERT_TRUE(empty.Validate());
    EXPECT_EQ(empty.Fields.Number, "");
    EXPECT_EQ(empty.Fields.Name, "  name ");
}

TEST_F(BankAccountsTest, TheMethodComboNeverOffersCashAndStartsWithTheAccountsMethodElseCheque) {
    TPaymentMethod& visa = UserMethod("Visa");
    TBankAccountEdit add(Sys);
    std::vector<std::string> offered;
    // The combo lists the methods in list order without Cash. Visa, added by the user, sorts last.
    for (const TPaymentMethod* m : add.MethodItems())
        offered.push_back(m->GetName());
    EXPECT_EQ(offered, (std::vector<std::string>{"Cheque", "Credit Card", "Direct Debit",
                                                 "Internet Banking", "Other", "Visa"}));

    struct TCase {
        const char* What;
        LRN Stored;   // the account's default method
        LRN Selected; // what the combo starts with
    } cases[] = {
        {"a method of the list", visa.Rec.LRN, visa.Rec.LRN},
        {"none", NoLRN, Method("Cheque").Rec.LRN},
        {"a method that is gone", 999, Method("Cheque").Rec.LRN},
        {"cash, which the combo does not offer", Method("Cash").Rec.LRN, Method("Cheque").Rec.LRN},
    };
    EXPECT_EQ(add.Fields.PaymentMethod, Method("Cheque").Rec.LRN) << "a new account";
    // Every case lists a new account in the same system. Prefixing the stored LRN keeps each
    // number distinct. Choosing Cheque in place of a missing or unoffered method does not count as
    // an unsaved change.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TBank_Account& account = Listed("N" + std::to_string(c.Stored), "Account", c.Stored);
        TBankAccountEdit edit(Sys, account);
        EXPECT_EQ(edit.Fields.PaymentMethod, c.Selected);
        EXPECT_FALSE(edit.HasUnsavedChanges());
    }
}

TEST_F(BankAccountsTest, AddingStoresTheAccountAndBroadcastsItWithoutWritingTheFile) {
    const std::string before = FileBytes();
    TBankAccountEdit edit(Sys);
    EXPECT_TRUE(edit.IsAdding());
    EXPECT_EQ(edit.Title(), "Add a Bank Account");
    // The edit takes the account's LRN when it is constructed, before the account is listed. That
    // makes 1 the first number in a new company.
    const LRN numbered = edit.Account().Rec.LRN;
    EXPECT_EQ(numbered, 1);
    EXPECT_TRUE(Sys.BankAccounts.Count() == 0) << "listed only when stored";

    edit.Fields.Number = " 06-0101-0 ";
    edit.Fields.Name = "Business cheque";
    edit.Fields.PaymentMethod = Method("Internet Banking").Rec.LRN;
    // Store ignores this value, and the stored account's cheque number is 0.
    edit.Fields.LastChequeNumber = 500;
    EXPECT_TRUE(edit.HasUnsavedChanges());
    ASSERT_FALSE(edit.Validate());
    edit.Store();

    TBank_Account* stored = Sys.BankAccounts.FindByNumber("06-0101-0");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored, &edit.Account());
    EXPECT_EQ(stored->Rec.LRN, numbered);
    EXPECT_EQ(stored->Rec.Bank_Account_Name.Str(), "Business cheque");
    EXPECT_EQ(stored->Rec.Payment_Method_LRN, Method("Internet Banking").Rec.LRN);
    EXPECT_EQ(stored->Rec.Last_Cheque_Number, 0);
    // Listed is true, so the account is inserted before the Added broadcast goes out. The file
    // bytes match afterwards, so storing does not write the file.
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {{TChanged::BankAccount, TChangeKind::Added, stored}, true}}));
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(BankAccountsTest, EditingChangesTheAccountInPlaceResetsTheChequeNumberAndKeepsTheOrder) {
    Listed("200", "Two");
    TBank_Account& account = Listed("300", "Three", Method("Cheque").Rec.LRN, 1234);
    Listed("400", "Four");
    TBankAccountEdit edit(Sys, account);
    EXPECT_EQ(edit.Title(), "Edit this Bank Account");
    EXPECT_EQ(edit.Fields.LastChequeNumber, 1234);
    // Changing "300" to "100" moves the same object to the front of the list, which the number
    // order requires. Store also resets 1234 to 0 and accepts NoLRN as the method.
    edit.Fields.Number = "100";
    edit.Fields.PaymentMethod = NoLRN;
    ASSERT_FALSE(edit.Validate());
    edit.Store();

    EXPECT_EQ(&edit.Account(), &account);
    EXPECT_EQ(account.Rec.Last_Cheque_Number, 0);
    EXPECT_EQ(account.Rec.Payment_Method_LRN, NoLRN);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"100", "200", "400"}));
    EXPECT_EQ(Sys.BankAccounts.FindByNumber("100"), &account);
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {{TChanged::BankAccount, TChangeKind::Changed, &account}, true}}));
    // After Store the stored fields become the baseline, so nothing counts as unsaved.
    EXPECT_FALSE(edit.HasUnsavedChanges());
}

TEST_F(BankAccountsTest, ACancelledAddStillUsesANumber) {
    TAccountDialog cancel;
    cancel.Ok = false;
    // A cancelled add returns null but has already used LRN 1, so the next account added gets 2.
    EXPECT_EQ(AddBankAccount(Sys, cancel), nullptr);
    EXPECT_EQ(cancel.Titles, std::vector<std::string>{"Add a Bank Account"});
    EXPECT_EQ(Sys.CompanyRec.Bank_Account_LRN_Count, 1);

    TAccountDialog ok;
    ok.Fill = [](TBankAccountEdit& e) {
        e.Fields.Number = "1";
        e.Fields.Name = "One";
    };
    TBank_Account* added = AddBankAccount(Sys, ok);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Rec.LRN, 2);

    TMethodDialog cancelMethod;
    cancelMethod.Ok = false;
    // The method counter is read first. One cancelled and one stored add later, Visa's LRN is
    // methods + 2.
    const int methods = Sys.CompanyRec.Payment_Method_LRN_Count;
    EXPECT_EQ(AddPaymentMethod(Sys, cancelMethod), nullptr);
    TMethodDialog okMethod;
    okMethod.Fill = [](TPaymentMethodEdit& e) { e.Name = "Visa"; };
    TPaymentMethod* visa = AddPaymentMethod(Sys, okMethod);
    ASSERT_NE(visa, nullptr);
    EXPECT_EQ(visa->Rec.LRN, methods + 2);
    EXPECT_EQ(cancelMethod.Titles, std::vector<std::string>{"Add a payment method"});
}

TEST_F(BankAccountsTest, ADialogKeptOpenByAFailedCheckStoresNothing) {
    Listed("1", "One");
    TAccountDialog dialog;
    dialog.Fill = [](TBankAccountEdit& e) {
        e.Fields.Number = "1";
        e.Fields.Name = "Again";
    };
    // Number "1" is taken, so Validate fails, the script returns false, and nothing is listed or
    // broadcast.
    EXPECT_EQ(AddBankAccount(Sys, dialog), nullptr);
    ASSERT_TRUE(dialog.Failure);
    EXPECT_EQ(Numbers(), std::vector<std::string>{"1"});
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(BankAccountsTest, TheDialogFollowsChangesOfTheMethodList) {
    TPaymentMethod& visa = UserMethod("Visa");
    TBank_Account& account = Listed("1", "One", visa.Rec.LRN);
    TBankAccountEdit edit(Sys, account);
    // An added method refreshes the combo but keeps Visa selected. Deleting the selected method
    // leaves NoLRN. A bank account change does not concern the dialog.
    EXPECT_EQ(
        edit.HandleBroadcast({TChanged::PaymentMethod, TChangeKind::Added, &Method("Cheque")}),
        srMethodCombo);
    EXPECT_EQ(edit.Fields.PaymentMethod, visa.Rec.LRN);
    EXPECT_EQ(edit.HandleBroadcast({TChanged::PaymentMethod, TChangeKind::Deleted, &visa}),
              srMethodCombo);
    EXPECT_EQ(edit.Fields.PaymentMethod, NoLRN);
    EXPECT_EQ(edit.HandleBroadcast({TChanged::BankAccount, TChangeKind::Changed, &account}),
              srNone);
}

// --- The payment method dialog ---------------------------------------------------------------

TEST_F(BankAccountsTest, PaymentMethodNamesAreRefusedWhenEmptyOrTakenInAnyLetterCase) {
    TPaymentMethod& visa = UserMethod("Visa");
    // The cases treat this name and "CAF\xC9" as the same letters in another case, bytes above 127
    // included.
    UserMethod("Caf\xE9");

    struct TCase {
        const char* What;
        bool EditingVisa;
        std::string Typed;
        std::string Message; // empty: valid
        std::string WrittenBack;
    } cases[] = {
        {"a new name", false, "Bank cheque", "", "Bank cheque"},
        {"empty", false, "", "You must enter a name for the payment method", ""},
        {"blank", false, "   ", "You must enter a name for the payment method", ""},
        {"a started-with method in lower case", false, "cheque",
         "The payment method 'cheque' is already in the list", "cheque"},
        {"trimmed, and named as typed", false, "  CASH ",
         "The payment method 'CASH' is already in the list", "CASH"},
        {"letters above 127 compared without case", false, "CAF\xC9",
         "The payment method 'CAF\xC9' is already in the list", "CAF\xC9"},
        {"its own name in another case", true, "VISA", "", "VISA"},
        {"another method's name", true, "other",
         "The payment method 'other' is already in the list", "other"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto edit = c.EditingVisa ? std::make_unique<TPaymentMethodEdit>(Sys, visa)
                                  : std::make_unique<TPaymentMethodEdit>(Sys);
        edit->Name = c.Typed;
        std::optional<TPaymentMethodFailure> failure = edit->Validate();
        // The trimmed text is written back whether or not the name is refused. The refusal message
        // quotes the name as typed, without its spaces.
        EXPECT_EQ(edit->Name, c.WrittenBack);
        if (c.Message.empty()) {
            EXPECT_FALSE(failure) << failure->Message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->ControlName(), "ePaymentMethod");
        EXPECT_EQ(failure->Message, c.Message);
    }
}

TEST_F(BankAccountsTest, APaymentMethodIsAddedEditableAndARenameKeepsTheListInOrder) {
    TPaymentMethodEdit add(Sys);
    EXPECT_EQ(add.Title(), "Add a payment method");
    EXPECT_EQ(add.Prompt(), "Please enter a payment method");
    add.Name = " Bank cheque ";
    // The name is trimmed and the method is numbered 7, after the six the company starts with, and
    // it is marked editable.
    ASSERT_FALSE(add.Validate());
    add.Store();
    TPaymentMethod& added = add.Method();
    EXPECT_EQ(Sys.PaymentMethods.FindByName("Bank cheque"), &added);
    EXPECT_TRUE(added.Rec.Allow_Edit);
    EXPECT_EQ(added.Rec.LRN, 7);

    TPaymentMethodEdit rename(Sys, added);
    EXPECT_EQ(rename.Title(), "Edit this payment method");
    EXPECT_EQ(rename.Prompt(), "Please edit the payment method");
    EXPECT_EQ(rename.Name, "Bank cheque");
    rename.Name = "Zip pay";
    EXPECT_TRUE(rename.HasUnsavedChanges());
    ASSERT_FALSE(rename.Validate());
    // The rename re-sorts "Zip pay" to the end. It is broadcast as Changed on the same object,
    // after the Added broadcast from storing it.
    rename.Store();
    EXPECT_EQ(MethodNames(),
              (std::vector<std::string>{"Cash", "Cheque", "Credit Card", "Direct Debit",
                                        "Internet Banking", "Other", "Zip pay"}));
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {{TChanged::PaymentMethod, TChangeKind::Added, &added}, true},
                               {{TChanged::PaymentMethod, TChangeKind::Changed, &added}, true}}));
}

// --- The screens -----------------------------------------------------------------------------

TEST_F(BankAccountsTest, TheGridsShowTheListsInTheirOrder) {
    // The user's method is named "visa" in lower case, and the rows show the method's name as
    // stored. Account rows sort by bytes, so "B-1" comes before "a-3". The method column is empty
    // both for NoLRN and for the unknown 999.
    TPaymentMethod& visa = UserMethod("visa");
    Listed("b-2", "Second", visa.Rec.LRN);
    Listed("B-1", "First");
    Listed("a-3", "Third", 999);
    TBankAccountsScreen accounts(Sys);
    std::vector<std::array<std::string, BankAccountColumnCount>> rows;
    for (const TBankAccountRow& r : accounts.Rows())
        rows.push_back(r.Text);
    EXPECT_EQ(rows, (std::vector<std::array<std::string, BankAccountColumnCount>>{
                        {"B-1", "First", ""}, {"a-3", "Third", ""}, {"b-2", "Second", "visa"}}));

    TPaymentMethodsScreen methods(Sys);
    std::vector<std::string> names;
    std::vector<bool> editable;
    for (const TPaymentMethodRow& r : methods.Rows()) {
        names.push_back(r.Name);
        editable.push_back(r.Editable);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Cash", "Cheque", "Credit Card", "Direct Debit",
                                               "Internet Banking", "Other", "visa"}));
    // Only the user's method is editable; the six started-with methods are not.
    EXPECT_EQ(editable, (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(BankAccountsTest, ActionStatesFollowTheSelection) {
    TBank_Account& one = Listed("1", "One");
    TBank_Account& two = Listed("2", "Two");
    TPaymentMethod& visa = UserMethod("Visa");
    TPaymentMethod& amex = UserMethod("Amex");
    TPaymentMethod& cheque = Method("Cheque");

    struct TAccountCase {
        const char* What;
        std::vector<TBank_Account*> Selected;
        bool Edit, Delete;
        std::string DeleteCaption;
    } accountCases[] = {
        {"none", {}, false, false, "Delete bank account"},
        {"one", {&one}, true, true, "Delete bank account"},
        {"several", {&one, &two}, false, true, "Delete bank accounts"},
    };
    // Edit needs exactly one row; Delete needs at least one, and its caption turns plural for
    // several rows.
    for (const TAccountCase& c : accountCases) {
        SCOPED_TRACE(c.What);
        TBankAccountsScreen screen(Sys);
        screen.Select(c.Selected);
        TBankAccountActions a = screen.Actions();
        EXPECT_EQ(a.Add.Caption, "Add a bank account");
        EXPECT_TRUE(a.Add.Enabled);
        EXPECT_EQ(a.Edit.Caption, "Edit this bank account");
        EXPECT_EQ(a.Edit.Enabled, c.Edit);
        EXPECT_EQ(a.Delete.Enabled, c.Delete);
        EXPECT_EQ(a.Delete.Caption, c.DeleteCaption);
    }

    struct TMethodCase {
        const char* What;
        std::vector<TPaymentMethod*> Selected;
        bool Edit, Delete;
        std::string DeleteCaption;
    } methodCases[] = {
        {"none", {}, false, false, "Delete payment method"},
        {"a method of the user", {&visa}, true, true, "Delete payment method"},
        {"a method the company started with", {&cheque}, false, false, "Delete payment method"},
        {"several of the user", {&visa, &amex}, false, true, "Delete payment methods"},
        {"several with a started-with one",
         {&visa, &cheque},
         false,
         false,
         "Cannot delete (active or supplied payment methods)"},
    };
    // A started-with method disables Delete. Alone it keeps the singular caption; mixed with a
    // user method, the caption changes to the refusal text.
    for (const TMethodCase& c : methodCases) {
        SCOPED_TRACE(c.What);
        TPaymentMethodsScreen screen(Sys);
        screen.Select(c.Selected);
        TPaymentMethodActions a = screen.Actions();
        EXPECT_EQ(a.Add.Caption, "Add a payment method");
        EXPECT_TRUE(a.Add.Enabled);
        EXPECT_EQ(a.Edit.Caption, "Edit this payment method");
        EXPECT_EQ(a.Edit.Enabled, c.Edit);
        EXPECT_EQ(a.Delete.Enabled, c.Delete);
        EXPECT_EQ(a.Delete.Caption, c.DeleteCaption);
    }
}

TEST_F(BankAccountsTest, TheStartedWithMethodsCannotBeEditedOrDeletedFromTheScreen) {
    TPaymentMethodsScreen screen(Sys);
    TMessages messages;
    // Edit returns false without running the dialog, and Delete returns sdNothing without a
    // message or broadcast, for each of the six started-with methods. That leaves the count at
    // six.
    for (const char* name :
         {"Cheque", "Credit Card", "Internet Banking", "Direct Debit", "Cash", "Other"}) {
        SCOPED_TRACE(name);
        screen.Select({&Method(name)});
        TMethodDialog dialog;
        EXPECT_FALSE(screen.Edit(dialog));
        EXPECT_EQ(dialog.Runs, 0);
        EXPECT_EQ(screen.Delete(messages), sdNothing);
    }
    EXPECT_EQ(Sys.PaymentMethods.Count(), 6);
    EXPECT_TRUE(messages.Boxes.empty());
    EXPECT_TRUE(Log.Entries.empty());

    // A method of the user is edited from the screen.
    TPaymentMethod& visa = UserMethod("Visa");
    // The screen was built before Visa existed, yet selecting it works, and Edit runs the dialog
    // and renames the method in place.
    screen.Select({&visa});
    TMethodDialog dialog;
    dialog.Fill = [](TPaymentMethodEdit& e) { e.Name = "Visa debit"; };
    EXPECT_TRUE(screen.Edit(dialog));
    EXPECT_EQ(dialog.Titles, std::vector<std::string>{"Edit this payment method"});
    EXPECT_EQ(visa.GetName(), "Visa debit");
}

TEST_F(BankAccountsTest, DeletingABankAccount) {
    TBank_Account& used = Listed("1", "Used");
    TBank_Account& spare = Listed("2", "Spare");
    PaidWith(Method("Cheque").Rec.LRN, used.Rec.LRN);
    const std::string before = FileBytes();
    TBankAccountsScreen screen(Sys);
    TMessages messages;

    // Delete acts only on a single current row. Having none, or several rows selected, gives
    // sdNothing with no message.
    EXPECT_EQ(screen.Delete(messages), sdNothing) << "no current account";
    screen.Select({&used, &spare});
    EXPECT_EQ(screen.Delete(messages), sdNothing) << "several rows are no current account";

    screen.Select({&used});
    // The payment names "used", so the delete is refused with a box and nothing changes.
    EXPECT_EQ(screen.Delete(messages), sdRefused);
    EXPECT_EQ(messages.Boxes,
              (std::vector<TMessages::TBox>{
                  {"Delete Bank Account",
                   "You cannot delete this bank account as there are payments associated with "
                   "it."}}));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Log.Entries.empty());

    messages.Boxes.clear();
    screen.Select({&spare});
    // An account without payments is deleted with no question and no box. The broadcast shows it
    // already unlisted, and the file is not written.
    EXPECT_EQ(screen.Delete(messages), sdDeleted);
    EXPECT_TRUE(messages.Boxes.empty()) << "no question and no confirmation";
    EXPECT_EQ(Numbers(), std::vector<std::string>{"1"});
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {{TChanged::BankAccount, TChangeKind::Deleted, &spare}, false}}));
    EXPECT_EQ(screen.Current(), nullptr);
    EXPECT_FALSE(screen.Actions().Delete.Enabled);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(BankAccountsTest, DeletingAPaymentMethodIsRefusedWhileAnAccountOrAPaymentUsesIt) {
    struct TCase {
        const char* What;
        bool AccountDefault, PaidWith;
        std::string Refusal; // empty: deleted
    } cases[] = {
        {"an account's default, never paid with", true, false,
         "You cannot delete a payment method associated with a bank account."},
        {"the account's default is told first", true, true,
         "You cannot delete a payment method associated with a bank account."},
        {"paid with", false, true,
         "You cannot delete this payment method as there are payments associated with it."},
        {"free", false, false, ""},
    };
    // Each case makes its own method named after the case, and reuses that name as the account
    // number to keep numbers distinct. The method count is taken per iteration because the free
    // case deletes a method. For the second case, the account check runs before the payment check,
    // so its message wins.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPaymentMethod& method = UserMethod(c.What);
        if (c.AccountDefault) Listed(c.What, "Account", method.Rec.LRN);
        if (c.PaidWith) PaidWith(method.Rec.LRN, NoLRN);
        // Clears the earlier iterations' entries, so only this delete's broadcasts are compared.
        Log.Entries.clear();
        const int count = Sys.PaymentMethods.Count();

        TPaymentMethodsScreen screen(Sys);
        screen.Select({&method});
        TMessages messages;
        const TSetupDeleteResult result = screen.Delete(messages);
        if (c.Refusal.empty()) {
            EXPECT_EQ(result, sdDeleted);
            EXPECT_EQ(messages.Boxes,
                      (std::vector<TMessages::TBox>{
                          {"Delete Payment Method", "Selected payment method has been deleted."}}));
            EXPECT_EQ(Sys.PaymentMethods.Count(), count - 1);
            EXPECT_EQ(Log.Entries,
                      (std::vector<TBroadcastLog::TEntry>{
                          {{TChanged::PaymentMethod, TChangeKind::Deleted, &method}, false}}));
        } else {
            EXPECT_EQ(result, sdRefused);
            EXPECT_EQ(messages.Boxes,
                      (std::vector<TMessages::TBox>{{"Delete Payment Method", c.Refusal}}));
            EXPECT_EQ(Sys.PaymentMethods.Count(), count);
            EXPECT_TRUE(Log.Entries.empty());
        }
    }
}

TEST_F(BankAccountsTest, ScreensForgetWhatIsDeletedAndRefillOnAnotherCompany) {
    TBank_Account& one = Listed("1", "One");
    TBank_Account& two = Listed("2", "Two");
    TBankAccountsScreen accounts(Sys);
    accounts.Select({&one, &two});
    // A changed listed account needs only its row redrawn. Deleting a selected account also
    // changes the actions, drops it from the selection and leaves "one" current.
    EXPECT_EQ(accounts.HandleBroadcast({TChanged::BankAccount, TChangeKind::Changed, &one}), srRow);
    EXPECT_EQ(accounts.HandleBroadcast({TChanged::BankAccount, TChangeKind::Deleted, &two}),
              srRow | srActions);
    EXPECT_EQ(accounts.Current(), &one);
    // A changed method alters the method column, so the account grid refills. A newly opened
    // company refills and clears the selection, and an unrelated change needs nothing.
    EXPECT_EQ(accounts.HandleBroadcast(
                  {TChanged::PaymentMethod, TChangeKind::Changed, &Method("Cheque")}),
              srRefill);
    EXPECT_EQ(accounts.HandleBroadcast({TChanged::Company, TChangeKind::Opened}),
              srRefill | srActions);
    EXPECT_TRUE(accounts.Selected().empty());
    EXPECT_EQ(accounts.HandleBroadcast({TChanged::Supplier, TChangeKind::Changed}), srNone);

    TPaymentMethod& visa = UserMethod("Visa");
    TPaymentMethodsScreen methods(Sys);
    methods.Select({&visa});
    // Deleting the selected method leaves no current row. Account changes do not concern the
    // methods screen.
    EXPECT_EQ(methods.HandleBroadcast({TChanged::PaymentMethod, TChangeKind::Deleted, &visa}),
              srRow | srActions);
    EXPECT_EQ(methods.Current(), nullptr);
    EXPECT_EQ(methods.HandleBroadcast({TChanged::BankAccount, TChangeKind::Added, &one}), srNone);
    EXPECT_EQ(methods.HandleBroadcast({TChanged::Company, TChangeKind::Opened}),
              srRefill | srActions);
}
