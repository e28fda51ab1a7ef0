#include "app/Grid.h"

#include <limits>

#include "app/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------------------------------
// Mark-up

namespace {

// A pending selection of the first row the view shows.
constexpr int FirstShownRow = -3;

struct TRun {
    QString Text;
    QFont Font;
    QColor Color;
    int Indent = -1; // absolute x within the cell, -1 to follow the previous run
};

struct TLine {
    std::vector<TRun> Runs;
    Qt::Alignment Align = Qt::AlignLeft;
};

QColor ColourByName(const QString& name, const QColor& fallback) {
    QString n = name.trimmed().toLower();
    if (n.startsWith(u'#')) {
        QColor c(n);
        return c.isValid() ? c : fallback;
    }
    if (n.startsWith(QLatin1String("cl"))) n = n.mid(2);
    static const std::pair<const char*, QRgb> names[] = {
        {"red", 0xFF0000},    {"blue", 0x0000FF},      {"green", 0x008000},  {"black", 0x000000},
        {"white", 0xFFFFFF},  {"gray", 0x808080},      {"grey", 0x808080},   {"navy", 0x000080},
        {"maroon", 0x800000}, {"olive", 0x808000},     {"purple", 0x800080}, {"teal", 0x008080},
        {"silver", 0xC0C0C0}, {"lime", 0x00FF00},      {"yellow", 0xFFFF00}, {"fuchsia", 0xFF00FF},
        {"aqua", 0x00FFFF},   {"windowtext", 0x000000}};
    for (const auto& [key, rgb] : names)
        if (n == QLatin1String(key)) return QColor(rgb);
    return fallback;
}

// The value of attribute name="value" (or name=value) in a tag's text.
QString Attribute(const QString& tag, const QString& name) {
    qsizetype at = tag.indexOf(name + u'=', 0, Qt::CaseInsensitive);
    if (at < 0) return QString();
    qsizetype start = at + name.size() + 1;
    if (start < tag.size() && tag[start] == u'"') {
        qsizetype end = tag.indexOf(u'"', start + 1);
        return tag.mid(start + 1, end < 0 ? -1 : end - start - 1);
    }
    qsizetype end = start;
    while (end < tag.size() && !tag[end].isSpace())
        ++end;
    return tag.mid(start, end - start);
}

std::vector<TLine> ParseMarkup(const QString& markup, const QFont& baseFont,
                               const QColor& baseColor) {
    std::vector<TLine> lines(1);
    QFont font = baseFont;
    std::vector<QColor> colours{baseColor};
    QString text;
    int pendingIndent = -1;
    auto flush = [&] {
        if (text.isEmpty() && pendingIndent < 0) return;
        lines.back().Runs.push_back({text, font, colours.back(), pendingIndent});
        text.clear();
        pendingIndent = -1;
    };
    qsizetype i = 0;
    const qsizetype n = markup.size();
    while (i < n) {
        QChar c = markup[i];
        if (c == u'\r' || c == u'\n') {
            flush();
            if (c == u'\r' && i + 1 < n && markup[i + 1] == u'\n') ++i;
            lines.emplace_back();
            ++i;
            continue;
        }
        if (c == u'<') {
            qsizetype close = markup.indexOf(u'>', i + 1);
            if (close < 0) { // no tag: the rest is plain text
                text += markup.mid(i);
                break;
            }
            QString tag = markup.mid(i + 1, close - i - 1).trimmed();
            QString name = tag.section(u' ', 0, 0).toUpper();
            flush();
            if (name == QLatin1String("B"))
                font.setBold(true);
            else if (name == QLatin1String("/B"))
                font.setBold(baseFont.bold());
            else if (name == QLatin1String("I"))
                font.setItalic(true);
            else if (name == QLatin1String("/I"))
                font.setItalic(baseFont.italic());
            else if (name == QLatin1String("U"))
                font.setUnderline(true);
            else if (name == QLatin1String("/U"))
                font.setUnderline(baseFont.underline());
            else if (name == QLatin1String("FONT")) {
                QString colour = Attribute(tag, "color");
                colours.push_back(colour.isEmpty() ? colours.back()
                                                   : ColourByName(colour, colours.back()));
            } else if (name == QLatin1String("/FONT")) {
                if (colours.size() > 1) colours.pop_back();
            } else if (name == QLatin1String("P")) {
                QString align = Attribute(tag, "align").toLower();
                lines.back().Align = align == QLatin1String("right")    ? Qt::AlignRight
                                     : align == QLatin1String("center") ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
            } else if (name == QLatin1String("BR")) {
                lines.emplace_back();
            } else if (name == QLatin1String("IND")) {
                bool ok = false;
                int x = Attribute(tag, "x").toInt(&ok);
                if (ok) pendingIndent = qMax(0, x);
            }
            i = close + 1;
            continue;
        }
        text += c;
        ++i;
    }
    flush();
    return lines;
}

bool HasMarkup(const QString& text) {
    for (QChar c : text)
        if (c == u'<' || c == u'\r' || c == u'\n') return true;
    return false;
}

} // namespace

QString MarkupPlainText(const QString& markup) {
    if (!HasMarkup(markup)) return markup;
    QString out;
    std::vector<TLine> lines = ParseMarkup(markup, QFont(), QColor());
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) out += u'\n';
        for (const TRun& run : lines[l].Runs)
            out += run.Text;
    }
    return out;
}

void DrawMarkup(QPainter* painter, const QRect& rect, const QString& markup, const QFont& font,
                const QColor& textColor, Qt::Alignment alignment) {
    if (markup.isEmpty()) return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    if (!HasMarkup(markup)) {
        painter->setFont(font);
        painter->setPen(textColor);
        QString shown = FitText(QFontMetrics(font), markup, rect.width());
        painter->drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
        painter->restore();
        return;
    }
    std::vector<TLine> lines = ParseMarkup(markup, font, textColor);
    int lineHeight = QFontMetrics(font).height();
    int total = lineHeight * static_cast<int>(lines.size());
    int y = rect.top();
    if (lines.size() == 1 && (alignment & Qt::AlignVCenter))
        y = rect.top() + (rect.height() - total) / 2;
    else if (alignment & Qt::AlignBottom)
        y = rect.bottom() - total;
    for (const TLine& line : lines) {
        int width = 0;
        for (const TRun& run : line.Runs) {
            if (run.Indent >= 0) width = run.Indent;
            width += QFontMetrics(run.Font).horizontalAdvance(run.Text);
        }
        Qt::Alignment h =
            line.Align != Qt::AlignLeft ? line.Align : (alignment & Qt::AlignHorizontal_Mask);
        int x = rect.left();
        if (h & Qt::AlignRight)
            x = rect.right() - width;
        else if (h & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - width) / 2;
        int start = x;
        for (const TRun& run : line.Runs) {
            if (run.Indent >= 0) x = start + run.Indent;
            painter->setFont(run.Font);
            painter->setPen(run.Color);
            QFontMetrics metrics(run.Font);
            painter->drawText(QPoint(x, y + metrics.ascent()), run.Text);
            x += metrics.horizontalAdvance(run.Text);
        }
        y += lineHeight;
    }
    painter->restore();
}

void TMarkupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    QRect r = opt.rect;
    bool selected = opt.state & QStyle::State_Selected;
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    bool current = view && view->currentIndex() == index && (opt.state & QStyle::State_HasFocus);
    QColor text = opt.palette.color(QPalette::Text);
    if (current || selected) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(current ? rgbPale : rgbGreyBlue));
        g.setColorAt(1, QColor(rgbLight));
        painter->fillRect(r, g);
        text = QColor(rgbDarkText);
    } else {
        painter->fillRect(r, opt.backgroundBrush.style() != Qt::NoBrush
                                 ? opt.backgroundBrush
                                 : opt.palette.brush(QPalette::Base));
    }
    painter->restore();
    QVariant align = index.data(Qt::TextAlignmentRole);
    Qt::Alignment alignment =
        align.isValid() ? Qt::Alignment(align.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
    DrawMarkup(painter, r.adjusted(3, 1, -3, -1), index.data(Qt::DisplayRole).toString(), opt.font,
               text, alignment);
}

// ---------------------------------------------------------------------------------------
// Model

TGridModel::TGridModel(QObject* parent) : QAbstractTableModel(parent) {
    ClearToOneRow();
    FTitles.resize(1);
    FAlignments.resize(1, Qt::AlignLeft | Qt::AlignVCenter);
}

int TGridModel::StoredRowOf(const void* object) const {
    if (!object) return -1;
    auto at = std::find(FObjects.begin(), FObjects.end(), object);
    return at == FObjects.end() ? -1 : static_cast<int>(at - FObjects.begin());
}

void TGridModel::ResizeRows(int count) {
    FRows.resize(static_cast<size_t>(count));
    FObjects.resize(static_cast<size_t>(count), nullptr);
    for (TRow& row : FRows)
        if (static_cast<int>(row.Cells.size()) != FColCount)
            row.Cells.resize(static_cast<size_t>(FColCount));
}

void TGridModel::InsertEmptyRow(int at) {
    TRow fresh;
    fresh.Cells.resize(static_cast<size_t>(FColCount));
    FRows.insert(FRows.begin() + at, std::move(fresh));
    FObjects.insert(FObjects.begin() + at, nullptr);
}

void TGridModel::EraseRow(int at) {
    FRows.erase(FRows.begin() + at);
    FObjects.erase(FObjects.begin() + at);
}

void TGridModel::ClearToOneRow() {
    FRows.clear();
    FObjects.assign(1, nullptr);
    ResizeRows(1);
}

void TGridModel::Reorder(const std::vector<int>& order) {
    std::vector<TRow> rows;
    std::vector<void*> objects;
    rows.reserve(order.size());
    objects.reserve(order.size());
    for (int stored : order) {
        rows.push_back(std::move(FRows[static_cast<size_t>(stored)]));
        objects.push_back(FObjects[static_cast<size_t>(stored)]);
    }
    FRows.swap(rows);
    FObjects.swap(objects);
}

int TGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FColCount;
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(FRows.size()) ||
        index.column() >= FColCount)
        return QVariant();
    MakeCells(index.row());
    const TRow& row = FRows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < static_cast<int>(row.Cells.size())
                   ? row.Cells[static_cast<size_t>(index.column())]
                   : QString();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        if (index.column() >= static_cast<int>(row.Cells.size())) return QVariant();
        QString plain = MarkupPlainText(row.Cells[static_cast<size_t>(index.column())]);
        return role == Qt::ToolTipRole && !plain.contains(u'\n') ? QVariant() : QVariant(plain);
    }
    case Qt::TextAlignmentRole:
        return QVariant(int(FAlignments[static_cast<size_t>(index.column())]));
    default:
        return QVariant();
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < FColCount) {
        if (role == Qt::DisplayRole) return FTitles[static_cast<size_t>(section)];
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(FAlignments[static_cast<size_t>(section)]));
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return QVariant();
}

// ---------------------------------------------------------------------------------------
// Sort proxy

TGridSortModel::TGridSortModel(TGrid* grid) : QSortFilterProxyModel(grid), FGrid(grid) {}

void TGridSortModel::DropSortKey(int stored) {
    if (stored >= 0 && stored < static_cast<int>(FKeys.size())) {
        FKeys[static_cast<size_t>(stored)].Made = false;
        FKeys[static_cast<size_t>(stored)].Rank = -1;
    }
    if (stored >= 0 && stored < static_cast<int>(FValues.size()))
        FValues[static_cast<size_t>(stored)].Made = false;
}

std::int64_t TGridSortModel::SortValue(int stored, int column) const {
    const size_t count = static_cast<size_t>(FGrid->GridModel()->rowCount());
    if (FValueColumn != column || FValues.size() > count) {
        FValues.assign(count, TValue());
        FValueColumn = column;
    } else if (FValues.size() < count) {
        FValues.resize(count);
    }
    TValue& value = FValues[static_cast<size_t>(stored)];
    if (!value.Made) {
        value.Value = FGrid->ObjectValueAt(column, stored);
        value.Made = true;
    }
    return value.Value;
}

const QString& TGridSortModel::SortKey(int stored, int column) const {
    const TGridModel* model = FGrid->GridModel();
    const size_t count = static_cast<size_t>(model->rowCount());
    if (FKeyColumn != column || FKeys.size() > count) {
        FKeys.assign(count, TKey());
        FKeyColumn = column;
    } else if (FKeys.size() < count) {
        FKeys.resize(count); // rows were added at the end; any other change dropped the keys
    }
    TKey& key = FKeys[static_cast<size_t>(stored)];
    if (!key.Made) {
        const TGridModel::TRow& row = model->RowAt(stored);
        key.Text = column < static_cast<int>(row.Cells.size())
                       ? MarkupPlainText(row.Cells[static_cast<size_t>(column)]).toCaseFolded()
                       : QString();
        key.Made = true;
    }
    return key.Text;
}

void TGridSortModel::RankKeys(int column) {
    // Only columns ordered by their text; small grids sort fast enough without.
    if (column < 0 || FGrid->HasObjectValue(column) || FGrid->HasCompare(column)) return;
    const int count = FGrid->GridModel()->rowCount();
    if (count < 256) return;
    std::vector<const QString*> keys(static_cast<size_t>(count));
    for (int stored = 0; stored < count; ++stored)
        keys[static_cast<size_t>(stored)] = &SortKey(stored, column);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<size_t>(a)]->compare(*keys[static_cast<size_t>(b)]) < 0;
    });
    int rank = -1;
    const QString* previous = nullptr;
    for (int stored : order) {
        const QString* key = keys[static_cast<size_t>(stored)];
        if (!previous || *key != *previous) ++rank;
        FKeys[static_cast<size_t>(stored)].Rank = rank;
        previous = key;
    }
}

bool TGridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    if (FGrid->HasObjectValue(column))
        return SortValue(left.row(), column) < SortValue(right.row(), column);
    if (int result = 0; FGrid->CompareStored(column, left.row(), right.row(), result))
        return result < 0;
    const QString& a = SortKey(left.row(), column);
    const QString& b = SortKey(right.row(), column);
    const int rankA = FKeys[static_cast<size_t>(left.row())].Rank;
    const int rankB = FKeys[static_cast<size_t>(right.row())].Rank;
    if (rankA >= 0 && rankB >= 0) return rankA < rankB;
    return a.compare(b) < 0;
}

// ---------------------------------------------------------------------------------------
// Header

TGridHeader::TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

TGridHeader::TSectionLayout TGridHeader::LayoutSection(const QRect& section, bool sorted) {
    TSectionLayout layout;
    // The right-hand border line is the section's last pixel column.
    QRect inner = section.adjusted(Margin, 0, -Margin - 1, -1);
    if (sorted) {
        layout.Arrow =
            QRect(inner.right() + 1 - ArrowWidth, inner.top(), ArrowWidth, inner.height());
        inner.setRight(layout.Arrow.left() - Margin - 1);
    }
    layout.Text = inner;
    return layout;
}

int TGridHeader::CaptionWidth(int logicalIndex) const {
    if (!model()) return 0;
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    return fontMetrics().horizontalAdvance(caption) + 3 * Margin + ArrowWidth + 1;
}

QSize TGridHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setWidth(qMax(size.width(), CaptionWidth(logicalIndex)));
    return size;
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model()) return;
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    painter->save();
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(sorted ? rgbPale : rgbGreyBlue));
    fill.setColorAt(1, QColor(rgbLight));
    painter->fillRect(rect, fill);
    painter->setPen(QColor(rgbGreyBlue));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const TSectionLayout layout = LayoutSection(rect, sorted);
    const QVariant align = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        (align.isValid() ? Qt::Alignment(align.toInt()) : defaultAlignment()) &
        Qt::AlignHorizontal_Mask;
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    painter->setFont(font());
    painter->setPen(QColor(rgbDarkText));
    painter->drawText(layout.Text, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                      FitText(fontMetrics(), caption, layout.Text.width()));
    if (sorted) {
        // Up for ascending, as the platform's grid marks it.
        const QRect a = layout.Arrow;
        const int mid = a.center().y();
        const int half = ArrowWidth / 2;
        QPolygon mark;
        if (sortIndicatorOrder() == Qt::AscendingOrder)
            mark << QPoint(a.left(), mid + 2) << QPoint(a.right(), mid + 2)
                 << QPoint(a.left() + half, mid - 3);
        else
            mark << QPoint(a.left(), mid - 2) << QPoint(a.right(), mid - 2)
                 << QPoint(a.left() + half, mid + 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(QColor(rgbDarkText));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(mark);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------
// Grid

TGrid::TGrid(QWidget* parent)
    : QTableView(parent), FModel(new TGridModel(this)), FSortModel(new TGridSortModel(this)),
      FHeader(new TGridHeader(this)) {
    setHorizontalHeader(FHeader);
    FSortModel->setSourceModel(FModel);
    setModel(FSortModel);
    FModel->FPaintPending = [this](int stored) { PaintPending(stored); };
    setItemDelegate(new TMarkupDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    FHeader->setStretchLastSection(true);
    FHeader->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FCompares.resize(1);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TGrid::OnHeaderClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!Updating() && !FSuppressSelectionSignal) emit SelectionChanged();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!Updating() && !FSuppressSelectionSignal) emit SelectionChanged();
    });
    // The view keeps the heights rows had before a refill: rows are sized again whenever what
    // they show may have changed.
    connect(FSortModel, &QAbstractItemModel::modelReset, this, [this] {
        FitRowHeights();
        MeasureLastColumn(-1, -1);
    });
    connect(FSortModel, &QAbstractItemModel::layoutChanged, this, [this] { FitRowHeights(); });
    connect(FSortModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                FitRowHeights(first, last);
                MeasureLastColumn(first, last);
            });
    connect(FSortModel, &QAbstractItemModel::rowsRemoved, this,
            [this] { MeasureLastColumn(-1, -1); });
    connect(FSortModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                FitRowHeights(from.row(), to.row());
                MeasureLastColumn(from.row(), to.row());
            });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this, [this] { FitLastColumn(); });
    // A column the user widens or narrows changes the room the last one has.
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int section) {
        if (!FFittingLastColumn && section != ColCount() - 1) FitLastColumn();
    });
    ApplyProgramLook();
}

void TGrid::BeginReset() {
    if (FModel->FResetDepth++ == 0) FModel->beginResetModel();
}

void TGrid::EndReset() {
    if (--FModel->FResetDepth == 0) FModel->endResetModel();
}

int TGrid::ToStored(int row) const {
    if (!Mapped()) return row;
    return FSortModel->mapToSource(FSortModel->index(row, 0)).row();
}

int TGrid::ToView(int stored) const {
    if (!Mapped() || stored < 0) return stored;
    return FSortModel->mapFromSource(FModel->index(stored, 0)).row();
}

std::vector<int> TGrid::ViewOrder() const {
    std::vector<int> order;
    if (!Mapped() || RowCount() < 2) return order;
    order.reserve(static_cast<size_t>(RowCount()));
    for (int row = 0; row < RowCount(); ++row)
        order.push_back(ToStored(row));
    return order;
}

void TGrid::SetColCount(int count) {
    count = qMax(1, count);
    if (count == FModel->FColCount) return;
    BeginUpdate();
    FModel->FColCount = count;
    FModel->FTitles.resize(static_cast<size_t>(count));
    FModel->FAlignments.resize(static_cast<size_t>(count), Qt::AlignLeft | Qt::AlignVCenter);
    for (auto& row : FModel->FRows)
        row.Cells.resize(static_cast<size_t>(count));
    FCompares.resize(static_cast<size_t>(count));
    if (FSortColumn >= count) FSortColumn = -1;
    EndUpdate();
}

void TGrid::SetColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= ColCount()) return;
    FModel->FTitles[static_cast<size_t>(column)] = title;
    emit FModel->headerDataChanged(Qt::Horizontal, column, column);
}

QString TGrid::ColumnTitle(int column) const {
    if (column < 0 || column >= ColCount()) return QString();
    return FModel->FTitles[static_cast<size_t>(column)];
}

void TGrid::SetColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= ColCount()) return;
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    FModel->FAlignments[static_cast<size_t>(column)] = alignment;
    if (!Updating() && RowCount() > 0)
        emit FModel->dataChanged(FModel->index(0, column), FModel->index(RowCount() - 1, column));
}

void TGrid::SetColWidth(int column, int width) {
    setColumnWidth(column, qMax(width, FHeader->CaptionWidth(column)));
    if (column != ColCount() - 1) FitLastColumn();
}

void TGrid::SetLastColumnFills(bool fills) {
    FLastColumnFills = fills;
    if (!fills) FHeader->setStretchLastSection(false);
    FitLastColumn();
}

int TGrid::LastColumnNeed() const {
    return qMax(FHeader->CaptionWidth(ColCount() - 1), FLastColumnTexts);
}

void TGrid::MeasureLastColumn(int first, int last) {
    if (!FLastColumnFills || Updating() || FPaintingRow > 0) return;
    const int column = ColCount() - 1;
    if (first < 0) {
        FLastColumnTexts = 0;
        first = 0;
        last = RowCount() - 1;
    }
    last = qMin(last, RowCount() - 1);
    const QFontMetrics metrics(font());
    for (int row = first; row <= last; ++row) {
        const int stored = ToStored(row);
        // Rows painted on demand are measured once they are painted.
        if (FModel->FRows[static_cast<size_t>(stored)].Pending) continue;
        const QString& text =
            FModel->FRows[static_cast<size_t>(stored)].Cells[static_cast<size_t>(column)];
        if (text.isEmpty()) continue;
        const QString shown = MarkupPlainText(text);
        int widest = 0;
        for (const QString& line : shown.split(u'\n'))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        // The cell's text margins and a little air.
        FLastColumnTexts = qMax(FLastColumnTexts, widest + 10);
    }
    FitLastColumn();
}

void TGrid::FitLastColumn() {
    if (!FLastColumnFills || FFittingLastColumn || ColCount() < 1) return;
    const int last = ColCount() - 1;
    if (FHeader->isSectionHidden(last)) return;
    int others = 0;
    for (int c = 0; c < last; ++c)
        if (!FHeader->isSectionHidden(c)) others += FHeader->sectionSize(c);
    const int need = LastColumnNeed();
    const int room = viewport()->width() - others;
    FFittingLastColumn = true;
    if (room >= need) {
        FHeader->setStretchLastSection(true);
    } else {
        FHeader->setStretchLastSection(false);
        FHeader->resizeSection(last, need);
    }
    FFittingLastColumn = false;
}

void TGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitLastColumn();
}

void TGrid::CheckRow(int row) const {
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("Grid row " + std::to_string(row) + " out of range");
}

void TGrid::SetRowCount(int count) {
    count = qMax(1, count);
    if (count == RowCount()) return;
    BeginUpdate();
    FModel->ResizeRows(count);
    EndUpdate();
}

int TGrid::AddRow() {
    InsertRow(RowCount());
    return ToView(RowCount() - 1);
}

void TGrid::InsertRow(int row) {
    row = qBound(0, row, RowCount());
    if (Updating()) {
        FModel->InsertEmptyRow(row);
        if (FPendingRow >= row) ++FPendingRow;
        return;
    }
    // In a sorted view the place comes from the sort; the new row is stored last.
    int stored = Mapped() ? RowCount() : row;
    if (stored < RowCount()) FSortModel->DropSortKeys();
    FModel->beginInsertRows(QModelIndex(), stored, stored);
    FModel->InsertEmptyRow(stored);
    FModel->endInsertRows();
}

void TGrid::RemoveRow(int row) {
    CheckRow(row);
    if (RowCount() == 1) {
        for (QString& cell : FModel->FRows[0].Cells)
            cell.clear();
        FModel->FRows[0].Pending = false;
        FModel->FObjects[0] = nullptr;
        FSortModel->DropSortKey(0);
        CellChanged(0);
        return;
    }
    if (Updating()) {
        FModel->EraseRow(row);
        if (FPendingRow > row || FPendingRow >= RowCount()) --FPendingRow;
        return;
    }
    const int stored = ToStored(row);
    FSortModel->DropSortKeys();
    FSuppressSelectionSignal = true;
    FModel->beginRemoveRows(QModelIndex(), stored, stored);
    FModel->EraseRow(stored);
    FModel->endRemoveRows();
    FSuppressSelectionSignal = false;
}

void TGrid::ClearRows() {
    BeginUpdate();
    FModel->ClearToOneRow();
    FPendingRow = 0;
    EndUpdate();
}

void TGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
}

void TGrid::SetRowHeight(int row, int height) {
    setRowHeight(row, height);
}

void TGrid::SetRowHeightsFollowContent(bool follow, int lineHeight) {
    FFitRows = follow;
    FFitLineHeight = qMax(0, lineHeight);
    if (follow) FitRowHeights();
}

int TGrid::ContentRowHeight(int row) const {
    const int standard = verticalHeader()->defaultSectionSize();
    if (row < 0 || row >= RowCount()) return standard;
    int lines = 1;
    const TGridModel::TRow& cells = FModel->RowAt(ToStored(row));
    for (const QString& cell : cells.Cells)
        if (HasMarkup(cell))
            lines = qMax(lines, static_cast<int>(MarkupPlainText(cell).count(u'\n')) + 1);
    if (lines == 1) return standard;
    if (FFitLineHeight > 0) return lines * FFitLineHeight;
    return qMax(standard, lines * fontMetrics().height() + 6);
}

void TGrid::FitRowHeights(int first, int last) {
    if (!FFitRows || Updating() || FPaintingRow > 0) return;
    if (first < 0) {
        first = 0;
        last = RowCount() - 1;
    }
    last = qMin(last, RowCount() - 1);
    for (int row = first; row <= last; ++row) {
        const int height = ContentRowHeight(row);
        if (rowHeight(row) != height) setRowHeight(row, height);
    }
}

void TGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitRowHeights();
        MeasureLastColumn(-1, -1);
    }
}

QString TGrid::Cell(int column, int row) const {
    if (column < 0 || column >= ColCount()) return QString();
    CheckRow(row);
    return FModel->RowAt(ToStored(row)).Cells[static_cast<size_t>(column)];
}

void TGrid::SetCell(int column, int row, const QString& text) {
    if (column < 0 || column >= ColCount()) return;
    CheckRow(row);
    const int stored = ToStored(row);
    if (FPaintingRow > 0) { // the cells a pending row always had: no change to tell
        FModel->FRows[static_cast<size_t>(stored)].Cells[static_cast<size_t>(column)] = text;
        return;
    }
    // A pending row gets its other cells first, so that this one is not painted over.
    FModel->MakeCells(stored);
    FModel->FRows[static_cast<size_t>(stored)].Cells[static_cast<size_t>(column)] = text;
    FSortModel->DropSortKey(stored);
    CellChanged(stored);
}

void TGrid::SetRowPainter(TRowPainter painter) {
    FRowPainter = std::move(painter);
}

void TGrid::SetRowPending(int row) {
    CheckRow(row);
    const int stored = ToStored(row);
    FModel->FRows[static_cast<size_t>(stored)].Pending = true;
    FSortModel->DropSortKey(stored);
    CellChanged(stored);
}

void TGrid::PaintPending(int stored) {
    TGridModel::TRow& row = FModel->FRows[static_cast<size_t>(stored)];
    row.Pending = false;
    void* object = FModel->ObjectAt(stored);
    if (!FRowPainter || !object) return;
    ++FPaintingRow;
    try {
        FRowPainter(stored, object);
    } catch (...) {
        --FPaintingRow;
        throw;
    }
    --FPaintingRow;
}

void TGrid::CellChanged(int stored) {
    if (Updating() || FPaintingRow > 0) return;
    if (FCellUpdateCount > 0) {
        FDirtyFirst = FDirtyFirst < 0 ? stored : qMin(FDirtyFirst, stored);
        FDirtyLast = qMax(FDirtyLast, stored);
        return;
    }
    emit FModel->dataChanged(FModel->index(stored, 0), FModel->index(stored, ColCount() - 1),
                             {Qt::DisplayRole});
}

void TGrid::EndCellUpdate() {
    if (FCellUpdateCount <= 0 || --FCellUpdateCount > 0) return;
    const int first = FDirtyFirst, last = FDirtyLast;
    FDirtyFirst = FDirtyLast = -1;
    if (first < 0 || Updating()) return;
    // One change for the rows filled; the sort proxy moves them into place now.
    emit FModel->dataChanged(FModel->index(first, 0), FModel->index(last, ColCount() - 1),
                             {Qt::DisplayRole});
}

void TGrid::SetCellText(int column, int row, std::string_view win1252) {
    SetCell(column, row, ToQ(win1252));
}

void* TGrid::Object(int row) const {
    if (row < 0 || row >= RowCount()) return nullptr;
    return FModel->ObjectAt(ToStored(row));
}

void TGrid::SetObject(int row, void* object) {
    CheckRow(row);
    const int stored = ToStored(row);
    FModel->FObjects[static_cast<size_t>(stored)] = object;
    FSortModel->DropSortKey(stored);
}

int TGrid::FindRow(const void* object) const {
    return ToView(FModel->StoredRowOf(object));
}

int TGrid::Row() const {
    if (Updating() && FPendingRow == FirstShownRow) return 0;
    if (Updating() && FPendingRow >= -1) return FPendingRow;
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TGrid::Col() const {
    if (Updating()) return FPendingCol;
    QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TGrid::SelectRow(int row) {
    SelectCell(Updating() ? FPendingCol : qMax(0, Col()), row);
}

void TGrid::SelectCell(int column, int row) {
    if (Updating()) {
        FPendingRow = row;
        FPendingCol = column;
        return;
    }
    if (row < 0 || row >= RowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    QModelIndex at = FSortModel->index(row, qBound(0, column, ColCount() - 1));
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
}

void TGrid::SelectFirstRow() {
    if (Updating()) {
        FPendingRow = FirstShownRow;
        return;
    }
    SelectRow(0);
}

std::vector<int> TGrid::SelectedRows() const {
    std::vector<int> rows;
    if (Updating()) {
        if (FPendingRow == FirstShownRow) rows.push_back(0);
        if (FPendingRow >= 0 && FPendingRow < RowCount()) rows.push_back(FPendingRow);
        return rows;
    }
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty() && Row() >= 0) rows.push_back(Row());
    return rows;
}

int TGrid::SelectedRowCount() const {
    return static_cast<int>(SelectedRows().size());
}

void TGrid::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void TGrid::BeginUpdate() {
    if (FUpdateCount == 0) {
        QModelIndex current = currentIndex();
        FPendingRow = current.isValid() ? current.row() : -1;
        FPendingCol = current.isValid() ? current.column() : 0;
        // Inside an update rows are numbered as the view showed them, so the stored rows take
        // that order; the end of the update sorts them again (stably: nothing moves).
        std::vector<int> order = ViewOrder();
        FSortModel->DropSortKeys();
        BeginReset();
        if (!order.empty()) FModel->Reorder(order);
    }
    ++FUpdateCount;
}

void TGrid::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) {
        // The view sorts the rows again as it takes them.
        if (FSortModel->sortColumn() >= 0) FSortModel->RankKeys(FSortModel->sortColumn());
        EndReset();
        ApplySort();
        ApplyPendingSelection();
    }
}

void TGrid::ApplyPendingSelection() {
    int row = FPendingRow;
    FPendingRow = -2;
    if (row >= RowCount()) row = RowCount() - 1;
    row = row == FirstShownRow ? 0 : ToView(row);
    FSuppressSelectionSignal = true;
    SelectCell(FPendingCol, row);
    FSuppressSelectionSignal = false;
}

void TGrid::ApplySort() {
    const int column = FSortColumn >= 0 && FSortColumn < ColCount() ? FSortColumn : -1;
    const Qt::SortOrder order = FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (column == FSortModel->sortColumn() && (column < 0 || order == FSortModel->sortOrder()))
        return;
    FSortModel->RankKeys(column);
    FSortModel->sort(column, order);
}

void TGrid::SetSortColumn(int column, bool ascending) {
    FSortColumn = column;
    FSortAscending = ascending;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        horizontalHeader()->setSortIndicator(column,
                                             ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (!Updating()) ApplySort();
}

void TGrid::SetSortCompare(int column, TRowCompare compare) {
    if (column < 0 || column >= ColCount()) return;
    FCompares[static_cast<size_t>(column)] = {std::move(compare), {}, {}};
}

void TGrid::SetObjectCompare(int column, TObjectCompare compare) {
    if (column < 0 || column >= ColCount()) return;
    FCompares[static_cast<size_t>(column)] = {{}, std::move(compare), {}};
}

void TGrid::SetObjectValue(int column, std::function<std::int64_t(const void* object)> value) {
    if (column < 0 || column >= ColCount()) return;
    FCompares[static_cast<size_t>(column)] = {{}, {}, std::move(value)};
    FSortModel->DropSortKeys();
}

bool TGrid::HasObjectValue(int column) const {
    return column >= 0 && column < static_cast<int>(FCompares.size()) &&
           static_cast<bool>(FCompares[static_cast<size_t>(column)].Values);
}

bool TGrid::HasCompare(int column) const {
    if (column < 0 || column >= static_cast<int>(FCompares.size())) return false;
    const TColumnCompare& compare = FCompares[static_cast<size_t>(column)];
    return static_cast<bool>(compare.Objects) || static_cast<bool>(compare.Rows);
}

std::int64_t TGrid::ObjectValueAt(int column, int stored) const {
    const void* object = FModel->ObjectAt(stored);
    if (!object || !HasObjectValue(column)) return std::numeric_limits<std::int64_t>::min();
    return FCompares[static_cast<size_t>(column)].Values(object);
}

bool TGrid::CompareStored(int column, int a, int b, int& result) const {
    if (column < 0 || column >= static_cast<int>(FCompares.size())) return false;
    const TColumnCompare& compare = FCompares[static_cast<size_t>(column)];
    if (compare.Objects) {
        const void* x = FModel->ObjectAt(a);
        const void* y = FModel->ObjectAt(b);
        result = x && y ? compare.Objects(x, y) : (x ? 1 : 0) - (y ? 1 : 0);
        return true;
    }
    if (compare.Rows) {
        result = compare.Rows(FModel->RowAt(a), FModel->RowAt(b));
        return true;
    }
    return false;
}

void TGrid::Sort() {
    if (Updating()) return; // the end of the update sorts
    if (FSortColumn < 0 || FSortColumn >= ColCount()) return;
    FSortModel->RankKeys(FSortColumn);
    FSortModel->sort(FSortColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TGrid::SetKeepSorted(bool keep) {
    // Turning it on sorts everything again: only when it changes.
    if (keep != FSortModel->dynamicSortFilter()) FSortModel->setDynamicSortFilter(keep);
}

bool TGrid::KeepSorted() const {
    return FSortModel->dynamicSortFilter();
}

void TGrid::OnHeaderClicked(int section) {
    bool ascending = section == FSortColumn ? !FSortAscending : true;
    SetSortColumn(section, ascending);
    emit SortChanged(section, ascending);
    NotifySelectionChanged();
}

QRect TGrid::CellRect(int column, int row) const {
    if (Updating()) return QRect();
    return visualRect(FSortModel->index(row, column));
}

void TGrid::ScrollToCell(int column, int row) {
    if (!Updating() && row >= 0 && row < RowCount())
        scrollTo(FSortModel->index(row, qBound(0, column, ColCount() - 1)));
}

void TGrid::NotifySelectionChanged() {
    emit SelectionChanged();
}

void TGrid::mousePressEvent(QMouseEvent* event) {
    emit MouseDown();
    QTableView::mousePressEvent(event);
}

void TGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emit MouseUp();
}

void TGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) emit CellDoubleClicked(at.column(), at.row());
}

void TGrid::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
    emit KeyDown(event->key());
}

void TGrid::ApplyProgramLook() {
    setFont(UIFont());
    FHeader->setFont(UIFont(true));
    FHeader->setFixedHeight(24);
    FitLastColumn();
}
