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
    // folder and the leftovers of interrupted runs. The archive is written under a temporary
    // name beside ZipName (ZipName + ".XXXXXX") and renamed over ZipName only once it is
    // complete and on disk, so an archive already there stays until the new one replaces it.
    // Raises EBackupError; a failed archive leaves no file behind.
    void RunArchive();

    // The entry names RunArchive stores, relative to RootDir with "/" separators, in order.
    static std::vector<std::string> CollectEntries(const std::string& rootDir);
    // Whether a file or folder of a company folder is the leftover of an interrupted save,
    // backup or restore, which never goes into an archive.
    static bool IsLeftover(const std::string& name, bool folder);
    // Removes the temporary archives that interrupted backups left beside zipName; one that a
    // running backup still writes is left alone.
    static void RemovePartialArchives(const std::string& zipName);

private:
    int FFilesDone = 0;
    int FFilesTotal = 0;
};

class TDrRestore {
public:
    // The largest company data file a restore accepts.
    static constexpr std::uint64_t MaxDataFileSize = std::uint64_t(2) << 30;

    std::string ZipName;
    std::string RootDir;
    std::string DestDir;
    TBackupProgress ProgressCallback;
    // The entry being extracted.
    const std::string& CurrentFile() const { return FCurrentFile; }

    // Extracts every entry into DestDir, recreating sub-folders. The whole archive is judged
    // before anything is written: every name must stay inside DestDir and name its file
    // alone (no name twice, not even in another letter case); dataFileName must be an entry
    // at the top under exactly that name, no larger than MaxDataFileSize; the declared sizes
    // must fit in the free space of DestDir. An entry that turns out larger than it declares
    // stops the extraction. False, with nothing written, when no entry is named like the data
    // file at all; raises EBackupRestoreError for every other refusal. What was written
    // before a failure stays for the caller to remove.
    bool ExtractAll(const std::string& dataFileName);

    // The entry name as a relative path with "/" separators, "" for the archive's top, or
    // false when it would reach outside the destination.
    static bool SafeEntryPath(const std::string& entryName, std::string& relativePath);

private:
    std::string FCurrentFile;
    int FFilesDone = 0;
    int FFilesTotal = 0;
};
