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
    folder.SetUser("tester");
    TCompanyListManager& list = folder.Companies();
    std::string first, second;
    list.AddCompany("First", std::string(), first, std::string());
    list.AddCompany("Second", std::string(), second, std::string());

    // The grids' settings go to the data file of whichever company is current.
    auto current = [&list] { return list.CurrentCompany()->DataFilePath(); };
    list.SetCurrentCompany(first);
    const std::string dataFile = list.DataFilePath(first);
    EXPECT_EQ(CompanyGridIniFileName(current()), dataFile.substr(0, dataFile.rfind('.')) + ".INI");
    WriteCompanyInt(current(), "GridSettings", "SupplierRow", 5);
    EXPECT_EQ(ReadCompanyInt(current(), "GridSettings", "SupplierRow", 0), 5);

    list.SetCurrentCompany(second);
    EXPECT_EQ(ReadCompanyInt(current(), "GridSettings", "SupplierRow", 0), 0);
    WriteCompanyInt(current(), "GridSettings", "SupplierRow", 7);
    list.SetCurrentCompany(first);
    EXPECT_EQ(ReadCompanyInt(current(), "GridSettings", "SupplierRow", 0), 5);
}

#include "common/lib/DataFileIO.h"
#include "common/lib/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace {

// Points the directory manager at a data folder inside the test's folder and forgets the
// company list and the open company, as a new start does.
void StartIn(TDataFolder& folder, const std::string& dataDir) {
    folder.SetUser("tester");
    folder.Restart(dataDir);
}

// Gives the company in the folder another name in its data file's header, as a rename saves it.
void RenameInHeader(const std::string& dataFile, const std::string& name) {
    TCompanyHeaderBlock block{};
    ASSERT_TRUE(ReadCompanyHeader(dataFile, block));
    TCompanyHeaderFields fields = DecodeCompanyHeader(block);
    fields.Name = name;
    ASSERT_TRUE(RewriteCompanyHeader(dataFile, EncodeCompanyHeader(fields)));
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
        folder.Session().OpenCompany(""); // the first start makes the first company
        folder.Session().NewCompany("Acme");

        StartIn(folder, dataDir);
        TCompanyListManager& list = folder.Companies();
        list.RebuildList();
        ASSERT_EQ(list.Count(), 2);
        std::vector<std::string> folders{list.Item(0)->Folder, list.Item(1)->Folder};
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders,
                  (std::vector<std::string>{dataDir + "Company0001/", dataDir + "Company0002/"}));
        EXPECT_TRUE(folder.Session().OpenCompany(""));
        EXPECT_EQ(list.Count(), 2) << "a start made another company";
    }
    EXPECT_TRUE(folder.Dialogs.Errors.empty());
}

// A company's lock byte is its folder's: the program's own folders by their number, any other
// name hashed above them; the GUID plays no part, so a copied folder locks apart.
TEST(CompanyListTest, LockReferencesFollowTheFolder) {
    auto item = [](const std::string& folder, const std::string& guid) {
        TCompanyListItem i(0);
        i.Folder = folder;
        i.GUID = guid;
        return i;
    };
    const std::string a = "{11111111-2222-3333-4444-555555555555}";
    const std::string b = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    struct Case {
        std::string Folder;
        int Reference; // 0: hashed above the program's own folders
    } cases[] = {
        {"/d/Company0001/", 1},         {"/d/Company0042/", 42}, {"/d/Company9999/", 9999},
        {"/d/Company10000/", 10000},    {"/d/Company1/", 0},     {"/d/Company00001/", 0},
        {"/d/Company0000/", 0},         {"/d/company0003/", 0},  {"/d/Archive/", 0},
        {"/d/Copy of Company0001/", 0},
    };
    for (const Case& c : cases) {
        const int reference = item(c.Folder, a).LockReference();
        if (c.Reference)
            EXPECT_EQ(reference, c.Reference) << c.Folder;
        else
            EXPECT_TRUE(reference > 10000 && reference <= 999999) << c.Folder << ": " << reference;
        EXPECT_EQ(item(c.Folder, b).LockReference(), reference) << c.Folder;
    }
    EXPECT_NE(item("/d/Archive/", a).LockReference(), item("/d/Archive2/", a).LockReference());
}

// Two folders whose data files carry one GUID are both listed; each is found by its folder,
// and each names the other as sharing its GUID.
TEST(CompanyListTest, FoldersSharingAGUIDAreFoundByFolderAndNamed) {
    TDataFolder folder;
    StartIn(folder, folder.DataDir());
    folder.Session().NewCompany("Acme");
    folder.Session().NewCompany("Other");
    namespace fs = std::filesystem;
    fs::copy(folder.DataDir() + "Company0001", folder.DataDir() + "Company0003",
             fs::copy_options::recursive);
    RenameInHeader(folder.DataDir() + "Company0003/" + folder.Session().Dirs().GetDataFileName(), "Copy & Co");

    StartIn(folder, folder.DataDir());
    TCompanyListManager& list = folder.Companies();
    list.RebuildList();
    ASSERT_EQ(list.Count(), 3);
    TCompanyListItem* original = list.FindByFolder(folder.DataDir() + "Company0001");
    TCompanyListItem* copy = list.FindByFolder(folder.DataDir() + "Company0003/");
    TCompanyListItem* other = list.FindByFolder(folder.DataDir() + "Company0002/");
    ASSERT_TRUE(original && copy && other);
    EXPECT_EQ(copy->Name, "Copy & Co");
    EXPECT_EQ(copy->GUID, original->GUID);
    EXPECT_EQ(list.FindByFolder(folder.DataDir() + "Company0004/"), nullptr);
    EXPECT_EQ(list.FindAllByGUID(original->GUID), (std::vector<TCompanyListItem*>{original, copy}));
    EXPECT_EQ(list.SharingGUID(*copy), std::vector<TCompanyListItem*>{original});
    EXPECT_TRUE(list.SharingGUID(*other).empty());
    EXPECT_EQ(list.SharedGUIDWarning(*other), "");
    const std::string warning = list.SharedGUIDWarning(*copy);
    EXPECT_EQ(warning, list.SharedGUIDWarning(*original));
    for (const std::string& part : {std::string("Company0001 (Acme) and Company0003 (Copy && Co)"),
                                    original->GUID, std::string("new-identity")})
        EXPECT_NE(warning.find(part), std::string::npos) << part << " in " << warning;
    EXPECT_NE(original->LockReference(), copy->LockReference());

    // The current company is the item made current, not every item of its GUID.
    list.SetCurrentCompany(copy);
    EXPECT_EQ(list.CurrentCompany(), copy);
    EXPECT_EQ(original->InUseBy, "");
    EXPECT_EQ(CompanyGridIniFileName(list.CurrentCompany()->DataFilePath()), folder.DataDir() + "Company0003/" +
                                            ChangeFileExt(folder.Session().Dirs().GetDataFileName(), ".INI"));
}
