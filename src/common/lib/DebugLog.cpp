/*
 * Writes debug text, prefixed with the current indentation, to the debugger output only while
 * GDebugLogOn is set.
 */
#include "common/lib/DebugLog.h"

#include "common/lib/DebugUtils.h"
#include "platform/DebugOutput.h"

bool GDebugLogOn = false;

void DebugLog(const std::string& text) {
    if (!GDebugLogOn) return;
    OutputDebugText(DebugIndent() + text);
}
