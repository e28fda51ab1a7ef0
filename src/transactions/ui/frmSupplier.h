#pragma once

#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "app/cfGroupBar.h"
#include "model/txList.h"
#include "transactions/ScreenRequest.h"
#include "transactions/SupplierScreen.h"

#include <QString>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QSplitter;
class IRequestQueue;
class TActionList;
class TCompanySession;
class TCreditorsSystem;
class TGrid;
class TGridHintWindow;
class tSupplier;
class TTxItem;

// The supplier screen: the company's suppliers with what they are owed above, the chosen
// supplier's invoices, credit notes and payments with a running balance below, and the tasks
// that manage both. What the grids show and what the tasks offer come from TSupplierScreen;
// this class binds them to the widgets and turns the tasks into dialogs and requests.
class TSupplierForm : public TRzChildGroupBarForm {
    Q_OBJECT
public:
    // The session and its company stay the main window's and outlive the screen, as does the
    // queue (the main window) that takes its requests.
    TSupplierForm(TCompanySession& session, IRequestQueue& requests, QWidget* parent = nullptr);
    ~TSupplierForm() override;

    TCreditorsSystem& System() const { return FSystem; }
    TSupplierScreen& Rules() { return FRules; }

    QComboBox* cbFilter() const { return FFilter; }
    TGrid* gdSuppliers() const { return FSuppliers; }
    TGrid* gdTrans() const { return FTrans; }
    QCheckBox* cbVoided() const { return FVoided; }
    QSplitter* HSplitter() const { return FHSplitter; }
    QMenu* pmSuppliers() const { return FSupplierMenu; }
    QMenu* pmTrans() const { return FTransMenu; }
    TActionList* Actions() const { return FActions; }
    // An action by name ("acAdd", "acDeleteVoidTxn", ...), or null.
    QAction* Action(const QString& name) const;

    TGridManager<tSupplier>& SupplierManager() { return *FSupplierManager; }
    TGridManager<TTxItem>& TransactionManager() { return *FTxManager; }

    // The hint of a cell as mark-up (empty: none); over a link, the link's hint.
    QString SupplierHintAt(int column, int row) const;
    QString TransactionHintAt(int column, int row) const;
    // The link target of a supplier cell ("http://..." or "mailto:..."), or empty.
    QString SupplierLinkAt(int column, int row) const;

    void ReceiveBroadcast(const TChange& change) override;
    void UpdateSelection() override;
    void RebuildTasks() override;

    // The grid and filter settings of the open company (per-company file).
    void ReadSettings();
    void WriteSettings();

    // Transaction row right-clicked: it becomes current; the menu pops up when attached.
    void TransactionRightClicked(int row, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void PlaceFilter();
    void CreateActions();
    void CreateTasks();
    void CreateMenus();
    void BindGrids();

    void PaintSupplierRow(int row, tSupplier& supplier);
    void PaintTransactionRow(int row, TTxItem& tx);

    void FilterChanged(int index);
    void ApplyFilterIndex(int index);
    void VoidedClicked(bool checked);
    void ShowTransactionsOf(tSupplier* supplier);
    void RefillTransactions();
    void ApplyTitle();
    void ApplyActions();
    void ApplyTransactionActions();
    void ApplySort();
    // The upper grid's height.
    void ApplySplitter(int position);

    // The tasks.
    void AddSupplier();
    void EditSupplier();
    void DeleteSupplier();
    void UndeleteSupplier();
    void MailTo();
    void EditSupplierNote();
    void ToggleAddressDetails();
    void EditTransactionNote();
    void DeleteOrVoidTransaction();
    void PostNew(TScreenAction action);
    void PostTransaction(TEntryMode mode);
    void PayOrUseCurrentTransaction();
    void RunReport(const char* command);

    bool FollowLink(const QPoint& viewportPos);
    QString LinkAt(const QPoint& viewportPos) const;
    void ShowHint(TGrid* grid, const QPoint& viewportPos, const QString& markup);

    TCompanySession& FSession;
    TCreditorsSystem& FSystem;
    IRequestQueue& FRequests;
    TSupplierScreen FRules;
    // The transaction grid's collection while no supplier is current.
    trxList FNoTransactions;

    QComboBox* FFilter = nullptr;
    QSplitter* FHSplitter = nullptr;
    TGrid* FSuppliers = nullptr;
    TGrid* FTrans = nullptr;
    QCheckBox* FVoided = nullptr;
    QMenu* FSupplierMenu = nullptr;
    QMenu* FTransMenu = nullptr;
    QAction* FPopupSeparator = nullptr;
    TActionList* FActions = nullptr;
    TGridHintWindow* FHint = nullptr;

    std::unique_ptr<TGridManager<tSupplier>> FSupplierManager;
    std::unique_ptr<TGridManager<TTxItem>> FTxManager;

    // The stored rows to select once the grids are first filled (0: done or none).
    int FRestoreSupplierRow = 0;
    int FRestoreTxnRow = 0;
    bool FReadingSettings = false;
    int FSplitterPos = 160;
    bool FSplitterPending = true;
};
