/*
 * Tests the settings stores a session keeps: the data folder's INI settings, the application
 * settings in the company-folder INI, per-report files under the Reports folder, and per-company
 * files beside the open company's data file. The fixture loads each store lazily on first use and
 * writes only when a Save helper is called, as a session does. With no company folder set, the
 * company-folder INI name is the bare "ravelin.INI", so it resolves against the working directory
 * FRoot/work. ReadRaw compares files byte for byte, which shows their key order and CRLF line
 * ends.
 */
#include "common/lib/AppSettings.h"
#include "common/lib/CompanySettings.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/rptSettings.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The file is read in binary mode so CR LF line ends reach the comparison unchanged.
std::string ReadRaw(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravelin-settings-XXXXXX";
        FRoot = mkdtemp(pattern);
        fs::create_directories(FRoot + "/bin");
        fs::create_directories(FRoot + "/work");
        FOldCwd = fs::current_path();
        // Company-folder INI names are relative to the working directory.
        fs::current_path(FRoot + "/work");
        // The data path is absolute, so the data-folder INI does not depend on the working
        // directory the way the company-folder INI does.
        TDirManagerEnvironment env;
        env.ProgramPath = FRoot + "/bin/ravelin";
        env.DatapathValue = FRoot + "/data";
        FDirs = std::make_unique<TDirManager>(env);
        FData = FRoot + "/data/";
    }
    void TearDown() override {
        // The stores are destroyed before the manager and before the working directory is
        // restored, while everything they refer to still exists.
        FIni.reset();
        FApp.reset();
        FReport.reset();
        FCompany.reset();
        SetDebugEnabled(false);
        FDirs.reset();
        fs::current_path(FOldCwd);
        fs::remove_all(FRoot);
    }

    // The stores as a session keeps them: read on first use, written when asked.
    TIniFileSettings& Ini() {
        // Loading is deferred to first use, so a test can write files before a store reads them,
        // and can reset a store to read again.
        if (!FIni) FIni = LoadIniFileSettings(*FDirs);
        return *FIni;
    }
    void SaveIni() { SaveIniFileSettings(Ini(), *FDirs); }
    TApplicationSettings& App() {
        if (!FApp) FApp = LoadApplicationSettings(*FDirs);
        return *FApp;
    }
    void SaveApp() {
        // Saving does nothing if App() was never called, so an unused store cannot overwrite the
        // file.
        if (FApp) SaveApplicationSettings(*FApp, *FDirs);
    }
    TReportSettings& Report() {
        // Report settings are built from the Reports folder, which GetReportDir also creates.
        if (!FReport) FReport = std::make_unique<TReportSettings>(FDirs->GetReportDir());
        return *FReport;
    }
    TCompanySettings& Company() {
        // The company store is loaded from whatever FCurrent holds at first use. Changing FCurrent
        // later does not reload it.
        if (!FCompany) FCompany = std::make_unique<TCompanySettings>(LoadCompanySettings(FCurrent));
        return *FCompany;
    }

    std::string FRoot, FData;
    fs::path FOldCwd;
    std::unique_ptr<TDirManager> FDirs;
    std::unique_ptr<TIniFileSettings> FIni;
    std::unique_ptr<TApplicationSettings> FApp;
    std::unique_ptr<TReportSettings> FReport;
    std::unique_ptr<TCompanySettings> FCompany;
    // An empty FCurrent means no company is open.
    std::string FCurrent; // the open company's data file
};

TEST_F(SettingsTest, FirstRunWritesTheApplicationSettingsWithDefaults) {
    EXPECT_EQ(Ini().Cutoff_Period, 3);
    EXPECT_EQ(App().Last_Message, "Thank you for your business!");
    // Last_Customer_Import lives in the application store, whose company-folder file does not
    // exist, so the value is never written.
    App().Last_Customer_Import = "/home/u/suppliers.csv";
    SaveApp();
    SaveIni();
    // The company-folder file is saved only if it already exists, so a first run leaves the
    // working directory empty.
    EXPECT_FALSE(fs::exists(FRoot + "/work/ravelin.INI"))
        << "the company-folder file is not created";
    // Only the data-folder keys are written, in sorted order with CR LF line ends. Country is left
    // out because no file named it.
    EXPECT_EQ(ReadRaw(FData + "ravelin.INI"), "[Application Settings]\r\n"
                                              "Columns_Credit_Note=\r\n"
                                              "Columns_Invoice=\r\n"
                                              "Columns_Payment=\r\n"
                                              "Columns_Supplier=\r\n"
                                              "Columns_Transaction=\r\n"
                                              "Cutoff_Period=3\r\n"
                                              "Debug_Options=[]\r\n"
                                              "Last_Backup_Folder=\r\n"
                                              "Last_Company=\r\n"
                                              "Logo_File_Name=\r\n"
                                              "Logo_Wait_Time_Seconds=0\r\n");
}

TEST_F(SettingsTest, ApplicationSettingsLoadAndDebugSwitch) {
    fs::create_directories(FData);
    // Section and key names match in any case, and Debug_Options uses a bracketed set.
    std::ofstream(FData + "ravelin.INI")
        << "[application settings]\ncountry=2\nDebug_Options=[dbDebugMsg]\nLast_Company={X}\n";
    EXPECT_FALSE(DebugEnabled());
    EXPECT_EQ(Ini().Country, 2);
    EXPECT_EQ(Ini().Last_Company, "{X}");
    EXPECT_EQ(Ini().Cutoff_Period, 3) << "missing keys keep their defaults";
    // Loading the settings is what switches the debug log on.
    EXPECT_TRUE(DebugEnabled()) << "dbDebugMsg switches the log on";
}

// The country is read from the file, never set by the program: a file that names none is saved
// without one (so that a new company's country can come from the locale), and one that names
// it keeps it.
TEST_F(SettingsTest, CountryIsSavedOnlyWhenTheFileNamesIt) {
    const struct {
        const char* File; // null: no file
        bool Stored;
        int Country;
    } cases[] = {
        {nullptr, false, 0},
        {"[Application Settings]\nCutoff_Period=1\n", false, 0},
        {"[Application Settings]\nCountry=2\n", true, 2},
        {"[application settings]\ncountry=0\n", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "no file");
        fs::remove_all(FData);
        fs::create_directories(FData);
        if (c.File) std::ofstream(FData + "ravelin.INI") << c.File;
        FIni.reset();
        // CountryStored records whether the file named a country, even when the value is 0.
        EXPECT_EQ(Ini().CountryStored, c.Stored);
        EXPECT_EQ(Ini().Country, c.Country);
        SaveIni();
        FIni.reset();
        TIniFile ini(FData + "ravelin.INI");
        // Saving writes Country back only when it was read from the file. Other keys such as
        // Cutoff_Period are always written.
        EXPECT_EQ(ini.ValueExists("Application Settings", "Country"), c.Stored);
        EXPECT_TRUE(ini.ValueExists("Application Settings", "Cutoff_Period"));
        EXPECT_EQ(Ini().Country, c.Country);
    }
}

TEST_F(SettingsTest, SplashWaitIsLimited) {
    struct Case {
        int seconds, ms;
    };
    // The splash wait is limited to 5000 ms, and zero or negative seconds give 1500 ms. Values in
    // between are whole seconds in milliseconds, so 3 gives 3000.
    const Case cases[] = {{9, 5000}, {5, 5000}, {3, 3000}, {0, 1500}, {-2, 1500}};
    for (const auto& c : cases) {
        TIniFileSettings s;
        s.Logo_Wait_Time_Seconds = c.seconds;
        EXPECT_EQ(s.LogoWaitMilliseconds(), c.ms) << c.seconds;
    }
}

TEST_F(SettingsTest, CompanyFolderSettingsAreSavedOnlyWhenTheirFileExists) {
    std::ofstream(FRoot + "/work/ravelin.INI")
        << "[Application Settings]\nLast_Item_Import=/x/chart.csv\n";
    // A key present in the file is read, while missing ones such as Mask_Terms keep their
    // defaults.
    EXPECT_EQ(App().Last_Item_Import, "/x/chart.csv");
    EXPECT_TRUE(App().Mask_Terms);
    SaveApp();
    TIniFile ini(FRoot + "/work/ravelin.INI");
    // Once the file exists, saving writes every application key in sorted order. CutoffPeriod here
    // is a separate key from the data file's Cutoff_Period.
    const std::vector<std::string> keys = {"CutoffPeriod",
                                           "Debug_Options",
                                           "Default_Font_Name",
                                           "Default_Font_Size",
                                           "Default_Page_Height",
                                           "Default_Page_Width",
                                           "Immediate_Adjustment_Printing",
                                           "Immediate_CreditNote_Printing",
                                           "Immediate_Invoice_Finalize",
                                           "Immediate_Invoice_Printing",
                                           "Immediate_Quote_Printing",
                                           "Last_Backup_Folder",
                                           "Last_CreditNote_Address",
                                           "Last_CreditNote_Style",
                                           "Last_Customer_Import",
                                           "Last_Invoice_Address",
                                           "Last_Invoice_Style",
                                           "Last_Item_Import",
                                           "Last_Item_Tax_Class",
                                           "Last_Label_Printed",
                                           "Last_Message",
                                           "Last_Quote_Address",
                                           "Last_Quote_Style",
                                           "Last_Receipt_Address",
                                           "Last_Receipt_Style",
                                           "Last_Statement_Address",
                                           "Last_Statement_Style",
                                           "Last_Unit_Of_Sale",
                                           "Mask_Invoice_Remittance",
                                           "Mask_ItemAmount",
                                           "Mask_ItemCode",
                                           "Mask_ItemQantity",
                                           "Mask_Logo",
                                           "Mask_Statement_Remitance",
                                           "Mask_Terms",
                                           "Merge_Destination",
                                           "Merge_Envelopes",
                                           "Merge_Labels",
                                           "Price_Includes_Tax",
                                           "PrintFoldMarks",
                                           "Print_Receipts_Immediately",
                                           "Quotes_Valid_For",
                                           "Session_Prompted",
                                           "ShowOpeningBalances"};
    EXPECT_EQ(ini.ReadSection("Application Settings"), keys);
    EXPECT_EQ(ini.ReadString("Application Settings", "Last_Item_Import", ""), "/x/chart.csv");
    EXPECT_EQ(ini.ReadString("Application Settings", "Merge_Destination", ""), "mdPrinter");
    // Booleans are written as True or False, and the merge destination is written as its
    // enumeration name.
    EXPECT_EQ(ini.ReadString("Application Settings", "Immediate_Invoice_Finalize", ""), "True");
    EXPECT_EQ(ini.ReadString("Application Settings", "Last_Message", ""),
              "Thank you for your business!");
}

TEST_F(SettingsTest, SharedFileEndsWithTheKeysSavedLast) {
    // Working directory = data folder: both stores use one file and one section.
    fs::create_directories(FData);
    // With the data folder as working directory, the bare company-folder name and the data-folder
    // INI are the same file.
    fs::current_path(FData);
    std::ofstream(FData + "ravelin.INI") << "[Application Settings]\nCountry=1\n";
    Ini();
    App();
    SaveApp();
    // The INI store is saved last and replaces the whole section, so the application store's keys
    // saved just before are gone.
    SaveIni();
    TIniFile ini(FData + "ravelin.INI");
    auto keys = ini.ReadSection("Application Settings");
    // The 11 keys of a first run plus Country, which is kept because the file named it, give 12.
    EXPECT_EQ(keys.size(), 12u);
    EXPECT_FALSE(ini.ValueExists("Application Settings", "Mask_Terms"));
    EXPECT_EQ(ini.ReadInteger("Application Settings", "Country", -1), 1);
}

TEST_F(SettingsTest, ReportWithoutFileGetsTheDefaults) {
    TReportSettings& r = Report();
    r.SelectReport("Aged Payables");
    EXPECT_EQ(r.ReportName, "Aged Payables");
    // A report with no file gets an 8.25 by 11.7 inch page, no printer and Arial fonts of sizes
    // 10, 14 and 8, with bold on the first two.
    EXPECT_DOUBLE_EQ(r.PageWidthInches, 8.25);
    EXPECT_DOUBLE_EQ(r.PageLengthInches, 11.7);
    EXPECT_EQ(r.PrinterName, "");
    struct Case {
        const TFont* font;
        int size;
        TFontStyles style;
    };
    const Case cases[] = {{&r.HeadingFont, 10, {fsBold}},
                          {&r.PageHeaderFont, 14, {fsBold}},
                          {&r.StandardFont, 8, {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.font->Name, "Arial");
        EXPECT_EQ(c.font->Size(), c.size);
        EXPECT_EQ(c.font->Style, c.style);
    }
    // SelectReport only reads; the report's file first appears when SaveReport is called.
    EXPECT_FALSE(fs::exists(FData + "Reports/Aged Payables.INI")) << "selecting writes nothing";
}

TEST_F(SettingsTest, ReportSaveAndSelectKeepUnresetFontAttributes) {
    TReportSettings& r = Report();
    r.SelectReport("A");
    r.HeadingFont.Color = clRed;
    r.HeadingFont.SetSize(12);
    r.PrinterName = "Office";
    r.SaveReport();
    std::string file = FData + "Reports/A.INI";
    TIniFile ini(file);
    // Each font goes into its own subsection named with a backslash after "Report Details", with
    // all of its attributes.
    EXPECT_EQ(ini.ReadSection("Report Details\\HeadingFont"),
              (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Orientation",
                                        "Pitch", "Size", "Style"}));
    EXPECT_EQ(ini.ReadSection("Report Details"),
              (std::vector<std::string>{"PageLengthInches", "PageWidthInches", "PrinterName",
                                        "ReportName"}));
    // Page sizes are written in their shortest decimal form.
    EXPECT_EQ(ini.ReadString("Report Details", "PageLengthInches", ""), "11.7");

    // Resetting the store makes the next SelectReport read the saved file rather than reuse values
    // in memory.
    FReport.reset();
    TReportSettings& fresh = Report();
    fresh.SelectReport("A");
    EXPECT_EQ(fresh.HeadingFont.Color, clRed);
    EXPECT_EQ(fresh.HeadingFont.Size(), 12);
    EXPECT_EQ(fresh.PrinterName, "Office");

    // Selecting the name already selected does not reload, so unsaved changes in memory survive.
    fresh.PrinterName = "changed in memory";
    fresh.SelectReport("A");
    EXPECT_EQ(fresh.PrinterName, "changed in memory") << "the same report again does nothing";

    fresh.SelectReport("B");
    // A report without a file resets only the font name, size and style, plus the page details and
    // printer. The colour set earlier stays.
    EXPECT_EQ(fresh.HeadingFont.Color, clRed) << "only name, size and style are reset";
    EXPECT_EQ(fresh.HeadingFont.Size(), 10);
    EXPECT_EQ(fresh.PrinterName, "");
    EXPECT_EQ(fresh.ReportName, "B");
}

TEST_F(SettingsTest, ReportSaveNeedsAName) {
    TReportSettings& r = Report();
    try {
        // Saving before any report is selected has no name to build the file from, so it raises.
        r.SaveReport();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TReportSettings.Save error, ReportName is blank!");
    }
}

TEST_F(SettingsTest, WithoutACurrentCompanyNothingIsReadOrWritten) {
    // With no current company, the file name is empty, reads return the default and writes do
    // nothing.
    EXPECT_EQ(CompanySettingsFileName(FCurrent), "");
    EXPECT_EQ(ReadCompanyInt(FCurrent, "GridSettings", "TransactionSplitter", 160), 160);
    WriteCompanyInt(FCurrent, "GridSettings", "TransactionSplitter", 99);
    Company().Last_Report_Folder = "/reports";
    SaveCompanySettings(Company(), FCurrent);
    // Nothing was created in the working directory or the data folder by any of the calls above.
    EXPECT_TRUE(fs::is_empty(FRoot + "/work"));
    EXPECT_FALSE(fs::exists(FData + "Company0001"));
}

TEST_F(SettingsTest, CompanyStoresLiveInTheCurrentCompanyFolder) {
    std::string company1 = FData + "Company0001/";
    std::string company2 = FData + "Company0002/";
    fs::create_directories(company1);
    fs::create_directories(company2);
    // Company files are named from the folder of the current data file, not from the data file
    // itself.
    FCurrent = company1 + "RAVELIN.DB";

    // The company settings file is always COMPANY.INI. The grid file takes its name from the
    // program, here RAVELIN.INI.
    EXPECT_EQ(CompanySettingsFileName(FCurrent), company1 + "COMPANY.INI");
    EXPECT_EQ(CompanyGridIniFileName(FCurrent), company1 + "RAVELIN.INI");

    struct Case {
        const char* section;
        const char* key;
        int value;
    };
    const Case cases[] = {{"GridSettings", "TransactionSplitter", 210},
                          {"FilterSettings", "credit noteFilter", 2},
                          {"GridSettings", "invoiceSortColumn", 4}};
    for (const auto& c : cases)
        WriteCompanyInt(FCurrent, c.section, c.key, c.value);
    for (const auto& c : cases)
        EXPECT_EQ(ReadCompanyInt(FCurrent, c.section, c.key, -1), c.value) << c.key;
    EXPECT_EQ(ReadCompanyInt(FCurrent, "GridSettings", "SupplierRow", 0), 0);
    // Keys keep their spaces and case as written, with CR LF line ends.
    EXPECT_NE(ReadRaw(company1 + "RAVELIN.INI").find("credit noteFilter=2\r\n"), std::string::npos);

    std::ofstream(company1 + "COMPANY.INI") << "[Company Settings]\nLast_Report_Folder=/exports\n";
    EXPECT_EQ(Company().Last_Report_Folder, "/exports");
    // Loaded once: after a change of company the value in memory goes to the new company.
    FCurrent = company2 + "RAVELIN.DB";
    // The store loaded from the first company is saved under the second, because it was loaded
    // only once.
    SaveCompanySettings(Company(), FCurrent);
    EXPECT_EQ(ReadRaw(company2 + "COMPANY.INI"),
              "[Company Settings]\r\nLast_Report_Folder=/exports\r\n");

    // A data file whose folder does not exist gives an empty settings name, so nothing is written
    // there.
    FCurrent = FData + "Company0003/RAVELIN.DB";
    EXPECT_EQ(CompanySettingsFileName(FCurrent), "") << "a missing company folder gives no file";
}

} // namespace
