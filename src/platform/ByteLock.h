#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// Stand-in for Windows byte-range locks on one open file: open-file-description locks
// (F_OFD_SETLK) on single bytes, plus a record of the bytes held through this handle, so
// that locking a held byte again fails and unlocking a byte not held reports "not locked",
// as Windows does. Closing the handle (or ending the process) drops every lock.
//
// Unlike a Windows file, the lock file can be removed while it is open: a process that opens
// the name afterwards gets a new file and would lock its bytes alongside the holders of the
// old one. So the handle follows the name: before and after each lock it checks that the file
// it has open is the one at the path (same device and inode), and when it is not, it moves to
// the file now there (making it again when it is missing), taking the bytes it holds on it.
class TByteLockFile {
public:
    enum class TResult { Done, Busy, NotLocked, Error };

    TByteLockFile() = default;
    ~TByteLockFile();
    TByteLockFile(const TByteLockFile&) = delete;
    TByteLockFile& operator=(const TByteLockFile&) = delete;

    // Opens an existing file for locking; false with the error code on failure. When the file
    // has to be made again later (it was removed), it is made with sizeWhenMade zero bytes.
    bool Open(const std::string& fileName, int& errorCode, std::size_t sizeWhenMade = 0);
    // Opens an existing file only to see whether bytes are locked (a file this process may not
    // write). Its LockByte and UnlockByte are errors (EBADF); Probe answers.
    bool OpenForReading(const std::string& fileName, int& errorCode);
    void Close();
    bool IsOpen() const { return FHandle >= 0; }

    // Makes the file with size zero bytes, readable and writable by everybody whatever the
    // umask (every user of a shared folder must be able to lock it). False with the error
    // code; EEXIST when it is there already.
    static bool Create(const std::string& fileName, std::size_t size, int& errorCode);

    // One attempt, without waiting. Busy when somebody (this handle included) holds it.
    TResult LockByte(std::uint64_t offset, int& errorCode);
    // NotLocked when this handle does not hold the byte.
    TResult UnlockByte(std::uint64_t offset, int& errorCode);
    bool Holds(std::uint64_t offset) const { return FHeld.count(offset) != 0; }
    // Busy when another handle holds the byte, Done when nobody does; nothing is locked.
    TResult Probe(std::uint64_t offset, int& errorCode);

    // Whether the file open here is still the one at the path.
    bool IsCurrent() const;
    // Brings the handle to the file now at the path and its held bytes with it. Done when
    // every held byte is locked on that file; Busy when another handle took one of them on it
    // meanwhile (HoldsOnCurrentFile says which; asking again retries them); Error when the file
    // at the path cannot be opened or made, the handle then staying where it was.
    TResult FollowPath(int& errorCode);
    // Held, and locked on the file at the path as of the last FollowPath.
    bool HoldsOnCurrentFile(std::uint64_t offset) const {
        return Holds(offset) && FLost.count(offset) == 0;
    }

private:
    int FHandle = -1;
    bool FWritable = false;
    std::string FFileName;
    std::size_t FSizeWhenMade = 0;
    std::set<std::uint64_t> FHeld;
    // Held bytes that another handle took on the file that replaced ours.
    std::set<std::uint64_t> FLost;
};
