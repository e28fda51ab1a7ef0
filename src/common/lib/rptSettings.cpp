/*
 * Holds one report's page size, printer, name and three fonts. Selecting a report loads them from
 * that report's INI file, and saving writes them back through the INI serializer. The serializer
 * finds the fields through the property table declared here.
 */
#include "common/lib/rptSettings.h"

#include "common/lib/DirMgr.h"
#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"

#include <memory>

namespace {

const char* const SectionName = "Report Details";

void ResetFont(TFont& font, int size, TFontStyles style) {
    font.Name = "Arial";
    font.SetSize(size);
    font.Style = style;
}

} // namespace

TReportSettings::TReportSettings(std::string reportDir) : FReportDir(std::move(reportDir)) {
    ResetDefaults();
}

const TClassInfo& TReportSettings::StaticClassInfo() {
    // The table is built once, on the first call. The wrapper sorts properties by name, so
    // declaration order does not matter.
    static const TClassInfo info = [] {
        TClassInfo i{"TReportSettings", &TPersistent::StaticClassInfo(), {}};
        using C = TReportSettings;
        TPropertyBuilder<C>(i)
            .Object("HeadingFont", &C::HeadingFont)
            .Object("PageHeaderFont", &C::PageHeaderFont)
            .Float("PageLengthInches", "Double", &C::PageLengthInches)
            .Float("PageWidthInches", "Double", &C::PageWidthInches)
            .String("PrinterName", &C::PrinterName)
            .String("ReportName", &C::ReportName)
            .Object("StandardFont", &C::StandardFont);
        return i;
    }();
    return info;
}

const TClassInfo& TReportSettings::ClassInfo() const {
    return StaticClassInfo();
}

void TReportSettings::ResetDefaults() {
    PageWidthInches = 8.25;
    PageLengthInches = 11.7;
    ReportName.clear();
    PrinterName.clear();
    ResetFont(HeadingFont, 10, {fsBold});
    ResetFont(PageHeaderFont, 14, {fsBold});
    ResetFont(StandardFont, 8, {});
}

std::string TReportSettings::ReportFileName(const std::string& reportName) const {
    // No separator is added, so reportDir must end in one: "Reports\" and "Sales" give
    // "Reports\Sales.INI".
    return FReportDir + reportName + ".INI";
}

void TReportSettings::SelectReport(const std::string& name) {
    // The initial selection is empty, so SelectReport("") on a fresh object changes nothing.
    if (name == FSelectedName) return;
    ResetDefaults();
    std::string fileName = ReportFileName(name);
    if (FileExists(fileName)) {
        std::string missing;
        // Keys missing from the file keep the defaults just set, and the list of missing names is
        // ignored.
        LoadObjFromIniFile(this, fileName, missing, SectionName);
    }
    FSelectedName = name;
    ReportName = name;
}

void TReportSettings::SaveReport() {
    if (ReportName.empty()) throw Exception("TReportSettings.Save error, ReportName is blank!");
    SaveObjToIniFile(this, ReportFileName(ReportName), SectionName);
}
