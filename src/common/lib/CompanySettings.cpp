/*
 * Keeps a company's settings in two INI files found from the open company's data file path.
 * COMPANY.INI in the data file's folder holds the TCompanySettings object, loaded and saved whole
 * through its registered properties. The data file's own INI, with the same name and extension
 * ".INI", holds single integers read and written by section and key. An empty data file path gives
 * default values and writes nothing.
 */
#include "common/lib/CompanySettings.h"

#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"
#include "platform/IniFile.h"

#include <memory>

namespace {

const char* const SectionName = "Company Settings";

} // namespace

const TClassInfo& TCompanySettings::StaticClassInfo() {
    // Built once, on the first call, and shared afterwards; registering Last_Report_Folder under
    // that name is what lets the INI load and save reach the field.
    static const TClassInfo info = [] {
        TClassInfo i{"TCompanySettings", &TPersistent::StaticClassInfo(), {}};
        TPropertyBuilder<TCompanySettings>(i).String("Last_Report_Folder",
                                                     &TCompanySettings::Last_Report_Folder);
        return i;
    }();
    return info;
}

const TClassInfo& TCompanySettings::ClassInfo() const {
    return StaticClassInfo();
}

std::string CompanySettingsFileName(const std::string& dataFile) {
    if (dataFile.empty()) return {};
    std::string folder = ExtractFilePath(dataFile);
    // A folder that no longer exists gives an empty name, so the load returns defaults and the
    // save does nothing.
    return DirectoryExists(folder) ? folder + "COMPANY.INI" : std::string();
}

std::string CompanyGridIniFileName(const std::string& dataFile) {
    // "/data/Company0001/Books.dat" gives "/data/Company0001/Books.INI".
    return dataFile.empty() ? std::string() : ChangeFileExt(dataFile, ".INI");
}

TCompanySettings LoadCompanySettings(const std::string& dataFile) {
    TCompanySettings settings;
    std::string fileName = CompanySettingsFileName(dataFile);
    if (!fileName.empty() && FileExists(fileName)) {
        // The text LoadObjFromIniFile reports through missing is not used.
        std::string missing;
        LoadObjFromIniFile(&settings, fileName, missing, SectionName);
    }
    return settings;
}

void SaveCompanySettings(TCompanySettings& settings, const std::string& dataFile) {
    std::string fileName = CompanySettingsFileName(dataFile);
    if (!fileName.empty()) SaveObjToIniFile(&settings, fileName, SectionName);
}

std::int32_t ReadCompanyInt(const std::string& dataFile, const std::string& section,
                            const std::string& key, std::int32_t defaultValue) {
    std::string fileName = CompanyGridIniFileName(dataFile);
    if (fileName.empty()) return defaultValue;
    TIniFile ini(fileName);
    return ini.ReadInteger(section, key, defaultValue);
}

void WriteCompanyInt(const std::string& dataFile, const std::string& section,
                     const std::string& key, std::int32_t value) {
    std::string fileName = CompanyGridIniFileName(dataFile);
    if (fileName.empty()) return;
    TIniFile ini(fileName);
    ini.WriteInteger(section, key, value);
}
