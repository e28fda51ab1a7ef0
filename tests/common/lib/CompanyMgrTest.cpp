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
