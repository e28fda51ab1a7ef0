#pragma once

class TCompanySession;

// Gives the main window the commands of the tools (import, backup and restore, update check).
void RegisterToolCommands();

// "Check for updates...": the update library asked through the stock dialogs; when an update
// is being installed the main window is closed. With no update web site set up for the
// country the user is told so and the library is not called.
void RunUpdateCheck(TCompanySession& session);

// The message for an installation without an update web site.
extern const char* const NoUpdateHostText;
