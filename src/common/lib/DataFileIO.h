#pragma once

#include "common/lib/CompanyHeader.h"

#include <cstddef>
#include <functional>
#include <string>

class TIOStream;

// The company data file on disk: reading it safely, its header, and replacing it without ever
// leaving the name without a complete file. The body's load and save build on these.

// Reads a regular file whole, up to the size it had when opened. A FIFO, a device or anything
// else but a regular file is refused at once with "<file> is not a regular file".
void ReadRegularFile(const std::string& fileName, TIOStream& stream);

// Held around reading and replacing a data file (a save, a header rewrite), so that two of
// them never interleave, whichever process makes them: an exclusive flock on the file's
// folder. It is not the company lock, which only says who has the company open. While held,
// temporary files that killed saves left beside the data file are removed.
class TDataFileLock {
public:
    explicit TDataFileLock(const std::string& dataFileName);
    ~TDataFileLock();
    TDataFileLock(const TDataFileLock&) = delete;
    TDataFileLock& operator=(const TDataFileLock&) = delete;

private:
    int FFolder = -1;
};

// Puts new contents in place under the data file lock: written and flushed under a unique
// temporary name, the current file kept as the ".BAK" copy (a hard link, or a copy where links
// fail), then renamed over the data file. A failure raises and leaves the previous file.
void ReplaceDataFile(const std::string& fileName, const void* data, size_t size);

// Reads the header block alone, without any checksum test; false when there is no file.
bool ReadCompanyHeader(const std::string& fileName, TCompanyHeaderBlock& block);
// Replaces the header block after checking the file's checksum (a mismatch raises and
// changes nothing), then stores the new checksum; false when there is no file. Holds the data
// file lock, so a save in between is never undone.
bool RewriteCompanyHeader(const std::string& fileName, const TCompanyHeaderBlock& block);

// The data file name with its extension replaced by ".BAK".
std::string CompanyBackupFileName(const std::string& dataFileName);

// Writes bytes to fileName through a unique temporary file in the same folder and a rename,
// so that the name always holds either the old or the new complete contents.
void ReplaceFileContents(const std::string& fileName, const void* data, size_t size);

// The steps of a save, for tests that make one of them fail.
enum class TSaveStep { WriteTemp, RemoveBackup, MakeBackup, RenameIntoPlace };
// Called before each step; a hook that throws makes that step fail. Null removes it.
void SetCompanySaveFaultHook(std::function<void(TSaveStep)> hook);
