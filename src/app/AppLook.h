#pragma once

#include <QFont>
#include <QRgb>

class QStyle;
class QWidget;

// The program's colour scheme.
constexpr QRgb rgbGreyBlue = 0x9EAEB3;
constexpr QRgb rgbLight = 0xEEEEE7;
constexpr QRgb rgbPale = 0xCCDDDD;
constexpr QRgb rgbDarkText = 0x242E35;
constexpr QRgb rgbGreen = 0x4A7B6F;

// The Windows fonts the program names, mapped to the fonts this system has.
void InstallFontSubstitutes();

// Icons come from the desktop's icon theme; where it has none (or no desktop names one), from
// the theme Debian installs by default (Adwaita).
void InstallIconTheme();
// The platform's style with the program's few changes: dialog buttons without pictures, menu
// ticks drawn as plain marks.
void InstallProgramStyle();
// That style, not installed (the caller owns it).
QStyle* CreateProgramStyle();
constexpr const char* FallbackIconTheme = "Adwaita";

// The UI font (name and size of the font rule), size + 2 when larger.
QFont UIFont(bool bold = false, bool larger = false);
void ApplyUIFontTo(QWidget* widget, bool bold = false, bool larger = false);

// Widgets with a look of their own (screens, grids, task bars) implement this.
class ILookable {
public:
    virtual ~ILookable() = default;
    virtual void ApplyProgramLook() = 0;
};

// The UI font and the colour scheme on the widget and everything in it; edit controls
// without a validator of their own are made to refuse text Windows-1252 cannot store.
void ApplyLook(QWidget* root);
