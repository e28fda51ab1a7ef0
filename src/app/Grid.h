#pragma once

#include "app/AppLook.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The string grid of the screens: a QTableView over a model of our own that keeps, per data
// row, the texts of its cells and the object it carries (the record in "column 0"). Cell
// texts may hold the grid mark-up (<B>, <I>, <U>, <FONT color="clred">, <P align="right">,
// <IND x="n">, line breaks as "\r"), drawn by TMarkupDelegate. Rows are numbered from 0
// (data rows only; the header is not a row). Like the platform's grid, it always keeps at
// least one data row: clearing leaves one empty row that carries no object.
//
// The model keeps its rows in the order they were put in; the view shows them through a sort
// proxy (TGridSortModel), so sorting never moves the stored rows and a changed row is moved
// into place on its own.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TRow {
        std::vector<QString> Cells;
        // The cells are made by the grid's row painter when first read.
        bool Pending = false;
    };

    explicit TGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The stored row (not the view's row) and its object; for the sort proxy. A pending row
    // is painted first.
    const TRow& RowAt(int row) const {
        MakeCells(row);
        return FRows[static_cast<size_t>(row)];
    }
    void* ObjectAt(int row) const { return FObjects[static_cast<size_t>(row)]; }
    // The first stored row carrying the object, or -1.
    int StoredRowOf(const void* object) const;

private:
    friend class TGrid;
    void MakeCells(int row) const {
        if (FRows[static_cast<size_t>(row)].Pending && FPaintPending) FPaintPending(row);
    }
    // Every change of the rows goes through these, which keep rows and objects together.
    void ResizeRows(int count);
    void InsertEmptyRow(int at);
    void EraseRow(int at);
    void ClearToOneRow();
    // Row i takes the stored row order[i].
    void Reorder(const std::vector<int>& order);

    std::vector<TRow> FRows;
    // The objects apart from the cells, so that finding a row scans a compact array.
    std::vector<void*> FObjects;
    std::vector<QString> FTitles;
    std::vector<Qt::Alignment> FAlignments;
    int FColCount = 1;
    int FResetDepth = 0;
    // Paints a pending stored row (set by the grid).
    std::function<void(int stored)> FPaintPending;
};

class TGrid;

// Orders the grid's rows for the view: by the column's compare when the grid has one, else by
// the text without mark-up, ignoring letter case. A sort keeps equal rows in their stored order.
class TGridSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TGridSortModel(TGrid* grid);

    // The grid calls these before the view hears of a change: a stored row's cells changed, or
    // rows were added, removed or reordered.
    void DropSortKey(int stored);
    void DropSortKeys() {
        FKeys.clear();
        FValues.clear();
    }
    // Before a whole sort by a text column: every row's key is made and ranked once, so that
    // the sort compares numbers instead of texts.
    void RankKeys(int column);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const QString& SortKey(int stored, int column) const;

    struct TKey {
        QString Text;
        bool Made = false;
        // The place of the text among all keys of the column when they were ranked; -1 after
        // a change (the text decides then).
        int Rank = -1;
    };
    TGrid* FGrid;
    // Per stored row, the text of FKeyColumn without mark-up and case folded: made once, as a
    // sort reads each key many times.
    mutable std::vector<TKey> FKeys;
    mutable int FKeyColumn = -1;
    // The same for a column ordered by its objects' values.
    struct TValue {
        std::int64_t Value = 0;
        bool Made = false;
    };
    std::int64_t SortValue(int stored, int column) const;
    mutable std::vector<TValue> FValues;
    mutable int FValueColumn = -1;
};

// Draws mark-up cells and the program's selection colours.
class TMarkupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMarkupDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Draws mark-up text into a rectangle (also used by the report preview of a cell's hint).
void DrawMarkup(QPainter* painter, const QRect& rect, const QString& markup, const QFont& font,
                const QColor& textColor, Qt::Alignment alignment);
// The text of the mark-up without its tags, line breaks kept as "\n".
QString MarkupPlainText(const QString& markup);

// The grid's column header: the program's gradients (the sorted column's lighter), each caption
// inside a margin on both sides and clear of the sort mark, so that a right-aligned caption
// touches neither the mark nor the next caption.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int Margin = 4;
    static constexpr int ArrowWidth = 9;

    explicit TGridHeader(QWidget* parent = nullptr);

    // Where a section's caption and its sort mark are drawn.
    struct TSectionLayout {
        QRect Text;
        QRect Arrow; // empty when the section is not sorted
    };
    static TSectionLayout LayoutSection(const QRect& section, bool sorted);
    // The width that shows the section's caption whole, with room for the sort mark.
    int CaptionWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// Row numbers given to and returned by the grid are the rows as the view shows them. Inside
// BeginUpdate ... EndUpdate they are the rows as they stood when the update began (rows added
// in the update follow in the order they were put in); the sort order is applied at the end.
class TGrid : public QTableView, public ILookable {
    Q_OBJECT
public:
    // Compares two rows, or the objects of two rows, for sorting: negative, zero or positive.
    using TRowCompare = std::function<int(const TGridModel::TRow& a, const TGridModel::TRow& b)>;
    using TObjectCompare = std::function<int(const void* a, const void* b)>;

    explicit TGrid(QWidget* parent = nullptr);

    // The stored rows, in the order they were put in.
    TGridModel* GridModel() const { return FModel; }
    // The rows as the view shows them.
    TGridSortModel* SortModel() const { return FSortModel; }

    // Columns.
    int ColCount() const { return FModel->FColCount; }
    void SetColCount(int count);
    void SetColumnTitle(int column, const QString& title);
    QString ColumnTitle(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // Never narrower than the column's caption needs.
    void SetColWidth(int column, int width);
    int ColWidth(int column) const { return columnWidth(column); }
    TGridHeader* Header() const { return FHeader; }
    // Whether the last column takes the room the others leave (the default). It is never made
    // narrower than its caption and its widest text: without that room the grid scrolls
    // sideways instead.
    void SetLastColumnFills(bool fills);
    // The width the last column's caption and texts need.
    int LastColumnNeed() const;

    // Data rows.
    int RowCount() const { return static_cast<int>(FModel->FRows.size()); }
    // Never below one row.
    void SetRowCount(int count);
    // Appends an empty row and returns its index (in a sorted grid, where the view put it).
    int AddRow();
    void InsertRow(int row);
    // The last row is emptied instead of removed.
    void RemoveRow(int row);
    // One empty row is left.
    void ClearRows();
    void SetDefaultRowHeight(int height);
    void SetRowHeight(int row, int height);
    // Every row as high as its tallest cell at every fill and change: a row of one line keeps
    // the default height; a row of n lines takes n × lineHeight pixels, or with lineHeight 0
    // n lines of the grid's font and a margin (never less than the default).
    void SetRowHeightsFollowContent(bool follow, int lineHeight = 0);
    bool RowHeightsFollowContent() const { return FFitRows; }
    // The height a row's cells ask for under that rule.
    int ContentRowHeight(int row) const;

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // A Windows-1252 text of the model.
    void SetCellText(int column, int row, std::string_view win1252);

    // Rows painted on demand: a pending row's cells are made by the painter when they are
    // first read (drawn, sorted by text, asked for), so a list of many rows fills without
    // making the texts of rows nobody looks at. The painter is given the stored row and its
    // object, and sets the cells with SetCell / SetCellText on that row number.
    using TRowPainter = std::function<void(int row, void* object)>;
    void SetRowPainter(TRowPainter painter);
    // The row's cells are made again when next read; the view hears of the change (one
    // change for the rows marked inside a cell update).
    void SetRowPending(int row);
    // The object a row carries: the binders' handle on the row's record.
    void* Object(int row) const;
    void SetObject(int row, void* object);
    // The row carrying the object, or -1 (a scan).
    int FindRow(const void* object) const;

    // Cells set between BeginCellUpdate and EndCellUpdate reach the view as one change at the
    // end, so rows keep their places while a row is being filled; nests.
    void BeginCellUpdate() { ++FCellUpdateCount; }
    void EndCellUpdate();

    // The current row (-1 when none); SelectRow makes a row current and selected.
    int Row() const;
    int Col() const;
    void SelectRow(int row);
    void SelectCell(int column, int row);
    // The first row as the view shows it (inside an update: once the update has sorted).
    void SelectFirstRow();
    // Selected rows in ascending order (the current row when nothing is selected).
    std::vector<int> SelectedRows() const;
    int SelectedRowCount() const;
    void SetMultiSelect(bool multi);

    // A grid update: changes made between BeginUpdate and EndUpdate reach the view at once
    // at the end (one reset), and the selection is restored by row.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Sorting: by the sort column, ascending or not; the current row keeps its object. Setting
    // the column sorts the rows (at the end of an update, inside one).
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    void SetSortColumn(int column, bool ascending = true);
    // The comparison for one column; the default compares the texts without their mark-up,
    // ignoring letter case.
    void SetSortCompare(int column, TRowCompare compare);
    // The comparison of a column by the rows' objects; rows without one sort first.
    void SetObjectCompare(int column, TObjectCompare compare);
    // A column ordered by a number read from each row's object: read once per row and kept
    // while the row is unchanged, as a sort compares each row many times. Rows without an
    // object sort first.
    void SetObjectValue(int column, std::function<std::int64_t(const void* object)> value);
    bool HasObjectValue(int column) const;
    // Whether the column is ordered by a compare of rows or of objects (not by its text).
    bool HasCompare(int column) const;
    std::int64_t ObjectValueAt(int column, int stored) const;
    // Negative, zero or positive as the column's compare orders two stored rows; false when
    // the column has none (the text decides).
    bool CompareStored(int column, int a, int b, int& result) const;
    // Sorts all rows again (after cells changed while rows were not kept in order).
    void Sort();
    // Whether a row whose cells change moves to its sorted place at once (the default), or
    // stays until the next Sort.
    void SetKeepSorted(bool keep);
    bool KeepSorted() const;

    // The cell's rectangle in viewport coordinates.
    QRect CellRect(int column, int row) const;
    void ScrollToCell(int column, int row);

    // Tells the listeners that the selection changed (also sent by the view's selection).
    void NotifySelectionChanged();

    void ApplyProgramLook() override;

signals:
    void SelectionChanged();
    void MouseDown();
    void MouseUp();
    // Qt key code of a key pressed in the grid.
    void KeyDown(int key);
    void CellDoubleClicked(int column, int row);
    void SortChanged(int column, bool ascending);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The texts of the last column were all replaced (-1), or rows first..last changed.
    void MeasureLastColumn(int first, int last);
    void FitLastColumn();
    // Sizes the view rows first..last (all rows for -1) by their content.
    void FitRowHeights(int first = -1, int last = -1);
    void BeginReset();
    void EndReset();
    void CheckRow(int row) const;
    // View row to stored row and back (the same inside an update).
    int ToStored(int row) const;
    int ToView(int stored) const;
    bool Mapped() const {
        return !Updating() && FPaintingRow == 0 && FSortModel->sortColumn() >= 0;
    }
    void PaintPending(int stored);
    void CellChanged(int stored);
    // The stored row of each view row (empty when they are the same).
    std::vector<int> ViewOrder() const;
    void ApplySort();
    void ApplyPendingSelection();
    void OnHeaderClicked(int section);

    TGridModel* FModel;
    TGridSortModel* FSortModel;
    int FUpdateCount = 0;
    int FCellUpdateCount = 0;
    // Stored rows whose cells changed inside a cell update (-1: none).
    int FDirtyFirst = -1;
    int FDirtyLast = -1;
    // Current row and column to apply at the end of an update (-2: leave as they are; -3:
    // the first row shown).
    int FPendingRow = -2;
    int FPendingCol = 0;
    int FSortColumn = -1;
    bool FSortAscending = true;
    struct TColumnCompare {
        TRowCompare Rows;
        TObjectCompare Objects;
        std::function<std::int64_t(const void*)> Values;
    };
    std::vector<TColumnCompare> FCompares;
    bool FSuppressSelectionSignal = false;
    TRowPainter FRowPainter;
    // Inside the row painter: rows are stored rows and nothing is signalled.
    int FPaintingRow = 0;
    bool FFitRows = false;
    int FFitLineHeight = 0;
    TGridHeader* FHeader;
    bool FLastColumnFills = true;
    bool FFittingLastColumn = false;
    // The widest text of the last column among the rows measured so far.
    int FLastColumnTexts = 0;
};
