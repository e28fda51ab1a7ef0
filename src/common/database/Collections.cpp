/*
 * Implements a growable array of untyped pointers and a sorted layer over it. Every misuse goes
 * through the virtual Error, which by default throws CollException. After each Error call the
 * method still returns, in case an override does not throw. Every insertion, deletion and change
 * of Count bumps ModCount. The sorted collection finds each place by binary search through Compare
 * and then inserts with the base AtInsert. tMoneyList owns heap Money values, and the comparison
 * helpers give the -1/0/1 results that Compare implementations return.
 */
#include "common/database/Collections.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/database/Win1252.h"

// ---------------------------------------------------------------------------------------------
// TExtCollection

TExtCollection::TExtCollection(bool ownsItems) : FOwnsItems(ownsItems) {}

TExtCollection::~TExtCollection() {
    std::free(FItems);
}

void TExtCollection::Error(int code, int number) {
    switch (code) {
    case coDuplicateKey:
        throw CollException(code, "Trying to add duplicate key");
    case coNilPointer:
        throw CollException(code, "Trying to add NIL pointer");
    case coOverflow:
        throw CollException(code, "Index Overflow: " + std::to_string(number));
    case coIndexError:
        throw CollException(code, "Index out of Range: " + std::to_string(number));
    default:
        break;
    }
}

// The step grows with the array. A limit of 0 gets 4, 20 gets 8, and 100 gets 12, and the step
// stops rising at 8192 once the limit passes 65536.
void TExtCollection::Grow() {
    int delta;
    if (FLimit > 64)
        delta = FLimit / 8;
    else if (FLimit > 16)
        delta = 8;
    else
        delta = 4;
    if (delta > 8192) delta = 8192;
    SetLimit(FLimit + delta);
}

void TExtCollection::SetLimit(int limit) {
    // A limit below Count would cut off held items, so it is refused.
    if (limit < FCount || limit > MaxCollectionSize) {
        Error(coOverflow, limit);
        return;
    }
    if (limit == FLimit) return;
    if (limit == 0) {
        std::free(FItems);
        FItems = nullptr;
    } else {
        // realloc keeps the first Count pointers. If it fails, the old block and the limit stay as
        // they were.
        void* grown = std::realloc(FItems, sizeof(void*) * static_cast<std::size_t>(limit));
        if (!grown) throw std::bad_alloc();
        FItems = static_cast<void**>(grown);
    }
    FLimit = limit;
}

int TExtCollection::IndexOf(const void* item) const {
    for (int i = 0; i < FCount; ++i)
        if (FItems[i] == item) return i;
    return -1;
}

int TExtCollection::Add(void* item) {
    if (!item) {
        Error(coNilPointer, 0);
        return -1;
    }
    int index = FCount;
    AtInsert(index, item);
    return index;
}

void* TExtCollection::At(int index) const {
    if (index < 0 || index >= FCount) {
        // Error may be overridden, but never changes the collection.
        const_cast<TExtCollection*>(this)->Error(coIndexError, index);
        return nullptr;
    }
    return FItems[index];
}

void TExtCollection::AtDelete(int index) {
    if (index < 0 || index >= FCount) {
        Error(coIndexError, index);
        return;
    }
    // This moves the Count - index - 1 pointers after the slot down by one. The item is only
    // unlinked and is never freed here.
    std::memmove(FItems + index, FItems + index + 1,
                 sizeof(void*) * static_cast<std::size_t>(FCount - index - 1));
    --FCount;
    ++FModCount;
}

void TExtCollection::AtInsert(int index, void* item) {
    if (index < 0 || index > FCount) {
        Error(coIndexError, 0);
        return;
    }
    if (FLimit == FCount) {
        Grow();
        // A Grow that could not make room must not let the store run past the array.
        if (FLimit == FCount) {
            Error(coOverflow, FCount + 1);
            return;
        }
    }
    // This shifts the slots from index to the end up by one to open the gap. Inserting at Count
    // moves nothing.
    std::memmove(FItems + index + 1, FItems + index,
                 sizeof(void*) * static_cast<std::size_t>(FCount - index));
    FItems[index] = item;
    ++FCount;
    ++FModCount;
}

void TExtCollection::Remove(const void* item) {
    // An item that is not held gives IndexOf -1, which AtDelete reports as coIndexError.
    AtDelete(IndexOf(item));
}

void TExtCollection::Discard(void* item) {
    // Remove comes first, so an item that is not held raises before FreeItem is reached.
    Remove(item);
    if (FOwnsItems) FreeItem(item);
}

void TExtCollection::Clear() {
    if (FOwnsItems) {
        for (int i = 0; i < FCount; ++i) {
            try {
                FreeItem(FItems[i]);
            } catch (...) {
                // Keep only the items not yet freed, so that nothing is freed twice later.
                int rest = FCount - i - 1;
                std::memmove(FItems, FItems + i + 1,
                             sizeof(void*) * static_cast<std::size_t>(rest));
                FCount = rest;
                ++FModCount;
                throw;
            }
        }
    }
    // Lowering Count never calls FreeItem, so the loop above must free owned items first.
    SetCount(0);
}

void TExtCollection::SetCount(int count) {
    if (count < 0 || count > MaxCollectionSize) {
        Error(coOverflow, count);
        return;
    }
    if (count > FLimit) SetLimit(count);
    // Slots opened by raising Count hold null pointers until they are set.
    for (int i = FCount; i < count; ++i)
        FItems[i] = nullptr;
    FCount = count;
    ++FModCount;
}

// ---------------------------------------------------------------------------------------------
// TExtdSortedCollection

TExtdSortedCollection::TExtdSortedCollection(bool ownsItems) : TExtCollection(ownsItems) {}

int TExtdSortedCollection::Insert(void* item) {
    int index;
    // Search has already set the insertion index, whether or not the key was found.
    if (!Search(item, index) || FDuplicates) {
        AtInsert(index, item);
        return index;
    }
    Error(coDuplicateKey, 0);
    return -1;
}

bool TExtdSortedCollection::Search(const void* key, int& index) const {
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    void* const* items = Items();
    while (low <= high) {
        // The unsigned sum cannot overflow where low + high would in int.
        int middle =
            static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
        int c = Compare(key, items[middle]);
        if (c > 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                // With Duplicates set, the search keeps going left to reach the first equal item.
                // Without it, low = middle, and high < low ends the loop at the match. For
                // example, with 5 equal to items[2], high becomes 1 and index is 2.
                if (!FDuplicates) low = middle;
            }
        }
    }
    index = low;
    return found;
}

int TExtdSortedCollection::IndexOf(const void* item) const {
    if (!item) throw EAssertionFailed("Called TExtdSortedCollection.IndexOf(NIL)");
    int index;
    if (!Search(item, index)) return -1;
    if (FDuplicates) {
        void* const* items = Items();
        // Among equal keys, this walks forward from the first one to this exact pointer.
        while (index < Count() && items[index] != item)
            ++index;
    }
    return index < Count() ? index : -1;
}

// ---------------------------------------------------------------------------------------------
// tMoneyList

tMoneyList::~tMoneyList() {
    try {
        Clear();
    } catch (...) {
    }
}

int tMoneyList::AddMoney(Money value) {
    return Add(new Money(value));
}

Money tMoneyList::MoneyAt(int index) const {
    const void* item = At(index);
    // At gives null only when an overridden Error does not throw, or for a slot opened by
    // SetCount. Either reads as 0.
    return item ? *static_cast<const Money*>(item) : 0;
}

void tMoneyList::FreeItem(void* item) {
    delete static_cast<Money*>(item);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

int CompareInt(std::int64_t a, std::int64_t b) {
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // The bytes are compared unsigned, so Windows-1252 letters above 0x7F sort after ASCII.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // On an equal prefix, the shorter text sorts first: "ab" against "abc" gives -1.
    return CompareInt(static_cast<std::int64_t>(a.size()), static_cast<std::int64_t>(b.size()));
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = AnsiUpperChar(static_cast<unsigned char>(a[i]));
        unsigned char cb = AnsiUpperChar(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return CompareInt(static_cast<std::int64_t>(a.size()), static_cast<std::int64_t>(b.size()));
}
