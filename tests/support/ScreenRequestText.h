#pragma once

#include "transactions/ScreenRequest.h"

#include <ostream>

// Requests printed by their numbers when an expectation fails.
inline void PrintTo(const TScreenRequest& r, std::ostream* os) {
    *os << "{action " << static_cast<int>(r.Action) << ", mode " << static_cast<int>(r.Mode)
        << ", origin " << static_cast<int>(r.Origin) << ", record kind "
        << static_cast<int>(r.RecordKind) << ", LRN " << r.Record << "}";
}
