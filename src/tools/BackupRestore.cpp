#include "tools/BackupRestore.h"

#include "common/lib/CRCFileUtils.h"
#include "model/CompanyFile.h"
#include "common/database/Win1252.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/SysUtils.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "tools/BackupUtils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A folder of this process's own inside the temp folder, so that nobody else can put a file
// or a link where the extracted data file goes. Removed with its contents at the end.
class TPrivateTempDir {
public:
    TPrivateTempDir() {
        std::string pattern = DirManager().GetTempDir() + "ravelin-restore-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw EBackupRestoreError("Cannot create a temporary folder in " +
                                      Shown(DirManager().GetTempDir()) + ": " +
                                      SysErrorMessage(errno));
        FPath = pattern + "/";
    }
    ~TPrivateTempDir() {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    TPrivateTempDir(const TPrivateTempDir&) = delete;
    TPrivateTempDir& operator=(const TPrivateTempDir&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Holds a company's lock for the length of a restore unless this process holds it already.
class TCompanyLockGuard {
public:
    TCompanyLockGuard(const TCompanyListItem& company, const std::string& openGUID)
        : FID(company.ID()) {
        FHeld = TryToLock(ltCompanyFile, FID);
        // A lock that cannot be taken is ours when this process has the company open.
        if (!FHeld && company.GUID != openGUID)
            throw EBackupRestoreError("The company " + company.Name +
                                      " is open in another copy of the program. Close it there "
                                      "and try again.");
    }
    ~TCompanyLockGuard() {
        if (!FHeld) return;
        try {
            ReleaseLock(ltCompanyFile, FID);
        } catch (...) {
        }
    }
    TCompanyLockGuard(const TCompanyLockGuard&) = delete;
    TCompanyLockGuard& operator=(const TCompanyLockGuard&) = delete;

private:
    int FID;
    bool FHeld = false;
};

// The header of an extracted data file, accepted only when the whole file's checksum holds
// and it names a company, so that a damaged archive never replaces a company.
bool ReadBackupHeader(const std::string& fileName, TCompanyHeaderFields& header) {
    try {
        TCompanyHeaderBlock block{};
        if (!ReadCompanyHeader(fileName, block)) return false;
        std::ifstream in(fileName, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
        CheckEmbeddedCRC(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        header = DecodeCompanyHeader(block);
    } catch (const std::exception&) {
        return false;
    }
    return !header.GUID.empty();
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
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

TBackupRestore::TBackupRestore(TBackupRestoreMode mode, IBackupRestoreHost& host)
    : FMode(mode), FHost(host) {
    FLocation = TrimText(IniFileSettings().Last_Backup_Folder);
    if (FLocation.empty()) FLocation = DirManager().GetBackupDir();
    FillCompanyList();
}

void TBackupRestore::SetLocation(const std::string& folder) {
    FLocation = folder;
    IniFileSettings().Last_Backup_Folder = folder;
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
    TCompanyListManager& list = CompanyListManager();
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

void TBackupRestore::Execute() {
    if (DirectoryExists(FLocation)) {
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
        ::unlink(archive.c_str()); // a file that cannot go makes the next free name below

        TBusyGuard busy(FHost, "Backing up " + company.Name);
        const std::string dataFile = company.DataFilePath();
        if (!FileExists(dataFile))
            throw EBackupRestoreError("The system cannot find the company data file \"" +
                                      Shown(dataFile) + "\".");
        TDrBackup backup;
        backup.ZipName = UniqueFileName(archive);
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
        const std::string current = CompanyListManager().CurrentCompanyGUID();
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
        TPrivateTempDir temp;
        const std::string dataName = DirManager().GetDataFileName();
        const std::string tempData = temp.Path() + dataName;
        TDrRestore extract;
        extract.ZipName = archive;
        extract.DestDir = temp.Path();
        extract.ExtractFile(dataName);
        if (!FileExists(tempData)) {
            FHost.ShowInformation("Restore", "Backup file for " + Shown(archive) +
                                                 " could not be extracted into a temporary "
                                                 "folder.");
            return false;
        }
        TCompanyHeaderFields header;
        if (!ReadBackupHeader(tempData, header)) {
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

        TCompanyListManager& list = CompanyListManager();
        TCompanyListItem* target = list.FindByGUID(header.GUID);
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
            RestoreInto(*target, archive);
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

void TBackupRestore::RestoreInto(TCompanyListItem& target, const std::string& archive) {
    const std::string folder = ExcludeTrailingPathDelimiter(target.Folder);
    if (folder.empty() || folder == "/")
        throw EBackupRestoreError("The company " + target.Name + " has no folder.");
    TCompanyLockGuard lock(target, FHost.OpenCompanyGUID());

    // The archive goes into a fresh folder beside the company's; the company's folder is
    // replaced only once everything is out, so a failed restore leaves it as it was. The
    // names carry an extension, so the company list never takes them for companies.
    const std::string fresh = folder + ".restoring";
    const std::string previous = folder + ".replaced";
    RemoveTree(fresh);
    EnsureDirectory(fresh);
    TDrRestore extract;
    extract.ZipName = archive;
    extract.RootDir = target.Folder;
    extract.DestDir = fresh;
    extract.ProgressCallback = [this](const std::string&, int percent) {
        FHost.ShowProgress(percent);
    };
    try {
        extract.ExtractAll();
    } catch (...) {
        RemoveTree(fresh);
        throw;
    }

    RemoveTree(previous);
    std::error_code ec;
    const bool hadFolder = fs::exists(folder, ec);
    if (hadFolder) {
        fs::rename(folder, previous, ec);
        if (ec) {
            RemoveTree(fresh);
            throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                      ec.message());
        }
    }
    fs::rename(fresh, folder, ec);
    if (ec) {
        std::error_code back;
        if (hadFolder) fs::rename(previous, folder, back);
        RemoveTree(fresh);
        throw EBackupRestoreError("Cannot replace the folder " + Shown(folder) + ": " +
                                  ec.message());
    }
    RemoveTree(previous);
}
