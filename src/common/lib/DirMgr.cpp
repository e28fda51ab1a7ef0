/*
 * Works out where the program's files live and wraps a few file-system calls that raise Exception.
 * CurrentDirManagerEnvironment collects the program path, the Datapath value and the user and
 * computer names. The TDirManager constructor derives from these the program folder and file name,
 * the product kind and the data folder. The getters then build every path under the data folder,
 * and some of them create the folder on each call through EnsureDirectory.
 */
#include "common/lib/DirMgr.h"

#include "common/lib/SysUtils.h"
#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row per product kind, indexed by the kind value; row 0 holds empty strings for an unknown
// kind.
struct TProductRow {
    const char* FullName;
    const char* ProductName;
    const char* FileStem;
};

const TProductRow ProductTable[] = {
    {"", "", ""},
    {"Velmora Corvane", "Corvane", "CORVANE"},
    {"Velmora Ravelin", "Ravelin", "RAVELIN"},
};

// Any kind outside 1 to 2 falls back to row 0, so its names and its data file name are empty.
const TProductRow& ProductRow(int kind) {
    return (kind >= 1 && kind <= 2) ? ProductTable[kind] : ProductTable[0];
}

} // namespace

TDirManagerEnvironment CurrentDirManagerEnvironment() {
    TDirManagerEnvironment env;
    std::string exe = GetExecutablePath();
    std::string dir = ExtractFilePath(exe);
    std::string name = ExtractFileName(exe);
    std::string stem = UpperCase(ChangeFileExt(name, ""));
    // The stem is upper-cased before the comparison, so the case of the executable's name does not
    // matter.
    if (stem != "RAVELIN" && stem != "CORVANE") name = "ravelin";
    env.ProgramPath = dir + name;
    env.DatapathValue = ReadDatapathValue();
    env.UserName = GetWindowsUserName();
    env.ComputerName = GetWindowsComputerName();
    return env;
}

TDirManager::TDirManager() : TDirManager(CurrentDirManagerEnvironment()) {}

TDirManager::TDirManager(const TDirManagerEnvironment& environment) {
    FCompanyFolder.clear();
    FProgramDir = ExtractFilePath(environment.ProgramPath);
    FProgramFileName = ExtractFileName(environment.ProgramPath);
    FUserName = environment.UserName;
    FComputerName = environment.ComputerName;

    // Only the two exact stems set a kind. Any other name leaves FProductKind at pkNone.
    std::string upper = UpperCase(ChangeFileExt(FProgramFileName, ""));
    if (upper == "CORVANE")
        FProductKind = pkCorvane;
    else if (upper == "RAVELIN")
        FProductKind = pkRavelin;

    // A Datapath value replaces the default completely and gets a trailing "/"; without one, the
    // data folder is "Data/" inside the program folder.
    if (!environment.DatapathValue.empty())
        FDataDir = IncludeTrailingPathDelimiter(environment.DatapathValue);
    else
        FDataDir = FProgramDir + "Data/";

    // Not tested here: the first ensured sub-folder reports a failure.
    std::error_code ec;
    std::filesystem::create_directories(FDataDir, ec);
}

std::string TDirManager::GetBackupDir() const {
    std::string dir = FDataDir + "Backups/";
    EnsureDirectory(dir);
    return dir;
}

// An empty name returns "" and creates nothing.
std::string TDirManager::GetCompanyDir(const std::string& name) const {
    if (name.empty()) return {};
    std::string dir = FDataDir + name + "/";
    EnsureDirectory(dir);
    return dir;
}

std::string TDirManager::GetLockFileName() const {
    return FDataDir + "ravelin.lck";
}

std::string TDirManager::GetProductFullName() const {
    return ProductRow(FProductKind).FullName;
}

std::string TDirManager::GetAppIniFileName() const {
    return FDataDir + ChangeFileExt(FProgramFileName, ".INI");
}

// The platform temp folder wins. Only an empty platform answer falls back to "Temp/" under the
// company folder, and a named but missing folder throws in GetWindowsTempDir.
std::string TDirManager::GetTempDir() const {
    std::string dir = GetWindowsTempDir();
    if (dir.empty()) dir = GetCompanyDir(FCompanyFolder) + "Temp/";
    EnsureDirectory(dir);
    return dir;
}

std::string TDirManager::GetReportDir() const {
    std::string dir = FDataDir + "Reports/";
    EnsureDirectory(dir);
    return dir;
}

std::string TDirManager::GetCompanyIniFileName() const {
    return GetCompanyDir(FCompanyFolder) + ChangeFileExt(FProgramFileName, ".INI");
}

std::string TDirManager::GetProductName() const {
    return ProductRow(FProductKind).ProductName;
}

// pkNone has an empty stem, so it gets "" rather than a bare ".DB".
std::string TDirManager::GetDataFileName() const {
    const char* stem = ProductRow(FProductKind).FileStem;
    if (!*stem) return {};
    return Format("%s.DB", stem);
}

// The folder is created at once by GetCompanyDir; an empty name clears the field without creating
// anything.
void TDirManager::SetCompanyFolder(const std::string& name) {
    FCompanyFolder = name;
    GetCompanyDir(name);
}

// Example "/a/b/": the empty piece before the first "/" is skipped, then "/a" and "/a/b" are
// created if missing, and the pieces for the trailing "/" find them present.
void EnsureDirectory(const std::string& path) {
    if (path.empty() || DirectoryExists(path)) return;
    // Create each missing folder from the top, so that the error names the real failure.
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty() && !DirectoryExists(partial)) {
            // An EEXIST from a folder made by someone else in between is accepted only when the
            // path really is a folder now.
            if (::mkdir(partial.c_str(), 0777) != 0 &&
                !(errno == EEXIST && DirectoryExists(partial))) {
                // A file where a folder should be: the folder's path is not a folder.
                int error = errno == EEXIST ? ENOTDIR : errno;
                // The message names the whole requested path, while the error number belongs to
                // the first piece that failed.
                throw Exception(Format("Error %d creating the directory %s", error, path.c_str()));
            }
        }
        // Stopping after the piece with no further "/" ends the walk; without it, pos would stay
        // put and the loop would never end.
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
}

// An empty platform answer gives "", which callers treat as "no temp folder"; a non-empty but
// missing folder throws.
std::string GetWindowsTempDir() {
    std::string temp = GetPlatformTempPath();
    if (temp.empty()) return {};
    temp = IncludeTrailingPathDelimiter(temp);
    if (!DirectoryExists(temp))
        throw Exception(Format("The Windows TEMP directory %s does not exist", temp.c_str()));
    return temp;
}

void DeleteDirectoryTree(const std::string& path) {
    if (!DirectoryExists(path)) return;
    std::string target = path;
    // The trailing "/" is dropped, except from "/" itself, before the path is resolved.
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    std::error_code ec;
    // Never the root folder, whatever a caller passes.
    if (std::filesystem::weakly_canonical(target, ec) == std::filesystem::path("/"))
        throw Exception(Format("Error %d deleting the directory %s", EPERM, path.c_str()));
    // weakly_canonical may have set ec, and that must not count as a failure of remove_all.
    ec.clear();
    std::filesystem::remove_all(target, ec);
    if (ec) throw Exception(Format("Error %d deleting the directory %s", ec.value(), path.c_str()));
}

void DeleteFileOrRaise(const std::string& fileName) {
    if (::unlink(fileName.c_str()) != 0)
        throw Exception(
            Format("Cannot delete %s: %s", fileName.c_str(), SysErrorMessage(errno).c_str()));
}

void RenameFileOrRaise(const std::string& oldName, const std::string& newName) {
    // RENAME_NOREPLACE makes the call fail with EEXIST when the target already exists, instead of
    // overwriting it.
    int rc = ::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag.
        struct stat st {};
        // lstat also finds a link that points nowhere, so such a link is not replaced either.
        if (::lstat(newName.c_str(), &st) == 0) {
            // errno is set so that the message reports the target as existing.
            errno = EEXIST;
            rc = -1;
        } else {
            rc = ::rename(oldName.c_str(), newName.c_str());
        }
    }
    if (rc != 0)
        throw Exception(Format("Cannot rename %s to %s, %s", oldName.c_str(), newName.c_str(),
                               SysErrorMessage(errno).c_str()));
}

std::string GetWindowsUserName() {
    std::string name = GetPlatformUserName();
    // 19 characters are kept, 20 or more give "".
    return name.size() < 20 ? name : std::string();
}

std::string GetWindowsComputerName() {
    std::string name = GetPlatformComputerName();
    // Everything from the first dot on is dropped, e.g. "alpha.beta" gives "alpha"; a name without
    // a dot is kept whole. 16 or more characters give "".
    name = name.substr(0, name.find('.'));
    return name.size() < 16 ? name : std::string();
}
