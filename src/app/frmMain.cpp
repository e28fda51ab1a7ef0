/*
 * The application's main window. It holds its commands as actions in two TActionLists, a toolbar
 * with four screen buttons, three drop-down menus and the "View" box, a page control of working
 * screens, and a status bar. The constructor creates the widgets, restores the saved place, hooks
 * the company system's status reports, opens the last company and registers the screens; only then
 * does it become the system's main receiver. Screen switches go through ShowScreenWithRequest,
 * inside a Changing/Changed lock count. Company openings arrive through ReceiveBroadcast and the
 * first show. The window's place is written to the ini file when it closes.
 */
#include "app/frmMain.h"

#include "app/ActionList.h"
#include "app/AppHelp.h"
#include "app/AppLook.h"
#include "app/ChildFormDlg.h"
#include "app/MainCommands.h"
#include "app/PageControl.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/WaitCursor.h"
#include "app/YesNoDlg.h"
#include "app/cfChart.h"
#include "app/cfClass.h"
#include "app/cfUtils.h"
#include "app/frmAbout.h"
#include "app/frmBaseForm.h"
#include "app/frmSettings.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "platform/IniFile.h"
#include "transactions/TransactionLists.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// A QPointer, so MainForm() gives null once the window has been destroyed.
QPointer<TMainForm> GMainForm;

// Enabled, or greyed with a tooltip that says why.
void EnableWithReason(QAction* action, bool on) {
    // Every enable or disable of an action goes through here, so a greyed menu item always carries
    // a reason in its tooltip.
    action->setEnabled(on);
    // An empty tooltip gives the action's own caption back.
    action->setToolTip(on ? QString() : DisabledReason(action->objectName()));
}

// The working screens of the main window, in registration order.
const struct {
    // Name is the screen's registered name, given to AddScreen with the caption.
    const char* Name;
    const char* Caption;
} MainScreens[] = {
    {snSupplierForm, "Suppliers"},
    {snInvoiceListForm, "Invoices"},
    {snInvoiceEnterForm, "Invoice Entry"},
    {snPaymentListForm, "Payments"},
    {snPaymentEntryForm, "Payment Entry"},
    {snCreditNoteListForm, "Credit notes"},
    {snCreditNoteEnterForm, "Credit note Enter"},
};

// The report actions in menu order, each with a letter of its own; null marks a separator.
const struct {
    // Name is both the action's object name and the command name given to RunMainCommand.
    const char* Name;
    const char* Caption;
} ReportItems[] = {
    {"acRptSupplierList", "&Supplier List"},
    {"acRptSupplierAging", "Summarised &Aging Report"},
    {"acRptSupplierAgingDetail", "&Detailed Aging Report"},
    {nullptr, nullptr},
    {"acRptUnpaidInvoices", "&Unpaid Invoices"},
    {"acRptInvoicesDueXDays", "Invoices Due in &X Days"},
    {"acRptPaidInvoices", "&Paid Invoices"},
    {nullptr, nullptr},
    {"acRptSummarisedPaymentList", "Summarised Payments &List"},
    {"acRptDetailedPaymentList", "Detailed Pa&yments List"},
    {nullptr, nullptr},
    {"acRptCreditNoteList", "Available &Credit Notes List"},
    {nullptr, nullptr},
    {"acRptTransactionList", "&Transaction List"},
};

// "View" items 0-3 and the cut-off periods they select.
const int CutoffPeriods[] = {cpThreeMonths, cpSixMonths, cpTwelveMonths, cpAllData};
// Item 3 is "All Data"; it is used when the stored setting is out of range.
constexpr int DefaultCutoffItem = 3;

// The entry screens, in the order they are asked for unsaved input, and what each one enters.
const struct {
    // CanLeaveScreens stops at the first of these with unsaved input, so this order decides which
    // screen is brought forward.
    const char* Name;
    TTxKind Kind;
} EntryScreens[] = {{snInvoiceEnterForm, tkInvoice},
                    {snPaymentEntryForm, tkPayment},
                    {snCreditNoteEnterForm, tkCreditNote}};

} // namespace

TMainForm* MainForm() {
    return GMainForm;
}

// The order matters: the actions come before the toolbar that shows them, the widgets before
// RestorePosition and the status handler that use them, and the screens before the window becomes
// the main receiver.
TMainForm::TMainForm(TCompanySession& session, QWidget* parent)
    : QMainWindow(parent), FSession(session), FSystem(session.Company()) {
    TCreditorsSystem& system = FSystem;
    GMainForm = this;
    setObjectName("MainForm");
    SetMainWindowWidget(this);

    // 1. Caption and key preview.
    setWindowTitle(ToQ(FSession.Dirs().GetProductFullName()));
    // An application-wide filter acts as the key preview for Alt + the menu letters. The
    // destructor removes it.
    qApp->installEventFilter(this);
    CreateActions();
    CreateToolBar();
    FPages = new TPageControl(this);
    FPages->setObjectName("pcMain");
    setCentralWidget(FPages);
    CreateStatusBar();
    resize(1000, 700);
    // Runs after the default size, so a saved place replaces the 1000 x 700 default, and a missing
    // one keeps it.
    RestorePosition();

    // 2-3. No active page; the busy panes hidden.
    FActionPane->setText(QString());
    FActionPane->hide();
    FProgress->hide();

    // 4. The company system reports its long operations here.
    system.SetStatusHandler([this](TDBSystem*, const std::string& text, int kind, int number) {
        StatusChanged(kind, text, number);
    });
    const QLocale locale = QLocale::system();
    // Amounts are formatted with the system locale's group separator and decimal point.
    system.SetNumberFormat(FromQ(locale.groupSeparator()), FromQ(locale.decimalPoint()));

    // 5. Open the last company.
    TCompanyListManager& list = FSession.Companies();
    // The list is rebuilt and the current company set from the last-used setting before
    // OpenCompany is called.
    list.RebuildList();
    list.SetCurrentCompany(FSession.Settings().Last_Company);
    FSession.OpenCompany(std::string());

    // 6. The "View" box from the setting.
    int item = FSession.Settings().Cutoff_Period;
    // A stored value outside 0-3, such as -1 or 7, falls back to item 3.
    if (item < 0 || item > 3) item = DefaultCutoffItem;
    FCutoff->setCurrentIndex(item);
    // setCurrentIndex does not emit activated, so the cut-off is applied here directly.
    ApplyCutoff(item);

    // 7-9. Screens, look, no tabs.
    RegisterScreens();
    ApplyLook(this);
    // The tabs are hidden; screens are switched from the toolbar and through requests.
    for (int i = 0; i < FPages->PageCount(); ++i)
        FPages->Page(i)->SetTabVisible(false);

    // From here on the main window receives the change notifications first.
    system.SetMainReceiver(this);
    AttachScreensTo(&system);
    UpdateActions();
}

// Undoes each global hook the constructor made. Leaving the shown screen comes first, while the
// pages still exist. Each registration is cleared only while it still points at this window.
TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    if (FPages) SwitchTo(FPages, nullptr);
    if (FSystem.MainReceiver() == this) FSystem.SetMainReceiver(nullptr);
    FSystem.SetStatusHandler({});
    if (MainWindowWidget() == this) SetMainWindowWidget(nullptr);
}

// Looks in the main actions first and then in the report actions.
QAction* TMainForm::Action(const QString& name) const {
    if (QAction* action = FActions->Find(name)) return action;
    return FReportActions->Find(name);
}

void TMainForm::CreateActions() {
    FActions = new TActionList(this);
    FActions->setObjectName("alMain");
    // Adding each action to the window as well lets its shortcut work while the window is active,
    // even when it is shown in no menu.
    auto add = [this](const char* name, const char* caption, TActionList::TExecute execute) {
        QAction* action = FActions->Add(name, caption, std::move(execute));
        addAction(action);
        return action;
    };
    add("acSuppliers", "S&uppliers", [this] { ShowScreen(snSupplierForm); });
    add("acInvoices", "&Invoices",
        [this] { ShowListOrEntry(snInvoiceListForm, snInvoiceEnterForm); });
    add("acPaymentList", "&Payments", [this] {
        // Without the payment list the button starts a new payment, which returns to the
        // supplier screen when it closes.
        TRzChildForm* entry = FindScreen(snPaymentEntryForm);
        // When there is no payment list and the entry screen exists without unsaved input, a new
        // payment is started. Otherwise the entry screen is shown if it has unsaved input, and the
        // list if not.
        if (!HasScreen(snPaymentListForm) && entry && !entry->HasUnsavedChanges())
            ShowScreenWithRequest(snPaymentEntryForm, {TScreenAction::EnterPayment, TEntryMode::New,
                                                       TEntryOrigin::SupplierScreen});
        else
            ShowListOrEntry(snPaymentListForm, snPaymentEntryForm);
    });
    add("acCreditNotes", "&Credit Notes",
        [this] { ShowListOrEntry(snCreditNoteListForm, snCreditNoteEnterForm); });
    add("acSetup", "Company Details...", [this] { EditCompanyDetails(); });
    add("acAddCompany", "Add a new Company...", [this] { AddCompany(); });
    add("acDeleteCompany", "Delete this Company", [this] { DeleteCompany(); });
    add("acBackup", "Backup Companies...", [this] {
        // The company is saved first, so the backup or restore command works from the stored data.
        FSystem.SaveCompany();
        RunMainCommand("acBackup", FSession);
    });
    add("acRestore", "Restore Companies...", [this] {
        FSystem.SaveCompany();
        RunMainCommand("acRestore", FSession);
    });
    add("acImportSupplier", "Import Suppliers...",
        [this] { RunMainCommand("acImportSupplier", FSession); });
    add("acImportChart", "Import Chart...", [this] { RunMainCommand("acImportChart", FSession); });
    add("acChart", "Chart of Accounts...", [] {
        // Nothing happens when there is no child form dialog; UpdateActions keeps these actions
        // disabled then.
        if (TChildFormDialog* host = ChildFormDialog()) ShowChartOfAccounts(*host);
    });
    add("acPaymentMethods", "Payment Methods...", [] {
        if (TChildFormDialog* host = ChildFormDialog()) host->ShowPaymentMethods();
    });
    add("acBankAccounts", "Bank Accounts...", [] {
        if (TChildFormDialog* host = ChildFormDialog()) host->ShowBankAccounts();
    });
    add("acHelp", "&Help", [] { ShowHelpContents(); });
    add("acAbout", "About", [this] { ShowAboutWindow(FSession); });
    add("acCheckForUpdates", "Check for updates...", [this] {
        // The update check waits until no entry screen holds unsaved input; CanLeaveScreens brings
        // such a screen forward instead.
        if (CanLeaveScreens()) RunMainCommand("acCheckForUpdates", FSession);
    });
    add("acQuit", "Quit", [this] { close(); });

    // The toolbar's screen buttons show their captions' accelerators underlined, and Alt +
    // the letter presses the button shown (a hidden one takes no key).
    for (const char* name : {"acSuppliers", "acInvoices", "acPaymentList", "acCreditNotes"}) {
        QAction* action = FActions->Find(name);
        action->setIconText(action->text());
    }
    // Ctrl+Q, shown beside the item in the Setup menu.
    QAction* quit = FActions->Find("acQuit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // WindowShortcut: Ctrl+Q works only while the main window is active.
    quit->setShortcutContext(Qt::WindowShortcut);

    FReportActions = new TActionList(this);
    FReportActions->setObjectName("alReports");
    for (const auto& item : ReportItems) {
        if (!item.Name) continue;
        // Copied into a std::string that the lambda holds by value, so the command name outlives
        // the table loop.
        std::string command = item.Name;
        FReportActions->Add(item.Name, item.Caption,
                            [this, command] { RunMainCommand(command, FSession); });
    }
}

void TMainForm::CreateToolBar() {
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName("tbMenu");
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, FToolBar);
    for (const char* name : {"acSuppliers", "acInvoices", "acPaymentList", "acCreditNotes"})
        FToolBar->addAction(FActions->Find(name));
    FToolBar->addSeparator();

    auto menuButton = [this](const QString& caption, const QString& name, QMenu*& menu) {
        menu = new QMenu(this);
        menu->setObjectName(name);
        auto* button = new QToolButton(FToolBar);
        button->setObjectName("btn" + name);
        button->setText(caption);
        // The window's own key handling drops the menu down (Alt + the accelerator).
        button->setShortcut(QKeySequence());
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        // Greyed items say why.
        menu->setToolTipsVisible(true);
        FToolBar->addWidget(button);
        return button;
    };
    FReportsButton = menuButton("&Reports", "pmReports", FReportsMenu);
    FSetupButton = menuButton("S&etup", "pmCompanies", FCompaniesMenu);
    FHelpButton = menuButton("&Help", "pmHelp", FHelpMenu);
    // Each menu is rebuilt just before it opens, so its items' states and the company list are
    // current.
    connect(FReportsMenu, &QMenu::aboutToShow, this, &TMainForm::BuildReportsMenu);
    connect(FCompaniesMenu, &QMenu::aboutToShow, this, &TMainForm::BuildCompaniesMenu);
    connect(FHelpMenu, &QMenu::aboutToShow, this, &TMainForm::BuildHelpMenu);
    FToolBar->addSeparator();

    auto* spacer = new QWidget(FToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FToolBar->addWidget(spacer);
    auto* view = new QLabel("View ", FToolBar);
    FToolBar->addWidget(view);
    FCutoff = new QComboBox(FToolBar);
    FCutoff->setObjectName("cbCutoff");
    FCutoff->addItems({"Last 3 Months", "Last 6 Months", "Last 12 Months", "All Data"});
    FToolBar->addWidget(FCutoff);
    // activated fires only for the user's choice, not for the constructor's setCurrentIndex.
    connect(FCutoff, &QComboBox::activated, this, &TMainForm::ApplyCutoff);
    ApplyToolBarLook();
}

void TMainForm::ApplyToolBarLook() {
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct {
        const char* Action;
        const char* Icon;
    } icons[] = {{"acSuppliers", "x-office-address-book"},
                 {"acInvoices", "x-office-document"},
                 {"acPaymentList", "document-send"},
                 {"acCreditNotes", "document-revert"}};
    for (const auto& i : icons)
        FActions->Find(i.Action)->setIcon(QIcon::fromTheme(i.Icon));
    const struct {
        QToolButton* Button;
        const char* Icon;
    } buttons[] = {{FReportsButton, "document-print-preview"},
                   {FSetupButton, "preferences-system"},
                   {FHelpButton, "help-browser"}};
    for (const auto& b : buttons) {
        b.Button->setIcon(QIcon::fromTheme(b.Icon));
        b.Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The caption says it opens a menu; the style's small arrow only crowds it.
        b.Button->setProperty("NoMenuIndicator", true);
        QToolButton* button = b.Button;
        // A button whose menu opened a dialog never sees the mouse leave it: let go of it
        // when the menu closes, so that it does not stay looking pressed.
        connect(button->menu(), &QMenu::aboutToHide, button, [button] {
            QMetaObject::invokeMethod(
                button,
                [button] {
                    button->setDown(false);
                    // A leave event is sent only when the cursor really is outside the button, so
                    // a button still under the mouse keeps its hover look.
                    if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
                        button->setAttribute(Qt::WA_UnderMouse, false);
                        QEvent leave(QEvent::Leave);
                        QApplication::sendEvent(button, &leave);
                    }
                    button->update();
                },
                Qt::QueuedConnection);
        });
    }
    FToolBar->setStyleSheet(
        "QToolButton[NoMenuIndicator=\"true\"]::menu-indicator { image: none; width: 0px; }");
}

// The help action is checked first, then the actions that open screens; any other name gets the
// general reason.
QString DisabledReason(const QString& actionName) {
    if (actionName == "acHelp") return "The help guide is not installed";
    static const char* const Screens[] = {"acSuppliers",   "acInvoices",       "acPaymentList",
                                          "acCreditNotes", "acPaymentMethods", "acBankAccounts",
                                          "acChart"};
    for (const char* name : Screens)
        if (actionName == name) return "This screen is not part of this version of Ravelin";
    return "Not available in this version of Ravelin";
}

void TMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    FActionPane = new QLabel(bar);
    FActionPane->setObjectName("spCurrentAction");
    FProgress = new QProgressBar(bar);
    FProgress->setObjectName("spCurrentProgress");
    FProgress->setRange(0, 100);
    FProgress->setMaximumWidth(200);
    // The text stays until an skSessionDate report sets the real date; as a permanent widget it
    // sits at the right of the bar.
    FSessionDate = new QLabel("Session Date: DD/MM/YYYY", bar);
    FSessionDate->setObjectName("spSessionDate");
    bar->addWidget(FActionPane, 1);
    bar->addWidget(FProgress);
    bar->addPermanentWidget(FSessionDate);
}

// The screens are registered in table order into the main page control.
void TMainForm::RegisterScreens() {
    for (const auto& screen : MainScreens)
        AddScreen(FPages, screen.Name, screen.Caption);
}

bool TMainForm::HasScreen(const QString& name) const {
    return FindScreenTab(name) != nullptr;
}

// Called before each menu opens and for each company update. A screen button is enabled when its
// list or its entry screen exists; commands are enabled when HasMainCommand knows them.
void TMainForm::UpdateActions() {
    auto enable = [this](const char* name, bool on) {
        if (QAction* action = Action(name)) EnableWithReason(action, on);
    };
    enable("acSuppliers", HasScreen(snSupplierForm));
    enable("acInvoices", HasScreen(snInvoiceListForm) || HasScreen(snInvoiceEnterForm));
    enable("acPaymentList", HasScreen(snPaymentListForm) || HasScreen(snPaymentEntryForm));
    enable("acCreditNotes", HasScreen(snCreditNoteListForm) || HasScreen(snCreditNoteEnterForm));
    for (const char* name : {"acSetup", "acAddCompany", "acDeleteCompany", "acAbout", "acQuit"})
        enable(name, true);
    for (const char* name :
         {"acBackup", "acRestore", "acImportSupplier", "acImportChart", "acCheckForUpdates"})
        enable(name, HasMainCommand(name));
    TChildFormDialog* host = ChildFormDialog();
    enable("acPaymentMethods", host && host->HasScreen(snPaymentMethodsForm));
    enable("acBankAccounts", host && host->HasScreen(snBankAccountsForm));
    enable("acChart", host && host->HasScreen(snChartForm));
    enable("acHelp", HelpFileExists());
    for (const auto& item : ReportItems)
        if (item.Name) enable(item.Name, HasMainCommand(item.Name));
}

// The report actions belong to FReportActions, not to the menu, so clear() takes them out of the
// menu without deleting them.
void TMainForm::BuildReportsMenu() {
    UpdateActions();
    FReportsMenu->clear();
    for (const auto& item : ReportItems) {
        if (item.Name)
            FReportsMenu->addAction(FReportActions->Find(item.Name));
        else
            FReportsMenu->addSeparator();
    }
}

void TMainForm::BuildCompaniesMenu() {
    UpdateActions();
    FCompaniesMenu->clear();
    QMenu* manage = FCompaniesMenu->addMenu("Manage Companies");
    manage->setObjectName("miManageCompanies");
    manage->addAction(Action("acAddCompany"));
    manage->addAction(Action("acDeleteCompany"));
    manage->addSeparator();
    manage->addAction(Action("acBackup"));
    manage->addAction(Action("acRestore"));

    FChangeCompanyMenu = FCompaniesMenu->addMenu("Change Company");
    FChangeCompanyMenu->setObjectName("miChangeCompany");
    TCompanyListManager& list = FSession.Companies();
    std::vector<int> items;
    // Only active companies are listed, sorted by name regardless of case. The sort is stable, so
    // "Alpha" and "alpha" keep their list order; for example "beta", "Alpha", "alpha" give Alpha,
    // alpha, beta.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i)->Active) items.push_back(i);
    std::stable_sort(items.begin(), items.end(), [&list](int a, int b) {
        return ToQ(list.Item(a)->Name).compare(ToQ(list.Item(b)->Name), Qt::CaseInsensitive) < 0;
    });
    for (int index : items) {
        TCompanyListItem* company = list.Item(index);
        // EscapeAmpersands keeps an "&" in a company name from turning into an accelerator. The
        // action's data and the lambda hold the list index, which ChangeCompany checks again.
        QAction* action = FChangeCompanyMenu->addAction(ToQ(EscapeAmpersands(company->Name)));
        action->setData(index);
        action->setCheckable(true);
        action->setChecked(company == list.CurrentCompany());
        action->setEnabled(company->IsAvailable());
        connect(action, &QAction::triggered, this, [this, index] { ChangeCompany(index); });
    }

    FCompaniesMenu->addAction(Action("acSetup"));
    FCompaniesMenu->addSeparator();
    FCompaniesMenu->addAction(Action("acPaymentMethods"));
    FCompaniesMenu->addAction(Action("acBankAccounts"));
    FCompaniesMenu->addSeparator();
    FCompaniesMenu->addAction(Action("acImportSupplier"));
    // The chart import and chart items appear only for a company that uses a chart of accounts.
    if (FSystem.CompanyRec.Use_Chart) {
        FCompaniesMenu->addAction(Action("acImportChart"));
        FCompaniesMenu->addAction(Action("acChart"));
    }
    FCompaniesMenu->addSeparator();
    FCompaniesMenu->addAction(Action("acQuit"));
}

void TMainForm::BuildHelpMenu() {
    UpdateActions();
    FHelpMenu->clear();
    FHelpMenu->addAction(Action("acHelp"));
    FHelpMenu->addAction(Action("acAbout"));
    FHelpMenu->addAction(Action("acCheckForUpdates"));
}

// Queued, so that the key that asked for it is finished first.
void TMainForm::DropDown(QToolButton* button) {
    // Queued, so that the key that asked for it is finished first.
    QMetaObject::invokeMethod(button, &QToolButton::showMenu, Qt::QueuedConnection);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: Alt + the menus' accelerators. Shortcuts have had their turn before a key
    // press is delivered, so taking the key here (once, not again while it propagates to
    // the parents of the focus widget) leaves the normal shortcut handling as it was.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier) {
            QToolButton* button = key->key() == Qt::Key_R   ? FReportsButton
                                  : key->key() == Qt::Key_E ? FSetupButton
                                  : key->key() == Qt::Key_H ? FHelpButton
                                                            : nullptr;
            if (button) {
                DropDown(button);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowScreen(const QString& name) {
    ShowScreenWithRequest(name, {TScreenAction::SelectFirstControl});
}

// A sheet found under another page control is not shown; SwitchTo then gets null. The request goes
// only to the screen that is now shown on that sheet. The catch calls Changed before rethrowing,
// so the lock count stays balanced when switching throws.
void TMainForm::ShowScreenWithRequest(const QString& name, const TScreenRequest& request) {
    Changing();
    try {
        TTabSheet* sheet = name.isEmpty() ? nullptr : FindScreenTab(name);
        if (sheet && sheet->PageControl() != FPages) sheet = nullptr;
        TRzChildForm* screen = SwitchTo(FPages, sheet);
        if (sheet && screen && GetChildForm(sheet) == screen) PostRequestTo(screen, request);
    } catch (...) {
        Changed();
        throw;
    }
    Changed();
}

// The entry screen wins only while it holds unsaved input, so work in progress is never hidden
// behind its list.
void TMainForm::ShowListOrEntry(const QString& list, const QString& entry) {
    TRzChildForm* entryScreen = FindScreen(entry);
    ShowScreen(entryScreen && entryScreen->HasUnsavedChanges() ? entry : list);
}

// The first entry screen with unsaved input is brought forward with a message, and the caller's
// action is dropped.
bool TMainForm::CanLeaveScreens() {
    for (const auto& entry : EntryScreens) {
        TRzChildForm* screen = FindScreen(entry.Name);
        if (screen && screen->HasUnsavedChanges()) {
            ShowScreen(entry.Name);
            MessageBoxInformation("Abandon Changes", ToQ(UnsavedEntryMessage(entry.Kind)));
            return false;
        }
    }
    return true;
}

// Calls can nest: only the first Changing disables the toolbar and pages, and only the Changed
// that brings the count back to 0 enables them again. With two nested pairs, the count goes 1, 2,
// 1, 0.
void TMainForm::Changing() {
    if (FLockCount == 0) {
        ShowWaitCursor(true);
        FPages->setUpdatesEnabled(false);
        FToolBar->setEnabled(false);
        FPages->setEnabled(false);
    }
    ++FLockCount;
}

void TMainForm::Changed() {
    CheckGreaterThan(FLockCount, 0, "TMainForm.Changed", "", "LockCount");
    if (--FLockCount == 0) {
        FToolBar->setEnabled(true);
        FPages->setEnabled(true);
        FPages->setUpdatesEnabled(true);
        FPages->update();
        ShowWaitCursor(false);
    }
}

// Begin and end disable and enable input around a long operation. processEvents without user input
// paints the pane and the progress bar while the operation runs, but lets no clicks or keys in.
void TMainForm::StatusChanged(int kind, const std::string& text, int number) {
    switch (kind) {
    case skBegin:
        FToolBar->setEnabled(false);
        FPages->setEnabled(false);
        FActionPane->setText(ToQ(text));
        FActionPane->show();
        FActionPane->repaint();
        FActions->SetActive(false);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        break;
    case skProgress:
        // A value outside 0-100, such as -1, resets the bar and hides it.
        if (number >= 0 && number <= 100) {
            FProgress->setValue(number);
            FProgress->show();
        } else {
            FProgress->setValue(0);
            FProgress->hide();
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        break;
    case skEnd:
        FProgress->setValue(0);
        FProgress->hide();
        FActionPane->clear();
        FActionPane->hide();
        FActionPane->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FActions->SetActive(true);
        FToolBar->setEnabled(true);
        FPages->setEnabled(true);
        break;
    case skSessionDate:
        FSessionDate->setText(ToQ(text));
        break;
    default:
        break;
    }
}

// Index 1, for example, selects cpSixMonths; the index itself is stored as the setting read by the
// constructor.
void TMainForm::ApplyCutoff(int index) {
    if (index < 0 || index > 3) return;
    FSystem.SetCutoffPeriod(CutoffPeriods[index]);
    FSession.Settings().Cutoff_Period = index;
}

// Gives the window the caption "company name - product" while a company is open, refreshes the
// actions and makes the invoice and payment buttons visible. It then broadcasts the company change
// and calls the shown hook when one is set.
void TMainForm::UpdateForCompany() {
    TCreditorsSystem& system = FSystem;
    // The open company in the caption, as the taskbar and window switcher show it.
    const QString product = ToQ(FSession.Dirs().GetProductFullName());
    setWindowTitle(system.HasOpenCompany()
                       ? ToQ(system.CompanyRec.Company_Name.Str()) + " - " + product
                       : product);
    UpdateActions();
    for (const char* name : {"acInvoices", "acPaymentList"})
        Action(name)->setVisible(true);
    system.Broadcast({TChanged::Company, TChangeKind::Changed});
    Date session = system.SessionDate();
    if (const TCompanyShownHook& hook = CompanyShownHook())
        hook(session, system.CompanyRec.Practice_Name.Str(),
             system.CompanyRec.Practice_EMail_Address.Str());
}

// The index is checked after CanLeaveScreens, since the list can change while the message is
// shown.
void TMainForm::ChangeCompany(int listIndex) {
    if (!CanLeaveScreens()) return;
    TCompanyListManager& list = FSession.Companies();
    if (listIndex < 0 || listIndex >= list.Count()) return;
    // By its folder: another folder may carry the same GUID.
    const std::string folder = list.Item(listIndex)->Folder;
    TWaitCursor wait;
    FSession.ChangeCompanyFolder(folder);
}

// Does nothing when there is no settings form or it is already open. After editing, the company
// list entry is renamed, so the Change Company menu shows the new name.
void TMainForm::EditCompanyDetails() {
    TSettingsForm* form = SettingsForm();
    if (!form || form->isVisible()) return;
    form->EditCompanyDetails();
    TCreditorsSystem& system = FSystem;
    if (TCompanyListItem* item = system.HasOpenCompany() ? FSession.CompanyItem() : nullptr)
        FSession.Companies().RenameCompany(*item, system.CompanyRec.Company_Name.Str());
    UpdateForCompany();
}

void TMainForm::AddCompany() {
    // An entry screen's input belongs to the open company.
    if (!CanLeaveScreens()) return;
    FSession.NewCompany("New Company");
}

// Three checks in turn: no unsaved entry input, every invoice and credit note settled, and the
// user's OK on the warning.
void TMainForm::DeleteCompany() {
    if (!CanLeaveScreens()) return;
    TCreditorsSystem& system = FSystem;
    if (!system.AllSettled()) {
        MessageBoxInformation("Information", "You cannot delete this company as there are "
                                             "outstanding invoices and/or credit notes");
        return;
    }
    if (MessageBoxWarningOkCancel("Warning",
                                  "If you delete this company you will no longer have access to "
                                  "any invoice, credit note or payment information you have "
                                  "entered") != mrOk)
        return;
    TWaitCursor wait;
    if (system.HasOpenCompany()) FSession.RemoveCompany(system.CompanyGUID());
}

// Only the opening of a company is handled; every other change is ignored here.
void TMainForm::ReceiveBroadcast(const TChange& change) {
    if (change.What != TChanged::Company || change.How != TChangeKind::Opened) return;
    UpdateForCompany();
    AskForCompanyDetails();
}

// FDetailsAsked stops a second request while one is waiting; HandleRequest clears it. The request
// is posted, so the settings form opens after the current event has finished.
void TMainForm::AskForCompanyDetails() {
    if (FDetailsAsked || !FSystem.HasOpenCompany() || FSystem.CompanyRec.Setup_Completed) return;
    FDetailsAsked = true;
    PostRequest({TScreenAction::EditCompanyDetails});
}

void TMainForm::PostRequest(const TScreenRequest& request) {
    PostRequestTo(this, request);
}

// A request is dropped when RequestRecordGone holds for it.
void TMainForm::HandleRequest(const TScreenRequest& request) {
    if (RequestRecordGone(FSystem, request)) return;
    switch (request.Action) {
    case TScreenAction::EditCompanyDetails:
        FDetailsAsked = false;
        EditCompanyDetails();
        break;
    case TScreenAction::EnterInvoice:
        ShowScreenWithRequest(snInvoiceEnterForm, request);
        break;
    case TScreenAction::EnterCreditNote:
        ShowScreenWithRequest(snCreditNoteEnterForm, request);
        break;
    case TScreenAction::EnterPayment:
        ShowScreenWithRequest(snPaymentEntryForm, request);
        break;
    case TScreenAction::ShowSuppliers:
        ShowScreen(snSupplierForm);
        break;
    case TScreenAction::ShowPayments:
        ShowScreen(snPaymentListForm);
        break;
    case TScreenAction::ShowInvoices:
        ShowScreen(snInvoiceListForm);
        break;
    case TScreenAction::ShowCreditNotes:
        ShowScreen(snCreditNoteListForm);
        break;
    case TScreenAction::SelectFirstControl:
        break;
    }
}

// The work runs only at the first show, after the window is visible, so the first screen and the
// details prompt appear over it.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FShownOnce) return;
    FShownOnce = true;
    UpdateForCompany();
    ShowScreen(snSupplierForm);
    AskForCompanyDetails();
}

// Unsaved entry input cancels the close. Otherwise the place is stored before the window closes.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (!CanLeaveScreens()) {
        event->ignore();
        return;
    }
    StorePosition();
    QMainWindow::closeEvent(event);
}

namespace {

const char* const PositionSection = "MainForm Position";
// Room for the title bar above the client area, which the window manager adds.
constexpr int TitleBarAllowance = 32;
// How much of the title bar must be on a screen for the window to be grabbed and moved.
constexpr int GrabbableWidth = 120;

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

// Leaves the window as it is when a grab strip of its title bar lies on a screen. Otherwise it
// moves and shrinks it onto the best screen. For example, with one screen (0,0,1920,1040) and a
// window at (2000,100) sized 800 x 600, x is bound to 1920 - 800 = 1120 and y stays 100, giving
// (1120,100).
QRect KeepOnScreen(const QRect& window, const QList<QRect>& screens) {
    if (screens.isEmpty() || window.isEmpty()) return window;
    // The strip the title bar takes, as far as a user needs it to grab the window.
    const QRect title(window.left(), window.top() - TitleBarAllowance,
                      qMin(window.width(), GrabbableWidth), TitleBarAllowance);
    for (const QRect& area : screens)
        if (area.contains(title)) return window;
    // Onto the screen that shows most of it, or when none does the nearest one: a score of
    // the area shown, or below zero the farther away the screen is.
    auto score = [&window](const QRect& area) {
        const QRect common = area.intersected(window);
        // qint64 keeps the products from overflowing. Any screen that overlaps the window scores
        // above zero and beats every screen that does not.
        if (!common.isEmpty()) return qint64(common.width()) * common.height();
        const QPoint apart = area.center() - window.center();
        return -1 - (qint64(apart.x()) * apart.x() + qint64(apart.y()) * apart.y());
    };
    QRect target = screens.first();
    // Strictly greater, so on a tie the earlier screen stays the target.
    for (const QRect& area : screens)
        if (score(area) > score(target)) target = area;
    QRect placed = window;
    placed.setWidth(qMin(window.width(), target.width()));
    // qMax(1, ...) keeps the height positive on a screen shorter than the title bar allowance.
    placed.setHeight(qMin(window.height(), qMax(1, target.height() - TitleBarAllowance)));
    const int x = qBound(target.left(), window.left(), target.right() + 1 - placed.width());
    // The top bound leaves room for the title bar. The outer qMax keeps the range valid when the
    // window is as tall as the screen.
    const int y =
        qBound(target.top() + TitleBarAllowance, window.top(),
               qMax(target.top() + TitleBarAllowance, target.bottom() + 1 - placed.height()));
    placed.moveTo(x, y);
    return placed;
}

// The Geometry blob is preferred. When it is missing or rejected, the readable keys are used, each
// defaulting to the current value. A saved size under 300 x 200 is ignored.
void TMainForm::RestorePosition() {
    try {
        TIniFile ini(FSession.Dirs().GetAppIniFileName());
        if (!ini.SectionExists(PositionSection)) return;
        // The frame's place and the normal size together, as the window system keeps them:
        // a place read as the client area's and set as the frame's would move the window
        // down by its title bar at every start.
        const QByteArray state = QByteArray::fromBase64(
            QByteArray::fromStdString(ini.ReadString(PositionSection, "Geometry", "")));
        if (state.isEmpty() || !restoreGeometry(state)) {
            QRect saved(ini.ReadInteger(PositionSection, "Left", x()),
                        ini.ReadInteger(PositionSection, "Top", y()),
                        ini.ReadInteger(PositionSection, "Width", width()),
                        ini.ReadInteger(PositionSection, "Height", height()));
            if (saved.width() < 300 || saved.height() < 200) return;
            resize(saved.size());
            move(saved.topLeft());
            if (ini.ReadInteger(PositionSection, "Maximized", 0) != 0)
                setWindowState(windowState() | Qt::WindowMaximized);
        }
        // A screen taken away since (or a smaller one) would leave it where nobody sees it.
        if (!isMaximized()) {
            const QRect placed = KeepOnScreen(geometry(), AvailableScreenAreas());
            if (placed != geometry()) setGeometry(placed);
        }
    } catch (const std::exception&) {
        // A missing or unreadable file leaves the default place.
    }
}

void TMainForm::StorePosition() {
    try {
        TIniFile ini(FSession.Dirs().GetAppIniFileName());
        // When maximised, the normal geometry is stored, so that the next start opens at the
        // normal size rather than the screen's.
        const QRect normal = isMaximized() ? normalGeometry() : geometry();
        ini.BeginUpdate();
        ini.WriteString(PositionSection, "Geometry", saveGeometry().toBase64().toStdString());
        // Readable too: the frame's place and the client area's size, as move and resize
        // take them.
        const QPoint frame =
            isMaximized() ? normal.topLeft() - (geometry().topLeft() - pos()) : pos();
        ini.WriteInteger(PositionSection, "Left", frame.x());
        ini.WriteInteger(PositionSection, "Top", frame.y());
        ini.WriteInteger(PositionSection, "Width", normal.width());
        ini.WriteInteger(PositionSection, "Height", normal.height());
        ini.WriteInteger(PositionSection, "Maximized", isMaximized() ? 1 : 0);
        ini.EndUpdate();
    } catch (const std::exception&) {
        // The place is a convenience; a read-only folder loses nothing else.
    }
}
