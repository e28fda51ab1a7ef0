#include "app/AppStart.h"

#include "app/AppDialogs.h"
#include "app/AppHelp.h"
#include "app/AppIdentity.h"
#include "app/AppLook.h"
#include "app/ChildFormDlg.h"
#include "app/GuardedApplication.h"
#include "app/GuiWaitDlg.h"
#include "app/QtText.h"
#include "app/ScreenClasses.h"
#include "app/YesNoDlg.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "app/frmSplash.h"
#include "common/lib/AppInfo.h"
#include "common/lib/AppSettings.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/FontUtils.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/ProgramFiles.h"
#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "common/lib/WaitDlg.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "platform/Environment.h"

#include "reports/ui/ReportCommands.h"
#include "tools/ui/ToolCommands.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QApplication>
#include <QSocketNotifier>

#include <QFontDatabase>
#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TStartOptions ParseStartOptions(int argc, const char* const* argv) {
    TStartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        std::string name, value;
        for (const char* known : {"--session-date", "--data-dir"}) {
            const std::string option = known;
            if (arg == option) {
                if (i + 1 >= argc) {
                    options.Error = option == "--data-dir"
                                        ? "--data-dir needs a folder"
                                        : "--session-date needs a date (YYYY-MM-DD)";
                    return options;
                }
                name = option;
                value = argv[++i] ? argv[i] : "";
            } else if (arg.rfind(option + "=", 0) == 0) {
                name = option;
                value = arg.substr(option.size() + 1);
            }
        }
        if (name == "--data-dir") {
            if (value.empty()) {
                options.Error = "--data-dir needs a folder";
                return options;
            }
            options.DataDir = value;
        } else if (name == "--session-date") {
            Date date = NoDate;
            switch (ParseDateArgument(value, false, date)) {
            case TDateArgument::Ok:
                options.SessionDate = date;
                break;
            case TDateArgument::NotStorable:
                // 1 January 1600 is day 0, "no date": it would give way to today's date.
                options.Error = "Invalid session date \"" + value + "\" (the program keeps " +
                                StorableDatesText() + ")";
                return options;
            case TDateArgument::NotADate:
                options.Error = "Invalid session date \"" + value + "\" (expected YYYY-MM-DD)";
                return options;
            }
        }
    }
    return options;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::string NoDisplayMessage() {
    return "ravelin: no display (DISPLAY and WAYLAND_DISPLAY are not set); start it under a "
           "virtual display with `xvfb-run ./run.sh`, or use the command-line program "
           "`ravelin-cli`.";
}

TSingleInstanceGuard::~TSingleInstanceGuard() {
    if (FFile >= 0) ::close(FFile); // closing drops the lock
}

std::string TSingleInstanceGuard::LockFilePath() {
    std::optional<std::string> runtime = GetEnvironmentValue("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && DirectoryExists(*runtime))
        return IncludeTrailingPathDelimiter(*runtime) + "Ravelin.instance";
    // The temp folder is shared by every user: the name carries the user's id.
    return IncludeTrailingPathDelimiter(GetPlatformTempPath()) + "Ravelin-" +
           std::to_string(::getuid()) + ".instance";
}

bool TSingleInstanceGuard::Acquire() {
    if (FFile >= 0) return true;
    int fd = ::open(LockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FFile = fd;
    return true;
}

std::string SplashPicturePath(TCompanySession& session) {
    const std::string setting = session.Settings().Logo_File_Name;
    if (setting.empty()) return std::string();
    // Only the file name counts, in either kind of folder separator.
    std::string name = setting;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty()) return std::string();
    std::string path = ProgramDataDir(session.Dirs()) + name;
    return FileExists(path) ? path : std::string();
}

int SplashWaitMilliseconds(TIniFileSettings& settings) {
    if (settings.Logo_Wait_Time_Seconds > 5) settings.Logo_Wait_Time_Seconds = 5;
    return settings.Logo_Wait_Time_Seconds > 0 ? settings.Logo_Wait_Time_Seconds * 1000 : 1500;
}

void InitialiseModules(TCompanySession& session) {
    session.OpenLockFile();
    SetHelpFileName(DefaultHelpFileName(session.Dirs()));
    session.AppSettings();
    RegisterChildScreenClasses();
}

namespace {

// Uncaught errors of the run: shown in an error box (a window exists by then).
void ShowFatalError(const std::string& text) {
    std::fprintf(stderr, "ravelin: %s\n", text.c_str());
    MessageBoxError("Error", ToQ(text));
}

// The program cannot go on: the open company is saved first (every change operation leaves it
// whole, so what is in memory is consistent) and the user is told whether that worked.
void StopAfterSaving(TCreditorsSystem& company, const std::string& text) {
    std::string said = text;
    if (company.HasOpenCompany()) {
        try {
            company.SaveCompany();
            said += "\n\nYour changes were saved before Ravelin closed.";
        } catch (const std::exception& e) {
            said += "\n\nYour changes could not be saved: " + std::string(e.what());
        }
    }
    ShowFatalError(said);
}

} // namespace

namespace {

// A request to end (logout, "kill", Ctrl+C) closes the main window like the user would, so
// that the company is saved and the lock given up; a signal handler may only write a byte.
int GTerminatePipe[2] = {-1, -1};

extern "C" void OnTerminateSignal(int) {
    const char byte = 1;
    ssize_t written = ::write(GTerminatePipe[1], &byte, 1);
    (void)written;
}

void CatchTerminateSignals() {
    if (::pipe2(GTerminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace

int RunProgram(int argc, char** argv) {
    TStartOptions options = ParseStartOptions(argc, argv);
    if (!options.Error.empty()) {
        std::fprintf(stderr, "ravelin: %s\n", options.Error.c_str());
        return 2;
    }
    if (options.SessionDate > 0) SetSessionDateOverride(options.SessionDate);
    // The same data folder the command line's --data-dir picks.
    if (!options.DataDir.empty()) ::setenv("RAVELIN_DATAPATH", options.DataDir.c_str(), 1);

    DebugUtilsInitialization(argc, argv);
    // The run's one session: the data folder, its lock file, settings and open company.
    // Destroyed last, after every window, in the reverse order of its parts.
    std::optional<TCompanySession> session;
    try {
        session.emplace();
        InitialiseModules(*session);
    } catch (const std::exception& e) {
        // No window exists yet (a lock file that cannot be made, for one).
        std::fprintf(stderr, "ravelin: %s\n", e.what());
        return 1;
    }
    int exitCode = 0;
    bool refused = false;
    {
        TGuardedApplication app(argc, argv);
        InstallFontSubstitutes();
        InstallIconTheme();
        // Before the first window (the splash), whose window class it fixes.
        InstallProgramIdentity();
        InstallHelpKey();
        InstallProgramStyle();
        const QStringList families = QFontDatabase::families();
        FontUtilsInitialization(
            [&families](const std::string& name) { return families.contains(ToQ(name)); });
        SetScreenColourDepthQuery([] {
            QScreen* screen = QGuiApplication::primaryScreen();
            return screen ? screen->depth() : 24;
        });
        QApplication::setFont(UIFont());
        TGuiUserDialogs userDialogs;
        session->SetDialogs(&userDialogs);
        TGuiLockWaitUI lockWait;
        session->Locks().SetWaitUI(&lockWait);

        TSingleInstanceGuard guard;
        if (!guard.Acquire()) {
            refused = true;
            MessageBoxInformation(ApplicationTitle, "Ravelin is already running on this computer.");
        } else {
            try {
                ShowSplash(*session);
                // Caught before the company is opened and locked: a signal that comes while the
                // window is being built waits in the pipe and closes the window once it runs.
                CatchTerminateSignals();
                // The one company object of the window's run; everything else is handed it.
                TCreditorsSystem& company = session->Company();
                app.SetFatalHandler(
                    [&company](const std::string& text) { StopAfterSaving(company, text); });
                auto mainForm = std::make_unique<TMainForm>(*session);
                auto settingsForm = std::make_unique<TSettingsForm>(*session, mainForm.get());
                SetSettingsForm(settingsForm.get());
                // A missing accountant's supplier is offered in the supplier dialog.
                TSupplierDialogOnDemand accountantDialog(company, mainForm.get());
                SetNewSupplierEditor(&accountantDialog);
                auto hostDialog = std::make_unique<TChildFormDialog>(mainForm.get());
                SetChildFormDialog(hostDialog.get());
                RegisterReportCommands();
                RegisterToolCommands();
                mainForm->UpdateActions();
                mainForm->show();
                std::unique_ptr<QSocketNotifier> terminate;
                if (GTerminatePipe[0] >= 0) {
                    terminate =
                        std::make_unique<QSocketNotifier>(GTerminatePipe[0], QSocketNotifier::Read);
                    TMainForm* form = mainForm.get();
                    QObject::connect(terminate.get(), &QSocketNotifier::activated, form, [form] {
                        char buffer[16];
                        while (::read(GTerminatePipe[0], buffer, sizeof buffer) > 0) {
                        }
                        form->close();
                    });
                }
                exitCode = app.exec();
                terminate.reset();
                CloseHelpWindow();
                // Saved whether anything changed or not.
                try {
                    company.SaveCompany();
                } catch (const std::exception& e) {
                    ShowFatalError(e.what());
                    exitCode = 1;
                }
                SetChildFormDialog(nullptr);
                SetNewSupplierEditor(nullptr);
                SetSettingsForm(nullptr);
                hostDialog.reset();
                settingsForm.reset();
                mainForm.reset();
            } catch (const std::exception& e) {
                StopAfterSaving(session->Company(), e.what());
                exitCode = 1;
            }
            app.SetFatalHandler({});
        }
        session->Locks().SetWaitUI(nullptr);
        session->SetDialogs(nullptr);
    }
    // A second copy that was refused touches no settings.
    if (!refused) {
        try {
            session->SaveSettings();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ravelin: %s\n", e.what());
        }
    }
    return exitCode;
}
