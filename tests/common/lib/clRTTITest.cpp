/*
 * Exercises the run-time property model. Each class builds a TClassInfo once with TPropertyBuilder
 * and points it at its parent class's info, and TrtWrapper walks that chain to list properties and
 * to read or write them as text. TDerivedThing adds enumeration, boolean, set and read-only
 * integer properties to TBaseThing's two, which gives a mix of kinds for filtering and conversion.
 * The tests cover name ordering, text conversion and its errors, a wrapper with no object, and
 * TFont's linked Size and Height.
 */
#include "common/lib/clRTTI.h"
#include "common/lib/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

enum TColourMode { cmNone, cmSome, cmAll };

// A function-local static, so the element names are built once and shared by every property that
// uses this type.
const TEnumTypeInfo& ColourModeType() {
    static const TEnumTypeInfo info{"TColourMode", {"cmNone", "cmSome", "cmAll"}};
    return info;
}

class TBaseThing : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo() {
        // An immediately called lambda fills the info on the first call, so every later call
        // returns the same object.
        static const TClassInfo info = [] {
            TClassInfo i{"TBaseThing", &TPersistent::StaticClassInfo(), {}};
            TPropertyBuilder<TBaseThing>(i)
                .Integer("Zeta", &TBaseThing::Zeta)
                .String("alpha", &TBaseThing::Alpha);
            return i;
        }();
        return info;
    }
    std::int32_t Zeta = 1;
    std::string Alpha = "a";
};

class TDerivedThing : public TBaseThing {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            // Naming TBaseThing's info as the parent is how a TDerivedThing wrapper also lists
            // Zeta and alpha.
            TClassInfo i{"TDerivedThing", &TBaseThing::StaticClassInfo(), {}};
            // ReadOnly marks Count, the property added just before it, and the wrapper test then
            // sees Count as not writable.
            TPropertyBuilder<TDerivedThing>(i)
                .Enumeration("Mode", ColourModeType(), &TDerivedThing::Mode)
                .Boolean("Beta", &TDerivedThing::Beta)
                .Set("Modes", "TColourModes", ColourModeType(), &TDerivedThing::Modes)
                .Integer("Count", &TDerivedThing::Count)
                .ReadOnly();
            return i;
        }();
        return info;
    }
    TColourMode Mode = cmSome;
    bool Beta = false;
    TSet<TColourMode> Modes;
    std::int32_t Count = 0;
};

// The expected order matches comparing characters with bit 5 cleared. Letters compare as upper
// case, and '_' (0x5F) sorts after 'Z' (0x5A), so "PrintFoldMarks" comes before
// "Print_Receipts_Immediately". Where one name is a prefix of the other, as with "Size" and
// "size2", the shorter comes first. A fixed shuffle seed keeps the run repeatable.
TEST(PropertyNames, SortWithBit5ClearedAndShorterPrefixFirst) {
    const std::vector<std::string> sorted = {"Columns_Credit_Note",
                                             "Columns_Invoice",
                                             "Country",
                                             "Cutoff_Period",
                                             "Debug_Options",
                                             "Default_Font_Name",
                                             "Default_Font_Size",
                                             "Last_Item_Import",
                                             "Last_Item_Tax_Class",
                                             "Mask_Invoice_Remittance",
                                             "Mask_ItemAmount",
                                             "Price_Includes_Tax",
                                             "PrintFoldMarks",
                                             "Print_Receipts_Immediately",
                                             "Size",
                                             "size2",
                                             "Style"};
    std::vector<std::string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::sort(shuffled.begin(), shuffled.end(),
              [](const auto& a, const auto& b) { return ComparePropertyNames(a, b) < 0; });
    EXPECT_EQ(shuffled, sorted);
    EXPECT_EQ(ComparePropertyNames("abc", "ABC"), 0);
    EXPECT_LT(ComparePropertyNames("AZ", "A_"), 0) << "underscore after every letter";
}

TEST(Wrapper, ListsOwnAndInheritedPropertiesInNameOrder) {
    TDerivedThing thing;
    TrtWrapper w(&thing);
    std::vector<std::string> names;
    // Names come out in case-insensitive order, with inherited and own properties interleaved.
    for (int i = 0; i < w.Count(); ++i)
        names.push_back(w.Items(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Count", "Mode", "Modes", "Zeta"}));
    EXPECT_FALSE(w.Items(w.IndexOf("count")).IsWritable());

    // Exclusion ignores case and outlasts ClearKindFilter, so the count afterwards is 5, not 6.
    w.ExcludeProperty("BETA");
    // Only the integers Count and Zeta and the enumeration Mode pass this filter.
    w.SetKindFilter({TTypeKind::tkInteger, TTypeKind::tkEnumeration});
    names.clear();
    for (int i = 0; i < w.Count(); ++i)
        names.push_back(w.Items(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Count", "Mode", "Zeta"}));
    w.ClearKindFilter();
    EXPECT_EQ(w.Count(), 5);
}

TEST(Wrapper, ValuesAsTextAndBack) {
    TDerivedThing thing;
    TrtWrapper w(&thing);
    TrtProperty& mode = w.Items(w.IndexOf("Mode"));
    TrtProperty& beta = w.Items(w.IndexOf("Beta"));
    TrtProperty& modes = w.Items(w.IndexOf("Modes"));
    EXPECT_EQ(mode.AsString(), "cmSome");
    EXPECT_EQ(beta.AsString(), "False");
    EXPECT_EQ(modes.AsString(), "[]");

    mode.SetAsString("CMALL");
    beta.SetAsString("True");
    // Set text may hold spaces and any order. AsString writes the members in enumeration order,
    // comma-separated without spaces, and a bare name without brackets is read as a one-member
    // set.
    modes.SetAsString("[cmAll, cmNone]");
    EXPECT_EQ(thing.Mode, cmAll);
    EXPECT_TRUE(thing.Beta);
    EXPECT_EQ(modes.AsString(), "[cmNone,cmAll]");
    modes.SetAsString("cmSome");
    EXPECT_EQ(thing.Modes, TSet<TColourMode>{cmSome});

    struct Bad {
        TrtProperty* prop;
        const char* text;
        const char* message;
    };
    // Booleans accept only their names, so empty text and "1" fail. One unknown member fails the
    // whole set.
    const Bad bad[] = {
        {&mode, "cmMaybe", "Invalid property element: cmMaybe"},
        {&beta, "", "Invalid property element: "},
        {&beta, "1", "Invalid property element: 1"},
        {&modes, "[cmAll,cmBogus]", "Invalid property element: cmBogus"},
    };
    for (const auto& b : bad) {
        try {
            b.prop->SetAsString(b.text);
            ADD_FAILURE() << b.text;
        } catch (const EPropertyConvertError& e) {
            EXPECT_EQ(e.Message(), b.message);
        }
    }
    EXPECT_EQ(thing.Mode, cmAll) << "a failed conversion changes nothing";
}

TEST(Wrapper, ClassOnlyWrapperRefusesValueAccess) {
    // Built from class info alone, so the wrapper can list all six properties but cannot reach any
    // value.
    TrtWrapper w(TDerivedThing::StaticClassInfo());
    ASSERT_EQ(w.Count(), 6);
    try {
        (void)w.Items(0).AsString();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "This method cannot be called without an object instance.  "
                               "Construct the RTTI object by passing an object instance to the "
                               "constructor.");
    }
    try {
        (void)w.Items(0).PropClassType();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "PropClassType property is only valid for tkClass properties");
    }
}

TEST(Font, SizeAndHeightDescribeOneValue) {
    struct Case {
        int size, height;
    };
    // The pairs fit Height = -round(Size × 96 / 72): 10 × 96 / 72 = 13.33 gives -13, and 14 gives
    // 18.67, so -19.
    const Case cases[] = {{8, -11}, {9, -12}, {10, -13}, {14, -19}, {12, -16}};
    for (const auto& c : cases) {
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height, c.height) << c.size;
        EXPECT_EQ(f.Size(), c.size);
    }
    TFont f;
    EXPECT_EQ(f.Name, "Tahoma");
    EXPECT_EQ(f.Size(), 8);
    TrtWrapper w(&f);
    std::vector<std::string> names;
    for (int i = 0; i < w.Count(); ++i)
        names.push_back(w.Items(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Orientation",
                                               "Pitch", "Size", "Style"}));
    f.Style = {fsBold, fsUnderline};
    EXPECT_EQ(w.Items(w.IndexOf("Style")).AsString(), "[fsBold,fsUnderline]");
    EXPECT_EQ(w.Items(w.IndexOf("Pitch")).AsString(), "fpDefault");
    // -11 × 72 / 96 = -8.25, which rounds to -8, matching the Height -11 and Size 8 pair above.
    EXPECT_EQ(MulDiv(-11, 72, 96), -8);
    EXPECT_EQ(MulDiv(3, 1, 2), 2) << "halves round away from zero";
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
}

} // namespace
