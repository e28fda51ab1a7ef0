#include "platform/ByteLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int SetLock(int fd, short type, std::uint64_t offset) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    fl.l_pid = 0; // required by F_OFD_SETLK
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool IsBusyError(int err) {
    return err == EAGAIN || err == EACCES;
}

// A file removed or replaced between the lock and the check is tried again this many times:
// only somebody removing the file over and over could use them all up.
constexpr int MaxFollowAttempts = 8;

} // namespace

TByteLockFile::~TByteLockFile() {
    Close();
}

bool TByteLockFile::Create(const std::string& fileName, std::size_t size, int& errorCode) {
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        errorCode = errno;
        return false;
    }
    ::fchmod(fd, 0666);
    const std::vector<char> zeros(size, '\0');
    ssize_t written = zeros.empty() ? 0 : ::write(fd, zeros.data(), zeros.size());
    (void)written; // the contents are never read
    ::close(fd);
    errorCode = 0;
    return true;
}

bool TByteLockFile::Open(const std::string& fileName, int& errorCode, std::size_t sizeWhenMade) {
    Close();
    // Exclusive locks need write access even though the file's bytes are never written.
    int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        errorCode = errno;
        return false;
    }
    FHandle = fd;
    FWritable = true;
    FFileName = fileName;
    FSizeWhenMade = sizeWhenMade;
    errorCode = 0;
    return true;
}

bool TByteLockFile::OpenForReading(const std::string& fileName, int& errorCode) {
    Close();
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorCode = errno;
        return false;
    }
    FHandle = fd;
    FWritable = false;
    FFileName = fileName;
    errorCode = 0;
    return true;
}

void TByteLockFile::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    FWritable = false;
    FFileName.clear();
    FHeld.clear();
    FLost.clear();
}

bool TByteLockFile::IsCurrent() const {
    if (FHandle < 0) return false;
    struct stat open {
    }, atPath{};
    if (::fstat(FHandle, &open) != 0 || ::stat(FFileName.c_str(), &atPath) != 0) return false;
    return open.st_dev == atPath.st_dev && open.st_ino == atPath.st_ino;
}

TByteLockFile::TResult TByteLockFile::FollowPath(int& errorCode) {
    errorCode = 0;
    if (FHandle < 0 || !FWritable) {
        errorCode = EBADF;
        return TResult::Error;
    }
    if (!IsCurrent()) {
        int fd = ::open(FFileName.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // Made again as at start-up; another process making it at the same moment is fine.
            int made = 0;
            if (!Create(FFileName, FSizeWhenMade, made) && made != EEXIST) {
                errorCode = made;
                return TResult::Error;
            }
            fd = ::open(FFileName.c_str(), O_RDWR | O_CLOEXEC);
        }
        if (fd < 0) {
            errorCode = errno;
            return TResult::Error;
        }
        // The held bytes are taken on the new file before the old one, and with it their
        // locks there, is let go.
        std::set<std::uint64_t> lost;
        for (std::uint64_t offset : FHeld) {
            if (SetLock(fd, F_WRLCK, offset) == 0) continue;
            if (!IsBusyError(errno)) {
                errorCode = errno;
                ::close(fd);
                return TResult::Error;
            }
            lost.insert(offset);
        }
        ::close(FHandle);
        FHandle = fd;
        FLost = std::move(lost);
    } else {
        // Bytes lost to another holder come back once it has let them go.
        for (auto it = FLost.begin(); it != FLost.end();) {
            if (SetLock(FHandle, F_WRLCK, *it) == 0) {
                it = FLost.erase(it);
                continue;
            }
            if (!IsBusyError(errno)) {
                errorCode = errno;
                return TResult::Error;
            }
            ++it;
        }
    }
    return FLost.empty() ? TResult::Done : TResult::Busy;
}

TByteLockFile::TResult TByteLockFile::LockByte(std::uint64_t offset, int& errorCode) {
    errorCode = 0;
    if (FHandle < 0 || !FWritable) {
        errorCode = EBADF;
        return TResult::Error;
    }
    // Windows locks are not re-entrant for the same handle; OFD locks would be.
    if (Holds(offset)) return TResult::Busy;
    for (int attempt = 0; attempt < MaxFollowAttempts; ++attempt) {
        // Other held bytes that cannot follow are the business of whoever holds them.
        if (FollowPath(errorCode) == TResult::Error) return TResult::Error;
        if (SetLock(FHandle, F_WRLCK, offset) != 0) {
            if (IsBusyError(errno)) return TResult::Busy;
            errorCode = errno;
            return TResult::Error;
        }
        // A lock on a file that has just been removed or replaced keeps nobody out.
        if (IsCurrent()) {
            FHeld.insert(offset);
            return TResult::Done;
        }
        SetLock(FHandle, F_UNLCK, offset);
    }
    errorCode = ESTALE;
    return TResult::Error;
}

TByteLockFile::TResult TByteLockFile::UnlockByte(std::uint64_t offset, int& errorCode) {
    errorCode = 0;
    if (FHandle < 0 || !FWritable) {
        errorCode = EBADF;
        return TResult::Error;
    }
    if (!Holds(offset)) return TResult::NotLocked;
    // A byte lost to another holder is not locked here: there is nothing to let go.
    if (FLost.erase(offset) == 0 && SetLock(FHandle, F_UNLCK, offset) != 0) {
        errorCode = errno;
        return TResult::Error;
    }
    FHeld.erase(offset);
    return TResult::Done;
}

TByteLockFile::TResult TByteLockFile::Probe(std::uint64_t offset, int& errorCode) {
    errorCode = 0;
    if (FHandle < 0) {
        errorCode = EBADF;
        return TResult::Error;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(FHandle, F_OFD_GETLK, &fl) != 0) {
        errorCode = errno;
        return TResult::Error;
    }
    return fl.l_type == F_UNLCK ? TResult::Done : TResult::Busy;
}
