#pragma once

// Pieces shared by the record codecs: marker checks, the unknown-token error and the trace
// line of each field read.

#include <cstdint>
#include <string>

#include "codecs/CRTypes.h"
#include "common/database/IOStream.h"
#include "common/lib/DebugLog.h"
#include "platform/Exceptions.h"

// `module` is the codec's name in capitals, `isAName` the checking operation's name.
template <class R>
bool CheckRecordMarkers(const R* rec, std::uint8_t begin, std::uint8_t end, const char* module,
                        const char* isAName) {
    if (rec == nullptr)
        throw Exception(std::string(module) + " Error: Pointer is NIL in " + isAName);
    if (rec->Record_Type != begin)
        throw Exception(std::string(module) + " Error: Type is invalid in " + isAName);
    if (rec->EOR != end)
        throw Exception(std::string(module) + " Error: EOR is missing in " + isAName);
    return true;
}

[[noreturn]] inline void RaiseUnknownToken(const char* module, const char* readName, int token) {
    throw Exception(std::string(module) + " Error: Unknown token " + std::to_string(token) +
                    " in " + readName);
}

// Built only when the debug log is on: reading must not format anything otherwise.
inline void TraceFieldRead(int token, const char* fieldName) {
    if (DebugLogOn()) DebugLog("Reading (" + std::to_string(token) + ") " + fieldName);
}

// A stored text longer than the field keeps the field's length, without a message.
template <int N> inline void ReadShortStringField(TIOStream& stream, ShortStr<N>& field) {
    field.Assign(stream.ReadShortStringValue());
}
