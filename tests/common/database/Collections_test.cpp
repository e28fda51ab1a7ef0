/*
 * Unit tests pin the behaviour of the pointer collections in Collections.h and of its integer and
 * text comparison helpers. TTrackedItem writes its key into a shared vector when it is destroyed.
 * Comparing those keys, and their order, shows whether a list deleted its items. TTrackedList
 * opens the plain collection with a chosen ownership flag, and TKeyedList orders items by Key
 * while counting Compare calls. Each test drives a list through calls such as Add, AtInsert, Clear
 * or Search, then checks Count, Limit, contents or the text returned by MessageOf against fixed
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/database/Collections.h"

namespace {

// An item that records its own destruction.
struct TTrackedItem {
    // Destroyed may be null, and then destruction is not recorded; MakeItems relies on this.
    TTrackedItem(int key, std::vector<int>* destroyed) : Key(key), Destroyed(destroyed) {}
    ~TTrackedItem() {
        if (Destroyed) Destroyed->push_back(Key);
    }
    int Key;
    // Not owned; the vector must outlive every item that points at it.
    std::vector<int>* Destroyed;
};

// Passes the ownership flag to the base: true makes the list delete items on Clear, Discard and
// destruction, false leaves them to the caller.
class TTrackedList : public TExtCollectionOf<TTrackedItem> {
public:
    explicit TTrackedList(bool ownsItems) : TExtCollectionOf<TTrackedItem>(ownsItems) {}
};

class TKeyedList : public TExtdSortedCollectionOf<TTrackedItem> {
public:
    // Owns its items by default, so tests that pass no argument must hand it heap items.
    explicit TKeyedList(bool ownsItems = true) : TExtdSortedCollectionOf<TTrackedItem>(ownsItems) {}
    using TExtdSortedCollectionOf<TTrackedItem>::Compare;
    // Orders by Key alone, so two distinct objects with the same Key compare equal; the
    // using-declaration above keeps any other base Compare overloads visible despite this
    // override.
    int Compare(const TTrackedItem* key, const TTrackedItem* item) const override {
        ++Comparisons;
        return CompareInt(key->Key, item->Key);
    }
    // Mutable because Compare is const; tests reset it before a search and read it afterwards.
    mutable int Comparisons = 0;
};

// Items owned by the test, so a list that wrongly frees them shows up as a double free.
std::vector<std::unique_ptr<TTrackedItem>> MakeItems(int n) {
    // Every item gets a null Destroyed pointer, so freeing records nothing; these belong in
    // non-owning lists.
    std::vector<std::unique_ptr<TTrackedItem>> items;
    for (int i = 0; i < n; ++i)
        items.push_back(std::make_unique<TTrackedItem>(i, nullptr));
    return items;
}

// Returns the CollException message, or a fixed marker when nothing was thrown, so a missing throw
// shows as a mismatched string instead of ending the test; other exception types pass through.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CollException& e) {
        return e.Message();
    }
    return "(no exception)";
}

} // namespace

TEST(TExtCollectionTest, NewCollectionIsEmpty) {
    TTrackedList list(true);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Limit(), 0);
    // LastIndex is Count minus one, so an empty list reports -1.
    EXPECT_EQ(list.LastIndex(), -1);
    EXPECT_TRUE(list.OwnsItems());
    EXPECT_EQ(list.Items(), nullptr);
    TKeyedList sorted;
    EXPECT_FALSE(sorted.Duplicates());
}

TEST(TExtCollectionTest, CapacityGrowsByTheFixedSteps) {
    auto items = MakeItems(140);
    TTrackedList list(false);
    std::vector<int> capacities;
    for (auto& item : items) {
        int before = list.Limit();
        list.Add(item.get());
        // Records a limit only when an Add actually grew the storage, giving the sequence of
        // capacities.
        if (list.Limit() != before) capacities.push_back(list.Limit());
    }
    // Steps of 4 up to 20, steps of 8 up to 76, then one eighth of the current limit: 76 + 9 = 85,
    // 85 + 10 = 95, 133 + 16 = 149.
    std::vector<int> expected = {4,  8,  12, 16, 20, 28,  36,  44,  52,
                                 60, 68, 76, 85, 95, 106, 119, 133, 149};
    EXPECT_EQ(capacities, expected);
    // Non-owning, so Clear drops only the pointers; the unique_ptrs free the items.
    list.Clear();
}

TEST(TExtCollectionTest, GrowthPointsNamedForTheItemsAdded) {
    struct Case {
        int ItemNumber;
        int LimitBefore;
        int LimitAfter;
    };
    // Item 5 is the first Add past the first 4 slots, item 21 takes the first step of 8 (20 to
    // 28), and item 69 takes the last one (68 to 76).
    const Case cases[] = {{5, 4, 8}, {17, 16, 20}, {21, 20, 28}, {69, 68, 76}};
    auto items = MakeItems(69);
    for (const Case& c : cases) {
        TTrackedList list(false);
        for (int i = 0; i < c.ItemNumber - 1; ++i)
            list.Add(items[i].get());
        EXPECT_EQ(list.Limit(), c.LimitBefore) << "item " << c.ItemNumber;
        list.Add(items[c.ItemNumber - 1].get());
        EXPECT_EQ(list.Limit(), c.LimitAfter) << "item " << c.ItemNumber;
    }
}

TEST(TExtCollectionTest, GrowthStepIsCappedAt8192) {
    TTrackedItem item(1, nullptr);
    struct Case {
        int Limit;
        int Expected;
    };
    // 65536 / 8 is exactly 8192; above that the step stops growing.
    const Case cases[] = {{65536, 65536 + 8192}, {65544, 65544 + 8192}, {200000, 208192}};
    // 65544 / 8 is 8193, and 200000 / 8 is 25000, so both are held to the step of 8192.
    for (const Case& c : cases) {
        TTrackedList list(false);
        // SetCount grows the limit to exactly the count, so the following Add is the one that
        // grows by a step.
        list.SetCount(c.Limit);
        ASSERT_EQ(list.Limit(), c.Limit);
        list.Add(&item);
        EXPECT_EQ(list.Limit(), c.Expected);
        EXPECT_EQ(list.Count(), c.Limit + 1);
        EXPECT_EQ(list.At(c.Limit), &item);
        list.SetCount(0);
    }
}

TEST(TExtCollectionTest, MisuseRaisesTheExactMessages) {
    auto items = MakeItems(3);
    TTrackedList list(false);
    list.Add(items[0].get());
    list.Add(items[1].get());
    TTrackedItem stranger(9, nullptr);

    struct Case {
        const char* Name;
        std::function<void()> Action;
        std::string Message;
    };
    // AtInsert accepts indexes up to Count, so 3 is one past the end; for out-of-range inserts the
    // expected text carries 0, not the index. Remove and Discard report the -1 that IndexOf gives
    // for an item not held.
    const Case cases[] = {
        {"At(-1)", [&] { list.At(-1); }, "Index out of Range: -1"},
        {"At(Count)", [&] { list.At(2); }, "Index out of Range: 2"},
        {"AtInsert(Count+1)", [&] { list.AtInsert(3, items[2].get()); }, "Index out of Range: 0"},
        {"AtInsert(-5)", [&] { list.AtInsert(-5, items[2].get()); }, "Index out of Range: 0"},
        {"AtDelete(Count)", [&] { list.AtDelete(2); }, "Index out of Range: 2"},
        {"Add(null)", [&] { list.Add(static_cast<TTrackedItem*>(nullptr)); },
         "Trying to add NIL pointer"},
        {"Remove(stranger)", [&] { list.Remove(&stranger); }, "Index out of Range: -1"},
        {"Discard(stranger)", [&] { list.Discard(&stranger); }, "Index out of Range: -1"},
        {"SetCount(-1)", [&] { list.SetCount(-1); }, "Index Overflow: -1"},
        {"SetCount(too big)", [&] { list.SetCount(0x8000000); }, "Index Overflow: 134217728"},
        {"SetLimit(below Count)", [&] { list.SetLimit(1); }, "Index Overflow: 1"},
        {"SetLimit(too big)", [&] { list.SetLimit(0x8000000); }, "Index Overflow: 134217728"},
    };
    for (const Case& c : cases) {
        // Contents are rechecked after every case, so a case that half-changed the list would also
        // break the cases after it.
        EXPECT_EQ(MessageOf(c.Action), c.Message) << c.Name;
        // A failed call leaves the collection as it was.
        EXPECT_EQ(list.Count(), 2) << c.Name;
        EXPECT_EQ(list.At(0), items[0].get()) << c.Name;
        EXPECT_EQ(list.At(1), items[1].get()) << c.Name;
    }
}

TEST(TExtCollectionTest, ErrorCarriesItsCodeAndIgnoresOtherCodes) {
    TTrackedList list(false);
    try {
        // coNilPointer carries code -4, the same failure that Add(null) reports.
        list.Error(coNilPointer, 0);
        FAIL() << "Error(-4) did not raise";
    } catch (const CollException& e) {
        EXPECT_EQ(e.Code(), -4);
    }
    // Error raises only for codes it recognises; these return without throwing.
    for (int code : {0, 1, -3, -5, -15, -17, 100})
        EXPECT_NO_THROW(list.Error(code, 7)) << code;
    // CollException is one of the program's general exceptions.
    EXPECT_THROW(list.At(0), Exception);
}

TEST(TExtCollectionTest, InsertAndDeleteKeepTheOrderOfTheOthers) {
    auto items = MakeItems(6);
    TTrackedList list(false);
    for (int i = 0; i < 5; ++i)
        list.Add(items[i].get());
    // Trace: [0,1,2,3,4] becomes [5,0,1,2,3,4]; deleting index 3 drops key 2, giving [5,0,1,3,4];
    // inserting at Count appends key 2 again.
    list.AtInsert(0, items[5].get());
    list.AtDelete(3);
    list.AtInsert(list.Count(), items[2].get());
    std::vector<int> keys;
    for (TTrackedItem* item : list)
        keys.push_back(item->Key);
    EXPECT_EQ(keys, (std::vector<int>{5, 0, 1, 3, 4, 2}));
    EXPECT_EQ(list.IndexOf(items[3].get()), 3);
    // Removing key 0 shifts the later items down, leaving five items and LastIndex 4.
    list.Remove(items[0].get());
    EXPECT_EQ(list.IndexOf(items[0].get()), -1);
    EXPECT_EQ(list.LastIndex(), 4);
    list.Clear();
}

TEST(TExtCollectionTest, ModCountMovesWithEveryChangeOfContents) {
    auto items = MakeItems(3);
    TTrackedList list(false);
    std::vector<std::uint64_t> seen = {list.ModCount()};
    auto changed = [&](const char* what) {
        // Requires only a value not seen before, not a particular increment.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), list.ModCount()), 0) << what;
        seen.push_back(list.ModCount());
    };
    list.Add(items[0].get());
    changed("Add");
    list.AtInsert(0, items[1].get());
    changed("AtInsert");
    list.AtDelete(1);
    changed("AtDelete");
    list.Remove(items[1].get());
    changed("Remove");
    // Growing from empty to two null slots counts as a change of contents.
    list.SetCount(2);
    changed("SetCount");
    list.Clear();
    changed("Clear");
    // Reading, capacity changes and failed calls leave it alone.
    std::uint64_t before = list.ModCount();
    // A capacity-only change; the next two calls fail (empty list, null pointer) and must not
    // count either.
    list.SetLimit(40);
    EXPECT_THROW(list.AtDelete(0), CollException);
    EXPECT_THROW(list.Add(static_cast<TTrackedItem*>(nullptr)), CollException);
    EXPECT_EQ(list.ModCount(), before);
}

TEST(TExtCollectionTest, ClearFreesOnlyOwnedItemsAndKeepsCapacity) {
    std::vector<int> destroyed;
    {
        auto kept = std::vector<std::unique_ptr<TTrackedItem>>();
        for (int i = 0; i < 5; ++i)
            kept.push_back(std::make_unique<TTrackedItem>(i, &destroyed));
        TTrackedList notOwning(false);
        for (auto& item : kept)
            notOwning.Add(item.get());
        // Only pointers are dropped; kept frees the items when the block ends, which is why
        // destroyed is cleared afterwards.
        notOwning.Clear();
        EXPECT_TRUE(destroyed.empty());
        EXPECT_EQ(notOwning.Count(), 0);
        // Five Adds grew the limit from 4 to 8, and Clear keeps that storage.
        EXPECT_EQ(notOwning.Limit(), 8);
    }
    destroyed.clear();

    TTrackedList owning(true);
    for (int i = 0; i < 5; ++i)
        owning.Add(new TTrackedItem(i, &destroyed));
    owning.Clear();
    // An owning Clear frees items in index order.
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(owning.Count(), 0);
    EXPECT_EQ(owning.Limit(), 8);
}

TEST(TExtCollectionTest, DiscardFreesRemoveDoesNotAndDestructionFreesTheRest) {
    std::vector<int> destroyed;
    // Declared after destroyed, so it is destroyed first and its record lands in a still-live
    // vector.
    auto removed = std::make_unique<TTrackedItem>(2, &destroyed);
    {
        TTrackedList owning(true);
        owning.Add(new TTrackedItem(1, &destroyed));
        owning.Add(removed.get());
        TTrackedItem* discarded = new TTrackedItem(3, &destroyed);
        owning.Add(discarded);
        owning.Add(new TTrackedItem(4, &destroyed));

        // Remove only unlinks, even in an owning list; the caller keeps responsibility for key 2.
        owning.Remove(removed.get());
        EXPECT_TRUE(destroyed.empty());
        owning.Discard(discarded);
        EXPECT_EQ(destroyed, (std::vector<int>{3}));
        EXPECT_EQ(owning.Count(), 2);
    }
    // Destroying the list frees the two items left, 1 then 4.
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 4}));

    destroyed.clear();
    TTrackedList notOwning(false);
    notOwning.Add(removed.get());
    // In a non-owning list Discard only unlinks; the unique_ptr still frees removed.
    notOwning.Discard(removed.get());
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(notOwning.Count(), 0);
}

TEST(TExtCollectionTest, SetCountFillsNewSlotsWithNull) {
    auto items = MakeItems(2);
    TTrackedList list(false);
    list.Add(items[0].get());
    list.Add(items[1].get());
    list.SetCount(1);
    // Slot 1 held items[1] before the shrink, but regrowth fills it with null; the limit becomes
    // exactly 6, not a growth step.
    list.SetCount(6);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Limit(), 6);
    EXPECT_EQ(list.At(0), items[0].get());
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(list.At(i), nullptr) << i;
    list.SetLimit(6);
    EXPECT_EQ(list.Limit(), 6);
    list.SetCount(0);
    // Shrinking the limit to 0 once Count is 0 releases the storage.
    list.SetLimit(0);
    EXPECT_EQ(list.Limit(), 0);
    EXPECT_EQ(list.Items(), nullptr);
}

// A list whose FreeItem refuses one item: the others must not be freed twice afterwards.
class TRefusingList : public TExtCollectionOf<TTrackedItem> {
public:
    TRefusingList() : TExtCollectionOf<TTrackedItem>(true) {}
    // Frees whatever is still held when the list dies, through the FreeItem override.
    ~TRefusingList() override { ClearOnDestroy(); }
    void FreeItem(void* item) override {
        auto* tracked = static_cast<TTrackedItem*>(item);
        // The refused item is deleted before the throw and the key is reset, so only one call
        // throws and no item is deleted twice.
        if (tracked->Key == RefusedKey) {
            RefusedKey = -1;
            delete tracked;
            throw Exception("damaged record");
        }
        delete tracked;
    }
    int RefusedKey = 1;
};

TEST(TExtCollectionTest, FailingFreeItemLeavesOnlyTheItemsNotYetFreed) {
    std::vector<int> destroyed;
    {
        TRefusingList list;
        for (int i = 0; i < 4; ++i)
            list.Add(new TTrackedItem(i, &destroyed));
        // Clear frees key 0, then key 1 throws; both have already left the list, so keys 2 and 3
        // remain.
        EXPECT_THROW(list.Clear(), Exception);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.At(0)->Key, 2);
        EXPECT_EQ(list.At(1)->Key, 3);
    }
    // The destructor frees 2 and 3, so each key is destroyed exactly once.
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(TExtdSortedCollectionTest, InsertKeepsKeyOrderAndRefusesDuplicateKeys) {
    std::vector<int> destroyed;
    TKeyedList list;
    // Unsorted keys, with 0 last, make Insert place items at the front, middle and back.
    for (int key : {50, 10, 40, 20, 30, 60, 0})
        list.Insert(new TTrackedItem(key, &destroyed));
    std::vector<int> keys;
    for (TTrackedItem* item : list)
        keys.push_back(item->Key);
    EXPECT_EQ(keys, (std::vector<int>{0, 10, 20, 30, 40, 50, 60}));

    TTrackedItem duplicate(30, nullptr);
    // duplicate lives on the stack and this list owns its items, so a wrongful insert would later
    // delete a stack object.
    EXPECT_EQ(MessageOf([&] { list.Insert(&duplicate); }), "Trying to add duplicate key");
    EXPECT_EQ(list.Count(), 7);
    // With duplicates refused, IndexOf goes by key position, so another object with key 30 finds
    // index 3.
    EXPECT_EQ(list.IndexOf(&duplicate), 3); // the equal key, another object
    EXPECT_NE(list.At(3), &duplicate);
}

TEST(TExtdSortedCollectionTest, SearchGivesTheItemOrTheInsertionPlace) {
    auto items = std::vector<std::unique_ptr<TTrackedItem>>();
    TKeyedList list(false);
    for (int key : {10, 20, 30, 40}) {
        items.push_back(std::make_unique<TTrackedItem>(key, nullptr));
        list.Insert(items.back().get());
    }
    struct Case {
        int Key;
        bool Found;
        int Index;
    };
    // A missing key yields its insertion slot: 15 falls between 10 at 0 and 20 at 1, giving 1; 45
    // gives Count, 4.
    const Case cases[] = {{5, false, 0},  {10, true, 0}, {15, false, 1}, {30, true, 2},
                          {35, false, 3}, {40, true, 3}, {45, false, 4}};
    for (const Case& c : cases) {
        TTrackedItem key(c.Key, nullptr);
        int index = -99;
        EXPECT_EQ(list.Search(&key, index), c.Found) << c.Key;
        EXPECT_EQ(index, c.Index) << c.Key;
        // IndexOf agrees with Search when the key is found and gives -1 otherwise.
        EXPECT_EQ(list.IndexOf(&key), c.Found ? c.Index : -1) << c.Key;
    }
    TKeyedList empty(false);
    TTrackedItem key(1, nullptr);
    int index = -99;
    EXPECT_FALSE(empty.Search(&key, index));
    EXPECT_EQ(index, 0);
}

TEST(TExtdSortedCollectionTest, SearchIsLogarithmic) {
    // Keys 0..99999 end up at the index equal to their key.
    auto items = MakeItems(100000);
    TKeyedList list(false);
    // Appending in key order keeps the list sorted without 100,000 searches.
    for (auto& item : items)
        list.Add(item.get());
    for (int key : {0, 1, 49999, 77777, 99999, 100000, -1}) {
        TTrackedItem probe(key, nullptr);
        int index;
        list.Comparisons = 0;
        bool found = list.Search(&probe, index);
        EXPECT_EQ(found, key >= 0 && key < 100000) << key;
        EXPECT_EQ(index, key < 0 ? 0 : key) << key;
        // A binary search over 100000 items needs about 17 comparisons. 100000 lands at Count and
        // -1 at 0.
        EXPECT_LE(list.Comparisons, 18) << key;
    }
    list.Clear();
}

TEST(TExtdSortedCollectionTest, DuplicatesAllowedFindFirstOfRunAndExactObject) {
    auto a = std::make_unique<TTrackedItem>(5, nullptr);
    auto b = std::make_unique<TTrackedItem>(5, nullptr);
    auto c = std::make_unique<TTrackedItem>(5, nullptr);
    auto low = std::make_unique<TTrackedItem>(1, nullptr);
    auto high = std::make_unique<TTrackedItem>(9, nullptr);
    TKeyedList list(false);
    // Must be set before inserting, or the second and third key-5 items would be refused.
    list.SetDuplicates(true);
    for (TTrackedItem* item : {high.get(), a.get(), low.get(), b.get(), c.get()})
        list.Insert(item);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.At(0), low.get());
    EXPECT_EQ(list.At(4), high.get());

    TTrackedItem key(5, nullptr);
    int index = -1;
    EXPECT_TRUE(list.Search(&key, index));
    // On a run of equal keys Search returns the first slot, index 1 just after low.
    EXPECT_EQ(index, 1);
    // Each equal-key object is found at its own slot; an equal key that is not held is not.
    for (TTrackedItem* item : {a.get(), b.get(), c.get()})
        EXPECT_EQ(list.At(list.IndexOf(item)), item);
    // With duplicates allowed IndexOf matches the exact object, so key, equal to a under Compare,
    // is not found.
    EXPECT_EQ(list.IndexOf(&key), -1);
}

TEST(TExtdSortedCollectionTest, IndexOfNullIsAnAssertionFailure) {
    TKeyedList list(false);
    try {
        // A null argument must raise an assertion failure; the CollException handler comes first,
        // so a collection error fails the test.
        list.IndexOf(static_cast<const TTrackedItem*>(nullptr));
        FAIL() << "no exception";
    } catch (const CollException&) {
        FAIL() << "raised as a collection error";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Called TExtdSortedCollection.IndexOf(NIL)");
    }
}

TEST(TExtdSortedCollectionTest, RemoveUsesTheKeyPosition) {
    std::vector<int> destroyed;
    TKeyedList list;
    for (int key : {3, 1, 2})
        list.Insert(new TTrackedItem(key, &destroyed));
    TTrackedItem* two = list.At(1);
    list.Discard(two);
    EXPECT_EQ(destroyed, (std::vector<int>{2}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->Key, 1);
    EXPECT_EQ(list.At(1)->Key, 3);
    TTrackedItem missing(7, nullptr);
    // Remove locates by key position, so an absent key reports -1 as an out-of-range index.
    EXPECT_EQ(MessageOf([&] { list.Remove(&missing); }), "Index out of Range: -1");
}

TEST(tMoneyListTest, HoldsValuesAndRaisesOnBadIndex) {
    tMoneyList list;
    EXPECT_TRUE(list.OwnsItems());
    // Both int64 extremes are included, so values must be stored at full width.
    const Money values[] = {0, -5, 123456789012345, INT64_MIN, INT64_MAX};
    // AddMoney returns the index of the new value.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.AddMoney(values[i]), i);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.MoneyAt(i), values[i]) << i;
    EXPECT_EQ(MessageOf([&] { list.MoneyAt(5); }), "Index out of Range: 5");
    EXPECT_EQ(MessageOf([&] { list.MoneyAt(-1); }), "Index out of Range: -1");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.AddMoney(42), 0);
}

TEST(CompareTest, CompareInt) {
    EXPECT_EQ(CompareInt(2, 1), 1);
    EXPECT_EQ(CompareInt(1, 2), -1);
    EXPECT_EQ(CompareInt(-7, -7), 0);
    // The difference of these extremes overflows int64, so the sign must come from comparing, not
    // subtracting; results are exactly -1, 0 or 1.
    EXPECT_EQ(CompareInt(INT64_MIN, INT64_MAX), -1);
    EXPECT_EQ(CompareInt(INT64_MAX, INT64_MIN), 1);
}

TEST(CompareTest, TextComparisonsWithAndWithoutCase) {
    struct Case {
        std::string A, B;
        int Sensitive; // sign of CompareText
        int NoCase;    // sign of CompareTextNoCase
    };
    // Each row is also checked with its arguments swapped, expecting the opposite sign. "Zeta"
    // against "alpha" shows case-sensitive order follows byte values, capitals first. The last row
    // holds a NUL inside both strings, so comparison must use the full length.
    const Case cases[] = {
        {"", "", 0, 0},
        {"", "a", -1, -1},
        {"abc", "abc", 0, 0},
        {"ab", "abc", -1, -1},
        {"abd", "abc", 1, 1},
        {"a", "A", 1, 0},
        {"ABC", "abd", -1, -1},
        {"Zeta", "alpha", -1, 1},
        {"\xE9", "z", 1, 1}, // bytes above 127 compare unsigned
        {"\xE9t\xE9", "\xC9T\xC9", 1, 0},
        {"\xFF", "\x9F", 1, 0}, // y diaeresis and its capital
        {"\x9A", "\x8A", 1, 0}, // s caron
        {"\x9C", "\x8C", 1, 0}, // oe
        {"\x9E", "\x8E", 1, 0}, // z caron
        {"\xF7", "\xD7", 1, 1}, // division sign is not a letter
        {"\xDF", "\xDF", 0, 0},
        {"acctnt", "ACCTNT", 1, 0},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1, -1},
    };
    // Only the sign of the comparison results is specified, so each is reduced to -1, 0 or 1.
    auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CompareText(c.A, c.B)), c.Sensitive) << c.A << " / " << c.B;
        EXPECT_EQ(sign(CompareText(c.B, c.A)), -c.Sensitive) << c.B << " / " << c.A;
        EXPECT_EQ(sign(CompareTextNoCase(c.A, c.B)), c.NoCase) << c.A << " / " << c.B;
        EXPECT_EQ(sign(CompareTextNoCase(c.B, c.A)), -c.NoCase) << c.B << " / " << c.A;
    }
}
