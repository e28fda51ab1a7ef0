/*
 * Exercises TLockFile, which locks single bytes of one shared lock file, one byte per lock type
 * and reference, and waits for busy bytes with retries while driving a TLockWaitUI. The fixture
 * opens the data folder's lock file as a session does, sends debug output into FLog so log lines
 * can be compared, and plugs in TRecordingUI to record every caption, progress value, show, close
 * and window enable or disable. Cross-process cases fork children that open their own TLockFile:
 * StartHolder keeps a lock until Kill ends it, while TakenInAnotherProcess reports whether a fresh
 * process could take the lock. SetUp changes the working directory because lock settings are read
 * from an INI file named relative to it.
 */
#include "common/lib/LockUtils.h"

#include "common/lib/AppInfo.h"
#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/WaitDlg.h"
#include "platform/ByteLock.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Records what a lock wait asks of the user interface.
struct TRecordingUI : TLockWaitUI {
    // The form writes into the TRecordingUI that made it, so it must not outlive that object.
    struct TForm : TDelayForm {
        explicit TForm(TRecordingUI& ui) : FUI(ui) {}
        void SetCaption(const std::string& text) override { FUI.Captions.push_back(text); }
        void SetProgress(int percent) override { FUI.Progress.push_back(percent); }
        // Each Show records the time since CreateDelayForm was called, which is how tests measure
        // when the wait form first appears.
        void Show() override {
            FVisible = true;
            FUI.ShownAfter.push_back(Clock::now() - FUI.Started);
        }
        bool Visible() const override { return FVisible; }
        void Close() override {
            FVisible = false;
            ++FUI.Closed;
        }
        TRecordingUI& FUI;
        bool FVisible = false;
    };
    // Started is reset for every new form, so ShownAfter values are measured per wait.
    std::unique_ptr<TDelayForm> CreateDelayForm() override {
        Started = Clock::now();
        return std::make_unique<TForm>(*this);
    }
    void DisableOtherWindows() override { ++Disabled; }
    void EnableOtherWindows() override { ++Enabled; }
    void ShowErrorMessage(const std::string& text) override { Errors.push_back(text); }

    Clock::time_point Started;
    std::vector<std::string> Captions;
    std::vector<int> Progress;
    std::vector<Clock::duration> ShownAfter;
    std::vector<std::string> Errors;
    int Closed = 0, Disabled = 0, Enabled = 0;
};

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravelin-locks-XXXXXX";
        FRoot = mkdtemp(pattern);
        fs::create_directories(FRoot + "/bin");
        FOldCwd = fs::current_path();
        // The lock settings file name is relative to the working directory.
        fs::current_path(FRoot);
        TDirManagerEnvironment env;
        env.ProgramPath = FRoot + "/bin/ravelin";
        env.DatapathValue = FRoot + "/data";
        FDirs = std::make_unique<TDirManager>(env);
        // SetDebugOutputSink returns the previous sink, which TearDown puts back.
        FOldSink = SetDebugOutputSink([this](const std::string& l) { FLog.push_back(l); });
        // Locks is a fixture member, so waits in every test report to this recording UI.
        Locks.SetWaitUI(&FUI);
        FUser = TApplicationInfo().UserName();
    }
    void TearDown() override {
        // The lock file is closed and the UI pointer cleared before the folders go, so nothing
        // touches FUI or the removed files afterwards.
        Locks.Close();
        Locks.SetWaitUI(nullptr);
        SetDebugEnabled(false);
        SetDebugOutputSink(FOldSink);
        FDirs.reset();
        fs::current_path(FOldCwd);
        fs::remove_all(FRoot);
    }

    // Opening first loads settings from any INI, then the maximum wait is overridden, so each test
    // sets its own timeout no matter what was read.
    void Start(int maxWait = 300) {
        Open(Locks);
        Locks.Settings().SetMax_Wait_Time_Seconds(maxWait);
    }
    // Opens the data folder's lock file as a session does.
    void Open(TLockFile& locks) const {
        // The user name and the company INI name go with the path: the user appears in log lines
        // and the INI supplies the lock settings.
        locks.Open(FDirs->GetLockFileName(), FUser, FDirs->GetCompanyIniFileName());
    }
    void OpenReadOnly() {
        Locks.OpenReadOnly(FDirs->GetLockFileName(), FUser, FDirs->GetCompanyIniFileName());
    }

    // A second process that holds the lock until it is killed.
    pid_t StartHolder(int lockType, int reference) {
        // The pipe makes the parent wait until the child has tried its lock, so the parent's next
        // attempt meets a held byte.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // Its own handle on the lock file: the inherited one is the parent's.
            TLockFile own;
            Open(own);
            char ok = own.TryToLock(lockType, reference) ? '1' : '0';
            ssize_t w = write(ready[1], &ok, 1);
            (void)w;
            // The child never returns into the test framework; it sleeps until Kill sends SIGKILL.
            while (true)
                pause();
        }
        close(ready[1]);
        char ok = 0;
        // A child that died before writing would give a read of 0 and fail this check instead of
        // hanging.
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        EXPECT_EQ(ok, '1') << "the holder got its lock";
        return pid;
    }
    // Whether a new process, starting on the lock file now at the path, gets the lock.
    bool TakenInAnotherProcess(int lockType, int reference) const {
        // A fresh process opens the lock file now at the path, so this shows what a newcomer would
        // see after the file was replaced.
        pid_t pid = fork();
        if (pid == 0) {
            TLockFile own;
            Open(own);
            // _exit skips destructors and atexit handlers in the child, so the forked copy of the
            // test framework does not run teardown or report results.
            _exit(own.TryToLock(lockType, reference) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    static void Kill(pid_t pid) {
        // SIGKILL cannot be caught, and waitpid reaps the child, so the holder is gone and its
        // lock released before Kill returns.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }

    // Exceptions not derived from Exception pass through and fail the test. A normal return gives
    // "(no exception)" so it cannot match any expected message.
    template <class F> static std::string MessageOf(F f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "(no exception)";
    }

    std::string FRoot;
    fs::path FOldCwd;
    std::vector<std::string> FLog;
    TDebugOutputSink FOldSink;
    TRecordingUI FUI;
    std::string FUser;
    std::unique_ptr<TDirManager> FDirs;
    TLockFile Locks;
};

TEST_F(LockTest, StartUpCreatesTheLockFileAndKeepsDefaultSettings) {
    SetDebugEnabled(true);
    Start();
    std::string lockFile = FRoot + "/data/ravelin.lck";
    ASSERT_TRUE(fs::exists(lockFile));
    std::ifstream in(lockFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A freshly created lock file holds exactly seven zero bytes.
    EXPECT_EQ(bytes, std::string(7, '\0'));
    // No ravelin.INI exists in the working directory, so both settings keep their defaults of 300
    // seconds and 50 ms.
    EXPECT_EQ(Locks.Settings().Max_Wait_Time_Seconds(), 300);
    EXPECT_EQ(Locks.Settings().Retry_Timeout_MS(), 50);
    // Start-up logs the ready lock file, the INI lookup by bare name and the fallback to defaults,
    // bracketed by Started and Completed lines.
    EXPECT_EQ(FLog, (std::vector<std::string>{
                        "LOCKUTILS.Initialization Started",
                        "LOCKUTILS.Initialization - Lock File " + lockFile + " is ready to use",
                        "Looking for ravelin.INI",
                        "ravelin.INI does not exist, using default lock settings.",
                        "LOCKUTILS.Initialization Completed"}));
    // The log is cleared so only the close lines are compared.
    FLog.clear();
    Locks.Close();
    EXPECT_EQ(FLog, (std::vector<std::string>{"LOCKUTILS.Finalization Started",
                                              "LOCKUTILS.Finalization Completed"}));
}

TEST_F(LockTest, StartUpReadsLockSettingsUnderTheIniFileLock) {
    // The INI is written in the working directory, not the data folder. Its lower-case section and
    // key names still match.
    std::ofstream(FRoot + "/ravelin.INI") << "[lock settings]\nmax_wait_time_seconds=7\n";
    SetDebugEnabled(true);
    Open(Locks);
    // Only the maximum wait is given in the file, so the retry interval stays at its default of 50
    // ms.
    EXPECT_EQ(Locks.Settings().Max_Wait_Time_Seconds(), 7);
    EXPECT_EQ(Locks.Settings().Retry_Timeout_MS(), 50);
    auto has = [this](const std::string& line) {
        return std::find(FLog.begin(), FLog.end(), line) != FLog.end();
    };
    EXPECT_TRUE(has("Loading Lock Settings from ravelin.INI"));
    // The settings are read while holding the INI File lock with reference 1, and the log shows
    // both the request and the release.
    EXPECT_TRUE(has(".User " + FUser + " requested a lock on INI File, Ref 1"));
    EXPECT_TRUE(has(".User " + FUser + " requested an unlock on INI File, Ref 1"));
    // Locks are not re-entrant, so this success shows the INI lock was really released after
    // reading.
    EXPECT_TRUE(Locks.TryToLock(ltIniFile, 1)) << "released after reading";
}

TEST_F(LockTest, OffsetsAndRangeErrors) {
    // The offset is type times 1,000,000 plus the reference, so type 4 with reference 17 gives
    // 4,000,017.
    EXPECT_EQ(LockOffset(1, 0), 1000000u);
    EXPECT_EQ(LockOffset(4, 17), 4000017u);
    EXPECT_EQ(LockOffset(6, 999999), 6999999u);
    struct Case {
        int type, ref;
        const char* text;
    };
    // Lock types run from 1 to 6 and references from 0 to 999,999. Messages name the type and, for
    // references, the lock's own name.
    const Case cases[] = {
        {0, 0, "Lock Type (0) is out of range"},
        {7, 0, "Lock Type (7) is out of range"},
        {4, -1, "Company File Lock Reference (-1) is out of range"},
        {3, 1000000, "Company List File Lock Reference (1000000) is out of range"},
    };
    Start(0);
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { LockOffset(c.type, c.ref); }), c.text);
        // ObtainLock checks the range before trying or waiting, so the UI is never disabled, which
        // the check after the loop confirms.
        EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(c.type, c.ref); }), c.text)
            << "raised before any attempt";
    }
    EXPECT_EQ(FUI.Disabled, 0);
}

TEST_F(LockTest, LogLinesOfLockAndUnlock) {
    Start();
    SetDebugEnabled(true);
    // Without a reference the company list lock uses reference 0, and its log lines carry no "Ref"
    // part.
    Locks.ObtainLock(ltCompanyListFile);
    Locks.ReleaseLock(ltCompanyListFile);
    // Each dot marks a call depth: ObtainLock calls GetFileLock, which calls LockFileEx, and
    // ReleaseLock mirrors this through ReleaseFileLock and UnLockFileEx.
    const std::vector<std::string> pattern = {
        R"(\.Entering LOCKUTILS\.ObtainLock)",
        R"(\.User U requested a lock on Company List File)",
        R"(\.\.Entering LOCKUTILS\.GetFileLock)",
        R"(\.\.\.Entering LOCKUTILS\.LockFileEx)",
        R"(\.\.\.Leaving LOCKUTILS\.LockFileEx)",
        R"(\.\.Leaving LOCKUTILS\.GetFileLock)",
        R"(\.User U lock request for Company List File succeeded after \d+ ms)",
        R"(\.Leaving LOCKUTILS\.ObtainLock)",
        R"(\.Entering LOCKUTILS\.ReleaseLock)",
        R"(\.User U requested an unlock on Company List File)",
        R"(\.\.Entering LOCKUTILS\.ReleaseFileLock)",
        R"(\.\.\.Entering LOCKUTILS\.UnLockFileEx)",
        R"(\.\.\.Leaving LOCKUTILS\.UnLockFileEx)",
        R"(\.\.Leaving LOCKUTILS\.ReleaseFileLock)",
        R"(\.User U unlock request for Company List File succeeded after \d+ ms)",
        R"(\.Leaving LOCKUTILS\.ReleaseLock)",
    };
    ASSERT_EQ(FLog.size(), pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The placeholder U stands for the real user name, inserted before each line is matched as
        // a regular expression.
        std::string p = std::regex_replace(pattern[i], std::regex(" U "), " " + FUser + " ");
        EXPECT_TRUE(std::regex_match(FLog[i], std::regex(p))) << FLog[i];
    }

    FLog.clear();
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 12));
    // Index 1 is the request line, because index 0 is the Entering line. The second-to-last line
    // is the success line, because the last is the Leaving line.
    EXPECT_TRUE(std::regex_match(
        FLog[1], std::regex(R"(\.User .* requested a lock on Company File, Ref 12)")));
    EXPECT_TRUE(std::regex_match(
        FLog[FLog.size() - 2],
        std::regex(R"(\.User .* lock request for Company File, Ref 12 succeeded after \d+ ms)")));
}

TEST_F(LockTest, LocksAreNotReentrantWithinAProcess) {
    Start(0);
    Locks.ObtainLock(ltCompanyFile, 7);
    // A second lock on a byte this process already holds fails, even in the same TLockFile.
    EXPECT_FALSE(Locks.TryToLock(ltCompanyFile, 7));
    auto start = Clock::now();
    EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, 7); }),
              "Company File Lock (7) timed out after 0 seconds");
    // A zero wait ends once the tick count passes the next 55 ms unit.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    // The wait sets its caption and disables other windows, then re-enables them and closes the
    // form once when it gives up.
    EXPECT_EQ(FUI.Captions, (std::vector<std::string>{"Waiting for access to the Company File"}));
    EXPECT_EQ(FUI.Disabled, 1);
    EXPECT_EQ(FUI.Enabled, 1);
    EXPECT_EQ(FUI.Closed, 1);
    // A wait that ends this quickly never shows the form.
    EXPECT_TRUE(FUI.ShownAfter.empty()) << "the form stays hidden for short waits";
    Locks.ReleaseLock(ltCompanyFile, 7);
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 7));
}

TEST_F(LockTest, UnlockingAByteNotHeldTimesOut) {
    Start(0);
    // Releasing a byte that is not held is retried like a lock and times out with an "Unlock"
    // message.
    EXPECT_EQ(MessageOf([&] { Locks.ReleaseLock(ltCompanyFile, 3); }),
              "Company File Unlock (3) timed out after 0 seconds");
    EXPECT_EQ(MessageOf([&] { Locks.ReleaseLock(ltCompanyListFile); }),
              "Company List File Unlock (0) timed out after 0 seconds");
    // The caption names the operation, so an unlock wait says "Unlocking" rather than "Waiting for
    // access".
    EXPECT_EQ(FUI.Captions.front(), "Unlocking the Company File");
}

TEST_F(LockTest, AttemptsBeforeStartUpAreRefused) {
    // Both calls raise before Open, and any disabling of windows must be undone, as the equal
    // counts check.
    EXPECT_EQ(MessageOf([&] { Locks.TryToLock(ltCompanyFile, 1); }),
              "The Lock File has not been initialized");
    EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, 1); }),
              "The Lock File has not been initialized");
    EXPECT_EQ(FUI.Enabled, FUI.Disabled);
}

TEST_F(LockTest, AnotherProcessHoldingACompanyBlocksUntilItEnds) {
    Start(1);
    const int company = 5;
    pid_t holder = StartHolder(ltCompanyFile, company);

    auto start = Clock::now();
    // TryToLock makes exactly one attempt: it returns at once and creates no wait form.
    EXPECT_FALSE(Locks.TryToLock(ltCompanyFile, company));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "one attempt, no wait";
    EXPECT_TRUE(FUI.Captions.empty()) << "no wait form for a single attempt";
    // Each reference is its own byte, so company 6 is free while company 5 is held.
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, company + 1)) << "other companies are free";

    start = Clock::now();
    EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, company); }),
              "Company File Lock (5) timed out after 1 seconds");
    auto waited = Clock::now() - start;
    // The bounds allow for timer steps and retry intervals around the one-second limit.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    // The form only appears after about 2.5 seconds, so a one-second wait never shows it, though
    // progress is still reported.
    EXPECT_TRUE(FUI.ShownAfter.empty()) << "a one-second wait ends before the form is due";
    ASSERT_FALSE(FUI.Progress.empty());
    for (int p : FUI.Progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }

    Kill(holder);
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, company)) << "a killed holder's lock is free";
}

TEST_F(LockTest, WaitFormAppearsAfterAboutTwoAndAHalfSeconds) {
    Start(3);
    pid_t holder = StartHolder(ltCompanyFile, 9);
    EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, 9); }),
              "Company File Lock (9) timed out after 3 seconds");
    // A three-second wait passes the point where the form appears, and the form is shown only once
    // even though the wait goes on.
    ASSERT_EQ(FUI.ShownAfter.size(), 1u) << "shown once";
    EXPECT_GE(FUI.ShownAfter[0], std::chrono::milliseconds(2400));
    EXPECT_LT(FUI.ShownAfter[0], std::chrono::milliseconds(3000));
    EXPECT_EQ(FUI.Captions.front(), "Waiting for access to the Company File");
    // A last step that lands past the deadline shows 0 (out of range); the rest fill up.
    std::vector<int> filling(FUI.Progress.begin() + 1, FUI.Progress.end());
    if (filling.size() > 1 && filling.back() == 0) filling.pop_back();
    EXPECT_TRUE(std::is_sorted(filling.begin(), filling.end())) << "the bar fills over the wait";
    ASSERT_FALSE(filling.empty());
    EXPECT_GE(filling.back(), 90);
    Kill(holder);
}

TEST_F(LockTest, LockObtainedWhileWaitingWhenTheHolderEnds) {
    // The ten-second limit is far longer than the 300 ms before the holder dies, so success here
    // means the lock was won during the wait.
    Start(10);
    pid_t holder = StartHolder(ltCompanyListFile, 0);
    // A second child kills the holder, because this process is blocked inside ObtainLock and
    // cannot do it.
    pid_t killer = fork();
    if (killer == 0) {
        usleep(300 * 1000);
        kill(holder, SIGKILL);
        _exit(0);
    }
    auto start = Clock::now();
    EXPECT_NO_THROW(Locks.ObtainLock(ltCompanyListFile));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(FUI.Enabled, 1);
    EXPECT_EQ(FUI.Closed, 1);
    // Both children are reaped so no zombie processes remain after the test.
    waitpid(killer, nullptr, 0);
    waitpid(holder, nullptr, 0);
}

// The lock file removed while processes use it: the next process makes a new one, and nobody
// may hold a company there that a process holding it on the old one still works on.
TEST_F(LockTest, ARemovedLockFileIsFollowedToTheNewOne) {
    Start(1);
    const std::string lockFile = FRoot + "/data/ravelin.lck";

    // Removed before this process locks: its lock is taken where the next process looks.
    fs::remove(lockFile);
    // The holder's fresh process creates a new file at the path. This process must then find the
    // company busy, so it cannot be working on the removed file.
    pid_t holder = StartHolder(ltCompanyFile, 6);
    EXPECT_FALSE(Locks.TryToLock(ltCompanyFile, 6)) << "the holder on the new file keeps it";
    Kill(holder);
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 6));
    Locks.ReleaseLock(ltCompanyFile, 6);

    // Removed while held: a check takes the lock again on the file made anew.
    Locks.ObtainLock(ltCompanyFile, 7);
    fs::remove(lockFile);
    // CheckLock notices the file has changed, creates it again and takes the byte anew, so other
    // processes opening the path see the company as held.
    EXPECT_TRUE(Locks.CheckLock(ltCompanyFile, 7));
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_FALSE(TakenInAnotherProcess(ltCompanyFile, 7));

    // Removed, and another process took the company on its new file before the check: the
    // check says so for as long as that process holds it.
    fs::remove(lockFile);
    holder = StartHolder(ltCompanyFile, 7);
    // While another process holds the company on the new file, CheckLock keeps returning false,
    // and a second call does not change that.
    EXPECT_FALSE(Locks.CheckLock(ltCompanyFile, 7));
    EXPECT_FALSE(Locks.CheckLock(ltCompanyFile, 7));
    Kill(holder);
    EXPECT_TRUE(Locks.CheckLock(ltCompanyFile, 7));
    EXPECT_FALSE(TakenInAnotherProcess(ltCompanyFile, 7));
    Locks.ReleaseLock(ltCompanyFile, 7);
    // Releasing frees the byte on the new file, so a fresh process can now take the company.
    EXPECT_TRUE(TakenInAnotherProcess(ltCompanyFile, 7));
}

TEST_F(LockTest, ReadingOnlyTakesNoLockAndRefusesACompany) {
    const std::string lockFile = FRoot + "/data/ravelin.lck";
    // Without a lock file nothing is made, and nobody holds anything.
    OpenReadOnly();
    // Opening read-only does not create a missing lock file.
    EXPECT_TRUE(Locks.ReadOnly());
    EXPECT_FALSE(fs::exists(lockFile));
    // With no file, list-file locks and all releases do nothing, and TryToLock on a company
    // reports it free.
    EXPECT_NO_THROW(Locks.ObtainLock(ltCompanyListFile));
    EXPECT_NO_THROW(Locks.ReleaseLock(ltCompanyListFile));
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 3));
    EXPECT_NO_THROW(Locks.ReleaseLock(ltCompanyFile, 3));
    // ObtainLock on a company is refused outright in read-only mode, with a message naming the
    // lock file that cannot be written.
    EXPECT_EQ(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, 3); }),
              "Company File Lock (3) cannot be taken: the lock file " + lockFile +
                  " cannot be written");
    Locks.Close();

    // With one, its locks say which company is open elsewhere.
    Start(1);
    pid_t holder = StartHolder(ltCompanyFile, 3);
    // The holder keeps its lock after this process closes, so the read-only open that follows sees
    // a real held byte.
    Locks.Close();
    OpenReadOnly();
    EXPECT_FALSE(Locks.TryToLock(ltCompanyFile, 3));
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 4));
    EXPECT_NO_THROW(Locks.ObtainLock(ltCompanyListFile));
    // A read-only session still refuses to obtain a company lock when the byte is free.
    EXPECT_NE(MessageOf([&] { Locks.ObtainLock(ltCompanyFile, 4); }), "(no exception)");
    Kill(holder);
    EXPECT_TRUE(Locks.TryToLock(ltCompanyFile, 3));
    Locks.Close();
    // Close ends the read-only state, so the next Open starts writable.
    EXPECT_FALSE(Locks.ReadOnly());
}

TEST(LockTicks, SecondsAndTickUnits) {
    struct Case {
        std::int64_t seconds, units;
    };
    // Seconds become tick units rounded down, so 3 seconds give 54 units. The largest case checks
    // a very long wait.
    const Case cases[] = {{0, 0}, {1, 18}, {3, 54}, {300, 5461}, {10000000, 39045157}};
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToTickUnits(c.seconds), c.units) << c.seconds;
    EXPECT_EQ(TickUnitsToSeconds(45), 2);
    // The reverse conversion rounds to the nearest second.
    EXPECT_EQ(TickUnitsToSeconds(46), 3) << "about 2.5 seconds round to 3";
    EXPECT_EQ(TickUnitsToSeconds(0), 0);
}

TEST(LockTypes, Names) {
    // Indices 0, 1 and 7 have empty names, while 2 to 6 are named.
    const char* names[] = {"",
                           "",
                           "System Message Log",
                           "Company List File",
                           "Company File",
                           "INI File",
                           "Support File",
                           ""};
    // Index 7 is read one past the last valid type; the call gives an empty name rather than
    // raising.
    for (int t = 0; t <= 7; ++t)
        EXPECT_EQ(LockTypeName(t), names[t]) << t;
}

TEST_F(LockTest, EveryUserOfASharedDataFolderCanLockTheFile) {
    // A strict umask must not keep other users out of the file.
    mode_t oldMask = ::umask(077);
    // The lock file is created under a strict umask to show its mode is set explicitly.
    Start(0);
    ::umask(oldMask);
    const std::string lockFile = FRoot + "/data/ravelin.lck";
    struct stat st {};
    ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
    // Mode 0666 lets every user of a shared data folder open the file for writing.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    // Changing user needs root, so the cross-user part is skipped for other users.
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";

    // Another user's process meets this one on the same byte.
    Locks.ObtainLock(ltCompanyFile, 5);
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    // Both folders above the lock file must be searchable by others, or the other user could not
    // reach the file.
    fs::permissions(FRoot, open);
    fs::permissions(FRoot + "/data", open);
    pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, because once the user id is dropped the process may no
        // longer change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        TByteLockFile other;
        int error = 0;
        if (!other.Open(lockFile, error)) _exit(1);
        // Busy means the other user's process saw the same byte held by this one.
        _exit(other.LockByte(LockOffset(ltCompanyFile, 5), error) == TByteLockFile::TResult::Busy
                  ? 0
                  : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: cannot open, 2: not the same lock, 3: no such user";
}

TEST(LockStartUp, ALockFileThatCannotBeMadeOrOpenedSaysWhatAndWhy) {
    char pattern[] = "/tmp/ravelin-nolock-XXXXXX";
    // The root is made by hand because this test does not use the fixture.
    const std::string root = mkdtemp(pattern);
    // A file where the data folder should be: neither the folder nor the lock file can be made.
    std::ofstream(root + "/books") << "x";
    // A folder where the lock file should be.
    fs::create_directories(root + "/data/ravelin.lck");
    struct Case {
        std::string datapath;
        std::string message;
    };
    // The first case cannot create the lock file because its folder lies below a regular file. The
    // second cannot open it because a directory already sits at the lock file's path.
    const Case cases[] = {
        {root + "/books/data",
         "Unable to create " + root + "/books/data/ravelin.lck: Not a directory"},
        {root + "/data", "Unable to open " + root + "/data/ravelin.lck: Is a directory"},
    };
    for (const auto& c : cases) {
        TDirManagerEnvironment env;
        env.ProgramPath = root + "/bin/ravelin";
        env.DatapathValue = c.datapath;
        const TDirManager dirs(env);
        TLockFile locks;
        try {
            // Failure to create or open the file is reported as an ELockError during Open, not on
            // a later lock call.
            locks.Open(dirs.GetLockFileName(), "tester", dirs.GetCompanyIniFileName());
            ADD_FAILURE() << "the start-up must fail: " << c.message;
        } catch (const ELockError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    fs::remove_all(root);
}

TEST(WaitForm, DefaultFormShowsItsCaptionOnce) {
    TLockWaitUI console;
    // The base TLockWaitUI gives a form that writes to standard error instead of showing a window.
    auto form = console.CreateDelayForm();
    form->SetCaption("Waiting for access to the Company File");
    EXPECT_FALSE(form->Visible());
    ::testing::internal::CaptureStderr();
    form->Show();
    // The second Show writes nothing more, so the caption appears once.
    form->Show();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Waiting for access to the Company File\n");
    EXPECT_TRUE(form->Visible());
}

} // namespace
