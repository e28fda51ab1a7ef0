/*
 * Tests the company data file from end to end: the byte image and embedded checksum that
 * BuildCompanyFile produces, loading with LoadCompanyFile and its error messages, and what
 * SaveCompanyFile, ReadCompanyHeader and RewriteCompanyHeader do on disk. Most tests generate a
 * demo company through the fixture, save it into the fixture's temporary folder, then compare
 * bytes or record counts after a reload. Damaged or hand-made files are built as a body after 516
 * zero bytes, with the checksum stored over the whole buffer, so only the body's parsing is
 * tested. Kill, hang and concurrency cases fork child processes and judge the file the parent
 * finds afterwards. The fixture pins the session date and clears the save fault hook after each
 * test, so a hook set by one test never reaches the next.
 */
#include "model/CompanyFile.h"
#include "codecs/CRcoIO.h"
#include "codecs/TokenIds.h"
#include "common/database/IOStream.h"
#include "common/lib/CRCFileUtils.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/TempDir.h"
#include "tools/DemoCompany.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, because the
// stream iterator is then at its end at once.
std::vector<uint8_t> ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's contents, creating it if needed; trunc drops any longer old tail.
void WriteAll(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// access follows links, so a link whose target is gone reports false. Present below uses lstat to
// see the link itself.
bool Exists(const std::string& name) {
    return ::access(name.c_str(), F_OK) == 0;
}

// Names in a folder that look like temporary files of a save or a header rewrite.
std::vector<std::string> TempFilesIn(const std::string& folder) {
    // Matches any name containing ".new", which is wider than the temporary-name form checked
    // later. An empty result therefore means no trace of a save was left in the folder.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".new") != std::string::npos) found.push_back(name);
    }
    return found;
}

// Only the identifier and the name are taken from the record. The other header fields keep
// whatever TCompanyHeaderFields default-constructs, which reads back as a zero backup date.
TCompanyHeaderFields Header(const TCreditorsSystem& sys) {
    TCompanyHeaderFields h;
    h.GUID = sys.CompanyRec.GUID.Str();
    h.Name = sys.CompanyRec.Company_Name.Str();
    return h;
}

// Builds the file image in memory, with no disk access. BuildCompanyFile advances sys's save count
// on each call, so two builds of an unchanged company differ in that count; the tests step it back
// by one before building again.
std::vector<uint8_t> Build(TCreditorsSystem& sys) {
    TIOStream s;
    BuildCompanyFile(sys, Header(sys), s);
    return std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
}

class CompanyFileTest : public ::testing::Test {
protected:
    // Pins the session date to the demo's as-at date, so any date the code takes from the session
    // is fixed and byte comparisons repeat from run to run.
    void SetUp() override { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    // Clears the hook here as well, because a test that fails before its own reset would otherwise
    // leave the hook active for later tests.
    void TearDown() override {
        SetSessionDateOverride(0);
        SetCompanySaveFaultHook(nullptr);
    }

    // Payments match invoices in number. The kill test regenerates companies with the same
    // arguments in a child and expects the same invoice counts as the parent's copies.
    void MakeSmallCompany(TCreditorsSystem& sys, int invoices = 30, std::uint64_t seed = 7) {
        TDemoCompanyOptions opt;
        opt.Suppliers = 5;
        opt.Invoices = invoices;
        opt.CreditNotes = 4;
        opt.Payments = invoices;
        opt.Seed = seed;
        opt.AsAt = EncodeDate(2010, 3, 31);
        GenerateDemoCompany(sys, opt);
        // A fixed identifier, so the header written for any generated company carries the same
        // GUID.
        sys.CompanyRec.GUID.Assign("{11111111-2222-3333-4444-555555555555}");
    }

    // Temporary folder for the test's files; every Dir.File name lies inside it.
    TTempDir Dir;
};

} // namespace

TEST_F(CompanyFileTest, EmptyCompanyLayout) {
    TCreditorsSystem sys;
    sys.CompanyRec.GUID.Assign("{G}");
    sys.CompanyRec.Company_Name.Assign("Co");
    std::vector<uint8_t> bytes = Build(sys);

    // The body starts at offset 516: the first 4 bytes hold the checksum, and the header block
    // begins at offset 4.
    ASSERT_GE(bytes.size(), 516u);
    // The stored checksum must equal one computed afresh over the same image.
    EXPECT_EQ(StoredEmbeddedCRC(bytes.data(), bytes.size()),
              ComputeEmbeddedCRC(bytes.data(), bytes.size()));
    // Header: the identifier and the name as length-prefixed texts.
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 8), "{G}");
    // The name's length byte sits 61 bytes into the header, so "Co" puts a 2 at offset 65.
    EXPECT_EQ(bytes[4 + 61], 2);
    // Body: company record (the save count is its only number), 11, 254, then 254.
    std::vector<uint8_t> body(bytes.begin() + 516, bytes.end());
    std::vector<uint8_t> expected = {20, 22, 7,  3, '{', 'G', '}', 26, 3,  1,   0,
                                     0,  0,  35, 7, 2,   'C', 'o', 21, 11, 254, 254};
    EXPECT_EQ(body, expected);
}

TEST_F(CompanyFileTest, ChecksumIsTheUninvertedReflectedCrc) {
    // Table-driven reference: register from 0, no final inversion.
    auto reference = [](const std::vector<uint8_t>& data) {
        // A byte-at-a-time table for a reflected CRC: each entry is its index shifted right
        // through eight bits, folding in the polynomial whenever a 1 leaves the low end.
        uint32_t table[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        // The register starts at 0, and its value is returned without any final inversion.
        uint32_t crc = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            // The first four bytes count as zero because the checksum itself is stored there; a
            // checksum that covered them would depend on its own value.
            uint8_t b = i < 4 ? 0 : data[i];
            crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
        }
        return crc;
    };
    // A non-constant pattern in which bytes 1 to 3 are nonzero (7, 14, 21). The two results can
    // only match if the first four bytes are really skipped.
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + (i >> 5));
    EXPECT_EQ(ComputeEmbeddedCRC(data.data(), data.size()), reference(data));
}

TEST_F(CompanyFileTest, AnyFlippedByteFailsTheLoad) {
    TCreditorsSystem sys;
    sys.CompanyRec.GUID.Assign("{G}");
    tSupplier* s = new tSupplier();
    s->Rec.LRN = 1;
    s->Rec.Code.Assign("AB");
    sys.Suppliers.Insert(s);
    std::string file = Dir.File("flip.dat");
    SaveCompanyFile(sys, file, Header(sys));
    std::vector<uint8_t> good = ReadAll(file);

    // Every byte is tried once, the four checksum bytes included, so a change to the stored value
    // is caught as surely as a change to the data it covers.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // Flipping the low bit changes the byte by exactly one bit.
        bad[i] ^= 0x01;
        WriteAll(file, bad);
        TCreditorsSystem loaded;
        try {
            // This call must throw; reaching the next line means a damaged file was accepted.
            LoadCompanyFile(loaded, file);
            ADD_FAILURE() << "flipped byte " << i << " loaded";
        } catch (const ECRCCheckFailed& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "CRCFileUtils.CheckEmbeddedCRC: Invalid CRC in Stream, Old CRC = ", 0),
                      0u);
        }
        // The check fails before any record is added, so loaded keeps no suppliers.
        EXPECT_EQ(loaded.Suppliers.Count(), 0);
    }
}

TEST_F(CompanyFileTest, ChecksumMessageGivesSignedValues) {
    // 600 zero bytes. The checksum is stored over them and kept in right.
    std::vector<uint8_t> data(600, 0);
    StoreEmbeddedCRC(data.data(), data.size());
    uint32_t right = StoredEmbeddedCRC(data.data(), data.size());
    // All four checksum bytes set to 0xFF read back as the signed value -1, which the message
    // prints as the old CRC.
    data[0] = 0xFF;
    data[1] = 0xFF;
    data[2] = 0xFF;
    data[3] = 0xFF;
    try {
        // The new CRC is computed with those four bytes treated as zero, so it equals right,
        // printed as a signed 32-bit number.
        CheckEmbeddedCRC(data.data(), data.size());
        FAIL();
    } catch (const ECRCCheckFailed& e) {
        EXPECT_EQ(std::string(e.what()),
                  "CRCFileUtils.CheckEmbeddedCRC: Invalid CRC in Stream, Old CRC = -1, New CRC = " +
                      std::to_string(int32_t(right)));
    }
}

TEST_F(CompanyFileTest, GeneratedCompanyRoundTripsByteForByte) {
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    std::string file = Dir.File("RAVELIN.DAT");
    // Saving advances the save count, so the file holds the count as it stands after this save.
    SaveCompanyFile(sys, file, Header(sys));
    std::vector<uint8_t> first = ReadAll(file);

    TCreditorsSystem loaded;
    LoadCompanyFile(loaded, file);
    EXPECT_EQ(loaded.Suppliers.Count(), sys.Suppliers.Count());
    EXPECT_EQ(loaded.Invoices.Count(), sys.Invoices.Count());
    EXPECT_EQ(loaded.Payments.Count(), sys.Payments.Count());
    // The company record compares equal as a whole, save count included, because loaded read the
    // count that sys had after its save.
    EXPECT_EQ(loaded.CompanyRec, sys.CompanyRec);
    // Totals are compared supplier by supplier by index, which relies on both lists keeping the
    // same order.
    for (int i = 0; i < sys.Suppliers.Count(); ++i) {
        EXPECT_EQ(loaded.Suppliers.At(i)->GetOutstandingTotal(),
                  sys.Suppliers.At(i)->GetOutstandingTotal());
        EXPECT_EQ(loaded.Suppliers.At(i)->GetUnpaidTotal(), sys.Suppliers.At(i)->GetUnpaidTotal());
    }
    // Saving what was loaded gives the same bytes, but for the save count.
    loaded.CompanyRec.File_Save_Count -= 1;
    // Build advances the count again, so after the step back it writes the value stored in first.
    EXPECT_EQ(Build(loaded), first);
}

TEST_F(CompanyFileTest, SectionsInAnyOrderAndPaymentsBeforeInvoices) {
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    // Reference image in the fixed order. Building it advanced the save count, which the next line
    // takes back so the hand-made file stores the same count.
    std::vector<uint8_t> canonical = Build(sys);
    sys.CompanyRec.File_Save_Count -= 1;

    // The same company with its sections in another order, payments before invoices.
    TIOStream s;
    // A checksum slot of four zero bytes, filled by StoreEmbeddedCRC once everything else is
    // written.
    const uint8_t zeros[4] = {0, 0, 0, 0};
    s.Write(zeros, 4);
    TCompanyHeaderBlock block = EncodeCompanyHeader(Header(sys));
    s.Write(block.data(), block.size());
    sys.PaymentMethods.WriteSection(s);
    sys.Chart.WriteSection(s);
    sys.Payments.WriteSection(s);
    sys.Invoices.WriteSection(s);
    sys.Suppliers.WriteSection(s);
    sys.BankAccounts.WriteSection(s);
    // Repeats the increment Build made, so the count written here equals the one in canonical.
    sys.CompanyRec.File_Save_Count += 1;
    Write_Company_Rec(sys.CompanyRec, s);
    // The company record comes last, and the end-of-list token closes the body.
    s.WriteToken(SectionTokens::EndOfList);
    // The checksum is stored only once the body is complete; any later write to the stream would
    // invalidate it.
    StoreEmbeddedCRC(s.Memory(), size_t(s.Size()));
    std::string file = Dir.File("odd.dat");
    s.SaveToFile(file);

    TCreditorsSystem loaded;
    LoadCompanyFile(loaded, file);
    // The links were read before their invoices, so no invoice shows a payment.
    int linked = 0;
    // On the invoice side there are no links, and each balance equals the full amount.
    for (TInvoice* inv : loaded.Invoices) {
        EXPECT_EQ(inv->PaymentLinks().Count(), 0);
        EXPECT_EQ(inv->Balance(), inv->Rec.Amount);
    }
    // On the payment side the links themselves survived the load.
    for (TPayment* pay : loaded.Payments)
        linked += pay->PaymentLinks.Count();
    EXPECT_GT(linked, 0);
    // Written back in the fixed order.
    loaded.CompanyRec.File_Save_Count -= 1;
    // canonical matches even though the invoices showed no links, so the links are written from
    // the payments' own lists.
    EXPECT_EQ(Build(loaded), canonical);
}

TEST_F(CompanyFileTest, BodyErrorsAndEmptyPaymentMethods) {
    struct Case {
        std::vector<uint8_t> Body;
        const char* Message;
    } cases[] = {
        {{9, 254}, "crObj Error: Unknown token 9"},
        {{2, 31, 254, 254}, "suList Error: Unknown token 31"},
        {{4, 101, 254, 254}, "baList Error: Unknown token 101"},
        {{4, 100, 101, 7, 254}, "baObj Error: Unknown token 7"},
        {{6, 60, 254, 254}, "inList Error: Unknown token 60"},
        {{3, 40, 254, 254}, "pyList Error: Unknown token 40"},
        {{3, 60, 61, 12, 60, 254, 254}, "pyList Error: Unknown token 60"},
        {{8, 70, 254, 254}, "acList Error: Unknown token 70"},
        {{11, 90, 254, 254}, "acList Error: Unknown token 90"},
        {{2, 30, 32, 3, 1, 0, 0, 0, 33, 7, 1, 'A', 31, 30, 33, 7, 1, 'a', 31, 254, 254},
         "Trying to add duplicate key"},
    };
    // Each body follows 516 zero bytes and carries a correct checksum, so the load passes the
    // check and fails only while parsing the body.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(516, 0);
        bytes.insert(bytes.end(), c.Body.begin(), c.Body.end());
        StoreEmbeddedCRC(bytes.data(), bytes.size());
        std::string file = Dir.File("bad.dat");
        WriteAll(file, bytes);
        TCreditorsSystem sys;
        try {
            LoadCompanyFile(sys, file);
            // Reached only if a malformed body loaded.
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            // The message must match exactly, naming the list or object reader and the token it
            // did not know.
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // A failed load leaves no suppliers and no payment methods, not even the defaults that an
        // empty payment method section would add.
        EXPECT_EQ(sys.Suppliers.Count(), 0) << c.Message;
        EXPECT_EQ(sys.PaymentMethods.Count(), 0) << c.Message;
    }

    // An empty payment method section brings the six defaults; a line before any invoice
    // is skipped; a payment with no links is its record, 12 and 254.
    std::vector<uint8_t> bytes(516, 0);
    std::vector<uint8_t> body = {6,  50, 40, 42, 3, 5, 0,  0,  0,   41,  254, 3,   60,
                                 62, 3,  2,  0,  0, 0, 61, 12, 254, 254, 11,  254, 254};
    bytes.insert(bytes.end(), body.begin(), body.end());
    StoreEmbeddedCRC(bytes.data(), bytes.size());
    std::string file = Dir.File("ok.dat");
    WriteAll(file, bytes);
    TCreditorsSystem sys;
    LoadCompanyFile(sys, file);
    // Six defaults are added, and the LRN counter ends at 6 to match them.
    EXPECT_EQ(sys.PaymentMethods.Count(), 6);
    EXPECT_EQ(sys.CompanyRec.Payment_Method_LRN_Count, 6);
    ASSERT_EQ(sys.Invoices.Count(), 1);
    EXPECT_EQ(sys.Invoices.At(0)->Rec.LRN, 5);
    EXPECT_EQ(sys.Invoices.At(0)->Lines.Count(), 0);
    ASSERT_EQ(sys.Payments.Count(), 1);
    EXPECT_EQ(sys.Payments.At(0)->PaymentLinks.Count(), 0);
}

TEST_F(CompanyFileTest, LinkToMissingInvoiceIsKept) {
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    TPayment* pay = sys.Payments.At(0);
    auto* link = new TPaymentLine();
    // An invoice LRN that the generated company does not hold, so this link cannot be resolved on
    // load.
    link->Rec.Invoice_LRN = 987654;
    link->Rec.Amount = 1234;
    // Added to the first payment, where it becomes that payment's last link.
    pay->PaymentLinks.AddLink(link);
    std::string file = Dir.File("RAVELIN.DAT");
    SaveCompanyFile(sys, file, Header(sys));
    TCreditorsSystem loaded;
    LoadCompanyFile(loaded, file);
    TPayment* back = loaded.Payments.FindByLRN(pay->Rec.LRN);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PaymentLinks.Count(), pay->PaymentLinks.Count());
    // After the reload the unresolved link is still last. It keeps its invoice number and has no
    // invoice attached.
    TPaymentLine* last = back->PaymentLinks.At(back->PaymentLinks.LastIndex());
    EXPECT_EQ(last->Rec.Invoice_LRN, 987654);
    EXPECT_EQ(last->Invoice, nullptr);
}

TEST_F(CompanyFileTest, FirstSaveMakesNoBackupSecondDoes) {
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    std::string file = Dir.File("RAVELIN.DAT");
    std::string bak = Dir.File("RAVELIN.BAK");
    // The backup name keeps the folder and the stem and takes the BAK extension.
    EXPECT_EQ(CompanyBackupFileName(file), bak);
    SaveCompanyFile(sys, file, Header(sys));
    // With no earlier file there is nothing to back up.
    EXPECT_FALSE(Exists(bak));
    std::vector<uint8_t> first = ReadAll(file);
    SaveCompanyFile(sys, file, Header(sys));
    // The second save moved the previous contents to the backup unchanged.
    EXPECT_EQ(ReadAll(bak), first);
    EXPECT_NE(ReadAll(file), first); // the save count moved on
    EXPECT_EQ(sys.CompanyRec.File_Save_Count, 2);
    // No temporary file remains after either save.
    EXPECT_TRUE(TempFilesIn(Dir.Path()).empty());
}

TEST_F(CompanyFileTest, FailedSaveStepLeavesThePreviousFile) {
    // Each named step of a save is made to fail in turn through the fault hook.
    for (TSaveStep failing : {TSaveStep::WriteTemp, TSaveStep::RemoveBackup, TSaveStep::MakeBackup,
                              TSaveStep::RenameIntoPlace}) {
        // A fresh folder for each step, so files left by one round cannot affect the next.
        TTempDir dir;
        std::string file = dir.File("RAVELIN.DAT");
        TCreditorsSystem sys;
        MakeSmallCompany(sys);
        SaveCompanyFile(sys, file, Header(sys));
        // Two saves, so a backup already exists and the remove-backup step has something to
        // remove.
        SaveCompanyFile(sys, file, Header(sys));
        std::vector<uint8_t> before = ReadAll(file);

        // More data, then a save that fails at one step.
        TCreditorsSystem changed;
        // A different, larger company (60 invoices, seed 8). A save that got through would change
        // both the file's bytes and its invoice count.
        MakeSmallCompany(changed, 60, 8);
        SetCompanySaveFaultHook([failing](TSaveStep step) {
            if (step == failing) throw Exception("simulated failure");
        });
        // The hook throws at the chosen step, and SaveCompanyFile passes that exception on to the
        // caller.
        EXPECT_THROW(SaveCompanyFile(changed, file, Header(changed)), Exception);
        SetCompanySaveFaultHook(nullptr);

        // The data file is byte for byte what it was, whichever step failed.
        EXPECT_EQ(ReadAll(file), before) << int(failing);
        EXPECT_TRUE(TempFilesIn(dir.Path()).empty()) << int(failing);
        TCreditorsSystem loaded;
        EXPECT_NO_THROW(LoadCompanyFile(loaded, file));
        // The file still holds the older company, judged by its invoice count.
        EXPECT_EQ(loaded.Invoices.Count(), sys.Invoices.Count());
    }
}

TEST_F(CompanyFileTest, SaveKilledAtAnyMomentLeavesALoadableFile) {
    std::string file = Dir.File("RAVELIN.DAT");
    TCreditorsSystem small;
    MakeSmallCompany(small, 30, 1);
    SaveCompanyFile(small, file, Header(small));
    // The two counts the parent accepts after each kill: the file must hold one whole company or
    // the other.
    const int smallCount = small.Invoices.Count();
    int bigCount = 0;
    {
        // Built only to learn its invoice count, then destroyed at the end of the block.
        TCreditorsSystem big;
        MakeSmallCompany(big, 3000, 2);
        bigCount = big.Invoices.Count();
    }

    // Twelve rounds. Each kills the child after 20000 + (7919 * round % 60000) microseconds, since
    // % binds before +. Round 0 waits 20000, round 1 waits 27919, and round 8 wraps to 23352, so
    // the kills fall at scattered points in the save loop.
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves its loop. It ends only when the parent kills it, so it never
        // returns into the test framework.
        if (child == 0) {
            // Save the two companies in turn until killed.
            TCreditorsSystem a, b;
            MakeSmallCompany(a, 30, 1);
            MakeSmallCompany(b, 3000, 2);
            // Each save stands for a new company written over the file: neither remembers the
            // file as it last wrote it, or a save would rightly refuse to undo the other's.
            for (;;) {
                b.FileStamp() = TDataFileStamp{};
                SaveCompanyFile(b, file, Header(b));
                a.FileStamp() = TDataFileStamp{};
                SaveCompanyFile(a, file, Header(a));
            }
        }
        ::usleep(20000 + 7919 * round % 60000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        TCreditorsSystem loaded;
        // Whatever moment the kill came at, the file loads without a checksum or parse error.
        ASSERT_NO_THROW(LoadCompanyFile(loaded, file)) << "round " << round;
        int n = loaded.Invoices.Count();
        // A mixed or partly written company would show some other count.
        EXPECT_TRUE(n == smallCount || n == bigCount) << n;
    }
}

TEST_F(CompanyFileTest, HeaderReadAndRewrite) {
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    std::string file = Dir.File("RAVELIN.DAT");
    TCompanyHeaderBlock block{};
    // With no file yet, both calls report false rather than throwing.
    EXPECT_FALSE(ReadCompanyHeader(file, block));
    EXPECT_FALSE(RewriteCompanyHeader(file, block));

    TCompanyHeaderFields h = Header(sys);
    // The reserved values, one of them negative, must survive the encode and decode unchanged.
    h.Reserved1 = -5;
    h.Reserved3 = 77;
    SaveCompanyFile(sys, file, h);
    ASSERT_TRUE(ReadCompanyHeader(file, block));
    TCompanyHeaderFields read = DecodeCompanyHeader(block);
    EXPECT_EQ(read.GUID, h.GUID);
    // The name comes from the generated company, because Header copies Company_Name.
    EXPECT_EQ(read.Name, "Demo Company");
    EXPECT_EQ(read.Reserved1, -5);
    EXPECT_EQ(read.Reserved3, 77);
    // A zero backup date decodes as 0.0, even though it is stored as the day number checked next.
    EXPECT_EQ(read.BackupDate, 0.0);
    // "Never backed up" is stored as 30 December 1899 and no seconds.
    EXPECT_EQ(block[134] | block[135] << 8 | block[136] << 16, DateTimeZeroDay);
    EXPECT_EQ(block[138], 0);

    read.BackupDate = 40268.5; // 31/03/2010 12:00
    // The rewrite replaces only the header. The body and the checksum must stay valid, which the
    // load below confirms.
    ASSERT_TRUE(RewriteCompanyHeader(file, EncodeCompanyHeader(read)));
    TCompanyHeaderBlock again{};
    ASSERT_TRUE(ReadCompanyHeader(file, again));
    EXPECT_DOUBLE_EQ(DecodeCompanyHeader(again).BackupDate, 40268.5);
    int32_t day = 0, secs = 0;
    // 40268.5 splits into the whole day and half of 86400 seconds, which is 43200.
    SplitBackupDate(40268.5, day, secs);
    EXPECT_EQ(day, EncodeDate(2010, 3, 31));
    EXPECT_EQ(secs, 43200);
    TCreditorsSystem loaded;
    EXPECT_NO_THROW(LoadCompanyFile(loaded, file));

    // A damaged file keeps its header: the checksum is checked first.
    std::vector<uint8_t> bytes = ReadAll(file);
    // Flips one bit three bytes from the end, inside the body.
    bytes[bytes.size() - 3] ^= 0x40;
    WriteAll(file, bytes);
    // The rewrite verifies the checksum before it touches the file, and throws ECRCCheckFailed.
    EXPECT_THROW(RewriteCompanyHeader(file, EncodeCompanyHeader(h)), ECRCCheckFailed);
    // The damaged bytes are left exactly as they were.
    EXPECT_EQ(ReadAll(file), bytes);
}

// Bodies the company-file fuzzer found faults with.
TEST_F(CompanyFileTest, DamagedBodiesFoundByFuzzing) {
    // Wraps a body in 516 zero bytes with a stored checksum, and writes it over the same file each
    // time.
    auto fileOf = [&](std::vector<uint8_t> body) {
        std::vector<uint8_t> bytes(516, 0);
        bytes.insert(bytes.end(), body.begin(), body.end());
        StoreEmbeddedCRC(bytes.data(), bytes.size());
        std::string file = Dir.File("fuzzed.dat");
        WriteAll(file, bytes);
        return file;
    };

    {
        // A save count at its largest value starts again instead of overflowing.
        std::string file = fileOf({20, 26, 3, 0xFF, 0xFF, 0xFF, 0x7F, 21, 254});
        TCreditorsSystem sys;
        LoadCompanyFile(sys, file);
        // The largest 32-bit signed value loads as it is.
        EXPECT_EQ(sys.CompanyRec.File_Save_Count, 2147483647);
        // The save adds one, and the count wraps to the smallest signed value instead of raising
        // an error.
        SaveCompanyFile(sys, file, Header(sys));
        TCreditorsSystem again;
        LoadCompanyFile(again, file);
        EXPECT_EQ(again.CompanyRec.File_Save_Count, -2147483647 - 1);
    }
    {
        // No payment method section: the defaults come with the load, as they would with the
        // next save and open. With no room left in the counter the load itself fails, rather
        // than a later open of the saved file.
        TCreditorsSystem sys;
        LoadCompanyFile(sys, fileOf({20, 21, 254}));
        // Six defaults are added although the body had no payment method section.
        EXPECT_EQ(sys.PaymentMethods.Count(), 6);
        TCreditorsSystem full;
        EXPECT_THROW(LoadCompanyFile(full, fileOf({20, 32, 3, 0xFF, 0xFF, 0xFF, 0x7F, 21, 254})),
                     EIntOverflow);
        // The failed load keeps none of the defaults it was adding.
        EXPECT_EQ(full.PaymentMethods.Count(), 0);
    }
    {
        // Amounts at the ends of the range give (wrapped) totals, and save and load again.
        std::string file =
            fileOf({2,    30,   32, 3,  1,  0, 0, 0, 31, 254,  6,    40,   42,   3,    1,    0,
                    0,    0,    45, 3,  1,  0, 0, 0, 48, 5,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                    0xFF, 0x7F, 41, 40, 42, 3, 2, 0, 0,  0,    45,   3,    1,    0,    0,    0,
                    48,   5,    0,  0,  0,  0, 0, 0, 0,  0x80, 41,   254,  254});
        TCreditorsSystem sys;
        LoadCompanyFile(sys, file);
        ASSERT_EQ(sys.Suppliers.Count(), 1);
        // Totals wrap rather than stop the load: the supplier's outstanding total comes out as -1.
        EXPECT_EQ(sys.Suppliers.At(0)->GetOutstandingTotal(), -1);
        // The second invoice's credit is the smallest Money value.
        EXPECT_EQ(sys.Invoices.At(1)->GetCredit(), std::numeric_limits<Money>::min());
        SaveCompanyFile(sys, file, Header(sys));
        TCreditorsSystem again;
        LoadCompanyFile(again, file);
        // Both invoices come back after the save, so the wrapped values can be written and read
        // again.
        EXPECT_EQ(again.Invoices.Count(), 2);
    }
}

namespace {

// Whole file as text, used to check what a link's target still holds.
std::string ReadText(const std::string& name) {
    std::vector<uint8_t> bytes = ReadAll(name);
    return std::string(bytes.begin(), bytes.end());
}

// lstat reports on the name itself, so a link counts as present even when its target is gone.
bool Present(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

// Runs f in a child process that is stopped after a few seconds, with its memory bounded, and
// returns the text of what f raised: "returned" when it raised nothing, "killed by signal N"
// when it hung or crashed.
std::string OutcomeInChild(const std::function<void()>& f) {
    int out[2];
    // Failure to create the pipe or the child is returned as text, which the caller's comparison
    // then rejects.
    if (::pipe(out) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(out[0]);
        ::alarm(5);
#ifndef RAVELIN_SANITIZED // there the allocator bounds it (ASAN_OPTIONS, ./test.sh)
        // Caps the child's address space at 1 GiB, so reading a device without end stops at the
        // cap instead of using up the machine's memory.
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        // Kept as it is when f returns; otherwise it is replaced by the exception's text.
        std::string text = "returned";
        try {
            f();
        } catch (const std::exception& e) {
            text = e.what();
        }
        // The text reaches the parent through the pipe. _exit then leaves without running the
        // framework's handlers or any destructors.
        ssize_t written = ::write(out[1], text.data(), text.size());
        (void)written;
        ::_exit(0);
    }
    ::close(out[1]);
    // Reads until end of file, which comes once the child's write end is closed. The parent closed
    // its own copy first; otherwise this read would never end.
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal, such as the alarm after five seconds, takes precedence over any text the child
    // sent.
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return text;
}

} // namespace

// A backup stamps the header of a company while the window saves it: every save must
// survive, and neither side may fail.
TEST_F(CompanyFileTest, SavesAndHeaderRewritesNeverInterleave) {
    std::string file = Dir.File("RAVELIN.DB");
    TCreditorsSystem sys;
    MakeSmallCompany(sys, 200, 3);
    SaveCompanyFile(sys, file, Header(sys));

    // The child stamps the header 100 times while the parent keeps saving.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        for (int i = 0; i < 100; ++i) {
            try {
                TCompanyHeaderBlock block{};
                // Any false return or exception counts as a failure and sets the child's exit
                // status to 1.
                if (!ReadCompanyHeader(file, block)) ++failures;
                TCompanyHeaderFields h = DecodeCompanyHeader(block);
                // A different backup date each time, so every rewrite really changes the header.
                h.BackupDate = 40000 + i;
                if (!RewriteCompanyHeader(file, EncodeCompanyHeader(h))) ++failures;
            } catch (const std::exception&) {
                ++failures;
            }
        }
        ::_exit(failures == 0 ? 0 : 1);
    }

    int saves = 0, lost = 0;
    std::vector<std::string> errors;
    int status = 0;
    // Saves repeat until the child has exited; with WNOHANG, waitpid returns 0 while the child
    // still runs.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        try {
            SaveCompanyFile(sys, file, Header(sys));
            ++saves;
            TCreditorsSystem loaded;
            LoadCompanyFile(loaded, file);
            // If a header rewrite put back contents read before this save, the reloaded count
            // would lag behind the one sys holds.
            if (loaded.CompanyRec.File_Save_Count != sys.CompanyRec.File_Save_Count) ++lost;
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a header rewrite failed";
    // The streamed message is evaluated only when the expectation fails, so errors[0] is read only
    // when errors has an entry.
    EXPECT_TRUE(errors.empty()) << errors.size() << " failed saves, the first: " << errors[0];
    EXPECT_EQ(lost, 0) << "saves undone, of " << saves;
    TCreditorsSystem last;
    LoadCompanyFile(last, file);
    EXPECT_EQ(last.CompanyRec.File_Save_Count, sys.CompanyRec.File_Save_Count);
    EXPECT_TRUE(TempFilesIn(Dir.Path()).empty());
}

// A killed save or header rewrite leaves its temporary file behind, and whoever may write in
// the folder can put a link where a temporary file will be made. The next save or header
// rewrite removes such leftovers, and nothing is ever written through a link.
TEST_F(CompanyFileTest, LeftoversAreRemovedAndLinksNeverFollowed) {
    struct Case {
        const char* Name;
        std::function<void(TCreditorsSystem&, const std::string&)> Run;
    };
    const Case cases[] = {
        {"save", [](TCreditorsSystem& sys,
                    const std::string& file) { SaveCompanyFile(sys, file, Header(sys)); }},
        {"header rewrite",
         [](TCreditorsSystem&, const std::string& file) {
             TCompanyHeaderBlock block{};
             ASSERT_TRUE(ReadCompanyHeader(file, block));
             ASSERT_TRUE(RewriteCompanyHeader(file, block));
         }},
    };
    // Names that a save or a rewrite must delete: the exact .new name, and .new followed by six
    // letters or digits, for the data file and for its backup.
    const std::vector<std::string> leftovers = {"RAVELIN.DB.new", "RAVELIN.DB.new.a1B2c3",
                                                "RAVELIN.DB.new.ZZZZZZ", "RAVELIN.BAK.new.Q7q7Q7"};
    // Names that only look similar: a longer suffix, three or seven characters, another base name
    // or another extension. These must survive.
    const std::vector<std::string> others = {"RAVELIN.DB.newer", "RAVELIN.DB.new.abc",
                                             "RAVELIN.DB.new.abcdefg", "OTHER.DB.new",
                                             "RAVELIN.DB.old"};
    for (const Case& c : cases) {
        TTempDir dir;
        std::string file = dir.File("RAVELIN.DB");
        TCreditorsSystem sys;
        MakeSmallCompany(sys);
        SaveCompanyFile(sys, file, Header(sys));
        SaveCompanyFile(sys, file, Header(sys));
        std::string victim = dir.File("victim.txt");
        WriteAll(victim, {'k', 'e', 'e', 'p'});
        // The fixed temporary name is a link to victim, so writing through it would change
        // victim's text.
        ASSERT_EQ(::symlink(victim.c_str(), (file + ".new").c_str()), 0);
        // Starts at 1 because the first leftover name is the link just made.
        for (size_t i = 1; i < leftovers.size(); ++i)
            WriteAll(dir.File(leftovers[i]), {1, 2, 3});
        for (const std::string& name : others)
            WriteAll(dir.File(name), {1, 2, 3});

        c.Run(sys, file);

        // The link was removed, not written through.
        EXPECT_EQ(ReadText(victim), "keep") << c.Name;
        for (const std::string& name : leftovers)
            EXPECT_FALSE(Present(dir.File(name))) << c.Name << ": " << name;
        for (const std::string& name : others)
            EXPECT_TRUE(Present(dir.File(name))) << c.Name << ": " << name;
        TCreditorsSystem loaded;
        // The operation still completed and left a loadable file.
        EXPECT_NO_THROW(LoadCompanyFile(loaded, file)) << c.Name;
    }
}

TEST_F(CompanyFileTest, TemporaryFilesHaveNamesOfTheirOwn) {
    std::string file = Dir.File("RAVELIN.DB");
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    std::vector<std::string> seen;
    // When the rename is about to happen, the temporary file is the only name containing .new in
    // the folder, so each save records its name once.
    SetCompanySaveFaultHook([&](TSaveStep step) {
        if (step == TSaveStep::RenameIntoPlace)
            for (const std::string& name : TempFilesIn(Dir.Path()))
                seen.push_back(name);
    });
    SaveCompanyFile(sys, file, Header(sys));
    SaveCompanyFile(sys, file, Header(sys));
    SetCompanySaveFaultHook(nullptr);
    // One name per save, for two saves.
    ASSERT_EQ(seen.size(), 2u);
    for (const std::string& name : seen)
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(RAVELIN\.DB\.new\.[A-Za-z0-9]{6})")))
            << name;
    // Each save picks a fresh name.
    EXPECT_NE(seen[0], seen[1]);

    // The same for any file replaced whole, where a link under the old fixed name is not
    // written through.
    std::string ini = Dir.File("COMPANY.INI");
    std::string victim = Dir.File("victim.txt");
    WriteAll(ini, {'o', 'l', 'd'});
    WriteAll(victim, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(::symlink(victim.c_str(), (ini + ".new").c_str()), 0);
    // Replaces the whole file with three bytes, through a temporary file of its own.
    ReplaceFileContents(ini, "new", 3);
    EXPECT_EQ(ReadText(ini), "new");
    EXPECT_EQ(ReadText(victim), "keep");
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    // ini is a regular file in its own right, not a link.
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// A FIFO under the data file's name would hang every command, and a link to a device would
// be read until memory runs out: both are refused at once.
TEST_F(CompanyFileTest, OnlyRegularFilesAreRead) {
    struct Kind {
        const char* Name;
        std::function<int(const std::string&)> Make;
    };
    // A named pipe, whose open would block, and a link to a device that never runs out of bytes.
    const Kind kinds[] = {
        {"fifo", [](const std::string& name) { return ::mkfifo(name.c_str(), 0600); }},
        {"device", [](const std::string& name) { return ::symlink("/dev/zero", name.c_str()); }},
    };
    struct Operation {
        const char* Name;
        std::function<void(const std::string&)> Run;
    };
    const Operation operations[] = {
        {"load",
         [](const std::string& file) {
             TCreditorsSystem sys;
             LoadCompanyFile(sys, file);
         }},
        {"read header",
         [](const std::string& file) {
             TCompanyHeaderBlock block{};
             if (!ReadCompanyHeader(file, block)) throw Exception("false");
         }},
        {"rewrite header",
         [](const std::string& file) {
             TCompanyHeaderBlock block{};
             if (!RewriteCompanyHeader(file, block)) throw Exception("false");
         }},
    };
    // Each operation runs in a child, so a hang ends in a signal and an endless read meets the
    // memory cap, instead of stopping the test run.
    for (const Kind& kind : kinds) {
        std::string file = Dir.File(std::string(kind.Name) + ".DB");
        ASSERT_EQ(kind.Make(file), 0) << kind.Name;
        for (const Operation& op : operations)
            EXPECT_EQ(OutcomeInChild([&] { op.Run(file); }), file + " is not a regular file")
                << kind.Name << ", " << op.Name;
    }

    // A link to a regular data file is still followed.
    TCreditorsSystem sys;
    MakeSmallCompany(sys);
    std::string real = Dir.File("REAL.DB");
    SaveCompanyFile(sys, real, Header(sys));
    std::string link = Dir.File("LINKED.DB");
    // A link to a regular file, unlike the links above, is opened normally.
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    TCreditorsSystem loaded;
    LoadCompanyFile(loaded, link);
    EXPECT_EQ(loaded.Invoices.Count(), sys.Invoices.Count());
}

// A data folder shared by a group stays shared whoever saves: the file that replaces the data
// file (a save, a header rewrite) takes the permissions of the one it replaces, and its owner
// and group where the system allows; a new file follows the umask like any other.
TEST_F(CompanyFileTest, ReplacedFilesKeepThePermissionsOwnerAndGroup) {
    // Root may give a file to anybody; another user only to a group of its own.
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    // Root can give a file to any owner and group, so both become 65534. Otherwise the first
    // supplementary group that differs from the effective one is used, or the effective group if
    // there is none.
    if (owner == 0) {
        owner = 65534;
        group = 65534;
    } else {
        gid_t groups[64];
        int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != group) {
                group = groups[i];
                break;
            }
    }
    // Group-shared, owner-only, world-readable and read-only modes; even a 0444 file must be
    // replaced.
    const mode_t modes[] = {0660, 0640, 0600, 0664, 0444};
    // With umask 002 a new file gets 0664, as checked after the first save. The old mask is set
    // back at the end.
    const mode_t oldMask = ::umask(002);
    for (mode_t mode : modes) {
        SCOPED_TRACE(mode);
        TCreditorsSystem sys;
        MakeSmallCompany(sys);
        const std::string file = Dir.File("mode" + std::to_string(mode) + ".db");
        SaveCompanyFile(sys, file, Header(sys));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0664u) << "a new file follows the umask";

        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        // Gives the file the owner and group that the later replacement must keep.
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        auto expectKept = [&](const std::string& name) {
            struct stat now {};
            ASSERT_EQ(::stat(name.c_str(), &now), 0) << name;
            EXPECT_EQ(now.st_mode & 07777, mode) << name;
            EXPECT_EQ(now.st_uid, owner) << name;
            EXPECT_EQ(now.st_gid, group) << name;
        };
        // This save replaces the file and turns the old one into the backup, so both must carry
        // the chosen mode, owner and group.
        SaveCompanyFile(sys, file, Header(sys));
        expectKept(file);
        expectKept(CompanyBackupFileName(file));
        TCompanyHeaderFields h = Header(sys);
        h.BackupDate = 40268.5;
        // A header rewrite also replaces the file, and must keep the same mode, owner and group.
        ASSERT_TRUE(RewriteCompanyHeader(file, EncodeCompanyHeader(h)));
        expectKept(file);
    }
    ::umask(oldMask);
}
