#pragma once

// Gives the main window its report commands (options dialog, preview, print, export, e-mail).
void RegisterReportCommands();
