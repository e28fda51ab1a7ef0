#include "ReportFixture.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include "reports/RptExport.h"
#include "reports/RptGen.h"

#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One member of a zip archive, or "" when it is missing.
std::string ZipMember(const std::string& archive, const std::string& name) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) return std::string();
    std::string data;
    zip_stat_t st;
    if (zip_stat(zip, name.c_str(), 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, name.c_str(), 0)) {
            data.resize(st.size);
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return data;
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Every entry of a folder by name, with the contents of the files.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        entries[e.path().filename().string()] =
            e.is_regular_file() ? ReadFile(e.path().string()) : "<not a file>";
    return entries;
}

bool HaveProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string PdfText(const std::string& pdf) {
    const std::string out = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + out + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    return ReadFile(out);
}

// A report with every kind of column the catalogue uses, a hidden one among them.
class TSampleReport : public TReport {
public:
    TSampleReport(const std::string& company, int country, int rows)
        : TReport("Sample Report", country, company) {
        SetWrapMode(true);
        AddHeading("  As at 31/03/10  ", rsCenter + rsBold);
        AddHiddenColumn(ckString, "Code", 0.5);
        AddColumn(ckDate, "Date", true, false, false, 0.7);
        AddColumn(ckString, "Details", true, true, false, 1.5);
        AddColumn(ckMoney, "Amount", true, false, true, 1.0);
        PrintPageHeader();
        for (int i = 0; i < rows; ++i) {
            PutString("C" + std::to_string(i));
            PutDate(EncodeDate(2009, 3, 5));
            PutString("Row " + std::to_string(i));
            PutMoney(true, 100 * (i + 1));
            EndRow();
        }
    }
};

} // namespace

using ReportExportTest = ReportTest;

TEST_F(ReportExportTest, CsvHoldsHeadingsCaptionsAndRows) {
    TReport r("Sample Report", 0, "Smith, Jones & Co");
    r.AddHeading("As at 31/03/10", rsCenter + rsBold);
    r.AddHiddenColumn(ckString, "Code", 0.5);
    r.AddColumn(ckDate, "Date", true, false, false, 0.7);
    r.AddColumn(ckString, "Details", true, true, false, 1.5);
    r.AddColumn(ckMoney, "Amount", true, false, true, 1.0);
    r.PrintPageHeader();
    struct Row {
        const char* Code;
        Date Day;
        const char* Details;
        Money Amount;
    } rows[] = {
        {"ABC", EncodeDate(2009, 3, 5), "  He said \"hi\", & left  ", -123450},
        {"DEF", 0,
         "Caf\xE9 \xA3"
         "5\nsecond line",
         0},
        {"GHI", EncodeDate(2010, 12, 31), "", 7},
    };
    for (const Row& row : rows) {
        r.PutString(row.Code);
        r.PutDate(row.Day);
        r.PutString(row.Details);
        r.PutMoney(true, row.Amount);
        r.EndRow();
    }
    TTempDir dir;
    SaveAsCSV(r, dir.File("out.csv"));
    EXPECT_EQ(ReadFile(dir.File("out.csv")),
              "\"Smith, Jones & Co\"\r\n"
              "Sample Report\r\n"
              "As at 31/03/10\r\n"
              "\"Code\",\"Date\",\"Details\",\"Amount\"\r\n"
              "\"ABC\",\"05/03/09\",\"He said \"\"hi\"\", & left\",-1234.50\r\n"
              "\"DEF\",\"\",\"Caf\xC3\xA9 \xC2\xA3"
              "5\nsecond line\",0.00\r\n"
              "\"GHI\",\"31/12/10\",\"\",0.07\r\n");
    EXPECT_FALSE(r.Exporting());
}

// A money cell a report skips (a continuation line's) or gives no value stays blank on the page
// and in every export; a zero shows as zero.
TEST_F(ReportExportTest, SkippedMoneyCellsStayBlank) {
    TReport r("Blank Cells", 0, "Acme");
    r.AddColumn(ckString, "Ref", true, false, false, 0.8);
    r.AddColumn(ckMoney, "Amount", true, false, true, 0.9);
    r.AddColumn(ckMoney, "Outstanding", true, false, true, 0.9);
    r.PrintPageHeader();
    r.PutString("INV-1");
    r.PutMoney(true, 1500);
    r.PutMoney(true, 0);
    r.EndRow();
    r.PutString("more");
    r.PutMoney(true, 250);
    r.SkipColumn();
    r.EndRow();
    r.PutString("none");
    r.PutMoney(true, NoMoneyValue);
    r.SkipColumn();
    r.EndRow();

    const TColumn* outstanding = ColumnNamed(r, "Outstanding");
    ASSERT_NE(outstanding, nullptr);
    EXPECT_FALSE(outstanding->RowBlank(0));
    EXPECT_TRUE(outstanding->RowBlank(1));
    EXPECT_TRUE(ColumnNamed(r, "Amount")->RowBlank(2));
    // The one zero that was put is the only zero text on the page.
    EXPECT_EQ(CountText(r, "-  "), 1);

    TTempDir dir;
    SaveAsCSV(r, dir.File("out.csv"));
    EXPECT_EQ(ReadFile(dir.File("out.csv")), "Acme\r\n"
                                             "Blank Cells\r\n"
                                             "\"Ref\",\"Amount\",\"Outstanding\"\r\n"
                                             "\"INV-1\",15.00,0.00\r\n"
                                             "\"more\",2.50,\r\n"
                                             "\"none\",,\r\n");
    SaveAsXLSX(r, dir.File("out.xlsx"));
    const std::string sheet = ZipMember(dir.File("out.xlsx"), "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());
    // Row 5 (after the two heading bands and the captions) has its amount and nothing more.
    EXPECT_NE(sheet.find("r=\"B5\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"C5\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"B6\""), std::string::npos);
}

TEST_F(ReportExportTest, CsvOfAnEmptyReport) {
    TTempDir dir;
    TSampleReport empty("Acme", 0, 0);
    SaveAsCSV(empty, dir.File("empty.csv"));
    EXPECT_EQ(
        ReadFile(dir.File("empty.csv")),
        "Acme\r\nSample Report\r\nAs at 31/03/10\r\n\"Code\",\"Date\",\"Details\",\"Amount\"\r\n");

    TReport noColumns("Nothing", 0, "Acme");
    SaveAsCSV(noColumns, dir.File("none.csv"));
    EXPECT_EQ(ReadFile(dir.File("none.csv")), "");
}

TEST(ReportExportNames, FileNamesAndFormats) {
    struct Case {
        const char* Title;
        Date Session;
        TExportFormat Format;
        const char* Expected;
    } cases[] = {
        {"Summarised Aging Report", EncodeDate(2009, 3, 5), efPdf,
         "Summarised_Aging_Report_05_Mar_09.pdf"},
        {"Transaction List", EncodeDate(2010, 12, 31), efCsv, "Transaction_List_31_Dec_10.csv"},
        {"Invoices Due in 7 Days Report", EncodeDate(2000, 1, 9), efXlsx,
         "Invoices_Due_in_7_Days_Report_09_Jan_00.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(c.Title, c.Session, c.Format), c.Expected);

    struct FormatCase {
        const char* Text;
        bool Ok;
        TExportFormat Format;
    } formats[] = {{"pdf", true, efPdf},
                   {"CSV", true, efCsv},
                   {"xlsx", true, efXlsx},
                   {"xls", false, efXlsx},
                   {"", false, efXlsx}};
    for (const FormatCase& f : formats) {
        TExportFormat parsed = efXlsx;
        EXPECT_EQ(ParseExportFormat(f.Text, parsed), f.Ok) << f.Text;
        if (f.Ok) {
            EXPECT_EQ(parsed, f.Format) << f.Text;
        }
    }
}

TEST_F(ReportExportTest, WorkbookHasBandsCaptionsNumbersAndDates) {
    TTempDir dir;
    TSampleReport r("Acme & Sons", 2, 3);
    const std::string file = dir.File("out.xlsx");
    SaveAsXLSX(r, file);
    const std::string sheet = ZipMember(file, "xl/worksheets/sheet1.xml");
    const std::string strings = ZipMember(file, "xl/sharedStrings.xml");
    const std::string styles = ZipMember(file, "xl/styles.xml");
    ASSERT_FALSE(sheet.empty());
    // Three heading bands merged across the four columns.
    for (const char* ref : {"A1:D1", "A2:D2", "A3:D3"})
        EXPECT_NE(sheet.find(std::string("<mergeCell ref=\"") + ref + "\""), std::string::npos)
            << ref;
    for (const char* text :
         {"Acme &amp; Sons", "Sample Report", "As at 31/03/10", "Code", "Details", "Row 2"})
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    // Money as numbers in pounds, dates as date serials (5 March 2009 is 39877).
    EXPECT_NE(sheet.find("<v>3</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>39877</v>"), std::string::npos);
    EXPECT_NE(styles.find("\xC2\xA3#,##0.00"), std::string::npos);
    EXPECT_NE(styles.find("dd/mm/yy"), std::string::npos);
}

TEST_F(ReportExportTest, PdfHasSearchableText) {
    TTempDir dir;
    TSampleReport r("Acme & Sons", 2, 120);
    r.PrintGrandTotals();
    ASSERT_GE(r.PageCount(), 2);
    const std::string file = dir.File("out.pdf");
    SaveAsPDF(r, file);
    const std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");

    if (!HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const std::string text = PdfText(file);
    const std::string pages = std::to_string(r.PageCount());
    for (const std::string& expected :
         {std::string("Acme & Sons"), std::string("Sample Report"), std::string("Row 119"),
          std::string("Printed on 05 Mar 2009 at 07:45 PM"), "Page 1 of " + pages,
          "Page " + pages + " of " + pages,
          std::string("\xC2\xA3"
                      "7,260.00")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(ReportExportTest, ExportsReportFilesThatCannotBeWritten) {
    TSampleReport r("Acme", 0, 2);
    const std::string missing = "/nonexistent-folder-of-ravelin/report";
    for (TExportFormat format : {efCsv, efXlsx, efPdf}) {
        const std::string file = missing + ExportExtension(format);
        try {
            ExportReport(r, format, file);
            ADD_FAILURE() << file << " was written";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
    try {
        SaveAsPDF(r, missing + ".pdf");
        ADD_FAILURE() << "the PDF was written";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not create " + missing + ".pdf. " + std::strerror(ENOENT));
    }
}

// A disk that fills up part way: the export fails naming the file and the reason, the file
// it would have replaced stays as it was, and nothing half-written is left behind.
TEST_F(ReportExportTest, AFailedWriteRaisesAndKeepsThePreviousFile) {
    TSampleReport r("Acme", 0, 400);
    r.PrintGrandTotals();
    for (TExportFormat format : {efCsv, efXlsx, efPdf}) {
        SCOPED_TRACE(ExportExtension(format));
        TTempDir dir;
        const std::string name = "report" + ExportExtension(format);
        const std::string file = dir.File(name);
        for (bool previous : {true, false}) {
            SCOPED_TRACE(previous ? "over a previous export" : "new file");
            if (previous) WriteFile(file, "previous export");
            std::string message = "no failure";
            {
                TFileSizeLimit limit(2048);
                ASSERT_TRUE(limit.Active());
                try {
                    ExportReport(r, format, file);
                } catch (const Exception& e) {
                    message = e.what();
                }
            }
            EXPECT_NE(message.find(file), std::string::npos) << message;
            EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
            const std::map<std::string, std::string> expected =
                previous ? std::map<std::string, std::string>{{name, "previous export"}}
                         : std::map<std::string, std::string>{};
            EXPECT_EQ(FolderContents(dir.Path()), expected);
            std::filesystem::remove(file);
        }
    }
}

namespace {

// Turns the fault hook off at the end of a case, whatever happens.
class TFaultHook {
public:
    explicit TFaultHook(TExportFaultHook hook) { SetExportFaultHook(std::move(hook)); }
    ~TFaultHook() { SetExportFaultHook(nullptr); }
};

// What a file of each format starts with.
std::string Signature(TExportFormat format) {
    switch (format) {
    case efPdf:
        return "%PDF-";
    case efCsv:
        return "Acme";
    default:
        return "PK";
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Every step of putting the file in place can fail: the export stops with the file and the
// reason, the previous file stays, and no temporary file is left behind.
TEST_F(ReportExportTest, EveryFailingStepKeepsThePreviousFile) {
    TSampleReport r("Acme", 0, 200);
    const struct {
        TExportStep Step;
        int Error;
        bool Creating; // told as a file that cannot be created
    } steps[] = {
        {TExportStep::Create, EACCES, true}, {TExportStep::Write, ENOSPC, false},
        {TExportStep::Sync, EIO, false},     {TExportStep::Close, EDQUOT, false},
        {TExportStep::Rename, EXDEV, true},
    };
    for (TExportFormat format : {efCsv, efXlsx, efPdf}) {
        for (const auto& c : steps) {
            // The spreadsheet library writes its file itself; a real failure of it is covered
            // by the file-size limit test.
            if (format == efXlsx && c.Step == TExportStep::Write) continue;
            SCOPED_TRACE(ExportExtension(format) + " step " +
                         std::to_string(static_cast<int>(c.Step)));
            TTempDir dir;
            const std::string name = "report" + ExportExtension(format);
            const std::string file = dir.File(name);
            WriteFile(file, "previous export");
            std::string message = "no failure";
            {
                TFaultHook hook(
                    [&](TExportStep step, std::uint64_t) { return step == c.Step ? c.Error : 0; });
                try {
                    ExportReport(r, format, file);
                } catch (const Exception& e) {
                    message = e.what();
                }
            }
            const std::string reason = std::strerror(c.Error);
            std::string expected;
            if (!c.Creating)
                expected = "Unable to write to " + file + ". " + reason;
            else if (format == efPdf)
                expected = "Could not create " + file + ". " + reason;
            else
                expected = "Cannot create file \"" + file + "\". " + reason;
            EXPECT_EQ(message, expected);
            EXPECT_EQ(FolderContents(dir.Path()),
                      (std::map<std::string, std::string>{{name, "previous export"}}));
        }
    }
}

// A successful export replaces the file whole: its permissions stay, a link keeps pointing at
// it, a new file gets the usual permissions, and nothing else is left in the folder.
TEST_F(ReportExportTest, ExportsReplaceTheFileItKeepsItsModeAndLinks) {
    TSampleReport r("Acme", 0, 50);
    const mode_t mask = ::umask(022);
    for (TExportFormat format : {efCsv, efXlsx, efPdf}) {
        SCOPED_TRACE(ExportExtension(format));
        TTempDir dir;
        const std::string ext = ExportExtension(format);
        const std::string kept = dir.File("kept" + ext);
        WriteFile(kept, std::string(100000, 'x'));
        ::chmod(kept.c_str(), 0640);
        const std::string real = dir.File("real" + ext);
        WriteFile(real, "previous export");
        const std::string link = dir.File("link" + ext);
        std::filesystem::create_symlink(real, link);
        const std::string fresh = dir.File("new" + ext);

        for (const std::string& file : {kept, link, fresh})
            ExportReport(r, format, file);

        EXPECT_EQ(ReadFile(kept).substr(0, Signature(format).size()), Signature(format));
        EXPECT_EQ(ModeOf(kept), 0640u);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        // Through the link the real file got the export. Spreadsheets and PDFs carry the
        // second they were made, so only the CSV can be compared byte for byte.
        EXPECT_EQ(ReadFile(real).substr(0, Signature(format).size()), Signature(format));
        if (format == efCsv) EXPECT_EQ(ReadFile(real), ReadFile(fresh));
        EXPECT_EQ(ModeOf(fresh), 0644u);
        EXPECT_EQ(FolderContents(dir.Path()).size(), 4u);
    }
    ::umask(mask);
}

// What is not a regular file is never replaced: a folder is refused, and a pipe (or a device
// such as /dev/stdout) is written in place.
TEST_F(ReportExportTest, FoldersAreRefusedAndPipesWrittenInPlace) {
    TSampleReport r("Acme", 0, 20);
    TTempDir dir;
    const std::string folder = dir.File("folder.csv");
    std::filesystem::create_directory(folder);
    try {
        SaveAsCSV(r, folder);
        ADD_FAILURE() << "a folder was written";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + folder + "\". " + std::strerror(EISDIR));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    for (TExportFormat format : {efCsv, efPdf}) {
        SCOPED_TRACE(ExportExtension(format));
        const std::string fifo = dir.File("pipe" + ExportExtension(format));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            received = ReadFile(fifo);
            done = true;
        });
        std::string message;
        try {
            ExportReport(r, format, fifo);
        } catch (const Exception& e) {
            message = e.what();
        }
        // Lets the reader go should the export never have opened the pipe.
        while (!done) {
            const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (unblock >= 0) ::close(unblock);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reader.join();
        EXPECT_EQ(message, "");
        EXPECT_EQ(received.substr(0, Signature(format).size()), Signature(format));
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
        std::filesystem::remove(fifo);
    }
    EXPECT_EQ(FolderContents(dir.Path()).size(), 1u);
}

// The spreadsheet library does not check the writes of its own temporary files: a worksheet cut
// short there still zips into a small file that looks fine. Such a workbook is refused.
TEST_F(ReportExportTest, AWorkbookCutShortIsRefused) {
    TSampleReport r("Acme", 0, 3000);
    TTempDir dir;
    const std::string file = dir.File("big.xlsx");
    WriteFile(file, "previous export");
    std::string message = "no failure";
    {
        // Room for the compressed workbook, not for its worksheet's XML.
        TFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        try {
            ExportReport(r, efXlsx, file);
        } catch (const Exception& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Unable to write to " + file +
                           ". The workbook was not written in full; the disk or the temporary "
                           "folder may be full.");
    EXPECT_EQ(FolderContents(dir.Path()),
              (std::map<std::string, std::string>{{"big.xlsx", "previous export"}}));

    // Without the limit the worksheet is whole, and larger than the limit was.
    ExportReport(r, efXlsx, file);
    const std::string sheet = ZipMember(file, "xl/worksheets/sheet1.xml");
    EXPECT_GT(sheet.size(), 64u * 1024);
    EXPECT_EQ(sheet.substr(sheet.size() - 12), "</worksheet>");
}
