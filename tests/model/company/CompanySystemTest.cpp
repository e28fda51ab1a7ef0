/*
 * Tests company handling against a real data folder: first start, folder numbering, listing,
 * opening, changing, removing and saving companies, plus deleting and voiding transactions. Before
 * each test the fixture pins the session date and rebuilds the company list, and it clears the
 * override after. Helpers read whole files, build suppliers, turn a save refusal into its message,
 * and decode the header stored on disk. Several tests damage files, hold a company's lock from a
 * forked child or a second lock handle, or save through a second in-memory system. They then check
 * whether the save here is refused without writing or goes on.
 */
#include "common/lib/DataFileIO.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "platform/ByteLock.h"
#include "support/DataFolder.h"
#include "tools/DemoCompany.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, with no text translation, so tests can compare files byte for
// byte or damage one.
std::vector<char> ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Only code and name are set, with the name built as "Supplier <code>". Tests look the result up
// by code after reloading the file.
std::unique_ptr<tSupplier> NewSupplier(const std::string& code) {
    auto s = std::make_unique<tSupplier>();
    s->Rec.Code.Assign(code);
    s->Rec.Name.Assign("Supplier " + code);
    return s;
}

// What the save refused, or "(saved)".
std::string RefusalOf(const std::function<void()>& save) {
    // Only ESaveRefused is caught, so any other exception from the save still fails the test.
    try {
        save();
    } catch (const TCreditorsSystem::ESaveRefused& e) {
        return e.Message();
    }
    return "(saved)";
}

// EXPECT_TRUE records a failed read but does not stop the test, so the zero-initialised block is
// then decoded anyway.
TCompanyHeaderFields HeaderOnDisk(const std::string& file) {
    TCompanyHeaderBlock block{};
    EXPECT_TRUE(ReadCompanyHeader(file, block));
    return DecodeCompanyHeader(block);
}

class CompanySystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed session date keeps void dates and demo data the same on every run. TearDown
        // passes 0 to reset it.
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        // Each test starts from a list scanned from the data folder.
        Data.Companies().RebuildList();
    }
    void TearDown() override { SetSessionDateOverride(0); }

    TCreditorsSystem& Sys() { return Data.Company(); }

    // Adds a company with a few records and saves it; the current company stays open.
    std::string AddFilledCompany(const std::string& name) {
        // NewCompany makes the new company current, so the demo data goes into it and the GUID
        // returned is its own.
        Data.Session().NewCompany(name);
        TDemoCompanyOptions opt;
        opt.Suppliers = 3;
        opt.Invoices = 10;
        opt.CreditNotes = 2;
        opt.Payments = 10;
        // The as-at date matches the session date set in SetUp.
        opt.AsAt = EncodeDate(2010, 3, 31);
        opt.Name = name;
        GenerateDemoCompany(Sys(), opt);
        Sys().SaveCompany();
        return Sys().CompanyGUID();
    }

    TDataFolder Data;
};

} // namespace

TEST_F(CompanySystemTest, FirstStartCreatesTheFirstCompany) {
    // An empty GUID opens nothing, so the call returns false, yet on a first start a new company
    // is still left open and locked.
    EXPECT_FALSE(Data.Session().OpenCompany(""));
    ASSERT_TRUE(Sys().HasOpenCompany());
    EXPECT_TRUE(Data.Session().CompanyLocked());
    EXPECT_EQ(Sys().CompanyRec.Company_Name.Str(), "Your company name goes here");
    EXPECT_EQ(Sys().DataFilePath(),
              Data.DataDir() + "Company0001/" + Data.Session().Dirs().GetDataFileName());
    EXPECT_TRUE(fs::exists(Sys().DataFilePath()));
    EXPECT_EQ(Sys().PaymentMethods.Count(), 6);
    EXPECT_FALSE(Sys().CompanyRec.Setup_Completed);
    EXPECT_TRUE(Sys().CompanyRec.Supplier_From_Practice);
    EXPECT_EQ(Sys().CompanyRec.GUID.Str(), Sys().CompanyGUID());
    EXPECT_EQ(Data.Session().Settings().Last_Company, Sys().CompanyGUID());
    EXPECT_TRUE(Data.Dialogs.Errors.empty());
}

TEST_F(CompanySystemTest, FoldersAreScannedAndNumberedWithoutGaps) {
    Data.Session().OpenCompany(""); // Company0001
    const std::string first = Sys().CompanyGUID();
    Data.Session().NewCompany("Second"); // Company0002
    Data.Session().NewCompany("Third");  // Company0003
    const std::string third = Sys().CompanyGUID();
    Data.Session().ChangeCompany(first);
    // Removing the company frees folder number 0001, which the list hands out again below.
    Data.Session().RemoveCompany(first); // frees Company0001
    EXPECT_FALSE(fs::exists(Data.DataDir() + "Company0001"));

    // A copy of a company with an extension is not scanned; one in "Archive" is.
    fs::copy(Data.DataDir() + "Company0003", Data.DataDir() + "Company0004.old");
    fs::copy(Data.DataDir() + "Company0003", Data.DataDir() + "Archive");
    // The restart and rebuild make the list rescan the folder and see the copies.
    Data.Restart();
    Data.Companies().RebuildList();
    TCompanyListManager& list = Data.Companies();
    ASSERT_EQ(list.Count(), 3); // Company0002, Company0003 and Archive (same GUID as 0003)
    int withThird = 0;
    for (int i = 0; i < list.Count(); ++i)
        withThird += list.Item(i)->GUID == third;
    EXPECT_EQ(withThird, 2);
    // The lowest free folder number is reused, so the next folder is 0001 and not 0004.
    EXPECT_EQ(list.NewCompanyFolder(), Data.DataDir() + "Company0001/");

    std::string none;
    // A GUID already in the list adds nothing: the out-parameter stays empty and the count stays
    // 3.
    list.AddCompany("Again", third, none, "");
    EXPECT_EQ(none, "");
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(CompanySystemTest, LongNameIsCutInTheHeaderAndComesBack) {
    Data.Session().OpenCompany("");
    std::string name(70, 'N');
    // 70 characters go in, but after a restart the list, read from the header, shows only 60.
    Sys().CompanyRec.Company_Name.Assign(name); // the record keeps 60 as well
    Sys().SaveCompany();
    const std::string guid = Sys().CompanyGUID();
    Data.Restart();
    Data.Companies().RebuildList();
    ASSERT_NE(Data.Companies().FindByGUID(guid), nullptr);
    EXPECT_EQ(Data.Companies().FindByGUID(guid)->Name, std::string(60, 'N'));
}

TEST_F(CompanySystemTest, ChangeToTheOpenCompanyDoesNothingAndOpenReloads) {
    const std::string guid = AddFilledCompany("Acme");
    // Changing to the company already open neither saves it, since the save count is unchanged,
    // nor reloads it, since the unsaved edit stays. OpenCompany of the same GUID reloads from disk
    // and drops the edit.
    const int saves = Sys().CompanyRec.File_Save_Count;
    Sys().CompanyRec.Contact_Name.Assign("Unsaved");
    Data.Session().ChangeCompany(guid);
    EXPECT_EQ(Sys().CompanyRec.File_Save_Count, saves);
    EXPECT_EQ(Sys().CompanyRec.Contact_Name.Str(), "Unsaved");
    EXPECT_TRUE(Data.Session().OpenCompany(guid));
    EXPECT_NE(Sys().CompanyRec.Contact_Name.Str(), "Unsaved");
}

TEST_F(CompanySystemTest, RecordNumbersSurviveARestart) {
    const std::string guid = AddFilledCompany("Acme");
    // A record number handed out but never used still counts. After a save and a restart the next
    // one is one higher, so numbers are not handed out twice.
    LRN handed = Sys().NextBankAccountLRN(); // an editor opened and cancelled
    Sys().SaveCompany();
    Data.Restart();
    Data.Companies().RebuildList();
    ASSERT_TRUE(Data.Session().OpenCompany(guid));
    EXPECT_EQ(Sys().NextBankAccountLRN(), handed + 1);
}

TEST_F(CompanySystemTest, DeleteConfirmationAndVoidReason) {
    AddFilledCompany("Acme");
    tSupplier* s = Sys().Suppliers.At(0);
    s->Rec.Name.Assign("Smith & Sons");
    auto* cn = new TInvoice();
    cn->Rec.LRN = Sys().NextInvoiceLRN();
    cn->Rec.Supplier_LRN = s->Rec.LRN;
    cn->Rec.Invoice_Date = EncodeDate(2010, 3, 1);
    // The negative amount makes this a credit note, as the confirmation text shows.
    cn->Rec.Amount = -2500;
    cn->Rec.Reference.Assign("C&1");
    Sys().Invoices.Insert(cn);
    // Ampersands are doubled, the date is shown as dd/mm/yy, -2500 is shown as $25.00, and lines
    // are joined with "\n\r".
    EXPECT_EQ(Sys().DeleteConfirmationText(cn),
              "Are you sure you want to delete this credit note?\n\r\n\rDate: 01/03/10\n\r"
              "Supplier: Smith && Sons\n\rReference: C&&1\n\rAmount: $25.00");

    // A "no" answer leaves the record in the list.
    Data.Dialogs.AnswerYes = false;
    EXPECT_FALSE(Sys().DeleteTransaction(cn, ConfirmWith(Data.Dialogs)));
    EXPECT_NE(Sys().Invoices.FindByLRN(cn->Rec.LRN), nullptr);
    Data.Dialogs.AnswerYes = true;
    // The LRN is kept before the delete so the lookup below does not read through cn.
    LRN gone = cn->Rec.LRN;
    EXPECT_TRUE(Sys().DeleteTransaction(cn, ConfirmWith(Data.Dialogs)));
    EXPECT_EQ(Sys().Invoices.FindByLRN(gone), nullptr);

    TPayment* pay = nullptr;
    // Picks the last payment in the list that is not void.
    for (TPayment* p : Sys().Payments)
        if (!p->IsVoid()) pay = p;
    ASSERT_NE(pay, nullptr);
    // A cancelled prompt and an answer of only spaces are both refused, and the payment stays
    // unvoided.
    Data.Dialogs.InputConfirmed = false;
    EXPECT_FALSE(Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)));
    Data.Dialogs.InputConfirmed = true;
    Data.Dialogs.InputAnswer = "   ";
    EXPECT_FALSE(Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)));
    EXPECT_FALSE(pay->IsVoid());
    Data.Dialogs.InputAnswer = "Cheque lost";
    EXPECT_TRUE(Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)));
    // The void date is the pinned session date.
    EXPECT_EQ(pay->Rec.Void_Date, EncodeDate(2010, 3, 31));
    EXPECT_EQ(pay->Rec.Void_Reason, "Cheque lost");
}

TEST_F(CompanySystemTest, FailedOpenLeavesNothingToSaveOver) {
    const std::string good = AddFilledCompany("Good");
    const std::string bad = AddFilledCompany("Bad");
    const std::string badFile = Data.Companies().DataFilePath(bad);
    Data.Session().ChangeCompany(good);
    ASSERT_EQ(Sys().CompanyGUID(), good);

    std::vector<char> bytes = ReadAll(badFile);
    // Flipping one bit in the middle byte makes the embedded CRC check fail on load.
    bytes[bytes.size() / 2] ^= 0x10;
    {
        std::ofstream out(badFile, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Opening it directly fails plainly, and nothing is left that a save could write.
    EXPECT_FALSE(Data.Session().OpenCompany(bad));
    ASSERT_EQ(Data.Dialogs.Errors.size(), 1u);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(Data.Dialogs.Errors[0].rfind("Error loading database: CRCFileUtils.CheckEmbeddedCRC: "
                                           "Invalid CRC in Stream",
                                           0),
              0u);
    EXPECT_FALSE(Sys().HasOpenCompany());
    EXPECT_FALSE(Data.Session().CompanyLocked());
    // With no company open the save writes nothing, so the damaged bytes are still on disk.
    Sys().SaveCompany();
    EXPECT_EQ(ReadAll(badFile), bytes);

    // Changing to it falls back to the company that was open, untouched.
    ASSERT_TRUE(Data.Session().OpenCompany(good));
    const std::vector<char> goodBefore = ReadAll(Data.Companies().DataFilePath(good));
    const int invoices = Sys().Invoices.Count();
    // The failed change keeps the good company open with its invoices. Only the size of its file
    // is compared afterwards.
    Data.Session().ChangeCompany(bad);
    EXPECT_EQ(Sys().CompanyGUID(), good);
    EXPECT_EQ(Sys().Invoices.Count(), invoices);
    EXPECT_EQ(ReadAll(badFile), bytes);
    EXPECT_EQ(ReadAll(Data.Companies().DataFilePath(good)).size(), goodBefore.size());

    // A data file that has gone away is a failed open too.
    fs::remove(badFile);
    EXPECT_FALSE(Data.Session().OpenCompany(bad));
    EXPECT_FALSE(Sys().HasOpenCompany());
    EXPECT_FALSE(fs::exists(badFile));
}

TEST_F(CompanySystemTest, ACompanyOpenElsewhereCannotBeOpened) {
    const std::string guid = AddFilledCompany("Shared");
    // The reference is read before forking so the child locks the same byte this process would.
    const int reference = Data.Companies().FindByGUID(guid)->LockReference();
    Data.Session().OpenCompany(""); // something else is current here
    // Making another company current means this process is not holding Shared's lock when the
    // child asks for it.
    Data.Session().NewCompany("Other");

    // The pipe carries one byte from the child: '1' if it took the lock, '0' if not.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        // The child drops the lock handle inherited across fork and opens its own before locking.
        Data.Session().Locks().Close();
        Data.Session().OpenLockFile();
        char ok = Data.Session().Locks().TryToLock(ltCompanyFile, reference) ? '1' : '0';
        ssize_t w = write(ready[1], &ok, 1);
        (void)w;
        // The child keeps holding the lock until the parent kills it.
        for (;;)
            pause();
    }
    char ok = 0;
    // Blocks until the child has reported, so the checks below run only while the lock is held.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    EXPECT_FALSE(Data.Companies().IsAvailable(guid));
    EXPECT_FALSE(Data.Session().OpenCompany(guid));
    ASSERT_FALSE(Data.Dialogs.Errors.empty());
    // The error names the lock reference and the one-second wait.
    EXPECT_EQ(Data.Dialogs.Errors.back(), "Error loading database: Company File Lock (" +
                                              std::to_string(reference) +
                                              ") timed out after 1 seconds");
    // Once the child is killed and reaped its lock is gone, and the open succeeds.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(Data.Session().OpenCompany(guid));
}

// Somebody removed the lock file while the company was open here, and another process then
// took the company on the new one it made.
TEST_F(CompanySystemTest, ASaveAfterTheLockFileWasRemovedTakesTheLockAgainOrIsRefused) {
    const std::string guid = AddFilledCompany("Acme & Sons");
    const std::string file = Data.Companies().DataFilePath(guid);
    const std::string lockFile = Data.DataDir() + "ravelin.lck";
    const std::uint64_t byte =
        LockOffset(ltCompanyFile, Data.Companies().FindByGUID(guid)->LockReference());
    const int suppliers = Sys().Suppliers.Count();
    const std::vector<char> saved = ReadAll(file);

    // A new lock file is made and the company's byte is locked on it through a second handle,
    // standing in for the other process.
    fs::remove(lockFile);
    TByteLockFile other;
    int err = 0;
    ASSERT_TRUE(TByteLockFile::Create(lockFile, 7, err));
    ASSERT_TRUE(other.Open(lockFile, err));
    ASSERT_EQ(other.LockByte(byte, err), TByteLockFile::TResult::Done);

    // While the other holds it, nothing is written, and what was entered here stays.
    const std::string refusal =
        "The company \"Acme & Sons\" was not saved: another copy of the program has it open.";
    // AddSupplier saves and is refused, yet the supplier stays in memory and the company still
    // counts as locked here.
    EXPECT_EQ(RefusalOf([this] { Sys().AddSupplier(NewSupplier("ZED")); }), refusal);
    EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), refusal);
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_EQ(Sys().Suppliers.Count(), suppliers + 1);
    EXPECT_TRUE(Data.Session().CompanyLocked());

    // Once it lets go without saving, the save takes the company on the new file and goes on.
    other.Close();
    EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), "(saved)");
    TByteLockFile next;
    ASSERT_TRUE(next.Open(lockFile, err));
    EXPECT_EQ(next.LockByte(byte, err), TByteLockFile::TResult::Busy);
    TCreditorsSystem reader;
    // Loading from disk confirms that ZED was written.
    LoadCompanyFile(reader, file);
    EXPECT_NE(reader.Suppliers.FindByCode("ZED"), nullptr);
}

TEST_F(CompanySystemTest, ASaveNeverUndoesAnotherProcesssSave) {
    const std::string guid = AddFilledCompany("Acme");
    const std::string file = Data.Companies().DataFilePath(guid);

    // Another process (its lock on a lock file made after this one's was removed) saves.
    TCreditorsSystem other;
    // A second system loads, adds a supplier and saves with the list's header fields, as another
    // process's save would.
    LoadCompanyFile(other, file);
    other.AddSupplier(NewSupplier("THEIRS"));
    SaveCompanyFile(other, file, Data.Companies().FindByGUID(guid)->HeaderFields());
    const std::vector<char> theirs = ReadAll(file);

    Sys().ChangeNote(Sys().Suppliers.At(0), "entered here"); // memory only, till the next save
    const std::string refusal = "The company \"Acme\" was not saved: another copy of the "
                                "program saved it after it was opened here.";
    // The refusal repeats on a second attempt, the file keeps the other save, and the note entered
    // here is still in memory.
    EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), refusal);
    EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), refusal) << "and stays refused";
    EXPECT_EQ(ReadAll(file), theirs);
    EXPECT_EQ(Sys().Suppliers.At(0)->Rec.Notes, "entered here");

    // Opened again, the company is the other's, and saves go on from there.
    ASSERT_TRUE(Data.Session().OpenCompany(guid));
    EXPECT_NE(Sys().Suppliers.FindByCode("THEIRS"), nullptr);
    EXPECT_EQ(RefusalOf([this] { Sys().AddSupplier(NewSupplier("MINE")); }), "(saved)");

    // A damaged file is no other process's save: it is replaced, and kept as the backup copy.
    std::vector<char> damaged = ReadAll(file);
    // A damaged copy is written as a new file, and the save replaces it. The backup copy then
    // holds exactly the damaged bytes.
    damaged[damaged.size() / 2] ^= 0x10;
    fs::remove(file); // a new file, as another writer would leave
    {
        std::ofstream out(file, std::ios::binary);
        out.write(damaged.data(), std::streamsize(damaged.size()));
    }
    EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), "(saved)");
    EXPECT_EQ(ReadAll(CompanyBackupFileName(file)), damaged);
}

// A backup made elsewhere while the company is open here rewrites the header on disk alone.
TEST_F(CompanySystemTest, ASaveKeepsALaterBackupMomentFoundInTheFile) {
    const double monday = 40270.25, friday = 40274.75; // 5 and 9 April 2010
    struct Case {
        const char* Name;
        double Here, OnDisk, Saved;
    };
    // Each case gives the backup moment set here, the one written into the disk header, and the
    // expected result, which is always the later of the two.
    const Case cases[] = {
        {"never backed up here, backed up elsewhere", 0, friday, friday},
        {"backed up here, later elsewhere", monday, friday, friday},
        {"backed up here last", friday, monday, friday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new company for each case keeps the cases from sharing state.
        const std::string guid = AddFilledCompany(c.Name);
        TCompanyListItem* item = Data.Companies().FindByGUID(guid);
        const std::string file = item->DataFilePath();
        item->BackupDate = c.Here;
        // This save writes the Here value into the header on disk.
        Sys().SaveCompany();

        // What a backup run by another process does to the file.
        TCompanyHeaderFields header = HeaderOnDisk(file);
        header.BackupDate = c.OnDisk;
        // Only the header is rewritten and the body is untouched, so the save below is not taken
        // for another process's save.
        ASSERT_TRUE(RewriteCompanyHeader(file, EncodeCompanyHeader(header)));

        EXPECT_EQ(RefusalOf([this] { Sys().SaveCompany(); }), "(saved)") << "the body is the same";
        EXPECT_EQ(HeaderOnDisk(file).BackupDate, c.Saved);
        EXPECT_EQ(item->BackupDate, c.Saved) << "the company list shows it too";
        TCreditorsSystem reader;
        // A clean load shows the merged header was stored with a matching checksum.
        EXPECT_NO_THROW(LoadCompanyFile(reader, file)) << "the checksum was stored again";
    }
}
