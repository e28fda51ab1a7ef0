#pragma once

#include "app/AppMessages.h"
#include "model/DBSystem.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class TActionList;
class TCompanySession;
class TCreditorsSystem;
class TPageControl;
class TTabSheet;

// The main window: toolbar with its drop-down menus, the page control of the working
// screens (one shown at a time), the "View" cut-off box and the status bar. It opens a
// company when it is created, switches, adds and deletes companies, moves between screens on
// requests posted to it (its screens are handed the window as their request queue), and shows
// the company system's long operations.
class TMainForm : public QMainWindow,
                  public IBroadcastReceiver,
                  public IRequestTarget,
                  public IRequestQueue {
    Q_OBJECT
public:
    // The window works on this company for its whole life and hands it to every screen,
    // dialog and command.
    explicit TMainForm(TCompanySession& session, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ShowScreenWithRequest with SelectFirstControl; an empty or unknown name hides the shown
    // screen.
    void ShowScreen(const QString& name);
    void ShowScreenWithRequest(const QString& name, const TScreenRequest& request);
    // False (after showing the screen and "Changes have not been saved.") while an entry
    // screen holds unsaved input.
    bool CanLeaveScreens();
    // The busy section: nested calls, the window disabled while inside.
    void Changing();
    void Changed();
    int LockCount() const { return FLockCount; }
    void UpdateForCompany();

    // The company of the list entry (Change Company menu).
    void ChangeCompany(int listIndex);
    void EditCompanyDetails();
    void AddCompany();
    void DeleteCompany();

    void ReceiveBroadcast(const TChange& change) override;
    // A request naming a record the company no longer holds is dropped: no screen changes.
    void HandleRequest(const TScreenRequest& request) override;
    // Queues the request for this window.
    void PostRequest(const TScreenRequest& request) override;
    // The company system's status callback.
    void StatusChanged(int kind, const std::string& text, int number);

    // Rebuild the drop-down menus as they are built when they drop down.
    void BuildReportsMenu();
    void BuildCompaniesMenu();
    void BuildHelpMenu();
    // Enables the actions whose screen, dialog or command exists.
    void UpdateActions();

    TCreditorsSystem& Company() const { return FSystem; }
    TCompanySession& Session() const { return FSession; }

    QToolBar* tbMenu() const { return FToolBar; }
    QComboBox* cbCutoff() const { return FCutoff; }
    TPageControl* pcMain() const { return FPages; }
    QLabel* spCurrentAction() const { return FActionPane; }
    QProgressBar* spCurrentProgress() const { return FProgress; }
    QLabel* spSessionDate() const { return FSessionDate; }
    QMenu* pmReports() const { return FReportsMenu; }
    QMenu* pmCompanies() const { return FCompaniesMenu; }
    QMenu* pmHelp() const { return FHelpMenu; }
    QMenu* ChangeCompanyMenu() const { return FChangeCompanyMenu; }
    QToolButton* ReportsButton() const { return FReportsButton; }
    QToolButton* SetupButton() const { return FSetupButton; }
    QToolButton* HelpButton() const { return FHelpButton; }
    TActionList* MainActions() const { return FActions; }
    TActionList* ReportActions() const { return FReportActions; }
    // An action of either list by name ("acSuppliers", "acRptSupplierList" ...).
    QAction* Action(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCompanySession& FSession;
    TCreditorsSystem& FSystem;
    void CreateActions();
    void CreateToolBar();
    void CreateStatusBar();
    void RegisterScreens();
    void ApplyCutoff(int index);
    void ShowListOrEntry(const QString& list, const QString& entry);
    bool HasScreen(const QString& name) const;
    void DropDown(QToolButton* button);
    // Icons from the theme beside the captions, menu buttons without a glyph that are let go
    // of when their menu closes.
    void ApplyToolBarLook();
    // Posts one request for the details of a company not yet set up (not one per cause).
    void AskForCompanyDetails();
    // The window's place and size, kept in the application's INI file between runs.
    void RestorePosition();
    void StorePosition();

    QToolBar* FToolBar = nullptr;
    QComboBox* FCutoff = nullptr;
    TPageControl* FPages = nullptr;
    QLabel* FActionPane = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FSessionDate = nullptr;
    QMenu* FReportsMenu = nullptr;
    QMenu* FCompaniesMenu = nullptr;
    QMenu* FChangeCompanyMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QToolButton* FReportsButton = nullptr;
    QToolButton* FSetupButton = nullptr;
    QToolButton* FHelpButton = nullptr;
    TActionList* FActions = nullptr;
    TActionList* FReportActions = nullptr;
    int FLockCount = 0;
    bool FShownOnce = false;
    bool FDetailsAsked = false;
};

// The program's main window (null before it exists).
TMainForm* MainForm();

// The window's client rectangle moved (and shrunk) onto the screen area that shows most of it
// when not enough of its title bar would be on any of the screens' available areas to grab
// it; unchanged otherwise.
QRect KeepOnScreen(const QRect& window, const QList<QRect>& screens);

// Why the main window's action of that name is greyed (its tooltip while it is).
QString DisabledReason(const QString& actionName);
