#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stand-ins for the Windows environment services the program asks for: program file,
// user and computer names, temp folder, tick counts, GUIDs and the OS version.

// Full path of the running executable (from /proc/self/exe); empty if it cannot be read.
std::string GetExecutablePath();

// The environment variable's value, or nothing when it is not set (set but empty is "").
std::optional<std::string> GetEnvironmentValue(const char* name);

// The login name of the effective user; empty when it cannot be found.
std::string GetPlatformUserName();
// The host name; empty when it cannot be read.
std::string GetPlatformComputerName();
// $TMPDIR, or /tmp when it is unset or empty; no trailing slash is added here.
std::string GetPlatformTempPath();

// Milliseconds of a steady clock (the Windows tick count, without its 49-day wrap).
std::uint64_t GetTickCountMs();
// High-resolution counter and its frequency in counts per second.
std::int64_t QueryPerformanceCounterValue();
std::int64_t QueryPerformanceFrequencyValue();

// A new random (version 4) GUID as 38 upper-case characters with braces.
std::string NewGUIDText();

// The running kernel, as uname describes it.
struct TPlatformVersion {
    bool Valid = false;
    std::string SystemName; // "Linux"
    std::string Release;    // "6.1.0-18-amd64"
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Build = 0;
};
TPlatformVersion GetPlatformVersion();
// Parses the leading "major.minor.build" numbers of a kernel release text.
void ParseReleaseNumbers(const std::string& release, std::uint32_t& major, std::uint32_t& minor,
                         std::uint32_t& build);
