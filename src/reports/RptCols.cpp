/*
 * Formats and records report cells. Integer amounts in fixed-point units (cents, ten-thousandths)
 * become text through Unsigned, which splits the magnitude at a power of ten and inserts the
 * user's separators; each caller then adds the sign in its own style. A TColumn cell is filled,
 * shown through CellText and stored by RecordRow, and the stored rows later feed CsvText. Average
 * columns derive their value from the linked value and quantity columns at every step and raise
 * when either link is missing.
 */
#include "reports/RptCols.h"

#include "common/database/Win1252.h"
#include "model/DateUtils.h"

#include <cmath>

namespace {

// Computed in unsigned arithmetic, so even the most negative value gives its magnitude, which
// negation in the signed type could not.
std::uint64_t Magnitude(Money value) {
    return value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

// Example: 123456789 with 2 decimals gives "1,234,567.89". The whole part "1234567" gets a
// separator wherever the count of digits left is a multiple of three. The fraction "89" is padded
// with leading zeros to the decimal count, so 5 cents gives ".05".
std::string Unsigned(std::uint64_t magnitude, int decimals, const TNumberFormat& format,
                     bool thousands) {
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const std::string whole = std::to_string(magnitude / scale);
    std::string out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (thousands && i > 0 && (whole.size() - i) % 3 == 0) out += format.ThousandSeparator;
        out += whole[i];
    }
    if (decimals > 0) {
        std::string frac = std::to_string(magnitude % scale);
        out += format.DecimalPoint;
        out.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
        out += frac;
    }
    return out;
}

// "%0.2m": the currency sign before the amount.
std::string Currency(std::uint64_t cents, int currencyCode, const TNumberFormat& format) {
    // Code 2 gives the Windows-1252 pound sign and any other code the dollar sign.
    return (currencyCode == 2 ? "\xA3" : "$") + Unsigned(cents, 2, format, true);
}

// "%0.4n" / "%0.4f" with trailing zeros, then a trailing decimal point, removed.
std::string Quantity(Money value, const TNumberFormat& format, bool thousands) {
    // Example: 12500 ten-thousandths formats as "1.2500" and is trimmed to "1.25"; 20000 goes from
    // "2.0000" to "2." to "2".
    std::string text = Unsigned(Magnitude(value), 4, format, thousands);
    const std::string& point = format.DecimalPoint;
    std::size_t at = text.rfind(point);
    // The trim is skipped for an empty decimal point, because rfind of empty text matches the end
    // of the string.
    if (!point.empty() && at != std::string::npos) {
        while (!text.empty() && text.back() == '0' && text.size() > at + point.size())
            text.pop_back();
        if (text.size() == at + point.size()) text.erase(at);
    }
    return value < 0 ? "-" + text : text;
}

// "%0.2f": plain, no thousands separators, "." as the decimal point.
std::string PlainCents(Money value) {
    // Fixed separators, so CSV numbers read the same whatever the user's settings.
    static const TNumberFormat plain{"", "."};
    std::string text = Unsigned(Magnitude(value), 2, plain, false);
    return value < 0 ? "-" + text : text;
}

// The trailing blanks keep the dash clear of the space that suffixes, parentheses or decimals take
// in the kind's other cells.
std::string ZeroTextOf(TColumnKind kind) {
    switch (kind) {
    case ckMoney:
    case ckAverage:
        return "-  ";
    case ckMoneyODIF:
    case ckMoneyDRCR:
        return "-     ";
    case ckNumber:
    case ckInteger:
        return "-";
    case ckQuantity:
        return "-   ";
    default:
        return std::string();
    }
}

} // namespace

std::string FormatScaled(Money value, int decimals, const TNumberFormat& format, bool thousands) {
    // As in Quantity and PlainCents, the magnitude is formatted first and a minus sign is prefixed
    // afterwards.
    std::string text = Unsigned(Magnitude(value), decimals, format, thousands);
    return value < 0 ? "-" + text : text;
}

std::string CsvQuote(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char c : utf8) {
        // Each quote is doubled, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string TrimReportText(const std::string& text) {
    std::size_t first = 0, last = text.size();
    // Every byte up to the blank counts as space, so tabs and line breaks are trimmed too; the
    // unsigned cast keeps bytes above 127.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

TColumn::TColumn(int index, TColumnKind kind, std::string caption, double width)
    : Index(index), Kind(kind), Width(width), ZeroText(ZeroTextOf(kind)),
      Caption(std::move(caption)),
      Alignment(kind == ckString || kind == ckDate ? caLeft : caRight) {}

std::string TColumn::FormatValue(Money value, bool total) const {
    // Text cells carry their content in Text, not in a value, so there is nothing to format.
    if (Kind == ckString) return std::string();
    // A date total is always empty; a date cell shows its day number as date text.
    if (Kind == ckDate) return total ? std::string() : DateToText(static_cast<Date>(value));
    // The zero test comes after the text and date kinds, so only numeric kinds show the zero text.
    if (value == 0) return ZeroText;
    const std::uint64_t mag = Magnitude(value);
    const bool negative = value < 0;
    switch (Kind) {
    case ckMoney: {
        const std::string n = Unsigned(mag, 2, NumberFormat, true);
        // Cells show a negative in parentheses and give a positive a trailing blank so the digits
        // line up; totals add the currency sign. Example: a total of -150000 gives "$(1,500.00)"
        // with any code but 2.
        if (!total) return negative ? "(" + n + ")" : n + " ";
        const std::string sign = CurrencyCode == 2 ? "\xA3" : "$";
        return negative ? sign + "(" + n + ")" : sign + n + " ";
    }
    case ckMoneyODIF:
        // Negative amounts read IF and others OD, both without a minus sign.
        return Currency(mag, CurrencyCode, NumberFormat) + (negative ? " IF" : " OD");
    case ckMoneyDRCR:
        // DR/CR cells carry no currency sign, but their totals do.
        return (total ? Currency(mag, CurrencyCode, NumberFormat)
                      : Unsigned(mag, 2, NumberFormat, true)) +
               (negative ? " CR" : " DR");
    case ckNumber:
        return FormatScaled(value, 0, NumberFormat, true);
    case ckInteger:
        return FormatScaled(value, 0, NumberFormat, false);
    case ckQuantity:
        return Quantity(value, NumberFormat, true);
    case ckAverage:
        // The minus goes before the currency sign, as in "-$12.50" for -1250.
        return (negative ? "-" : "") + Currency(mag, CurrencyCode, NumberFormat);
    default:
        return std::string();
    }
}

// Quantities are in ten-thousandths, hence the factor 10000: 5000 cents over 20000 (two units)
// gives 2500 cents. llround rounds halves away from zero.
Money TColumn::AverageOf(Money value, Money quantity) const {
    // A zero quantity has no average; it shows as an empty (zero) value.
    if (quantity == 0) return 0;
    return static_cast<Money>(
        std::llround(static_cast<double>(value) * 10000.0 / static_cast<double>(quantity)));
}

// Both links must be set before an average column is shown, totalled or recorded; otherwise
// EReportError names the column by its index.
Money TColumn::CurrentAverage() const {
    if (!ValueColumn)
        throw EReportError("Error, the value column is NIL for average column " +
                           std::to_string(Index));
    if (!QuantityColumn)
        throw EReportError("Error, the quantity column is NIL for average column " +
                           std::to_string(Index));
    return AverageOf(ValueColumn->Value, QuantityColumn->Value);
}

std::string TColumn::CellText() const {
    if (Kind == ckString) return Text;
    // Averages ignore Blank and always show, derived from the linked columns' current values.
    if (Kind == ckAverage) return FormatValue(CurrentAverage(), false);
    if (Blank) return std::string();
    return FormatValue(Value, false);
}

std::string TColumn::SubTotalText() const {
    // Text and date columns never total, and nothing shows unless Totals is set.
    if (!Totals || Kind == ckString || Kind == ckDate) return std::string();
    if (Kind == ckAverage) {
        CurrentAverage(); // raises for a missing reference
        // An average total is the ratio of the linked totals, not a sum of row averages.
        return FormatValue(AverageOf(ValueColumn->SubTotal, QuantityColumn->SubTotal), true);
    }
    return FormatValue(SubTotal, true);
}

std::string TColumn::GrandTotalText() const {
    if (!Totals || Kind == ckString || Kind == ckDate) return std::string();
    if (Kind == ckAverage) {
        // The same link check as for the subtotal, then the ratio of the grand totals.
        CurrentAverage();
        return FormatValue(AverageOf(ValueColumn->GrandTotal, QuantityColumn->GrandTotal), true);
    }
    return FormatValue(GrandTotal, true);
}

void TColumn::RecordRow() {
    // Text columns record only their text. Every other kind records a value and a blank flag in
    // step, so RowValues and RowBlanks share row indexes; an average stores its computed value and
    // is never blank.
    if (Kind == ckString)
        RowTexts.push_back(Text);
    else if (Kind == ckAverage)
        RowValues.push_back(CurrentAverage());
    else
        RowValues.push_back(Value);
    if (Kind != ckString) RowBlanks.push_back(Kind != ckAverage && Blank);
}

void TColumn::ClearCell() {
    // Setting Blank makes a cell that is not filled again record as skipped rather than as zero.
    Value = 0;
    Text.clear();
    Blank = true;
}

bool TColumn::RowBlank(int row) const {
    // A row out of range, negative included, reads as not blank instead of throwing.
    return row >= 0 && static_cast<std::size_t>(row) < RowBlanks.size() &&
           RowBlanks[static_cast<std::size_t>(row)];
}

int TColumn::RowCount() const {
    // The count comes from whichever list the column's kind fills.
    return static_cast<int>(Kind == ckString ? RowTexts.size() : RowValues.size());
}

std::string TColumn::CsvText(int row) const {
    // Blank numeric rows give an empty field. Text rows skip this test and go through RowText,
    // which throws for a row that was not recorded.
    if (Kind != ckString && RowBlank(row)) return std::string();
    switch (Kind) {
    case ckString:
        // Text is trimmed, converted from Windows-1252 and always quoted.
        return CsvQuote(Win1252ToUtf8(TrimReportText(RowText(row))));
    case ckMoney:
    case ckMoneyODIF:
    case ckMoneyDRCR:
        // Money exports as a plain signed decimal, so -123456 gives "-1234.56", with no currency
        // sign and no DR, CR, OD or IF.
        return PlainCents(RowValue(row));
    case ckNumber:
    case ckInteger:
        return std::to_string(RowValue(row));
    case ckQuantity:
        // Quantities use "." and no separators, with trailing zeros trimmed.
        return Quantity(RowValue(row), TNumberFormat{"", "."}, false);
    case ckDate:
        // Dates are quoted text, not numbers; an average column falls to the default and gives an
        // empty field.
        return CsvQuote(DateToText(static_cast<Date>(RowValue(row))));
    default:
        return std::string();
    }
}
