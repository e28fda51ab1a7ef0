/*
 * Measures report fonts once on an off-screen 1x1 image set to 1200 dpi and keeps each in a
 * process-wide registry reached through an integer index. ReportFontIndex finds an equal style or
 * measures a new one and appends it, so a repeated style always maps to the same index.
 * ReportFontMetrics and ReportQFont read an entry back by that index. Metrics are stored in inches
 * for each of the 256 Windows-1252 byte values, and two helpers convert text between Windows-1252
 * and QString.
 */
#include "reports/RptFonts.h"

#include "common/database/Win1252.h"
#include "platform/Exceptions.h"
#include "reports/RptQt.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <vector>

namespace {

// Text is measured on this device: its resolution is fixed, so layouts are repeatable.
constexpr int MeasureDpi = 1200;

// One registered font: the metrics layouts are measured with and the QFont text is drawn with,
// both built from the same style.
struct TFontEntry {
    TReportFontMetrics Metrics;
    QFont Font;
};

} // namespace

class TReportFontRegistry {
public:
    static TReportFontRegistry& Instance() {
        static TReportFontRegistry registry;
        return registry;
    }

    // Searches by full style equality, so a repeated style reuses its entry. Only a new style
    // needs a QGuiApplication, the substitutions and the measuring device, which is created once
    // and then reused.
    int IndexOf(const TReportFontStyle& style) {
        for (std::size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i]->Metrics.FStyle == style) return static_cast<int>(i);
        if (!QGuiApplication::instance())
            throw Exception("Reports need a QGuiApplication to measure their fonts");
        InitReportFonts();
        if (!FDevice) {
            FDevice = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
            // 1200 / 0.0254 = 47244.09 dots per meter, rounded to 47244 so that the device reports
            // 1200 dpi.
            const int dpm = static_cast<int>(MeasureDpi / 0.0254 + 0.5);
            FDevice->setDotsPerMeterX(dpm);
            FDevice->setDotsPerMeterY(dpm);
        }
        auto entry = std::make_unique<TFontEntry>();
        QFont font(QString::fromStdString(Win1252ToUtf8(style.Name)));
        // A size of zero or less falls back to 8 points.
        font.setPointSizeF(style.Size > 0 ? style.Size : 8);
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        // With kerning and hinting off, an advance does not depend on neighbouring characters or
        // on the device grid, which the plain sum in TextWidth relies on.
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        entry->Font = font;

        // The device's dpi must be the one asked for, or every length would be off.
        const double dpi = FDevice->logicalDpiY();
        QFontMetricsF fm(font, FDevice.get());
        TReportFontMetrics& m = entry->Metrics;
        m.FStyle = style;
        // Pixel lengths divided by the dpi give inches: 120 pixels on this device is 0.1 inch.
        m.FHeight = fm.height() / dpi;
        m.FAscent = fm.ascent() / dpi;
        for (int c = 0; c < 256; ++c) {
            // Bytes below 32 keep an advance of 0.
            if (c < 32) continue;
            const char32_t cp = Win1252ToCodePoint(static_cast<unsigned char>(c));
            m.FAdvance[c] = fm.horizontalAdvance(QString::fromUcs4(&cp, 1)) / dpi;
        }
        // Entries are held by pointer, so references handed out by At stay valid when the vector
        // grows.
        FEntries.push_back(std::move(entry));
        return static_cast<int>(FEntries.size() - 1);
    }

    const TFontEntry& At(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= FEntries.size())
            throw Exception("Report font index " + std::to_string(index) + " is out of range");
        return *FEntries[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<TFontEntry>> FEntries;
    std::unique_ptr<QImage> FDevice;
};

// Sums the per-byte advances, so tabs and line breaks add nothing to the width.
double TReportFontMetrics::TextWidth(std::string_view text) const {
    double w = 0;
    for (char c : text)
        w += FAdvance[static_cast<unsigned char>(c)];
    return w;
}

// The static flag makes the substitutions run only once per process.
void InitReportFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    // Layouts in inches were made for Arial; Liberation Sans has the same metrics.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

int ReportFontIndex(const TReportFontStyle& style) {
    return TReportFontRegistry::Instance().IndexOf(style);
}

const TReportFontMetrics& ReportFontMetrics(int index) {
    return TReportFontRegistry::Instance().At(index).Metrics;
}

QFont ReportQFont(int index) {
    return TReportFontRegistry::Instance().At(index).Font;
}

// Maps each byte to its code point one by one, giving exactly one UTF-16 unit per input byte.
QString Win1252ToQString(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        const char32_t cp = Win1252ToCodePoint(static_cast<unsigned char>(c));
        out.append(QChar(static_cast<char16_t>(cp)));
    }
    return out;
}

std::string QStringToWin1252(const QString& text) {
    return Utf8ToWin1252Lenient(text.toStdString());
}
