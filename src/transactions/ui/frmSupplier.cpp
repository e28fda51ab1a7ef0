/*
 * Shows the company's suppliers in an upper grid and, below a vertical splitter, the transactions
 * of the current supplier, with FRules (the supplier screen's rules) deciding filter, order, row
 * text and which actions are on. Two grid managers fill the grids: they read the rules' row data
 * through PaintSupplierRow and PaintTransactionRow, and admit records through the rules' filter.
 * Selection in the grids reaches the rules through UpdateSelection, and the action states are read
 * back from the rules afterwards. The actions open dialogs or post requests that name this screen
 * as their origin. ReceiveBroadcast turns company notifications into the refreshes the rules ask
 * for. Filter, sort, rows and splitter position are read from the company's settings file when the
 * screen or a company opens, and written when a company closes or the screen goes.
 */
#include "transactions/ui/frmSupplier.h"

#include "app/ActionList.h"
#include "app/AppDialogs.h"
#include "app/AppMessages.h"
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/Panels.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/VMGroupBar.h"
#include "app/YesNoDlg.h"
#include "app/frmInput.h"
#include "common/lib/CompanySettings.h"
#include "common/lib/IniSettings.h"
#include "model/Markup.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "transactions/SupplierEdit.h"
#include "transactions/ui/Postit.h"
#include "transactions/ui/ScreenHelpers.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Settings of the screen in the company's grid settings file.
const char* const FilterSection = "FilterSettings";
// Holds the sort, stored rows, address, voided and splitter keys; only the supplier filter is kept
// under FilterSection.
const char* const GridSection = "GridSettings";

// Height in pixels of the supplier grid when no splitter position is stored; ReadSettings passes
// it to ApplySplitter.
constexpr int DefaultSplitter = 160;
// Default row height of both grids, and the unit by which a transaction row grows.
constexpr int RowHeight = 21;
// Cell text is drawn 3 pixels in from the cell's edges (the grid's delegate).
constexpr int CellMargin = 3;

// A cell that ends in this tag shows the note image after its text; the grid's mark-up
// passes over tags it does not know, so the text itself is unchanged.
const char* const NoteMark = "<IMG src=\"note\">";

// Mark-up shown as the hint over a supplier link, in place of the cell's own hint.
const char* const LinkHint = "<B>Click to follow link</B>";

// The links of the rules' mark-up as the grid draws them: underlined, in blue.
std::string ShownLinks(std::string markup) {
    // Each opening tag, from its start up to and including its closing quote and bracket, is
    // replaced whole, so the target leaves the text: <A href="x">Acme</A> becomes <FONT
    // color="clblue"><U>Acme</U></FONT>. LinkAt reads the target from the rules' row instead. An
    // opening tag with no end stops the first loop and is left as it is, along with any later
    // ones.
    size_t at = 0;
    while ((at = markup.find("<A href=\"", at)) != std::string::npos) {
        size_t end = markup.find("\">", at);
        if (end == std::string::npos) break;
        const std::string shown = "<FONT color=\"clblue\"><U>";
        markup.replace(at, end + 2 - at, shown);
        // The search resumes after the inserted tags, which hold no opening anchor to be found
        // again.
        at += shown.size();
    }
    at = 0;
    while ((at = markup.find("</A>", at)) != std::string::npos) {
        markup.replace(at, 4, "</U></FONT>");
        // 11 is the length of the closing tags just inserted.
        at += 11;
    }
    return markup;
}

// A 16 by 16 transparent pixmap with a green filled circle above a rounded rectangle, painted at
// run time and shown beside every filter item.
QIcon SupplierGroupIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(rgbGreen));
    painter.drawEllipse(QRect(4, 1, 7, 7));
    painter.drawRoundedRect(QRect(2, 9, 11, 6), 3, 3);
    return QIcon(p);
}

// Draws the grid's mark-up and, after the text of a cell carrying the note mark, the note.
class TNoteDelegate : public TMarkupDelegate {
public:
    using TMarkupDelegate::TMarkupDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The mark-up is drawn first; the note image is then painted over the same cell.
        TMarkupDelegate::paint(painter, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // PaintSupplierRow and PaintTransactionRow append the mark as the cell's last text, so a
        // plain suffix test finds it.
        if (!text.endsWith(QLatin1String(NoteMark))) return;
        const QString plain = MarkupPlainText(text);
        const int lines = static_cast<int>(plain.count(u'\n')) + 1;
        const QFontMetrics metrics(option.font);
        // Only the first line is measured: the note follows that line, however many lines the cell
        // has.
        const int width = metrics.horizontalAdvance(plain.section(u'\n', 0, 0));
        const QRect r = option.rect.adjusted(CellMargin, 1, -CellMargin, -1);
        const QPixmap& note = NotePixmap();
        // The note sits 4 pixels after the text but never past the cell's right edge. With the
        // cell from 0 to 99, r runs from 3 to 96; a 16-pixel note after text 40 wide goes at
        // min(47, 80) = 47, and after text 90 wide at 80.
        const int x = qMin(r.left() + width + 4, r.right() - note.width());
        // A one-line cell centres the note in the cell's height; a taller cell centres it on the
        // first text line.
        const int y = lines == 1 ? r.top() + (r.height() - note.height()) / 2
                                 : r.top() + (metrics.height() - note.height()) / 2;
        painter->drawPixmap(x, y, note);
    }
};

// How the rules ask and tell, as the program's message boxes.
class TScreenDialogs : public ISupplierScreenDialogs {
public:
    void ShowInformation(const std::string& text) override { FDialogs.ShowInformation(text); }
    // Both calls go straight to TGuiUserDialogs; DeleteSupplier makes one of these on the stack
    // for each call, so the rules can ask without touching widgets.
    bool AskYesNo(const std::string& text) override { return FDialogs.AskYesNo(text); }

private:
    TGuiUserDialogs FDialogs;
};

TTxKind KindOf(TTxItem* tx) {
    // Invoices and credit notes are both TInvoice records, told apart by IsInvoice; any other item
    // counts as a payment.
    if (auto* invoice = dynamic_cast<TInvoice*>(tx))
        return invoice->IsInvoice() ? tkInvoice : tkCreditNote;
    return tkPayment;
}

// The request of each kind of transaction.
TScreenAction RequestOf(TTxKind kind) {
    switch (kind) {
    case tkInvoice:
        return TScreenAction::EnterInvoice;
    case tkCreditNote:
        return TScreenAction::EnterCreditNote;
    case tkPayment:
        // Payment leaves the switch, so it and any value outside the enumeration reach the
        // EnterPayment return.
        break;
    }
    return TScreenAction::EnterPayment;
}

// Requests from this screen name it as their origin, so that the entry screens come back to it.
TScreenRequest RequestFromHere(TScreenAction action, TEntryMode mode, const TDBItem* record) {
    return MakeScreenRequest(action, mode, TEntryOrigin::SupplierScreen, record);
}

} // namespace

// ---------------------------------------------------------------------------------------

TSupplierForm::TSupplierForm(TCompanySession& session, IRequestQueue& requests, QWidget* parent)
    : TRzChildGroupBarForm(parent), FSession(session), FSystem(session.Company()),
      FRequests(requests), FRules(FSystem) {
    // A help context number is set on the form as a property.
    setObjectName("SupplierForm");
    setProperty("HelpContext", 109);
    CreateControls();
    // Tasks and menus look actions up by name, so they come after CreateActions; the grid lambdas
    // made in CreateControls only use the action list when a signal fires later.
    CreateActions();
    CreateTasks();
    CreateMenus();
    // The settings first, so that the grids fill once, with the stored filter and order.
    ReadSettings();
    // BindGrids makes the grid managers, so everything before it must cope with them being null
    // (FilterChanged and ReadSettings test for that).
    BindGrids();
    ApplyTitle();
    // Action states are read from the rules once the grids and selection are in place.
    ApplyActions();
    ApplyTransactionActions();
}

TSupplierForm::~TSupplierForm() {
    // Settings go to the company's file; the header layouts go to the session as base64 strings,
    // which CreateControls restores on the next screen.
    WriteSettings();
    FSession.Settings().Columns_Supplier =
        FSuppliers->horizontalHeader()->saveState().toBase64().toStdString();
    FSession.Settings().Columns_Transaction =
        FTrans->horizontalHeader()->saveState().toBase64().toStdString();
    // The managers go before the grids they fill.
    FTxManager.reset();
    FSupplierManager.reset();
}

void TSupplierForm::CreateControls() {
    // The filter combo is a child of the title panel but in no layout: PlaceFilter places it each
    // time the panel is resized.
    FFilter = new QComboBox(pnlTitle());
    FFilter->setObjectName("cbFilter");
    const QIcon group = SupplierGroupIcon();
    for (const char* item : TSupplierScreen::FilterItems())
        FFilter->addItem(group, item);
    FFilter->setMinimumWidth(130);
    // Resizes of the title panel reach eventFilter, which calls PlaceFilter.
    pnlTitle()->installEventFilter(this);

    FHSplitter = new QSplitter(Qt::Vertical, pnlRight());
    FHSplitter->setObjectName("HSplitter");
    // Neither grid can be dragged down to nothing.
    FHSplitter->setChildrenCollapsible(false);
    // Resizes of the splitter reach eventFilter, which applies a splitter position that is still
    // waiting.
    FHSplitter->installEventFilter(this);
    RightLayout()->addWidget(FHSplitter, 1);

    FSuppliers = new TGrid(FHSplitter);
    FSuppliers->setObjectName("gdSuppliers");
    FSuppliers->setItemDelegate(new TNoteDelegate(FSuppliers));
    // Several suppliers may be selected at once; UpdateSelection hands the whole list to the
    // rules.
    FSuppliers->SetMultiSelect(true);
    FSuppliers->SetDefaultRowHeight(RowHeight);
    // Address lines make a row taller, whenever and however the row was filled.
    FSuppliers->SetRowHeightsFollowContent(true);
    FSuppliers->SetColCount(SupplierColumnCount);
    const auto& supplierColumns = TSupplierScreen::SupplierColumns();
    for (int c = 0; c < SupplierColumnCount; ++c) {
        const TGridColumnInfo& column = supplierColumns[static_cast<size_t>(c)];
        FSuppliers->SetColumnTitle(c, column.Title);
        FSuppliers->SetColWidth(c, column.Width);
        FSuppliers->SetColumnAlignment(c, column.RightAligned ? Qt::AlignRight : Qt::AlignLeft);
    }
    FSuppliers->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking lets moves without a button held reach the filter, which switches the cursor
    // over links.
    FSuppliers->viewport()->setMouseTracking(true);
    // Clicks, moves, tooltips and leaves on the supplier cells go through eventFilter first.
    FSuppliers->viewport()->installEventFilter(this);

    auto* lower = new QWidget(FHSplitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 2, 0, 0);
    lowerLayout->setSpacing(2);
    FVoided = new QCheckBox("Show voided", lower);
    FVoided->setObjectName("cbVoided");
    lowerLayout->addWidget(FVoided);
    FTrans = new TGrid(lower);
    FTrans->setObjectName("gdTrans");
    FTrans->setItemDelegate(new TNoteDelegate(FTrans));
    FTrans->SetDefaultRowHeight(RowHeight);
    // A payment with its discount takes two rows' height; the others one.
    FTrans->SetRowHeightsFollowContent(true, RowHeight);
    FTrans->SetColCount(TransactionColumnCount);
    const auto& txColumns = TSupplierScreen::TransactionColumns();
    for (int c = 0; c < TransactionColumnCount; ++c) {
        const TGridColumnInfo& column = txColumns[static_cast<size_t>(c)];
        FTrans->SetColumnTitle(c, column.Title);
        FTrans->SetColWidth(c, column.Width);
        FTrans->SetColumnAlignment(c, column.RightAligned ? Qt::AlignRight : Qt::AlignLeft);
    }
    FTrans->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tooltips and leaves on the transaction cells go through eventFilter.
    FTrans->viewport()->installEventFilter(this);
    // Only "Date" sorts: the header passes over clicks on the other columns.
    FTrans->horizontalHeader()->viewport()->installEventFilter(this);
    lowerLayout->addWidget(FTrans, 1);

    FHSplitter->addWidget(FSuppliers);
    FHSplitter->addWidget(lower);
    // The supplier grid keeps its height; the transactions take what the window gives.
    FHSplitter->setStretchFactor(0, 0);
    FHSplitter->setStretchFactor(1, 1);

    // One hint window serves both grids.
    FHint = new TGridHintWindow(this);

    // The stored column layouts.
    for (auto [grid, layout] : {std::pair{FSuppliers, &FSession.Settings().Columns_Supplier},
                                std::pair{FTrans, &FSession.Settings().Columns_Transaction}})
        if (!layout->empty())
            grid->horizontalHeader()->restoreState(
                QByteArray::fromBase64(QByteArray::fromStdString(*layout)));

    HookGrid(FSuppliers);
    HookGrid(FTrans);
    SetFirstControl(FSuppliers);

    // currentIndexChanged also fires for setCurrentIndex from code, which ApplyFilterIndex relies
    // on.
    connect(FFilter, &QComboBox::currentIndexChanged, this, &TSupplierForm::FilterChanged);
    // A drag stores the new position and drops any waiting one, so a later resize does not put
    // back the older value.
    connect(FHSplitter, &QSplitter::splitterMoved, this, [this](int position) {
        FSplitterPos = position;
        FSplitterPending = false;
    });
    // clicked comes only from the user, so setChecked in ReadSettings and on a company closing
    // does not reach VoidedClicked.
    connect(FVoided, &QCheckBox::clicked, this, &TSupplierForm::VoidedClicked);
    connect(FSuppliers, &TGrid::SortChanged, this, [this](int column, bool ascending) {
        // The rules keep the order, so WriteSettings stores what the user chose.
        FRules.SetSort(column, ascending ? sdAscending : sdDescending);
    });
    connect(FTrans, &TGrid::SortChanged, this, [this](int, bool ascending) {
        // The column is ignored: the header lets only Date be clicked.
        FRules.SetTransactionSortDirection(ascending ? sdAscending : sdDescending);
    });
    connect(FSuppliers, &TGrid::CellDoubleClicked, this, [this](int, int row) {
        // Only a row with a record edits; the edit runs through the action list like the menu and
        // task items.
        if (FSupplierManager->Record(row)) FActions->Execute(Action("acEdit"));
    });
    connect(FTrans, &TGrid::CellDoubleClicked, this, [this](int, int row) {
        // UpdateSelection comes first, so the rules' current transaction is the clicked one when
        // acViewTxn reads it.
        if (!FTxManager->Record(row)) return;
        UpdateSelection();
        FActions->Execute(Action("acViewTxn"));
    });
    connect(FSuppliers, &TGrid::KeyDown, this, [this](int key) {
        // Return or Enter edits only when a supplier is selected.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FSupplierManager->SelectedRecord())
            FActions->Execute(Action("acEdit"));
    });
    connect(FTrans, &TGrid::KeyDown, this, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
        // The selection reaches the rules before the current transaction is tested.
        UpdateSelection();
        if (FRules.CurrentTransaction()) FActions->Execute(Action("acViewTxn"));
    });
    connect(FSuppliers, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FSupplierMenu->popup(FSuppliers->viewport()->mapToGlobal(pos));
    });
    connect(FTrans, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // rowAt gives -1 below the last row; TransactionRightClicked then leaves the selection as
        // it is.
        TransactionRightClicked(FTrans->rowAt(pos.y()), FTrans->viewport()->mapToGlobal(pos));
    });
}

void TSupplierForm::CreateActions() {
    FActions = new TActionList(this);
    FActions->setObjectName("alSuppliers");
    auto add = [this](const char* name, const char* caption, TActionList::TExecute execute) {
        // Each action is kept in the action list, found later by its name through Action.
        QAction* action = FActions->Add(name, caption, std::move(execute));
        // Shortcuts work while the screen is shown.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Added to the form itself as well, so the Insert and Delete shortcuts reach the screen.
        addAction(action);
        return action;
    };
    add("acAdd", "&Add a supplier", [this] { AddSupplier(); })->setShortcut(Qt::Key_Insert);
    add("acActivate", "U&ndelete this supplier", [this] { UndeleteSupplier(); });
    add("acEdit", "Edi&t this supplier's details", [this] { EditSupplier(); });
    add("acDelete", "&Delete this supplier", [this] {
        DeleteSupplier();
    })->setShortcut(Qt::Key_Delete);
    add("acMailTo", "Send an email message to this supplier", [this] { MailTo(); });
    add("acEditNotes", "Attach a note to this supplier", [this] { EditSupplierNote(); });
    add("acAddressDetails", "Show address details", [this] { ToggleAddressDetails(); });
    add("acAttachNoteToTxn", "Attach a note to this transaction",
        [this] { EditTransactionNote(); });
    add("acRptSupplierList", "Supplier list", [this] { RunReport("acRptSupplierList"); });
    add("acRptSupplierAging", "Summarised aging report",
        [this] { RunReport("acRptSupplierAging"); });
    // The action's name and the main command it runs differ; ApplyActions checks the command's
    // name with HasMainCommand.
    add("acRptSupplierDetailedAging", "Detailed aging report",
        [this] { RunReport("acRptSupplierAgingDetail"); });
    add("acNewInvoice", "Enter a new invoice for this supplier",
        [this] { PostNew(TScreenAction::EnterInvoice); });
    add("acNewPayment", "Enter a new payment for this supplier",
        [this] { PostNew(TScreenAction::EnterPayment); });
    add("acNewCreditNote", "Enter a new credit note for this supplier",
        [this] { PostNew(TScreenAction::EnterCreditNote); });
    add("acViewTxn", "View this <>", [this] { PostTransaction(TEntryMode::View); });
    add("acChangeTxn", "Edit this <>", [this] { PostTransaction(TEntryMode::Edit); });
    add("acDeleteVoidTxn", "Delete this <>", [this] { DeleteOrVoidTransaction(); });
    // Both the pay and the use actions post the same payment request; the transaction in it is
    // what differs.
    add("acPayInvoiceFromTxn", "Pay this invoice", [this] { PayOrUseCurrentTransaction(); });
    add("acUseCreditFromTxn", "Use this credit note", [this] { PayOrUseCurrentTransaction(); });
    // Hidden at first; ApplyActions sets its state from the rules' Undelete.
    Action("acActivate")->setVisible(false);
}

QAction* TSupplierForm::Action(const QString& name) const {
    return FActions->Find(name);
}

void TSupplierForm::CreateTasks() {
    // The group bar shows the same action objects as the menus, so one ApplyState changes every
    // place an action appears.
    TVMGroup* manage = gbTasks()->AddGroup("Manage Suppliers");
    for (const char* name : {"acAdd", "acActivate", "acEdit", "acDelete", "acMailTo", "acEditNotes",
                             "acAddressDetails"})
        manage->AddItem(Action(name));
    TVMGroup* transactions = gbTasks()->AddGroup("Manage Transactions");
    transactions->AddItem(Action("acAttachNoteToTxn"));
    TVMGroup* reports = gbTasks()->AddGroup("Supplier Reports");
    for (const char* name :
         {"acRptSupplierList", "acRptSupplierAging", "acRptSupplierDetailedAging"})
        reports->AddItem(Action(name));
}

void TSupplierForm::CreateMenus() {
    FSupplierMenu = new QMenu(this);
    FSupplierMenu->setObjectName("pmSuppliers");
    for (const char* name : {"acEdit", "acDelete", "acEditNotes"})
        FSupplierMenu->addAction(Action(name));
    // Kept so ApplyActions can show or hide it as the rules say.
    FPopupSeparator = FSupplierMenu->addSeparator();
    for (const char* name : {"acNewInvoice", "acNewPayment", "acNewCreditNote"})
        FSupplierMenu->addAction(Action(name));

    FTransMenu = new QMenu(this);
    FTransMenu->setObjectName("pmTrans");
    for (const char* name : {"acViewTxn", "acChangeTxn", "acAttachNoteToTxn", "acDeleteVoidTxn",
                             "acPayInvoiceFromTxn", "acUseCreditFromTxn"})
        FTransMenu->addAction(Action(name));
}

void TSupplierForm::BindGrids() {
    // Supplier rows come from the company's supplier collection; a supplier is listed only when
    // the rules' current filter admits it.
    FSupplierManager = std::make_unique<TGridManager<tSupplier>>(
        FSuppliers, &FSystem.Suppliers, [this](int row, tSupplier& s) { PaintSupplierRow(row, s); },
        [this](tSupplier& s) { return TSupplierScreen::Admits(FRules.Filter(), &s); });
    // Every supplier column sorts, each through the rules' compare for that column.
    for (int c = 0; c < SupplierColumnCount; ++c)
        FSupplierManager->SetSortCompare(c, [c](const tSupplier& a, const tSupplier& b) {
            // Totals are computed when first read: the records are not changed by it.
            return TSupplierScreen::CompareSuppliers(const_cast<tSupplier&>(a),
                                                     const_cast<tSupplier&>(b), c);
        });

    // Until a supplier is current the grid shows FNoTransactions; a transaction is listed only
    // when it belongs to the current supplier and the rules admit it.
    FTxManager = std::make_unique<TGridManager<TTxItem>>(
        FTrans, &FNoTransactions, [this](int row, TTxItem& tx) { PaintTransactionRow(row, tx); },
        [this](TTxItem& tx) {
            tSupplier* s = FRules.CurrentSupplier();
            return s && tx.GetSupplierLRN() == s->Rec.LRN && FRules.AdmitsTransaction(tx);
        });
    // "Date" orders the supplier's own way, forwards or backwards.
    FTxManager->SetSortCompare(tcDate, [this](const TTxItem& a, const TTxItem& b) {
        // This compare is taken from FNoTransactions whichever supplier's list the manager is
        // showing.
        return FNoTransactions.Compare(&a, &b);
    });
    // The sort is applied only now, after the compares are set.
    ApplySort();

    // The stored supplier row, when the grid has it.
    if (FRestoreSupplierRow > 0 && FRestoreSupplierRow < FSuppliers->RowCount())
        FSuppliers->SelectRow(FRestoreSupplierRow);
    // Row 0 counts as nothing stored; the value is cleared so a later fill does not select it
    // again.
    FRestoreSupplierRow = 0;
    // Hands the grid's selection to the rules, which shows the current supplier's transactions and
    // applies the stored transaction row.
    UpdateSelection();
}

// --- Rows --------------------------------------------------------------------------------

void TSupplierForm::PaintSupplierRow(int row, tSupplier& supplier) {
    // The rules give the row's data; this screen adds the link look and the note mark.
    const TSupplierRow r = FRules.SupplierRow(supplier);
    for (int c = 0; c < SupplierColumnCount; ++c) {
        std::string text = TSupplierScreen::SupplierCellMarkup(r, c);
        // Only name and contact carry links, matching SupplierLinkAt.
        if (c == scName || c == scContact) text = ShownLinks(std::move(text));
        // Appended last, as TNoteDelegate requires.
        if (c == scCode && r.HasNote) text += NoteMark;
        FSuppliers->SetCellText(c, row, text);
    }
}

void TSupplierForm::PaintTransactionRow(int row, TTxItem& tx) {
    const TTransactionRow r = FRules.TransactionRow(tx);
    for (int c = 0; c < TransactionColumnCount; ++c) {
        std::string text = r.Text[static_cast<size_t>(c)];
        // Voided rows are red; empty cells stay empty rather than being wrapped in colour tags.
        if (r.Voided && !text.empty()) text = RedText(text);
        // On transactions the note shows after the date.
        if (c == tcDate && r.HasNote) text += NoteMark;
        FTrans->SetCellText(c, row, text);
    }
}

// --- Filters and sorting -----------------------------------------------------------------

void TSupplierForm::FilterChanged(int index) {
    FRules.SetFilter(index);
    // While ReadSettings runs, the filter just read is not written back.
    if (!FReadingSettings) WriteCompanyInt(FSystem.DataFilePath(), FilterSection, "SupplierFilter", FRules.Filter());
    // The manager is null during the constructor's ReadSettings; BindGrids fills the grid
    // afterwards.
    if (FSupplierManager) FSupplierManager->Changed();
    ApplyActions();
}

void TSupplierForm::ApplyFilterIndex(int index) {
    FRules.SetFilter(index);
    // The combo is compared with what the rules kept after SetFilter, not with the index passed
    // in. FilterChanged runs exactly once either way: through the signal when the combo moves,
    // directly when it already shows that index, since setting the same index emits nothing.
    if (FFilter->currentIndex() != FRules.Filter())
        FFilter->setCurrentIndex(FRules.Filter()); // FilterChanged follows
    else
        FilterChanged(FRules.Filter());
}

void TSupplierForm::VoidedClicked(bool checked) {
    // The rules' admission of transactions reads this setting, so the list is filled again.
    FRules.SetShowVoided(checked);
    RefillTransactions();
}

void TSupplierForm::ApplySort() {
    // The grids only show the order the rules hold; transactions always sort by Date.
    FSuppliers->SetSortColumn(FRules.SortColumn(), FRules.SortDirection() == sdAscending);
    FTrans->SetSortColumn(tcDate, FRules.TransactionSortDirection() == sdAscending);
}

// --- Selection ---------------------------------------------------------------------------

void TSupplierForm::UpdateSelection() {
    // Rows without a record are left out of the list the rules get.
    std::vector<tSupplier*> selected;
    for (int row : FSuppliers->SelectedRows())
        if (tSupplier* s = FSupplierManager->Record(row)) selected.push_back(s);
    // The transactions are filled again only when the current supplier changes, so a selection
    // change within one supplier keeps the transaction grid as it is.
    tSupplier* before = FRules.CurrentSupplier();
    FRules.SelectSuppliers(std::move(selected));
    tSupplier* current = FRules.CurrentSupplier();
    SetSelectedItem(current);
    if (current != before) ShowTransactionsOf(current);

    // The first selected transaction row is the current transaction.
    const std::vector<int> rows = FTrans->SelectedRows();
    TTxItem* tx = rows.empty() ? nullptr : FTxManager->Record(rows.front());
    if (tx != FRules.CurrentTransaction())
        FRules.SetCurrentTransaction(tx, static_cast<int>(rows.size()));
    ApplyActions();
    ApplyTransactionActions();
}

void TSupplierForm::RebuildTasks() {
    // Same action refresh as at the end of UpdateSelection, without reading the selection.
    ApplyActions();
    ApplyTransactionActions();
}

void TSupplierForm::ShowTransactionsOf(tSupplier* supplier) {
    // The supplier's list is made again when its records changed: read it afresh.
    if (supplier)
        FTxManager->SetCollection(&supplier->Transactions());
    else
        FTxManager->SetCollection(&FNoTransactions);
    // The stored transaction row is applied once, and only for a real supplier; it is cleared even
    // when the grid has fewer rows.
    if (supplier && FRestoreTxnRow > 0) {
        if (FRestoreTxnRow < FTrans->RowCount()) FTrans->SelectRow(FRestoreTxnRow);
        FRestoreTxnRow = 0;
    }
}

void TSupplierForm::RefillTransactions() {
    ShowTransactionsOf(FRules.CurrentSupplier());
    MarkSelectionDirty();
}

// A right click on a row selects that row alone and makes it current with a count of 1.
void TSupplierForm::TransactionRightClicked(int row, const QPoint& globalPos) {
    TTxItem* tx = row >= 0 ? FTxManager->Record(row) : nullptr;
    if (tx) {
        FTrans->SelectRow(row);
        FRules.SetCurrentTransaction(tx, 1);
    }
    ApplyTransactionActions();
    // The menu pops up only when the rules say it is attached; the action states are brought up to
    // date first either way.
    if (FRules.TransactionActions().PopupAttached) FTransMenu->popup(globalPos);
}

// --- Actions -----------------------------------------------------------------------------

void TSupplierForm::ApplyTitle() {
    // Accelerator marks are taken out of the rules' title before it is shown.
    SetTitle(StripAccelerators(ToQ(FRules.Title())));
}

void TSupplierForm::ApplyActions() {
    // Each action takes the rules' state; entry actions also need their screen registered and
    // report actions their main command.
    const TSupplierActions a = FRules.SupplierActions();
    ApplyState(Action("acAdd"), a.Add);
    ApplyState(Action("acActivate"), a.Undelete);
    ApplyState(Action("acEdit"), a.Edit);
    ApplyState(Action("acDelete"), a.Delete);
    ApplyState(Action("acMailTo"), a.MailTo);
    ApplyState(Action("acEditNotes"), a.EditNotes);
    ApplyState(Action("acAddressDetails"), a.AddressDetails);
    FPopupSeparator->setVisible(a.PopupSeparator.Visible);
    ApplyState(Action("acNewInvoice"), a.NewInvoice, ScreenExists(snInvoiceEnterForm));
    ApplyState(Action("acNewPayment"), a.NewPayment, ScreenExists(snPaymentEntryForm));
    ApplyState(Action("acNewCreditNote"), a.NewCreditNote, ScreenExists(snCreditNoteEnterForm));
    ApplyState(Action("acRptSupplierList"), a.RptSupplierList, HasMainCommand("acRptSupplierList"));
    ApplyState(Action("acRptSupplierAging"), a.RptSupplierAging,
               HasMainCommand("acRptSupplierAging"));
    ApplyState(Action("acRptSupplierDetailedAging"), a.RptSupplierDetailedAging,
               HasMainCommand("acRptSupplierAgingDetail"));
}

void TSupplierForm::ApplyTransactionActions() {
    const TTransactionActions a = FRules.TransactionActions();
    TTxItem* tx = FRules.CurrentTransaction();
    // View and change need the entry screen of the transaction's kind, and are off with no current
    // transaction.
    const bool entryScreen = tx && ScreenExists(EntryScreenOf(KindOf(tx)));
    ApplyState(Action("acViewTxn"), a.View, entryScreen);
    ApplyState(Action("acChangeTxn"), a.Change, entryScreen);
    ApplyState(Action("acAttachNoteToTxn"), a.AttachNote);
    ApplyState(Action("acDeleteVoidTxn"), a.DeleteVoid);
    ApplyState(Action("acPayInvoiceFromTxn"), a.PayInvoice, ScreenExists(snPaymentEntryForm));
    ApplyState(Action("acUseCreditFromTxn"), a.UseCredit, ScreenExists(snPaymentEntryForm));
}

void TSupplierForm::AddSupplier() {
    tSupplier* added = nullptr;
    // The dialog must succeed and give back a record before a row is looked for.
    if (AddSupplierDialog(FSystem, this, &added) && added) {
        // The new supplier is listed by the notification: make it the current one.
        const int row = FSupplierManager->FindRow(*added);
        // FindRow gives -1 when the filter hides the new supplier; the selection is then left as
        // it was.
        if (row >= 0) FSuppliers->SelectRow(row);
    }
    FSuppliers->setFocus(Qt::OtherFocusReason);
}

void TSupplierForm::EditSupplier() {
    if (tSupplier* s = FRules.CurrentSupplier()) EditSupplierDialog(FSystem, *s, this);
    // Focus goes back to the supplier grid whether or not there was a supplier to edit.
    FSuppliers->setFocus(Qt::OtherFocusReason);
}

void TSupplierForm::DeleteSupplier() {
    TScreenDialogs dialogs;
    // The rules ask and tell through the dialogs passed in; action states are read again after.
    FRules.DeleteSupplier(dialogs);
    ApplyActions();
    FSuppliers->setFocus(Qt::OtherFocusReason);
}

void TSupplierForm::UndeleteSupplier() {
    FRules.UndeleteSupplier();
    ApplyActions();
}

void TSupplierForm::MailTo() {
    tSupplier* s = FRules.CurrentSupplier();
    if (!s) return;
    // Trimmed, so an address of spaces counts as none.
    QString address = ToQ(s->Rec.EMail_Address.Str()).trimmed();
    if (address.isEmpty()) {
        QString entered;
        const QString prompt = QString("Please enter an email address for \"%1\".")
                                   .arg(ToQ(EscapeAmpersands(s->GetName())));
        // The address typed is cut to 60 characters. If the prompt is cancelled the address stays
        // empty and the mail program is opened with no recipient.
        if (InputText("Supplier Email Address", prompt, entered, ikEmailAddress, 60)) {
            // Kept in memory only, as the mail program is started: the next save stores it.
            s->Rec.EMail_Address.Assign(FromQ(entered.left(60)));
            address = entered.left(60).trimmed();
        }
    }
    // TolerantMode accepts addresses as typed, without strict URL rules.
    OpenLink(QUrl("mailto:" + address, QUrl::TolerantMode));
}

void TSupplierForm::EditSupplierNote() {
    tSupplier* s = FRules.CurrentSupplier();
    if (!s) return;
    // A copy is edited; the supplier's record changes only through ChangeNote, and only when
    // EditNote returns true.
    std::string note = s->Rec.Notes;
    // The company stores it and tells the screens (the row shows the note mark).
    if (EditNote(note, NoteKindSupplier, 0, this)) FSystem.ChangeNote(s, note);
    ApplyActions();
}

void TSupplierForm::EditTransactionNote() {
    // Invoices and credit notes share TInvoice and differ only in the note kind; payments have
    // their own; with no current transaction nothing is edited.
    TTxItem* tx = FRules.CurrentTransaction();
    if (auto* invoice = dynamic_cast<TInvoice*>(tx)) {
        std::string note = invoice->Rec.Notes;
        if (EditNote(note, invoice->IsInvoice() ? NoteKindInvoice : NoteKindCreditNote, 0, this))
            FSystem.ChangeNote(invoice, note);
    } else if (auto* payment = dynamic_cast<TPayment*>(tx)) {
        std::string note = payment->Rec.Notes;
        if (EditNote(note, NoteKindPayment, 0, this)) FSystem.ChangeNote(payment, note);
    }
    MarkSelectionDirty();
}

void TSupplierForm::ToggleAddressDetails() {
    // The rules change what the rows hold; UpdateRows repaints them, and rows follow content, so
    // address lines change their heights.
    FRules.SetShowAddress(!FRules.ShowAddress());
    FSupplierManager->UpdateRows();
    ApplyActions();
}

void TSupplierForm::DeleteOrVoidTransaction() {
    // Invoices and credit notes are deleted after confirming; payments are voided with a reason
    // asked for; with neither nothing happens before the selection is marked.
    TTxItem* tx = FRules.CurrentTransaction();
    // Asked through the session, as the program asks everything.
    TUserDialogs& dialogs = FSession.Dialogs();
    if (auto* invoice = dynamic_cast<TInvoice*>(tx))
        FSystem.DeleteTransaction(invoice, ConfirmWith(dialogs));
    else if (auto* payment = dynamic_cast<TPayment*>(tx))
        FSystem.VoidPayment(payment, VoidReasonFrom(dialogs));
    MarkSelectionDirty();
}

void TSupplierForm::PostNew(TScreenAction action) {
    // Only with a current supplier; that supplier is the request's record.
    if (tSupplier* s = FRules.CurrentSupplier())
        FRequests.PostRequest(RequestFromHere(action, TEntryMode::New, s));
}

void TSupplierForm::PostTransaction(TEntryMode mode) {
    TTxItem* tx = FRules.CurrentTransaction();
    if (!tx) return;
    // The entry screen follows the transaction's kind; mode is View or Edit.
    FRequests.PostRequest(RequestFromHere(RequestOf(KindOf(tx)), mode, tx));
}

void TSupplierForm::PayOrUseCurrentTransaction() {
    // The transaction itself is the record of a new payment, whether an invoice to pay or a credit
    // note to use.
    if (TTxItem* tx = FRules.CurrentTransaction())
        FRequests.PostRequest(RequestFromHere(TScreenAction::EnterPayment, TEntryMode::New, tx));
}

void TSupplierForm::RunReport(const char* command) {
    // The report runs as the main window's command, with this session.
    RunMainCommand(command, FSession);
}

// --- Notifications -----------------------------------------------------------------------

void TSupplierForm::ReceiveBroadcast(const TChange& change) {
    const bool closing = change.What == TChanged::Company && change.How == TChangeKind::Closing;
    const bool opened = change.What == TChanged::Company && change.How == TChangeKind::Opened;
    // Written while the old company is still the current one.
    if (closing) WriteSettings();
    // The rules answer with a set of refresh flags, tested one by one below.
    const unsigned refresh = FRules.HandleBroadcast(change);
    switch (change.What) {
    case TChanged::Supplier:
        // A whole-grid refresh takes the place of a single row's update when both are asked for.
        if (refresh & rfSupplierGrid)
            FSupplierManager->Refresh();
        else if (refresh & rfSupplierRow)
            FSupplierManager->HandleBroadcast(change);
        break;
    case TChanged::Invoice:
    case TChanged::Payment:
        // A general notice may mean records went: the list is read afresh.
        if (change.How == TChangeKind::General)
            RefillTransactions();
        else
            FTxManager->HandleBroadcast(change);
        break;
    default:
        break;
    }
    // Closing: the grids let go of the company's records before they go.
    if (closing) {
        // The records go with the company.
        FTxManager->SetCollection(&FNoTransactions);
        FSupplierManager->Clear();
        // setChecked emits no clicked, so no refill follows.
        FVoided->setChecked(false);
        ApplySort();
    } else if (opened) {
        // Opened: the new company's settings are read within one update of the supplier grid, so
        // filter, sort and rows are applied in a single fill.
        FTxManager->SetCollection(&FNoTransactions);
        FSupplierManager->BeginUpdate();
        ReadSettings();
        FSupplierManager->Changed();
        FSupplierManager->EndUpdate();
        // Same row restore as at the end of BindGrids.
        if (FRestoreSupplierRow > 0 && FRestoreSupplierRow < FSuppliers->RowCount())
            FSuppliers->SelectRow(FRestoreSupplierRow);
        FRestoreSupplierRow = 0;
    }
    if (refresh & rfSupplierRows) FSupplierManager->UpdateRows();
    // On open or close the transaction grid was already set above, so it is not filled again.
    if ((refresh & rfTransactionGrid) && !opened && !closing) RefillTransactions();
    if (refresh & rfTitle) ApplyTitle();
    // Either actions flag marks the selection for reading again and sets every action state anew.
    if (refresh & (rfSupplierActions | rfTransactionActions)) {
        MarkSelectionDirty();
        ApplyActions();
        ApplyTransactionActions();
    }
}

// --- Settings ----------------------------------------------------------------------------

void TSupplierForm::ReadSettings() {
    // While set, FilterChanged does not write the filter back to the file.
    FReadingSettings = true;
    const std::string dataFile = FSystem.DataFilePath();
    const int filter = ReadCompanyInt(dataFile, FilterSection, "SupplierFilter", 0);
    // Defaults are the code column in ascending order; any nonzero stored direction is taken as
    // descending.
    FRules.SetSort(ReadCompanyInt(dataFile, GridSection, "SupplierSortColumn", scCode),
                   ReadCompanyInt(dataFile, GridSection, "SupplierSortDirection", sdAscending) != 0
                       ? sdDescending
                       : sdAscending);
    FRules.SetShowAddress(ReadCompanyInt(dataFile, GridSection, "SupplierShowAddress", 0) != 0);
    // Stored rows are kept to be selected once the grids hold them: by BindGrids, on a company
    // opening, or in ShowTransactionsOf.
    FRestoreSupplierRow = ReadCompanyInt(dataFile, GridSection, "SupplierRow", 0);
    FRestoreTxnRow = ReadCompanyInt(dataFile, GridSection, "TransactionRow", 0);
    FRules.SetTransactionSortDirection(
        ReadCompanyInt(dataFile, GridSection, "TransactionSortDirection", sdAscending) != 0 ? sdDescending
                                                                                  : sdAscending);
    FRules.SetShowVoided(ReadCompanyInt(dataFile, GridSection, "TransactionFilter", 0) != 0);
    // The check box mirrors the rules; setChecked emits no clicked.
    FVoided->setChecked(FRules.ShowVoided());
    // Without a stored value the supplier grid gets DefaultSplitter pixels; ApplySplitter waits
    // for a resize when the splitter is not yet tall enough.
    ApplySplitter(ReadCompanyInt(dataFile, GridSection, "TransactionSplitter", DefaultSplitter));
    // Before the grids are bound their order is set by BindGrids, with the compares.
    if (FSupplierManager) ApplySort();
    // The filter goes last, so its fill happens with the sort and address settings in place.
    ApplyFilterIndex(filter);
    FReadingSettings = false;
    // The flag is cleared first, so later filter changes are stored again.
    ApplyActions();
}

void TSupplierForm::WriteSettings() {
    const std::string dataFile = FSystem.DataFilePath();
    WriteCompanyInt(dataFile, FilterSection, "SupplierFilter", FRules.Filter());
    WriteCompanyInt(dataFile, GridSection, "SupplierSortColumn", FRules.SortColumn());
    WriteCompanyInt(dataFile, GridSection, "SupplierSortDirection", FRules.SortDirection());
    WriteCompanyInt(dataFile, GridSection, "SupplierShowAddress", FRules.ShowAddress() ? 1 : 0);
    // No selected row gives -1, stored as 0, which reading treats as nothing to restore.
    WriteCompanyInt(dataFile, GridSection, "SupplierRow", qMax(0, FSuppliers->Row()));
    WriteCompanyInt(dataFile, GridSection, "TransactionRow", qMax(0, FTrans->Row()));
    WriteCompanyInt(dataFile, GridSection, "TransactionSortDirection", FRules.TransactionSortDirection());
    WriteCompanyInt(dataFile, GridSection, "TransactionFilter", FRules.ShowVoided() ? 1 : 0);
    // The last position from a drag or from ApplySplitter, including one still waiting.
    WriteCompanyInt(dataFile, GridSection, "TransactionSplitter", FSplitterPos);
}

// --- Hints and links ---------------------------------------------------------------------

QString TSupplierForm::SupplierLinkAt(int column, int row) const {
    tSupplier* s = FSupplierManager->Record(row);
    // Only the name and contact columns hold links: the web link for the name, the mail link for
    // the contact.
    if (!s || (column != scName && column != scContact)) return QString();
    const TSupplierRow r = FRules.SupplierRow(*s);
    return ToQ(column == scName ? r.WebLink : r.MailLink);
}

QString TSupplierForm::SupplierHintAt(int column, int row) const {
    tSupplier* s = FSupplierManager->Record(row);
    if (!s) return QString();
    // Measured with the hint window's font, so the rules can measure the hint's text in that font.
    TFontMeasurer measurer(FHint->font());
    return ToQ(TSupplierScreen::SupplierHint(*s, column, &measurer));
}

QString TSupplierForm::TransactionHintAt(int column, int row) const {
    TTxItem* tx = FTxManager->Record(row);
    if (!tx) return QString();
    TFontMeasurer measurer(FHint->font());
    return ToQ(TSupplierScreen::TransactionHint(*tx, column, &measurer));
}

QString TSupplierForm::LinkAt(const QPoint& viewportPos) const {
    const QModelIndex index = FSuppliers->indexAt(viewportPos);
    if (!index.isValid()) return QString();
    const QString target = SupplierLinkAt(index.column(), index.row());
    if (target.isEmpty()) return QString();
    // Over the link's text: the first line of the cell, as far as the link reaches.
    const QString plain = MarkupPlainText(FSuppliers->Cell(index.column(), index.row()));
    const QString shown = plain.section(u'\n', 0, 0);
    const QFontMetrics metrics(FSuppliers->font());
    const QRect cell = FSuppliers->visualRect(index).adjusted(CellMargin, 1, -CellMargin, -1);
    const bool oneLine = !plain.contains(u'\n');
    // The box follows the delegate's placing: margins of 3 and 1 pixels, text centred when the
    // cell has one line. A cell 21 high at top 0 gives 19 after margins; with a font 15 high the
    // link starts at 1 + (19 - 15) / 2 = 3.
    const int top = oneLine ? cell.top() + (cell.height() - metrics.height()) / 2 : cell.top();
    const QRect link(cell.left(), top, metrics.horizontalAdvance(shown), metrics.height());
    return link.contains(viewportPos) ? target : QString();
}

bool TSupplierForm::FollowLink(const QPoint& viewportPos) {
    const QString target = LinkAt(viewportPos);
    if (target.isEmpty()) return false;
    // Once the click is done with: a message that no program could open it would otherwise
    // come up in the middle of the click.
    const QUrl url(target, QUrl::TolerantMode);
    // A zero timer runs the open after the click returns to the event loop.
    QTimer::singleShot(0, this, [url] { OpenLink(url); });
    return true;
}

void TSupplierForm::ShowHint(TGrid* grid, const QPoint& viewportPos, const QString& markup) {
    FHint->ShowAt(grid->viewport()->mapToGlobal(viewportPos), markup);
}

bool TSupplierForm::eventFilter(QObject* watched, QEvent* event) {
    // The base filters the whole application's events, from before the controls exist.
    if (!FTrans) return TRzChildGroupBarForm::eventFilter(watched, event);
    if (watched == FHSplitter) {
        // A position that had no room waits for a resize of the splitter.
        if (event->type() == QEvent::Resize && FSplitterPending) ApplySplitter(FSplitterPos);
    } else if (watched == pnlTitle()) {
        if (event->type() == QEvent::Resize) PlaceFilter();
    } else if (watched == FSuppliers->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click on a link follows it and makes its row the one selected; with Shift held
            // (which would extend the selection) it only follows the link. The click goes no
            // further, so that it neither starts a drag nor reaches the grid twice.
            const QPoint at = mouse->position().toPoint();
            // Only the left button follows links; other clicks, and clicks off a link, pass on to
            // the grid.
            if (mouse->button() == Qt::LeftButton && FollowLink(at)) {
                if (!(mouse->modifiers() & Qt::ShiftModifier))
                    FSuppliers->SelectRow(FSuppliers->indexAt(at).row());
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool overLink = !LinkAt(mouse->position().toPoint()).isEmpty();
            // The cursor shows a hand only over a link's text, as LinkAt measures it.
            FSuppliers->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
            break;
        }
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = FSuppliers->indexAt(help->pos());
            QString markup;
            // Outside any cell the markup is empty; over a link the link hint takes the cell
            // hint's place.
            if (index.isValid())
                markup = !LinkAt(help->pos()).isEmpty()
                             ? QString(LinkHint)
                             : SupplierHintAt(index.column(), index.row());
            ShowHint(FSuppliers, help->pos(), markup);
            // The event is taken so the standard tooltip does not show as well as the hint window.
            return true;
        }
        case QEvent::Leave:
            // The hint goes when the mouse leaves the cells.
            FHint->hide();
            break;
        default:
            break;
        }
    } else if (watched == FTrans->viewport()) {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = FTrans->indexAt(help->pos());
            ShowHint(FTrans, help->pos(),
                     index.isValid() ? TransactionHintAt(index.column(), index.row()) : QString());
            return true;
        }
        if (event->type() == QEvent::Leave) FHint->hide();
    } else if (watched == FTrans->horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Presses, releases and double clicks outside the Date column, or past the last column
            // where the index is -1, are taken and go no further.
            if (FTrans->horizontalHeader()->logicalIndexAt(mouse->position().toPoint()) != tcDate)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return TRzChildGroupBarForm::eventFilter(watched, event);
}

void TSupplierForm::ApplySplitter(int position) {
    // Negative positions become 0. With the splitter 500 high and a 5-pixel handle, room is 495
    // and a position of 160 gives sizes of 160 and 335.
    FSplitterPos = qMax(0, position);
    const int room = FHSplitter->height() - FHSplitter->handleWidth();
    // Until the splitter has its height the position waits for the first resize.
    FSplitterPending = room <= FSplitterPos;
    if (!FSplitterPending) FHSplitter->setSizes({FSplitterPos, room - FSplitterPos});
}

void TSupplierForm::PlaceFilter() {
    // The filter sits at the right of the title bar; the title keeps clear of it.
    const int width = FFilter->sizeHint().width();
    // The filter ends 12 pixels from the title's right edge and the title stops 8 pixels before
    // it. A title 600 wide with a filter 130 wide puts the filter at 458 and limits the title to
    // 450.
    const int x = pnlTitle()->width() - width - 12;
    FFilter->setGeometry(x, (pnlTitle()->height() - FFilter->sizeHint().height()) / 2, width,
                         FFilter->sizeHint().height());
    SetTitleWidth(x - 8);
}
