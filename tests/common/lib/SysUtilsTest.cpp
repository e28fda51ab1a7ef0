/*
 * Checks the file-name, text and locale helpers against fixed expected strings, mostly by looping
 * over tables of cases so a failure names its input. The locale tests change the shared
 * FormatSettings() object and rely on their fixture to restore the defaults afterwards.
 */
#include "common/lib/SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(PathHelpers, NamesAndExtensions) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
        const char* withIni;
    };
    // Each row fixes how a name splits. The path keeps its trailing slash and the extension keeps
    // its dot. A dot inside a directory name is no extension. ChangeFileExt appends when there is
    // no extension and replaces it when there is, and an empty name still gains ".INI".
    const Case cases[] = {
        {"/opt/ravelin/ravelin", "/opt/ravelin/", "ravelin", "", "/opt/ravelin/ravelin.INI"},
        {"/opt/ravelin/RAVELIN.EXE", "/opt/ravelin/", "RAVELIN.EXE", ".EXE",
         "/opt/ravelin/RAVELIN.INI"},
        {"/a.b/file", "/a.b/", "file", "", "/a.b/file.INI"},
        {"plain.txt", "", "plain.txt", ".txt", "plain.INI"},
        {"", "", "", "", ".INI"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".INI"), c.withIni) << c.name;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/x/"), "/x");
    // A lone root slash is kept rather than reduced to empty text.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(TextHelpers, CaseAndFormat) {
    EXPECT_EQ(UpperCase("ravelin.exe"), "RAVELIN.EXE");
    EXPECT_EQ(LowerCase("Max_Wait"), "max_wait");
    EXPECT_TRUE(SameText("Lock Settings", "LOCK settings"));
    EXPECT_FALSE(SameText("abc", "abd"));
    EXPECT_EQ(TrimText("  a b \t"), "a b");
    EXPECT_EQ(Format("%s Lock (%d) timed out after %d seconds", "Company File", 7, 300),
              "Company File Lock (7) timed out after 300 seconds");
    // A 5000-character argument comes back whole, so Format does not cut its output at that size.
    EXPECT_EQ(Format("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

class LocaleTest : public ::testing::Test {
protected:
    // Tests assign into the object FormatSettings() returns, so resetting it here keeps a comma
    // separator or a changed date format out of later tests.
    void TearDown() override { FormatSettings() = TFormatSettings(); }
};

TEST_F(LocaleTest, FloatTextFollowsTheDecimalSeparator) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.1f widened to double is not exactly 0.1, so its text runs to fifteen significant digits
    // instead of "0.1".
    const Case cases[] = {{11.7, "11.7"},
                          {8.25, "8.25"},
                          {0, "0"},
                          {-3.5, "-3.5"},
                          {static_cast<double>(0.1f), "0.100000001490116"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value), c.text);
        double back = -1;
        EXPECT_TRUE(TryStrToFloat(c.text, back));
        // Fifteen digits bring a single-precision value back to the same single.
        EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.value)) << c.text;
    }
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(8.25), "8,25");
    double v = 0;
    EXPECT_TRUE(TryStrToFloat("8,25", v));
    EXPECT_DOUBLE_EQ(v, 8.25);
    // With a comma separator a dot is refused, so parsing follows the current separator only.
    EXPECT_FALSE(TryStrToFloat("8.25", v));
    for (const char* bad : {"", "abc", "1x", "nan", "inf"})
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
}

TEST_F(LocaleTest, DatesAndTimesAsText) {
    // 45000 is 15 March 2023; .75 is 18:00.
    EXPECT_EQ(DateToStr(45000.75), "15/03/2023");
    EXPECT_EQ(TimeToStr(45000.75), "18:00:00");
    EXPECT_EQ(DateTimeToStr(45000.75), "15/03/2023 18:00:00");
    EXPECT_EQ(DateTimeToStr(45000), "15/03/2023");
    EXPECT_EQ(DateToStr(0), "30/12/1899");
    double v = 0;
    ASSERT_TRUE(TryStrToDateTime("15/03/2023 18:00:00", v));
    EXPECT_DOUBLE_EQ(v, 45000.75);
    // Day 0 is 30/12/1899, so 31/12/1899 is 1 and 1/1/1900 is 2; one-digit day and month parts are
    // accepted.
    ASSERT_TRUE(TryStrToDate("1/1/1900", v));
    EXPECT_DOUBLE_EQ(v, 2);
    ASSERT_TRUE(TryStrToTime("06:30", v));
    EXPECT_DOUBLE_EQ(v, 6.5 / 24);
    // An impossible day, month 13 and hour 25 are rejected rather than rolled over.
    for (const char* bad : {"", "31/02/2023", "1/13/2023", "x", "25:00:00"})
        EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;

    // DateToStr then writes year-first text with dashes, and TryStrToDate reads the same layout
    // back.
    FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    FormatSettings().DateSeparator = '-';
    EXPECT_EQ(DateToStr(45000), "2023-03-15");
    ASSERT_TRUE(TryStrToDate("2023-03-15", v));
    EXPECT_DOUBLE_EQ(v, 45000);
}

} // namespace
