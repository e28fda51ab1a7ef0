#pragma once

#include "common/Values.h"

#include <string>
#include <string_view>

class TCreditorsSystem;
class tSupplier;

// The value rules of the entry screens' edits, shared by every screen and by the command line:
// the range of a date edit, what typed dates and money texts mean, and how a money cell of a
// grid reads back. The widgets only move text in and out.

// Money edits: at most 12 typed characters; the amount at most MaxMoneyAmount (MoneyUtils.h).
constexpr int MoneyEditLength = 12;

// The dates a date edit accepts: 01/01/2000 to 31/12/2099.
Date MinEditDate();
Date MaxEditDate();

// "dd/mm/yyyy", as the date messages show a date; empty for a date that is not positive.
std::string LongDateText(Date date);

// A date edit's check: "" when the date is good, else "Please enter a valid date" (no date),
// "The minimum date allowed is 01/01/2000" (on or before 31/12/1999) or "The maximum date allowed
// is 31/12/2099" (after it).
std::string DateEditError(Date date);

// A date as a user types it: d/m/yy, d/m/yyyy, dd/mm/yy or dd/mm/yyyy (a two-digit year is
// 20yy), or YYYY-MM-DD. False, and date untouched, for anything else or a day that does not exist.
bool ParseDateText(std::string_view text, Date& date);

// Money as a user types it ("1234.56", "1,234.56", "$1,234.56", "-5"): straight to cents, more
// than two decimals rounded half to even. False for anything else and beyond the Money range.
bool ParseMoneyText(std::string_view text, Money& cents, std::string_view thousandSeparator = ",",
                    std::string_view decimalPoint = ".");

// A money cell of a grid read back as cents: currency signs, blanks and thousands separators are
// ignored; an empty cell, a lone "-" and text that is no amount read as 0.
Money GridMoneyValue(std::string_view cellText, std::string_view thousandSeparator = ",",
                     std::string_view decimalPoint = ".");

// Whether the supplier is still one of the company's, found by identity and not through its
// record: a removed supplier's record is gone.
bool HoldsSupplier(const TCreditorsSystem& system, const tSupplier* supplier);
