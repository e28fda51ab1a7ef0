/*
 * Builds a company's zip archive and unpacks one into a folder, using libzip. A backup
 * (TDrBackup::RunArchive) lists the folder's files through CollectEntries, which skips leftovers
 * of interrupted runs. libzip then writes them through ArchiveTargetCallback into a locked
 * temporary file beside the archive, and that file replaces the archive only after libzip has
 * committed it; RemovePartialArchives deletes temporaries whose lock nobody holds. A restore
 * (TDrRestore::ExtractAll) first checks every entry name with SafeEntryPath and TEntryNames, then
 * the data file's place and size and the free space, and only then creates folders and writes each
 * file through ExtractEntry. Backup failures leave as EBackupError with a bracketed kind, and
 * restore failures are thrown as EBackupRestoreError.
 */
#include "tools/BackupUtils.h"

#include "common/lib/SysUtils.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// zlib's own default level: the highest level costs several times the time for a few per
// cent of size.
constexpr zip_uint32_t CompressionLevel = 6;

// A failure inside the zip layer, with the kind reported in EBackupError's text.
class EZipFailure : public Exception {
public:
    // Kind is the text RunArchive puts in brackets after the message when it turns this into an
    // EBackupError: "EInOutError" for file-system failures, "EZipError" for libzip ones.
    EZipFailure(const std::string& message, std::string kind)
        : Exception(message), FKind(std::move(kind)) {}
    const std::string& Kind() const { return FKind; }

private:
    std::string FKind;
};

// Turns a libzip error code, as zip_open reports it, into libzip's message text; the zip_error_t
// is set up and released around the lookup.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The message of the last error libzip recorded on this open archive.
std::string ArchiveErrorText(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// Deleter for archive handles: zip_discard drops the archive without writing pending changes, so
// an archive abandoned by an exception writes nothing. A successful zip_close frees the handle
// itself, which is why callers release the handle after it.
struct TZipCloser {
    void operator()(zip_t* archive) const {
        if (archive) zip_discard(archive);
    }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

// The archive's own name in messages.
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Opens an existing archive read-only; a failure is thrown with the file's name and libzip's
// reason, so a missing or damaged backup never reaches the entry checks.
TZipHandle OpenForReading(const std::string& zipName) {
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw EBackupRestoreError("Cannot open the backup file " + Quoted(zipName) + ": " +
                                  ZipErrorText(code));
    return TZipHandle(archive);
}

// Names ending in a slash or backslash are folder entries; an empty name is not one.
bool IsDirectoryEntry(const std::string& name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The six characters that mkstemp puts at the end of a temporary name.
bool IsTemporarySuffix(const std::string& text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(),
                                           [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The cast to unsigned char keeps bytes above 127 valid for toupper; the result serves as a
// case-blind key or comparison text.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Makes what was written to a folder survive a crash; best effort.
void SyncFolder(const std::string& folder) {
    // O_DIRECTORY makes the open fail unless the path is a folder; any failure just skips the
    // sync.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Bytes free for this user in the file system that holds the folder.
std::uint64_t FreeSpace(const std::string& folder) {
    // f_bavail counts the blocks free to unprivileged users and f_frsize is their size: 1000
    // blocks of 4096 bytes give 4,096,000 bytes.
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        throw EBackupRestoreError("Cannot read the free space of " + folder + ": " +
                                  SysErrorMessage(errno));
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

// The archive being written: libzip writes through this source straight into the temporary
// file made for it, which stays ours (and locked) from creation to rename.
struct TArchiveTarget {
    // Fd belongs to TTemporaryArchive, not to this struct. WritePos and ReadPos are separate
    // cursors, and Length is the furthest byte written so far, the size the file is cut to on
    // commit.
    int Fd = -1;
    zip_uint64_t WritePos = 0;
    zip_uint64_t ReadPos = 0;
    zip_uint64_t Length = 0;
    // The last failure, kept for libzip to fetch with ZIP_SOURCE_ERROR.
    zip_error_t Error{};
};

// The callback of a libzip function source: libzip sends it one command at a time, and a -1 return
// means failure, with the cause stored in target->Error.
zip_int64_t ArchiveTargetCallback(void* state, void* data, zip_uint64_t len,
                                  zip_source_cmd_t command) {
    auto* target = static_cast<TArchiveTarget*>(state);
    auto fail = [target](int zipError, int sysError) -> zip_int64_t {
        zip_error_set(&target->Error, zipError, sysError);
        return -1;
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // Tells libzip which commands are handled here, which marks the source as writable.
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
        // A new archive: there is nothing to read.
        return fail(ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_OPEN:
        target->ReadPos = 0;
        return 0;
    // Reads serve libzip's reads of what it has written so far, at the read cursor.
    case ZIP_SOURCE_READ: {
        const ssize_t n = ::pread(target->Fd, data, static_cast<size_t>(len),
                                  static_cast<off_t>(target->ReadPos));
        if (n < 0) return fail(ZIP_ER_READ, errno);
        target->ReadPos += static_cast<zip_uint64_t>(n);
        return n;
    }
    case ZIP_SOURCE_SEEK: {
        // zip_source_seek_compute_offset decodes libzip's seek request held in data against the
        // read cursor and Length.
        const zip_int64_t at = zip_source_seek_compute_offset(target->ReadPos, target->Length, data,
                                                              len, &target->Error);
        if (at < 0) return -1;
        target->ReadPos = static_cast<zip_uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(target->ReadPos);
    case ZIP_SOURCE_CLOSE:
        return 0;
    // A write starts from an empty file, so no bytes from before this archive are kept.
    case ZIP_SOURCE_BEGIN_WRITE:
        if (::ftruncate(target->Fd, 0) != 0) return fail(ZIP_ER_WRITE, errno);
        target->WritePos = target->Length = 0;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* p = static_cast<const char*>(data);
        zip_uint64_t left = len;
        // pwrite may write fewer bytes than asked; the loop continues until all len bytes are out
        // and retries a call interrupted by a signal.
        while (left > 0) {
            const ssize_t n = ::pwrite(target->Fd, p, static_cast<size_t>(left),
                                       static_cast<off_t>(target->WritePos));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(ZIP_ER_WRITE, errno);
            }
            p += n;
            left -= static_cast<zip_uint64_t>(n);
            target->WritePos += static_cast<zip_uint64_t>(n);
        }
        // A seek back followed by a short write must not shrink Length: writing 10 bytes at 0
        // after 100 bytes leaves Length at 100.
        target->Length = std::max(target->Length, target->WritePos);
        return static_cast<zip_int64_t>(len);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t at = zip_source_seek_compute_offset(target->WritePos, target->Length,
                                                              data, len, &target->Error);
        if (at < 0) return -1;
        target->WritePos = static_cast<zip_uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(target->WritePos);
    case ZIP_SOURCE_COMMIT_WRITE:
        // On disk before it is renamed over the previous archive.
        if (::ftruncate(target->Fd, static_cast<off_t>(target->Length)) != 0 ||
            ::fsync(target->Fd) != 0)
            return fail(ZIP_ER_WRITE, errno);
        return 0;
    // Nothing to undo here: the temporary file is removed and its descriptor closed by
    // TTemporaryArchive when it is not renamed.
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_ERROR:
        // Hands libzip a copy of the stored error.
        return zip_error_to_data(&target->Error, data, len);
    default:
        // Any command outside the supported set is refused as unsupported.
        return fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

// The temporary file a new archive is written to: removed again unless it was renamed into
// place.
class TTemporaryArchive {
public:
    // mkstemp replaces the six X characters with a unique ending and creates the file, as in
    // Company0001.zip.a1B2c3 beside Company0001.zip, the name shape RemovePartialArchives and
    // IsLeftover look for.
    explicit TTemporaryArchive(const std::string& zipName) {
        std::string pattern = zipName + ".XXXXXX";
        FFd = ::mkstemp(pattern.data());
        if (FFd < 0)
            throw EZipFailure("Cannot create a temporary file beside " + zipName + ": " +
                                  SysErrorMessage(errno),
                              "EInOutError");
        FName = pattern;
        // Held until the rename: a backup that clears away the temporaries of interrupted
        // runs leaves this one alone.
        ::flock(FFd, LOCK_EX);
    }
    // Closing the descriptor releases the lock, so the file is unlinked first, while still held.
    ~TTemporaryArchive() {
        if (!FRenamed) ::unlink(FName.c_str());
        ::close(FFd);
    }
    TTemporaryArchive(const TTemporaryArchive&) = delete;
    TTemporaryArchive& operator=(const TTemporaryArchive&) = delete;

    int Fd() const { return FFd; }
    const std::string& Name() const { return FName; }
    // Call only once the archive is committed: rename replaces an existing archive of that name in
    // one step, so readers see either the old archive or the whole new one. umask can only be read
    // by setting it, so it is set to 0 and put back at once; a mask of 022 gives the archive 0644.
    void RenameTo(const std::string& zipName) {
        // The permissions a new file of this user gets, not mkstemp's owner-only ones.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(FFd, 0666 & ~mask);
        // On failure FRenamed stays false, so the destructor deletes the temporary.
        if (::rename(FName.c_str(), zipName.c_str()) != 0)
            throw EZipFailure("Cannot write " + zipName + ": " + SysErrorMessage(errno),
                              "EInOutError");
        // Set before the folder sync so that the destructor leaves the renamed file alone whatever
        // happens next.
        FRenamed = true;
        // Syncing the folder makes the rename itself survive a crash.
        SyncFolder(fs::path(zipName).parent_path().string());
    }

private:
    int FFd = -1;
    std::string FName;
    bool FRenamed = false;
};

// Writes one entry to a new file (never through a link that is already there), stopping when
// it holds more than it declares.
void ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& entryName,
                  zip_uint64_t declaredSize, const std::string& zipName,
                  const std::string& target) {
    // Opened without flags, so reads return the decompressed data.
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw EBackupRestoreError("Cannot read " + Quoted(entryName) +
                                  " from the backup file: " + ArchiveErrorText(archive));
    std::error_code ec;
    // Any old file at the target is removed first, and a failure to remove it is ignored;
    // O_NOFOLLOW then makes the open fail on a link rather than write through it.
    fs::remove(target, ec);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        zip_fclose(file);
        throw EBackupRestoreError("Cannot create " + target + ": " + SysErrorMessage(err));
    }
    std::string failure;
    // done counts the bytes accepted so far; each chunk is checked before it is added, so
    // declaredSize - done never underflows.
    zip_uint64_t done = 0;
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            failure = "Cannot read " + Quoted(entryName) +
                      " from the backup file: " + zip_error_strerror(zip_file_get_error(file));
            break;
        }
        if (n == 0) break;
        // An entry that declares 100 bytes but yields 64 KiB in its first read stops here, which
        // keeps valid the free-space check made from declared sizes.
        if (static_cast<zip_uint64_t>(n) > declaredSize - done) {
            failure = "The entry " + Quoted(entryName) + " in the backup file " + Quoted(zipName) +
                      " holds more than the " + std::to_string(declaredSize) +
                      " bytes it declares.";
            break;
        }
        done += static_cast<zip_uint64_t>(n);
        const char* p = buffer;
        // write may be partial; this loop writes the rest of the chunk and retries after a signal
        // interrupts it.
        while (n > 0) {
            ssize_t written = ::write(fd, p, static_cast<size_t>(n));
            if (written < 0) {
                if (errno == EINTR) continue;
                failure = "Cannot write " + target + ": " + SysErrorMessage(errno);
                break;
            }
            p += written;
            n -= written;
        }
        // A write failure only leaves the inner loop; this leaves the read loop too.
        if (!failure.empty()) break;
    }
    // The checksum of the entry is tested when it has been read to its end.
    int closeCode = zip_fclose(file);
    // The first failure wins: a later close or sync error does not replace the message of an
    // earlier read or write error.
    if (failure.empty() && closeCode != 0)
        failure = "Cannot read " + Quoted(entryName) +
                  " from the backup file: " + ZipErrorText(closeCode);
    // fsync makes the restored file durable before the next entry is written.
    if (failure.empty() && ::fsync(fd) != 0)
        failure = "Cannot write " + target + ": " + SysErrorMessage(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = "Cannot write " + target + ": " + SysErrorMessage(errno);
    // A partly written file is removed before the error is thrown.
    if (!failure.empty()) {
        fs::remove(target, ec);
        throw EBackupRestoreError(failure);
    }
}

// The paths an archive's entries would write, each with its parent folders: a path named
// twice, or in two letter cases, would overwrite or merge what another entry wrote.
class TEntryNames {
public:
    // FZipName serves only to name the archive in messages.
    explicit TEntryNames(const std::string& zipName) : FZipName(zipName) {}

    // Registers the path and each of its parents: "Data/Sub/a.db" adds "Data" and "Data/Sub" as
    // folders and the full path as a file. A key may come back only with the same spelling and as
    // a folder both times; anything else throws, as a duplicate when the spelling matches and as a
    // case clash when it does not.
    void Add(const std::string& path, bool folder) {
        for (std::size_t slash = 0;; ++slash) {
            slash = path.find('/', slash);
            const bool last = slash == std::string::npos;
            const std::string part = last ? path : path.substr(0, slash);
            const bool isFolder = !last || folder;
            auto [it, added] = FSeen.emplace(AsciiUpper(part), TSeen{part, isFolder});
            // After "Data/a.db", "data/b.db" finds key "DATA" spelled "Data" and throws the clash
            // naming the same folder, while "Data/b.db" passes because both uses of "Data" are
            // folders.
            if (!added && !(it->second.Spelling == part && it->second.Folder && isFolder)) {
                if (it->second.Spelling == part)
                    throw EBackupRestoreError("The backup file " + Quoted(FZipName) + " holds " +
                                              Quoted(part) + " twice.");
                throw EBackupRestoreError("The backup file " + Quoted(FZipName) + " holds both " +
                                          Quoted(it->second.Spelling) + " and " + Quoted(part) +
                                          ", which name the same " +
                                          (isFolder ? "folder." : "file."));
            }
            if (last) break;
        }
    }

private:
    // Spelling is how the path was first written; Folder tells whether it then stood for a folder.
    struct TSeen {
        std::string Spelling;
        bool Folder;
    };
    std::string FZipName;
    // Keys are the upper-cased paths, so paths that differ only in letter case share one entry.
    std::map<std::string, TSeen> FSeen;
};

} // namespace

// Decides by name alone, ignoring letter case, whether a file or folder was left by an interrupted
// save, backup or restore; CollectEntries leaves such names out of a backup.
bool TDrBackup::IsLeftover(const std::string& name, bool folder) {
    const std::string upper = AsciiUpper(name);
    // The restore prefix is 16 characters, so a 22-character name leaves exactly the six
    // characters of a temporary suffix.
    if (folder)
        // A restore's copy beside a company folder, and the temporary folder of a restore.
        return EndsWith(upper, ".RESTORING") || EndsWith(upper, ".REPLACED") ||
               (upper.size() == 22 && upper.rfind("RAVELIN-RESTORE-", 0) == 0 &&
                IsTemporarySuffix(name.substr(16)));
    // A save's temporary: the data file's name + ".new", or + ".new." and six characters.
    if (EndsWith(upper, ".DB.NEW")) return true;
    // The '.' seven characters from the end comes just before a six-character suffix:
    // "Company0001.zip.a1B2c3" gives the stem "COMPANY0001.ZIP" and counts, while "notes.abcdef"
    // gives "NOTES" and does not.
    if (upper.size() > 7 && upper[upper.size() - 7] == '.' &&
        IsTemporarySuffix(name.substr(name.size() - 6))) {
        const std::string stem = upper.substr(0, upper.size() - 7);
        // ... or an archive that an interrupted backup was writing.
        return EndsWith(stem, ".DB.NEW") || EndsWith(stem, ".ZIP");
    }
    return false;
}

// Deletes temporaries of interrupted backups of zipName: files in its folder named as its file
// name + "." + six letters or digits. Errors while listing the folder end the scan without a
// report.
void TDrBackup::RemovePartialArchives(const std::string& zipName) {
    const fs::path zip(zipName);
    const std::string prefix = zip.filename().string() + ".";
    std::error_code ec;
    const fs::path folder = zip.has_parent_path() ? zip.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !IsTemporarySuffix(name.substr(prefix.size())))
            continue;
        const std::string path = it->path().string();
        // O_NOFOLLOW skips links and O_NONBLOCK keeps the open from waiting on a special file; a
        // file that cannot be opened is left in place.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Only a regular file whose exclusive lock is free is unlinked; LOCK_NB makes a held lock
        // fail at once instead of waiting.
        struct stat st {};
        // A running backup holds its temporary locked until it renames it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Lists the files under the folder as paths relative to it, with '/' separators, sorted so the
// archive's order does not depend on the order the folder is read in. With directory_options::none
// the iterator does not descend through links to folders.
std::vector<std::string> TDrBackup::CollectEntries(const std::string& rootDir) {
    std::vector<std::string> entries;
    // The trailing delimiter is dropped so that lexically_relative gives plain relative paths.
    const fs::path root(ExcludeTrailingPathDelimiter(rootDir));
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec)
        throw EZipFailure("Cannot read the folder " + root.string() + ": " + ec.message(),
                          "EInOutError");
    // An iteration error stops the loop and is thrown below, so a partly read folder never becomes
    // a backup.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path relative = it->path().lexically_relative(root);
        const std::string name = it->path().filename().string();
        // disable_recursion_pending keeps the iterator out of the folder just reached. Folders get
        // no entries of their own; only files are listed.
        if (it->is_directory(ec)) {
            // Files of RootDir's "Backups" folder stay out of the archive.
            if ((it.depth() == 0 && SameText(relative.string(), "Backups")) ||
                IsLeftover(name, true))
                it.disable_recursion_pending();
            continue;
        }
        // Anything that is not a regular file, such as a socket, is left out.
        if (it->is_regular_file(ec) && !IsLeftover(name, false))
            entries.push_back(relative.generic_string());
    }
    if (ec)
        throw EZipFailure("Cannot read the folder " + root.string() + ": " + ec.message(),
                          "EInOutError");
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Writes every collected file into a new temporary archive and only then replaces ZipName, so a
// failure at any step leaves an earlier archive as it was.
void TDrBackup::RunArchive() {
    try {
        if (ProgressCallback) ProgressCallback("Preparing Backup", 0);
        const std::string root = IncludeTrailingPathDelimiter(RootDir);
        std::vector<std::string> entries = CollectEntries(root);
        // An empty folder is an error rather than an empty archive.
        if (entries.empty())
            throw EZipFailure("The folder " + root + " holds no files", "EZipError");
        FFilesDone = 0;
        FFilesTotal = 0;

        // Created beside ZipName so that the final rename stays within one file system.
        TTemporaryArchive temporary(ZipName);
        TArchiveTarget target;
        target.Fd = temporary.Fd();
        zip_error_init(&target.Error);
        // Releases target.Error on every way out of the block, thrown or not.
        struct TErrorFini {
            zip_error_t& Error;
            ~TErrorFini() { zip_error_fini(&Error); }
        } errorFini{target.Error};
        zip_error_t error;
        zip_error_init(&error);
        // libzip writes through ArchiveTargetCallback into the temporary's descriptor;
        // ZIP_TRUNCATE starts the archive empty.
        zip_source_t* output = zip_source_function_create(ArchiveTargetCallback, &target, &error);
        zip_t* opened =
            output ? zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
        if (!opened) {
            // A failed zip_open_from_source leaves the source to its caller, so it is freed here.
            if (output) zip_source_free(output);
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw EZipFailure("Cannot create " + ZipName + ": " + text, "EZipError");
        }
        zip_error_fini(&error);
        TZipHandle archive(opened);
        for (const std::string& entry : entries) {
            const std::string path = root + entry;
            // The source only names the file; its contents are read when zip_close writes the
            // archive.
            zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, 0);
            if (!source)
                throw EZipFailure("Cannot add " + path + ": " + ArchiveErrorText(archive.get()),
                                  "EZipError");
            const zip_int64_t index =
                zip_file_add(archive.get(), entry.c_str(), source, ZIP_FL_ENC_GUESS);
            // A source that was not added still belongs to the caller; once added, it belongs to
            // the archive.
            if (index < 0) {
                zip_source_free(source);
                throw EZipFailure("Cannot add " + path + ": " + ArchiveErrorText(archive.get()),
                                  "EZipError");
            }
            // Every entry is deflated at CompressionLevel.
            if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                         ZIP_CM_DEFLATE, CompressionLevel) != 0)
                throw EZipFailure("Cannot add " + path + ": " + ArchiveErrorText(archive.get()),
                                  "EZipError");
        }
        if (ProgressCallback) {
            // libzip calls this while zip_close runs, with done from 0.0 to 1.0 in steps of at
            // least 0.01; 0.456 is reported as 46 per cent. The lambda captures nothing, so it
            // converts to the plain function libzip takes, and this arrives as state.
            zip_register_progress_callback_with_state(
                archive.get(), 0.01,
                [](zip_t*, double done, void* state) {
                    auto* self = static_cast<TDrBackup*>(state);
                    self->ProgressCallback(std::string(),
                                           static_cast<int>(std::lround(done * 100.0)));
                },
                nullptr, this);
        }
        // zip_close writes the whole archive through the callback, ending with COMMIT_WRITE's
        // truncate and fsync. On failure the handle stays open and is discarded, and the temporary
        // is removed.
        if (zip_close(archive.get()) != 0)
            throw EZipFailure("Cannot write " + ZipName + ": " + ArchiveErrorText(archive.get()),
                              "EZipError");
        // A successful zip_close has freed the archive, so the handle must not discard it again.
        archive.release();
        temporary.RenameTo(ZipName);
        FFilesDone = static_cast<int>(entries.size());
    } catch (const EZipFailure& e) {
        throw EBackupError(e.Message() + " [" + e.Kind() + "]");
    } catch (const std::exception& e) {
        throw EBackupError(std::string(e.what()) + " [Exception]");
    }
}

// Turns an entry name into a path relative to the destination, or rejects it. "Data\\.\\a.db"
// becomes "Data/a.db", while "../x", "/x", "\\x", "C:/x" and "a/../b" are rejected. A name made
// only of "." and slashes gives an empty path and true.
bool TDrRestore::SafeEntryPath(const std::string& entryName, std::string& relativePath) {
    relativePath.clear();
    std::string name = entryName;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/') return false;
    std::string part;
    std::vector<std::string> parts;
    for (std::size_t pos = 0;;) {
        std::size_t slash = name.find('/', pos);
        part = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (part == "..") return false;
        // A drive ("C:") makes the name absolute on the system that wrote it.
        if (parts.empty() && part.size() >= 2 && part[1] == ':') return false;
        if (part.find('\0') != std::string::npos) return false;
        // Empty parts from doubled slashes and "." parts are dropped.
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) relativePath += '/';
        relativePath += parts[i];
    }
    return true;
}

// Returns false, having written nothing, when the archive holds no file of dataFileName's name;
// every other problem throws, and the checks on all entries come before the first write.
bool TDrRestore::ExtractAll(const std::string& dataFileName) {
    TZipHandle archive = OpenForReading(ZipName);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    struct TEntry {
        zip_uint64_t Index;
        std::string Name, Relative;
        bool Directory;
        zip_uint64_t Size;
    };
    std::vector<TEntry> entries;
    TEntryNames names(ZipName);
    // The whole archive is judged before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, 0);
        if (!name)
            throw EBackupRestoreError("Cannot read the backup file " + Quoted(ZipName) + ": " +
                                      ArchiveErrorText(archive.get()));
        TEntry entry{index, name, std::string(), IsDirectoryEntry(name), 0};
        if (!SafeEntryPath(entry.Name, entry.Relative))
            throw EBackupRestoreError("The backup file " + Quoted(ZipName) +
                                      " holds the unsafe entry " + Quoted(entry.Name) + ".");
        // A name that reduces to nothing, such as "./", is skipped.
        if (entry.Relative.empty()) continue;
        if (!entry.Directory) {
            zip_stat_t st;
            zip_stat_init(&st);
            // Only files need a size: the declared, uncompressed size feeds the free-space check
            // and is ExtractEntry's cap.
            if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                throw EBackupRestoreError("Cannot read the backup file " + Quoted(ZipName) + ": " +
                                          ArchiveErrorText(archive.get()));
            entry.Size = st.size;
        }
        names.Add(entry.Relative, entry.Directory);
        entries.push_back(std::move(entry));
    }

    // data is the entry at exactly dataFileName's path; elsewhere is the first other file whose
    // last part matches it, used only to say why the data file is missing.
    const TEntry* data = nullptr;
    const TEntry* elsewhere = nullptr;
    std::uint64_t total = 0;
    for (const TEntry& entry : entries) {
        if (entry.Directory) continue;
        if (entry.Relative == dataFileName)
            data = &entry;
        else if (!elsewhere && SameText(ExtractFileName(entry.Relative), dataFileName))
            elsewhere = &entry;
        // The sum saturates: a total that would pass UINT64_MAX stays there, which then exceeds
        // any free space.
        total = entry.Size > UINT64_MAX - total ? UINT64_MAX : total + entry.Size;
    }
    if (!data) {
        if (!elsewhere) return false;
        throw EBackupRestoreError("The backup file " + Quoted(ZipName) + " has no " +
                                  Quoted(dataFileName) + " at its top level, only " +
                                  Quoted(elsewhere->Relative) + ".");
    }
    // MaxDataFileSize caps the data file alone, not the other entries.
    if (data->Size > MaxDataFileSize)
        throw EBackupRestoreError("The data file " + Quoted(dataFileName) + " in the backup file " +
                                  Quoted(ZipName) + " is larger than 2 GiB.");
    // Folders add no bytes; only files count towards the total.
    const std::uint64_t free = FreeSpace(DestDir);
    if (total > free)
        throw EBackupRestoreError("The backup file " + Quoted(ZipName) + " needs " +
                                  std::to_string(total) + " bytes, more than the " +
                                  std::to_string(free) + " bytes free in " + DestDir + ".");

    const std::string dest = IncludeTrailingPathDelimiter(DestDir);
    // Folders count towards progress as well as files: 3 of 8 entries done reports 37 per cent.
    FFilesTotal = static_cast<int>(entries.size());
    FFilesDone = 0;
    for (const TEntry& entry : entries) {
        FCurrentFile = entry.Name;
        if (ProgressCallback)
            ProgressCallback(FCurrentFile, FFilesTotal ? FFilesDone * 100 / FFilesTotal : 0);
        const std::string target = dest + entry.Relative;
        std::error_code ec;
        // A file's parent folders are made first, so entries may come in any order.
        const fs::path folder = entry.Directory ? fs::path(target) : fs::path(target).parent_path();
        fs::create_directories(folder, ec);
        if (ec)
            throw EBackupRestoreError("Cannot create the folder " + folder.string() + ": " +
                                      ec.message());
        if (!entry.Directory)
            ExtractEntry(archive.get(), entry.Index, entry.Name, entry.Size, ZipName, target);
        ++FFilesDone;
    }
    // 100 is reported only after the last entry is written.
    if (ProgressCallback) ProgressCallback(std::string(), 100);
    return true;
}
