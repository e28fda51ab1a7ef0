#pragma once

#include "common/lib/Graphics.h"
#include "common/lib/clRTTI.h"

#include <string>

// The settings of one report at a time, kept in the reports folder as report name + ".INI"
// (section "Report Details"; each font in its own sub-section).
class TReportSettings : public TPersistent {
public:
    // Each report's settings are kept in reportDir (ensured by the directory manager).
    explicit TReportSettings(std::string reportDir);

    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    TFont HeadingFont;
    TFont PageHeaderFont;
    double PageLengthInches = 11.7;
    double PageWidthInches = 8.25;
    std::string PrinterName; // empty: the default printer
    std::string ReportName;
    TFont StandardFont;

    // Page 8.25 x 11.7 inches, no report or printer name, Arial 10 bold / 14 bold / 8; the
    // fonts' other attributes stay as they are.
    void ResetDefaults();
    // Nothing for the report selected last; else defaults, then the report's file if any.
    void SelectReport(const std::string& name);
    // "TReportSettings.Save error, ReportName is blank!" without a report name.
    void SaveReport();

    // The file of a report's settings.
    std::string ReportFileName(const std::string& reportName) const;

private:
    std::string FReportDir;
    std::string FSelectedName;
};

// Created on first use; nothing is loaded until SelectReport.

