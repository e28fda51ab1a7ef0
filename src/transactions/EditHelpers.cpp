/*
 * Implements the value rules of the entry screens' edits: the date range checks and their
 * messages, and parsing of typed dates and money. It also reads a formatted money cell back to
 * cents and finds a supplier by pointer. The functions share no state, and the money routines hand
 * the final conversion to TextToMoney.
 */
#include "transactions/EditHelpers.h"

#include "model/DateUtils.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"

#include <cstdio>

Date MinEditDate() {
    return EncodeDate(2000, 1, 1);
}

Date MaxEditDate() {
    return EncodeDate(2099, 12, 31);
}

std::string LongDateText(Date date) {
    int year, month, day;
    // Zero, negative and undecodable dates give an empty text.
    if (date <= 0 || !DecodeDate(date, year, month, day)) return std::string();
    char buffer[16];
    // The day comes first: 5 March 2024 reads "05/03/2024".
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", day, month, year);
    return buffer;
}

std::string DateEditError(Date date) {
    // A missing date is reported before the range is checked.
    if (date <= 0) return "Please enter a valid date";
    if (date < MinEditDate()) return "The minimum date allowed is " + LongDateText(MinEditDate());
    if (date > MaxEditDate()) return "The maximum date allowed is " + LongDateText(MaxEditDate());
    return std::string();
}

namespace {

// One to maxDigits digits at text[pos]; pos moves past them.
bool Digits(std::string_view text, std::size_t& pos, std::size_t maxDigits, int& value,
            std::size_t& count) {
    value = 0;
    count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // A digit past maxDigits fails the field: "123/1/24" stops on the day's third digit.
        if (++count > maxDigits) return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return count > 0;
}

} // namespace

bool ParseDateText(std::string_view text, Date& date) {
    // An ISO date is tried first; the slash forms are parsed only when that fails.
    if (ParseIsoDate(text, date)) return true;
    std::size_t pos = 0, count = 0;
    int day, month, year;
    if (!Digits(text, pos, 2, day, count) || pos >= text.size() || text[pos++] != '/') return false;
    if (!Digits(text, pos, 2, month, count) || pos >= text.size() || text[pos++] != '/')
        return false;
    if (!Digits(text, pos, 4, year, count) || pos != text.size()) return false;
    // count now holds the year's digit count: "5/3/24" gives 2024, while a one- or three-digit
    // year is refused.
    if (count == 2)
        year += 2000;
    else if (count != 4)
        return false;
    Date parsed = EncodeDate(year, month, day);
    // EncodeDate gives BadDate for a day that does not exist, such as 31/02; date is written only
    // after this check, so it stays untouched on every failure.
    if (parsed == BadDate) return false;
    date = parsed;
    return true;
}

bool ParseMoneyText(std::string_view text, Money& cents, std::string_view thousandSeparator,
                    std::string_view decimalPoint) {
    return TextToMoney(text, cents, thousandSeparator, decimalPoint);
}

Money GridMoneyValue(std::string_view cellText, std::string_view thousandSeparator,
                     std::string_view decimalPoint) {
    std::string plain;
    for (std::size_t i = 0; i < cellText.size();) {
        const char c = cellText[i];
        // The separator is skipped only where the decimal point does not start at the same place,
        // so a separator equal to the decimal point is kept as the decimal point.
        if (!thousandSeparator.empty() &&
            cellText.substr(i, thousandSeparator.size()) == thousandSeparator &&
            cellText.substr(i, decimalPoint.size()) != decimalPoint) {
            i += thousandSeparator.size();
        } else if (c == '$' || c == '\xA3' || c == ' ') {
            ++i;
        } else {
            plain += c;
            ++i;
        }
    }
    Money value = 0;
    // Separators were removed above, so TextToMoney is given none.
    if (plain.empty() || plain == "-" || !TextToMoney(plain, value, "", decimalPoint)) return 0;
    return value;
}

bool HoldsSupplier(const TCreditorsSystem& system, const tSupplier* supplier) {
    // A linear search by pointer, so a removed supplier is never read through.
    for (const tSupplier* s : system.Suppliers)
        if (s == supplier) return true;
    return false;
}
