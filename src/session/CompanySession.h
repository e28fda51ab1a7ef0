#pragma once

#include "common/lib/DirMgr.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"

#include <memory>
#include <string>

class TApplicationInfo;
class TApplicationSettings;
class TCompanyListItem;
class TCompanyListManager;
class TIniFileSettings;
class TLockFile;

// One working session on a data folder: the directory manager, the lock file, the company
// list, the settings and the open company. Each front end builds one on the stack and hands
// it down by reference; its members are destroyed in the reverse order of their making (the
// company first, its lock given up, the lock file last).
class TCompanySession final : public ICompanyStore {
public:
    // Works on the data folder dirs names; none: the one the process's environment names.
    explicit TCompanySession(std::unique_ptr<TDirManager> dirs = nullptr);
    ~TCompanySession() override;
    TCompanySession(const TCompanySession&) = delete;
    TCompanySession& operator=(const TCompanySession&) = delete;

    // Makes (when missing) and opens the data folder's lock file and reads the lock settings;
    // raises ELockError naming the file and the reason.
    void OpenLockFile();
    // For a process that only reads a data folder whose lock file it cannot write.
    void OpenLockFileReadOnly();

    TDirManager& Dirs() const { return *FDirs; }
    TLockFile& Locks() const { return *FLocks; }
    TApplicationInfo& Info() const { return *FInfo; }
    // What the session tells and asks the user; the console until a front end sets its own.
    TUserDialogs& Dialogs() { return FDialogs; }
    void SetDialogs(TUserDialogs* dialogs) { FDialogs.Set(dialogs); }
    TCompanyListManager& Companies() const { return *FCompanies; }
    TCreditorsSystem& Company() { return FCompany; }
    const TCreditorsSystem& Company() const { return FCompany; }

    // The program INI file's settings and the application settings, read on first use.
    TIniFileSettings& Settings();
    TApplicationSettings& AppSettings();
    // Writes the program INI file (made when missing), and the application settings when they
    // were read and their file exists.
    void SaveSettings();

    // --- The open company (with the company list and the company lock) ---------------------
    // A company is the folder it lives in. Two folders may carry one GUID (one copied by
    // hand), so a GUID given here means the open company's folder when that one carries it,
    // else the first folder with it; the folder operations are exact.

    // Opens the company (or, with no identifier, the current or first available one). A
    // failure is shown as "Error loading database: " + the reason and leaves no company open
    // that a save could write over. A company that shares its GUID with another folder is
    // opened with a warning naming both.
    bool OpenCompany(const std::string& guid);
    bool OpenCompanyFolder(const std::string& folder);
    // Creates a company in a new folder, saves it and opens it. When its data file cannot be
    // written the company is removed again, folder and all, the company open before is opened
    // again, and the error is raised.
    void NewCompany(const std::string& name);
    // Saves the open company and opens another; falls back to the old one on failure.
    void ChangeCompany(const std::string& guid);
    void ChangeCompanyFolder(const std::string& folder);
    // Deletes the company with its folder, then opens the previous or the default company.
    void RemoveCompany(const std::string& guid);
    // Gives the open company a GUID of its own, in its record and its header, and saves it:
    // the way out for a folder copied by hand. The folder, and so the lock, stay.
    void GiveNewIdentity();
    void SetCompanyLock(bool on);
    bool CompanyLocked() const { return FCompanyLocked; }
    bool IsCompanyNameFree(const std::string& name) const;
    // The open company's item of the company list, or null.
    TCompanyListItem* CompanyItem() const;
    const std::string& PreviousCompanyGUID() const { return FPreviousCompanyGUID; }

    // ICompanyStore: the open company's file.
    void SaveCompany() override;
    bool HasOpenCompany() const override;
    std::string DataFilePath() const override;

private:
    void CloseFailedOpen();
    void AbandonNewCompany(const std::string& guid);
    // The item a GUID means here: the open company's when it carries the GUID, else the first.
    TCompanyListItem* ListedByGUID(const std::string& guid) const;
    // Opens the item; with nothing asked for, the current or first available company.
    bool OpenListed(TCompanyListItem* item, const std::string& asked);
    void ChangeToListed(TCompanyListItem* item, const std::string& asked);

    std::unique_ptr<TApplicationInfo> FInfo;
    std::unique_ptr<TDirManager> FDirs;
    TDialogsSwitch FDialogs;
    std::unique_ptr<TLockFile> FLocks;
    std::unique_ptr<TIniFileSettings> FSettings;
    std::unique_ptr<TApplicationSettings> FAppSettings;
    std::unique_ptr<TCompanyListManager> FCompanies;
    TCreditorsSystem FCompany;

    std::string FPreviousCompanyGUID;
    std::string FPreviousCompanyFolder;
    bool FCompanyLocked = false;
};
