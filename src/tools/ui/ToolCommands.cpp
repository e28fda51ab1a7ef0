/*
 * Binds the tool commands to main-window command names and runs the update check. RunUpdateCheck
 * picks an update host from the stored update settings and the session's country. It stops with a
 * message only when no host is set, the update library exists and the program was not installed
 * from a package. Otherwise it passes the session, the stock dialogs and the main window's native
 * handle to CheckForUpdatesAction.
 */
#include "tools/ui/ToolCommands.h"

#include "app/MainCommands.h"
#include "app/frmBaseForm.h"
#include "common/lib/AppInfo.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "session/CompanySession.h"
#include "tools/ui/ToolDialogs.h"
#include "tools/ui/frmBackupRestore.h"
#include "tools/ui/frmImport.h"

#include <QWidget>
#include <filesystem>

const char* const NoUpdateHostText =
    "No update web site is set up for this installation, so updates cannot be checked.";

void RunUpdateCheck(TCompanySession& session) {
    TGuiToolDialogs dialogs;
    std::string host;
    int country = 0;
    ChooseUpdateHost(LoadUpdateSettings(session.Dirs()), session.Settings().Country, host, country);
    TVmCommonUpgrader probe(session.Dirs().ProgramDir());
    // The error_code overload of exists does not throw; an error while checking the path counts as
    // not existing.
    std::error_code ec;
    // Without the library the check itself reports that it cannot load it; an installed package
    // gets its updates elsewhere, as the check says.
    if (host.empty() && std::filesystem::exists(probe.LibraryPath(), ec) &&
        !InstalledFromPackage(session.Info().ExeFullPath())) {
        dialogs.ShowInformation("Check for updates", NoUpdateHostText);
        return;
    }
    QWidget* window = MainWindowWidget();
    // Zero is passed as the handle when there is no main window.
    std::intptr_t handle = window ? static_cast<std::intptr_t>(window->winId()) : 0;
    // The window is closed only when the action returns true and a main window exists.
    if (CheckForUpdatesAction(session, dialogs, handle) && window) window->close();
}

void RegisterToolCommands() {
    // Each name is bound to a lambda that receives the current session. The two import commands
    // differ only in the kind they pass to RunCSVImport.
    SetMainCommand("acImportSupplier",
                   [](TCompanySession& session) { RunCSVImport(session, ikSuppliers); });
    SetMainCommand("acImportChart",
                   [](TCompanySession& session) { RunCSVImport(session, ikChart); });
    SetMainCommand("acBackup", [](TCompanySession& session) { RunBackup(session); });
    SetMainCommand("acRestore", [](TCompanySession& session) { RunRestore(session); });
    SetMainCommand("acCheckForUpdates", [](TCompanySession& session) { RunUpdateCheck(session); });
}
