/*
 * Tests the helpers that check and read what a user types into the invoice screen. They cover date
 * range errors, the date forms that are accepted, money text read as cents (both as typed into an
 * edit and as read from a grid cell) and the long date format. Each test runs a table of cases
 * through one helper and traces the case that fails.
 */
#include "transactions/EditHelpers.h"

#include "model/DateUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shorthand so the case tables read as year, month, day.
Date D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// An empty date and an unparsable date give the same message. The bounds are inclusive: the first
// and last days of the years 2000 to 2099 pass, and the day just outside gets the matching minimum
// or maximum message.
TEST(EditHelpersTest, DateEditErrorKeepsTheRangeOfTheCentury) {
    struct TCase {
        Date Value;
        const char* Error;
    } cases[] = {
        {NoDate, "Please enter a valid date"},
        {BadDate, "Please enter a valid date"},
        {D(1999, 12, 31), "The minimum date allowed is 01/01/2000"},
        {D(1800, 6, 1), "The minimum date allowed is 01/01/2000"},
        {D(2000, 1, 1), ""},
        {D(2010, 3, 31), ""},
        {D(2099, 12, 31), ""},
        {D(2100, 1, 1), "The maximum date allowed is 31/12/2099"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(DateEditError(c.Value), c.Error);
    }
}

// The day comes before the month, and a two-digit year lands in the 2000s. Field widths are
// strict: a three-digit or five-digit year, a padded three-digit day, dashes in day-first order
// and a trailing space are all refused, as are impossible days.
TEST(EditHelpersTest, TypedDatesTakeTheFormsAUserTypes) {
    struct TCase {
        const char* Text;
        Date Expected; // NoDate: refused
    } cases[] = {
        {"5/3/10", D(2010, 3, 5)},
        {"5/3/2010", D(2010, 3, 5)},
        {"05/03/10", D(2010, 3, 5)},
        {"31/12/2099", D(2099, 12, 31)},
        {"1/1/99", D(2099, 1, 1)}, // two-digit years are this century's
        {"2010-03-05", D(2010, 3, 5)},
        {"29/2/12", D(2012, 2, 29)},
        {"29/2/11", NoDate},
        {"32/1/10", NoDate},
        {"5/13/10", NoDate},
        {"5/3/201", NoDate},
        {"5/3/20100", NoDate},
        {"005/3/10", NoDate},
        {"5-3-10", NoDate},
        {"5/3", NoDate},
        {"5/3/10 ", NoDate},
        {"", NoDate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The sentinel shows that a refused text leaves the output untouched instead of zeroing
        // it.
        Date date = 12345;
        EXPECT_EQ(ParseDateText(c.Text, date), c.Expected != NoDate);
        EXPECT_EQ(date, c.Expected != NoDate ? c.Expected : 12345);
    }
}

// Half a cent goes to the even cent, so 0.125 reads 12 and 0.135 reads 14. "12,50" is refused as
// typed text, but a grid cell skips the comma and reads 1250.00.
TEST(EditHelpersTest, MoneyTextAndGridCellsReadAsCents) {
    struct TCase {
        const char* Text;
        bool Typed;  // ParseMoneyText accepts it
        Money Cents; // what it types
        Money Cell;  // what a grid cell holding it reads as
    } cases[] = {
        {"1234.56", true, 123456, 123456},
        {"1,234.56", true, 123456, 123456},
        {"$1,234.56", true, 123456, 123456},
        {"-$1,234.56", true, -123456, -123456},
        {"33.33", true, 3333, 3333},
        {"0.125", true, 12, 12},
        {"0.135", true, 14, 14},
        {"12,50", false, 0, 125000},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {"abc", false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The sentinel shows that a refused text leaves the output alone.
        Money cents = -1;
        EXPECT_EQ(ParseMoneyText(c.Text, cents), c.Typed);
        EXPECT_EQ(cents, c.Typed ? c.Cents : -1);
        EXPECT_EQ(GridMoneyValue(c.Text), c.Cell);
    }
    // A grid cell ignores the currency sign and any separators; empty and "-" read as zero.
    EXPECT_EQ(GridMoneyValue("$1,23,4.50"), 123450);
    EXPECT_EQ(GridMoneyValue("\xA3 1,000.00"), 100000);
    EXPECT_EQ(GridMoneyValue("-\xA3 0.05"), -5);
    // Here ',' serves as the decimal mark and '.' is skipped, so the text reads 1234.50.
    EXPECT_EQ(GridMoneyValue("1.234,50", ".", ","), 123450);
}

TEST(EditHelpersTest, LongDateTextHasFourDigitYears) {
    EXPECT_EQ(LongDateText(D(2000, 1, 1)), "01/01/2000");
    EXPECT_EQ(LongDateText(NoDate), "");
}

} // namespace
