/*
 * Checks that RegisterToolCommands adds each tool action to the main command table and that
 * running a command opens the matching dialog. The commands run modal dialogs, so RunWithModal
 * polls with a timer until a modal widget is visible and then hands it to a callback that ticks,
 * clicks or rejects it. The results are read after RunMainCommand returns. The update check is run
 * against each combination of a placeholder library file and an ini naming update hosts, and must
 * report what is missing.
 */
#include "ToolsFixture.h"

#include "common/lib/DirMgr.h"
#include "model/crObj.h"
#include "tools/ui/ToolCommands.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ToolCommandsTest : public ToolsUiTest {};

// SetUp clears the command table, so none of the five actions is present until registration.
TEST_F(ToolCommandsTest, EveryToolActionGetsItsCommand) {
    const char* actions[] = {"acImportSupplier", "acImportChart", "acBackup", "acRestore",
                             "acCheckForUpdates"};
    for (const char* name : actions)
        EXPECT_FALSE(HasMainCommand(name)) << name;
    RegisterToolCommands();
    for (const char* name : actions)
        EXPECT_TRUE(HasMainCommand(name)) << name;
}

// Runs the command and, once its modal dialog is up, lets act handle it.
void RunWithModal(TCompanySession& session, const char* command,
                  std::function<void(QWidget*)> act) {
    // No parent is given. Once the modal is found the timer stops and deleteLater frees it when
    // control returns to the event loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks that fire before the dialog exists or is shown do nothing, and the timer keeps
        // polling every 5 ms.
        if (!modal || !modal->isVisible()) return;
        // Stopped before act runs, so work done inside act, which may spin the event loop, cannot
        // reach this handler again.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
    // The command's modal dialog runs its own event loop, which is what lets the timer fire while
    // this call is still in progress.
    EXPECT_TRUE(RunMainCommand(command, session));
}

TEST_F(ToolCommandsTest, BackupCommandRunsTheDialog) {
    MakeCompany("Solo");
    std::string location = Folder->Root + "/backups/";
    fs::create_directories(location);
    Folder->Session().Settings().Last_Backup_Folder = location;
    RegisterToolCommands();
    std::string caption;
    // The callback sees only a QWidget*, so it finds the list by object name and the OK button by
    // its text "&OK".
    RunWithModal(Folder->Session(), "acBackup", [&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        auto* list = modal->findChild<QListWidget*>("clCompanyList");
        if (list && list->count() > 0) list->item(0)->setCheckState(Qt::Checked);
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == "&OK") b->click();
    });
    EXPECT_EQ(caption, "Backup");
    EXPECT_EQ(ShownOf(TDialogKind::Picture).size(), 1u);
    // One archive in the location shows the ticked company was backed up.
    EXPECT_EQ(std::distance(fs::directory_iterator(location), fs::directory_iterator()), 1);
}

// Each import command's dialog is rejected at once; only its caption is checked.
TEST_F(ToolCommandsTest, ImportCommandRunsTheDialogOfItsKind) {
    MakeCompany("Solo");
    RegisterToolCommands();
    struct Case {
        const char* Command;
        const char* Caption;
    };
    for (const Case& c :
         {Case{"acImportSupplier", "Import Suppliers"}, Case{"acImportChart", "Import Chart"}}) {
        std::string caption;
        RunWithModal(Folder->Session(), c.Command, [&caption](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_EQ(caption, c.Caption);
    }
    // Each dialog asked for its file at once; cancelled, nothing was imported.
    EXPECT_EQ(Choices.size(), 2u);
    // No import confirmation was asked.
    EXPECT_TRUE(ShownOf(TDialogKind::YesNo).empty());
}

// The update check without a usable library or without an update web site.
TEST_F(ToolCommandsTest, UpdateCheckTellsTheUserWhatIsMissing) {
    struct Case {
        const char* Name;
        bool Library; // a file in the library's place (not a loadable library)
        bool Host;
        const char* Expected;
    };
    // Expected message for a case with a nullptr Expected.
    const std::string noHost = std::string("Check for updates|") + NoUpdateHostText;
    const Case cases[] = {
        {"no library, no host", false, false, "Unable to load|Unable to load"},
        {"no library", false, true, "Unable to load|Unable to load"},
        {"library, no host", true, false, nullptr},
        {"unloadable library", true, true, "Unable to load|Unable to load"},
    };
    std::string library = Folder->Session().Dirs().ProgramDir() + "libvmupgcor.so";
    std::string ini = Folder->Session().Dirs().GetAppIniFileName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Shown.clear();
        // Each case starts with no library file and no ini, so nothing carries over from the case
        // before.
        fs::remove(library);
        if (c.Library) WriteFile("bin/libvmupgcor.so", "not a library");
        fs::remove(ini);
        if (c.Host) {
            // Written in binary, so the CRLF line ends reach the file unchanged.
            std::ofstream out(ini, std::ios::binary);
            out << "[Update Settings]\r\nAU_Update_Host=au.example\r\nNZ_Update_Host=nz.example\r\n"
                   "UK_Update_Host=uk.example\r\n";
        }
        RunUpdateCheck(Folder->Session());
        auto infos = ShownOf(TDialogKind::Information);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0], c.Expected ? std::string(c.Expected) : noHost);
        // No ".shadow" file is left beside the library path after any case.
        EXPECT_FALSE(fs::exists(Folder->Session().Dirs().ProgramDir() + "libvmupgcor.so.shadow"));
    }
}

} // namespace
