/*
 * Tests the program's start-up code and the windows it shows first. The start-option parser is
 * checked on tables of arguments, and its error texts are checked word for word. The no-display
 * message is checked both as a string and as what the built program writes when every display
 * variable is removed. The single-instance lock is checked through the lock file it keeps under
 * XDG_RUNTIME_DIR, and the splash and About windows through the SplashTest fixture, whose
 * TDataFolder session settings the tests change in place. The last test starts the built program
 * offscreen, polls the command-line program until the company is open, then sends SIGTERM and
 * checks that the company was saved and released.
 */
#include "app/AppStart.h"
#include "app/QtText.h"
#include "app/frmAbout.h"
#include "app/frmSplash.h"
#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/IniSettings.h"
#include "model/DateUtils.h"
#include "support/DataFolder.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

namespace {

TEST(StartOptionsTest, SessionDateOption) {
    // ParseIsoDate fills expected; asserting it first makes sure the table's expected value is a
    // real day and not the initial 0.
    Date expected = 0;
    ASSERT_TRUE(ParseIsoDate("2024-03-31", expected));
    struct Case {
        std::vector<const char*> Args;
        bool Ok;
        Date SessionDate;
        // Defaults to empty, so every case without --data-dir also checks that no data folder is
        // set.
        std::string DataDir = "";
    } cases[] = {
        {{"ravelin"}, true, NoDate},
        {{"ravelin", "-debug", "/TESTING"}, true, NoDate},
        {{"ravelin", "--session-date", "2024-03-31"}, true, expected},
        {{"ravelin", "--session-date=2024-03-31", "-fonts"}, true, expected},
        {{"ravelin", "--session-date"}, false, NoDate},
        {{"ravelin", "--session-date", "31/03/2024"}, false, NoDate},
        {{"ravelin", "--session-date=2024-02-30"}, false, NoDate},
        // Day 0 means "no date": refused rather than replaced by today's date.
        {{"ravelin", "--session-date", "1600-01-01"}, false, NoDate},
        {{"ravelin", "--session-date", "4000-01-01"}, false, NoDate},
        {{"ravelin", "--session-date", "1600-01-02"}, true, 1},
        {{"ravelin", "--data-dir", "/tmp/books", "--session-date", "2024-03-31"},
         true,
         expected,
         "/tmp/books"},
        {{"ravelin", "--data-dir=/srv/ravelin data"}, true, NoDate, "/srv/ravelin data"},
        {{"ravelin", "--data-dir"}, false, NoDate},
        {{"ravelin", "--data-dir="}, false, NoDate},
    };
    // The last argument is printed with each failure, because it tells most cases apart.
    for (const Case& c : cases) {
        // The vector's size and pointers are passed the way main receives argc and argv, with the
        // program name first.
        TStartOptions options = ParseStartOptions(static_cast<int>(c.Args.size()), c.Args.data());
        EXPECT_EQ(options.Error.empty(), c.Ok) << c.Args.back();
        EXPECT_EQ(options.SessionDate, c.SessionDate) << c.Args.back();
        EXPECT_EQ(options.DataDir, c.DataDir) << c.Args.back();
    }
}

// Two kinds of refusal give two texts: a well-formed day outside the kept range names the range,
// while a day that does not exist in its month gets the format hint, even though its form is
// right.
TEST(StartOptionsTest, ASessionDateThatCannotBeKeptIsNamedWithTheRange) {
    const char* args[] = {"ravelin", "--session-date", "1600-01-01"};
    EXPECT_EQ(ParseStartOptions(3, args).Error,
              "Invalid session date \"1600-01-01\" (the program keeps dates from 02/01/1600 to "
              "31/12/3999)");
    const char* bad[] = {"ravelin", "--session-date=2024-02-30"};
    EXPECT_EQ(ParseStartOptions(2, bad).Error,
              "Invalid session date \"2024-02-30\" (expected YYYY-MM-DD)");
}

TEST(StartOptionsTest, NoDisplayMessageNamesTheWaysOut) {
    std::string text = NoDisplayMessage();
    // No newline is allowed, so the message can be written to standard error as exactly one line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("xvfb-run ./run.sh"), std::string::npos);
    EXPECT_NE(text.find("ravelin-cli"), std::string::npos);
}

// Runs the built program, and skips rather than fails when the program has not been built.
TEST(StartOptionsTest, ProgramWithoutADisplaySaysHowToRunIt) {
    const QString program = QStringLiteral(RAVELIN_BIN_DIR) + "/ravelin";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program is not built";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables are removed, so no display can be chosen from the environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    // The data path points nowhere; the check at the end shows the program stops before it creates
    // or opens its data folder.
    env.insert("RAVELIN_DATAPATH", "/nonexistent/never/used");
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_NE(process.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Exactly one newline shows the message was written once and alone; after trimming, it must
    // equal NoDisplayMessage().
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_EQ(err.trimmed().toStdString(), NoDisplayMessage());
    EXPECT_FALSE(QFileInfo::exists("/nonexistent/never/used"));
}

TEST(SingleInstanceTest, ASecondCopyIsRefusedUntilTheFirstEnds) {
    TTempDir runtime;
    // The old value is kept so it can be put back; a value that was unset or empty is left unset
    // at the end.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path()));
    EXPECT_EQ(TSingleInstanceGuard::LockFilePath(), runtime.Path() + "/Ravelin.instance");
    {
        // Both guards live in this block: the second is refused while the first holds the lock,
        // and leaving the block destroys them, so the lock is given up.
        TSingleInstanceGuard first;
        ASSERT_TRUE(first.Acquire());
        TSingleInstanceGuard second;
        EXPECT_FALSE(second.Acquire());
        EXPECT_FALSE(second.Held());
    }
    TSingleInstanceGuard again;
    // Succeeds only because destroying first released the lock.
    EXPECT_TRUE(again.Acquire());
    // With the variable unset, the path moves elsewhere, and the check only requires that it
    // contains the fragment shown.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_NE(TSingleInstanceGuard::LockFilePath().find("Ravelin-"), std::string::npos);
    if (!saved.isEmpty()) qputenv("XDG_RUNTIME_DIR", saved);
}

class SplashTest : public ::testing::Test {
protected:
    // gtest builds a fresh fixture for each test, so every test starts from a new data folder and
    // new settings.
    TDataFolder Folder;
};

TEST_F(SplashTest, PictureIsLookedForInTheProgramsDataFolderOnly) {
    TIniFileSettings& settings = Folder.Session().Settings();
    settings.Logo_File_Name = "";
    // With an empty name, no path is returned.
    EXPECT_EQ(SplashPicturePath(Folder.Session()), "");
    settings.Logo_File_Name = "C:\\Pictures\\logo.png";
    // The setting names a folder of its own, and nothing exists there yet, so the result is still
    // empty.
    EXPECT_EQ(SplashPicturePath(Folder.Session()), "");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const std::string beside = Folder.Root + "/bin/logo.png";
    ASSERT_TRUE(image.save(QString::fromStdString(beside)));
    EXPECT_EQ(SplashPicturePath(Folder.Session()), beside);
    settings.Logo_File_Name = "/somewhere/else/logo.png";
    EXPECT_EQ(SplashPicturePath(Folder.Session()), beside);

    // Installed, the program's files are in share/ravelin, not beside it.
    std::filesystem::create_directories(Folder.Root + "/share/ravelin");
    // Once share/ravelin exists, bin/logo.png is no longer looked at, even though it is still
    // there.
    EXPECT_EQ(SplashPicturePath(Folder.Session()), "");
    const std::string installed = Folder.Root + "/share/ravelin/logo.png";
    ASSERT_TRUE(image.save(QString::fromStdString(installed)));
    EXPECT_EQ(SplashPicturePath(Folder.Session()), installed);
}

TEST_F(SplashTest, WaitTimeIsClampedAndTheClampStored) {
    struct Case {
        int Setting, Milliseconds, Stored;
    } cases[] = {{0, 1500, 0}, {-4, 1500, -4}, {3, 3000, 3}, {5, 5000, 5}, {9, 5000, 5}};
    for (const Case& c : cases) {
        Folder.Session().Settings().Logo_Wait_Time_Seconds = c.Setting;
        EXPECT_EQ(SplashWaitMilliseconds(Folder.Session().Settings()), c.Milliseconds) << c.Setting;
        EXPECT_EQ(Folder.Session().Settings().Logo_Wait_Time_Seconds, c.Stored) << c.Setting;
    }
}

TEST_F(SplashTest, SplashShowsThePictureForItsTime) {
    const std::string path = Folder.Root + "/bin/logo.png";
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    TSplashForm splash;
    // A valid picture loads, and the label's pixmap keeps the image's own 60 by 30 size.
    ASSERT_TRUE(splash.LoadPicture(QString::fromStdString(path)));
    EXPECT_EQ(splash.imgSplash()->pixmap().size(), QSize(60, 30));
    auto start = std::chrono::steady_clock::now();
    splash.ShowAndWait(120);
    auto waited = std::chrono::steady_clock::now() - start;
    // 110 rather than 120 gives the timer 10 ms of slack; the wait must block for the timer's time
    // before it returns.
    EXPECT_GE(waited, std::chrono::milliseconds(110));
    // After the wait, the timer has stopped and the form is hidden.
    EXPECT_FALSE(splash.SplashTimer()->isActive());
    EXPECT_FALSE(splash.isVisible());

    std::ofstream(Folder.Root + "/bin/broken.png") << "not a picture";
    // A file holding text instead of an image makes LoadPicture return false.
    EXPECT_FALSE(splash.LoadPicture(QString::fromStdString(Folder.Root + "/bin/broken.png")));
    Folder.Session().Settings().Logo_File_Name = "broken.png";
    // Through ShowSplash, the same unreadable picture raises Exception instead of being passed
    // over quietly.
    EXPECT_THROW(ShowSplash(Folder.Session()), Exception);
}

// The system is named as it names itself: the distribution, then the kernel's own version.
TEST(AboutTextTest, RunningOnNamesTheDistributionAndTheKernelAsTheyAre) {
    const struct {
        const char* Distribution;
        const char* Kernel;
        const char* Version;
        const char* Shown;
    } cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "linux", "6.18.44",
         "Debian GNU/Linux 12 (bookworm), Linux kernel 6.18.44"},
        {"", "linux", "6.1.0-18-amd64", "Linux kernel 6.1.0-18-amd64"},
        // Without an os-release file the product name is the kernel's own.
        {"Linux 6.18.44", "linux", "6.18.44", "Linux kernel 6.18.44"},
    };
    // Worked cases: a named distribution is followed by ", Linux kernel " and the version; an
    // empty one leaves only the kernel part; a name that is just "Linux" plus the version is not
    // repeated before it.
    for (const auto& c : cases)
        EXPECT_EQ(RunningOnText(c.Distribution, c.Kernel, c.Version), QString(c.Shown))
            << c.Distribution;
}

// The program folder is one line, whole, and the window is wide enough for it.
// The window has room for its texts: the program folder on one line, whole, however deep
// it is, and a width that does not squeeze the system's name into a narrow column.
TEST_F(SplashTest, AboutWindowHasRoomAndShowsTheFolderOnOneLine) {
    // nullptr keeps the text the form set itself; the other entry replaces it with a long path.
    const char* const folders[] = {
        nullptr, // where the test program runs from
        // A deep installation folder, as a packaged program has.
        "Running from: /opt/ravelin-accounts-payable/releases/2026.12-build-4411/"
        "x86_64-linux-gnu/bin/",
    };
    for (const char* text : folders) {
        SCOPED_TRACE(text ? text : "this folder");
        TAboutForm about(Folder.Session());
        QLabel* folder = about.lblFolder();
        if (text) folder->setText(text);
        about.show();
        // Waiting until the window is exposed lets the layout settle, so the widths read below are
        // final.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_FALSE(folder->wordWrap());
        // horizontalAdvance is the pixel width the whole text needs in the label's font; a
        // narrower label would cut the path.
        const int needed = folder->fontMetrics().horizontalAdvance(folder->text());
        EXPECT_GE(folder->width(), needed);
        EXPECT_GE(about.width(), TAboutForm::MinimumTextWidth);
        // The dialog is closed with result 1 before the next case builds a new one.
        about.done(1);
    }
}

TEST_F(SplashTest, AboutWindowShowsTheProgramAndSetsTheSupportOptions) {
    // Clears both the global flag and the stored options, so the first window starts with Debug
    // unchecked.
    SetDebugEnabled(false);
    Folder.Session().Settings().Debug_Options = TDebugOptions();
    {
        TAboutForm about(Folder.Session());
        const TApplicationInfo& info = Folder.Session().Info();
        // The version line joins the name, the build number and RunningOnText of what QSysInfo
        // reports, so it matches whatever machine runs the test.
        EXPECT_EQ(about.lblVersion()->text(),
                  ToQ(info.ExeName() + " Build " + info.VersionNumber() + " running on ") +
                      RunningOnText(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                    QSysInfo::kernelVersion()));
        EXPECT_EQ(about.lblUser()->text().toStdString(),
                  "User: " + info.UserName() + " on " + info.ComputerName());
        EXPECT_EQ(about.lblFolder()->text().toStdString(), "Running from: " + info.ExeDir());
        EXPECT_FALSE(about.chkDebug()->isChecked());
        about.chkDebug()->setChecked(true);
        about.chkProfiling()->setChecked(true);
        about.show();
        // Closing through done(1) applies the checkboxes: afterwards, debugging is on globally and
        // both options are in the settings.
        about.done(1);
    }
    EXPECT_TRUE(DebugEnabled());
    EXPECT_TRUE(Folder.Session().Settings().Debug_Options.Contains(dbDebugMsg));
    EXPECT_TRUE(Folder.Session().Settings().Debug_Options.Contains(dbProfiling));
    {
        TAboutForm about(Folder.Session());
        // A new window reads the saved state, so Debug starts checked.
        EXPECT_TRUE(about.chkDebug()->isChecked());
        about.chkDebug()->setChecked(false);
        about.done(1);
    }
    EXPECT_FALSE(DebugEnabled());
    EXPECT_FALSE(Folder.Session().Settings().Debug_Options.Contains(dbDebugMsg));
    // Unchecking Debug removes only dbDebugMsg and turns the global flag off; profiling, which was
    // left untouched, stays on.
    EXPECT_TRUE(Folder.Session().Settings().Debug_Options.Contains(dbProfiling));
}

} // namespace

TEST(StartOptionsTest, TerminateSignalClosesTheWindowAndSavesTheCompany) {
    const QString program = QStringLiteral(RAVELIN_BIN_DIR) + "/ravelin";
    const QString cli = QStringLiteral(RAVELIN_BIN_DIR) + "/ravelin-cli";
    if (!QFileInfo::exists(program) || !QFileInfo::exists(cli)) GTEST_SKIP() << "not built";
    TTempDir dir;
    const QString data = QString::fromStdString(dir.File("data"));
    // Runs "show" and reads the integer after the File_Save_Count key up to the next comma; 19 is
    // the length of the searched text, and -1 means the key was not found.
    auto saveCount = [&] {
        QProcess show;
        show.start(cli, {"--data-dir", data, "show"});
        show.waitForFinished(20000);
        const QString out = QString::fromUtf8(show.readAllStandardOutput());
        const int at = out.indexOf("\"File_Save_Count\": ");
        return at < 0 ? -1 : out.mid(at + 19).section(',', 0, 0).toInt();
    };
    QProcess demo;
    // Builds a company with 20 invoices, so at least one save has been counted before the window
    // opens it.
    demo.start(cli, {"--data-dir", data, "demo", "--invoices", "20"});
    ASSERT_TRUE(demo.waitForFinished(20000));
    ASSERT_EQ(demo.exitCode(), 0);
    const int before = saveCount();
    ASSERT_GT(before, 0);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display. A private XDG_RUNTIME_DIR
    // gives it its own lock file, so it is not refused because another copy is running.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RAVELIN_DATAPATH", data + "/");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.Path()));
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(20000));
    // Wait until the company is open: the command line then reports it in use.
    bool open = false;
    // Polls up to 100 times, 100 ms apart, until the command-line list reports the company in use.
    for (int i = 0; i < 100 && !open; ++i) {
        QProcess list;
        list.start(cli, {"--data-dir", data, "companies"});
        list.waitForFinished(20000);
        open = QString::fromUtf8(list.readAllStandardOutput()).contains("in use");
        if (!open) QThread::msleep(100);
    }
    ASSERT_TRUE(open);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    // A normal exit with code 0 shows the signal was handled, not left to kill the process.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Exactly one more save shows the company was written once during shutdown.
    EXPECT_EQ(saveCount(), before + 1); // saved at the end of the run
    QProcess list;
    list.start(cli, {"--data-dir", data, "companies"});
    list.waitForFinished(20000);
    // The company is no longer reported in use, so the program released it on its way out.
    EXPECT_FALSE(QString::fromUtf8(list.readAllStandardOutput()).contains("in use"));
}
