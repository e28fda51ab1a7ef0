/*
 * Converts between calendar dates and day numbers counted from 1 January 1600, which is day 0. On
 * top of that it moves dates by months, writes them as "dd/mm/yy" or "YYYY-MM-DD", and reads ISO
 * or day-first text. Every public entry point goes through EncodeDate or DecodeDate, so years
 * outside 1600-3999 are refused in one place. SystemToday reads the local clock and encodes it the
 * same way.
 */
#include "model/DateUtils.h"

#include <cstdio>
#include <ctime>

namespace {

// Days from 1 January 1970 to a proleptic Gregorian date (valid for any year here).
long long DaysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls last, which puts January and
    // February in the previous year; era counts whole 400-year cycles and rounds down for negative
    // years.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
}

// This inverts DaysFromCivil: the day count is split into 400-year cycles, then years, then a
// March-based month and day, and January and February are moved back into the following year.
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Day numbers are offsets from 1 January 1600, so EncodeDate(1600, 1, 1) is 0 and LastDay is the
// number of 31 December 3999.
const long long Epoch1600 = DaysFromCivil(1600, 1, 1);
const long long LastDay = DaysFromCivil(3999, 12, 31) - DaysFromCivil(1600, 1, 1);

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

Date EncodeDate(int year, int month, int day) {
    if (year < MinDateYear || year > MaxDateYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return BadDate;
    // The day is checked against DaysInMonth above because the arithmetic would otherwise roll 30
    // February into March rather than refuse it.
    return static_cast<Date>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - Epoch1600);
}

bool DecodeDate(Date date, int& year, int& month, int& day) {
    if (date < 0 || date > LastDay) return false;
    CivilFromDays(Epoch1600 + date, year, month, day);
    return true;
}

Date IncDateMonths(Date date, int months) {
    int year, month, day;
    if (!DecodeDate(date, year, month, day)) return BadDate;
    int extraDays = 0;
    // Days past the 28th are set aside so that every target month can take the day. For example,
    // 31 May 2023 back 3 months encodes 28 February 2023 and then adds 3, giving 3 March.
    if (day > 28) {
        extraDays = day - 28;
        day = 28;
    }
    // Month index from year 0 keeps the carry right in both directions.
    long long total = static_cast<long long>(year) * 12 + (month - 1) + months;
    // This is floor division: a total of -1 gives year -1 and month 12, which the range check
    // below then refuses.
    long long newYear = total >= 0 ? total / 12 : (total - 11) / 12;
    int newMonth = static_cast<int>(total - newYear * 12) + 1;
    if (newYear < MinDateYear || newYear > MaxDateYear) return BadDate;
    Date rebuilt = EncodeDate(static_cast<int>(newYear), newMonth, day);
    if (rebuilt == BadDate) return BadDate;
    Date result = rebuilt + extraDays;
    // Adding the set-aside days can pass 31 December 3999 even when the rebuilt date is in range.
    if (result > LastDay) return BadDate;
    return result;
}

std::string DateToText(Date date) {
    // Day 0 and below give empty text, so a record's "no date" shows blank.
    if (date <= 0) return std::string();
    int year, month, day;
    if (!DecodeDate(date, year, month, day)) return "Bad date";
    // By hand: every grid row formats dates, and snprintf costs more than the rest of a row.
    const int yy = year % 100;
    const char text[8] = {char('0' + day / 10),   char('0' + day % 10),   '/',
                          char('0' + month / 10), char('0' + month % 10), '/',
                          char('0' + yy / 10),    char('0' + yy % 10)};
    return std::string(text, sizeof text);
}

bool ParseIsoDate(std::string_view text, Date& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    auto number = [&](std::size_t from, std::size_t length, int& value) {
        value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year, month, day;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return false;
    // EncodeDate does the month, day and year-range checks; date is written only on success.
    Date parsed = EncodeDate(year, month, day);
    if (parsed == BadDate) return false;
    date = parsed;
    return true;
}

std::string DateToIsoText(Date date) {
    int year, month, day;
    if (!DecodeDate(date, year, month, day)) return std::string();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

bool IsStorableDate(Date date) {
    return date > 0 && date <= LastDay;
}

std::string StorableDatesText() {
    return "dates from 02/01/1600 to 31/12/3999";
}

TDateArgument ParseDateArgument(std::string_view text, bool dayFirst, Date& date) {
    // Digits from text[from] up to the next separator or the end; between one and maxDigits.
    auto number = [&](std::size_t& pos, std::size_t minDigits, std::size_t maxDigits, int& value) {
        const std::size_t from = pos;
        value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' &&
               pos - from < maxDigits) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        // Reading stops at maxDigits, so "12345" read as a four-digit year leaves pos on the 5,
        // and the form then fails at the separator or end test.
        return pos - from >= minDigits;
    };
    auto separator = [&](std::size_t& pos, char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    };
    int year = 0, month = 0, day = 0;
    std::size_t pos = 0;
    // The ISO form is tried first; with dayFirst, "5/3/2024" then reads day 5, month 3, year 2024.
    bool read = number(pos, 4, 4, year) && separator(pos, '-') && number(pos, 2, 2, month) &&
                separator(pos, '-') && number(pos, 2, 2, day) && pos == text.size();
    if (!read && dayFirst) {
        pos = 0;
        read = number(pos, 1, 2, day) && separator(pos, '/') && number(pos, 1, 2, month) &&
               separator(pos, '/') && number(pos, 4, 4, year) && pos == text.size();
    }
    // Month and day are checked here, before EncodeDate, so a day that does not exist (31 April)
    // is NotADate, and a BadDate from EncodeDate below can only mean a year outside 1600-3999.
    if (!read || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return TDateArgument::NotADate;
    const Date parsed = EncodeDate(year, month, day);
    // 1600-01-01 encodes to 0, which IsStorableDate refuses, so it is NotStorable too.
    if (parsed == BadDate || !IsStorableDate(parsed)) return TDateArgument::NotStorable;
    date = parsed;
    return TDateArgument::Ok;
}

Date SystemToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
