#pragma once

class TDirManager;

#include <string>

class QWidget;
class THelpWindow;

// The user guide: HTML pages in the program's data folder (guide/ beside the program in the
// build tree, share/ravelin/guide/ when installed), shown in the program's help window. Its
// file contents.txt lists the pages in order with the help contexts and screens each serves.
// Fixed at start-up; the help commands do nothing when the guide is missing.
void SetHelpFileName(const std::string& fileName);
const std::string& HelpFileName();
bool HelpFileExists();
// The guide's first page (index.html) in the program's data folder.
std::string DefaultHelpFileName(const TDirManager& dirs);

// The help window at the guide's contents.
void ShowHelpContents();
// The help window at the page of a help context number; the contents when no page has it.
void ShowHelpContext(int context);
// The help window at the page of the widget: the first of it and the widgets that hold it with
// a help context (a dialog's own, or the property "HelpContext" of a screen) or a page of its
// own (its object name in the contents); the page of the screen shown in its window when none
// does; else the contents.
void ShowHelpFor(QWidget* widget);
// The page ShowHelpFor opens ("" for the contents).
std::string HelpPageFor(QWidget* widget);
// The page of a help context ("" when none).
std::string HelpPageForContext(int context);

// F1 anywhere in the program opens the help for the focused widget (or the active window).
void InstallHelpKey();
// The help window while it is open; none else.
THelpWindow* HelpWindow();
// Closes and frees the help window (at the end of the run).
void CloseHelpWindow();
