/*
 * One list screen for invoices, credit notes or payments, chosen by the TTxKind handed to the
 * shared constructor; the three public forms differ only in that kind. TTransactionList (FRules)
 * holds the columns, filter, sort, selection and task states; the form builds its grid, actions,
 * task groups and menu from it, then binds the grid through a TGridManager over the company's
 * payments or its invoices, only one of which exists. Broadcasts go first to the rules, whose
 * returned flags say what to redo: title, filter items, sort, the whole grid, single rows, the
 * actions. A hidden screen lets its rows go and is refilled when shown; tasks become screen
 * requests posted on the queue or dialogs run through the session.
 */
#include "transactions/ui/frmTransactionList.h"

#include "app/ActionList.h"
#include "app/AppHelp.h"
#include "app/AppMessages.h"
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/Panels.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/VMGroupBar.h"
#include "common/database/Collections.h"
#include "common/lib/IniSettings.h"
#include "model/Markup.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "transactions/SupplierEdit.h"
#include "transactions/TransactionLists.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/ScreenHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Row height in pixels.
constexpr int RowHeight = 21;
// Cell text is drawn 3 pixels in from the cell's edges (the grid's delegate).
constexpr int CellMargin = 3;

// A cell that ends in this tag shows the note image after its text; the grid's mark-up
// passes over tags it does not know.
const char* const NoteMark = "<IMG src=\"note\">";
// The supplier code shown for a supplier that is not there. The mark-up would take it for an
// empty tag, so the delegate draws it as it is.
const char* const UnknownCode = "<>";

// Draws the grid's mark-up, the note after a cell carrying the note mark, and the unknown
// supplier's code as plain text.
class TListDelegate : public TMarkupDelegate {
public:
    using TMarkupDelegate::TMarkupDelegate;
    // The base draws the mark-up first. The unknown code, which the mark-up takes for an empty
    // tag, is then drawn as plain text, dark when selected. A note image goes 4 pixels after the
    // first line's plain width but never past the cell's right edge: with r.left 3, text width 60,
    // note width 16 and r.right 50, x is min(67, 34) = 34, so the note covers the text's end
    // rather than leaving the cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TMarkupDelegate::paint(painter, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The text area: CellMargin in from each side, 1 pixel in from top and bottom.
        const QRect r = option.rect.adjusted(CellMargin, 1, -CellMargin, -1);
        if (text == QLatin1String(UnknownCode)) {
            const bool selected = option.state & QStyle::State_Selected;
            painter->save();
            painter->setFont(option.font);
            painter->setPen(selected ? QColor(rgbDarkText) : option.palette.color(QPalette::Text));
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            painter->restore();
            return;
        }
        if (!text.endsWith(QLatin1String(NoteMark))) return;
        const QFontMetrics metrics(option.font);
        // The plain text's first line only; the tag itself adds no width.
        const int width = metrics.horizontalAdvance(MarkupPlainText(text).section(u'\n', 0, 0));
        const QPixmap& note = NotePixmap();
        const int x = qMin(r.left() + width + 4, r.right() - note.width());
        painter->drawPixmap(x, r.top() + (r.height() - note.height()) / 2, note);
    }
};

class TNoteDialogs : public ITransactionListDialogs {
public:
    explicit TNoteDialogs(QWidget* parent) : FParent(parent) {}
    // The note dialog opens over the screen given at construction.
    bool EditNote(std::string& note, const char* kindText) override {
        return ::EditNote(note, kindText, 0, FParent);
    }

private:
    QWidget* FParent;
};

// The screen name per kind; any other value gives an empty name.
const char* ScreenNameOf(TTxKind kind) {
    switch (kind) {
    case tkInvoice:
        return snInvoiceListForm;
    case tkCreditNote:
        return snCreditNoteListForm;
    case tkPayment:
        return snPaymentListForm;
    }
    return "";
}

// The main window's launcher (options dialog, then preview) of a catalogue report.
const char* ReportCommandOf(const std::string& report) {
    // Maps a catalogue report name to the name of the main window's action; a name not in the
    // table gives the empty string.
    static const struct {
        const char* Report;
        const char* Command;
    } commands[] = {
        {"unpaid-invoices", "acRptUnpaidInvoices"},
        {"invoices-due", "acRptInvoicesDueXDays"},
        {"paid-invoices", "acRptPaidInvoices"},
        {"credit-notes", "acRptCreditNoteList"},
        {"payments-summary", "acRptSummarisedPaymentList"},
        {"payments-detail", "acRptDetailedPaymentList"},
    };
    for (const auto& c : commands)
        if (report == c.Report) return c.Command;
    return "";
}

// A reference into the settings, so the constructor reads and the destructor writes the same
// string; invoices and any other kind use the invoice layout.
std::string& ColumnLayoutSetting(TIniFileSettings& settings, TTxKind kind) {
    switch (kind) {
    case tkCreditNote:
        return settings.Columns_Credit_Note;
    case tkPayment:
        return settings.Columns_Payment;
    case tkInvoice:
        break;
    }
    return settings.Columns_Invoice;
}

} // namespace

// ---------------------------------------------------------------------------------------

TInvoiceListForm::TInvoiceListForm(TCompanySession& session, IRequestQueue& requests,
                                   QWidget* parent)
    : TInvoiceListForm(session, requests, tkInvoice, parent) {}

// The three forms differ only in the kind they pass on.
TCreditNoteListForm::TCreditNoteListForm(TCompanySession& session, IRequestQueue& requests,
                                         QWidget* parent)
    : TInvoiceListForm(session, requests, tkCreditNote, parent) {}

TPaymentListForm::TPaymentListForm(TCompanySession& session, IRequestQueue& requests,
                                   QWidget* parent)
    : TInvoiceListForm(session, requests, tkPayment, parent) {}

// The rules keep a pointer to the list settings, which read the company's stored filter and sort.
TInvoiceListForm::TInvoiceListForm(TCompanySession& session, IRequestQueue& requests,
                                   TTxKind kind, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSession(session), FSystem(session.Company()),
      FRequests(requests), FSettings(std::make_unique<TCompanyListSettings>(FSystem)),
      FRules(std::make_unique<TTransactionList>(FSystem, kind, FSettings.get())) {
    setObjectName(ScreenNameOf(kind));
    setProperty("HelpContext", FRules->HelpContext());
    // The actions must exist before the tasks and the menu, which look them up by name. The filter
    // items are filled before the grid is bound, so FilterChanged does not refresh an unbound
    // grid; the row is restored once the grid has rows, and the actions reflect that selection.
    CreateControls();
    CreateActions();
    CreateTasks();
    CreateMenu();
    // The stored filter and sort are the rules' already: the grid fills once, with them.
    FillFilterItems();
    BindGrid();
    RestoreRow();
    ApplyTitle();
    ApplyActions();
}

TInvoiceListForm::~TInvoiceListForm() {
    // The current row and the grid settings are kept for the next opening; the header layout goes
    // base64-encoded into the kind's setting, which CreateControls reads back.
    StoreRow();
    FRules->WriteGridSettings();
    ColumnLayoutSetting(FSession.Settings(), FRules->Kind()) =
        FGrid->horizontalHeader()->saveState().toBase64().toStdString();
    // The binders go before the grid they fill.
    FInvoiceManager.reset();
    FPaymentManager.reset();
}

void TInvoiceListForm::CreateControls() {
    // The filter sits on the title panel at a hand-set place; the panel's event filter reapplies
    // it on every resize.
    FFilter = new QComboBox(pnlTitle());
    FFilter->setObjectName("cbFilter");
    FFilter->setMinimumWidth(130);
    pnlTitle()->installEventFilter(this);

    FGrid = new TGrid(pnlRight());
    FGrid->setObjectName("gdTransactions");
    FGrid->setItemDelegate(new TListDelegate(FGrid));
    FGrid->SetMultiSelect(true);
    FGrid->SetDefaultRowHeight(RowHeight);
    // The columns, their titles, widths and alignment all come from the rules.
    FGrid->SetColCount(FRules->ColumnCount());
    const auto& columns = FRules->Columns();
    for (int c = 0; c < FRules->ColumnCount(); ++c) {
        const TListColumnInfo& column = columns[static_cast<size_t>(c)];
        FGrid->SetColumnTitle(c, column.Title);
        FGrid->SetColWidth(c, column.Width);
        FGrid->SetColumnAlignment(c, column.RightAligned ? Qt::AlignRight : Qt::AlignLeft);
    }
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->viewport()->installEventFilter(this);
    RightLayout()->addWidget(FGrid, 1);

    FHint = new TGridHintWindow(this);

    // Restored after the columns are set, so a saved order and widths win over the rules'
    // defaults; an empty setting keeps the defaults.
    const std::string& layout = ColumnLayoutSetting(FSession.Settings(), FRules->Kind());
    if (!layout.empty())
        FGrid->horizontalHeader()->restoreState(
            QByteArray::fromBase64(QByteArray::fromStdString(layout)));

    HookGrid(FGrid);
    SetFirstControl(FGrid);

    connect(FFilter, &QComboBox::currentIndexChanged, this, &TInvoiceListForm::FilterChanged);
    // The grid reports header clicks; the rules keep the sort so it can be stored.
    connect(FGrid, &TGrid::SortChanged, this, [this](int column, bool ascending) {
        FRules->SetSort(column, ascending ? sdAscending : sdDescending);
    });
    connect(FGrid, &TGrid::CellDoubleClicked, this, [this](int, int row) {
        // A double-click on a row without a record does nothing; otherwise the selection is read
        // before View runs on it.
        if (!Record(row)) return;
        UpdateSelection();
        FActions->Execute(Action("acView"));
    });
    connect(FGrid, &TGrid::KeyDown, this, [this](int key) {
        // Enter runs View only when the rules have a current item once the selection is read.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
        UpdateSelection();
        if (FRules->Current()) FActions->Execute(Action("acView"));
    });
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // rowAt gives -1 below the last row; RowRightClicked then leaves the selection but still
        // pops the menu.
        RowRightClicked(FGrid->rowAt(pos.y()), FGrid->viewport()->mapToGlobal(pos));
    });
}

void TInvoiceListForm::CreateActions() {
    FActions = new TActionList(this);
    FActions->setObjectName("alTransactions");
    // Each action is also added to the form, so its shortcut works while the screen is shown; the
    // helper returns the action so a shortcut can be set on it.
    auto add = [this](const char* name, TActionList::TExecute execute) {
        QAction* action = FActions->Add(name, QString(), std::move(execute));
        // Shortcuts work while the screen is shown.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    add("acNew", [this] { Post(FRules->NewRequest()); })->setShortcut(Qt::Key_Insert);
    add("acView", [this] { Post(FRules->ViewRequest()); });
    add("acEdit", [this] { Post(FRules->EditRequest()); });
    add("acDeleteVoid", [this] { DeleteOrVoid(); })->setShortcut(Qt::Key_Delete);
    add("acNote", [this] { EditTransactionNote(); });
    add("acExtra", [this] { Post(FRules->ExtraRequest()); });
    add("acLearn", [this] { ShowHelpContext(FRules->HelpContext()); });
    // One action per report the rules offer, named by its main-window command and captioned by the
    // report; it runs that command with the session.
    for (const TListReport& report : FRules->Actions().Reports) {
        const std::string command = ReportCommandOf(report.Name);
        QAction* action =
            add(command.c_str(), [this, command] { RunMainCommand(command, FSession); });
        action->setText(report.Caption);
    }
}

// Null when no action has that name.
QAction* TInvoiceListForm::Action(const QString& name) const {
    return FActions->Find(name);
}

void TInvoiceListForm::CreateTasks() {
    // The manage group lists the actions in a fixed order with Learn after a separator; the
    // reports group follows the rules' report order.
    const TListActions a = FRules->Actions();
    TVMGroup* manage = gbTasks()->AddGroup(ToQ(a.TaskGroupCaption));
    for (const char* name : {"acNew", "acView", "acEdit", "acDeleteVoid", "acNote", "acExtra"})
        manage->AddItem(Action(name));
    manage->AddSeparator();
    manage->AddItem(Action("acLearn"));
    TVMGroup* reports = gbTasks()->AddGroup(ToQ(a.ReportGroupCaption));
    for (const TListReport& report : a.Reports)
        reports->AddItem(Action(ReportCommandOf(report.Name)));
}

void TInvoiceListForm::CreateMenu() {
    // The separator is kept so ApplyActions can hide it together with Extra.
    FMenu = new QMenu(this);
    FMenu->setObjectName("pmTransactions");
    for (const char* name : {"acView", "acEdit", "acDeleteVoid", "acNote"})
        FMenu->addAction(Action(name));
    FExtraSeparator = FMenu->addSeparator();
    FMenu->addAction(Action("acExtra"));
}

void TInvoiceListForm::BindGrid() {
    const auto& columns = FRules->Columns();
    // Payments bind to the company's payments; invoices and credit notes both bind to its
    // invoices, with Admits choosing the kind and the filter. Rows are painted on demand.
    if (FRules->Kind() == tkPayment) {
        FPaymentManager = std::make_unique<TGridManager<TPayment>>(
            FGrid, &FSystem.Payments, [this](int row, TPayment& pay) { PaintRow(row, pay); },
            [this](TPayment& pay) { return FRules->Admits(pay); }, TRowPainting::OnDemand);
    } else {
        FInvoiceManager = std::make_unique<TGridManager<TInvoice>>(
            FGrid, &FSystem.Invoices, [this](int row, TInvoice& inv) { PaintRow(row, inv); },
            [this](TInvoice& inv) { return FRules->Admits(inv); }, TRowPainting::OnDemand);
    }
    // Value columns sort by what the rules order them by; the others by their text.
    for (int c = 0; c < FRules->ColumnCount(); ++c) {
        const TListColumnInfo& info = columns[static_cast<size_t>(c)];
        if (!info.SortByValue) continue;
        const TListColumn id = info.Id;
        if (FPaymentManager)
            FPaymentManager->SetSortValue(c, [id](const TPayment& pay) {
                return TTransactionList::PaymentSortValue(pay, id);
            });
        else
            // Balances are computed when first read: the records are not changed by it.
            FInvoiceManager->SetSortValue(c, [this, id](const TInvoice& inv) {
                return FRules->InvoiceSortValue(const_cast<TInvoice&>(inv), id);
            });
    }
    // The sort is set before the first row is selected.
    ApplySort();
    // The first row as sorted, not the one that came first in the list.
    FGrid->SelectFirstRow();
}

// --- Rows --------------------------------------------------------------------------------

void TInvoiceListForm::PaintRow(int row, TTxItem& tx) {
    // The rules build each cell's mark-up; the date column of a row with a note ends in NoteMark,
    // which the delegate turns into the image.
    const TListRow r = FRules->Row(tx);
    const int dateColumn = FRules->ColumnOf(lcDate);
    for (int c = 0; c < FRules->ColumnCount(); ++c) {
        std::string text = FRules->CellMarkup(r, c);
        if (c == dateColumn && r.HasNote) text += NoteMark;
        FGrid->SetCellText(c, row, text);
    }
}

// Whichever manager BindGrid made; the other is null.
TUpdateManager& TInvoiceListForm::Manager() const {
    if (FPaymentManager) return *FPaymentManager;
    return *FInvoiceManager;
}

TTxItem* TInvoiceListForm::Record(int row) const {
    if (FPaymentManager) return FPaymentManager->Record(row);
    return FInvoiceManager->Record(row);
}

// -1 for null, for an item of the other type, or for one not in the grid.
int TInvoiceListForm::RowOf(TTxItem* tx) const {
    if (!tx) return -1;
    if (FPaymentManager) {
        auto* pay = dynamic_cast<TPayment*>(tx);
        return pay ? FPaymentManager->FindRow(*pay) : -1;
    }
    auto* inv = dynamic_cast<TInvoice*>(tx);
    return inv ? FInvoiceManager->FindRow(*inv) : -1;
}

// The selection is marked to be read again, as rows may have moved or gone.
void TInvoiceListForm::RefreshGrid() {
    Manager().Refresh();
    MarkSelectionDirty();
}

// FReselect keeps the record to select again on refill. If a refresh is already pending the rows
// are gone and nothing is redone. A row restore, once asked for, stays asked until RefreshScreen
// runs.
void TInvoiceListForm::ReleaseRows(bool restoreRow) {
    // A change of cut-off or company costs the lists the user is not looking at nothing: they
    // are filled when shown. Their rows go now, as the records they carry may go before then.
    if (!RefreshPending()) {
        FReselect = Record(FGrid->Row());
        Manager().Clear();
        MarkSelectionDirty();
    }
    FRestoreWhenShown = FRestoreWhenShown || restoreRow;
}

// On show the grid is refilled, then the stored row is restored if asked for; otherwise the
// remembered record is selected again if still listed, and a record no longer there leaves the
// grid's own selection. Both requests end here.
void TInvoiceListForm::RefreshScreen() {
    TRzChildGroupBarForm::RefreshScreen();
    RefreshGrid();
    if (FRestoreWhenShown) {
        RestoreRow();
    } else if (const int row = FGrid->FindRow(FReselect); row >= 0) {
        FGrid->SelectRow(row);
        MarkSelectionDirty();
    }
    FRestoreWhenShown = false;
    FReselect = nullptr;
}

void TInvoiceListForm::HandleRecordBroadcast(const TChange& change) {
    // The broadcast goes to the one bound manager.
    if (FPaymentManager)
        FPaymentManager->HandleBroadcast(change);
    else
        FInvoiceManager->HandleBroadcast(change);
}

// Only rows whose transaction names this supplier are repainted, as when its code or name changed.
void TInvoiceListForm::RepaintRows(LRN supplier) {
    auto ofSupplier = [supplier](TTxItem& tx) { return tx.GetSupplierLRN() == supplier; };
    if (FPaymentManager)
        FPaymentManager->UpdateRows([&](TPayment& pay) { return ofSupplier(pay); });
    else
        FInvoiceManager->UpdateRows([&](TInvoice& inv) { return ofSupplier(inv); });
}

// --- Filter and sort ---------------------------------------------------------------------

void TInvoiceListForm::FillFilterItems() {
    // Rebuilding the items is not a choice of the user's.
    FFillingFilter = true;
    // Setting the index below fires currentIndexChanged; FFillingFilter makes FilterChanged ignore
    // it.
    FFilter->clear();
    for (const std::string& item : FRules->FilterItems())
        FFilter->addItem(ToQ(item));
    FFilter->setCurrentIndex(FRules->FilterIndex());
    FFillingFilter = false;
    // The items may change the filter's width, so it is placed again.
    PlaceFilter();
}

void TInvoiceListForm::FilterChanged(int index) {
    // Index -1 comes from clear; the grid is refreshed only once it is bound.
    if (FFillingFilter || index < 0) return;
    FRules->SetFilter(index);
    if (FInvoiceManager || FPaymentManager) RefreshGrid();
}

void TInvoiceListForm::ApplySort() {
    FGrid->SetSortColumn(FRules->SortColumn(), FRules->SortDirection() == sdAscending);
}

void TInvoiceListForm::RestoreRow() {
    // The rules' row is 1-based, 0 for none: a stored 3 selects grid row 2, and only when that row
    // has a record.
    const int row = FRules->RowToRestore(FGrid->RowCount());
    if (row > 0 && Record(row - 1)) FGrid->SelectRow(row - 1);
    MarkSelectionDirty();
}

void TInvoiceListForm::StoreRow() {
    // Stored 1-based, 0 when the current row has no record.
    FRules->SetCurrentRow(Record(FGrid->Row()) ? FGrid->Row() + 1 : 0);
}

// --- Selection ---------------------------------------------------------------------------

void TInvoiceListForm::UpdateSelection() {
    // Rows without a record are skipped; the rules get the rest, name the current item, and the
    // row and actions follow it.
    std::vector<TTxItem*> selected;
    for (int row : FGrid->SelectedRows())
        if (TTxItem* tx = Record(row)) selected.push_back(tx);
    FRules->Select(std::move(selected));
    SetSelectedItem(FRules->Current());
    StoreRow();
    ApplyActions();
}

void TInvoiceListForm::RebuildTasks() {
    ApplyActions();
}

void TInvoiceListForm::RowRightClicked(int row, const QPoint& globalPos) {
    // A right-click on a row with a record makes it the selection; elsewhere the selection stays,
    // and the menu pops up either way.
    if (Record(row)) FGrid->SelectRow(row);
    UpdateSelection();
    FMenu->popup(globalPos);
}

// --- Actions -----------------------------------------------------------------------------

void TInvoiceListForm::ApplyTitle() {
    // Accelerator marks are taken out of the rules' title.
    SetTitle(StripAccelerators(ToQ(FRules->Title())));
}

void TInvoiceListForm::ApplyActions() {
    const TListActions a = FRules->Actions();
    // New, View and Edit also need the kind's entry screen to be registered, Extra the payment
    // entry screen, Learn the help file; each report needs its main command.
    const bool entryScreen = ScreenExists(EntryScreenOf(FRules->Kind()));
    ApplyState(Action("acNew"), a.New, entryScreen);
    ApplyState(Action("acView"), a.View, entryScreen);
    ApplyState(Action("acEdit"), a.Edit, entryScreen);
    ApplyState(Action("acDeleteVoid"), a.DeleteVoid);
    ApplyState(Action("acNote"), a.Note);
    ApplyState(Action("acExtra"), a.Extra, ScreenExists(snPaymentEntryForm));
    FExtraSeparator->setVisible(a.Extra.Visible);
    ApplyState(Action("acLearn"), a.Learn, HelpFileExists());
    for (const TListReport& report : a.Reports) {
        const char* command = ReportCommandOf(report.Name);
        Action(command)->setEnabled(HasMainCommand(command));
    }
}

void TInvoiceListForm::Post(const std::optional<TScreenRequest>& request) {
    // No request, no post.
    if (request) FRequests.PostRequest(*request);
}

void TInvoiceListForm::DeleteOrVoid() {
    // Asked through the session; the company tells the screens what went.
    FRules->DeleteOrVoid(FSession.Dialogs());
    // The deleted or voided rows come through broadcasts; the selection is read again and focus
    // returns to the grid.
    MarkSelectionDirty();
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TInvoiceListForm::EditTransactionNote() {
    TNoteDialogs dialogs(this);
    // A changed note is broadcast: its row shows the mark.
    FRules->EditNote(dialogs);
    // The selection is marked to be read again once the dialog has closed.
    MarkSelectionDirty();
}

// --- Notifications -----------------------------------------------------------------------

void TInvoiceListForm::ReceiveBroadcast(const TChange& change) {
    const bool closing = change.What == TChanged::Company && change.How == TChangeKind::Closing;
    // The current row is written with the other grid settings before another company opens.
    // (A list whose rows were let go keeps the row it stored when it was hidden.)
    if (closing && !RefreshPending()) StoreRow();
    // Bit flags (lr...) of what to redo for this change.
    const unsigned refresh = FRules->HandleBroadcast(change);
    if (closing) {
        // The records go with the company.
        Manager().Clear();
        MarkSelectionDirty();
    }
    if (refresh & lrTitle) ApplyTitle();
    if (refresh & lrFilterItems) FillFilterItems();
    if (refresh & lrRestore) ApplySort();
    // A whole-grid change on a hidden screen drops its rows now and refills when shown; a shown
    // screen refills at the refresh. Single-row work is skipped while a refresh is pending, as the
    // refill replaces those rows.
    if (refresh & lrGrid) {
        if (!IsScreenShown()) ReleaseRows(refresh & lrRestore);
        RequestRefresh();
    } else if (!RefreshPending()) {
        if (refresh & lrRow) HandleRecordBroadcast(change);
        if ((refresh & lrSupplierRows) && change.Record)
            if (auto* supplier = dynamic_cast<tSupplier*>(change.Record))
                RepaintRows(supplier->Rec.LRN);
        if (refresh & lrAllRows) {
            if (FPaymentManager)
                FPaymentManager->UpdateRows();
            else
                FInvoiceManager->UpdateRows();
        }
    }
    // With a refresh pending the row is restored in RefreshScreen instead.
    if ((refresh & lrRestore) && !RefreshPending()) RestoreRow();
    if (refresh & lrActions) {
        MarkSelectionDirty();
        ApplyActions();
    }
}

void TInvoiceListForm::DoHide() {
    // The row and grid settings are written on each hide, so another company's opening finds them
    // stored.
    StoreRow();
    FRules->WriteGridSettings();
    FHint->hide();
    TRzChildGroupBarForm::DoHide();
}

// --- Hints -------------------------------------------------------------------------------

QString TInvoiceListForm::HintAt(int column, int row) const {
    // The measurer uses the hint window's font, so the rules can fit the hint text to it.
    TTxItem* tx = Record(row);
    if (!tx) return QString();
    TFontMeasurer measurer(FHint->font());
    return ToQ(FRules->Hint(*tx, column, &measurer));
}

void TInvoiceListForm::ShowGridHint(const QPoint& viewportPos) {
    const QModelIndex index = FGrid->indexAt(viewportPos);
    // A point outside any cell gives an empty mark-up.
    const QString markup = index.isValid() ? HintAt(index.column(), index.row()) : QString();
    FHint->ShowAt(FGrid->viewport()->mapToGlobal(viewportPos), markup);
}

bool TInvoiceListForm::eventFilter(QObject* watched, QEvent* event) {
    // The base filters the whole application's events, from before the controls exist.
    if (!FGrid) return TRzChildGroupBarForm::eventFilter(watched, event);
    // Resizing the title panel moves the filter; a tooltip over the grid is taken over by the
    // grid's own hint window, and leaving the grid hides it.
    if (watched == pnlTitle()) {
        if (event->type() == QEvent::Resize) PlaceFilter();
    } else if (watched == FGrid->viewport()) {
        if (event->type() == QEvent::ToolTip) {
            ShowGridHint(static_cast<QHelpEvent*>(event)->pos());
            return true;
        }
        if (event->type() == QEvent::Leave) FHint->hide();
    }
    return TRzChildGroupBarForm::eventFilter(watched, event);
}

void TInvoiceListForm::PlaceFilter() {
    // The filter sits at the right of the title bar; the title keeps clear of it.
    const int width = qMax(FFilter->minimumWidth(), FFilter->sizeHint().width());
    const int x = pnlTitle()->width() - width - 12;
    FFilter->setGeometry(x, (pnlTitle()->height() - FFilter->sizeHint().height()) / 2, width,
                         FFilter->sizeHint().height());
    SetTitleWidth(x - 8);
}
