#pragma once

#include <functional>
#include <string>

// Stand-in for the system debugger output: one line per call, to standard error unless a
// sink has been installed (tests capture the lines this way).
void OutputDebugText(const std::string& text);

using TDebugOutputSink = std::function<void(const std::string&)>;
// Installs a sink; an empty function restores standard error. Returns the previous sink.
TDebugOutputSink SetDebugOutputSink(TDebugOutputSink sink);
