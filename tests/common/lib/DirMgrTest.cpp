/*
 * Checks how TDirManager turns a TDirManagerEnvironment (program path, data-path value, user and
 * computer names) into program, data, company, lock and temp paths, and checks the free file
 * helpers declared beside it. Each test builds a fresh temporary root with a bin folder in SetUp
 * and removes the whole tree in TearDown. Env supplies a fixed user and computer so name results
 * can be compared exactly. Several checks depend on folders existing on disk, because the manager
 * creates its data, backup, report and company folders as it hands them out.
 */
#include "common/lib/DirMgr.h"
#include "common/lib/ProgramFiles.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DirMgrTest : public ::testing::Test {
protected:
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array and
    // not a string literal.
    void SetUp() override {
        char pattern[] = "/tmp/ravelin-dirmgr-XXXXXX";
        FRoot = mkdtemp(pattern);
        fs::create_directories(FRoot + "/bin");
    }
    void TearDown() override {
        fs::remove_all(FRoot);
    }

    // An empty datapath leaves the data folder to be derived from the program folder, as the
    // data-folder test shows.
    TDirManagerEnvironment Env(const std::string& exeName, const std::string& datapath = "") {
        TDirManagerEnvironment env;
        env.ProgramPath = FRoot + "/bin/" + exeName;
        env.DatapathValue = datapath;
        env.UserName = "alice";
        env.ComputerName = "PC1";
        return env;
    }

    std::string FRoot;
};

TEST_F(DirMgrTest, ProductKindAndNamesFollowTheProgramFileName) {
    struct Case {
        const char* exe;
        int kind;
        const char* iniName;
        const char* fullName;
        const char* productName;
        const char* dataFile;
    };
    // The product is picked from the program's file name without regard to case or a trailing
    // .exe. The INI name keeps the stem as written and appends .INI, so "RAVELIN.EXE" gives
    // "RAVELIN.INI". The data file name is always upper case, and an unknown name gets kind 0 with
    // empty product names.
    const Case cases[] = {
        {"ravelin", 2, "ravelin.INI", "Velmora Ravelin", "Ravelin", "RAVELIN.DB"},
        {"RAVELIN.EXE", 2, "RAVELIN.INI", "Velmora Ravelin", "Ravelin", "RAVELIN.DB"},
        {"ravelin.exe", 2, "ravelin.INI", "Velmora Ravelin", "Ravelin", "RAVELIN.DB"},
        {"Corvane", 1, "Corvane.INI", "Velmora Corvane", "Corvane", "CORVANE.DB"},
        {"other", 0, "other.INI", "", "", ""},
    };
    for (const auto& c : cases) {
        TDirManager dm(Env(c.exe, FRoot + "/data"));
        EXPECT_EQ(dm.ProductKind(), c.kind) << c.exe;
        EXPECT_EQ(dm.ProgramFileName(), c.exe);
        EXPECT_EQ(dm.ProgramDir(), FRoot + "/bin/");
        EXPECT_EQ(dm.GetAppIniFileName(), FRoot + "/data/" + c.iniName);
        EXPECT_EQ(dm.GetProductFullName(), c.fullName);
        EXPECT_EQ(dm.GetProductName(), c.productName);
        EXPECT_EQ(dm.GetDataFileName(), c.dataFile);
        // No company folder: the company-folder INI name is the bare file name.
        EXPECT_EQ(dm.GetCompanyIniFileName(), c.iniName);
        EXPECT_EQ(dm.UserName(), "alice");
        EXPECT_EQ(dm.ComputerName(), "PC1");
        EXPECT_EQ(dm.CompanyFolder(), "");
    }
}

TEST_F(DirMgrTest, DataFolderComesFromTheValueOrBesideTheProgram) {
    struct Case {
        std::string value;
        std::string expected;
    };
    // An empty value puts the data folder in "Data/" beside the program. Any other value is used
    // as given, with exactly one trailing slash: one is added if missing and none is doubled.
    const Case cases[] = {
        {"", FRoot + "/bin/Data/"},
        {FRoot + "/books", FRoot + "/books/"},
        {FRoot + "/slash/", FRoot + "/slash/"},
        {FRoot + "/deep/er/data", FRoot + "/deep/er/data/"},
    };
    for (const auto& c : cases) {
        TDirManager dm(Env("ravelin", c.value));
        EXPECT_EQ(dm.DataDir(), c.expected);
        // The folder is checked on disk, not just as a string, including the nested deep/er/data
        // case.
        EXPECT_TRUE(fs::is_directory(c.expected)) << "created at construction: " << c.expected;
    }
}

TEST_F(DirMgrTest, ReadOnlyFilesAreUnderShareWhenInstalledAndBesideTheProgramElse) {
    fs::create_directories(FRoot + "/usr/bin");
    fs::create_directories(FRoot + "/usr/share/ravelin");
    fs::create_directories(FRoot + "/opt/bin");
    fs::create_directories(FRoot + "/opt/share");
    // Here the share/ravelin path exists as a regular file, so only a real directory there counts
    // as an installed layout.
    std::ofstream(FRoot + "/opt/share/ravelin") << "a file, not the folder";
    struct Case {
        std::string program;
        std::string dataDir;
        bool installed;
    };
    // A program in a bin folder counts as installed only when the sibling share/ravelin is a
    // directory. The program's own name does not matter, as ravelin-cli shows. Otherwise the
    // read-only data folder is the program folder itself.
    const Case cases[] = {
        {FRoot + "/usr/bin/ravelin", FRoot + "/usr/share/ravelin/", true},
        {FRoot + "/usr/bin/ravelin-cli", FRoot + "/usr/share/ravelin/", true},
        {FRoot + "/bin/ravelin", FRoot + "/bin/", false}, // the build tree's build/bin
        {FRoot + "/opt/bin/ravelin", FRoot + "/opt/bin/", false},
    };
    for (const auto& c : cases) {
        TDirManagerEnvironment env = Env("ravelin", FRoot + "/data");
        env.ProgramPath = c.program;
        const TDirManager dirs(env);
        EXPECT_EQ(ProgramDataDir(dirs), c.dataDir) << c.program;
        EXPECT_EQ(RunsInstalled(dirs), c.installed) << c.program;
    }
    // This test program runs from the build tree, which must never look installed.
    const TDirManager running(CurrentDirManagerEnvironment());
    EXPECT_FALSE(RunsInstalled(running)) << ProgramDataDir(running);
    EXPECT_EQ(ProgramDataDir(running), running.ProgramDir());
}

TEST_F(DirMgrTest, EnsuredFoldersAreCreated) {
    TDirManager dm(Env("ravelin", FRoot + "/data"));
    EXPECT_EQ(dm.GetBackupDir(), FRoot + "/data/Backups/");
    EXPECT_EQ(dm.GetReportDir(), FRoot + "/data/Reports/");
    EXPECT_EQ(dm.GetCompanyDir("Company0001"), FRoot + "/data/Company0001/");
    EXPECT_EQ(dm.GetCompanyDir(""), "");
    // Each Get... call above has already created its folder, so the checks run after all of them.
    // GetCompanyDir("") returns an empty string and creates nothing.
    for (const char* sub : {"Backups", "Reports", "Company0001"})
        EXPECT_TRUE(fs::is_directory(FRoot + "/data/" + sub)) << sub;
}

TEST_F(DirMgrTest, CompanyFolderMovesTheCompanyIniFile) {
    TDirManager dm(Env("corvane", FRoot + "/data"));
    dm.SetCompanyFolder("Company0002");
    EXPECT_EQ(dm.CompanyFolder(), "Company0002");
    EXPECT_TRUE(fs::is_directory(FRoot + "/data/Company0002"));
    // Once a company folder is set, the company INI moves into it under the data folder, and the
    // folder is created by SetCompanyFolder.
    EXPECT_EQ(dm.GetCompanyIniFileName(), FRoot + "/data/Company0002/corvane.INI");
}

TEST_F(DirMgrTest, EveryFrontEndAndUserMeetsOnOneLockFileInTheDataFolder) {
    // The window, the command line and other users' copies, wherever they are installed and
    // whether or not they may write beside themselves, lock the same file.
    fs::create_directories(FRoot + "/ro");
    // Owner read and exec only: the program folder cannot be written, yet the lock file path must
    // not depend on that.
    fs::permissions(FRoot + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string program;
        std::string user;
    };
    // Program path, case of the file name, product name and user all vary, but every case expects
    // the same lower-case ravelin.lck in the shared data folder.
    const Case cases[] = {
        {FRoot + "/bin/ravelin", "alice"},   {FRoot + "/bin/RAVELIN.EXE", "alice"},
        {FRoot + "/ro/ravelin", "bob"},      {"/usr/bin/ravelin", "root"},
        {FRoot + "/other/Corvane", "carol"},
    };
    for (const auto& c : cases) {
        TDirManagerEnvironment env = Env("ravelin", FRoot + "/data");
        env.ProgramPath = c.program;
        env.UserName = c.user;
        TDirManager dm(env);
        EXPECT_EQ(dm.GetLockFileName(), FRoot + "/data/ravelin.lck") << c.program;
    }
    TDirManager beside(Env("ravelin"));
    // Without a data-path value the lock file follows the data folder into bin/Data/.
    EXPECT_EQ(beside.GetLockFileName(), FRoot + "/bin/Data/ravelin.lck");
}

TEST_F(DirMgrTest, TempFolderComesFromTmpdir) {
    // The manager is built before TMPDIR is changed, so the temp folder is read when GetTempDir is
    // called, not at construction.
    TDirManager dm(Env("ravelin", FRoot + "/data"));
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", (FRoot + "/tmp").c_str(), 1);
    try {
        dm.GetTempDir();
        ADD_FAILURE() << "a missing temp folder must raise";
    } catch (const Exception& e) {
        // A temp folder that does not exist raises rather than being created, unlike the data
        // folders.
        EXPECT_EQ(e.Message(), "The Windows TEMP directory " + FRoot + "/tmp/ does not exist");
    }
    fs::create_directories(FRoot + "/tmp");
    EXPECT_EQ(dm.GetTempDir(), FRoot + "/tmp/");
    ::setenv("TMPDIR", "", 1);
    // With TMPDIR set empty, GetWindowsTempDir gives "/tmp/".
    EXPECT_EQ(GetWindowsTempDir(), "/tmp/");
    // TMPDIR is restored or removed afterwards, because the environment is shared by every later
    // test in this process.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// A session's parts hold its manager by reference: pointed at another folder, they follow.
TEST_F(DirMgrTest, AManagerPointedElsewhereIsFollowedByWhoeverHoldsIt) {
    TDirManager dirs(Env("ravelin", FRoot + "/d1"));
    const TDirManager& held = dirs;
    EXPECT_EQ(held.DataDir(), FRoot + "/d1/");
    // Assigning a new manager replaces the old one's state in place, so a reference taken earlier
    // sees the new data folder.
    dirs = TDirManager(Env("ravelin", FRoot + "/d2"));
    EXPECT_EQ(held.DataDir(), FRoot + "/d2/");
    EXPECT_EQ(held.UserName(), "alice");
}

TEST_F(DirMgrTest, CurrentEnvironmentTreatsTestProgramsAsRavelin) {
    ::setenv("RAVELIN_DATAPATH", (FRoot + "/envdata").c_str(), 1);
    TDirManagerEnvironment env = CurrentDirManagerEnvironment();
    ::unsetenv("RAVELIN_DATAPATH");
    EXPECT_EQ(env.DatapathValue, FRoot + "/envdata");
    char buf[4096];
    // readlink does not add a terminating null, so one byte is kept free and the string is built
    // from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, static_cast<size_t>(n));
    // The program path keeps the test binary's folder but always uses the name "ravelin", so
    // product detection treats the test program as that product.
    EXPECT_EQ(env.ProgramPath, exe.substr(0, exe.rfind('/') + 1) + "ravelin");
    TDirManager dm(env);
    EXPECT_EQ(dm.ProductKind(), TDirManager::pkRavelin);
    EXPECT_EQ(dm.DataDir(), FRoot + "/envdata/");
}

TEST_F(DirMgrTest, EnsureDirectoryCreatesParentsOrRaises) {
    // Missing parents are created in one call, and calling again on an existing folder is not an
    // error.
    EnsureDirectory(FRoot + "/a/b/c/");
    EXPECT_TRUE(fs::is_directory(FRoot + "/a/b/c"));
    EnsureDirectory(FRoot + "/a/b/c/"); // exists: nothing to do
    std::ofstream(FRoot + "/file") << "x";
    try {
        EnsureDirectory(FRoot + "/file/sub/");
        FAIL() << "expected an exception";
    } catch (const Exception& e) {
        // 20 is the errno for a path step that is not a directory (ENOTDIR). The folder being
        // created sits below a regular file.
        EXPECT_EQ(e.Message(), "Error 20 creating the directory " + FRoot + "/file/sub/");
    }
}

TEST_F(DirMgrTest, DeleteDirectoryTreeRemovesEverythingBelow) {
    fs::create_directories(FRoot + "/c/x/y");
    std::ofstream(FRoot + "/c/x/y/f") << "data";
    std::ofstream(FRoot + "/keep") << "outside";
    // A symbolic link inside the tree points at a file outside it, to show that the link is
    // removed without its target being deleted.
    fs::create_symlink(FRoot + "/keep", FRoot + "/c/link");
    DeleteDirectoryTree(FRoot + "/c/");
    EXPECT_FALSE(fs::exists(FRoot + "/c"));
    EXPECT_TRUE(fs::exists(FRoot + "/keep")) << "a link's target is not followed";
    // A tree that is already gone is not an error.
    DeleteDirectoryTree(FRoot + "/c/"); // gone: nothing to do
    // The filesystem root is refused with an exception rather than deleted.
    EXPECT_THROW(DeleteDirectoryTree("/"), Exception);
}

TEST_F(DirMgrTest, DeleteAndRenameRaiseWithTheSystemText) {
    std::string a = FRoot + "/a.DB", b = FRoot + "/b.DB";
    try {
        DeleteFileOrRaise(a);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot delete " + a + ": No such file or directory");
    }
    try {
        RenameFileOrRaise(a, b);
        FAIL();
    } catch (const Exception& e) {
        // Delete messages join the system error text with ": ", while rename messages use ", ".
        EXPECT_EQ(e.Message(), "Cannot rename " + a + " to " + b + ", No such file or directory");
    }
    std::ofstream(a) << "old";
    std::ofstream(b) << "existing";
    try {
        // Unlike a plain POSIX rename, RenameFileOrRaise refuses to overwrite an existing target.
        // Deleting the target first lets the same rename succeed.
        RenameFileOrRaise(a, b);
        FAIL() << "an existing target is not replaced";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot rename " + a + " to " + b + ", File exists");
    }
    DeleteFileOrRaise(b);
    RenameFileOrRaise(a, b);
    EXPECT_FALSE(fs::exists(a));
    std::ifstream in(b);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

TEST(WindowsNames, UserAndComputerNamesRespectTheirBuffers) {
    std::string user = GetWindowsUserName();
    std::string computer = GetWindowsComputerName();
    // The size bounds stand for the fixed buffers the names must fit in. The computer name is also
    // cut before any domain part, so it contains no dot.
    EXPECT_LT(user.size(), 20u);
    EXPECT_LT(computer.size(), 16u);
    EXPECT_EQ(computer.find('.'), std::string::npos);
}

} // namespace
