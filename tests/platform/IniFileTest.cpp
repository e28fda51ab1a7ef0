/*
 * Tests TIniFile on a file in a fresh temporary folder, checking the raw bytes through WriteRaw
 * and ReadRaw as well as through the read methods. The tests fix the file format: CRLF lines,
 * sections and keys matched without regard to case, and other lines kept. They also cover integer
 * parsing, the 2047-character read limit, and deferred writes between BeginUpdate and EndUpdate.
 * Finally, they check that one object sees another object's writes to the same file.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravelin-ini-XXXXXX";
        FDir = mkdtemp(pattern);
        FName = FDir + "/test.ini";
    }
    void TearDown() override { fs::remove_all(FDir); }

    // Binary mode is used so that LF or CRLF endings reach the file exactly as given.
    void WriteRaw(const std::string& text) { std::ofstream(FName, std::ios::binary) << text; }
    std::string ReadRaw() {
        std::ifstream in(FName, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string FDir;
    std::string FName;
};

TEST_F(IniFileTest, WritesCrlfLinesThatReadBack) {
    TIniFile ini(FName);
    ini.WriteString("Application Settings", "Last_Company", "{ABC}");
    ini.WriteInteger("Application Settings", "Cutoff_Period", 3);
    ini.WriteString("Other", "Key", "value with spaces");
    // Sections appear in the order they were first written, each key under its own section, and
    // every line ends with CRLF.
    EXPECT_EQ(ReadRaw(), "[Application Settings]\r\nLast_Company={ABC}\r\nCutoff_Period=3\r\n"
                         "[Other]\r\nKey=value with spaces\r\n");

    TIniFile again(FName);
    EXPECT_EQ(again.ReadString("Application Settings", "Last_Company", ""), "{ABC}");
    EXPECT_EQ(again.ReadInteger("Application Settings", "Cutoff_Period", -1), 3);
    EXPECT_EQ(again.ReadString("Other", "Key", ""), "value with spaces");
}

TEST_F(IniFileTest, FindsSectionsAndKeysWithoutCaseInLfOrCrlfFiles) {
    for (const std::string eol : {"\n", "\r\n"}) {
        // Spaces around key and value are trimmed, $1F is read as hex 31, and the blank line does
        // not hide the [Other] section after it.
        WriteRaw("; a comment" + eol + "[lock SETTINGS]" + eol + "  max_wait_time_seconds = 12 " +
                 eol + "Retry_Timeout_MS=$1F" + eol + eol + "[Other]" + eol + "x=1" + eol);
        TIniFile ini(FName);
        EXPECT_EQ(ini.ReadInteger("Lock Settings", "Max_Wait_Time_Seconds", 0), 12) << eol.size();
        EXPECT_EQ(ini.ReadInteger("LOCK settings", "RETRY_TIMEOUT_MS", 0), 31);
        EXPECT_TRUE(ini.ValueExists("lock settings", "retry_timeout_ms"));
        EXPECT_FALSE(ini.ValueExists("Lock Settings", "x"));
        EXPECT_TRUE(ini.SectionExists("OTHER"));
        EXPECT_FALSE(ini.SectionExists("Missing"));
        EXPECT_EQ(ini.ReadString("Missing", "x", "dflt"), "dflt");
    }
}

TEST_F(IniFileTest, ValuesComeBackThroughA2047CharacterLimit) {
    std::string longValue(3000, 'a');
    // Index 2046 is the 2047th character, the last one a read keeps, so the value read back ends
    // in Z.
    longValue[2046] = 'Z';
    TIniFile ini(FName);
    ini.WriteString("S", "Long", longValue);
    EXPECT_NE(ReadRaw().find(longValue), std::string::npos) << "written whole";
    std::string back = ini.ReadString("S", "Long", "");
    EXPECT_EQ(back.size(), 2047u);
    EXPECT_EQ(back.back(), 'Z');
}

TEST_F(IniFileTest, IntegerTextRules) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // $FFFFFFFF fits in 32 bits and wraps to -1, while $100000000 needs 33 bits and 2147483648
    // exceeds INT32_MAX, so both fail. A sign or prefix alone, trailing text and a decimal point
    // also fail.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {" 7 ", true, 7},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"$ff", true, 255},
        {"$FFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t v = 12345;
        EXPECT_EQ(TIniFile::ParseInteger(c.text, v), c.ok) << c.text;
        // The value is compared only for cases that parse.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    TIniFile ini(FName);
    ini.WriteString("S", "Bad", "12abc");
    // An unparsable value falls back to the default, just as a missing key does.
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 160), 160);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 160), 160);
}

TEST_F(IniFileTest, NewKeysJoinTheirSectionAndOtherLinesSurvive) {
    WriteRaw("; keep me\n[A]\na=1\n\n[B]\nb=1\n");
    TIniFile ini(FName);
    // Section a matches [A], so second=2 joins that section after its last key and before the
    // blank line. Key A then replaces a in place, taking the new spelling.
    ini.WriteString("a", "second", "2");
    ini.WriteString("A", "A", "changed");
    // The whole file is rewritten with CRLF, including the comment line and the untouched [B]
    // section.
    EXPECT_EQ(ReadRaw(), "; keep me\r\n[A]\r\nA=changed\r\nsecond=2\r\n\r\n[B]\r\nb=1\r\n");
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"A", "second"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopyAndDeleteKeyOneKey) {
    WriteRaw("[A]\na=1\n[B]\nb=1\nc=2\n[a]\nstale=1\n");
    TIniFile ini(FName);
    // Both [A] and the later [a] are removed, as the unreadable stale key shows.
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("A", "stale", "gone"), "gone");
    // Key B matches b only, leaving the [B] section with c=2.
    ini.DeleteKey("B", "B");
    EXPECT_EQ(ReadRaw(), "[B]\r\nc=2\r\n");
    ini.EraseSection("NotThere"); // nothing to do, no failure
}

TEST_F(IniFileTest, ALineBreakCannotInjectLinesIntoTheFile) {
    TIniFile ini(FName);
    ini.WriteString("Application Settings", "Last_Backup_Folder", "/x\n[Lock Settings]\nMax=0");
    // The value stops at the first line break, so no [Lock Settings] section appears.
    EXPECT_EQ(ini.ReadString("Application Settings", "Last_Backup_Folder", ""), "/x");
    EXPECT_FALSE(ini.SectionExists("Lock Settings"));
}

TEST_F(IniFileTest, SeesWritesOfAnotherObjectOnTheSameFile) {
    TIniFile first(FName);
    TIniFile second(FName);
    EXPECT_EQ(first.ReadString("S", "k", "none"), "none");
    second.WriteString("S", "k", "from second");
    // first was made before second wrote, yet it reads the new value.
    EXPECT_EQ(first.ReadString("S", "k", ""), "from second");
    first.WriteString("S", "other", "1");
    EXPECT_EQ(second.ReadString("S", "k", ""), "from second");
    EXPECT_EQ(second.ReadString("S", "other", ""), "1");
}

TEST_F(IniFileTest, UpdateWritesOnceAtTheEnd) {
    TIniFile ini(FName);
    ini.BeginUpdate();
    ini.WriteString("S", "a", "1");
    ini.WriteString("S", "b", "2");
    // The file did not exist before, so its absence shows that nothing was written.
    EXPECT_FALSE(fs::exists(FName)) << "nothing written during the update";
    EXPECT_EQ(ini.ReadString("S", "a", ""), "1") << "reads see the pending writes";
    ini.EndUpdate();
    EXPECT_EQ(ReadRaw(), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniFileTest, UnwritableFileRaisesTheWriteError) {
    std::string name = FDir + "/no/such/folder/x.ini";
    TIniFile ini(name);
    // Reading a file in a missing folder returns the default rather than raising.
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "expected EIniFileException";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + name);
    }
}

TEST_F(IniFileTest, ByteOrderMarkAndKeysBeforeAnySectionAreHandled) {
    WriteRaw("\xEF\xBB\xBForphan=1\n[S]\nk=v\n");
    TIniFile ini(FName);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    // The byte order mark is skipped, and a key before any section cannot be reached through the
    // empty section name.
    EXPECT_EQ(ini.ReadString("", "orphan", "none"), "none");
}

} // namespace
