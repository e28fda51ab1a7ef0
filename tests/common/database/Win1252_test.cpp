/*
 * Tests the conversions between Windows-1252 bytes and UTF-8, and the upper-casing within that
 * code page. Strict conversion returns a result holding Ok, the byte offset and the code point of
 * the first character that has no byte, and it leaves the output empty when it fails. Lenient
 * conversion puts a replacement character in place of each such character. The upper-casing tests
 * check single bytes, whole strings and that mapping a byte a second time changes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/database/Win1252.h"

TEST(Win1252Test, EveryByteRoundTrips) {
    std::string all;
    // Each of the 256 byte values must survive the trip to UTF-8 and back, including the undefined
    // ones, so no two bytes can share a UTF-8 form.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = Win1252ToUtf8(one);
        std::string back;
        TUtf8ConvertResult result = Utf8ToWin1252(utf8, back);
        EXPECT_TRUE(result.Ok) << "byte " << b;
        EXPECT_EQ(back, one) << "byte " << b;
        all += one;
    }
    // Converting all 256 bytes in one string checks that one-, two- and three-byte UTF-8 sequences
    // side by side keep their order; the lenient form must agree because nothing needs replacing.
    std::string back;
    ASSERT_TRUE(Utf8ToWin1252(Win1252ToUtf8(all), back).Ok);
    EXPECT_EQ(back, all);
    EXPECT_EQ(Utf8ToWin1252Lenient(Win1252ToUtf8(all)), all);
}

TEST(Win1252Test, BytesMapToTheirCharacters) {
    struct Case {
        unsigned char Byte;
        const char* Utf8;
    };
    // Bytes 0xA0 to 0xFF become the code point of the same value, undefined bytes become C1
    // controls, and the other bytes from 0x80 to 0x9F become characters outside Latin-1 (three
    // bytes for the euro sign, two for S caron).
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xE2\x82\xAC"}, // euro sign
        {0x81, "\xC2\x81"},     // undefined: the C1 control of the same value
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x9D, "\xC2\x9D"},
        {0x8A, "\xC5\xA0"},     // S caron
        {0x92, "\xE2\x80\x99"}, // right single quotation mark
        {0x96, "\xE2\x80\x93"}, // en dash
        {0x99, "\xE2\x84\xA2"}, // trade mark
        {0x9F, "\xC5\xB8"},     // Y diaeresis
        {0xA0, "\xC2\xA0"},
        {0xA3, "\xC2\xA3"}, // pound sign
        {0xE9, "\xC3\xA9"},
        {0xFF, "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win1252ToUtf8(std::string(1, static_cast<char>(c.Byte))), c.Utf8)
            << static_cast<int>(c.Byte);
    }
    // The NUL test gives the length explicitly, because a plain char pointer literal would stop at
    // the NUL and yield an empty string.
    EXPECT_EQ(Win1252ToUtf8(std::string("\x00", 1)), std::string("\x00", 1));
    // The literal is split because a hex escape swallows every hex digit that follows, so "\x805"
    // would be one escape instead of 0x80 then '5'.
    EXPECT_EQ(Win1252ToUtf8("caf\xE9 \x80"
                            "5"),
              "caf\xC3\xA9 \xE2\x82\xAC"
              "5");
}

TEST(Win1252Test, CharactersThatCannotBeStoredAreReported) {
    struct Case {
        const char* Name;
        std::string Utf8;
        std::size_t Offset;
        char32_t CodePoint;
    };
    // Offset is where the bad sequence starts, e.g. 2 for "ok" followed by a CJK character.
    // CodePoint is the decoded value when the UTF-8 is well formed, and InvalidUtf8CodePoint when
    // it is truncated, overlong, a surrogate, above U+10FFFF or a stray continuation byte.
    const Case cases[] = {
        {"A with macron",
         "a\xC4\x80"
         "b",
         1, 0x100},
        {"CJK", "ok\xE6\x97\xA5", 2, 0x65E5},
        {"emoji", "\xF0\x9F\x98\x80", 0, 0x1F600},
        {"C1 control not in the table", "x\xC2\x85", 1, 0x85},
        {"lone continuation byte", "ab\x80", 2, InvalidUtf8CodePoint},
        {"raw Windows-1252 byte", "caf\xE9", 3, InvalidUtf8CodePoint},
        {"truncated sequence", "\xE2\x82", 0, InvalidUtf8CodePoint},
        {"overlong slash", "\xC0\xAF", 0, InvalidUtf8CodePoint},
        {"surrogate", "\xED\xA0\x80", 0, InvalidUtf8CodePoint},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, InvalidUtf8CodePoint},
    };
    for (const Case& c : cases) {
        // The output is filled first, to show that a failure clears it rather than leaving old or
        // partial text.
        std::string output = "previous";
        TUtf8ConvertResult result = Utf8ToWin1252(c.Utf8, output);
        EXPECT_FALSE(result.Ok) << c.Name;
        EXPECT_EQ(result.Offset, c.Offset) << c.Name;
        EXPECT_EQ(result.CodePoint, c.CodePoint) << c.Name;
        EXPECT_TRUE(output.empty()) << c.Name;
        EXPECT_FALSE(IsStorableInWin1252(c.Utf8)) << c.Name;
    }
    // Characters outside Latin-1 are storable as long as Windows-1252 gives them a byte.
    EXPECT_TRUE(IsStorableInWin1252("\xE2\x82\xAC 5 \xE2\x80\x93 \xC5\xB8"));
}

TEST(Win1252Test, LenientConversionReplacesOnlyWhatCannotBeStored) {
    EXPECT_EQ(Utf8ToWin1252Lenient("a\xC4\x80"
                                   "b\xE2\x82\xAC"),
              "a?b\x80");
    // The second argument chooses the replacement character, and the whole four-byte emoji costs
    // one replacement.
    EXPECT_EQ(Utf8ToWin1252Lenient("x\xF0\x9F\x98\x80y", '_'), "x_y");
    // A broken sequence costs one replacement and the next character survives.
    EXPECT_EQ(Utf8ToWin1252Lenient("\xE2\x82"
                                   "A"),
              "?A");
    // Text that is already in Windows-1252 is not valid UTF-8, so its accented byte is replaced.
    EXPECT_EQ(Utf8ToWin1252Lenient("caf\xE9"), "caf?");
}

TEST(Win1252Test, AnsiUpperCaseMapping) {
    struct Case {
        unsigned char From, To;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},   {'1', '1'},
        {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6}, {0xF7, 0xF7}, {0xF8, 0xD8}, {0xFE, 0xDE},
        {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xDF, 0xDF}, {0xB5, 0xB5},
        {0xC0, 0xC0}, {0x8A, 0x8A}, {0x9F, 0x9F}, {0x83, 0x83}, {0xAA, 0xAA}, {0xBA, 0xBA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiUpperChar(c.From), c.To) << static_cast<int>(c.From);
    // Mapping any byte a second time must change nothing, and the bytes that do change are
    // counted.
    int changed = 0;
    for (int b = 0; b < 256; ++b) {
        unsigned char upper = AnsiUpperChar(static_cast<unsigned char>(b));
        EXPECT_EQ(AnsiUpperChar(upper), upper) << b;
        if (upper != b) ++changed;
    }
    // a-z, 0xE0-0xFE without 0xF7, and the four in the 0x9A-0xFF group.
    EXPECT_EQ(changed, 26 + 30 + 4);
    // The string version upper-cases byte by byte, so 0xFF becomes 0x9F inside a string too.
    EXPECT_EQ(AnsiUpperCase("acctnt \xE9t\xE9 \xFF"), "ACCTNT \xC9T\xC9 \x9F");
}
