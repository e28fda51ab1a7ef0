/*
 * Sends debug text either to an installed sink or, with a newline appended, to standard error; the
 * sink lives in one function-local static.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <utility>

namespace {
TDebugOutputSink& Sink() {
    static TDebugOutputSink sink;
    return sink;
}
} // namespace

void OutputDebugText(const std::string& text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::string line = text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

TDebugOutputSink SetDebugOutputSink(TDebugOutputSink sink) {
    // Moving the old sink out before assigning the new one hands the previous sink back to the
    // caller intact.
    TDebugOutputSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}
