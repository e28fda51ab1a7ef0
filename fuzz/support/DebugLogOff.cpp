// The record harness links the codecs without the diagnostics module: the debug log stays
// off, so the trace lines are never built. Keep in step with common/lib/DebugLog.h.
#include "common/lib/DebugLog.h"

bool GDebugLogOn = false;

void DebugLog(const std::string&) {}
