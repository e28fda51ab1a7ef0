#pragma once

#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "app/cfClass.h"
#include "transactions/InvoiceEntry.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;
class QRadioButton;
class TCreditorsSystem;
class TDateEdit;
class TMoneyEdit;
class TPostit;
class tSupplier;

// The coded lines of the entry screen: one row per line of the rules, edited in place. The grid
// only reports what the user does (a cell edited, a row to append or delete, a look-up asked
// for); the screen hands it to the rules and repaints.
class TEntryLinesGrid : public QTableWidget {
    Q_OBJECT
public:
    // Width of the look-up image at the right end of an account-code cell.
    static constexpr int LookupImageWidth = 16;

    explicit TEntryLinesGrid(QWidget* parent = nullptr);

    void SetShowsLookupImage(bool show) { FLookupImage = show; }
    bool ShowsLookupImage() const { return FLookupImage; }
    // The look-up image's rectangle in the viewport (empty when the cell shows none).
    QRect LookupImageRect(int row) const;
    // Opens the cell's editor as Return or a double-click does; false when the cell cannot be
    // edited (the screen may then show why).
    bool EditCell(int row, int column) {
        setCurrentCell(row, column);
        return edit(currentIndex(), AllEditTriggers, nullptr);
    }
    bool Editing() const { return state() == EditingState; }
    // Ends an open cell edit as leaving the cell does, handing its text over.
    void CommitEdit();
    // Tab and Shift+Tab: the next or previous editable cell, appending past the last row; out
    // of the grid before the first cell and from a grid without lines.
    bool TabMove(bool forward) { return focusNextPrevChild(forward); }
    // The in-place editor created last (kept by the cell delegate).
    void SetEditor(QWidget* editor) { FEditor = editor; }
    // Asks the screen whether a cell may be edited; the hint says why not.
    std::function<bool(int row, int column, std::string* hint)> CanEdit;

signals:
    // A cell edit ended with this text (plain, Windows-1252 storable).
    void CellEdited(int row, int column, const QString& text);
    void EditRefused(int row, int column, const QString& hint);
    // Moving past the last row (Down, or Tab out of the last cell).
    void AppendRow();
    void DeleteRow(int row);
    void InsertRefused();
    // F2 anywhere, F3 on the account-code column, or a click on the look-up image.
    void LookupRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The focus to the next (or previous) control of the screen that takes it.
    bool FocusOut(bool next);
    bool FLookupImage = false;
    QPointer<QWidget> FEditor;
};

// The invoice entry screen: a new invoice, or one to edit or view, with its coded lines. What it
// shows and what it checks come from TInvoiceEntry; this class binds the controls to it, shows
// its failures as alert hints and posts its requests.
class TInvoiceEnterForm : public TRzChildForm {
    Q_OBJECT
public:
    // The company stays the main window's and outlives the screen, as does the queue (the main
    // window) that takes its requests.
    TInvoiceEnterForm(TCreditorsSystem& system, IRequestQueue& requests, QWidget* parent = nullptr);
    ~TInvoiceEnterForm() override;

    TCreditorsSystem& System() const { return FSystem; }
    TInvoiceEntry& Rules() { return FRules; }

    bool HasUnsavedChanges() override;
    void ReceiveBroadcast(const TChange& change) override;
    void HandleRequest(const TScreenRequest& request) override;

    // The idle-time update: the recalculation of the lines when a change asked for it.
    void UpdateActions();

    // The money format, captions and supplier list of the open company.
    void UpdateForCompany();

    // The account picker; the program's chart screen unless replaced (tests).
    using TAccountPicker = std::function<bool(std::string& code)>;
    void SetAccountPicker(TAccountPicker picker) { FPicker = std::move(picker); }

    // The controls, by their names.
    TDateEdit* eDate() const { return FDate; }
    QComboBox* cbSupplier() const { return FSupplier; }
    QLineEdit* eReference() const { return FReference; }
    TMoneyEdit* eTotal() const { return FTotal; }
    TMoneyEdit* eTax() const { return FTax; }
    TDateEdit* eDateDue() const { return FDateDue; }
    QCheckBox* cbDiscount() const { return FDiscount; }
    TMoneyEdit* eDiscount() const { return FDiscountAmount; }
    TDateEdit* eDiscountDate() const { return FDiscountDate; }
    QRadioButton* rbNet() const { return FNet; }
    QRadioButton* rbGross() const { return FGross; }
    TPostit* Postit() const { return FPostit; }
    TEntryLinesGrid* gdLines() const { return FLines; }
    QPushButton* btnSaveExit() const { return FSaveExit; }
    QPushButton* btnSaveAndNew() const { return FSaveAndNew; }
    QPushButton* btncanceled() const { return FCancel; }
    // The caption shown beside a control, or null.
    QLabel* CaptionOf(TEntryControl control) const;
    // The control the rules name.
    QWidget* ControlOf(TEntryControl control) const;
    TSimpleComboBoxManager<tSupplier>& SupplierManager() { return *FSupplierManager; }

    // The buttons, as a click runs them.
    void btnSaveExitClick();
    void btnSaveAndNewClick();
    void btncanceledClick();

protected:
    TInvoiceEnterForm(TCreditorsSystem& system, IRequestQueue& requests, TEntryKind kind,
                      QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class TDialogs;

    void CreateControls();
    void ConnectControls();

    // Rules to controls.
    void PaintAll();
    void PaintHeader();
    void PaintStates();
    void PaintCaptions();
    void PaintColumns();
    void PaintLines();
    void PaintRow(int row);
    // Controls to rules: what is being typed when a button is pressed by its shortcut.
    void FlushEdits();

    void ShowFailure(const TEntryFailure& failure);
    void ScheduleRecalc();
    void FocusControl(TEntryControl control);
    void ReturnToCaller();

    // Control events.
    void SupplierChanged();
    void AddSupplier();
    void NetClicked(bool net);
    void DiscountClicked(bool checked);
    void CellEdited(int row, int column, const QString& text);
    void LookUp(int row);
    bool MoneyEntered(TEntryControl control, Money value);

    TCreditorsSystem& FSystem;
    IRequestQueue& FRequests;
    TInvoiceEntry FRules;
    std::unique_ptr<TDialogs> FDialogs;
    TAccountPicker FPicker;
    std::unique_ptr<TSimpleComboBoxManager<tSupplier>> FSupplierManager;
    bool FPainting = false;
    bool FRecalcQueued = false;

    TDateEdit* FDate = nullptr;
    QComboBox* FSupplier = nullptr;
    QLineEdit* FReference = nullptr;
    TMoneyEdit* FTotal = nullptr;
    TMoneyEdit* FTax = nullptr;
    TDateEdit* FDateDue = nullptr;
    QGroupBox* FDiscountGroup = nullptr;
    QCheckBox* FDiscount = nullptr;
    TMoneyEdit* FDiscountAmount = nullptr;
    TDateEdit* FDiscountDate = nullptr;
    QLabel* FAmountsCaption = nullptr;
    QRadioButton* FNet = nullptr;
    QRadioButton* FGross = nullptr;
    TPostit* FPostit = nullptr;
    // The header's rows beside the note.
    QGridLayout* FHeaderGrid = nullptr;
    TEntryLinesGrid* FLines = nullptr;
    QPushButton* FSaveExit = nullptr;
    QPushButton* FSaveAndNew = nullptr;
    QPushButton* FCancel = nullptr;
    QLabel* FDateCaption = nullptr;
    QLabel* FSupplierCaption = nullptr;
    QLabel* FReferenceCaption = nullptr;
    QLabel* FTotalCaption = nullptr;
    QLabel* FTaxCaption = nullptr;
    QLabel* FDateDueCaption = nullptr;
    QLabel* FDiscountAmountCaption = nullptr;
    QLabel* FDiscountDateCaption = nullptr;
};

// The same screen for credit notes: no due date and no discount, the total captioned "Total
// amount:", amounts stored negative, and its own list to return to.
class TCreditNoteEnterForm : public TInvoiceEnterForm {
    Q_OBJECT
public:
    TCreditNoteEnterForm(TCreditorsSystem& system, IRequestQueue& requests,
                         QWidget* parent = nullptr);
};
