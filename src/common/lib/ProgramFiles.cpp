#include "common/lib/ProgramFiles.h"

#include "common/lib/DirMgr.h"
#include "common/lib/InstallDirs.h"
#include "common/lib/SysUtils.h"

#include <filesystem>
#include <system_error>

std::string ProgramDataDirFor(const std::string& programDir) {
    if (programDir.empty()) return programDir;
    // Relative to the program, so that an installed tree still works when it is moved (a
    // package unpacked into another root, say).
    const std::filesystem::path installed =
        (std::filesystem::path(programDir) / RAVELIN_DATA_DIR_FROM_BIN).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_directory(installed, ec)) return programDir;
    return IncludeTrailingPathDelimiter(installed.string());
}

std::string ProgramDataDir(const TDirManager& dirs) {
    return ProgramDataDirFor(dirs.ProgramDir());
}

bool RunsInstalled(const TDirManager& dirs) {
    return ProgramDataDir(dirs) != dirs.ProgramDir();
}
