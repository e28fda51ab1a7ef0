/*
 * Runs the built program's supplier-screen commands against a company seeded in-process: the
 * supplier grid by filter, one supplier's transactions, and deleting and undeleting. SetUp makes
 * the company in a fresh data folder through a company session, seeds it with
 * TSupplierScreenCompany, saves it and keeps the data file's path. The session then stays open,
 * holding the company as the window would. Tests that write call CloseCompany first, while reading
 * commands run with the company still held. Results are checked by exit status, standard output
 * and error, and by the data file's bytes or a fresh load of it.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "transactions/SupplierScreenFixture.h"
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

// The supplier screen's company in a data folder of its own, written by this process through
// the lock file that the command line uses, then run through the real program.
class SupplierScreenCliTest : public ::testing::Test {
protected:
    // Left open after SetUp until CloseCompany or TearDown resets it.
    std::optional<TCompanySession> Session;
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = Data() + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        // With the lock file open, the company this session holds is locked against the program
        // too.
        Session->OpenLockFile();
        Session->Companies().RebuildList();
        TCreditorsSystem& sys = Session->Company();
        Session->NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        // The seed data comes from this fixture object, built on the open company before it is
        // saved.
        TSupplierScreenCompany company(sys);
        sys.SaveCompany();
        // Kept for the byte comparisons and reloads, which read the file directly rather than
        // through the session.
        File = sys.DataFilePath();
    }
    void TearDown() override {
        // Resetting an already empty optional does nothing, so a test that called CloseCompany
        // also ends cleanly.
        Session.reset();
    }

    std::string Data() const { return Dir.File("data"); }
    // Gives up the company as the window does when it closes.
    void CloseCompany() { Session.reset(); }

    TCliRun Cli(const std::string& args) { return RunCli(Data(), args); }

    std::string FileBytes() const { return ReadFileBytes(File); }

    // The company as its data file holds it now.
    std::unique_ptr<TCreditorsSystem> Saved() const {
        // A separate system loaded from the file as it stands, with no session or lock, so it sees
        // what the program last saved.
        auto sys = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*sys, File);
        return sys;
    }

    TTempDir Dir;
    std::string File;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(SupplierScreenCliTest, SuppliersShowsTheGridOfEachFilter) {
    TCliRun all = Cli("suppliers");
    ASSERT_EQ(all.Status, 0) << all.Err;
    // Each column is as wide as its widest cell plus two spaces. Money is right-aligned, blank
    // when nothing is owed and signed when negative, and the deleted DELTA is left out.
    EXPECT_EQ(
        all.Out,
        "Supplier Code  Supplier Name   Contact Name       Phone Number  Total Owing  Overdue\n"
        "ACME           Acme & Co       Jo Bloggs          09 555 1234       $420.00  $300.00\n"
        "BETA           Beta Ltd        accounts@beta.com\n"
        "BETA2          beta ltd\n"
        "EPS            Epsilon                                               $70.00\n"
        "GAMMA          Gamma Supplies\n"
        "ZETA           Zeta Ltd                                             -$20.00\n");
    EXPECT_EQ(all.Err, "");

    // Codes are looked for as "\n" + code + " ", which skips the header line and keeps BETA from
    // matching BETA2. "current" takes ACME, EPS and ZETA, each with a balance (ZETA's negative),
    // while BETA and GAMMA owe nothing.
    struct TCase {
        const char* Filter;
        std::vector<std::string> Listed, NotListed;
    } cases[] = {
        {"all", {"ACME", "GAMMA"}, {"DELTA"}},
        {"current", {"ACME", "EPS", "ZETA"}, {"BETA", "GAMMA", "DELTA"}},
        {"overdue", {"ACME"}, {"EPS", "ZETA", "DELTA"}},
        {"deleted", {"DELTA"}, {"ACME", "GAMMA"}},
    };
    for (const TCase& c : cases) {
        // Labels any failure with the filter in use.
        SCOPED_TRACE(c.Filter);
        TCliRun r = Cli(std::string("suppliers --filter ") + c.Filter);
        ASSERT_EQ(r.Status, 0) << r.Err;
        for (const std::string& code : c.Listed)
            EXPECT_TRUE(Has(r.Out, "\n" + code + " ")) << r.Out;
        for (const std::string& code : c.NotListed)
            EXPECT_FALSE(Has(r.Out, "\n" + code + " ")) << r.Out;
    }

    // JSON gives money in cents: 42000 is the $420.00 owing and 30000 the $300.00 overdue.
    TCliRun json = Cli("suppliers --filter overdue --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Out, "[\n"
                        "  {\n"
                        "    \"LRN\": 1,\n"
                        "    \"code\": \"ACME\",\n"
                        "    \"name\": \"Acme & Co\",\n"
                        "    \"contact\": \"Jo Bloggs\",\n"
                        "    \"phone\": \"09 555 1234\",\n"
                        "    \"totalOwing\": 42000,\n"
                        "    \"overdue\": 30000\n"
                        "  }\n"
                        "]\n");
}

TEST_F(SupplierScreenCliTest, TransactionsShowsTheSuppliersGrid) {
    TCliRun r = Cli("transactions acme");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The balance runs down the rows: $80.00 is invoiced and then paid to $0.00, and $100.00 is
    // cleared by $95.00 plus a $5.00 discount on its own undated row. Then $200.00 less $50.00
    // plus $300.00 gives $450.00, and the $30.00 credit note brings it to $420.00. The voided
    // payment is hidden.
    EXPECT_EQ(r.Out, "Date      Type      Reference    Debit  Credit  Balance  Due Date  Discount  "
                     "Expires   Status\n"
                     "10/11/09  Invoice   A-0         $80.00           $80.00  20/12/09            "
                     "          Paid\n"
                     "20/11/09  Payment   CHQ100              $80.00    $0.00                      "
                     "          Paid\n"
                     "05/01/10  Invoice   A-1        $100.00          $100.00  20/02/10  $5.00     "
                     "15/01/10  Paid\n"
                     "12/01/10  Payment   CHQ101              $95.00    $0.00                      "
                     "          Paid\n"
                     "          Discount                       $5.00\n"
                     "01/03/10  Invoice   A-2        $200.00          $200.00  20/04/10            "
                     "          Part Paid\n"
                     "05/03/10  Payment   CHQ102              $50.00  $150.00                      "
                     "          Paid\n"
                     "10/03/10  Invoice   A-3        $300.00          $450.00  15/03/10            "
                     "          Unpaid\n"
                     "12/03/10  Cr. Note  CN-1                $30.00  $420.00                      "
                     "          Available\n");

    // Once shown, the voided payment counts $0.00 and leaves the balance at $420.00.
    TCliRun voided = Cli("transactions ACME --show-voided");
    ASSERT_EQ(voided.Status, 0) << voided.Err;
    EXPECT_TRUE(Has(voided.Out, "\n20/03/10  Payment   CHQ103               $0.00  $420.00"
                                "                                Void\n"))
        << voided.Out;

    // From 31/12/2009 on: the November invoice and its payment drop out.
    TCliRun recent = Cli("transactions ACME --cutoff 3");
    ASSERT_EQ(recent.Status, 0) << recent.Err;
    EXPECT_FALSE(Has(recent.Out, "A-0"));
    EXPECT_FALSE(Has(recent.Out, "CHQ100"));
    EXPECT_TRUE(Has(recent.Out, "A-1"));
    // A cutoff of 12 keeps every row of this supplier, so it prints what no cutoff does.
    EXPECT_EQ(Cli("transactions ACME --cutoff 12").Out, r.Out);

    // Dates come as ISO text and money in cents: 10000 for the $100.00 invoice and 500 for its
    // $5.00 discount.
    TCliRun json = Cli("transactions ACME --show-voided --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(Has(json.Out, "    \"kind\": \"invoice\",\n"
                              "    \"date\": \"2010-01-05\",\n"
                              "    \"type\": \"Invoice\",\n"
                              "    \"reference\": \"A-1\",\n"
                              "    \"debit\": 10000,\n"
                              "    \"credit\": 0,\n"
                              "    \"balance\": 10000,\n"
                              "    \"dueDate\": \"2010-02-20\",\n"
                              "    \"discount\": 500,\n"
                              "    \"expires\": \"2010-01-15\",\n"
                              "    \"status\": \"Paid\",\n"
                              "    \"void\": false\n"))
        << json.Out;
    // A payment has no due-date keys and gives its discount as discountTaken: 9500 paid plus 500
    // taken clears the 10000.
    EXPECT_TRUE(Has(json.Out, "    \"kind\": \"payment\",\n"
                              "    \"date\": \"2010-01-12\",\n"
                              "    \"type\": \"Payment\",\n"
                              "    \"reference\": \"CHQ101\",\n"
                              "    \"debit\": 0,\n"
                              "    \"credit\": 9500,\n"
                              "    \"balance\": 0,\n"
                              "    \"discountTaken\": 500,\n"
                              "    \"status\": \"Paid\",\n"
                              "    \"void\": false\n"))
        << json.Out;
    // No due date: no key, rather than a date that is not one.
    EXPECT_TRUE(Has(json.Out, "    \"reference\": \"CN-1\",\n"
                              "    \"debit\": 0,\n"
                              "    \"credit\": 3000,\n"
                              "    \"balance\": 42000,\n"
                              "    \"discount\": 0,\n"
                              "    \"status\": \"Available\",\n"))
        << json.Out;
    // The voided payment is marked both by its status and by "void": true.
    EXPECT_TRUE(Has(json.Out, "    \"status\": \"Void\",\n    \"void\": true\n")) << json.Out;
}

TEST_F(SupplierScreenCliTest, WrongUseAndUnknownSuppliers) {
    struct TCase {
        const char* Args;
        int Status;
        const char* Message;
    } cases[] = {
        {"suppliers --filter owing", 2, "--filter takes all, current, overdue or deleted"},
        {"suppliers ACME", 2, "unexpected argument \"ACME\""},
        {"transactions", 2, "missing the supplier code"},
        {"transactions ACME --cutoff 4", 2, "--cutoff takes all, 3, 6 or 12"},
        {"transactions NOSUCH", 1, "There is no supplier with the code \"NOSUCH\""},
        {"delete-supplier", 2, "missing the supplier code"},
        {"undelete-supplier NOSUCH", 1, "There is no supplier with the code \"NOSUCH\""},
    };
    // Closed first, so the unknown supplier's undelete reports the missing code instead of waiting
    // on the lock.
    CloseCompany();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_TRUE(Has(r.Err, c.Message)) << r.Err;
        // Errors go to standard error only; status 2 marks wrong use and 1 a supplier that is not
        // there.
        EXPECT_EQ(r.Out, "");
    }
}

TEST_F(SupplierScreenCliTest, ASupplierOwedIsNotDeleted) {
    CloseCompany();
    const std::string before = FileBytes();
    // Even with --yes, a supplier with outstanding items is refused with status 1.
    TCliRun r = Cli("delete-supplier ACME --yes");
    EXPECT_EQ(r.Status, 1);
    // One "&" on the terminal.
    EXPECT_EQ(r.Err, "Supplier \"Acme & Co\" has outstanding items and can't be deleted.\n");
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SupplierScreenCliTest, ASupplierWithTransactionsIsMarkedDeletedWhenConfirmed) {
    CloseCompany();
    const std::string before = FileBytes();
    // Without --yes, only the question is printed with status 1, and the file stays as it was.
    TCliRun asked = Cli("delete-supplier GAMMA");
    EXPECT_EQ(asked.Status, 1);
    EXPECT_EQ(asked.Err, "Supplier \"Gamma Supplies\" has transactions and can't be removed.\n\n"
                         "Do you wish to mark this supplier as deleted?\n"
                         "(not confirmed: add --yes to go ahead)\n");
    EXPECT_EQ(FileBytes(), before);

    // Read before the command and again after it, so the check holds even if the day turns while
    // the command runs.
    const Date today = SystemToday();
    TCliRun done = Cli("delete-supplier GAMMA --yes");
    EXPECT_EQ(done.Status, 0) << done.Err;
    EXPECT_EQ(done.Err, "");
    {
        auto saved = Saved();
        tSupplier* gamma = saved->Suppliers.FindByCode("GAMMA");
        ASSERT_NE(gamma, nullptr);
        // The computer's date, not the session date.
        EXPECT_GE(gamma->Rec.Tagged_As_Deleted, today);
        EXPECT_LE(gamma->Rec.Tagged_As_Deleted, SystemToday());
    }
    // The marked supplier moves to the deleted filter and out of the default list.
    EXPECT_TRUE(Has(Cli("suppliers --filter deleted").Out, "\nGAMMA "));
    EXPECT_FALSE(Has(Cli("suppliers").Out, "\nGAMMA "));

    TCliRun again = Cli("delete-supplier GAMMA --yes");
    EXPECT_EQ(again.Status, 1);
    EXPECT_TRUE(Has(again.Err, "Supplier \"Gamma Supplies\" is marked deleted already"))
        << again.Err;

    // Undelete needs no --yes and finds the code without regard to case.
    TCliRun undeleted = Cli("undelete-supplier gamma");
    EXPECT_EQ(undeleted.Status, 0) << undeleted.Err;
    // A zero date means the supplier is no longer marked deleted.
    EXPECT_EQ(Saved()->Suppliers.FindByCode("GAMMA")->Rec.Tagged_As_Deleted, 0);
    TCliRun active = Cli("undelete-supplier GAMMA");
    EXPECT_EQ(active.Status, 1);
    EXPECT_TRUE(Has(active.Err, "Supplier \"Gamma Supplies\" is not marked deleted")) << active.Err;
}

TEST_F(SupplierScreenCliTest, ASupplierWithoutTransactionsIsRemovedWhenConfirmed) {
    CloseCompany();
    const std::string before = FileBytes();
    // A supplier with no transactions gets a plain yes-or-no question instead of the offer to mark
    // it deleted.
    TCliRun asked = Cli("delete-supplier BETA");
    EXPECT_EQ(asked.Status, 1);
    EXPECT_EQ(asked.Err, "Delete Supplier \"Beta Ltd\" - Are you sure?\n"
                         "(not confirmed: add --yes to go ahead)\n");
    EXPECT_EQ(FileBytes(), before);

    TCliRun done = Cli("delete-supplier BETA --yes");
    EXPECT_EQ(done.Status, 0) << done.Err;
    auto saved = Saved();
    // BETA is removed outright rather than marked, and BETA2 is kept, since the lookup matches the
    // whole code.
    EXPECT_EQ(saved->Suppliers.FindByCode("BETA"), nullptr);
    EXPECT_NE(saved->Suppliers.FindByCode("BETA2"), nullptr);
    // Seven suppliers in all, DELTA included, less BETA, leave 6.
    EXPECT_EQ(saved->Suppliers.Count(), 6);
}

TEST_F(SupplierScreenCliTest, ChangesWaitForTheCompanyLock) {
    // This process still has the company open, as the window would.
    TCliRun blocked = Cli("--wait 1 undelete-supplier DELTA");
    EXPECT_EQ(blocked.Status, 1);
    EXPECT_TRUE(Has(blocked.Err, "Error loading database: Company File Lock")) << blocked.Err;
    // Reading needs no lock.
    EXPECT_EQ(Cli("suppliers --filter deleted").Status, 0);

    CloseCompany();
    // Once the company is given up, the same command succeeds without --wait.
    TCliRun done = Cli("undelete-supplier DELTA");
    EXPECT_EQ(done.Status, 0) << done.Err;
    EXPECT_TRUE(Saved()->Suppliers.FindByCode("DELTA")->IsActive());
}
