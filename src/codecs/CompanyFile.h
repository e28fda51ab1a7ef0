#pragma once

#include "codecs/CompanyHeader.h"

#include <functional>
#include <string>

class TCreditorsSystem;
class TIOStream;

// The company data file: checksum, 512-byte header, then the sections of the body.

// Reads the whole file, checks its checksum and parses the body into the system. The
// system should be cleared first. On any failure the system is cleared again, so that
// nothing half-read can be saved over the file, and the error is raised.
void LoadCompanyFile(TCreditorsSystem& system, const std::string& fileName);
// Parses a body from the stream's position up to its end token.
void ParseCompanyBody(TCreditorsSystem& system, TIOStream& stream);

// Builds the whole file in memory (checksum included). Increases File_Save_Count first.
void BuildCompanyFile(TCreditorsSystem& system, const TCompanyHeaderFields& header,
                      TIOStream& stream);
// Builds the file and puts it in place without ever leaving the data file name without a
// complete file: the new file is written and flushed under a temporary name, the current
// file becomes the ".BAK" copy (a hard link, or a copy where links fail), and the new file
// is renamed over the data file, all under TDataFileLock. A failure raises and leaves the
// previous file in place.
void SaveCompanyFile(TCreditorsSystem& system, const std::string& fileName,
                     const TCompanyHeaderFields& header);

// Reads the header block alone, without any checksum test; false when there is no file.
bool ReadCompanyHeader(const std::string& fileName, TCompanyHeaderBlock& block);
// Replaces the header block after checking the file's checksum (a mismatch raises and
// changes nothing), then stores the new checksum; false when there is no file. Holds
// TDataFileLock from reading to replacing, so that no save is lost in between.
bool RewriteCompanyHeader(const std::string& fileName, const TCompanyHeaderBlock& block);

// Reads a whole data file, header or backup copy. Never blocks (a FIFO would wait for a writer),
// refuses anything but a regular file ("<file> is not a regular file") and reads the size
// the file had when opened, never more.
void ReadRegularFile(const std::string& fileName, TIOStream& stream);

// A short exclusive lock on the folder of a data file, taken by a save and a header rewrite
// around reading and replacing the file, so that the two never interleave, between threads,
// processes and users alike. It is not the company-open lock: a backup takes it while the
// company is open elsewhere. Holders are always quick, so taking it waits. Once it is held,
// the temporary files that killed saves left beside the data file are removed.
class TDataFileLock {
public:
    explicit TDataFileLock(const std::string& dataFileName);
    ~TDataFileLock();
    TDataFileLock(const TDataFileLock&) = delete;
    TDataFileLock& operator=(const TDataFileLock&) = delete;

private:
    int FFolder = -1;
};

// The data file name with its extension replaced by ".BAK".
std::string CompanyBackupFileName(const std::string& dataFileName);

// Writes bytes to fileName through a new temporary file of its own in the same folder
// (fileName + ".new." + six random characters) and a rename, so that the name always holds
// either the old or the new complete contents.
void ReplaceFileContents(const std::string& fileName, const void* data, size_t size);

// The steps of a save, for tests that make one of them fail.
enum class TSaveStep { WriteTemp, RemoveBackup, MakeBackup, RenameIntoPlace };
// Called before each step; a hook that throws makes that step fail. Null removes it.
void SetCompanySaveFaultHook(std::function<void(TSaveStep)> hook);
