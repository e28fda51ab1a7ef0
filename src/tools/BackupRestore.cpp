#include "tools/BackupRestore.h"

#include "common/database/Win1252.h"
#include "common/lib/CRCFileUtils.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/SysUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "tools/BackupUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::function<double()>& ClockHook() {
    static std::function<double()> hook;
    return hook;
}

// Paths come from the file system as UTF-8; messages are Windows-1252.
std::string Shown(const std::string& path) {
    return Utf8ToWin1252Lenient(path);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += "\r";
        text += names[i];
    }
    return text;
}

// The main window's busy state for the length of one company's backup or restore.
class TBusyGuard {
public:
    TBusyGuard(IBackupRestoreHost& host, const std::string& text) : FHost(host) {
        FHost.BeginBusy(text);
    }
    ~TBusyGuard() { FHost.EndBusy(); }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    IBackupRestoreHost& FHost;
};

// Whether this process has the company open (and so holds its lock): the company of that GUID
// that is the list's current one, as two folders may carry one GUID.
bool OpenHere(const TCompanyListManager& list, const TCompanyListItem& company,
              const std::string& openGUID) {
    return !openGUID.empty() && company.GUID == openGUID && list.CurrentCompany() == &company;
}

// Holds a company's lock for the length of a restore unless this process holds it already.
// The lock is named by the company's lock reference, as the process that has it open names it.
class TCompanyLockGuard {
public:
    TCompanyLockGuard(TCompanyListManager& list, const TCompanyListItem& company,
                      const std::string& openGUID)
        : FLocks(list.Locks()), FReference(company.LockReference()) {
        FHeld = FLocks.TryToLock(ltCompanyFile, FReference);
        // A lock that cannot be taken is ours when this process has the company open.
        if (!FHeld && !OpenHere(list, company, openGUID))
            throw EBackupRestoreError("The company " + company.Name +
                                      " is open in another copy of the program. Close it there "
                                      "and try again.");
    }
    ~TCompanyLockGuard() {
        if (!FHeld) return;
        try {
            FLocks.ReleaseLock(ltCompanyFile, FReference);
        } catch (...) {
        }
    }
    TCompanyLockGuard(const TCompanyLockGuard&) = delete;
    TCompanyLockGuard& operator=(const TCompanyLockGuard&) = delete;

private:
    TLockFile& FLocks;
    int FReference;
    bool FHeld = false;
};

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Makes what was written to a folder survive a crash; best effort.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The company's folder without its trailing separator.
std::string FolderOf(const TCompanyListItem& company) {
    const std::string folder = ExcludeTrailingPathDelimiter(company.Folder);
    if (folder.empty() || folder == "/")
        throw EBackupRestoreError("The company " + company.Name + " has no folder.");
    return folder;
}

// A restore unpacks the archive into the staging folder beside the company's and puts it in
// the company folder's place only once it has been judged whole; where the file system cannot
// exchange two folders, the company folder is moved aside to the replaced folder for a moment.
// The names carry an extension, so the company list never takes them for companies.
std::string StagingFolder(const std::string& folder) {
    return folder + ".restoring";
}

std::string ReplacedFolder(const std::string& folder) {
    return folder + ".replaced";
}

// Clears away what an interrupted restore of this folder left; only while no restore of it can
// be running (its company's lock is held). A company folder that an interrupted restore had
// moved aside and not yet replaced comes back.
void RemoveRestoreLeftovers(const std::string& folder) {
    std::error_code ec;
    const std::string replaced = ReplacedFolder(folder);
    if (!fs::exists(folder, ec) && fs::is_directory(replaced, ec)) fs::rename(replaced, folder, ec);
    RemoveTree(StagingFolder(folder));
    RemoveTree(replaced);
}

// The staging folder of one restore, removed with what is in it unless it became the company
// folder.
class TStagingFolder {
public:
    explicit TStagingFolder(const std::string& folder) : FPath(StagingFolder(folder)) {
        if (::mkdir(FPath.c_str(), 0777) != 0)
            throw EBackupRestoreError("Cannot create the folder " + Shown(FPath) + ": " +
                                      SysErrorMessage(errno));
    }
    ~TStagingFolder() {
        if (!FKept) RemoveTree(FPath);
    }
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    void Keep() { FKept = true; }

private:
    std::string FPath;
    bool FKept = false;
};

// Makes every file and folder below the staged folder durable before it replaces anything.
void SyncTree(const std::string& root) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) SyncFolder(it->path().string());
    SyncFolder(root);
}

// Puts the staged folder in the company folder's place. Exchanging the two names is one step,
// so there is never a moment without a company folder; the staged name then holds the
// previous contents, which go with it.
void SwapIn(TStagingFolder& staged, const std::string& folder) {
    SyncTree(staged.Path());
    const std::string parent = ExtractFilePath(folder);
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (::rename(staged.Path().c_str(), folder.c_str()) != 0)
            throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                      SysErrorMessage(errno));
        staged.Keep();
        SyncFolder(parent);
        return;
    }
    if (::renameat2(AT_FDCWD, staged.Path().c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) ==
        0) {
        SyncFolder(parent);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                  SysErrorMessage(errno));
    // A file system that cannot exchange: the company folder goes aside for a moment.
    const std::string replaced = ReplacedFolder(folder);
    RemoveTree(replaced);
    if (::rename(folder.c_str(), replaced.c_str()) != 0)
        throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                  SysErrorMessage(errno));
    if (::rename(staged.Path().c_str(), folder.c_str()) != 0) {
        const int err = errno;
        ::rename(replaced.c_str(), folder.c_str());
        throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                  SysErrorMessage(err));
    }
    staged.Keep();
    SyncFolder(parent);
    RemoveTree(replaced);
}

// The header of an extracted data file, accepted only when the whole file loads (checksum and
// body) and it names a company: a damaged archive never replaces a company.
bool LoadBackupDataFile(const std::string& fileName, TCompanyHeaderFields& header) {
    try {
        TCompanyHeaderBlock block{};
        if (!ReadCompanyHeader(fileName, block)) return false;
        TCompanyData scratch(nullptr); // the data alone: no company is opened or locked
        LoadCompanyFile(scratch, fileName);
        header = DecodeCompanyHeader(block);
    } catch (const std::exception&) {
        return false;
    }
    return !header.GUID.empty();
}

} // namespace

double BackupNow() {
    if (ClockHook()) return ClockHook()();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    Date day = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return JoinBackupDate(day, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

void SetBackupClock(std::function<double()> clock) {
    ClockHook() = std::move(clock);
}

// A host without a status display shows no progress.
void IBackupRestoreHost::BeginBusy(const std::string&) {}

void IBackupRestoreHost::ShowProgress(int) {}

void IBackupRestoreHost::EndBusy() {}

TBackupRestore::TBackupRestore(TCompanySession& session, TBackupRestoreMode mode,
                               IBackupRestoreHost& host)
    : FSession(session), FMode(mode), FHost(host) {
    FLocation = TrimText(FSession.Settings().Last_Backup_Folder);
    if (FLocation.empty()) FLocation = FSession.Dirs().GetBackupDir();
    FillCompanyList();
}

void TBackupRestore::SetLocation(const std::string& folder) {
    FLocation = folder;
    FSession.Settings().Last_Backup_Folder = folder;
    FillCompanyList();
}

std::string TBackupRestore::BackupFileName(const TCompanyListItem& company) {
    return ExtractFileName(ExcludeTrailingPathDelimiter(company.Folder)) + ".zip";
}

std::string TBackupRestore::ArchiveName(const TCompanyListItem& company) const {
    return IncludeTrailingPathDelimiter(FLocation) + BackupFileName(company);
}

std::string TBackupRestore::UniqueFileName(const std::string& fileName) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) return fileName;
    const std::string folder = ExtractFilePath(fileName);
    const std::string ext = ExtractFileExt(fileName);
    std::string stem = ExtractFileName(fileName);
    stem.resize(stem.size() - ext.size());
    for (int n = 1;; ++n) {
        std::string candidate = folder + stem + std::to_string(n) + ext;
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

std::string TBackupRestore::FormatListTime(std::time_t time) {
    std::tm local{};
    if (!localtime_r(&time, &local)) return "Unknown";
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d%s", local.tm_mday, local.tm_mon + 1,
                  (local.tm_year + 1900) % 100, hour, local.tm_min,
                  local.tm_hour < 12 ? "am" : "pm");
    return text;
}

std::string TBackupRestore::MomentInWords(double backupDate, double now) {
    int32_t day = 0, seconds = 0, today = 0, nowSeconds = 0;
    SplitBackupDate(backupDate, day, seconds);
    SplitBackupDate(now, today, nowSeconds);
    std::string words = day == today ? std::string("today") : "on " + DateToText(day);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return words + " at " + time;
}

std::string TBackupRestore::ArchiveDateText(const std::string& archive) const {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0) return "Unknown";
    return FormatListTime(st.st_mtime);
}

void TBackupRestore::FillCompanyList() {
    FEntries.clear();
    TCompanyListManager& list = FSession.Companies();
    for (int i = 0; i < list.Count(); ++i) {
        TCompanyListItem* company = list.Item(i);
        const std::string archive = ArchiveName(*company);
        const bool hasArchive = FileExists(archive);
        TBackupListEntry entry;
        entry.Company = company;
        if (FMode == brBackup) {
            if (!company->Active) continue;
            if (company->BackupDate == 0)
                entry.Text = company->Name + " (No backup)";
            else if (hasArchive)
                entry.Text = company->Name + " (Backup date " + ArchiveDateText(archive) + ")";
            else
                entry.Text = company->Name + " (No backup in this location)";
        } else {
            if (company->BackupDate == 0 || !hasArchive) continue;
            entry.Text = company->Name + " (Backup date " + ArchiveDateText(archive) + ")";
        }
        FEntries.push_back(std::move(entry));
    }
}

void TBackupRestore::SelectAll() {
    for (TBackupListEntry& entry : FEntries)
        entry.Checked = true;
}

void TBackupRestore::ClearAll() {
    for (TBackupListEntry& entry : FEntries)
        entry.Checked = false;
}

bool TBackupRestore::AnyChecked() const {
    for (const TBackupListEntry& entry : FEntries)
        if (entry.Checked) return true;
    return false;
}

void TBackupRestore::Execute() {
    if (DirectoryExists(FLocation) && !AnyChecked()) {
        if (FMode == brBackup)
            FHost.ShowMessage("Backup", "No company was ticked, so nothing was backed up.");
        else
            FHost.ShowMessage("Restore", "No company was ticked, so nothing was restored.");
    } else if (DirectoryExists(FLocation)) {
        if (FMode == brBackup)
            BackupSelected();
        else
            RestoreSelected();
    } else if (FMode == brBackup) {
        FHost.ShowMessage("Backup Failed",
                          "The backup failed because the selected location does not exist.");
    } else {
        FHost.ShowMessage("Restore Failed",
                          "The restore failed because the selected location does not exist.");
    }
}

std::vector<std::string> TBackupRestore::BackupSelected() {
    const double now = BackupNow();
    std::vector<std::string> names;
    for (TBackupListEntry& entry : FEntries) {
        if (!entry.Checked) continue;
        TCompanyListItem& company = *entry.Company;
        company.BackupDate = now;
        // A damaged data file raises here and ends the whole run.
        company.SaveHeaderToFile();
        if (BackupCompany(company)) names.push_back(company.Name);
    }
    if (!names.empty())
        FHost.ShowPictureMessage(34, "Backup Completed",
                                 "The following companies were backed up: \r\r" + JoinNames(names),
                                 "Close");
    return names;
}

bool TBackupRestore::BackupCompany(TCompanyListItem& company) {
    try {
        if (!DirectoryExists(FLocation)) {
            if (!FHost.AskWithButtons("Create folder?",
                                      "Folder " + Shown(FLocation) +
                                          " does not exist.\rDo you want to create it now?",
                                      "Create Folder", true, "Cancel"))
                return false;
            EnsureDirectory(FLocation);
        }
        const std::string archive = ArchiveName(company);

        TBusyGuard busy(FHost, "Backing up " + company.Name);
        const std::string dataFile = company.DataFilePath();
        if (!FileExists(dataFile))
            throw EBackupRestoreError("The system cannot find the company data file \"" +
                                      Shown(dataFile) + "\".");
        RemoveLeftovers(company, archive);
        TDrBackup backup;
        // The new archive replaces the previous one only once it is complete; a name that a
        // file cannot be renamed over makes the next free name.
        std::error_code ec;
        const fs::file_status existing = fs::symlink_status(archive, ec);
        backup.ZipName =
            fs::exists(existing) && !fs::is_regular_file(existing) && !fs::is_symlink(existing)
                ? UniqueFileName(archive)
                : archive;
        backup.RootDir = company.Folder;
        backup.ProgressCallback = [this](const std::string&, int percent) {
            FHost.ShowProgress(percent);
        };
        backup.RunArchive();
        return true;
    } catch (const std::exception& e) {
        FHost.ShowMessage("Backup Failed",
                          "The backup for " + company.Name + " failed: \r\n" + e.what());
        return false;
    }
}

std::vector<std::string> TBackupRestore::RestoreSelected() {
    std::vector<std::string> names;
    for (TBackupListEntry& entry : FEntries) {
        if (!entry.Checked) continue;
        const std::string tickedGUID = entry.Company->GUID;
        TCompanyListItem* restored = nullptr;
        if (!RestoreCompany(*entry.Company, restored)) continue;
        names.push_back(restored ? restored->Name : entry.Company->Name);
        // What is in memory must not be saved over the restored file.
        const std::string current = FSession.Companies().CurrentCompanyGUID();
        if (!current.empty() && (tickedGUID == current || (restored && restored->GUID == current)))
            FHost.ReopenCompany(current);
    }
    if (!names.empty())
        FHost.ShowPictureMessage(34, "Restore Completed",
                                 "The following companies were restored: \r\r" + JoinNames(names),
                                 "Close");
    return names;
}

bool TBackupRestore::RestoreCompany(TCompanyListItem& company, TCompanyListItem*& restored) {
    restored = nullptr;
    const std::string name = company.Name;
    const std::string archive = ArchiveName(company);
    if (!FileExists(archive)) {
        FHost.ShowMessage("Restore Failed", "The restore for " + name +
                                                " failed: \n\r\n\rThe system cannot find the "
                                                "backup file \"" +
                                                Shown(archive) + "\".");
        return false;
    }
    try {
        TBusyGuard busy(FHost, "Restoring company");
        const std::string openGUID = FHost.OpenCompanyGUID();
        // No other copy of the program may have the company open while its archive is unpacked
        // beside its folder and put in its place.
        TCompanyLockGuard lock(FSession.Companies(), company, openGUID);
        const std::string folder = FolderOf(company);
        RemoveRestoreLeftovers(folder);
        TDrBackup::RemovePartialArchives(archive);

        // The archive is judged and unpacked once; what is loaded and then put in place is
        // what was unpacked.
        TStagingFolder staged(folder);
        const std::string dataName = FSession.Dirs().GetDataFileName();
        TDrRestore extract;
        extract.ZipName = archive;
        extract.RootDir = company.Folder;
        extract.DestDir = staged.Path();
        extract.ProgressCallback = [this](const std::string&, int percent) {
            FHost.ShowProgress(percent);
        };
        if (!extract.ExtractAll(dataName)) {
            FHost.ShowInformation("Restore", "Backup file for " + Shown(archive) +
                                                 " could not be extracted into a temporary "
                                                 "folder.");
            return false;
        }
        TCompanyHeaderFields header;
        if (!LoadBackupDataFile(staged.File(dataName), header)) {
            FHost.ShowInformation("Restore",
                                  "The file " + Shown(archive) + " is not a valid backup file.");
            return false;
        }
        std::string question;
        if (header.GUID != company.GUID)
            question = "The backup file is not for the selected company (" + header.Name +
                       "). Are you sure you want to restore this file?";
        else
            question = "Restore the latest backup of " + company.Name + " which was saved " +
                       MomentInWords(header.BackupDate, BackupNow()) + ". Are you sure?";
        if (!FHost.AskWithButtons("Restore", question, "Restore", false, "Cancel")) return false;

        TCompanyListManager& list = FSession.Companies();
        // The ticked company's own archive goes to its own folder, whichever other folder
        // carries its GUID too; another company's goes to the one folder that carries it.
        TCompanyListItem* target = &company;
        if (header.GUID != company.GUID) {
            std::vector<TCompanyListItem*> carriers = list.FindAllByGUID(header.GUID);
            if (carriers.size() > 1)
                throw EBackupRestoreError(list.SharedGUIDWarning(*carriers.front()));
            target = carriers.empty() ? nullptr : carriers.front();
        }
        bool added = false;
        if (!target) {
            std::string newGUID;
            list.AddCompany(header.Name, header.GUID, newGUID, std::string());
            target = list.FindByGUID(newGUID);
            if (!target || target->Folder.empty())
                throw EBackupRestoreError("There is no free company folder for " + header.Name +
                                          ".");
            added = true;
        }
        try {
            std::optional<TCompanyLockGuard> targetLock;
            if (target != &company) targetLock.emplace(FSession.Companies(), *target, openGUID);
            SwapIn(staged, FolderOf(*target));
        } catch (...) {
            // A company added for this restore goes again with its empty folder.
            if (added) {
                try {
                    list.DeleteCompany(target->GUID);
                } catch (...) {
                }
            }
            throw;
        }
        target->Active = true;
        if (target->Name != header.Name) target->Name = header.Name;
        restored = target;
        return true;
    } catch (const std::exception& e) {
        FHost.ShowMessage("Restore Failed", "The restore for " + name + " failed: \r" + e.what());
        return false;
    }
}

void TBackupRestore::RemoveLeftovers(const TCompanyListItem& company,
                                     const std::string& archive) const {
    TDrBackup::RemovePartialArchives(archive);
    // A restore of the company may be running in another process only while it holds the
    // company's lock; this process holds it while the company is open here.
    const int reference = company.LockReference();
    bool held = false;
    try {
        held = FSession.Locks().TryToLock(ltCompanyFile, reference);
        if (held || OpenHere(FSession.Companies(), company, FHost.OpenCompanyGUID()))
            RemoveRestoreLeftovers(FolderOf(company));
    } catch (const std::exception&) {
    }
    if (held) {
        try {
            FSession.Locks().ReleaseLock(ltCompanyFile, reference);
        } catch (...) {
        }
    }
}
