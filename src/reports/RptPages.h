#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// Pen styles of report rules.
constexpr std::uint8_t rpsSolid = 0;
constexpr std::uint8_t rpsDash = 1;
constexpr std::uint8_t rpsDot = 2;

// One text placed on a page: its top-left corner in inches and a report font index. The
// text is Windows-1252 and is drawn exactly as recorded ("&" is not a mnemonic here).
struct TTextOp {
    float X = 0;
    float Y = 0;
    std::uint16_t Font = 0;
    std::string Text;
};

// A rule from (X1, Y1) to (X2, Y2) in inches.
struct TLineOp {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    std::uint8_t PenWidth = 1;
    std::uint8_t PenStyle = rpsSolid;
};

// The drawing operations of one page, in the order they were made.
struct TReportPage {
    std::vector<TLineOp> Lines;
    std::vector<TTextOp> Texts;
};

// A laid-out report: page geometry, the recorded pages and the footer that every page
// shows. A preview, a printer and the PDF writer all replay it through PaintPage.
class TReportDocument {
public:
    double PageWidth = 0; // inches, orientation applied
    double PageHeight = 0;
    double LeftMargin = 0.5;
    double TopMargin = 0.5;
    double RightMargin = 0.5;
    double BottomMargin = 1.0;
    bool Landscape = false;

    bool FooterVisible = true;
    bool FooterLine = true;
    double FooterHeight = 0.3;
    int FooterFont = 0;
    // Left and right footer captions; "{PAGE}" and "{NUMPAGES}" are expanded per page.
    std::string FooterLeft;
    std::string FooterRight;

    std::vector<TReportPage> Pages;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    double PrintableWidth() const { return PageWidth - LeftMargin - RightMargin; }
    // Top of the footer band.
    double FooterTop() const { return PageHeight - BottomMargin - FooterHeight; }
    // A caption with "{PAGE}" and "{NUMPAGES}" expanded for page index (0-based).
    std::string ExpandCaption(const std::string& caption, int pageIndex) const;

    // Draws page pageIndex with its top-left corner at the painter's origin, at the given
    // device pixels per inch.
    void PaintPage(QPainter& painter, int pageIndex, double pixelsPerInch) const;
};
