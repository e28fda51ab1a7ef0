#pragma once

#include "common/lib/clRTTI.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>

class TByteLockFile;

// Cross-process locks: each lockable resource is one byte of the shared lock file, held by
// the process that holds the byte's lock. Waits are bounded by the lock settings.

class ELockError : public Exception {
public:
    using Exception::Exception;
};

enum : int {
    ltNone = 1,
    ltSystemMessageLog = 2,
    ltCompanyListFile = 3,
    ltCompanyFile = 4,
    ltIniFile = 5,
    ltSupportFile = 6
};

// "" for a type outside 1 to 6.
std::string LockTypeName(int lockType);

// type × 1000000 + reference; "Lock Type (%d) is out of range" or
// "%s Lock Reference (%d) is out of range".
std::uint64_t LockOffset(int lockType, int reference);

// Tick units of 55 ms, as the waits count them.
std::int64_t SecondsToTickUnits(std::int64_t seconds); // capped at 39045157 units
std::int64_t TickUnitsToSeconds(std::int64_t units);   // rounded to the nearest second

class TLockSettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::int32_t Max_Wait_Time_Seconds() const { return FMax_Wait_Time_Seconds; }
    void SetMax_Wait_Time_Seconds(std::int32_t value) { FMax_Wait_Time_Seconds = value; }
    std::int32_t Retry_Timeout_MS() const { return FRetry_Timeout_MS; }
    void SetRetry_Timeout_MS(std::int32_t value) { FRetry_Timeout_MS = value; }

private:
    std::int32_t FMax_Wait_Time_Seconds = 300;
    std::int32_t FRetry_Timeout_MS = 50;
};

class TLockWaitUI;

// The lock file one session works on. Closing it (or destroying it) drops every lock.
class TLockFile {
public:
    TLockFile();
    ~TLockFile();
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;

    // Blocking: waits up to Max_Wait_Time_Seconds, then "%s Lock (%d) timed out after %d seconds".
    void ObtainLock(int lockType, int reference);
    void ObtainLock(int lockType);
    // One attempt: whether the lock was obtained.
    bool TryToLock(int lockType, int reference);
    // Blocking like ObtainLock; "%s Unlock (%d) timed out after %d seconds".
    void ReleaseLock(int lockType, int reference);
    void ReleaseLock(int lockType);
    // Whether this process still holds the lock, on the file now at the lock file's path. A lock
    // file that was removed or replaced since the lock was taken is opened again (made again when
    // missing) and the locks held are taken on it; false when another process took this one there
    // meanwhile (asking again retries). A lock file that cannot be opened or made raises.
    bool CheckLock(int lockType, int reference);

    // The attempt loops and single attempts under the operations above.
    bool GetFileLock(int lockType, int reference);
    bool TryFileLock(int lockType, int reference);
    bool ReleaseFileLock(int lockType, int reference);
    bool LockFileEx(std::uint64_t offset);
    bool UnLockFileEx(std::uint64_t offset);

    // Start-up: creates or opens the lock file and loads the lock settings. A lock file that
    // cannot be created or opened raises ELockError naming the file and the reason. Shutdown
    // closes the file, which drops every lock.
    void Open(const std::string& lockFileName, const std::string& userName,
              const std::string& lockSettingsIniName);
    // Start-up for a process that only reads a data folder whose lock file it cannot make or
    // write: nothing is made. The company-list and settings locks are granted at once (this
    // process changes nothing for them to keep apart); whether a company is open elsewhere is
    // read from the lock file when there is one; a company lock is refused with "%s Lock (%d)
    // cannot be taken: the lock file %s cannot be written".
    void OpenReadOnly(const std::string& lockFileName, const std::string& userName,
                      const std::string& lockSettingsIniName);
    // Whether the lock file was opened for reading only.
    bool ReadOnly() const { return FReadOnly; }
    void Close();

    bool IsOpen() const;
    TLockSettings& Settings() { return FSettings; }
    // What a wait shows the user; null restores the console default. Not owned.
    void SetWaitUI(TLockWaitUI* ui) { FWaitUI = ui; }
    TLockWaitUI& WaitUI() const;

private:
    [[noreturn]] void RaiseShown(const std::string& text) const;
    void RequireLockFile() const;
    bool GrantReadOnly(int lockType, int reference) const;
    template <class TAttempt>
    bool WaitLoop(const std::string& caption, TAttempt attempt);
    void DoObtainLock(int lockType, int reference, bool withReference);
    void DoReleaseLock(int lockType, int reference, bool withReference);
    void LoadLockSettings(const std::string& iniName);

    std::unique_ptr<TByteLockFile> FFile;
    std::string FUserName;
    bool FReadOnly = false;
    std::string FLockFileName;
    TLockSettings FSettings;
    TLockWaitUI* FWaitUI = nullptr;
};
