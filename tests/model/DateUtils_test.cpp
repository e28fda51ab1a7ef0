/*
 * Checks the day-number calendar the model uses, in which a Date counts days from 1 January 1600
 * as day 0 up to 31 December 3999. EncodeDate, DecodeDate, DateToText, IncDateMonths and the ISO
 * and command-line parsers are each driven through tables of cases. A refusal shows as -1, false
 * or a non-Ok result. The tests seed their outputs first, so they can show that a refused call
 * leaves them untouched.
 */
#include <gtest/gtest.h>

#include "model/DateUtils.h"

namespace {
// 146097 is the length in days of one 400-year Gregorian cycle, which holds 97 leap years, so one
// cycle after day 0 is 1 January 2000.
constexpr Date Day2000 = 146097; // 1 January 2000
// Six cycles give 876582 days for 1600 through 3999, and the last index is one less.
constexpr Date LastDay = 876581; // 31 December 3999: six 400-year cycles less one day
} // namespace

// EncodeDate gives -1 both for a calendar date that does not exist and for a real date outside the
// range, so the result alone does not tell the two apart.
TEST(DateUtilsTest, CalendarDatesToDayNumbers) {
    struct Case {
        int Year, Month, Day;
        Date Expected;
    };
    // Worked numbers: 1601-01-01 is 366 because 1600 itself has 366 days, and 1700-01-01 is 100 ×
    // 365 + 25 = 36525, since 1700 is a century year not divisible by 400 and so has no leap day.
    const Case cases[] = {
        {1600, 1, 1, 0},
        {1600, 1, 2, 1},
        {1600, 2, 29, 59}, // 1600 is a leap year
        {1600, 3, 1, 60},
        {1601, 1, 1, 366},
        {1700, 1, 1, 36525},      // 25 leap years in the first century
        {1700, 3, 1, 36525 + 59}, // 1700 is not a leap year
        {1999, 12, 31, Day2000 - 1},
        {2000, 1, 1, Day2000},
        {2000, 2, 29, Day2000 + 59}, // 2000 is a leap year
        {2000, 3, 1, Day2000 + 60},
        {2001, 1, 1, Day2000 + 366},
        {3999, 12, 31, LastDay},
        // Invalid calendar dates and years outside 1600-3999.
        {1900, 2, 29, -1},
        {2100, 2, 29, -1},
        {2023, 2, 29, -1},
        {2024, 4, 31, -1},
        {2024, 0, 1, -1},
        {2024, 13, 1, -1},
        {2024, 1, 0, -1},
        {2024, 1, 32, -1},
        {1599, 12, 31, -1},
        {4000, 1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Expected)
            << c.Year << "-" << c.Month << "-" << c.Day;
}

TEST(DateUtilsTest, EveryDayOfTheRangeRoundTrips) {
    int year = 1600, month = 1, day = 1;
    // Walks every day number in range while a separate year-month-day counter advances by
    // DaysInMonth. A gap, a repeat or a wrong month length anywhere in the 876582 days fails at
    // the first bad day, and ASSERT stops there instead of flooding the log.
    for (Date date = 0; date <= LastDay; ++date) {
        int y, m, d;
        ASSERT_TRUE(DecodeDate(date, y, m, d)) << date;
        // Consecutive day numbers are consecutive calendar days.
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << date;
        ASSERT_EQ(EncodeDate(y, m, d), date);
        if (++day > DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // The outputs start at 7 so the checks after the failing decodes can show they were not
    // written.
    int y = 7, m = 7, d = 7;
    EXPECT_FALSE(DecodeDate(-1, y, m, d));
    EXPECT_FALSE(DecodeDate(LastDay + 1, y, m, d));
    EXPECT_EQ(y, 7);
}

TEST(DateUtilsTest, DateToText) {
    struct Case {
        Date Value;
        const char* Text;
    };
    // Day 0 and negative numbers print as empty text, so 1 January 1600 itself has no printed
    // form. Years print as two digits, which is why 1600, 2000 and 3999 show as 00, 00 and 99, and
    // anything after LastDay prints "Bad date".
    const Case cases[] = {
        {0, ""},
        {-1, ""},
        {-500, ""},
        {1, "02/01/00"},
        {Day2000, "01/01/00"},
        {EncodeDate(2024, 2, 29), "29/02/24"},
        {EncodeDate(2009, 11, 5), "05/11/09"},
        {LastDay, "31/12/99"},
        {LastDay + 1, "Bad date"},
        {2147483647, "Bad date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateToText(c.Value), c.Text) << c.Value;
}

TEST(DateUtilsTest, MovingBackByMonthsKeepsDaysAbove28AsExtraDays) {
    struct Case {
        Date From;
        int Months;
        Date Expected;
    };
    // A day above 28 is cut to 28 in the target month, and the cut days are added back after it.
    // Traced: 31 May 2023 back 3 months gives 28 February 2023 plus 3 days, which is 3 March; in
    // 2024 the same lands on 2 March because February has 29 days. Days of 28 or less move
    // unchanged, and a result before day 0 gives -1.
    const Case cases[] = {
        {EncodeDate(2023, 5, 31), -3, EncodeDate(2023, 3, 3)}, // 28 Feb + 3, common year
        {EncodeDate(2024, 5, 31), -3, EncodeDate(2024, 3, 2)}, // 28 Feb + 3, leap year
        {EncodeDate(2024, 6, 30), -6, EncodeDate(2023, 12, 30)},
        {EncodeDate(2024, 5, 31), -6, EncodeDate(2023, 12, 1)}, // 28 Nov + 3
        {EncodeDate(2024, 5, 31), -12, EncodeDate(2023, 5, 31)},
        {EncodeDate(2024, 2, 29), -12, EncodeDate(2023, 3, 1)}, // 28 Feb 2023 + 1
        {EncodeDate(2024, 1, 15), -3, EncodeDate(2023, 10, 15)},
        {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 3, 2)},
        {EncodeDate(2024, 12, 28), -12, EncodeDate(2023, 12, 28)},
        {EncodeDate(2023, 11, 30), 3, EncodeDate(2024, 3, 1)}, // forward: 28 Feb 2024 + 2
        {EncodeDate(1600, 2, 15), -3, -1},                     // before the calendar range
        {-1, -3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncDateMonths(c.From, c.Months), c.Expected)
            << DateToText(c.From) << " by " << c.Months;
}

TEST(DateUtilsTest, IsoDates) {
    Date date = 0;
    EXPECT_TRUE(ParseIsoDate("2024-02-29", date));
    EXPECT_EQ(date, EncodeDate(2024, 2, 29));
    EXPECT_EQ(DateToIsoText(date), "2024-02-29");
    // Each text must be refused: wrong separators, one-digit fields, text before or after the
    // date, 29 February in a common year, or a year before 1600. The target keeps 12345 each time.
    for (const char* bad : {"", "2023-02-29", "2024-2-29", "2024/02/29", "abcd-ef-gh",
                            "2024-02-29x", "1599-12-31", " 2024-02-2"}) {
        Date untouched = 12345;
        EXPECT_FALSE(ParseIsoDate(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 12345) << bad;
    }
}

TEST(DateUtilsTest, TodayIsAValidDate) {
    int y, m, d;
    // SystemToday comes from the machine clock, so this only checks that it decodes and is not
    // earlier than 2024.
    EXPECT_TRUE(DecodeDate(SystemToday(), y, m, d));
    EXPECT_GE(y, 2024);
}

// ParseDateArgument reads yyyy-mm-dd, or with DayFirst d/m/yyyy where day and month take one or
// two digits; without DayFirst a day-first text is NotADate, and the year always needs four
// digits. A real date outside day 1 to LastDay, day 0 included, is NotStorable, and text that is
// no date is NotADate. On either refusal the target is left as it was.
TEST(DateUtilsTest, CommandLineDatesAreDaysARecordCanHold) {
    struct Case {
        const char* Text;
        bool DayFirst;
        TDateArgument Read;
        Date Expected;
    } cases[] = {
        {"2010-03-31", false, TDateArgument::Ok, EncodeDate(2010, 3, 31)},
        {"31/03/2010", true, TDateArgument::Ok, EncodeDate(2010, 3, 31)},
        {"1/3/2010", true, TDateArgument::Ok, EncodeDate(2010, 3, 1)},
        {"31/03/2010", false, TDateArgument::NotADate, NoDate},
        // Day 0 is "no date": it would be replaced by today's date without a word.
        {"1600-01-01", false, TDateArgument::NotStorable, NoDate},
        {"01/01/1600", true, TDateArgument::NotStorable, NoDate},
        {"1600-01-02", false, TDateArgument::Ok, 1},
        {"02/01/1600", true, TDateArgument::Ok, 1},
        {"3999-12-31", false, TDateArgument::Ok, EncodeDate(3999, 12, 31)},
        {"4000-01-01", false, TDateArgument::NotStorable, NoDate},
        {"31/12/4000", true, TDateArgument::NotStorable, NoDate},
        {"1599-12-31", false, TDateArgument::NotStorable, NoDate},
        {"0000-01-01", false, TDateArgument::NotStorable, NoDate},
        {"2010-02-30", false, TDateArgument::NotADate, NoDate},
        {"31/02/2010", true, TDateArgument::NotADate, NoDate},
        {"2010-13-01", false, TDateArgument::NotADate, NoDate},
        {"1/1/10", true, TDateArgument::NotADate, NoDate}, // no two-digit years here
        {"2010-3-31", false, TDateArgument::NotADate, NoDate},
        {" 2010-03-31", false, TDateArgument::NotADate, NoDate},
        {"", true, TDateArgument::NotADate, NoDate},
    };
    for (const Case& c : cases) {
        // Starting from NoDate lets the Expected column show refusals as "left as it was".
        Date date = NoDate;
        EXPECT_EQ(ParseDateArgument(c.Text, c.DayFirst, date), c.Read) << c.Text;
        EXPECT_EQ(date, c.Expected) << c.Text;
    }
    // The storable range in this text starts at day 1, not day 0, and uses four-digit years,
    // unlike DateToText.
    EXPECT_EQ(StorableDatesText(), "dates from 02/01/1600 to 31/12/3999");
}
