#pragma once

#include <cstdint>
#include <string>

class TPersistent;
class TrtWrapper;
class TIniFile;

// Stores the properties of an object as the keys of one section and reads them back. Object
// properties go into sub-sections named section + "\" + property name; string lists as keys
// Line0, Line1 ...; collections with "rt_TCollection=1" and one sub-section CItem0, CItem1 ...
// per item.
class TclAbstractSerializer {
public:
    TclAbstractSerializer() = default;
    virtual ~TclAbstractSerializer() = default;
    TclAbstractSerializer(const TclAbstractSerializer&) = delete;
    TclAbstractSerializer& operator=(const TclAbstractSerializer&) = delete;

    virtual std::string ParentSection(const std::string& path);
    virtual std::string SubSection(const std::string& section, const std::string& name);
    virtual std::string LastSectionPart(const std::string& path);

    virtual void BeginSection(const std::string& section) = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual bool SectionExists(const std::string& section) = 0;
    virtual bool ValueExists(const std::string& section, const std::string& key) = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual void WriteDateTime(const std::string& section, const std::string& key,
                               double value) = 0;
    virtual void WriteTime(const std::string& section, const std::string& key, double value) = 0;
    virtual void WriteDate(const std::string& section, const std::string& key, double value) = 0;
    virtual void WriteFloat(const std::string& section, const std::string& key, double value) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value) = 0;
    // Missing or unreadable values give "" or 0.
    virtual std::string ReadString(const std::string& section, const std::string& key) = 0;
    virtual double ReadDateTime(const std::string& section, const std::string& key) = 0;
    virtual double ReadTime(const std::string& section, const std::string& key) = 0;
    virtual double ReadDate(const std::string& section, const std::string& key) = 0;
    virtual double ReadFloat(const std::string& section, const std::string& key) = 0;
    virtual std::int32_t ReadInteger(const std::string& section, const std::string& key) = 0;

    virtual void SerializeFrom(TPersistent* object, const std::string& section);
    virtual void DoSerializeFrom(TrtWrapper* wrapper, const std::string& section);
    // missingNames receives, comma-separated, the properties with neither key nor sub-section.
    virtual void DeserializeTo(TPersistent* object, const std::string& section,
                               std::string& missingNames);
    virtual void DoDeserializeTo(TrtWrapper* wrapper, const std::string& section,
                                 std::string& missingNames);

protected:
    void SaveSubObject(const std::string& section, TPersistent* object);
    void LoadSubObject(const std::string& section, TPersistent* object);
};

// The serializer over one open INI file at a time.
class TclIniSerializer : public TclAbstractSerializer {
public:
    TclIniSerializer() = default;

    // The file that the operations below work on; not owned.
    void SetIniFile(TIniFile* iniFile) { FIniFile = iniFile; }
    TIniFile* IniFile() const { return FIniFile; }

    void BeginSection(const std::string& section) override;
    void EraseSection(const std::string& section) override;
    bool SectionExists(const std::string& section) override;
    bool ValueExists(const std::string& section, const std::string& key) override;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    void WriteDateTime(const std::string& section, const std::string& key, double value) override;
    void WriteTime(const std::string& section, const std::string& key, double value) override;
    void WriteDate(const std::string& section, const std::string& key, double value) override;
    void WriteFloat(const std::string& section, const std::string& key, double value) override;
    void WriteInteger(const std::string& section, const std::string& key,
                      std::int32_t value) override;
    std::string ReadString(const std::string& section, const std::string& key) override;
    double ReadDateTime(const std::string& section, const std::string& key) override;
    double ReadTime(const std::string& section, const std::string& key) override;
    double ReadDate(const std::string& section, const std::string& key) override;
    double ReadFloat(const std::string& section, const std::string& key) override;
    std::int32_t ReadInteger(const std::string& section, const std::string& key) override;

private:
    TIniFile& File();
    TIniFile* FIniFile = nullptr;
};

// Reads the section into the object; a property whose key is missing keeps its value, so
// the constructor's defaults are the defaults of the settings.
void LoadObjFromIniFile(TPersistent* object, const std::string& fileName, std::string& missingNames,
                        const std::string& section);
// Erases the section and writes every writable property into it; the file is created if
// missing. Raises EIniFileException when it cannot be written.
void SaveObjToIniFile(TPersistent* object, const std::string& fileName, const std::string& section);
