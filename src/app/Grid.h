#pragma once

#include "app/AppLook.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string_view>
#include <vector>

// The string grid of the screens: a QTableView over a model of our own that keeps, per data
// row, the texts of its cells and the object it carries (the record in "column 0"). Cell
// texts may hold the grid mark-up (<B>, <I>, <U>, <FONT color="clred">, <P align="right">,
// <IND x="n">, line breaks as "\r"), drawn by TMarkupDelegate. Rows are numbered from 0
// (data rows only; the header is not a row). Like the platform's grid, it always keeps at
// least one data row: clearing leaves one empty row that carries no object.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TRow {
        void* Object = nullptr;
        std::vector<QString> Cells;
    };

    explicit TGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    friend class TGrid;
    std::vector<TRow> FRows;
    std::vector<QString> FTitles;
    std::vector<Qt::Alignment> FAlignments;
    int FColCount = 1;
    int FResetDepth = 0;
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

class TGrid : public QTableView, public ILookable {
    Q_OBJECT
public:
    // Compares two rows for sorting: negative, zero or positive.
    using TRowCompare = std::function<int(const TGridModel::TRow& a, const TGridModel::TRow& b)>;

    explicit TGrid(QWidget* parent = nullptr);

    TGridModel* GridModel() const { return FModel; }

    // Columns.
    int ColCount() const { return FModel->FColCount; }
    void SetColCount(int count);
    void SetColumnTitle(int column, const QString& title);
    QString ColumnTitle(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    void SetColWidth(int column, int width);
    int ColWidth(int column) const { return columnWidth(column); }

    // Data rows.
    int RowCount() const { return static_cast<int>(FModel->FRows.size()); }
    // Never below one row.
    void SetRowCount(int count);
    // Appends an empty row and returns its index.
    int AddRow();
    void InsertRow(int row);
    // The last row is emptied instead of removed.
    void RemoveRow(int row);
    // One empty row is left.
    void ClearRows();
    void SetDefaultRowHeight(int height);
    void SetRowHeight(int row, int height);

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // A Windows-1252 text of the model.
    void SetCellText(int column, int row, std::string_view win1252);
    void* Object(int row) const;
    void SetObject(int row, void* object);
    // The row carrying the object, or -1 (a scan).
    int FindRow(const void* object) const;

    // The current row (-1 when none); SelectRow makes a row current and selected.
    int Row() const;
    int Col() const;
    void SelectRow(int row);
    void SelectCell(int column, int row);
    // Selected rows in ascending order (the current row when nothing is selected).
    std::vector<int> SelectedRows() const;
    int SelectedRowCount() const;
    void SetMultiSelect(bool multi);

    // A grid update: changes made between BeginUpdate and EndUpdate reach the view at once
    // at the end (one reset), and the selection is restored by row.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Sorting: by the sort column, ascending or not; the current row keeps its object.
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    void SetSortColumn(int column, bool ascending = true);
    // The comparison for one column; the default compares the texts without their mark-up,
    // ignoring letter case.
    void SetSortCompare(int column, TRowCompare compare);
    void Sort();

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

private:
    void BeginReset();
    void EndReset();
    void CheckRow(int row) const;
    TGridModel::TRow& RowAt(int row);
    void ApplyPendingSelection();
    void OnHeaderClicked(int section);

    TGridModel* FModel;
    int FUpdateCount = 0;
    // Current row and column to apply at the end of an update (-2: leave as they are).
    int FPendingRow = -2;
    int FPendingCol = 0;
    int FSortColumn = -1;
    bool FSortAscending = true;
    std::vector<TRowCompare> FCompares;
    bool FSuppressSelectionSignal = false;
};
