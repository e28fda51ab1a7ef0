#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 text (the model's text) to and from UTF-8 (the edges: widgets, CLI, exports).
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters U+0081 etc., so every byte round-trips.

// The Unicode code point of one Windows-1252 byte.
char32_t Win1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point; false when Windows-1252 cannot store it.
bool CodePointToWin1252(char32_t codePoint, unsigned char& byte);

// Every byte converted; never fails.
std::string Win1252ToUtf8(std::string_view text);

// Result of a strict conversion from UTF-8.
struct TUtf8ConvertResult {
    bool Ok = true;
    // When !Ok: byte offset in the UTF-8 input of the first character that failed.
    std::size_t Offset = 0;
    // When !Ok: the code point that Windows-1252 cannot store, or 0xFFFFFFFF for invalid UTF-8.
    char32_t CodePoint = 0;
};
constexpr char32_t InvalidUtf8CodePoint = 0xFFFFFFFF;

// Strict: converts the whole text or reports the first character that cannot be stored (or
// the first invalid UTF-8 sequence); output is then left empty. Nothing is changed silently.
TUtf8ConvertResult Utf8ToWin1252(std::string_view utf8, std::string& output);
// Lenient, for display only: every character that cannot be stored becomes `replacement`.
std::string Utf8ToWin1252Lenient(std::string_view utf8, char replacement = '?');
// True when every character of the UTF-8 text can be stored (and the UTF-8 is valid).
bool IsStorableInWin1252(std::string_view utf8);

// Windows ANSI upper case of one Windows-1252 byte: a-z, 0xE0-0xFE except 0xF7, and
// 0x9A, 0x9C, 0x9E, 0xFF; 0xDF and 0xB5 have no single-byte upper case and stay.
unsigned char AnsiUpperChar(unsigned char byte);
std::string AnsiUpperCase(std::string_view text);
