#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A report font as the report settings describe it.
struct TReportFontStyle {
    std::string Name = "Arial";
    double Size = 8; // points
    bool Bold = false;
    bool Italic = false;
    std::uint32_t Color = 0; // 0xRRGGBB

    bool operator==(const TReportFontStyle&) const = default;
};

// The settings a report is laid out with. Filled from the report's stored settings by the
// settings store; these are the defaults of a report without stored settings.
struct TReportLayoutSettings {
    TReportFontStyle StandardFont{"Arial", 8, false, false, 0};
    TReportFontStyle HeadingFont{"Arial", 10, true, false, 0};
    TReportFontStyle PageHeaderFont{"Arial", 14, true, false, 0};
    // Stored with the settings but not consulted: every report is laid out on A4.
    double PageLengthInches = 11.7;
    double PageWidthInches = 8.25;
    std::string PrinterName;
    std::string ReportName;
};

// Metrics of one font in inches, measured once on a fixed 1200-dpi device so that a layout
// never depends on the screen. Kerning is off for every report font, so a text's width is
// the sum of its characters' advances.
class TReportFontMetrics {
public:
    const TReportFontStyle& Style() const { return FStyle; }
    // Height of a line of text (ascent + descent), as a canvas gives for " ".
    double Height() const { return FHeight; }
    double Ascent() const { return FAscent; }
    double CharWidth(unsigned char c) const { return FAdvance[c]; }
    // Width of Windows-1252 text; control characters count nothing.
    double TextWidth(std::string_view text) const;

private:
    friend class TReportFontRegistry;
    TReportFontStyle FStyle;
    double FHeight = 0;
    double FAscent = 0;
    double FAdvance[256] = {};
};

// Process-wide index of the fonts reports use; an index stays valid for the whole run.
// Needs a QGuiApplication; raises Exception without one.
int ReportFontIndex(const TReportFontStyle& style);
const TReportFontMetrics& ReportFontMetrics(int index);

// Sets up the font substitutions reports rely on ("Arial" to a metric-compatible font).
// Called by the first ReportFontIndex; harmless to call again.
void InitReportFonts();
