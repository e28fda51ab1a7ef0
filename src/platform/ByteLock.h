#pragma once

#include <cstdint>
#include <set>
#include <string>

// Stand-in for Windows byte-range locks on one open file: open-file-description locks
// (F_OFD_SETLK) on single bytes, plus a record of the bytes held through this handle, so
// that locking a held byte again fails and unlocking a byte not held reports "not locked",
// as Windows does. Closing the handle (or ending the process) drops every lock.
class TByteLockFile {
public:
    enum class TResult { Done, Busy, NotLocked, Error };

    TByteLockFile() = default;
    ~TByteLockFile();
    TByteLockFile(const TByteLockFile&) = delete;
    TByteLockFile& operator=(const TByteLockFile&) = delete;

    // Opens an existing file for locking; false with the error code on failure.
    bool Open(const std::string& fileName, int& errorCode);
    void Close();
    bool IsOpen() const { return FHandle >= 0; }

    // One attempt, without waiting. Busy when somebody (this handle included) holds it.
    TResult LockByte(std::uint64_t offset, int& errorCode);
    // NotLocked when this handle does not hold the byte.
    TResult UnlockByte(std::uint64_t offset, int& errorCode);
    bool Holds(std::uint64_t offset) const { return FHeld.count(offset) != 0; }

private:
    int FHandle = -1;
    std::set<std::uint64_t> FHeld;
};
