/*
 * Supplies the enum type tables for font pitch and style, the rounding MulDiv, and the TFont
 * property table. In that table Size has no field of its own: it reads and writes Height through
 * MulDiv at 96 pixels per inch.
 */
#include "common/lib/Graphics.h"

#include <cstdlib>

const TEnumTypeInfo& FontPitchTypeInfo() {
    static const TEnumTypeInfo info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return info;
}

const TEnumTypeInfo& FontStyleTypeInfo() {
    static const TEnumTypeInfo info{"TFontStyle",
                                    {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return info;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    // A zero divisor returns -1 instead of dividing.
    if (c == 0) return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    // Works on magnitudes with a 64-bit product and adds half the divisor before dividing, then
    // restores the sign. Example: 3*1/2 is 1.5, and (6+2)/4 gives 2.
    std::int64_t q = (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(c));
    return static_cast<std::int32_t>(((p < 0) != (c < 0)) ? -q : q);
}

std::int32_t TFont::Size() const {
    // Example: Height -11 gives MulDiv(-11,72,96) = -8, so Size is 8.
    return -MulDiv(Height, 72, PixelsPerInch);
}

void TFont::SetSize(std::int32_t points) {
    // Example: 8 points gives MulDiv(8,96,72) = 11 (10.67 rounded), so Height is -11.
    Height = -MulDiv(points, PixelsPerInch, 72);
}

const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo i{"TFont", &TPersistent::StaticClassInfo(), {}};
        TPropertyBuilder<TFont>(i)
            .Integer("Charset", &TFont::Charset, "TFontCharset")
            .Integer("Color", &TFont::Color, "TColor")
            .Integer("Height", &TFont::Height)
            .String("Name", &TFont::Name, "TFontName")
            .Integer("Orientation", &TFont::Orientation)
            .Enumeration("Pitch", FontPitchTypeInfo(), &TFont::Pitch)
            .IntegerAccess(
                "Size", [](const TFont& f) { return static_cast<std::int64_t>(f.Size()); },
                [](TFont& f, std::int64_t v) { f.SetSize(static_cast<std::int32_t>(v)); })
            .Set("Style", "TFontStyles", FontStyleTypeInfo(), &TFont::Style);
        return i;
    }();
    return info;
}

const TClassInfo& TFont::ClassInfo() const {
    return StaticClassInfo();
}
