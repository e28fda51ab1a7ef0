/*
 * Replays one recorded report page onto a QPainter at a chosen device resolution, turning every
 * inch coordinate into pixels by multiplying by pixels per inch. Rules are drawn first, then
 * texts, then the footer rule and captions. Texts are gathered into glyph runs. Glyph indexes come
 * from a cache of raw fonts kept per font and resolution. X positions advance by the report font
 * metrics, so placement follows the layout's measurements rather than Qt's shaping. The painter's
 * state is saved on entry and restored on exit.
 */
#include "reports/RptPages.h"

#include "common/database/Win1252.h"
#include "platform/Exceptions.h"
#include "reports/RptFonts.h"
#include "reports/RptQt.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <QGlyphRun>
#include <QRawFont>

#include <map>

namespace {

// Each search resumes just past the inserted text, so a replacement that contains the pattern is
// not expanded again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Pen widths of the print canvas count in steps of half a point.
double PenWidthInches(std::uint8_t width) {
    // A width of 0 is drawn as 1. Example: width 2 is 2 × 0.5 / 72 = 1/72 inch, which at 144
    // pixels per inch becomes a 2-pixel pen.
    return (width == 0 ? 1 : width) * 0.5 / 72.0;
}

// A font's raw form at one device resolution and the glyph of every Windows-1252 byte.
struct TFontGlyphs {
    QRawFont Font;
    quint32 Glyph[256] = {};
};

const TFontGlyphs& GlyphsFor(int fontIndex, double ppi) {
    static std::map<std::pair<int, double>, TFontGlyphs> cache;
    const auto key = std::make_pair(fontIndex, ppi);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Once more than 64 entries exist, all are dropped before the new one is added. std::map
    // otherwise keeps earlier returned references valid, but a clear ends them.
    if (cache.size() > 64) cache.clear(); // zooming through many sizes
    TFontGlyphs& g = cache[key];
    g.Font = QRawFont::fromFont(ReportQFont(fontIndex));
    // Pixel size is the point size over 72, times the resolution: a 10-point font at 96 pixels per
    // inch gets 13.33 pixels.
    g.Font.setPixelSize(ReportFontMetrics(fontIndex).Style().Size / 72.0 * ppi);
    for (int c = 32; c < 256; ++c) {
        const char32_t cp = Win1252ToCodePoint(static_cast<unsigned char>(c));
        const QChar ch(static_cast<char16_t>(cp));
        int count = 1;
        if (!g.Font.glyphIndexesForChars(&ch, 1, &g.Glyph[c], &count)) g.Glyph[c] = 0;
    }
    return g;
}

} // namespace

// Page numbers are 1-based: "Page {PAGE} of {NUMPAGES}" for index 2 of a five-page document gives
// "Page 3 of 5".
std::string TReportDocument::ExpandCaption(const std::string& caption, int pageIndex) const {
    std::string text = caption;
    ReplaceAll(text, "{PAGE}", std::to_string(pageIndex + 1));
    ReplaceAll(text, "{NUMPAGES}", std::to_string(PageCount()));
    return text;
}

void TReportDocument::PaintPage(QPainter& painter, int pageIndex, double pixelsPerInch) const {
    if (pageIndex < 0 || pageIndex >= PageCount())
        throw Exception("Page " + std::to_string(pageIndex + 1) + " is out of range");
    const TReportPage& page = Pages[static_cast<std::size_t>(pageIndex)];
    const double ppi = pixelsPerInch;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    auto drawLine = [&](const TLineOp& op) {
        QPen pen(Qt::black);
        pen.setWidthF(PenWidthInches(op.PenWidth) * ppi);
        // Any style other than dot or dash draws solid. The flat cap keeps a rule's ends at its
        // exact endpoints.
        pen.setStyle(op.PenStyle == rpsDot    ? Qt::DotLine
                     : op.PenStyle == rpsDash ? Qt::DashLine
                                              : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(op.X1 * ppi, op.Y1 * ppi), QPointF(op.X2 * ppi, op.Y2 * ppi));
    };
    for (const TLineOp& op : page.Lines)
        drawLine(op);

    int current = -1;
    const TFontGlyphs* glyphs = nullptr;
    auto useFont = [&](int index) {
        if (index == current) return;
        glyphs = &GlyphsFor(index, ppi);
        const std::uint32_t rgb = ReportFontMetrics(index).Style().Color;
        // Text is drawn with the pen, so the pen carries the font colour. 0xRRGGBB is split into
        // bytes: 0x336699 gives 0x33, 0x66, 0x99.
        painter.setPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        current = index;
    };
    // Texts of one font on one line (the cells of a row) go out as one glyph run, placed
    // glyph by glyph from the layout's own advances: what is drawn is what was measured.
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    auto flush = [&](double y) {
        if (runGlyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(glyphs->Font);
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        // Glyph positions hold only x. The run is placed on the baseline, which is the text's top
        // plus the current font's ascent, so a run must be flushed before useFont changes current.
        painter.drawGlyphRun(QPointF(0, (y + ReportFontMetrics(current).Ascent()) * ppi), run);
        runGlyphs.clear();
        runPositions.clear();
    };
    auto addText = [&](double x, const std::string& text) {
        const TReportFontMetrics& m = ReportFontMetrics(current);
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 32) continue;
            runGlyphs.append(glyphs->Glyph[c]);
            runPositions.append(QPointF(x * ppi, 0));
            x += m.CharWidth(c);
        }
    };
    const std::vector<TTextOp>& texts = page.Texts;
    // A run ends when the font or the top changes between consecutive texts. Texts of one line
    // interleaved with another font therefore become several runs.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TTextOp& op = texts[i];
        if (op.Font != current) {
            if (i > 0) flush(texts[i - 1].Y);
            useFont(op.Font);
        } else if (i > 0 && op.Y != texts[i - 1].Y) {
            flush(texts[i - 1].Y);
        }
        addText(op.X, op.Text);
    }
    if (!texts.empty()) flush(texts.back().Y);

    auto drawText = [&](int fontIndex, double x, double y, const std::string& text) {
        useFont(fontIndex);
        addText(x, text);
        flush(y);
    };
    if (FooterVisible) {
        const double top = FooterTop();
        if (FooterLine) {
            drawLine({float(LeftMargin), float(top), float(PageWidth - RightMargin), float(top), 1,
                      rpsSolid});
            current = -1; // the rule changed the pen that carries the text colour
        }
        const double y = top + 0.05;
        const TReportFontMetrics& m = ReportFontMetrics(FooterFont);
        drawText(FooterFont, LeftMargin, y, ExpandCaption(FooterLeft, pageIndex));
        const std::string right = ExpandCaption(FooterRight, pageIndex);
        // The right caption is right-aligned by its measured width: page width 8.5, right margin
        // 0.5 and a text 1.2 wide start at 6.8.
        drawText(FooterFont, PageWidth - RightMargin - m.TextWidth(right), y, right);
    }
    painter.restore();
}
