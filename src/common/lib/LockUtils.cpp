#include "common/lib/LockUtils.h"

#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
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

constexpr std::int64_t MaxWaitUnits = 39045157;
constexpr int MaxMessageLength = 255;

TByteLockFile GLockFile;
std::string GUserName;
bool GReadOnly = false;
std::string GLockFileName;

// A lock file holds this many zero bytes when made; only its byte ranges are ever used.
constexpr std::size_t LockFileSize = 7;

std::unique_ptr<TLockSettings>& SettingsInstance() {
    static std::unique_ptr<TLockSettings> instance;
    return instance;
}

std::int64_t TickUnits() {
    return static_cast<std::int64_t>(GetTickCountMs() / 55);
}

// Milliseconds from the high-resolution counter.
class TStopwatch {
public:
    TStopwatch() : FStart(QueryPerformanceCounterValue()) {}
    int ElapsedMs() const {
        std::int64_t freq = QueryPerformanceFrequencyValue();
        if (freq <= 0) return 0;
        return static_cast<int>((QueryPerformanceCounterValue() - FStart) * 1000 / freq);
    }

private:
    std::int64_t FStart;
};

[[noreturn]] void RaiseShown(const std::string& text) {
    std::string message = text.substr(0, MaxMessageLength);
    DebugLog(message);
    LockWaitUI().ShowErrorMessage(message);
    throw ELockError(message);
}

void RequireLockFile() {
    if (!GLockFile.IsOpen() && !GReadOnly)
        throw ELockError("The Lock File has not been initialized");
}

// Reading only: the company lock is refused, the others are granted without a lock.
bool GrantReadOnly(int lockType, int reference) {
    if (lockType == ltCompanyFile)
        throw ELockError(Format("%s Lock (%d) cannot be taken: the lock file %s cannot be written",
                                LockTypeName(lockType).c_str(), reference, GLockFileName.c_str()));
    return true;
}

// The attempt loop shared by locking and unlocking.
template <class TAttempt>
bool WaitLoop(int lockType, const std::string& caption, TAttempt attempt) {
    if (attempt()) return true;

    TLockWaitUI& ui = LockWaitUI();
    std::unique_ptr<TDelayForm> form = ui.CreateDelayForm();
    form->SetCaption(caption);
    form->SetProgress(0);
    ui.DisableOtherWindows();
    auto finish = [&](bool result) {
        ui.EnableOtherWindows();
        form->Close();
        form.reset();
        return result;
    };

    const std::int32_t maxWait = LockSettings().Max_Wait_Time_Seconds();
    const std::int64_t start = TickUnits();
    const std::int64_t deadline =
        start + std::min(SecondsToTickUnits(std::max<std::int32_t>(maxWait, 0)), MaxWaitUnits);
    const std::uint64_t startMs = GetTickCountMs();
    try {
        while (true) {
            if (attempt()) return finish(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::max<std::int32_t>(LockSettings().Retry_Timeout_MS(), 0)));
            std::int64_t now = TickUnits();
            if (maxWait > 0) {
                std::int64_t percent = static_cast<std::int64_t>(GetTickCountMs() - startMs) * 100 /
                                       (std::int64_t{maxWait} * 1000);
                form->SetProgress(percent >= 0 && percent <= 100 ? static_cast<int>(percent) : 0);
            }
            if (TickUnitsToSeconds(now - start) > 2 && !form->Visible()) form->Show();
            if (now > deadline) return finish(false);
        }
    } catch (...) {
        finish(false);
        throw;
    }
}

} // namespace

std::int64_t SecondsToTickUnits(std::int64_t seconds) {
    return std::min(seconds * 1675 / 92, MaxWaitUnits);
}

std::int64_t TickUnitsToSeconds(std::int64_t units) {
    return (units + 9) * 92 / 1675;
}

std::string LockTypeName(int lockType) {
    static const char* const names[] = {
        "", "System Message Log", "Company List File", "Company File", "INI File", "Support File"};
    return (lockType >= 1 && lockType <= 6) ? names[lockType - 1] : "";
}

std::uint64_t LockOffset(int lockType, int reference) {
    if (lockType < 1 || lockType > 6)
        throw ELockError(Format("Lock Type (%d) is out of range", lockType));
    if (reference < 0 || reference > 999999)
        throw ELockError(Format("%s Lock Reference (%d) is out of range",
                                LockTypeName(lockType).c_str(), reference));
    return static_cast<std::uint64_t>(lockType) * 1000000u + static_cast<std::uint64_t>(reference);
}

bool LockFileEx(std::uint64_t offset) {
    auto scope = ProcLog("LOCKUTILS.LockFileEx");
    RequireLockFile();
    int error = 0;
    TByteLockFile::TResult result;
    try {
        result = GLockFile.LockByte(offset, error);
    } catch (const std::exception& e) {
        RaiseShown(
            Format("LockFile returned %s (see MSKB Article Q272582 for possible cause)", e.what()));
    }
    if (result == TByteLockFile::TResult::Done) return true;
    if (result == TByteLockFile::TResult::Busy) return false;
    RaiseShown(Format("LockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)", error,
                      SysErrorMessage(error).c_str()));
}

bool UnLockFileEx(std::uint64_t offset) {
    auto scope = ProcLog("LOCKUTILS.UnLockFileEx");
    RequireLockFile();
    int error = 0;
    TByteLockFile::TResult result;
    try {
        result = GLockFile.UnlockByte(offset, error);
    } catch (const std::exception& e) {
        RaiseShown(Format("UnLockFile returned %s (see MSKB Article Q272582 for possible cause)",
                          e.what()));
    }
    if (result == TByteLockFile::TResult::Done) return true;
    if (result == TByteLockFile::TResult::NotLocked) return false;
    RaiseShown(Format("UnlockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)",
                      error, SysErrorMessage(error).c_str()));
}

bool GetFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.GetFileLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    if (GReadOnly) return GrantReadOnly(lockType, reference);
    return WaitLoop(lockType, "Waiting for access to the " + LockTypeName(lockType),
                    [offset] { return LockFileEx(offset); });
}

bool TryFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.TryFileLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    if (GReadOnly) {
        // Only ever asked to see whether somebody holds the lock: the answer is read from the
        // lock file, and nothing is held afterwards to release.
        if (lockType != ltCompanyFile || !GLockFile.IsOpen()) return true;
        int error = 0;
        TByteLockFile::TResult result = GLockFile.Probe(offset, error);
        if (result == TByteLockFile::TResult::Error)
            RaiseShown(
                Format("LockFile Error [%d] %s (see MSKB Article Q272582 for possible cause)",
                       error, SysErrorMessage(error).c_str()));
        return result == TByteLockFile::TResult::Done;
    }
    return LockFileEx(offset);
}

bool ReleaseFileLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.ReleaseFileLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    if (GReadOnly) return true;
    return WaitLoop(lockType, "Unlocking the " + LockTypeName(lockType),
                    [offset] { return UnLockFileEx(offset); });
}

namespace {

const char* ResultWord(bool ok) {
    return ok ? "succeeded" : "failed";
}

void DoObtainLock(int lockType, int reference, bool withReference) {
    auto scope = ProcLog("LOCKUTILS.ObtainLock");
    std::string name = LockTypeName(lockType);
    if (withReference)
        DebugLogFmt("User %s requested a lock on %s, Ref %d", GUserName.c_str(), name.c_str(),
                    reference);
    else
        DebugLogFmt("User %s requested a lock on %s", GUserName.c_str(), name.c_str());
    TStopwatch watch;
    bool ok = GetFileLock(lockType, reference);
    if (withReference)
        DebugLogFmt("User %s lock request for %s, Ref %d %s after %d ms", GUserName.c_str(),
                    name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    else
        DebugLogFmt("User %s lock request for %s %s after %d ms", GUserName.c_str(), name.c_str(),
                    ResultWord(ok), watch.ElapsedMs());
    if (!ok)
        throw ELockError(Format("%s Lock (%d) timed out after %d seconds", name.c_str(), reference,
                                LockSettings().Max_Wait_Time_Seconds()));
}

void DoReleaseLock(int lockType, int reference, bool withReference) {
    auto scope = ProcLog("LOCKUTILS.ReleaseLock");
    std::string name = LockTypeName(lockType);
    if (withReference)
        DebugLogFmt("User %s requested an unlock on %s, Ref %d", GUserName.c_str(), name.c_str(),
                    reference);
    else
        DebugLogFmt("User %s requested an unlock on %s", GUserName.c_str(), name.c_str());
    TStopwatch watch;
    bool ok = ReleaseFileLock(lockType, reference);
    if (withReference)
        DebugLogFmt("User %s unlock request for %s, Ref %d %s after %d ms", GUserName.c_str(),
                    name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    else
        DebugLogFmt("User %s unlock request for %s %s after %d ms", GUserName.c_str(), name.c_str(),
                    ResultWord(ok), watch.ElapsedMs());
    if (!ok)
        throw ELockError(Format("%s Unlock (%d) timed out after %d seconds", name.c_str(),
                                reference, LockSettings().Max_Wait_Time_Seconds()));
}

} // namespace

void ObtainLock(int lockType, int reference) {
    DoObtainLock(lockType, reference, true);
}
void ObtainLock(int lockType) {
    DoObtainLock(lockType, 0, false);
}

bool TryToLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.TryToLock");
    std::string name = LockTypeName(lockType);
    DebugLogFmt("User %s requested a lock on %s, Ref %d", GUserName.c_str(), name.c_str(),
                reference);
    TStopwatch watch;
    bool ok = TryFileLock(lockType, reference);
    DebugLogFmt("User %s lock request for %s, Ref %d %s after %d ms", GUserName.c_str(),
                name.c_str(), reference, ResultWord(ok), watch.ElapsedMs());
    return ok;
}

void ReleaseLock(int lockType, int reference) {
    DoReleaseLock(lockType, reference, true);
}
void ReleaseLock(int lockType) {
    DoReleaseLock(lockType, 0, false);
}

bool CheckLock(int lockType, int reference) {
    auto scope = ProcLog("LOCKUTILS.CheckLock");
    std::uint64_t offset = LockOffset(lockType, reference);
    RequireLockFile();
    if (GReadOnly) return false;
    int error = 0;
    if (GLockFile.FollowPath(error) == TByteLockFile::TResult::Error)
        throw ELockError(
            Format("Unable to open %s: %s", GLockFileName.c_str(), SysErrorMessage(error).c_str()));
    const bool held = GLockFile.HoldsOnCurrentFile(offset);
    DebugLogFmt("User %s %s the lock on %s, Ref %d", GUserName.c_str(), held ? "holds" : "has lost",
                LockTypeName(lockType).c_str(), reference);
    return held;
}

namespace {

void LoadLockSettings() {
    std::string iniName = DirManager().GetCompanyIniFileName();
    DebugLog("Looking for " + iniName);
    if (FileExists(iniName)) {
        DebugLog("Loading Lock Settings from " + iniName);
        ObtainLock(ltIniFile, 1);
        try {
            std::string missing;
            LoadObjFromIniFile(&LockSettings(), iniName, missing, "Lock Settings");
        } catch (...) {
            ReleaseLock(ltIniFile, 1);
            throw;
        }
        ReleaseLock(ltIniFile, 1);
    } else {
        DebugLog(iniName + " does not exist, using default lock settings.");
    }
}

} // namespace

void LockUtilsInitialization() {
    DebugLog("LOCKUTILS.Initialization Started");
    GUserName = ApplicationInfo().UserName();

    std::string lockFileName = DirManager().GetLockFileName();
    GReadOnly = false;
    GLockFileName = lockFileName;
    int error = 0;
    if (!TByteLockFile::Create(lockFileName, LockFileSize, error) && error != EEXIST) {
        DebugLogFmt("Unable to create %s", lockFileName.c_str());
        throw ELockError(Format("Unable to create %s: %s", lockFileName.c_str(),
                                SysErrorMessage(error).c_str()));
    }
    if (!GLockFile.Open(lockFileName, error, LockFileSize)) {
        DebugLogFmt("Unable to open %s", lockFileName.c_str());
        throw ELockError(
            Format("Unable to open %s: %s", lockFileName.c_str(), SysErrorMessage(error).c_str()));
    }
    DebugLogFmt("LOCKUTILS.Initialization - Lock File %s is ready to use", lockFileName.c_str());

    LoadLockSettings();
    DebugLog("LOCKUTILS.Initialization Completed");
}

void LockUtilsInitializationReadOnly() {
    DebugLog("LOCKUTILS.Initialization Started");
    GUserName = ApplicationInfo().UserName();
    GLockFileName = DirManager().GetLockFileName();
    GReadOnly = true;
    int error = 0;
    // Without a lock file nobody holds anything; with one, its locks tell who is working.
    if (GLockFile.OpenForReading(GLockFileName, error))
        DebugLogFmt("LOCKUTILS.Initialization - Lock File %s is read only", GLockFileName.c_str());
    else
        DebugLogFmt("LOCKUTILS.Initialization - reading without Lock File %s",
                    GLockFileName.c_str());
    LoadLockSettings();
    DebugLog("LOCKUTILS.Initialization Completed");
}

bool LockUtilsReadOnly() {
    return GReadOnly;
}

void LockUtilsFinalization() {
    DebugLog("LOCKUTILS.Finalization Started");
    GLockFile.Close();
    GReadOnly = false;
    FreeLockSettings();
    DebugLog("LOCKUTILS.Finalization Completed");
}

const TClassInfo& TLockSettings::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo i{"TLockSettings", &TPersistent::StaticClassInfo(), {}};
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

TLockSettings& LockSettings() {
    auto& instance = SettingsInstance();
    if (!instance) instance = std::make_unique<TLockSettings>();
    return *instance;
}

void FreeLockSettings() {
    SettingsInstance().reset();
}
