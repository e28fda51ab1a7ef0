/*
 * Reads and writes Windows-style INI files held as a list of raw lines, so comments, blank lines
 * and order survive edits. Every read or write first calls Refresh, which reloads the lines only
 * when the file's device, inode, size or modification time has changed and no unsaved changes are
 * pending. Each write edits the lines and calls Save, which is deferred while BeginUpdate calls
 * outnumber EndUpdate calls and otherwise writes a temporary file and renames it over the
 * original. Section and key names compare ignoring ASCII letter case.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char UpperAscii(char c) {
    // Only ASCII letters are folded, so names holding other bytes must match exactly.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// A section header gives its name; other lines give false.
bool SectionName(const std::string& line, std::string& name) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '[') return false;
    // A header without ']' takes the rest of the line as its name, and text after ']' is ignored,
    // so "[Main] ; x" names Main.
    size_t close = line.find(']', i + 1);
    name = Trim(line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
    return true;
}

// A key line gives its key and value; comments and other lines give false.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // Only a ';' at the start of a line marks a comment; a ';' after a value stays part of the
    // value.
    if (i >= line.size() || line[i] == ';') return false;
    // The key is everything before the first '=', so "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(i, eq - i));
    value = Trim(line.substr(eq + 1));
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

TIniFile::TFileStamp TIniFile::Stamp() const {
    TFileStamp s;
    struct stat st {};
    // A missing file gives a stamp with Exists false and zero fields, which still differs from the
    // stamp of any existing file.
    if (::stat(FFileName.c_str(), &st) != 0) return s;
    s.Exists = true;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    s.Size = st.st_size;
    s.Modified = st.st_mtim;
    return s;
}

void TIniFile::Refresh() {
    if (FDirty) return; // unsaved changes of an update win over the file
    TFileStamp now = Stamp();
    // FLoaded false forces the first load even for a missing file; nanoseconds are compared too,
    // so a rewrite within the same second is noticed where the filesystem records them.
    bool same = FLoaded && now.Exists == FStamp.Exists && now.Device == FStamp.Device &&
                now.Inode == FStamp.Inode && now.Size == FStamp.Size &&
                now.Modified.tv_sec == FStamp.Modified.tv_sec &&
                now.Modified.tv_nsec == FStamp.Modified.tv_nsec;
    if (same) return;
    FStamp = now;
    Load();
}

void TIniFile::Load() {
    // The lines are cleared first, so a file that cannot be opened reads as empty, and FLoaded is
    // set anyway so Refresh does not reload until the stamp changes.
    FLines.clear();
    FLoaded = true;
    std::FILE* f = std::fopen(FFileName.c_str(), "rb");
    if (!f) return;
    std::string data;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    std::fclose(f);
    // Tolerate a byte-order mark left by a text editor.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        size_t end = nl == std::string::npos ? data.size() : nl;
        std::string line = data.substr(start, end - start);
        // LF and CRLF line ends are both accepted; a final newline adds no empty line, so "a\n"
        // gives the single line "a".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FLines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void TIniFile::BeginUpdate() {
    ++FUpdateCount;
}

void TIniFile::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing; the outermost EndUpdate saves only
    // when a write happened inside the update.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FDirty) Save();
}

void TIniFile::Save() {
    // Inside an update only the dirty mark is set; the edited lines stay in memory, and Refresh
    // then leaves them alone.
    if (FUpdateCount > 0) {
        FDirty = true;
        return;
    }
    FDirty = false;
    std::string data;
    for (const auto& line : FLines) {
        data += line;
        // Lines are always written with CRLF, whatever ends the file had when loaded.
        data += "\r\n";
    }
    auto writeAll = [&data](int fd) {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t w = ::write(fd, data.data() + done, data.size() - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(w);
        }
        return true;
    };
    // Write beside the file and rename, so that a reader never sees half a file.
    std::string temp = FFileName + ".~" + std::to_string(::getpid());
    bool saved = false;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
        bool ok = writeAll(fd);
        // The result of close counts too; on any failure the temporary file is removed and the
        // file at the path is left as it was.
        ok = (::close(fd) == 0) && ok;
        if (ok && ::rename(temp.c_str(), FFileName.c_str()) == 0)
            saved = true;
        else
            ::unlink(temp.c_str());
    } else {
        // A folder that takes no new files may still hold a writable file.
        fd = ::open(FFileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) {
            bool ok = writeAll(fd);
            saved = (::close(fd) == 0) && ok;
        }
    }
    if (!saved) throw EIniFileException("Unable to write to " + FFileName);
    // Taking the stamp of the file just written keeps the next Refresh from reloading it.
    FStamp = Stamp();
}

int TIniFile::FindSection(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < FLines.size(); ++i)
        if (SectionName(FLines[i], name) && SameName(name, section)) return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int sectionLine) const {
    std::string name;
    // A section runs until the next header or the end of the lines; the returned index is one past
    // its last line.
    size_t i = static_cast<size_t>(sectionLine) + 1;
    while (i < FLines.size() && !SectionName(FLines[i], name))
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int sectionLine, const std::string& key, std::string* value) const {
    int end = SectionEnd(sectionLine);
    std::string k, v;
    for (int i = sectionLine + 1; i < end; ++i) {
        if (KeyValue(FLines[static_cast<size_t>(i)], k, v) && SameName(k, key)) {
            if (value) *value = v;
            return i;
        }
    }
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    Refresh();
    int s = FindSection(section);
    std::string value;
    if (s < 0 || FindKey(s, key, &value) < 0) value = defaultValue;
    // Values longer than MaxValueLength are cut, a default value included.
    if (value.size() > MaxValueLength) value.resize(MaxValueLength);
    return value;
}

bool TIniFile::ParseInteger(const std::string& text, std::int32_t& value) {
    std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    bool hex = false;
    if (i < t.size() && t[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, fails.
    if (i >= t.size()) return false;
    std::uint64_t v = 0;
    for (; i < t.size(); ++i) {
        int d = hex ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
        if (d < 0) return false;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        // Stopping as soon as the value passes 32 bits bounds the loop; "$100000000" fails here.
        if (v > 0xFFFFFFFFull) return false;
    }
    std::int64_t result;
    if (hex) {
        // Hexadecimal text spells the 32 bits, so $FFFFFFFF is -1.
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    } else {
        // Decimal text must fit int32 once signed: 2147483648 is accepted only with a minus sign.
        if (v > (negative ? 2147483648ull : 2147483647ull)) return false;
        result = static_cast<std::int64_t>(v);
    }
    // For hexadecimal the sign applies to the 32-bit value: "-$FFFFFFFF" is -(-1) = 1, while
    // "-$80000000" becomes 2147483648 and fails the range check.
    if (negative) result = -result;
    if (result < INT32_MIN || result > INT32_MAX) return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) {
    std::string text = ReadString(section, key, "");
    std::int32_t value;
    // Missing or unparseable text gives the default; blanks around the number are allowed.
    return ParseInteger(text, value) ? value : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    Refresh();
    // Only the text before the first CR or LF is stored, so a value cannot add lines to the file.
    std::string stored = value.substr(0, value.find_first_of("\r\n"));
    std::string line = key + "=" + stored;
    int s = FindSection(section);
    if (s < 0) {
        // A new section goes at the end of the lines, with no blank line before it.
        FLines.push_back("[" + section + "]");
        FLines.push_back(line);
    } else {
        int k = FindKey(s, key, nullptr);
        if (k >= 0) {
            FLines[static_cast<size_t>(k)] = line;
        } else {
            // After the section's last non-blank line, so that a blank separator stays.
            int end = SectionEnd(s);
            int at = end;
            // With the lines "[A]", "x=1", "", "[B]", a new key for A goes in at index 2, before
            // the blank line.
            while (at > s + 1 && Trim(FLines[static_cast<size_t>(at - 1)]).empty())
                --at;
            FLines.insert(FLines.begin() + at, line);
        }
    }
    Save();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::SectionExists(const std::string& section) {
    // A section counts as present only when it holds at least one key line; a header alone counts
    // as absent.
    return !ReadSection(section).empty();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) {
    Refresh();
    int s = FindSection(section);
    return s >= 0 && FindKey(s, key, nullptr) >= 0;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) {
    Refresh();
    std::vector<std::string> keys;
    int s = FindSection(section);
    if (s < 0) return keys;
    int end = SectionEnd(s);
    std::string k, v;
    for (int i = s + 1; i < end; ++i)
        if (KeyValue(FLines[static_cast<size_t>(i)], k, v)) keys.push_back(k);
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() {
    Refresh();
    std::vector<std::string> names;
    std::string name;
    for (const auto& line : FLines)
        if (SectionName(line, name)) names.push_back(name);
    return names;
}

void TIniFile::EraseSection(const std::string& section) {
    Refresh();
    bool changed = false;
    // Every header with that name is removed along with its lines, searching again after each
    // removal because the indices shift.
    for (int s = FindSection(section); s >= 0; s = FindSection(section)) {
        FLines.erase(FLines.begin() + s, FLines.begin() + SectionEnd(s));
        changed = true;
    }
    // Nothing is saved when no section matched.
    if (changed) Save();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Refresh();
    int s = FindSection(section);
    if (s < 0) return;
    int k = FindKey(s, key, nullptr);
    if (k < 0) return;
    // Only the first matching key line in the first matching section is removed.
    FLines.erase(FLines.begin() + k);
    Save();
}
