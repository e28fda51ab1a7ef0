/*
 * Runs ravelin-cli through the shell with stderr merged into stdout, and checks that --version and
 * --help succeed with their text while an unknown command exits nonzero and reports it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct RunResult {
    int status;
    std::string out;
};

RunResult RunCli(const std::string& args)
{
    std::string cmd = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli " + args + " 2>&1";
    RunResult r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    // A process ended by a signal has no exit code, so it is reported as -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(CliBasics, VersionHelpAndUnknownCommand)
{
    auto v = RunCli("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.out.find("Ravelin 1.0.0 (build "), std::string::npos) << v.out;

    auto h = RunCli("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("--version"), std::string::npos);

    auto bad = RunCli("no-such-command");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("unknown command"), std::string::npos);
}
