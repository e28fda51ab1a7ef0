/*
 * Loads and saves the application settings through their property table in the "Application
 * Settings" section of the data folder's program INI file. Loading may switch the debug log on.
 * Saving writes every property and then removes Country again unless the loaded file held it.
 */
#include "common/lib/IniSettings.h"

#include "common/lib/DirMgr.h"
#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"
#include "platform/IniFile.h"

#include <memory>

namespace {

const char* const SectionName = "Application Settings";

} // namespace

const TClassInfo& TIniFileSettings::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo i{"TIniFileSettings", &TPersistent::StaticClassInfo(), {}};
        using C = TIniFileSettings;
        TPropertyBuilder<C>(i)
            .String("Columns_Credit_Note", &C::Columns_Credit_Note)
            .String("Columns_Invoice", &C::Columns_Invoice)
            .String("Columns_Payment", &C::Columns_Payment)
            .String("Columns_Supplier", &C::Columns_Supplier)
            .String("Columns_Transaction", &C::Columns_Transaction)
            .Integer("Country", &C::Country)
            .Integer("Cutoff_Period", &C::Cutoff_Period)
            .Set("Debug_Options", "TDebugOptions", DebugOptionTypeInfo(), &C::Debug_Options)
            .String("Last_Backup_Folder", &C::Last_Backup_Folder)
            .String("Last_Company", &C::Last_Company)
            .String("Logo_File_Name", &C::Logo_File_Name)
            .Integer("Logo_Wait_Time_Seconds", &C::Logo_Wait_Time_Seconds);
        return i;
    }();
    return info;
}

const TClassInfo& TIniFileSettings::ClassInfo() const {
    return StaticClassInfo();
}

// Examples: 0 or -2 give 1500, 3 gives 3000, 9 gives 5000.
int TIniFileSettings::LogoWaitMilliseconds() const {
    if (Logo_Wait_Time_Seconds <= 0) return 1500;
    if (Logo_Wait_Time_Seconds > 5) return 5000;
    return Logo_Wait_Time_Seconds * 1000;
}

std::unique_ptr<TIniFileSettings> LoadIniFileSettings(const TDirManager& dirs) {
    auto settings = std::make_unique<TIniFileSettings>();
    std::string fileName = dirs.GetAppIniFileName();
    // A missing file leaves the defaults and CountryStored false.
    if (FileExists(fileName)) {
        std::string missing;
        LoadObjFromIniFile(settings.get(), fileName, missing, SectionName);
        // The file is opened a second time only to learn whether Country was present, since the
        // loader fills the field either way.
        settings->CountryStored = TIniFile(fileName).ValueExists(SectionName, "Country");
    }
    // This only turns the log on and never off, so a debug command-line switch still holds.
    if (settings->Debug_Options.Contains(dbDebugMsg)) SetDebugEnabled(true);
    return settings;
}

void SaveIniFileSettings(TIniFileSettings& settings, const TDirManager& dirs) {
    const std::string fileName = dirs.GetAppIniFileName();
    // The whole section is written first; the key is deleted afterwards because the writer stores
    // every property.
    SaveObjToIniFile(&settings, fileName, SectionName);
    // The program never sets the country: a file that did not name one is left without it, so
    // that a new company's country still comes from the system's locale.
    if (!settings.CountryStored) TIniFile(fileName).DeleteKey(SectionName, "Country");
}
