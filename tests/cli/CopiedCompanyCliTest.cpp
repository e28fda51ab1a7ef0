/*
 * Runs the real command-line program against a data folder that holds two companies with one GUID,
 * and checks how commands choose, report, refuse and lock them. SetUp makes a demo company, copies
 * its folder by hand and renames the copy, so each test starts with Company0001 "Acme" and
 * Company0002 "Copy Co". The helpers run the program and turn `show` output into supplier codes.
 * Tests compare the data files' raw bytes before and after a command to show which company it
 * touched.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DataFileIO.h"
#include "common/lib/DirMgr.h"
#include "common/lib/LockUtils.h"
#include "support/CliRun.h"
#include "support/CopiedCompany.h"
#include "support/TempDir.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

using TRun = TCliRun;

// Plain substring test on a command's captured output.
bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// True when the list of supplier codes contains the code exactly.
bool Holds(const std::vector<std::string>& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

// A company folder copied by hand and the copy renamed: two companies with one GUID.
class CopiedCompanyCliTest : public ::testing::Test {
protected:
    // Copying the folder on disk keeps the data file's GUID, so both folders carry the GUID the
    // demo printed. The rename changes only the copy's name, which lets commands pick either
    // company by name.
    void SetUp() override {
        TRun demo = RunCli(Data(), "demo --suppliers 2 --invoices 10 --name Acme");
        ASSERT_EQ(demo.Status, 0) << demo.Err;
        // The demo command's output, trimmed of its line end, is the company's GUID. Tests use it
        // to match listings and to pick the company by GUID.
        Guid = TrimLineEnd(demo.Out);
        CopyCompanyFolder(Data() + "/Company0001", Data() + "/Company0002");
        RenameCompanyFile(FileIn("Company0002"), "Copy Co");
    }

    std::string Data() const { return Dir.File("data"); }
    std::string FileIn(const std::string& folder) const {
        return Data() + "/" + folder + "/RAVELIN.DB";
    }
    // The company may be named by folder, by company name or by GUID, just as `--company` takes
    // it. EXPECT is used rather than ASSERT so that the helper can still return the codes.
    std::vector<std::string> Codes(const std::string& company) {
        TRun show = RunCli(Data(), "show --company " + ShellQuote(company));
        EXPECT_EQ(show.Status, 0) << show.Err;
        return SupplierCodes(show.Out);
    }

    TTempDir Dir;
    std::string Guid;
};

TEST_F(CopiedCompanyCliTest, CommandsWorkOnTheCompanyPicked) {
    // The original's codes and bytes are taken first so the test can show that a change made to
    // the copy never reaches them.
    const std::vector<std::string> before = Codes("Company0001");
    const std::string original = ReadFileBytes(FileIn("Company0001"));

    TRun added = RunCli(Data(), "add-supplier --company 'Copy Co' --code COPY --name 'Copy Ltd'");
    ASSERT_EQ(added.Status, 0) << added.Err;
    // Opening it told about the other folder and what to do.
    EXPECT_TRUE(Has(added.Err, "Company0001 (Acme) and Company0002 (Copy Co)")) << added.Err;
    EXPECT_TRUE(Has(added.Err, "new-identity")) << added.Err;
    EXPECT_EQ(ReadFileBytes(FileIn("Company0001")), original);
    const std::vector<std::string> copy = Codes("Copy Co");
    EXPECT_EQ(copy.size(), before.size() + 1);
    EXPECT_TRUE(Holds(copy, "COPY"));
    // The folder name and the company name pick the same company, with the same codes.
    EXPECT_EQ(Codes("Company0002"), copy);
    EXPECT_EQ(Codes("Acme"), before);

    const std::string backups = Dir.File("backups");
    // The zip is named after the folder, not the GUID, so its name alone shows which copy was
    // backed up.
    TRun backup = RunCli(Data(), "backup --company 'Copy Co' --to " + ShellQuote(backups));
    EXPECT_EQ(backup.Status, 0) << backup.Err;
    EXPECT_TRUE(fs::exists(backups + "/Company0002.zip"));
    EXPECT_FALSE(fs::exists(backups + "/Company0001.zip"));
}

TEST_F(CopiedCompanyCliTest, TheSharedGUIDIsReportedAndRefusedAsAChoice) {
    TRun list = RunCli(Data(), "companies");
    EXPECT_EQ(list.Status, 0);
    EXPECT_TRUE(Has(list.Out, Guid + "  Company0001  Acme  last backup: never  same identifier "
                                     "as Company0002\n"))
        << list.Out;
    EXPECT_TRUE(Has(list.Out, Guid + "  Company0002  Copy Co  last backup: never  same "
                                     "identifier as Company0001\n"))
        << list.Out;
    EXPECT_TRUE(Has(list.Err, "Company0001 (Acme) and Company0002 (Copy Co)")) << list.Err;
    TRun json = RunCli(Data(), "companies --json");
    // The JSON listing names the other folder under "sameGUIDAs", here for Company0001.
    EXPECT_TRUE(Has(json.Out, "\"sameGUIDAs\": [\n      \"Company0002\"\n    ]")) << json.Out;

    const std::string original = ReadFileBytes(FileIn("Company0001"));
    const std::string copy = ReadFileBytes(FileIn("Company0002"));
    // By the GUID, or by default (the settings name the last company by its GUID).
    for (const std::string& args :
         {"show --company " + Guid, "add-supplier --code X --name X --company " + Guid,
          "void-payment 1 --reason x --company " + Guid, "backup --company " + Guid,
          std::string("add-supplier --code X --name X"), std::string("show")}) {
        // Each of these picks by GUID, or by default through the GUID stored in the settings. Both
        // ways match two folders, so each must end with status 2, no output and the two candidates
        // listed on stderr.
        TRun r = RunCli(Data(), args);
        EXPECT_EQ(r.Status, 2) << args;
        EXPECT_TRUE(Has(r.Err, "2 companies have the identifier " + Guid)) << args << r.Err;
        EXPECT_TRUE(Has(r.Err, Guid + "  Company0001  Acme")) << args << r.Err;
        EXPECT_TRUE(Has(r.Err, Guid + "  Company0002  Copy Co")) << args << r.Err;
        EXPECT_TRUE(r.Out.empty()) << args << r.Out;
    }
    EXPECT_EQ(ReadFileBytes(FileIn("Company0001")), original);
    EXPECT_EQ(ReadFileBytes(FileIn("Company0002")), copy);
    // The refused backup wrote no zip to the default backups folder either.
    EXPECT_FALSE(fs::exists(Data() + "/Backups/Company0001.zip"));

    // A new identity for the copy ends it; the original keeps the GUID.
    TRun renewed = RunCli(Data(), "new-identity --company Company0002");
    ASSERT_EQ(renewed.Status, 0) << renewed.Err;
    const std::string own = TrimLineEnd(renewed.Out);
    // A fresh identity is 36 uppercase hex digits and hyphens inside braces.
    EXPECT_TRUE(std::regex_match(own, std::regex("\\{[0-9A-F-]{36}\\}"))) << own;
    EXPECT_NE(own, Guid);
    TRun after = RunCli(Data(), "companies");
    EXPECT_TRUE(Has(after.Out, Guid + "  Company0001  Acme  last backup: never\n")) << after.Out;
    EXPECT_TRUE(Has(after.Out, own + "  Company0002  Copy Co  last backup: never\n")) << after.Out;
    // Once the GUIDs differ, listing companies gives no warning at all.
    EXPECT_EQ(after.Err, "");
    EXPECT_EQ(RunCli(Data(), "show --company " + Guid).Status, 0);
    // A second new-identity fails with status 1, because the copy no longer shares its GUID with
    // any other folder.
    TRun again = RunCli(Data(), "new-identity --company Company0002");
    EXPECT_EQ(again.Status, 1);
    EXPECT_TRUE(Has(again.Err, "no other folder carries")) << again.Err;
}

// Each copy has a lock of its own: the copy open elsewhere keeps changes out of it and only it.
TEST_F(CopiedCompanyCliTest, TheCopiesLockApart) {
    // This process opens the data folder as the window would and locks only the copy's company
    // file, through the same lock file the command line uses.
    TDirManagerEnvironment env;
    env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
    env.DatapathValue = Data() + "/";
    std::optional<TCompanySession> Session;
    Session.emplace(std::make_unique<TDirManager>(env));
    Session->OpenLockFile();
    Session->Companies().RebuildList();
    // The folder path needs its trailing slash to match the entry in the company list.
    TCompanyListItem* copy = Session->Companies().FindByFolder(Data() + "/Company0002/");
    ASSERT_NE(copy, nullptr);
    // Each list item has its own lock reference. Locking the copy must leave Acme free, which is
    // what the listing and the two add-supplier runs below check.
    const int reference = copy->LockReference();
    ASSERT_TRUE(Session->Locks().TryToLock(ltCompanyFile, reference));

    TRun list = RunCli(Data(), "companies");
    EXPECT_TRUE(Has(list.Out, "Company0002  Copy Co  last backup: never  in use")) << list.Out;
    EXPECT_FALSE(Has(list.Out, "Company0001  Acme  last backup: never  in use")) << list.Out;
    // `--wait 1` caps the wait for a lock at one second, so the blocked run fails quickly instead
    // of hanging.
    TRun original = RunCli(Data(), "--wait 1 add-supplier --company Acme --code A --name A");
    EXPECT_EQ(original.Status, 0) << original.Err;
    TRun blocked = RunCli(Data(), "--wait 1 add-supplier --company 'Copy Co' --code B --name B");
    EXPECT_EQ(blocked.Status, 1);
    EXPECT_TRUE(Has(blocked.Err, "Company File Lock (" + std::to_string(reference) +
                                     ") timed out after 1 seconds"))
        << blocked.Err;

    // The lock is released and the session ended, so the later commands can lock the copy
    // themselves.
    Session->Locks().ReleaseLock(ltCompanyFile, reference);
    Session.reset();
    EXPECT_EQ(RunCli(Data(), "add-supplier --company 'Copy Co' --code B --name B").Status, 0);
    EXPECT_TRUE(Holds(Codes("Copy Co"), "B"));
    EXPECT_FALSE(Holds(Codes("Copy Co"), "A"));
    EXPECT_TRUE(Holds(Codes("Acme"), "A"));
    EXPECT_FALSE(Holds(Codes("Acme"), "B"));
}
