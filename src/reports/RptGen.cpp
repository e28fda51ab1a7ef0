/*
 * Lays out a tabular report as an in-memory document of pages holding positioned texts and lines,
 * measured in inches. The constructor sets up A4 portrait, the margins, the footer and two queued
 * headings. Callers then add columns and fill each row through a cursor (PutString, PutMoney,
 * PutDate, SkipColumn) before EndRow measures, breaks the page if needed and draws the row. FY is
 * the vertical position every drawing step reads and advances. NewPage appends a page and reprints
 * headings and captions, recording in FBodyTop where that page's body starts so that long cells
 * can continue there. Font changes go through the canvas font with a push/pop stack.
 */
#include "reports/RptGen.h"

#include "common/lib/DebugLog.h"
#include "reports/RptQt.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// A4 in inches.
constexpr double A4Width = 210.0 / 25.4;
// 297 mm is about 11.69 inches; SetLandscape swaps it with the width of about 8.27.
constexpr double A4Height = 297.0 / 25.4;
// WrapText keeps this much clear of a column's right edge.
constexpr double WrapSlack = 4.0 / 75.0;

// When set, ReportNow returns this value instead of the clock, which makes the printed footer
// repeatable.
std::optional<TReportTimestamp>& TimestampOverride() {
    static std::optional<TReportTimestamp> value;
    return value;
}

// Pads to at least two digits: 7 gives "07".
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Any byte below 32, so tabs, CR and LF all count.
bool HasControlChars(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

} // namespace

// The pointed-to value is copied; a null pointer clears the override.
void SetReportTimestampOverride(const TReportTimestamp* timestamp) {
    if (timestamp)
        TimestampOverride() = *timestamp;
    else
        TimestampOverride().reset();
}

TReportTimestamp ReportNow() {
    if (TimestampOverride()) return *TimestampOverride();
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
            now.time().minute()};
}

// The first three letters of the current locale's long month name; a month outside 1..12 gives an
// empty string.
std::string ShortMonthName(int month) {
    if (month < 1 || month > 12) return std::string();
    return QStringToWin1252(QLocale().monthName(month, QLocale::LongFormat).left(3));
}

// Day 5 of month 3 gives "05", a blank, the short month name, a blank and the year.
std::string FormatFooterDate(const TReportTimestamp& t) {
    return TwoDigits(t.Day) + " " + ShortMonthName(t.Month) + " " + std::to_string(t.Year);
}

// A 12-hour clock: hour 0 gives "12 AM", 12 gives "12 PM" and 13 gives "01 PM".
std::string FormatFooterTime(const TReportTimestamp& t) {
    int hour = t.Hour % 12;
    if (hour == 0) hour = 12;
    return TwoDigits(hour) + ":" + TwoDigits(t.Minute) + (t.Hour < 12 ? " AM" : " PM");
}

// Only the low 7 bits of the country code are kept: 130 becomes 2.
TReport::TReport(std::string title, int countryCode, std::string companyName,
                 const TReportLayoutSettings& settings)
    : FTitle(std::move(title)), FCountryCode(countryCode & 0x7F),
      FCompanyName(std::move(companyName)), FSettings(settings) {
    FStart = std::chrono::steady_clock::now();
    FStandardFont = ReportFontIndex(FSettings.StandardFont);
    FHeadingFont = ReportFontIndex(FSettings.HeadingFont);
    FPageHeaderFont = ReportFontIndex(FSettings.PageHeaderFont);

    // One empty page to start with, A4 portrait.
    FDocument.Pages.emplace_back();
    // Each page has a body-top entry; it stays 0 until PrintPageHeader sets it.
    FBodyTop.push_back(0);
    SetLandscape(false);
    FDocument.TopMargin = 0.5;
    FDocument.LeftMargin = 0.5;
    FDocument.RightMargin = 0.5;
    FDocument.BottomMargin = 1.0;
    FNextColumnLeft = FDocument.LeftMargin;

    // Headings are only queued here; PrintPageHeader draws them on every page.
    AddHeading(FCompanyName, rsCenter + rsBold + rsPageHeaderFont);
    AddHeading(FTitle, rsCenter + rsBold + rsPageHeaderFont);

    const TReportTimestamp now = ReportNow();
    // The footer always uses 8-point Arial, whatever the settings say.
    FDocument.FooterFont = ReportFontIndex(TReportFontStyle{"Arial", 8, false, false, 0});
    FDocument.FooterLeft = "Printed on " + FormatFooterDate(now) + " at " + FormatFooterTime(now);
    FDocument.FooterRight = "Page {PAGE} of {NUMPAGES}";
    FDocument.FooterLine = true;
    FDocument.FooterVisible = true;

    SetCanvasFont(FStandardFont);
    // The standard font's line height is the unit that every spacing step below is a fraction of.
    FLineHeight = Canvas().Height();
    FY = HeaderBandHeight() + FDocument.TopMargin;
}

TReport::~TReport() = default;

void TReport::SetLandscape(bool landscape) {
    FDocument.Landscape = landscape;
    FDocument.PageWidth = landscape ? A4Height : A4Width;
    FDocument.PageHeight = landscape ? A4Width : A4Height;
}

void TReport::AddHeading(const std::string& text, std::uint16_t flags) {
    FHeadings.emplace_back(text, flags);
}

// The column number is one more than the count of columns already added, hidden ones included. The
// column starts at the running left edge, which then moves right by its width and the gap. The
// currency code and number format are copied now, so a later change to FNumberFormat reaches only
// columns added after it.
TColumn* TReport::AddColumn(TColumnKind kind, const std::string& caption, bool underlineHeading,
                            bool multiLine, bool totals, double width) {
    auto col =
        std::make_unique<TColumn>(static_cast<int>(FColumns.size()) + 1, kind, caption, width);
    col->Left = FNextColumnLeft;
    col->UnderlineHeading = underlineHeading;
    col->MultiLine = multiLine;
    col->Totals = totals;
    col->CurrencyCode = FCountryCode;
    col->NumberFormat = FNumberFormat;
    FNextColumnLeft += width + FColumnGap;
    FColumns.push_back(std::move(col));
    return FColumns.back().get();
}

// A hidden column gets a number and takes cell values, but it does not move the running left edge
// and is never drawn.
TColumn* TReport::AddHiddenColumn(TColumnKind kind, const std::string& caption, double width) {
    auto col =
        std::make_unique<TColumn>(static_cast<int>(FColumns.size()) + 1, kind, caption, width);
    col->Hidden = true;
    col->CurrencyCode = FCountryCode;
    col->NumberFormat = FNumberFormat;
    FColumns.push_back(std::move(col));
    return FColumns.back().get();
}

void TReport::SpreadWidth(double extra) {
    int n = 0;
    for (const auto& c : FColumns)
        if (!c->Hidden) ++n;
    if (n == 0) return;
    int j = 0;
    for (const auto& c : FColumns) {
        if (c->Hidden) continue;
        c->Left += j * extra / n;
        c->Width += extra / n;
        ++j;
    }
}

// Font flags take precedence in the order standard, heading, page header; with none of them set,
// the heading font is used. Bold and italic can only be added, never removed.
int TReport::FontForFlags(std::uint16_t flags) const {
    TReportFontStyle style;
    if (flags & rsStandardFont)
        style = FSettings.StandardFont;
    else if (flags & rsHeadingFont)
        style = FSettings.HeadingFont;
    else if (flags & rsPageHeaderFont)
        style = FSettings.PageHeaderFont;
    else
        style = FSettings.HeadingFont;
    if (flags & rsBold) style.Bold = true;
    if (flags & rsItalic) style.Italic = true;
    return ReportFontIndex(style);
}

// Ten saved slots: a deeper push is only counted, and the matching pop then leaves the current
// font as it is.
void TReport::PushFont() {
    if (FFontDepth < 10) FFontSlots[FFontDepth] = FCanvasFont;
    ++FFontDepth;
}

void TReport::PopFont() {
    // A pop with nothing pushed does nothing.
    if (FFontDepth <= 0) return;
    if (FFontDepth <= 10) FCanvasFont = FFontSlots[FFontDepth - 1];
    --FFontDepth;
}

double TReport::PageBottom() const {
    // The lowest y at which a line may start: one standard line above the footer and the bottom
    // margin.
    return FDocument.PageHeight - FDocument.BottomMargin - FDocument.FooterHeight - FLineHeight;
}

void TReport::AddText(int page, double x, double y, const std::string& text) {
    // Empty text is not stored; the text records the current canvas font index, and page must
    // already exist.
    if (text.empty()) return;
    FDocument.Pages[static_cast<std::size_t>(page)].Texts.push_back(
        {static_cast<float>(x), static_cast<float>(y), static_cast<std::uint16_t>(FCanvasFont),
         text});
}

void TReport::AddLine(int page, double x1, double y1, double x2, double y2, std::uint8_t penWidth,
                      std::uint8_t penStyle) {
    FDocument.Pages[static_cast<std::size_t>(page)].Lines.push_back(
        {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
         static_cast<float>(y2), penWidth, penStyle});
}

// Tabs become two blanks, and CR or CRLF becomes LF. Trailing control characters are dropped, then
// the text is returned whole if it has no LF and fits width less WrapSlack. Otherwise each LF ends
// a line, and a piece that grows too wide breaks at its last blank, dropping that blank. Without a
// usable blank, the piece is split before the character that overflowed.
std::vector<std::string> TReport::WrapText(const std::string& source, double width) const {
    const TReportFontMetrics& m = Canvas();
    std::string text;
    text.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\t')
            text += "  ";
        else if (c == '\r') {
            text += '\n';
            if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
        } else
            text += c;
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) < 32)
        text.pop_back();

    const double limit = width - WrapSlack;
    if (text.find('\n') == std::string::npos && m.TextWidth(text) <= limit) return {text};

    std::vector<std::string> lines;
    const std::size_t none = std::string::npos;
    std::size_t pieceStart = 0;
    std::size_t breakPoint = none;
    double pieceWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            breakPoint = i;
        else {
            pieceWidth += m.CharWidth(static_cast<unsigned char>(c));
            // Blanks at positions 0 to 3 are never break points, so a leading indent is not
            // wrapped away.
            if (c == ' ' && i + 1 > 4) breakPoint = i; // blanks of an indent are kept
        }
        if (c == '\n') {
            lines.push_back(text.substr(pieceStart, i - pieceStart));
            pieceStart = i + 1;
            pieceWidth = 0;
            continue;
        }
        if (pieceWidth <= limit) continue;
        if (breakPoint != none && breakPoint > pieceStart) {
            lines.push_back(text.substr(pieceStart, breakPoint - pieceStart));
            pieceStart = breakPoint + 1;
            // The rest of the piece, up to and including this character, is measured again because
            // it now opens a new line.
            pieceWidth = m.TextWidth(std::string_view(text).substr(pieceStart, i + 1 - pieceStart));
            if (pieceWidth <= limit) continue;
        }
        // No place to break: a word too long for the column is split before this character.
        if (i > pieceStart) {
            lines.push_back(text.substr(pieceStart, i - pieceStart));
            pieceStart = i;
            pieceWidth = m.CharWidth(static_cast<unsigned char>(c));
        } else {
            // A single character wider than the column still makes progress.
            lines.push_back(text.substr(i, 1));
            pieceStart = i + 1;
            pieceWidth = 0;
        }
    }
    lines.push_back(text.substr(pieceStart));
    return lines;
}

// Unlike WrapText, it uses the full width with no slack, removes CR, splits at LF and breaks only
// at blanks. Each blank separates words, so a run of blanks yields empty words. Text without
// control characters that fits is returned as a single line.
std::vector<std::string> TReport::BoxLines(const std::string& text, double width) const {
    const TReportFontMetrics& m = Canvas();
    if (!HasControlChars(text) && m.TextWidth(text) <= width) return {text};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string para =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        para.erase(std::remove(para.begin(), para.end(), '\r'), para.end());
        if (m.TextWidth(para) <= width) {
            lines.push_back(para);
        } else {
            // Breaks between words only; a word longer than the box runs over its edge.
            std::string current;
            bool started = false;
            std::size_t pos = 0;
            while (pos <= para.size()) {
                std::size_t blank = para.find(' ', pos);
                std::string word =
                    para.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
                if (!started) {
                    current = word;
                    started = true;
                } else if (m.TextWidth(current) + m.CharWidth(' ') + m.TextWidth(word) <= width) {
                    current += ' ';
                    current += word;
                } else {
                    lines.push_back(current);
                    current = word;
                }
                if (blank == std::string::npos) break;
                pos = blank + 1;
            }
            lines.push_back(current);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Counts the lines BoxLines gives and multiplies by the canvas font's height, so the height
// matches what DrawTextBox draws.
double TReport::TextBoxHeight(const std::string& text, double width) const {
    return static_cast<double>(BoxLines(text, width).size()) * Canvas().Height();
}

// Each line is aligned within the box on its own. A right-aligned line wider than the box starts
// left of it. The result is the height used, which callers add to their y.
double TReport::DrawTextBox(int page, const std::string& text, double left, double top,
                            double width, TColumnAlignment alignment) {
    const TReportFontMetrics& m = Canvas();
    const std::vector<std::string> lines = BoxLines(text, width);
    double y = top;
    for (const std::string& line : lines) {
        double x = left;
        if (alignment == caRight)
            x = left + width - m.TextWidth(line);
        else if (alignment == caCenter)
            x = left + (width - m.TextWidth(line)) / 2;
        AddText(page, x, y, line);
        y += m.Height();
    }
    return y - top;
}

// The order is headings, then captions in the heading font with the row height of the tallest
// caption, then the optional rules under captions, a blank line and the optional continued
// caption. The y reached marks where this page's body starts.
void TReport::PrintPageHeader() {
    FY = HeaderBandHeight() + FDocument.TopMargin;
    FY += FLineHeight * 0.5;
    // Copied: a heading can start a page of its own and so reach this list again.
    const std::vector<THeader> headings = FHeadings;
    for (const THeader& h : headings)
        PrintText(h.Text, h.Flags);
    FY += FLineHeight * 0.5;

    SetCanvasFont(FHeadingFont);
    double h = 0;
    for (const auto& c : FColumns)
        if (!c->Hidden && !c->Caption.empty()) h = std::max(h, TextBoxHeight(c->Caption, c->Width));
    for (const auto& c : FColumns)
        if (!c->Hidden && !c->Caption.empty())
            DrawTextBox(CurrentPage(), c->Caption, c->Left, FY, c->Width, c->Alignment);
    FY += h + FLineHeight * 0.1;
    SetCanvasFont(FStandardFont);

    if (FUnderlineHeadings) {
        for (const auto& c : FColumns)
            if (!c->Hidden && c->UnderlineHeading)
                AddLine(CurrentPage(), c->Left, FY, c->Left + c->Width, FY, 2);
        FY += FLineHeight * 0.1;
    }
    FY += FLineHeight;
    if (!FContinuedCaption.empty()) {
        PrintText(FContinuedCaption + "...ctd.", rsCenter);
        Advance(0.1);
    }
    // EndRow's cells that run over onto this page start at this y.
    FBodyTop[static_cast<std::size_t>(CurrentPage())] = FY;
}

// The push and pop keep the caller's canvas font across the header's font changes.
void TReport::NewPage() {
    PushFont();
    FDocument.Pages.emplace_back();
    FBodyTop.push_back(0);
    FY = HeaderBandHeight() + FDocument.TopMargin;
    PrintPageHeader();
    PopFont();
}

// Another cell of the same row may already have created the next page, so it is reused before a
// new one is added.
int TReport::FlowPage(int page) {
    if (page + 1 < FDocument.PageCount()) return page + 1;
    NewPage();
    return CurrentPage();
}

// A new page is started before the text unless two lines of its font fit, and again before any
// wrapped line that would not fit. Each line is followed by a tenth of a line and the whole text
// by half a line.
void TReport::PrintText(const std::string& text, std::uint16_t flags) {
    PushFont();
    SetCanvasFont(FontForFlags(flags));
    double t = Canvas().Height();
    if (PageBottom() < FY + 2 * t) NewPage();
    const double width = FDocument.PrintableWidth();
    const double left = FDocument.LeftMargin;
    const TColumnAlignment alignment = (flags & rsRight)    ? caRight
                                       : (flags & rsCenter) ? caCenter
                                                            : caLeft;
    for (const std::string& line : WrapText(text, width)) {
        t = Canvas().Height();
        if (PageBottom() < FY + t) NewPage();
        const double h = DrawTextBox(CurrentPage(), line, left, FY, width, alignment);
        if (flags & rsUnderline) {
            // The rule runs under the text where it stands.
            const double w = Canvas().TextWidth(line);
            const double x = alignment == caRight    ? left + width - w
                             : alignment == caCenter ? left + (width - w) / 2
                                                     : left;
            const double y = FY + h + FLineHeight * 0.1;
            AddLine(CurrentPage(), x, y, x + w, y, 2);
        }
        FY += h + t * 0.1;
    }
    FY += t * 0.5;
    PopFont();
}

// The cursor counts hidden columns too, so values go to columns in the order they were added.
TColumn* TReport::GetColumn() {
    if (FCursor >= FColumns.size()) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s error: Column %d is out of range", "tReport.GetColumn",
                      FCursor);
        throw EReportError(buf);
    }
    return FColumns[FCursor].get();
}

// A kind mismatch raises before the cursor moves, so the cell stays unfilled.
TColumn* TReport::CheckedColumn(const char* where, TColumnKind kind, const char* kindName) {
    TColumn* col = GetColumn();
    if (col->Kind != kind) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s error: Column %d is not a %s column", where, FCursor,
                      kindName);
        throw EReportError(buf);
    }
    return col;
}

void TReport::PutString(const std::string& text) {
    TColumn* col = CheckedColumn("tReport.PutString", ckString, "String");
    col->Text = text;
    col->Blank = false;
    ++FCursor;
}

// NoMoneyValue makes the cell blank, with its value 0 and the totals untouched. Any other value is
// stored and is added to the sub and grand totals only when addToTotals is set.
void TReport::PutMoney(bool addToTotals, Money value) {
    TColumn* col = CheckedColumn("tReport.PutMoney", ckMoney, "Money");
    col->Value = 0;
    col->Blank = value == NoMoneyValue;
    if (value != NoMoneyValue) {
        col->Value = value;
        if (addToTotals) {
            col->SubTotal += value;
            col->GrandTotal += value;
        }
    }
    ++FCursor;
}

void TReport::PutDate(Date day) {
    TColumn* col = CheckedColumn("TReport.PutDate", ckDate, "Date");
    col->Value = day;
    col->Blank = false;
    ++FCursor;
}

// The skipped cell keeps whatever ClearCells left in it.
void TReport::SkipColumn() {
    ++FCursor;
}

void TReport::ClearCells() {
    for (const auto& c : FColumns)
        c->ClearCell();
    FCursor = 0;
}

// Every column records the row first, hidden ones included, before anything is drawn.
void TReport::EndRow() {
    SetCanvasFont(FStandardFont);
    for (const auto& c : FColumns)
        c->RecordRow();

    struct TCell {
        TColumn* Col;
        std::string Text;
        std::vector<std::string> Lines;
    };
    std::vector<TCell> cells;
    cells.reserve(FColumns.size());
    double rowHeight = 0;
    for (const auto& c : FColumns) {
        if (c->Hidden) continue;
        TCell cell{c.get(), c->CellText(), {}};
        double h;
        // In wrap mode, a one-line cell that fits its column is one line high; any other cell is
        // the sum of its wrapped lines. Without wrap mode, every cell is one line high.
        if (FWrapMode && !c->MultiLine && !cell.Text.empty() &&
            Canvas().TextWidth(cell.Text) <= c->Width) {
            // Drawn on one line below (the wrap keeps a margin this text does not need): one
            // line high, like every other row of one line.
            h = TextBoxHeight("xY", c->Width);
        } else if (FWrapMode) {
            cell.Lines = WrapText(cell.Text, c->Width);
            h = 0;
            for (const std::string& line : cell.Lines)
                h += TextBoxHeight(line, c->Width);
        } else {
            h = TextBoxHeight("xY", c->Width);
        }
        rowHeight = std::max(rowHeight, h);
        cells.push_back(std::move(cell));
    }
    // The second test runs after the new page, so only a row taller than a whole body is cut.
    if (PageBottom() < FY + rowHeight) NewPage();
    // A row taller than a fresh page is cut to the page.
    if (PageBottom() < FY + rowHeight) rowHeight = PageBottom() - FY;

    const int startPage = CurrentPage();
    const double top0 = FY;
    int lastPage = startPage;
    double bottom = FY;
    // Tracks the furthest page any cell reached and the lowest y on that page, where the next row
    // will start.
    auto reach = [&](int page, double y) {
        if (page > lastPage) {
            lastPage = page;
            bottom = y;
        } else if (page == lastPage) {
            bottom = std::max(bottom, y);
        }
    };
    const TReportFontMetrics& m = Canvas();
    for (const TCell& cell : cells) {
        const TColumn& c = *cell.Col;
        if (FWrapMode) {
            if (!c.MultiLine && m.TextWidth(cell.Text) <= c.Width) {
                DrawTextBox(startPage, cell.Text, c.Left, top0, c.Width, c.Alignment);
                reach(startPage, top0 + rowHeight);
            } else {
                // Line by line; a cell too long for the page runs on to the next pages,
                // where the row's other cells run on as well.
                int page = startPage;
                double top = top0;
                for (const std::string& line : cell.Lines) {
                    const double h = TextBoxHeight(line, c.Width);
                    if (PageBottom() < top + h) {
                        page = FlowPage(page);
                        top = FBodyTop[static_cast<std::size_t>(page)];
                    }
                    top += DrawTextBox(page, line, c.Left, top, c.Width, c.Alignment);
                }
                reach(page, top);
            }
        } else {
            // Without wrap mode, a cell that is too wide or has control characters shows only its
            // first wrapped line.
            std::string shown = cell.Text;
            if (m.TextWidth(shown) > c.Width || HasControlChars(shown))
                shown = WrapText(shown, c.Width).front();
            reach(startPage,
                  top0 + DrawTextBox(startPage, shown, c.Left, top0, c.Width, c.Alignment));
        }
    }
    // Cells are cleared and the cursor reset only after drawing, so the next row starts at its
    // first column.
    FY = bottom + FLineHeight * 0.1;
    ClearCells();
}

// A text is kept for each column, hidden ones included, so index i lines up with FColumns. The
// sequence is a rule above each totals column, the totals, and for grand totals two more rules a
// fifth of a line apart. Sub totals are reset each time; grand totals are reset only after the
// grand print.
void TReport::PrintTotals(bool grand) {
    SetCanvasFont(FStandardFont);
    std::vector<std::string> texts;
    texts.reserve(FColumns.size());
    double h = 0;
    for (const auto& c : FColumns) {
        texts.push_back(grand ? c->GrandTotalText() : c->SubTotalText());
        h = std::max(h, TextBoxHeight(texts.back(), c->Width));
    }
    if (PageBottom() < FY + h) NewPage();
    const double t = Canvas().Height();
    FY += t * 0.1;
    for (const auto& c : FColumns)
        if (!c->Hidden && c->Totals) AddLine(CurrentPage(), c->Left, FY, c->Left + c->Width, FY, 2);
    FY += t * 0.1;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const TColumn& c = *FColumns[i];
        if (!c.Hidden) DrawTextBox(CurrentPage(), texts[i], c.Left, FY, c.Width, c.Alignment);
    }
    FY += h + FLineHeight * 0.1;
    if (grand) {
        const double a = FLineHeight * 0.1;
        FY += a;
        for (const auto& c : FColumns)
            if (!c->Hidden && c->Totals)
                AddLine(CurrentPage(), c->Left, FY, c->Left + c->Width, FY, 2);
        FY += 2 * a;
        for (const auto& c : FColumns)
            if (!c->Hidden && c->Totals)
                AddLine(CurrentPage(), c->Left, FY, c->Left + c->Width, FY, 2);
        FY += 2 * a;
    }
    for (const auto& c : FColumns) {
        c->ClearCell();
        c->SubTotal = 0;
        if (grand) c->GrandTotal = 0;
    }
    FCursor = 0;
}

void TReport::PrintSubTotals() {
    PrintTotals(false);
}

void TReport::PrintGrandTotals() {
    PrintTotals(true);
}

// When the distance does not fit, a new page starts and the distance is not added on it.
void TReport::Advance(double distance) {
    if (PageBottom() < FY + distance)
        NewPage();
    else
        FY += distance;
}

// The rule spans from the first to the last visible column, mid-way down one line that it uses up.
// Nothing happens without a visible column or when no more than one line is left on the page.
void TReport::DrawSeparator(std::uint8_t penStyle) {
    const TColumn* first = nullptr;
    const TColumn* last = nullptr;
    for (const auto& c : FColumns) {
        if (c->Hidden) continue;
        if (!first) first = c.get();
        last = c.get();
    }
    if (!first || !(PageBottom() > FY + FLineHeight)) return;
    const double y = FY + FLineHeight * 0.5;
    AddLine(CurrentPage(), first->Left, y, last->Left + last->Width, y, 1, penStyle);
    FY += FLineHeight;
}

// Every column records a row on each EndRow, so the first column's count stands for all of them.
int TReport::RecordedRows() const {
    return FColumns.empty() ? 0 : FColumns.front()->RowCount();
}

// Milliseconds since the constructor ran, also written to the debug log when that is on.
long long TReport::FinishGeneration() {
    const auto elapsed = std::chrono::steady_clock::now() - FStart;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    if (DebugLogOn()) DebugLog(FTitle + " generated in " + std::to_string(ms) + " ms");
    return ms;
}
