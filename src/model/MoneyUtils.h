#pragma once

#include <string>
#include <string_view>

#include "common/Values.h"

// Options of MoneyToText.
constexpr int moShowSign = 1;  // put the currency sign in front
constexpr int moBlankZero = 2; // a zero amount gives empty text

// cents / 100.
double MoneyToFloat(Money amount);
// value * 100 rounded to the nearest cent, halves to the even neighbour. NaN gives 0 and values
// beyond the Money range are clamped to it.
Money FloatToMoney(double value);

// 0 and 1 stay, any other code is 2.
int CountryFromCode(int code);
// "$" for 0 and 1, the pound sign and a space for 2 (Windows-1252).
std::string CurrencySign(int country);
// "$,0.00;-$,0.00", or the same with the pound sign in place of each dollar sign.
std::string MoneyDisplayFormat(int country);
// "GST", or "VAT" for the United Kingdom.
std::string TaxName(int country);

// "New Zealand", "Australia" or "United Kingdom" (any other code is read as CountryFromCode does).
const char* CountryName(int country);
// The country a locale's territory suggests ("en_GB", "en_AU.UTF-8", "cy-GB"): the United
// Kingdom for GB, Australia for AU, New Zealand for any other.
int CountryForLocale(std::string_view localeName);
// The country a company's details start with before it was ever saved: the Country setting
// when the settings file holds it, else the one the locale suggests.
int DefaultCountry(bool settingStored, int setting, std::string_view localeName);

// The amount with two decimals, the thousands separator and, with moShowSign, the currency sign
// of the country; "-" in front of everything when negative.
std::string MoneyToText(int options, Money amount, int country, std::string_view thousandSeparator,
                        std::string_view decimalPoint);

// Parses money text straight to cents: optional spaces, an optional sign ("-" or "+") before or
// after an optional currency sign ("$" or the pound sign), digits with optional thousands
// separators between groups of three, an optional decimal point and decimals (more than two are
// rounded half to even). False for empty or bad text and for amounts beyond the Money range.
bool TextToMoney(std::string_view text, Money& amount, std::string_view thousandSeparator,
                 std::string_view decimalPoint);

// The most that may be typed as an amount anywhere (in the window, on the command line):
// 10,000,000,000.00. Sums of many such amounts, and the tax worked out on one, stay far inside
// the Money range, so nothing the program adds up can overflow.
constexpr Money MaxMoneyAmount = 1'000'000'000'000;
constexpr bool WithinMoneyMaximum(Money amount) {
    return amount <= MaxMoneyAmount && amount >= -MaxMoneyAmount;
}
// "10,000,000,000.00", and the message that names it: "The amount must not be more than
// 10,000,000,000.00."
std::string MaxMoneyAmountFigure();
std::string MaxMoneyAmountText();

enum class TMoneyRead { Ok, NotAnAmount, TooManyDecimals, AboveMaximum };
// Typed money read strictly: the forms of TextToMoney, but an amount that would have to be
// rounded (decimals beyond the second that are not zero) or that lies beyond MaxMoneyAmount
// either way is refused rather than changed. amount is set only for Ok.
TMoneyRead ReadMoneyAmount(std::string_view text, Money& amount, std::string_view thousandSeparator,
                           std::string_view decimalPoint);
