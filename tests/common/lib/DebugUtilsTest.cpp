/*
 * Tests the debug log and its scopes, the command-line switches, the texts of check failures, the
 * UI font choice, the classification of Windows versions and the application info. The fixture
 * sends debug output into FLines and turns the log, testing mode, command line and UI font back to
 * their resting state after each test. These settings apply to the whole process, so without that
 * reset a later test would inherit them.
 */
#include "common/lib/DebugUtils.h"
#include "common/lib/AppInfo.h"
#include "common/lib/FontUtils.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Captures the debugger output and restores the debug state afterwards.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous sink is kept so TearDown can put it back.
        FOldSink = SetDebugOutputSink([this](const std::string& line) { FLines.push_back(line); });
        SetDebugEnabled(false);
        // The command line is cleared so that switches given in an earlier test do not affect the
        // initialisation calls made here.
        SetCommandLine(0, nullptr);
    }
    void TearDown() override {
        SetDebugOutputSink(FOldSink);
        SetDebugEnabled(false);
        SetTestingMode(false);
        SetCommandLine(0, nullptr);
        // FontRuleAndItsSwitch changes the UI font, so it is reset here.
        ResetUIFont();
    }
    std::vector<std::string> FLines;
    TDebugOutputSink FOldSink;
};

TEST_F(DebugTest, LogIsSilentWhenOffAndIndentedByScopesWhenOn) {
    DebugLog("hidden");
    DebugLogFmt("hidden %d", 1);
    {
        // When the log is off, ProcLog returns null, so no Entering or Leaving line is written and
        // the indent stays as it is.
        auto scope = ProcLog("Outer");
        EXPECT_EQ(scope, nullptr) << "no scope object when the log is off";
    }
    EXPECT_TRUE(FLines.empty());

    SetDebugEnabled(true);
    {
        // Each open scope adds one dot. A scope's own Entering and Leaving lines carry its dot,
        // and a message inside C gets three dots.
        auto a = ProcLog("A");
        {
            auto b = ProcLog("B");
            {
                auto c = ProcLog("C");
                DebugLogFmt("User %s requested a lock on %s, Ref %d", "alice", "Company File", 3);
            }
        }
    }
    EXPECT_EQ(DebugIndent(), "");
    const std::vector<std::string> expected = {
        ".Entering A",   "..Entering B",
        "...Entering C", "...User alice requested a lock on Company File, Ref 3",
        "...Leaving C",  "..Leaving B",
        ".Leaving A"};
    EXPECT_EQ(FLines, expected);
}

TEST_F(DebugTest, ScopeEndsWithItsLastReference) {
    SetDebugEnabled(true);
    // TProcLoggerRef is shared, so the scope ends only when its last reference goes: Leaving is
    // written at kept.reset(), not at the end of the block.
    TProcLoggerRef kept;
    {
        auto scope = ProcLog("Shared");
        kept = scope;
    }
    EXPECT_EQ(DebugIndent(), ".") << "still open while a reference is held";
    kept.reset();
    EXPECT_EQ(DebugIndent(), "");
    EXPECT_EQ(FLines, (std::vector<std::string>{".Entering Shared", ".Leaving Shared"}));
}

TEST_F(DebugTest, SwitchesAcceptDashOrSlashInAnyCase) {
    struct Case {
        std::vector<const char*> args;
        bool debug, testing, crash;
    };
    // A switch needs a single '-' or '/' and the exact word, in any case; a bare word, "--", an
    // extra suffix or a '+' is ignored.
    const Case cases[] = {
        {{"prog"}, false, false, false},
        {{"prog", "/DEBUG"}, true, false, false},
        {{"prog", "-debug", "-Testing"}, true, true, false},
        {{"prog", "/crash"}, false, false, true},
        {{"prog", "debug", "--debug", "-debugx", "+testing"}, false, false, false},
    };
    for (const auto& c : cases) {
        SetDebugEnabled(false);
        // FLines is cleared so that front() is the first line of this call.
        FLines.clear();
        DebugUtilsInitialization(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(DebugEnabled(), c.debug) << c.args.size();
        EXPECT_EQ(TestingMode(), c.testing);
        EXPECT_EQ(CrashMode(), c.crash);
        ASSERT_FALSE(FLines.empty());
        EXPECT_EQ(FLines.front(), "DebugUtils.Initialization - command line options available are "
                                  "[debug|testing|crash]")
            << "announced whether or not the log is on";
    }
}

TEST_F(DebugTest, CheckFailureTexts) {
    struct Case {
        std::function<void()> check;
        const char* text;
    };
    int object = 0;
    // A failure reads "where : name failed test : rule". An empty where drops its prefix, an empty
    // name becomes "Unnamed Value", and an empty limit name leaves two spaces before the value in
    // brackets.
    const Case cases[] = {
        {[] { CheckAssigned(nullptr, "ATabSheet", "cfUtils.GetChildForm"); },
         "cfUtils.GetChildForm : ATabSheet failed test : Must be Assigned"},
        {[] { CheckAssigned(nullptr, "", ""); }, "Unnamed Value failed test : Must be Assigned"},
        {[] { CheckGreaterThan(0, 0, "TMainForm.Changed", "", "LockCount"); },
         "TMainForm.Changed : LockCount (0) failed test : Must be greater than  (0)"},
        {[] { CheckGreaterThan(-5, 10, "", "Limit", "Count"); },
         "Count (-5) failed test : Must be greater than Limit (10)"},
    };
    for (const auto& c : cases) {
        try {
            c.check();
            ADD_FAILURE() << "expected " << c.text;
        } catch (const EmtCheckFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
    EXPECT_NO_THROW(CheckAssigned(&object, "x", "y"));
    EXPECT_NO_THROW(CheckGreaterThan(1, 0, "", "", ""));
}

TEST_F(DebugTest, FontRuleAndItsSwitch) {
    // With no predicate the font is Tahoma 8. When the predicate accepts "Segoe UI" the font is
    // Segoe UI 9. The -FONTS switch, in any case, picks Consolas 8 even when the predicate accepts
    // every name.
    FontUtilsInitialization(nullptr);
    EXPECT_EQ(UIFontName(), "Tahoma");
    EXPECT_EQ(UIFontSize(), 8);
    EXPECT_EQ(FLines.back(), "FontUtils.Initialization. Use -fonts to check dialog font remapping");

    FontUtilsInitialization([](const std::string& name) { return name == "Segoe UI"; });
    EXPECT_EQ(UIFontName(), "Segoe UI");
    EXPECT_EQ(UIFontSize(), 9);

    const char* args[] = {"prog", "-FONTS"};
    SetCommandLine(2, args);
    FontUtilsInitialization([](const std::string&) { return true; });
    EXPECT_EQ(UIFontName(), "Consolas");
    EXPECT_EQ(UIFontSize(), 8);

    TFont font;
    font.Style = {fsItalic};
    // With true the font comes out at size 10, and bold is added to the italic already there
    // instead of replacing it.
    ApplyUIFont(font, {fsBold}, true);
    EXPECT_EQ(font.Name, "Consolas");
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.Style, (TFontStyles{fsBold, fsItalic}));
}

TEST(WindowsKind, VersionRules) {
    struct Case {
        bool ok;
        int platform, major, minor, fontKind, osKind;
    };
    // Each row gives ok, platform, major and minor, then the two expected kinds. With ok false or
    // platform 0 both kinds are 0, and for platform 2 with versions 5.2 and 6.1 or 6.2 the two
    // kinds differ.
    const Case cases[] = {
        {false, 2, 5, 1, 0, 0}, {true, 1, 4, 10, 2, 2}, {true, 1, 4, 0, 1, 1},
        {true, 2, 5, 0, 4, 4},  {true, 2, 5, 1, 5, 5},  {true, 2, 5, 2, 4, 3},
        {true, 2, 6, 0, 6, 6},  {true, 2, 6, 1, 6, 7},  {true, 2, 6, 2, 6, 3},
        {true, 2, 4, 0, 3, 3},  {true, 0, 6, 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsKindFor(c.ok, c.platform, c.major, c.minor), c.fontKind)
            << c.platform << " " << c.major << "." << c.minor;
        EXPECT_EQ(OSKindFor(c.ok, c.platform, c.major, c.minor), c.osKind)
            << c.platform << " " << c.major << "." << c.minor;
    }
    EXPECT_EQ(GetWindowsKind(), 0);
    EXPECT_STREQ(OSKindName(5), "Windows XP");
    EXPECT_STREQ(OSKindName(0), "Unknown");
}

TEST(ApplicationInfo, VersionAndSystemTexts) {
    TApplicationInfoSource s;
    s.HasVersion = true;
    s.Major = 1;
    s.Minor = 2;
    s.Release = 3;
    s.Build = 45;
    s.OSQueryOk = true;
    s.PlatformId = 2;
    s.OSMajor = 5;
    s.OSMinor = 1;
    s.OSBuild = 2600;
    s.ExeFullPath = "/opt/ravelin/ravelin";
    s.UserName = "bob";
    s.ComputerName = "DESK";
    TApplicationInfo info(s);
    EXPECT_EQ(info.VersionText(), "1.2.3 (Build 45)");
    EXPECT_EQ(info.VersionNumber(), "1.2.3.45");
    // MS holds major<<16|minor and LS holds release<<16|build: 3<<16 | 45 = 0x0003002D.
    EXPECT_EQ(info.FileVersion().MS, 0x00010002u);
    EXPECT_EQ(info.FileVersion().LS, 0x0003002Du);
    EXPECT_EQ(info.OSKind(), 5);
    // The name comes from the OS kind when it is known, followed by the version as
    // 0.major.0.minor, the platform and the build.
    EXPECT_EQ(info.OSDescription(), "Windows XP (0.5.0.1 Platform 2 Build 2600)");
    EXPECT_EQ(info.ExeName(), "ravelin");
    EXPECT_EQ(info.ExeDir(), "/opt/ravelin/");
    EXPECT_EQ(info.UserName(), "bob");
    EXPECT_EQ(info.ComputerName(), "DESK");

    // Without HasVersion every version part is 0, and without OSQueryOk the OS kind is 0, so
    // OSName supplies the name.
    TApplicationInfoSource none;
    none.OSName = "Linux";
    none.OSMajor = 6;
    none.OSMinor = 1;
    TApplicationInfo bare(none);
    EXPECT_EQ(bare.VersionText(), "0.0.0 (Build 0)");
    EXPECT_EQ(bare.VersionNumber(), "0.0.0.0");
    EXPECT_EQ(bare.OSKind(), 0);
    EXPECT_EQ(bare.OSDescription(), "Linux (0.6.0.1 Platform 0 Build 0)");
}

TEST(ApplicationInfo, ThisProcessCarriesTheBuildVersion) {
    // The default constructor reads the running process, whose version must not be all zeros.
    // ExeDir ends in '/', so ExeDir followed by ExeName rebuilds the full path.
    TApplicationInfo info;
    EXPECT_NE(info.VersionNumber(), "0.0.0.0");
    EXPECT_FALSE(info.ExeFullPath().empty());
    EXPECT_EQ(info.ExeDir() + info.ExeName(), info.ExeFullPath());
    EXPECT_EQ(info.TempDir().back(), '/');
}

} // namespace
