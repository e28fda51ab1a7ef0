/*
 * Runs the built ravelin-cli with --version and --help through popen, reads all of its standard
 * output and expects exit status 0 plus each option's text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

TEST(CliBasics, VersionAndHelp) {
    for (const char* arg : {"--version", "--help"}) {
        std::string cmd = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli " + arg;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 8192> buf{};
        std::string out;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
        // For --version the banner must begin the output: rfind from position 0 can only match
        // there.
        if (std::string(arg) == "--version")
            EXPECT_EQ(out.rfind("Ravelin 1.0.0 (build ", 0), 0u) << out;
        else
            EXPECT_NE(out.find("demo [--suppliers N]"), std::string::npos);
    }
}
