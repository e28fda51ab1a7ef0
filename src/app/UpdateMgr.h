#pragma once

#include "common/database/Collections.h"
#include "model/DBItem.h"
#include "model/DBSystem.h"

#include <QComboBox>
#include <QPointer>
#include <concepts>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemDelegate;
class QTimer;
class TGrid;

// Binders that keep a grid or a combo box in step with a keyed collection of records of one
// type. A filter chooses the records shown; the change notifications of the company system are
// passed to HandleBroadcast, so that one added, changed or deleted record updates one row.
//
// Each binder is a typed template (TGridManager<T>, TSimpleComboBoxManager<T>) over an untyped
// base that does the work once for every record type; only the template converts the base's
// record handles back to T, and it alone puts them in.
//
// A screen binds its grid once and hands the broadcasts of its record kind on:
//
//   FGridManager = std::make_unique<TGridManager<tSupplier>>(
//       grdSuppliers, &company.Suppliers,
//       [this](int row, tSupplier& s) { grdSuppliers->SetCellText(0, row, s.Rec.Code.View()); },
//       [](const tSupplier& s) { return s.IsActive(); });
//   FGridManager->SetSortCompare(2, [](const tSupplier& a, const tSupplier& b) { ... });
//
//   void ReceiveBroadcast(const TChange& change) override {
//       if (change.What == TChanged::Supplier) FGridManager->HandleBroadcast(change);
//   }

// A collection whose items are T: TExtCollectionOf<T>, TExtdSortedCollectionOf<T> and the
// company's lists built on them.
template <class C, class T>
concept CollectionOf = std::derived_from<C, TExtCollection> && requires(const C& list, int index) {
    { list.At(index) } -> std::same_as<T*>;
};

// The record of type T that a broadcast names (none for a general one); false when it names a
// record of another kind.
template <class T> bool BroadcastRecord(const TChange& change, T*& record) {
    record = dynamic_cast<T*>(change.Record);
    return !change.Record || record || change.How == TChangeKind::General;
}

// Update counting and the handling of change notifications, for any record type.
class TUpdateManager {
public:
    virtual ~TUpdateManager() = default;
    TUpdateManager(const TUpdateManager&) = delete;
    TUpdateManager& operator=(const TUpdateManager&) = delete;

    void SetOnAfterRefresh(std::function<void()> onAfterRefresh);
    bool SortAfterChange() const { return FSortAfterChange; }
    virtual void SetSortAfterChange(bool sort) { FSortAfterChange = sort; }

    // Refresh now, or only remember it inside BeginUpdate ... EndUpdate.
    void Changed();
    void BeginUpdate() { ++FUpdateCount; }
    // Not below 0; at 0 a remembered refresh runs.
    void EndUpdate();
    bool RefreshPending() const { return FRefreshPending; }

    virtual void Refresh();
    virtual void Clear() = 0;
    virtual void Sort() = 0;

protected:
    TUpdateManager() = default;

    // The typed layer's side: records are its T pointers converted to void*, and the
    // collection is one whose items are T.
    void SetRecords(const TExtCollection* collection);
    virtual bool HasFilter() const = 0;
    virtual bool AcceptsRecord(void* record) const = 0;
    // The accepted records in collection order.
    std::vector<void*> AcceptedRecords() const;
    virtual void RecordAdded(void* record) = 0;
    virtual void RecordChanged(void* record) = 0;
    virtual void RecordDeleted(void* record) = 0;
    // After a record was added or changed with sort-after-change set.
    virtual void SortAfterItemChange() { Sort(); }

    // General rebuilds; added, changed and deleted update one record as the filter decides.
    // Nothing happens without a filter.
    void HandleChange(TChangeKind kind, void* record);

    void FireAfterRefresh() {
        if (FOnAfterRefresh) FOnAfterRefresh();
    }

private:
    const TExtCollection* FCollection = nullptr;
    std::function<void()> FOnAfterRefresh;
    int FUpdateCount = 0;
    bool FRefreshPending = false;
    bool FSortAfterChange = false;
};

// ---------------------------------------------------------------------------------------
// Grid

// When a grid binder paints its rows (see TGridManagerBase::SetPaintOnDemand).
enum class TRowPainting { Eager, OnDemand };

// The grid half of TGridManager<T>: a grid whose rows carry the records (TGrid::Object), one
// row per accepted record, each filled by the row painter.
class TGridManagerBase : public TUpdateManager {
public:
    TGrid* Grid() const { return FGrid; }

    void Refresh() override;
    void Clear() override;
    void Sort() override;
    // With sort-after-change the grid moves a changed row to its sorted place by itself.
    void SetSortAfterChange(bool sort) override;

    // The row painter, then the selection-change notification.
    void UpdateRow(int row);

    // Rows painted when the grid first shows or reads them instead of at every refresh: for
    // long lists whose painter needs nothing but its record (not for rows sized from their
    // texts at the end of a refresh).
    void SetPaintOnDemand(bool onDemand);
    bool PaintOnDemand() const { return FPaintOnDemand; }

protected:
    explicit TGridManagerBase(TGrid* grid);
    ~TGridManagerBase() override;

    virtual void PaintRow(int row, void* record) = 0;

    void RecordAdded(void* record) override;
    void RecordChanged(void* record) override;
    void RecordDeleted(void* record) override;
    void SortAfterItemChange() override {}

    int RowOf(const void* record) const;
    void* RecordAt(int row) const;
    int SelectedRow() const;
    // The grid's compare for the column over the rows' records (null: by text again).
    void SetRecordCompare(int column, std::function<int(const void* a, const void* b)> compare);
    void SetRecordValue(int column, std::function<std::int64_t(const void* record)> value);
    // UpdateRow for every row whose record the predicate accepts (all rows without one); the
    // rows reach the view as one change.
    void UpdateRowsWhere(const std::function<bool(void* record)>& predicate);

private:
    QPointer<TGrid> FGrid;
    bool FPaintOnDemand = false;
};

// Binds a grid to a collection of T: TGridManager<tSupplier> over a TSupplier_List.
template <class T> class TGridManager final : public TGridManagerBase {
public:
    // Whether a record is shown. May take const T& or, for records whose totals are computed
    // when first read, T&.
    using TFilter = std::function<bool(T& record)>;
    // Fills the cells of the row from its record.
    using TPainter = std::function<void(int row, T& record)>;
    // Orders two records for a column: negative, zero or positive.
    using TCompare = std::function<int(const T& a, const T& b)>;

    // Set up inside one update: it ends with one Refresh. Sort-after-change is on.
    template <CollectionOf<T> C>
    TGridManager(TGrid* grid, C* collection, TPainter painter, TFilter filter,
                 TRowPainting painting = TRowPainting::Eager)
        : TGridManagerBase(grid) {
        SetSortAfterChange(true);
        BeginUpdate();
        SetPaintOnDemand(painting == TRowPainting::OnDemand);
        SetCollection(collection);
        SetOnUpdateRow(std::move(painter));
        SetFilter(std::move(filter));
        EndUpdate();
    }
    ~TGridManager() override = default;

    // Each of these calls Changed.
    template <CollectionOf<T> C> void SetCollection(C* collection) { SetRecords(collection); }
    void SetFilter(TFilter filter) {
        FFilter = std::move(filter);
        Changed();
    }
    void SetOnUpdateRow(TPainter painter) {
        FPainter = std::move(painter);
        Changed();
    }

    // Shown: accepted by the filter (every record without one).
    bool Accepts(T& record) const { return !FFilter || FFilter(record); }
    // The accepted records in collection order.
    std::vector<T*> FilteredItems() const {
        std::vector<T*> items;
        for (void* record : AcceptedRecords())
            items.push_back(static_cast<T*>(record));
        return items;
    }

    void HandleChangeMessage(TChangeKind kind, T* record) { HandleChange(kind, record); }
    // A broadcast: one naming a record of another type is passed over.
    void HandleBroadcast(const TChange& change) requires std::derived_from<T, TDBItem> {
        T* record = nullptr;
        if (BroadcastRecord(change, record)) HandleChange(change.How, record);
    }

    void ItemAdded(T& record) { RecordAdded(&record); }
    void ItemChanged(T& record) { RecordChanged(&record); }
    void ItemDeleted(T& record) { RecordDeleted(&record); }

    // The record's row, or -1.
    int FindRow(const T& record) const { return RowOf(&record); }
    // The record of a row; none for the empty row.
    T* Record(int row) const { return static_cast<T*>(RecordAt(row)); }
    T* SelectedRecord() const { return Record(SelectedRow()); }
    // UpdateRow for every row whose record the predicate accepts (all rows without one).
    void UpdateRows(const std::function<bool(T& record)>& predicate = {}) {
        if (!predicate) return UpdateRowsWhere({});
        UpdateRowsWhere([&](void* record) { return predicate(*static_cast<T*>(record)); });
    }
    // Sorts a column by value instead of by its text; the empty row sorts first.
    void SetSortCompare(int column, TCompare compare) {
        if (!compare) return SetRecordCompare(column, {});
        SetRecordCompare(column, [compare = std::move(compare)](const void* a, const void* b) {
            return compare(*static_cast<const T*>(a), *static_cast<const T*>(b));
        });
    }

    // Sorts a column by a number read from each record, once per row while it is unchanged;
    // the empty row sorts first.
    void SetSortValue(int column, std::function<std::int64_t(const T& record)> value) {
        if (!value) return SetRecordValue(column, {});
        SetRecordValue(column, [value = std::move(value)](const void* record) {
            return value(*static_cast<const T*>(record));
        });
    }

protected:
    bool HasFilter() const override { return static_cast<bool>(FFilter); }
    bool AcceptsRecord(void* record) const override {
        return record && Accepts(*static_cast<T*>(record));
    }
    void PaintRow(int row, void* record) override {
        if (FPainter) FPainter(row, *static_cast<T*>(record));
    }

private:
    TFilter FFilter;
    TPainter FPainter;
};

// ---------------------------------------------------------------------------------------
// Combo box

// A combo box that lets a combo box manager draw its edit part.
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

// The combo half of TSimpleComboBoxManager<T>: items that carry records, drawn in up to five
// columns (the record's column texts, Windows-1252), with an incremental search as the user
// types.
class TComboBoxManagerBase : public QObject, public TUpdateManager {
    Q_OBJECT
public:
    static constexpr int MaxColumns = 5;

    ~TComboBoxManagerBase() override;

    QComboBox* Combo() const { return FCombo; }

    void Refresh() override;
    void Clear() override;
    void Sort() override;

    int ColumnWidth(int column) const;
    // 8 + the sum of (width + 10) over the measured columns, less 10.
    int DropDownWidth() const;
    QString SearchText() const { return FSearch; }
    // The typed search starts afresh after this pause between keys (and whenever the combo
    // gets the focus), so that one entry's typing never carries over into the next.
    static constexpr int DefaultSearchPause = 1000;
    void SetSearchPause(int milliseconds);

    // Draws one item (also the edit part) in columns.
    void DrawItem(QPainter* painter, const QRect& rect, int index, bool selected,
                  bool editPart) const;

signals:
    void Change();

protected:
    explicit TComboBoxManagerBase(QComboBox* combo);

    // Column texts of a record: column 0, 1, ... ; an empty text ends the columns.
    virtual std::string ColumnText(void* record, int column) const = 0;

    void RecordAdded(void* record) override;
    void RecordChanged(void* record) override;
    void RecordDeleted(void* record) override;

    void* SelectedRecord() const;
    // Selects the record's item (none for null) and fires Change when the selection changed.
    void SelectRecord(void* record);
    int IndexOf(const void* record) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ColumnTextOf(void* record, int column) const;
    void MeasureItem(void* record);
    void ResetWidths();
    void Remeasure();
    void SetItemTexts(int index, void* record);
    void Search();
    void EndSearch();
    void ApplyDropDownWidth();

    QPointer<QComboBox> FCombo;
    QAbstractItemDelegate* FPreviousDelegate = nullptr;
    int FWidths[MaxColumns] = {};
    QString FSearch;
    QTimer* FSearchPause = nullptr;
};

// Binds a combo box to a collection of T: TSimpleComboBoxManager<tSupplier> over a
// TSupplier_List.
template <class T> class TSimpleComboBoxManager final : public TComboBoxManagerBase {
public:
    using TFilter = std::function<bool(T& record)>;
    using TColumnText = std::function<std::string(const T& record, int column)>;

    // Without a filter every record is accepted. Without a column-text function the records'
    // own column texts are shown (TDBItem::GetColumnText).
    template <CollectionOf<T> C>
    TSimpleComboBoxManager(QComboBox* combo, C* collection, TFilter filter = {},
                           TColumnText columnText = {})
        : TComboBoxManagerBase(combo), FColumnText(std::move(columnText)) {
        if (!FColumnText) {
            if constexpr (std::derived_from<T, TDBItem>)
                FColumnText = [](const T& record, int column) {
                    return record.GetColumnText(column);
                };
        }
        if (!filter) filter = [](T&) { return true; };
        BeginUpdate();
        SetCollection(collection);
        SetFilter(std::move(filter));
        EndUpdate();
    }
    ~TSimpleComboBoxManager() override = default;

    template <CollectionOf<T> C> void SetCollection(C* collection) { SetRecords(collection); }
    void SetFilter(TFilter filter) {
        FFilter = std::move(filter);
        Changed();
    }

    bool Accepts(T& record) const { return !FFilter || FFilter(record); }

    void HandleChangeMessage(TChangeKind kind, T* record) { HandleChange(kind, record); }
    void HandleBroadcast(const TChange& change) requires std::derived_from<T, TDBItem> {
        T* record = nullptr;
        if (BroadcastRecord(change, record)) HandleChange(change.How, record);
    }

    void ItemAdded(T& record) { RecordAdded(&record); }
    void ItemChanged(T& record) { RecordChanged(&record); }
    void ItemDeleted(T& record) { RecordDeleted(&record); }

    // The selected record or none.
    T* SelectedItem() const { return static_cast<T*>(SelectedRecord()); }
    // Selects the record's item (none for null) and fires Change when the selection changed.
    void SelectItem(T* record) { SelectRecord(record); }
    int FindItem(const T* record) const { return IndexOf(record); }

protected:
    std::string ColumnText(void* record, int column) const override {
        return FColumnText ? FColumnText(*static_cast<T*>(record), column) : std::string();
    }
    bool HasFilter() const override { return static_cast<bool>(FFilter); }
    bool AcceptsRecord(void* record) const override {
        return record && Accepts(*static_cast<T*>(record));
    }

private:
    TFilter FFilter;
    TColumnText FColumnText;
};
