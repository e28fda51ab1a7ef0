#pragma once

#include <memory>
#include <string>

// Where the program's files live: which product runs, the data folder, and every folder and
// file name the other modules use. Folder paths end with "/".

// What the directory manager learns from its surroundings at construction.
struct TDirManagerEnvironment {
    std::string ProgramPath;   // full path of the program file
    std::string DatapathValue; // the "Datapath" value; empty when there is none
    std::string UserName;
    std::string ComputerName;
};

// The environment of this process. Executables other than "ravelin" and "corvane" (the
// command-line front end, test programs) count as the file "ravelin" in their own folder,
// so that they share the lock, settings and data files of the program beside them.
TDirManagerEnvironment CurrentDirManagerEnvironment();

class TDirManager {
public:
    enum : int { pkNone = 0, pkCorvane = 1, pkRavelin = 2 };

    TDirManager();
    explicit TDirManager(const TDirManagerEnvironment& environment);
    TDirManager(const TDirManager&) = delete;
    TDirManager& operator=(const TDirManager&) = delete;
    // Points the manager at other folders in place: whoever holds it follows.
    TDirManager& operator=(TDirManager&&) = default;

    const std::string& DataDir() const { return FDataDir; }
    const std::string& ComputerName() const { return FComputerName; }
    const std::string& CompanyFolder() const { return FCompanyFolder; }
    const std::string& ProgramDir() const { return FProgramDir; }
    const std::string& ProgramFileName() const { return FProgramFileName; }
    const std::string& UserName() const { return FUserName; }
    int ProductKind() const { return FProductKind; }

    // Operations marked "ensured" create the folder (and its parents) when it is missing.
    std::string GetBackupDir() const;                         // ensured
    std::string GetCompanyDir(const std::string& name) const; // ensured; "" for ""
    // "ravelin.lck" in the data folder, whoever runs which front end from where: every copy
    // that works on a data folder must meet on one file.
    std::string GetLockFileName() const;
    std::string GetProductFullName() const;
    std::string GetAppIniFileName() const;
    std::string GetTempDir() const;   // ensured
    std::string GetReportDir() const; // ensured
    std::string GetCompanyIniFileName() const;
    std::string GetProductName() const;
    std::string GetDataFileName() const; // a bare file name, e.g. RAVELIN.DB
    void SetCompanyFolder(const std::string& name);

private:
    std::string FDataDir;
    std::string FComputerName;
    std::string FCompanyFolder;
    std::string FProgramDir;
    std::string FProgramFileName;
    std::string FUserName;
    int FProductKind = pkNone;
};

// File-system helpers that raise exceptions with fixed texts.

// "Error %d creating the directory %s" when the folder cannot be created.
void EnsureDirectory(const std::string& path);
// The temp folder with its trailing "/"; "The Windows TEMP directory %s does not exist".
std::string GetWindowsTempDir();
// Nothing when the folder does not exist; "Error %d deleting the directory %s" on failure.
void DeleteDirectoryTree(const std::string& path);
// "Cannot delete %s: %s".
void DeleteFileOrRaise(const std::string& fileName);
// Moves a file; an existing target is not replaced. "Cannot rename %s to %s, %s".
void RenameFileOrRaise(const std::string& oldName, const std::string& newName);
// The user name when it fits in 19 characters, else empty.
std::string GetWindowsUserName();
// The short host name when it fits in 15 characters, else empty.
std::string GetWindowsComputerName();
