/*
 * Runs the invoice and credit note entry screen: a header of date, supplier, reference, amounts,
 * due date and discount, a note, a grid of lines, and the save and cancel buttons. Every value
 * lives in the rules object FRules; the Paint methods copy it into the controls under FPainting,
 * so handlers ignore the signals that painting raises, while each user change goes straight into
 * FRules. Cell edits never touch the grid's model: the delegate emits CellEdited with the typed
 * text, and the rules decide what the cell then shows, with the grid's CanEdit callback asking
 * them first whether a cell may be edited. After a change, ScheduleRecalc queues one recalculation
 * on the event loop, and save, cancel and incoming requests call FlushEdits first so every pending
 * edit reaches the rules.
 */
#include "transactions/ui/frmInvoiceEnter.h"

#include "app/EntryEdits.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "app/cfChart.h"
#include "app/frmBase.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "model/suList.h"
#include "transactions/EditHelpers.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Height in pixels of every line row in the grid.
constexpr int RowHeight = 21;
// The note beside the header: as high as an invoice's header, never lower than this.
constexpr int NoteHeight = 150;
// Lower bound for the note's height, used with NoteHeight as the upper bound in PaintStates.
constexpr int MinNoteHeight = 72;
// What a line cell holds for its editor: the plain text, without mark-up or currency sign.
constexpr int EditTextRole = Qt::UserRole + 1;

// The amount, tax and total columns are right-aligned and parsed as money.
bool IsMoneyColumn(int column) {
    return column == lcAmount || column == lcTax || column == lcTotal;
}

// Edits a line cell in place and hands the typed text to the grid instead of the model, so that
// the rules decide what the cell then shows. Draws the look-up image of account-code cells.
class TLineCellDelegate : public TMarkupDelegate {
public:
    explicit TLineCellDelegate(TEntryLinesGrid* grid) : TMarkupDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // A frameless editor fits inside the cell.
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (IsMoneyColumn(index.column())) {
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            RestrictToAmount(editor);
            // Money cells take only amount characters, up to MoneyEditLength.
            editor->setMaxLength(MoneyEditLength);
        } else {
            // Other cells take Windows-1252 text, the account-code column limited to 20.
            RestrictToWin1252(editor, index.column() == lcChart ? 20 : -1);
        }
        // The grid remembers the editor so CommitEdit can commit and close it from outside.
        FGrid->SetEditor(editor);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        // A key that opened the editor has already typed into it.
        if (!line->text().isEmpty()) return;
        // The editor opens on the plain text with all of it selected, so typing replaces it.
        line->setText(index.data(EditTextRole).toString());
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // Leaving a cell unchanged is no edit: a tax typed by hand must survive passing over
        // the amount.
        if (text == index.data(EditTextRole).toString()) return;
        // The model is left untouched; the form's CellEdited handler passes the text to the rules
        // and repaints the row.
        emit FGrid->CellEdited(index.row(), index.column(), text);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect rect = option.rect;
        // The editor stops short of the look-up image so the image stays visible while typing.
        if (index.column() == lcChart && FGrid->ShowsLookupImage())
            rect.setRight(rect.right() - TEntryLinesGrid::LookupImageWidth);
        editor->setGeometry(rect);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is drawn first; the image is painted over its right end.
        TMarkupDelegate::paint(painter, option, index);
        if (index.column() != lcChart || !FGrid->ShowsLookupImage()) return;
        const QRect image = ImageRect(option.rect);
        painter->save();
        // A light grey box with a grey border holding three dark dots, 4 pixels apart from 4
        // pixels inside the box's left edge.
        painter->setPen(QColor(0x80, 0x80, 0x80));
        painter->setBrush(QColor(0xEC, 0xEC, 0xEC));
        painter->drawRect(image.adjusted(0, 0, -1, -1));
        painter->setBrush(QColor(0x40, 0x40, 0x40));
        painter->setPen(Qt::NoPen);
        const int y = image.center().y();
        for (int dot = 0; dot < 3; ++dot)
            painter->drawEllipse(QPoint(image.left() + 4 + dot * 4, y), 1, 1);
        painter->restore();
    }

    // For a cell spanning x 0 to 99 and y 0 to 20 and a LookupImageWidth of w, the box starts at x
    // 100 - w and y 2, and is w - 2 wide and 17 high.
    static QRect ImageRect(const QRect& cell) {
        return QRect(cell.right() - TEntryLinesGrid::LookupImageWidth + 1, cell.top() + 2,
                     TEntryLinesGrid::LookupImageWidth - 2, cell.height() - 4);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        // Tab, Backtab, F2 and F3 are taken from the editor before it sees them.
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                const bool forward = key->key() == Qt::Key_Tab;
                // The typed text is committed and the editor closed before moving, so the edit
                // reaches the rules first.
                emit const_cast<TLineCellDelegate*>(this)->commitData(editor);
                emit const_cast<TLineCellDelegate*>(this)->closeEditor(editor, NoHint);
                // If the grid is destroyed before the timer fires, the move is skipped.
                QPointer<TEntryLinesGrid> grid = FGrid;
                // After the edit has reached the rules and the row is repainted.
                QTimer::singleShot(0, grid, [grid, forward] {
                    if (!grid) return;
                    grid->setFocus();
                    // Tab moves forward, Backtab moves back.
                    grid->TabMove(forward);
                });
                return true;
            }
            if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3) {
                // The look-up works on the committed code.
                const int row = FGrid->currentRow(), column = FGrid->currentColumn();
                emit const_cast<TLineCellDelegate*>(this)->commitData(editor);
                emit const_cast<TLineCellDelegate*>(this)->closeEditor(editor, NoHint);
                // The rules decide whether the key (2 for F2, 3 for F3) opens the look-up in this
                // column.
                if (TInvoiceEntry::KeyOpensLookup(key->key() == Qt::Key_F2 ? 2 : 3, column))
                    emit FGrid->LookupRequested(row);
                // Swallowed either way, so the key does not reach the editor.
                return true;
            }
        }
        return TMarkupDelegate::eventFilter(object, event);
    }

private:
    TEntryLinesGrid* FGrid;
};

} // namespace

// --- TEntryLinesGrid -----------------------------------------------------------------------------

TEntryLinesGrid::TEntryLinesGrid(QWidget* parent) : QTableWidget(parent) {
    setObjectName("gdLines");
    setColumnCount(LineColumnCount);
    // The delegate routes every cell edit through the grid's signals.
    setItemDelegate(new TLineCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // An editor opens on a double-click, on any typed key, or on clicking a cell that is already
    // selected.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    // Tab moves are done by focusNextPrevChild instead of the view's own navigation.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    // Row heights are fixed at RowHeight with the row numbers hidden.
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setHighlightSections(false);
    // Header clicks neither select nor sort columns.
    horizontalHeader()->setSectionsClickable(false);
}

QRect TEntryLinesGrid::LookupImageRect(int row) const {
    // An empty rect when the image is off or the row is out of range, so a click there never opens
    // the look-up.
    if (!FLookupImage || row < 0 || row >= rowCount()) return QRect();
    return TLineCellDelegate::ImageRect(visualRect(model()->index(row, lcChart)));
}

bool TEntryLinesGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only a real request to edit asks the rules; the view also calls this on every click.
    const bool asked = trigger == AllEditTriggers || (editTriggers() & trigger);
    // Without a CanEdit callback, or while an editor is already open, the rules are not asked.
    if (asked && index.isValid() && state() != EditingState && CanEdit) {
        std::string hint;
        if (!CanEdit(index.row(), index.column(), &hint)) {
            // A refusal with an empty hint leaves the cell closed and shows nothing.
            if (!hint.empty()) emit EditRefused(index.row(), index.column(), ToQ(hint));
            return false;
        }
    }
    return QTableWidget::edit(index, trigger, event);
}

void TEntryLinesGrid::CommitEdit() {
    // Without an open editor there is nothing to commit.
    if (state() != EditingState || !FEditor) return;
    QWidget* editor = FEditor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TEntryLinesGrid::focusNextPrevChild(bool next) {
    // With an editor open the base class moves focus; the delegate has already handled Tab and
    // Backtab there.
    if (state() == EditingState) return QTableWidget::focusNextPrevChild(next);
    // Tab out of a grid without lines goes to the next control of the screen.
    if (rowCount() == 0) return FocusOut(next);
    // With no current cell, the search starts on the first row.
    int row = qMax(currentRow(), 0), column = currentColumn();
    // Only a visible, non-zero-width column other than the total takes the cursor.
    auto editable = [this](int c) {
        return c != lcTotal && !isColumnHidden(c) && columnWidth(c) > 0;
    };
    for (;;) {
        // Past the last column the search wraps to column -1 of the next row, then steps on to
        // column 0; before the first, it wraps to the previous row's end.
        column += next ? 1 : -1;
        if (column >= LineColumnCount) {
            column = -1;
            // Tabbing past the last line asks for a new one; when none is added, the focus stays
            // where it is.
            if (++row >= rowCount()) {
                emit AppendRow();
                if (row >= rowCount()) return true;
            }
            continue;
        }
        if (column < 0) {
            column = LineColumnCount;
            // Shift+Tab before the first cell of the first line leaves the grid backwards.
            if (--row < 0) return FocusOut(false);
            continue;
        }
        if (editable(column)) break;
    }
    // For example, Tab on the last editable cell of row 2 of 5 lands on the first editable column
    // of row 3.
    setCurrentCell(row, column);
    return true;
}

bool TEntryLinesGrid::FocusOut(bool next) {
    // The scroll area would keep the focus among its own parts.
    QWidget* target = next ? nextInFocusChain() : previousInFocusChain();
    while (target && target != this &&
           !(target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)))
        target = next ? target->nextInFocusChain() : target->previousInFocusChain();
    // Nothing else on the chain to take the focus.
    if (!target || target == this) return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TEntryLinesGrid::keyPressEvent(QKeyEvent* event) {
    const int row = currentRow(), column = currentColumn();
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
        // Both keys are swallowed, whether they open the look-up or not.
        if (row >= 0 && TInvoiceEntry::KeyOpensLookup(event->key() == Qt::Key_F2 ? 2 : 3, column))
            emit LookupRequested(row);
        return;
    case Qt::Key_Insert:
        // Insert never adds a line here; the form tells the rules that it was refused.
        emit InsertRefused();
        return;
    case Qt::Key_Delete:
        // Ctrl+Delete asks for the current line to be deleted; plain Delete goes to the base view.
        if (event->modifiers() & Qt::ControlModifier) {
            if (row >= 0) emit DeleteRow(row);
            return;
        }
        break;
    case Qt::Key_Down:
        // Down on the last line asks for a new one and moves into it when one was added, in the
        // same column or column 0 when there was none.
        if (row == rowCount() - 1 && !(event->modifiers() & Qt::ControlModifier)) {
            emit AppendRow();
            if (rowCount() > row + 1) setCurrentCell(row + 1, qMax(column, 0));
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the current cell through edit(), so CanEdit still decides.
        if (currentIndex().isValid() && state() != EditingState) {
            edit(currentIndex(), AllEditTriggers, event);
            return;
        }
        break;
    default:
        break;
    }
    QTableWidget::keyPressEvent(event);
}

void TEntryLinesGrid::mousePressEvent(QMouseEvent* event) {
    // A left click on the look-up image selects the cell and opens the look-up instead of starting
    // an edit.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == lcChart &&
        LookupImageRect(index.row()).contains(event->position().toPoint())) {
        setCurrentCell(index.row(), index.column());
        emit LookupRequested(index.row());
        return;
    }
    QTableWidget::mousePressEvent(event);
}

// --- The dialogs of the rules ------------------------------------------------------------------

class TInvoiceEnterForm::TDialogs : public IInvoiceEntryDialogs {
public:
    explicit TDialogs(TInvoiceEnterForm& form) : FForm(form) {}

    bool ConfirmCancel(const std::string& caption, const std::string& text) override {
        // True only when the user chose OK.
        return MessageBoxInformationOkCancel(ToQ(caption), ToQ(text)) == mrOk;
    }

    TAbandonAnswer AskAbandon(const std::string& title, const std::string& text) override {
        // Any answer other than the Save button counts as Cancel.
        return AskWithButtons(ToQ(title), ToQ(text), "Save", mrYes, "Cancel")
                   ? TAbandonAnswer::Save
                   : TAbandonAnswer::Cancel;
    }

    std::optional<std::string> SelectAccountCode(const std::string&,
                                                 const std::string& initialCode) override {
        std::string code = initialCode;
        // A picker set on the form replaces the application's account-code look-up; either one
        // edits code in place.
        const bool picked = FForm.FPicker ? FForm.FPicker(code) : ::SelectAccountCode(code);
        if (!picked) return std::nullopt;
        return code;
    }

    void Busy(bool on) override { ShowWaitCursor(on); }

private:
    TInvoiceEnterForm& FForm;
};

// --- TInvoiceEnterForm ---------------------------------------------------------------------------

TInvoiceEnterForm::TInvoiceEnterForm(TCreditorsSystem& system, IRequestQueue& requests,
                                     QWidget* parent)
    : TInvoiceEnterForm(system, requests, TEntryKind::Invoice, parent) {}

// The invoice constructor calls this one with TEntryKind::Invoice, and the credit note screen with
// TEntryKind::CreditNote.
TInvoiceEnterForm::TInvoiceEnterForm(TCreditorsSystem& system, IRequestQueue& requests,
                                     TEntryKind kind, QWidget* parent)
    : TRzChildForm(parent), FSystem(system), FRequests(requests), FRules(system, kind),
      FDialogs(std::make_unique<TDialogs>(*this)) {
    // The object name tells the two kinds of screen apart.
    setObjectName(kind == TEntryKind::CreditNote ? "CreditNoteEnterForm" : "InvoiceEnterForm");
    // Controls must exist before the supplier manager takes the combo, and the manager before
    // ConnectControls connects its Change signal; UpdateForCompany paints last.
    CreateControls();
    // The combo lists only the suppliers that TInvoiceEntry::ListsSupplier accepts.
    FSupplierManager = std::make_unique<TSimpleComboBoxManager<tSupplier>>(
        FSupplier, &FSystem.Suppliers,
        [](tSupplier& s) { return TInvoiceEntry::ListsSupplier(s); });
    // A supplier whose code changes moves to its sorted place.
    FSupplierManager->SetSortAfterChange(true);
    ConnectControls();
    // The date is the screen's first control.
    SetFirstControl(FDate);
    UpdateForCompany();
}

// Reset before the members are destroyed, so the manager never outlives its combo.
TInvoiceEnterForm::~TInvoiceEnterForm() {
    // The manager lets go of the combo before the combo goes.
    FSupplierManager.reset();
}

void TInvoiceEnterForm::CreateControls() {
    auto* body = new QWidget(ContentArea());
    body->setObjectName("pnlEntry");
    ContentLayout()->addWidget(body, 1);
    // Margins 12 pixels at the sides and 10 at top and bottom, with 8 pixels between the blocks.
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);

    auto caption = [body](const char* name) {
        auto* label = new QLabel(body);
        label->setObjectName(name);
        return label;
    };

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* header = new QGridLayout;
    // Kept so PaintStates can measure the header's height for the note.
    FHeaderGrid = header;
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(6);

    FDate = new TDateEdit(body);
    FDate->setObjectName("eDate");
    FDate->setFixedWidth(120);
    // Captions are created empty; PaintCaptions fills them from the rules.
    FDateCaption = caption("lDate");
    // Code and name, as the list shows them.
    FSupplier = new TRecordComboBox(body);
    FSupplier->setObjectName("cbSupplier");
    FSupplier->setMinimumWidth(260);
    // Filtered so Insert on the supplier combo adds a supplier.
    FSupplier->installEventFilter(this);
    FSupplierCaption = caption("lSupplier");
    FReference = new QLineEdit(body);
    FReference->setObjectName("eReference");
    RestrictToWin1252(FReference, TInvoiceEntry::FieldLength(TEntryControl::Reference));
    FReference->setFixedWidth(120);
    FReferenceCaption = caption("lReference");
    FTotal = new TMoneyEdit(body);
    FTotal->setObjectName("eTotal");
    // The total and tax always show a value, never empty text.
    FTotal->SetNeverEmpty(true);
    FTotal->setFixedWidth(120);
    FTotalCaption = caption("lTotal");
    FTax = new TMoneyEdit(body);
    FTax->setObjectName("eTax");
    FTax->SetNeverEmpty(true);
    FTax->setFixedWidth(120);
    FTaxCaption = caption("lTax");
    FDateDue = new TDateEdit(body);
    FDateDue->setObjectName("eDateDue");
    FDateDue->setFixedWidth(120);
    FDateDueCaption = caption("lDateDue");

    header->addWidget(FDateCaption, 0, 0);
    header->addWidget(FDate, 0, 1);
    header->addWidget(FSupplierCaption, 0, 2);
    // The supplier spans three header columns.
    header->addWidget(FSupplier, 0, 3, 1, 3);
    header->addWidget(FReferenceCaption, 1, 0);
    header->addWidget(FReference, 1, 1);
    header->addWidget(FTotalCaption, 1, 2);
    header->addWidget(FTotal, 1, 3);
    header->addWidget(FTaxCaption, 1, 4);
    header->addWidget(FTax, 1, 5);
    header->addWidget(FDateDueCaption, 2, 0);
    header->addWidget(FDateDue, 2, 1);

    FDiscountGroup = new QGroupBox(body);
    FDiscountGroup->setObjectName("gbDiscount");
    auto* discount = new QHBoxLayout(FDiscountGroup);
    discount->setContentsMargins(8, 4, 8, 4);
    FDiscount = new QCheckBox(FDiscountGroup);
    FDiscount->setObjectName("cbDiscount");
    // Right-to-left puts the check box to the right of its text.
    FDiscount->setLayoutDirection(Qt::RightToLeft);
    FDiscountAmount = new TMoneyEdit(FDiscountGroup);
    FDiscountAmount->setObjectName("eDiscount");
    FDiscountAmount->setFixedWidth(120);
    FDiscountAmountCaption = new QLabel(FDiscountGroup);
    FDiscountAmountCaption->setObjectName("lDiscount");
    FDiscountDate = new TDateEdit(FDiscountGroup);
    FDiscountDate->setObjectName("eDiscountDate");
    FDiscountDate->setFixedWidth(120);
    FDiscountDateCaption = new QLabel(FDiscountGroup);
    FDiscountDateCaption->setObjectName("lDiscountDate");
    discount->addWidget(FDiscount);
    discount->addSpacing(12);
    discount->addWidget(FDiscountAmountCaption);
    discount->addWidget(FDiscountAmount);
    discount->addSpacing(12);
    discount->addWidget(FDiscountDateCaption);
    discount->addWidget(FDiscountDate);
    discount->addStretch(1);
    // The discount row spans all six header columns.
    header->addWidget(FDiscountGroup, 3, 0, 1, 6);

    auto* amounts = new QHBoxLayout;
    FAmountsCaption = caption("lAmounts");
    FNet = new QRadioButton(body);
    FNet->setObjectName("rbNet");
    FGross = new QRadioButton(body);
    FGross->setObjectName("rbGross");
    amounts->addWidget(FAmountsCaption);
    amounts->addWidget(FNet);
    amounts->addSpacing(12);
    amounts->addWidget(FGross);
    amounts->addStretch(1);
    header->addLayout(amounts, 4, 0, 1, 6);
    // The empty seventh column takes any extra width, so the fields keep their sizes.
    header->setColumnStretch(6, 1);
    // Rows keep their height when the credit note hides the due date and the discount.
    header->setRowStretch(5, 1);

    top->addLayout(header, 1);
    FPostit = new TPostit(body);
    FPostit->setObjectName("Postit");
    // The height set here is replaced in PaintStates.
    FPostit->setFixedSize(240, NoteHeight);
    top->addWidget(FPostit, 0, Qt::AlignTop);
    outer->addLayout(top);

    FLines = new TEntryLinesGrid(body);
    outer->addWidget(FLines, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FSaveExit = new QPushButton(body);
    FSaveExit->setObjectName("btnSaveExit");
    FSaveAndNew = new QPushButton(body);
    FSaveAndNew->setObjectName("btnSaveAndNew");
    FCancel = new QPushButton(body);
    FCancel->setObjectName("btncanceled");
    // Every button is at least 90 pixels wide.
    for (QPushButton* button : {FSaveExit, FSaveAndNew, FCancel}) {
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);

    // Captions focus their controls (Alt + the underlined letter).
    FDateCaption->setBuddy(FDate);
    FSupplierCaption->setBuddy(FSupplier);
    FReferenceCaption->setBuddy(FReference);
    FTotalCaption->setBuddy(FTotal);
    FTaxCaption->setBuddy(FTax);
    FDateDueCaption->setBuddy(FDateDue);
    FDiscountAmountCaption->setBuddy(FDiscountAmount);
    FDiscountDateCaption->setBuddy(FDiscountDate);

    setTabOrder(FDate, FSupplier);
    setTabOrder(FSupplier, FReference);
    setTabOrder(FReference, FTotal);
    setTabOrder(FTotal, FTax);
    setTabOrder(FTax, FDateDue);
    setTabOrder(FDateDue, FDiscount);
    setTabOrder(FDiscount, FDiscountAmount);
    setTabOrder(FDiscountAmount, FDiscountDate);
    setTabOrder(FDiscountDate, FNet);
    setTabOrder(FNet, FGross);
    setTabOrder(FGross, FLines);
    // The note takes part in the tab order through its inner text edit.
    setTabOrder(FLines, FPostit->mNotes());
    setTabOrder(FPostit->mNotes(), FSaveExit);
    setTabOrder(FSaveExit, FSaveAndNew);
    setTabOrder(FSaveAndNew, FCancel);

    // Enter in the header saves (or closes a viewed item), as the default button of the screen.
    for (QWidget* edit : std::initializer_list<QWidget*>{FDate, FReference, FTotal, FTax, FDateDue,
                                                         FDiscountAmount, FDiscountDate})
        edit->installEventFilter(this);
}

void TInvoiceEnterForm::ConnectControls() {
    // Painting also changes these dates; FPainting keeps those changes from going back to the
    // rules.
    connect(FDate, &TDateEdit::DateChanged, this, [this] {
        if (!FPainting) FRules.SetDate(GetDateEditValue(FDate));
    });
    connect(FDateDue, &TDateEdit::DateChanged, this, [this] {
        if (!FPainting) FRules.SetDateDue(GetDateEditValue(FDateDue));
    });
    connect(FDiscountDate, &TDateEdit::DateChanged, this, [this] {
        if (!FPainting) FRules.SetDiscountDate(GetDateEditValue(FDiscountDate));
    });
    connect(FReference, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!FPainting) FRules.SetReference(FromQ(text));
    });
    // The money edits hand each entered value to MoneyEntered; a false return rejects it.
    FTotal->SetValidateHandler(
        [this](Money value) { return MoneyEntered(TEntryControl::Total, value); });
    FTax->SetValidateHandler(
        [this](Money value) { return MoneyEntered(TEntryControl::Tax, value); });
    FDiscountAmount->SetValidateHandler(
        [this](Money value) { return MoneyEntered(TEntryControl::DiscountAmount, value); });
    // Only a supplier chosen in the combo reaches the rules, through SupplierChanged.
    connect(FSupplierManager.get(), &TComboBoxManagerBase::Change, this,
            &TInvoiceEnterForm::SupplierChanged);
    connect(FDiscount, &QCheckBox::clicked, this, &TInvoiceEnterForm::DiscountClicked);
    connect(FNet, &QRadioButton::clicked, this, [this] { NetClicked(true); });
    connect(FGross, &QRadioButton::clicked, this, [this] { NetClicked(false); });
    FPostit->SetOnTextChange([this](TPostit& note) {
        if (!FPainting) FRules.NoteChanged(note.Text());
    });

    // The grid asks the rules whether a cell may be edited, and takes their hint for the refusal.
    FLines->CanEdit = [this](int row, int column, std::string* hint) {
        return FRules.CanEditCell(row, column, hint);
    };
    connect(FLines, &TEntryLinesGrid::CellEdited, this, &TInvoiceEnterForm::CellEdited);
    connect(FLines, &TEntryLinesGrid::EditRefused, this,
            [this](int row, int column, const QString& hint) {
                // The refusal shows under the cell, at least 200 pixels wide.
                const QRect cell = FLines->visualRect(FLines->model()->index(row, column));
                Alert()->ShowAlertAt(FLines->viewport()->mapToGlobal(cell.bottomLeft()), hint,
                                     qMax(cell.width(), 200));
            });
    connect(FLines, &TEntryLinesGrid::AppendRow, this, [this] {
        // A read-only entry takes no new lines.
        if (FRules.ReadOnly()) return;
        FRules.AddRow();
        PaintLines();
        ScheduleRecalc();
    });
    connect(FLines, &TEntryLinesGrid::DeleteRow, this, [this](int row) {
        // A deletion the rules refuse changes nothing on screen.
        if (!FRules.DeleteRow(row)) return;
        PaintLines();
        ScheduleRecalc();
    });
    connect(FLines, &TEntryLinesGrid::InsertRefused, this, [this] {
        // The rules react to the refused insert; a recalculation is queued in case they changed
        // anything.
        FRules.InsertRowRefused();
        ScheduleRecalc();
    });
    connect(FLines, &TEntryLinesGrid::LookupRequested, this, &TInvoiceEnterForm::LookUp);

    connect(FSaveExit, &QPushButton::clicked, this, &TInvoiceEnterForm::btnSaveExitClick);
    connect(FSaveAndNew, &QPushButton::clicked, this, &TInvoiceEnterForm::btnSaveAndNewClick);
    connect(FCancel, &QPushButton::clicked, this, &TInvoiceEnterForm::btncanceledClick);
}

// Null for the check box, the radio buttons, the note, the grid and the buttons, which carry their
// own text.
QLabel* TInvoiceEnterForm::CaptionOf(TEntryControl control) const {
    switch (control) {
    case TEntryControl::Date:
        return FDateCaption;
    case TEntryControl::Supplier:
        return FSupplierCaption;
    case TEntryControl::Reference:
        return FReferenceCaption;
    case TEntryControl::Total:
        return FTotalCaption;
    case TEntryControl::Tax:
        return FTaxCaption;
    case TEntryControl::DateDue:
        return FDateDueCaption;
    case TEntryControl::DiscountAmount:
        return FDiscountAmountCaption;
    case TEntryControl::DiscountDate:
        return FDiscountDateCaption;
    default:
        return nullptr;
    }
}

// Null for a value outside these cases.
QWidget* TInvoiceEnterForm::ControlOf(TEntryControl control) const {
    switch (control) {
    case TEntryControl::Date:
        return FDate;
    case TEntryControl::Supplier:
        return FSupplier;
    case TEntryControl::Reference:
        return FReference;
    case TEntryControl::Total:
        return FTotal;
    case TEntryControl::Tax:
        return FTax;
    case TEntryControl::DateDue:
        return FDateDue;
    case TEntryControl::DiscountCheck:
        return FDiscount;
    case TEntryControl::DiscountAmount:
        return FDiscountAmount;
    case TEntryControl::DiscountDate:
        return FDiscountDate;
    case TEntryControl::Net:
        return FNet;
    case TEntryControl::Gross:
        return FGross;
    case TEntryControl::Note:
        return FPostit;
    case TEntryControl::Lines:
        return FLines;
    case TEntryControl::Save:
        return FSaveExit;
    case TEntryControl::SaveAndNew:
        return FSaveAndNew;
    case TEntryControl::Cancel:
        return FCancel;
    }
    return nullptr;
}

// --- Rules to controls ---------------------------------------------------------------------------

void TInvoiceEnterForm::UpdateForCompany() {
    // Money edits follow the company's money format, and the date pop-ups open on its session
    // date.
    for (TMoneyEdit* edit : {FTotal, FTax, FDiscountAmount})
        ApplyMoneyFormat(edit, FSystem);
    const Date session = FSystem.SessionDate();
    for (TDateEdit* edit : {FDate, FDateDue, FDiscountDate})
        edit->SetPopupDefault(session);
    // The supplier list is refilled from the company before the header selects the rules'
    // supplier.
    FSupplierManager->Refresh();
    PaintAll();
}

void TInvoiceEnterForm::PaintAll() {
    PaintHeader();
    PaintCaptions();
    PaintColumns();
    PaintStates();
    PaintLines();
    // The lines are painted as they stand, and a recalculation is queued only when the rules need
    // one.
    ScheduleRecalc();
}

void TInvoiceEnterForm::PaintHeader() {
    // The outer value of FPainting is kept and restored, so a call nested in other painting does
    // not end it early.
    const bool wasPainting = FPainting;
    FPainting = true;
    // Text that is no date (the rules hold none) stays as the user typed it.
    if (GetDateEditValue(FDate) != FRules.EntryDate()) SetDateEditValue(FDate, FRules.EntryDate());
    // The combo selects the rules' supplier, or nothing when they hold none.
    FSupplierManager->SelectItem(FRules.Supplier());
    // Set only when it differs, so the cursor is not moved and textChanged does not fire
    // needlessly.
    if (FReference->text() != ToQ(FRules.Reference())) FReference->setText(ToQ(FRules.Reference()));
    SetMoneyEditValue(FTotal, FRules.Total());
    SetMoneyEditValue(FTax, FRules.Tax());
    SetDateEditValue(FDateDue, FRules.DateDue());
    FDiscount->setChecked(FRules.DiscountChecked());
    // The discount amount is shown while the discount is checked or is not zero, and cleared
    // otherwise.
    if (FRules.DiscountChecked() || FRules.DiscountAmount() != 0)
        SetMoneyEditValue(FDiscountAmount, FRules.DiscountAmount());
    else
        FDiscountAmount->ClearValue();
    SetDateEditValue(FDiscountDate, FRules.DiscountDate());
    FNet->setChecked(FRules.NetEntry());
    FGross->setChecked(!FRules.NetEntry());
    FPostit->SetText(FRules.Note());
    FPainting = wasPainting;
}

void TInvoiceEnterForm::PaintCaptions() {
    // The accelerator marks are removed from the screen's title.
    SetTitle(StripAccelerators(ToQ(FRules.Title())));
    for (TEntryControl control :
         {TEntryControl::Date, TEntryControl::Supplier, TEntryControl::Reference,
          TEntryControl::Total, TEntryControl::Tax, TEntryControl::DateDue,
          TEntryControl::DiscountAmount, TEntryControl::DiscountDate})
        CaptionOf(control)->setText(ToQ(FRules.Caption(control)));
    FDiscount->setText(ToQ(FRules.Caption(TEntryControl::DiscountCheck)));
    FAmountsCaption->setText(ToQ(TInvoiceEntry::AmountsCaption()));
    FNet->setText(ToQ(FRules.Caption(TEntryControl::Net)));
    FGross->setText(ToQ(FRules.Caption(TEntryControl::Gross)));
    FSaveExit->setText(ToQ(FRules.Caption(TEntryControl::Save)));
    FSaveAndNew->setText(ToQ(FRules.Caption(TEntryControl::SaveAndNew)));
    FCancel->setText(ToQ(FRules.Caption(TEntryControl::Cancel)));
}

void TInvoiceEnterForm::PaintColumns() {
    QStringList titles;
    for (int column = 0; column < LineColumnCount; ++column)
        titles << ToQ(FRules.ColumnHeader(column));
    FLines->setHorizontalHeaderLabels(titles);
    QHeaderView* header = FLines->horizontalHeader();
    for (int column = 0; column < LineColumnCount; ++column) {
        // A width of 0 hides the column, a negative width stretches it, and a positive one fixes
        // it: -1 stretches, 0 hides, 80 is 80 pixels.
        const int width = FRules.ColumnWidth(column);
        FLines->setColumnHidden(column, width == 0);
        if (width < 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            if (width > 0) FLines->setColumnWidth(column, width);
        }
    }
    // The rules decide whether account-code cells show the look-up image.
    FLines->SetShowsLookupImage(FRules.ShowsLookupImage());
}

void TInvoiceEnterForm::PaintStates() {
    const bool wasPainting = FPainting;
    FPainting = true;
    for (TEntryControl control :
         {TEntryControl::Date, TEntryControl::Supplier, TEntryControl::Reference,
          TEntryControl::Total, TEntryControl::Tax, TEntryControl::DateDue,
          TEntryControl::DiscountCheck, TEntryControl::DiscountAmount, TEntryControl::DiscountDate,
          TEntryControl::Net, TEntryControl::Gross, TEntryControl::Save, TEntryControl::SaveAndNew,
          TEntryControl::Cancel}) {
        QWidget* widget = ControlOf(control);
        // Every control and its caption take visibility and enabled state from the rules.
        widget->setVisible(FRules.Visible(control));
        widget->setEnabled(FRules.Enabled(control));
        if (QLabel* label = CaptionOf(control)) {
            label->setVisible(FRules.Visible(control));
            label->setEnabled(FRules.Enabled(control));
        }
    }
    // The whole discount box follows the visibility of the discount check.
    FDiscountGroup->setVisible(FRules.Visible(TEntryControl::DiscountCheck));
    // The note is no higher than the header beside it: the shorter header of a credit note
    // (no due date, no discount) leaves no empty band above the lines.
    FHeaderGrid->invalidate();
    // A header needing 120 pixels gives a note 120 high; one needing 60 gives 72; one needing 200
    // gives 150.
    FPostit->setFixedHeight(qBound(MinNoteHeight, FHeaderGrid->sizeHint().height(), NoteHeight));
    const bool cancelDefault = FRules.CancelIsDefault();
    // Exactly one of Cancel and Save and exit is the default button, as the rules decide.
    FCancel->setDefault(cancelDefault);
    FSaveExit->setDefault(!cancelDefault);
    FPainting = wasPainting;
}

void TInvoiceEnterForm::PaintLines() {
    // Repaints are held off until every row is painted.
    FLines->setUpdatesEnabled(false);
    const int rows = FRules.RowCount();
    // Rows are added or removed only when the count differs; existing items are reused.
    if (FLines->rowCount() != rows) FLines->setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        PaintRow(row);
    FLines->setUpdatesEnabled(true);
}

void TInvoiceEnterForm::PaintRow(int row) {
    const bool chart = FRules.UsesChart();
    for (int column = 0; column < LineColumnCount; ++column) {
        QTableWidgetItem* item = FLines->item(row, column);
        // Items are created on first paint, with money columns right-aligned.
        if (!item) {
            item = new QTableWidgetItem;
            if (IsMoneyColumn(column)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FLines->setItem(row, column, item);
        }
        const QString markup = ToQ(FRules.CellMarkup(row, column));
        // Set only on a difference, to avoid needless repaints.
        if (item->text() != markup) item->setText(markup);
        QString editText;
        if (IsMoneyColumn(column)) {
            // Money columns open on the line's raw value with the company's decimal point, or
            // empty text when the value is unset.
            const TEntryLine& line = FRules.Lines()[static_cast<std::size_t>(row)];
            const std::optional<Money>& value = column == lcAmount ? line.Amount
                                                : column == lcTax  ? line.Tax
                                                                   : line.Total;
            if (value) editText = ToQ(MoneyToText(0, *value, 0, "", FSystem.DecimalPoint()));
        } else {
            editText = ToQ(FRules.CellText(row, column));
        }
        if (item->data(EditTextRole).toString() != editText) item->setData(EditTextRole, editText);
        // The account hint is a tooltip only while the chart is in use.
        if (column == lcChart && chart) {
            const QString hint = ToQ(FRules.AccountHint(row));
            if (item->toolTip() != hint) item->setToolTip(hint);
        }
    }
}

// --- Controls to rules ---------------------------------------------------------------------------

void TInvoiceEnterForm::FlushEdits() {
    // A read-only entry has no edits to take.
    if (FRules.ReadOnly()) return;
    // A money edit still being typed in takes its text as leaving it would.
    for (TMoneyEdit* edit : {FTotal, FTax, FDiscountAmount})
        if (edit->hasFocus()) edit->Commit();
    // Set again even though the change signals may already have done so, since painting blocks
    // those signals.
    FRules.SetDate(GetDateEditValue(FDate));
    FRules.SetDateDue(GetDateEditValue(FDateDue));
    FRules.SetDiscountDate(GetDateEditValue(FDiscountDate));
    FRules.SetReference(FromQ(FReference->text()));
    // An open cell editor hands its text over before the checks.
    FLines->CommitEdit();
    // A note typed and not yet left counts too.
    FPostit->CheckTextChange();
    // Recalculated at once instead of queued, so the checks that follow see current totals.
    if (FRules.NeedsRecalc()) UpdateActions();
}

bool TInvoiceEnterForm::MoneyEntered(TEntryControl control, Money value) {
    // A value set by painting is accepted without going to the rules.
    if (FPainting) return true;
    std::optional<TEntryFailure> refused;
    switch (control) {
    case TEntryControl::Total:
        refused = FRules.EnterTotal(value);
        break;
    case TEntryControl::Tax:
        refused = FRules.EnterTax(value);
        break;
    // The only other money edit that calls this is the discount amount.
    default:
        refused = FRules.EnterDiscountAmount(value);
        break;
    }
    if (refused) {
        // Shown once the edit has put its previous value back.
        const TEntryFailure failure = *refused;
        QTimer::singleShot(0, this, [this, failure] { ShowFailure(failure); });
        // False makes the edit restore its previous value.
        return false;
    }
    ScheduleRecalc();
    return true;
}

void TInvoiceEnterForm::SupplierChanged() {
    if (FPainting) return;
    // Null when nothing is selected.
    FRules.SelectSupplier(FSupplierManager->SelectedItem());
    const bool wasPainting = FPainting;
    // The net or gross choice follows the supplier; painting keeps the radio handlers out.
    FPainting = true;
    FNet->setChecked(FRules.NetEntry());
    FGross->setChecked(!FRules.NetEntry());
    FPainting = wasPainting;
    // The columns and captions follow the net or gross choice.
    PaintColumns();
    PaintCaptions();
    ScheduleRecalc();
}

void TInvoiceEnterForm::AddSupplier() {
    if (FRules.ReadOnly()) return;
    tSupplier* added = nullptr;
    // Nothing changes when the dialog was not saved or gave no supplier.
    if (!AddSupplierDialog(FSystem, this, &added) || !added) return;
    // The combo heard of the new supplier through the broadcast.
    if (FSupplierManager->FindItem(added) < 0) FSupplierManager->Refresh();
    FSupplierManager->SelectItem(added);
    // The rules are told only when they do not already hold the new supplier.
    if (FRules.Supplier() != added) {
        FRules.SelectSupplier(added);
        SupplierChanged();
    }
}

void TInvoiceEnterForm::NetClicked(bool net) {
    if (FPainting) return;
    // The columns, captions and line amounts all follow the net or gross choice.
    FRules.ClickNetEntry(net);
    PaintColumns();
    PaintCaptions();
    PaintLines();
    ScheduleRecalc();
}

void TInvoiceEnterForm::DiscountClicked(bool checked) {
    if (FPainting) return;
    // Enabling and visibility of the discount fields follow the check.
    FRules.SetDiscountChecked(checked);
    PaintStates();
}

void TInvoiceEnterForm::CellEdited(int row, int column, const QString& text) {
    // An edit for a row the rules do not hold is ignored.
    if (row < 0 || row >= FRules.RowCount()) return;
    const std::string typed = FromQ(text);
    std::optional<TEntryFailure> refused;
    switch (column) {
    case lcChart:
        FRules.EnterAccountCode(row, typed);
        break;
    case lcDesc:
        FRules.EnterDescription(row, typed);
        break;
    case lcAmount:
        // The typed text is parsed with the company's thousand separator and decimal point.
        refused = FRules.EnterLineAmount(
            row, GridMoneyValue(typed, FSystem.ThousandSeparator(), FSystem.DecimalPoint()));
        break;
    case lcTax:
        refused = FRules.EnterLineTax(
            row, GridMoneyValue(typed, FSystem.ThousandSeparator(), FSystem.DecimalPoint()));
        break;
    // No other column takes typing, so its text is dropped.
    default:
        return;
    }
    // Repainted in both cases, so a refused amount shows its previous value.
    PaintRow(row);
    if (refused) {
        // Shown once the cell editor has closed on the line's previous amount.
        const TEntryFailure failure = *refused;
        QTimer::singleShot(0, this, [this, failure] { ShowFailure(failure); });
        return;
    }
    ScheduleRecalc();
}

void TInvoiceEnterForm::LookUp(int row) {
    if (row < 0 || row >= FRules.RowCount()) return;
    // The rules run the look-up through the form's dialogs and set the code on that row.
    FRules.LookUpAccountCode(row, *FDialogs);
    PaintRow(row);
    ScheduleRecalc();
    // The focus comes back to the grid after the look-up dialog.
    FLines->setFocus();
}

// --- Recalculation, leaving and requests ---------------------------------------------------------

void TInvoiceEnterForm::ScheduleRecalc() {
    // At most one recalculation is queued at a time, and none while the rules need none.
    if (FRecalcQueued || !FRules.NeedsRecalc()) return;
    FRecalcQueued = true;
    // Once the events of this change have been handled, as the idle-time update runs.
    QTimer::singleShot(0, this, [this] {
        // Cleared before running, so a change made during the update can queue the next one.
        FRecalcQueued = false;
        UpdateActions();
    });
}

void TInvoiceEnterForm::UpdateActions() {
    // Without a recalculation there is nothing to repaint.
    if (!FRules.Recalculate()) return;
    // The current cell is restored, since a change in the row count can move it.
    const int current = FLines->currentRow(), column = FLines->currentColumn();
    PaintLines();
    if (current >= 0 && current < FLines->rowCount() && FLines->currentRow() != current)
        FLines->setCurrentCell(current, column);
}

void TInvoiceEnterForm::ShowFailure(const TEntryFailure& failure) {
    // The controls show the rules' values before the alert is placed.
    PaintHeader();
    PaintLines();
    // A line failure with a row in range selects the cell and shows the alert under it.
    if (failure.Control == TEntryControl::Lines && failure.Row >= 0 &&
        failure.Row < FLines->rowCount()) {
        FLines->setCurrentCell(failure.Row, failure.Column);
        FLines->setFocus();
        const QRect cell = FLines->visualRect(FLines->model()->index(failure.Row, failure.Column));
        Alert()->ShowAlertAt(FLines->viewport()->mapToGlobal(cell.bottomLeft()),
                             ToQ(failure.Message), qMax(cell.width(), 200));
        return;
    }
    // Any other failure shows at its control.
    Alert()->ShowAlert(ControlOf(failure.Control), ToQ(failure.Message));
}

void TInvoiceEnterForm::FocusControl(TEntryControl control) {
    QWidget* widget = ControlOf(control);
    SetFirstControl(widget);
    // Entering the grid with no current cell puts the cursor on the first line whose code is
    // invalid, or the first line, in the account-code column unless it is hidden.
    if (control == TEntryControl::Lines && FLines->rowCount() > 0 && FLines->currentRow() < 0) {
        // The grid keeps no cell from its last use; the keys (F2 first of all) need one: the
        // first code to correct, else the first line.
        int row = 0;
        const std::vector<TEntryLine>& lines = FRules.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].CodeValid) {
                row = static_cast<int>(i);
                break;
            }
        FLines->setCurrentCell(row, FLines->isColumnHidden(lcChart) ? lcDesc : lcChart);
    }
    // A hidden or disabled control is not given the focus.
    if (widget && widget->isVisible() && widget->isEnabled()) widget->setFocus();
}

void TInvoiceEnterForm::ReturnToCaller() {
    // The rules decide where the screen returns to.
    FRequests.PostRequest({FRules.ReturnRequest()});
}

void TInvoiceEnterForm::btnSaveExitClick() {
    // A read-only entry cannot be saved; Cancel closes it instead.
    if (FRules.ReadOnly()) return;
    FlushEdits();
    // A failed save stays on the screen with its alert.
    if (std::optional<TEntryFailure> failure = FRules.SaveAndExit(*FDialogs)) {
        ShowFailure(*failure);
        return;
    }
    PaintAll();
    ReturnToCaller();
}

void TInvoiceEnterForm::btnSaveAndNewClick() {
    if (FRules.ReadOnly()) return;
    FlushEdits();
    if (std::optional<TEntryFailure> failure = FRules.SaveAndNew(*FDialogs)) {
        ShowFailure(*failure);
        return;
    }
    PaintAll();
    // After saving, a blank entry starts at its date.
    FocusControl(TEntryControl::Date);
}

void TInvoiceEnterForm::btncanceledClick() {
    // Cancel works on read-only entries too; the rules may ask first, and a false answer keeps the
    // screen.
    FlushEdits();
    if (!FRules.Cancel(*FDialogs)) return;
    PaintAll();
    ReturnToCaller();
}

bool TInvoiceEnterForm::HasUnsavedChanges() {
    // Flushed first so edits not yet left count as changes.
    FlushEdits();
    return FRules.HasUnsavedChanges();
}

void TInvoiceEnterForm::HandleRequest(const TScreenRequest& request) {
    // Requests for other actions go to the base screen.
    if (request.Action != FRules.OpenAction()) {
        TRzChildForm::HandleRequest(request);
        return;
    }
    FlushEdits();
    std::optional<TEntryFailure> failure;
    const TRequestResult result = FRules.HandleRequest(request, *FDialogs, &failure);
    // A dropped request shows its failure, if any.
    if (result == TRequestResult::Dropped) {
        if (failure) ShowFailure(*failure);
        return;
    }
    // Any other result leaves the screen as it is.
    if (result != TRequestResult::Opened) return;
    // The lines are shown once, already in step with the header.
    FRules.Recalculate();
    PaintAll();
    FocusControl(FRules.InitialFocus());
}

void TInvoiceEnterForm::ReceiveBroadcast(const TChange& change) {
    // The rules decide what the change needs repainting.
    const TEntryRefresh refresh = FRules.HandleBroadcast(change);
    const bool company = change.What == TChanged::Company;
    if (change.What == TChanged::Supplier && FSupplierManager) {
        const bool wasPainting = FPainting;
        // The combo is updated under FPainting, so SupplierChanged does not pass its own selection
        // back to the rules.
        FPainting = true;
        if (refresh.SupplierList)
            FSupplierManager->Refresh();
        else if (refresh.SupplierEntry)
            FSupplierManager->HandleBroadcast(change);
        // The rules' supplier is reselected after the combo's rows change.
        FSupplierManager->SelectItem(FRules.Supplier());
        FPainting = wasPainting;
    }
    // Details saved may name another country: money and tax are shown the new way.
    if (company && (change.How == TChangeKind::Opened || change.How == TChangeKind::Changed)) {
        // UpdateForCompany repaints everything, so nothing else is needed.
        UpdateForCompany();
        return;
    }
    if (company && change.How == TChangeKind::Closing && FSupplierManager) {
        const bool wasPainting = FPainting;
        FPainting = true;
        // The closing company's suppliers leave the combo.
        FSupplierManager->Clear();
        FPainting = wasPainting;
    }
    if (refresh.Entry) PaintAll();
    if (refresh.Captions) PaintCaptions();
}

bool TInvoiceEnterForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Insert on the supplier combo adds a supplier and is swallowed.
        if (watched == FSupplier && key->key() == Qt::Key_Insert) {
            AddSupplier();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != FSupplier &&
            key->modifiers() == Qt::NoModifier) {
            // The default button of the screen.
            if (auto* money = qobject_cast<TMoneyEdit*>(watched)) money->Commit();
            // Emitted so the date edit commits its text.
            if (auto* date = qobject_cast<TDateEdit*>(watched)) emit date->editingFinished();
            // Deferred so the committed values reach the rules first; nothing happens when the
            // save button is hidden and Cancel is not the default.
            QTimer::singleShot(0, this, [this] {
                if (FRules.CancelIsDefault())
                    btncanceledClick();
                else if (FSaveExit->isVisible())
                    btnSaveExitClick();
            });
            return true;
        }
    }
    return TRzChildForm::eventFilter(watched, event);
}

void TInvoiceEnterForm::keyPressEvent(QKeyEvent* event) {
    // What no control took: Escape from anywhere on the screen is "Cancel" (which asks first
    // when there is input to lose).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btncanceledClick();
        return;
    }
    TRzChildForm::keyPressEvent(event);
}

void TInvoiceEnterForm::resizeEvent(QResizeEvent* event) {
    TRzChildForm::resizeEvent(event);
    // The title is kept 10 pixels narrower than the screen.
    SetTitleWidth(width() - 10);
}

// --- TCreditNoteEnterForm ------------------------------------------------------------------------

TCreditNoteEnterForm::TCreditNoteEnterForm(TCreditorsSystem& system, IRequestQueue& requests,
                                           QWidget* parent)
    : TInvoiceEnterForm(system, requests, TEntryKind::CreditNote, parent) {}
