#pragma once

#include "common/lib/DebugUtils.h"
#include "common/lib/clRTTI.h"

#include <cstdint>
#include <memory>
#include <string>

// The application settings in the data folder (program stem + ".INI", section
// "Application Settings"): grid layouts, country, period choice, diagnostics, last backup
// folder, last company and the splash picture.
class TIniFileSettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::string Columns_Credit_Note;
    std::string Columns_Invoice;
    std::string Columns_Payment;
    std::string Columns_Supplier;
    std::string Columns_Transaction;
    std::int32_t Country = 0;
    // Whether the file holds Country. The program never sets it: a file without it is saved
    // without it.
    bool CountryStored = false;
    std::int32_t Cutoff_Period = 3;
    TDebugOptions Debug_Options;
    std::string Last_Backup_Folder;
    std::string Last_Company;
    std::string Logo_File_Name;
    std::int32_t Logo_Wait_Time_Seconds = 0;

    // How long the splash picture stays: at most 5 seconds, 1.5 seconds for 0 or less.
    int LogoWaitMilliseconds() const;
};

// Created on first use and loaded from the file when it exists; dbDebugMsg in Debug_Options
// then switches the debug log on.
class TDirManager;

// The settings of the data folder's program INI file; defaults when it is missing.
std::unique_ptr<TIniFileSettings> LoadIniFileSettings(const TDirManager& dirs);
// Writes the section, creating the file when it is missing (shutdown).
void SaveIniFileSettings(TIniFileSettings& settings, const TDirManager& dirs);
