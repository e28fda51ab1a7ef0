/*
 * Keeps the in-memory list of companies found in the data folder, with the operations on it.
 * RebuildList scans the folder's subfolders for the data file, orders them by GUID (by folder name
 * when IsRavelin is false) and makes one item per company. Each item holds the raw header block
 * and the fields decoded from it, and re-encodes the fields before writing. Changing operations
 * hold the company-list lock through TListLockGuard, which nests, so one method can call another
 * without releasing the lock early. A company's lock uses a number derived from its folder's name,
 * and availability is probed by trying that lock.
 */
#include "common/lib/CompanyMgr.h"

#include "common/database/Collections.h"
#include "common/database/IOStream.h"
#include "common/database/Win1252.h"
#include "common/lib/CompanySettings.h"
#include "common/lib/DataFileIO.h"
#include "common/lib/DirMgr.h"
#include "common/lib/LockUtils.h"
#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "platform/Environment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Holds the company-list lock for one operation, unless it was held already.
class TListLockGuard {
public:
    // FTook records whether this guard took the lock, and only then does the destructor release
    // it, so a guard inside an already locked operation leaves the lock to the outer one. Errors
    // on release are swallowed because the destructor may run during unwinding.
    explicit TListLockGuard(TCompanyListManager& list) : FList(list), FTook(!list.ListLocked()) {
        if (FTook) FList.LockList(true);
    }
    ~TListLockGuard() {
        if (!FTook) return;
        try {
            FList.LockList(false);
        } catch (...) {
        }
    }

private:
    TCompanyListManager& FList;
    bool FTook;
};

bool IsRavelin(const TDirManager& dirs) {
    return dirs.ProductKind() != TDirManager::pkCorvane;
}

// A company folder found by the scan: what the list is ordered by (the GUID; Corvane: the
// folder's name) and its data file, kept apart since a path may hold any byte.
struct TFoundCompany {
    std::string Key;
    std::string Path;
};

// Case-insensitive, by key, then by path.
bool FoundBefore(const TFoundCompany& a, const TFoundCompany& b) {
    // Paths that are equal apart from case fall back to a byte comparison, so they still sort in a
    // fixed order.
    if (int c = CompareTextNoCase(a.Key, b.Key)) return c < 0;
    if (int c = CompareTextNoCase(a.Path, b.Path)) return c < 0;
    return a.Path < b.Path;
}

// A name as a message box shows it: "&" doubled so that it marks no shortcut.
std::string Shown(const std::string& text) {
    // "A&B" shows as "A&&B".
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Now as a date-time value (days since 30 December 1899), in local time.
double NowAsDateTime() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // sys_days counts days since 1 January 1970, so noon on 2 January 1970 gives 1 + 25569 + 0.5 =
    // 25570.5.
    double days =
        static_cast<double>(std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) /
                                                  std::chrono::month(unsigned(local.tm_mon + 1)) /
                                                  std::chrono::day(unsigned(local.tm_mday)))
                                .time_since_epoch()
                                .count());
    days += 25569.0; // 1 January 1970 as a date-time value
    return days + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

} // namespace

std::string TCompanyListItem::DataFilePath() const {
    // The result is empty without an owner, because the data file's name comes from the owner's
    // directory manager.
    return FOwner ? Folder + FOwner->Dirs().GetDataFileName() : std::string();
}

TCompanyHeaderFields TCompanyListItem::HeaderFields() const {
    TCompanyHeaderFields f;
    f.GUID = GUID;
    f.Name = Name;
    f.Reserved1 = Reserved1;
    f.Reserved2 = Reserved2;
    f.Reserved3 = Reserved3;
    f.BackupDate = BackupDate;
    return f;
}

void TCompanyListItem::FieldsToHeader() {
    Header = EncodeCompanyHeader(HeaderFields());
}

void TCompanyListItem::HeaderToFields() {
    TCompanyHeaderFields f = DecodeCompanyHeader(Header);
    GUID = f.GUID;
    Name = f.Name;
    Reserved1 = f.Reserved1;
    Reserved2 = f.Reserved2;
    Reserved3 = f.Reserved3;
    BackupDate = f.BackupDate;
}

void TCompanyListItem::WriteHeader(TIOStream& stream) {
    // The fields are re-encoded first, so the stream gets their current values and not the header
    // as last read.
    FieldsToHeader();
    stream.Write(Header.data(), static_cast<std::int64_t>(Header.size()));
}

bool TCompanyListItem::LoadFromFile(const std::string& fileName) {
    bool ok = false;
    try {
        // A thrown error counts as a failed read. The fields and Folder change only on success,
        // and the message appears only for an item that has an owner.
        ok = ReadCompanyHeader(fileName, Header);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (FOwner)
            FOwner->Dialogs().ShowInformation("Data cannot be loaded from disk.\r\r" + fileName);
        return false;
    }
    HeaderToFields();
    Folder = ExtractFilePath(fileName);
    return true;
}

bool TCompanyListItem::SaveHeaderToFile() {
    FieldsToHeader();
    return RewriteCompanyHeader(DataFilePath(), Header);
}

std::string TCompanyListItem::FolderName() const {
    return ExtractFileName(ExcludeTrailingPathDelimiter(Folder));
}

int TCompanyListItem::LockReference() const {
    // The lock file belongs to the data folder, where a folder's name is unique. The program's
    // own folders, Company0001 to Company10000, each have the byte of their number.
    const std::string name = FolderName();
    constexpr int OwnFolders = 10000;
    // Only the canonical spelling keeps its number: "Company0042" gives 42. "Company00042" differs
    // from its canonical form and "Company0000" is out of range, so both are hashed;
    // "Company10000" is canonical and gives 10000.
    if ((name.size() == 11 || name.size() == 12) && name.compare(0, 7, "Company") == 0 &&
        std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = std::stoi(name.substr(7));
        char canonical[32];
        std::snprintf(canonical, sizeof canonical, "Company%04d", n);
        if (n >= 1 && n <= OwnFolders && name == canonical) return n;
    }
    // Any other name hashes (FNV-1a) to a byte above those. Two names that meet on one byte
    // only keep each other out, never let two copies into one folder.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The hash falls in 10001 to 999999, so it never takes a number that belongs to the program's
    // own folders.
    constexpr std::uint32_t first = OwnFolders + 1, count = 1000000 - first;
    return static_cast<int>(first + h % count);
}

bool TCompanyListItem::IsLockedElsewhere() const {
    if (!FOwner) return false;
    const int reference = LockReference();
    // A successful try means no one else holds the lock, so it is released at once and the probe
    // leaves nothing held.
    if (FOwner->Locks().TryToLock(ltCompanyFile, reference)) {
        FOwner->Locks().ReleaseLock(ltCompanyFile, reference);
        return false;
    }
    return true;
}

// Active is checked first, so an inactive item's lock is never probed.
bool TCompanyListItem::IsAvailable() const {
    return Active && !IsLockedElsewhere();
}

TCompanyListManager::TCompanyListManager(TDirManager& dirs, TLockFile& locks,
                                         TUserDialogs& dialogs)
    : FDirs(dirs), FLocks(locks), FDialogs(dialogs) {}

TCompanyListManager::~TCompanyListManager() {
    // A list lock still held is released; errors are swallowed because a destructor must not
    // throw.
    if (FListLocked) {
        try {
            LockList(false);
        } catch (...) {
        }
    }
}

TCompanyListItem* TCompanyListManager::Append() {
    // IDs rise from FNextID and this manager never reuses them, so FCurrentID cannot match a later
    // item once its own is removed. A returned pointer stays valid until Remove or RebuildList
    // destroys the item.
    FItems.push_back(std::make_unique<TCompanyListItem>(FNextID++, this));
    return FItems.back().get();
}

void TCompanyListManager::Remove(TCompanyListItem* item) {
    auto it = std::find_if(
        FItems.begin(), FItems.end(),
        [item](const std::unique_ptr<TCompanyListItem>& p) { return p.get() == item; });
    if (it == FItems.end()) return;
    // Removing the current company leaves no current company.
    if ((*it)->ID() == FCurrentID) FCurrentID = -1;
    FItems.erase(it);
}

void TCompanyListManager::RebuildList() {
    TListLockGuard guard(*this);
    FItems.clear();
    FCurrentID = -1;

    const std::string dataDir = FDirs.DataDir();
    const std::string dataFileName = FDirs.GetDataFileName();
    const bool ravelin = IsRavelin(FDirs);

    std::vector<std::string> folders;
    std::error_code ec;
    // A listing error ends the scan with the names read so far instead of throwing.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Any name with a dot is skipped, which drops "." and ".." and any entry with an
        // extension.
        if (name == "." || name == ".." || name.find('.') != std::string::npos) continue;
        folders.push_back(name);
    }

    std::vector<TFoundCompany> found;
    for (const std::string& name : folders) {
        std::string path = dataDir + name + "/" + dataFileName;
        if (!FileExists(path)) continue;
        // The header is read here only for its GUID, the sort key. An unreadable file is left out,
        // with a message only when reading throws.
        if (ravelin) {
            TCompanyHeaderBlock block{};
            bool read = false;
            try {
                read = ReadCompanyHeader(path, block);
            } catch (const std::exception&) {
                FDialogs.ShowInformation("Data cannot be loaded from disk.\r\r" + path);
            }
            if (read) found.push_back({DecodeCompanyHeader(block).GUID, path});
        } else {
            found.push_back({name, path});
        }
    }
    // Sorting makes the list's order independent of the order the directory is listed in.
    std::sort(found.begin(), found.end(), FoundBefore);

    for (const TFoundCompany& company : found) {
        const std::string& path = company.Path;
        // The file is checked again because it may have gone since the first pass.
        if (!FileExists(path)) continue;
        TCompanyListItem* item = Append();
        // If the header fails to load now, the item just appended is removed, so the list holds
        // only companies that loaded.
        if (ravelin) {
            if (item->LoadFromFile(path))
                item->Active = true;
            else
                Remove(item);
        } else {
            // Without headers, every rebuild gives the company a new GUID and stamps its backup
            // date with the current time; the folder's name serves as its name.
            item->GUID = NewGUID();
            item->Name = company.Key;
            item->Folder = ExtractFilePath(path);
            item->BackupDate = NowAsDateTime();
            item->Active = true;
        }
    }
}

void TCompanyListManager::AddCompany(const std::string& name, const std::string& guid,
                                     std::string& newGuid, const std::string& folder) {
    TListLockGuard guard(*this);
    newGuid.clear();
    // A GUID that is already listed adds nothing and leaves newGuid empty, which tells the caller.
    // An empty guid asks for a new one and an empty folder for a new CompanyNNNN folder; no data
    // file is written here.
    if (FindByGUID(guid)) return;
    std::string id = guid.empty() ? NewGUID() : guid;
    std::string where = folder.empty() ? NewCompanyFolder() : folder;
    TCompanyListItem* item = Append();
    item->GUID = id;
    item->Folder = where;
    item->Name = name;
    item->Active = true;
    newGuid = item->GUID;
}

void TCompanyListManager::DeleteCompany(const std::string& guid) {
    TListLockGuard guard(*this);
    // The item overload runs inside this guard, so its own guard takes nothing.
    if (TCompanyListItem* item = FindByGUID(guid)) DeleteCompany(*item);
}

void TCompanyListManager::DeleteCompany(TCompanyListItem& item) {
    TListLockGuard guard(*this);
    // The folder is read before Remove, which destroys the item.
    std::string folder = ExtractFilePath(item.DataFilePath());
    Remove(&item);
    if (!folder.empty()) DeleteDirectoryTree(folder);
}

TCompanyListItem* TCompanyListManager::FindByGUID(const std::string& guid) const {
    for (const auto& item : FItems)
        if (item->GUID == guid) return item.get();
    return nullptr;
}

std::vector<TCompanyListItem*> TCompanyListManager::FindAllByGUID(const std::string& guid) const {
    std::vector<TCompanyListItem*> found;
    for (const auto& item : FItems)
        if (item->GUID == guid) found.push_back(item.get());
    return found;
}

TCompanyListItem* TCompanyListManager::FindByFolder(const std::string& folder) const {
    if (folder.empty()) return nullptr;
    // Both sides get a trailing delimiter, so "X" and "X/" match.
    const std::string wanted = IncludeTrailingPathDelimiter(folder);
    for (const auto& item : FItems)
        if (!item->Folder.empty() && IncludeTrailingPathDelimiter(item->Folder) == wanted)
            return item.get();
    return nullptr;
}

std::vector<TCompanyListItem*>
TCompanyListManager::SharingGUID(const TCompanyListItem& item) const {
    std::vector<TCompanyListItem*> others;
    // An empty GUID is never reported as shared.
    if (item.GUID.empty()) return others;
    for (TCompanyListItem* other : FindAllByGUID(item.GUID))
        if (other != &item) others.push_back(other);
    return others;
}

std::string TCompanyListManager::SharedGUIDWarning(const TCompanyListItem& item) const {
    if (SharingGUID(item).empty()) return std::string();
    const std::vector<TCompanyListItem*> all = FindAllByGUID(item.GUID);
    std::string folders;
    for (size_t i = 0; i < all.size(); ++i) {
        // The folders are joined as "A, B and C", and two folders as "A and B".
        if (i > 0) folders += i + 1 == all.size() ? " and " : ", ";
        // Folder names are UTF-8 on disk; messages are Windows-1252.
        folders += Utf8ToWin1252Lenient(all[i]->FolderName()) + " (" + Shown(all[i]->Name) + ")";
    }
    return "The folders " + folders + " hold companies with the same identifier " + item.GUID +
           ": one is probably a copy of another. Each is opened and changed in its own "
           "folder, but the identifier cannot tell them apart.\r\rGive the copy an identifier "
           "of its own (ravelin-cli new-identity --company FOLDER), or delete it if it is not "
           "wanted.";
}

TCompanyListItem* TCompanyListManager::FindByName(const std::string& name) const {
    for (const auto& item : FItems)
        if (item->Name == name) return item.get();
    return nullptr;
}

std::string TCompanyListManager::FirstAvailableGUID() const {
    TCompanyListItem* item = FirstAvailable();
    return item ? item->GUID : std::string();
}

TCompanyListItem* TCompanyListManager::FirstAvailable() const {
    for (const auto& item : FItems)
        if (item->IsAvailable()) return item.get();
    return nullptr;
}

bool TCompanyListManager::IsAvailable(const std::string& guid) const {
    TCompanyListItem* item = FindByGUID(guid);
    return item && item->IsAvailable();
}

std::string TCompanyListManager::NewGUID() const {
    std::string guid = NewGUIDText();
    // A clash with a listed GUID is an assertion failure, not a retry.
    if (FindByGUID(guid)) throw EAssertionFailed("Duplicate GUID");
    return guid;
}

std::string TCompanyListManager::NewCompanyFolder() const {
    const std::string dataDir = FDirs.DataDir();
    // Takes the first name from Company0001 to Company10000 that does not exist yet, the range
    // LockReference gives their own numbers. It returns an empty string when all of them exist.
    for (int n = 1; n <= 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Company%04d", n);
        std::string folder = dataDir + name;
        std::error_code ec;
        if (fs::exists(folder, ec)) continue;
        if (!fs::create_directory(folder, ec) && ec)
            throw Exception("Cannot create the folder " + folder + ": " + ec.message());
        return folder + "/";
    }
    return std::string();
}

void TCompanyListManager::SetCurrentCompany(const std::string& key) {
    TListLockGuard guard(*this);
    const bool ravelin = IsRavelin(FDirs);
    // The key is a GUID, or a company name when IsRavelin is false. There the name came from the
    // folder's name, so it is also handed to the directory manager as the company folder.
    TCompanyListItem* match = ravelin ? FindByGUID(key) : FindByName(key);
    SetCurrentCompany(match);
    if (match && !ravelin) FDirs.SetCompanyFolder(match->Name);
}

void TCompanyListManager::SetCurrentCompany(const TCompanyListItem* current) {
    TListLockGuard guard(*this);
    // Known by its ID, not by the user marked in InUseBy: an empty user name would match
    // every item.
    const std::string user = FDirs.UserName();
    // A null current clears every InUseBy and sets FCurrentID to -1.
    for (const auto& item : FItems)
        item->InUseBy = item.get() == current ? user : std::string();
    FCurrentID = current ? current->ID() : -1;
}

TCompanyListItem* TCompanyListManager::CurrentCompany() const {
    // The lookup goes by ID, so a removed current company gives null.
    for (const auto& item : FItems)
        if (item->ID() == FCurrentID) return item.get();
    return nullptr;
}

std::string TCompanyListManager::CurrentCompanyGUID() const {
    TCompanyListItem* item = CurrentCompany();
    return item ? item->GUID : std::string();
}

std::string TCompanyListManager::DataFilePath(const std::string& guid) const {
    TCompanyListItem* item = FindByGUID(guid);
    return item ? item->DataFilePath() : std::string();
}

void TCompanyListManager::LockList(bool on) {
    if (on == FListLocked) return;
    if (on) {
        // The flag is set only after the lock is obtained and cleared before it is released, so a
        // release that throws is not tried again by the destructor.
        FLocks.ObtainLock(ltCompanyListFile, 0);
        FListLocked = true;
    } else {
        FListLocked = false;
        FLocks.ReleaseLock(ltCompanyListFile, 0);
    }
}

void TCompanyListManager::RenameCompany(const std::string& guid, const std::string& name) {
    TListLockGuard guard(*this);
    // Only the in-memory name changes; SaveHeaderToFile writes it to disk.
    if (TCompanyListItem* item = FindByGUID(guid)) item->Name = name;
}

void TCompanyListManager::RenameCompany(TCompanyListItem& item, const std::string& name) {
    TListLockGuard guard(*this);
    item.Name = name;
}

// Returns an empty string for an acceptable name and a message otherwise. An empty name counts as
// blank, as does one made only of bytes up to space and 0xA0.
std::string CompanyNameProblem(const std::string& name) {
    auto blank = [](unsigned char c) { return c <= ' ' || c == 0xA0; };
    if (std::all_of(name.begin(), name.end(), blank)) return "You must enter a company name";
    for (unsigned char c : name) {
        // The C0 and C1 controls, including the bytes Windows-1252 leaves undefined.
        char32_t cp = Win1252ToCodePoint(c);
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
            return "A company name cannot contain line breaks or other control characters";
    }
    return std::string();
}
