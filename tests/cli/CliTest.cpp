/*
 * End-to-end tests of the ravelin-cli program: each test runs the built binary through a shell
 * against a data folder in its own temporary directory, then checks the exit status, standard
 * output and standard error. Commands in one test run in order against the same folder, so a
 * command sees what the ones before it wrote; demo or new-company usually comes first and makes
 * Company0001. CliAt builds every command line, and Cli points it at the real binary. A few tests
 * reach into the data or lock files through the library itself, with SetHeaderGUID or a
 * TCompanySession, to set up states the program will not make. Across these tests, status 0 means
 * success, 1 a failure while working and 2 a usage error; one report on an empty company gives 3.
 */
#include "common/lib/CRCFileUtils.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TRun = TCliRun;

// Runs a copy of the program with the given arguments against a data folder (none: the one it
// finds itself), after the shell commands of setUp.
TRun CliAt(const std::string& program, const std::string& dataDir, const std::string& args,
           const std::string& setUp = "") {
    // setUp is pasted in front unchanged, so it must end with its own separator, such as "; " or a
    // trailing space. The session date is fixed, so every dated result is the same on any day. An
    // empty dataDir leaves out --data-dir, and the program then chooses its folder itself.
    return RunCommand(setUp + ShellQuote(program) +
                      (dataDir.empty() ? std::string() : " --data-dir " + ShellQuote(dataDir)) +
                      " --session-date 2010-03-31 " + args);
}

// Runs the real program with the given arguments against a data folder.
TRun Cli(const std::string& dataDir, const std::string& args) {
    // RAVELIN_BIN_DIR is supplied at build time and names the folder that holds the built
    // programs.
    return CliAt(std::string(RAVELIN_BIN_DIR) + "/ravelin-cli", dataDir, args);
}

// Each search starts one character after the last match, so overlapping matches count: "aa" is
// found twice in "aaa". The tests use this to count JSON keys that appear once per record.
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Gives the data file's header another identifier under a valid checksum, as a damaged or
// hand-made file could carry it.
void SetHeaderGUID(const std::string& dataFile, const std::string& guid) {
    // The whole file is read into memory so the header can be rewritten and the checksum
    // recomputed over every byte.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(dataFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A failed ASSERT here returns from this helper only, leaving the file as it was, and the test
    // goes on.
    ASSERT_GE(bytes.size(), size_t(CompanyBodyOffset));
    TCompanyHeaderBlock block{};
    std::copy_n(bytes.begin() + CompanyHeaderOffset, CompanyHeaderSize, block.begin());
    // Decoding and re-encoding the header means only the GUID field changes, and every other
    // header field keeps its value.
    TCompanyHeaderFields fields = DecodeCompanyHeader(block);
    fields.GUID = guid;
    block = EncodeCompanyHeader(fields);
    std::copy(block.begin(), block.end(), bytes.begin() + CompanyHeaderOffset);
    // The checksum is recomputed after the edit, so the program's checksum test passes and only
    // the identifier is wrong.
    StoreEmbeddedCRC(bytes.data(), bytes.size());
    std::ofstream out(dataFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Each test gets a fresh TTempDir, and Data() names a "data" folder inside it that the program is
// left to create.
class CliTest : public ::testing::Test {
protected:
    std::string Data() const { return Dir.File("data"); }
    TTempDir Dir;
};

} // namespace

TEST_F(CliTest, DemoThenShowRoundTripsThroughTheFile) {
    // The single quotes keep the shell from reading the ampersand and the spaces. demo prints the
    // new company's GUID on standard output.
    TRun demo = Cli(Data(), "demo --suppliers 6 --invoices 80 --seed 5 --name 'Smith & Sons Ltd'");
    ASSERT_EQ(demo.Status, 0) << demo.Err;
    std::string guid = TrimLineEnd(demo.Out);
    // The GUID is 36 upper-case hex digits and dashes between braces.
    EXPECT_TRUE(std::regex_match(guid, std::regex("\\{[0-9A-F-]{36}\\}"))) << guid;

    TRun list = Cli(Data(), "companies");
    EXPECT_EQ(list.Status, 0);
    // The list columns are separated by two spaces. The first company made goes into the folder
    // Company0001.
    EXPECT_NE(list.Out.find(guid + "  Company0001  Smith & Sons Ltd  last backup: never"),
              std::string::npos)
        << list.Out;

    TRun show = Cli(Data(), "show --company " + guid);
    ASSERT_EQ(show.Status, 0) << show.Err;
    EXPECT_NE(show.Out.find("\"Company_Name\": \"Smith & Sons Ltd\""), std::string::npos);
    // One OutstandingTotal per supplier, so the 6 suppliers give 6.
    EXPECT_EQ(CountOf(show.Out, "\"OutstandingTotal\""), 6);
    EXPECT_EQ(CountOf(show.Out, "\"StatusText\""), 88); // 80 invoices and 8 credit notes
    // Six payment methods, the same count another test below expects as the defaults of a new
    // company.
    EXPECT_EQ(CountOf(show.Out, "\"Payment_Method\""), 6);

    // The same numbers as a full parse of the file by another command.
    TRun byName = Cli(Data(), "show --company 'Smith & Sons Ltd'");
    // Choosing the company by its name must give output identical to choosing it by GUID.
    EXPECT_EQ(byName.Out, show.Out);
    std::string file = Data() + "/Company0001/RAVELIN.DB";
    // check reads the data file at the path it is given, not through the company list.
    TRun check = Cli(Data(), "check '" + file + "'");
    EXPECT_EQ(check.Status, 0) << check.Err;
    EXPECT_NE(check.Out.find("6 suppliers, 88 invoices and credit notes"), std::string::npos)
        << check.Out;
}

// Any bit changed in the data file must fail the embedded checksum.
TEST_F(CliTest, CheckFindsAFlippedByte) {
    ASSERT_EQ(Cli(Data(), "demo --invoices 20").Status, 0);
    std::string file = Data() + "/Company0001/RAVELIN.DB";
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(700);
    char c = 0;
    f.read(&c, 1);
    // XOR with 0x20 flips one bit of the byte at offset 700, which is enough to change the
    // computed CRC.
    c ^= 0x20;
    f.seekp(700);
    f.write(&c, 1);
    f.close();
    TRun check = Cli(Data(), "check '" + file + "'");
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Err.find("CRCFileUtils.CheckEmbeddedCRC: Invalid CRC in Stream, Old CRC = "),
              std::string::npos)
        << check.Err;
    // show loads the same damaged file and fails with the same status.
    EXPECT_EQ(Cli(Data(), "show").Status, 1);
}

TEST_F(CliTest, ChangesNeedConfirmationAndReachTheFile) {
    ASSERT_EQ(Cli(Data(), "demo --suppliers 3 --invoices 200 --seed 2").Status, 0);
    // show needs no --company while the folder holds only one company.
    std::string show = Cli(Data(), "show").Out;
    // An unpaid invoice and a payment that is not void, by their LRNs.
    std::smatch m;
    // The pattern relies on the JSON layout, where StatusText comes 16 lines after a record's LRN
    // line. m[1] captures that LRN's digits.
    ASSERT_TRUE(std::regex_search(
        show, m, std::regex("\"LRN\": (\\d+),\\n(?:.*\\n){15}.*\"StatusText\": \"Unpaid\"")));
    std::string invoice = m[1];
    // Without --yes the command only prints the question and exits with 1. The whole show output
    // being unchanged afterwards proves the file was not written.
    TRun unconfirmed = Cli(Data(), "delete-transaction " + invoice);
    EXPECT_EQ(unconfirmed.Status, 1);
    EXPECT_NE(unconfirmed.Err.find("Are you sure you want to delete this invoice?"),
              std::string::npos);
    EXPECT_EQ(Cli(Data(), "show").Out, show);
    TRun deleted = Cli(Data(), "delete-transaction " + invoice + " --yes");
    EXPECT_EQ(deleted.Status, 0) << deleted.Err;
    std::string after = Cli(Data(), "show").Out;
    // The deletion removes exactly one record that has a StatusText.
    EXPECT_EQ(CountOf(after, "\"StatusText\""), CountOf(show, "\"StatusText\"") - 1);

    // Here the pattern finds a record whose Date line follows LRN directly and whose Void_Date,
    // seven lines further on, is 0.
    ASSERT_TRUE(std::regex_search(
        after, m,
        std::regex("\"LRN\": (\\d+),\\n\\s*\"Date\": \\d+,\\n(?:.*\\n){5}\\s*\"Void_Date\": 0,")));
    std::string payment = m[1];
    // A missing --reason is a usage error, 2, before anything is loaded.
    EXPECT_EQ(Cli(Data(), "void-payment " + payment).Status, 2);
    TRun voided = Cli(Data(), "void-payment " + payment + " --reason 'Cheque lost'");
    EXPECT_EQ(voided.Status, 0) << voided.Err;
    EXPECT_NE(Cli(Data(), "show").Out.find("\"Void_Reason\": \"Cheque lost\""), std::string::npos);
    // A payment that is already void cannot be voided again, so the command fails with 1.
    EXPECT_EQ(Cli(Data(), "void-payment " + payment + " --reason again").Status, 1);
}

TEST_F(CliTest, ACompanyInUseCannotBeChanged) {
    ASSERT_EQ(Cli(Data(), "demo --invoices 30").Status, 0);
    // Hold the company's lock the way the window does, through the same lock file.
    TDirManagerEnvironment env;
    env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
    env.DatapathValue = Data() + "/";
    // The session is held in an optional so it can be destroyed before the last command, which
    // closes its hold on the lock file.
    std::optional<TCompanySession> Session;
    Session.emplace(std::make_unique<TDirManager>(env));
    Session->OpenLockFile();
    Session->Companies().RebuildList();
    ASSERT_EQ(Session->Companies().Count(), 1);
    // The lock is keyed by this per-company reference, and the CLI's timeout message quotes the
    // same number.
    int reference = Session->Companies().Item(0)->LockReference();
    ASSERT_TRUE(Session->Locks().TryToLock(ltCompanyFile, reference));

    TRun list = Cli(Data(), "companies");
    EXPECT_NE(list.Out.find("in use"), std::string::npos) << list.Out;
    // --wait 1 bounds how long the CLI waits for the lock. That wait is the "1 seconds" in the
    // expected message.
    TRun blocked = Cli(Data(), "--wait 1 void-payment 1 --reason x");
    EXPECT_EQ(blocked.Status, 1);
    EXPECT_NE(blocked.Err.find("Error loading database: Company File Lock (" +
                               std::to_string(reference) + ") timed out after 1 seconds"),
              std::string::npos)
        << blocked.Err;
    // Reading needs no lock.
    EXPECT_EQ(Cli(Data(), "show").Status, 0);

    // Releasing the lock and closing the session must let the same kind of change succeed.
    Session->Locks().ReleaseLock(ltCompanyFile, reference);
    Session.reset();
    EXPECT_EQ(Cli(Data(), "void-payment 1 --reason x").Status, 0);
}

TEST_F(CliTest, ReportsAndUsageErrors) {
    // A company with no transactions: the report that follows has nothing to list and exits with 3
    // and a message.
    TRun first = Cli(Data(), "new-company 'Empty Ltd'");
    ASSERT_EQ(first.Status, 0) << first.Err;
    TRun none = Cli(Data(), "report transaction-list --format csv");
    EXPECT_EQ(none.Status, 3);
    EXPECT_FALSE(none.Err.empty());

    // A second company now exists, so the following commands pick one with --company.
    ASSERT_EQ(Cli(Data(), "demo --invoices 50 --name Second").Status, 0);
    std::string out = Dir.File("aging.csv");
    TRun aging =
        Cli(Data(), "report aging-summary --company Second --format csv --output '" + out + "'");
    EXPECT_EQ(aging.Status, 0) << aging.Err;
    std::ifstream csv(out);
    std::string text((std::istreambuf_iterator<char>(csv)), {});
    EXPECT_NE(text.find("Second"), std::string::npos);
    // Without --output, the PDF report's file path is printed, and it lies in a Reports folder.
    TRun pdf = Cli(Data(), "report supplier-list --company Second --format pdf");
    EXPECT_EQ(pdf.Status, 0) << pdf.Err;
    EXPECT_NE(pdf.Out.find("/Reports/"), std::string::npos);

    // Bad arguments (an unknown command or report, a bad format, an impossible date, a non-number)
    // give 2. A company or file that cannot be found gives 1.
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
    for (const Case& c : cases)
        EXPECT_EQ(Cli(Data(), c.Args).Status, c.Status) << c.Args;
}

TEST_F(CliTest, DatesTheProgramCannotKeepAreRefused) {
    // The range is inclusive, and the cases below test both of its ends in both date forms.
    const std::string range = " cannot be kept; the program keeps dates from 02/01/1600 to "
                              "31/12/3999\n";
    struct Case {
        std::string Args;
        int Status;
        std::string Err;
    } cases[] = {
        // 1 January 1600 is day 0, "no date": it used to give way to today's date.
        {"--session-date 1600-01-01 companies", 2,
         "ravelin-cli: --session-date: 1600-01-01" + range},
        {"--session-date 01/01/1600 companies", 2,
         "ravelin-cli: --session-date: 01/01/1600" + range},
        {"--session-date 4000-01-01 companies", 2,
         "ravelin-cli: --session-date: 4000-01-01" + range},
        {"--session-date 31/12/4000 companies", 2,
         "ravelin-cli: --session-date: 31/12/4000" + range},
        {"--session-date 2010-02-30 companies", 2,
         "ravelin-cli: --session-date takes a date as YYYY-MM-DD or dd/mm/yyyy\n"},
        {"--session-date 02/01/1600 companies", 0, ""},
        {"--session-date 3999-12-31 companies", 0, ""},
        // An option's date is read before any company is looked for.
        {"pay --supplier ACME --date 1600-01-01", 2, "ravelin-cli: --date: 1600-01-01" + range},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure with the arguments. Err is compared in full, so the
        // expected text must be all of standard error, and the accepted cases must print nothing
        // there.
        SCOPED_TRACE(c.Args);
        TRun r = Cli(Data(), c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
    }
}

TEST_F(CliTest, ImportBackupAndRestore) {
    ASSERT_EQ(Cli(Data(), "demo --suppliers 2 --invoices 10 --name Alpha").Status, 0);
    std::string csv = Dir.File("suppliers.csv");
    {
        std::ofstream out(csv);
        // CRLF line endings, an empty last field and a quoted name holding a comma are all read by
        // the importer.
        out << "Harbour Plumbing Ltd,HARB01,1 Quay St\r\n\"Smith, Jones & Co\",SMJ,\r\n";
    }
    // Without --yes the command previews, successfully, and changes nothing.
    TRun preview = Cli(Data(), "import suppliers '" + csv + "'");
    EXPECT_EQ(preview.Status, 0);
    EXPECT_NE(preview.Out.find("Smith, Jones & Co"), std::string::npos) << preview.Out;
    // The preview left the company with its two demo suppliers.
    EXPECT_EQ(CountOf(Cli(Data(), "show").Out, "\"OutstandingTotal\""), 2);
    TRun imported = Cli(Data(), "import suppliers '" + csv + "' --yes");
    EXPECT_EQ(imported.Status, 0) << imported.Err;
    std::string shown = Cli(Data(), "show").Out;
    // The two imported rows were added to the two existing suppliers.
    EXPECT_EQ(CountOf(shown, "\"OutstandingTotal\""), 4);
    EXPECT_NE(shown.find("\"Name\": \"Smith, Jones & Co\""), std::string::npos);

    std::string backups = Dir.File("backups");
    TRun backup = Cli(Data(), "backup --all --to '" + backups + "'");
    EXPECT_EQ(backup.Status, 0) << backup.Err;
    // Each company's backup is a zip named after its folder.
    EXPECT_TRUE(std::filesystem::exists(backups + "/Company0001.zip"));
    EXPECT_NE(Cli(Data(), "backups --from '" + backups + "'").Out.find("Alpha (Backup date "),
              std::string::npos);

    // Change the company, then bring the backup back.
    ASSERT_EQ(Cli(Data(), "void-payment 1 --reason 'After the backup'").Status, 0);
    // Restoring without --yes is refused with 1.
    EXPECT_EQ(Cli(Data(), "restore --company Alpha --from '" + backups + "'").Status, 1);
    TRun restored = Cli(Data(), "restore --company Alpha --from '" + backups + "' --yes");
    EXPECT_EQ(restored.Status, 0) << restored.Err << restored.Out;
    std::string after = Cli(Data(), "show").Out;
    // The void made after the backup is gone, but the imported suppliers remain, since they were
    // there before the backup.
    EXPECT_EQ(after.find("After the backup"), std::string::npos);
    EXPECT_EQ(CountOf(after, "\"OutstandingTotal\""), 4);
}

TEST_F(CliTest, ACompanyWithoutAnIdentifierIsRefusedAloud) {
    ASSERT_EQ(Cli(Data(), "demo --suppliers 2 --invoices 10 --name Blank").Status, 0);
    // An empty identifier under a valid checksum, so the file still loads.
    SetHeaderGUID(Data() + "/Company0001/RAVELIN.DB", "");
    const std::string chart = Dir.File("chart.csv");
    // A chart file of one account, so the import command gets as far as the identifier check.
    std::ofstream(chart) << "400,Sales\r\n";
    for (const std::string& args :
         {std::string("void-payment 1 --reason x"), std::string("delete-transaction 1 --yes"),
          "import chart " + ShellQuote(chart) + " --yes"}) {
        TRun r = Cli(Data(), args);
        // Each change fails with 1 and names the company's folder and the reason.
        EXPECT_EQ(r.Status, 1) << args;
        EXPECT_NE(r.Err.find("Company0001"), std::string::npos) << args << ": " << r.Err;
        EXPECT_NE(r.Err.find("no identifier"), std::string::npos) << args << ": " << r.Err;
    }
    // Reading needs no identifier.
    EXPECT_EQ(Cli(Data(), "show").Status, 0);
}

TEST_F(CliTest, FailuresSayWhatAndWhy) {
    // With no company in the folder there is nothing to back up, which counts as a failure, not as
    // empty success.
    TRun none = Cli(Data(), "backup --all");
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("There is no company to back up"), std::string::npos) << none.Err;

    ASSERT_EQ(Cli(Data(), "demo --suppliers 2 --invoices 10").Status, 0);
    const std::string missing = Dir.File("missing.csv");
    const std::string backups = Dir.File("backups");
    // A backup is made first, so the unconfirmed restore case has something to find.
    ASSERT_EQ(Cli(Data(), "backup --to " + ShellQuote(backups)).Status, 0);
    struct Case {
        std::string Args;
        int Status;
        std::string Says;
    } cases[] = {
        {"delete-transaction first --yes", 2, "must be a whole number from 1 up, not \"first\""},
        {"void-payment 0 --reason x", 2, "must be a whole number from 1 up, not \"0\""},
        {"import suppliers " + ShellQuote(missing) + " --yes", 1,
         "Cannot open the file " + missing + ": No such file or directory"},
        {"import suppliers " + ShellQuote(Dir.Path()) + " --yes", 1, "it is a folder"},
        {"restore --from " + ShellQuote(backups), 1, "(not confirmed: add --yes to go ahead)"},
    };
    for (const Case& c : cases) {
        TRun r = Cli(Data(), c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << c.Args << ": " << r.Err;
    }
}

TEST_F(CliTest, AnUnusableDataFolderOrLockFileIsNamedWithTheReason) {
    // A data folder inside a plain file can never be made.
    std::ofstream(Dir.File("plain")) << "not a folder";
    const std::string inside = Dir.File("plain") + "/data";
    // Read-only commands fail the same way as those that write.
    for (const char* args : {"companies", "show", "new-company Acme", "backup --all", "backups"}) {
        TRun r = Cli(inside, args);
        EXPECT_EQ(r.Status, 1) << args;
        EXPECT_NE(r.Err.find(inside), std::string::npos) << args << ": " << r.Err;
        EXPECT_NE(r.Err.find("Not a directory"), std::string::npos) << args << ": " << r.Err;
    }

    // A copy of the program in a folder of its own, so that its lock file is a scratch one
    // wherever it is kept; a folder in its place cannot be locked.
    const std::string bin = Dir.File("bin");
    // The lock file is placed next to the program or in the data folder. A folder sits in both
    // places, so opening either one fails with "Is a directory".
    fs::create_directories(bin + "/ravelin.lck");
    fs::create_directories(Data() + "/ravelin.lck");
    // The copy runs from bin, so the only ravelin.lck beside it is the scratch folder above.
    fs::copy_file(std::string(RAVELIN_BIN_DIR) + "/ravelin-cli", bin + "/ravelin-cli");
    TRun r = CliAt(bin + "/ravelin-cli", Data(), "companies");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("/ravelin.lck"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Is a directory"), std::string::npos) << r.Err;
}

TEST_F(CliTest, AnotherUserWithoutHomeOrWriteAccessIsToldWhy) {
    // Changing to another user needs root, and the test is skipped without root, setpriv or the
    // nobody account.
    if (::geteuid() != 0 ||
        std::system("command -v setpriv >/dev/null && id nobody >/dev/null") != 0)
        GTEST_SKIP() << "needs root, setpriv and the user nobody";
    const std::string asNobody =
        "setpriv --reuid=nobody --regid=nogroup --clear-groups env -u HOME "
        "-u XDG_DATA_HOME -u RAVELIN_DATAPATH ";
    // Neither the program's folder nor this data folder is the other user's to write in.
    fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string shared = Dir.File("shared");
    // shared is made by root after the permission change, so nobody cannot write in it.
    fs::create_directories(shared);
    const std::string program = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli";
    // A folder that cannot be made is named with the reason.
    TRun r = CliAt(program, std::string(), "companies", asNobody);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("cannot be created: Permission denied"), std::string::npos) << r.Err;
    // One that is there but not the user's to write in is read without a lock.
    r = CliAt(program, shared, "companies", asNobody);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find("ravelin-cli: the data folder " + shared +
                         "/ is read-only (Permission denied); reading without a lock"),
              std::string::npos)
        << r.Err;
}

TEST_F(CliTest, ACompanyIsKeptWhenOnlyTheSettingsCannotBeWritten) {
    // A folder where the settings file belongs: every write of the settings fails.
    fs::create_directories(Data() + "/ravelin.INI");
    for (const char* args : {"new-company Acme", "demo --suppliers 2 --invoices 5 --name Demo"}) {
        TRun made = Cli(Data(), args);
        EXPECT_EQ(made.Status, 0) << args << ": " << made.Err;
        // The settings failure is reported on standard error, but the status stays 0.
        EXPECT_NE(made.Err.find("Unable to write to " + Data() + "/ravelin.INI"), std::string::npos)
            << made.Err;
        const std::string guid = TrimLineEnd(made.Out);
        ASSERT_TRUE(std::regex_match(guid, std::regex("\\{[0-9A-F-]{36}\\}"))) << made.Out;
        // Complete: listed, and its file loads with the default payment methods.
        EXPECT_NE(Cli(Data(), "companies").Out.find(guid), std::string::npos);
        TRun show = Cli(Data(), "show --company " + guid);
        EXPECT_EQ(show.Status, 0) << show.Err;
        EXPECT_EQ(CountOf(show.Out, "\"Payment_Method\""), 6);
    }
}

TEST_F(CliTest, ACompanyThatCannotBeWrittenLeavesNothingBehind) {
    // Files may grow to 512 bytes, less than any company data file: a full disk.
    TRun full = CliAt(std::string(RAVELIN_BIN_DIR) + "/ravelin-cli", Data(), "new-company Acme",
                      "ulimit -f 1; trap '' XFSZ; ");
    EXPECT_EQ(full.Status, 1);
    EXPECT_NE(full.Err.find("The company was not created: "), std::string::npos) << full.Err;
    // The half-made company folder is removed, and the list afterwards is empty.
    EXPECT_FALSE(fs::exists(Data() + "/Company0001"));
    EXPECT_EQ(Cli(Data(), "companies").Out, "");
}

TEST_F(CliTest, FileNamesInMessagesAreShownAsTheyAre) {
    // A non-ASCII folder name, to check that names pass through messages byte for byte.
    const std::string data = Dir.File("Donn\u00e9es");
    ASSERT_EQ(Cli(data, "new-company Acme").Status, 0);
    const std::string missing = data + "/Fournisseurs \u00e9t\u00e9.csv";
    TRun check = Cli(data, "check " + ShellQuote(missing));
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Err.find(missing), std::string::npos) << check.Err;
    TRun backups = Cli(data, "backups");
    EXPECT_NE(backups.Out.find("Backups in " + data + "/Backups/"), std::string::npos)
        << backups.Out;

    // A data file too short to hold a header is named when the list is built.
    const std::string dataFile = data + "/Company0001/RAVELIN.DB";
    // Cut to 100 bytes, the file is too short to hold a header.
    fs::resize_file(dataFile, 100);
    TRun list = Cli(data, "companies");
    EXPECT_NE(list.Err.find("Data cannot be loaded from disk.\n\n" + dataFile), std::string::npos)
        << list.Err;
    for (const TRun* r : {&check, &backups, &list})
        EXPECT_EQ((r->Out + r->Err).find("\u00c3"), std::string::npos) << r->Out << r->Err;
}

TEST_F(CliTest, CompanyNamesArePrintableAndPickedUnambiguously) {
    // One character more than the 60 the company record keeps.
    const std::string tooLong(61, 'N');
    struct Case {
        const char* Name;
        const char* Message;
    } refused[] = {
        // Refused, not cut to the 60 characters the company record keeps.
        {tooLong.c_str(), "The company name takes at most 60 characters"},
        {"Acme\nLtd", "line breaks or other control characters"},
        {"Acme\r\nLtd", "line breaks or other control characters"},
        {"Tab\tCompany", "line breaks or other control characters"},
        {"Bell\x07", "line breaks or other control characters"},
        {"   ", "You must enter a company name"},
        {"", "You must enter a company name"},
    };
    for (const Case& c : refused) {
        for (const char* command : {"new-company ", "demo --invoices 5 --name "}) {
            TRun r = Cli(Data(), command + ShellQuote(c.Name));
            // Both commands refuse every such name with the usage status 2, before any company is
            // made.
            EXPECT_EQ(r.Status, 2) << command << ShellQuote(c.Name);
            EXPECT_NE(r.Err.find(c.Message), std::string::npos)
                << ShellQuote(c.Name) << ": " << r.Err;
        }
    }
    // No refused name led to a company folder.
    EXPECT_FALSE(fs::exists(Data() + "/Company0001"));

    // Two companies of one name: a command that names it stops and lists both.
    const std::string first = TrimLineEnd(Cli(Data(), "new-company Twin").Out);
    // Two companies share the name Twin, each with its own GUID.
    const std::string second = TrimLineEnd(Cli(Data(), "demo --invoices 20 --name Twin").Out);
    ASSERT_NE(first, second);
    for (const char* args : {"show --company Twin", "void-payment 1 --reason x --company Twin",
                             "backup --company Twin"}) {
        TRun r = Cli(Data(), args);
        // A name that matches more than one company is a usage error. The message lists each match
        // as GUID, two spaces and folder.
        EXPECT_EQ(r.Status, 2) << args;
        EXPECT_NE(r.Err.find(first + "  Company0001"), std::string::npos) << args << ": " << r.Err;
        EXPECT_NE(r.Err.find(second + "  Company0002"), std::string::npos) << args << ": " << r.Err;
    }
    // Each one is still reached by its identifier.
    EXPECT_EQ(Cli(Data(), "void-payment 1 --reason x --company " + second).Status, 0);
}
