/*
 * Implements the text, path, number and date helpers. Case changes and trimming work byte by byte
 * on ASCII only, and paths split at the last "/". Number and date conversions read the shared
 * FormatSettings() on every call, so a change there takes effect at once. SplitDateTime breaks a
 * day-count value into a calendar day and whole seconds, and ApplyPattern renders the pieces
 * through a pattern. SplitNumbers parses typed text back into numbers before they are checked
 * against the calendar.
 */
#include "common/lib/SysUtils.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // With a null buffer vsnprintf only measures the length. It gets a copy because a va_list may
    // be used up once, and args is needed again below.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    // A zero length or a negative encoding error leaves the result empty.
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        result.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return result;
}

std::string UpperCase(const std::string& text) {
    std::string r = text;
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& text) {
    std::string r = text;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

bool SameText(const std::string& a, const std::string& b) {
    return UpperCase(a) == UpperCase(b);
}

std::string TrimText(const std::string& text) {
    size_t b = 0, e = text.size();
    // Every byte at or below the space is trimmed, including tab, CR and LF; the unsigned cast
    // keeps bytes above 127 from counting as blanks.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    // The size check keeps a lone root "/" intact.
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

std::string ExtractFilePath(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension; "name." gives
    // ".".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    std::string ext = ExtractFileExt(fileName);
    // "a/b.txt" with ".csv" gives "a/b.csv", and "a/b" gives "a/b.csv".
    return fileName.substr(0, fileName.size() - ext.size()) + extension;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    // False for directories and for any path that stat cannot reach.
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SysErrorMessage(int errorCode) {
    return std::strerror(errorCode);
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

std::string FloatToStr(double value) {
    char buf[64];
    // %.15G drops trailing zeros and writes exponents in upper case: 0.1 gives "0.1" and 1e20
    // gives "1E+20".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string r = buf;
    for (auto& c : r)
        if (c == '.') c = FormatSettings().DecimalSeparator;
    return r;
}

bool TryStrToFloat(const std::string& text, double& value) {
    std::string t = TrimText(text);
    if (t.empty()) return false;
    char sep = FormatSettings().DecimalSeparator;
    for (auto& c : t) {
        // The locale separator becomes '.' for strtod. A '.' when the separator differs is
        // refused: with ',' the text "1,5" gives 1.5 but "1.5" gives false.
        if (c == sep)
            c = '.';
        else if (c == '.' && sep != '.')
            return false;
        else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The end pointer must reach the terminator, so "1-2" fails; overflow such as "1e999" yields
    // infinity and is refused.
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

using namespace std::chrono;

constexpr sys_days DateTimeEpoch = sys_days{year{1899} / December / 30};

// Delphi's convention: the integral part counts days, the fraction's magnitude is the time.
void SplitDateTime(double value, year_month_day& ymd, int& seconds) {
    // trunc rounds toward zero and the fraction's magnitude is the time: -1.25 gives 29 December
    // 1899 at 06:00.
    double days = std::trunc(value);
    seconds = static_cast<int>(std::lround(std::fabs(value - days) * 86400.0));
    // Rounding a fraction near 1 can give 86400, which would spill into the next day, so it is
    // clamped to 23:59:59.
    if (seconds >= 86400) seconds = 86399;
    ymd = year_month_day{DateTimeEpoch + std::chrono::days{static_cast<long>(days)}};
}

std::string TwoDigits(unsigned v) {
    return Format("%02u", v);
}

std::string ApplyPattern(const std::string& pattern, char separatorInPattern, char separator,
                         const char* letters, const int values[3], bool yearPattern) {
    std::string out;
    // The pattern is walked in runs of one letter, case-insensitively: "dd/mm/yyyy" gives runs dd,
    // /, mm, /, yyyy.
    for (size_t i = 0; i < pattern.size();) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        const char* at = std::strchr(letters, c);
        // The '\0' check is needed because strchr also matches the terminator of letters.
        if (c != '\0' && at) {
            int v = values[at - letters];
            // A year run of three or more letters prints four digits, a shorter one the last two
            // (2024 with "yy" gives "24"). Other values are padded to two digits for runs of two
            // or more, so day 5 is "5" under "d" and "05" under "dd".
            if (yearPattern && c == 'y')
                out += run >= 3 ? Format("%04d", v) : TwoDigits(static_cast<unsigned>(v % 100));
            else
                out += run >= 2 ? TwoDigits(static_cast<unsigned>(v)) : std::to_string(v);
        } else if (pattern[i] == separatorInPattern) {
            // Each separator in the pattern is replaced by the locale's separator, so patterns are
            // always written with '/' or ':'.
            out.append(run, separator);
        } else {
            out.append(pattern, i, run);
        }
        i += run;
    }
    return out;
}

// Splits text into unsigned numbers at the separator; false for anything else.
bool SplitNumbers(const std::string& text, char separator, std::vector<int>& numbers) {
    numbers.clear();
    std::string t = TrimText(text);
    if (t.empty()) return false;
    size_t i = 0;
    while (true) {
        size_t start = i;
        long v = 0;
        // At most 9 digits are read per number so the value fits an int. A tenth digit is then
        // neither a separator nor the end, and parsing fails.
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 9)
            v = v * 10 + (t[i++] - '0');
        // An empty field, as in "1//2", or a leading sign fails here.
        if (i == start) return false;
        numbers.push_back(static_cast<int>(v));
        if (i == t.size()) return true;
        if (t[i] != separator) return false;
        ++i;
    }
}

} // namespace

std::string DateToStr(double value) {
    year_month_day ymd;
    int seconds;
    SplitDateTime(value, ymd, seconds);
    int v[3] = {static_cast<int>(static_cast<unsigned>(ymd.day())),
                static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(ymd.year())};
    const auto& fs = FormatSettings();
    return ApplyPattern(fs.ShortDateFormat, '/', fs.DateSeparator, "dmy", v, true);
}

std::string TimeToStr(double value) {
    year_month_day ymd;
    int seconds;
    SplitDateTime(value, ymd, seconds);
    int v[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    const auto& fs = FormatSettings();
    return ApplyPattern(fs.LongTimeFormat, ':', fs.TimeSeparator, "hns", v, false);
}

std::string DateTimeToStr(double value) {
    year_month_day ymd;
    int seconds;
    SplitDateTime(value, ymd, seconds);
    // A whole-day value prints as the date alone.
    if (seconds == 0) return DateToStr(value);
    return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDate(const std::string& text, double& value) {
    const auto& fs = FormatSettings();
    std::vector<int> n;
    if (!SplitNumbers(text, fs.DateSeparator, n) || n.size() != 3) return false;
    // The order of day, month and year follows the short date format.
    std::string order;
    for (char c : fs.ShortDateFormat) {
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    // The order falls back to day, month, year when the format lacks any of the three letters.
    if (order.size() != 3) order = "dmy";
    int d = n[order.find('d')], m = n[order.find('m')], y = n[order.find('y')];
    // Any year below 100, even one typed as "0024", is moved into the current century: 24 becomes
    // 2024 during the 2000s.
    if (y < 100) {
        int century =
            static_cast<int>(year_month_day{floor<std::chrono::days>(system_clock::now())}.year()) /
            100 * 100;
        y += century;
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // ok() refuses impossible dates such as 31/02 or month 0.
    if (!ymd.ok()) return false;
    value = static_cast<double>((sys_days{ymd} - DateTimeEpoch).count());
    return true;
}

bool TryStrToTime(const std::string& text, double& value) {
    std::vector<int> n;
    if (!SplitNumbers(text, FormatSettings().TimeSeparator, n) || n.size() < 2 || n.size() > 3)
        return false;
    int h = n[0], m = n[1], s = n.size() > 2 ? n[2] : 0;
    // Nothing carries over, so 24:00 and 12:60 are refused.
    if (h > 23 || m > 59 || s > 59) return false;
    value = (h * 3600 + m * 60 + s) / 86400.0;
    return true;
}

bool TryStrToDateTime(const std::string& text, double& value) {
    std::string t = TrimText(text);
    size_t space = t.find(' ');
    if (space == std::string::npos) return TryStrToDate(t, value);
    double date, time;
    if (!TryStrToDate(t.substr(0, space), date) || !TryStrToTime(t.substr(space + 1), time))
        return false;
    // Before the epoch the time is subtracted, matching SplitDateTime's reading of the fraction's
    // magnitude: -1 with 0.25 gives -1.25.
    value = date < 0 ? date - time : date + time;
    return true;
}
