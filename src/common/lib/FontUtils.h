#pragma once

#include "common/lib/Graphics.h"

#include <functional>
#include <string>

// The font every window takes, and a few screen queries the front ends answer.

const std::string& UIFontName(); // "Tahoma" until the font rule runs
int UIFontSize();                // 8 until the font rule runs

// 0 unknown, 1 Windows 95, 2 Windows 98, 3 NT (other), 4 2000, 5 XP, 6 Vista and later.
// The version rules; a failed query (any system that is not Windows) gives 0.
int WindowsKindFor(bool queryOk, int platformId, int major, int minor);
int GetWindowsKind();

// Start-up of the font module: with kind 0 or 6 and "Segoe UI" on the screen the windows
// use Segoe UI 9; the "fonts" switch then forces Consolas 8. screenHasFont answers whether
// the screen has a font of that name (no function: it has none).
void FontUtilsInitialization(const std::function<bool(const std::string&)>& screenHasFont);
// Back to Tahoma 8 (tests).
void ResetUIFont();

// The UI font's name and size (+2 when larger) with the extra styles added.
void ApplyUIFont(TFont& font, TFontStyles extraStyles, bool larger);

// The screen's bits per pixel as the front end reports it; 24 when it cannot be read.
int GetScreenColourDepth();
void SetScreenColourDepthQuery(std::function<int()> query);
