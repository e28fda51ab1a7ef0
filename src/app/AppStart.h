#pragma once

#include "common/Values.h"

#include <string>

class TCompanySession;
class TIniFileSettings;

// The program's start-up and shutdown.

// What the command line asks for beyond the diagnostics switches (which the debug and font
// modules read themselves: -debug -testing -crash -fonts, also with "/").
struct TStartOptions {
    Date SessionDate = NoDate; // --session-date YYYY-MM-DD (or --session-date=YYYY-MM-DD)
    std::string DataDir;       // --data-dir DIR (or --data-dir=DIR): the data folder of this run
    std::string Error;         // set when an option is malformed
};
TStartOptions ParseStartOptions(int argc, const char* const* argv);

// Whether a window can be shown: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set.
bool HasDisplay();
// The one line printed when there is none.
std::string NoDisplayMessage();

// Only one copy per user: a lock (flock) on a file of this user in $XDG_RUNTIME_DIR, else in
// the temp folder. Held until the object is destroyed or the process ends.
class TSingleInstanceGuard {
public:
    TSingleInstanceGuard() = default;
    ~TSingleInstanceGuard();
    TSingleInstanceGuard(const TSingleInstanceGuard&) = delete;
    TSingleInstanceGuard& operator=(const TSingleInstanceGuard&) = delete;

    // False when another process holds the lock (or the file cannot be opened).
    bool Acquire();
    bool Held() const { return FFile >= 0; }
    static std::string LockFilePath();

private:
    int FFile = -1;
};

// The splash picture: the program's data folder (beside the program in the build tree, the
// installation's share/ravelin/ else) + the file-name part of Logo_File_Name, or "" when the
// setting is empty or no such file exists there.
std::string SplashPicturePath(TCompanySession& session);
// How long the splash stays: 1500 ms, or Logo_Wait_Time_Seconds × 1000 when above 0; a value
// above 5 is first set to 5 in the settings.
int SplashWaitMilliseconds(TIniFileSettings& settings);

// Start-up before any window, in order: the session's lock file (with the directory manager
// and data folder), help file name, application settings, screen classes.
void InitialiseModules(TCompanySession& session);

// The whole run of the program's window; the process's exit code.
int RunProgram(int argc, char** argv);
