#include "common/lib/CompanySettings.h"

#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"
#include "platform/IniFile.h"

#include <memory>

namespace {

const char* const SectionName = "Company Settings";

std::unique_ptr<TCompanySettings>& Instance() {
    static std::unique_ptr<TCompanySettings> instance;
    return instance;
}

TCurrentDataFileQuery& Query() {
    static TCurrentDataFileQuery query;
    return query;
}

} // namespace

void SetCurrentCompanyDataFileQuery(TCurrentDataFileQuery query) {
    Query() = std::move(query);
}

std::string CurrentCompanyDataFilePath() {
    return Query() ? Query()() : std::string();
}

const TClassInfo& TCompanySettings::StaticClassInfo() {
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

std::string CompanySettingsFileName() {
    std::string dataFile = CurrentCompanyDataFilePath();
    if (dataFile.empty()) return {};
    std::string folder = ExtractFilePath(dataFile);
    return DirectoryExists(folder) ? folder + "COMPANY.INI" : std::string();
}

std::string CompanyGridIniFileName() {
    std::string dataFile = CurrentCompanyDataFilePath();
    return dataFile.empty() ? std::string() : ChangeFileExt(dataFile, ".INI");
}

TCompanySettings& CompanySettings() {
    auto& instance = Instance();
    if (!instance) {
        auto settings = std::make_unique<TCompanySettings>();
        std::string fileName = CompanySettingsFileName();
        if (!fileName.empty() && FileExists(fileName)) {
            std::string missing;
            LoadObjFromIniFile(settings.get(), fileName, missing, SectionName);
        }
        instance = std::move(settings);
    }
    return *instance;
}

void SaveCompanySettings() {
    std::string fileName = CompanySettingsFileName();
    if (!fileName.empty()) SaveObjToIniFile(&CompanySettings(), fileName, SectionName);
}

void FreeCompanySettings() {
    Instance().reset();
}

std::int32_t ReadCompanyInt(const std::string& section, const std::string& key,
                            std::int32_t defaultValue) {
    std::string fileName = CompanyGridIniFileName();
    if (fileName.empty()) return defaultValue;
    TIniFile ini(fileName);
    return ini.ReadInteger(section, key, defaultValue);
}

void WriteCompanyInt(const std::string& section, const std::string& key, std::int32_t value) {
    std::string fileName = CompanyGridIniFileName();
    if (fileName.empty()) return;
    TIniFile ini(fileName);
    ini.WriteInteger(section, key, value);
}
