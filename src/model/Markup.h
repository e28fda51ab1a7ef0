#pragma once

#include <string>
#include <string_view>
#include <vector>

// Measures text as it will be drawn, so that the mark-up table can align columns without
// the core knowing about fonts or widgets. Front ends wrap their canvas or font metrics.
struct ITextMeasurer {
    virtual ~ITextMeasurer() = default;
    // Width in pixels of the text (Windows-1252 bytes) in the current font.
    virtual int TextWidth(std::string_view text) = 0;
};

// The small HTML-like mark-up that the grids render.
std::string BoldText(std::string_view s);
std::string RedText(std::string_view s);
std::string RightAlignedText(std::string_view s);
// s without every run from a "<" up to and including the next ">".
std::string StripTags(std::string_view s);
// Nothing for an empty text; otherwise a carriage return when destination is not empty, then
// the prefix and the text.
void AppendLine(std::string& destination, std::string_view text, std::string_view prefix = {});
// "<IND x=\"" + pixels + "\">".
std::string IndentMarkup(int pixels);

// Alignment of a THTMLTable column.
constexpr int taLeftJustify = 0;
constexpr int taRightJustify = 1;
constexpr int taCenter = 2;

// One column of a THTMLTable: its cells (one per row), measured width and alignment.
class THTMLColumn {
public:
    std::vector<std::string> Cells;
    int Width = 0;
    int Alignment = taLeftJustify;
};

// Texts laid out in aligned columns inside one grid cell or hint.
class THTMLTable {
public:
    // That many columns of that many empty cells; the last column is right-aligned.
    THTMLTable(int columns, int rows);
    THTMLTable(const THTMLTable&) = delete;
    THTMLTable& operator=(const THTMLTable&) = delete;

    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    THTMLColumn& Column(int index) { return FColumns.at(static_cast<std::size_t>(index)); }
    const THTMLColumn& Column(int index) const {
        return FColumns.at(static_cast<std::size_t>(index));
    }

    // Appends texts[i] to column i for every column (missing texts give empty cells).
    void AddRow(const std::vector<std::string>& texts);
    // Replaces one cell; an index outside the table raises.
    void SetCell(int column, int row, std::string_view text);
    // Replaces text with the table's mark-up; widths are measured only when canvas is given.
    void Render(ITextMeasurer* canvas, std::string& text);
    std::string Render(ITextMeasurer* canvas);

private:
    std::vector<THTMLColumn> FColumns;
};
