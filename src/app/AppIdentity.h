#pragma once

#include <QIcon>

// Who the program is to the desktop: the application name (the window class "Ravelin", which
// the menu entry's StartupWMClass names), the desktop entry's id (nz.ravelin.Ravelin, also the
// Wayland app id) and the window icon. Set on the application before its first window.
void InstallProgramIdentity();

// The program's icon: the icon theme's (the hicolor icons an installation puts there), else the
// sizes the build makes beside the program.
QIcon ProgramIcon();
