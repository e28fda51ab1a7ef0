#include "ReportFixture.h"

#include "support/TempDir.h"

#include "reports/RptExport.h"
#include "reports/RptGen.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
        EXPECT_STREQ(e.what(), ("Could not create " + missing + ".pdf").c_str());
    }
}
