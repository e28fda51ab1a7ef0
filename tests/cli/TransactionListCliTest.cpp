/*
 * Runs the built program's invoice, credit-note and payment lists against a company seeded
 * in-process by TListCompany. SetUp saves the company and gives up its session at once, so every
 * command runs with the company free. Tests compare whole grids and JSON, and pick single columns
 * out of a grid by their title. They also check that refused commands leave the data file's bytes
 * unchanged.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "transactions/TransactionListsFixture.h"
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
#include <vector>

namespace {

// The lists' company in a data folder of its own, written by this process and given up
// again, then read by the real program.
class TransactionListCliTest : public ::testing::Test {
protected:
    std::optional<TCompanySession> Session;
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = Data() + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        Session->Companies().RebuildList();
        TCreditorsSystem& sys = Session->Company();
        Session->NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        TListCompany company(sys);
        sys.SaveCompany();
        File = sys.DataFilePath();
        // Resetting here gives the company up before any test runs; TearDown's reset then finds
        // the session empty and does nothing.
        Session.reset();
    }
    void TearDown() override {
        Session.reset();
    }

    std::string Data() const { return Dir.File("data"); }

    TCliRun Cli(const std::string& args) { return RunCli(Data(), args); }

    std::string FileBytes() const { return ReadFileBytes(File); }

    // The cells of one left-aligned column of the rows printed, in order, found under its title.
    static std::vector<std::string> Column(const std::string& out, const std::string& title) {
        std::vector<std::string> values;
        // The header is the first line, so the title's offset in the whole output is its column in
        // the header; a title that is not found gives an empty list.
        size_t at = out.find(title);
        if (at == std::string::npos) return values;
        // Rows begin after the first newline, which ends the header; the output must end with a
        // newline so the loop stops after the last row.
        size_t line = out.find('\n');
        for (size_t start = line + 1; start < out.size();) {
            size_t end = out.find('\n', start);
            std::string row = out.substr(start, end - start);
            // A cell runs from the title's column to the first double space after it, so a cell
            // cannot hold a double space itself, and a row too short to reach the column gives an
            // empty cell. For invoices "Reference" starts at 10 + 15 + 15 = 40, and the first
            // row's text from 40 is "A-090".
            size_t stop = row.find("  ", at);
            values.push_back(
                at < row.size()
                    ? row.substr(at, stop == std::string::npos ? std::string::npos : stop - at)
                    : std::string());
            start = end + 1;
        }
        return values;
    }

    TTempDir Dir;
    std::string File;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(TransactionListCliTest, ListsShowTheGridOfTheirKind) {
    // By due date; money right-aligned, blank for nothing left to pay; "<>" and "UnKnown" for
    // a supplier that is not there.
    TCliRun r = Cli("invoices");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // Rows run by due date. A-100 shows $60.00 of its $100.00 still to pay, and X-1 belongs to no
    // supplier on file.
    EXPECT_EQ(
        r.Out,
        "Date      Supplier Code  Supplier Name  Reference   Amount  Balance  Date Due  Status\n"
        "10/11/09  ACME           Acme & Co      A-090       $55.00   $55.00  10/12/09  Unpaid\n"
        "01/12/09  DELTA          Delta Traders  D-1         $60.00           01/01/10  Paid\n"
        "10/01/10  ACME           Acme & Co      A-100      $100.00   $60.00  10/02/10  Part Paid\n"
        "05/02/10  ACME           Acme & Co      A-101      $250.00           05/03/10  Paid\n"
        "25/02/10  BETA           beta supplies  B-0         $50.00           25/03/10  Paid\n"
        "01/03/10  BETA           beta supplies  B-1         $80.00   $80.00  31/03/10  Unpaid\n"
        "15/03/10  <>             UnKnown        X-1         $70.00   $70.00  14/04/10  Unpaid\n");

    // A credit note's amount is positive.
    r = Cli("credit-notes");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Date      Supplier Code  Supplier Name  Reference  Amount  Status\n"
                     "20/02/10  BETA           beta supplies  CN-2       $20.00  Used\n"
                     "12/03/10  ACME           Acme & Co      CN-1       $30.00  Available\n");

    // Cash has no bank account; a payment of a supplier that is not there names none.
    r = Cli("payments");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Payments run by date, with amounts right-aligned to the widest one, "$250.00", so "$60.00"
    // gets one space before it.
    EXPECT_EQ(r.Out,
              "Date      Supplier Code  Supplier Name   Amount  Payment Method    Reference  "
              "Bank Account\n"
              "15/12/09  DELTA          Delta Traders   $60.00  Cheque            CHQ0       "
              "12-3456-0001 Main Account\n"
              "20/01/10  ACME           Acme & Co       $40.00  Cheque            CHQ1       "
              "12-3456-0001 Main Account\n"
              "28/02/10  BETA           beta supplies   $30.00  Cash              CASH1\n"
              "01/03/10  ACME           Acme & Co      $250.00  Internet Banking  IB1        "
              "12-3456-0002 Savings\n"
              "20/03/10                                 $15.00  Cash              CASH2\n");
}

TEST_F(TransactionListCliTest, FiltersAndCutOffPickTheRows) {
    // Each case names a column by its title and gives the cells expected under it, top to bottom.
    struct TCase {
        const char* Args;
        const char* Title;
        Texts Values;
    } cases[] = {
        {"invoices --filter all",
         "Reference",
         {"A-090", "D-1", "A-100", "A-101", "B-0", "B-1", "X-1"}},
        {"invoices --filter unpaid", "Reference", {"A-090", "A-100", "B-1", "X-1"}},
        {"invoices --filter paid", "Reference", {"D-1", "A-100", "A-101", "B-0"}},
        {"invoices --filter part-paid", "Reference", {"A-100"}},
        {"invoices --cutoff 3", "Reference", {"A-100", "A-101", "B-0", "B-1", "X-1"}},
        {"credit-notes", "Reference", {"CN-2", "CN-1"}},
        {"credit-notes --filter available", "Reference", {"CN-1"}},
        {"credit-notes --filter used", "Reference", {"CN-2"}},
        {"payments", "Reference", {"CHQ0", "CHQ1", "CASH1", "IB1", "CASH2"}},
        {"payments --filter cash", "Reference", {"CASH1", "CASH2"}},
        {"payments --filter voided", "Reference", {"CHQ2"}},
        {"payments --filter 12-3456-0001", "Reference", {"CHQ0", "CHQ1"}},
        {"payments --filter 12-3456-0001 --cutoff 3", "Reference", {"CHQ1"}},
        {"payments --filter 12-3456-0002", "Reference", {"IB1"}},
    };
    // Both "paid" and "unpaid" take the part-paid A-100, and a cutoff of 3 drops the two oldest
    // invoices. The default payment list leaves out the voided CHQ2, and a bank filter combines
    // with a cutoff.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // Comparing whole lists checks order as well as membership.
        EXPECT_EQ(Column(r.Out, c.Title), c.Values) << r.Out;
    }
}

TEST_F(TransactionListCliTest, JsonGivesCentsAndIsoDates) {
    TCliRun r = Cli("payments --filter voided --json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // JSON gives cents and ISO dates: 6000 is the $60.00 cheque, and a voided payment adds its
    // void date and reason.
    EXPECT_EQ(r.Out, "[\n"
                     "  {\n"
                     "    \"LRN\": 4,\n"
                     "    \"date\": \"2010-03-15\",\n"
                     "    \"supplierCode\": \"ACME\",\n"
                     "    \"supplierName\": \"Acme & Co\",\n"
                     "    \"amount\": 6000,\n"
                     "    \"paymentMethod\": \"Cheque\",\n"
                     "    \"reference\": \"CHQ2\",\n"
                     "    \"bankAccount\": \"12-3456-0001\",\n"
                     "    \"void\": true,\n"
                     "    \"voidDate\": \"2010-03-16\",\n"
                     "    \"voidReason\": \"Cheque lost\"\n"
                     "  }\n"
                     "]\n");

    r = Cli("invoices --filter part-paid --json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The part-paid invoice's amount 10000 and balance 6000 match the grid's $100.00 and $60.00.
    EXPECT_EQ(r.Out, "[\n"
                     "  {\n"
                     "    \"LRN\": 1,\n"
                     "    \"date\": \"2010-01-10\",\n"
                     "    \"supplierCode\": \"ACME\",\n"
                     "    \"supplierName\": \"Acme & Co\",\n"
                     "    \"reference\": \"A-100\",\n"
                     "    \"amount\": 10000,\n"
                     "    \"balance\": 6000,\n"
                     "    \"dueDate\": \"2010-02-10\",\n"
                     "    \"status\": \"Part Paid\"\n"
                     "  }\n"
                     "]\n");

    // The credit left on a credit note, positive like its amount.
    r = Cli("credit-notes --filter available --json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(
        r.Out.find("\"amount\": 3000,\n    \"balance\": 3000,\n    \"status\": \"Available\""),
        std::string::npos)
        << r.Out;
}

TEST_F(TransactionListCliTest, WrongUseAndUnknownAccountsAreRefused) {
    // Taken before any command, to show afterwards that none of them wrote.
    const std::string before = FileBytes();
    // Message is the whole expected standard error: wrong use is status 2 with the "ravelin-cli: "
    // prefix, while an unknown bank account is status 1 without it.
    struct TCase {
        const char* Args;
        int Status;
        const char* Message;
    } cases[] = {
        {"invoices --filter available", 2,
         "ravelin-cli: --filter takes all, unpaid, paid or part-paid\n"},
        {"credit-notes --filter paid", 2, "ravelin-cli: --filter takes all, available or used\n"},
        {"payments --cutoff 5", 2, "ravelin-cli: --cutoff takes all, 3, 6 or 12\n"},
        {"invoices ACME", 2, "ravelin-cli: unexpected argument \"ACME\"\n"},
        {"payments --filter 99-0000", 1,
         "There is no bank account with the number \"99-0000\"; --filter takes all, cash, voided "
         "or a bank account number\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        // Compared whole, so an extra line or a missing newline also fails.
        EXPECT_EQ(r.Err, c.Message);
        EXPECT_EQ(r.Out, "");
    }
    // Reading never writes.
    EXPECT_EQ(FileBytes(), before);
}
