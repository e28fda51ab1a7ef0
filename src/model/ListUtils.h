#pragma once

#include "common/Values.h"

// Helpers for the lists kept in LRN order (invoices, payments).

// The item with this LRN, or null. LRNs are handed out 1, 2, 3 … and seldom removed, so the
// item usually stands at (lrn - first LRN); otherwise a binary search decides.
template <class T> T* FindSortedByLRN(T* const* items, int count, LRN lrn) {
    if (count <= 0) return nullptr;
    long long guess = static_cast<long long>(lrn) - items[0]->Rec.LRN;
    if (guess >= 0 && guess < count && items[guess]->Rec.LRN == lrn) return items[guess];
    int low = 0, high = count - 1;
    while (low <= high) {
        int mid = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
        LRN at = items[mid]->Rec.LRN;
        if (at < lrn)
            low = mid + 1;
        else if (at > lrn)
            high = mid - 1;
        else
            return items[mid];
    }
    return nullptr;
}

// Inserts an item read from a file. Files hold each list in its own order, so the item
// usually goes at the end; appending then gives the same list as a sorted insert.
template <class L, class T> void InsertInOrder(L& list, T* item) {
    int last = list.LastIndex();
    if (last < 0 || list.Compare(item, list.At(last)) > 0)
        list.Add(item);
    else
        list.Insert(item);
}
