/*
 * Runs the built program against a temporary data folder and checks its exit status, its output
 * and the company it leaves behind, for adding and editing suppliers and for the chart of
 * accounts. Each test first makes a company through the program. It then reads results back from
 * `show` or `accounts`, picking one supplier's JSON object and its text fields out with regular
 * expressions. A change the program has no command for is made in-process through a company
 * session on the same folder and lock file, and that session is reset before the program writes
 * again. The tests expect status 1 for a refusal with the dialog's message and 2 for wrong use of
 * the command line.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "transactions/SupplierEdit.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

using TRun = TCliRun;

// Runs the real program against a data folder.
TRun Cli(const std::string& dataDir, const std::string& args) {
    return RunCli(dataDir, args);
}

// The JSON object of `show` for the supplier with this code, or "".
std::string SupplierJson(const std::string& show, const std::string& code) {
    std::smatch m;
    // The object must start with an LRN of digits followed by this Code, and it ends at its first
    // "}", so it can hold no nested object. The code is spliced in as pattern text, and the codes
    // used here are plain letters. For "ZETA" it matches from the "{" before "LRN": 1 up to that
    // supplier's closing brace.
    std::regex object("\\{\\n\\s*\"LRN\": \\d+,\\n\\s*\"Code\": \"" + code + "\",[^}]*\\}");
    return std::regex_search(show, m, object) ? m.str() : std::string();
}

// A text field of a JSON object, or "<missing>".
std::string Field(const std::string& object, const std::string& name) {
    std::smatch m;
    // Only quoted values match, so a number or boolean field also gives "<missing>". The first
    // match wins, which lets a whole `show` output be searched for a company-level field.
    std::regex field("\"" + name + "\": \"([^\"]*)\"");
    return std::regex_search(object, m, field) ? m.str(1) : "<missing>";
}

bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// Saves whatever the dialog is given, as a user pressing "&Save" would.
class TSaveDialog : public ISupplierEditDialog {
public:
    // The dialog reports acceptance exactly when Validate's result converts to false, and it
    // changes none of the edit's values.
    bool Execute(TSupplierEdit& edit) override { return !edit.Validate(); }
};

class SupplierEditCliTest : public ::testing::Test {
protected:
    // Kept optional so the session can be opened on demand and reset to give the company back
    // before the next program run.
    std::optional<TCompanySession> Session;
    std::string Data() const { return Dir.File("data"); }
    // Only standard output is taken; tests compare two of these whole to prove that a refused
    // command changed nothing.
    std::string Show() { return Cli(Data(), "show").Out; }

    // The accountant's supplier comes from the company details, which only the window edits:
    // done here in-process, on the same data folder and lock file as the program.
    void AddAccountantSupplier() {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = Data() + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        // The demo company is the only one in the folder, so it is Item(0) of the rebuilt list.
        Session->Companies().RebuildList();
        TCreditorsSystem& sys = Session->Company();
        // A failed assertion here returns from this helper only; the calling test carries on and
        // fails on what it reads next.
        ASSERT_TRUE(Session->OpenCompany(Session->Companies().Item(0)->GUID));
        TSaveDialog save;
        // Non-null is taken as the supplier having been synced from the company details through
        // the accepting dialog.
        EXPECT_NE(SyncAccountantSupplier(sys, save), nullptr);
        // Resetting ends the session and gives up the company, so the program runs that follow can
        // open it for writing.
        Session.reset();
    }

    TTempDir Dir;
};

} // namespace

TEST_F(SupplierEditCliTest, AddThenEditOnlyWhatIsGiven) {
    ASSERT_EQ(Cli(Data(), "new-company 'Harbour Traders'").Status, 0);
    // The add is expected to trim the name and note, keep the empty third address line as an empty
    // field, and store the lower-case code upper-cased.
    TRun first =
        Cli(Data(), "add-supplier --code zeta --name '  Zeta & Sons  ' --address '1 Quay St' "
                    "--address 'Te Aro' --address '' --address Wellington --contact 'Ann Lee' "
                    "--phone '04 555 0100' --fax '04 555 0101' --email ann@zeta.example "
                    "--website 'https://www.zeta.example' --note '  Ring before noon  '");
    ASSERT_EQ(first.Status, 0) << first.Err;
    // A successful add prints only the new supplier's LRN: 1 for the first, 2 for the next.
    EXPECT_EQ(first.Out, "1\n");
    TRun second = Cli(Data(), "add-supplier --code MID --name 'Middle Ltd'");
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Out, "2\n");

    std::string show = Show();
    EXPECT_EQ(SupplierCodes(show), (std::vector<std::string>{"MID", "ZETA"}));
    std::string zeta = SupplierJson(show, "ZETA");
    EXPECT_TRUE(Has(zeta, "\"LRN\": 1,")) << zeta;
    EXPECT_EQ(Field(zeta, "Name"), "Zeta & Sons");
    EXPECT_EQ(Field(zeta, "Address_L1"), "1 Quay St");
    EXPECT_EQ(Field(zeta, "Address_L2"), "Te Aro");
    EXPECT_EQ(Field(zeta, "Address_L3"), "");
    EXPECT_EQ(Field(zeta, "Address_L4"), "Wellington");
    EXPECT_EQ(Field(zeta, "Contact_Name"), "Ann Lee");
    EXPECT_EQ(Field(zeta, "Fax_No"), "04 555 0101");
    EXPECT_EQ(Field(zeta, "EMail_Address"), "ann@zeta.example");
    EXPECT_EQ(Field(zeta, "Website"), "www.zeta.example");
    EXPECT_EQ(Field(zeta, "Notes"), "Ring before noon");

    // A new code re-sorts; the options not given keep their values; the address is replaced whole.
    TRun edit = Cli(Data(), "edit-supplier Zeta --code ALPHA --phone '09 1' --address 'PO Box 7'");
    ASSERT_EQ(edit.Status, 0) << edit.Err;
    EXPECT_EQ(edit.Out, "");
    show = Show();
    EXPECT_EQ(SupplierCodes(show), (std::vector<std::string>{"ALPHA", "MID"}));
    std::string alpha = SupplierJson(show, "ALPHA");
    // The LRN stays 1 through the code change; only the sort order moves, with ALPHA now listed
    // before MID.
    EXPECT_TRUE(Has(alpha, "\"LRN\": 1,")) << alpha;
    EXPECT_EQ(Field(alpha, "Phone_No"), "09 1");
    EXPECT_EQ(Field(alpha, "Address_L1"), "PO Box 7");
    // Only one --address was given, so lines two to four are emptied rather than kept.
    EXPECT_EQ(Field(alpha, "Address_L2"), "");
    EXPECT_EQ(Field(alpha, "Address_L4"), "");
    EXPECT_EQ(Field(alpha, "Fax_No"), "04 555 0101");
    EXPECT_EQ(Field(alpha, "Name"), "Zeta & Sons");
    EXPECT_EQ(Field(alpha, "Notes"), "Ring before noon");
    // The count stays at 2, because an edit uses no new LRN.
    EXPECT_TRUE(Has(show, "\"Supplier_LRN_Count\": 2,"));
}

TEST_F(SupplierEditCliTest, RefusalsGiveTheDialogsMessagesAndChangeNothing) {
    ASSERT_EQ(Cli(Data(), "new-company 'Harbour Traders'").Status, 0);
    ASSERT_EQ(Cli(Data(), "add-supplier --code ACME --name 'Acme Ltd'").Status, 0);
    ASSERT_EQ(Cli(Data(), "add-supplier --code BOLT --name 'Bolt Ltd'").Status, 0);
    const std::string before = Show();

    // Status is the expected exit code and Message a part of standard error. Duplicates are found
    // without regard to case, the reserved code is refused in any case, and a nine-character code
    // is wrong use.
    struct Case {
        const char* Args;
        int Status;
        std::string Message;
    } cases[] = {
        {"add-supplier --code acme --name Other", 1, "This supplier code already exists"},
        {"edit-supplier BOLT --code Acme", 1, "This supplier code already exists"},
        {"add-supplier --code acctnt --name Accountant", 1, "This supplier code cannot be used"},
        {"add-supplier --code '' --name X", 1, "You must enter a unique code for the supplier"},
        {"add-supplier --code 'A/B' --name X", 1,
         "You can't use the characters \\, /, :, *, \",\", ?, \", <, > , | , or space in a code"},
        {"add-supplier --code NEW --name '   '", 1, "You must enter a name for the supplier"},
        {"edit-supplier ACME --name ''", 1, "You must enter a name for the supplier"},
        {"add-supplier --code NEW --name X --email 'a@b@c.com'", 1,
         "Please enter a valid email address \xE2\x80\x93 it must contain an '@'"},
        {"add-supplier --code NEW --name X --website 'www.a_b.com'", 1,
         "\"_\" is not a valid web address character."},
        {"edit-supplier NOBODY --phone 1", 1, "There is no supplier with the code \"NOBODY\""},
        {"add-supplier --name X", 2, "--code is needed"},
        {"add-supplier --code NEW", 2, "--name is needed"},
        {"add-supplier --code TOOLONGXX --name X", 2, "--code takes at most 8 characters"},
        {"add-supplier --code NEW --name X --address 1 --address 2 --address 3 --address 4 "
         "--address 5",
         2, "--address is given at most 4 times"},
        {"add-supplier --code NEW --name X --colour red", 2, "unknown option --colour"},
        {"edit-supplier", 2, "missing the supplier's code"},
    };
    for (const Case& c : cases) {
        TRun r = Cli(Data(), c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args;
        EXPECT_TRUE(Has(r.Err, c.Message)) << c.Args << "\n" << r.Err;
        EXPECT_EQ(r.Out, "") << c.Args;
    }
    EXPECT_EQ(Show(), before);
}

TEST_F(SupplierEditCliTest, TheAccountantsSupplierKeepsItsCodeAndUpdatesThePractice) {
    ASSERT_EQ(Cli(Data(), "demo --suppliers 2 --invoices 4").Status, 0);
    AddAccountantSupplier();
    std::string show = Show();
    // The accountant's supplier takes its name from the company's practice details.
    ASSERT_EQ(Field(SupplierJson(show, "ACCTNT"), "Name"), "Smith & Partners Chartered Accountants")
        << show;

    // Even when it is found in lower case, the reserved code may not be moved to another.
    TRun moved = Cli(Data(), "edit-supplier acctnt --code ACCT2");
    EXPECT_EQ(moved.Status, 1);
    EXPECT_TRUE(Has(moved.Err, "This supplier code cannot be changed")) << moved.Err;

    TRun renamed = Cli(Data(), "edit-supplier ACCTNT --name 'Jones & Co' --contact 'Ann Jones'");
    ASSERT_EQ(renamed.Status, 0) << renamed.Err;
    show = Show();
    // An edit of this supplier writes its name and contact through to the company's practice
    // fields as well.
    EXPECT_EQ(Field(show, "Practice_Name"), "Jones & Co");
    EXPECT_EQ(Field(show, "Practice_Contact_Name"), "Ann Jones");
    EXPECT_EQ(Field(SupplierJson(show, "ACCTNT"), "Name"), "Jones & Co");
}

TEST_F(SupplierEditCliTest, AChangeWaitsForTheCompanyLock) {
    ASSERT_EQ(Cli(Data(), "new-company 'Harbour Traders'").Status, 0);
    TDirManagerEnvironment env;
    env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
    env.DatapathValue = Data() + "/";
    Session.emplace(std::make_unique<TDirManager>(env));
    Session->OpenLockFile();
    Session->Companies().RebuildList();
    // The reference names this company in the lock file; holding its company-file lock is what the
    // program has to wait on.
    int reference = Session->Companies().Item(0)->LockReference();
    ASSERT_TRUE(Session->Locks().TryToLock(ltCompanyFile, reference));

    // --wait 1 bounds the program's wait for the lock, so it gives up with "timed out" and status
    // 1 instead of hanging.
    TRun blocked = Cli(Data(), "--wait 1 add-supplier --code NEW --name New");
    EXPECT_EQ(blocked.Status, 1);
    EXPECT_TRUE(Has(blocked.Err, "timed out")) << blocked.Err;
    TRun chart = Cli(Data(), "--wait 1 add-account SALES --description Sales");
    EXPECT_EQ(chart.Status, 1);

    // The lock is released and the session ended, so the next run can write.
    Session->Locks().ReleaseLock(ltCompanyFile, reference);
    Session.reset();
    EXPECT_EQ(SupplierCodes(Show()), std::vector<std::string>{});
    EXPECT_EQ(Cli(Data(), "add-supplier --code NEW --name New").Status, 0);
}

TEST_F(SupplierEditCliTest, TheChartIsListedAddedToAndDeletedFrom) {
    ASSERT_EQ(Cli(Data(), "new-company 'Harbour Traders'").Status, 0);
    TRun empty = Cli(Data(), "accounts --json");
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(empty.Out, "[]\n");

    ASSERT_EQ(Cli(Data(), "add-account 'FOOD&BEV' --description 'Food & Drink'").Status, 0);
    // Account codes keep their case, so "sales" and "SALES" are two accounts; --no-posting marks
    // one of them as not allowing posting.
    TRun lower = Cli(Data(), "add-account sales --description 'Sales in lower case' --no-posting");
    ASSERT_EQ(lower.Status, 0) << lower.Err;
    ASSERT_EQ(Cli(Data(), "add-account SALES --description Sales").Status, 0);

    TRun again = Cli(Data(), "add-account SALES --description 'Sales again'");
    EXPECT_EQ(again.Status, 1);
    EXPECT_TRUE(Has(again.Err, "This account code already exists")) << again.Err;
    TRun blank = Cli(Data(), "add-account RENT --description ' '");
    EXPECT_EQ(blank.Status, 1);
    EXPECT_TRUE(Has(blank.Err, "You must enter a description for the account")) << blank.Err;
    // A missing --description and an over-long code are wrong use with status 2, not refusals.
    EXPECT_EQ(Cli(Data(), "add-account RENT").Status, 2);
    EXPECT_EQ(Cli(Data(), "add-account 123456789012345678901 --description Long").Status, 2);

    TRun list = Cli(Data(), "accounts");
    // Sorted by byte value, so upper-case codes list first. The code column is the longest code
    // plus two spaces: 8 + 2 = 10 here.
    EXPECT_EQ(list.Out, "FOOD&BEV  Food & Drink\n"
                        "SALES     Sales\n"
                        "sales     Sales in lower case  (no posting)\n");
    TRun json = Cli(Data(), "accounts --json");
    EXPECT_TRUE(Has(json.Out,
                    "\"code\": \"sales\",\n    \"description\": \"Sales in lower case\",\n"
                    "    \"postingAllowed\": false"))
        << json.Out;

    // The window's question, with one "&" on the terminal; nothing changes without --yes.
    const std::string before = Show();
    // Without --yes the program prints the window's question and exits 1, leaving the company as
    // it was.
    TRun asked = Cli(Data(), "delete-account 'FOOD&BEV'");
    EXPECT_EQ(asked.Status, 1);
    EXPECT_TRUE(Has(asked.Err, "Delete account code \"FOOD&BEV - Food & Drink\" - Are you sure?"))
        << asked.Err;
    EXPECT_EQ(Show(), before);

    // The lookup keeps case, so "Sales" matches neither "SALES" nor "sales".
    TRun missing = Cli(Data(), "delete-account Sales --yes");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_TRUE(Has(missing.Err, "There is no account with the code \"Sales\"")) << missing.Err;

    EXPECT_EQ(Cli(Data(), "delete-account SALES --yes").Status, 0);
    EXPECT_EQ(Cli(Data(), "delete-account 'FOOD&BEV' --yes").Status, 0);
    // With only "sales" left, the column narrows to 5 + 2 = 7.
    EXPECT_EQ(Cli(Data(), "accounts").Out, "sales  Sales in lower case  (no posting)\n");
}
