#include "common/lib/DebugLog.h"

#include <cstdio>

bool GDebugLogOn = false;

void DebugLog(const std::string& text)
{
    if (!GDebugLogOn) return;
    std::fprintf(stderr, "%s\n", text.c_str());
}
