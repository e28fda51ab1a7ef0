/*
 * Tests platform helpers: GUID text, kernel release parsing, the tick and performance counters,
 * and how the data path is chosen. The data path can come from the environment variable, a machine
 * file, the XDG data home or the home folder. ResolveDatapathValue takes a TDatapathSources filled
 * in by hand, so the order of sources is checked without touching the process. Only the last test
 * reads and changes the real environment.
 */
#include "platform/Environment.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

TEST(Guid, IsARandomVersion4GuidInUpperCaseWithBraces) {
    const std::regex form(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
    std::string a = NewGUIDText();
    std::string b = NewGUIDText();
    // 38 characters means 32 hex digits, four hyphens and two braces. The fixed 4 and the 8, 9, A
    // or B digit in the pattern are the version and variant digits.
    EXPECT_EQ(a.size(), 38u);
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    EXPECT_NE(a, b);
}

TEST(KernelRelease, LeadingNumbersAreParsed) {
    struct Case {
        const char* release;
        std::uint32_t major, minor, build;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.146.1-microsoft-standard-WSL2", 5, 15, 146},
        {"4.19", 4, 19, 0},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting each output at 9 shows that every one is written, with 0 for a missing or
        // unreadable part; for example, 4.19 gives build 0.
        std::uint32_t ma = 9, mi = 9, bu = 9;
        ParseReleaseNumbers(c.release, ma, mi, bu);
        EXPECT_EQ(ma, c.major) << c.release;
        EXPECT_EQ(mi, c.minor) << c.release;
        EXPECT_EQ(bu, c.build) << c.release;
    }
}

TEST(TickCount, NeverGoesBackwards) {
    auto a = GetTickCountMs();
    auto c1 = QueryPerformanceCounterValue();
    auto b = GetTickCountMs();
    auto c2 = QueryPerformanceCounterValue();
    EXPECT_LE(a, b);
    EXPECT_LE(c1, c2);
    EXPECT_GT(QueryPerformanceFrequencyValue(), 0);
}

TEST(Datapath, SourcesAreTakenInOrder) {
    char pattern[] = "/tmp/ravelin-dp-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string machineFile = dir + "/datapath";
    std::string missingFile = dir + "/none";
    // The first line has a trailing space and a CR. The expected value keeps only /srv/ravelin
    // data, with its inner space.
    std::ofstream(machineFile) << "/srv/ravelin data \r\nsecond line\n";
    std::string emptyFile = dir + "/empty";
    std::ofstream(emptyFile) << "";

    struct Case {
        const char* what;
        bool hasEnv;
        std::string env, machine, xdg, home, expected;
    };
    // An environment value that is set wins even when empty, and an empty machine file also ends
    // the search. Only a missing machine file falls through to the XDG data home, which must be
    // absolute and gets Ravelin appended (/xdg/ gives /xdg/Ravelin). After that comes the home
    // default.
    const Case cases[] = {
        {"environment wins", true, "/env/data", machineFile, "/xdg", "/home/u", "/env/data"},
        {"set but empty means no value", true, "", machineFile, "/xdg", "/home/u", ""},
        {"machine file, first line", false, "", machineFile, "/xdg", "/home/u",
         "/srv/ravelin data"},
        {"empty machine file means no value", false, "", emptyFile, "/xdg", "/home/u", ""},
        {"XDG data home", false, "", missingFile, "/xdg/", "/home/u", "/xdg/Ravelin"},
        {"relative XDG is ignored", false, "", missingFile, "rel", "/home/u",
         "/home/u/.local/share/Ravelin"},
        {"home default", false, "", missingFile, "", "/home/u", "/home/u/.local/share/Ravelin"},
        {"nothing at all", false, "", missingFile, "", "", ""},
    };
    for (const auto& c : cases) {
        TDatapathSources s;
        s.HasEnvironmentValue = c.hasEnv;
        s.EnvironmentValue = c.env;
        s.MachineFileName = c.machine;
        s.XdgDataHome = c.xdg;
        s.HomeDir = c.home;
        EXPECT_EQ(ResolveDatapathValue(s), c.expected) << c.what;
    }
    fs::remove_all(dir);
}

TEST(Datapath, EnvironmentVariableIsRead) {
    ::setenv("RAVELIN_DATAPATH", "/some/where", 1);
    EXPECT_EQ(ReadDatapathValue(), "/some/where");
    ::setenv("RAVELIN_DATAPATH", "", 1);
    // A variable that is set but empty reads back as empty, matching the resolved order above.
    EXPECT_EQ(ReadDatapathValue(), "");
    ::unsetenv("RAVELIN_DATAPATH");
    // After unsetenv the variable counts as absent rather than empty, so later tests fall back on
    // the other sources.
    EXPECT_FALSE(CurrentDatapathSources().HasEnvironmentValue);
}

} // namespace
