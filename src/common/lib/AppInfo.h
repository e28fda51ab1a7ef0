#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the program knows about itself and the machine: version and build, operating
// system, user, computer, program file and temp folder.

struct TFileVersion {
    std::uint32_t MS = 0; // major << 16 | minor
    std::uint32_t LS = 0; // release << 16 | build
};

// The names of the OS kinds 0 to 7 ("Unknown" ... "Windows 7").
const char* OSKindName(int kind);
// The OS kind by the Windows version rules; any system that is not Windows gives 0.
int OSKindFor(bool queryOk, int platformId, std::uint32_t major, std::uint32_t minor);
// name + " (%d.%d.%d.%d Platform %d Build %d)" with the 16-bit halves of major and minor.
std::string FormatOSDescription(const std::string& name, std::uint32_t major, std::uint32_t minor,
                                int platformId, std::uint32_t build);

// What the constructor reads; CurrentApplicationInfoSource() gives this process's.
struct TApplicationInfoSource {
    bool HasVersion = false;
    std::uint32_t Major = 0, Minor = 0, Release = 0, Build = 0;
    bool OSQueryOk = false;
    std::string OSName; // the system's own name when it is not Windows
    int PlatformId = 0;
    std::uint32_t OSMajor = 0, OSMinor = 0, OSBuild = 0;
    std::string ExeFullPath;
    std::string UserName;
    std::string ComputerName;
};
TApplicationInfoSource CurrentApplicationInfoSource();

class TApplicationInfo {
public:
    TApplicationInfo();
    // Raises "The Windows TEMP directory %s does not exist" like the default constructor.
    explicit TApplicationInfo(const TApplicationInfoSource& source);

    const TFileVersion& FileVersion() const { return FFileVersion; }
    const std::string& VersionText() const { return FVersionText; }
    const std::string& VersionNumber() const { return FVersionNumber; }
    int OSKind() const { return FOSKind; }
    const std::string& OSDescription() const { return FOSDescription; }
    const std::string& UserName() const { return FUserName; }
    const std::string& ComputerName() const { return FComputerName; }
    const std::string& ExeFullPath() const { return FExeFullPath; }
    const std::string& ExeName() const { return FExeName; }
    const std::string& ExeDir() const { return FExeDir; }
    const std::string& TempDir() const { return FTempDir; }

private:
    TFileVersion FFileVersion;
    std::string FVersionText;
    std::string FVersionNumber;
    int FOSKind = 0;
    std::string FOSDescription;
    std::string FUserName;
    std::string FComputerName;
    std::string FExeFullPath;
    std::string FExeName;
    std::string FExeDir;
    std::string FTempDir;
};

// The process-wide instance, created on first use.

