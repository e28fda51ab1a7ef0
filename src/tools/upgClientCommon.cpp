/*
 * Runs the update check against an external shared library. BuildUpdateConfig turns the settings
 * into XML text, LoadUpdateSettings and ChooseUpdateHost choose the web host for the country, and
 * OwningPackage asks dpkg-query whether a package installed the program. TVmCommonUpgrader opens
 * the library with dlopen, optionally from a shadow copy in a freshly made private folder,
 * resolves its entry points and calls check and install; each Run method loads the library first,
 * and unloading also deletes the shadow copy and its folder. CheckForUpdatesAction joins these:
 * package installs only get a message, and otherwise it checks, asks, installs and reports
 * failures.
 */
#include "tools/upgClientCommon.h"

#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "session/CompanySession.h"
#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"
#include "platform/Environment.h"
#include "tools/upgConstants.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

// The spawned query inherits this process's environment, including PATH.
extern char** environ;

namespace {

// The section of the application settings file that holds the update host names.
const char* const UpdateSettingsSection = "Update Settings";

// Escapes only &, < and >, which is enough for element text: "a<b&c" becomes "a&lt;b&amp;c".
std::string XmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// ("Timeout", "3600") appends "<Timeout>3600</Timeout>" with the value escaped.
void AddElement(std::string& xml, const char* name, const std::string& value) {
    xml += "<";
    xml += name;
    xml += ">";
    xml += XmlText(value);
    xml += "</";
    xml += name;
    xml += ">";
}

void AddElement(std::string& xml, const char* name, int value) {
    AddElement(xml, name, std::to_string(value));
}

// The process's current folder is the given one until the guard ends.
class TCurrentDirGuard {
public:
    // If the current folder cannot be read, FOld stays empty and nothing is restored later; an
    // empty folder argument leaves the current folder unchanged, and a failed change is ignored.
    explicit TCurrentDirGuard(const std::string& folder) {
        std::error_code ec;
        FOld = std::filesystem::current_path(ec);
        if (ec) FOld.clear();
        if (!folder.empty()) std::filesystem::current_path(folder, ec);
    }
    ~TCurrentDirGuard() {
        std::error_code ec;
        if (!FOld.empty()) std::filesystem::current_path(FOld, ec);
    }
    TCurrentDirGuard(const TCurrentDirGuard&) = delete;
    TCurrentDirGuard& operator=(const TCurrentDirGuard&) = delete;

private:
    std::filesystem::path FOld;
};

} // namespace

// Booleans are written as 1 or 0; FwUser and FwPwd appear only when UseFirewall and FwLogin are
// both set.
std::string BuildUpdateConfig(const TUpdateConfig& config) {
    std::string xml = "<xml><config>";
    AddElement(xml, "UseWininet", config.UseWininet ? 1 : 0);
    AddElement(xml, "Timeout", config.Timeout);
    if (config.UseProxy) {
        AddElement(xml, "ProxyServer", config.ProxyServer);
        AddElement(xml, "ProxyUser", config.ProxyUser);
        AddElement(xml, "ProxyPwd", config.ProxyPwd);
        AddElement(xml, "ProxyPort", config.ProxyPort);
        AddElement(xml, "ProxyAuthType", config.ProxyAuthType);
    }
    if (config.UseFirewall) {
        AddElement(xml, "FwHost", config.FwHost);
        AddElement(xml, "FwPort", config.FwPort);
        AddElement(xml, "FwType", config.FwType);
        if (config.FwLogin) {
            AddElement(xml, "FwUser", config.FwUser);
            AddElement(xml, "FwPwd", config.FwPwd);
        }
    }
    xml += "</config></xml>";
    return xml;
}

const TClassInfo& TUpdateSettings::StaticClassInfo() {
    // The static local is built once, on first use. It registers the three hosts as string
    // properties, which LoadObjFromIniFile matches against the keys of the section.
    static const TClassInfo info = [] {
        TClassInfo i{"TUpdateSettings", &TPersistent::StaticClassInfo(), {}};
        using C = TUpdateSettings;
        TPropertyBuilder<C>(i)
            .String("AU_Update_Host", &C::AU_Update_Host)
            .String("NZ_Update_Host", &C::NZ_Update_Host)
            .String("UK_Update_Host", &C::UK_Update_Host);
        return i;
    }();
    return info;
}

const TClassInfo& TUpdateSettings::ClassInfo() const {
    return StaticClassInfo();
}

TUpdateSettings LoadUpdateSettings(const TDirManager& dirs) {
    TUpdateSettings settings;
    std::string fileName = dirs.GetAppIniFileName();
    // Without a settings file the hosts stay empty; the names reported as missing are ignored.
    if (FileExists(fileName)) {
        std::string missing;
        LoadObjFromIniFile(&settings, fileName, missing, UpdateSettingsSection);
    }
    return settings;
}

void ChooseUpdateHost(const TUpdateSettings& settings, int country, std::string& webHost,
                      int& countryCode) {
    // For example country 7 falls to the default: the NZ host with code 0.
    switch (country) {
    case 1:
        webHost = settings.AU_Update_Host;
        countryCode = 1;
        break;
    case 2:
        webHost = settings.UK_Update_Host;
        countryCode = 2;
        break;
    default:
        webHost = settings.NZ_Update_Host;
        countryCode = 0;
    }
}

const char* const PackageUpdatesTitle = "Check for updates";
const char* const PackageUpdatesText =
    "Ravelin was installed from its package, so its updates come from the system's package "
    "manager, with the computer's other software updates.";

std::string OwningPackage(const std::string& programPath, const std::string& query) {
    // An empty path returns "" without spawning anything.
    if (programPath.empty()) return std::string();
    // The package database is dpkg's own business: ask its query program, without a shell.
    int pipe[2];
    // O_CLOEXEC keeps both ends out of other children; the child still gets the write end as
    // stdout, because dup2 clears the flag on the new descriptor.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    // The query's own messages are discarded instead of reaching the terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string search = "--search";
    // argv[0] is the query name, followed by "--search" and the path; no shell takes part, so the
    // path is never parsed.
    std::vector<char*> argv{const_cast<char*>(query.c_str()), search.data(),
                            const_cast<char*>(programPath.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp looks the query name up on PATH.
    const int spawned =
        ::posix_spawnp(&pid, query.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe[0]);
    // A failed spawn returns "" with both ends already closed and nothing to wait for.
    if (spawned != 0) return std::string();
    int status = 0;
    // waitpid is retried after EINTR so the child is always reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // dpkg-query exits non-zero when no package holds the path, which gives "".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string();
    // "package[:arch][, other]: /path"; diversions and other paths are passed over.
    const std::string tail = ": " + programPath;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        // A line counts only if it is longer than ": path", ends with it and does not start with
        // "diversion ".
        if (line.size() <= tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0 ||
            line.rfind("diversion ", 0) == 0)
            continue;
        // For "pkg:amd64, other: /usr/bin/app" the text before the tail is "pkg:amd64, other",
        // cutting at ',' gives "pkg:amd64" and cutting at ':' gives "pkg".
        std::string package = line.substr(0, line.size() - tail.size());
        package = package.substr(0, package.find(','));
        return package.substr(0, package.find(':'));
    }
    return std::string();
}

bool InstalledFromPackage(const std::string& programPath, const std::string& query) {
    return OwningPackage(programPath, query) == "ravelin";
}

// The runtime folder is used only when the variable is set, non-empty and names an existing
// folder; both choices end with a delimiter.
std::string UpdateShadowParentDir() {
    std::optional<std::string> runtime = GetEnvironmentValue("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && DirectoryExists(*runtime))
        return IncludeTrailingPathDelimiter(*runtime);
    return IncludeTrailingPathDelimiter(GetPlatformTempPath());
}

TVmCommonUpgrader::TVmCommonUpgrader(const std::string& programDir,
                                     const std::string& shadowParentDir)
    : FLibraryPath(IncludeTrailingPathDelimiter(programDir) + UpdateLibraryFileName),
      FShadowParentDir(IncludeTrailingPathDelimiter(shadowParentDir)) {}

TVmCommonUpgrader::~TVmCommonUpgrader() {
    UnloadUpdateLibrary();
}

void* TVmCommonUpgrader::Lookup(const char* name) const {
    return ::dlsym(FHandle, name);
}

bool TVmCommonUpgrader::LoadUpdateLibrary() {
    // Calling this again while the library is loaded does nothing more.
    if (FHandle) return true;
    {
        // The library may look for its own files beside it while it loads.
        TCurrentDirGuard inProgramDir(ExtractFilePath(FLibraryPath));
        std::string loadPath = FLibraryPath;
        if (UseShadowCopy) {
            // A shadow left from an earlier load is removed first, so there is at most one copy at
            // a time.
            RemoveShadow();
            // The source is checked before any folder is made, so a missing library leaves no
            // empty folder behind.
            if (!FileExists(FLibraryPath)) return false;
            // A folder of our own (mode 0700, fresh name): nobody else can put a library in
            // the place that is about to be loaded.
            std::string folder = FShadowParentDir + "ravelin-update-XXXXXX";
            // mkdtemp replaces the XXXXXX in the buffer in place; when it fails, FShadowPath is
            // still empty.
            if (!::mkdtemp(folder.data())) return false;
            FShadowPath = folder + "/" + UpdateLibraryFileName + UpdateShadowExtension;
            std::error_code ec;
            std::filesystem::copy_file(FLibraryPath, FShadowPath,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            // RemoveShadow deletes the partial copy and the new folder, which is then empty.
            if (ec) {
                RemoveShadow();
                return false;
            }
            loadPath = FShadowPath;
        }
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
        // the library's symbols from resolving other loaded objects.
        FHandle = ::dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle) {
            const char* error = ::dlerror();
            DebugLogFmt("Update library: %s", error ? error : "");
            RemoveShadow();
            return false;
        }
        // The entries other than the three checked below may be null. If a required one is
        // missing, the library is unloaded, which also deletes its shadow copy.
        FCheckForUpdates = Lookup("CheckForUpdates");
        FCheckForUpdatesEx = Lookup("CheckForUpdatesEx");
        FInstallUpdates = Lookup("InstallUpdates");
        FInstallUpdatesEx = Lookup("InstallUpdatesEx");
        FGetLastError = Lookup("GetLastError");
        FFilesWaitingToBeInstalled = Lookup("FilesWaitingToBeInstalled");
        FReportFirstRun = Lookup("ReportFirstRun");
        FInitDllApplication = Lookup("InitDllApplication");
        if (!FCheckForUpdates || !FInstallUpdates || !FFilesWaitingToBeInstalled) {
            UnloadUpdateLibrary();
            return false;
        }
    }
    // This runs after the guard's scope, so the previous folder is current again; it is called
    // only when a window was given.
    if (FInitDllApplication && MainWindow != 0)
        reinterpret_cast<TInitDllApplication>(FInitDllApplication)(MainWindow);
    return true;
}

void TVmCommonUpgrader::UnloadUpdateLibrary() {
    // Every entry pointer is cleared so none outlives the unmapped library.
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    FCheckForUpdates = FCheckForUpdatesEx = FInstallUpdates = FInstallUpdatesEx = nullptr;
    FGetLastError = FFilesWaitingToBeInstalled = FReportFirstRun = FInitDllApplication = nullptr;
    // Once unloaded the copy serves nothing.
    RemoveShadow();
}

void TVmCommonUpgrader::RemoveShadow() {
    if (FShadowPath.empty()) return;
    std::error_code ec;
    std::filesystem::remove(FShadowPath, ec);
    // The folder is removed after its file, so it is empty by then; errors are ignored.
    std::filesystem::remove(ExcludeTrailingPathDelimiter(ExtractFilePath(FShadowPath)), ec);
    FShadowPath.clear();
}

int TVmCommonUpgrader::RunCheckForUpdates(const TUpdateCheckArgs& args) {
    // Reset first so a failed load leaves 0.
    FLastCheckValue = 0;
    auto check = [&]() {
        std::uint32_t value = 0;
        int result = reinterpret_cast<TCheckForUpdates>(FCheckForUpdates)(
            args.ProductName.c_str(), args.MainWindow, upgClientKind, args.Major, args.Minor,
            args.Release, args.Build, args.WebHost.c_str(), args.Country, args.Config.c_str(),
            &value);
        // The out value is kept only with upgUpdatesDownloaded; any other result stores 0.
        FLastCheckValue = result == upgUpdatesDownloaded ? value : 0;
        return result;
    };
    if (!LoadUpdateLibrary()) return upgFailed;
    int result = check();
    // Unloading drops the shadow and reloading copies the library file afresh; there is one retry
    // only, so a second reload code is returned as it is.
    if (result == upgReloadLibrary) {
        UnloadUpdateLibrary();
        if (!LoadUpdateLibrary()) {
            FLastCheckValue = 0;
            return upgFailed;
        }
        result = check();
    }
    return result;
}

int TVmCommonUpgrader::RunInstallUpdates(const std::string& productName) {
    if (!LoadUpdateLibrary()) return upgFailed;
    return reinterpret_cast<TInstallUpdates>(FInstallUpdates)(
        productName.c_str(), MainWindow, upgClientKind, upgInstallMode, upgInstallFlags);
}

bool CheckForUpdatesAction(TCompanySession& session, IUpdateDialogs& dialogs,
                           std::intptr_t mainWindow) {
    const TDirManager& dirs = session.Dirs();
    TUpdateCheckArgs args;
    args.ProductName = dirs.GetProductName();
    args.MainWindow = mainWindow;
    const TFileVersion& version = session.Info().FileVersion();
    // The high and low 16 bits of each word: MS 0x00050002 gives Major 5 and Minor 2.
    args.Major = static_cast<std::uint16_t>(version.MS >> 16);
    args.Minor = static_cast<std::uint16_t>(version.MS & 0xFFFF);
    args.Release = static_cast<std::uint16_t>(version.LS >> 16);
    args.Build = static_cast<std::uint16_t>(version.LS & 0xFFFF);
    ChooseUpdateHost(LoadUpdateSettings(dirs), session.Settings().Country, args.WebHost,
                     args.Country);
    args.Config = BuildUpdateConfig();
    args.FromPackage = InstalledFromPackage(session.Info().ExeFullPath());
    return CheckForUpdatesAction(dialogs, dirs.ProgramDir(), args);
}

bool CheckForUpdatesAction(IUpdateDialogs& dialogs, const std::string& programDir,
                           const TUpdateCheckArgs& args, const std::string& shadowParentDir) {
    // Package installs never load the library at all.
    if (args.FromPackage) {
        dialogs.ShowInformation(PackageUpdatesTitle, PackageUpdatesText);
        return false;
    }
    TVmCommonUpgrader upgrader(programDir, shadowParentDir);
    // The library is loaded from a private copy, not from the installed file in the program
    // folder.
    upgrader.UseShadowCopy = true;
    upgrader.MainWindow = args.MainWindow;
    int result = upgrader.RunCheckForUpdates(args);
    if (result == upgUpdatesDownloaded) {
        if (!dialogs.AskWithButtons(
                "Update " + args.ProductName,
                "Updates have been downloaded,\rdo you want to install them now?", "&Install Now",
                false, "Cancel"))
            return false;
        int install = upgFailed;
        // An exception from the install counts as a failure and is reported below.
        try {
            install = upgrader.RunInstallUpdates(args.ProductName);
        } catch (...) {
            install = upgFailed;
        }
        // True tells the caller that the install is under way and the program must close.
        if (install == upgInstalling) return true;
        if (install == upgFailed)
            dialogs.ShowInformation(
                "Unable to download",
                "Unable to download updates\rPlease check your internet settings");
    } else if (result == upgFailed) {
        // A failed check is reported; any other result, such as no updates, returns false without
        // a message, and the upgrader's destructor unloads the library.
        dialogs.ShowInformation("Unable to load", "Unable to load");
    }
    return false;
}
