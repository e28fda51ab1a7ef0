/*
 * Checks that two company folders whose data files carry one GUID are still handled as two
 * companies, each opened, saved, locked and removed as its own folder. SetUp builds the pair: it
 * creates Acme, adds supplier ORIG, copies Company0001 to Company0002 on disk, and then opens the
 * copy and renames it Copy Co. The static helpers reach the running fixture's data folder through
 * Current, so SetUp sets that pointer before anything else runs. SuppliersIn reads a data file
 * straight from disk, which shows what each folder really holds apart from what is open in memory.
 */
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "support/DataFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A company folder copied by hand (Company0001 to Company0002), the copy then renamed in the
// program: two companies whose data files carry one GUID.
class SharedGUIDTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sys, Item, FileIn and Restart all dereference Current, so it must point at this fixture
        // before any of them is called.
        Current = &Data;
        // Fixes the session date for the whole test; TearDown clears it again by passing 0.
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Data.SetUser("tester");
        Current->Companies().RebuildList();
        Current->Session().NewCompany("Acme");
        // Added before the copy, so both folders start out holding ORIG; the later tests tell the
        // folders apart by whether COPY is added on top of it.
        Sys().AddSupplier(Supplier("ORIG"));
        fs::copy(Data.DataDir() + "Company0001", Data.DataDir() + "Company0002",
                 fs::copy_options::recursive);
        // After the restart the rebuilt list must find the copied folder too, which the count of 2
        // confirms.
        Restart();
        ASSERT_EQ(Current->Companies().Count(), 2);
        ASSERT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
        // Only the copy is renamed, so the two entries can be told apart by name in the
        // shared-GUID message.
        Sys().CompanyRec.Company_Name.Assign("Copy Co");
        Sys().SaveCompany();
        Restart();
        // Opening the copy during setup may already have raised an information, so the list is
        // cleared and each test counts only its own messages.
        Data.Dialogs.Informations.clear();
    }
    void TearDown() override { SetSessionDateOverride(0); }

    static TCreditorsSystem& Sys() { return Current->Company(); }
    std::string Original() const { return Data.DataDir() + "Company0001/"; }
    std::string Copy() const { return Data.DataDir() + "Company0002/"; }
    static TCompanyListItem* Item(const std::string& folder) {
        return Current->Companies().FindByFolder(folder);
    }
    static std::string FileIn(const std::string& folder) {
        return folder + Current->Session().Dirs().GetDataFileName();
    }

    static void Restart() {
        Current->Restart();
        Current->Companies().RebuildList();
    }
    static std::unique_ptr<tSupplier> Supplier(const std::string& code) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(code + " Ltd");
        return s;
    }
    // The supplier codes that the data file in the folder holds.
    static std::vector<std::string> SuppliersIn(const std::string& folder) {
        // The company data is loaded from the file without touching the open company, so the
        // result reflects what was saved rather than what is in memory.
        TCompanyData data(nullptr);
        LoadCompanyFile(data, FileIn(folder));
        std::vector<std::string> codes;
        for (tSupplier* s : data.Suppliers)
            codes.push_back(s->Rec.Code.Str());
        return codes;
    }

    TDataFolder Data;
    // The running test\'s folder, for the static helpers.
    static inline TDataFolder* Current = nullptr;
};

} // namespace

TEST_F(SharedGUIDTest, EachFolderIsOpenedChangedAndSavedAsItself) {
    ASSERT_EQ(Item(Copy())->GUID, Item(Original())->GUID);
    ASSERT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Copy()));
    EXPECT_EQ(Sys().CompanyRec.Company_Name.Str(), "Copy Co");
    EXPECT_EQ(Current->Companies().CurrentCompany(), Item(Copy()));
    // Opening it says which folders share the GUID and what to do.
    ASSERT_EQ(Data.Dialogs.Informations.size(), 1u);
    // The message names both folders together with their company names.
    EXPECT_NE(Data.Dialogs.Informations[0].find("Company0001 (Acme) and Company0002 (Copy Co)"),
              std::string::npos)
        << Data.Dialogs.Informations[0];

    Sys().AddSupplier(Supplier("COPY"));
    // The new supplier already shows in the copy's file on disk, while the original's file still
    // holds only ORIG.
    EXPECT_EQ(SuppliersIn(Copy()), (std::vector<std::string>{"COPY", "ORIG"}));
    EXPECT_EQ(SuppliersIn(Original()), std::vector<std::string>{"ORIG"});

    // Its GUID means the open folder; the other folder is reached by its own.
    ASSERT_TRUE(Current->Session().OpenCompany(Sys().CompanyGUID()));
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Copy()));
    // ChangeCompanyFolder selects by path, so it is the way to reach the other folder; supplier
    // counts of 1 and 2 show which file was loaded.
    Current->Session().ChangeCompanyFolder(Original());
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Original()));
    EXPECT_EQ(Sys().Suppliers.Count(), 1);
    Current->Session().ChangeCompanyFolder(Copy());
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Copy()));
    EXPECT_EQ(Sys().Suppliers.Count(), 2);
    EXPECT_TRUE(Data.Dialogs.Errors.empty());
}

TEST_F(SharedGUIDTest, RemovingTheCopyLeavesTheOriginal) {
    ASSERT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
    // Given the GUID that both folders share, only the open copy's folder is deleted, and the
    // original is open afterwards.
    Current->Session().RemoveCompany(Sys().CompanyGUID());
    EXPECT_FALSE(fs::exists(Copy()));
    ASSERT_TRUE(fs::exists(FileIn(Original())));
    EXPECT_EQ(SuppliersIn(Original()), std::vector<std::string>{"ORIG"});
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Original()));
}

// Each folder has a lock of its own: one copy open elsewhere neither blocks the other nor
// lets anybody into itself.
TEST_F(SharedGUIDTest, TheCopiesLockApart) {
    const int original = Item(Original())->LockReference();
    const int copy = Item(Copy())->LockReference();
    // Lock references differ even though the GUIDs match.
    ASSERT_NE(original, copy);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    // The child opens a lock file of its own, takes the original's company-file lock, reports the
    // result through the pipe, and then keeps the lock until it is killed.
    if (holder == 0) {
        Current->Session().Locks().Close();
        Current->Session().OpenLockFile();
        char ok = Current->Session().Locks().TryToLock(ltCompanyFile, original) ? '1' : '0';
        ssize_t w = write(ready[1], &ok, 1);
        (void)w;
        for (;;)
            pause();
    }
    char ok = 0;
    // The blocking read makes the checks below wait until the child has actually tried the lock.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    EXPECT_FALSE(Item(Original())->IsAvailable());
    EXPECT_TRUE(Item(Copy())->IsAvailable());
    EXPECT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
    // Locking the original times out after one second, and the error text carries that folder's
    // lock reference.
    EXPECT_FALSE(Current->Session().OpenCompanyFolder(Original()));
    ASSERT_FALSE(Data.Dialogs.Errors.empty());
    EXPECT_EQ(Data.Dialogs.Errors.back(), "Error loading database: Company File Lock (" +
                                              std::to_string(original) +
                                              ") timed out after 1 seconds");
    // Killing the child and reaping it with waitpid releases its lock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    // With the copy open here, the original is free for anybody.
    ASSERT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
    EXPECT_TRUE(Item(Original())->IsAvailable());
    EXPECT_FALSE(Item(Copy())->IsAvailable());
}

TEST_F(SharedGUIDTest, ANewIdentityTellsTheCopyApart) {
    const std::string shared = Item(Original())->GUID;
    const int reference = Item(Copy())->LockReference();
    ASSERT_TRUE(Current->Session().OpenCompanyFolder(Copy()));
    // The new GUID is written to CompanyRec, and after the restart the list reads it back from
    // disk for the copy only.
    Current->Session().GiveNewIdentity();
    const std::string own = Sys().CompanyGUID();
    EXPECT_NE(own, shared);
    EXPECT_EQ(Sys().CompanyRec.GUID.Str(), own);

    Restart();
    EXPECT_EQ(Item(Copy())->GUID, own);
    EXPECT_EQ(Item(Original())->GUID, shared);
    EXPECT_TRUE(Current->Companies().SharingGUID(*Item(Copy())).empty());
    // The lock reference does not change with the GUID.
    EXPECT_EQ(Item(Copy())->LockReference(), reference);
    Data.Dialogs.Informations.clear();
    ASSERT_TRUE(Current->Session().OpenCompany(own));
    EXPECT_EQ(Sys().DataFilePath(), FileIn(Copy()));
    EXPECT_EQ(Sys().CompanyRec.GUID.Str(), own);
    // Opening by the new GUID leads to the copy with just ORIG, and no shared-GUID information is
    // raised.
    EXPECT_EQ(Sys().Suppliers.Count(), 1);
    EXPECT_TRUE(Data.Dialogs.Informations.empty());
}
