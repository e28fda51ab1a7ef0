#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

class TExtCollection;
class TGrid;

// Binders that keep a grid or a combo box in step with a keyed collection. Records are the
// collection's item pointers; a filter chooses the records shown. The change notifications
// of the company system are passed to HandleChangeMessage, so that one added, changed or
// deleted record updates one row.

using TRecordFilter = std::function<bool(void* record)>;
using TRowUpdateEvent = std::function<void(int row)>;

class TUpdateManager {
public:
    virtual ~TUpdateManager() = default;
    TUpdateManager(const TUpdateManager&) = delete;
    TUpdateManager& operator=(const TUpdateManager&) = delete;

    // Each of these calls Changed.
    void SetCollection(TExtCollection* collection);
    void SetFilter(TRecordFilter filter);
    void SetOnUpdateRow(TRowUpdateEvent onUpdateRow);
    void SetOnAfterRefresh(std::function<void()> onAfterRefresh);

    TExtCollection* Collection() const { return FCollection; }
    bool HasFilter() const { return static_cast<bool>(FFilter); }
    // Whether the record is shown: accepted by the filter (every record without one).
    bool Accepts(void* record) const;
    bool SortAfterChange() const { return FSortAfterChange; }
    void SetSortAfterChange(bool sort) { FSortAfterChange = sort; }

    // Refresh now, or only remember it inside BeginUpdate ... EndUpdate.
    void Changed();
    void BeginUpdate() { ++FUpdateCount; }
    // Not below 0; at 0 a remembered refresh runs.
    void EndUpdate();
    bool RefreshPending() const { return FRefreshPending; }

    // The accepted records in collection order.
    std::vector<void*> FilteredItems() const;

    // kind 0 rebuilds; 1 added, 2 changed, 3 deleted update one record. Nothing happens
    // without a filter.
    void HandleChangeMessage(int kind, void* record);

    virtual void Refresh();
    virtual void ItemChanged(void* record) = 0;
    virtual void ItemAdded(void* record) = 0;
    virtual void ItemDeleted(void* record) = 0;
    virtual void Clear() = 0;
    virtual void Sort() = 0;

protected:
    TUpdateManager() = default;
    void FireAfterRefresh() {
        if (FOnAfterRefresh) FOnAfterRefresh();
    }
    void FireUpdateRow(int row) {
        if (FOnUpdateRow) FOnUpdateRow(row);
    }
    void ClearRefreshPending() { FRefreshPending = false; }

private:
    TExtCollection* FCollection = nullptr;
    TRecordFilter FFilter;
    TRowUpdateEvent FOnUpdateRow;
    std::function<void()> FOnAfterRefresh;
    int FUpdateCount = 0;
    bool FRefreshPending = false;
    bool FSortAfterChange = false;
};

// A grid whose rows carry the records: one row per accepted record, the row-update event
// fills a row's cells from its record (TGrid::Object(row)).
class TGridManager : public TUpdateManager {
public:
    TGridManager(TGrid* grid, TExtCollection* collection, TRowUpdateEvent onUpdateRow,
                 TRecordFilter filter);

    TGrid* Grid() const { return FGrid; }

    void Refresh() override;
    void ItemChanged(void* record) override;
    void ItemAdded(void* record) override;
    void ItemDeleted(void* record) override;
    void Clear() override;
    void Sort() override;

    int FindRow(const void* record) const;
    // The row-update event, then the selection-change notification.
    void UpdateRow(int row);
    // UpdateRow for every row whose record the predicate accepts (all rows without one).
    void UpdateRows(const std::function<bool(void* record)>& predicate = {});

private:
    QPointer<TGrid> FGrid;
};

// A combo box that lets a TSimpleComboBoxManager draw its edit part.
class TRecordComboBox : public QComboBox {
    Q_OBJECT
public:
    using TPaintHook = std::function<bool(QPainter* painter, const QRect& rect)>;
    explicit TRecordComboBox(QWidget* parent = nullptr);
    void SetPaintHook(TPaintHook hook) { FPaintHook = std::move(hook); }
    void showPopup() override;

signals:
    void DroppingDown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPaintHook FPaintHook;
};

// A combo box whose items carry records, drawn in up to five columns (the record's column
// texts, Windows-1252), with an incremental search as the user types.
class TSimpleComboBoxManager : public QObject, public TUpdateManager {
    Q_OBJECT
public:
    static constexpr int MaxColumns = 5;
    // Column texts of a record: column 0, 1, ... ; an empty text ends the columns.
    using TColumnText = std::function<std::string(void* record, int column)>;

    // Without a filter every record is accepted. Without a column-text function the records
    // must be TDBItem objects (GetColumnText).
    TSimpleComboBoxManager(QComboBox* combo, TExtCollection* collection, TRecordFilter filter = {},
                           TColumnText columnText = {});
    ~TSimpleComboBoxManager() override;

    QComboBox* Combo() const { return FCombo; }

    void Refresh() override;
    void ItemChanged(void* record) override;
    void ItemAdded(void* record) override;
    void ItemDeleted(void* record) override;
    void Clear() override;
    void Sort() override;

    void* SelectedItem() const;
    // Selects the record's item (none for null) and fires Change when the selection changed.
    void SelectItem(void* record);
    int FindItem(const void* record) const;

    int ColumnWidth(int column) const;
    // 8 + the sum of (width + 10) over the measured columns, less 10.
    int DropDownWidth() const;
    QString SearchText() const { return FSearch; }

    // Draws one item (also the edit part) in columns.
    void DrawItem(QPainter* painter, const QRect& rect, int index, bool selected,
                  bool editPart) const;

signals:
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ColumnTextOf(void* record, int column) const;
    void MeasureItem(void* record);
    void ResetWidths();
    void SetItemTexts(int index, void* record);
    void HandleSearchKey(QKeyEvent* event);
    void Search();
    void ApplyDropDownWidth();

    QPointer<QComboBox> FCombo;
    TColumnText FColumnText;
    QAbstractItemDelegate* FPreviousDelegate = nullptr;
    int FWidths[MaxColumns] = {};
    QString FSearch;
};
