#pragma once

#include "common/Values.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

// Column kinds: what a cell holds and how it is shown.
enum TColumnKind : std::uint8_t {
    ckString = 0,
    ckMoney = 1,     // cents
    ckMoneyODIF = 2, // cents; overdrawn / in funds
    ckMoneyDRCR = 3, // cents; debit / credit
    ckNumber = 4,
    ckInteger = 5,
    ckQuantity = 6, // ten-thousandths
    ckAverage = 7,  // value column / quantity column
    ckDate = 8,     // day number
};

enum TColumnAlignment : std::uint8_t { caLeft = 0, caRight = 1, caCenter = 2 };

// The user's number settings, Windows-1252 texts.
struct TNumberFormat {
    std::string ThousandSeparator = ",";
    std::string DecimalPoint = ".";
};

// Raised for a misuse of the report engine (a cell of the wrong kind, a column out of range).
class EReportError : public Exception {
public:
    explicit EReportError(const std::string& message) : Exception(message) {}
};

// One column of a report: its layout, the cell being filled, its totals and every recorded
// row (for the exports).
class TColumn {
public:
    TColumn(int index, TColumnKind kind, std::string caption, double width);

    int Index; // 1-based position in the report's columns
    double Left = 0;
    TColumnKind Kind;
    double Width;
    Money Value = 0; // cents for money, a day number for dates; 0 is "empty"
    // The cell of the row being filled was skipped (or given no value): it stays blank,
    // which a value of 0 does not (that shows the zero text).
    bool Blank = true;
    std::string Text; // text kind; Windows-1252 as given
    std::string ZeroText;
    std::string Caption;
    TColumn* QuantityColumn = nullptr; // average kind only
    std::vector<std::string> RowTexts; // text kind: one per recorded row
    Money SubTotal = 0;
    Money GrandTotal = 0;
    bool Totals = false;
    TColumn* ValueColumn = nullptr; // average kind only
    std::vector<Money> RowValues;   // other kinds: one per recorded row
    std::vector<bool> RowBlanks;    // other kinds: whether the recorded cell was blank
    bool UnderlineHeading = false;
    TColumnAlignment Alignment;
    bool MultiLine = false;
    bool Hidden = false;
    int CurrencyCode = 0; // 2 shows the pound sign in totals, anything else the dollar sign
    TNumberFormat NumberFormat;

    // The cell as printed.
    std::string CellText() const;
    std::string SubTotalText() const;
    std::string GrandTotalText() const;
    // A value of this column's kind as a cell (total false) or a total (total true).
    std::string FormatValue(Money value, bool total) const;

    // Appends the cell to the recorded rows; clears the cell.
    void RecordRow();
    void ClearCell();
    int RowCount() const;
    // The recorded row's value (numeric kinds) or text (text kind).
    Money RowValue(int row) const { return RowValues.at(static_cast<std::size_t>(row)); }
    // A numeric cell that was skipped: empty in every export.
    bool RowBlank(int row) const;
    const std::string& RowText(int row) const { return RowTexts.at(static_cast<std::size_t>(row)); }
    // The recorded row as a CSV field (UTF-8, quoted where the kind is quoted).
    std::string CsvText(int row) const;

private:
    Money AverageOf(Money value, Money quantity) const;
    Money CurrentAverage() const;
};

// "%0.<decimals>n" of a scaled value: value / 10^decimals, with thousands separators.
std::string FormatScaled(Money value, int decimals, const TNumberFormat& format, bool thousands);
// Text as a quoted CSV field: doubled quotes inside double quotes.
std::string CsvQuote(const std::string& utf8);
// Text without leading and trailing characters up to the blank.
std::string TrimReportText(const std::string& text);
