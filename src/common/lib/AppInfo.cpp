/*
 * Builds the program's self-description from a TApplicationInfoSource.
 * CurrentApplicationInfoSource gathers the live values, and the constructor derives the OS kind,
 * the OS description line, the executable name and folder, and the version strings from them.
 * Because the source is a parameter, the same derivation can run on given values. Fields are set
 * once in the constructor and afterwards are only read through const getters.
 */
#include "common/lib/AppInfo.h"

#include "common/lib/DirMgr.h"
#include "common/lib/SysUtils.h"
#include "common/lib/Version.h"
#include "platform/Environment.h"

namespace {

} // namespace

const char* OSKindName(int kind) {
    static const char* const names[] = {"Unknown",      "Windows 95", "Windows 98",    "Windows NT",
                                        "Windows 2000", "Windows XP", "Windows Vista", "Windows 7"};
    // Kinds outside 0-7 fall back to "Unknown" instead of indexing past the table.
    return (kind >= 0 && kind <= 7) ? names[kind] : names[0];
}

int OSKindFor(bool queryOk, int platformId, std::uint32_t major, std::uint32_t minor) {
    if (!queryOk) return 0;
    // Example: platformId 1 with version 4.10 gives kind 2 ("Windows 98"); any other version with
    // that id gives 1.
    if (platformId == 1) return (major == 4 && minor == 10) ? 2 : 1;
    if (platformId != 2) return 0;
    // With platformId 2, version 5.1 gives 5 ("Windows XP"); an unlisted major falls to 3.
    if (major == 5) return minor == 0 ? 4 : minor == 1 ? 5 : 3;
    if (major == 6) return minor == 0 ? 6 : minor == 1 ? 7 : 3;
    return 3;
}

std::string FormatOSDescription(const std::string& name, std::uint32_t major, std::uint32_t minor,
                                int platformId, std::uint32_t build) {
    // Each of major and minor prints as two 16-bit halves, so a major of 0x00050001 prints as 5.1.
    return name + Format(" (%u.%u.%u.%u Platform %d Build %u)", major >> 16, major & 0xFFFF,
                         minor >> 16, minor & 0xFFFF, platformId, build);
}

TApplicationInfoSource CurrentApplicationInfoSource() {
    TApplicationInfoSource s;
    s.HasVersion = true;
    s.Major = RAVELIN_VERSION_MAJOR;
    s.Minor = RAVELIN_VERSION_MINOR;
    s.Release = RAVELIN_VERSION_PATCH;
    s.Build = RAVELIN_BUILD_NUMBER;
    TPlatformVersion os = GetPlatformVersion();
    // Not Windows: the version query has no Windows answer, so the kind is 0.
    s.OSQueryOk = false;
    // OSQueryOk is false, so the constructor takes kind 0 and uses this name as the description's
    // prefix whenever it is non-empty.
    s.OSName = os.Valid ? os.SystemName : std::string();
    s.OSMajor = os.Major;
    s.OSMinor = os.Minor;
    s.OSBuild = os.Build;
    s.ExeFullPath = GetExecutablePath();
    s.UserName = GetWindowsUserName();
    s.ComputerName = GetWindowsComputerName();
    return s;
}

TApplicationInfo::TApplicationInfo() : TApplicationInfo(CurrentApplicationInfoSource()) {}

TApplicationInfo::TApplicationInfo(const TApplicationInfoSource& source) {
    FOSKind = OSKindFor(source.OSQueryOk, source.PlatformId, source.OSMajor, source.OSMinor);
    // Kind 0 would only say "Unknown"; the system's own name says more.
    std::string osName =
        (FOSKind == 0 && !source.OSName.empty()) ? source.OSName : OSKindName(FOSKind);
    FOSDescription = FormatOSDescription(osName, source.OSMajor, source.OSMinor, source.PlatformId,
                                         source.OSBuild);
    FExeFullPath = source.ExeFullPath;
    FExeName = ExtractFileName(FExeFullPath);
    FExeDir = ExtractFilePath(FExeFullPath);
    if (source.HasVersion) {
        FFileVersion.MS = (source.Major & 0xFFFF) << 16 | (source.Minor & 0xFFFF);
        FFileVersion.LS = (source.Release & 0xFFFF) << 16 | (source.Build & 0xFFFF);
    }
    std::uint32_t ms = FFileVersion.MS, ls = FFileVersion.LS;
    FVersionText = Format("%u.%u.%u (Build %u)", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    FVersionNumber = Format("%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    FUserName = source.UserName;
    FComputerName = source.ComputerName;
    FTempDir = GetWindowsTempDir();
}

