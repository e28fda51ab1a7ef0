/*
 * Checks the markup helpers that build and strip HTML-like tags and join lines with carriage
 * returns. It also checks THTMLTable, which stores text by column and renders each row as one
 * line, with IND tags placing each cell at a pixel position. Widths come from an ITextMeasurer.
 * TFixedMeasurer makes them predictable, so the positions in the expected text can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include "common/database/Collections.h"
#include "model/Markup.h"

namespace {
// Every character is `Pixels` wide.
struct TFixedMeasurer : ITextMeasurer {
    explicit TFixedMeasurer(int pixels) : Pixels(pixels) {}
    // Width is the byte count times Pixels, so "bbb" at 10 pixels is 30; Calls counts each query.
    int TextWidth(std::string_view text) override {
        ++Calls;
        return static_cast<int>(text.size()) * Pixels;
    }
    int Pixels;
    int Calls = 0;
};
} // namespace

TEST(MarkupTest, TagHelpers) {
    EXPECT_EQ(BoldText("Total"), "<B>Total</B>");
    EXPECT_EQ(RedText("Void"), "<FONT color=\"clred\">Void</FONT>");
    EXPECT_EQ(RightAlignedText("$1.00"), "<P align=\"right\">$1.00</P>");
    EXPECT_EQ(IndentMarkup(-3), "<IND x=\"-3\">");
}

TEST(MarkupTest, StripTags) {
    struct Case {
        const char* In;
        const char* Out;
    };
    // A tag runs from a '<' to the next '>'. A '<' with no later '>' stays as text and a lone '>'
    // is kept, so "<<x>y" loses everything up to its only '>'.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"<B>bold</B> text", "bold text"},
        {"<FONT color=\"clred\">x</FONT><IND x=\"80\">y", "xy"},
        {"<<x>y", "y"},
        {"a>b", "a>b"},
        {"<>", ""},
        {"a < b", "a < b"}, // no ">" follows, so no tag
        {"<B>a < b", "a < b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripTags(c.In), c.Out) << c.In;
}

TEST(MarkupTest, AppendLine) {
    struct Case {
        const char* Destination;
        const char* Text;
        const char* Prefix;
        const char* Result;
    };
    // Empty Text leaves the destination as it was, even with a prefix. Otherwise "\r" goes in only
    // when the destination already holds something.
    const Case cases[] = {
        {"", "", "Ph ", ""},
        {"Name", "", "Ph ", "Name"},
        {"", "021 555", "Ph ", "Ph 021 555"},
        {"Name", "021 555", "Ph ", "Name\rPh 021 555"},
        {"A\rB", "C", "", "A\rB\rC"},
    };
    for (const Case& c : cases) {
        std::string destination = c.Destination;
        AppendLine(destination, c.Text, c.Prefix);
        EXPECT_EQ(destination, c.Result);
    }
}

TEST(THTMLTableTest, ConstructionAndRows) {
    // Three columns of two empty rows each; the last column is right-justified and the others
    // left. SetCell takes the column, then the row. AddRow appends below the existing rows, and a
    // column or row index out of range throws CollException.
    THTMLTable table(3, 2);
    ASSERT_EQ(table.ColumnCount(), 3);
    EXPECT_EQ(table.Column(0).Alignment, taLeftJustify);
    EXPECT_EQ(table.Column(1).Alignment, taLeftJustify);
    EXPECT_EQ(table.Column(2).Alignment, taRightJustify);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.Column(i).Cells, (std::vector<std::string>{"", ""}));
        EXPECT_EQ(table.Column(i).Width, 0);
    }
    table.AddRow({"a", "b"});
    table.SetCell(2, 0, "z");
    EXPECT_EQ(table.Column(0).Cells, (std::vector<std::string>{"", "", "a"}));
    EXPECT_EQ(table.Column(1).Cells, (std::vector<std::string>{"", "", "b"}));
    EXPECT_EQ(table.Column(2).Cells, (std::vector<std::string>{"z", "", ""}));
    EXPECT_THROW(table.SetCell(3, 0, "x"), CollException);
    EXPECT_THROW(table.SetCell(0, 3, "x"), CollException);
    EXPECT_THROW(table.SetCell(-1, 0, "x"), CollException);
}

TEST(THTMLTableTest, RenderWithoutCanvasLeavesWidthsAtZero) {
    THTMLTable table(3, 0);
    table.AddRow({"Invoice", "R1", "$5.00"});
    table.AddRow({"Cr. Note", "R22", "-$1.00"});
    std::string text = "replaced";
    // With no measurer every width stays 0, so columns start 10 pixels apart. The text passed in
    // is replaced, not appended to.
    table.Render(nullptr, text);
    // Column 0 sits at 0 (no tag), then each column starts 10 pixels after the previous one.
    EXPECT_EQ(text, "Invoice<IND x=\"10\">R1<IND x=\"20\">$5.00\r"
                    "Cr. Note<IND x=\"10\">R22<IND x=\"20\">-$1.00\r");
}

TEST(THTMLTableTest, RenderAlignsMeasuredColumns) {
    THTMLTable table(3, 0);
    table.Column(1).Alignment = taCenter;
    table.AddRow({"a", "cc", "d"});
    table.AddRow({"bbb", "c", "dddd"});
    table.AddRow({"", "", ""});
    TFixedMeasurer canvas(10);
    // Widths are the widest cell per column: 30, 20 and 40. Centred column 1 puts "c" at 40 + (20
    // - 10) / 2 = 45. Right-justified column 2 puts "d" at 70 + 40 - 10 = 100. Empty cells still
    // get a tag at their aligned place, 50 and 110.
    std::string text = table.Render(&canvas);
    EXPECT_EQ(table.Column(0).Width, 30);
    EXPECT_EQ(table.Column(1).Width, 20);
    EXPECT_EQ(table.Column(2).Width, 40);
    // Column 1 starts at 30 + 10, column 2 at 40 + 20 + 10.
    EXPECT_EQ(text, "a<IND x=\"40\">cc<IND x=\"100\">d\r"
                    "bbb<IND x=\"45\">c<IND x=\"70\">dddd\r"
                    "<IND x=\"50\"><IND x=\"110\">\r");
}

TEST(THTMLTableTest, CentredCellsHalveTowardsZero) {
    THTMLTable table(2, 0);
    table.Column(0).Alignment = taCenter;
    table.AddRow({"abc", "x"});
    table.AddRow({"a", "x"});
    TFixedMeasurer canvas(5);
    // Width 15; "a" is 5 wide: (15 - 5) / 2 = 5. Position 0 gives no tag.
    EXPECT_EQ(table.Render(&canvas), "abc<IND x=\"25\">x\r<IND x=\"5\">a<IND x=\"25\">x\r");
    // The halving truncates, so a half-pixel offset of 4.5 becomes 4.
    THTMLTable odd(1, 0);
    odd.Column(0).Alignment = taCenter;
    odd.AddRow({"abcd"});
    odd.AddRow({"a"});
    TFixedMeasurer three(3);
    // Width 12; "a" is 3 wide: (12 - 3) / 2 = 4.
    EXPECT_EQ(odd.Render(&three), "abcd\r<IND x=\"4\">a\r");
}
