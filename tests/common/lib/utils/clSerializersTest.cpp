/*
 * Checks that SaveObjToIniFile and LoadObjFromIniFile move an object's published properties to and
 * from an INI file. Scalar properties become keys in the named section and object properties
 * become backslash-joined subsections, all written in property-name order. TSample mixes many
 * property kinds with a read-only property and an Int64 property that the serializer skips. The
 * fixture gives each test a fresh temporary file that it can plant or read as raw bytes. The tests
 * cover exact output, round trips, partial and malformed input, collection resizing, the assertion
 * and file errors, and the section-name helpers.
 */
#include "common/lib/utils/clSerializers.h"
#include "common/lib/Graphics.h"
#include "common/lib/clRTTI.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

enum TDestination { mdPrinter, mdPreview };
// These element names are the exact text written to and read from the file for the enumeration.
const TEnumTypeInfo& DestinationType() {
    static const TEnumTypeInfo info{"TMergeDestination", {"mdPrinter", "mdPreview"}};
    return info;
}
enum TOption { opOne, opTwo, opThree };
const TEnumTypeInfo& OptionType() {
    static const TEnumTypeInfo info{"TOption", {"opOne", "opTwo", "opThree"}};
    return info;
}

// A collection item class; each item's Caption and Width go into a section of their own.
class TColumnItem : public TCollectionItem {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo i{"TColumnItem", &TCollectionItem::StaticClassInfo(), {}};
            TPropertyBuilder<TColumnItem>(i)
                .String("Caption", &TColumnItem::Caption)
                .Integer("Width", &TColumnItem::Width);
            return i;
        }();
        return info;
    }
    std::string Caption;
    std::int32_t Width = 0;
};

class TSample : public TPersistent {
public:
    // Columns gets a factory that makes TColumnItem objects, so items created during loading have
    // the right type.
    TSample() : Columns([] { return std::make_unique<TColumnItem>(); }) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo i{"TSample", &TPersistent::StaticClassInfo(), {}};
            // The properties cover char, boolean, enumeration, set and string, three float type
            // names, three nested objects, one read-only integer, and one Int64 declared through
            // Other.
            TPropertyBuilder<TSample>(i)
                .Integer("Wait_Seconds", &TSample::WaitSeconds)
                .Char("Letter", &TSample::Letter)
                .Boolean("Mask_Logo", &TSample::MaskLogo)
                .Enumeration("Merge_Destination", DestinationType(), &TSample::Destination)
                .Set("Options", "TOptions", OptionType(), &TSample::Options)
                .String("Last_Company", &TSample::LastCompany)
                .Float("PageWidthInches", "Double", &TSample::PageWidth)
                .Float("Default_Font_Size", "Single", &TSample::FontSize)
                .Float("Stamp", "TDateTime", &TSample::Stamp)
                .Float("Day", "TDate", &TSample::Day)
                .Float("At", "TTime", &TSample::At)
                .Object("HeadingFont", &TSample::HeadingFont)
                .Object("Notes", &TSample::Notes)
                .Object("Columns", &TSample::Columns)
                .Integer("Computed", &TSample::Computed)
                .ReadOnly()
                .Other("Big", TTypeKind::tkInt64, "Int64");
            return i;
        }();
        return info;
    }
    std::int32_t WaitSeconds = 300;
    char Letter = 'A';
    bool MaskLogo = false;
    TDestination Destination = mdPrinter;
    TSet<TOption> Options;
    std::string LastCompany;
    double PageWidth = 8.25;
    float FontSize = 0;
    double Stamp = 0;
    double Day = 0;
    double At = 0;
    TFont HeadingFont;
    TStringList Notes;
    TCollection Columns;
    std::int32_t Computed = 5;
};

class SerializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the Xs in place and creates a new directory, so each test gets its own
        // file. TearDown deletes the directory with everything in it.
        char pattern[] = "/tmp/ravelin-ser-XXXXXX";
        FDir = mkdtemp(pattern);
        FName = FDir + "/settings.INI";
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::string ReadRaw() {
        std::ifstream in(FName, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Writes the bytes exactly as given, so tests can plant LF-only or malformed content.
    void WriteRaw(const std::string& text) { std::ofstream(FName, std::ios::binary) << text; }

    std::string FDir;
    std::string FName;
};

TEST_F(SerializerTest, WritesEveryWritablePropertyInNameOrder) {
    TSample s;
    s.Options = {opOne, opThree};
    s.LastCompany = "{GUID}";
    s.HeadingFont.Name = "Arial";
    s.HeadingFont.SetSize(10);
    s.HeadingFont.Style = {fsBold};
    s.HeadingFont.Color = clRed;
    s.Stamp = 45000.75;
    s.Day = 45000;
    s.At = 0.5;
    SaveObjToIniFile(&s, FName, "Main");
    // Scalar keys come first in case-insensitive name order, then one Main\Child section per
    // object property. Lines end in CRLF and the char is written as its code. The Stamp, Day and
    // At floats become date-time, date and time text, and the empty Notes list writes no section.
    EXPECT_EQ(ReadRaw(), "[Main]\r\n"
                         "At=12:00:00\r\n"
                         "Day=15/03/2023\r\n"
                         "Default_Font_Size=0\r\n"
                         "Last_Company={GUID}\r\n"
                         "Letter=65\r\n"
                         "Mask_Logo=False\r\n"
                         "Merge_Destination=mdPrinter\r\n"
                         "Options=[opOne,opThree]\r\n"
                         "PageWidthInches=8.25\r\n"
                         "Stamp=15/03/2023 18:00:00\r\n"
                         "Wait_Seconds=300\r\n"
                         "[Main\\Columns]\r\n"
                         "rt_TCollection=1\r\n"
                         "[Main\\HeadingFont]\r\n"
                         "Charset=1\r\n"
                         "Color=255\r\n"
                         "Height=-13\r\n"
                         "Name=Arial\r\n"
                         "Orientation=0\r\n"
                         "Pitch=fpDefault\r\n"
                         "Size=10\r\n"
                         "Style=[fsBold]\r\n");
}

TEST_F(SerializerTest, RoundTripRestoresEveryStoredValue) {
    TSample s;
    s.WaitSeconds = -7;
    s.Letter = 'z';
    s.MaskLogo = true;
    s.Destination = mdPreview;
    s.Options = {opTwo};
    s.LastCompany = "Smith & Sons";
    s.PageWidth = 11.7;
    s.FontSize = 9.5f;
    s.Stamp = 45000.25;
    s.HeadingFont.Name = "Courier New";
    s.HeadingFont.SetSize(14);
    s.HeadingFont.Style = {fsItalic, fsStrikeOut};
    s.HeadingFont.Pitch = fpFixed;
    s.Notes.Add("first");
    s.Notes.Add("second line");
    // Columns.Add returns the base item type, so the cast is needed to reach TColumnItem's fields.
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<TColumnItem*>(s.Columns.Add());
        item->Caption = "Col" + std::to_string(i);
        item->Width = 50 + i;
    }
    SaveObjToIniFile(&s, FName, "Main");

    TSample t;
    std::string missing = "stale";
    LoadObjFromIniFile(&t, FName, missing, "Main");
    // missing is overwritten rather than appended to, and Big appears because Int64 is neither
    // saved nor loaded.
    EXPECT_EQ(missing, "Big") << "a kind that is never stored is always missing";
    EXPECT_EQ(t.WaitSeconds, -7);
    EXPECT_EQ(t.Letter, 'z');
    EXPECT_TRUE(t.MaskLogo);
    EXPECT_EQ(t.Destination, mdPreview);
    EXPECT_EQ(t.Options, TSet<TOption>{opTwo});
    EXPECT_EQ(t.LastCompany, "Smith & Sons");
    EXPECT_DOUBLE_EQ(t.PageWidth, 11.7);
    EXPECT_FLOAT_EQ(t.FontSize, 9.5f);
    EXPECT_DOUBLE_EQ(t.Stamp, 45000.25);
    EXPECT_EQ(t.HeadingFont.Name, "Courier New");
    EXPECT_EQ(t.HeadingFont.Size(), 14);
    EXPECT_EQ(t.HeadingFont.Style, (TFontStyles{fsItalic, fsStrikeOut}));
    EXPECT_EQ(t.HeadingFont.Pitch, fpFixed);
    EXPECT_EQ(t.Notes.Lines, (std::vector<std::string>{"first", "second line"}));
    ASSERT_EQ(t.Columns.Count(), 2);
    EXPECT_EQ(static_cast<TColumnItem*>(t.Columns.Items(1))->Caption, "Col1");
    EXPECT_EQ(static_cast<TColumnItem*>(t.Columns.Items(1))->Width, 51);
}

TEST_F(SerializerTest, SaveErasesKeysThatAreNoProperties) {
    WriteRaw("[Main]\nObsolete_Key=1\n[Other]\nKeep=1\n");
    TSample s;
    // Section names match without regard to case, so "MAIN" finds "Main". Saving removes keys in
    // that section that match no property and leaves other sections alone.
    SaveObjToIniFile(&s, FName, "MAIN");
    TIniFile ini(FName);
    EXPECT_FALSE(ini.ValueExists("Main", "Obsolete_Key"));
    EXPECT_TRUE(ini.ValueExists("Main", "Wait_Seconds"));
    EXPECT_EQ(ini.ReadString("Other", "Keep", ""), "1");
    EXPECT_FALSE(ini.ValueExists("Main", "Computed")) << "read-only properties are skipped";
    EXPECT_FALSE(ini.ValueExists("Main", "Big")) << "64-bit integers are not stored";
}

TEST_F(SerializerTest, PartialSectionChangesOnlyItsKeysAndNamesTheMissing) {
    // Any letter case and LF line ends load.
    WriteRaw("[main]\nwait_seconds=12\nMASK_LOGO=true\nmerge_destination=MDPREVIEW\n"
             "[main\\headingfont]\nname=Verdana\n");
    TSample s;
    s.LastCompany = "kept";
    std::string missing;
    LoadObjFromIniFile(&s, FName, missing, "Main");
    EXPECT_EQ(s.WaitSeconds, 12);
    EXPECT_TRUE(s.MaskLogo);
    EXPECT_EQ(s.Destination, mdPreview);
    EXPECT_EQ(s.LastCompany, "kept");
    EXPECT_EQ(s.HeadingFont.Name, "Verdana");
    EXPECT_EQ(s.HeadingFont.Size(), 8) << "missing font keys keep their values";
    // missing lists absent top-level names, comma-separated in name order. HeadingFont is left out
    // because its section exists, and the font's own absent keys are not listed. Read-only
    // Computed never appears.
    EXPECT_EQ(missing, "At,Big,Columns,Day,Default_Font_Size,Last_Company,Letter,Notes,Options,"
                       "PageWidthInches,Stamp");
}

TEST_F(SerializerTest, UnreadableNumbersBecomeZeroAndLongValuesAreCut) {
    WriteRaw("[Main]\nWait_Seconds=lots\nPageWidthInches=wide\nStamp=yesterday\nLast_Company=" +
             std::string(3000, 'x') + "\n");
    TSample s;
    std::string missing;
    LoadObjFromIniFile(&s, FName, missing, "Main");
    // Text that does not parse as a number or a date-time loads as 0 instead of failing the load.
    EXPECT_EQ(s.WaitSeconds, 0);
    EXPECT_EQ(s.PageWidth, 0.0);
    EXPECT_EQ(s.Stamp, 0.0);
    // Loading cuts a long value to 2047 characters, while the save below writes all 3000.
    EXPECT_EQ(s.LastCompany.size(), 2047u);

    TSample w;
    w.LastCompany = std::string(3000, 'y');
    SaveObjToIniFile(&w, FName, "Main");
    EXPECT_NE(ReadRaw().find(std::string(3000, 'y')), std::string::npos) << "written whole";
}

TEST_F(SerializerTest, UnknownEnumerationNameFailsTheLoad) {
    // Unlike bad numbers, an unknown enumeration name, an unknown set member or a non-name boolean
    // throws.
    for (const char* line :
         {"Merge_Destination=mdFax", "Options=[opOne,opNine]", "Mask_Logo=yes"}) {
        WriteRaw(std::string("[Main]\n") + line + "\n");
        TSample s;
        std::string missing;
        EXPECT_THROW(LoadObjFromIniFile(&s, FName, missing, "Main"), EPropertyConvertError) << line;
    }
}

TEST_F(SerializerTest, ShrinkingCollectionRemovesTheOldItemSections) {
    TSample s;
    for (int i = 0; i < 3; ++i)
        s.Columns.Add();
    SaveObjToIniFile(&s, FName, "Main");
    TIniFile ini(FName);
    // Each collection item is stored in its own CItemN subsection under the collection's section.
    EXPECT_TRUE(ini.SectionExists("Main\\Columns\\CItem2"));
    s.Columns.Clear();
    static_cast<TColumnItem*>(s.Columns.Add())->Caption = "only";
    SaveObjToIniFile(&s, FName, "Main");
    EXPECT_TRUE(ini.SectionExists("Main\\Columns\\CItem0"));
    // Saving fewer items deletes the sections of items that are no longer there.
    EXPECT_FALSE(ini.SectionExists("Main\\Columns\\CItem1"));
    EXPECT_FALSE(ini.SectionExists("Main\\Columns\\CItem2"));
    TSample t;
    // Loading makes the collection match the stored item count and drops the extra items it
    // already held.
    for (int i = 0; i < 4; ++i)
        t.Columns.Add();
    std::string missing;
    LoadObjFromIniFile(&t, FName, missing, "Main");
    ASSERT_EQ(t.Columns.Count(), 1);
    EXPECT_EQ(static_cast<TColumnItem*>(t.Columns.Items(0))->Caption, "only");
}

TEST_F(SerializerTest, MissingObjectsFailWithTheirAssertionTexts) {
    std::string missing;
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // Each null object, and the wrapper without an object, raises EAssertionFailed with a message
    // that starts with the function's name.
    const Case cases[] = {
        {[&] { LoadObjFromIniFile(nullptr, FName, missing, "S"); },
         "LoadObjFromIniFile: Target cannot be nil"},
        {[&] { SaveObjToIniFile(nullptr, FName, "S"); }, "SaveObjToIniFile: Source cannot be nil"},
        {[&] { TclIniSerializer().DoSerializeFrom(nullptr, "S"); },
         "DoSerializeFrom: Source cannot be nil"},
        {[&] {
             TrtWrapper classOnly(TSample::StaticClassInfo());
             TclIniSerializer().DoSerializeFrom(&classOnly, "S");
         },
         "DoSerializeFrom: Source wrapper's object cannot be nil"},
        {[&] { TclIniSerializer().DoDeserializeTo(nullptr, "S", missing); },
         "DoDeserializeTo: Target cannot be nil"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
}

TEST_F(SerializerTest, UnwritableFileRaisesTheIniError) {
    TSample s;
    // The parent folders do not exist, so the write fails and surfaces as EIniFileException naming
    // the file.
    std::string name = FDir + "/missing/folder/x.INI";
    try {
        SaveObjToIniFile(&s, name, "Main");
        FAIL();
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + name);
    }
}

TEST(SectionNames, PathHelpers) {
    TclIniSerializer s;
    EXPECT_EQ(s.SubSection("Report Details", "HeadingFont"), "Report Details\\HeadingFont");
    // ParentSection keeps the trailing backslash and gives empty text when there is no backslash,
    // while LastSectionPart then gives the whole name.
    EXPECT_EQ(s.ParentSection("A\\B\\C"), "A\\B\\");
    EXPECT_EQ(s.LastSectionPart("A\\B\\C"), "C");
    EXPECT_EQ(s.LastSectionPart("Plain"), "Plain");
    EXPECT_EQ(s.ParentSection("Plain"), "");
}

} // namespace
