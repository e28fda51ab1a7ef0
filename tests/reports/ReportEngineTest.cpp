/*
 * Tests the report engine in four areas: how columns format cell and total text, how a report lays
 * rows out across pages, how it draws footers, and how it paints a page onto an image. Most tests
 * follow one order of calls. They build a TSmallReport, add columns, call PrintPageHeader, and
 * then fill one row at a time. Each Put call fills the next column from left to right, hidden
 * columns included, and EndRow commits the row. The tests then check the text and line ops
 * recorded in Document().Pages, or the values each column keeps for export.
 */
#include "ReportFixture.h"

#include "reports/RptCols.h"
#include "reports/RptFonts.h"
#include "reports/RptGen.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

// The margin WrapText keeps free within a width. Tests add it to a width so that a given text just
// fits, and subtract it when checking that a line fits.
constexpr double Slack = 4.0 / 75.0;

// A small report: company, title and a date line, with the columns the test adds.
struct TSmallReport : TReport {
    // The default company name holds an ampersand, so every report shows whether '&' is printed
    // once. The heading style flags are combined by adding them.
    explicit TSmallReport(const std::string& company = "Acme & Sons", int country = 0)
        : TReport("Test Report", country, company) {
        AddHeading("As at 31/03/10", rsCenter + rsBold);
    }
};

// The height of one body line in the standard font. Row heights in these tests are multiples of
// it.
double StandardLineHeight() {
    return ReportFontMetrics(ReportFontIndex(TReportLayoutSettings().StandardFont)).Height();
}

// Gives the width in the same units as column widths and page sizes, so it can be compared with
// Left, Width and op X values.
double StandardWidth(const std::string& text) {
    return ReportFontMetrics(ReportFontIndex(TReportLayoutSettings().StandardFont)).TextWidth(text);
}

// The y of the first text op on the page with this text, or -1.
double TextY(const TReport& report, int page, const std::string& text) {
    // at() throws on a page index past the end. When a text appears more than once, the first op
    // found wins.
    for (const TTextOp& op : report.Document().Pages.at(static_cast<std::size_t>(page)).Texts)
        if (op.Text == text) return op.Y;
    return -1;
}

} // namespace

using ReportEngineTest = ReportTest;

// Money values are in cents, so 123450 prints as 1,234.50. Positive money has a trailing blank
// where a negative has ')'. Zero prints as a dash padded to the suffix width. Only totals carry
// the currency sign, except ckMoneyODIF, which has it in a plain cell too. Currency codes 0 and 1
// give '$'. Quantities are scaled by 10000 with trailing zeros dropped: 12500 prints as 1.25 and
// 10000 as 1. Dates are blank when zero, negative, or in a total.
TEST(ReportColumnTest, CellAndTotalTexts) {
    struct Case {
        TColumnKind Kind;
        Money Value;
        bool Total;
        int Currency;
        const char* Expected;
    } cases[] = {
        {ckMoney, 0, false, 0, "-  "},
        {ckMoney, 0, true, 0, "-  "},
        {ckMoney, 123450, false, 0, "1,234.50 "},
        {ckMoney, -123450, false, 0, "(1,234.50)"},
        {ckMoney, -123450, true, 0, "$(1,234.50)"},
        {ckMoney, -123450, true, 2, "\xA3(1,234.50)"},
        {ckMoney, 123450, true, 2,
         "\xA3"
         "1,234.50 "},
        {ckMoney, 5, true, 1, "$0.05 "},
        {ckMoney, 123456789, false, 0, "1,234,567.89 "},
        {ckMoney, -100000000, false, 0, "(1,000,000.00)"},
        {ckMoneyODIF, 1000, false, 0, "$10.00 OD"},
        {ckMoneyODIF, -1000, true, 2,
         "\xA3"
         "10.00 IF"},
        {ckMoneyODIF, 0, false, 0, "-     "},
        {ckMoneyDRCR, 1000, false, 0, "10.00 DR"},
        {ckMoneyDRCR, -1000, false, 0, "10.00 CR"},
        {ckMoneyDRCR, -1000, true, 0, "$10.00 CR"},
        {ckMoneyDRCR, 0, true, 0, "-     "},
        {ckNumber, 1234567, false, 0, "1,234,567"},
        {ckNumber, 0, false, 0, "-"},
        {ckInteger, 1234567, true, 0, "1234567"},
        {ckInteger, 0, false, 0, "-"},
        {ckQuantity, 12500, false, 0, "1.25"},
        {ckQuantity, 10000, false, 0, "1"},
        {ckQuantity, 12345678, false, 0, "1,234.5678"},
        {ckQuantity, 0, false, 0, "-   "},
        {ckDate, EncodeDate(2009, 3, 5), false, 0, "05/03/09"},
        {ckDate, 0, false, 0, ""},
        {ckDate, -3, false, 0, ""},
        {ckDate, EncodeDate(2009, 3, 5), true, 0, ""},
    };
    for (const Case& c : cases) {
        // The arguments are the index, kind, caption and width. CurrencyCode is set per case
        // because it only matters for totals and ODIF cells.
        TColumn col(1, c.Kind, "Caption", 1.0);
        col.CurrencyCode = c.Currency;
        // The streamed context names the failing case, since the table itself has no names.
        EXPECT_EQ(col.FormatValue(c.Value, c.Total), c.Expected)
            << "kind " << int(c.Kind) << " value " << c.Value << " total " << c.Total;
    }
}

// The pair is the thousands separator and then the decimal separator, as the expected "1.234,50 "
// shows. Alignment comes from the kind alone: money and quantity columns align right, string and
// date columns align left.
TEST(ReportColumnTest, LocaleSeparatorsAndAlignment) {
    TColumn money(1, ckMoney, "Amount", 1.0);
    money.NumberFormat = {".", ","};
    EXPECT_EQ(money.FormatValue(123450, false), "1.234,50 ");
    EXPECT_EQ(money.Alignment, caRight);
    EXPECT_EQ(TColumn(2, ckString, "T", 1).Alignment, caLeft);
    EXPECT_EQ(TColumn(3, ckDate, "D", 1).Alignment, caLeft);
    EXPECT_EQ(TColumn(4, ckQuantity, "Q", 1).Alignment, caRight);
}

// The average column divides the value column by the quantity column. Both references must be set,
// and each error names the average column's index.
TEST(ReportColumnTest, AverageColumnNeedsBothReferences) {
    TColumn value(1, ckMoney, "Value", 1), quantity(2, ckQuantity, "Qty", 1),
        average(3, ckAverage, "Avg", 1);
    // The inner catch checks the message and then rethrows, so that EXPECT_THROW still sees the
    // EReportError type.
    EXPECT_THROW(
        {
            try {
                average.CellText();
            } catch (const EReportError& e) {
                EXPECT_STREQ(e.what(), "Error, the value column is NIL for average column 3");
                throw;
            }
        },
        EReportError);
    average.ValueColumn = &value;
    // With only ValueColumn set, the missing quantity reference must still throw, and ADD_FAILURE
    // catches the case where nothing is thrown.
    try {
        average.CellText();
        ADD_FAILURE() << "no error without the quantity column";
    } catch (const EReportError& e) {
        EXPECT_STREQ(e.what(), "Error, the quantity column is NIL for average column 3");
    }
    average.QuantityColumn = &quantity;
    // The quantity 30000 scaled by 10000 is 3, so 1000 cents divided by 3 gives 333.33 cents,
    // printed as "$3.33" with no trailing blank.
    value.Value = 1000;     // $10.00
    quantity.Value = 30000; // 3
    EXPECT_EQ(average.CellText(), "$3.33");
    // A zero quantity gives the empty dash, not a division by zero.
    quantity.Value = 0;
    EXPECT_EQ(average.CellText(), "-  ");
    // With Totals set, the subtotal text divides the subtotals: 1000 / (40000/10000 = 4) = 250
    // cents, printed as "$2.50".
    average.Totals = true;
    value.SubTotal = 1000;
    quantity.SubTotal = 40000;
    EXPECT_EQ(average.SubTotalText(), "$2.50");
}

// A Put call of the wrong kind throws and does not move to the next column. After the failed
// PutMoney and PutDate, PutString still fills column 0. The messages, with their differing
// capitalisation, are compared exactly as thrown.
TEST_F(ReportEngineTest, PutOperationsCheckTheColumnKind) {
    TSmallReport r;
    r.AddColumn(ckString, "Text", true, false, false, 1);
    r.AddColumn(ckMoney, "Money", true, false, true, 1);
    r.AddColumn(ckDate, "Date", true, false, false, 1);
    r.PrintPageHeader();

    // Runs the action and returns the EReportError text, or "no error" when nothing is thrown.
    // This lets each case be a single EXPECT_EQ.
    auto message = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const EReportError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { r.PutMoney(true, 1); }),
              "tReport.PutMoney error: Column 0 is not a Money column");
    EXPECT_EQ(message([&] { r.PutDate(1); }),
              "TReport.PutDate error: Column 0 is not a Date column");
    r.PutString("a");
    EXPECT_EQ(message([&] { r.PutString("b"); }),
              "tReport.PutString error: Column 1 is not a String column");
    // With all three columns filled, a fourth Put reports column 3 as out of range before EndRow
    // is called.
    r.PutMoney(true, 5);
    r.PutDate(D(2010, 1, 1));
    EXPECT_EQ(message([&] { r.PutString("c"); }),
              "tReport.GetColumn error: Column 3 is out of range");
    r.EndRow();
    EXPECT_EQ(r.RecordedRows(), 1);
}

// The Add flag decides whether a value counts toward the totals. The value is recorded either way.
TEST_F(ReportEngineTest, MoneyTotalsAndTheEmptyValue) {
    TSmallReport r;
    r.AddColumn(ckString, "Text", true, false, false, 1);
    TColumn* amount = r.AddColumn(ckMoney, "Amount", true, false, true, 1);
    r.PrintPageHeader();

    const struct {
        bool Add;
        Money Value;
    } rows[] = {{true, 1000}, {true, -250}, {false, 9999}, {true, NoMoneyValue}};
    for (const auto& row : rows) {
        r.PutString("row");
        r.PutMoney(row.Add, row.Value);
        r.EndRow();
    }
    EXPECT_EQ(amount->SubTotal, 750);
    EXPECT_EQ(amount->GrandTotal, 750);
    // The largest value records an empty cell.
    EXPECT_EQ(amount->RowValues, (std::vector<Money>{1000, -250, 9999, 0}));
    EXPECT_EQ(amount->SubTotalText(), "$7.50 ");
    // PrintSubTotals prints the subtotal and resets it to zero. The grand total keeps
    // accumulating.
    r.PrintSubTotals();
    EXPECT_TRUE(PageHasText(r, 0, "$7.50 "));
    EXPECT_TRUE(PageHasText(r, 0, "(2.50)"));
    EXPECT_EQ(amount->SubTotal, 0);
    EXPECT_EQ(amount->GrandTotal, 750);
    EXPECT_EQ(amount->SubTotalText(), "-  ");

    r.PutString("second group");
    r.PutMoney(true, -123450);
    r.EndRow();
    // After the second group the grand total is 750 - 123450 = -122700 cents, printed as a
    // negative total with the currency sign.
    EXPECT_EQ(amount->GrandTotalText(), "$(1,227.00)");
    // PrintGrandTotals prints the grand total and then clears it.
    r.PrintGrandTotals();
    EXPECT_TRUE(PageHasText(r, 0, "$(1,227.00)"));
    EXPECT_EQ(amount->GrandTotal, 0);
}

// With a wide width, only line handling shows. CR, LF and CRLF each end a line, and a tab becomes
// two blanks. Control characters and trailing empty lines are dropped, inner empty lines are kept,
// and empty input yields one empty line.
TEST_F(ReportEngineTest, WrapTextBreaks) {
    TSmallReport r;
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"Hello World", {"Hello World"}},       {"", {""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}}, {"x\ty", {"x  y"}},
        {"text\r\n\n\x01\x1f", {"text"}},       {"line1\n\nline3", {"line1", "", "line3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.WrapText(c.Text, 3.0), c.Lines) << c.Text;
}

TEST_F(ReportEngineTest, WrapTextSplitsAtBlanksAndSplitsLongWords) {
    TSmallReport r;
    // The width leaves just room for "alpha beta", so the first line holds two words and the rest
    // wrap.
    const double width = StandardWidth("alpha beta") + Slack + 0.001;
    const std::vector<std::string> words = r.WrapText("alpha beta gamma delta epsilon", width);
    EXPECT_EQ(words.front(), "alpha beta");
    std::string joined;
    for (const std::string& line : words) {
        EXPECT_LE(StandardWidth(line), width - Slack) << line;
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        // Breaks happen only at single blanks that are then removed, so joining the lines with one
        // blank gives back the input.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, "alpha beta gamma delta epsilon");

    // A word wider than its column is split, not allowed to overflow.
    const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // No letter run of this length fits 0.6 wide, so the word must be split into at least three
    // pieces. Joining the pieces with no blanks gives back the word.
    const double narrow = 0.6;
    const std::vector<std::string> pieces = r.WrapText(word, narrow);
    EXPECT_GT(pieces.size(), 2u);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_LE(StandardWidth(piece), narrow - Slack) << piece;
        whole += piece;
    }
    EXPECT_EQ(whole, word);

    // Blanks within the first four characters are no place to break (an indent stays).
    const std::vector<std::string> indented = r.WrapText("ab cdefghijklmnopqrstuvwxyz", 0.6);
    // The first line keeps "ab c", so the first break falls after the fourth character.
    EXPECT_EQ(indented.front().substr(0, 4), "ab c");
}

// The address column is the one added with its second flag set. In wrap mode each text line goes
// one line height below the one before. The row then ends a tenth of a line below the last line:
// four lines give top + 4.1 line heights.
TEST_F(ReportEngineTest, MultiLineAddressGrowsTheRowInWrapMode) {
    const std::string address = "1 Queen Street\nUnit 5\nAuckland\n1010";
    const double lh = StandardLineHeight();
    for (bool wrap : {true, false}) {
        TSmallReport r;
        r.SetWrapMode(wrap);
        r.AddColumn(ckString, "Code", true, false, false, 0.6);
        r.AddColumn(ckString, "Address", true, true, false, 1.8);
        r.PrintPageHeader();
        const double top = r.CurrentY();
        r.PutString("C1");
        r.PutString(address);
        r.EndRow();
        SCOPED_TRACE(wrap ? "wrap mode" : "no wrap mode");
        EXPECT_NEAR(TextY(r, 0, "1 Queen Street"), top, 1e-5);
        if (wrap) {
            EXPECT_NEAR(TextY(r, 0, "Unit 5"), top + lh, 1e-5);
            EXPECT_NEAR(TextY(r, 0, "Auckland"), top + 2 * lh, 1e-5);
            EXPECT_NEAR(TextY(r, 0, "1010"), top + 3 * lh, 1e-5);
            EXPECT_NEAR(r.CurrentY(), top + 4 * lh + 0.1 * lh, 1e-9);
        } else {
            // Without wrap mode only the first line is drawn, and the row is 1.1 line heights
            // tall.
            EXPECT_FALSE(PageHasText(r, 0, "Auckland"));
            EXPECT_NEAR(r.CurrentY(), top + lh + 0.1 * lh, 1e-9);
        }
        // The export keeps the whole text either way.
        EXPECT_EQ(r.Columns()[1]->RowText(0), address);
    }
}

// A cell drawn on one line makes a one-line row, also when its text only just fits the
// column: every row of one line is as tall as the next, so the half-line gaps between rows
// look the same everywhere.
TEST_F(ReportEngineTest, RowsOfOneLineAreOneLineHighHoweverNearTheyFillTheColumn) {
    // The column is made exactly as wide as the text plus Room. This tests a text that has space
    // to spare, one that falls inside the Slack margin, and one that fills the column exactly.
    const std::string text = "Supplies as ordered";
    const double lh = StandardLineHeight();
    const struct {
        const char* Name;
        double Room; // column width less the text's width
    } cases[] = {
        {"short", 1.0},
        {"within the wrap margin", Slack / 2},
        {"exactly full", 0.0},
    };
    for (bool wrap : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (wrap ? ", wrap mode" : ", no wrap mode"));
            TSmallReport r;
            r.SetWrapMode(wrap);
            r.AddColumn(ckString, "Code", true, false, false, 0.6);
            r.AddColumn(ckString, "Description", true, false, false, StandardWidth(text) + c.Room);
            r.PrintPageHeader();
            const double top = r.CurrentY();
            r.PutString("C1");
            r.PutString(text);
            r.EndRow();
            EXPECT_TRUE(PageHasText(r, 0, text));
            // In each case the whole text appears on the page, and the row stays one line plus the
            // tenth-line gap, in both modes.
            EXPECT_NEAR(r.CurrentY(), top + lh + 0.1 * lh, 1e-9);
        }
    }
}

// The ampersand in both the heading and the cell must appear as a single '&' in the drawn text and
// in the export.
TEST_F(ReportEngineTest, AmpersandsPrintOnce) {
    TSmallReport r("Smith & Jones");
    r.SetWrapMode(true);
    r.AddColumn(ckString, "Name", true, false, false, 2);
    r.PrintPageHeader();
    r.PutString("Nuts & Bolts");
    r.EndRow();
    EXPECT_TRUE(PageHasText(r, 0, "Smith & Jones"));
    EXPECT_TRUE(PageHasText(r, 0, "Nuts & Bolts"));
    EXPECT_EQ(r.Columns()[0]->RowText(0), "Nuts & Bolts");
}

// A report with no rows still prints the headings and the column captions. Its zero money total
// prints as the empty dash.
TEST_F(ReportEngineTest, EmptyReportStillHasItsHeadings) {
    TSmallReport r;
    r.AddColumn(ckDate, "Date", true, false, false, 0.7);
    r.AddColumn(ckMoney, "Amount", true, false, true, 1);
    r.PrintPageHeader();
    r.PrintGrandTotals();
    EXPECT_EQ(r.PageCount(), 1);
    for (const char* text :
         {"Acme & Sons", "Test Report", "As at 31/03/10", "Date", "Amount", "-  "})
        EXPECT_TRUE(PageHasText(r, 0, text)) << text;
    EXPECT_EQ(r.RecordedRows(), 0);
}

TEST_F(ReportEngineTest, RowThatDoesNotFitMovesToANewPageWithTheHeader) {
    TSmallReport r;
    r.SetWrapMode(true);
    r.AddColumn(ckString, "Reference", true, false, false, 1);
    r.AddColumn(ckMoney, "Amount", true, false, true, 1);
    r.PrintPageHeader();
    const double bodyTop = r.CurrentY();
    int n = 0;
    // Rows are added until a second page exists. The row that triggered it must be wholly on page
    // 1, at the same y the first body row had on page 0.
    while (r.PageCount() < 2) {
        r.PutString("Row " + std::to_string(++n));
        r.PutMoney(true, 100);
        r.EndRow();
    }
    const std::string moved = "Row " + std::to_string(n);
    EXPECT_FALSE(PageHasText(r, 0, moved));
    EXPECT_NEAR(TextY(r, 1, moved), bodyTop, 1e-5);
    for (const char* text : {"Acme & Sons", "Test Report", "As at 31/03/10", "Reference", "Amount"})
        EXPECT_TRUE(PageHasText(r, 1, text)) << text;
    // The page header repeats exactly, rules included.
    EXPECT_EQ(r.Document().Pages[1].Lines.size(), r.Document().Pages[0].Lines.size());
    // Every text op must end, at Y plus one line height, at or above the page bottom.
    for (const TReportPage& page : r.Document().Pages)
        for (const TTextOp& op : page.Texts)
            EXPECT_LE(op.Y + r.LineHeight(), r.PageBottom() + 1e-6) << op.Text;
}

// One cell of 150 lines is taller than a page. It runs over at least three pages, and each page
// repeats the header, so the title count equals the page count.
TEST_F(ReportEngineTest, CellTallerThanThePageRunsOnWithTheHeader) {
    TSmallReport r;
    r.SetWrapMode(true);
    r.AddColumn(ckString, "Code", true, false, false, 0.6);
    r.AddColumn(ckString, "Notes", true, true, false, 2);
    r.PrintPageHeader();
    std::string notes;
    for (int i = 1; i <= 150; ++i)
        notes += "Note line " + std::to_string(i) + "\n";
    r.PutString("C1");
    r.PutString(notes);
    r.EndRow();
    r.PutString("NEXT");
    r.PutString("after");
    r.EndRow();
    ASSERT_GE(r.PageCount(), 3);
    EXPECT_EQ(CountText(r, "Note line 150"), 1);
    EXPECT_EQ(CountText(r, "Test Report"), r.PageCount());
    const int last = r.PageCount() - 1;
    EXPECT_TRUE(PageHasText(r, last, "NEXT"));
    // The next row starts below the last note line on the final page.
    EXPECT_GT(TextY(r, last, "NEXT"), TextY(r, last, "Note line 150"));
}

TEST_F(ReportEngineTest, FooterTexts) {
    struct Case {
        TReportTimestamp At;
        const char* Expected;
    } cases[] = {
        {{2009, 3, 5, 19, 45}, "Printed on 05 Mar 2009 at 07:45 PM"},
        {{2009, 3, 5, 0, 15}, "Printed on 05 Mar 2009 at 12:15 AM"},
        {{2010, 12, 31, 12, 0}, "Printed on 31 Dec 2010 at 12:00 PM"},
        {{2010, 1, 9, 11, 59}, "Printed on 09 Jan 2010 at 11:59 AM"},
    };
    for (const Case& c : cases) {
        // The override fixes the time the footer shows, and it takes effect when the report is
        // built. The footer uses a 12-hour clock: hour 0 shows as 12 AM, 12 shows as 12 PM, and 19
        // shows as 07 PM.
        SetReportTimestampOverride(&c.At);
        TSmallReport r;
        EXPECT_EQ(r.Document().FooterLeft, c.Expected);
    }

    TSmallReport r;
    r.AddColumn(ckString, "Text", true, false, false, 1);
    r.PrintPageHeader();
    r.NewPage();
    r.NewPage();
    ASSERT_EQ(r.PageCount(), 3);
    // The right footer is a template. ExpandCaption fills in the zero-based page index plus one
    // and the page count.
    EXPECT_EQ(r.Document().FooterRight, "Page {PAGE} of {NUMPAGES}");
    EXPECT_EQ(r.Document().ExpandCaption(r.Document().FooterRight, 0), "Page 1 of 3");
    EXPECT_EQ(r.Document().ExpandCaption(r.Document().FooterRight, 2), "Page 3 of 3");
}

// Visible columns start at 0.5 and are spaced 0.1 apart: b.Left = 0.5 + 1.0 + 0.1 = 1.6, and
// c.Left = 1.6 + 2.0 + 0.1 = 3.7. The hidden column takes no space, has Left 0 and has no totals.
TEST_F(ReportEngineTest, ColumnsAndSpreadWidth) {
    TSmallReport r;
    TColumn* a = r.AddColumn(ckString, "A", true, false, false, 1.0);
    TColumn* hidden = r.AddHiddenColumn(ckString, "H", 0.5);
    TColumn* b = r.AddColumn(ckString, "B", true, false, false, 2.0);
    TColumn* c = r.AddColumn(ckMoney, "C", true, false, true, 1.0);
    EXPECT_DOUBLE_EQ(a->Left, 0.5);
    EXPECT_DOUBLE_EQ(b->Left, 1.6);
    EXPECT_DOUBLE_EQ(c->Left, 3.7);
    EXPECT_TRUE(hidden->Hidden);
    EXPECT_DOUBLE_EQ(hidden->Left, 0);
    EXPECT_FALSE(hidden->Totals);
    // The 1.5 is shared equally among the three visible columns, adding 0.5 to each. Then b.Left =
    // 0.5 + 1.5 + 0.1 = 2.1 and c.Left = 2.1 + 2.5 + 0.1 = 4.7. The hidden column keeps its width.
    r.SpreadWidth(1.5);
    EXPECT_DOUBLE_EQ(a->Left, 0.5);
    EXPECT_DOUBLE_EQ(a->Width, 1.5);
    EXPECT_DOUBLE_EQ(b->Left, 2.1);
    EXPECT_DOUBLE_EQ(b->Width, 2.5);
    EXPECT_DOUBLE_EQ(c->Left, 4.7);
    EXPECT_DOUBLE_EQ(hidden->Width, 0.5);
    // Index counts from 1 in the order columns were added, hidden columns included.
    EXPECT_EQ(a->Index, 1);
    EXPECT_EQ(hidden->Index, 2);
}

// The hidden column still uses up the first Put, so the value goes into the export. Neither the
// value nor the caption is drawn.
TEST_F(ReportEngineTest, HiddenColumnsAreRecordedButNotPrinted) {
    TSmallReport r;
    r.SetWrapMode(true);
    r.AddHiddenColumn(ckString, "Code", 0.5);
    r.AddColumn(ckString, "Reference", true, false, false, 1);
    r.PrintPageHeader();
    r.PutString("SECRET");
    r.PutString("REF1");
    r.EndRow();
    EXPECT_FALSE(PageHasText(r, 0, "SECRET"));
    EXPECT_FALSE(PageHasText(r, 0, "Code"));
    EXPECT_TRUE(PageHasText(r, 0, "REF1"));
    EXPECT_EQ(r.Columns()[0]->RowText(0), "SECRET");
}

TEST_F(ReportEngineTest, MoneyIsRightAlignedAndAmountsLineUp) {
    TSmallReport r;
    r.SetWrapMode(true);
    TColumn* amount = r.AddColumn(ckMoney, "Amount", true, false, true, 1);
    r.PrintPageHeader();
    r.PutMoney(true, 25000);
    r.EndRow();
    r.PutMoney(true, -25000);
    r.EndRow();
    const auto& texts = r.Document().Pages[0].Texts;
    auto find = [&](const std::string& text) {
        return *std::find_if(texts.begin(), texts.end(),
                             [&](const TTextOp& op) { return op.Text == text; });
    };
    const TTextOp positive = find("250.00 ");
    const TTextOp negative = find("(250.00)");
    // A right-aligned text ends at the column's right edge, Left + Width.
    const double right = amount->Left + amount->Width;
    EXPECT_NEAR(positive.X + StandardWidth("250.00 "), right, 1e-5);
    EXPECT_NEAR(negative.X + StandardWidth("(250.00)"), right, 1e-5);
    // The digits end at the same place: the blank stands where the parenthesis does.
    EXPECT_NEAR(positive.X + StandardWidth("250.00"), negative.X + StandardWidth("(250.00"), 0.01);
}

TEST_F(ReportEngineTest, SeparatorAndAdvance) {
    TSmallReport r;
    r.AddColumn(ckString, "A", true, false, false, 1);
    r.AddColumn(ckString, "B", true, false, false, 2);
    r.PrintPageHeader();
    const std::size_t before = r.Document().Pages[0].Lines.size();
    const double y = r.CurrentY();
    // The rule spans the columns, from 0.5 to 0.5 + 1 + 0.1 + 2 = 3.6. It uses up one line height.
    r.DrawSeparator(rpsDot);
    ASSERT_EQ(r.Document().Pages[0].Lines.size(), before + 1);
    const TLineOp& rule = r.Document().Pages[0].Lines.back();
    EXPECT_EQ(rule.PenStyle, rpsDot);
    EXPECT_FLOAT_EQ(rule.X1, 0.5f);
    EXPECT_FLOAT_EQ(rule.X2, 3.6f);
    EXPECT_NEAR(r.CurrentY(), y + r.LineHeight(), 1e-9);

    // Advancing just past the page bottom starts a second page.
    r.Advance(r.PageBottom() - r.CurrentY() + 0.01);
    EXPECT_EQ(r.PageCount(), 2);
}

TEST_F(ReportEngineTest, LandscapeSwapsThePage) {
    TSmallReport r;
    // The page size is A4 in inches.
    EXPECT_NEAR(r.Document().PageWidth, 8.2677, 1e-3);
    EXPECT_NEAR(r.Document().PageHeight, 11.6929, 1e-3);
    const double portraitBottom = r.PageBottom();
    r.SetLandscape(true);
    EXPECT_NEAR(r.Document().PageWidth, 11.6929, 1e-3);
    // Landscape swaps width and height, so the bottom moves up by the difference, 11.6929 -
    // 8.2677.
    EXPECT_NEAR(r.PageBottom(), portraitBottom - (11.6929 - 8.2677), 1e-3);
}

TEST_F(ReportEngineTest, PagesReplayOntoAnImage) {
    TSmallReport r;
    r.SetWrapMode(true);
    r.AddColumn(ckString, "Reference", true, false, false, 1);
    r.PrintPageHeader();
    r.PutString("REF1");
    r.EndRow();
    // The image is drawn at 50 pixels per inch. The painter is scoped so that it finishes before
    // the pixels are read.
    QImage image(static_cast<int>(r.Document().PageWidth * 50),
                 static_cast<int>(r.Document().PageHeight * 50), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        r.Document().PaintPage(painter, 0, 50);
    }
    // The title band at the top and the footer rule at the bottom are inked.
    auto inked = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 240) return true;
        return false;
    };
    // Rows 25 to 60 are 0.5 to 1.2 inches, where the title band is drawn.
    EXPECT_TRUE(inked(25, 60));
    const int footer = static_cast<int>(r.Document().FooterTop() * 50);
    EXPECT_TRUE(inked(footer - 1, footer + 2));
    // The band just above the footer rule must be blank, because the one body row sits near the
    // top.
    EXPECT_FALSE(inked(footer - 40, footer - 5));
    // Painting page 5 of a one-page document throws Exception.
    EXPECT_THROW(r.Document().PaintPage(*std::make_unique<QPainter>(&image), 5, 50), Exception);
}
