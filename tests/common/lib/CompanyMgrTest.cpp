#include "common/lib/CompanyMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(CompanyNameProblem, BlankAndControlCharactersAreRefused) {
    const std::string blank = "You must enter a company name";
    const std::string control =
        "A company name cannot contain line breaks or other control characters";
    struct Case {
        std::string Name;
        std::string Problem;
    } cases[] = {
        {"Acme Ltd", ""},
        {"  Smith & Sons  ", ""},
        {"Caf\xE9 \x80uro \xC9lan", ""}, // accented letters and the euro sign in Windows-1252
        {"", blank},
        {"   ", blank},
        {"\xA0\xA0", blank}, // non-breaking spaces
        {" \t\r\n ", blank}, // nothing but white space
        {"Acme\nLtd", control},
        {"Acme\r\nLtd", control},
        {"Acme\rLtd", control},
        {"Tab\tCompany", control},
        {std::string("Nul\0x", 5), control},
        {"Bell\x07", control},
        {"Delete\x7F", control},
        {"Next line\x85", ""},      // an ellipsis in Windows-1252, not a control
        {"Undefined\x81", control}, // a C1 control once converted
        {"Undefined\x9D", control},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanyNameProblem(c.Name), c.Problem) << c.Name;
}

} // namespace

#include "common/lib/CompanySettings.h"
#include "support/DataFolder.h"

// The screens' grid and filter settings live beside the data file of the company the list
// has as current, and follow it when another becomes current.
TEST(CompanyListTest, GridSettingsFollowTheCurrentCompany) {
    TDataFolder folder;
    // The list knows the current company by the user it is marked in use by.
    TDirManagerEnvironment env;
    env.ProgramPath = folder.Root + "/bin/ravelin";
    env.DatapathValue = folder.Root + "/data";
    env.UserName = "tester";
    SetDirManager(std::make_unique<TDirManager>(env));
    TCompanyListManager& list = CompanyListManager();
    std::string first, second;
    list.AddCompany("First", std::string(), first, std::string());
    list.AddCompany("Second", std::string(), second, std::string());

    list.SetCurrentCompany(first);
    const std::string dataFile = list.DataFilePath(first);
    EXPECT_EQ(CompanyGridIniFileName(), dataFile.substr(0, dataFile.rfind('.')) + ".INI");
    WriteCompanyInt("GridSettings", "SupplierRow", 5);
    EXPECT_EQ(ReadCompanyInt("GridSettings", "SupplierRow", 0), 5);

    list.SetCurrentCompany(second);
    EXPECT_EQ(ReadCompanyInt("GridSettings", "SupplierRow", 0), 0);
    WriteCompanyInt("GridSettings", "SupplierRow", 7);
    list.SetCurrentCompany(first);
    EXPECT_EQ(ReadCompanyInt("GridSettings", "SupplierRow", 0), 5);
}

#include "common/lib/DataFileIO.h"
#include "common/lib/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace {

// Points the directory manager at a data folder inside the test's folder and forgets the
// company list and the open company, as a new start does.
void StartIn(const TDataFolder& folder, const std::string& dataDir) {
    FreeCreditorsSystem();
    FreeCompanyListManager();
    TDirManagerEnvironment env;
    env.ProgramPath = folder.Root + "/bin/ravelin";
    env.DatapathValue = dataDir;
    env.UserName = "tester";
    SetDirManager(std::make_unique<TDirManager>(env));
}

} // namespace

// Whatever bytes the data folder's path holds (UTF-8 letters whose last byte is 0xA6
// included), its companies are listed, and a start finds them instead of making another.
TEST(CompanyListTest, DataFolderPathsWithAnyByteListTheirCompanies) {
    TDataFolder folder;
    for (const std::string place :
         {"m\u00e6hle", "\u0426\u0435\u0445", "\u03a6", "a\u00a6b", "plain", "Donn\u00e9es"}) {
        SCOPED_TRACE(place);
        const std::string dataDir = folder.Root + "/" + place + "/data/";
        StartIn(folder, dataDir);
        CreditorsSystem().OpenCompany(""); // the first start makes the first company
        CreditorsSystem().NewCompany("Acme");

        StartIn(folder, dataDir);
        TCompanyListManager& list = CompanyListManager();
        list.RebuildList();
        ASSERT_EQ(list.Count(), 2);
        std::vector<std::string> folders{list.Item(0)->Folder, list.Item(1)->Folder};
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders,
                  (std::vector<std::string>{dataDir + "Company0001/", dataDir + "Company0002/"}));
        EXPECT_TRUE(CreditorsSystem().OpenCompany(""));
        EXPECT_EQ(list.Count(), 2) << "a start made another company";
    }
    EXPECT_TRUE(folder.Dialogs.Errors.empty());
}
