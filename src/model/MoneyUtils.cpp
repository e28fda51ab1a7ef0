/*
 * Handles Money amounts held as whole cents: conversion to and from double, text with grouped
 * thousands and two decimals, and parsing typed text back. Country codes are folded by
 * CountryFromCode before any country-dependent sign, format or tax name is chosen, and
 * CountryForLocale picks a country from a locale name. ParseMoney does all the parsing.
 * TextToMoney accepts its rounded result, while ReadMoneyAmount also refuses rounded amounts and
 * any beyond MaxMoneyAmount.
 */
#include "model/MoneyUtils.h"

#include <cmath>
#include <limits>

double MoneyToFloat(Money amount) {
    return static_cast<double>(amount) / 100.0;
}

Money FloatToMoney(double value) {
    // 0.125 is 12.5 cents and rounds to 12; infinities fall to the clamps below.
    if (std::isnan(value)) return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    double cents = std::nearbyint(value * 100.0);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (cents >= 9223372036854775808.0) return std::numeric_limits<Money>::max();
    // -2^63 itself fits, so only values below it are clamped.
    if (cents < -9223372036854775808.0) return std::numeric_limits<Money>::min();
    return static_cast<Money>(cents);
}

int CountryFromCode(int code) {
    if (code == ctNewZealand || code == ctAustralia) return code;
    return ctUnitedKingdom;
}

std::string CurrencySign(int country) {
    return CountryFromCode(country) == ctUnitedKingdom ? std::string("\xA3 ") : std::string("$");
}

std::string MoneyDisplayFormat(int country) {
    return CountryFromCode(country) == ctUnitedKingdom ? std::string("\xA3,0.00;-\xA3,0.00")
                                                       : std::string("$,0.00;-$,0.00");
}

std::string TaxName(int country) {
    return CountryFromCode(country) == ctUnitedKingdom ? std::string("VAT") : std::string("GST");
}

const char* CountryName(int country) {
    switch (CountryFromCode(country)) {
    case ctNewZealand:
        return "New Zealand";
    case ctAustralia:
        return "Australia";
    default:
        return "United Kingdom";
    }
}

int CountryForLocale(std::string_view localeName) {
    // language_TERRITORY, then an encoding or modifier.
    const std::size_t end = localeName.find_first_of(".@");
    if (end != std::string_view::npos) localeName = localeName.substr(0, end);
    const std::size_t separator = localeName.find_last_of("_-");
    const std::string_view territory =
        separator == std::string_view::npos ? localeName : localeName.substr(separator + 1);
    if (territory == "GB" || territory == "UK") return ctUnitedKingdom;
    if (territory == "AU") return ctAustralia;
    return ctNewZealand;
}

int DefaultCountry(bool settingStored, int setting, std::string_view localeName) {
    return settingStored ? CountryFromCode(setting) : CountryForLocale(localeName);
}

std::string MoneyToText(int options, Money amount, int country, std::string_view thousandSeparator,
                        std::string_view decimalPoint) {
    // For example, -123456789 cents with moShowSign for New Zealand gives "-$1,234,567.89"; for
    // the United Kingdom the pound sign and a space stand in place of "$".
    if ((options & moBlankZero) && amount == 0) return std::string();
    // Unsigned, so that the most negative amount has an absolute value too.
    unsigned long long absolute = amount < 0 ? 0ULL - static_cast<unsigned long long>(amount)
                                             : static_cast<unsigned long long>(amount);
    std::string units = std::to_string(absolute / 100);
    unsigned cents = static_cast<unsigned>(absolute % 100);

    std::string text;
    if (amount < 0) text += '-';
    if (options & moShowSign) text += CurrencySign(country);
    // The first group takes the digits left over after whole groups of three: 7 digits give "1",
    // then ",234" and ",567". Zero units still give "0".
    std::size_t firstGroup = units.size() % 3 == 0 ? 3 : units.size() % 3;
    text.append(units, 0, firstGroup);
    for (std::size_t i = firstGroup; i < units.size(); i += 3) {
        text += thousandSeparator;
        text.append(units, i, 3);
    }
    text += decimalPoint;
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

namespace {

enum class TParsed { Ok, Bad, Overflow };

// Money text straight to cents. Inexact is set when decimals beyond the second are not all
// zero (the cents are then rounded half to even); Overflow is a well-formed amount beyond the
// Money range.
TParsed ParseMoney(std::string_view text, Money& amount, bool& inexact,
                   std::string_view thousandSeparator, std::string_view decimalPoint) {
    inexact = false;
    std::size_t pos = 0;
    std::size_t end = text.size();
    while (pos < end && text[pos] == ' ')
        ++pos;
    while (end > pos && text[end - 1] == ' ')
        --end;
    if (pos == end) return TParsed::Bad;

    bool negative = false;
    bool signSeen = false;
    // Only one sign is taken, before or after the currency sign, so "-$5", "$-5" and "$ -5" all
    // read as -500.
    auto takeSign = [&] {
        if (!signSeen && pos < end && (text[pos] == '-' || text[pos] == '+')) {
            negative = text[pos] == '-';
            signSeen = true;
            ++pos;
        }
    };
    takeSign();
    if (pos < end && (text[pos] == '$' || text[pos] == '\xA3')) {
        ++pos;
        while (pos < end && text[pos] == ' ')
            ++pos;
        takeSign();
    }

    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<Money>::max());
    unsigned long long units = 0;
    bool overflow = false;
    bool digitSeen = false;
    // Digits since the last thousands separator; -1 before the first separator.
    int groupDigits = -1;
    while (pos < end) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            // Past the range the digits are still read, so that the text is judged whole.
            if (!overflow) {
                units = units * 10 + static_cast<unsigned>(c - '0');
                // Accumulation stops once units pass the largest value whose cents fit. units
                // stays below 2^64, since before the last multiply it is at most a hundredth of
                // the limit.
                overflow = units > limit / 100;
            }
            digitSeen = true;
            // groupDigits counts only after a separator. A separator is taken only after a digit,
            // and not where the decimal point starts at the same place, which matters when both
            // are the same text.
            if (groupDigits >= 0) ++groupDigits;
            ++pos;
        } else if (!thousandSeparator.empty() && digitSeen &&
                   text.substr(pos, thousandSeparator.size()) == thousandSeparator &&
                   text.substr(pos, decimalPoint.size()) != decimalPoint) {
            // "12,50" typed for 12.50 must not become 1250.00: groups hold three digits.
            if (groupDigits >= 0 && groupDigits != 3) return TParsed::Bad;
            groupDigits = 0;
            pos += thousandSeparator.size();
        } else {
            break;
        }
    }
    // The last group is checked here too: "1,2345" ends with 4 digits in its group and is Bad.
    if (groupDigits >= 0 && groupDigits != 3) return TParsed::Bad;

    unsigned cents = 0;
    if (pos < end) {
        // Anything left after the whole part must start with the decimal point, so "12 50" is Bad.
        if (decimalPoint.empty() || text.substr(pos, decimalPoint.size()) != decimalPoint)
            return TParsed::Bad;
        pos += decimalPoint.size();
        int decimals = 0;
        bool roundUp = false;
        bool halfExactly = false;
        bool beyondHalf = false;
        while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
            int digit = text[pos] - '0';
            if (decimals < 2) {
                cents = cents * 10 + static_cast<unsigned>(digit);
            } else if (decimals == 2) {
                roundUp = digit > 5;
                halfExactly = digit == 5;
            } else if (digit != 0) {
                beyondHalf = true;
            }
            if (decimals >= 2 && digit != 0) inexact = true;
            ++decimals;
            digitSeen = true;
            ++pos;
        }
        // A single decimal is tenths: "5.5" gives 50 cents.
        if (decimals == 1) cents *= 10;
        if (halfExactly) roundUp = beyondHalf || ((units * 100 + cents) % 2 == 1);
        // Cents of 99 rounding up to 100 carry into the units through the total below, so "0.999"
        // reads as 1.00.
        if (roundUp) ++cents;
    }
    // A bad form wins over overflow. "." alone has no digit and is Bad, while "5." and ".5" are
    // accepted.
    if (pos != end || !digitSeen) return TParsed::Bad;
    if (overflow) return TParsed::Overflow;
    unsigned long long total = units * 100 + cents;
    if (total > limit) return TParsed::Overflow;
    // total is at most the Money maximum, so its negation fits.
    amount = negative ? -static_cast<Money>(total) : static_cast<Money>(total);
    return TParsed::Ok;
}

} // namespace

bool TextToMoney(std::string_view text, Money& amount, std::string_view thousandSeparator,
                 std::string_view decimalPoint) {
    bool inexact = false;
    // Rounded amounts are accepted here because inexact is ignored.
    return ParseMoney(text, amount, inexact, thousandSeparator, decimalPoint) == TParsed::Ok;
}

std::string MaxMoneyAmountFigure() {
    // Fixed separators and no sign keep this figure the same whatever the user's number settings.
    return MoneyToText(0, MaxMoneyAmount, ctNewZealand, ",", ".");
}

std::string MaxMoneyAmountText() {
    return "The amount must not be more than " + MaxMoneyAmountFigure() + ".";
}

TMoneyRead ReadMoneyAmount(std::string_view text, Money& amount, std::string_view thousandSeparator,
                           std::string_view decimalPoint) {
    Money parsed = 0;
    bool inexact = false;
    switch (ParseMoney(text, parsed, inexact, thousandSeparator, decimalPoint)) {
    case TParsed::Bad:
        return TMoneyRead::NotAnAmount;
    case TParsed::Overflow:
        return TMoneyRead::AboveMaximum;
    case TParsed::Ok:
        break;
    }
    // The range checks come before the decimals check, so an amount that is both too large and too
    // precise reports AboveMaximum.
    if (!WithinMoneyMaximum(parsed)) return TMoneyRead::AboveMaximum;
    if (inexact) return TMoneyRead::TooManyDecimals;
    amount = parsed;
    return TMoneyRead::Ok;
}
