/*
 * Keeps the UI font name and size as file-level state. FontUtilsInitialization sets them, and
 * UIFontName, UIFontSize and ApplyUIFont read them. Screen colour depth comes from a query
 * function that the front end installs with SetScreenColourDepthQuery.
 */
#include "common/lib/FontUtils.h"

#include "common/lib/DebugUtils.h"
#include "platform/DebugOutput.h"

namespace {

std::string GUIFontName = "Tahoma";
int GUIFontSize = 8;

std::function<int()>& ColourDepthQuery() {
    static std::function<int()> query;
    return query;
}

} // namespace

const std::string& UIFontName() {
    return GUIFontName;
}
int UIFontSize() {
    return GUIFontSize;
}

// Examples: platform 2 with 5.1 gives 5, with 5.0 gives 4, and with 6.x gives 6; platform 1 with
// 4.10 gives 2; any other platform gives 0.
int WindowsKindFor(bool queryOk, int platformId, int major, int minor) {
    if (!queryOk) return 0;
    if (platformId == 1) return (major == 4 && minor == 10) ? 2 : 1; // Windows 9x
    if (platformId == 2) {                                           // NT
        if (major == 5) return minor == 1 ? 5 : 4;
        if (major == 6) return 6;
        return 3;
    }
    return 0;
}

int GetWindowsKind() {
    // It always passes a failed query, so the result is always 0.
    return WindowsKindFor(false, 0, 0, 0);
}

void FontUtilsInitialization(const std::function<bool(const std::string&)>& screenHasFont) {
    OutputDebugText("FontUtils.Initialization. Use -fonts to check dialog font remapping");
    int kind = GetWindowsKind();
    // Because the kind is always 0, only screenHasFont decides, and an empty function counts as
    // "no".
    if ((kind == 0 || kind == 6) && screenHasFont && screenHasFont("Segoe UI")) {
        GUIFontName = "Segoe UI";
        GUIFontSize = 9;
    }
    // The switch is tested after the screen test, so it overrides that choice.
    if (FindCmdLineSwitch("fonts")) {
        GUIFontName = "Consolas";
        GUIFontSize = 8;
    }
}

void ResetUIFont() {
    GUIFontName = "Tahoma";
    GUIFontSize = 8;
}

void ApplyUIFont(TFont& font, TFontStyles extraStyles, bool larger) {
    font.Name = GUIFontName;
    font.SetSize(GUIFontSize + (larger ? 2 : 0));
    font.Style = font.Style + extraStyles;
}

int GetScreenColourDepth() {
    auto& query = ColourDepthQuery();
    if (!query) return 24;
    int depth = query();
    // A missing query, or one that answers 0 or less, gives 24.
    return depth > 0 ? depth : 24;
}

void SetScreenColourDepthQuery(std::function<int()> query) {
    ColourDepthQuery() = std::move(query);
}
