#pragma once

#include "common/lib/clRTTI.h"

#include <cstdint>
#include <string>

// A font description as the settings store it; the front ends map it to real fonts.

enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// Colours are 0x00BBGGRR; values with the top byte 0xFF name system colours.
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

const TEnumTypeInfo& FontPitchTypeInfo();
const TEnumTypeInfo& FontStyleTypeInfo();

// Height and Size describe one value: Size in points, Height in pixels (negative for the
// character height) at the screen's 96 pixels per inch.
class TFont : public TPersistent {
public:
    static constexpr int PixelsPerInch = 96;

    TFont() = default;
    TFont(const TFont&) = default;
    TFont& operator=(const TFont&) = default;

    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::uint8_t Charset = 1; // DEFAULT_CHARSET
    TColor Color = clWindowText;
    std::int32_t Height = -11;
    std::string Name = "Tahoma";
    std::int32_t Orientation = 0;
    TFontPitch Pitch = fpDefault;
    TFontStyles Style;

    std::int32_t Size() const;
    void SetSize(std::int32_t points);
};

// Windows' MulDiv: a * b / c rounded half away from zero.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
