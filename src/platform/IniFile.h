#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

// Failure to write an INI file: "Unable to write to %s".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// An INI profile file with the Windows rules: sections and keys are found without regard
// to letter case (the first of duplicates wins), keys and values are trimmed of blanks,
// values come back through a 2047-character limit, integers are decimal or hexadecimal
// with a "0x" or "$" prefix. Files are read with CRLF or LF line ends and written with CRLF.
// Every write goes to the file at once, and every call first picks up changes that others
// made to the file since, so two objects on one file see each other's writes.
class TIniFile {
public:
    static constexpr size_t MaxValueLength = 2047;

    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    // The default when the key is missing or its text is no integer.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue);
    // Raise EIniFileException when the file cannot be written. A line break cannot be
    // stored in an INI line, so a value is kept only up to its first line break.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

    // A section exists when it holds at least one key.
    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& key);
    // The keys of the section in file order.
    std::vector<std::string> ReadSection(const std::string& section);
    std::vector<std::string> ReadSections();
    // Removes the section (every copy of it) with all its keys.
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Between these, writes stay in memory and the file is written once at the end (which
    // may raise EIniFileException). Calls nest.
    void BeginUpdate();
    void EndUpdate();

    // The integer rules of ReadInteger; false for text that is no integer.
    static bool ParseInteger(const std::string& text, std::int32_t& value);

private:
    struct TFileStamp {
        bool Exists = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec Modified{};
    };

    void Refresh();
    void Load();
    void Save();
    TFileStamp Stamp() const;
    // Index of the first line of the first section with this name, -1 when absent.
    int FindSection(const std::string& section) const;
    // Index of the line with this key inside the section that starts at sectionLine, or -1.
    int FindKey(int sectionLine, const std::string& key, std::string* value) const;
    int SectionEnd(int sectionLine) const;

    std::string FFileName;
    std::vector<std::string> FLines;
    TFileStamp FStamp;
    bool FLoaded = false;
    int FUpdateCount = 0;
    bool FDirty = false;
};
