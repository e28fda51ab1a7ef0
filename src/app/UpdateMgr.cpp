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
#include <algorithm>

// ---------------------------------------------------------------------------------------
// TUpdateManager

void TUpdateManager::SetCollection(TExtCollection* collection) {
    FCollection = collection;
    Changed();
}

void TUpdateManager::SetFilter(TRecordFilter filter) {
    FFilter = std::move(filter);
    Changed();
}

void TUpdateManager::SetOnUpdateRow(TRowUpdateEvent onUpdateRow) {
    FOnUpdateRow = std::move(onUpdateRow);
    Changed();
}

void TUpdateManager::SetOnAfterRefresh(std::function<void()> onAfterRefresh) {
    FOnAfterRefresh = std::move(onAfterRefresh);
}

bool TUpdateManager::Accepts(void* record) const {
    return record && (!FFilter || FFilter(record));
}

void TUpdateManager::Changed() {
    if (FUpdateCount > 0) {
        FRefreshPending = true;
        return;
    }
    Refresh();
}

void TUpdateManager::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FRefreshPending) Refresh();
}

std::vector<void*> TUpdateManager::FilteredItems() const {
    std::vector<void*> items;
    if (!FCollection) return items;
    void* const* all = FCollection->Items();
    const int count = FCollection->Count();
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (Accepts(all[i])) items.push_back(all[i]);
    return items;
}

void TUpdateManager::HandleChangeMessage(int kind, void* record) {
    if (!FFilter) return;
    switch (kind) {
    case 0:
        Refresh();
        break;
    case 1:
        if (Accepts(record)) {
            ItemAdded(record);
            if (FSortAfterChange) Sort();
        }
        break;
    case 2:
        if (!Accepts(record)) {
            ItemDeleted(record);
        } else {
            ItemChanged(record);
            if (FSortAfterChange) Sort();
        }
        break;
    case 3:
        if (Accepts(record)) ItemDeleted(record);
        break;
    default:
        break;
    }
}

void TUpdateManager::Refresh() {
    FRefreshPending = false;
}

// ---------------------------------------------------------------------------------------
// TGridManager

TGridManager::TGridManager(TGrid* grid, TExtCollection* collection, TRowUpdateEvent onUpdateRow,
                           TRecordFilter filter)
    : FGrid(grid) {
    SetSortAfterChange(true);
    BeginUpdate();
    SetCollection(collection);
    SetOnUpdateRow(std::move(onUpdateRow));
    SetFilter(std::move(filter));
    EndUpdate();
}

void TGridManager::Refresh() {
    TUpdateManager::Refresh();
    if (!FGrid) return;
    FGrid->BeginUpdate();
    void* selected = FGrid->Object(FGrid->Row());
    FGrid->ClearRows();
    std::vector<void*> items = FilteredItems();
    if (!items.empty()) {
        FGrid->SetRowCount(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            FGrid->SetObject(static_cast<int>(i), items[i]);
            FireUpdateRow(static_cast<int>(i));
        }
    }
    if (SortAfterChange()) FGrid->Sort();
    int row = selected ? FGrid->FindRow(selected) : -1;
    FGrid->SelectRow(row >= 0 ? row : 0);
    FGrid->EndUpdate();
    FGrid->NotifySelectionChanged();
    FireAfterRefresh();
}

int TGridManager::FindRow(const void* record) const {
    return FGrid ? FGrid->FindRow(record) : -1;
}

void TGridManager::UpdateRow(int row) {
    if (!FGrid || row < 0 || row >= FGrid->RowCount()) return;
    FireUpdateRow(row);
    FGrid->NotifySelectionChanged();
}

void TGridManager::UpdateRows(const std::function<bool(void*)>& predicate) {
    if (!FGrid) return;
    for (int row = 0; row < FGrid->RowCount(); ++row) {
        void* record = FGrid->Object(row);
        if (!record) continue;
        if (!predicate || predicate(record)) UpdateRow(row);
    }
}

void TGridManager::ItemAdded(void* record) {
    if (!FGrid) return;
    int row;
    if (FGrid->RowCount() == 1 && !FGrid->Object(0))
        row = 0;
    else
        row = FGrid->AddRow();
    FGrid->SetObject(row, record);
    UpdateRow(row);
}

void TGridManager::ItemChanged(void* record) {
    int row = FindRow(record);
    if (row < 0)
        ItemAdded(record);
    else
        UpdateRow(row);
}

void TGridManager::ItemDeleted(void* record) {
    if (!FGrid) return;
    int row = FindRow(record);
    if (row < 0) return;
    std::vector<int> selectedRows = FGrid->SelectedRows();
    bool wasSelected = FGrid->Row() == row && selectedRows.size() <= 1;
    FGrid->RemoveRow(row);
    if (wasSelected) {
        int next = qMin(row, FGrid->RowCount() - 1);
        if (next >= 0) FGrid->SelectRow(next);
        FGrid->NotifySelectionChanged();
    }
}

void TGridManager::Clear() {
    if (FGrid) FGrid->ClearRows();
}

void TGridManager::Sort() {
    if (FGrid) FGrid->Sort();
}

// ---------------------------------------------------------------------------------------
// Combo box

namespace {

constexpr int RecordRole = Qt::UserRole + 1;
constexpr int ColumnsRole = Qt::UserRole + 2;

class TComboColumnDelegate : public QStyledItemDelegate {
public:
    TComboColumnDelegate(TSimpleComboBoxManager* manager, QAbstractItemDelegate* previous,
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
        return QSize(qMax(size.width(), FManager->DropDownWidth()), size.height());
    }

private:
    TSimpleComboBoxManager* FManager;
    QAbstractItemDelegate* FPrevious;
};

} // namespace

TRecordComboBox::TRecordComboBox(QWidget* parent) : QComboBox(parent) {}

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

TSimpleComboBoxManager::TSimpleComboBoxManager(QComboBox* combo, TExtCollection* collection,
                                               TRecordFilter filter, TColumnText columnText)
    : FCombo(combo), FColumnText(std::move(columnText)) {
    if (!FColumnText)
        FColumnText = [](void* record, int column) {
            return static_cast<TDBItem*>(record)->GetColumnText(column);
        };
    if (!filter) filter = [](void*) { return true; };
    if (combo) {
        FPreviousDelegate = combo->view()->itemDelegate();
        combo->view()->setItemDelegate(new TComboColumnDelegate(this, FPreviousDelegate, combo));
        combo->installEventFilter(this);
        combo->view()->installEventFilter(this);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
        if (auto* recordCombo = qobject_cast<TRecordComboBox*>(combo)) {
            recordCombo->SetPaintHook([this](QPainter* painter, const QRect& rect) {
                if (!FCombo || FCombo->currentIndex() < 0 || !SelectedItem()) return false;
                DrawItem(painter, rect, FCombo->currentIndex(), false, true);
                return true;
            });
            connect(recordCombo, &TRecordComboBox::DroppingDown, this,
                    &TSimpleComboBoxManager::ApplyDropDownWidth);
        }
    }
    BeginUpdate();
    SetCollection(collection);
    SetFilter(std::move(filter));
    EndUpdate();
}

TSimpleComboBoxManager::~TSimpleComboBoxManager() {
    if (FCombo) {
        FCombo->removeEventFilter(this);
        FCombo->view()->removeEventFilter(this);
        if (auto* recordCombo = qobject_cast<TRecordComboBox*>(FCombo.data()))
            recordCombo->SetPaintHook({});
    }
}

QString TSimpleComboBoxManager::ColumnTextOf(void* record, int column) const {
    return ToQ(FColumnText(record, column));
}

void TSimpleComboBoxManager::ResetWidths() {
    std::fill(std::begin(FWidths), std::end(FWidths), 0);
}

void TSimpleComboBoxManager::MeasureItem(void* record) {
    if (!FCombo) return;
    QFontMetrics metrics(FCombo->font());
    for (int column = 0; column < MaxColumns; ++column) {
        QString text = ColumnTextOf(record, column);
        if (text.isEmpty()) break;
        FWidths[column] = qMax(FWidths[column], metrics.horizontalAdvance(text));
    }
}

int TSimpleComboBoxManager::ColumnWidth(int column) const {
    return column >= 0 && column < MaxColumns ? FWidths[column] : 0;
}

int TSimpleComboBoxManager::DropDownWidth() const {
    int width = 8;
    bool any = false;
    for (int w : FWidths) {
        if (w <= 0) break;
        width += w + 10;
        any = true;
    }
    return any ? width - 10 : width;
}

void TSimpleComboBoxManager::ApplyDropDownWidth() {
    if (!FCombo) return;
    int width = DropDownWidth();
    FCombo->view()->setMinimumWidth(width > FCombo->width() ? width : 0);
}

void TSimpleComboBoxManager::SetItemTexts(int index, void* record) {
    QStringList columns;
    for (int column = 0; column < MaxColumns; ++column) {
        QString text = ColumnTextOf(record, column);
        if (text.isEmpty()) break;
        columns << text;
    }
    FCombo->setItemText(index, columns.value(0));
    FCombo->setItemData(index, columns, ColumnsRole);
    FCombo->setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(record)), RecordRole);
    MeasureItem(record);
}

void TSimpleComboBoxManager::Refresh() {
    TUpdateManager::Refresh();
    if (!FCombo) return;
    void* selected = SelectedItem();
    ResetWidths();
    {
        QSignalBlocker block(FCombo);
        FCombo->clear();
        for (void* record : FilteredItems()) {
            FCombo->addItem(QString());
            SetItemTexts(FCombo->count() - 1, record);
        }
        FCombo->setCurrentIndex(FindItem(selected));
    }
    ApplyDropDownWidth();
    FCombo->update();
    FireAfterRefresh();
}

int TSimpleComboBoxManager::FindItem(const void* record) const {
    if (!FCombo || !record) return -1;
    for (int i = 0; i < FCombo->count(); ++i)
        if (FCombo->itemData(i, RecordRole).value<quintptr>() == reinterpret_cast<quintptr>(record))
            return i;
    return -1;
}

void* TSimpleComboBoxManager::SelectedItem() const {
    if (!FCombo || FCombo->currentIndex() < 0) return nullptr;
    return reinterpret_cast<void*>(FCombo->currentData(RecordRole).value<quintptr>());
}

void TSimpleComboBoxManager::SelectItem(void* record) {
    if (!FCombo) return;
    int index = FindItem(record);
    if (index != FCombo->currentIndex()) FCombo->setCurrentIndex(index); // fires Change
}

void TSimpleComboBoxManager::ItemAdded(void* record) {
    if (!FCombo) return;
    void* selected = SelectedItem();
    {
        QSignalBlocker block(FCombo);
        FCombo->addItem(QString());
        SetItemTexts(FCombo->count() - 1, record);
        FCombo->setCurrentIndex(FindItem(selected));
    }
    ApplyDropDownWidth();
}

void TSimpleComboBoxManager::ItemChanged(void* record) {
    int index = FindItem(record);
    if (index < 0) {
        ItemAdded(record);
        return;
    }
    QSignalBlocker block(FCombo);
    SetItemTexts(index, record);
    FCombo->update();
}

void TSimpleComboBoxManager::ItemDeleted(void* record) {
    int index = FindItem(record);
    if (index < 0) return;
    {
        QSignalBlocker block(FCombo);
        FCombo->removeItem(index);
    }
    FCombo->setCurrentIndex(-1);
    FCombo->update();
}

void TSimpleComboBoxManager::Clear() {
    if (!FCombo) return;
    FCombo->clear();
    ResetWidths();
}

void TSimpleComboBoxManager::Sort() {
    if (!FCombo) return;
    void* selected = SelectedItem();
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
    std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    QSignalBlocker block(FCombo);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        FCombo->setItemText(i, items[static_cast<size_t>(i)].Text);
        FCombo->setItemData(i, items[static_cast<size_t>(i)].Columns, ColumnsRole);
        FCombo->setItemData(i, items[static_cast<size_t>(i)].Record, RecordRole);
    }
    FCombo->setCurrentIndex(FindItem(selected));
}

void TSimpleComboBoxManager::DrawItem(QPainter* painter, const QRect& rect, int index,
                                      bool selected, bool editPart) const {
    if (!FCombo || index < 0 || index >= FCombo->count()) return;
    const QPalette& pal = FCombo->palette();
    QColor back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    if (editPart && !FCombo->isEnabled()) {
        back = pal.color(QPalette::Button);
        text = pal.color(QPalette::Disabled, QPalette::Text);
    }
    painter->save();
    if (!editPart || !FCombo->isEnabled()) painter->fillRect(rect, back);
    painter->setPen(text);
    QFontMetrics metrics(FCombo->font());
    QStringList columns = FCombo->itemData(index, ColumnsRole).toStringList();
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
        QRect cell(x, rect.top(), qMin(width, rect.right() - x), rect.height());
        const QString& value = columns[column];
        if (column == 0 && !FSearch.isEmpty() && index == FCombo->currentIndex() &&
            value.startsWith(FSearch, Qt::CaseInsensitive)) {
            int typed = metrics.horizontalAdvance(value.left(FSearch.size()));
            QRect mark(x, rect.top() + 1, qMin(typed, cell.width()), rect.height() - 2);
            painter->fillRect(mark, pal.color(QPalette::Highlight).lighter(150));
        }
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          metrics.elidedText(value, Qt::ElideRight, cell.width()));
        x += width + 10;
    }
    painter->restore();
}

bool TSimpleComboBoxManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FCombo &&
        (watched == FCombo || watched == FCombo->view())) {
        auto* key = static_cast<QKeyEvent*>(event);
        QString typed = key->text();
        bool printable = typed.size() == 1 && typed[0].unicode() >= 33 && typed[0].unicode() <= 126;
        if (printable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            FSearch += typed;
            Search();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            FSearch.chop(1);
            Search();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            FSearch.clear();
            FCombo->hidePopup();
            FCombo->update();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TSimpleComboBoxManager::Search() {
    if (!FCombo) return;
    if (!FSearch.isEmpty()) {
        int found = -1;
        for (int i = 0; i < FCombo->count(); ++i)
            if (FCombo->itemText(i).startsWith(FSearch, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        if (found < 0) {
            FSearch.clear();
        } else {
            bool exact = FCombo->itemText(found).compare(FSearch, Qt::CaseInsensitive) == 0;
            if (found != FCombo->currentIndex()) FCombo->setCurrentIndex(found); // fires Change
            if (exact) FSearch.clear();
        }
    }
    FCombo->update();
    FCombo->view()->viewport()->update();
}
