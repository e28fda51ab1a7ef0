/*
 * Binds a TPaymentEntry rules object to the payment entry screen: the screen copies what the rules
 * hold into its controls, and passes each user change back to the rules. The unpaid invoices and
 * the available credit notes each get a table view over a TPaymentRowsModel. The model reads cells
 * and check states from the rules and writes box clicks and typed amounts back to them, and
 * TPaymentCellDelegate draws the boxes centred and edits the amount cell. TDialogs is how the
 * rules ask questions and report failures through this screen. While the screen fills controls
 * from the rules, the FFilling counter is raised so that change handlers return at once. Each save
 * or finish returns an outcome that Follow turns into a repaint or a request posted to the queue.
 */
#include "transactions/ui/frmPaymentEntry.h"

#include "app/AppMessages.h"
#include "app/EntryEdits.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "model/crObj.h"
#include "transactions/EditHelpers.h"
#include "transactions/InvoiceEntry.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/frmBankAccounts.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

// Every grid row has this height; the vertical header is set to Fixed, so the user cannot resize
// rows.
constexpr int RowHeight = 21;

// Any value outside the switch, and Left, falls through to left alignment, vertically centred like
// the other two.
Qt::Alignment AlignmentOf(TCellAlignment alignment) {
    switch (alignment) {
    case TCellAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TCellAlignment::Center:
        return Qt::AlignCenter;
    case TCellAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// These boxes only show totals: read-only and NoFocus, so Tab passes them by and ShowTotals alone
// writes their text.
QLineEdit* TotalEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(120);
    return edit;
}

// 220 is a floor; callers such as the supplier combo raise it afterwards.
TRecordComboBox* RecordCombo(const char* name, QWidget* parent) {
    auto* combo = new TRecordComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(220);
    return combo;
}

// The bank-account combo shows the set-up hint in its edit part while no account is chosen;
// the record combo draws only records there.
class TBankAccountCombo : public TRecordComboBox {
public:
    using TRecordComboBox::TRecordComboBox;

protected:
    // QComboBox's own paint shows the placeholder text when no item is current; the record combo's
    // paint would leave the edit part empty.
    void paintEvent(QPaintEvent* event) override {
        if (currentIndex() < 0 && !placeholderText().isEmpty())
            QComboBox::paintEvent(event);
        else
            TRecordComboBox::paintEvent(event);
    }
};

// qobject_cast returns null for an index of any other model, so IsCheckCell is false for such
// cells and the delegate treats them as plain cells.
const TPaymentRowsModel* RowsModelOf(const QModelIndex& index) {
    return qobject_cast<const TPaymentRowsModel*>(index.model());
}

bool IsCheckCell(const QModelIndex& index) {
    const TPaymentRowsModel* model = RowsModelOf(index);
    return model && model->IsCheckColumn(index.column());
}

} // namespace

// --- The grids' model ----------------------------------------------------------------------

TPaymentRowsModel::TPaymentRowsModel(TPaymentEntry& rules, TPaymentGrid grid, QObject* parent)
    : QAbstractTableModel(parent), FRules(rules), FGrid(grid) {}

// There is no range check here. Callers must pass 0 to columnCount()-1, as IsCheckColumn,
// headerData and valid indexes do.
const TPaymentGridColumn& TPaymentRowsModel::Column(int column) const {
    return FGrid == TPaymentGrid::Invoices
               ? TPaymentEntry::InvoiceColumns()[static_cast<size_t>(column)]
               : TPaymentEntry::CreditColumns()[static_cast<size_t>(column)];
}

// The range is tested first, so a stray column such as -1 gives false rather than reading outside
// the column table.
bool TPaymentRowsModel::IsCheckColumn(int column) const {
    return column >= 0 && column < columnCount() && Column(column).CheckBox;
}

// This is the rules' live count. It can differ from FRowsShown, which changes only in Reload.
int TPaymentRowsModel::RulesRowCount() const {
    return static_cast<int>(FGrid == TPaymentGrid::Invoices ? FRules.InvoiceRows().size()
                                                            : FRules.CreditRows().size());
}

void TPaymentRowsModel::Reload() {
    const int rows = RulesRowCount();
    // The same number of rows: the cells are read afresh where the view shows them, and the
    // view keeps its place and current cell.
    if (rows == FRowsShown) {
        // With zero rows there is no valid index to bound the range, so nothing is emitted.
        if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    // A different count needs a reset, and the view then drops its current cell and scroll place;
    // ShowGrids puts the current cell back from the rules. For example, with 5 rows shown and 3
    // now held, the model resets and FRowsShown becomes 3.
    beginResetModel();
    FRowsShown = rows;
    endResetModel();
}

void TPaymentRowsModel::RowChanged(int row) {
    // Rows beyond what the view was last told of are ignored, so the index range stays inside
    // rowCount.
    if (row < 0 || row >= FRowsShown) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TPaymentRowsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : FRowsShown;
}

int TPaymentRowsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return FGrid == TPaymentGrid::Invoices ? int(InvoiceColumnCount) : int(CreditColumnCount);
}

QVariant TPaymentRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int row = index.row();
    const int column = index.column();
    const bool invoices = FGrid == TPaymentGrid::Invoices;
    // The view may still show rows the rules have since dropped, until Reload runs; such cells
    // read as empty instead of indexing past the rules' vectors.
    if (row >= RulesRowCount()) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Check columns carry no text; the delegate draws their box from CheckStateRole alone.
        if (IsCheckColumn(column)) return QVariant();
        return ToQ(invoices ? FRules.InvoiceCellText(row, column)
                            : FRules.CreditCellText(row, column));
    case Qt::CheckStateRole: {
        if (!IsCheckColumn(column)) return QVariant();
        bool on = false;
        if (invoices) {
            const TInvoiceRow& r = FRules.InvoiceRows()[static_cast<size_t>(row)];
            // The invoices grid has two boxes: icPayInFull reads PayInFull, and any other check
            // column reads UseDiscount. The credits grid has the one box, UseCredit.
            on = column == icPayInFull ? r.PayInFull : r.UseDiscount;
        } else {
            on = FRules.CreditRows()[static_cast<size_t>(row)].UseCredit;
        }
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(Column(column).Alignment));
    case Qt::ForegroundRole:
        // A discount whose date has passed is shown in red.
        if (invoices && column == icDiscount && FRules.DiscountExpired(row)) return QColor(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TPaymentRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections out of range go to the base class. The vertical header is
    // hidden anyway.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return QString(Column(section).Title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(Column(section).Alignment));
    return QVariant();
}

Qt::ItemFlags TPaymentRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell can be selected. Only cells the rules allow gain an edit flag, and that
    // decides whether the view opens an editor or the delegate flips a box.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = index.row();
    const int column = index.column();
    const bool editable = FGrid == TPaymentGrid::Invoices ? FRules.CanEditInvoiceCell(row, column)
                                                          : FRules.CanEditCreditCell(row, column);
    if (!editable) return flags;
    // A check column becomes user-checkable, and any other editable column becomes editable with a
    // line edit.
    return flags | (IsCheckColumn(column) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

// There are two paths: a box click in either grid, or an amount typed in the invoices grid's
// amount-paid column. Anything else returns false.
bool TPaymentRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= RulesRowCount()) return false;
    const int row = index.row();
    const int column = index.column();
    bool changed = false;
    if (role == Qt::CheckStateRole && IsCheckColumn(column)) {
        // A click flips the box whatever the value says, as the rules see it.
        changed = FGrid == TPaymentGrid::Invoices ? FRules.ClickInvoiceCheckBox(row, column)
                                                  : FRules.ClickCreditCheckBox(row);
    } else if (role == Qt::EditRole && FGrid == TPaymentGrid::Invoices && column == icAmountPaid &&
               FRules.CanEditInvoiceCell(row, column)) {
        // The typed text is read with the open company's thousand separator and decimal point, so
        // the same format as the totals is accepted.
        const TCreditorsSystem& sys = FRules.System();
        const Money amount =
            GridMoneyValue(FromQ(value.toString()), sys.ThousandSeparator(), sys.DecimalPoint());
        // The row and the totals are repainted and true is returned even when the rules refuse the
        // amount, so the editor closes. The refusal goes out as AmountRefused, which the screen
        // shows as a hint under the cell.
        const std::optional<TPaymentFailure> refused = FRules.TypeAmountPaid(row, amount);
        RowChanged(row);
        emit Allocated();
        if (refused) emit AmountRefused(row, ToQ(refused->Message));
        return true;
    }
    // A click the rules did not act on reports false, and no repaint or total update follows.
    if (!changed) return false;
    RowChanged(row);
    emit Allocated();
    return true;
}

// --- The grids' cells ----------------------------------------------------------------------

void TPaymentCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Plain cells are painted as usual. Check cells are painted in two steps below: the
    // background, then a box of their own.
    if (!IsCheckCell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The background and selection are drawn without Qt's own indicator or text, which would
    // otherwise sit at the left edge.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    box.state = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                      : QStyle::State_Off;
    // A box the rules will not let change is drawn without State_Enabled, so the style shows it as
    // inactive.
    if (index.flags() & Qt::ItemIsUserCheckable) box.state |= QStyle::State_Enabled;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect = QRect(QPoint(0, 0), indicator.size());
    // The indicator keeps the style's size and is centred in the cell rather than placed at its
    // left.
    box.rect.moveCenter(option.rect.center());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool TPaymentCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    // Only check cells are handled here; other cells keep the standard editing behaviour.
    if (!IsCheckCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A read-only box consumes no event, so the click falls through to the view's selection
    // handling.
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left release anywhere inside the cell counts, not only on the indicator itself.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The second click of a double click flips the box back, as two clicks would.
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space or Select on the current check cell flips it, as a click does.
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
    }
    default:
        return false;
    }
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The value asked for is the opposite of the state shown, but the model's setData lets the
    // rules flip the box whatever it is given.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* TPaymentCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex&) const {
    // One editor kind serves every editable text cell; the model accepts edits only in the
    // invoices grid's amount-paid column.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("AmountPaidEditor");
    RestrictToAmount(edit);
    // RestrictToAmount and the length limit keep the text to what GridMoneyValue can read. Without
    // a frame, the editor sits flush in the 21-pixel row.
    edit->setMaxLength(MoneyEditLength);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    return edit;
}

void TPaymentCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A key that started the edit is already in the editor; leave it alone.
    if (edit && edit->text().isEmpty()) edit->setText(index.data(Qt::EditRole).toString());
}

void TPaymentCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    // Parsing, the refusal hint and the repaint all happen in the model's setData.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

// --- How the rules ask and tell ------------------------------------------------------------

class TPaymentEntryForm::TDialogs : public IPaymentEntryDialogs {
public:
    // The rules talk to this adapter instead of the widgets; FForm lets hints be shown on the
    // screen's controls.
    explicit TDialogs(TPaymentEntryForm& form) : FForm(form) {}

    bool AskSaveChanges() override {
        // The rules ask this before leaving unsaved input. The bool answer comes from the
        // two-button dialog, where Save is tied to mrYes.
        return AskWithButtons("Abandon Changes", "Changes have not been saved", "Save", mrYes,
                              "Cancel");
    }

    // The return value tells the rules whether to go on. Only an InvalidCoding warning answered
    // with OK gives true; hints and information boxes always give false.
    bool ShowFailure(const TPaymentFailure& failure) override {
        switch (failure.Kind) {
        case TPaymentFailureKind::Hint:
            FForm.ShowFailure(failure);
            return false;
        case TPaymentFailureKind::MessageBox:
            MessageBoxInformation(ToQ(failure.Caption), ToQ(failure.Message));
            return false;
        case TPaymentFailureKind::InvalidCoding:
            return MessageBoxWarningOkCancel(ToQ(failure.Caption), ToQ(failure.Message)) == mrOk;
        }
        return false;
    }

    // The rules call this around long work so the wait cursor shows.
    void Busy(bool on) override { ShowWaitCursor(on); }

private:
    TPaymentEntryForm& FForm;
};

// --- The screen ----------------------------------------------------------------------------

TPaymentEntryForm::TPaymentEntryForm(TCreditorsSystem& system, IRequestQueue& requests,
                                     QWidget* parent)
    : TRzChildForm(parent), FSystem(system), FRequests(requests), FRules(system),
      FDialogs(std::make_unique<TDialogs>(*this)) {
    setObjectName("PaymentEntryForm");
    setProperty("HelpContext", 128);
    // The controls must exist before BindCombos hands the combos to their managers. ShowAll then
    // paints the rules' state into them.
    CreateControls();
    BindCombos();
    // The supplier combo is the screen's first control.
    SetFirstControl(FSupplier);
    ShowAll();
}

TPaymentEntryForm::~TPaymentEntryForm() {
    // The managers go before the combos they fill.
    FSupplierManager.reset();
    FBankAccountManager.reset();
    FMethodManager.reset();
}

void TPaymentEntryForm::CreateControls() {
    // Everything is laid out in one body panel inside the frame's content area, which takes all
    // the spare height.
    auto* body = new QWidget(ContentArea());
    body->setObjectName("pnlBody");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 10, 12, 10);
    bodyLayout->setSpacing(8);
    ContentLayout()->addWidget(body, 1);

    // Supplier, payment details, totals and the note side by side.
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    bodyLayout->addLayout(top);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    top->addLayout(left);
    auto* supplierRow = new QFormLayout;
    FSupplier = RecordCombo("cbSupplier", body);
    FSupplier->setMinimumWidth(300);
    auto* supplierCaption = new QLabel("Supplier:", body);
    supplierCaption->setBuddy(FSupplier);
    supplierRow->addRow(supplierCaption, FSupplier);
    left->addLayout(supplierRow);

    auto* details = new QGroupBox("Payment Details", body);
    details->setObjectName("gbPaymentDetails");
    auto* detailsLayout = new QFormLayout(details);
    FDate = new TDateEdit(details);
    FDate->setObjectName("eDate");
    FDate->setMaximumWidth(130);
    detailsLayout->addRow("Date:", FDate);
    FMethod = RecordCombo("cbPaymentMethod", details);
    detailsLayout->addRow("Payment method:", FMethod);
    FBankAccount = new TBankAccountCombo(details);
    FBankAccount->setObjectName("cbBankAccount");
    FBankAccount->setMinimumWidth(220);
    detailsLayout->addRow("Bank account:", FBankAccount);
    FReference = new QLineEdit(details);
    FReference->setObjectName("eReference");
    FReference->setMaxLength(PaymentReferenceEditLength);
    FReference->setMaximumWidth(160);
    FReferenceCaption = new QLabel("Reference:", details);
    FReferenceCaption->setObjectName("lblReference");
    FReferenceCaption->setBuddy(FReference);
    detailsLayout->addRow(FReferenceCaption, FReference);
    left->addWidget(details);

    auto* totals = new QGroupBox("Payment", body);
    totals->setObjectName("gbPayment");
    auto* totalsLayout = new QFormLayout(totals);
    FInvoiceTotal = TotalEdit("cxInvoiceTotal", totals);
    totalsLayout->addRow("Invoice total:", FInvoiceTotal);
    FCreditNoteTotal = TotalEdit("cxCreditNoteTotal", totals);
    totalsLayout->addRow("Credit note total:", FCreditNoteTotal);
    FPaymentTotal = TotalEdit("cxPayment", totals);
    totalsLayout->addRow("Payment total:", FPaymentTotal);
    auto* totalsColumn = new QVBoxLayout;
    // The totals box is pushed down by the supplier row's height plus the left column's 6-pixel
    // spacing, so its top lines up with the Payment Details group.
    totalsColumn->addSpacing(supplierRow->sizeHint().height() + 6);
    totalsColumn->addWidget(totals);
    totalsColumn->addStretch(1);
    top->addLayout(totalsColumn);

    FPostit = new TPostit(body);
    FPostit->setObjectName("Postit");
    FPostit->setMinimumSize(240, 150);
    // Every change in the note goes straight to the rules through TakeNote, which does nothing
    // while the screen is filling.
    FPostit->SetOnTextChange([this](TPostit&) { TakeNote(); });
    top->addWidget(FPostit, 1);

    // The allocation grids, or the void of a voided payment in their place.
    FGridsPanel = new QWidget(body);
    FGridsPanel->setObjectName("pnlGrids");
    auto* gridsLayout = new QVBoxLayout(FGridsPanel);
    gridsLayout->setContentsMargins(0, 0, 0, 0);
    gridsLayout->setSpacing(4);
    // Each grid gets its rows model and its own delegate. The screen filters the view's events, so
    // eventFilter sees the grid take the focus by Tab.
    auto makeGrid = [this](const char* name, TPaymentRowsModel* model) {
        auto* view = new QTableView(FGridsPanel);
        view->setObjectName(name);
        view->setModel(model);
        view->setItemDelegate(new TPaymentCellDelegate(view));
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(RowHeight);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // AnyKeyPressed starts an edit of the amount cell as soon as a key is typed on it.
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        // Tab leaves the grid for the next control.
        view->setTabKeyNavigation(false);
        view->setWordWrap(false);
        view->horizontalHeader()->setHighlightSections(false);
        view->installEventFilter(this);
        return view;
    };
    // Both models share the screen's rules object and are parented to the screen, so the views
    // never own them.
    FInvoiceModel = new TPaymentRowsModel(FRules, TPaymentGrid::Invoices, this);
    FCreditModel = new TPaymentRowsModel(FRules, TPaymentGrid::Credits, this);
    auto* invoicesCaption = new QLabel("Unpaid invoices:", FGridsPanel);
    FInvoices = makeGrid("gdInvoices", FInvoiceModel);
    invoicesCaption->setBuddy(FInvoices);
    auto* creditsCaption = new QLabel("Available credit notes:", FGridsPanel);
    FCredits = makeGrid("gdCredits", FCreditModel);
    creditsCaption->setBuddy(FCredits);
    // The lambda is generic because the two column tables differ in type. Stretching columns take
    // the leftover width, and the others start at the table's width and can be dragged.
    auto sizeColumns = [](QTableView* view, const auto& columns) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const int column = static_cast<int>(c);
            view->setColumnWidth(column, columns[c].Width);
            view->horizontalHeader()->setSectionResizeMode(
                column, columns[c].Stretches ? QHeaderView::Stretch : QHeaderView::Interactive);
        }
    };
    sizeColumns(FInvoices, TPaymentEntry::InvoiceColumns());
    sizeColumns(FCredits, TPaymentEntry::CreditColumns());
    gridsLayout->addWidget(invoicesCaption);
    // The invoices get three parts of the height and the credit notes two.
    gridsLayout->addWidget(FInvoices, 3);
    gridsLayout->addWidget(creditsCaption);
    gridsLayout->addWidget(FCredits, 2);
    bodyLayout->addWidget(FGridsPanel, 1);

    FVoidGroup = new QGroupBox("Voided payment", body);
    FVoidGroup->setObjectName("gbVoid");
    auto* voidLayout = new QFormLayout(FVoidGroup);
    FVoidDate = new QLabel(FVoidGroup);
    FVoidDate->setObjectName("lblVoidDate");
    voidLayout->addRow("Date:", FVoidDate);
    FVoidReason = new QLineEdit(FVoidGroup);
    FVoidReason->setObjectName("edtVoidReason");
    FVoidReason->setReadOnly(true);
    voidLayout->addRow("Reason:", FVoidReason);
    bodyLayout->addWidget(FVoidGroup);
    // Takes the grids' room while the void group stands in for them.
    FVoidSpace = new QWidget(body);
    bodyLayout->addWidget(FVoidSpace, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FSaveExit = new QPushButton("&Save", body);
    FSaveExit->setObjectName("btnSaveExit");
    FSaveNew = new QPushButton("Save && Add &New", body);
    FSaveNew->setObjectName("btnSave");
    FFinished = new QPushButton("Cancel", body);
    FFinished->setObjectName("btnFinished");
    // The buttons sit at the right, after the stretch.
    for (QPushButton* button : {FSaveExit, FSaveNew, FFinished})
        buttons->addWidget(button);
    bodyLayout->addLayout(buttons);

    // The filter catches Insert, which adds a method or account, and the method combo's loss of
    // focus.
    FMethod->installEventFilter(this);
    FBankAccount->installEventFilter(this);

    // Tab goes through the screen from top to bottom: the details, the note beside them, the
    // grids and the buttons.
    QWidget* order[] = {FSupplier, FDate,    FMethod,   FBankAccount, FReference, FPostit,
                        FInvoices, FCredits, FSaveExit, FSaveNew,     FFinished};
    // The chain is set pair by pair, each control followed by the next in the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(FDate, &TDateEdit::DateChanged, this, [this] { DateEdited(); });
    connect(FReference, &QLineEdit::textEdited, this, &TPaymentEntryForm::ReferenceEdited);
    connect(FSaveExit, &QPushButton::clicked, this, &TPaymentEntryForm::SaveAndExit);
    connect(FSaveNew, &QPushButton::clicked, this, &TPaymentEntryForm::SaveAndNew);
    connect(FFinished, &QPushButton::clicked, this, &TPaymentEntryForm::Finish);
    // A changed allocation in either grid repaints the three totals. Only the invoices model emits
    // AmountRefused, since its setData alone reads typed amounts.
    for (TPaymentRowsModel* model : {FInvoiceModel, FCreditModel}) {
        connect(model, &TPaymentRowsModel::Allocated, this, [this] { ShowTotals(); });
        connect(model, &TPaymentRowsModel::AmountRefused, this,
                [this](int row, const QString& hint) {
                    TPaymentFailure failure;
                    // The refusal is aimed at the invoices grid's amount-paid cell of that row, so
                    // ShowFailure places the hint just under it.
                    failure.Control = TPaymentControl::Invoices;
                    failure.Row = row;
                    failure.Column = icAmountPaid;
                    failure.Message = FromQ(hint);
                    ShowFailure(failure);
                });
    }
}

void TPaymentEntryForm::BindCombos() {
    FSupplierManager = std::make_unique<TSimpleComboBoxManager<tSupplier>>(
        FSupplier, &FSystem.Suppliers, [this](tSupplier& s) { return FRules.AdmitsSupplier(&s); });
    // A supplier whose code changes moves to its sorted place.
    FSupplierManager->SetSortAfterChange(true);
    FBankAccountManager = std::make_unique<TSimpleComboBoxManager<TBank_Account>>(
        FBankAccount, &FSystem.BankAccounts);
    FMethodManager =
        std::make_unique<TSimpleComboBoxManager<TPaymentMethod>>(FMethod, &FSystem.PaymentMethods);
    // An account or method added or renamed takes its place in the list's order.
    FBankAccountManager->SetSortAfterChange(true);
    FMethodManager->SetSortAfterChange(true);
    // Each manager's Change signal hands the user's choice to the rules through the matching
    // handler. The handlers ignore Change signals raised while the screen is filling.
    connect(FSupplierManager.get(), &TComboBoxManagerBase::Change, this,
            &TPaymentEntryForm::SupplierChosen);
    connect(FBankAccountManager.get(), &TComboBoxManagerBase::Change, this,
            &TPaymentEntryForm::BankAccountChosen);
    connect(FMethodManager.get(), &TComboBoxManagerBase::Change, this,
            &TPaymentEntryForm::PaymentMethodChosen);
}

// --- Showing what the rules hold -----------------------------------------------------------

void TPaymentEntryForm::ShowAll() {
    // FFilling is a counter, not a flag. ShowSupplierChoices, ShowDetails and the others raise it
    // again, and it stays nonzero until this outermost decrement, so no combo or edit signal
    // raised while filling reaches the rules.
    ++FFilling;
    // The states are read once here. ShowMethodControls reads them again for its own controls.
    const TPaymentControlStates s = FRules.ControlStates();
    SetTitle(ToQ(FRules.Title()));
    ShowSupplierChoices();
    ShowDetails();
    ShowGrids();
    ShowTotals();
    // The layout is open only for a new payment; the method controls follow their own rule,
    // and the note, the grids and the last button are always open.
    FSupplier->setEnabled(s.LayoutEnabled);
    FDate->setEnabled(s.LayoutEnabled);
    ShowMethodControls();
    FGridsPanel->setVisible(s.GridsVisible);
    FVoidGroup->setVisible(s.VoidGroupVisible);
    // The spacer is shown exactly when the grids are hidden, so the buttons stay at the bottom for
    // a voided payment.
    FVoidSpace->setVisible(!s.GridsVisible);
    FSaveExit->setVisible(s.SaveVisible);
    FSaveExit->setEnabled(s.SaveEnabled);
    FSaveNew->setVisible(s.SaveAndNewVisible);
    FFinished->setText(ToQ(s.FinishedCaption));
    // Exactly one of the two buttons is the default, and Return presses it.
    FSaveExit->setDefault(!s.FinishedDefault);
    FFinished->setDefault(s.FinishedDefault);
    --FFilling;
}

void TPaymentEntryForm::ShowSupplierChoices() {
    ++FFilling;
    FSupplierManager->Refresh();
    // Refresh rebuilds the list, so the rules' supplier is selected again after it.
    FSupplierManager->SelectItem(FRules.Supplier());
    --FFilling;
}

void TPaymentEntryForm::ShowDetails() {
    ++FFilling;
    // Text that is no date (the rules hold none) stays as the user typed it.
    if (GetDateEditValue(FDate) != FRules.PaymentDate())
        SetDateEditValue(FDate, FRules.PaymentDate());
    // The date popup opens on the session date when the field holds no date.
    FDate->SetPopupDefault(FSystem.SessionDate());
    FReference->setText(ToQ(FRules.Reference()));
    FPostit->SetText(FRules.Note());
    FVoidDate->setText(ToQ(FRules.VoidDateText()));
    FVoidReason->setText(ToQ(FRules.VoidReason()));
    --FFilling;
}

void TPaymentEntryForm::ShowMethodControls() {
    ++FFilling;
    // Selecting the rules' choices comes first, so the combos match before their enabled states
    // change.
    FBankAccountManager->SelectItem(FRules.BankAccount());
    FMethodManager->SelectItem(FRules.PaymentMethod());
    const TPaymentControlStates s = FRules.ControlStates();
    const QString hint = ToQ(s.BankAccountHint);
    // With no account chosen, the hint shows in the combo itself (see TBankAccountCombo) and as
    // its tool tip.
    FBankAccount->setPlaceholderText(hint);
    FBankAccount->setToolTip(hint);
    FBankAccount->setEnabled(s.BankAccountEnabled);
    FReference->setEnabled(s.ReferenceEnabled);
    FReferenceCaption->setText(ToQ(s.ReferenceCaption));
    // With "Cash" there is nothing to choose in the method combo unless the user is in it, and
    // Tab passes the bank account by.
    FMethod->setEnabled(s.PaymentMethodEnabled && (!s.CashSelected || FMethod->hasFocus()));
    // ClickFocus keeps the bank account reachable by mouse but off the Tab chain while Cash is
    // chosen; the method combo's focus-out handler restores StrongFocus.
    FBankAccount->setFocusPolicy(s.CashSelected ? Qt::ClickFocus : Qt::StrongFocus);
    --FFilling;
}

void TPaymentEntryForm::ShowGrids() {
    FInvoiceModel->Reload();
    FCreditModel->Reload();
    // The cell is only placed here. Passing false leaves the focus where the user has it.
    ShowCurrentCell(false);
}

void TPaymentEntryForm::ShowTotals() {
    // The rules format each total, so the money sign follows the company.
    FInvoiceTotal->setText(ToQ(FRules.TotalText(FRules.InvoiceTotal())));
    FCreditNoteTotal->setText(ToQ(FRules.TotalText(FRules.CreditNoteTotal())));
    FPaymentTotal->setText(ToQ(FRules.TotalText(FRules.PaymentTotal())));
}

void TPaymentEntryForm::ShowCurrentCell(bool focus) {
    // Nothing happens without a current cell, or when its row or column lies outside the view's
    // model.
    const std::optional<TPaymentCell> cell = FRules.CurrentCell();
    if (!cell) return;
    QTableView* view = cell->Grid == TPaymentGrid::Invoices ? FInvoices : FCredits;
    const QModelIndex index = view->model()->index(cell->Row, cell->Column);
    if (!index.isValid()) return;
    view->setCurrentIndex(index);
    view->scrollTo(index);
    if (focus) view->setFocus(Qt::OtherFocusReason);
}

QWidget* TPaymentEntryForm::ControlOf(TPaymentControl control) const {
    // This maps the rules' control names to widgets, so failures and focus can be aimed at them.
    // Any value outside the switch gives null.
    switch (control) {
    case TPaymentControl::Supplier:
        return FSupplier;
    case TPaymentControl::Date:
        return FDate;
    case TPaymentControl::PaymentMethod:
        return FMethod;
    case TPaymentControl::BankAccount:
        return FBankAccount;
    case TPaymentControl::Reference:
        return FReference;
    case TPaymentControl::InvoiceTotal:
        return FInvoiceTotal;
    case TPaymentControl::CreditNoteTotal:
        return FCreditNoteTotal;
    case TPaymentControl::PaymentTotal:
        return FPaymentTotal;
    case TPaymentControl::Invoices:
        return FInvoices;
    case TPaymentControl::Credits:
        return FCredits;
    case TPaymentControl::Note:
        return FPostit;
    }
    return nullptr;
}

void TPaymentEntryForm::ShowFailure(const TPaymentFailure& failure) {
    auto* view = qobject_cast<QTableView*>(ControlOf(failure.Control));
    // A grid failure that names a row is shown under that cell, as wide as the cell, and the grid
    // takes the focus. A negative column means column 0; for example, Row 2 with Column -1 points
    // at cell (2, 0).
    if (view && failure.Row >= 0) {
        const int column = failure.Column >= 0 ? failure.Column : 0;
        const QModelIndex index = view->model()->index(failure.Row, column);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        const QPoint below = view->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
        Alert()->ShowAlertAt(below, ToQ(failure.Message), cell.width());
        view->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Other failures are shown by the alert frame next to the named control.
    Alert()->ShowAlert(ControlOf(failure.Control), ToQ(failure.Message));
}

// --- Requests and buttons ------------------------------------------------------------------

void TPaymentEntryForm::HandleRequest(const TScreenRequest& request) {
    // Only EnterPayment is handled here; the base class gets every other request.
    if (request.Action == TScreenAction::EnterPayment) {
        Open(request);
        return;
    }
    TRzChildForm::HandleRequest(request);
}

void TPaymentEntryForm::Open(const TScreenRequest& request) {
    // Typed input goes to the rules first, so they judge unsaved changes on what the user sees.
    TakeInput();
    // This is read before the rules handle the request: rows waiting for a coding fix mean the
    // screen is coming back from the invoice or credit note screen.
    const bool returning = FRules.FixInvoiceRow() >= 0 || FRules.FixCreditRow() >= 0;
    const TPaymentOutcome outcome = FRules.Open(request, *FDialogs);
    if (outcome.Next != TPaymentNext::Stay) {
        Follow(outcome);
        return;
    }
    if (returning) {
        // Back from a coding correction: the payment is kept, the row takes the focus.
        ShowGrids();
        ShowTotals();
        ShowCurrentCell(true);
        return;
    }
    // Unsaved input that could not be saved: the failure has been shown, the input stays.
    if (!outcome.Opened) return;
    ShowAll();
    // The focus goes to the first cell for a new payment opened from an invoice. Otherwise it goes
    // to the first of supplier, reference or the last button that is enabled.
    if (request.Mode == TEntryMode::New && request.RecordKind == TRecordKind::Invoice &&
        FRules.CurrentCell())
        ShowCurrentCell(true);
    else if (FSupplier->isEnabled())
        FSupplier->setFocus(Qt::OtherFocusReason);
    else if (FReference->isEnabled())
        FReference->setFocus(Qt::OtherFocusReason);
    else
        FFinished->setFocus(Qt::OtherFocusReason);
}

void TPaymentEntryForm::Follow(const TPaymentOutcome& outcome) {
    // Return repaints and posts the screen to go back to. CorrectCoding opens the item for
    // editing. Stay repaints only when something changed.
    switch (outcome.Next) {
    case TPaymentNext::Return:
        ShowAll();
        PostReturn();
        break;
    case TPaymentNext::CorrectCoding:
        // The item opens in Edit mode with PaymentEntry as its origin. When that screen sends the
        // user back with EnterPayment, Open finds the fix rows set and restores the grids.
        if (TInvoice* item = outcome.Item)
            FRequests.PostRequest(MakeScreenRequest(
                item->IsCreditNote() ? TScreenAction::EnterCreditNote : TScreenAction::EnterInvoice,
                TEntryMode::Edit, TEntryOrigin::PaymentEntry, item));
        break;
    case TPaymentNext::Stay:
        // Posted and cleared for the next payment.
        if (outcome.Posted || outcome.Opened) {
            ShowAll();
            FSupplier->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
}

void TPaymentEntryForm::PostReturn() {
    // The rules decide which list the screen goes back to; any other value posts nothing.
    switch (FRules.ReturnScreen()) {
    case TReturnScreen::SupplierScreen:
        FRequests.PostRequest({TScreenAction::ShowSuppliers});
        break;
    case TReturnScreen::InvoiceList:
        FRequests.PostRequest({TScreenAction::ShowInvoices});
        break;
    case TReturnScreen::CreditNoteList:
        FRequests.PostRequest({TScreenAction::ShowCreditNotes});
        break;
    case TReturnScreen::PaymentList:
        FRequests.PostRequest({TScreenAction::ShowPayments});
        break;
    }
}

void TPaymentEntryForm::SaveAndExit() {
    // Typed input is taken first, so the date and note being typed are part of what is saved.
    TakeInput();
    Follow(FRules.SaveAndExit(*FDialogs));
}

void TPaymentEntryForm::SaveAndNew() {
    TakeInput();
    Follow(FRules.SaveAndNew(*FDialogs));
}

void TPaymentEntryForm::Finish() {
    // Finish takes no input; anything still being typed is left out of the rules.
    Follow(FRules.Finish());
}

void TPaymentEntryForm::EscapePressed() {
    // A stray Escape must not throw an allocation away unasked.
    if (FRules.HasUnsavedChanges() &&
        MessageBoxInformationOkCancel(ToQ(TInvoiceEntry::CancelCaption()),
                                      ToQ(TInvoiceEntry::CancelQuestion())) != mrOk)
        return;
    Finish();
}

void TPaymentEntryForm::keyPressEvent(QKeyEvent* event) {
    // What no control took: Escape from anywhere on the screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape asks before discarding unsaved changes, then finishes as the last button does.
        EscapePressed();
        return;
    }
    TRzChildForm::keyPressEvent(event);
}

bool TPaymentEntryForm::HasUnsavedChanges() {
    // The rules alone know whether anything is unsaved; the frame asks this before closing the
    // screen.
    return FRules.HasUnsavedChanges();
}

bool TPaymentEntryForm::InsertBankAccount() {
    // Nothing is added while the rules refuse a change of method, for instance on an existing
    // payment. The Insert key is consumed all the same.
    if (!FRules.CanChangeMethod()) return false;
    TBank_Account* added = nullptr;
    // The company tells every screen of the new account; this one also chooses it.
    if (!AddBankAccountDialog(FSystem, this, &added) || !added) return false;
    // The rules take the new account as their choice, and ShowMethodControls then selects it in
    // the combo.
    FRules.BankAccountAdded(added);
    ShowMethodControls();
    return true;
}

bool TPaymentEntryForm::InsertPaymentMethod() {
    if (!FRules.CanChangeMethod()) return false;
    TPaymentMethod* added = nullptr;
    // This works like InsertBankAccount: refused or cancelled means false, and a new method
    // becomes the rules' choice.
    if (!AddPaymentMethodDialog(FSystem, this, &added) || !added) return false;
    FRules.PaymentMethodAdded(added);
    ShowMethodControls();
    return true;
}

// --- The user's changes --------------------------------------------------------------------

void TPaymentEntryForm::SupplierChosen() {
    // A selection made while filling is the screen's own echo of the rules, not a choice by the
    // user.
    if (FFilling) return;
    FRules.SelectSupplier(FSupplierManager->SelectedItem());
    // The supplier decides the rows and the method details. The repaint runs with FFilling raised,
    // so combo selections made in it do not call back into the rules.
    ++FFilling;
    ShowMethodControls();
    ShowGrids();
    ShowTotals();
    --FFilling;
}

void TPaymentEntryForm::BankAccountChosen() {
    if (FFilling) return;
    // The enabled states and the reference caption can depend on the account, so the method
    // controls are repainted.
    FRules.ChooseBankAccount(FBankAccountManager->SelectedItem());
    ShowMethodControls();
}

void TPaymentEntryForm::PaymentMethodChosen() {
    if (FFilling) return;
    // Choosing Cash disables the method combo once it is left and takes the bank account off the
    // Tab chain; ShowMethodControls applies this.
    FRules.ChoosePaymentMethod(FMethodManager->SelectedItem());
    ShowMethodControls();
}

void TPaymentEntryForm::DateEdited() {
    if (FFilling) return;
    // Text that is no date reads as none, which the save refuses.
    FRules.SetPaymentDate(GetDateEditValue(FDate));
}

void TPaymentEntryForm::ReferenceEdited(const QString& text) {
    if (FFilling) return;
    // The rules take each keystroke, so the text held and the text shown stay the same.
    FRules.SetReference(FromQ(text));
}

void TPaymentEntryForm::TakeInput() {
    // Only a new payment's date is the user's to change.
    if (!FRules.IsExisting() && FDate->isEnabled()) DateEdited();
    TakeNote();
}

void TPaymentEntryForm::TakeNote() {
    if (FFilling) return;
    // The frame reports a change when the memo is left; a button pressed while typing in it
    // takes the text as it stands.
    const std::string text = FPostit->Text();
    if (text != FRules.Note()) FRules.NoteChanged(text);
}

// --- Notifications -------------------------------------------------------------------------

void TPaymentEntryForm::ReceiveBroadcast(const TChange& change) {
    // Closing is handled before the rules see the change. The payment is cleared and every combo
    // is emptied, with FFilling raised so the cleared selections do not reach the rules.
    const bool company = change.What == TChanged::Company;
    if (company && change.How == TChangeKind::Closing) {
        // The records go with the company: nothing may point at them.
        FRules.ClearPayment();
        ++FFilling;
        ShowGrids();
        FSupplierManager->Clear();
        FBankAccountManager->Clear();
        FMethodManager->Clear();
        --FFilling;
        return;
    }
    if (company && change.How == TChangeKind::Changed) {
        // Another country shows the money with its own sign.
        ++FFilling;
        // The cells are re-read for the new money format. Totals are shown outside the fill, since
        // ShowTotals only sets text.
        ShowGrids();
        --FFilling;
        ShowTotals();
    }
    // The rules answer with a bit set saying what to repaint; prNone means the change does not
    // touch this screen.
    const unsigned refresh = FRules.HandleBroadcast(change);
    if (refresh == prNone) return;
    // A newly opened company refills the method and account lists here. ShowAll then refreshes the
    // suppliers and everything else.
    if (company && change.How == TChangeKind::Opened) {
        ++FFilling;
        FBankAccountManager->Refresh();
        FMethodManager->Refresh();
        --FFilling;
        ShowAll();
        return;
    }
    ++FFilling;
    if (refresh & prSuppliers) {
        // A change to one supplier goes to the manager to update that entry; other changes rebuild
        // the whole list. Either way, the rules' supplier is selected again.
        if (change.What == TChanged::Supplier)
            FSupplierManager->HandleBroadcast(change);
        else
            FSupplierManager->Refresh();
        FSupplierManager->SelectItem(FRules.Supplier());
    }
    if (refresh & prBankAccounts) FBankAccountManager->HandleBroadcast(change);
    if (refresh & prPaymentMethods) FMethodManager->HandleBroadcast(change);
    // The combos are settled before the grids, totals and method controls are repainted, and those
    // steps raise their own guard where they need one.
    --FFilling;
    if (refresh & (prInvoiceGrid | prCreditGrid)) ShowGrids();
    if (refresh & prTotals) ShowTotals();
    if (refresh & prMethodControls) ShowMethodControls();
    if (refresh & prTitle) SetTitle(ToQ(FRules.Title()));
}

bool TPaymentEntryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FBankAccount || watched == FMethod) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
            if (watched == FBankAccount)
                InsertBankAccount();
            else
                InsertPaymentMethod();
            return true;
        }
        if (watched == FMethod && event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving the method combo: closed again while "Cash" is chosen, and the bank
            // account is a Tab stop again.
            const TPaymentControlStates s = FRules.ControlStates();
            // The combo is disabled again if Cash is still chosen, and the bank account returns to
            // the Tab chain, undoing what ShowMethodControls allowed while the combo had the
            // focus.
            FMethod->setEnabled(s.PaymentMethodEnabled && !s.CashSelected);
            FBankAccount->setFocusPolicy(Qt::StrongFocus);
        }
    } else if ((watched == FInvoices || watched == FCredits) && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only entry by Tab or Shift+Tab lets the rules pick a cell; a click sets its own cell.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            const bool invoices = watched == FInvoices;
            if (FRules.EnterGrid(invoices ? TPaymentGrid::Invoices : TPaymentGrid::Credits)) {
                ShowCurrentCell(false);
            } else {
                // Nothing to allocate here: the focus goes on.
                QMetaObject::invokeMethod(
                    this, [this, reason] { focusNextPrevChild(reason == Qt::TabFocusReason); },
                    Qt::QueuedConnection);
            }
        }
    }
    // The event is never eaten here, except for Insert on the combos, so the base class and the
    // target still see it.
    return TRzChildForm::eventFilter(watched, event);
}
