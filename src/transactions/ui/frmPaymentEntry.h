#pragma once

// UpdateMgr.h needs the grid class complete.
#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "app/cfClass.h"
#include "transactions/PaymentEntry.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBank_Account;
class TCreditorsSystem;
class TDateEdit;
class TPaymentMethod;
class TPostit;
class tSupplier;

// The rows of one of the payment screen's grids, read from the rules as the view asks for
// them: a tick or a typed amount goes to the rules and repaints its row, so a grid of
// thousands of invoices costs only the rows on the screen.
class TPaymentRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TPaymentRowsModel(TPaymentEntry& rules, TPaymentGrid grid, QObject* parent = nullptr);

    TPaymentGrid Grid() const { return FGrid; }
    bool IsCheckColumn(int column) const;
    // The rows as the rules hold them now (after a supplier or a notification).
    void Reload();
    void RowChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A check state flips its box; an edit text is a typed amount paid.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A typed amount was refused: the hint to show under the cell.
    void AmountRefused(int row, const QString& hint);
    // The totals changed.
    void Allocated();

private:
    const TPaymentGridColumn& Column(int column) const;
    int RulesRowCount() const;

    TPaymentEntry& FRules;
    TPaymentGrid FGrid;
    // The rows the view knows of; the rules may hold others until Reload.
    int FRowsShown = 0;
};

// Check boxes drawn in the middle of their cells and flipped by a click anywhere in the cell or
// by Space; the amount paid edited as text of at most 12 characters.
class TPaymentCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The payment screen: one supplier's payment spread over its unpaid invoices and unused credit
// notes, or a stored payment shown (its method, bank account, reference and note open to change
// in edit mode; a voided one with its void date and reason). Opened by the payment request; the
// rules of TPaymentEntry decide everything, this class binds them to the widgets, shows their
// failures and posts the requests that follow.
class TPaymentEntryForm : public TRzChildForm {
    Q_OBJECT
public:
    // The company stays the main window's and outlives the screen, as does the queue (the main
    // window) that takes its requests.
    TPaymentEntryForm(TCreditorsSystem& system, IRequestQueue& requests, QWidget* parent = nullptr);
    ~TPaymentEntryForm() override;

    TCreditorsSystem& System() const { return FSystem; }
    TPaymentEntry& Rules() { return FRules; }

    QComboBox* cbSupplier() const { return FSupplier; }
    TDateEdit* eDate() const { return FDate; }
    QComboBox* cbPaymentMethod() const { return FMethod; }
    QComboBox* cbBankAccount() const { return FBankAccount; }
    QLineEdit* eReference() const { return FReference; }
    QLabel* lblReference() const { return FReferenceCaption; }
    QLineEdit* cxInvoiceTotal() const { return FInvoiceTotal; }
    QLineEdit* cxCreditNoteTotal() const { return FCreditNoteTotal; }
    QLineEdit* cxPayment() const { return FPaymentTotal; }
    QTableView* gdInvoices() const { return FInvoices; }
    QTableView* gdCredits() const { return FCredits; }
    QGroupBox* gbVoid() const { return FVoidGroup; }
    QLabel* lblVoidDate() const { return FVoidDate; }
    QLineEdit* edtVoidReason() const { return FVoidReason; }
    TPostit* Postit() const { return FPostit; }
    QPushButton* btnSaveExit() const { return FSaveExit; }
    QPushButton* btnSave() const { return FSaveNew; }
    QPushButton* btnFinished() const { return FFinished; }
    TPaymentRowsModel* InvoiceModel() const { return FInvoiceModel; }
    TPaymentRowsModel* CreditModel() const { return FCreditModel; }

    bool HasUnsavedChanges() override;
    void ReceiveBroadcast(const TChange& change) override;
    void HandleRequest(const TScreenRequest& request) override;

    // The buttons.
    void SaveAndExit();
    void SaveAndNew();
    void Finish();
    // Escape: as "Cancel", asking first when there is input to lose.
    void EscapePressed();
    // Insert in the combos: the set-up dialogs; the account or method added is chosen. False
    // when nothing was added.
    bool InsertBankAccount();
    bool InsertPaymentMethod();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class TDialogs;

    void CreateControls();
    void BindCombos();

    void Open(const TScreenRequest& request);
    // Follows what the rules decided after a button or a request.
    void Follow(const TPaymentOutcome& outcome);
    void PostReturn();

    // Everything shown, from the rules.
    void ShowAll();
    void ShowSupplierChoices();
    void ShowDetails();
    void ShowMethodControls();
    void ShowGrids();
    void ShowTotals();
    void ShowCurrentCell(bool focus);
    void ShowFailure(const TPaymentFailure& failure);
    QWidget* ControlOf(TPaymentControl control) const;

    // The user's changes.
    void SupplierChosen();
    void BankAccountChosen();
    void PaymentMethodChosen();
    void DateEdited();
    void ReferenceEdited(const QString& text);
    void TakeNote();
    // What the edits hold as they stand, before a button acts on it.
    void TakeInput();

    TCreditorsSystem& FSystem;
    IRequestQueue& FRequests;
    TPaymentEntry FRules;
    std::unique_ptr<TDialogs> FDialogs;

    TRecordComboBox* FSupplier = nullptr;
    TDateEdit* FDate = nullptr;
    TRecordComboBox* FMethod = nullptr;
    TRecordComboBox* FBankAccount = nullptr;
    QLabel* FReferenceCaption = nullptr;
    QLineEdit* FReference = nullptr;
    QLineEdit* FInvoiceTotal = nullptr;
    QLineEdit* FCreditNoteTotal = nullptr;
    QLineEdit* FPaymentTotal = nullptr;
    QWidget* FGridsPanel = nullptr;
    QTableView* FInvoices = nullptr;
    QTableView* FCredits = nullptr;
    TPaymentRowsModel* FInvoiceModel = nullptr;
    TPaymentRowsModel* FCreditModel = nullptr;
    QGroupBox* FVoidGroup = nullptr;
    QLabel* FVoidDate = nullptr;
    QLineEdit* FVoidReason = nullptr;
    QWidget* FVoidSpace = nullptr;
    TPostit* FPostit = nullptr;
    QPushButton* FSaveExit = nullptr;
    QPushButton* FSaveNew = nullptr;
    QPushButton* FFinished = nullptr;

    std::unique_ptr<TSimpleComboBoxManager<tSupplier>> FSupplierManager;
    std::unique_ptr<TSimpleComboBoxManager<TBank_Account>> FBankAccountManager;
    std::unique_ptr<TSimpleComboBoxManager<TPaymentMethod>> FMethodManager;

    // Set while the screen fills its controls, so that their change signals are not taken
    // for the user's.
    int FFilling = 0;
};
