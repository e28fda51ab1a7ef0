#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "support/DataFolder.h"
#include "tools/DemoCompany.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class NewCompanyTest : public ::testing::Test {
protected:
    void SetUp() override { Data.Companies().RebuildList(); }
    void TearDown() override { SetCompanySaveFaultHook(nullptr); }

    // Every later save fails at its first write, as on a full disk.
    static void FillTheDisk() {
        SetCompanySaveFaultHook([](TSaveStep step) {
            if (step == TSaveStep::WriteTemp) throw Exception("No space left on device");
        });
    }

    TCreditorsSystem& Sys() { return Data.Company(); }
    TDataFolder Data;
};

} // namespace

TEST_F(NewCompanyTest, ACompanyThatCannotBeWrittenIsRemovedAndThePreviousOneReopened) {
    Data.Session().NewCompany("First");
    TDemoCompanyOptions opt;
    opt.Suppliers = 2;
    opt.Invoices = 6;
    opt.AsAt = EncodeDate(2010, 3, 31);
    opt.Name = "First";
    GenerateDemoCompany(Sys(), opt);
    Sys().SaveCompany();
    const std::string first = Sys().CompanyGUID();
    const int invoices = Sys().Invoices.Count();

    FillTheDisk();
    EXPECT_THROW(Data.Session().NewCompany("Second"), Exception);
    SetCompanySaveFaultHook(nullptr);

    // No trace of the new company: no folder, no list entry.
    EXPECT_FALSE(fs::exists(Data.DataDir() + "Company0002"));
    EXPECT_EQ(Data.Companies().Count(), 1);
    // The previous company is open again as it is on disk, under its lock.
    EXPECT_EQ(Sys().CompanyGUID(), first);
    EXPECT_EQ(Sys().Invoices.Count(), invoices);
    EXPECT_TRUE(Data.Session().CompanyLocked());

    // The next company takes the folder the failed one had.
    Data.Session().NewCompany("Third");
    EXPECT_TRUE(fs::exists(Data.DataDir() + "Company0002/" + Data.Session().Dirs().GetDataFileName()));
}

TEST_F(NewCompanyTest, AFirstCompanyThatCannotBeWrittenLeavesNothingOpen) {
    FillTheDisk();
    EXPECT_THROW(Data.Session().NewCompany("Only"), Exception);
    SetCompanySaveFaultHook(nullptr);

    EXPECT_FALSE(fs::exists(Data.DataDir() + "Company0001"));
    EXPECT_EQ(Data.Companies().Count(), 0);
    EXPECT_FALSE(Sys().HasOpenCompany());
    EXPECT_FALSE(Data.Session().CompanyLocked());
    // A save now has nothing to write anywhere.
    Sys().SaveCompany();
    EXPECT_FALSE(fs::exists(Data.DataDir() + "Company0001"));
}

TEST_F(NewCompanyTest, ANameLongerThanTheRecordKeepsIsRefusedNotCut) {
    try {
        Data.Session().NewCompany(std::string(61, 'N'));
        ADD_FAILURE() << "a 61-character name was taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The company name takes at most 60 characters");
    }
    EXPECT_EQ(Data.Companies().Count(), 0);
    EXPECT_FALSE(fs::exists(Data.DataDir() + "Company0001"));

    Data.Session().NewCompany(std::string(60, 'N'));
    EXPECT_EQ(Sys().CompanyRec.Company_Name.Str(), std::string(60, 'N'));
}
