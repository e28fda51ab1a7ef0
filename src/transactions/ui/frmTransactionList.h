#pragma once

#include "app/UpdateMgr.h"
#include "app/cfGroupBar.h"
#include "common/Values.h"
#include "transactions/ScreenRequest.h"

#include <QString>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QMenu;
class IRequestQueue;
class TActionList;
class TCompanySession;
class TCreditorsSystem;
class TGrid;
class TInvoice;
class TGridHintWindow;
class TPayment;
class TCompanyListSettings;
class TTransactionList;
class TTxItem;
enum TTxKind : int;

// The list of one kind of transaction: the invoices, the credit notes or the payments of the
// company in one grid, with a filter in the title bar, the tasks that manage the selected
// transaction and the reports of the kind. What the grid shows and what the tasks offer come
// from TTransactionList; this class binds them to the widgets and turns the tasks into
// dialogs and requests. The invoice list is the base of the other two, which differ only by
// their kind.
class TInvoiceListForm : public TRzChildGroupBarForm {
    Q_OBJECT
public:
    // The session and its company stay the main window's and outlives the screen, as does the queue (the main
    // window) that takes its requests.
    TInvoiceListForm(TCompanySession& session, IRequestQueue& requests, QWidget* parent = nullptr);
    ~TInvoiceListForm() override;

    TCreditorsSystem& System() const { return FSystem; }
    TTransactionList& Rules() { return *FRules; }

    QComboBox* cbFilter() const { return FFilter; }
    TGrid* Grid() const { return FGrid; }
    QMenu* pmList() const { return FMenu; }
    TActionList* Actions() const { return FActions; }
    // An action by name ("acNew", "acView", "acEdit", "acDeleteVoid", "acNote", "acExtra",
    // "acLearn", or a report's main-window command), or null.
    QAction* Action(const QString& name) const;

    // The transaction a grid row shows (none for the empty row), and the row of one (-1).
    TTxItem* Record(int row) const;
    int RowOf(TTxItem* tx) const;
    // Only one of the two binders exists: the invoice one for invoices and credit notes.
    TGridManager<TInvoice>* InvoiceManager() const { return FInvoiceManager.get(); }
    TGridManager<TPayment>* PaymentManager() const { return FPaymentManager.get(); }

    // The hint of a cell as mark-up (empty: none).
    QString HintAt(int column, int row) const;

    void ReceiveBroadcast(const TChange& change) override;
    void UpdateSelection() override;
    void RebuildTasks() override;
    // Filled again, on the record that was selected (or the stored row after a change of
    // company).
    void RefreshScreen() override;

    // Row right-clicked: it becomes the only selected row; the menu pops up.
    void RowRightClicked(int row, const QPoint& globalPos);

protected:
    TInvoiceListForm(TCompanySession& session, IRequestQueue& requests, TTxKind kind,
                     QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DoHide() override;

private:
    void CreateControls();
    void PlaceFilter();
    void CreateActions();
    void CreateTasks();
    void CreateMenu();
    void BindGrid();

    void PaintRow(int row, TTxItem& tx);
    TUpdateManager& Manager() const;
    void RefreshGrid();
    // Before a list out of sight waits to be filled when shown.
    void ReleaseRows(bool restoreRow);
    void HandleRecordBroadcast(const TChange& change);
    void RepaintRows(LRN supplier);

    void FillFilterItems();
    void FilterChanged(int index);
    void ApplySort();
    void RestoreRow();
    void ApplyTitle();
    void ApplyActions();
    void StoreRow();

    // The tasks.
    void Post(const std::optional<TScreenRequest>& request);
    void DeleteOrVoid();
    void EditTransactionNote();
    void ShowGridHint(const QPoint& viewportPos);

    TCompanySession& FSession;
    TCreditorsSystem& FSystem;
    IRequestQueue& FRequests;
    // The rules' names clash with the entry screens': kept out of this header.
    std::unique_ptr<TCompanyListSettings> FSettings;
    std::unique_ptr<TTransactionList> FRules;

    QComboBox* FFilter = nullptr;
    TGrid* FGrid = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FExtraSeparator = nullptr;
    TActionList* FActions = nullptr;
    TGridHintWindow* FHint = nullptr;

    std::unique_ptr<TGridManager<TInvoice>> FInvoiceManager;
    std::unique_ptr<TGridManager<TPayment>> FPaymentManager;
    bool FFillingFilter = false;
    bool FRestoreWhenShown = false;
    // The record selected when the rows were let go; only compared, never read.
    const void* FReselect = nullptr;
};

class TCreditNoteListForm : public TInvoiceListForm {
    Q_OBJECT
public:
    TCreditNoteListForm(TCompanySession& session, IRequestQueue& requests,
                        QWidget* parent = nullptr);
};

class TPaymentListForm : public TInvoiceListForm {
    Q_OBJECT
public:
    TPaymentListForm(TCompanySession& session, IRequestQueue& requests, QWidget* parent = nullptr);
};
