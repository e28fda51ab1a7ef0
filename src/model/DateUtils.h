#pragma once

#include <string>
#include <string_view>

#include "common/Values.h"

// Calendar years that day numbers can hold.
constexpr int MinDateYear = 1600;
constexpr int MaxDateYear = 3999;

// Day number of a calendar date, or BadDate when the date is not valid or outside 1600-3999.
Date EncodeDate(int year, int month, int day);
// Calendar date of a day number; false (and nothing set) outside 1 January 1600 - 31 December
// 3999.
bool DecodeDate(Date date, int& year, int& month, int& day);
// True for a Gregorian leap year.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The date moved by whole months, keeping days above 28 as extra days after the 28th of the
// target month (31 May back 3 months is 28 February + 3 days). BadDate when the date cannot be
// split or the result falls outside the calendar range.
Date IncDateMonths(Date date, int months);

// "dd/mm/yy"; empty for a date that is not positive; "Bad date" when it cannot be converted.
std::string DateToText(Date date);
// "YYYY-MM-DD" (as given to --session-date); false for anything else or an invalid date.
bool ParseIsoDate(std::string_view text, Date& date);
// "YYYY-MM-DD", or empty for a date that cannot be converted.
std::string DateToIsoText(Date date);

// The days a record can hold: day 0 (1 January 1600) stands for "no date", so they run from
// 2 January 1600 to 31 December 3999.
bool IsStorableDate(Date date);
// "dates from 02/01/1600 to 31/12/3999"
std::string StorableDatesText();

enum class TDateArgument { Ok, NotADate, NotStorable };
// A date given on a command line: "YYYY-MM-DD" or, with dayFirst, also "dd/mm/yyyy" (day and
// month of one or two digits, a four-digit year). NotADate for other text or a day that does
// not exist; NotStorable for a real day that no record can hold (1 January 1600 included, which
// would read as no date). date is set only for Ok.
TDateArgument ParseDateArgument(std::string_view text, bool dayFirst, Date& date);

// Today's date from the system clock (local time).
Date SystemToday();
