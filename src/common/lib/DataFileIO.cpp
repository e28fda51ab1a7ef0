#include "common/lib/DataFileIO.h"

#include "common/database/IOStream.h"
#include "common/lib/CRCFileUtils.h"
#include "common/lib/SysUtils.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::function<void(TSaveStep)> GSaveFaultHook;

void Step(TSaveStep step) {
    if (GSaveFaultHook) GSaveFaultHook(step);
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string FolderOf(const std::string& fileName) {
    std::string folder = ExtractFilePath(fileName);
    return folder.empty() ? "./" : folder;
}

class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle() {
        if (FFd >= 0) ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

void SyncFolder(const std::string& fileName) {
    int fd = ::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file's identity and, from its contents, its stored checksum and header.
TDataFileStamp StampOf(const struct stat& st, const std::uint8_t* data, size_t size) {
    TDataFileStamp stamp;
    stamp.Known = true;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    stamp.FileCRC = StoredEmbeddedCRC(data, size);
    if (size >= static_cast<size_t>(CompanyBodyOffset))
        std::memcpy(stamp.Header.data(), data + CompanyHeaderOffset, stamp.Header.size());
    return stamp;
}

bool IsSameFile(const TDataFileStamp& a, const TDataFileStamp& b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.ModifiedNs == b.ModifiedNs;
}

// Whether a valid company file (checksum checked) holds the body of the file the stamp
// describes: with the stamp's header in place of its own, it must have the stamp's checksum.
bool HasBodyOf(std::uint8_t* bytes, size_t length, const TDataFileStamp& stamp) {
    std::memcpy(bytes + CompanyHeaderOffset, stamp.Header.data(), stamp.Header.size());
    return ComputeEmbeddedCRC(bytes, length) == stamp.FileCRC;
}

// Opens a data file, its header or its backup copy for reading. Without O_NONBLOCK a FIFO
// would wait for a writer; anything but a regular file (a FIFO, a link to a device) has no
// size to stop at and is refused.
int OpenRegularFile(const std::string& fileName, struct stat& st) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open " + fileName + ": " + ErrnoText(errno));
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw Exception("Cannot open " + fileName + ": " + ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(fileName + " is not a regular file");
    }
    return fd;
}

// Exactly count bytes from offset; a file that ends sooner is too short.
void ReadExactly(int fd, const std::string& fileName, uint8_t* into, size_t count, off_t offset) {
    while (count > 0) {
        ssize_t n = ::pread(fd, into, count, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Exception("Cannot read " + fileName + ": " + ErrnoText(errno));
        }
        if (n == 0) throw Exception("Cannot read " + fileName + ": the file is too short");
        into += n;
        offset += n;
        count -= static_cast<size_t>(n);
    }
}

// A new, empty file beside fileName, named fileName + ".new." + six random characters. O_EXCL
// neither opens a file that is there already nor follows a link planted under the name.
int CreateTempFile(const std::string& fileName, std::string& tempName) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            std::random_device device;
            for (unsigned char& r : random)
                r = static_cast<unsigned char>(device());
        }
        std::string name = fileName + ".new.";
        for (unsigned char r : random)
            name += Letters[r % (sizeof Letters - 1)];
        // The umask decides a new file's permissions, as for any file a user makes.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempName = name;
            return fd;
        }
        if (errno != EEXIST) throw Exception("Cannot create " + name + ": " + ErrnoText(errno));
    }
    throw Exception("Cannot create a temporary file for " + fileName + ": " + ErrnoText(EEXIST));
}

// Gives a new file the permissions of the file it replaces, and its owner and group where the
// system allows it (a user may give a file to a group of its own, only root to another
// owner), so that a folder shared by a group stays shared whoever saves.
void MatchAttributes(int fd, const struct stat& like) {
    if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
        int kept = ::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
        (void)kept; // a group the saver is not in stays the saver's
    }
    // After the owner: changing it may clear set-id bits.
    ::fchmod(fd, like.st_mode & 07777);
}

// The attributes of the file a new one replaces; false when there is none.
bool AttributesOf(const std::string& fileName, struct stat& st) {
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the bytes to a new temporary file beside fileName and flushes it; returns its name.
// With like, the file takes its attributes (MatchAttributes). Raises with the file name,
// leaving nothing behind.
std::string WriteTempFile(const std::string& fileName, const void* data, size_t size,
                          const struct stat* like = nullptr) {
    std::string name;
    int fd = CreateTempFile(fileName, name);
    if (like) MatchAttributes(fd, *like);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(name.c_str());
        throw Exception("Cannot write " + name + ": " + ErrnoText(err));
    };
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name.c_str());
        throw Exception("Cannot write " + name + ": " + ErrnoText(err));
    }
    return name;
}

// Makes backupName hold the current contents of fileName without removing fileName.
void MakeBackupCopy(const std::string& fileName, const std::string& backupName) {
    if (::link(fileName.c_str(), backupName.c_str()) == 0) return;
    int linkErr = errno;
    // Hard links are not available everywhere (some network and FAT file systems): copy.
    try {
        TIOStream copy;
        ReadRegularFile(fileName, copy);
        struct stat st {};
        const bool known = AttributesOf(fileName, st);
        std::string tmp = WriteTempFile(backupName, copy.Memory(), static_cast<size_t>(copy.Size()),
                                        known ? &st : nullptr);
        if (::rename(tmp.c_str(), backupName.c_str()) != 0) {
            int err = errno;
            ::unlink(tmp.c_str());
            throw Exception(ErrnoText(err));
        }
    } catch (const Exception& e) {
        throw Exception("Cannot rename " + fileName + " to " + backupName + ", " +
                        (linkErr == EEXIST ? ErrnoText(linkErr) : e.Message()));
    }
}

// A temporary file of a save or header rewrite of base: base + ".new" (older versions used the
// one name), or base + ".new." and six characters.
bool IsTempFileOf(const std::string& entry, const std::string& base) {
    const std::string prefix = base + ".new";
    if (entry.rfind(prefix, 0) != 0) return false;
    return entry.size() == prefix.size() ||
           (entry.size() == prefix.size() + 7 && entry[prefix.size()] == '.');
}

// Removes what killed saves and header rewrites of the data file left in its folder. Only
// called under the folder lock, when no such file can be in use.
void RemoveLeftovers(int folderFd, const std::string& dataFileName) {
    const std::string bases[] = {ExtractFileName(dataFileName),
                                 ExtractFileName(CompanyBackupFileName(dataFileName))};
    int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (IsTempFileOf(name, bases[0]) || IsTempFileOf(name, bases[1])) found.push_back(name);
    }
    ::closedir(dir);
    // A link is removed itself, never its target.
    for (const std::string& name : found)
        ::unlinkat(folderFd, name.c_str(), 0);
}

} // namespace

TDataFileLock::TDataFileLock(const std::string& dataFileName) {
    const std::string folder = FolderOf(dataFileName);
    FFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolder < 0) throw Exception("Cannot open the folder " + folder + ": " + ErrnoText(errno));
    int rc;
    do {
        rc = ::flock(FFolder, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    // A file system that cannot lock a folder (some network mounts) goes without: the unique
    // temporary names still keep a save from failing, but leftovers cannot be told from files
    // in use there, so they stay.
    if (rc == 0) RemoveLeftovers(FFolder, dataFileName);
}

TDataFileLock::~TDataFileLock() {
    ::close(FFolder);
}

void ReadRegularFile(const std::string& fileName, TIOStream& stream, TDataFileStamp& stamp) {
    struct stat st {};
    TFileHandle fd(OpenRegularFile(fileName, st));
    TIOStream loaded;
    loaded.SetSize(st.st_size);
    ReadExactly(fd.Get(), fileName, loaded.Memory(), static_cast<size_t>(st.st_size), 0);
    stamp = StampOf(st, loaded.Memory(), static_cast<size_t>(loaded.Size()));
    stream = std::move(loaded);
}

void ReadRegularFile(const std::string& fileName, TIOStream& stream) {
    TDataFileStamp unused;
    ReadRegularFile(fileName, stream, unused);
}

void SetCompanySaveFaultHook(std::function<void(TSaveStep)> hook) {
    GSaveFaultHook = std::move(hook);
}

std::string CompanyBackupFileName(const std::string& dataFileName) {
    return ChangeFileExt(dataFileName, ".BAK");
}

namespace {

// The steps of a save, under the data file lock held by the caller.
void ReplaceUnderLock(const std::string& fileName, const void* data, size_t size) {
    const std::string backupName = CompanyBackupFileName(fileName);
    struct stat previous {};
    const bool exists = AttributesOf(fileName, previous);
    std::string tmp;
    try {
        Step(TSaveStep::WriteTemp);
        tmp = WriteTempFile(fileName, data, size, exists ? &previous : nullptr);

        if (FileExists(fileName)) {
            Step(TSaveStep::RemoveBackup);
            if (::unlink(backupName.c_str()) != 0 && errno != ENOENT)
                throw Exception("Cannot delete " + backupName + ": " + ErrnoText(errno));
            Step(TSaveStep::MakeBackup);
            MakeBackupCopy(fileName, backupName);
        }

        Step(TSaveStep::RenameIntoPlace);
        if (::rename(tmp.c_str(), fileName.c_str()) != 0)
            throw Exception("Cannot rename " + tmp + " to " + fileName + ", " + ErrnoText(errno));
    } catch (...) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        throw;
    }
    SyncFolder(fileName);
}

// Reads the header alone; false when it cannot be read, for whatever reason.
bool TryReadHeader(const std::string& fileName, TCompanyHeaderBlock& block) {
    try {
        return ReadCompanyHeader(fileName, block);
    } catch (const std::exception&) {
        return false;
    }
}

// Copies the last-backup moment of the header on disk into the new contents when it is the
// same company's and later.
void KeepLaterBackup(const TCompanyHeaderBlock& onDisk, std::uint8_t* data, size_t size) {
    TCompanyHeaderBlock mine{};
    std::memcpy(mine.data(), data + CompanyHeaderOffset, mine.size());
    const TCompanyHeaderFields disk = DecodeCompanyHeader(onDisk);
    TCompanyHeaderFields fields = DecodeCompanyHeader(mine);
    if (disk.GUID != fields.GUID || !(disk.BackupDate > fields.BackupDate)) return;
    fields.BackupDate = disk.BackupDate;
    // Only the moment is taken: the rest of the block is written as the caller built it.
    const TCompanyHeaderBlock later = EncodeCompanyHeader(fields);
    std::memcpy(data + CompanyHeaderOffset + BackupDateOffset, later.data() + BackupDateOffset,
                BackupDateSize);
    StoreEmbeddedCRC(data, size);
}

} // namespace

void ReplaceDataFile(const std::string& fileName, const void* data, size_t size) {
    TDataFileLock lock(fileName);
    ReplaceUnderLock(fileName, data, size);
}

void SaveCompanyDataFile(const std::string& fileName, std::uint8_t* data, size_t size,
                         TDataFileStamp& stamp) {
    if (size < static_cast<size_t>(CompanyBodyOffset))
        throw Exception("Cannot write " + fileName + ": the contents are too short");
    TDataFileLock lock(fileName);
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0) {
        TCompanyHeaderBlock onDisk{};
        bool haveHeader = false;
        if (stamp.Known && !IsSameFile(StampOf(st, nullptr, 0), stamp)) {
            // Replaced since: by a header rewrite (a backup), which leaves the body as it was,
            // or by another process's save. A damaged file is neither, and is replaced.
            TIOStream current;
            TDataFileStamp read;
            ReadRegularFile(fileName, current, read);
            std::uint8_t* bytes = current.Memory();
            const size_t length = static_cast<size_t>(current.Size());
            if (length >= static_cast<size_t>(CompanyBodyOffset) &&
                read.FileCRC == ComputeEmbeddedCRC(bytes, length)) {
                onDisk = read.Header;
                haveHeader = true;
                if (!HasBodyOf(bytes, length, stamp))
                    throw EDataFileChanged(fileName +
                                           " was saved by another program after it was read");
            }
        } else {
            haveHeader = TryReadHeader(fileName, onDisk);
        }
        if (haveHeader) KeepLaterBackup(onDisk, data, size);
    }
    ReplaceUnderLock(fileName, data, size);
    if (::stat(fileName.c_str(), &st) == 0)
        stamp = StampOf(st, data, size);
    else
        stamp = TDataFileStamp{};
}

bool ReadCompanyHeader(const std::string& fileName, TCompanyHeaderBlock& block) {
    if (!FileExists(fileName)) return false;
    struct stat st {};
    TFileHandle fd(OpenRegularFile(fileName, st));
    if (st.st_size < CompanyBodyOffset)
        throw Exception("Cannot read " + fileName + ": the file is too short");
    block.fill(0);
    ReadExactly(fd.Get(), fileName, block.data(), block.size(), CompanyHeaderOffset);
    return true;
}

void ReplaceFileContents(const std::string& fileName, const void* data, size_t size) {
    struct stat previous {};
    const bool exists = AttributesOf(fileName, previous);
    const std::string tmp = WriteTempFile(fileName, data, size, exists ? &previous : nullptr);
    if (::rename(tmp.c_str(), fileName.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw Exception("Cannot rename " + tmp + " to " + fileName + ", " + ErrnoText(err));
    }
    SyncFolder(fileName);
}

bool RewriteCompanyHeader(const std::string& fileName, const TCompanyHeaderBlock& block) {
    if (!FileExists(fileName)) return false;
    // Read and replaced under the lock that saves take, so that a save in between is never
    // undone by the older contents read here.
    TDataFileLock lock(fileName);
    TIOStream stream;
    ReadRegularFile(fileName, stream);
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
