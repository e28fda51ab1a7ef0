/*
 * Loads and saves the company data file as one in-memory buffer guarded by an embedded checksum. A
 * load reads the file, checks the checksum, then dispatches section tokens from CompanyBodyOffset
 * to each list's reader until EndOfList. A save builds the whole buffer first, writes it under a
 * temporary name, keeps the current file as the .BAK copy, renames the new file over the data file
 * and syncs the folder. Header reads and rewrites touch only the header block. A process-wide
 * hook, called before each save step, lets tests force failures.
 */
#include "codecs/CompanyFile.h"

#include "codecs/CRCFileUtils.h"
#include "codecs/CRcoIO.h"
#include "codecs/TokenIds.h"
#include "common/database/IOStream.h"
#include "common/lib/SysUtils.h"
#include "model/crObj.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<void(TSaveStep)> GSaveFaultHook;

void Step(TSaveStep step)
{
    if (GSaveFaultHook) GSaveFaultHook(step);
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

void SyncFolder(const std::string& fileName)
{
    std::string folder = ExtractFilePath(fileName);
    // An empty path means the current folder. Syncing the folder flushes the directory entry that
    // a rename just changed; a folder that cannot be opened is skipped.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the whole buffer to a new file and flushes it; raises with the file name.
void WriteNewFile(const std::string& name, const void* data, size_t size)
{
    // O_TRUNC lets a temporary file left by an earlier failed save be overwritten rather than
    // extended.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw Exception("Cannot create " + name + ": " + ErrnoText(errno));
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    // write may store fewer bytes than asked, so the loop advances by what was written; EINTR
    // means nothing was written, and the call is repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close and unlink can overwrite it, and the half-written file
            // is removed so no partial copy stays behind.
            int err = errno;
            ::close(fd);
            ::unlink(name.c_str());
            throw Exception("Cannot write " + name + ": " + ErrnoText(err));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // fsync puts the bytes on disk before any rename gives this file the data file's name; a
    // failure here or in close also removes the file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(name.c_str());
        throw Exception("Cannot write " + name + ": " + ErrnoText(err));
    }
}

// The temporary name is fixed for a given file, so every save of that file reuses it, and
// WriteNewFile truncates any leftover.
std::string TempNameFor(const std::string& fileName)
{
    return fileName + ".new";
}

// Makes backupName hold the current contents of fileName without removing fileName.
void MakeBackupCopy(const std::string& fileName, const std::string& backupName)
{
    // A hard link gives the backup name the same data with no copy and no moment where the data
    // file is missing. link fails with EEXIST while backupName still exists.
    if (::link(fileName.c_str(), backupName.c_str()) == 0) return;
    int linkErr = errno;
    // Hard links are not available everywhere (some network and FAT file systems): copy.
    TIOStream copy;
    try {
        copy.LoadFromFile(fileName);
        std::string tmp = TempNameFor(backupName);
        WriteNewFile(tmp, copy.Memory(), static_cast<size_t>(copy.Size()));
        if (::rename(tmp.c_str(), backupName.c_str()) != 0) {
            int err = errno;
            ::unlink(tmp.c_str());
            throw Exception(ErrnoText(err));
        }
    } catch (const Exception& e) {
        // Example: if link failed with EEXIST and the copy then fails too, the message carries the
        // EEXIST text; after any other link error it carries the copy's own message.
        throw Exception("Cannot rename " + fileName + " to " + backupName + ", " +
                        (linkErr == EEXIST ? ErrnoText(linkErr) : e.Message()));
    }
}

uint8_t ReadSectionToken(TIOStream& stream)
{
    return stream.ReadToken();
}

} // namespace

void SetCompanySaveFaultHook(std::function<void(TSaveStep)> hook)
{
    GSaveFaultHook = std::move(hook);
}

std::string CompanyBackupFileName(const std::string& dataFileName)
{
    return ChangeFileExt(dataFileName, ".BAK");
}

void ParseCompanyBody(TCreditorsSystem& system, TIOStream& stream)
{
    bool methodsRead = false;
    uint8_t token = ReadSectionToken(stream);
    while (token != SectionTokens::EndOfList) {
        switch (token) {
        case SectionTokens::Suppliers:
            system.Suppliers.ReadSection(stream);
            break;
        case SectionTokens::Payments:
            system.Payments.ReadSection(stream, system.Invoices);
            break;
        case SectionTokens::BankAccounts:
            system.BankAccounts.ReadSection(stream);
            break;
        case SectionTokens::Invoices:
            system.Invoices.ReadSection(stream);
            break;
        case SectionTokens::Chart:
            system.Chart.ReadSection(stream);
            break;
        case SectionTokens::PaymentMethods:
            // Payment_Method_LRN_Count holds its loaded value here only when the company section
            // came earlier in the stream.
            system.PaymentMethods.ReadSection(stream, system.CompanyRec.Payment_Method_LRN_Count);
            methodsRead = true;
            break;
        case SectionTokens::Company:
            Read_Company_Rec(system.CompanyRec, stream);
            break;
        default:
            throw Exception("crObj Error: Unknown token " + std::to_string(token));
        }
        token = ReadSectionToken(stream);
    }
    // Every save writes the payment method section, so a file without one gets the defaults
    // now, as the next save and open would give it: what loads also saves and loads again.
    if (!methodsRead && system.PaymentMethods.Count() == 0)
        system.PaymentMethods.AddDefaultMethods(&system.CompanyRec.Payment_Method_LRN_Count);
}

void LoadCompanyFile(TCreditorsSystem& system, const std::string& fileName)
{
    try {
        TIOStream stream;
        stream.LoadFromFile(fileName);
        // The checksum is tested over the whole buffer before any section is parsed, so a damaged
        // file never reaches the readers.
        CheckEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
        if (stream.Size() < CompanyBodyOffset)
            throw Exception("The company file " + fileName + " is too short");
        stream.SetPosition(CompanyBodyOffset);
        ParseCompanyBody(system, stream);
        system.SetLastFileSize(stream.Size());
    } catch (...) {
        // Clearing also discards the records that sections read before the failure had already
        // added to the lists.
        system.ClearCompany();
        throw;
    }
}

void BuildCompanyFile(TCreditorsSystem& system, const TCompanyHeaderFields& header,
                      TIOStream& stream)
{
    // A count that has reached the largest value starts again rather than overflowing.
    system.CompanyRec.File_Save_Count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(system.CompanyRec.File_Save_Count) + 1u);
    stream.Clear();
    // Room for the whole file at once: growing a large buffer step by step costs copies and
    // fresh pages several times over.
    const std::int64_t estimate =
        std::max<std::int64_t>(system.LastFileSize(),
                               4096 + 300LL * system.Suppliers.Count() + 250LL * system.Invoices.Count() +
                                   150LL * system.Payments.Count());
    // Example: a LastFileSize of 0 with 10 suppliers, 100 invoices and 50 payments gives 4096 +
    // 3000 + 25000 + 7500 = 39596, and adding an eighth reserves 44545 bytes.
    stream.Reserve(estimate + estimate / 8);
    const uint8_t zeros[4] = {0, 0, 0, 0};
    // Four zero bytes open the file ahead of the encoded header block; the checksum is stored by
    // StoreEmbeddedCRC only after the last byte has been written.
    stream.Write(zeros, 4);
    TCompanyHeaderBlock block = EncodeCompanyHeader(header);
    stream.Write(block.data(), block.size());

    Write_Company_Rec(system.CompanyRec, stream);
    if (system.BankAccounts.Count() > 0) system.BankAccounts.WriteSection(stream);
    if (system.Suppliers.Count() > 0) system.Suppliers.WriteSection(stream);
    if (system.Invoices.Count() > 0) system.Invoices.WriteSection(stream);
    if (system.Payments.Count() > 0) system.Payments.WriteSection(stream);
    if (system.Chart.Count() > 0) system.Chart.WriteSection(stream);
    // This section is written even when the list is empty; ParseCompanyBody relies on that when it
    // decides whether to add the default methods.
    system.PaymentMethods.WriteSection(stream);
    stream.WriteToken(SectionTokens::EndOfList);

    StoreEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
    system.SetLastFileSize(stream.Size());
}

void SaveCompanyFile(TCreditorsSystem& system, const std::string& fileName,
                     const TCompanyHeaderFields& header)
{
    TIOStream stream;
    // The whole file is built before any file is touched, so a failure while building leaves the
    // disk as it was, although File_Save_Count has already risen in memory.
    BuildCompanyFile(system, header, stream);

    const std::string backupName = CompanyBackupFileName(fileName);
    const std::string tmp = TempNameFor(fileName);
    try {
        Step(TSaveStep::WriteTemp);
        WriteNewFile(tmp, stream.Memory(), static_cast<size_t>(stream.Size()));

        if (FileExists(fileName)) {
            Step(TSaveStep::RemoveBackup);
            // A missing backup (ENOENT) is accepted. Removing an old backup first lets link create
            // the backup name afresh.
            if (::unlink(backupName.c_str()) != 0 && errno != ENOENT)
                throw Exception("Cannot delete " + backupName + ": " + ErrnoText(errno));
            Step(TSaveStep::MakeBackup);
            // The data file keeps its name through this step, so a crash before the rename leaves
            // both the old file and its backup in place.
            MakeBackupCopy(fileName, backupName);
        }

        Step(TSaveStep::RenameIntoPlace);
        // rename replaces the data file's name in one step, so a reader sees either the old file
        // or the new one.
        if (::rename(tmp.c_str(), fileName.c_str()) != 0)
            throw Exception("Cannot rename " + tmp + " to " + fileName + ", " + ErrnoText(errno));
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    SyncFolder(fileName);
}

bool ReadCompanyHeader(const std::string& fileName, TCompanyHeaderBlock& block)
{
    if (!FileExists(fileName)) return false;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open " + fileName + ": " + ErrnoText(errno));
    block.fill(0);
    ssize_t n = ::pread(fd, block.data(), block.size(), CompanyHeaderOffset);
    int err = errno;
    ::close(fd);
    if (n < 0) throw Exception("Cannot read " + fileName + ": " + ErrnoText(err));
    if (n != static_cast<ssize_t>(block.size()))
        throw Exception("Cannot read " + fileName + ": the file is too short");
    return true;
}

void ReplaceFileContents(const std::string& fileName, const void* data, size_t size)
{
    const std::string tmp = TempNameFor(fileName);
    WriteNewFile(tmp, data, size);
    if (::rename(tmp.c_str(), fileName.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw Exception("Cannot rename " + tmp + " to " + fileName + ", " + ErrnoText(err));
    }
    SyncFolder(fileName);
}

bool RewriteCompanyHeader(const std::string& fileName, const TCompanyHeaderBlock& block)
{
    if (!FileExists(fileName)) return false;
    TIOStream stream;
    stream.LoadFromFile(fileName);
    CheckEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
    if (stream.Size() < CompanyBodyOffset)
        throw Exception("Cannot write the header of " + fileName + ": the file is too short");
    std::memcpy(stream.Memory() + CompanyHeaderOffset, block.data(), block.size());
    StoreEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
    // Replaced whole rather than patched in place, so a crash cannot leave a header that
    // disagrees with the stored checksum.
    ReplaceFileContents(fileName, stream.Memory(), static_cast<size_t>(stream.Size()));
    return true;
}
