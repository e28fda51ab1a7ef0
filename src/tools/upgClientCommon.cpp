#include "tools/upgClientCommon.h"

#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"
#include "tools/upgConstants.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

const char* const UpdateSettingsSection = "Update Settings";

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

TUpdateSettings LoadUpdateSettings() {
    TUpdateSettings settings;
    std::string fileName = DirManager().GetAppIniFileName();
    if (FileExists(fileName)) {
        std::string missing;
        LoadObjFromIniFile(&settings, fileName, missing, UpdateSettingsSection);
    }
    return settings;
}

void ChooseUpdateHost(const TUpdateSettings& settings, int country, std::string& webHost,
                      int& countryCode) {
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

TVmCommonUpgrader::TVmCommonUpgrader(const std::string& programDir)
    : FLibraryPath(IncludeTrailingPathDelimiter(programDir) + UpdateLibraryFileName),
      FShadowPath(FLibraryPath + UpdateShadowExtension) {}

TVmCommonUpgrader::~TVmCommonUpgrader() {
    UnloadUpdateLibrary();
}

void* TVmCommonUpgrader::Lookup(const char* name) const {
    return ::dlsym(FHandle, name);
}

bool TVmCommonUpgrader::LoadUpdateLibrary() {
    if (FHandle) return true;
    {
        // The library may look for its own files beside it while it loads.
        TCurrentDirGuard inProgramDir(ExtractFilePath(FLibraryPath));
        std::string loadPath = FLibraryPath;
        if (UseShadowCopy) {
            std::error_code ec;
            std::filesystem::remove(FShadowPath, ec);
            if (!FileExists(FLibraryPath)) return false;
            std::filesystem::copy_file(FLibraryPath, FShadowPath,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                std::filesystem::remove(FShadowPath, ec);
                return false;
            }
            loadPath = FShadowPath;
        }
        FHandle = ::dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle) {
            const char* error = ::dlerror();
            DebugLogFmt("Update library: %s", error ? error : "");
            if (UseShadowCopy) {
                std::error_code ec;
                std::filesystem::remove(FShadowPath, ec);
            }
            return false;
        }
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
    if (FInitDllApplication && MainWindow != 0)
        reinterpret_cast<TInitDllApplication>(FInitDllApplication)(MainWindow);
    return true;
}

void TVmCommonUpgrader::UnloadUpdateLibrary() {
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    FCheckForUpdates = FCheckForUpdatesEx = FInstallUpdates = FInstallUpdatesEx = nullptr;
    FGetLastError = FFilesWaitingToBeInstalled = FReportFirstRun = FInitDllApplication = nullptr;
    // Once unloaded the copy serves nothing; leaving it would litter the program folder.
    if (UseShadowCopy) {
        std::error_code ec;
        std::filesystem::remove(FShadowPath, ec);
    }
}

int TVmCommonUpgrader::RunCheckForUpdates(const TUpdateCheckArgs& args) {
    FLastCheckValue = 0;
    auto check = [&]() {
        std::uint32_t value = 0;
        int result = reinterpret_cast<TCheckForUpdates>(FCheckForUpdates)(
            args.ProductName.c_str(), args.MainWindow, upgClientKind, args.Major, args.Minor,
            args.Release, args.Build, args.WebHost.c_str(), args.Country, args.Config.c_str(),
            &value);
        FLastCheckValue = result == upgUpdatesDownloaded ? value : 0;
        return result;
    };
    if (!LoadUpdateLibrary()) return upgFailed;
    int result = check();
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

bool CheckForUpdatesAction(IUpdateDialogs& dialogs, std::intptr_t mainWindow) {
    TUpdateCheckArgs args;
    args.ProductName = DirManager().GetProductName();
    args.MainWindow = mainWindow;
    const TFileVersion& version = ApplicationInfo().FileVersion();
    args.Major = static_cast<std::uint16_t>(version.MS >> 16);
    args.Minor = static_cast<std::uint16_t>(version.MS & 0xFFFF);
    args.Release = static_cast<std::uint16_t>(version.LS >> 16);
    args.Build = static_cast<std::uint16_t>(version.LS & 0xFFFF);
    ChooseUpdateHost(LoadUpdateSettings(), IniFileSettings().Country, args.WebHost, args.Country);
    args.Config = BuildUpdateConfig();
    return CheckForUpdatesAction(dialogs, DirManager().ProgramDir(), args);
}

bool CheckForUpdatesAction(IUpdateDialogs& dialogs, const std::string& programDir,
                           const TUpdateCheckArgs& args) {
    TVmCommonUpgrader upgrader(programDir);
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
        try {
            install = upgrader.RunInstallUpdates(args.ProductName);
        } catch (...) {
            install = upgFailed;
        }
        if (install == upgInstalling) return true;
        if (install == upgFailed)
            dialogs.ShowInformation(
                "Unable to download",
                "Unable to download updates\rPlease check your internet settings");
    } else if (result == upgFailed) {
        dialogs.ShowInformation("Unable to load", "Unable to load");
    }
    return false;
}
