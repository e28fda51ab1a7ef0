#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A small record with a code, a name and a flag the filters look at.
class TRecord : public TDBItem {
public:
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
};

class TRecordList : public TExtCollectionOf<TRecord> {
public:
    TRecordList() : TExtCollectionOf<TRecord>(true) {}
    TRecord* Add(const std::string& code, const std::string& name, bool active = true) {
        auto* r = new TRecord(code, name, active);
        TExtCollectionOf<TRecord>::Add(r);
        return r;
    }
};

bool IsActive(void* record) {
    return static_cast<TRecord*>(record)->Active;
}

class GridManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(2);
        Grid.resize(400, 300);
    }
    void MakeManager(TRecordFilter filter = IsActive) {
        Manager = std::make_unique<TGridManager>(
            &Grid, &Records,
            [this](int row) {
                auto* r = static_cast<TRecord*>(Grid.Object(row));
                Grid.SetCellText(0, row, r->Code);
                Grid.SetCellText(1, row, r->Name);
                ++RowUpdates;
            },
            std::move(filter));
    }
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (int row = 0; row < Grid.RowCount(); ++row)
            codes.push_back(Grid.Object(row) ? static_cast<TRecord*>(Grid.Object(row))->Code : "-");
        return codes;
    }

    TRecordList Records;
    TGrid Grid;
    std::unique_ptr<TGridManager> Manager;
    int RowUpdates = 0;
};

TEST_F(GridManagerTest, RefreshShowsAcceptedRecordsSortedAndKeepsTheSelection) {
    Records.Add("CC", "Charlie");
    Records.Add("AA", "Alpha");
    Records.Add("XX", "Gone", false);
    TRecord* bravo = Records.Add("bb", "Bravo");
    Grid.SetSortColumn(0, true);
    int refreshes = 0;
    MakeManager();
    Manager->SetOnAfterRefresh([&] { ++refreshes; });
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AA", "bb", "CC"}));
    EXPECT_EQ(Grid.Cell(1, 1), QString("Bravo"));
    EXPECT_EQ(Grid.Row(), 0);

    Grid.SelectRow(Grid.FindRow(bravo));
    Records.Add("AB", "Able");
    Manager->Refresh();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AA", "AB", "bb", "CC"}));
    EXPECT_EQ(Grid.Object(Grid.Row()), bravo);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GridManagerTest, EmptyListLeavesOnePlaceholderRowThatTheFirstAddedRecordTakes) {
    MakeManager();
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.Object(0), nullptr);
    TRecord* first = Records.Add("AA", "Alpha");
    Manager->HandleChangeMessage(1, first);
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.Object(0), first);
    EXPECT_EQ(Grid.Cell(0, 0), QString("AA"));
    TRecord* second = Records.Add("BB", "Bravo");
    Manager->HandleChangeMessage(1, second);
    EXPECT_EQ(Grid.RowCount(), 2);
}

TEST_F(GridManagerTest, ChangeMessagesUpdateOneRow) {
    TRecord* a = Records.Add("AA", "Alpha");
    TRecord* b = Records.Add("BB", "Bravo");
    TRecord* c = Records.Add("CC", "Charlie", false);
    Grid.SetSortColumn(0, true);
    MakeManager();
    ASSERT_EQ(Codes(), (std::vector<std::string>{"AA", "BB"}));

    QSignalSpy changes(Grid.GridModel(), &QAbstractItemModel::dataChanged);
    b->Name = "Bravo Two";
    RowUpdates = 0;
    Manager->HandleChangeMessage(2, b);
    EXPECT_EQ(RowUpdates, 1);
    EXPECT_EQ(Grid.Cell(1, Grid.FindRow(b)), QString("Bravo Two"));
    EXPECT_GE(changes.count(), 1);

    struct Step {
        int Kind;
        TRecord* Record;
        std::function<void()> Before;
        std::vector<std::string> Expected;
    } steps[] = {
        {1, c, {}, {"AA", "BB"}},                              // added but rejected
        {2, c, [c] { c->Active = true; }, {"AA", "BB", "CC"}}, // changed into view
        {2, a, [a] { a->Active = false; }, {"BB", "CC"}},      // changed out of view
        {3, b, {}, {"CC"}},                                    // deleted
        {3, a, {}, {"CC"}},                                    // deleted, not shown
        {2,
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
        EXPECT_EQ(Codes(), step.Expected) << "kind " << step.Kind << " " << step.Record->Code;
    }
}

TEST_F(GridManagerTest, GeneralMessageRebuildsAndNoFilterIgnoresMessages) {
    Records.Add("AA", "Alpha");
    MakeManager();
    Records.Add("BB", "Bravo");
    Manager->HandleChangeMessage(0, nullptr);
    EXPECT_EQ(Grid.RowCount(), 2);

    GridManagerTest::TearDown();
    TGrid other;
    TGridManager unfiltered(&other, &Records, [](int) {}, {});
    EXPECT_EQ(other.RowCount(), 2); // every record without a filter
    TRecord* c = Records.Add("CC", "Charlie");
    unfiltered.HandleChangeMessage(1, c);
    EXPECT_EQ(other.RowCount(), 2);
}

TEST_F(GridManagerTest, DeletingTheSelectedRowSelectsTheOneTakingItsPlace) {
    TRecord* a = Records.Add("AA", "Alpha");
    TRecord* b = Records.Add("BB", "Bravo");
    TRecord* c = Records.Add("CC", "Charlie");
    MakeManager();
    QSignalSpy selection(&Grid, &TGrid::SelectionChanged);
    Grid.SelectRow(1);
    Manager->HandleChangeMessage(3, b);
    EXPECT_EQ(Grid.Object(Grid.Row()), c);
    EXPECT_GE(selection.count(), 1);
    Manager->HandleChangeMessage(3, c); // the last row: the new last row
    EXPECT_EQ(Grid.Object(Grid.Row()), a);
    Manager->HandleChangeMessage(3, a); // the only row becomes the empty row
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
    Manager->SetFilter([](void*) { return true; });
    Manager->SetCollection(&Records);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(Manager->RefreshPending());
    Manager->EndUpdate();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Grid.RowCount(), 2);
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
    Manager->UpdateRows([](void* r) { return static_cast<TRecord*>(r)->Code[0] == 'A'; });
    EXPECT_EQ(RowUpdates, 2);
    Manager->UpdateRows();
    EXPECT_EQ(RowUpdates, 5);
}

TEST(GridTest, SortOrdersByTextWithoutMarkupAndByCustomCompare) {
    TGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(4);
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
    EXPECT_LT(InkColumns(red, isRed).first, 10);
    QImage black = draw("WWW");
    EXPECT_EQ(InkColumns(black, isRed).second, -1);

    QImage indented = draw("<IND x=\"150\">WWW");
    EXPECT_GE(InkColumns(indented, isInk).first, 148);

    QImage right = draw("<P align=\"right\">WWW</P>");
    auto [from, to] = InkColumns(right, isInk);
    EXPECT_GE(to, 290);
    EXPECT_GT(from, 200);
}

// ---------------------------------------------------------------------------------------
// Combo box binder

class ComboManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Records.Add("ZED", "Zed Limited");
        Records.Add("ABC", "Alphabet Co");
        Records.Add("abd", "Abode Homes");
        Records.Add("OLD", "Old one", false);
        Combo.resize(120, 24);
        Manager = std::make_unique<TSimpleComboBoxManager>(&Combo, &Records, IsActive);
        Combo.show();
        Combo.setFocus();
    }
    QString Current() const { return Combo.currentText(); }

    TRecordList Records;
    TRecordComboBox Combo;
    std::unique_ptr<TSimpleComboBoxManager> Manager;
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
    EXPECT_EQ(Manager->ColumnWidth(2), 0);
    EXPECT_EQ(Manager->DropDownWidth(), 8 + codeWidth + 10 + nameWidth);

    Manager->Sort();
    EXPECT_EQ(Combo.itemText(0), QString("ABC"));
    EXPECT_EQ(Combo.itemText(1), QString("abd"));
}

TEST_F(ComboManagerTest, IncrementalSearchSelectsAndClears) {
    int changes = 0;
    QObject::connect(Manager.get(), &TSimpleComboBoxManager::Change, [&] { ++changes; });
    QTest::keyClicks(&Combo, "ab");
    EXPECT_EQ(Current(), QString("ABC"));
    EXPECT_EQ(Manager->SearchText(), QString("ab"));
    EXPECT_EQ(changes, 1);
    QTest::keyClicks(&Combo, "d"); // "abd" equals an item: selected, search ends
    EXPECT_EQ(Current(), QString("abd"));
    EXPECT_EQ(Manager->SearchText(), QString());
    EXPECT_EQ(changes, 2);
    QTest::keyClicks(&Combo, "zq"); // "zq" matches nothing: the search is cleared
    EXPECT_EQ(Current(), QString("ZED"));
    EXPECT_EQ(Manager->SearchText(), QString());
    QTest::keyClicks(&Combo, "ab");
    QTest::keyClick(&Combo, Qt::Key_Backspace);
    EXPECT_EQ(Manager->SearchText(), QString("a"));
    EXPECT_EQ(Current(), QString("ABC"));
}

TEST_F(ComboManagerTest, SelectionAndChanges) {
    TRecord* abc = Records.At(1);
    int changes = 0;
    QObject::connect(Manager.get(), &TSimpleComboBoxManager::Change, [&] { ++changes; });
    Manager->SelectItem(abc);
    Manager->SelectItem(abc);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Manager->SelectedItem(), abc);

    abc->Code = "ABX";
    Manager->HandleChangeMessage(2, abc);
    EXPECT_EQ(Current(), QString("ABX"));
    EXPECT_EQ(Manager->SelectedItem(), abc);

    TRecord* added = Records.Add("NEW", "A much longer new company name");
    int before = Manager->ColumnWidth(1);
    Manager->HandleChangeMessage(1, added);
    EXPECT_EQ(Manager->SelectedItem(), abc);
    EXPECT_GT(Manager->ColumnWidth(1), before);

    Manager->HandleChangeMessage(3, abc);
    EXPECT_EQ(Manager->SelectedItem(), nullptr);
    EXPECT_EQ(Manager->FindItem(abc), -1);
}

} // namespace
