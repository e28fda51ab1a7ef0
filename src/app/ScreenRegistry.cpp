/*
 * Keeps two process-wide registries, built on first use by function-local statics: a
 * case-insensitive map from screen names to factories, and the list of created screens with their
 * tab pages. AddScreen makes a page, builds the screen through its factory, records both and
 * attaches the single dispatcher to the current system. The dispatcher passes each change to the
 * live screens in the order they were added. ReleaseScreen and RebuildScreen swap a page's screen
 * while its entry, and so its place in that order, stays.
 */
#include "app/ScreenRegistry.h"

#include "app/AppLook.h"
#include "app/PageControl.h"
#include "app/cfClass.h"
#include "model/DBSystem.h"

#include <QHash>
#include <QPointer>
#include <vector>

namespace {

// Keys are lower-cased, so "SupplierForm" and "supplierform" share one slot; registering a name
// again replaces the earlier factory.
QHash<QString, TScreenFactory>& Classes() {
    static QHash<QString, TScreenFactory> classes;
    return classes;
}

// Both pointers turn null when their object is deleted elsewhere, so lookups pass over destroyed
// pages and screens. ReleaseScreen also nulls Screen while the entry stays.
struct TEntry {
    QString Name;
    QPointer<TTabSheet> Sheet;
    QPointer<TRzChildForm> Screen;
};

std::vector<TEntry>& Entries() {
    static std::vector<TEntry> entries;
    return entries;
}

// Passes each notification to the registered screens in registration order.
class TScreenDispatcher : public IBroadcastReceiver {
public:
    void ReceiveBroadcast(const TChange& change) override {
        auto& entries = Entries();
        // By index: a handler may add screens while the message goes round.
        for (size_t i = 0; i < entries.size(); ++i) {
            // Copied rather than referenced: a push_back from a handler can reallocate the vector
            // and leave a reference into it dangling.
            QPointer<TRzChildForm> screen = entries[i].Screen;
            if (screen) screen->ReceiveBroadcast(change);
        }
    }
};

TScreenDispatcher& Dispatcher() {
    static TScreenDispatcher dispatcher;
    return dispatcher;
}

// The company whose notifications the screens receive (the main window's).
TDBSystem*& AttachedSystem() {
    static TDBSystem* system = nullptr;
    return system;
}

QString Key(const QString& name) {
    return name.toLower();
}

TEntry* EntryOf(const TTabSheet* sheet) {
    for (TEntry& entry : Entries())
        if (entry.Sheet == sheet) return &entry;
    return nullptr;
}

} // namespace

void RegisterScreenClass(const QString& name, TScreenFactory factory) {
    Classes().insert(Key(name), std::move(factory));
}

bool IsScreenClassRegistered(const QString& name) {
    return Classes().contains(Key(name));
}

TRzChildForm* CreateScreenByName(const QString& name, QWidget* parent) {
    auto it = Classes().constFind(Key(name));
    // An empty factory counts as no class, the same as an unknown name.
    if (it == Classes().constEnd() || !*it) return nullptr;
    TRzChildForm* screen = (*it)(parent);
    if (screen) screen->setObjectName(name);
    return screen;
}

void UnregisterScreenClasses() {
    Classes().clear();
}

TTabSheet* AddScreen(TPageControl* pageControl, const QString& name, const QString& caption) {
    if (!pageControl || !IsScreenClassRegistered(name)) return nullptr;
    TTabSheet* sheet = pageControl->AddPage(caption);
    sheet->setObjectName("ts" + name);
    sheet->SetScreenClass(name);
    TRzChildForm* screen = CreateScreenByName(name, sheet);
    if (screen) {
        sheet->SetControl(screen);
        screen->hide();
    }
    // The entry is kept even when the factory gave null, so RebuildScreen can still build the
    // screen later.
    Entries().push_back({name, sheet, screen});
    AttachScreensTo(AttachedSystem());
    return sheet;
}

TTabSheet* FindScreenTab(const QString& name) {
    for (const TEntry& entry : Entries())
        if (entry.Sheet && entry.Name.compare(name, Qt::CaseInsensitive) == 0) return entry.Sheet;
    return nullptr;
}

TRzChildForm* FindScreen(const QString& name) {
    for (const TEntry& entry : Entries())
        if (entry.Sheet && entry.Name.compare(name, Qt::CaseInsensitive) == 0) return entry.Screen;
    return nullptr;
}

std::vector<TRzChildForm*> RegisteredScreens() {
    std::vector<TRzChildForm*> screens;
    for (const TEntry& entry : Entries())
        if (entry.Screen) screens.push_back(entry.Screen);
    return screens;
}

void ReleaseScreen(TTabSheet* sheet) {
    TEntry* entry = EntryOf(sheet);
    // Setting Screen to null first takes the screen out of the broadcasts and RegisteredScreens
    // before anything else happens to it.
    TRzChildForm* screen = entry ? entry->Screen.data() : nullptr;
    if (!screen) return;
    entry->Screen = nullptr;
    screen->hide();
    // Destroyed later: the screen may be in one of its own handlers right now.
    screen->setParent(nullptr);
    screen->deleteLater();
}

TRzChildForm* RebuildScreen(TTabSheet* sheet) {
    TEntry* entry = EntryOf(sheet);
    // A sheet that still has its screen gets that screen back unchanged; an unknown sheet gets
    // null.
    if (!entry || entry->Screen) return entry ? entry->Screen.data() : nullptr;
    TRzChildForm* screen = CreateScreenByName(sheet->ScreenClass(), sheet);
    if (!screen) return nullptr;
    sheet->SetControl(screen);
    ApplyLook(screen);
    screen->hide();
    entry->Screen = screen;
    return screen;
}

void AttachScreensTo(TDBSystem* system) {
    AttachedSystem() = system;
    if (system) system->RegisterScreen(&Dispatcher());
}

void ClearScreenRegistry() {
    // The dispatcher leaves the system before the pointer is forgotten, so no later change reaches
    // the emptied list.
    if (TDBSystem* system = AttachedSystem()) system->UnregisterScreen(&Dispatcher());
    AttachedSystem() = nullptr;
    // Only the entries are forgotten; no page or screen is deleted here.
    Entries().clear();
}
