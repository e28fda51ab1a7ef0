#pragma once

#include "common/lib/clRTTI.h"

#include <cstdint>
#include <string>

class TCompanySession;
class TDirManager;

// The update check: the program builds a small XML configuration, loads the external update
// library and reacts to its result codes; the library does all network work.

// What the configuration text carries. The check itself uses the defaults.
struct TUpdateConfig {
    bool UseWininet = true;
    int Timeout = 3600;
    bool UseProxy = false;
    std::string ProxyServer;
    std::string ProxyUser;
    std::string ProxyPwd;
    int ProxyPort = 0;
    int ProxyAuthType = 0;
    bool UseFirewall = false;
    std::string FwHost;
    int FwPort = 0;
    int FwType = 0;
    bool FwLogin = false;
    std::string FwUser;
    std::string FwPwd;
};

// "<xml><config><UseWininet>1</UseWininet><Timeout>3600</Timeout></config></xml>" for the
// defaults; proxy and firewall elements follow only when they are used.
std::string BuildUpdateConfig(const TUpdateConfig& config = TUpdateConfig());

// The host names of the update web sites, one per country. They are supplied by the
// installation (section "Update Settings" of the application settings file); the program has
// no built-in hosts and never writes them.
class TUpdateSettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::string AU_Update_Host;
    std::string NZ_Update_Host;
    std::string UK_Update_Host;
};
// Read from the application settings file each time (empty hosts when there are none).
TUpdateSettings LoadUpdateSettings(const TDirManager& dirs);

// The web host and the country code passed to the library: 1 Australia, 2 United Kingdom,
// anything else New Zealand (0).
void ChooseUpdateHost(const TUpdateSettings& settings, int country, std::string& webHost,
                      int& countryCode);

// The arguments of CheckForUpdates besides the library's own.
struct TUpdateCheckArgs {
    std::string ProductName;
    std::intptr_t MainWindow = 0;
    std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    std::string WebHost;
    int Country = 0;
    std::string Config;
    // The program came from the system's package manager, which brings its updates too.
    bool FromPackage = false;
};

// The package that installed the program file at programPath, as the package manager's own
// query answers ("dpkg-query --search"; query names the program to run); "" when no package
// holds the file or the query cannot be run.
std::string OwningPackage(const std::string& programPath, const std::string& query = "dpkg-query");
// Whether the program file was installed by its package, "ravelin".
bool InstalledFromPackage(const std::string& programPath, const std::string& query = "dpkg-query");
// What "Check for updates..." says instead of checking when that is so.
extern const char* const PackageUpdatesTitle;
extern const char* const PackageUpdatesText;

// Where the shadow copy of the library goes: never the program folder, which a user may not
// write to and which must stay as installed; a private folder of this user's runtime folder
// ($XDG_RUNTIME_DIR), else of the temp folder.
std::string UpdateShadowParentDir();

// Drives the update library. Freeing it unloads the library.
class TVmCommonUpgrader {
public:
    // programDir ends with "/"; the library is programDir + "libvmupgcor.so". Its shadow copy
    // is made in a private folder created under shadowParentDir for as long as it is loaded.
    explicit TVmCommonUpgrader(const std::string& programDir,
                               const std::string& shadowParentDir = UpdateShadowParentDir());
    ~TVmCommonUpgrader();
    TVmCommonUpgrader(const TVmCommonUpgrader&) = delete;
    TVmCommonUpgrader& operator=(const TVmCommonUpgrader&) = delete;

    bool UseShadowCopy = true;
    // The window given to InitDllApplication and to the calls; 0 when there is none.
    std::intptr_t MainWindow = 0;

    const std::string& LibraryPath() const { return FLibraryPath; }
    // The loaded shadow copy; "" while none is loaded.
    const std::string& ShadowPath() const { return FShadowPath; }
    std::uint32_t LastCheckValue() const { return FLastCheckValue; }
    bool Loaded() const { return FHandle != nullptr; }

    // Loads the library when it is not loaded yet; whether it is loaded afterwards.
    bool LoadUpdateLibrary();
    // Unloads the library and removes the shadow copy with its folder.
    void UnloadUpdateLibrary();
    // 255 when the library cannot be loaded; a 102 reloads the library and calls once more.
    int RunCheckForUpdates(const TUpdateCheckArgs& args);
    // 255 when the library cannot be loaded, else the library's result.
    int RunInstallUpdates(const std::string& productName);

private:
    void* Lookup(const char* name) const;
    void RemoveShadow();

    void* FHandle = nullptr;
    std::string FLibraryPath;
    std::string FShadowParentDir;
    std::string FShadowPath;
    void* FCheckForUpdates = nullptr;
    void* FCheckForUpdatesEx = nullptr;
    void* FInstallUpdates = nullptr;
    void* FInstallUpdatesEx = nullptr;
    void* FGetLastError = nullptr;
    void* FFilesWaitingToBeInstalled = nullptr;
    void* FReportFirstRun = nullptr;
    void* FInitDllApplication = nullptr;
    std::uint32_t FLastCheckValue = 0;
};

// How the check talks to the user.
class IUpdateDialogs {
public:
    virtual ~IUpdateDialogs() = default;
    virtual void ShowInformation(const std::string& title, const std::string& text) = 0;
    // Two buttons; true for the first.
    virtual bool AskWithButtons(const std::string& title, const std::string& text,
                                const std::string& yesCaption, bool yesIsDefault,
                                const std::string& noCaption) = 0;
};

// "Check for updates...": checks, offers to install what was downloaded and reports a
// failure. True when an update is being installed, so the program must close.
bool CheckForUpdatesAction(TCompanySession& session, IUpdateDialogs& dialogs,
                           std::intptr_t mainWindow);
// The same with the library folder, product, version, country and hosts given; the shadow
// copy goes under shadowParentDir.
bool CheckForUpdatesAction(IUpdateDialogs& dialogs, const std::string& programDir,
                           const TUpdateCheckArgs& args,
                           const std::string& shadowParentDir = UpdateShadowParentDir());
