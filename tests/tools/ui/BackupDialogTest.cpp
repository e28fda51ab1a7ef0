/*
 * Drives the backup and restore dialog through its widgets against a temporary installation
 * holding two companies, and checks the list, the buttons, the archives written and the dialogs
 * and status messages raised. SetUp creates the backup folder, makes it the session's remembered
 * backup folder, then creates Second and then First, so First is the company left open. Every
 * status callback is recorded as "kind:text:number". Tests tick rows by the name the list shows,
 * click OK, and read the dialogs and file choices recorded by ToolsUiTest, whose yes/no answer is
 * Yes unless a test clears it. Restore tests first back up through BackUp so the location holds an
 * archive.
 */
#include "ToolsFixture.h"

#include "common/lib/CompanyMgr.h"
#include "common/lib/IniSettings.h"
#include "model/crObj.h"
#include "tools/ui/frmBackupRestore.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class BackupDialogTest : public ToolsUiTest {
protected:
    void SetUp() override {
        ToolsUiTest::SetUp();
        // The folder must exist before the form is built, because the form reads
        // Last_Backup_Folder as its location; MissingLocationIsReportedByMode points the setting
        // elsewhere to get the failing case.
        fs::create_directories(Location());
        Folder->Session().Settings().Last_Backup_Folder = Location();
        Second = MakeCompany("Second");
        First = MakeCompany("First");
        // The handler captures this and appends to Status.
        // OkBacksUpTheTickedCompaniesWithProgressInTheStatusBar reads kind 0 as the busy start, 1
        // as progress and 2 as the end.
        Folder->Company().SetStatusHandler(
            [this](TDBSystem*, const std::string& text, int kind, int number) {
                Status.push_back(std::to_string(kind) + ":" + text + ":" + std::to_string(number));
            });
    }
    void TearDown() override {
        // Cleared before the base TearDown resets Folder, so the company no longer holds a lambda
        // that writes into this fixture.
        Folder->Company().SetStatusHandler({});
        ToolsUiTest::TearDown();
    }
    // Matches the name followed by " (", so "First" finds "First (No backup)" but not a longer
    // name that starts with "First". Returns -1 when no row matches.
    static int RowOf(TBackupRestoreForm& form, const std::string& name) {
        QListWidget* list = form.clCompanyList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QString::fromStdString(name + " ("))) return i;
        return -1;
    }
    static void Tick(TBackupRestoreForm& form, const std::string& name) {
        int row = RowOf(form, name);
        // A failing ASSERT returns from Tick only and reports the missing name. The calling test
        // carries on.
        ASSERT_GE(row, 0) << name;
        form.clCompanyList()->item(row)->setCheckState(Qt::Checked);
    }
    // Ends with a slash because the tests compare it as a string with the location edit's text.
    std::string Location() const { return Folder->Root + "/backups/"; }
    // Backs the company up through the dialog.
    void BackUp(const std::string& name) {
        TBackupRestoreForm form(Folder->Session(), brBackup);
        Tick(form, name);
        QTest::mouseClick(form.btnOK(), Qt::LeftButton);
    }

    // GUIDs returned by MakeCompany. They are used to look the companies up after backup or
    // restore.
    std::string First, Second;
    std::vector<std::string> Status;
};

// With no backups yet, each row reads "Name (No backup)" and is checkable. Each button click must
// set every row, and the edit must show the remembered location.
TEST_F(BackupDialogTest, ListShowsCompaniesWithCheckBoxesAndSelectAllOrClearAll) {
    TBackupRestoreForm form(Folder->Session(), brBackup);
    EXPECT_EQ(form.windowTitle().toStdString(), "Backup");
    EXPECT_EQ(form.HelpContext(), 151);
    QListWidget* list = form.clCompanyList();
    ASSERT_EQ(list->count(), 2);
    for (const char* name : {"First", "Second"}) {
        int row = RowOf(form, name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(list->item(row)->text().toStdString(), std::string(name) + " (No backup)");
        EXPECT_TRUE(list->item(row)->flags() & Qt::ItemIsUserCheckable);
    }
    struct Step {
        QPushButton* Button;
        Qt::CheckState Expected;
    };
    // The third step checks that Select All works again after Clear All, not only from the initial
    // state.
    for (const Step& step :
         {Step{form.btnSelectAll(), Qt::Checked}, Step{form.btnClearAll(), Qt::Unchecked},
          Step{form.btnSelectAll(), Qt::Checked}}) {
        QTest::mouseClick(step.Button, Qt::LeftButton);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), step.Expected) << i;
    }
    EXPECT_EQ(form.edtLocation()->text().toStdString(), Location());
}

// Only Second is ticked, so exactly one archive and one completion picture are expected.
TEST_F(BackupDialogTest, OkBacksUpTheTickedCompaniesWithProgressInTheStatusBar) {
    TBackupRestoreForm form(Folder->Session(), brBackup);
    Tick(form, "Second");
    QTest::mouseClick(form.btnOK(), Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);

    // Backing up leaves the company's own folder in place.
    EXPECT_TRUE(fs::exists(Folder->Companies().FindByGUID(Second)->Folder));
    // The archive is named after the last name parent_path leaves. If Folder ends with a
    // separator, parent_path drops only that, giving the company folder's own name. Otherwise it
    // gives the enclosing folder's name. ".zip" is then appended.
    std::string archive = Location() +
                          fs::path(Folder->Companies().FindByGUID(Second)->Folder)
                              .parent_path()
                              .filename()
                              .string() +
                          ".zip";
    EXPECT_TRUE(fs::exists(archive)) << archive;
    // Exactly one entry in the location shows that the unticked company was not archived.
    EXPECT_EQ(std::distance(fs::directory_iterator(Location()), fs::directory_iterator()), 1);
    auto pictures = ShownOf(TDialogKind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], "Backup Completed|The following companies were backed up: \r\rSecond")
        << "names follow two line breaks";

    // Busy state with the company's name, some progress, then the end.
    ASSERT_FALSE(Status.empty());
    // The first status message carries the company's name and the number 0.
    EXPECT_EQ(Status.front(), "0:Backing up Second:0");
    EXPECT_EQ(Status.back().substr(0, 2), "2:");
    bool progress = false;
    for (const auto& s : Status)
        progress = progress || s.rfind("1:", 0) == 0;
    EXPECT_TRUE(progress);

    // The list now shows the backup.
    TBackupRestoreForm again(Folder->Session(), brBackup);
    int row = RowOf(again, "Second");
    ASSERT_GE(row, 0);
    EXPECT_EQ(again.clCompanyList()->item(row)->text().toStdString().find("(No backup)"),
              std::string::npos);
}

// Runs for both modes. A cancelled choice must restore the edit, and a made choice must update the
// dialog, the edit and the remembered setting.
TEST_F(BackupDialogTest, LocationChooserSetsTheFolderAndRemembersIt) {
    struct Case {
        TBackupRestoreMode Mode;
        bool NewFolderAllowed;
    };
    for (const Case& c : {Case{brBackup, true}, Case{brRestore, false}}) {
        SCOPED_TRACE(c.Mode);
        // Cleared per case, so index 0 is this case's request.
        Choices.clear();
        // A separate folder per mode, named with the mode's numeric value, so the second case is
        // not already the remembered folder.
        std::string folder = Folder->Root + "/elsewhere" + std::to_string(c.Mode);
        fs::create_directories(folder);
        TBackupRestoreForm form(Folder->Session(), c.Mode);
        std::string before = form.edtLocation()->text().toStdString();

        Chosen.clear(); // cancelled: the edit shows the location again
        // Text typed into the edit must be replaced by the previous location when the chooser is
        // cancelled.
        form.edtLocation()->setText("typed");
        QTest::mouseClick(form.btnLocation(), Qt::LeftButton);
        ASSERT_EQ(Choices.size(), 1u);
        EXPECT_EQ(Choices[0].Title, "Ravelin Backup Location");
        EXPECT_TRUE(Choices[0].Folder);
        // Only backup lets the chooser create a new folder; restore picks an existing one.
        EXPECT_EQ(Choices[0].AllowNewFolder, c.NewFolderAllowed);
        EXPECT_EQ(form.edtLocation()->text().toStdString(), before);

        Chosen = folder;
        QTest::mouseClick(form.btnLocation(), Qt::LeftButton);
        // A prefix check, so the stored location may carry more after the chosen folder, such as a
        // trailing separator.
        EXPECT_EQ(form.BackupRestore().Location().rfind(folder, 0), 0u);
        EXPECT_EQ(form.edtLocation()->text().toStdString(), form.BackupRestore().Location());
        EXPECT_EQ(Folder->Session().Settings().Last_Backup_Folder.rfind(folder, 0), 0u);
    }
}

TEST_F(BackupDialogTest, MissingLocationIsReportedByMode) {
    struct Case {
        TBackupRestoreMode Mode;
        const char* Expected;
    };
    const Case cases[] = {
        {brBackup, "Backup Failed|The backup failed because the selected location does not exist."},
        {brRestore,
         "Restore Failed|The restore failed because the selected location does not exist."},
    };
    for (const Case& c : cases) {
        Shown.clear();
        // Set before the form is built, since the form takes its location from this setting.
        Folder->Session().Settings().Last_Backup_Folder = Folder->Root + "/missing/";
        TBackupRestoreForm form(Folder->Session(), c.Mode);
        QTest::mouseClick(form.btnSelectAll(), Qt::LeftButton);
        QTest::mouseClick(form.btnOK(), Qt::LeftButton);
        std::vector<std::string> all;
        for (const auto& r : Shown)
            all.push_back((r.Caption + "|" + r.Text).toStdString());
        EXPECT_EQ(all, std::vector<std::string>{c.Expected});
        // Neither mode creates the missing folder.
        EXPECT_FALSE(fs::exists(Folder->Root + "/missing"));
    }
}

// OK with no company ticked says so and leaves the dialog open for a choice.
TEST_F(BackupDialogTest, OkWithNothingTickedSaysNothingWasChosen) {
    const struct {
        TBackupRestoreMode Mode;
        const char* Expected;
    } cases[] = {
        {brBackup, "Backup|No company was ticked, so nothing was backed up."},
        {brRestore, "Restore|No company was ticked, so nothing was restored."},
    };
    // The directory_iterator count at the end needs the folder to exist, or it would throw.
    fs::create_directories(Location());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        Shown.clear();
        TBackupRestoreForm form(Folder->Session(), c.Mode);
        // Shown, so isVisible afterwards proves OK left the dialog open.
        form.show();
        QTest::mouseClick(form.btnClearAll(), Qt::LeftButton);
        QTest::mouseClick(form.btnOK(), Qt::LeftButton);
        std::vector<std::string> all;
        for (const auto& r : Shown)
            all.push_back((r.Caption + "|" + r.Text).toStdString());
        EXPECT_EQ(all, std::vector<std::string>{c.Expected});
        EXPECT_TRUE(form.isVisible());
        // No archive was written.
        EXPECT_EQ(std::distance(fs::directory_iterator(Location()), fs::directory_iterator()), 0);
    }
}

// Backs up the open company, changes and saves it, then restores it. The restore asks yes/no and
// reports completion, and the company in memory must be the backed-up one.
TEST_F(BackupDialogTest, RestoringTheOpenCompanyReplacesItAndReopensIt) {
    BackUp("First");
    // The backup must have completed before the change is made.
    ASSERT_EQ(ShownOf(TDialogKind::Picture).size(), 1u);
    // A change made after the backup is undone by the restore.
    Folder->Company().CompanyRec.Practice_Name.Assign("Changed");
    Folder->Company().SaveCompany();
    // Cleared so the yes/no and picture checks below count only the restore's dialogs.
    Shown.clear();

    TBackupRestoreForm form(Folder->Session(), brRestore);
    EXPECT_EQ(form.windowTitle().toStdString(), "Restore");
    // Only the company with a backup in the location is offered.
    ASSERT_EQ(form.clCompanyList()->count(), 1);
    Tick(form, "First");
    QTest::mouseClick(form.btnOK(), Qt::LeftButton);

    auto asked = ShownOf(TDialogKind::YesNo);
    ASSERT_EQ(asked.size(), 1u);
    // Only a prefix is compared, because the question goes on with when the backup was saved.
    EXPECT_EQ(asked[0].rfind("Restore|Restore the latest backup of First which was saved ", 0), 0u)
        << asked[0];
    EXPECT_EQ(ShownOf(TDialogKind::Picture),
              std::vector<std::string>{
                  "Restore Completed|The following companies were restored: \r\rFirst"});
    // What is in memory is the restored company.
    EXPECT_EQ(Folder->Company().CompanyGUID(), First);
    EXPECT_NE(Folder->Company().CompanyRec.Practice_Name.Str(), "Changed");
}

// With Yes false the yes/no hook answers mrNo. No completion picture follows and the saved change
// stays.
TEST_F(BackupDialogTest, DeclinedRestoreLeavesTheCompany) {
    BackUp("First");
    Folder->Company().CompanyRec.Practice_Name.Assign("Changed");
    Folder->Company().SaveCompany();
    Yes = false;
    Shown.clear();
    TBackupRestoreForm form(Folder->Session(), brRestore);
    Tick(form, "First");
    QTest::mouseClick(form.btnOK(), Qt::LeftButton);
    EXPECT_EQ(ShownOf(TDialogKind::YesNo).size(), 1u);
    EXPECT_TRUE(ShownOf(TDialogKind::Picture).empty());
    EXPECT_EQ(Folder->Company().CompanyRec.Practice_Name.Str(), "Changed");
}

} // namespace
