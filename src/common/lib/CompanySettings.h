#pragma once

#include "common/lib/clRTTI.h"

#include <cstdint>
#include <functional>
#include <string>

// Settings of the current company: COMPANY.INI in its folder (section "Company Settings"),
// and the grid and filter state of the screens in the INI file beside its data file.

// The current company's data file path, empty when no company is current. The company list
// installs the query; without one there is no current company.
using TCurrentDataFileQuery = std::function<std::string()>;
void SetCurrentCompanyDataFileQuery(TCurrentDataFileQuery query);
std::string CurrentCompanyDataFilePath();

class TCompanySettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::string Last_Report_Folder; // folder of the last exported report file
};

// The current company's folder + "COMPANY.INI" when that folder exists, else "".
std::string CompanySettingsFileName();
// The current company's data file path with the extension ".INI".
std::string CompanyGridIniFileName();

// Created on first use and loaded from the company that is current then.
TCompanySettings& CompanySettings();
// Into the current company's COMPANY.INI (after each report export); nothing without one.
void SaveCompanySettings();
void FreeCompanySettings();

// The default without a current company or when the key is missing or unreadable.
std::int32_t ReadCompanyInt(const std::string& section, const std::string& key,
                            std::int32_t defaultValue);
// Nothing without a current company.
void WriteCompanyInt(const std::string& section, const std::string& key, std::int32_t value);
