#pragma once

#include "common/Values.h"

#include <functional>
#include <string>

class TCompanySession;

// Commands that other parts of the program give the main window, by the name of the action
// that runs them (the report launchers "acRptSupplierList" ..., "acBackup", "acRestore",
// "acImportSupplier", "acImportChart", "acCheckForUpdates"). An action without its command
// is disabled. A command works on the session that the main window hands it.
using TMainCommand = std::function<void(TCompanySession& session)>;
void SetMainCommand(const std::string& actionName, TMainCommand command);
bool HasMainCommand(const std::string& actionName);
// Runs the command; false when there is none.
bool RunMainCommand(const std::string& actionName, TCompanySession& session);
void ClearMainCommands();

// Told the session date and the practice's name and e-mail address whenever the main window
// updates for the open company (the report preview keeps them for exports and e-mail).
using TCompanyShownHook = std::function<void(Date sessionDate, const std::string& practiceName,
                                             const std::string& practiceEMail)>;
void SetCompanyShownHook(TCompanyShownHook hook);
const TCompanyShownHook& CompanyShownHook();
