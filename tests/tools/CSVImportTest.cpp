/*
 * Tests the CSV import that turns a file of supplier or chart lines into rows and then into
 * records of a TCreditorsSystem. The tests follow the data through each stage in turn:
 * SplitImportLine breaks a line into fields; ReadImportLines splits bytes into lines and converts
 * UTF-8; TCSVImport builds rows with codes, warnings, status and counters; Import asks for
 * confirmation, changes the system, runs the save callback and broadcasts. The fixture runs each
 * test inside a fresh temporary folder. Recording fakes stand in for the dialogs and the broadcast
 * receiver. Rows, counters and texts are only read after LoadImportBytes or LoadImportFile has
 * run.
 */
#include "tools/CSVImport.h"

#include "codecs/CRacIO.h"
#include "common/lib/AppSettings.h"
#include "common/lib/DirMgr.h"
#include "model/crObj.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Fields = std::vector<std::string>;

// Records what the import asks and tells, and answers the questions as told.
class TRecordingDialogs : public ICSVImportDialogs {
public:
    // Joins title and text with "|" so a test compares one string per message, such as "Import
    // Suppliers|2 suppliers were added.".
    void ShowInformation(const std::string& title, const std::string& text) override {
        Informations.push_back(title + "|" + text);
    }
    // Records all five arguments joined by "|", with the default button written as "yes" or "no".
    // Returns Answer without any user, so a test chooses between confirming and cancelling
    // beforehand.
    bool AskWithButtons(const std::string& title, const std::string& text,
                        const std::string& yesCaption, bool yesIsDefault,
                        const std::string& noCaption) override {
        Questions.push_back(title + "|" + text + "|" + yesCaption + "|" +
                            (yesIsDefault ? "yes" : "no") + "|" + noCaption);
        return Answer;
    }
    // The reply every question gets; true confirms the import, false cancels it.
    bool Answer = true;
    std::vector<std::string> Informations;
    std::vector<std::string> Questions;
};

// Notes each notification with the number of saves made before it.
class TBroadcastLog : public IBroadcastReceiver {
public:
    // Stores each change with the current Saves value, so a test can tell whether the notification
    // came before or after the save callback ran.
    void ReceiveBroadcast(const TChange& change) override { Messages.push_back({change, Saves}); }
    struct Entry {
        TChange Change;
        int SavesBefore;
    };
    std::vector<Entry> Messages;
    // Raised only by the save callbacks the tests pass to Import, never by this class itself.
    int Saves = 0;
};

// Settings live in a temporary folder: the company-folder INI name is relative to the
// working directory, so the test works inside the temporary folder.
class CSVImportTest : public ::testing::Test {
protected:
    // The current directory is saved first so TearDown can restore it. The bin and work folders
    // must exist before the directory change and before TDirManager is built from paths under
    // them.
    void SetUp() override {
        FOldCwd = fs::current_path();
        fs::create_directories(FTemp.Path() + "/bin");
        fs::create_directories(FTemp.Path() + "/work");
        fs::current_path(FTemp.Path() + "/work");
        TDirManagerEnvironment env;
        env.ProgramPath = FTemp.Path() + "/bin/ravelin";
        env.DatapathValue = FTemp.Path() + "/data";
        Dirs = std::make_unique<TDirManager>(env);
    }
    // Restores the saved directory so later tests do not run inside this test's temporary folder.
    void TearDown() override { fs::current_path(FOldCwd); }
    // Built in SetUp and read by LoadApplicationSettings in the settings test.
    std::unique_ptr<TDirManager> Dirs;

    // Seeds an existing supplier with the system's next LRN. The unique_ptr guards the object
    // until Insert has run; release then hands it over without deleting it, and the raw pointer
    // lets the test change the record afterwards.
    tSupplier* AddSupplier(const std::string& code, const std::string& name) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }
    // Seeds an account the same way, so chart tests start with accounts the import must remove.
    void AddAccount(const std::string& code) {
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        Sys.Chart.Insert(a.get());
        a.release();
    }
    // Binary mode keeps CR LF pairs exactly as given. The stream is a temporary, so it is flushed
    // and closed when the statement ends, before the path is returned.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::string path = FTemp.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TTempDir FTemp;
    fs::path FOldCwd;
    // A fresh system per test; tests that loop over cases share it across iterations.
    TCreditorsSystem Sys;
};

// --- Splitting -------------------------------------------------------------------------

struct SplitCase {
    const char* Line;
    Fields Expected;
};

// Lets gtest print a case as its line text.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.Line;
}

class SplitImportLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitImportLineTest, SplitsAsTheFileFormatSays) {
    EXPECT_EQ(SplitImportLine(GetParam().Line), GetParam().Expected) << GetParam().Line;
}

// An empty line gives no fields at all, while "," gives two empty ones. The last case shows a
// doubled quote followed by a comma staying inside the quoted field.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitImportLineTest,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a,b,c", {"a", "b", "c"}},
        SplitCase{" a , b ", {" a ", " b "}}, // spaces belong to the fields
        SplitCase{"a,", {"a", ""}},           // a trailing comma adds an empty field
        SplitCase{",", {"", ""}}, SplitCase{"a,,b", {"a", "", "b"}},
        SplitCase{"\"a,b\",c", {"a,b", "c"}},                   // commas inside quotes
        SplitCase{"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, // doubled quotes
        SplitCase{"\"\",x", {"", "x"}},                         // empty quoted field
        SplitCase{"\"ab\"cd,e", {"ab", "cd", "e"}},             // text after the closing quote
        SplitCase{"\"ab\"cd", {"ab", "cd"}}, SplitCase{"\"ab\",", {"ab", ""}},
        SplitCase{"\"ab\"cd,", {"ab", "cd", ""}},
        SplitCase{"x,\"abc", {"x", "ab"}}, // unterminated: to the end less the last character
        SplitCase{"\"abc,def", {"abc,de"}}, SplitCase{"x,\"", {"x", ""}},
        SplitCase{"a\"b,c", {"a\"b", "c"}}, // a quote inside an unquoted field is plain text
        SplitCase{"\"a\"\",b\"", {"a\",b"}}));

// --- Reading the file's lines and encodings --------------------------------------------

TEST(ReadImportLinesTest, EndsLinesAtCrLfLfAndCr) {
    // "d\r\n\r\ne" yields "d", "" and "e": a CR LF pair ends one line, and the empty line between
    // two endings is kept. No empty line follows the final "e", which has no ending.
    auto lines = ReadImportLines("a\r\nb\nc\rd\r\n\r\ne");
    std::vector<std::string> texts;
    for (const auto& l : lines)
        texts.push_back(l.Text);
    EXPECT_EQ(texts, (Fields{"a", "b", "c", "d", "", "e"}));
}

// Both lines must come back byte for byte, and no replacement is flagged.
TEST(ReadImportLinesTest, Windows1252BytesAreKeptAsTheyAre) {
    // 0xE9 alone is no UTF-8, so the file is Windows-1252.
    auto lines = ReadImportLines("Caf\xE9,x\n\x80uro");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, "Caf\xE9,x");
    EXPECT_EQ(lines[1].Text, "\x80uro");
    EXPECT_FALSE(lines[0].CharactersReplaced);
}

// Each case is a one-line file. Valid UTF-8 is converted to single bytes and a leading byte-order
// mark is dropped. A character with no single-byte form becomes "?" and sets CharactersReplaced.
TEST(ReadImportLinesTest, Utf8FilesAreConvertedAndUnstorableCharactersMarked) {
    struct Case {
        std::string Bytes, Text;
        bool Replaced;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Caf\xE9", false}, // valid UTF-8 with non-ASCII
        {"\xEF\xBB\xBF"
         "Abc",
         "Abc", false}, // byte-order mark removed
        {"\xE2\x82\xAC"
         "5",
         "\x80"
         "5",
         false}, // euro sign
        {"A\xE4\xB8\xAD"
         "B",
         "A?B", true}, // a CJK character cannot be stored
        {"\xEF\xBB\xBF"
         "\xF0\x9F\x98\x80",
         "?", true}, // an emoji after the mark
    };
    for (const Case& c : cases) {
        auto lines = ReadImportLines(c.Bytes);
        ASSERT_EQ(lines.size(), 1u) << c.Bytes;
        EXPECT_EQ(lines[0].Text, c.Text) << c.Bytes;
        EXPECT_EQ(lines[0].CharactersReplaced, c.Replaced) << c.Bytes;
    }
}

// --- Supplier lines --------------------------------------------------------------------

TEST_F(CSVImportTest, SupplierHeadingLineIsPassedOverAfterTheExchange) {
    // Supplier files give the name first and the code second. After the exchange Fields[1] holds
    // the name. The "Code" heading line makes no row, so the first row is numbered 1.
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Name,Code,Address\nAcme Ltd,acme\n");
    ASSERT_EQ(import.Rows().size(), 1u);
    EXPECT_EQ(import.Rows()[0].Code(), "ACME");
    EXPECT_EQ(import.Rows()[0].Fields[1], "Acme Ltd");
    EXPECT_EQ(import.Rows()[0].Line, 1);
}

// Every listed heading word is matched regardless of letter case, and a file holding only a
// heading leaves nothing to import. "CODES" is not a heading word, so its line becomes a row.
TEST_F(CSVImportTest, HeadingCodesOfEitherKindArePassedOverWithoutRegardToCase) {
    for (const char* heading : {"item", "Code", "ACCOUNT", "account code", "Acctnt"}) {
        TCSVImport import(Sys, ikChart);
        import.LoadImportBytes(std::string(heading) + ",Description\n");
        EXPECT_TRUE(import.Rows().empty()) << heading;
        EXPECT_FALSE(import.CanImport()) << heading;
    }
    TCSVImport import(Sys, ikChart);
    import.LoadImportBytes("CODES,Not a heading\n");
    EXPECT_EQ(import.Rows().size(), 1u);
}

// The first three cases show that nine characters are cut to eight with a "Code changed" warning,
// that exactly eight stay unwarned, and that blanks are trimmed without a warning. The fourth
// expects upper-casing beyond ASCII, also without a warning.
TEST_F(CSVImportTest, SupplierCodesAreCutToEightAndUpperCased) {
    struct Case {
        const char* Line;
        const char* Code;
        bool Changed;
    };
    const Case cases[] = {
        {"Name,abcdefghi", "ABCDEFGH", true},
        {"Name,abcdefgh", "ABCDEFGH", false},
        {"Name,  ab  ", "AB", false}, // surrounding blanks are not part of the code
        {"Name,caf\xe9", "CAF\xc9", false},
    };
    for (const Case& c : cases) {
        TCSVImport import(Sys, ikSuppliers);
        import.LoadImportBytes(c.Line);
        ASSERT_EQ(import.Rows().size(), 1u) << c.Line;
        const TImportRow& row = import.Rows()[0];
        EXPECT_EQ(row.Code(), c.Code) << c.Line;
        // A change counts only when "Code changed" is the row's first warning.
        bool changed = !row.Warnings.empty() && row.Warnings[0] == "Code changed";
        EXPECT_EQ(changed, c.Changed) << c.Line;
        // Warnings() counts warnings across all kept rows, so at most one here.
        EXPECT_EQ(import.Warnings(), c.Changed ? 1 : 0) << c.Line;
    }
}

// Codes are compared after trimming, upper-casing and cutting to eight, and the first line with a
// code wins. A later "ABC" matches "abc", and "abcdefghXX" cut to "ABCDEFGH" matches the long-name
// line.
TEST_F(CSVImportTest, LinesWithoutCodeAndRepeatedCodesArePassedOver) {
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("First,abc\n"
                           "\n"
                           "No code,   \n"
                           "Second,ABC\n" // differs only in letter case: passed over
                           "Long name that is cut,abcdefghij\n"
                           "Third,abcdefghXX\n" // same code once cut: passed over
                           "Other,xyz\n");
    ASSERT_EQ(import.Rows().size(), 3u);
    EXPECT_EQ(import.Rows()[0].Fields[1], "First");
    EXPECT_EQ(import.Rows()[1].Code(), "ABCDEFGH");
    EXPECT_EQ(import.Rows()[2].Code(), "XYZ");
    // Line counts kept rows, not file lines: "Other" is the seventh file line but the third row.
    EXPECT_EQ(import.Rows()[2].Line, 3);
    EXPECT_EQ(import.Adds(), 3);
    // The repeated line's "Code changed" is not counted: it never made a row.
    EXPECT_EQ(import.Warnings(), 1);
}

// With one field, the code fills both columns. The name becomes the upper-cased "SOLO" and gets a
// "Name was blank" warning, but the row is still added.
TEST_F(CSVImportTest, SupplierLineWithOneFieldUsesItAsCodeAndName) {
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("solo\n");
    ASSERT_EQ(import.Rows().size(), 1u);
    const TImportRow& row = import.Rows()[0];
    EXPECT_EQ(row.Code(), "SOLO");
    EXPECT_EQ(row.Fields[1], "SOLO");
    EXPECT_EQ(row.Warnings, (Fields{"Name was blank"}));
    EXPECT_EQ(row.StatusText(), "Add");
}

TEST_F(CSVImportTest, SupplierFieldsAreCutValidatedAndPlacedInTheirColumns) {
    std::string longText(65, 'x');
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes(
        longText + ",c1," + longText +
        ",A2,A3,A4,Contact,Phone,Fax,Info@Example.COM,HTTP://WWW.Example.com/Path\n"
        "Name,c2,,,,,,,,no-at-sign.com,not a site\n"
        "Name,c3,,,,,,,,,nodot\n");
    ASSERT_EQ(import.Rows().size(), 3u);
    const TImportRow& r1 = import.Rows()[0];
    EXPECT_EQ(r1.Warnings, (Fields{"Name truncated", "Address line 1 truncated"}));
    EXPECT_EQ(r1.Cell(icCode), "C1");
    EXPECT_EQ(r1.Cell(4), std::string(60, 'x'));
    EXPECT_EQ(r1.Cell(5), std::string(60, 'x'));
    EXPECT_EQ(r1.Cell(6), "A2");
    EXPECT_EQ(r1.Cell(8), "A4");
    EXPECT_EQ(r1.Cell(9), "Contact");
    EXPECT_EQ(r1.Cell(10), "Phone");
    EXPECT_EQ(r1.Cell(11), "Fax");
    EXPECT_EQ(r1.Cell(12), "info@example.com");
    EXPECT_EQ(r1.Cell(13), "www.example.com/path"); // the scheme is dropped
    // Several warnings are joined with CR LF for display.
    EXPECT_EQ(r1.WarningsText(), "Name truncated\r\nAddress line 1 truncated");

    const TImportRow& r2 = import.Rows()[1];
    EXPECT_EQ(r2.Warnings, (Fields{"Email rejected", "Website rejected"}));
    EXPECT_EQ(r2.Cell(12), "");
    EXPECT_EQ(r2.Cell(13), "");
    EXPECT_EQ(import.Rows()[2].Warnings, (Fields{"Website rejected"}));
    // Two warnings on each of the first two rows and one on the third make five.
    EXPECT_EQ(import.Warnings(), 5);
}

// "acme" becomes "ACME" and matches the seeded supplier, so that row is an update. LinesFound
// counts both rows.
TEST_F(CSVImportTest, ExistingSuppliersAreMarkedForUpdate) {
    AddSupplier("ACME", "Acme");
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Acme Two,acme\nNew,new\n");
    ASSERT_EQ(import.Rows().size(), 2u);
    EXPECT_EQ(import.Rows()[0].StatusText(), "Update");
    EXPECT_EQ(import.Rows()[1].StatusText(), "Add");
    EXPECT_EQ(import.Adds(), 1);
    EXPECT_EQ(import.Updates(), 1);
    EXPECT_EQ(import.LinesFound(), 2);
    EXPECT_EQ(import.CounterValueText("Lines found"), "2");
    EXPECT_EQ(import.CounterValueText("Warnings"), ""); // 0 shows as an empty box
}

// Each counter box shows its own count: three lines, two of them new, one warning.
TEST_F(CSVImportTest, CountersShowTheirOwnCounts) {
    AddSupplier("ACME", "Acme");
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Acme Two,acme\nNew,new\nOther,other,,,,,,,,,nodot\n");
    std::vector<std::pair<std::string, std::string>> shown;
    for (const std::string& name : import.CounterNames())
        shown.emplace_back(name, import.CounterValueText(name));
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"Lines found", "3"}, {"Add", "2"}, {"Update", "1"}, {"Warnings", "1"}}));
    EXPECT_EQ(import.CounterValueText("Deleted"), "");
}

// The warning belongs to the row whose text lost a character. A properly encoded accent is
// converted without any warning.
TEST_F(CSVImportTest, UnstorableCharactersGiveTheirOwnWarning) {
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("\xE4\xB8\xAD Trading,cn\nCaf\xC3\xA9,cafe\n");
    ASSERT_EQ(import.Rows().size(), 2u);
    EXPECT_EQ(import.Rows()[0].Fields[1], "? Trading");
    EXPECT_EQ(import.Rows()[0].Warnings, (Fields{"Characters replaced"}));
    EXPECT_EQ(import.Rows()[1].Fields[1], "Caf\xE9");
    EXPECT_TRUE(import.Rows()[1].Warnings.empty());
    EXPECT_EQ(import.Warnings(), 1);
}

// The s suffix keeps the embedded NULs that a plain literal would end at. A NUL in both the code
// and the name gives the row only one "Characters replaced" warning. After Import the stored
// record holds "?" where each NUL was.
TEST_F(CSVImportTest, ANulIsReplacedWithAWarningAndNeverReachesASupplier) {
    // A NUL in a Windows-1252 file and in a UTF-8 one, in the code and in the name.
    using namespace std::string_literals;
    const std::string files[] = {"Nul\0Name,AB\0C\nPlain,pl\n"s,
                                 "Caf\xC3\xA9\0,UT\0F\nPlain,pl\n"s};
    const std::string codes[] = {"AB?C", "UT?F"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "Windows-1252" : "UTF-8");
        TCSVImport import(Sys, ikSuppliers);
        import.LoadImportBytes(files[i]);
        ASSERT_EQ(import.Rows().size(), 2u);
        EXPECT_EQ(import.Rows()[0].Code(), codes[i]);
        EXPECT_EQ(import.Rows()[0].Fields[1], i == 0 ? "Nul?Name" : "Caf\xE9?");
        EXPECT_EQ(import.Rows()[0].Warnings, (Fields{"Characters replaced"}));
        EXPECT_TRUE(import.Rows()[1].Warnings.empty());
        TRecordingDialogs dialogs;
        // A null save callback is accepted and the import still succeeds.
        ASSERT_TRUE(import.Import(dialogs, nullptr));
        tSupplier* s = Sys.Suppliers.FindByCode(codes[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Rec.Code.View().find('\0'), std::string_view::npos);
        EXPECT_EQ(s->Rec.Name.View().find('\0'), std::string_view::npos);
    }
}

// --- Chart lines -----------------------------------------------------------------------

TEST_F(CSVImportTest, ChartLinesKeepCaseCutCodesAndDescriptions) {
    // Chart codes keep their letter case and are cut to 20 characters with "Code changed".
    // Descriptions are cut to 60 with "Description truncated". A code alone is copied as the
    // description with "Name was blank". Three of the four rows warn, and all four count as adds.
    TCSVImport import(Sys, ikChart);
    import.LoadImportBytes("abc-100,Sales\n"
                           "123456789012345678901,Long code\n" +
                           std::string("400,") + std::string(61, 'd') + "\n" + "500\n");
    ASSERT_EQ(import.Rows().size(), 4u);
    EXPECT_EQ(import.Rows()[0].Code(), "abc-100");
    EXPECT_EQ(import.Rows()[1].Code(), "12345678901234567890");
    EXPECT_EQ(import.Rows()[1].Warnings, (Fields{"Code changed"}));
    EXPECT_EQ(import.Rows()[2].Fields[1], std::string(60, 'd'));
    EXPECT_EQ(import.Rows()[2].Warnings, (Fields{"Description truncated"}));
    EXPECT_EQ(import.Rows()[3].Fields[1], "500");
    EXPECT_EQ(import.Rows()[3].Warnings, (Fields{"Name was blank"}));
    EXPECT_EQ(import.Adds(), 4);
    EXPECT_EQ(import.Warnings(), 3);
}

// Only the first three lines are taken as non-posting. Their rows get no status, no add count and
// an empty description. An "N" in the third field, one followed by "Y", or one in the seventh
// field still adds.
TEST_F(CSVImportTest, ChartLinesMarkedNotPostingGetNoStatusAndNoCount) {
    struct Case {
        const char* Line;
        bool Added;
    };
    const Case cases[] = {
        {"100,Head,a,b,N", false}, {"100,Head,a,b,no", false}, {"100,Head,a,b,x,n", false},
        {"100,Head,a,b,Y", true},  {"100,Head,a,b,N,Y", true}, {"100,Head,a,b,c,d,N", true},
        {"100,Head,N", true},
    };
    for (const Case& c : cases) {
        TCSVImport import(Sys, ikChart);
        import.LoadImportBytes(c.Line);
        ASSERT_EQ(import.Rows().size(), 1u) << c.Line;
        EXPECT_EQ(import.Rows()[0].StatusText(), c.Added ? "Add" : "") << c.Line;
        EXPECT_EQ(import.Adds(), c.Added ? 1 : 0) << c.Line;
        EXPECT_EQ(import.Rows()[0].Fields[1], c.Added ? "Head" : "") << c.Line;
    }
}

// The heading line is skipped and the "N" line is left out of both the count and the chart. The
// two seeded accounts go, leaving exactly the twelve imported ones.
TEST_F(CSVImportTest, ChartImportReplacesTheWholeChart) {
    AddAccount("OLD-1");
    AddAccount("OLD-2");
    std::string file = "Account Code,Description\n";
    for (int i = 1; i <= 12; ++i)
        file += std::to_string(100 * i) + ",Account " + std::to_string(i) + "\n";
    file += "9999,Heading,x,y,N\n";
    TCSVImport import(Sys, ikChart);
    import.LoadImportBytes(file);
    const std::string confirmation = "You are about to add 12 chart entries. This replaces "
                                     "the whole chart: the 2 accounts in it now will be removed.";
    EXPECT_EQ(import.ConfirmationText(), confirmation);

    TRecordingDialogs dialogs;
    int saves = 0;
    // The lambda counts saves, so the test can check that Import saves exactly once.
    ASSERT_TRUE(import.Import(dialogs, [&] { ++saves; }));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    // The question uses the same text as ConfirmationText, an "&Import" button that is the
    // default, and Cancel.
    EXPECT_EQ(dialogs.Questions[0], "Import Chart|" + confirmation + "|&Import|yes|Cancel");
    ASSERT_EQ(Sys.Chart.Count(), 12);
    EXPECT_EQ(Sys.Chart.FindByCode("OLD-1"), nullptr);
    EXPECT_EQ(Sys.Chart.FindByCode("9999"), nullptr) << "a non-posting line is not imported";
    const Account_Rec* a = Sys.Chart.FindByCode("300");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Account_Description.Str(), "Account 3");
    // An imported account allows posting and has GST class 0.
    EXPECT_TRUE(a->Posting_Allowed);
    EXPECT_EQ(a->GST_Class, 0);
}

// --- Confirmation and the import itself ------------------------------------------------

TEST_F(CSVImportTest, ConfirmationTextNamesWhatWillHappen) {
    // The seeded codes turn "u1" and "u2" into updates. In the last case the one-field line warns
    // "Name was blank" and "bad" is a rejected email, giving two warnings.
    AddSupplier("U1", "U1");
    AddSupplier("U2", "U2");
    struct Case {
        const char* File;
        const char* Text;
    };
    const Case cases[] = {
        {"a,n1\nb,n2\n", "You are about to add 2 suppliers."},
        {"a,u1\n", "You are about to update 1 suppliers."},
        {"a,u1\nb,n1\nc,u2\n", "You are about to add 1 and update 2 suppliers."},
        {"x,u1,,,,,,,,bad\n", "You are about to update 1 suppliers with 1 warnings."},
        {"n1\nName,n2,,,,,,,,bad\n", "You are about to add 2 suppliers with 2 warnings."},
    };
    for (const Case& c : cases) {
        TCSVImport import(Sys, ikSuppliers);
        import.LoadImportBytes(c.File);
        EXPECT_EQ(import.ConfirmationText(), c.Text) << c.File;
    }
}

// The chart import replaces the chart: its confirmation says how many accounts go.
TEST_F(CSVImportTest, ChartConfirmationCountsTheAccountsRemoved) {
    // With no accounts present, only the first sentence appears; otherwise "account" or "accounts"
    // follows the count.
    const struct {
        int Existing;
        const char* Text;
    } cases[] = {
        {0, "You are about to add 2 chart entries."},
        {1, "You are about to add 2 chart entries. This replaces the whole chart: the 1 "
            "account in it now will be removed."},
        {3, "You are about to add 2 chart entries. This replaces the whole chart: the 3 "
            "accounts in it now will be removed."},
    };
    for (const auto& c : cases) {
        // Sys outlives the loop, so the chart is emptied before each case is seeded.
        Sys.Chart.Clear();
        for (int i = 0; i < c.Existing; ++i)
            AddAccount("OLD-" + std::to_string(i));
        TCSVImport import(Sys, ikChart);
        import.LoadImportBytes("100,Sales\n200,Rent\n");
        EXPECT_EQ(import.ConfirmationText(), c.Text) << c.Existing;
    }
}

// A supplier import ends by saying what it did.
TEST_F(CSVImportTest, SupplierImportEndsWithASummary) {
    // The summary names only what happened and uses singular or plural to match each count.
    const struct {
        const char* File;
        const char* Summary;
    } cases[] = {
        {"New One,a1\nNew Two,a2\n", "2 suppliers were added."},
        {"Changed,u1\n", "1 supplier was updated."},
        {"Changed,u1\nNew,b1\nChanged,u2\n", "1 supplier was added and 2 suppliers were updated."},
    };
    AddSupplier("U1", "U1");
    AddSupplier("U2", "U2");
    // Each case imports into the same Sys. The codes differ between cases, so one case's additions
    // never turn a later line into an update.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TCSVImport import(Sys, ikSuppliers);
        import.LoadImportBytes(c.File);
        TRecordingDialogs dialogs;
        ASSERT_TRUE(import.Import(dialogs, nullptr));
        ASSERT_EQ(dialogs.Informations.size(), 1u);
        EXPECT_EQ(dialogs.Informations[0], std::string("Import Suppliers|") + c.Summary);
    }
}

// The heading, the blank code, the line with no code and the empty line all leave no rows. Import
// then returns false without asking and without calling the save callback.
TEST_F(CSVImportTest, NothingToImportKeepsTheImportDisabled) {
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Name,Code\n,   \nx,\n\n");
    EXPECT_FALSE(import.CanImport());
    TRecordingDialogs dialogs;
    EXPECT_FALSE(import.Import(dialogs, [] { FAIL() << "nothing may be saved"; }));
    EXPECT_TRUE(dialogs.Questions.empty());
}

// An update overwrites only the cells that have text, so the old first address line and phone
// survive. The record keeps its LRN, 1, which was the first one the fresh system issued in
// AddSupplier.
TEST_F(CSVImportTest, SupplierImportAddsAndUpdatesAndBroadcastsOnce) {
    tSupplier* existing = AddSupplier("ACME", "Acme Old");
    existing->Rec.Phone_No.Assign("111");
    existing->Rec.Address_L1.Assign("Old street");
    const LRN counterBefore = Sys.CompanyRec.Supplier_LRN_Count;
    TBroadcastLog log;
    Sys.SetMainReceiver(&log);

    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Acme New,acme,,Line 2,,,,,,Sales@Acme.com\n"
                           "Brand New,new,Street 1,,,,Ann,,,,www.new.co.nz\n"
                           "newcode\n");
    TRecordingDialogs dialogs;
    ASSERT_TRUE(import.Import(dialogs, [&log] { ++log.Saves; }));
    Sys.SetMainReceiver(nullptr);

    EXPECT_EQ(existing->Rec.Name.Str(), "Acme New");
    EXPECT_EQ(existing->Rec.Address_L1.Str(), "Old street") << "an empty cell keeps the value";
    EXPECT_EQ(existing->Rec.Address_L2.Str(), "Line 2");
    EXPECT_EQ(existing->Rec.Phone_No.Str(), "111");
    EXPECT_EQ(existing->Rec.EMail_Address.Str(), "sales@acme.com");
    EXPECT_EQ(existing->Rec.LRN, 1);

    tSupplier* added = Sys.Suppliers.FindByCode("NEW");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Rec.Name.Str(), "Brand New");
    EXPECT_EQ(added->Rec.Address_L1.Str(), "Street 1");
    EXPECT_EQ(added->Rec.Contact_Name.Str(), "Ann");
    EXPECT_EQ(added->Rec.Website.Str(), "www.new.co.nz");
    // New suppliers take the next LRNs in file order, and the company counter ends two past where
    // it started.
    EXPECT_EQ(added->Rec.LRN, counterBefore + 1);

    tSupplier* bare = Sys.Suppliers.FindByCode("NEWCODE");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Rec.Name.Str(), "NEWCODE");
    EXPECT_EQ(bare->Rec.LRN, counterBefore + 2);
    EXPECT_EQ(Sys.CompanyRec.Supplier_LRN_Count, counterBefore + 2);
    EXPECT_EQ(Sys.Suppliers.Count(), 3);

    // Once, for all of them, after the save.
    ASSERT_EQ(log.Messages.size(), 1u);
    // One general supplier change is broadcast for the whole import, after the single save.
    EXPECT_EQ(log.Messages[0].Change, (TChange{TChanged::Supplier, TChangeKind::General}));
    EXPECT_EQ(log.Messages[0].SavesBefore, 1);
}

// The rows stay in memory when the save is refused: the screens are told all the same, once,
// and the refusal goes on to the caller.
TEST_F(CSVImportTest, ARefusedSaveStillTellsTheScreens) {
    TBroadcastLog log;
    Sys.SetMainReceiver(&log);
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Brand New,new\n");
    TRecordingDialogs dialogs;
    EXPECT_THROW(import.Import(dialogs, [] { throw Exception("Cannot save"); }), Exception);
    Sys.SetMainReceiver(nullptr);
    EXPECT_NE(Sys.Suppliers.FindByCode("NEW"), nullptr);
    ASSERT_EQ(log.Messages.size(), 1u);
    EXPECT_EQ(log.Messages[0].Change, (TChange{TChanged::Supplier, TChangeKind::General}));
}

// With the question answered no, Import returns false, skips the save and leaves both the existing
// name and the supplier count unchanged.
TEST_F(CSVImportTest, CancelledConfirmationChangesNothing) {
    AddSupplier("ACME", "Acme");
    TCSVImport import(Sys, ikSuppliers);
    import.LoadImportBytes("Changed,acme\nNew,new\n");
    TRecordingDialogs dialogs;
    dialogs.Answer = false;
    bool saved = false;
    EXPECT_FALSE(import.Import(dialogs, [&] { saved = true; }));
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialogs.Questions.at(0),
              "Import Suppliers|You are about to add 1 and update 1 suppliers.|&Import|yes|Cancel");
    EXPECT_EQ(Sys.Suppliers.Count(), 1);
    EXPECT_EQ(Sys.Suppliers.FindByCode("ACME")->Rec.Name.Str(), "Acme");
}

// --- Files and remembered settings -----------------------------------------------------

TEST_F(CSVImportTest, KindDescribesItsDialog) {
    // Chart and supplier imports differ in columns, code width, dialog title, help context and
    // counters. Both start with the Line, Status and Warnings columns.
    TCSVImport chart(Sys, ikChart);
    TCSVImport suppliers(Sys, ikSuppliers);
    EXPECT_EQ(chart.ColumnTitles(),
              (Fields{"Line", "Status", "Warnings", "Account Code", "Description"}));
    EXPECT_EQ(suppliers.ColumnTitles().size(), 14u);
    EXPECT_EQ(suppliers.ColumnTitles()[12], "Email address");
    EXPECT_EQ(chart.CodeWidth(), 20);
    EXPECT_EQ(suppliers.CodeWidth(), 8);
    EXPECT_EQ(chart.OpenDialogTitle(), "Select Chart import file");
    EXPECT_EQ(suppliers.OpenDialogTitle(), "Select Supplier import file");
    EXPECT_EQ(chart.HelpContext(), 130);
    EXPECT_EQ(suppliers.HelpContext(), 131);
    EXPECT_EQ(chart.CounterNames(), (Fields{"Lines found", "Warnings"}));
    EXPECT_EQ(suppliers.CounterNames(), (Fields{"Lines found", "Add", "Update", "Warnings"}));
}

// The chart remembers its file in Last_Item_Import and the supplier import in
// Last_Customer_Import. SetFileName writes straight to the settings, so a later import of the same
// kind offers that file. The caption adds the file name only when one is set.
TEST_F(CSVImportTest, ChosenFilesAreRememberedPerKind) {
    std::unique_ptr<TApplicationSettings> settings = LoadApplicationSettings(*Dirs);
    settings->Last_Item_Import = "/old/chart.csv";
    TCSVImport chart(Sys, ikChart);
    chart.RememberIn(settings.get());
    EXPECT_EQ(chart.FileName(), "/old/chart.csv");
    EXPECT_EQ(chart.Caption(), "Import Chart from /old/chart.csv");

    TCSVImport suppliers(Sys, ikSuppliers);
    suppliers.RememberIn(settings.get());
    EXPECT_EQ(suppliers.FileName(), "");
    EXPECT_EQ(suppliers.Caption(), "Import Suppliers");
    suppliers.SetFileName("/new/suppliers.csv");
    EXPECT_EQ(settings->Last_Customer_Import, "/new/suppliers.csv");
    EXPECT_EQ(settings->Last_Item_Import, "/old/chart.csv");
    TCSVImport again(Sys, ikSuppliers);
    again.RememberIn(settings.get());
    EXPECT_EQ(again.FileName(), "/new/suppliers.csv");
    // Without a store nothing is offered and nothing remembered.
    TCSVImport bare(Sys, ikSuppliers);
    EXPECT_EQ(bare.FileName(), "");
}

// A second load replaces the rows and counts instead of adding to them. A missing file clears
// everything without any message.
TEST_F(CSVImportTest, LoadImportFileReadsTheCurrentFileAndReloadsFromScratch) {
    TCSVImport import(Sys, ikSuppliers);
    TRecordingDialogs dialogs;
    import.SetFileName(WriteFile("one.csv", "A,a\r\nB,b\r\n"));
    import.LoadImportFile(dialogs);
    EXPECT_EQ(import.Rows().size(), 2u);
    import.SetFileName(WriteFile("two.csv", "C,c\r\n"));
    import.LoadImportFile(dialogs);
    ASSERT_EQ(import.Rows().size(), 1u);
    EXPECT_EQ(import.Rows()[0].Code(), "C");
    EXPECT_EQ(import.Adds(), 1);

    import.SetFileName(FTemp.File("missing.csv"));
    import.LoadImportFile(dialogs);
    EXPECT_TRUE(import.Rows().empty());
    EXPECT_EQ(import.Adds(), 0);
    EXPECT_TRUE(dialogs.Informations.empty()) << "a missing file is not reported";
}

// The bound socket leaves an entry at the path that reading cannot open. The message joins
// "Problem", "could not open" and the path with CR LF.
TEST_F(CSVImportTest, UnreadableFileShowsTheProblemMessage) {
    // A socket is a file that exists but that nobody, root included, can open for reading.
    std::string path = FTemp.File("socket.csv");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path before strcpy copies it.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    TCSVImport import(Sys, ikSuppliers);
    import.SetFileName(path);
    TRecordingDialogs dialogs;
    import.LoadImportFile(dialogs);
    ::close(fd);
    ASSERT_EQ(dialogs.Informations.size(), 1u);
    EXPECT_EQ(dialogs.Informations[0], "Problem|Problem\r\ncould not open\r\n" + path);
    EXPECT_TRUE(import.Rows().empty());
}

} // namespace
