#pragma once

#include "reports/RptCols.h"
#include "reports/RptFonts.h"
#include "reports/RptPages.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Style flags of PrintText and AddHeading, combined by addition.
constexpr std::uint16_t rsCenter = 0x0002;
constexpr std::uint16_t rsRight = 0x0004;
constexpr std::uint16_t rsUnderline = 0x0010;
constexpr std::uint16_t rsBold = 0x0020;
constexpr std::uint16_t rsItalic = 0x0040;
constexpr std::uint16_t rsStandardFont = 0x0080;
constexpr std::uint16_t rsHeadingFont = 0x0100;
constexpr std::uint16_t rsPageHeaderFont = 0x0200;

// PutMoney with this value leaves the cell empty and the totals unchanged.
constexpr Money NoMoneyValue = 9223372036854775807LL;

// One heading line printed at the top of every page.
class THeader {
public:
    THeader(std::string text, std::uint16_t flags) : Text(std::move(text)), Flags(flags) {}
    std::string Text; // Windows-1252, as given
    std::uint16_t Flags;
};

// The local date and time a report is printed at (the footer's "Printed on").
struct TReportTimestamp {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
};
// Fixes the footer's date and time (tests); null goes back to the computer's clock.
void SetReportTimestampOverride(const TReportTimestamp* timestamp);
TReportTimestamp ReportNow();
// "dd nnn yyyy" and "hh:mm tt" pictures, with the default locale's month names.
std::string FormatFooterDate(const TReportTimestamp& t);
std::string FormatFooterTime(const TReportTimestamp& t);
// Three-letter month name of the default locale (Windows-1252).
std::string ShortMonthName(int month);

// Base of every report: lays a tabular report out, row by row, onto pages in inches on A4,
// and records every detail row for the exports. A report subclass declares its headings
// and columns, prints the page header, then streams its rows through PutString, PutMoney,
// PutDate and SkipColumn, ending each with EndRow, and closes with the totals.
class TReport {
public:
    // Title of the report (also the name its settings are stored under); the company's
    // country code (2 shows the pound sign in money totals); the company name of the first
    // heading line.
    TReport(std::string title, int countryCode, std::string companyName,
            const TReportLayoutSettings& settings = TReportLayoutSettings());
    virtual ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    const std::string& Title() const { return FTitle; }
    int CountryCode() const { return FCountryCode; }
    bool HasData() const { return FHasData; }
    void SetHasData(bool hasData) { FHasData = hasData; }

    void SetNumberFormat(const TNumberFormat& format) { FNumberFormat = format; }
    // Landscape swaps the A4 page's sides; set it before the page header is printed.
    void SetLandscape(bool landscape);
    void SetWrapMode(bool on) { FWrapMode = on; }
    bool WrapMode() const { return FWrapMode; }
    // Printed centred under the column captions on every page, followed by "...ctd.".
    void SetContinuedCaption(std::string caption) { FContinuedCaption = std::move(caption); }

    void AddHeading(const std::string& text, std::uint16_t flags);
    TColumn* AddColumn(TColumnKind kind, const std::string& caption, bool underlineHeading,
                       bool multiLine, bool totals, double width);
    TColumn* AddHiddenColumn(TColumnKind kind, const std::string& caption, double width);
    // Widens the visible columns by extra inches in all, spread evenly.
    void SpreadWidth(double extra);

    void PrintPageHeader();
    TColumn* GetColumn();
    void PutString(const std::string& text);
    void PutMoney(bool addToTotals, Money value);
    void PutDate(Date day);
    void SkipColumn();
    void EndRow();
    void PrintText(const std::string& text, std::uint16_t flags);
    void PrintSubTotals();
    void PrintGrandTotals();
    void Advance(double distance);
    void AdvanceHalfLine() { Advance(FLineHeight / 2); }
    void DrawSeparator(std::uint8_t penStyle);
    void NewPage();

    double PageBottom() const;
    // The text cut into lines that fit width (inches) in the canvas font.
    std::vector<std::string> WrapText(const std::string& text, double width) const;

    // Milliseconds from creation to the end of generation; logs "... generated in ... ms"
    // to the debug log when it is on.
    long long FinishGeneration();

    const std::vector<std::unique_ptr<TColumn>>& Columns() const { return FColumns; }
    const std::vector<THeader>& Headings() const { return FHeadings; }
    const TReportDocument& Document() const { return FDocument; }
    int PageCount() const { return FDocument.PageCount(); }
    double LineHeight() const { return FLineHeight; }
    double CurrentY() const { return FY; }
    bool Exporting() const { return FExporting; }
    void SetExporting(bool exporting) { FExporting = exporting; }
    // Number of recorded rows (those of the first column).
    int RecordedRows() const;

protected:
    const TReportLayoutSettings& Settings() const { return FSettings; }

private:
    int FontForFlags(std::uint16_t flags) const;
    const TReportFontMetrics& Canvas() const { return ReportFontMetrics(FCanvasFont); }
    void SetCanvasFont(int font) { FCanvasFont = font; }
    void PushFont();
    void PopFont();
    double HeaderBandHeight() const { return 0; }
    // Lines a box of that width shows (breaks at line feeds and between words).
    std::vector<std::string> BoxLines(const std::string& text, double width) const;
    double TextBoxHeight(const std::string& text, double width) const;
    // Draws the text into the box at (left, top) on a page; returns the box height.
    double DrawTextBox(int page, const std::string& text, double left, double top, double width,
                       TColumnAlignment alignment);
    void AddText(int page, double x, double y, const std::string& text);
    void AddLine(int page, double x1, double y1, double x2, double y2, std::uint8_t penWidth,
                 std::uint8_t penStyle = rpsSolid);
    int CurrentPage() const { return FDocument.PageCount() - 1; }
    // The page after page for a row that runs on, making it when it does not exist yet.
    int FlowPage(int page);
    void PrintTotals(bool grand);
    void ClearCells();
    TColumn* CheckedColumn(const char* where, TColumnKind kind, const char* kindName);

    double FNextColumnLeft;
    std::uint8_t FCursor = 0;
    std::vector<std::unique_ptr<TColumn>> FColumns;
    int FFontDepth = 0;
    int FFontSlots[10] = {};
    bool FExporting = false;
    std::string FTitle;
    bool FWrapMode = false;
    double FColumnGap = 0.1;
    std::vector<THeader> FHeadings;
    std::string FContinuedCaption;
    double FLineHeight = 0;
    std::chrono::steady_clock::time_point FStart;
    bool FUnderlineHeadings = true;
    double FY = 0;
    int FCountryCode;
    bool FHasData = true;

    std::string FCompanyName;
    TReportLayoutSettings FSettings;
    TNumberFormat FNumberFormat;
    TReportDocument FDocument;
    int FStandardFont = 0;
    int FHeadingFont = 0;
    int FPageHeaderFont = 0;
    int FCanvasFont = 0;
    // Where the body of each page starts, below its page header.
    std::vector<double> FBodyTop;
};
