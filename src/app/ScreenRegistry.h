#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TDBSystem;
class TPageControl;
class TRzChildForm;
class TTabSheet;

// Screens are created from their names: the class name without its leading "T"
// ("SupplierForm" is TSupplierForm). The classes are registered at start-up.
using TScreenFactory = std::function<TRzChildForm*(QWidget* parent)>;
void RegisterScreenClass(const QString& name, TScreenFactory factory);
template <class T> void RegisterScreenClass(const QString& name) {
    RegisterScreenClass(name, [](QWidget* parent) -> TRzChildForm* { return new T(parent); });
}
bool IsScreenClassRegistered(const QString& name);
// A new screen of the class, or null when no class has this name.
TRzChildForm* CreateScreenByName(const QString& name, QWidget* parent);
void UnregisterScreenClasses();

// The registered screens: each lives in a tab page of a page control and receives the
// company system's change notifications, in registration order, after the main window.

// Creates the named screen in a new page captioned caption; null (and no page) when no class
// has this name.
TTabSheet* AddScreen(TPageControl* pageControl, const QString& name, const QString& caption);
// The page of the named screen, or null.
TTabSheet* FindScreenTab(const QString& name);
// The named screen, or null (also while a released screen awaits rebuilding).
TRzChildForm* FindScreen(const QString& name);
// Registered screens in registration order (released ones left out).
std::vector<TRzChildForm*> RegisteredScreens();

// Releases a sheet's screen: it leaves the broadcasts and is destroyed.
void ReleaseScreen(TTabSheet* sheet);
// Builds the sheet's screen again from the class it remembers; null without one.
TRzChildForm* RebuildScreen(TTabSheet* sheet);

// Makes the registry receive the system's change notifications (done by AddScreen for the
// current system; the main window repeats it when a new system object appears).
void AttachScreensTo(TDBSystem* system);
// Forgets every page and screen (tests; the screens belong to their pages).
void ClearScreenRegistry();
