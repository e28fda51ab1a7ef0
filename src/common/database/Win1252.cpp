/*
 * Converts between Windows-1252 bytes and UTF-8 using a 32-entry table for bytes 0x80-0x9F, with
 * every other byte equal to its own code point. Converting to UTF-8 goes byte by byte through
 * Win1252ToCodePoint and AppendUtf8 and cannot fail. Converting from UTF-8 walks the input with
 * DecodeUtf8 and looks up each code point with CodePointToWin1252. The strict and lenient
 * converters share that walk and differ only in whether the first failure stops the conversion or
 * becomes a replacement byte. Upper-casing maps single bytes, so text keeps its length.
 */
#include "common/database/Win1252.h"

namespace {

// Code points of 0x80-0x9F; the undefined bytes map to the C1 control of the same value.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The output length follows the code point's range; for example U+00E9 gives 0xC0|3 = 0xC3 and
// then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at pos; false for an invalid, overlong or truncated sequence,
// a surrogate or a value above U+10FFFF. length is the bytes consumed (at least 1).
bool DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp, std::size_t& length) {
    // Callers only pass pos < s.size().
    unsigned char b0 = static_cast<unsigned char>(s[pos]);
    // Set before any check so a bad lead byte still consumes one byte.
    length = 1;
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    std::size_t need;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        // A sequence cut off by the end of the text fails here; length then counts only the bytes
        // already accepted.
        if (pos + i >= s.size()) return false;
        unsigned char b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
        // On a bad continuation byte, length covers the lead and the good continuations only, so
        // E2 82 41 fails with length 2 and the 0x41 is decoded next.
        length = i + 1;
    }
    // Rejects overlong forms such as C0 80 (cp 0 is below 0x80) and surrogates such as ED A0 80
    // (0xD800).
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    return true;
}

} // namespace

char32_t Win1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return HighTable[byte - 0x80];
    return byte;
}

bool CodePointToWin1252(char32_t codePoint, unsigned char& byte) {
    // Code points 0x80-0x9F are absent from this fast path, so they map only where the table holds
    // them: U+0081 gives 0x81, while U+0080 is not in the table and fails.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (HighTable[i] == codePoint) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Win1252ToUtf8(std::string_view text) {
    std::string out;
    // Room for one extra quarter of multi-byte output; the string still grows if more is needed.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        AppendUtf8(out, Win1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

TUtf8ConvertResult Utf8ToWin1252(std::string_view utf8, std::string& output) {
    TUtf8ConvertResult result;
    // Built in a local string so a failure never leaves part of the text in output.
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        std::size_t length;
        unsigned char byte;
        if (!DecodeUtf8(utf8, pos, cp, length)) {
            result.Ok = false;
            result.Offset = pos;
            result.CodePoint = InvalidUtf8CodePoint;
            // Clears the caller's string, so old contents do not survive a failure.
            output.clear();
            return result;
        }
        if (!CodePointToWin1252(cp, byte)) {
            result.Ok = false;
            result.Offset = pos;
            result.CodePoint = cp;
            output.clear();
            return result;
        }
        out.push_back(static_cast<char>(byte));
        pos += length;
    }
    output = std::move(out);
    return result;
}

std::string Utf8ToWin1252Lenient(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        std::size_t length;
        unsigned char byte;
        if (DecodeUtf8(utf8, pos, cp, length) && CodePointToWin1252(cp, byte))
            out.push_back(static_cast<char>(byte));
        else
            out.push_back(replacement);
        // length is at least 1, so the loop always advances, even past a bad byte.
        pos += length;
    }
    return out;
}

bool IsStorableInWin1252(std::string_view utf8) {
    // Runs the full strict conversion and throws the result text away.
    std::string ignored;
    return Utf8ToWin1252(utf8, ignored).Ok;
}

unsigned char AnsiUpperChar(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 0x20);
    // Example: 0xE9 becomes 0xC9.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<unsigned char>(byte - 0x20);
    // Pairs outside the 0xE0-0xFE block are listed one by one; each of the first three lowers the
    // byte by 0x10.
    switch (byte) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return byte;
    }
}

std::string AnsiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    return out;
}
