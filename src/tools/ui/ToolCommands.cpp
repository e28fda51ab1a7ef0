#include "tools/ui/ToolCommands.h"

#include "app/MainCommands.h"
#include "app/frmBaseForm.h"
#include "common/lib/AppInfo.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "tools/ui/ToolDialogs.h"
#include "tools/ui/frmBackupRestore.h"
#include "tools/ui/frmImport.h"

#include <QWidget>
#include <filesystem>

const char* const NoUpdateHostText =
    "No update web site is set up for this installation, so updates cannot be checked.";

void RunUpdateCheck() {
    TGuiToolDialogs dialogs;
    std::string host;
    int country = 0;
    ChooseUpdateHost(LoadUpdateSettings(), IniFileSettings().Country, host, country);
    TVmCommonUpgrader probe(DirManager().ProgramDir());
    std::error_code ec;
    // Without the library the check itself reports that it cannot load it; an installed package
    // gets its updates elsewhere, as the check says.
    if (host.empty() && std::filesystem::exists(probe.LibraryPath(), ec) &&
        !InstalledFromPackage(ApplicationInfo().ExeFullPath())) {
        dialogs.ShowInformation("Check for updates", NoUpdateHostText);
        return;
    }
    QWidget* window = MainWindowWidget();
    std::intptr_t handle = window ? static_cast<std::intptr_t>(window->winId()) : 0;
    if (CheckForUpdatesAction(dialogs, handle) && window) window->close();
}

void RegisterToolCommands() {
    SetMainCommand("acImportSupplier",
                   [](TCreditorsSystem& system) { RunCSVImport(system, ikSuppliers); });
    SetMainCommand("acImportChart",
                   [](TCreditorsSystem& system) { RunCSVImport(system, ikChart); });
    SetMainCommand("acBackup", [](TCreditorsSystem& system) { RunBackup(system); });
    SetMainCommand("acRestore", [](TCreditorsSystem& system) { RunRestore(system); });
    SetMainCommand("acCheckForUpdates", [](TCreditorsSystem&) { RunUpdateCheck(); });
}
