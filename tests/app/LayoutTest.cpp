// Nothing the window shows is cut off or collides: grid rows as high as their lines, captions
// clear of the sort mark and of each other, a last column wide enough for what it shows, task
// captions and dialog titles whole, and a menu tick that reads as a tick.

#include "app/AppLook.h"
#include "app/Grid.h"
#include "app/QtText.h"
#include "app/Splitter.h"
#include "app/UpdateMgr.h"
#include "app/VMGroupBar.h"
#include "app/cfGroupBar.h"
#include "app/frmBase.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TLine : public TDBItem {
public:
    TLine(std::string code, std::string text) : Code(std::move(code)), Text(std::move(text)) {}
    std::uint8_t GetRecordType() const override { return 1; }
    LRN GetLRN() const override { return 0; }
    std::string GetName() const override { return Text; }
    std::string GetCode() const override { return Code; }
    std::string Code, Text;
};

class TLineList : public TExtCollectionOf<TLine> {
public:
    TLineList() : TExtCollectionOf<TLine>(true) {}
    TLine* Add(const std::string& code, const std::string& text) {
        auto* line = new TLine(code, text);
        TExtCollectionOf<TLine>::Add(line);
        return line;
    }
};

// The grid of a screen that shows multi-line cells: one list after another is put in it, as
// the supplier screen shows one supplier's transactions after another's.
class RowHeightTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(2);
        Grid.SetDefaultRowHeight(21);
        Grid.resize(400, 300);
    }
    void Bind(TLineList* list) {
        if (!Manager) {
            Manager = std::make_unique<TGridManager<TLine>>(
                &Grid, list,
                [this](int row, TLine& line) {
                    Grid.SetCellText(0, row, line.Code);
                    Grid.SetCellText(1, row, line.Text);
                },
                [](const TLine&) { return true; });
            Grid.SetSortColumn(0, true);
        } else {
            Manager->SetCollection(list);
        }
    }
    int HeightOf(const std::string& code) {
        for (int row = 0; row < Grid.RowCount(); ++row)
            if (Manager->Record(row) && Manager->Record(row)->Code == code)
                return Grid.rowHeight(row);
        return -1;
    }

    TGrid Grid;
    std::unique_ptr<TGridManager<TLine>> Manager;
};

TEST_F(RowHeightTest, RowsFollowTheirLinesAtEveryFill) {
    Grid.SetRowHeightsFollowContent(true, 21);
    TLineList first;
    first.Add("A", "Payment\rDiscount");
    first.Add("B", "Invoice");
    first.Add("C", "one\rtwo\rthree");
    Bind(&first);
    EXPECT_EQ(HeightOf("A"), 42);
    EXPECT_EQ(HeightOf("B"), 21);
    EXPECT_EQ(HeightOf("C"), 63);

    // The next list's rows do not keep the heights of the rows that stood there before.
    TLineList second;
    TLine* a = second.Add("A", "Invoice");
    second.Add("B", "Invoice");
    TLine* c = second.Add("C", "Payment\rDiscount");
    Bind(&second);
    EXPECT_EQ(HeightOf("A"), 21);
    EXPECT_EQ(HeightOf("B"), 21);
    EXPECT_EQ(HeightOf("C"), 42);

    // A row repainted on its own grows and shrinks with it.
    a->Text = "two\rlines";
    Manager->ItemChanged(*a);
    EXPECT_EQ(HeightOf("A"), 42);
    c->Text = "one line";
    Manager->ItemChanged(*c);
    EXPECT_EQ(HeightOf("C"), 21);
}

TEST_F(RowHeightTest, LinesOfTheFontWhenNoLineHeightIsGiven) {
    TLineList lines;
    lines.Add("A", "Acme Ltd\r1 Main Street\rAuckland\rNew Zealand");
    TLine* beta = lines.Add("B", "Beta");
    // Filled before the rule is set, as a screen that reads its settings first does.
    Bind(&lines);
    Grid.SetRowHeightsFollowContent(true);
    const int line = Grid.fontMetrics().height();
    EXPECT_EQ(HeightOf("A"), 4 * line + 6);
    EXPECT_EQ(HeightOf("B"), 21);
    // Without the rule, rows keep what they are given.
    Grid.SetRowHeightsFollowContent(false);
    beta->Text = "x\ry";
    Manager->Refresh();
    EXPECT_EQ(HeightOf("B"), 21);
}

TEST(GridHeaderTest, CaptionKeepsClearOfTheSortMarkAndTheNextCaption) {
    const QRect section(100, 0, 90, 24);
    for (bool sorted : {false, true}) {
        const TGridHeader::TSectionLayout layout = TGridHeader::LayoutSection(section, sorted);
        EXPECT_GE(layout.Text.left(), section.left() + TGridHeader::Margin);
        // Room before the border and the next section's caption.
        EXPECT_LE(layout.Text.right(), section.right() - TGridHeader::Margin) << sorted;
        EXPECT_EQ(layout.Arrow.isEmpty(), !sorted);
        if (sorted) {
            EXPECT_LT(layout.Text.right() + TGridHeader::Margin, layout.Arrow.left());
            EXPECT_LE(layout.Arrow.right(), section.right() - TGridHeader::Margin);
        }
    }
}

// A right-aligned caption of a sorted column is drawn left of the sort mark, with a gap.
TEST(GridHeaderTest, RightAlignedCaptionIsDrawnBesideTheSortMark) {
    TGrid grid;
    grid.SetColCount(2);
    grid.SetColumnTitle(0, "Amount");
    grid.SetColumnTitle(1, "Status");
    grid.SetColumnAlignment(0, Qt::AlignRight);
    grid.SetColWidth(0, 120);
    grid.SetSortColumn(0, true);
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    TGridHeader* header = grid.Header();
    const QImage image = header->grab().toImage();
    const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                        header->height());
    const TGridHeader::TSectionLayout layout = TGridHeader::LayoutSection(section, true);
    // The dark pixels of the caption and of the mark, left to right.
    auto darkIn = [&](int from, int to) {
        int dark = 0;
        for (int x = from; x <= to; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    EXPECT_GT(darkIn(layout.Text.left(), layout.Text.right()), 0) << "the caption is drawn";
    EXPECT_GT(darkIn(layout.Arrow.left(), layout.Arrow.right()), 0) << "the mark is drawn";
    EXPECT_EQ(darkIn(layout.Text.right() + 1, layout.Arrow.left() - 1), 0);
    EXPECT_EQ(darkIn(layout.Arrow.right() + 1, section.right()), 0);
}

// A text drawn in the width it was measured at is drawn whole ("KAUR0005", not "KAUR00..."),
// in every font size; a narrower width cuts it with an ellipsis.
TEST(FitTextTest, MeasuredTextsAreNeverCut) {
    const char* const texts[] = {
        "KAUR0005",           "OFFICE",         "OFFI0001", "Kauri Packaging Group",
        "12-3101-0711357-00", "Payment Method", "ACCTNT",   "WWW0017"};
    for (int size = 6; size <= 14; ++size) {
        QFont font = QApplication::font();
        font.setPointSize(size);
        const QFontMetrics metrics(font);
        for (const char* text : texts) {
            const int width = metrics.horizontalAdvance(text);
            EXPECT_EQ(FitText(metrics, text, width), QString(text)) << text << " " << size;
            const QString cut = FitText(metrics, text, width / 2);
            EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << text << " " << size;
            EXPECT_LE(metrics.horizontalAdvance(cut), width / 2 + 1);
        }
    }
}

TEST(GridColumnTest, ColumnsAreNeverNarrowerThanTheirCaptions) {
    TGrid grid;
    grid.SetColCount(3);
    grid.SetColumnTitle(0, "Payment Method");
    grid.SetColumnTitle(1, "Date");
    grid.SetColWidth(0, 40);
    grid.SetColWidth(1, 70);
    const int caption = grid.Header()->fontMetrics().horizontalAdvance("Payment Method");
    EXPECT_GT(grid.ColWidth(0), caption + 2 * TGridHeader::Margin + TGridHeader::ArrowWidth);
    EXPECT_EQ(grid.ColWidth(1), 70);
}

// The last column takes the room the others leave; without enough room for its caption and
// its texts it keeps the width they need and the grid scrolls sideways.
TEST(GridColumnTest, LastColumnFillsButIsNeverCut) {
    TGrid grid;
    grid.SetColCount(3);
    grid.SetColumnTitle(0, "Account Number");
    grid.SetColumnTitle(1, "Account Name");
    grid.SetColumnTitle(2, "Payment Method");
    grid.SetColWidth(0, 140);
    grid.SetColWidth(1, 220);
    grid.resize(420, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int need = grid.Header()->CaptionWidth(2);
    EXPECT_GE(grid.ColWidth(2), need);

    grid.resize(900, 200);
    QApplication::processEvents();
    const int others = grid.ColWidth(0) + grid.ColWidth(1);
    EXPECT_EQ(grid.ColWidth(2), grid.viewport()->width() - others) << "it fills the room";

    // A long text in it: as wide as the text when the room is short.
    const QString text = "12-3456-7890123-000 Main Account";
    grid.SetCell(2, 0, text);
    grid.resize(520, 200);
    QApplication::processEvents();
    EXPECT_GE(grid.ColWidth(2), grid.fontMetrics().horizontalAdvance(text) + 6);
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
}

// The task side is never narrower than its widest caption, "Manage Chart of Accounts" with its
// open/closed mark included; a side collapsed to nothing stays collapsed.
TEST(TaskBarWidthTest, TaskSideShowsTheWholeCaption) {
    TRzChildGroupBarForm screen;
    TVMGroup* group = screen.gbTasks()->AddGroup("Manage Chart of Accounts");
    QAction add("&Add a new account...", &screen);
    group->AddItem(&add);
    QFont bold = screen.gbTasks()->font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance("Manage Chart of Accounts");
    EXPECT_GT(group->NeededWidth(), caption + 20);
    EXPECT_GE(screen.gbTasks()->NeededWidth(), group->NeededWidth());

    screen.resize(700, 400); // 26 % would leave the task side 182 pixels wide
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    screen.ScreenShown();
    QApplication::processEvents();
    EXPECT_GE(screen.pnlLeft()->width(), screen.gbTasks()->NeededWidth());
    EXPECT_GE(screen.VSplitter()->DragLimit(0), screen.gbTasks()->NeededWidth());

    screen.VSplitter()->SetMinPercent(0);
    screen.VSplitter()->SetPercent(0);
    screen.VSplitter()->SetPosition(0);
    EXPECT_EQ(screen.pnlLeft()->width(), 0);
}

// A dialog is at least as wide as the window manager needs to show its title whole.
TEST(DialogTitleTest, DialogsAreWideEnoughForTheirTitles) {
    const QString title = "Print Summarised Payments List";
    EXPECT_GT(TitleBarWidth(nullptr), -1);

    TBaseForm plain;
    auto* label = new QLabel("x", &plain);
    label->move(4, 4);
    plain.setWindowTitle(title);
    plain.resize(60, 40);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    EXPECT_GE(plain.width(), TitleBarWidth(&plain));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(TitleBarWidth(&plain), QFontMetrics(bold).horizontalAdvance(title));

    TModalBaseForm modal;
    modal.setWindowTitle("Add a Bank Account to the Company's Records");
    modal.setModal(false);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    EXPECT_GE(modal.width(), TitleBarWidth(&modal));
}

// A checked menu item is a plain tick, greyed with a greyed item: no white box behind it.
TEST(MenuTickTest, TickIsAMarkWithoutABox) {
    std::unique_ptr<QStyle> style(CreateProgramStyle());
    QMenu menu;
    for (bool enabled : {true, false}) {
        QImage image(20, 20, QImage::Format_RGB32);
        const QColor back(0xEE, 0xEE, 0xEE);
        image.fill(back);
        QStyleOptionButton option;
        option.initFrom(&menu);
        option.rect = QRect(0, 0, 20, 20);
        option.state = QStyle::State_On;
        if (enabled) option.state |= QStyle::State_Enabled;
        {
            QPainter painter(&image);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &menu);
        }
        int lighter = 0, darker = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int gray = qGray(image.pixel(x, y));
                if (gray > qGray(back.rgb()) + 8) ++lighter;
                if (gray < qGray(back.rgb()) - 30) ++darker;
            }
        EXPECT_EQ(lighter, 0) << enabled;
        EXPECT_GT(darker, 0) << enabled;
        // Unchecked: nothing at all.
        image.fill(back);
        option.state &= ~QStyle::State_On;
        {
            QPainter painter(&image);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &menu);
        }
        int changed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (image.pixel(x, y) != back.rgb()) ++changed;
        EXPECT_EQ(changed, 0) << enabled;
    }
}

} // namespace
