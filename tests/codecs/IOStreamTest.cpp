/*
 * Exercises TIOStream, an in-memory byte buffer with a position, through its tagged-item writers
 * and readers, raw Read, Write, Seek and SetSize, saving to and loading from files, and its
 * progress callback. Each item is a token byte, an op code byte naming the kind, then a
 * little-endian payload (none for a boolean). Writers leave out zero, false and empty values, and
 * each reader expects its own op code, raising an Exception whose message names the reader.
 * Streams are filled and inspected through LoadBytes and BytesOf, and the file tests work in a
 * fresh temporary directory per test.
 */
#include "common/database/IOStream.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StreamBytes.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Runs the action and returns the message of the Exception it raised ("" when none).
std::string MessageOf(const std::function<void()>& action) {
    // Only Exception is caught; any other exception type escapes to gtest and fails the test on
    // its own.
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// --- Writers -------------------------------------------------------------------------------

struct WriteCase {
    const char* Name;
    std::function<void(TIOStream&)> Write;
    // The whole stream after the one write; an empty list means the writer must emit nothing and
    // leave the position at 0.
    Bytes Expected;
};

// Builds the stored shortstring item: token, op code 7, one length byte, then the text; the cast
// to one byte wraps above 255, so callers pass at most 255 characters.
Bytes ShortItem(std::uint8_t token, const std::string& text) {
    Bytes b{token, 7, std::uint8_t(text.size())};
    Append(b, text);
    return b;
}

TEST(IOStreamWriters, WriteExactBytesAndLeaveOutEmptyValues) {
    const std::string text255(255, 'x');
    // Payloads are little-endian: -2 in 32 bits is 0xFFFFFFFE, stored FE FF FF FF, and 146097 is
    // 0x023AB1, stored B1 3A 02 00; a shortstring over 255 characters keeps its first 255, and
    // ansistrings carry a four-byte length and any byte values, the zero byte included.
    const std::vector<WriteCase> cases = {
        {"token", [](TIOStream& s) { s.WriteToken(254); }, {254}},
        {"byte", [](TIOStream& s) { s.WriteByteValue(9, 200); }, {9, 1, 200}},
        {"byte zero", [](TIOStream& s) { s.WriteByteValue(9, 0); }, {}},
        {"boolean true", [](TIOStream& s) { s.WriteBooleanValue(9, true); }, {9, 2}},
        {"boolean false", [](TIOStream& s) { s.WriteBooleanValue(9, false); }, {}},
        {"longint negative",
         [](TIOStream& s) { s.WriteLongIntValue(9, -2); },
         {9, 3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"longint max",
         [](TIOStream& s) { s.WriteLongIntValue(9, 0x7FFFFFFF); },
         {9, 3, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"longint zero", [](TIOStream& s) { s.WriteLongIntValue(9, 0); }, {}},
        {"date", [](TIOStream& s) { s.WriteDateValue(9, 146097); }, {9, 4, 0xB1, 0x3A, 0x02, 0}},
        {"date zero", [](TIOStream& s) { s.WriteDateValue(9, 0); }, {}},
        {"money one cent",
         [](TIOStream& s) { s.WriteMoneyValue(9, 1); },
         {9, 5, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"money minus one cent",
         [](TIOStream& s) { s.WriteMoneyValue(9, -1); },
         {9, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"money large",
         [](TIOStream& s) { s.WriteMoneyValue(9, 0x0102030405060708LL); },
         {9, 5, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"money zero", [](TIOStream& s) { s.WriteMoneyValue(9, 0); }, {}},
        {"shortstring", [](TIOStream& s) { s.WriteShortStringValue(9, "AB"); }, ShortItem(9, "AB")},
        {"shortstring empty", [](TIOStream& s) { s.WriteShortStringValue(9, ""); }, {}},
        {"shortstring 255", [&](TIOStream& s) { s.WriteShortStringValue(9, text255); },
         ShortItem(9, text255)},
        {"shortstring over 255 keeps 255",
         [&](TIOStream& s) { s.WriteShortStringValue(9, text255 + "yz"); }, ShortItem(9, text255)},
        {"ansistring",
         [](TIOStream& s) { s.WriteAnsiStringValue(9, "xyz"); },
         {9, 16, 3, 0, 0, 0, 'x', 'y', 'z'}},
        {"ansistring empty", [](TIOStream& s) { s.WriteAnsiStringValue(9, ""); }, {}},
        {"ansistring high bytes and zero byte",
         [](TIOStream& s) { s.WriteAnsiStringValue(9, std::string("\xE9\0\x80", 3)); },
         {9, 16, 3, 0, 0, 0, 0xE9, 0, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIOStream s;
        c.Write(s);
        EXPECT_EQ(BytesOf(s), c.Expected);
        // The position follows each write, so it equals the number of bytes written, 0 where a
        // value is left out.
        EXPECT_EQ(s.Position(), std::int64_t(c.Expected.size()));
    }
}

TEST(IOStreamWriters, LongAnsiStringHasFourByteLength) {
    // 70000 is 0x11170, more than two bytes can hold, so the length must come out as the full four
    // bytes 70 11 01 00.
    const std::string text(70000, 'q');
    TIOStream s;
    s.WriteAnsiStringValue(200, text);
    Bytes expected{200, 16};
    AppendLE<std::int32_t>(expected, 70000);
    Append(expected, text);
    EXPECT_EQ(BytesOf(s), expected);
}

// --- Readers -------------------------------------------------------------------------------

TEST(IOStreamReaders, ReadValuesWrittenByTheWriters) {
    // 255 bytes of 0xE9 test the longest shortstring and bytes above 127.
    const std::string text255(255, '\xE9');
    // A CR LF, an embedded zero byte and a total of 315 bytes check that the ansistring reader
    // neither stops at the zero nor limits itself to 255.
    const std::string ansi = std::string("line 1\r\nline\0 2", 15) + std::string(300, 'n');
    TIOStream s;
    s.WriteByteValue(1, 255);
    s.WriteBooleanValue(2, true);
    // These extreme and negative values are all non-zero, so each is really written rather than
    // left out.
    s.WriteLongIntValue(3, std::numeric_limits<std::int32_t>::min());
    s.WriteDateValue(4, -1);
    s.WriteMoneyValue(5, std::numeric_limits<std::int64_t>::min());
    s.WriteMoneyValue(6, 123456789012345LL);
    s.WriteShortStringValue(7, "A");
    s.WriteShortStringValue(8, text255);
    s.WriteAnsiStringValue(9, ansi);
    s.WriteToken(254);
    // Writing leaves the position at the end, so it is moved back to the first item before
    // reading.
    s.SetPosition(0);

    // Each item is read as its token, then the value reader for its kind, which checks the op code
    // itself.
    EXPECT_EQ(s.ReadToken(), 1);
    EXPECT_EQ(s.ReadByteValue(), 255);
    EXPECT_EQ(s.ReadToken(), 2);
    EXPECT_TRUE(s.ReadBooleanValue());
    EXPECT_EQ(s.ReadToken(), 3);
    EXPECT_EQ(s.ReadLongIntValue(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.ReadToken(), 4);
    EXPECT_EQ(s.ReadDateValue(), -1);
    EXPECT_EQ(s.ReadToken(), 5);
    EXPECT_EQ(s.ReadMoneyValue(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(s.ReadToken(), 6);
    EXPECT_EQ(s.ReadMoneyValue(), 123456789012345LL);
    EXPECT_EQ(s.ReadToken(), 7);
    EXPECT_EQ(s.ReadShortStringValue(), "A");
    EXPECT_EQ(s.ReadToken(), 8);
    // The overload taking a string must replace its old contents rather than append to them.
    std::string shortText = "old";
    s.ReadShortStringValue(shortText);
    EXPECT_EQ(shortText, text255);
    EXPECT_EQ(s.ReadToken(), 9);
    std::string ansiText = "old";
    s.ReadAnsiStringValue(ansiText);
    EXPECT_EQ(ansiText, ansi);
    EXPECT_EQ(s.ReadToken(), 254);
    // Reading ends exactly at the size, so no reader consumed more or fewer payload bytes than
    // were written.
    EXPECT_EQ(s.Position(), s.Size());
}

// Data is loaded into a fresh stream; Message is the whole what() text expected from Read.
struct ReadFailCase {
    const char* Name;
    Bytes Data;
    std::function<void(TIOStream&)> Read;
    std::string Message;
};

TEST(IOStreamReaders, BadItemsRaiseTheirMessage) {
    auto boolean = [](TIOStream& s) { s.ReadBooleanValue(); };
    auto byte = [](TIOStream& s) { s.ReadByteValue(); };
    auto longInt = [](TIOStream& s) { s.ReadLongIntValue(); };
    auto date = [](TIOStream& s) { s.ReadDateValue(); };
    auto money = [](TIOStream& s) { s.ReadMoneyValue(); };
    auto shortString = [](TIOStream& s) { s.ReadShortStringValue(); };
    auto ansiString = [](TIOStream& s) {
        std::string value;
        s.ReadAnsiStringValue(value);
    };
    auto token = [](TIOStream& s) { s.ReadToken(); };
    // Shared suffix of every end-of-data message; the part before it names the reader that ran
    // out.
    const std::string end = " Error: Unexpected end of data";

    // {16, 0xFF, 0xFF, 0xFF, 0xFF} is length -1 and {16, 0, 0, 0, 0x80} is -2147483648, both
    // refused as negative, while {16, 5, 0, 0, 0, 'a', 'b'} has only 2 of its 5 bytes and {4, 1}
    // is a date op code with one of four payload bytes.
    const std::vector<ReadFailCase> cases = {
        // The op code never chooses the kind: the reader expects its own.
        {"date with longint op code",
         {3, 1, 0, 0, 0},
         date,
         "IOStream ReadDateValue Error: Unexpected op code 3"},
        {"longint with date op code",
         {4, 1, 0, 0, 0},
         longInt,
         "IOStream ReadLongIntValue Error: Unexpected op code 4"},
        {"boolean with byte op code",
         {1, 1},
         boolean,
         "IOStream ReadBooleanValue Error: Unexpected op code 1"},
        {"byte with boolean op code",
         {2},
         byte,
         "IOStream ReadByteValue Error: Unexpected op code 2"},
        {"byte with op code 255",
         {255, 1},
         byte,
         "IOStream ReadByteValue Error: Unexpected op code 255"},
        {"money with date op code",
         {4, 0, 0, 0, 0, 0, 0, 0, 0},
         money,
         "IOStream ReadMoneyValue Error: Unexpected op code 4"},
        {"shortstring with ansistring op code",
         {16, 1, 0, 0, 0, 'a'},
         shortString,
         "IOStream ReadShortStringValue Error: Unexpected op code 16"},
        {"ansistring with shortstring op code",
         {7, 1, 'a'},
         ansiString,
         "IOStream ReadAnsiStringValue Error: Unexpected op code 7"},
        {"unused op code 6",
         {6, 1, 0, 0, 0, 0, 0, 0, 0},
         money,
         "IOStream ReadMoneyValue Error: Unexpected op code 6"},
        {"shortstring of length 0",
         {7, 0},
         shortString,
         "IOStream ReadShortStringValue Error: ShortString length byte is zero"},
        {"ansistring of length 0",
         {16, 0, 0, 0, 0},
         ansiString,
         "IOStream ReadAnsiStringValue Error: AnsiString length is zero"},
        {"ansistring of length -1",
         {16, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         ansiString,
         "IOStream ReadAnsiStringValue Error: AnsiString length -1 is negative"},
        {"ansistring of the lowest length",
         {16, 0, 0, 0, 0x80},
         ansiString,
         "IOStream ReadAnsiStringValue Error: AnsiString length -2147483648 is negative"},
        {"ansistring longer than the data",
         {16, 5, 0, 0, 0, 'a', 'b'},
         ansiString,
         "IOStream ReadAnsiStringValue Error: AnsiString length 5 runs past the end of the data"},
        {"ansistring of the highest length",
         {16, 0xFF, 0xFF, 0xFF, 0x7F},
         ansiString,
         "IOStream ReadAnsiStringValue Error: AnsiString length 2147483647 runs past the end of "
         "the data"},
        // Running out of data.
        {"token at the end", {}, token, "IOStream ReadToken" + end},
        {"boolean without op code", {}, boolean, "IOStream ReadBooleanValue" + end},
        {"byte without payload", {1}, byte, "IOStream ReadByteValue" + end},
        {"longint short by one", {3, 1, 2, 3}, longInt, "IOStream ReadLongIntValue" + end},
        {"date short by three", {4, 1}, date, "IOStream ReadDateValue" + end},
        {"money short by one", {5, 1, 2, 3, 4, 5, 6, 7}, money, "IOStream ReadMoneyValue" + end},
        {"shortstring without length", {7}, shortString, "IOStream ReadShortStringValue" + end},
        {"shortstring short text",
         {7, 3, 'a', 'b'},
         shortString,
         "IOStream ReadShortStringValue" + end},
        {"ansistring short length", {16, 1, 0}, ansiString, "IOStream ReadAnsiStringValue" + end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIOStream s;
        LoadBytes(s, c.Data);
        EXPECT_EQ(MessageOf([&] { c.Read(s); }), c.Message);
        // Even a failed read must leave the position within the data.
        EXPECT_LE(s.Position(), s.Size());
    }
}

TEST(IOStreamReaders, FailedAnsiStringReadLeavesTheStringEmpty) {
    // The three inputs fail on a zero length, a wrong op code (3) and a length of 9 with one byte
    // present; in each the string ends empty, not "previous".
    for (const Bytes& data : {Bytes{16, 0, 0, 0, 0}, Bytes{3}, Bytes{16, 9, 0, 0, 0, 'x'}}) {
        TIOStream s;
        LoadBytes(s, data);
        std::string value = "previous";
        EXPECT_THROW(s.ReadAnsiStringValue(value), Exception);
        EXPECT_EQ(value, "");
    }
}

TEST(IOStreamReaders, ReadingAfterASeekPastTheEndRaises) {
    TIOStream s;
    LoadBytes(s, {1, 2, 3});
    // Seeking beyond the data does not raise; the reads after it must report end of data.
    s.Seek(10, TSeekOrigin::soBeginning);
    EXPECT_EQ(MessageOf([&] { s.ReadToken(); }),
              "IOStream ReadToken Error: Unexpected end of data");
    EXPECT_EQ(MessageOf([&] { s.ReadLongIntValue(); }),
              "IOStream ReadLongIntValue Error: Unexpected end of data");
}

// --- Memory stream -------------------------------------------------------------------------

TEST(IOStreamMemory, ReadReturnsWhatThereIs) {
    TIOStream s;
    LoadBytes(s, {1, 2, 3, 4, 5});
    std::uint8_t buffer[8] = {};
    // Read copies what is there and returns its count without raising: 3 of 5, then the remaining
    // 2 of the 8 asked, then 0.
    EXPECT_EQ(s.Read(buffer, 3), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(s.Read(buffer, 8), 2);
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{4, 5}));
    EXPECT_EQ(s.Read(buffer, 8), 0);
    EXPECT_EQ(s.Position(), 5);
}

TEST(IOStreamMemory, SeekFromEachOrigin) {
    TIOStream s;
    LoadBytes(s, {10, 11, 12, 13, 14, 15});
    // From 4, reading one byte leaves the position at 5, so -3 from the current position lands on
    // 2, and -1 from the end of six bytes is 5.
    EXPECT_EQ(s.Seek(4, TSeekOrigin::soBeginning), 4);
    EXPECT_EQ(s.ReadToken(), 14);
    EXPECT_EQ(s.Seek(-3, TSeekOrigin::soCurrent), 2);
    EXPECT_EQ(s.ReadToken(), 12);
    EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 5);
    EXPECT_EQ(s.ReadToken(), 15);
    // -7 from the end would be -1: the seek raises and leaves the position at 6, where the last
    // read put it.
    EXPECT_THROW(s.Seek(-7, TSeekOrigin::soEnd), Exception);
    EXPECT_EQ(s.Position(), 6);
}

TEST(IOStreamMemory, WritingPastTheEndFillsTheGapWithZeros) {
    TIOStream s;
    LoadBytes(s, {1, 2, 3, 4, 5, 6, 7, 8});
    s.SetPosition(8);
    s.SetSize(2); // the bytes beyond stay in the buffer and must not reappear
    // Shrinking below the position pulls the position back to the new size.
    EXPECT_EQ(s.Position(), 2);
    s.Seek(5, TSeekOrigin::soBeginning);
    // Writing at 5 in a two-byte stream must zero positions 2 to 4 instead of showing the old 3, 4
    // and 5.
    s.WriteToken(9);
    EXPECT_EQ(BytesOf(s), (Bytes{1, 2, 0, 0, 0, 9}));

    // Growing through SetSize also fills with zeros, not the old 7 and 8.
    s.SetSize(8);
    EXPECT_EQ(BytesOf(s), (Bytes{1, 2, 0, 0, 0, 9, 0, 0}));
}

TEST(IOStreamMemory, OverwriteInTheMiddleKeepsTheSize) {
    TIOStream s;
    LoadBytes(s, {1, 2, 3, 4});
    s.SetPosition(1);
    s.WriteToken(7);
    EXPECT_EQ(BytesOf(s), (Bytes{1, 7, 3, 4}));
    EXPECT_EQ(s.Position(), 2);
}

TEST(IOStreamMemory, GrowsThroughManySmallWrites) {
    TIOStream s;
    Bytes expected;
    // 300000 items of six bytes, 1.8 MB in all, make the buffer grow many times.
    for (int i = 0; i < 300000; ++i) {
        s.WriteLongIntValue(std::uint8_t(i), i + 1);
        expected.push_back(std::uint8_t(i));
        expected.push_back(3);
        AppendLE<std::int32_t>(expected, i + 1);
    }
    EXPECT_EQ(BytesOf(s), expected);
    // Bytes() reports the used size only, not any spare capacity.
    EXPECT_EQ(s.Bytes().size(), expected.size());
}

TEST(IOStreamMemory, MoveLeavesTheSourceEmpty) {
    TIOStream a;
    LoadBytes(a, {1, 2, 3});
    a.SetPosition(2);
    TIOStream b(std::move(a));
    EXPECT_EQ(BytesOf(b), (Bytes{1, 2, 3}));
    EXPECT_EQ(b.Position(), 2);
    // The moved-from stream is left empty at position 0, and reading from it raises.
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Position(), 0);
    EXPECT_THROW(a.ReadToken(), Exception);
}

// --- Files ---------------------------------------------------------------------------------

class IOStreamFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern string itself becomes the path of
        // the new, uniquely named directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "iostreamXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    // Removes the directory together with every file the test wrote.
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }

    std::filesystem::path FDir;
};

TEST_F(IOStreamFile, SaveAndLoadRoundTrip) {
    Bytes data;
    // 100003 bytes, not a round size, with i / 256 shifting the pattern in each block of 256 so a
    // misplaced block would not match.
    for (int i = 0; i < 100003; ++i)
        data.push_back(std::uint8_t(i * 7 + i / 256));
    // The file is saved once without and once with the flush flag; the result must be the same.
    for (bool flush : {false, true}) {
        SCOPED_TRACE(flush);
        TIOStream out;
        LoadBytes(out, data);
        out.SaveToFile(PathOf("data.dat"), flush);

        TIOStream in;
        // The target already holds other bytes at a nonzero position; loading must replace both,
        // leaving the position at 0.
        LoadBytes(in, {9, 9});
        in.SetPosition(1);
        in.LoadFromFile(PathOf("data.dat"));
        EXPECT_EQ(BytesOf(in), data);
        EXPECT_EQ(in.Position(), 0);
    }
}

TEST_F(IOStreamFile, SaveTruncatesALongerFile) {
    {
        std::ofstream f(PathOf("x.dat"), std::ios::binary);
        f << std::string(1000, 'z');
    }
    TIOStream out;
    LoadBytes(out, {1, 2});
    // Saving over a 1000-byte file must cut it to the 2 bytes saved.
    out.SaveToFile(PathOf("x.dat"));
    EXPECT_EQ(std::filesystem::file_size(PathOf("x.dat")), 2u);
}

TEST_F(IOStreamFile, EmptyFileLoadsAsEmptyStream) {
    { std::ofstream f(PathOf("empty.dat"), std::ios::binary); }
    TIOStream in;
    LoadBytes(in, {5});
    // Loading an empty file drops the stream's earlier byte.
    in.LoadFromFile(PathOf("empty.dat"));
    EXPECT_EQ(in.Size(), 0);
    TIOStream saved;
    // An empty stream still creates its file, of size 0.
    saved.SaveToFile(PathOf("empty2.dat"));
    EXPECT_EQ(std::filesystem::file_size(PathOf("empty2.dat")), 0u);
}

TEST_F(IOStreamFile, FileOfUnknownSizeLoadsWhole) {
    // Files under /proc report size 0 and must still be read to their end.
    TIOStream in;
    in.LoadFromFile("/proc/self/status");
    EXPECT_GT(in.Size(), 0);
    // Bytes() is taken as a std::string; the status file starts with its Name: line.
    EXPECT_THAT(std::string(in.Bytes()), StartsWith("Name:"));
}

TEST_F(IOStreamFile, FailuresRaiseAndLeaveTheStreamAlone) {
    TIOStream s;
    LoadBytes(s, {1, 2, 3});
    s.SetPosition(1);
    const std::string missing = PathOf("missing.dat");
    // The message quotes the path and ends with ". " and a reason that the test leaves open.
    EXPECT_THAT(MessageOf([&] { s.LoadFromFile(missing); }),
                StartsWith("Cannot open file \"" + missing + "\". "));
    // A failed load leaves content and position as they were.
    EXPECT_EQ(BytesOf(s), (Bytes{1, 2, 3}));
    EXPECT_EQ(s.Position(), 1);

    // The parent folders do not exist, so the file cannot be created.
    const std::string noFolder = PathOf("no/such/folder.dat");
    EXPECT_THAT(MessageOf([&] { s.SaveToFile(noFolder); }),
                StartsWith("Cannot create file \"" + noFolder + "\". "));
}

// --- Progress ------------------------------------------------------------------------------

struct ProgressCase {
    const char* Name;
    std::int32_t EstimatedSize;
    std::int32_t IncrementAmount;
    int Tokens;
    // Percentages the handler must receive, in order.
    std::vector<int> Reports;
};

TEST(IOStreamProgress, ReportsRoundedPercentagesAtEachCheck) {
    const std::vector<ProgressCase> cases = {
        // The check position moves beyond the position, so with an increment of 1 the checks
        // fall at 1, 3, 5 ... Halves go to the even neighbour: 12.5 -> 12, 37.5 -> 38,
        // 62.5 -> 62, 87.5 -> 88; beyond the estimate it stays at 100, reported once.
        {"eighths", 8, 1, 12, {12, 38, 62, 88, 100}},
        // 0.5 % -> 0 is no change from the start; 1.5 % -> 2.
        {"halves of a percent", 200, 1, 5, {2}},
        // Checks only once the position passes 0, 10, 20 ...
        {"every ten bytes", 100, 10, 25, {1, 11, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIOStream s;
        s.SetEstimatedSize(c.EstimatedSize);
        s.SetIncrementAmount(c.IncrementAmount);
        std::vector<int> reports;
        s.SetOnProgress([&](TIOStream& sender, int percent) {
            EXPECT_EQ(&sender, &s);
            reports.push_back(percent);
        });
        for (int i = 0; i < c.Tokens; ++i)
            s.WriteToken(1);
        EXPECT_EQ(reports, c.Reports);
    }
}

TEST(IOStreamProgress, LargeJumpsAndReadingBothStep) {
    TIOStream s;
    s.SetEstimatedSize(1000);
    s.SetIncrementAmount(100);
    std::vector<std::pair<int, std::int64_t>> reports;
    // Each report pairs the percentage with the position the handler saw, which is where the token
    // was about to go: 356 follows the 1-byte token and the 355-byte ansistring item (token, op
    // code, four length bytes, 349 characters).
    s.SetOnProgress(
        [&](TIOStream& sender, int percent) { reports.emplace_back(percent, sender.Position()); });
    s.WriteToken(1);                                  // at 0: no check
    s.WriteAnsiStringValue(2, std::string(349, 'a')); // field writers do not step
    s.WriteToken(3);                                  // at 356: 35.6 % -> 36, next check 400
    s.WriteToken(4);                                  // at 357: not beyond 400
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::int64_t>>{{36, 356}}));

    s.SetPosition(555);
    // Places a boolean op code at 555 to read back; this raw Write raises no report either, as the
    // count of 1 below shows.
    s.Write("\x02\x02", 2);
    s.SetPosition(555);
    s.ReadToken(); // ReadToken never steps
    EXPECT_EQ(reports.size(), 1u);
    s.SetPosition(555);
    s.ReadBooleanValue(); // at 555: 55.5 % -> 56 (the op-code check steps), next check 600
    EXPECT_EQ(reports.back(), (std::pair<int, std::int64_t>{56, 555}));

    s.SetPosition(590);
    s.WriteToken(5); // not beyond 600
    // 601 is beyond 600, giving 60.1 % -> 60.
    s.SetPosition(601);
    s.WriteToken(6);
    EXPECT_EQ(reports,
              (std::vector<std::pair<int, std::int64_t>>{{36, 356}, {56, 555}, {60, 601}}));
}

TEST(IOStreamProgress, UnsetSizesAreAssertions) {
    // With a handler set, the first check beyond position 0 raises EIOStreamAssertion if the
    // estimated size is 0, and then if the increment is 0, in that order.
    TIOStream s;
    s.SetOnProgress([](TIOStream&, int) {});
    s.WriteToken(1); // at position 0 nothing is checked yet
    try {
        s.WriteToken(1);
        FAIL() << "no assertion";
    } catch (const EIOStreamAssertion& e) {
        EXPECT_STREQ(e.what(), "IOStream.EstimatedSize = 0!");
    }
    s.SetEstimatedSize(100);
    try {
        s.WriteToken(1);
        FAIL() << "no assertion";
    } catch (const EIOStreamAssertion& e) {
        EXPECT_STREQ(e.what(), "IOStream.FIncrementAmount = 0!");
    }
}

TEST(IOStreamProgress, WithoutAHandlerNothingIsChecked) {
    TIOStream s; // sizes are zero, which would fail the assertions if checked
    for (int i = 0; i < 10; ++i)
        s.WriteToken(1);
    s.SetPosition(0);
    s.Write("\x02", 1);
    s.SetPosition(0);
    EXPECT_TRUE(s.ReadBooleanValue());
    // The sizes stay 0, so the writes and the read above ran with no check at all.
    EXPECT_EQ(s.EstimatedSize(), 0);
    EXPECT_EQ(s.IncrementAmount(), 0);
}

} // namespace
