#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class TCompanyListItem;
class TCompanySession;

// Backup of companies into one zip archive each, and restore of a company's folder from such
// an archive: the logic behind the backup and restore dialog.

enum TBackupRestoreMode { brBackup, brRestore };

// How backup and restore talk to the user and to the rest of the program.
class IBackupRestoreHost {
public:
    virtual ~IBackupRestoreHost() = default;
    // A plain message box with the information icon ("Backup Failed", "Restore Failed").
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // The stock dialogs.
    virtual void ShowInformation(const std::string& title, const std::string& text) = 0;
    virtual bool AskWithButtons(const std::string& title, const std::string& text,
                                const std::string& yesCaption, bool yesIsDefault,
                                const std::string& noCaption) = 0;
    virtual void ShowPictureMessage(int imageIndex, const std::string& title,
                                    const std::string& text, const std::string& buttonCaption) = 0;
    // The main window's busy state and progress bar. By default they go to the status
    // handler of the company system, when there is one.
    virtual void BeginBusy(const std::string& text);
    virtual void ShowProgress(int percent);
    virtual void EndBusy();
    // The company this process has open and holds the lock of ("" for none); a restore may
    // replace its folder although its lock cannot be taken.
    virtual std::string OpenCompanyGUID() const = 0;
    // Opens the company again so that restored data replaces what is in memory.
    virtual void ReopenCompany(const std::string& guid) = 0;
};

// One entry of the dialog's company list.
struct TBackupListEntry {
    TCompanyListItem* Company = nullptr;
    std::string Text;
    bool Checked = false;
};

class TBackupRestore {
public:
    // Location starts as Last_Backup_Folder (trimmed), else the backups folder; the list is
    // filled.
    TBackupRestore(TCompanySession& session, TBackupRestoreMode mode, IBackupRestoreHost& host);

    TBackupRestoreMode Mode() const { return FMode; }
    std::string Caption() const { return FMode == brBackup ? "Backup" : "Restore"; }
    int HelpContext() const { return FMode == brBackup ? 151 : 134; }
    // The caption of the folder browser.
    static const char* LocationCaption() { return "Ravelin Backup Location"; }

    const std::string& Location() const { return FLocation; }
    // A newly chosen folder: becomes Location and Last_Backup_Folder, and the list is refilled.
    void SetLocation(const std::string& folder);

    void FillCompanyList();
    std::vector<TBackupListEntry>& Entries() { return FEntries; }
    void SelectAll();
    void ClearAll();

    // "&OK": backs up or restores the ticked companies when Location exists, else reports
    // that it does not.
    // Nothing ticked (in a location that exists): says that nothing was chosen.
    void Execute();
    bool AnyChecked() const;

    // Returns the names of the companies backed up.
    std::vector<std::string> BackupSelected();
    bool BackupCompany(TCompanyListItem& company);
    // Returns the names of the companies restored.
    std::vector<std::string> RestoreSelected();
    // restored receives the company whose folder was replaced.
    bool RestoreCompany(TCompanyListItem& company, TCompanyListItem*& restored);

    // The last part of the company's folder + ".zip" (Company0001.zip).
    static std::string BackupFileName(const TCompanyListItem& company);
    // The name itself when free, else the folder + stem + 1 + extension, then 2 ...
    static std::string UniqueFileName(const std::string& fileName);
    // "dd/mm/yy hh:nnam/pm" of a local time.
    static std::string FormatListTime(std::time_t time);
    // "today at hh:mm:ss" or "on dd/mm/yy at hh:mm:ss" for a backup moment.
    static std::string MomentInWords(double backupDate, double now);

private:
    std::string ArchiveName(const TCompanyListItem& company) const;
    std::string ArchiveDateText(const std::string& archive) const;
    // Clears away what interrupted backups and restores of the company left: temporary
    // archives beside its archive, and a restore's folders beside its folder when no restore
    // of it can be running.
    void RemoveLeftovers(const TCompanyListItem& company, const std::string& archive) const;

    TCompanySession& FSession;
    TBackupRestoreMode FMode;
    IBackupRestoreHost& FHost;
    std::string FLocation;
    std::vector<TBackupListEntry> FEntries;
};

// The moment now as a date-time value (days since 30 December 1899, local time).
double BackupNow();
// Replaces the clock of BackupNow (tests); null restores the system clock.
void SetBackupClock(std::function<double()> clock);
