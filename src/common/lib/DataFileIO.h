#pragma once

#include "common/lib/CompanyHeader.h"

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TIOStream;

// The company data file on disk: reading it safely, its header, and replacing it without ever
// leaving the name without a complete file. The body's load and save build on these.

// A company data file as this process last read or wrote it, so that a save can tell whether
// somebody else has replaced it since.
struct TDataFileStamp {
    bool Known = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint32_t FileCRC = 0;    // the checksum stored in it
    TCompanyHeaderBlock Header{}; // its header block
};

// Raised by a save that finds another company file in place than the one it read or wrote
// last: another process saved the company meanwhile. Nothing is written.
class EDataFileChanged : public Exception {
public:
    using Exception::Exception;
};

// Reads a regular file whole, up to the size it had when opened. A FIFO, a device or anything
// else but a regular file is refused at once with "<file> is not a regular file".
void ReadRegularFile(const std::string& fileName, TIOStream& stream);
// The same, stamping what was read (its stored checksum unchecked).
void ReadRegularFile(const std::string& fileName, TIOStream& stream, TDataFileStamp& stamp);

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
// fail), then renamed over the data file. The new file keeps the permissions of the one it
// replaces, and its owner and group where the system allows. A failure raises and leaves the
// previous file.
void ReplaceDataFile(const std::string& fileName, const void* data, size_t size);

// A company save: ReplaceDataFile, after looking, under the same lock, at the file it replaces.
// - When that file holds a valid company file whose body differs from the one the stamp knows,
//   another process has saved the company since this one read or wrote it: EDataFileChanged is
//   raised and nothing is written. (A damaged file is replaced as usual.)
// - When its header, for the same company, holds a later last-backup moment (a backup made
//   meanwhile rewrites the header alone), that moment is copied into data's header, whose
//   checksum is stored again.
// Afterwards the stamp describes the new file. size must be at least CompanyBodyOffset.
void SaveCompanyDataFile(const std::string& fileName, std::uint8_t* data, size_t size,
                         TDataFileStamp& stamp);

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
