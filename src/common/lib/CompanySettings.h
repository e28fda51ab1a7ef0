#pragma once

#include "common/lib/clRTTI.h"

#include <cstdint>
#include <functional>
#include <string>

// Settings of the current company: COMPANY.INI in its folder (section "Company Settings"),
// and the grid and filter state of the screens in the INI file beside its data file.

// The current company's data file path, empty when no company is current. The company list
// installs the query; without one there is no current company.


class TCompanySettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::string Last_Report_Folder; // folder of the last exported report file
};

// Every function is given the open company's data file; with none ("") nothing is read or
// written.
// COMPANY.INI in the company's folder, or "" when the folder is gone.
std::string CompanySettingsFileName(const std::string& dataFile);
// The data file's own INI (the grids' layout).
std::string CompanyGridIniFileName(const std::string& dataFile);
TCompanySettings LoadCompanySettings(const std::string& dataFile);
void SaveCompanySettings(TCompanySettings& settings, const std::string& dataFile);
std::int32_t ReadCompanyInt(const std::string& dataFile, const std::string& section,
                            const std::string& key, std::int32_t defaultValue);
void WriteCompanyInt(const std::string& dataFile, const std::string& section,
                     const std::string& key, std::int32_t value);
