#include "platform/ByteLock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TByteLockFile::~TByteLockFile() {
    Close();
}

bool TByteLockFile::Open(const std::string& fileName, int& errorCode) {
    Close();
    // Exclusive locks need write access even though the file's bytes are never written.
    int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        errorCode = errno;
        return false;
    }
    FHandle = fd;
    errorCode = 0;
    return true;
}

void TByteLockFile::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    FHeld.clear();
}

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
} // namespace

TByteLockFile::TResult TByteLockFile::LockByte(std::uint64_t offset, int& errorCode) {
    errorCode = 0;
    if (FHandle < 0) {
        errorCode = EBADF;
        return TResult::Error;
    }
    // Windows locks are not re-entrant for the same handle; OFD locks would be.
    if (Holds(offset)) return TResult::Busy;
    if (SetLock(FHandle, F_WRLCK, offset) == 0) {
        FHeld.insert(offset);
        return TResult::Done;
    }
    if (errno == EAGAIN || errno == EACCES) return TResult::Busy;
    errorCode = errno;
    return TResult::Error;
}

TByteLockFile::TResult TByteLockFile::UnlockByte(std::uint64_t offset, int& errorCode) {
    errorCode = 0;
    if (FHandle < 0) {
        errorCode = EBADF;
        return TResult::Error;
    }
    if (!Holds(offset)) return TResult::NotLocked;
    if (SetLock(FHandle, F_UNLCK, offset) != 0) {
        errorCode = errno;
        return TResult::Error;
    }
    FHeld.erase(offset);
    return TResult::Done;
}
