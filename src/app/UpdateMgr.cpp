/*
 * Keeps a grid or a combo box in step with a collection of records held as untyped, unowned
 * pointers. TUpdateManager holds the collection, postpones refreshes while its update count is
 * above zero and turns change notifications into add, change and delete calls for records its
 * filter accepts. TGridManagerBase and TComboBoxManagerBase carry these into grid rows or combo
 * items, each located by its record pointer. The combo side adds multi-column drawing through a
 * delegate and a paint hook, column widths measured as items are filled, and type-ahead search
 * ended by a single-shot timer.
 */
#include "app/UpdateMgr.h"

#include "app/Grid.h"
#include "app/QtText.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>

// ---------------------------------------------------------------------------------------
// TUpdateManager

void TUpdateManager::SetOnAfterRefresh(std::function<void()> onAfterRefresh) {
    FOnAfterRefresh = std::move(onAfterRefresh);
}

// A new collection, or null, refreshes at once or at the end of the current update.
void TUpdateManager::SetRecords(const TExtCollection* collection) {
    FCollection = collection;
    Changed();
}

// Records come in collection order; a null collection gives an empty list.
std::vector<void*> TUpdateManager::AcceptedRecords() const {
    std::vector<void*> items;
    if (!FCollection) return items;
    void* const* all = FCollection->Items();
    const int count = FCollection->Count();
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (AcceptsRecord(all[i])) items.push_back(all[i]);
    return items;
}

void TUpdateManager::Changed() {
    // While an update runs, changes only mark a refresh as pending, so several of them cost one
    // refresh at its end.
    if (FUpdateCount > 0) {
        FRefreshPending = true;
        return;
    }
    Refresh();
}

void TUpdateManager::EndUpdate() {
    // The count never drops below zero on an extra EndUpdate; only the outermost end refreshes,
    // and only when something was pending.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FRefreshPending) Refresh();
}

void TUpdateManager::HandleChange(TChangeKind kind, void* record) {
    // Without a filter every notification is ignored.
    if (!HasFilter()) return;
    switch (kind) {
    case TChangeKind::General:
    case TChangeKind::Closing: // about the company, not one record
    case TChangeKind::Opened:
        Refresh();
        break;
    case TChangeKind::Added:
        if (AcceptsRecord(record)) {
            RecordAdded(record);
            if (FSortAfterChange) SortAfterItemChange();
        }
        break;
    case TChangeKind::Changed:
        if (!record) break;
        // A changed record the filter now rejects is removed, which does nothing if it was not
        // shown; one it now accepts but was not shown is added through RecordChanged.
        if (!AcceptsRecord(record)) {
            RecordDeleted(record);
        } else {
            RecordChanged(record);
            if (FSortAfterChange) SortAfterItemChange();
        }
        break;
    case TChangeKind::Deleted:
        if (AcceptsRecord(record)) RecordDeleted(record);
        break;
    }
}

void TUpdateManager::Refresh() {
    // The base only clears the pending mark; the subclasses call it first and then rebuild their
    // control.
    FRefreshPending = false;
}

// ---------------------------------------------------------------------------------------
// Grid

TGridManagerBase::TGridManagerBase(TGrid* grid) : FGrid(grid) {}

TGridManagerBase::~TGridManagerBase() {
    // The grid may outlive its binder: it must not call back into it.
    if (FGrid && FPaintOnDemand) FGrid->SetRowPainter({});
}

// The row painter captures this, which is why the destructor removes it; switching modes refills
// every row through Changed.
void TGridManagerBase::SetPaintOnDemand(bool onDemand) {
    if (onDemand == FPaintOnDemand || !FGrid) return;
    FPaintOnDemand = onDemand;
    if (onDemand)
        FGrid->SetRowPainter([this](int row, void* record) { PaintRow(row, record); });
    else
        FGrid->SetRowPainter({});
    Changed();
}

void TGridManagerBase::SetSortAfterChange(bool sort) {
    TUpdateManager::SetSortAfterChange(sort);
    // The grid is also told to keep its rows sorted, so changed rows move to their sorted place.
    if (FGrid) FGrid->SetKeepSorted(sort);
}

void TGridManagerBase::Refresh() {
    TUpdateManager::Refresh();
    if (!FGrid) return;
    FGrid->BeginUpdate();
    // The selection is remembered by record, not row, because row numbers change in the rebuild.
    void* selected = FGrid->Object(FGrid->Row());
    FGrid->ClearRows();
    std::vector<void*> items = AcceptedRecords();
    if (!items.empty()) {
        FGrid->SetRowCount(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            FGrid->SetObject(static_cast<int>(i), items[i]);
            if (FPaintOnDemand)
                FGrid->SetRowPending(static_cast<int>(i));
            else
                PaintRow(static_cast<int>(i), items[i]);
        }
    }
    // A selected record that moved from row 3 to row 0 is selected at row 0; one no longer shown
    // leaves the first row selected.
    int row = selected ? FGrid->FindRow(selected) : -1;
    if (row >= 0)
        FGrid->SelectRow(row);
    else
        FGrid->SelectFirstRow();
    // The end of the update puts the rows in the grid's sort order.
    FGrid->EndUpdate();
    // Announced once after the rows are in place, even when the same record stays selected.
    FGrid->NotifySelectionChanged();
    FireAfterRefresh();
}

int TGridManagerBase::RowOf(const void* record) const {
    return FGrid ? FGrid->FindRow(record) : -1;
}

void* TGridManagerBase::RecordAt(int row) const {
    return FGrid ? FGrid->Object(row) : nullptr;
}

int TGridManagerBase::SelectedRow() const {
    return FGrid ? FGrid->Row() : -1;
}

void TGridManagerBase::SetRecordCompare(int column,
                                        std::function<int(const void*, const void*)> compare) {
    if (FGrid) FGrid->SetObjectCompare(column, std::move(compare));
}

void TGridManagerBase::SetRecordValue(int column, std::function<std::int64_t(const void*)> value) {
    if (FGrid) FGrid->SetObjectValue(column, std::move(value));
}

void TGridManagerBase::UpdateRow(int row) {
    // Rows outside the grid are ignored.
    if (!FGrid || row < 0 || row >= FGrid->RowCount()) return;
    void* record = FGrid->Object(row);
    if (record && FPaintOnDemand) {
        FGrid->SetRowPending(row);
    } else if (record) {
        // The row keeps its place while it is filled; it moves, if it must, at the end.
        FGrid->BeginCellUpdate();
        PaintRow(row, record);
        FGrid->EndCellUpdate();
    }
    FGrid->NotifySelectionChanged();
}

void TGridManagerBase::UpdateRowsWhere(const std::function<bool(void*)>& predicate) {
    if (!FGrid) return;
    // A null predicate updates every row that holds a record.
    FGrid->BeginCellUpdate();
    for (int row = 0; row < FGrid->RowCount(); ++row) {
        void* record = FGrid->Object(row);
        if (!record) continue;
        if (!predicate || predicate(record)) UpdateRow(row);
    }
    FGrid->EndCellUpdate();
}

void TGridManagerBase::RecordAdded(void* record) {
    if (!FGrid) return;
    int row;
    // A grid whose only row holds no record reuses that row instead of adding a second one.
    if (FGrid->RowCount() == 1 && !FGrid->Object(0))
        row = 0;
    else
        row = FGrid->AddRow();
    FGrid->SetObject(row, record);
    UpdateRow(row);
}

void TGridManagerBase::RecordChanged(void* record) {
    int row = RowOf(record);
    if (row < 0)
        RecordAdded(record);
    else
        UpdateRow(row);
}

void TGridManagerBase::RecordDeleted(void* record) {
    if (!FGrid) return;
    int row = RowOf(record);
    if (row < 0) return;
    std::vector<int> selectedRows = FGrid->SelectedRows();
    // The row counts as selected only when it is the current row and no more than one row is
    // selected.
    bool wasSelected = FGrid->Row() == row && selectedRows.size() <= 1;
    FGrid->RemoveRow(row);
    if (wasSelected) {
        // The next row takes the removed one's place: of 5 rows, deleting row 4 selects row 3,
        // deleting row 1 selects the row that moved up into 1; an emptied grid selects nothing but
        // still announces the change.
        int next = qMin(row, FGrid->RowCount() - 1);
        if (next >= 0) FGrid->SelectRow(next);
        FGrid->NotifySelectionChanged();
    }
}

void TGridManagerBase::Clear() {
    if (FGrid) FGrid->ClearRows();
}

void TGridManagerBase::Sort() {
    if (FGrid) FGrid->Sort();
}

// ---------------------------------------------------------------------------------------
// Combo box

namespace {

// RecordRole holds an item's record pointer as quintptr, ColumnsRole the QStringList of its column
// texts.
constexpr int RecordRole = Qt::UserRole + 1;
constexpr int ColumnsRole = Qt::UserRole + 2;

// Items with a record are drawn by the manager's DrawItem; those without one by the delegate the
// list had before, or by the default.
class TComboColumnDelegate : public QStyledItemDelegate {
public:
    TComboColumnDelegate(TComboBoxManagerBase* manager, QAbstractItemDelegate* previous,
                         QObject* parent)
        : QStyledItemDelegate(parent), FManager(manager), FPrevious(previous) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!index.data(RecordRole).value<quintptr>()) {
            if (FPrevious)
                FPrevious->paint(painter, option, index);
            else
                QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        FManager->DrawItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                           false);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Pop-up rows are at least as wide as all measured columns together.
        return QSize(qMax(size.width(), FManager->DropDownWidth()), size.height());
    }

private:
    TComboBoxManagerBase* FManager;
    QAbstractItemDelegate* FPrevious;
};

} // namespace

TRecordComboBox::TRecordComboBox(QWidget* parent) : QComboBox(parent) {}

// Emitted before the list opens, so its width is set before it shows.
void TRecordComboBox::showPopup() {
    emit DroppingDown();
    QComboBox::showPopup();
}

void TRecordComboBox::paintEvent(QPaintEvent* event) {
    if (!FPaintHook) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the complex control draws only frame and button; if the hook
    // draws nothing, the option is filled again and the usual label is drawn.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect edit =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!FPaintHook(&painter, edit)) {
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
}

TComboBoxManagerBase::TComboBoxManagerBase(QComboBox* combo) : FCombo(combo) {
    if (!combo) return;
    // The old delegate is kept for items without a record; the new one is owned by the combo.
    FPreviousDelegate = combo->view()->itemDelegate();
    combo->view()->setItemDelegate(new TComboColumnDelegate(this, FPreviousDelegate, combo));
    // Filtering both the combo and its list lets typing search whether the list is open or closed.
    combo->installEventFilter(this);
    combo->view()->installEventFilter(this);
    FSearchPause = new QTimer(this);
    FSearchPause->setSingleShot(true);
    FSearchPause->setInterval(DefaultSearchPause);
    connect(FSearchPause, &QTimer::timeout, this, &TComboBoxManagerBase::EndSearch);
    // Change is emitted for each index change whose signals are not blocked; refreshes block them.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
    if (auto* recordCombo = qobject_cast<TRecordComboBox*>(combo)) {
        // Returning false when no record is current lets the combo draw its own label.
        recordCombo->SetPaintHook([this](QPainter* painter, const QRect& rect) {
            if (!FCombo || FCombo->currentIndex() < 0 || !SelectedRecord()) return false;
            DrawItem(painter, rect, FCombo->currentIndex(), false, true);
            return true;
        });
        connect(recordCombo, &TRecordComboBox::DroppingDown, this,
                &TComboBoxManagerBase::ApplyDropDownWidth);
    }
}

TComboBoxManagerBase::~TComboBoxManagerBase() {
    if (FCombo) {
        FCombo->removeEventFilter(this);
        FCombo->view()->removeEventFilter(this);
        if (auto* recordCombo = qobject_cast<TRecordComboBox*>(FCombo.data()))
            recordCombo->SetPaintHook({});
    }
}

QString TComboBoxManagerBase::ColumnTextOf(void* record, int column) const {
    return ToQ(ColumnText(record, column));
}

void TComboBoxManagerBase::ResetWidths() {
    std::fill(std::begin(FWidths), std::end(FWidths), 0);
}

// Widths only grow until ResetWidths; the first empty column text ends this record's columns, so
// later ones are not measured.
void TComboBoxManagerBase::MeasureItem(void* record) {
    if (!FCombo) return;
    QFontMetrics metrics(FCombo->font());
    for (int column = 0; column < MaxColumns; ++column) {
        QString text = ColumnTextOf(record, column);
        if (text.isEmpty()) break;
        FWidths[column] = qMax(FWidths[column], metrics.horizontalAdvance(text));
    }
}

int TComboBoxManagerBase::ColumnWidth(int column) const {
    return column >= 0 && column < MaxColumns ? FWidths[column] : 0;
}

// 8 pixels of padding plus each width plus a 10-pixel gap between columns: widths 100 and 50 give
// 8 + 110 + 60 - 10 = 168; no widths give 8.
int TComboBoxManagerBase::DropDownWidth() const {
    int width = 8;
    bool any = false;
    for (int w : FWidths) {
        if (w <= 0) break;
        width += w + 10;
        any = true;
    }
    return any ? width - 10 : width;
}

void TComboBoxManagerBase::ApplyDropDownWidth() {
    if (!FCombo) return;
    int width = DropDownWidth();
    // A minimum width is set only when the columns need more than the combo: 168 against a combo
    // of 150 sets 168, otherwise 0.
    FCombo->view()->setMinimumWidth(width > FCombo->width() ? width : 0);
}

void TComboBoxManagerBase::SetItemTexts(int index, void* record) {
    QStringList columns;
    for (int column = 0; column < MaxColumns; ++column) {
        QString text = ColumnTextOf(record, column);
        if (text.isEmpty()) break;
        columns << text;
    }
    // The item text is the first column, which Sort and Search go by.
    FCombo->setItemText(index, columns.value(0));
    FCombo->setItemData(index, columns, ColumnsRole);
    FCombo->setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(record)), RecordRole);
    MeasureItem(record);
}

void TComboBoxManagerBase::Refresh() {
    TUpdateManager::Refresh();
    if (!FCombo) return;
    void* selected = SelectedRecord();
    ResetWidths();
    {
        // Blocked so the rebuild fires no Change; the record selected before is chosen again, or
        // nothing if it is gone.
        QSignalBlocker block(FCombo);
        FCombo->clear();
        for (void* record : AcceptedRecords()) {
            FCombo->addItem(QString());
            SetItemTexts(FCombo->count() - 1, record);
        }
        FCombo->setCurrentIndex(IndexOf(selected));
    }
    ApplyDropDownWidth();
    FCombo->update();
    FireAfterRefresh();
}

int TComboBoxManagerBase::IndexOf(const void* record) const {
    if (!FCombo || !record) return -1;
    for (int i = 0; i < FCombo->count(); ++i)
        if (FCombo->itemData(i, RecordRole).value<quintptr>() == reinterpret_cast<quintptr>(record))
            return i;
    return -1;
}

void* TComboBoxManagerBase::SelectedRecord() const {
    if (!FCombo || FCombo->currentIndex() < 0) return nullptr;
    return reinterpret_cast<void*>(FCombo->currentData(RecordRole).value<quintptr>());
}

void TComboBoxManagerBase::SelectRecord(void* record) {
    if (!FCombo) return;
    int index = IndexOf(record);
    // Only when the index differs, so choosing the current record emits nothing.
    if (index != FCombo->currentIndex()) FCombo->setCurrentIndex(index); // fires Change
}

void TComboBoxManagerBase::RecordAdded(void* record) {
    if (!FCombo) return;
    void* selected = SelectedRecord();
    {
        QSignalBlocker block(FCombo);
        FCombo->addItem(QString());
        SetItemTexts(FCombo->count() - 1, record);
        // Restores the earlier selection, since adding to an empty combo can make the new item
        // current.
        FCombo->setCurrentIndex(IndexOf(selected));
    }
    ApplyDropDownWidth();
}

void TComboBoxManagerBase::RecordChanged(void* record) {
    int index = IndexOf(record);
    if (index < 0) {
        RecordAdded(record);
        return;
    }
    QSignalBlocker block(FCombo);
    SetItemTexts(index, record);
    FCombo->update();
}

void TComboBoxManagerBase::RecordDeleted(void* record) {
    int index = IndexOf(record);
    if (index < 0) return;
    {
        QSignalBlocker block(FCombo);
        FCombo->removeItem(index);
    }
    // Any deletion leaves nothing selected; this runs with signals live, so Change fires when the
    // index moves.
    FCombo->setCurrentIndex(-1);
    FCombo->update();
}

void TComboBoxManagerBase::Clear() {
    if (!FCombo) return;
    // Not blocked, so Change can fire when the selection goes.
    FCombo->clear();
    ResetWidths();
}

void TComboBoxManagerBase::Sort() {
    if (!FCombo) return;
    void* selected = SelectedRecord();
    struct TItem {
        QString Text;
        QVariant Columns;
        QVariant Record;
    };
    std::vector<TItem> items;
    items.reserve(static_cast<size_t>(FCombo->count()));
    for (int i = 0; i < FCombo->count(); ++i)
        items.push_back({FCombo->itemText(i), FCombo->itemData(i, ColumnsRole),
                         FCombo->itemData(i, RecordRole)});
    // Stable and case-insensitive by first-column text, so equal texts keep their order; the items
    // are written back into the same slots with signals blocked and the selection restored by
    // record.
    std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    QSignalBlocker block(FCombo);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        FCombo->setItemText(i, items[static_cast<size_t>(i)].Text);
        FCombo->setItemData(i, items[static_cast<size_t>(i)].Columns, ColumnsRole);
        FCombo->setItemData(i, items[static_cast<size_t>(i)].Record, RecordRole);
    }
    FCombo->setCurrentIndex(IndexOf(selected));
}

void TComboBoxManagerBase::DrawItem(QPainter* painter, const QRect& rect, int index, bool selected,
                                    bool editPart) const {
    if (!FCombo || index < 0 || index >= FCombo->count()) return;
    const QPalette& pal = FCombo->palette();
    QColor back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // The closed, disabled combo shows its field greyed.
    if (editPart && !FCombo->isEnabled()) {
        back = pal.color(QPalette::Button);
        text = pal.color(QPalette::Disabled, QPalette::Text);
    }
    painter->save();
    // The field of an enabled combo keeps the background the style drew.
    if (!editPart || !FCombo->isEnabled()) painter->fillRect(rect, back);
    painter->setPen(text);
    // Drawn in the font the columns were measured in (the pop-up list may have another).
    painter->setFont(FCombo->font());
    QFontMetrics metrics(FCombo->font());
    QStringList columns = FCombo->itemData(index, ColumnsRole).toStringList();
    // Items without stored columns are drawn as their plain text.
    if (columns.isEmpty()) {
        painter->drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          FCombo->itemText(index).trimmed());
        painter->restore();
        return;
    }
    int x = rect.left() + 4;
    for (int column = 0; column < MaxColumns && column < columns.size(); ++column) {
        int width = FWidths[column];
        if (width <= 0 || x >= rect.right()) break;
        // The last column has the rest of the row.
        const bool last =
            column + 1 >= columns.size() || column + 1 >= MaxColumns || FWidths[column + 1] <= 0;
        // With rect from 0 to 300 and widths 100 and 50, column 0 takes 4 to 104 and the last
        // column starts at 114 with 186 pixels.
        QRect cell(x, rect.top(), last ? rect.right() - x : qMin(width, rect.right() - x),
                   rect.height());
        const QString& value = columns[column];
        // The typed prefix is shaded only in the current item's first column.
        if (column == 0 && !FSearch.isEmpty() && index == FCombo->currentIndex() &&
            value.startsWith(FSearch, Qt::CaseInsensitive)) {
            int typed = metrics.horizontalAdvance(value.left(FSearch.size()));
            QRect mark(x, rect.top() + 1, qMin(typed, cell.width()), rect.height() - 2);
            painter->fillRect(mark, pal.color(QPalette::Highlight).lighter(150));
        }
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          FitText(metrics, value, cell.width()));
        // The same 10-pixel gap as DropDownWidth counts.
        x += width + 10;
    }
    painter->restore();
}

void TComboBoxManagerBase::Remeasure() {
    if (!FCombo) return;
    ResetWidths();
    for (int i = 0; i < FCombo->count(); ++i)
        if (void* record =
                reinterpret_cast<void*>(FCombo->itemData(i, RecordRole).value<quintptr>()))
            MeasureItem(record);
    ApplyDropDownWidth();
}

void TComboBoxManagerBase::SetSearchPause(int milliseconds) {
    FSearchPause->setInterval(milliseconds);
}

bool TComboBoxManagerBase::eventFilter(QObject* watched, QEvent* event) {
    // Columns measured in another font would cut their own texts short.
    if (event->type() == QEvent::FontChange && watched == FCombo) Remeasure();
    // Coming back from the combo's own list is no new start.
    if (event->type() == QEvent::FocusIn && watched == FCombo &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        EndSearch();
    if (event->type() == QEvent::KeyPress && FCombo &&
        (watched == FCombo || watched == FCombo->view())) {
        auto* key = static_cast<QKeyEvent*>(event);
        QString typed = key->text();
        // Only ASCII 33 to 126 is collected, so space and other characters keep their usual
        // effect.
        bool printable = typed.size() == 1 && typed[0].unicode() >= 33 && typed[0].unicode() <= 126;
        if (printable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            FSearch += typed;
            Search();
            // Consumed so the combo's own key handling does not act on the same key.
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            // On an empty search chop does nothing and Search just stops the timer; the key is
            // still consumed.
            FSearch.chop(1);
            Search();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            const bool dropped = FCombo->view()->isVisible();
            EndSearch();
            if (dropped) {
                FCombo->hidePopup();
                return true;
            }
            // A closed combo leaves Escape to the dialog or screen, which cancels.
        }
    }
    return QObject::eventFilter(watched, event);
}

void TComboBoxManagerBase::Search() {
    if (!FCombo) return;
    if (!FSearch.isEmpty()) {
        // Each key restarts the pause; when it runs out EndSearch drops the typed text.
        FSearchPause->start();
        int found = -1;
        for (int i = 0; i < FCombo->count(); ++i)
            if (FCombo->itemText(i).startsWith(FSearch, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        // Typing that matches nothing chooses nothing: a fast typist must never land on
        // another record. The text is kept, so that Backspace can go back to a match.
        if (found != FCombo->currentIndex()) FCombo->setCurrentIndex(found); // fires Change
        // An exact match ends the search, so the next key starts a new one: typing "bank" when
        // "Bank" comes first chooses it and clears the text.
        if (found >= 0 && FCombo->itemText(found).compare(FSearch, Qt::CaseInsensitive) == 0)
            FSearch.clear();
    } else {
        FSearchPause->stop();
    }
    FCombo->update();
    FCombo->view()->viewport()->update();
}

void TComboBoxManagerBase::EndSearch() {
    FSearchPause->stop();
    // With no typed text there is no shading to repaint.
    if (FSearch.isEmpty() || !FCombo) return;
    FSearch.clear();
    FCombo->update();
    FCombo->view()->viewport()->update();
}
