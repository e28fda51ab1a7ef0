/*
 * Collects the company's change notifications in the order they arrive and names one readably when
 * a test expectation fails.
 */
#pragma once

#include "model/DBSystem.h"

#include <ostream>
#include <vector>

// Records the company's notifications in order.
class TBroadcastLog : public IBroadcastReceiver {
public:
    using TEntry = TChange;
    // Each change is copied in, so the log keeps it after the sender moves on.
    void ReceiveBroadcast(const TChange& change) override { Entries.push_back(change); }
    std::vector<TEntry> Entries;
};

// Names a notification in a failed expectation.
inline void PrintTo(const TChange& change, std::ostream* out) {
    // Indexed by the enum's integer value, so entry i names the value that casts to i.
    static const char* const what[] = {"Period",  "Company", "Supplier",      "Invoice",
                                       "Payment", "Account", "PaymentMethod", "BankAccount"};
    static const char* const how[] = {"General", "Added",   "Changed",
                                      "Deleted", "Closing", "Opened"};
    *out << "{" << what[static_cast<int>(change.What)] << ", " << how[static_cast<int>(change.How)]
         << ", " << static_cast<const void*>(change.Record) << "}";
}
