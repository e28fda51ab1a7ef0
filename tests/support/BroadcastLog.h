#pragma once

#include "model/DBSystem.h"

#include <vector>

// Records the company's notifications in order.
class TBroadcastLog : public IBroadcastReceiver {
public:
    struct TEntry {
        int Message, Kind;
        TDBItem* Object;
        bool operator==(const TEntry&) const = default;
    };
    void ReceiveBroadcast(int message, int kind, TDBItem* object) override {
        Entries.push_back({message, kind, object});
    }
    std::vector<TEntry> Entries;
};
