/*
 * Builds the HTML-like mark-up the grids draw. It has wrappers that put a text inside one tag
 * pair, StripTags to get plain text back, AppendLine to join lines with carriage returns, and
 * THTMLTable, which lays cells out in columns. A table's cells are filled by the constructor,
 * AddRow and SetCell. Render then measures each column through the ITextMeasurer and writes one
 * carriage-return-ended line per row, placing each cell with an IND tag.
 */
#include "model/Markup.h"

#include "common/database/Collections.h"

std::string BoldText(std::string_view s) {
    std::string out("<B>");
    out += s;
    out += "</B>";
    return out;
}

std::string RedText(std::string_view s) {
    std::string out("<FONT color=\"clred\">");
    out += s;
    out += "</FONT>";
    return out;
}

std::string RightAlignedText(std::string_view s) {
    std::string out("<P align=\"right\">");
    out += s;
    out += "</P>";
    return out;
}

std::string StripTags(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t open = s.find('<', pos);
        if (open == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        // For example, "a<B>b</B>c" gives "abc", while "x < y" has no ">" after its "<" and stays
        // whole.
        std::size_t close = s.find('>', open + 1);
        // A "<" with no ">" after it starts no tag: the rest is plain text (a user's note).
        if (close == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        out.append(s.substr(pos, open - pos));
        pos = close + 1;
    }
    return out;
}

void AppendLine(std::string& destination, std::string_view text, std::string_view prefix) {
    if (text.empty()) return;
    // Lines are joined with a bare carriage return, the same separator Render ends each row with.
    if (!destination.empty()) destination += '\r';
    destination += prefix;
    destination += text;
}

std::string IndentMarkup(int pixels) {
    return "<IND x=\"" + std::to_string(pixels) + "\">";
}

THTMLTable::THTMLTable(int columns, int rows) {
    // Negative sizes become 0; with no columns nothing is right-aligned and Render writes nothing.
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    FColumns.resize(static_cast<std::size_t>(columns));
    for (auto& column : FColumns)
        column.Cells.resize(static_cast<std::size_t>(rows));
    if (!FColumns.empty()) FColumns.back().Alignment = taRightJustify;
}

void THTMLTable::AddRow(const std::vector<std::string>& texts) {
    // Texts beyond the column count are dropped.
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        FColumns[i].Cells.push_back(i < texts.size() ? texts[i] : std::string());
}

void THTMLTable::SetCell(int column, int row, std::string_view text) {
    if (column < 0 || column >= ColumnCount())
        throw CollException(coIndexError, "Index out of Range: " + std::to_string(column));
    auto& cells = FColumns[static_cast<std::size_t>(column)].Cells;
    if (row < 0 || row >= static_cast<int>(cells.size()))
        throw CollException(coIndexError, "Index out of Range: " + std::to_string(row));
    cells[static_cast<std::size_t>(row)] = std::string(text);
}

void THTMLTable::Render(ITextMeasurer* canvas, std::string& text) {
    text.clear();
    if (FColumns.empty()) return;
    // Without a canvas the widths keep their earlier values (0 unless measured before or set
    // through Column), and every text counts as 0 wide.
    if (canvas) {
        for (auto& column : FColumns) {
            int widest = 0;
            for (const auto& cell : column.Cells) {
                int width = canvas->TextWidth(cell);
                if (width > widest) widest = width;
            }
            column.Width = widest;
        }
    }
    // The row count comes from the first column; a shorter column gives empty cells.
    std::size_t rows = FColumns.front().Cells.size();
    for (std::size_t row = 0; row < rows; ++row) {
        int x = 0;
        for (const auto& column : FColumns) {
            static const std::string empty;
            const std::string& cell = row < column.Cells.size() ? column.Cells[row] : empty;
            int textWidth = canvas ? canvas->TextWidth(cell) : 0;
            int position = x;
            if (column.Alignment == taRightJustify)
                position = x + column.Width - textWidth;
            else if (column.Alignment == taCenter)
                position = x + (column.Width - textWidth) / 2;
            // A cell at position 0 gets no tag. With widths 40 and 30 and the last column
            // right-aligned, a 20-pixel text in it sits at 50 + 30 - 20 = 60, since columns are 10
            // pixels apart.
            if (position >= 1) text += IndentMarkup(position);
            text += cell;
            x += column.Width + 10;
        }
        text += '\r';
    }
}

std::string THTMLTable::Render(ITextMeasurer* canvas) {
    std::string text;
    Render(canvas, text);
    return text;
}
