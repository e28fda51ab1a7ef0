/*
 * Tests the update-check client: the XML configuration text, the choice of update host by country,
 * the update hosts read from the application's INI file, and the loading of the update library
 * through a shadow copy. They also cover the check-and-install action with its dialogs and the
 * detection of the owning dpkg package. The library tests compile FakeUpgradeLib.c once per suite
 * into a complete and an incomplete shared object, and copy one of them beside the program as
 * libvmupgcor.so. They steer it through FAKEUPG_* environment variables and read back the call log
 * it writes to the file named by FAKEUPG_LOG. Dialog calls are recorded as strings so that whole
 * sequences can be compared, and each library test ends by checking that nothing is left in the
 * program folder or the shadow parent.
 */
#include "tools/upgClientCommon.h"

#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"
#include "tools/upgConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so that a shadow copy can be compared byte for byte with
// the library it was copied from.
std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A missing file yields an empty vector, which is how the packaged test sees that the library
// never wrote a log.
std::vector<std::string> ReadLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with position 0 only matches at the start, so this counts the lines beginning with the
// prefix.
int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Turns each dialog call into one string, so the tests can compare the exact order, titles, texts
// and captions of the dialogs with one vector comparison.
class TRecordingDialogs : public IUpdateDialogs {
public:
    void ShowInformation(const std::string& title, const std::string& text) override {
        Events.push_back("info:" + title + "|" + text);
    }
    bool AskWithButtons(const std::string& title, const std::string& text,
                        const std::string& yesCaption, bool yesIsDefault,
                        const std::string& noCaption) override {
        Events.push_back("ask:" + title + "|" + text + "|" + yesCaption + "|" +
                         (yesIsDefault ? "yes" : "no") + "|" + noCaption);
        // Every question gets the same preset answer, which lets a case choose between consent and
        // refusal.
        return Answer;
    }
    bool Answer = true;
    std::vector<std::string> Events;
};

// --- Configuration text and hosts ------------------------------------------------------

TEST(BuildUpdateConfigTest, DefaultsGiveTheTwoElementsOnly) {
    // With a default configuration only UseWininet and Timeout are written, with the values 1 and
    // 3600.
    EXPECT_EQ(BuildUpdateConfig(),
              "<xml><config><UseWininet>1</UseWininet><Timeout>3600</Timeout></config></xml>");
}

TEST(BuildUpdateConfigTest, ProxyAndFirewallElementsFollowInTheirOrder) {
    TUpdateConfig config;
    config.UseWininet = false;
    config.Timeout = 60;
    config.UseProxy = true;
    config.ProxyServer = "proxy.local";
    config.ProxyUser = "me";
    config.ProxyPwd = "a<b&c";
    config.ProxyPort = 8080;
    config.ProxyAuthType = 2;
    config.UseFirewall = true;
    config.FwHost = "fw";
    config.FwPort = 21;
    config.FwType = 1;
    // Proxy elements appear only when UseProxy is set, and text is escaped, so the password a<b&c
    // becomes a&lt;b&amp;c.
    EXPECT_EQ(BuildUpdateConfig(config),
              "<xml><config><UseWininet>0</UseWininet><Timeout>60</Timeout>"
              "<ProxyServer>proxy.local</ProxyServer><ProxyUser>me</ProxyUser>"
              "<ProxyPwd>a&lt;b&amp;c</ProxyPwd><ProxyPort>8080</ProxyPort>"
              "<ProxyAuthType>2</ProxyAuthType>"
              "<FwHost>fw</FwHost><FwPort>21</FwPort><FwType>1</FwType></config></xml>");
    // Clearing UseProxy drops every proxy element even though their values are still set; FwUser
    // and FwPwd follow FwHost, FwPort and FwType once FwLogin is set.
    config.UseProxy = false;
    config.FwLogin = true;
    config.FwUser = "u";
    config.FwPwd = "p";
    EXPECT_EQ(BuildUpdateConfig(config),
              "<xml><config><UseWininet>0</UseWininet><Timeout>60</Timeout>"
              "<FwHost>fw</FwHost><FwPort>21</FwPort><FwType>1</FwType>"
              "<FwUser>u</FwUser><FwPwd>p</FwPwd></config></xml>");
}

TEST(ChooseUpdateHostTest, CountryPicksHostAndCode) {
    TUpdateSettings settings;
    settings.NZ_Update_Host = "nz.example";
    settings.AU_Update_Host = "au.example";
    settings.UK_Update_Host = "uk.example";
    struct Case {
        int Country;
        const char* Host;
        int Code;
    };
    for (const Case& c :
         {Case{0, "nz.example", 0}, Case{1, "au.example", 1}, Case{2, "uk.example", 2},
          Case{3, "nz.example", 0}, Case{-1, "nz.example", 0}}) {
        // The sentinels show that both outputs are overwritten for every country, not just the
        // known ones.
        std::string host = "unchanged";
        int code = -5;
        // Countries 0, 1 and 2 pick the NZ, AU and UK hosts with the same code, while 3 and -1
        // fall back to NZ with code 0.
        ChooseUpdateHost(settings, c.Country, host, code);
        EXPECT_EQ(host, c.Host) << c.Country;
        EXPECT_EQ(code, c.Code) << c.Country;
    }
}

class UpdateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = FTemp.Path() + "/bin/ravelin";
        env.DatapathValue = FTemp.Path() + "/data";
        fs::create_directories(FTemp.Path() + "/bin");
        // The program path sits under a bin folder that must exist, and the data path is left for
        // the manager to use.
        Dirs = std::make_unique<TDirManager>(env);
    }
    TTempDir FTemp;
    std::unique_ptr<TDirManager> Dirs;
};

TEST_F(UpdateSettingsTest, HostsAreEmptyUnlessTheInstallationSuppliesThem) {
    TUpdateSettings none = LoadUpdateSettings(*Dirs);
    EXPECT_EQ(none.NZ_Update_Host, "");
    EXPECT_EQ(none.AU_Update_Host, "");
    EXPECT_EQ(none.UK_Update_Host, "");

    TIniFile ini(Dirs->GetAppIniFileName());
    ini.WriteString("Update Settings", "AU_Update_Host", "updates.example.com.au");
    // Saving the application settings rewrites only their own section.
    std::unique_ptr<TIniFileSettings> settings = LoadIniFileSettings(*Dirs);
    settings->Country = 1;
    SaveIniFileSettings(*settings, *Dirs);
    TUpdateSettings loaded = LoadUpdateSettings(*Dirs);
    EXPECT_EQ(loaded.AU_Update_Host, "updates.example.com.au");
    EXPECT_EQ(loaded.NZ_Update_Host, "");
}

// --- The library -----------------------------------------------------------------------

// Builds the stand-in library once; tests are skipped where no C compiler is available.
class UpdateLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FBuildDir = std::make_unique<TTempDir>();
        const std::string source =
            std::string(RAVELIN_TEST_SOURCE_DIR) + "/tools/upglib/FakeUpgradeLib.c";
        const std::string base = "cc -shared -fPIC -o ";
        FComplete = FBuildDir->File("complete.so");
        FIncomplete = FBuildDir->File("incomplete.so");
        // The && stops after a failed first build, so FBuilt is true only when both the complete
        // and the incomplete library were compiled; compiler errors are discarded.
        FBuilt =
            std::system((base + FComplete + " " + source + " -ldl 2>/dev/null").c_str()) == 0 &&
            std::system(
                (base + FIncomplete + " -DFAKEUPG_INCOMPLETE " + source + " -ldl 2>/dev/null")
                    .c_str()) == 0;
    }
    static void TearDownTestSuite() { FBuildDir.reset(); }

    void SetUp() override {
        // Skipping here returns before FOldCwd is set, which is why TearDown checks it only when
        // it is not empty.
        if (!FBuilt) GTEST_SKIP() << "no C compiler to build the stand-in update library";
        FProgramDir = FTemp.Path() + "/program/";
        fs::create_directories(FProgramDir);
        FShadowParent = FTemp.Path() + "/runtime/";
        fs::create_directories(FShadowParent);
        // The environment belongs to the whole process, so every variable the library reads is
        // reset for each test.
        FLog = FTemp.File("calls.log");
        ::setenv("FAKEUPG_LOG", FLog.c_str(), 1);
        ::unsetenv("FAKEUPG_CHECK_RESULTS");
        ::unsetenv("FAKEUPG_CHECK_VALUE");
        ::unsetenv("FAKEUPG_INSTALL_RESULT");
        // Kept so TearDown can check that loading the library leaves the working folder as it was.
        FOldCwd = fs::current_path();
    }
    void TearDown() override {
        ::unsetenv("FAKEUPG_LOG");
        ::unsetenv("FAKEUPG_CHECK_RESULTS");
        ::unsetenv("FAKEUPG_CHECK_VALUE");
        ::unsetenv("FAKEUPG_INSTALL_RESULT");
        if (!FOldCwd.empty()) {
            EXPECT_EQ(fs::current_path(), FOldCwd) << "the working folder is restored";
        }
    }

    void Install(const std::string& built) {
        // The library is installed under the name the upgrader looks for, replacing any earlier
        // copy.
        fs::copy_file(built, Library(), fs::copy_options::overwrite_existing);
    }
    std::string Library() const { return FProgramDir + "libvmupgcor.so"; }
    std::vector<std::string> Log() const { return ReadLines(FLog); }
    // What a folder holds, by name, everything below it included.
    static std::vector<std::string> Tree(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(e.path(), dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Nothing is ever written beside the program, and no shadow copy outlives its driver.
    void ExpectNothingLeftBehind(const std::string& context) const {
        std::vector<std::string> program = Tree(FProgramDir);
        // The program folder may be empty or hold only the installed library.
        EXPECT_TRUE(program.empty() || program == std::vector<std::string>{"libvmupgcor.so"})
            << context;
        EXPECT_TRUE(Tree(FShadowParent).empty()) << context;
    }

    static TUpdateCheckArgs Args() {
        TUpdateCheckArgs args;
        args.ProductName = "Ravelin";
        // The main window 77 reappears in the library's Init and Check log lines.
        args.MainWindow = 77;
        args.Major = 1;
        args.Minor = 2;
        args.Release = 3;
        args.Build = 65535;
        args.WebHost = "updates.example.nz";
        args.Country = 0;
        args.Config = BuildUpdateConfig();
        return args;
    }

    static inline std::unique_ptr<TTempDir> FBuildDir;
    static inline std::string FComplete, FIncomplete;
    static inline bool FBuilt = false;
    TTempDir FTemp;
    std::string FProgramDir, FShadowParent, FLog;
    fs::path FOldCwd;
};

TEST_F(UpdateLibraryTest, MissingLibraryFailsToLoadAndLeavesNoShadow) {
    {
        // The inner scope destroys the upgrader before checking for leftovers, since the shadow
        // copy is only removed when the driver is freed.
        TVmCommonUpgrader upgrader(FProgramDir, FShadowParent);
        // With no library present both calls return 255, and no value or shadow path is recorded.
        EXPECT_EQ(upgrader.RunCheckForUpdates(Args()), 255);
        EXPECT_EQ(upgrader.RunInstallUpdates("Ravelin"), 255);
        EXPECT_FALSE(upgrader.Loaded());
        EXPECT_EQ(upgrader.LastCheckValue(), 0u);
        EXPECT_EQ(upgrader.ShadowPath(), "");
    }
    ExpectNothingLeftBehind("driver");

    TRecordingDialogs dialogs;
    EXPECT_FALSE(CheckForUpdatesAction(dialogs, FProgramDir, Args(), FShadowParent));
    EXPECT_EQ(dialogs.Events, (std::vector<std::string>{"info:Unable to load|Unable to load"}));
    ExpectNothingLeftBehind("action");
}

TEST_F(UpdateLibraryTest, LibraryWithoutTheRequiredFunctionsIsNotLoadable) {
    // FAKEUPG_CHECK_RESULTS is set and a main window given, so the missing Init and Check lines
    // can only come from the library being refused as unusable.
    Install(FIncomplete);
    ::setenv("FAKEUPG_CHECK_RESULTS", "101", 1);
    TVmCommonUpgrader upgrader(FProgramDir, FShadowParent);
    upgrader.MainWindow = 5;
    EXPECT_FALSE(upgrader.LoadUpdateLibrary());
    EXPECT_EQ(upgrader.RunCheckForUpdates(Args()), 255);
    ExpectNothingLeftBehind("unusable library");
    EXPECT_EQ(CountPrefix(Log(), "Check "), 0);
    EXPECT_EQ(CountPrefix(Log(), "Init "), 0) << "an unusable library is not initialised";
}

TEST_F(UpdateLibraryTest, CheckIsMadeOnTheShadowCopyWithTheProgramsArguments) {
    Install(FComplete);
    ::setenv("FAKEUPG_CHECK_RESULTS", "7", 1);
    std::string shadow;
    {
        TVmCommonUpgrader upgrader(FProgramDir, FShadowParent);
        upgrader.MainWindow = 77;
        // The check result 7 is passed through unchanged, and no check value is recorded.
        EXPECT_EQ(upgrader.RunCheckForUpdates(Args()), 7);
        EXPECT_EQ(upgrader.LastCheckValue(), 0u);
        ASSERT_TRUE(upgrader.Loaded());
        shadow = upgrader.ShadowPath();
        ASSERT_TRUE(fs::exists(shadow)) << "the shadow exists while the library is loaded";
        EXPECT_EQ(ReadAll(shadow), ReadAll(Library()));
        EXPECT_EQ(fs::path(shadow).filename(), "libvmupgcor.so.shadow");
        // In a folder of its own under the given one, which no other user may write to.
        const fs::path folder = fs::path(shadow).parent_path();
        // FShadowParent ends with a slash, so its parent_path is the runtime folder itself, which
        // makes the shadow folder a direct child of it.
        EXPECT_EQ(folder.parent_path(), fs::path(FShadowParent).parent_path());
        // Masking with perms::all and comparing with owner_all requires exactly owner read, write
        // and execute and nothing else.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(Tree(FProgramDir), std::vector<std::string>{"libvmupgcor.so"})
            << "nothing is written beside the program";
    }
    ExpectNothingLeftBehind("freeing the driver removes the shadow and its folder");
    EXPECT_TRUE(fs::exists(Library()));

    auto log = Log();
    // Exactly three calls are logged in order: Load, then Init with the main window, then Check.
    ASSERT_EQ(log.size(), 3u);
    ASSERT_EQ(log[0].rfind("Load ", 0), 0u);
    // substr(5) drops the "Load " prefix to leave the folder the library was loaded from.
    EXPECT_TRUE(fs::equivalent(log[0].substr(5), FProgramDir)) << "loaded from the program folder";
    EXPECT_EQ(log[1], "Init 77");
    // The Check line joins the arguments with '|', ending with the configuration text and the path
    // of the shadow copy that was loaded.
    EXPECT_EQ(log[2], "Check Ravelin|77|10|1.2.3.65535|updates.example.nz|0|"
                      "<xml><config><UseWininet>1</UseWininet><Timeout>3600</Timeout></config>"
                      "</xml>|" +
                          shadow);
}

TEST_F(UpdateLibraryTest, WithoutShadowCopyTheLibraryIsLoadedDirectly) {
    Install(FComplete);
    TVmCommonUpgrader upgrader(FProgramDir, FShadowParent);
    upgrader.UseShadowCopy = false;
    EXPECT_EQ(upgrader.RunCheckForUpdates(Args()), 0);
    EXPECT_EQ(upgrader.ShadowPath(), "");
    ExpectNothingLeftBehind("no shadow copy");
    auto log = Log();
    // Only the upgrader's own MainWindow triggers Init, and here it is left unset; the 77 in Args
    // is not enough.
    EXPECT_EQ(CountPrefix(log, "Init "), 0) << "no main window, no initialisation";
    ASSERT_EQ(CountPrefix(log, "Check "), 1);
    // Without a shadow copy, the path given to Check is the installed library itself.
    EXPECT_NE(log.back().find("|" + Library()), std::string::npos);
}

TEST_F(UpdateLibraryTest, ReloadRequestIsFollowedOnceOnly) {
    Install(FComplete);
    ::setenv("FAKEUPG_CHECK_VALUE", "4242", 1);
    struct Case {
        const char* Results;
        int Result;
        int Checks;
        std::uint32_t Value;
    };
    // "102,101" gives two checks, result 101 and value 4242; "102,102,101" stops after the second
    // check with 102 and value 0; "101" needs one check; "102,255" ends with 255 and value 0.
    for (const Case& c : {Case{"102,101", 101, 2, 4242}, Case{"102,102,101", 102, 2, 0},
                          Case{"101", 101, 1, 4242}, Case{"102,255", 255, 2, 0}}) {
        // Removing the log lets each case count only its own Load and Check lines.
        fs::remove(FLog);
        ::setenv("FAKEUPG_CHECK_RESULTS", c.Results, 1);
        {
            TVmCommonUpgrader upgrader(FProgramDir, FShadowParent);
            EXPECT_EQ(upgrader.RunCheckForUpdates(Args()), c.Result) << c.Results;
            EXPECT_EQ(upgrader.LastCheckValue(), c.Value) << c.Results;
        }
        auto log = Log();
        EXPECT_EQ(CountPrefix(log, "Check "), c.Checks) << c.Results;
        // Each call after a reload request runs on a freshly loaded library.
        EXPECT_EQ(CountPrefix(log, "Load "), c.Checks) << c.Results;
        ExpectNothingLeftBehind(c.Results);
    }
}

TEST_F(UpdateLibraryTest, ActionInstallsDownloadedUpdatesOnConsent) {
    Install(FComplete);
    struct Case {
        const char* CheckResults;
        bool Answer;
        const char* InstallResult;
        bool Closes;
        std::vector<std::string> Events;
        int Installs;
    };
    const std::string ask = "ask:Update Ravelin|Updates have been downloaded,\rdo you want to "
                            "install them now?|&Install Now|no|Cancel";
    const std::string failed =
        "info:Unable to download|Unable to download updates\rPlease check your internet settings";
    // With consent and install result 100 the action reports that the program closes; a refusal
    // installs nothing; install result 255 adds the download failure message; any other install
    // result, such as 3, stays silent; check results 102,102 and 0 show no dialog.
    const Case cases[] = {
        {"101", true, "100", true, {ask}, 1},
        {"101", false, "100", false, {ask}, 0},
        {"101", true, "255", false, {ask, failed}, 1},
        {"101", true, "3", false, {ask}, 1},
        {"102,102", true, "100", false, {}, 0}, // two reload requests end silently
        {"255", true, "100", false, {"info:Unable to load|Unable to load"}, 0},
        {"0", true, "100", false, {}, 0},
    };
    for (const Case& c : cases) {
        fs::remove(FLog);
        ::setenv("FAKEUPG_CHECK_RESULTS", c.CheckResults, 1);
        ::setenv("FAKEUPG_INSTALL_RESULT", c.InstallResult, 1);
        TRecordingDialogs dialogs;
        dialogs.Answer = c.Answer;
        // The returned flag tells the caller whether the program closes after the install.
        EXPECT_EQ(CheckForUpdatesAction(dialogs, FProgramDir, Args(), FShadowParent), c.Closes)
            << c.CheckResults;
        EXPECT_EQ(dialogs.Events, c.Events) << c.CheckResults << " " << c.Answer;
        auto log = Log();
        EXPECT_EQ(CountPrefix(log, "Install "), c.Installs);
        if (c.Installs) {
            // The install is the last logged call and carries the product name and the main window
            // 77.
            EXPECT_EQ(log.back(), "Install Ravelin|77|10|3|0");
        }
        // Only the functions counted above may be called.
        EXPECT_EQ(CountPrefix(log, "CheckForUpdatesEx") + CountPrefix(log, "InstallUpdatesEx") +
                      CountPrefix(log, "GetLastError") + CountPrefix(log, "ReportFirstRun"),
                  0)
            << "the other functions are looked up, never called";
        ExpectNothingLeftBehind(c.CheckResults);
    }
}

TEST_F(UpdateLibraryTest, APackagedProgramLeavesUpdatesToThePackageManager) {
    Install(FComplete);
    ::setenv("FAKEUPG_CHECK_RESULTS", "101", 1);
    TUpdateCheckArgs args = Args();
    args.FromPackage = true;
    TRecordingDialogs dialogs;
    // A program installed from a package shows a single information dialog and returns false.
    EXPECT_FALSE(CheckForUpdatesAction(dialogs, FProgramDir, args, FShadowParent));
    EXPECT_EQ(dialogs.Events, (std::vector<std::string>{std::string("info:Check for updates|") +
                                                        PackageUpdatesText}));
    // An empty log means not even a Load line was written.
    EXPECT_TRUE(Log().empty()) << "the update library is not even loaded";
    ExpectNothingLeftBehind("packaged");
}

TEST(InstalledFromPackageTest, ThePackageManagersAnswerNamesThePackage) {
    TTempDir dir;
    // A stand-in for dpkg-query: prints the answer given and exits with the status given.
    const std::string query = dir.File("dpkg-query");
    auto answer = [&](const std::string& text, int status) {
        // The script fails with status 9 for any first argument other than --search, so a query
        // built wrongly cannot pass.
        std::ofstream(query) << "#!/bin/sh\n"
                             << "[ \"$1\" = --search ] || exit 9\n"
                             << "printf '%s' '" << text << "'\n"
                             << "exit " << status << "\n";
        fs::permissions(query, fs::perms::owner_all);
    };
    struct Case {
        std::string Answer;
        int Status;
        std::string Package;
    };
    const std::string path = "/usr/bin/ravelin";
    // Only a line naming the exact path counts: an architecture suffix is dropped, the first of
    // several packages is taken, a diversion line is skipped, a longer path such as ravelin-cli
    // matches nothing, and any non-zero status gives an empty name.
    const Case cases[] = {
        {"ravelin: /usr/bin/ravelin\n", 0, "ravelin"},
        {"ravelin:amd64: /usr/bin/ravelin\n", 0, "ravelin"},
        {"ravelin-extras, ravelin: /usr/bin/ravelin\n", 0, "ravelin-extras"},
        {"diversion by other from: /usr/bin/ravelin\nravelin: /usr/bin/ravelin\n", 0, "ravelin"},
        {"ravelin: /usr/bin/ravelin-cli\n", 0, ""},
        {"dpkg-query: no path found matching pattern /usr/bin/ravelin\n", 1, ""},
        {"ravelin: /usr/bin/ravelin\n", 1, ""}, // a failed query counts for nothing
    };
    for (const Case& c : cases) {
        answer(c.Answer, c.Status);
        EXPECT_EQ(OwningPackage(path, query), c.Package) << c.Answer;
        // InstalledFromPackage holds only when the owning package is ravelin itself, so
        // ravelin-extras does not count.
        EXPECT_EQ(InstalledFromPackage(path, query), c.Package == "ravelin") << c.Answer;
    }
    // A query program that does not exist, or an empty path, gives an empty package name.
    EXPECT_EQ(OwningPackage(path, dir.File("no-such-program")), "");
    EXPECT_EQ(OwningPackage("", query), "");
    // This test program is in no package.
    EXPECT_FALSE(InstalledFromPackage(std::string(RAVELIN_BIN_DIR) + "/test_tools"));
}

} // namespace
