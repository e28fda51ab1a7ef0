#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Values.h"
#include "platform/Exceptions.h"

// Raised for every misuse of a collection; Code() is the error code given to Error.
class CollException : public Exception {
public:
    CollException(int code, const std::string& message) : Exception(message), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

// An internal consistency check failed (a programming error, not a user error).

// Error codes given to TExtCollection::Error.
constexpr int coIndexError = -1;    // "Index out of Range: " + number
constexpr int coOverflow = -2;      // "Index Overflow: " + number
constexpr int coNilPointer = -4;    // "Trying to add NIL pointer"
constexpr int coDuplicateKey = -16; // "Trying to add duplicate key"

// Largest Count or Limit a collection accepts.
constexpr int MaxCollectionSize = 0x7FFFFFF;

// A growable array of untyped item pointers with index-tested access and optional ownership.
// Item types are known only to descendants: FreeItem is abstract here, and the typed layer
// TExtCollectionOf<T> below destroys its items as T. A base destructor can no longer reach a
// descendant's FreeItem, so a class that overrides FreeItem calls Clear() in its own
// destructor (TExtCollectionOf and tMoneyList do).
class TExtCollection {
public:
    explicit TExtCollection(bool ownsItems);
    virtual ~TExtCollection();
    TExtCollection(const TExtCollection&) = delete;
    TExtCollection& operator=(const TExtCollection&) = delete;

    int Count() const { return FCount; }
    int Limit() const { return FLimit; }
    int LastIndex() const { return FCount - 1; }
    bool OwnsItems() const { return FOwnsItems; }
    void SetOwnsItems(bool ownsItems) { FOwnsItems = ownsItems; }
    // The slots in use, 0 to Count - 1, for loops that need no index test.
    void* const* Items() const { return FItems; }
    // Changes with every insertion, deletion and change of Count, so that an index kept beside
    // the collection can tell that it is stale.
    std::uint32_t ModCount() const { return FModCount; }

    // Raises CollException for the four error codes above; other codes are ignored.
    virtual void Error(int code, int number);
    virtual void FreeItem(void* item) = 0;
    virtual void Grow();
    virtual void SetLimit(int limit);
    // Position of this exact pointer (linear scan), or -1.
    virtual int IndexOf(const void* item) const;
    // Appends at the end and returns the index.
    virtual int Add(void* item);

    void* At(int index) const;
    void AtDelete(int index);
    void AtInsert(int index, void* item);
    void Remove(const void* item);
    void Discard(void* item);
    void Clear();
    void SetCount(int count);

private:
    void** FItems = nullptr;
    int FCount = 0;
    int FLimit = 0;
    // 32 bits keep the collection at 32 bytes; the lists of a company hold many small ones.
    std::uint32_t FModCount = 0;
    bool FOwnsItems;
};

// A collection kept in the order of Compare, with binary search by key. The key given to
// Compare and Search is always an item of the collection's own kind.
class TExtdSortedCollection : public TExtCollection {
public:
    explicit TExtdSortedCollection(bool ownsItems);

    bool Duplicates() const { return FDuplicates; }
    void SetDuplicates(bool duplicates) { FDuplicates = duplicates; }

    // Negative, zero or positive as key sorts before, equal to or after item.
    virtual int Compare(const void* key, const void* item) const = 0;
    // Inserts at the sorted place and returns the index; a held key raises
    // "Trying to add duplicate key" unless Duplicates is set.
    virtual int Insert(void* item);
    // Binary search: true when the key is held; index is then the (first) equal item,
    // otherwise the place where the key would be inserted.
    virtual bool Search(const void* key, int& index) const;
    // Position by key (not necessarily the same object unless Duplicates is set), or -1.
    int IndexOf(const void* item) const override;

private:
    bool FDuplicates = false;
};

// Typed access over TExtCollection; owned items are destroyed as T.
template <class T> class TExtCollectionOf : public TExtCollection {
public:
    explicit TExtCollectionOf(bool ownsItems) : TExtCollection(ownsItems) {}
    ~TExtCollectionOf() override { ClearOnDestroy(); }

    T* At(int index) const { return static_cast<T*>(TExtCollection::At(index)); }
    int Add(T* item) { return Base().Add(item); }
    int Add(void* item) override { return TExtCollection::Add(item); }
    int IndexOf(const T* item) const { return Base().IndexOf(item); }
    void FreeItem(void* item) override { delete static_cast<T*>(item); }

    T* const* begin() const { return reinterpret_cast<T* const*>(Items()); }
    T* const* end() const { return begin() + Count(); }

protected:
    // Destructors must not throw: a failing FreeItem during destruction is dropped.
    void ClearOnDestroy() noexcept {
        try {
            Clear();
        } catch (...) {
        }
    }

private:
    TExtCollection& Base() { return *this; }
    const TExtCollection& Base() const { return *this; }
};

// Typed access over TExtdSortedCollection; descendants implement the typed Compare.
template <class T> class TExtdSortedCollectionOf : public TExtdSortedCollection {
public:
    explicit TExtdSortedCollectionOf(bool ownsItems) : TExtdSortedCollection(ownsItems) {}
    ~TExtdSortedCollectionOf() override { ClearOnDestroy(); }

    virtual int Compare(const T* key, const T* item) const = 0;
    int Compare(const void* key, const void* item) const final {
        return Compare(static_cast<const T*>(key), static_cast<const T*>(item));
    }

    T* At(int index) const { return static_cast<T*>(TExtCollection::At(index)); }
    int Add(T* item) { return Base().Add(item); }
    int Add(void* item) override { return TExtCollection::Add(item); }
    int Insert(T* item) { return Base().Insert(item); }
    int Insert(void* item) override { return TExtdSortedCollection::Insert(item); }
    bool Search(const T* key, int& index) const { return Base().Search(key, index); }
    bool Search(const void* key, int& index) const override {
        return TExtdSortedCollection::Search(key, index);
    }
    int IndexOf(const T* item) const { return Base().IndexOf(item); }
    int IndexOf(const void* item) const override { return TExtdSortedCollection::IndexOf(item); }
    void FreeItem(void* item) override { delete static_cast<T*>(item); }

    T* const* begin() const { return reinterpret_cast<T* const*>(Items()); }
    T* const* end() const { return begin() + Count(); }

protected:
    void ClearOnDestroy() noexcept {
        try {
            Clear();
        } catch (...) {
        }
    }

private:
    TExtdSortedCollection& Base() { return *this; }
    const TExtdSortedCollection& Base() const { return *this; }
};

// An owning list of separately allocated Money values (the report columns keep their rows' values
// in one).
class tMoneyList : public TExtCollection {
public:
    tMoneyList() : TExtCollection(true) {}
    ~tMoneyList() override;

    int AddMoney(Money value);
    Money MoneyAt(int index) const;
    void FreeItem(void* item) override;
};

// 1 when a > b, -1 when a < b, else 0.
int CompareInt(std::int64_t a, std::int64_t b);
// Byte by byte over the shorter length, letter case counts; on an equal prefix the shorter sorts
// first.
int CompareText(std::string_view a, std::string_view b);
// As CompareText with each byte upper-cased by the Windows-1252 ANSI mapping first.
int CompareTextNoCase(std::string_view a, std::string_view b);
