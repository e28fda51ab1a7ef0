#pragma once

// Gives the main window the commands of the tools (import, backup and restore, update check).
void RegisterToolCommands();
