#include "support/CliRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the real program through bash, after the given shell commands (limits), against a
// data folder.
TCliRun Cli(const std::string& setup, const std::string& dataDir, const std::string& args) {
    const std::string inner = setup + "exec '" + std::string(RAVELIN_BIN_DIR) +
                              "/ravelin-cli' --data-dir '" + dataDir +
                              "' --session-date 2010-03-31 " + args;
    std::string quoted;
    for (char c : inner)
        quoted += c == '"' || c == '\\' || c == '$' || c == '`' ? std::string("\\") + c
                                                                : std::string(1, c);
    return RunCommand("bash -c \"" + quoted + "\"");
}

std::string ReadFile(const std::string& path) {
    return ReadFileBytes(path);
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        entries[e.path().filename().string()] = ReadFile(e.path().string());
    return entries;
}

// A company with enough invoices that every export of its transaction list is several KB.
class ReportExportCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        TCliRun demo = Cli("", Data(), "demo --suppliers 20 --invoices 300 --seed 3 --name Acme");
        ASSERT_EQ(demo.Status, 0) << demo.Err;
    }
    std::string Data() const { return Dir.File("data"); }
    TTempDir Dir;
};

// A small tmpfs of its own: a real disk that runs out of space. Mounting needs root; without
// it the file-size limit test above still covers every format.
class TSmallFileSystem {
public:
    explicit TSmallFileSystem(const std::string& folder) : FFolder(folder) {
        std::filesystem::create_directory(folder);
        FMounted =
            std::system(
                ("mount -t tmpfs -o size=64k tmpfs '" + folder + "' 2>/dev/null").c_str()) == 0;
    }
    ~TSmallFileSystem() {
        if (FMounted) std::system(("umount '" + FFolder + "'").c_str());
    }
    bool Mounted() const { return FMounted; }

private:
    std::string FFolder;
    bool FMounted = false;
};

} // namespace

TEST_F(ReportExportCliTest, AWriteFailureFailsTheCommandAndKeepsThePreviousFile) {
    for (const char* format : {"pdf", "csv", "xlsx"}) {
        SCOPED_TRACE(format);
        TTempDir out;
        const std::string name = std::string("list.") + format;
        const std::string file = out.File(name);
        WriteFile(file, "previous export");
        // bash counts the limit in KB; writes beyond it fail with EFBIG.
        TCliRun run =
            Cli("trap '' XFSZ; ulimit -f 4; ", Data(),
                std::string("report transaction-list --from 01/01/2000 --to 31/03/2010 --format ") +
                    format + " --output '" + file + "'");
        EXPECT_EQ(run.Status, 1) << run.Out;
        EXPECT_NE(run.Err.find(file), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(std::strerror(EFBIG)), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(FolderContents(out.Path()),
                  (std::map<std::string, std::string>{{name, "previous export"}}));

        // Without the limit the same command replaces the file.
        TCliRun again =
            Cli("", Data(),
                std::string("report transaction-list --from 01/01/2000 --to 31/03/2010 --format ") +
                    format + " --output '" + file + "'");
        EXPECT_EQ(again.Status, 0) << again.Err;
        EXPECT_GT(ReadFile(file).size(), 4096u);
        EXPECT_EQ(FolderContents(out.Path()).size(), 1u);
    }
}

TEST_F(ReportExportCliTest, ANearlyFullDiskFailsThePdfExport) {
    TSmallFileSystem disk(Dir.File("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    // Leave a few KB free.
    WriteFile(Dir.File("disk/filler"), std::string(56 * 1024, 'x'));
    const std::string file = Dir.File("disk/list.pdf");
    TCliRun run =
        Cli("", Data(),
            "report transaction-list --from 01/01/2000 --to 31/03/2010 --format pdf --output '" +
                file + "'");
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_NE(run.Err.find(file), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(std::strerror(ENOSPC)), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(FolderContents(Dir.File("disk")).size(), 1u);
}
