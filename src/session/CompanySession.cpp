/*
 * Holds the session's single open company: its GUID and folder, its lock in the shared lock file,
 * and lazily loaded settings. Every open goes through OpenListed, which clears memory, drops the
 * lock, picks the list item, takes the lock and loads the data file; on any exception
 * CloseFailedOpen leaves nothing half-read. Changing company saves first and falls back to the old
 * company when the new one fails. A new company is saved as a fresh record and reopened, and its
 * list entry is removed if that save throws. SaveCompany refuses to write when the lock was lost
 * or the file changed on disk. FCompanyLocked records whether the lock is held, and SetCompanyLock
 * keeps it in step.
 */
#include "session/CompanySession.h"

#include "common/lib/AppInfo.h"
#include "common/lib/AppSettings.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/SysUtils.h"
#include "model/CompanyFile.h"
#include "model/Validation.h"

// A null dirs gets a default manager. FCompanies is built from *FDirs and *FLocks, so it depends
// on those members being declared, and so initialised, before it. SetStore links the company back
// to this session; the destructor unlinks it.
TCompanySession::TCompanySession(std::unique_ptr<TDirManager> dirs)
    : FInfo(std::make_unique<TApplicationInfo>()),
      FDirs(dirs ? std::move(dirs) : std::make_unique<TDirManager>()),
      FLocks(std::make_unique<TLockFile>()),
      FCompanies(std::make_unique<TCompanyListManager>(*FDirs, *FLocks, FDialogs)) {
    FCompany.SetStore(this);
}

TCompanySession::~TCompanySession() {
    // Give up the company lock while the list still names it; a destructor must not throw.
    if (FCompanyLocked) {
        try {
            SetCompanyLock(false);
        } catch (...) {
        }
    }
    FCompany.SetStore(nullptr);
}

void TCompanySession::OpenLockFile() {
    // The lock file is named by the dirs manager and opened under the current user's name along
    // with the company ini file.
    FLocks->Open(FDirs->GetLockFileName(), FInfo->UserName(), FDirs->GetCompanyIniFileName());
}

void TCompanySession::OpenLockFileReadOnly() {
    FLocks->OpenReadOnly(FDirs->GetLockFileName(), FInfo->UserName(),
                         FDirs->GetCompanyIniFileName());
}

TIniFileSettings& TCompanySession::Settings() {
    // Loaded on first use; later calls return the same object.
    if (!FSettings) FSettings = LoadIniFileSettings(*FDirs);
    return *FSettings;
}

TApplicationSettings& TCompanySession::AppSettings() {
    if (!FAppSettings) FAppSettings = LoadApplicationSettings(*FDirs);
    return *FAppSettings;
}

void TCompanySession::SaveSettings() {
    // The ini settings are always written, loading them first if needed; application settings are
    // written only if something loaded them.
    SaveIniFileSettings(Settings(), *FDirs);
    if (FAppSettings) SaveApplicationSettings(*FAppSettings, *FDirs);
}

TCompanyListItem* TCompanySession::CompanyItem() const {
    // Found by the open company's folder, not its GUID, so the item is the one for the folder
    // actually open.
    return FCompany.CompanyFolder().empty() ? nullptr : FCompanies->FindByFolder(FCompany.CompanyFolder());
}

TCompanyListItem* TCompanySession::ListedByGUID(const std::string& guid) const {
    // When the asked GUID is the open company's own, the open folder's item wins over whatever
    // FindByGUID finds first.
    if (!guid.empty() && guid == FCompany.CompanyGUID() && !FCompany.CompanyFolder().empty()) return CompanyItem();
    return FCompanies->FindByGUID(guid);
}

bool TCompanySession::HasOpenCompany() const {
    return !FCompany.CompanyGUID().empty() && CompanyItem() != nullptr;
}

std::string TCompanySession::DataFilePath() const {
    TCompanyListItem* item = FCompany.CompanyGUID().empty() ? nullptr : CompanyItem();
    return item ? item->DataFilePath() : std::string();
}

void TCompanySession::SetCompanyLock(bool on) {
    // Asking for the state already held does nothing. With no list item only the flag changes. The
    // flag is set after the lock call, so a throwing lock or release leaves it as it was.
    if (on == FCompanyLocked) return;
    if (TCompanyListItem* item = CompanyItem()) {
        if (on)
            FLocks->ObtainLock(ltCompanyFile, item->LockReference());
        else
            FLocks->ReleaseLock(ltCompanyFile, item->LockReference());
    }
    FCompanyLocked = on;
}

void TCompanySession::CloseFailedOpen() {
    // Nothing half-read may stay open: a later save would write it over the file.
    FCompany.ClearCompany();
    try {
        // Released before the identity is cleared, since CompanyItem finds the item through the
        // folder. Errors are swallowed because this runs inside an exception handler.
        SetCompanyLock(false);
    } catch (...) {
    }
    FCompany.SetIdentity(std::string(), std::string());
}

bool TCompanySession::OpenCompany(const std::string& guid) {
    const std::string asked = guid; // may be the open company's own, which the open replaces
    return OpenListed(asked.empty() ? nullptr : ListedByGUID(asked), asked);
}

bool TCompanySession::OpenCompanyFolder(const std::string& folder) {
    return OpenListed(FCompanies->FindByFolder(folder), folder);
}

bool TCompanySession::OpenListed(TCompanyListItem* item, const std::string& asked) {
    // Memory is cleared and the lock dropped before anything is chosen, so a failed open never
    // leaves the old company loaded.
    FCompany.ClearCompany();
    SetCompanyLock(false);
    try {
        TCompanyListManager& list = (*FCompanies);
        if (list.Count() == 0) {
            // An empty list gets a placeholder company; NewCompany opens it itself, and this call
            // answers false.
            NewCompany("Your company name goes here");
            return false;
        }
        if (asked.empty()) {
            item = list.CurrentCompany();
            if (!item || !item->IsAvailable()) item = list.FirstAvailable();
            if (!item) {
                // Every company is open elsewhere.
                FCompany.SetIdentity(std::string(), std::string());
                return false;
            }
        }
        // A null item gives an empty path, which fails FileExists. The message then names what was
        // asked, such as an unlisted folder.
        const std::string path = item ? item->DataFilePath() : std::string();
        if (!FileExists(path))
            throw Exception("The data file " + (path.empty() ? asked : path) + " does not exist");
        // The identity is set before SetCompanyLock(true), because that call finds the item
        // through the open folder; without it no lock would be taken.
        FCompany.SetIdentity(item->GUID, item->Folder);
        list.SetCurrentCompany(item);
        SetCompanyLock(true);
        LoadCompanyFile(FCompany, path);
        // Recorded as the last company only once the load has succeeded.
        Settings().Last_Company = FCompany.CompanyGUID();
        if (std::string warning = list.SharedGUIDWarning(*item); !warning.empty())
            FDialogs.ShowInformation(warning);
        FCompany.Broadcast({TChanged::Company, TChangeKind::Opened, nullptr});
        return true;
    } catch (const std::exception& e) {
        CloseFailedOpen();
        FDialogs.ShowError(std::string("Error loading database: ") + e.what());
        return false;
    }
}

void TCompanySession::NewCompany(const std::string& name) {
    // Refused before anything changes: the record would keep only the first 60 characters.
    if (std::string problem = CompanyNameLengthProblem(name); !problem.empty())
        throw Exception(problem);
    // Other parts hear Closing before the lock goes. TRelock then takes the lock again on every
    // way out, normal or thrown, for whatever company is open at that moment.
    FCompany.Broadcast({TChanged::Company, TChangeKind::Closing, nullptr});
    SetCompanyLock(false);
    struct TRelock {
        TCompanySession& Sys;
        ~TRelock() {
            if (Sys.FCompany.CompanyGUID().empty()) return; // nothing open to lock
            try {
                Sys.SetCompanyLock(true);
            } catch (...) {
            }
        }
    } relock{*this};

    // Remembered so that AbandonNewCompany and RemoveCompany can return to the company open
    // before.
    FPreviousCompanyGUID = FCompany.CompanyGUID();
    FPreviousCompanyFolder = FCompany.CompanyFolder();
    TCompanyListManager& list = (*FCompanies);
    std::string newGuid;
    list.AddCompany(name, std::string(), newGuid, std::string());
    TCompanyListItem* item = list.FindByGUID(newGuid);
    FCompany.SetIdentity(newGuid, item ? item->Folder : std::string());
    if (!item) return;
    try {
        // Memory gets a fresh record with the list item's name and GUID, and SaveCompany writes it
        // as the new data file. On failure the new entry is undone and the error passed on.
        FCompany.ClearCompany();
        FCompany.CompanyRec.Supplier_From_Practice = true;
        FCompany.CompanyRec.Country = static_cast<std::uint8_t>(Settings().Country);
        list.SetCurrentCompany(item);
        FCompany.CompanyRec.Company_Name.Assign(item->Name);
        FCompany.CompanyRec.GUID.Assign(item->GUID);
        SaveCompany();
    } catch (...) {
        AbandonNewCompany(newGuid);
        throw;
    }
    // Reads the new file back through the normal open. The relock destructor runs after this and
    // does nothing when the lock is already held.
    OpenCompany(newGuid);
}

void TCompanySession::AbandonNewCompany(const std::string& guid) {
    // A company without its data file is no company: left in place, a later save would write
    // the emptied memory there, and its folder would be a leftover.
    FCompany.ClearCompany();
    FCompany.SetIdentity(std::string(), std::string());
    TCompanyListManager& list = (*FCompanies);
    try {
        // Errors are swallowed so that returning to the previous company still happens.
        list.DeleteCompany(guid); // a new GUID: no other folder carries it
    } catch (...) {
    }
    // The company open before was emptied in memory: read it again from its file.
    const std::string previous = FPreviousCompanyFolder;
    if (!previous.empty() && list.FindByFolder(previous)) OpenCompanyFolder(previous);
}

void TCompanySession::ChangeCompany(const std::string& guid) {
    // The open company's own GUID is a no-op. An empty GUID goes to ChangeToListed, which only
    // announces Closing and saves.
    if (guid == FCompany.CompanyGUID()) return;
    ChangeToListed(guid.empty() ? nullptr : ListedByGUID(guid), guid);
}

void TCompanySession::ChangeCompanyFolder(const std::string& folder) {
    TCompanyListItem* item = FCompanies->FindByFolder(folder);
    // A no-op when both the request and the open folder are empty, or when the folder's item is
    // the open one.
    if (folder.empty() ? FCompany.CompanyFolder().empty() : item && item == CompanyItem()) return;
    ChangeToListed(item, folder);
}

void TCompanySession::ChangeToListed(TCompanyListItem* item, const std::string& asked) {
    FCompany.Broadcast({TChanged::Company, TChangeKind::Closing, nullptr});
    const std::string oldGUID = FCompany.CompanyGUID(), oldFolder = FCompany.CompanyFolder();
    // Saved before anything is opened, because OpenListed clears memory first.
    SaveCompany();
    if (asked.empty()) return;
    if (OpenListed(item, asked)) {
        FPreviousCompanyGUID = oldGUID;
        FPreviousCompanyFolder = oldFolder;
        return;
    }
    TCompanyListManager& list = (*FCompanies);
    // On failure the old folder is made current and reopened; if that also fails, the default open
    // picks the current or first available company.
    TCompanyListItem* old = list.FindByFolder(oldFolder);
    list.SetCurrentCompany(old);
    if (!OpenListed(old, oldFolder)) {
        FDialogs.ShowError("Error loading database - Company not found.");
        OpenCompany(std::string());
    }
}

void TCompanySession::RemoveCompany(const std::string& guid) {
    TCompanyListManager& list = (*FCompanies);
    TCompanyListItem* item = ListedByGUID(guid);
    const bool open = item && item == CompanyItem();
    // A company locked by another copy is refused before anything changes.
    if (item && !open && item->IsLockedElsewhere())
        throw Exception("The company " + item->Name + " is open in another copy of the program");
    // Release the lock while the item still exists to name it.
    if (open) SetCompanyLock(false);
    if (item) list.DeleteCompany(*item);
    if (open) {
        FCompany.ClearCompany();
        FCompany.SetIdentity(std::string(), std::string());
    }
    // Afterwards the previous company's folder is reopened if it is still listed; otherwise the
    // default open chooses. This also runs when the removed company was not the open one.
    if (!FPreviousCompanyFolder.empty() && list.FindByFolder(FPreviousCompanyFolder))
        OpenCompanyFolder(FPreviousCompanyFolder);
    else
        OpenCompany(std::string());
}

void TCompanySession::GiveNewIdentity() {
    TCompanyListItem* item = CompanyItem();
    if (!item || FCompany.CompanyGUID().empty()) return;
    // The new GUID goes onto the list item, the record and the identity together. If the save
    // throws, all three go back to the old GUID.
    const std::string old = FCompany.CompanyGUID(), guid = FCompanies->NewGUID();
    auto identify = [&](const std::string& id) {
        item->GUID = id;
        FCompany.CompanyRec.GUID.Assign(id);
        FCompany.SetIdentity(id, FCompany.CompanyFolder());
    };
    identify(guid);
    try {
        SaveCompany();
    } catch (...) {
        identify(old); // the file still carries the old one
        throw;
    }
    // Recorded only after the file carries the new GUID.
    Settings().Last_Company = guid;
}

void TCompanySession::SaveCompany() {
    TCompanyListItem* item = CompanyItem();
    // Does nothing with nothing open. The lock is checked only while this session believes it
    // holds it.
    if (!item || FCompany.CompanyGUID().empty()) return;
    const std::string notSaved =
        "The company \"" + FCompany.CompanyRec.Company_Name.Str() + "\" was not saved: ";
    // Somebody may have removed the lock file while the company was open, letting another
    // process take the company on a new one: the lock is first taken again there.
    if (FCompanyLocked && !FLocks->CheckLock(ltCompanyFile, item->LockReference()))
        throw TCreditorsSystem::ESaveRefused(notSaved + "another copy of the program has it open.");
    // The list item takes the record's name before the write.
    item->Name = FCompany.CompanyRec.Company_Name.Str();
    try {
        // The backup date the save returns is kept on the list item. A changed file on disk is
        // turned into ESaveRefused with a plain message.
        item->BackupDate =
            SaveCompanyFile(FCompany, item->DataFilePath(), item->HeaderFields()).BackupDate;
    } catch (const EDataFileChanged&) {
        throw TCreditorsSystem::ESaveRefused(notSaved +
                           "another copy of the program saved it after it was opened here.");
    }
}

bool TCompanySession::IsCompanyNameFree(const std::string& name) const {
    const TCompanyListManager& list = (*FCompanies);
    TCompanyListItem* open = CompanyItem();
    // The open company's own item is skipped, so keeping its current name counts as free. Names
    // are compared exactly, with case counting.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i) != open && list.Item(i)->Name == name) return false;
    return true;
}

