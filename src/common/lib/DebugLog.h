#pragma once

#include <string>

// The debug log is off unless the "debug" switch or a setting turns it on. Callers test
// DebugLogOn() first so that building a trace line costs nothing when it is off.
extern bool GDebugLogOn;
inline bool DebugLogOn() {
    return GDebugLogOn;
}
// When on: the current scope indentation + text, to the debugger output.
void DebugLog(const std::string& text);
