#pragma once

#include <string>

// Small text, path and number helpers shared by the environment modules.

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ASCII upper case (Windows-1252 letters above 127 are left alone).
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);
bool SameText(const std::string& a, const std::string& b);
std::string TrimText(const std::string& text);

// Paths use "/"; a folder path ends with "/".
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// The folder part, with its trailing "/" ("" for a bare name).
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// The extension with its dot, "" when the name has none.
std::string ExtractFileExt(const std::string& fileName);
// Replaces the extension of the name part, or appends one when it has none.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& path);
// The system's text for an error code.
std::string SysErrorMessage(int errorCode);

// Locale formats used for numbers and dates stored as text (the front ends may set them).
struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy"; // d, dd, m, mm, yy, yyyy
    std::string LongTimeFormat = "hh:nn:ss";    // h, hh, n, nn, s, ss
};
TFormatSettings& FormatSettings();

// Floating point text with up to 15 significant digits and the locale's decimal separator.
std::string FloatToStr(double value);
// False for text that is no number.
bool TryStrToFloat(const std::string& text, double& value);

// Date-time values count days since 30 December 1899, the fraction being the time of day.
std::string DateToStr(double value);
std::string TimeToStr(double value);
// The date alone when there is no time part.
std::string DateTimeToStr(double value);
bool TryStrToDate(const std::string& text, double& value);
bool TryStrToTime(const std::string& text, double& value);
bool TryStrToDateTime(const std::string& text, double& value);
