/*
 * Drives the CSV import dialog for suppliers and for the chart against a company that holds one
 * supplier: code OLD, name "Old Name", phone 555. Each test sets Chosen, the file the fixture's
 * chooser returns, or a remembered file. It then opens the form so its first-show step loads the
 * file, and reads the preview grid, the counter boxes and the dialogs recorded by ToolsUiTest.
 * Pressing Import asks yes/no first and only then writes to the company. The tests check which
 * lines are added, updated, passed over or warned about, that the result is saved, and that a
 * chart import replaces the chart.
 */
#include "ToolsFixture.h"

#include "app/Grid.h"
#include "codecs/CRacIO.h"
#include "model/crObj.h"
#include "tools/ui/frmImport.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ImportDialogTest : public ToolsUiTest {
protected:
    void SetUp() override {
        ToolsUiTest::SetUp();
        MakeCompany("Importers");
        // release() stops the unique_ptr from deleting the supplier once the list holds the raw
        // pointer.
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Folder->Company().NextSupplierLRN();
        s->Rec.Code.Assign("OLD");
        s->Rec.Name.Assign("Old Name");
        // Kept so ConfirmedImportWritesTheRowsSavesAndCloses can show that an empty cell leaves an
        // existing value.
        s->Rec.Phone_No.Assign("555");
        Folder->Company().Suppliers.Insert(s.release());
    }
    // Shows the form and lets its first-show step run.
    static void Open(TFrmCSVImport& form) {
        form.show();
        // Settle processes events for 20 ms, long enough for the step queued on showing to load
        // the file.
        Settle();
    }
    static std::string Cell(TFrmCSVImport& form, int column, int row) {
        return form.grdImport()->Cell(column, row).toStdString();
    }
    static std::string Counter(TFrmCSVImport& form, const char* name) {
        QLineEdit* box = form.CounterBox(name);
        return box ? box->text().toStdString() : "<none>";
    }
};

// A heading line, then: OLD in lower case, which updates; a nine-letter code with an upper-case
// email in the tenth field; an email without "@"; and OLD again, which is passed over as a repeat.
const char* const SupplierFile = "Name,Code,Address\r\n"
                                 "Old Supplier Ltd,old,1 Main St\r\n"
                                 "Fresh Foods,abcdefghi,,,,,,,,Sales@Fresh.COM\r\n"
                                 "Broken Mail,BRK,,,,,,,,nobody\r\n"
                                 "Again,OLD\r\n";

TEST_F(ImportDialogTest, ChosenSupplierFileIsPreviewedWithStatusWarningsAndCounters) {
    Chosen = WriteFile("suppliers.csv", SupplierFile);
    // Import starts disabled; only a loaded file with lines enables it.
    TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
    EXPECT_FALSE(form.btnImport()->isEnabled());
    Open(form);

    // Without a remembered file the chooser opens at once, with the kind's title and filter.
    ASSERT_EQ(Choices.size(), 1u);
    EXPECT_EQ(Choices[0].Title, "Select Supplier import file");
    EXPECT_EQ(Choices[0].Filter, "CSV file (*.csv)|*.csv|Text file (*.txt)|*.txt");
    EXPECT_FALSE(Choices[0].Folder);
    // For suppliers the chosen path is remembered in Last_Customer_Import, and
    // RememberedFileIsLoadedWithoutAskingAndOpenOffersIt shows the chart uses Last_Item_Import.
    EXPECT_EQ(Folder->Session().AppSettings().Last_Customer_Import, Chosen);
    EXPECT_EQ(form.windowTitle().toStdString(), "Import Suppliers from " + Chosen);

    TGrid* grid = form.grdImport();
    // Line, Status and Warnings come first, then the record's fields, with Website last at index
    // 13.
    ASSERT_EQ(grid->ColCount(), 14);
    const char* titles[] = {"Line", "Status", "Warnings", "Code", "Name", "Address line 1"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid->ColumnTitle(c).toStdString(), titles[c]);
    EXPECT_EQ(grid->ColumnTitle(13).toStdString(), "Website");

    // The heading line and the repeated code are passed over.
    ASSERT_EQ(grid->RowCount(), 3);
    struct RowCase {
        const char* Line;
        const char* Status;
        const char* Warnings; // plain text of the cell
        const char* Code;
        const char* Name;
        const char* Email;
    };
    // Expected rows: the code is upper-cased and cut to eight letters ("abcdefghi" becomes
    // "ABCDEFGH", warned as "Code changed"), and the email is lower-cased. An email without "@" is
    // dropped with "Email rejected".
    const RowCase rows[] = {
        {"1", "Update", "", "OLD", "Old Supplier Ltd", ""},
        {"2", "Add", "Code changed", "ABCDEFGH", "Fresh Foods", "sales@fresh.com"},
        {"3", "Add", "Email rejected", "BRK", "Broken Mail", ""},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Cell(form, icLine, r), rows[r].Line);
        EXPECT_EQ(Cell(form, icStatus, r), rows[r].Status);
        // MarkupPlainText strips the cell's markup so only the warning text is compared.
        EXPECT_EQ(MarkupPlainText(grid->Cell(icWarnings, r)).toStdString(), rows[r].Warnings);
        // A warning shows in red.
        EXPECT_EQ(grid->Cell(icWarnings, r).contains("clred"), *rows[r].Warnings != 0);
        EXPECT_EQ(Cell(form, icCode, r), rows[r].Code);
        // The Name column sits right after Code.
        EXPECT_EQ(Cell(form, icCode + 1, r), rows[r].Name);
        // Column 12 holds the email.
        EXPECT_EQ(Cell(form, 12, r), rows[r].Email);
    }

    // A counter of 0 shows as an empty box.
    EXPECT_EQ(Counter(form, "Lines found"), "3");
    EXPECT_EQ(Counter(form, "Add"), "2");
    EXPECT_EQ(Counter(form, "Update"), "1");
    EXPECT_EQ(Counter(form, "Warnings"), "2");
    EXPECT_TRUE(form.btnImport()->isEnabled());
    // Nothing reaches the company before the import.
    EXPECT_EQ(Folder->Company().Suppliers.FindByCode("BRK"), nullptr);
}

// Every warning of a line shows in the grid, one below the other, and the row grows to
// show them all; the other rows keep the usual height.
TEST_F(ImportDialogTest, EveryWarningOfALineShowsAndItsRowGrows) {
    // Here the first line is data, not a heading. The second line has a long code, an email
    // without "@" and a bad website in the eleventh field, giving three warnings.
    Chosen = WriteFile("warnings.csv", "Plain Ltd,PLAIN\r\n"
                                       "Many Warnings,toolongcode,,,,,,,,nobody,bad site\r\n");
    TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
    Open(form);
    TGrid* grid = form.grdImport();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(MarkupPlainText(grid->Cell(icWarnings, 1)).toStdString(),
              "Code changed\nEmail rejected\nWebsite rejected");
    // The row with three warnings must be at least three text lines high, and the plain row under
    // two.
    const int lineHeight = grid->fontMetrics().height();
    EXPECT_GE(grid->rowHeight(1), 3 * lineHeight);
    EXPECT_LT(grid->rowHeight(0), 2 * lineHeight);
    // The column is as wide as its widest warning, not as the warnings put end to end.
    const int widest = grid->fontMetrics().horizontalAdvance("Website rejected");
    EXPECT_GE(grid->columnWidth(icWarnings), widest);
    EXPECT_LT(grid->columnWidth(icWarnings),
              grid->fontMetrics().horizontalAdvance("Code changed Email rejected"));
}

TEST_F(ImportDialogTest, ConfirmedImportWritesTheRowsSavesAndCloses) {
    Chosen = WriteFile("suppliers.csv", SupplierFile);
    TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
    Open(form);
    QTest::mouseClick(form.btnImport(), Qt::LeftButton);

    ASSERT_EQ(ShownOf(TDialogKind::YesNo).size(), 1u);
    // The confirmation is the first dialog, so front() is it.
    const TDialogRequest& ask = Shown.front();
    EXPECT_EQ(ask.Caption.toStdString(), "Import Suppliers");
    // The numbers match the counters: two adds, one update, two lines with warnings.
    EXPECT_EQ(ask.Text.toStdString(),
              "You are about to add 2 and update 1 suppliers with 2 warnings.");
    EXPECT_EQ(ask.Buttons, (QStringList{"&Import", "Cancel"}));
    EXPECT_EQ(ask.DefaultResult, mrYes);
    // Then what was done.
    ASSERT_EQ(ShownOf(TDialogKind::Information).size(), 1u);
    EXPECT_EQ(ShownOf(TDialogKind::Information)[0],
              "Import Suppliers|2 suppliers were added and 1 supplier was updated.");
    EXPECT_TRUE(form.ImportDone());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());

    // Saved: the data file read afresh holds the imported suppliers.
    std::string guid = Folder->Company().CompanyGUID();
    // Restart drops what is in memory, so the suppliers below come from the saved data file after
    // the list is rebuilt and the company reopened by GUID.
    Folder->Restart();
    Folder->Companies().RebuildList();
    ASSERT_TRUE(Folder->Session().OpenCompany(guid));
    TSupplier_List& list = Folder->Company().Suppliers;
    ASSERT_NE(list.FindByCode("ABCDEFGH"), nullptr);
    EXPECT_EQ(list.FindByCode("ABCDEFGH")->Rec.EMail_Address.Str(), "sales@fresh.com");
    ASSERT_NE(list.FindByCode("OLD"), nullptr);
    EXPECT_EQ(list.FindByCode("OLD")->Rec.Name.Str(), "Old Supplier Ltd");
    // An empty cell leaves the supplier's value.
    EXPECT_EQ(list.FindByCode("OLD")->Rec.Phone_No.Str(), "555");
    // A line whose email was rejected is still imported.
    EXPECT_NE(list.FindByCode("BRK"), nullptr);
}

// With Yes false the confirmation answers No. No supplier is added or changed and the form stays
// open.
TEST_F(ImportDialogTest, DeclinedImportLeavesTheCompanyAndTheDialogOpen) {
    Chosen = WriteFile("suppliers.csv", SupplierFile);
    Yes = false;
    TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
    Open(form);
    QTest::mouseClick(form.btnImport(), Qt::LeftButton);
    EXPECT_EQ(ShownOf(TDialogKind::YesNo).size(), 1u);
    EXPECT_FALSE(form.ImportDone());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Folder->Company().Suppliers.FindByCode("BRK"), nullptr);
    EXPECT_EQ(Folder->Company().Suppliers.FindByCode("OLD")->Rec.Name.Str(), "Old Name");
}

// A remembered chart file is loaded with no chooser. Its heading line is passed over, leaving two
// rows.
TEST_F(ImportDialogTest, RememberedFileIsLoadedWithoutAskingAndOpenOffersIt) {
    std::string file =
        WriteFile("chart.csv", "Account Code,Description\r\n100,Sales\r\n200,Rent\r\n");
    Folder->Session().AppSettings().Last_Item_Import = file;
    TFrmCSVImport form(Folder->Company(), ikChart, nullptr, &Folder->Session().AppSettings());
    Open(form);
    EXPECT_TRUE(Choices.empty());
    EXPECT_EQ(form.grdImport()->RowCount(), 2);
    EXPECT_EQ(form.windowTitle().toStdString(), "Import Chart from " + file);
    // The chart shows no add or update boxes.
    EXPECT_EQ(form.CounterBox("Add"), nullptr);
    EXPECT_EQ(Counter(form, "Lines found"), "2");
    // Zero warnings shows as an empty box.
    EXPECT_EQ(Counter(form, "Warnings"), "");

    // "&Open" preselects the current file; a cancelled choice keeps the preview.
    QTest::mouseClick(form.btnOpen(), Qt::LeftButton);
    ASSERT_EQ(Choices.size(), 1u);
    EXPECT_EQ(Choices[0].Title, "Select Chart import file");
    // The chooser is offered the current file as its starting choice.
    EXPECT_EQ(Choices[0].Current, file);
    EXPECT_EQ(form.grdImport()->RowCount(), 2);
    // Chosen is empty, so the chooser was cancelled and the loaded preview stays.
    EXPECT_EQ(form.grdImport()->Cell(icCode, 1).toStdString(), "200");
}

// The chart starts with two accounts. Importing twelve must warn that both go, and must leave only
// the twelve new ones.
TEST_F(ImportDialogTest, ChartImportReplacesTheChart) {
    for (const char* code : {"OLD1", "OLD2"}) {
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        Folder->Company().Chart.Insert(a.release());
    }
    // Builds lines "1001,Account 1" to "1012,Account 12".
    std::string bytes;
    for (int i = 1; i <= 12; ++i)
        bytes += std::to_string(1000 + i) + ",Account " + std::to_string(i) + "\r\n";
    // A .txt file is accepted like a .csv.
    Chosen = WriteFile("chart.txt", bytes);
    TFrmCSVImport form(Folder->Company(), ikChart, nullptr, &Folder->Session().AppSettings());
    Open(form);
    QTest::mouseClick(form.btnImport(), Qt::LeftButton);
    // The check reads the last recorded dialog, which must be the chart's confirmation.
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.back().Caption.toStdString(), "Import Chart");
    EXPECT_EQ(Shown.back().Text.toStdString(),
              "You are about to add 12 chart entries. This replaces the whole chart: the 2 "
              "accounts in it now will be removed.");
    ASSERT_TRUE(form.ImportDone());
    TChart& chart = Folder->Company().Chart;
    EXPECT_EQ(chart.Count(), 12);
    EXPECT_EQ(chart.FindByCode("OLD1"), nullptr);
    ASSERT_NE(chart.FindByCode("1012"), nullptr);
    EXPECT_EQ(chart.AccountDescription("1012"), "Account 12");
}

// Files that give nothing to import leave "&Import" disabled.
TEST_F(ImportDialogTest, NothingToImportKeepsImportDisabled) {
    struct Case {
        const char* Name;
        const char* Bytes;
    };
    // Neither file yields a line to import, so "Lines found" stays at 0 and shows empty.
    const Case cases[] = {
        {"headings", "Name,Code\r\nx,CODE\r\n,\r\n\r\n  ,  \r\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Choices.clear();
        // Cleared each case so the chooser is asked again and Choices grows by exactly one.
        Folder->Session().AppSettings().Last_Customer_Import.clear();
        Chosen = WriteFile(std::string(c.Name) + ".csv", c.Bytes);
        TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
        Open(form);
        EXPECT_EQ(Choices.size(), 1u);
        EXPECT_EQ(Counter(form, "Lines found"), "");
        EXPECT_FALSE(form.btnImport()->isEnabled());
        // A click on a disabled button emits nothing, so no import happens and no yes/no is asked.
        QTest::mouseClick(form.btnImport(), Qt::LeftButton);
        EXPECT_FALSE(form.ImportDone());
    }
    EXPECT_TRUE(ShownOf(TDialogKind::YesNo).empty());
}

// With Chosen empty the chooser is cancelled. The title carries no file name and the grid keeps
// one blank row.
TEST_F(ImportDialogTest, CancelledChooserLeavesAnEmptyPreview) {
    TFrmCSVImport form(Folder->Company(), ikSuppliers, nullptr, &Folder->Session().AppSettings());
    Open(form);
    EXPECT_EQ(Choices.size(), 1u);
    EXPECT_EQ(form.windowTitle().toStdString(), "Import Suppliers");
    EXPECT_EQ(form.grdImport()->RowCount(), 1);
    EXPECT_EQ(form.grdImport()->Cell(icCode, 0).toStdString(), "");
    EXPECT_FALSE(form.btnImport()->isEnabled());
}

TEST_F(ImportDialogTest, LineColumnSortsAsNumbersAndOthersWithoutCase) {
    Chosen =
        WriteFile("chart.csv", "1,b\r\n2,C\r\n3,a\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n");
    TFrmCSVImport form(Folder->Company(), ikChart, nullptr, &Folder->Session().AppSettings());
    Open(form);
    TGrid* grid = form.grdImport();
    ASSERT_EQ(grid->RowCount(), 11);
    grid->SetSortColumn(icLine, false);
    grid->Sort();
    EXPECT_EQ(Cell(form, icLine, 0), "11");
    EXPECT_EQ(Cell(form, icLine, 10), "1");
    grid->SetSortColumn(icCode + 1, true);
    grid->Sort();
    // Lines without a description show their code there.
    std::vector<std::string> described;
    for (int r = 0; r < grid->RowCount(); ++r)
        described.push_back(Cell(form, icCode + 1, r));
    EXPECT_EQ(described,
              (std::vector<std::string>{"10", "11", "4", "5", "6", "7", "8", "9", "a", "b", "C"}));
}

} // namespace
