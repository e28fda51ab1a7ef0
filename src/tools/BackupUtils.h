#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The two zip drivers of backup and restore: one archive each, standard zip files with
// deflated members and paths relative to the company folder.

// A failed archive: the failure's text + " [" + its kind + "]".
class EBackupError : public Exception {
public:
    using Exception::Exception;
};

// A failure of backup or restore with a text of its own (missing data file, unsafe or
// unreadable archive).
class EBackupRestoreError : public Exception {
public:
    using Exception::Exception;
};

// Progress of an archive: a text (empty when only the percentage changed) and 0 to 100.
using TBackupProgress = std::function<void(const std::string& text, int percent)>;

class TDrBackup {
public:
    std::string ZipName;
    std::string RootDir; // the company folder
    bool MultiDisk = false;
    TBackupProgress ProgressCallback;

    // Writes ZipName with every file below RootDir except those in RootDir's "Backups"
    // folder. Raises EBackupError; a failed archive leaves no file behind.
    void RunArchive();

    // The entry names RunArchive stores, relative to RootDir with "/" separators, in order.
    static std::vector<std::string> CollectEntries(const std::string& rootDir);

private:
    int FFilesDone = 0;
    int FFilesTotal = 0;
};

class TDrRestore {
public:
    std::string ZipName;
    std::string RootDir;
    std::string DestDir;
    TBackupProgress ProgressCallback;
    // The entry being extracted.
    const std::string& CurrentFile() const { return FCurrentFile; }

    // Extracts the entry of that name (letter case ignored; an entry in a sub-folder when no
    // entry at the top has the name) into DestDir under the given name, overwriting.
    // False when the archive has no such entry. Raises EBackupRestoreError.
    bool ExtractFile(const std::string& name);
    // Extracts every entry into DestDir, recreating sub-folders, overwriting. Every entry
    // name is checked first: an absolute name or one with a ".." part refuses the whole
    // archive before anything is written. Raises EBackupRestoreError.
    void ExtractAll();

    // The entry name as a relative path with "/" separators, "" for the archive's top, or
    // false when it would reach outside the destination.
    static bool SafeEntryPath(const std::string& entryName, std::string& relativePath);

private:
    std::string FCurrentFile;
    int FFilesDone = 0;
    int FFilesTotal = 0;
};
