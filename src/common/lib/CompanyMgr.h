#pragma once

#include "common/lib/CompanyHeader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDirManager;
class TIOStream;
class TLockFile;
class TUserDialogs;
class TCompanyListManager;

// One company of the data folder, as its data file's header describes it.
class TCompanyListItem {
public:
    // An item of the owner's list, which gives it the data file's name, the lock file and
    // the dialogs; one without an owner (a header read on its own) has none of them.
    explicit TCompanyListItem(int id, const TCompanyListManager* owner = nullptr)
        : FID(id), FOwner(owner) {}

    // Numbered 0, 1, 2 … in order of addition for the life of the process; the company lock's
    // reference.
    int ID() const { return FID; }
    // The company lock's reference: derived from the folder's name, so that every process
    // agrees on it whatever order it added its items in, and two folders that carry one GUID
    // (one copied by hand) lock apart.
    int LockReference() const;
    // The last part of Folder ("Company0001").
    std::string FolderName() const;

    bool Active = false;
    std::int32_t Reserved3 = 0;
    std::string InUseBy; // this user's name while the item is this process's current company
    std::string Folder;  // with a trailing separator
    std::int32_t Reserved1 = 0;
    TCompanyHeaderBlock Header{};
    std::string GUID;
    double BackupDate = 0; // days since 30 December 1899; 0 means never
    std::string Name;
    std::int32_t Reserved2 = 0;

    std::string DataFilePath() const;
    void FieldsToHeader();
    void HeaderToFields();
    // Builds the header and writes its 512 bytes at the stream's position.
    void WriteHeader(TIOStream& stream);
    TCompanyHeaderFields HeaderFields() const;
    // Reads the header of the data file; any failure tells the user and answers false.
    bool LoadFromFile(const std::string& fileName);
    // Rewrites the header inside the existing data file; false when there is none.
    bool SaveHeaderToFile();
    bool IsLockedElsewhere() const;
    bool IsAvailable() const;

private:
    int FID;
    const TCompanyListManager* FOwner;
};

// The companies of the data folder. Rebuilt by scanning the folder; every change is made
// under the company-list lock.
class TCompanyListManager {
public:
    // The list of the data folder that dirs names; its lock and its items' locks are taken on
    // locks. All three must outlive the list.
    TCompanyListManager(TDirManager& dirs, TLockFile& locks, TUserDialogs& dialogs);
    ~TCompanyListManager();
    TCompanyListManager(const TCompanyListManager&) = delete;
    TCompanyListManager& operator=(const TCompanyListManager&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TCompanyListItem* Item(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }

    void RebuildList();
    void AddCompany(const std::string& name, const std::string& guid, std::string& newGuid,
                    const std::string& folder);
    void DeleteCompany(const std::string& guid);
    // Deletes this company (it must be in the list) with its folder.
    void DeleteCompany(TCompanyListItem& item);
    // The first item with the GUID. A GUID names a company only as long as no two folders
    // carry it (see SharingGUID); a folder always does.
    TCompanyListItem* FindByGUID(const std::string& guid) const;
    std::vector<TCompanyListItem*> FindAllByGUID(const std::string& guid) const;
    // The item of this folder (with or without its trailing separator), or none.
    TCompanyListItem* FindByFolder(const std::string& folder) const;
    TCompanyListItem* FindByName(const std::string& name) const;
    // The other items whose data files carry the item's GUID; none for an empty GUID.
    std::vector<TCompanyListItem*> SharingGUID(const TCompanyListItem& item) const;
    // What to tell the user when the item shares its GUID with other folders; else empty.
    std::string SharedGUIDWarning(const TCompanyListItem& item) const;
    std::string FirstAvailableGUID() const;
    TCompanyListItem* FirstAvailable() const;
    bool IsAvailable(const std::string& guid) const;
    std::string NewGUID() const;
    std::string NewCompanyFolder() const;
    // Ravelin: the first item with the GUID becomes the current one; Corvane: the first with
    // the name.
    void SetCurrentCompany(const std::string& key);
    // This item becomes the current one; none leaves no current company.
    void SetCurrentCompany(const TCompanyListItem* item);
    TCompanyListItem* CurrentCompany() const;
    std::string CurrentCompanyGUID() const;
    std::string DataFilePath(const std::string& guid) const;
    void LockList(bool on);
    bool ListLocked() const { return FListLocked; }
    void RenameCompany(const std::string& guid, const std::string& name);
    void RenameCompany(TCompanyListItem& item, const std::string& name);

    TDirManager& Dirs() const { return FDirs; }
    TLockFile& Locks() const { return FLocks; }
    TUserDialogs& Dialogs() const { return FDialogs; }

private:
    TCompanyListItem* Append();
    void Remove(TCompanyListItem* item);

    TDirManager& FDirs;
    TLockFile& FLocks;
    TUserDialogs& FDialogs;
    std::vector<std::unique_ptr<TCompanyListItem>> FItems;
    int FNextID = 0;
    int FCurrentID = -1; // the current item's ID; -1 for none
    bool FListLocked = false;
};


// Why a company name (Windows-1252) cannot be used, or empty when it can. Blank names are
// refused, and so are control characters: a name is shown on one line in menus and lists.
std::string CompanyNameProblem(const std::string& name);
