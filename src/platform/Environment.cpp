/*
 * Supplies environment facts on Linux: the executable path through /proc, the user from the
 * password database with getlogin as fallback, the host name, the temp folder, steady-clock
 * counters, random GUID text and the kernel release parsed from uname. Each function reads the
 * system afresh, except NewGUIDText, whose generator is seeded once and kept in statics.
 */
#include "platform/Environment.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <random>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

std::string GetExecutablePath() {
    std::vector<char> buf(PATH_MAX + 1);
    // readlink adds no terminator, so one byte is kept spare and the returned length builds the
    // string; a failure or an empty result gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::optional<std::string> GetEnvironmentValue(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string GetPlatformUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it sets no limit; 16384 bytes is used then.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_name)
        return result->pw_name;
    if (const char* login = getlogin()) return login;
    return {};
}

std::string GetPlatformComputerName() {
    char buf[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zero-filled buffer leaves a terminator even when the name is
    // cut short.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string GetPlatformTempPath() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    return "/tmp";
}

std::uint64_t GetTickCountMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t QueryPerformanceCounterValue() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t QueryPerformanceFrequencyValue() {
    // The counter counts nanoseconds, so its frequency is 10^9 counts per second.
    return 1000000000;
}

std::string NewGUIDText() {
    static std::random_device device;
    // Seeded once, on the first call, from two random_device draws mixed with the counter; later
    // calls only draw from the engine.
    static std::mt19937_64 engine{(static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                                  static_cast<std::uint64_t>(QueryPerformanceCounterValue())};
    std::uint8_t b[16];
    for (int i = 0; i < 16; i += 8) {
        std::uint64_t r = engine();
        for (int j = 0; j < 8; ++j)
            b[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 38 characters plus the terminator: two braces, 32 hex digits and four hyphens.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

void ParseReleaseNumbers(const std::string& release, std::uint32_t& major, std::uint32_t& minor,
                         std::uint32_t& build) {
    std::uint32_t parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        // Parsing stops at the first part that does not begin with a digit, and parts not reached
        // stay 0: "6.1.0-18-amd64" gives 6, 1 and 0, and "5.15" gives 5, 15 and 0.
        if (i >= release.size() || release[i] < '0' || release[i] > '9') break;
        std::uint64_t v = 0;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(release[i] - '0');
            // Clamping at 0xFFFFFFFF after each digit keeps an overlong number from overflowing
            // the 64-bit accumulator.
            if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
            ++i;
        }
        parts[p] = static_cast<std::uint32_t>(v);
        if (i >= release.size() || release[i] != '.') break;
        ++i;
    }
    major = parts[0];
    minor = parts[1];
    build = parts[2];
}

TPlatformVersion GetPlatformVersion() {
    TPlatformVersion v;
    utsname u{};
    // When uname fails, the result stays invalid, with empty texts and zero numbers.
    if (uname(&u) != 0) return v;
    v.Valid = true;
    v.SystemName = u.sysname;
    v.Release = u.release;
    ParseReleaseNumbers(v.Release, v.Major, v.Minor, v.Build);
    return v;
}
