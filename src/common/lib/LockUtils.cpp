/*
 * Locks single bytes of a shared lock file, one byte per lock type and reference, through an owned
 * TByteLockFile. Open creates and opens the file and then loads the lock settings under an
 * INI-file lock, so it must come before any locking; RequireLockFile throws otherwise.
 * OpenReadOnly serves readers: the company lock is refused or only probed, and every other lock is
 * granted without holding anything. GetFileLock and ReleaseFileLock retry through WaitLoop under a
 * delay form, and ObtainLock and ReleaseLock log each request and turn a timeout into ELockError.
 * Hard failures go through RaiseShown, which logs the text, shows it and throws.
 */
#include "common/lib/LockUtils.h"

#include "common/lib/DebugUtils.h"
#include "common/lib/SysUtils.h"
#include "common/lib/WaitDlg.h"
#include "common/lib/utils/clSerializers.h"
#include "platform/ByteLock.h"
#include "platform/Environment.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Upper bound on a wait in tick units. SecondsToTickUnits and WaitLoop both clamp to it, so a huge
// setting cannot overflow the deadline.
constexpr std::int64_t MaxWaitUnits = 39045157;
// Shown and thrown lock messages are cut to this many characters.
constexpr int MaxMessageLength = 255;


// A lock file holds this many zero bytes when made; only its byte ranges are ever used.
constexpr std::size_t LockFileSize = 7;


std::int64_t TickUnits() {
    // One unit is 55 ms of the tick count, e.g. 1100 ms gives 20 units.
    return static_cast<std::int64_t>(GetTickCountMs() / 55);
}

// Milliseconds from the high-resolution counter.
class TStopwatch {
public:
    TStopwatch() : FStart(QueryPerformanceCounterValue()) {}
    int ElapsedMs() const {
        std::int64_t freq = QueryPerformanceFrequencyValue();
        // A counter without a usable frequency reports 0 ms instead of dividing by zero.
        if (freq <= 0) return 0;
        // Example: 30000 counts at a frequency of 10,000,000 gives 3 ms.
        return static_cast<int>((QueryPerformanceCounterValue() - FStart) * 1000 / freq);
    }

private:
    std::int64_t FStart;
};

} // namespace

// Because it never returns, LockFileEx and UnLockFileEx can end on it without a return statement.
[[noreturn]] void TLockFile::RaiseShown(const std::string& text) const {
    std::string message = text.substr(0, MaxMessageLength);
    DebugLog(message);
    WaitUI().ShowErrorMessage(message);
    throw ELockError(message);
}

void TLockFile::RequireLockFile() const {
    // In read-only mode no open file is needed, since reads are granted or probed.
    if (!FFile->IsOpen() && !FReadOnly)
        throw ELockError("The Lock File has not been initialized");
}

// Reading only: the company lock is refused, the others are granted without a lock.
bool TLockFile::GrantReadOnly(int lockType, int reference) const {
    if (lockType == ltCompanyFile)
        throw ELockError(Format("%s Lock (%d) cannot be taken: the lock file %s cannot be written",
                                LockTypeName(lockType).c_str(), reference, FLockFileName.c_str()));
    // The reference only serves the message; nothing is locked, so nothing needs releasing later.
    return true;
}

// The attempt loop shared by locking and unlocking.
template <class TAttempt>
bool TLockFile::WaitLoop(const std::string& caption, TAttempt attempt) {
    // An uncontended lock succeeds here, before any form is made or any window is disabled.
    if (attempt()) return true;

    TLockWaitUI& ui = WaitUI();
    std::unique_ptr<TDelayForm> form = ui.CreateDelayForm();
    form->SetCaption(caption);
    form->SetProgress(0);
    ui.DisableOtherWindows();
    // Every exit runs this, including an exception, so the other windows are always enabled again
    // and the form is closed.
    auto finish = [&](bool result) {
        ui.EnableOtherWindows();
        form->Close();
        form.reset();
        return result;
    };

    const std::int32_t maxWait = FSettings.Max_Wait_Time_Seconds();
    const std::int64_t start = TickUnits();
    // A negative maximum counts as 0. Example: 10 seconds gives 182 units after start.
    const std::int64_t deadline =
        start + std::min(SecondsToTickUnits(std::max<std::int32_t>(maxWait, 0)), MaxWaitUnits);
    const std::uint64_t startMs = GetTickCountMs();
    try {
        while (true) {
            if (attempt()) return finish(true);
            // A negative retry setting counts as 0, which retries without pausing.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::max<std::int32_t>(FSettings.Retry_Timeout_MS(), 0)));
            std::int64_t now = TickUnits();
            if (maxWait > 0) {
                // Progress is measured in milliseconds against the maximum. Example: 2500 ms of a
                // 10-second maximum gives 25; anything outside 0 to 100 shows 0.
                std::int64_t percent = static_cast<std::int64_t>(GetTickCountMs() - startMs) * 100 /
                                       (std::int64_t{maxWait} * 1000);
                form->SetProgress(percent >= 0 && percent <= 100 ? static_cast<int>(percent) : 0);
            }
            // The form appears only after more than 2 seconds as TickUnitsToSeconds rounds them,
            // which is from 46 units, about 2.5 s.
            if (TickUnitsToSeconds(now - start) > 2 && !form->Visible()) form->Show();
            // The test comes after an attempt and a sleep, so even a zero maximum makes at least
            // one retry.
            if (now > deadline) return finish(false);
        }
    } catch (...) {
        // The windows are restored before the exception goes on to the caller.
        finish(false);
        throw;
    }
}

std::int64_t SecondsToTickUnits(std::int64_t seconds) {
    // Roughly 18.2 units per second. Example: 10 gives 16750/92 = 182.
    return std::min(seconds * 1675 / 92, MaxWaitUnits);
}

std::int64_t TickUnitsToSeconds(std::int64_t units) {
    // Adding 9 before scaling rounds up short of a whole second. Example: 182 gives 191*92/1675 =
    // 10, and 46 gives 3.
    return (units + 9) * 92 / 1675;
}

std::string LockTypeName(int lockType) {
    static const char* const names[] = {
        "", "System Message Log", "Company List File", "Company File", "INI File", "Support File"};
    // The table is indexed by type minus 1, so type 1 takes the first, empty entry and types 2 to
    // 6 are named; any other type gives "".
    return (lockType >= 1 && lockType <= 6) ? names[lockType - 1] : "";
}

// Each type owns its own million-byte range, so two different valid type and reference pairs never
// share a byte. Example: type 3 with reference 42 gives offset 3000042.
std::uint64_t LockOffset(int lockType, int reference) {
    if (lockType < 1 || lockType > 6)
        throw ELockError(Format("Lock Type (%d) is out of range", lockType));
    if (reference < 0 || reference > 999999)
        throw ELockError(Format("%s Lock Reference (%d) is out of range",
                                LockTypeName(lockType).c_str(), reference));
    return static_cast<std::uint64_t>(lockType) * 1000000u + static_cast<std::uint64_t>(reference);
}

bool TLockFile::LockFileEx(std::uint64_t offset) {
    auto scope = ProcLog("LOCKUTILS.LockFileEx");
    RequireLockFile();
    int error = 0;
    TByteLockFile::TResult result;
    try {
        // The catch ends in RaiseShown, which throws, so result is used only after LockByte has
        // set it.
        result = FFile->LockByte(offset, error);
    } catch (const std::exception& e) {
        RaiseShown(
            Format("LockFile returned %s (see MSKB Article Q272582 for possible cause)", e.what()));
    }
    if (result == TByteLockFile::TResult::Done) return true;
    // Busy returns false, so WaitLoop retries. Every other result is raised with the system text
    // of the error code.
    if (result == TByteLockFile::TResult::Busy) return false;
    RaiseShown(Format("LockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)", error,
                      SysErrorMessage(error).c_str()));
}

bool TLockFile::UnLockFileEx(std::uint64_t offset) {
    auto scope = ProcLog("LOCKUTILS.UnLockFileEx");
    RequireLockFile();
    int error = 0;
    TByteLockFile::TResult result;
    try {
        result = FFile->UnlockByte(offset, error);
    } catch (const std::exception& e) {
        RaiseShown(Format("UnLockFile returned %s (see MSKB Article Q272582 for possible cause)",
                          e.what()));
    }
    if (result == TByteLockFile::TResult::Done) return true;
    // NotLocked returns false, which makes WaitLoop retry an unlock of a byte not held until its
    // deadline passes.
    if (result == TByteLockFile::TResult::NotLocked) return false;
    RaiseShown(Format("UnlockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)",
                      error, SysErrorMessage(error).c_str()));
}

bool TLockFile::GetFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.GetFileLock");
    // The offset is checked before the read-only test, so a bad type or reference throws in either
    // mode.
    std::uint64_t offset = LockOffset(lockType, reference);
    if (FReadOnly) return GrantReadOnly(lockType, reference);
    return WaitLoop("Waiting for access to the " + LockTypeName(lockType),
                    [this, offset] { return LockFileEx(offset); });
}

bool TLockFile::TryFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.TryFileLock");
    // A single attempt with no wait loop and no form.
    std::uint64_t offset = LockOffset(lockType, reference);
    if (FReadOnly) {
        // Only ever asked to see whether somebody holds the lock: the answer is read from the
        // lock file, and nothing is held afterwards to release.
        if (lockType != ltCompanyFile || !FFile->IsOpen()) return true;
        int error = 0;
        TByteLockFile::TResult result = FFile->Probe(offset, error);
        if (result == TByteLockFile::TResult::Error)
            RaiseShown(
                Format("LockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)",
                       error, SysErrorMessage(error).c_str()));
        return result == TByteLockFile::TResult::Done;
    }
    return LockFileEx(offset);
}

bool TLockFile::ReleaseFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.ReleaseFileLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    if (FReadOnly) return true;
    return WaitLoop("Unlocking the " + LockTypeName(lockType),
                    [this, offset] { return UnLockFileEx(offset); });
}

namespace {

const char* ResultWord(bool ok) {
    return ok ? "succeeded" : "failed";
}

} // namespace

// withReference changes only the log text; the reference-less overload locks reference 0.
void TLockFile::DoObtainLock(int lockType, int reference, bool withReference) {
    auto scope = ProcLog("LOCKUTILS.ObtainLock");
    std::string name = LockTypeName(lockType);
    if (withReference)
        DebugLogFmt("User %s requested a lock on %s, Ref %d", FUserName.c_str(), name.c_str(),
                    reference);
    else
        DebugLogFmt("User %s requested a lock on %s", FUserName.c_str(), name.c_str());
    TStopwatch watch;
    // GetFileLock returns false only when WaitLoop's deadline passes; everything else throws.
    bool ok = GetFileLock(lockType, reference);
    if (withReference)
        DebugLogFmt("User %s lock request for %s, Ref %d %s after %d ms", FUserName.c_str(),
                    name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    else
        DebugLogFmt("User %s lock request for %s %s after %d ms", FUserName.c_str(), name.c_str(),
                    ResultWord(ok), watch.ElapsedMs());
    if (!ok)
        throw ELockError(Format("%s Lock (%d) timed out after %d seconds", name.c_str(), reference,
                                FSettings.Max_Wait_Time_Seconds()));
}

void TLockFile::DoReleaseLock(int lockType, int reference, bool withReference) {
    auto scope = ProcLog("LOCKUTILS.ReleaseLock");
    std::string name = LockTypeName(lockType);
    if (withReference)
        DebugLogFmt("User %s requested an unlock on %s, Ref %d", FUserName.c_str(), name.c_str(),
                    reference);
    else
        DebugLogFmt("User %s requested an unlock on %s", FUserName.c_str(), name.c_str());
    TStopwatch watch;
    // A false result here means the byte was still not unlocked when the deadline passed.
    bool ok = ReleaseFileLock(lockType, reference);
    if (withReference)
        DebugLogFmt("User %s unlock request for %s, Ref %d %s after %d ms", FUserName.c_str(),
                    name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    else
        DebugLogFmt("User %s unlock request for %s %s after %d ms", FUserName.c_str(), name.c_str(),
                    ResultWord(ok), watch.ElapsedMs());
    if (!ok)
        throw ELockError(Format("%s Unlock (%d) timed out after %d seconds", name.c_str(),
                                reference, FSettings.Max_Wait_Time_Seconds()));
}

void TLockFile::ObtainLock(int lockType, int reference) {
    DoObtainLock(lockType, reference, true);
}
void TLockFile::ObtainLock(int lockType) {
    DoObtainLock(lockType, 0, false);
}

// Unlike ObtainLock, a refusal is returned as false rather than thrown, and nothing waits.
bool TLockFile::TryToLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.TryToLock");
    std::string name = LockTypeName(lockType);
    DebugLogFmt("User %s requested a lock on %s, Ref %d", FUserName.c_str(), name.c_str(),
                reference);
    TStopwatch watch;
    bool ok = TryFileLock(lockType, reference);
    DebugLogFmt("User %s lock request for %s, Ref %d %s after %d ms", FUserName.c_str(),
                name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    return ok;
}

void TLockFile::ReleaseLock(int lockType, int reference) {
    DoReleaseLock(lockType, reference, true);
}
void TLockFile::ReleaseLock(int lockType) {
    DoReleaseLock(lockType, 0, false);
}

bool TLockFile::CheckLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.CheckLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    RequireLockFile();
    // A read-only reader holds no locks, so it always reports false.
    if (FReadOnly) return false;
    int error = 0;
    // A FollowPath error is raised as an open failure; after it, the answer concerns the file now
    // at the lock file's path.
    if (FFile->FollowPath(error) == TByteLockFile::TResult::Error)
        throw ELockError(
            Format("Unable to open %s: %s", FLockFileName.c_str(), SysErrorMessage(error).c_str()));
    const bool held = FFile->HoldsOnCurrentFile(offset);
    DebugLogFmt("User %s %s the lock on %s, Ref %d", FUserName.c_str(), held ? "holds" : "has lost",
                LockTypeName(lockType).c_str(), reference);
    return held;
}

// The load runs inside INI File lock 1 so that two processes do not read it while another one
// writes it. The catch releases that lock before the exception goes on. In read-only mode both
// calls are granted at once.
void TLockFile::LoadLockSettings(const std::string& iniName) {
    DebugLog("Looking for " + iniName);
    if (FileExists(iniName)) {
        DebugLog("Loading Lock Settings from " + iniName);
        ObtainLock(ltIniFile, 1);
        try {
            std::string missing;
            LoadObjFromIniFile(&FSettings, iniName, missing, "Lock Settings");
        } catch (...) {
            ReleaseLock(ltIniFile, 1);
            throw;
        }
        ReleaseLock(ltIniFile, 1);
    } else {
        DebugLog(iniName + " does not exist, using default lock settings.");
    }
}

void TLockFile::Open(const std::string& lockFileName, const std::string& userName,
                     const std::string& lockSettingsIniName) {
    DebugLog("LOCKUTILS.Initialization Started");
    FUserName = userName;
    FReadOnly = false;
    FLockFileName = lockFileName;
    int error = 0;
    // EEXIST is accepted, so a lock file that is already there is reused rather than treated as a
    // failure.
    if (!TByteLockFile::Create(lockFileName, LockFileSize, error) && error != EEXIST) {
        DebugLogFmt("Unable to create %s", lockFileName.c_str());
        throw ELockError(Format("Unable to create %s: %s", lockFileName.c_str(),
                                SysErrorMessage(error).c_str()));
    }
    if (!FFile->Open(lockFileName, error, LockFileSize)) {
        DebugLogFmt("Unable to open %s", lockFileName.c_str());
        throw ELockError(
            Format("Unable to open %s: %s", lockFileName.c_str(), SysErrorMessage(error).c_str()));
    }
    DebugLogFmt("LOCKUTILS.Initialization - Lock File %s is ready to use", lockFileName.c_str());

    // The settings load after the file is open because loading takes a lock in that file; until
    // then the defaults of the timeouts apply.
    LoadLockSettings(lockSettingsIniName);
    DebugLog("LOCKUTILS.Initialization Completed");
}

void TLockFile::OpenReadOnly(const std::string& lockFileName, const std::string& userName,
                             const std::string& lockSettingsIniName) {
    DebugLog("LOCKUTILS.Initialization Started");
    FUserName = userName;
    FLockFileName = lockFileName;
    // The flag is set before the file is opened, so LoadLockSettings goes through the read-only
    // grants even when no lock file exists.
    FReadOnly = true;
    int error = 0;
    // Without a lock file nobody holds anything; with one, its locks tell who is working.
    if (FFile->OpenForReading(FLockFileName, error))
        DebugLogFmt("LOCKUTILS.Initialization - Lock File %s is read only", FLockFileName.c_str());
    else
        DebugLogFmt("LOCKUTILS.Initialization - reading without Lock File %s",
                    FLockFileName.c_str());
    LoadLockSettings(lockSettingsIniName);
    DebugLog("LOCKUTILS.Initialization Completed");
}

void TLockFile::Close() {
    DebugLog("LOCKUTILS.Finalization Started");
    FFile->Close();
    // After Close, RequireLockFile throws until Open or OpenReadOnly runs again.
    FReadOnly = false;
    DebugLog("LOCKUTILS.Finalization Completed");
}

// FFile is made here and never reset in this file, so the methods use it without a null test.
TLockFile::TLockFile() : FFile(std::make_unique<TByteLockFile>()) {}

TLockFile::~TLockFile() = default;

bool TLockFile::IsOpen() const {
    return FFile->IsOpen();
}

TLockWaitUI& TLockFile::WaitUI() const {
    static TLockWaitUI console;
    // Without an installed FWaitUI, one shared default TLockWaitUI answers for every instance.
    return FWaitUI ? *FWaitUI : console;
}

const TClassInfo& TLockSettings::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo i{"TLockSettings", &TPersistent::StaticClassInfo(), {}};
        // The INI key names map to the private fields, which the Max_Wait_Time_Seconds() and
        // Retry_Timeout_MS() accessors read.
        TPropertyBuilder<TLockSettings>(i)
            .Integer("Max_Wait_Time_Seconds", &TLockSettings::FMax_Wait_Time_Seconds)
            .Integer("Retry_Timeout_MS", &TLockSettings::FRetry_Timeout_MS);
        return i;
    }();
    return info;
}

const TClassInfo& TLockSettings::ClassInfo() const {
    return StaticClassInfo();
}
