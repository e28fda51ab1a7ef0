/*
 * Stores a property-table object as INI sections. Each writable property becomes a key named after
 * it, and each object property becomes a sub-section named section\property, handled recursively.
 * TclAbstractSerializer does the walking through abstract section and key operations, and
 * TclIniSerializer implements them on a TIniFile it is pointed at. LoadObjFromIniFile and
 * SaveObjToIniFile open the file, attach it for the duration through TUseIniFile, and run one load
 * or save. String lists are stored as numbered Line keys and collections as numbered CItem
 * sub-sections.
 */
#include "common/lib/utils/clSerializers.h"

#include "common/lib/SysUtils.h"
#include "common/lib/clRTTI.h"
#include "platform/IniFile.h"

#include <memory>

namespace {

void AssertGiven(const void* p, const char* operation, const char* argument) {
    // Produces messages such as "SaveObjToIniFile: Source cannot be nil".
    if (!p) throw EAssertionFailed(Format("%s: %s cannot be nil", operation, argument));
}


// Points the serializer at a file for the length of one load or save.
class TUseIniFile {
public:
    TUseIniFile(TclIniSerializer& serializer, TIniFile& file)
        : FSerializer(serializer), FPrevious(serializer.IniFile()) {
        FSerializer.SetIniFile(&file);
    }
    // Restores the previous file even when the load or save throws, so the serializer never keeps
    // a pointer to a TIniFile that has gone out of scope.
    ~TUseIniFile() { FSerializer.SetIniFile(FPrevious); }

private:
    TclIniSerializer& FSerializer;
    TIniFile* FPrevious;
};

} // namespace

// TclAbstractSerializer

std::string TclAbstractSerializer::ParentSection(const std::string& path) {
    size_t at = path.rfind('\\');
    // The trailing backslash is kept: "A\B\C" gives "A\B\", and a path without a backslash gives
    // "".
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string TclAbstractSerializer::SubSection(const std::string& section, const std::string& name) {
    return section + "\\" + name;
}

std::string TclAbstractSerializer::LastSectionPart(const std::string& path) {
    size_t at = path.rfind('\\');
    // "A\B" gives "B", and a path without a backslash is returned whole.
    return at == std::string::npos ? path : path.substr(at + 1);
}

void TclAbstractSerializer::SerializeFrom(TPersistent* object, const std::string& section) {
    TrtWrapper wrapper(object);
    DoSerializeFrom(&wrapper, section);
}

void TclAbstractSerializer::DoSerializeFrom(TrtWrapper* wrapper, const std::string& section) {
    AssertGiven(wrapper, "DoSerializeFrom", "Source");
    AssertGiven(wrapper->ObjectInstance(), "DoSerializeFrom", "Source wrapper's object");
    // Keys that are no longer properties of the class must not survive a save.
    EraseSection(section);
    for (int i = 0; i < wrapper->Count(); ++i) {
        TrtProperty& prop = wrapper->Items(i);
        // Read-only properties are skipped in both directions.
        if (!prop.IsWritable()) continue;
        const std::string& name = prop.Name();
        switch (prop.Kind()) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
            // Ordinals are cut to 32 bits for the INI integer.
            WriteInteger(section, name, static_cast<std::int32_t>(prop.AsOrdinal()));
            break;
        case TTypeKind::tkFloat:
            // The declared type name picks the text form, and the match ignores case.
            if (SameText(prop.TypeName(), "TDateTime"))
                WriteDateTime(section, name, prop.AsFloat());
            else if (SameText(prop.TypeName(), "TTime"))
                WriteTime(section, name, prop.AsFloat());
            else if (SameText(prop.TypeName(), "TDate"))
                WriteDate(section, name, prop.AsFloat());
            else
                WriteFloat(section, name, prop.AsFloat());
            break;
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            // Enumerations and sets are stored by value name, such as "True" or "[A,C]", not as
            // numbers.
            WriteString(section, name, prop.AsString());
            break;
        case TTypeKind::tkClass:
            SaveSubObject(SubSection(section, name), prop.AsObject());
            break;
        // Other kinds, such as methods or variants, are not stored.
        default:
            break;
        }
    }
}

void TclAbstractSerializer::SaveSubObject(const std::string& section, TPersistent* object) {
    // A null object writes nothing and leaves its sub-section as it was.
    if (!object) return;
    EraseSection(section);
    BeginSection(section);
    // String lists have no property table, so their lines are written directly as Line0, Line1 and
    // so on.
    if (auto* list = dynamic_cast<TStringList*>(object)) {
        for (int i = 0; i < list->Count(); ++i)
            WriteString(section, "Line" + std::to_string(i), list->Lines[static_cast<size_t>(i)]);
    } else {
        TrtWrapper wrapper(object);
        DoSerializeFrom(&wrapper, section);
    }
    if (auto* collection = dynamic_cast<TCollection*>(object)) {
        // The property walk above erases the section first, so this marker must be written after
        // it to survive.
        WriteString(section, "rt_TCollection", "1");
        // Old CItem sections are removed from CItem0 up to the first gap, so a collection that
        // shrank from 5 items to 3 leaves no CItem3 or CItem4 behind.
        for (int n = 0; SectionExists(SubSection(section, "CItem" + std::to_string(n))); ++n)
            EraseSection(SubSection(section, "CItem" + std::to_string(n)));
        for (int i = 0; i < collection->Count(); ++i)
            SaveSubObject(SubSection(section, "CItem" + std::to_string(i)), collection->Items(i));
    }
}

void TclAbstractSerializer::DeserializeTo(TPersistent* object, const std::string& section,
                                          std::string& missingNames) {
    AssertGiven(object, "DoDeserializeTo", "Target");
    TrtWrapper wrapper(object);
    DoDeserializeTo(&wrapper, section, missingNames);
}

void TclAbstractSerializer::DoDeserializeTo(TrtWrapper* wrapper, const std::string& section,
                                            std::string& missingNames) {
    AssertGiven(wrapper, "DoDeserializeTo", "Target");
    // missingNames lists, comma-separated, each writable property that has neither a key nor a
    // sub-section, such as "PrinterName,ReportName". Those properties keep their current values.
    missingNames.clear();
    for (int i = 0; i < wrapper->Count(); ++i) {
        TrtProperty& prop = wrapper->Items(i);
        if (!prop.IsWritable()) continue;
        const std::string& name = prop.Name();
        // A sub-section counts as present, so object properties, which have no key of their own,
        // are not reported missing.
        if (!ValueExists(section, name) && !SectionExists(SubSection(section, name))) {
            if (!missingNames.empty()) missingNames += ',';
            missingNames += name;
            continue;
        }
        switch (prop.Kind()) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
            prop.SetAsOrdinal(ReadInteger(section, name));
            break;
        case TTypeKind::tkFloat:
            if (SameText(prop.TypeName(), "TDateTime"))
                prop.SetAsFloat(ReadDateTime(section, name));
            else if (SameText(prop.TypeName(), "TTime"))
                prop.SetAsFloat(ReadTime(section, name));
            else if (SameText(prop.TypeName(), "TDate"))
                prop.SetAsFloat(ReadDate(section, name));
            else
                prop.SetAsFloat(ReadFloat(section, name));
            break;
        case TTypeKind::tkClass:
            // The sub-object is loaded in place; the property only gives access to it and never
            // replaces it.
            LoadSubObject(SubSection(section, name), prop.AsObject());
            break;
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            // An unknown enumeration or set name throws EPropertyConvertError and stops the load,
            // and properties read before it stay set.
            prop.SetAsString(ReadString(section, name));
            break;
        default:
            break;
        }
    }
}

void TclAbstractSerializer::LoadSubObject(const std::string& section, TPersistent* object) {
    if (!object) return;
    if (auto* list = dynamic_cast<TStringList*>(object)) {
        // The list is replaced, not merged; lines are read from Line0 up to the first missing
        // number.
        list->Clear();
        for (int i = 0; ValueExists(section, "Line" + std::to_string(i)); ++i)
            list->Add(ReadString(section, "Line" + std::to_string(i)));
    } else {
        std::string missing;
        // Names missing inside a sub-object are not reported to the caller.
        DeserializeTo(object, section, missing);
    }
    if (auto* collection = dynamic_cast<TCollection*>(object)) {
        // Items are rebuilt through the factory, one per CItem section from CItem0 up to the first
        // gap.
        collection->Clear();
        for (int n = 0; SectionExists(SubSection(section, "CItem" + std::to_string(n))); ++n)
            LoadSubObject(SubSection(section, "CItem" + std::to_string(n)), collection->Add());
    }
}

// TclIniSerializer

TIniFile& TclIniSerializer::File() {
    // TUseIniFile sets the file for one load or save; without a file, every key operation raises.
    if (!FIniFile) throw EAssertionFailed("TclIniSerializer: IniFile cannot be nil");
    return *FIniFile;
}

void TclIniSerializer::BeginSection(const std::string&) {}

void TclIniSerializer::EraseSection(const std::string& section) {
    File().EraseSection(section);
}

bool TclIniSerializer::SectionExists(const std::string& section) {
    return File().SectionExists(section);
}

bool TclIniSerializer::ValueExists(const std::string& section, const std::string& key) {
    return File().ValueExists(section, key);
}

void TclIniSerializer::WriteString(const std::string& section, const std::string& key,
                                   const std::string& value) {
    File().WriteString(section, key, value);
}

void TclIniSerializer::WriteDateTime(const std::string& section, const std::string& key,
                                     double value) {
    File().WriteString(section, key, DateTimeToStr(value));
}

void TclIniSerializer::WriteTime(const std::string& section, const std::string& key, double value) {
    File().WriteString(section, key, TimeToStr(value));
}

void TclIniSerializer::WriteDate(const std::string& section, const std::string& key, double value) {
    File().WriteString(section, key, DateToStr(value));
}

void TclIniSerializer::WriteFloat(const std::string& section, const std::string& key,
                                  double value) {
    File().WriteString(section, key, FloatToStr(value));
}

void TclIniSerializer::WriteInteger(const std::string& section, const std::string& key,
                                    std::int32_t value) {
    File().WriteInteger(section, key, value);
}

std::string TclIniSerializer::ReadString(const std::string& section, const std::string& key) {
    return File().ReadString(section, key, "");
}

double TclIniSerializer::ReadDateTime(const std::string& section, const std::string& key) {
    double v = 0;
    // Missing or unparsable text reads as 0.0 rather than raising, and the time, date and float
    // readers below do the same.
    return TryStrToDateTime(ReadString(section, key), v) ? v : 0.0;
}

double TclIniSerializer::ReadTime(const std::string& section, const std::string& key) {
    double v = 0;
    return TryStrToTime(ReadString(section, key), v) ? v : 0.0;
}

double TclIniSerializer::ReadDate(const std::string& section, const std::string& key) {
    double v = 0;
    return TryStrToDate(ReadString(section, key), v) ? v : 0.0;
}

double TclIniSerializer::ReadFloat(const std::string& section, const std::string& key) {
    double v = 0;
    return TryStrToFloat(ReadString(section, key), v) ? v : 0.0;
}

std::int32_t TclIniSerializer::ReadInteger(const std::string& section, const std::string& key) {
    // A missing key reads as the default 0.
    return File().ReadInteger(section, key, 0);
}

void LoadObjFromIniFile(TPersistent* object, const std::string& fileName, std::string& missingNames,
                        const std::string& section) {
    AssertGiven(object, "LoadObjFromIniFile", "Target");
    TIniFile file(fileName);
    TclIniSerializer serializer;
    // Declared after the file and the serializer, so it is destroyed first and detaches the file
    // before either of them goes away.
    TUseIniFile use(serializer, file);
    serializer.DeserializeTo(object, section, missingNames);
}

void SaveObjToIniFile(TPersistent* object, const std::string& fileName,
                      const std::string& section) {
    AssertGiven(object, "SaveObjToIniFile", "Source");
    TIniFile file(fileName);
    TclIniSerializer serializer;
    TUseIniFile use(serializer, file);
    // One write of the file at the end instead of one per key.
    file.BeginUpdate();
    serializer.SerializeFrom(object, section);
    file.EndUpdate();
}
