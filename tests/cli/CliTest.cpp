#include "codecs/CompanyFile.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/LockUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs the real program with the given arguments against a data folder.
TRun Cli(const std::string& dataDir, const std::string& args)
{
    TTempDir scratch;
    std::string errFile = scratch.File("err.txt");
    std::string cmd = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli --data-dir '" + dataDir +
                      "' --session-date 2010-03-31 " + args + " 2>'" + errFile + "'";
    TRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.Out.append(buf.data(), n);
    int st = pclose(p);
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream err(errFile);
    r.Err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class CliTest : public ::testing::Test {
protected:
    std::string Data() const { return Dir.File("data"); }
    TTempDir Dir;
};

} // namespace

TEST_F(CliTest, DemoThenShowRoundTripsThroughTheFile)
{
    TRun demo = Cli(Data(), "demo --suppliers 6 --invoices 80 --seed 5 --name 'Smith & Sons Ltd'");
    ASSERT_EQ(demo.Status, 0) << demo.Err;
    std::string guid = Trim(demo.Out);
    EXPECT_TRUE(std::regex_match(guid, std::regex("\\{[0-9A-F-]{36}\\}"))) << guid;

    TRun list = Cli(Data(), "companies");
    EXPECT_EQ(list.Status, 0);
    EXPECT_NE(list.Out.find(guid + "  Company0001  Smith & Sons Ltd  last backup: never"),
              std::string::npos)
        << list.Out;

    TRun show = Cli(Data(), "show --company " + guid);
    ASSERT_EQ(show.Status, 0) << show.Err;
    EXPECT_NE(show.Out.find("\"Company_Name\": \"Smith & Sons Ltd\""), std::string::npos);
    EXPECT_EQ(CountOf(show.Out, "\"OutstandingTotal\""), 6);
    EXPECT_EQ(CountOf(show.Out, "\"StatusText\""), 88); // 80 invoices and 8 credit notes
    EXPECT_EQ(CountOf(show.Out, "\"Payment_Method\""), 6);

    // The same numbers as a full parse of the file by another command.
    TRun byName = Cli(Data(), "show --company 'Smith & Sons Ltd'");
    EXPECT_EQ(byName.Out, show.Out);
    std::string file = Data() + "/Company0001/" + DirManager().GetDataFileName();
    TRun check = Cli(Data(), "check '" + file + "'");
    EXPECT_EQ(check.Status, 0) << check.Err;
    EXPECT_NE(check.Out.find("6 suppliers, 88 invoices and credit notes"), std::string::npos) << check.Out;
}

TEST_F(CliTest, CheckFindsAFlippedByte)
{
    ASSERT_EQ(Cli(Data(), "demo --invoices 20").Status, 0);
    std::string file = Data() + "/Company0001/" + DirManager().GetDataFileName();
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(700);
    char c = 0;
    f.read(&c, 1);
    c ^= 0x20;
    f.seekp(700);
    f.write(&c, 1);
    f.close();
    TRun check = Cli(Data(), "check '" + file + "'");
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Err.find("CRCFileUtils.CheckEmbeddedCRC: Invalid CRC in Stream, Old CRC = "),
              std::string::npos)
        << check.Err;
    EXPECT_EQ(Cli(Data(), "show").Status, 1);
}

TEST_F(CliTest, ChangesNeedConfirmationAndReachTheFile)
{
    ASSERT_EQ(Cli(Data(), "demo --suppliers 3 --invoices 200 --seed 2").Status, 0);
    std::string show = Cli(Data(), "show").Out;
    // An unpaid invoice and a payment that is not void, by their LRNs.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(show, m, std::regex("\"LRN\": (\\d+),\\n(?:.*\\n){15}.*\"StatusText\": \"Unpaid\"")));
    std::string invoice = m[1];
    TRun unconfirmed = Cli(Data(), "delete-transaction " + invoice);
    EXPECT_EQ(unconfirmed.Status, 1);
    EXPECT_NE(unconfirmed.Err.find("Are you sure you want to delete this invoice?"), std::string::npos);
    EXPECT_EQ(Cli(Data(), "show").Out, show);
    TRun deleted = Cli(Data(), "delete-transaction " + invoice + " --yes");
    EXPECT_EQ(deleted.Status, 0) << deleted.Err;
    std::string after = Cli(Data(), "show").Out;
    EXPECT_EQ(CountOf(after, "\"StatusText\""), CountOf(show, "\"StatusText\"") - 1);

    ASSERT_TRUE(std::regex_search(after, m, std::regex("\"LRN\": (\\d+),\\n\\s*\"Date\": \\d+,\\n(?:.*\\n){5}\\s*\"Void_Date\": 0,")));
    std::string payment = m[1];
    EXPECT_EQ(Cli(Data(), "void-payment " + payment).Status, 2);
    TRun voided = Cli(Data(), "void-payment " + payment + " --reason 'Cheque lost'");
    EXPECT_EQ(voided.Status, 0) << voided.Err;
    EXPECT_NE(Cli(Data(), "show").Out.find("\"Void_Reason\": \"Cheque lost\""), std::string::npos);
    EXPECT_EQ(Cli(Data(), "void-payment " + payment + " --reason again").Status, 1);
}

TEST_F(CliTest, ACompanyInUseCannotBeChanged)
{
    ASSERT_EQ(Cli(Data(), "demo --invoices 30").Status, 0);
    // Hold the company's lock the way the window does, through the same lock file.
    TDirManagerEnvironment env;
    env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
    env.DatapathValue = Data() + "/";
    SetDirManager(std::make_unique<TDirManager>(env));
    LockUtilsInitialization();
    CompanyListManager().RebuildList();
    ASSERT_EQ(CompanyListManager().Count(), 1);
    int reference = CompanyListManager().Item(0)->LockReference();
    ASSERT_TRUE(TryToLock(ltCompanyFile, reference));

    TRun list = Cli(Data(), "companies");
    EXPECT_NE(list.Out.find("in use"), std::string::npos) << list.Out;
    TRun blocked = Cli(Data(), "--wait 1 void-payment 1 --reason x");
    EXPECT_EQ(blocked.Status, 1);
    EXPECT_NE(blocked.Err.find("Error loading database: Company File Lock (" + std::to_string(reference) +
                               ") timed out after 1 seconds"),
              std::string::npos)
        << blocked.Err;
    // Reading needs no lock.
    EXPECT_EQ(Cli(Data(), "show").Status, 0);

    ReleaseLock(ltCompanyFile, reference);
    LockUtilsFinalization();
    FreeCompanyListManager();
    FreeDirManager();
    EXPECT_EQ(Cli(Data(), "void-payment 1 --reason x").Status, 0);
}

TEST_F(CliTest, ReportsAndUsageErrors)
{
    TRun first = Cli(Data(), "new-company 'Empty Ltd'");
    ASSERT_EQ(first.Status, 0) << first.Err;
    TRun none = Cli(Data(), "report transaction-list --format csv");
    EXPECT_EQ(none.Status, 3);
    EXPECT_FALSE(none.Err.empty());

    ASSERT_EQ(Cli(Data(), "demo --invoices 50 --name Second").Status, 0);
    std::string out = Dir.File("aging.csv");
    TRun aging = Cli(Data(), "report aging-summary --company Second --format csv --output '" + out + "'");
    EXPECT_EQ(aging.Status, 0) << aging.Err;
    std::ifstream csv(out);
    std::string text((std::istreambuf_iterator<char>(csv)), {});
    EXPECT_NE(text.find("Second"), std::string::npos);
    TRun pdf = Cli(Data(), "report supplier-list --company Second --format pdf");
    EXPECT_EQ(pdf.Status, 0) << pdf.Err;
    EXPECT_NE(pdf.Out.find("/Reports/"), std::string::npos);

    struct Case {
        const char* Args;
        int Status;
    } cases[] = {
        {"frobnicate", 2},
        {"report no-such-report", 2},
        {"report aging-summary --format doc", 2},
        {"report aging-summary --as-at 31/02/2010", 2},
        {"demo --invoices lots", 2},
        {"show --company Nobody", 1},
        {"check /no/such/file", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Cli(Data(), c.Args).Status, c.Status) << c.Args;
}

TEST_F(CliTest, ImportBackupAndRestore)
{
    ASSERT_EQ(Cli(Data(), "demo --suppliers 2 --invoices 10 --name Alpha").Status, 0);
    std::string csv = Dir.File("suppliers.csv");
    {
        std::ofstream out(csv);
        out << "Harbour Plumbing Ltd,HARB01,1 Quay St\r\n\"Smith, Jones & Co\",SMJ,\r\n";
    }
    TRun preview = Cli(Data(), "import suppliers '" + csv + "'");
    EXPECT_EQ(preview.Status, 1);
    EXPECT_NE(preview.Out.find("Smith, Jones & Co"), std::string::npos) << preview.Out;
    EXPECT_EQ(CountOf(Cli(Data(), "show").Out, "\"OutstandingTotal\""), 2);
    TRun imported = Cli(Data(), "import suppliers '" + csv + "' --yes");
    EXPECT_EQ(imported.Status, 0) << imported.Err;
    std::string shown = Cli(Data(), "show").Out;
    EXPECT_EQ(CountOf(shown, "\"OutstandingTotal\""), 4);
    EXPECT_NE(shown.find("\"Name\": \"Smith, Jones & Co\""), std::string::npos);

    std::string backups = Dir.File("backups");
    TRun backup = Cli(Data(), "backup --all --to '" + backups + "'");
    EXPECT_EQ(backup.Status, 0) << backup.Err;
    EXPECT_TRUE(std::filesystem::exists(backups + "/Company0001.zip"));
    EXPECT_NE(Cli(Data(), "backups --from '" + backups + "'").Out.find("Alpha (Backup date "),
              std::string::npos);

    // Change the company, then bring the backup back.
    ASSERT_EQ(Cli(Data(), "void-payment 1 --reason 'After the backup'").Status, 0);
    EXPECT_EQ(Cli(Data(), "restore --company Alpha --from '" + backups + "'").Status, 1);
    TRun restored = Cli(Data(), "restore --company Alpha --from '" + backups + "' --yes");
    EXPECT_EQ(restored.Status, 0) << restored.Err << restored.Out;
    std::string after = Cli(Data(), "show").Out;
    EXPECT_EQ(after.find("After the backup"), std::string::npos);
    EXPECT_EQ(CountOf(after, "\"OutstandingTotal\""), 4);
}
