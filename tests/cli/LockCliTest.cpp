#include "common/lib/CompanyHeader.h"
#include "common/lib/DataFileIO.h"
#include "support/CliRun.h"
#include "support/DataFolder.h"
#include "support/TempDir.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string Program = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli";

// Runs the command line against a data folder, after a prefix that may change how it runs.
TCliRun CliWith(const std::string& prefix, const std::string& dataDir, const std::string& args) {
    return RunCommand(prefix + ShellQuote(Program) + " --data-dir " + ShellQuote(dataDir) +
                      " --session-date 2010-03-31 " + args);
}

// The window's side of it: this process opens a company under its lock, through the data
// folder and lock file the command line uses.
class TWindowStandIn {
public:
    explicit TWindowStandIn(const std::string& dataDir) {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = dataDir + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        Session->SetDialogs(&Dialogs);
        Session->Companies().RebuildList();
    }
    ~TWindowStandIn() { Session.reset(); }
    TWindowStandIn(const TWindowStandIn&) = delete;
    TWindowStandIn& operator=(const TWindowStandIn&) = delete;

    TCreditorsSystem& Sys() { return Session->Company(); }
    TCompanyListItem& Item() { return *Session->Companies().FindByGUID(Sys().CompanyGUID()); }

    TRecordingDialogs Dialogs;
    std::optional<TCompanySession> Session;
};

// Every file under a folder with its permissions and contents.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto perms = static_cast<unsigned>(entry.status().permissions());
        files[entry.path().string()] =
            std::to_string(perms) + ":" + ReadFileBytes(entry.path().string());
    }
    return files;
}

double BackupDateOnDisk(const std::string& dataFile) {
    TCompanyHeaderBlock block{};
    EXPECT_TRUE(ReadCompanyHeader(dataFile, block));
    return DecodeCompanyHeader(block).BackupDate;
}

class LockCliTest : public ::testing::Test {
protected:
    std::string Data() const { return Dir.File("data"); }
    TTempDir Dir;
};

} // namespace

// The window holds the company; somebody removes the lock file; the command line then makes
// a new one and changes the company. The window's save at close used to write its older copy
// over both changes.
TEST_F(LockCliTest, ARemovedLockFileLetsNoSavedChangeBeUndone) {
    ASSERT_EQ(CliWith("", Data(), "demo --suppliers 3 --invoices 10").Status, 0);
    TWindowStandIn window(Data());
    ASSERT_TRUE(window.Session->OpenCompany(std::string()));
    const std::string dataFile = window.Item().DataFilePath();
    fs::remove(Data() + "/ravelin.lck");

    // Nothing at the lock file's path shows the window's lock now, so these go ahead.
    TCliRun added = CliWith("", Data(), "add-supplier --code NEWCO --name 'New Co'");
    EXPECT_EQ(added.Status, 0) << added.Err;
    TCliRun voided = CliWith("", Data(), "void-payment 1 --reason 'paid twice'");
    EXPECT_EQ(voided.Status, 0) << voided.Err;
    const std::string saved = ReadFileBytes(dataFile);

    try {
        window.Sys().SaveCompany();
        ADD_FAILURE() << "the window's save must not write its older copy";
    } catch (const TCreditorsSystem::ESaveRefused& e) {
        EXPECT_EQ(e.Message(), "The company \"Demo Company\" was not saved: another copy of the "
                               "program saved it after it was opened here.");
    }
    EXPECT_EQ(ReadFileBytes(dataFile), saved);
    EXPECT_NE(CliWith("", Data(), "suppliers").Out.find("NEWCO"), std::string::npos);
    EXPECT_NE(CliWith("", Data(), "payments --filter voided").Out.find("PAY1"), std::string::npos);

    // Checking before the save took the window's lock again, on the new file: the command line
    // waits for the company again, as it did before the file was removed.
    TCliRun late = CliWith("", Data(), "--wait 1 add-supplier --code LATE --name Late");
    EXPECT_EQ(late.Status, 1);
    EXPECT_NE(late.Err.find("timed out after 1 seconds"), std::string::npos) << late.Err;
}

// A backup rewrites the data file's header with its moment while the window has the company
// open; the window's save at close used to put back the moment it had read.
TEST_F(LockCliTest, ABackupMadeWhileTheCompanyIsOpenKeepsItsMoment) {
    ASSERT_EQ(CliWith("", Data(), "demo --suppliers 3 --invoices 10").Status, 0);
    TWindowStandIn window(Data());
    ASSERT_TRUE(window.Session->OpenCompany(std::string()));
    const std::string dataFile = window.Item().DataFilePath();
    ASSERT_EQ(window.Item().BackupDate, 0.0);

    fs::create_directories(Dir.File("backups"));
    TCliRun backup = CliWith("", Data(), "backup --to " + ShellQuote(Dir.File("backups")));
    ASSERT_EQ(backup.Status, 0) << backup.Err;
    const double taken = BackupDateOnDisk(dataFile);
    ASSERT_GT(taken, 0.0);

    window.Sys().ChangeNote(window.Sys().Suppliers.At(0), "entered in the window");
    EXPECT_NO_THROW(window.Sys().SaveCompany());
    EXPECT_EQ(BackupDateOnDisk(dataFile), taken);
    EXPECT_EQ(window.Item().BackupDate, taken);
    const TCliRun companies = CliWith("", Data(), "companies");
    EXPECT_EQ(companies.Out.find("last backup: never"), std::string::npos) << companies.Out;
    EXPECT_NE(CliWith("", Data(), "show").Out.find("entered in the window"), std::string::npos);
}

// On a data folder that cannot be written, commands that read work without a lock file and
// commands that change are refused before anything is touched. Root is not stopped by
// permissions, so as root the folder is mounted read-only for the command line, in a mount
// namespace of its own.
TEST_F(LockCliTest, AReadOnlyDataFolderIsReadWithoutALockAndNeverChanged) {
    ASSERT_EQ(CliWith("", Data(), "demo --suppliers 3 --invoices 10").Status, 0);
    const std::string writable = CliWith("", Data(), "suppliers").Out;
    std::ofstream(Dir.File("suppliers.csv")) << "Code,Name\nIMP1,Imported\n";

    std::string prefix, reason;
    const bool root = ::geteuid() == 0;
    if (root) {
        prefix = "unshare --mount sh -c 'mount --bind \"$1\" \"$1\" && "
                 "mount -o remount,bind,ro \"$1\" \"$1\" && shift && exec \"$@\"' sh " +
                 ShellQuote(Data()) + " ";
        reason = "Read-only file system";
        TCliRun probe = RunCommand(prefix + "touch " + ShellQuote(Data() + "/probe"));
        if (probe.Err.find(reason) == std::string::npos || fs::exists(Data() + "/probe"))
            GTEST_SKIP() << "as root, a read-only data folder needs unshare and mount, which this "
                            "system does not allow: "
                         << probe.Err;
    } else {
        reason = "Permission denied";
    }
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;

    const std::string notice = "ravelin-cli: the data folder " + Data() + "/ is read-only (" +
                               reason + "); reading without a lock\n";
    const std::string refusal =
        "Nothing was changed: the data folder " + Data() + "/ is read-only (" + reason + ")\n";
    const std::string reading[] = {"companies",
                                   "show",
                                   "suppliers",
                                   "invoices",
                                   "payments --filter all",
                                   "report supplier-list --format csv --output " +
                                       ShellQuote(Dir.File("list.csv"))};
    const std::string changing[] = {
        "add-supplier --code X --name Y",
        "void-payment 1 --reason x",
        "new-company Other",
        "backup --all --to " + ShellQuote(Dir.File("backups")),
        "import suppliers " + ShellQuote(Dir.File("suppliers.csv")) + " --yes",
    };
    for (bool withLockFile : {true, false}) {
        SCOPED_TRACE(withLockFile ? "with its lock file" : "without a lock file");
        if (!withLockFile) fs::remove(Data() + "/ravelin.lck");
        if (!root) fs::permissions(Data(), readOnly);
        const auto before = Snapshot(Data());
        // A lock file that everybody may write stays usable in a folder that is not.
        const bool locking = withLockFile && !root;
        for (const std::string& args : reading) {
            TCliRun r = CliWith(prefix, Data(), args);
            EXPECT_EQ(r.Status, 0) << args << ": " << r.Err;
            if (locking)
                EXPECT_EQ(r.Err.find("reading without a lock"), std::string::npos) << r.Err;
            else
                EXPECT_EQ(r.Err.rfind(notice, 0), 0u) << args << ": " << r.Err;
        }
        EXPECT_EQ(CliWith(prefix, Data(), "suppliers").Out, writable);
        for (const std::string& args : changing) {
            TCliRun r = CliWith(prefix, Data(), args);
            EXPECT_EQ(r.Status, 1) << args;
            EXPECT_EQ(r.Err, refusal) << args;
        }
        EXPECT_EQ(Snapshot(Data()), before);
        EXPECT_EQ(fs::exists(Data() + "/ravelin.lck"), withLockFile);
        if (!root) fs::permissions(Data(), fs::perms::owner_all);
    }
}

// Another user's data folder with a lock file everybody may lock: reading goes on under the
// locks as usual, changes are refused.
TEST_F(LockCliTest, AnotherUsersDataFolderIsReadUnderItsLocksAndNeverChanged) {
    if (::geteuid() != 0 ||
        std::system("command -v setpriv >/dev/null && id nobody >/dev/null") != 0)
        GTEST_SKIP() << "needs root, setpriv and the user nobody";
    ASSERT_EQ(CliWith("", Data(), "demo --suppliers 3 --invoices 10").Status, 0);
    fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    const auto before = Snapshot(Data());

    TCliRun read = CliWith(asNobody, Data(), "suppliers");
    EXPECT_EQ(read.Status, 0) << read.Err;
    EXPECT_EQ(read.Err, "");
    EXPECT_NE(read.Out.find("Supplier Code"), std::string::npos);
    TCliRun change = CliWith(asNobody, Data(), "add-supplier --code X --name Y");
    EXPECT_EQ(change.Status, 1);
    EXPECT_EQ(change.Err, "Nothing was changed: the data folder " + Data() +
                              "/ is read-only (Permission denied)\n");
    EXPECT_EQ(Snapshot(Data()), before);
}
