#pragma once

class TCompanySession;
class TCreditorsSystem;

#include <string>

// Gives the main window its report commands (options dialog, preview, print, export, e-mail).
void RegisterReportCommands();

// Runs the report launcher of a main-window report action ("acRptSupplierList", ...): asks
// for the options, builds the report and shows it in the preview. False for an unknown action.
bool RunReportLauncher(const std::string& actionName, TCompanySession& session);
