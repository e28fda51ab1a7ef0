#include "tools/BackupUtils.h"

#include "common/lib/SysUtils.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A failure inside the zip layer, with the kind reported in EBackupError's text.
class EZipFailure : public Exception {
public:
    EZipFailure(const std::string& message, std::string kind)
        : Exception(message), FKind(std::move(kind)) {}
    const std::string& Kind() const { return FKind; }

private:
    std::string FKind;
};

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ArchiveErrorText(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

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

TZipHandle OpenForReading(const std::string& zipName) {
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw EBackupRestoreError("Cannot open the backup file " + Quoted(zipName) + ": " +
                                  ZipErrorText(code));
    return TZipHandle(archive);
}

bool IsDirectoryEntry(const std::string& name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// Writes one entry to a new file (never through a link that is already there).
void ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& entryName,
                  const std::string& target) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw EBackupRestoreError("Cannot read " + Quoted(entryName) +
                                  " from the backup file: " + ArchiveErrorText(archive));
    std::error_code ec;
    fs::remove(target, ec);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        zip_fclose(file);
        throw EBackupRestoreError("Cannot create " + target + ": " + SysErrorMessage(err));
    }
    std::string failure;
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            failure = "Cannot read " + Quoted(entryName) +
                      " from the backup file: " + zip_error_strerror(zip_file_get_error(file));
            break;
        }
        if (n == 0) break;
        const char* p = buffer;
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
        if (!failure.empty()) break;
    }
    // The checksum of the entry is tested when it has been read to its end.
    int closeCode = zip_fclose(file);
    if (failure.empty() && closeCode != 0)
        failure = "Cannot read " + Quoted(entryName) +
                  " from the backup file: " + ZipErrorText(closeCode);
    if (::close(fd) != 0 && failure.empty())
        failure = "Cannot write " + target + ": " + SysErrorMessage(errno);
    if (!failure.empty()) {
        fs::remove(target, ec);
        throw EBackupRestoreError(failure);
    }
}

} // namespace

std::vector<std::string> TDrBackup::CollectEntries(const std::string& rootDir) {
    std::vector<std::string> entries;
    const fs::path root(ExcludeTrailingPathDelimiter(rootDir));
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec)
        throw EZipFailure("Cannot read the folder " + root.string() + ": " + ec.message(),
                          "EInOutError");
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path relative = it->path().lexically_relative(root);
        // Files of RootDir's "Backups" folder stay out of the archive.
        if (it.depth() == 0 && it->is_directory(ec) && SameText(relative.string(), "Backups")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) entries.push_back(relative.generic_string());
    }
    if (ec)
        throw EZipFailure("Cannot read the folder " + root.string() + ": " + ec.message(),
                          "EInOutError");
    std::sort(entries.begin(), entries.end());
    return entries;
}

void TDrBackup::RunArchive() {
    try {
        if (ProgressCallback) ProgressCallback("Preparing Backup", 0);
        const std::string root = IncludeTrailingPathDelimiter(RootDir);
        std::vector<std::string> entries = CollectEntries(root);
        FFilesDone = 0;
        FFilesTotal = 0;

        int code = 0;
        TZipHandle archive(zip_open(ZipName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!archive)
            throw EZipFailure("Cannot create " + ZipName + ": " + ZipErrorText(code), "EZipError");
        for (const std::string& entry : entries) {
            const std::string path = root + entry;
            zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, 0);
            if (!source)
                throw EZipFailure("Cannot add " + path + ": " + ArchiveErrorText(archive.get()),
                                  "EZipError");
            if (zip_file_add(archive.get(), entry.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
                zip_source_free(source);
                throw EZipFailure("Cannot add " + path + ": " + ArchiveErrorText(archive.get()),
                                  "EZipError");
            }
        }
        if (ProgressCallback) {
            zip_register_progress_callback_with_state(
                archive.get(), 0.01,
                [](zip_t*, double done, void* state) {
                    auto* self = static_cast<TDrBackup*>(state);
                    self->ProgressCallback(std::string(),
                                           static_cast<int>(std::lround(done * 100.0)));
                },
                nullptr, this);
        }
        // The archive is written to a temporary file and renamed into place here, so a
        // failure leaves no half-written archive.
        if (zip_close(archive.get()) != 0)
            throw EZipFailure("Cannot write " + ZipName + ": " + ArchiveErrorText(archive.get()),
                              "EZipError");
        archive.release();
        FFilesDone = static_cast<int>(entries.size());
    } catch (const EZipFailure& e) {
        throw EBackupError(e.Message() + " [" + e.Kind() + "]");
    } catch (const std::exception& e) {
        throw EBackupError(std::string(e.what()) + " [Exception]");
    }
}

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

bool TDrRestore::ExtractFile(const std::string& name) {
    TZipHandle archive = OpenForReading(ZipName);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t found = -1;
    zip_int64_t foundBelow = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!entry || IsDirectoryEntry(entry)) continue;
        std::string relative;
        if (!SafeEntryPath(entry, relative)) continue;
        if (SameText(relative, name)) {
            found = i;
            break;
        }
        if (foundBelow < 0 && SameText(ExtractFileName(relative), name)) foundBelow = i;
    }
    if (found < 0) found = foundBelow;
    if (found < 0) return false;
    FCurrentFile = zip_get_name(archive.get(), static_cast<zip_uint64_t>(found), 0);
    const std::string fileName = ExtractFileName(name);
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw EBackupRestoreError("Invalid file name " + Quoted(name));
    if (ProgressCallback) ProgressCallback(FCurrentFile, 0);
    ExtractEntry(archive.get(), static_cast<zip_uint64_t>(found), FCurrentFile,
                 IncludeTrailingPathDelimiter(DestDir) + fileName);
    if (ProgressCallback) ProgressCallback(std::string(), 100);
    return true;
}

void TDrRestore::ExtractAll() {
    TZipHandle archive = OpenForReading(ZipName);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    struct TEntry {
        zip_uint64_t Index;
        std::string Name, Relative;
        bool Directory;
    };
    std::vector<TEntry> entries;
    // Every name is checked before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name)
            throw EBackupRestoreError("Cannot read the backup file " + Quoted(ZipName) + ": " +
                                      ArchiveErrorText(archive.get()));
        TEntry entry{static_cast<zip_uint64_t>(i), name, std::string(), IsDirectoryEntry(name)};
        if (!SafeEntryPath(entry.Name, entry.Relative))
            throw EBackupRestoreError("The backup file " + Quoted(ZipName) +
                                      " holds the unsafe entry " + Quoted(entry.Name) + ".");
        if (entry.Relative.empty()) continue;
        entries.push_back(std::move(entry));
    }
    const std::string dest = IncludeTrailingPathDelimiter(DestDir);
    FFilesTotal = static_cast<int>(entries.size());
    FFilesDone = 0;
    for (const TEntry& entry : entries) {
        FCurrentFile = entry.Name;
        if (ProgressCallback)
            ProgressCallback(FCurrentFile, FFilesTotal ? FFilesDone * 100 / FFilesTotal : 0);
        const std::string target = dest + entry.Relative;
        std::error_code ec;
        const fs::path folder = entry.Directory ? fs::path(target) : fs::path(target).parent_path();
        fs::create_directories(folder, ec);
        if (ec)
            throw EBackupRestoreError("Cannot create the folder " + folder.string() + ": " +
                                      ec.message());
        if (!entry.Directory) ExtractEntry(archive.get(), entry.Index, entry.Name, target);
        ++FFilesDone;
    }
    if (ProgressCallback) ProgressCallback(std::string(), 100);
}
