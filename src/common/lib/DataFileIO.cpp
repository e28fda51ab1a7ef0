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

// Opens a data file, its header or its backup copy for reading. Without O_NONBLOCK a FIFO
// would wait for a writer; anything but a regular file (a FIFO, a link to a device) has no
// size to stop at and is refused.
int OpenRegularFile(const std::string& fileName, off_t& size) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open " + fileName + ": " + ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw Exception("Cannot open " + fileName + ": " + ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(fileName + " is not a regular file");
    }
    size = st.st_size;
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
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            tempName = name;
            return fd;
        }
        if (errno != EEXIST) throw Exception("Cannot create " + name + ": " + ErrnoText(errno));
    }
    throw Exception("Cannot create a temporary file for " + fileName + ": " + ErrnoText(EEXIST));
}

// Writes the bytes to a new temporary file beside fileName and flushes it; returns its name.
// Raises with the file name, leaving nothing behind.
std::string WriteTempFile(const std::string& fileName, const void* data, size_t size) {
    std::string name;
    int fd = CreateTempFile(fileName, name);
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
        std::string tmp =
            WriteTempFile(backupName, copy.Memory(), static_cast<size_t>(copy.Size()));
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

void ReadRegularFile(const std::string& fileName, TIOStream& stream) {
    off_t size = 0;
    TFileHandle fd(OpenRegularFile(fileName, size));
    TIOStream loaded;
    loaded.SetSize(size);
    ReadExactly(fd.Get(), fileName, loaded.Memory(), static_cast<size_t>(size), 0);
    stream = std::move(loaded);
}

void SetCompanySaveFaultHook(std::function<void(TSaveStep)> hook) {
    GSaveFaultHook = std::move(hook);
}

std::string CompanyBackupFileName(const std::string& dataFileName) {
    return ChangeFileExt(dataFileName, ".BAK");
}

void ReplaceDataFile(const std::string& fileName, const void* data, size_t size) {
    const std::string backupName = CompanyBackupFileName(fileName);
    TDataFileLock lock(fileName);
    std::string tmp;
    try {
        Step(TSaveStep::WriteTemp);
        tmp = WriteTempFile(fileName, data, size);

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

bool ReadCompanyHeader(const std::string& fileName, TCompanyHeaderBlock& block) {
    if (!FileExists(fileName)) return false;
    off_t size = 0;
    TFileHandle fd(OpenRegularFile(fileName, size));
    if (size < CompanyBodyOffset)
        throw Exception("Cannot read " + fileName + ": the file is too short");
    block.fill(0);
    ReadExactly(fd.Get(), fileName, block.data(), block.size(), CompanyHeaderOffset);
    return true;
}

void ReplaceFileContents(const std::string& fileName, const void* data, size_t size) {
    const std::string tmp = WriteTempFile(fileName, data, size);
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
