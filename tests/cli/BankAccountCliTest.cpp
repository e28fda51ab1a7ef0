/*
 * Tests the command-line program's bank-account and payment-method commands against a company this
 * process builds itself. SetUp opens a session on a temporary data folder, creates a company with
 * three accounts, two added payment methods and one payment, saves it, keeps the data file's path,
 * and then releases the session. Each test then runs the real program on that folder through Cli()
 * and checks its status, its standard output and error, and the data file. The file is either
 * reloaded into a fresh TCreditorsSystem by Saved() or compared byte for byte with FileBytes().
 * Refusals must leave the file's bytes exactly as they were.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// A company with three bank accounts and two payment methods of the user, one of them paid
// with, written by this process and then run through the real program:
//   "01-0001" "Cheque account", default method "Cheque", last cheque 250, paid from;
//   "01-0002" "Savings", no default method;
//   "ab-3" "Card account", default method "Visa" (added by the user);
//   "Amex" (added by the user), used by the payment.
class BankAccountCliTest : public ::testing::Test {
protected:
    // Optional, so SetUp can build the session in place and release it before any command runs.
    std::optional<TCompanySession> Session;
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = Data() + "/";
        // The same data folder is given here and to every Cli() run, so the program opens the
        // company this session writes.
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        Session->Companies().RebuildList();
        // The reference is taken before NewCompany, and the assert shows that this same object
        // then holds the new company.
        TCreditorsSystem& sys = Session->Company();
        Session->NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        // Visa is added before Amex; the expected outputs show that they get LRNs 7 and 8, after
        // the 6 methods the company starts with.
        const LRN visa = AddMethod(sys, "Visa");
        const LRN amex = AddMethod(sys, "Amex");
        // Cheque is one of the starting methods; the lookup result is used without a null check.
        const LRN cheque = sys.PaymentMethods.FindByName("Cheque")->Rec.LRN;
        // Accounts get LRNs 1, 2 and 3 in this order, so a newly added account is expected to be
        // 4.
        const LRN paidFrom = AddAccount(sys, "01-0001", "Cheque account", cheque, 250);
        AddAccount(sys, "01-0002", "Savings", NoLRN, 0);
        AddAccount(sys, "ab-3", "Card account", visa, 0);

        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = sys.NextPaymentLRN();
        pay->Rec.Payment_Method_LRN = amex;
        // Paying from 01-0001 with Amex is what makes the later deletes of that account and that
        // method refused.
        pay->Rec.Bank_Account = paidFrom;
        pay->Rec.Amount = 1000;
        sys.Payments.Insert(pay.get());
        // release comes only after Insert, so the list receives the payment and the unique_ptr no
        // longer frees it; if Insert throws, the unique_ptr still frees it.
        pay.release();
        sys.SaveCompany();
        // The path is kept because the session is about to go, and the tests read the company only
        // from this file.
        File = sys.DataFilePath();
        // Given up as the window does when it closes.
        Session.reset();
    }
    void TearDown() override {
        // Needed when an ASSERT in SetUp returned early with the session still open. It also ends
        // the session before Dir, declared later, is destroyed.
        Session.reset();
    }

    static LRN AddMethod(TCreditorsSystem& sys, const std::string& name) {
        auto m = std::make_unique<TPaymentMethod>();
        m->Rec.LRN = sys.NextPaymentMethodLRN();
        m->Rec.Payment_Method.Assign(name);
        // Allow_Edit true marks the method as user-added; the JSON output shows this as editable,
        // and starting methods such as Cash as not editable.
        m->Rec.Allow_Edit = true;
        sys.PaymentMethods.Insert(m.get());
        return m.release()->Rec.LRN;
    }
    static LRN AddAccount(TCreditorsSystem& sys, const std::string& number, const std::string& name,
                          LRN method, std::int32_t lastCheque) {
        auto a = std::make_unique<TBank_Account>();
        a->Rec.LRN = sys.NextBankAccountLRN();
        a->Rec.Bank_Account_Number.Assign(number);
        a->Rec.Bank_Account_Name.Assign(name);
        a->Rec.Payment_Method_LRN = method;
        // Only the cheque account gets a non-zero last cheque number, 250, which the edit test
        // expects to be reset.
        a->Rec.Last_Cheque_Number = lastCheque;
        sys.BankAccounts.Insert(a.get());
        return a.release()->Rec.LRN;
    }

    // The data folder sits inside the temporary directory, so it is removed with it.
    std::string Data() const { return Dir.File("data"); }

    TCliRun Cli(const std::string& args) { return RunCli(Data(), args, ""); }

    std::string FileBytes() const { return ReadFileBytes(File); }

    // The company as its data file holds it now.
    std::unique_ptr<TCreditorsSystem> Saved() const {
        auto sys = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*sys, File);
        return sys;
    }

    TTempDir Dir;
    std::string File;
};

} // namespace

TEST_F(BankAccountCliTest, TheListsShowTheScreensGrids) {
    // The columns are padded to a fixed width; an account with no payment method ends after its
    // name, with no trailing spaces.
    TCliRun accounts = Cli("bank-accounts");
    ASSERT_EQ(accounts.Status, 0) << accounts.Err;
    EXPECT_EQ(accounts.Out, "Account Number  Account Name    Payment Method\n"
                            "01-0001         Cheque account  Cheque\n"
                            "01-0002         Savings\n"
                            "ab-3            Card account    Visa\n");
    EXPECT_EQ(accounts.Err, "");

    // The JSON keeps the method's LRN beside its name: 1 for Cheque, and 250 as the last cheque
    // number.
    TCliRun json = Cli("bank-accounts --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"number\": \"01-0001\",\n"
                            "    \"name\": \"Cheque account\",\n"
                            "    \"paymentMethodLRN\": 1,\n"
                            "    \"paymentMethod\": \"Cheque\",\n"
                            "    \"lastChequeNumber\": 250\n"),
              std::string::npos)
        << json.Out;

    TCliRun methods = Cli("payment-methods");
    ASSERT_EQ(methods.Status, 0) << methods.Err;
    // The list has one header line, then all 8 names in alphabetical order, with starting and
    // added methods mixed.
    EXPECT_EQ(methods.Out, "Payment Methods\nAmex\nCash\nCheque\nCredit Card\nDirect Debit\n"
                           "Internet Banking\nOther\nVisa\n");
    TCliRun methodsJson = Cli("payment-methods --json");
    ASSERT_EQ(methodsJson.Status, 0) << methodsJson.Err;
    EXPECT_NE(methodsJson.Out.find("\"LRN\": 7,\n    \"name\": \"Visa\",\n    \"editable\": true"),
              std::string::npos)
        << methodsJson.Out;
    EXPECT_NE(methodsJson.Out.find("\"LRN\": 5,\n    \"name\": \"Cash\",\n    \"editable\": false"),
              std::string::npos)
        << methodsJson.Out;
}

TEST_F(BankAccountCliTest, AddBankAccountStoresAndSavesTheAccount) {
    // The number is trimmed of surrounding spaces, and the method name is matched whatever its
    // letter case.
    TCliRun added = Cli("add-bank-account --number ' 02-0001 ' --name 'Caf\xC3\xA9 float' "
                        "--method 'internet banking'");
    ASSERT_EQ(added.Status, 0) << added.Err;
    // The new LRN is printed on its own line: 4, after the three accounts made in SetUp.
    EXPECT_EQ(added.Out, "4\n");
    auto saved = Saved();
    const TBank_Account* a = saved->BankAccounts.FindByNumber("02-0001");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Rec.LRN, 4);
    // The stored name's bytes differ from the argument's, so the name is converted, not copied
    // byte for byte.
    EXPECT_EQ(a->Rec.Bank_Account_Name.Str(), "Caf\xE9 float");
    EXPECT_EQ(a->Rec.Payment_Method_LRN,
              saved->PaymentMethods.FindByName("Internet Banking")->Rec.LRN);
    // The company's account counter has moved on to the new LRN.
    EXPECT_EQ(saved->CompanyRec.Bank_Account_LRN_Count, 4);

    // Without --method the dialog's own choice stands: "Cheque".
    ASSERT_EQ(Cli("add-bank-account --number 02-0002 --name Float").Status, 0);
    saved = Saved();
    EXPECT_EQ(saved->BankAccounts.FindByNumber("02-0002")->Rec.Payment_Method_LRN,
              saved->PaymentMethods.FindByName("Cheque")->Rec.LRN);
    // Letter case counts in account numbers.
    EXPECT_EQ(Cli("add-bank-account --number AB-3 --name Other").Status, 0);
}

// Status 1 marks a refusal by the screen's own rules, while status 2 marks a misuse of the command
// line such as an unknown or disallowed method, a missing --name, or a 21-character number. Every
// case must leave standard output empty and the file's bytes unchanged.
TEST_F(BankAccountCliTest, RefusedAccountsChangeNothing) {
    const std::string before = FileBytes();
    struct TCase {
        const char* Args;
        int Status;
        std::string Err;
    } cases[] = {
        {"add-bank-account --number 01-0002 --name Again", 1,
         "Bank account already exists, please check the account number\n"},
        {"add-bank-account --number ' ' --name Again", 1, "You must enter a bank account number\n"},
        {"add-bank-account --number 9 --name ' '", 1,
         "You must enter a name for the bank account\n"},
        {"add-bank-account --number 9 --name Petty --method CASH", 2,
         "ravelin-cli: --method: a bank account cannot have the payment method \"Cash\"\n"},
        {"add-bank-account --number 9 --name Petty --method Zip", 2,
         "ravelin-cli: --method: there is no payment method \"Zip\"\n"},
        {"add-bank-account --number 9", 2,
         "ravelin-cli: --name is needed: the new account's name\n"},
        {"add-bank-account --number 123456789012345678901 --name Long", 2,
         "ravelin-cli: --number takes at most 20 characters\n"},
        {"edit-bank-account 01-0001 --number ab-3", 1,
         "Bank account already exists, please check the account number\n"},
        {"edit-bank-account AB-3 --name Card", 1,
         "There is no bank account with the number \"AB-3\"\n"},
        {"delete-bank-account 01-0001", 1,
         "You cannot delete this bank account as there are payments associated with it.\n"},
        {"delete-bank-account 01-0009", 1,
         "There is no bank account with the number \"01-0009\"\n"},
    };
    // Runs every case against the same file bytes, which also shows that an earlier refusal wrote
    // nothing.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(BankAccountCliTest, EditAndDeleteBankAccounts) {
    // Editing only the name keeps the method, Cheque, but resets the last cheque number from 250
    // to 0.
    TCliRun kept = Cli("edit-bank-account 01-0001 --name 'Main cheques'");
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    auto saved = Saved();
    const TBank_Account* a = saved->BankAccounts.FindByNumber("01-0001");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Rec.Bank_Account_Name.Str(), "Main cheques");
    EXPECT_EQ(a->Rec.Last_Cheque_Number, 0) << "the dialog starts the cheque numbers again";
    EXPECT_EQ(a->Rec.Payment_Method_LRN, saved->PaymentMethods.FindByName("Cheque")->Rec.LRN);

    // Renumbering keeps the account's LRN, 3, and its name; the method name amex is matched
    // ignoring letter case.
    TCliRun renumbered = Cli("edit-bank-account ab-3 --number 00-0003 --method amex");
    ASSERT_EQ(renumbered.Status, 0) << renumbered.Err;
    saved = Saved();
    EXPECT_EQ(saved->BankAccounts.FindByNumber("ab-3"), nullptr);
    a = saved->BankAccounts.FindByNumber("00-0003");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Rec.LRN, 3);
    EXPECT_EQ(a->Rec.Bank_Account_Name.Str(), "Card account");
    EXPECT_EQ(a->Rec.Payment_Method_LRN, saved->PaymentMethods.FindByName("Amex")->Rec.LRN);

    TCliRun deleted = Cli("delete-bank-account 01-0002");
    ASSERT_EQ(deleted.Status, 0) << deleted.Err;
    EXPECT_EQ(deleted.Err, "");
    saved = Saved();
    EXPECT_EQ(saved->BankAccounts.FindByNumber("01-0002"), nullptr);
    // Three accounts less the deleted one leaves 2.
    EXPECT_EQ(saved->BankAccounts.Count(), 2);
}

TEST_F(BankAccountCliTest, PaymentMethodsAreAddedRenamedAndDeletedAsTheScreenAllows) {
    // The name is trimmed, and the new method gets LRN 9, after Visa's 7 and Amex's 8.
    TCliRun added = Cli("add-payment-method ' Bank cheque '");
    ASSERT_EQ(added.Status, 0) << added.Err;
    EXPECT_EQ(added.Out, "9\n");
    auto saved = Saved();
    const TPaymentMethod* m = saved->PaymentMethods.FindByName("Bank cheque");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Rec.LRN, 9);
    EXPECT_TRUE(m->Rec.Allow_Edit);

    // The method is found by name ignoring letter case, and renaming keeps its LRN.
    TCliRun renamed = Cli("edit-payment-method 'bank CHEQUE' --name 'Bank draft'");
    ASSERT_EQ(renamed.Status, 0) << renamed.Err;
    saved = Saved();
    EXPECT_EQ(saved->PaymentMethods.FindByName("Bank cheque"), nullptr);
    ASSERT_NE(saved->PaymentMethods.FindByName("Bank draft"), nullptr);
    EXPECT_EQ(saved->PaymentMethods.FindByName("Bank draft")->Rec.LRN, 9);

    TCliRun deleted = Cli("delete-payment-method 'Bank draft'");
    ASSERT_EQ(deleted.Status, 0) << deleted.Err;
    // The confirmation goes to standard error, not standard output.
    EXPECT_EQ(deleted.Err, "Selected payment method has been deleted.\n");
    saved = Saved();
    EXPECT_EQ(saved->PaymentMethods.FindByName("Bank draft"), nullptr);
    // Back to the 6 starting methods plus Visa and Amex.
    EXPECT_EQ(saved->PaymentMethods.Count(), 8);
}

// Duplicates are found ignoring case: cheque matches Cheque and AMEX matches Amex, and the message
// quotes the name as typed. Starting methods can be neither renamed nor deleted; Visa is held by
// the account ab-3, and Amex by the payment.
TEST_F(BankAccountCliTest, RefusedPaymentMethodsChangeNothing) {
    const std::string before = FileBytes();
    struct TCase {
        const char* Args;
        int Status;
        std::string Err;
    } cases[] = {
        {"add-payment-method cheque", 1, "The payment method 'cheque' is already in the list\n"},
        {"add-payment-method ' '", 1, "You must enter a name for the payment method\n"},
        {"edit-payment-method Visa --name AMEX", 1,
         "The payment method 'AMEX' is already in the list\n"},
        {"edit-payment-method Cash --name Notes", 1,
         "The payment method 'Cash' is one every company starts with and cannot be edited\n"},
        {"edit-payment-method Visa", 2,
         "ravelin-cli: --name is needed: the payment method's new "
         "name\n"},
        {"edit-payment-method Zip --name Zap", 1, "There is no payment method \"Zip\"\n"},
        {"delete-payment-method Other", 1,
         "The payment method 'Other' is one every company starts with and cannot be deleted\n"},
        {"delete-payment-method visa", 1,
         "You cannot delete a payment method associated with a bank account.\n"},
        {"delete-payment-method Amex", 1,
         "You cannot delete this payment method as there are payments associated with it.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
        // Each refusal is checked against the bytes read before any case ran.
        EXPECT_EQ(FileBytes(), before);
    }
}
