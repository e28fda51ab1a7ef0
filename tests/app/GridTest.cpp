/*
 * Tests the grid and its binders. TGridManager fills a TGrid from a record collection through a
 * filter and a row painter, keeps the selection over a refresh, applies Added, Changed, Deleted
 * and General messages one row at a time, and holds refreshes back between BeginUpdate and
 * EndUpdate. It can paint rows on demand and sorts through a proxy model by text, by a value or by
 * a compare function, while the stored rows keep collection order. Markup is tested as plain text
 * and as drawn pixels. TSimpleComboBoxManager is tested for its columns, drop-down width,
 * incremental search, selection and change messages. The fixtures build a TRecordList of TRecord;
 * SortedGridTest adds six records with amounts and logs each painted record.
 */
#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A small record with a code, a name and a flag the filters look at.
class TRecord : public TDBItem {
public:
    // Record type 1; column 0 is the code, column 1 the name and any other column is empty. Active
    // is read by IsActive and Amount by the sorted tests.
    TRecord(std::string code, std::string name, bool active = true)
        : Code(std::move(code)), Name(std::move(name)), Active(active) {}
    std::uint8_t GetRecordType() const override { return 1; }
    LRN GetLRN() const override { return 0; }
    std::string GetName() const override { return Name; }
    std::string GetCode() const override { return Code; }
    std::string GetColumnText(int column) const override {
        return column == 0 ? Code : column == 1 ? Name : std::string();
    }
    std::string Code, Name;
    bool Active;
    int Amount = 0;
};

// A record of another kind, as a broadcast for another list carries.
class TOtherRecord : public TDBItem {
public:
    // Record type 2, so a broadcast carrying it can be told apart from one carrying a TRecord.
    std::uint8_t GetRecordType() const override { return 2; }
    LRN GetLRN() const override { return 0; }
    std::string GetName() const override { return {}; }
    std::string GetCode() const override { return {}; }
};

class TRecordList : public TExtCollectionOf<TRecord> {
public:
    TRecordList() : TExtCollectionOf<TRecord>(true) {}
    // Returns the new record so tests can change its fields later and send change messages for it.
    TRecord* Add(const std::string& code, const std::string& name, bool active = true) {
        auto* r = new TRecord(code, name, active);
        TExtCollectionOf<TRecord>::Add(r);
        return r;
    }
};

bool IsActive(const TRecord& record) {
    return record.Active;
}

class GridManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(2);
        Grid.resize(400, 300);
    }
    // Building the manager fills the grid at once; the painter writes the code and name and counts
    // each call in RowUpdates.
    void MakeManager(TGridManager<TRecord>::TFilter filter = IsActive) {
        Manager = std::make_unique<TGridManager<TRecord>>(
            &Grid, &Records,
            [this](int row, TRecord& r) {
                Grid.SetCellText(0, row, r.Code);
                Grid.SetCellText(1, row, r.Name);
                ++RowUpdates;
            },
            std::move(filter));
    }
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (int row = 0; row < Grid.RowCount(); ++row)
            codes.push_back(Manager->Record(row) ? Manager->Record(row)->Code : "-");
        return codes;
    }

    // Members are destroyed in reverse order, so the manager goes before the grid and the
    // collection it points to.
    TRecordList Records;
    TGrid Grid;
    std::unique_ptr<TGridManager<TRecord>> Manager;
    int RowUpdates = 0;
};

TEST_F(GridManagerTest, RefreshShowsAcceptedRecordsSortedAndKeepsTheSelection) {
    Records.Add("CC", "Charlie");
    Records.Add("AA", "Alpha");
    Records.Add("XX", "Gone", false);
    TRecord* bravo = Records.Add("bb", "Bravo");
    // Sorting is set before the manager exists, so the first fill is already sorted; "bb" lands
    // between "AA" and "CC" because letter case is ignored.
    Grid.SetSortColumn(0, true);
    int refreshes = 0;
    MakeManager();
    // Set after construction, so only the explicit Refresh below is counted.
    Manager->SetOnAfterRefresh([&] { ++refreshes; });
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AA", "bb", "CC"}));
    EXPECT_EQ(Grid.Cell(1, 1), QString("Bravo"));
    EXPECT_EQ(Grid.Row(), 0);

    Grid.SelectRow(Grid.FindRow(bravo));
    Records.Add("AB", "Able");
    // After the refresh the selection follows the record Bravo, not the row number, which moved
    // from 1 to 2.
    Manager->Refresh();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AA", "AB", "bb", "CC"}));
    EXPECT_EQ(Grid.Object(Grid.Row()), bravo);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GridManagerTest, EmptyListLeavesOnePlaceholderRowThatTheFirstAddedRecordTakes) {
    MakeManager();
    // An empty list still shows one row, with no record.
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.Object(0), nullptr);
    TRecord* first = Records.Add("AA", "Alpha");
    // The first added record takes over the placeholder row instead of adding a second one.
    Manager->HandleChangeMessage(TChangeKind::Added, first);
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.Object(0), first);
    EXPECT_EQ(Grid.Cell(0, 0), QString("AA"));
    TRecord* second = Records.Add("BB", "Bravo");
    Manager->HandleChangeMessage(TChangeKind::Added, second);
    EXPECT_EQ(Grid.RowCount(), 2);
}

TEST_F(GridManagerTest, ChangeMessagesUpdateOneRow) {
    TRecord* a = Records.Add("AA", "Alpha");
    TRecord* b = Records.Add("BB", "Bravo");
    TRecord* c = Records.Add("CC", "Charlie", false);
    Grid.SetSortColumn(0, true);
    MakeManager();
    ASSERT_EQ(Codes(), (std::vector<std::string>{"AA", "BB"}));

    // The spy counts dataChanged on the stored model to show that a change repaints only cells,
    // without a reset.
    QSignalSpy changes(Grid.GridModel(), &QAbstractItemModel::dataChanged);
    b->Name = "Bravo Two";
    RowUpdates = 0;
    Manager->HandleChangeMessage(TChangeKind::Changed, b);
    EXPECT_EQ(RowUpdates, 1);
    EXPECT_EQ(Grid.Cell(1, Grid.FindRow(b)), QString("Bravo Two"));
    EXPECT_GE(changes.count(), 1);

    struct Step {
        TChangeKind Kind;
        TRecord* Record;
        std::function<void()> Before;
        std::vector<std::string> Expected;
    } steps[] = {
        {TChangeKind::Added, c, {}, {"AA", "BB"}},                                // rejected
        {TChangeKind::Changed, c, [c] { c->Active = true; }, {"AA", "BB", "CC"}}, // into view
        {TChangeKind::Changed, a, [a] { a->Active = false; }, {"BB", "CC"}},      // out of view
        {TChangeKind::Deleted, b, {}, {"CC"}},                                    // deleted
        {TChangeKind::Deleted, a, {}, {"CC"}}, // deleted, not shown
        {TChangeKind::Changed,
         a,
         [a] {
             a->Active = true;
             a->Code = "ZZ";
         },
         {"CC", "ZZ"}}, // sorted after change
    };
    for (Step& step : steps) {
        if (step.Before) step.Before();
        Manager->HandleChangeMessage(step.Kind, step.Record);
        EXPECT_EQ(Codes(), step.Expected)
            << "kind " << static_cast<int>(step.Kind) << " " << step.Record->Code;
    }
}

TEST_F(GridManagerTest, GeneralMessageRebuildsAndNoFilterIgnoresMessages) {
    Records.Add("AA", "Alpha");
    MakeManager();
    Records.Add("BB", "Bravo");
    // A General message rebuilds from the collection, which picks up BB even though it was added
    // without a message.
    Manager->HandleChangeMessage(TChangeKind::General, nullptr);
    EXPECT_EQ(Grid.RowCount(), 2);

    GridManagerTest::TearDown();
    TGrid other;
    // With no painter and no filter every record is shown, but Added messages are ignored, so C
    // stays out.
    TGridManager<TRecord> unfiltered(&other, &Records, {}, {});
    EXPECT_EQ(other.RowCount(), 2); // every record without a filter
    TRecord* c = Records.Add("CC", "Charlie");
    unfiltered.HandleChangeMessage(TChangeKind::Added, c);
    EXPECT_EQ(other.RowCount(), 2);
}

TEST_F(GridManagerTest, DeletingTheSelectedRowSelectsTheOneTakingItsPlace) {
    TRecord* a = Records.Add("AA", "Alpha");
    TRecord* b = Records.Add("BB", "Bravo");
    TRecord* c = Records.Add("CC", "Charlie");
    MakeManager();
    QSignalSpy selection(&Grid, &TGrid::SelectionChanged);
    Grid.SelectRow(1);
    // Deleting the selected row B selects C, which takes its place.
    Manager->HandleChangeMessage(TChangeKind::Deleted, b);
    EXPECT_EQ(Grid.Object(Grid.Row()), c);
    EXPECT_GE(selection.count(), 1);
    // With no row below, the new last row is selected.
    Manager->HandleChangeMessage(TChangeKind::Deleted, c); // the last row: the new last row
    EXPECT_EQ(Grid.Object(Grid.Row()), a);
    // Deleting the only row brings back the empty placeholder row.
    Manager->HandleChangeMessage(TChangeKind::Deleted, a); // the only row becomes the empty row
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.Object(0), nullptr);
}

TEST_F(GridManagerTest, ChangesInsideAnUpdateRefreshOnceAtTheEnd) {
    Records.Add("AA", "Alpha");
    Records.Add("BB", "Bravo", false);
    MakeManager();
    int refreshes = 0;
    Manager->SetOnAfterRefresh([&] { ++refreshes; });
    Manager->BeginUpdate();
    // Inside the update neither call refreshes; each only marks a refresh as pending.
    Manager->SetFilter([](const TRecord&) { return true; });
    Manager->SetCollection(&Records);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(Manager->RefreshPending());
    // The closing EndUpdate runs the one pending refresh, which with the new filter shows both
    // records.
    Manager->EndUpdate();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Grid.RowCount(), 2);
    // An extra EndUpdate keeps the count at zero, so the next SetFilter refreshes at once.
    Manager->EndUpdate(); // not below zero
    Manager->SetFilter(IsActive);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(Manager->FilteredItems().size(), 1u);
}

TEST_F(GridManagerTest, UpdateRowsVisitsTheRowsThePredicateAccepts) {
    Records.Add("AA", "Alpha");
    Records.Add("AB", "Able");
    Records.Add("BB", "Bravo");
    MakeManager();
    RowUpdates = 0;
    // Only rows whose record the predicate accepts are repainted: AA and AB, so 2; without a
    // predicate all three, giving 5.
    Manager->UpdateRows([](const TRecord& r) { return r.Code[0] == 'A'; });
    EXPECT_EQ(RowUpdates, 2);
    Manager->UpdateRows();
    EXPECT_EQ(RowUpdates, 5);
}

// Records with amounts, shown by code and amount, the amount column sorted by value.
// A long list painted on demand: a refresh paints nothing, a row is painted when it is first
// read (drawn, asked for, sorted by its text) and again only after its record changed.
TEST_F(GridManagerTest, RowsPaintedOnDemandArePaintedWhenFirstRead) {
    // Codes C1000 to C1199 with amounts 0 to 199.
    for (int i = 0; i < 200; ++i)
        Records.Add("C" + std::to_string(1000 + i), "Name " + std::to_string(i))->Amount = i;
    std::vector<TRecord*> painted;
    Manager = std::make_unique<TGridManager<TRecord>>(
        &Grid, &Records,
        [&](int row, TRecord& r) {
            Grid.SetCellText(0, row, r.Code);
            Grid.SetCellText(1, row, r.Name);
            painted.push_back(&r);
        },
        [](const TRecord& r) { return r.Active; }, TRowPainting::OnDemand);
    // The value is the negated amount, so an ascending sort puts the largest amount, C1199, first;
    // sorting by value needs no text, so nothing is painted.
    Manager->SetSortValue(1, [](const TRecord& r) { return -r.Amount; });
    Grid.SetSortColumn(1, true); // by value: no texts are needed
    EXPECT_TRUE(painted.empty());
    ASSERT_EQ(Grid.RowCount(), 200);
    EXPECT_EQ(Manager->Record(0)->Code, "C1199");

    // Read as a cell or as the view reads it: that row alone, once.
    EXPECT_EQ(Grid.Cell(0, 0), QString("C1199"));
    // The view reads the same row again; it is already painted, so the list holds that one record
    // once.
    EXPECT_EQ(Grid.SortModel()->index(0, 1).data().toString(), QString("Name 199"));
    EXPECT_EQ(painted, std::vector<TRecord*>{Manager->Record(0)});

    // Drawn: the rows in sight, not the list.
    painted.clear();
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    QApplication::processEvents();
    EXPECT_FALSE(painted.empty());
    // Showing the grid paints only the rows in view, fewer than 40 of the 200.
    EXPECT_LT(painted.size(), 40u);

    // A changed record is painted afresh when next read, in its new place.
    TRecord* first = Manager->Record(0);
    first->Name = "Renamed";
    // An amount of -1 gives the largest sort value, 1, so the record moves to the last row, 199,
    // and is painted afresh when read there.
    first->Amount = -1;
    Manager->HandleChangeMessage(TChangeKind::Changed, first);
    ASSERT_EQ(Manager->Record(199), first);
    EXPECT_EQ(Grid.Cell(1, 199), QString("Renamed"));

    // A cell set by hand on a row not yet painted keeps the row's other cells.
    TRecord* fifth = Manager->Record(150);
    // Setting one cell paints the rest of the row first, so the code cell is filled and the
    // hand-set name is kept.
    Grid.SetCell(1, 150, "By hand");
    EXPECT_EQ(Grid.Cell(0, 150).toStdString(), fifth->Code);
    EXPECT_EQ(Grid.Cell(1, 150), QString("By hand"));

    // Sorting by text reads every row's text.
    Grid.SetSortColumn(0, false);
    EXPECT_EQ(Manager->Record(0)->Code, "C1199");
    EXPECT_EQ(Manager->Record(199)->Code, "C1000");
    for (int row = 0; row < Grid.RowCount(); ++row)
        ASSERT_EQ(Grid.Cell(0, row).toStdString(), Manager->Record(row)->Code) << row;

    // A refresh paints again on demand; a binder that is gone is never called.
    Grid.hide();
    Grid.SetSortColumn(1, true);
    // A refresh clears the painted rows; once the manager is gone, reading a cell gives empty text
    // and calls no painter.
    Manager->Refresh();
    painted.clear();
    Manager.reset();
    EXPECT_EQ(Grid.Cell(0, 3), QString());
    EXPECT_TRUE(painted.empty());
}

class SortedGridTest : public GridManagerTest {
protected:
    // Six records sorted by amount, largest first, through a compare function; Painted is cleared
    // after the first refresh so each test sees only its own paints.
    void SetUp() override {
        GridManagerTest::SetUp();
        for (const auto& [code, amount] : Initial)
            Records.Add(code, "Name " + code)->Amount = amount;
        Grid.SetSortColumn(1, false);
        Manager = std::make_unique<TGridManager<TRecord>>(
            &Grid, &Records,
            [this](int row, TRecord& r) {
                Grid.SetCellText(0, row, r.Code);
                Grid.SetCellText(1, row, std::to_string(r.Amount));
                Painted.push_back(&r);
            },
            [](const TRecord& r) { return r.Active; });
        Manager->SetSortCompare(1, [](const TRecord& a, const TRecord& b) {
            return a.Amount < b.Amount ? -1 : a.Amount > b.Amount ? 1 : 0;
        });
        Manager->Refresh();
        Painted.clear();
    }
    TRecord* Find(const std::string& code) const {
        for (TRecord* r : Records)
            if (r->Code == code) return r;
        return nullptr;
    }
    // Every row shows the record it carries (the painter wrote to the right row).
    void ExpectRowsShowTheirRecords() const {
        for (int row = 0; row < Grid.RowCount(); ++row) {
            TRecord* r = Manager->Record(row);
            ASSERT_NE(r, nullptr) << "row " << row;
            EXPECT_EQ(Grid.Cell(0, row).toStdString(), r->Code) << "row " << row;
            EXPECT_EQ(Grid.Cell(1, row).toStdString(), std::to_string(r->Amount)) << "row " << row;
        }
    }
    // Reads the stored model, not the sorted view, so it gives collection order.
    std::vector<std::string> StoredCodes() const {
        std::vector<std::string> codes;
        TGridModel* model = Grid.GridModel();
        for (int row = 0; row < model->rowCount(); ++row)
            codes.push_back(model->index(row, 0).data().toString().toStdString());
        return codes;
    }

    // Uses each record's code to look up its amount in Initial, so each case starts from the same
    // order.
    void ResetAmounts() {
        for (TRecord* r : Records)
            r->Amount = Initial.at(r->Code);
    }

    // Descending by amount this gives BB 100, EE 55, CC 10, DD 10, AA 9, FF 3, with CC before DD
    // because ties keep collection order.
    const std::map<std::string, int> Initial{{"AA", 9},  {"BB", 100}, {"CC", 10},
                                             {"DD", 10}, {"EE", 55},  {"FF", 3}};
    std::vector<TRecord*> Painted;
};

TEST_F(SortedGridTest, ProxySortsByValueWhileTheStoredRowsKeepCollectionOrder) {
    // By value, largest first; equal amounts keep their collection order. As text "9" would
    // come before "55" and "100".
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "EE", "CC", "DD", "AA", "FF"}));
    EXPECT_EQ(StoredCodes(), (std::vector<std::string>{"AA", "BB", "CC", "DD", "EE", "FF"}));
    ExpectRowsShowTheirRecords();

    // The header toggles the direction; the selected record stays selected.
    Grid.SelectRow(Manager->FindRow(*Find("EE")));
    // A click on the sorted column flips it to ascending: FF 3, AA 9, CC 10, DD 10, EE 55, BB 100,
    // and EE stays selected.
    emit Grid.horizontalHeader()->sectionClicked(1);
    EXPECT_TRUE(Grid.SortAscending());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"FF", "AA", "CC", "DD", "EE", "BB"}));
    EXPECT_EQ(Manager->SelectedRecord(), Find("EE"));

    // Text columns sort without regard to case; no sort shows the collection order.
    Find("CC")->Code = "cc";
    // The painter must run again for the changed code to show as "cc" before the text sort reads
    // it.
    Manager->UpdateRows();
    Grid.SetSortColumn(0, true);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AA", "BB", "cc", "DD", "EE", "FF"}));
    // Column -1 means no sort, so the shown order is the stored order.
    Grid.SetSortColumn(-1);
    EXPECT_EQ(Codes(), StoredCodes());
}

// A column sorted by a value read once per row: the kept value is read again when its row is
// repainted, so a changed record moves, and equal values keep the collection order.
TEST_F(SortedGridTest, ValuesReadOncePerRowFollowAChangedRecord) {
    int reads = 0;
    // Replacing the compare with a value counts each read, to show the value is read once per row
    // and kept.
    Manager->SetSortValue(1, [&](const TRecord& r) {
        ++reads;
        return static_cast<std::int64_t>(r.Amount);
    });
    // Two sorts by the header read each row's value once.
    emit Grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"FF", "AA", "CC", "DD", "EE", "BB"}));
    emit Grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "EE", "CC", "DD", "AA", "FF"}));
    // Both header sorts together read only six values, one per row.
    EXPECT_EQ(reads, 6);

    Find("FF")->Amount = 500;
    Manager->HandleChangeMessage(TChangeKind::Changed, Find("FF"));
    // The change message reads FF's value again, and 500 moves it to the top.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"FF", "BB", "EE", "CC", "DD", "AA"}));
    ExpectRowsShowTheirRecords();

    Find("BB")->Amount = 1;
    // A refresh reads BB's new value of 1, which moves BB to the end; the next click sorts
    // ascending with BB first.
    Manager->Refresh();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"FF", "EE", "CC", "DD", "AA", "BB"}));
    emit Grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "AA", "CC", "DD", "EE", "FF"}));
}

TEST_F(SortedGridTest, FilterAndPainterAreTyped) {
    // The filter reads the record's own fields; the painter is given the row's record.
    Manager->SetFilter([](const TRecord& r) { return r.Amount >= 10; });
    // Amount 10 or more leaves BB, EE, CC and DD, and only these four are painted.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "EE", "CC", "DD"}));
    ASSERT_EQ(Painted.size(), 4u);
    for (TRecord* r : Painted)
        EXPECT_GE(r->Amount, 10) << r->Code;
    ExpectRowsShowTheirRecords();

    // A filter that needs the non-const record (totals read on demand) is accepted too.
    Manager->SetFilter([](TRecord& r) { return r.Code != "BB"; });
    EXPECT_EQ(Codes(), (std::vector<std::string>{"EE", "CC", "DD", "AA", "FF"}));
    std::vector<TRecord*> filtered = Manager->FilteredItems();
    ASSERT_EQ(filtered.size(), 5u);
    // FilteredItems is in collection order, AA first, while the rows are in sorted order.
    EXPECT_EQ(filtered[0], Find("AA"));
}

TEST_F(SortedGridTest, OneChangedRecordRepaintsOneRow) {
    struct Case {
        const char* Name;
        bool SortAfterChange;
        const char* Code;
        int NewAmount;
        std::vector<std::string> Expected;
    } cases[] = {
        {"stays in place", true, "CC", 11, {"BB", "EE", "CC", "DD", "AA", "FF"}},
        {"moves to its sorted place", true, "FF", 60, {"BB", "FF", "EE", "CC", "DD", "AA"}},
        {"waits for the next sort", false, "FF", 60, {"BB", "EE", "CC", "DD", "AA", "FF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetAmounts();
        Manager->SetSortAfterChange(c.SortAfterChange);
        Manager->Refresh();
        Painted.clear();

        QSignalSpy changed(Grid.GridModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy storedReset(Grid.GridModel(), &QAbstractItemModel::modelReset);
        QSignalSpy shownReset(Grid.SortModel(), &QAbstractItemModel::modelReset);
        TRecord* record = Find(c.Code);
        record->Amount = c.NewAmount;
        Manager->HandleChangeMessage(TChangeKind::Changed, record);

        EXPECT_EQ(Painted, std::vector<TRecord*>{record});
        ASSERT_EQ(changed.count(), 1);
        auto topLeft = changed[0][0].value<QModelIndex>();
        auto bottomRight = changed[0][1].value<QModelIndex>();
        // One dataChanged covering a single row, and no reset of either model, shows that only the
        // changed row was repainted.
        EXPECT_EQ(topLeft.row(), bottomRight.row());
        EXPECT_EQ(storedReset.count(), 0);
        EXPECT_EQ(shownReset.count(), 0);
        EXPECT_EQ(Codes(), c.Expected);
        ExpectRowsShowTheirRecords();
    }
    // The last case left FF at 60, which Sort now moves into second place.
    Manager->Sort();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "FF", "EE", "CC", "DD", "AA"}));
}

TEST_F(SortedGridTest, RowsInsideAnUpdateAreTheRowsAsShown) {
    // Selecting a shown row inside an update (as an alert on a cell does) selects that row.
    const int shown = Manager->FindRow(*Find("AA"));
    // AA is stored first but shown fifth, so a wrong kind of index would pick another record.
    ASSERT_NE(shown, 0); // stored first, shown further down
    Grid.BeginUpdate();
    // Inside BeginUpdate, Cell and SelectCell still take the shown row index.
    EXPECT_EQ(Grid.Cell(0, shown), QString("AA"));
    Grid.SelectCell(1, shown);
    Grid.EndUpdate();
    EXPECT_EQ(Manager->SelectedRecord(), Find("AA"));
    EXPECT_EQ(Grid.Col(), 1);
    ExpectRowsShowTheirRecords();
}

TEST_F(SortedGridTest, AddedAndDeletedRecordsFindTheirPlaces) {
    TRecord* added = Records.Add("GG", "Name GG");
    added->Amount = 56;
    Painted.clear();
    // The added record is painted once, and with 56 it goes between BB 100 and EE 55.
    Manager->HandleChangeMessage(TChangeKind::Added, added);
    EXPECT_EQ(Painted, std::vector<TRecord*>{added});
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "GG", "EE", "CC", "DD", "AA", "FF"}));
    ExpectRowsShowTheirRecords();

    Grid.SelectRow(Manager->FindRow(*Find("EE")));
    Manager->HandleChangeMessage(TChangeKind::Deleted, Find("EE"));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"BB", "GG", "CC", "DD", "AA", "FF"}));
    // Deleting the selected EE selects CC, which takes EE's row.
    EXPECT_EQ(Manager->SelectedRecord(), Find("CC")); // the row taking its place
}

TEST_F(SortedGridTest, BroadcastsOfAnotherRecordKindArePassedOver) {
    TOtherRecord other;
    TRecord* cc = Find("CC");
    cc->Amount = 1000;
    // A TOtherRecord has another record type, so this broadcast paints nothing.
    Manager->HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, &other});
    EXPECT_TRUE(Painted.empty());
    // The same kind of broadcast carrying a TRecord repaints it, and at 1000 it sorts first.
    Manager->HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, cc});
    EXPECT_EQ(Painted, std::vector<TRecord*>{cc});
    EXPECT_EQ(Codes().front(), "CC");

    Records.Add("HH", "Name HH")->Amount = 7;
    // A general one rebuilds whatever it carries.
    Manager->HandleBroadcast({TChanged::Supplier, TChangeKind::General, &other});
    EXPECT_EQ(Grid.RowCount(), 7);
    // A kind outside the enum changes nothing.
    Manager->HandleBroadcast({TChanged::Supplier, static_cast<TChangeKind>(99), cc}); // not a kind
    EXPECT_EQ(Grid.RowCount(), 7);
}

TEST(GridTest, SortOrdersByTextWithoutMarkupAndByCustomCompare) {
    TGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(4);
    // Markup and letter case do not count in a text sort: "<B>delta</B>" sorts last, after
    // "Charlie" in its font tag.
    const char* texts[] = {"<B>delta</B>", "alpha", "<FONT color=\"clred\">Charlie</FONT>",
                           "Bravo"};
    const int amounts[] = {5, 40, 300, 2};
    for (int row = 0; row < 4; ++row) {
        grid.SetCell(0, row, texts[row]);
        grid.SetCell(1, row, QString::number(amounts[row]));
    }
    grid.SetSortColumn(0, true);
    grid.Sort();
    std::vector<QString> order;
    for (int row = 0; row < 4; ++row)
        order.push_back(MarkupPlainText(grid.Cell(0, row)));
    EXPECT_EQ(order, (std::vector<QString>{"alpha", "Bravo", "Charlie", "delta"}));

    // The compare returns negative, zero or positive; descending gives 300, 40, 5, 2.
    grid.SetSortCompare(1, [](const TGridModel::TRow& a, const TGridModel::TRow& b) {
        return a.Cells[1].toInt() - b.Cells[1].toInt();
    });
    grid.SetSortColumn(1, false);
    grid.Sort();
    std::vector<int> amountsAfter;
    for (int row = 0; row < 4; ++row)
        amountsAfter.push_back(grid.Cell(1, row).toInt());
    EXPECT_EQ(amountsAfter, (std::vector<int>{300, 40, 5, 2}));
}

// A long grid sorted by text ranks its keys once; the order is still the text's order
// (mark-up and letter case aside, equal texts in stored order), also for a row changed later.
TEST(GridTest, LongGridSortsByTextAsAShortOneDoes) {
    TGrid grid;
    grid.SetColCount(2);
    const int count = 600;
    grid.SetRowCount(count);
    std::vector<std::pair<QString, int>> expected;
    for (int row = 0; row < count; ++row) {
        // Repeated names in both letter cases, some in mark-up.
        const QString name = QString("Supplier %1").arg((row * 37) % 101);
        const QString shown = row % 3 == 0 ? name.toUpper()
                              : row % 3 == 1 ? "<B>" + name + "</B>" : name;
        grid.SetCell(0, row, shown);
        grid.SetCell(1, row, QString::number(row));
        // The model key is the case-folded plain name with the row number, which column 1 carries
        // through any sort.
        expected.emplace_back(name.toCaseFolded(), row);
    }
    auto shownOrder = [&grid] {
        std::vector<int> rows;
        for (int row = 0; row < grid.RowCount(); ++row)
            rows.push_back(grid.Cell(1, row).toInt());
        return rows;
    };
    auto sortedBy = [&expected](bool ascending) {
        auto copy = expected;
        // stable_sort keeps equal names in stored order in both directions, as the grid must do.
        std::stable_sort(copy.begin(), copy.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        std::vector<int> rows;
        for (const auto& e : copy)
            rows.push_back(e.second);
        return rows;
    };
    grid.SetSortColumn(0, true);
    EXPECT_EQ(shownOrder(), sortedBy(true));
    grid.SetSortColumn(0, false);
    EXPECT_EQ(shownOrder(), sortedBy(false));

    // One row renamed moves to its place among the ranked ones.
    grid.SetSortColumn(0, true);
    const int row = 10;
    // Column 1 gives the stored row number of the shown row 10, which is the index of its entry in
    // expected.
    const int stored = grid.Cell(1, row).toInt();
    grid.SetCell(0, row, "Supplier 50a");
    expected[static_cast<size_t>(stored)].first = QString("Supplier 50a").toCaseFolded();
    EXPECT_EQ(shownOrder(), sortedBy(true));
}

TEST(MarkupTest, PlainText) {
    struct Case {
        const char* Markup;
        const char* Plain;
    } cases[] = {
        {"<B>Total</B>", "Total"},
        {"<FONT color=\"clred\">-$5.00</FONT>", "-$5.00"},
        {"<IND x=\"40\">Due\r<P align=\"right\">$1.00</P>", "Due\n$1.00"},
        {"a < b", "a < b"},
        {"no tags", "no tags"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkupPlainText(c.Markup), QString(c.Plain)) << c.Markup;
}

// Leftmost and rightmost columns holding a pixel of the colour test.
std::pair<int, int> InkColumns(const QImage& image, const std::function<bool(QColor)>& test) {
    // Starting at width and -1 means a picture with no matching pixel gives right = -1, which the
    // black text check relies on.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(MarkupTest, DrawsColoursIndentsAndAlignment) {
    // A fixed font and pixel size keep the pixel bounds below steady from run to run.
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    auto draw = [&](const QString& markup) {
        QImage image(300, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawMarkup(&painter, image.rect(), markup, font, Qt::black,
                   Qt::AlignLeft | Qt::AlignVCenter);
        return image;
    };
    auto isRed = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    auto isInk = [](QColor c) { return c.lightness() < 160; };

    QImage red = draw("<FONT color=\"clred\">WWW</FONT>");
    // The red text starts near the left edge, within 10 pixels.
    EXPECT_LT(InkColumns(red, isRed).first, 10);
    QImage black = draw("WWW");
    EXPECT_EQ(InkColumns(black, isRed).second, -1);

    QImage indented = draw("<IND x=\"150\">WWW");
    // Ink starts at least at 148, 2 pixels short of the 150-pixel indent.
    EXPECT_GE(InkColumns(indented, isInk).first, 148);

    QImage right = draw("<P align=\"right\">WWW</P>");
    auto [from, to] = InkColumns(right, isInk);
    // Right alignment puts the last ink within 10 pixels of the 300-pixel edge and none in the
    // left two thirds.
    EXPECT_GE(to, 290);
    EXPECT_GT(from, 200);
}

// ---------------------------------------------------------------------------------------
// Combo box binder

class ComboManagerTest : public ::testing::Test {
protected:
    // Four records in collection order ZED, ABC, abd, OLD; OLD is inactive, so the combo holds
    // three codes.
    void SetUp() override {
        Records.Add("ZED", "Zed Limited");
        Records.Add("ABC", "Alphabet Co");
        Records.Add("abd", "Abode Homes");
        Records.Add("OLD", "Old one", false);
        Combo.resize(120, 24);
        Manager = std::make_unique<TSimpleComboBoxManager<TRecord>>(&Combo, &Records, IsActive);
        Combo.show();
        Combo.setFocus();
    }
    QString Current() const { return Combo.currentText(); }

    TRecordList Records;
    TRecordComboBox Combo;
    std::unique_ptr<TSimpleComboBoxManager<TRecord>> Manager;
};

TEST_F(ComboManagerTest, ItemsColumnsAndDropDownWidth) {
    ASSERT_EQ(Combo.count(), 3);
    EXPECT_EQ(Combo.itemText(1), QString("ABC"));
    QFontMetrics metrics(Combo.font());
    int codeWidth = std::max({metrics.horizontalAdvance("ZED"), metrics.horizontalAdvance("ABC"),
                              metrics.horizontalAdvance("abd")});
    int nameWidth = std::max({metrics.horizontalAdvance("Zed Limited"),
                              metrics.horizontalAdvance("Alphabet Co"),
                              metrics.horizontalAdvance("Abode Homes")});
    EXPECT_EQ(Manager->ColumnWidth(0), codeWidth);
    EXPECT_EQ(Manager->ColumnWidth(1), nameWidth);
    // The third column is empty for a TRecord, so it measures zero.
    EXPECT_EQ(Manager->ColumnWidth(2), 0);
    // The drop-down width is 8 pixels plus the code column, 10 pixels between the columns and the
    // name column.
    EXPECT_EQ(Manager->DropDownWidth(), 8 + codeWidth + 10 + nameWidth);

    // Sort ignores letter case, so ABC comes before abd and both before ZED.
    Manager->Sort();
    EXPECT_EQ(Combo.itemText(0), QString("ABC"));
    EXPECT_EQ(Combo.itemText(1), QString("abd"));
}

// The columns follow the combo's font: a larger font set after the items were measured (as a
// screen does when it takes the program's font) must not cut the texts short.
TEST_F(ComboManagerTest, AFontChangeMeasuresTheColumnsAgain) {
    QFont larger = Combo.font();
    // Doubling the point size sets a font much larger than the one the columns were first measured
    // with.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    Combo.setFont(larger);
    QFontMetrics metrics(larger);
    EXPECT_EQ(Manager->ColumnWidth(0),
              std::max({metrics.horizontalAdvance("ZED"), metrics.horizontalAdvance("ABC"),
                        metrics.horizontalAdvance("abd")}));
    EXPECT_EQ(Manager->ColumnWidth(1), std::max({metrics.horizontalAdvance("Zed Limited"),
                                                 metrics.horizontalAdvance("Alphabet Co"),
                                                 metrics.horizontalAdvance("Abode Homes")}));
}

TEST_F(ComboManagerTest, IncrementalSearchSelectsAndClears) {
    int changes = 0;
    QObject::connect(Manager.get(), &TSimpleComboBoxManager<TRecord>::Change, [&] { ++changes; });
    QTest::keyClicks(&Combo, "ab");
    // "ab" matches both ABC and abd regardless of case; ABC comes first in the list and is chosen.
    EXPECT_EQ(Current(), QString("ABC"));
    EXPECT_EQ(Manager->SearchText(), QString("ab"));
    EXPECT_EQ(changes, 1);
    // The search text now equals an item, so that item is chosen and the search is cleared.
    QTest::keyClicks(&Combo, "d"); // "abd" equals an item: selected, search ends
    EXPECT_EQ(Current(), QString("abd"));
    EXPECT_EQ(Manager->SearchText(), QString());
    EXPECT_EQ(changes, 2);
    // A character that matches nothing leaves nothing chosen, never another record; the
    // typed text stays, so Backspace goes back to the match.
    QTest::keyClicks(&Combo, "zq");
    EXPECT_EQ(Combo.currentIndex(), -1);
    EXPECT_EQ(Manager->SearchText(), QString("zq"));
    QTest::keyClicks(&Combo, "a");
    EXPECT_EQ(Combo.currentIndex(), -1);
    QTest::keyClick(&Combo, Qt::Key_Backspace);
    QTest::keyClick(&Combo, Qt::Key_Backspace);
    EXPECT_EQ(Current(), QString("ZED"));
    EXPECT_EQ(Manager->SearchText(), QString("z"));
}

// What was typed for one choice never carries over into the next: the search starts afresh
// when the combo gets the focus and after a pause between keys.
TEST_F(ComboManagerTest, TheSearchStartsAfreshOnFocusAndAfterAPause) {
    // A separate window holding a second widget lets the combo lose and regain the focus.
    QWidget window;
    auto* combo = new TRecordComboBox(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    TSimpleComboBoxManager<TRecord> manager(combo, &Records, IsActive);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    QTest::keyClicks(combo, "ab");
    ASSERT_EQ(combo->currentText(), QString("ABC"));
    other->setFocus();
    // Regaining the focus clears the search, so the next "z" selects ZED instead of searching for
    // "abz".
    combo->setFocus();
    EXPECT_EQ(manager.SearchText(), QString());
    QTest::keyClicks(combo, "z"); // "abz" would match nothing
    EXPECT_EQ(combo->currentText(), QString("ZED"));

    // A 50 ms pause lets the search clear within the test's 1000 ms wait.
    manager.SetSearchPause(50);
    QTRY_COMPARE_WITH_TIMEOUT(manager.SearchText(), QString(), 1000);
    QTest::keyClicks(combo, "a");
    EXPECT_EQ(combo->currentText(), QString("ABC"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.SearchText(), QString(), 1000);
    QTest::keyClicks(combo, "z");
    EXPECT_EQ(combo->currentText(), QString("ZED"));
    // Quick keys are one search.
    QTRY_COMPARE_WITH_TIMEOUT(manager.SearchText(), QString(), 1000);
    // With the default pause back, two quick keys form the one search "ab".
    manager.SetSearchPause(TComboBoxManagerBase::DefaultSearchPause);
    QTest::keyClicks(combo, "ab");
    EXPECT_EQ(combo->currentText(), QString("ABC"));
    EXPECT_EQ(manager.SearchText(), QString("ab"));
}

TEST_F(ComboManagerTest, SelectionAndChanges) {
    // Index 1 is ABC, as added in SetUp.
    TRecord* abc = Records.At(1);
    int changes = 0;
    QObject::connect(Manager.get(), &TSimpleComboBoxManager<TRecord>::Change, [&] { ++changes; });
    Manager->SelectItem(abc);
    // Selecting the item already selected signals no change.
    Manager->SelectItem(abc);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Manager->SelectedItem(), abc);

    abc->Code = "ABX";
    // The changed code is shown and the selection stays on the same record.
    Manager->HandleChangeMessage(TChangeKind::Changed, abc);
    EXPECT_EQ(Current(), QString("ABX"));
    EXPECT_EQ(Manager->SelectedItem(), abc);

    TRecord* added = Records.Add("NEW", "A much longer new company name");
    int before = Manager->ColumnWidth(1);
    // The longer name widens the name column, and the selection stays.
    Manager->HandleChangeMessage(TChangeKind::Added, added);
    EXPECT_EQ(Manager->SelectedItem(), abc);
    EXPECT_GT(Manager->ColumnWidth(1), before);

    // Deleting the selected record leaves nothing selected and removes it from the items.
    Manager->HandleChangeMessage(TChangeKind::Deleted, abc);
    EXPECT_EQ(Manager->SelectedItem(), nullptr);
    EXPECT_EQ(Manager->FindItem(abc), -1);
}

} // namespace
