// The user guide in the program: its contents and search, the help window, the page F1 opens
// on each screen and dialog, and the guide the build makes against the program's help contexts.
#include "app/AppHelp.h"
#include "app/frmBase.h"
#include "app/frmHelp.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A small guide: four pages made, one listed but missing, in two groups.
class GuideFixture : public ::testing::Test {
protected:
    // In the contents, a line starting with "=" opens a group, and each page line gives a page
    // name followed by help context numbers and screen names. The index line comes before any
    // group.
    void SetUp() override {
        Write("contents.txt", "# the test guide\n"
                              "index\n"
                              "= Daily work\n"
                              "suppliers   109 SupplierForm\n"
                              "invoices    110  123\n"
                              "missing     111\n"
                              "= Reference\n"
                              "reports     ReportOptionsForm\n");
        // The missing page is never written, so the contents list a page that does not exist.
        Page("index", "Contents", "Welcome to the guide.");
        Page("suppliers", "The supplier screen", "Suppliers are listed with the total owing.");
        Page("invoices", "Entering an invoice", "An invoice has a total and its tax.");
        Page("reports", "Reports", "Print a report of the total owing, supplier by supplier.");
    }
    // The help window and help file name are global, so they are reset to keep this guide out of
    // later tests.
    void TearDown() override {
        CloseHelpWindow();
        SetHelpFileName("");
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(Dir.File(name), std::ios::binary) << text;
    }
    void Page(const std::string& name, const std::string& title, const std::string& text) {
        Write(name + ".html", "<html><head><title>" + title + "</title></head><body><h1>" + title +
                                  "</h1><p>" + text + "</p></body></html>");
    }
    QString Folder() const { return QString::fromStdString(Dir.Path()); }
    TTempDir Dir;
};

TEST_F(GuideFixture, ContentsAreReadInOrderWithGroupsContextsAndScreens) {
    TGuide guide(Folder());
    QStringList names, groups, titles;
    for (const TGuidePage& page : guide.Pages()) {
        names << page.Name;
        groups << page.Group;
        titles << page.Title;
    }
    // The missing page is left out, so four pages remain, in the order of the contents.
    EXPECT_EQ(names, (QStringList{"index", "suppliers", "invoices", "reports"}))
        << "a listed page that was not made is not offered";
    // The index comes before the first group line, so its group is empty.
    EXPECT_EQ(groups, (QStringList{"", "Daily work", "Daily work", "Reference"}));
    EXPECT_EQ(titles[2], "Entering an invoice");
    struct Case {
        int Context;
        const char* Page;
    };
    // A page line may hold several contexts, so 110 and 123 both lead to invoices. Context 111
    // belongs to the page that was never made, so it gives "", as do unknown numbers.
    for (const Case& c : {Case{109, "suppliers"}, Case{110, "invoices"}, Case{123, "invoices"},
                          Case{111, ""}, Case{0, ""}, Case{-1, ""}, Case{999, ""}})
        EXPECT_EQ(guide.PageForContext(c.Context), c.Page) << c.Context;
    EXPECT_EQ(guide.PageForScreen("ReportOptionsForm"), "reports");
    EXPECT_EQ(guide.PageForScreen("SupplierForm"), "suppliers");
    EXPECT_EQ(guide.PageForScreen(""), "");
    // A folder with no contents gives an empty guide.
    EXPECT_TRUE(TGuide(Folder() + "/nowhere").IsEmpty());
}

TEST_F(GuideFixture, SearchFindsThePagesHoldingEveryWordTitlesFirst) {
    TGuide guide(Folder());
    struct Case {
        const char* Text;
        QStringList Pages;
    };
    // Search ignores case and extra spaces. A page is returned only if it holds every word, so
    // "total discount" finds nothing, and empty text finds nothing.
    const Case cases[] = {
        {"total owing", {"suppliers", "reports"}},
        {"  TOTAL   Owing ", {"suppliers", "reports"}},
        {"invoice tax", {"invoices"}},
        // A word of the title outweighs the same word twice in the text.
        {"supplier", {"suppliers", "reports"}},
        {"report", {"reports"}},
        {"total discount", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guide.Search(c.Text), c.Pages) << c.Text;
}

// The window is built from the guide fixture's contents and is driven directly, without the F1
// key.
TEST_F(GuideFixture, TheHelpWindowShowsContentsPagesAndSearchResults) {
    TGuide guide(Folder());
    THelpWindow window(guide);
    QTreeWidget* tree = window.ContentsTree();
    // The index page has no group, so it sits at the top level beside the two group nodes.
    ASSERT_EQ(tree->topLevelItemCount(), 3); // the contents page, then the two groups
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Contents");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Daily work");
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(0), "Reports");

    // Showing a page selects its item in the tree and puts the page title at the end of the window
    // title.
    window.ShowPage("invoices");
    EXPECT_EQ(window.CurrentPage(), "invoices");
    EXPECT_EQ(tree->currentItem()->text(0), "Entering an invoice");
    EXPECT_EQ(window.windowTitle(), "Ravelin Help - Entering an invoice");
    EXPECT_TRUE(window.Browser()->toPlainText().contains("a total and its tax"));

    // Choosing in the contents shows the page; back returns.
    tree->setCurrentItem(tree->topLevelItem(2)->child(0));
    // Selecting a tree item shows its page straight away.
    EXPECT_EQ(window.CurrentPage(), "reports");
    // btnBack returns to the page shown before, which here is invoices.
    window.findChild<QToolButton*>("btnBack")->click();
    EXPECT_EQ(window.CurrentPage(), "invoices");

    // Results are listed in the same order that Search returns them.
    window.Search("total owing");
    QListWidget* results = window.SearchResults();
    ASSERT_EQ(results->count(), 2);
    EXPECT_EQ(results->item(1)->text(), "Reports");
    results->setCurrentRow(1);
    EXPECT_EQ(window.CurrentPage(), "reports");
    // Opening a result also selects the first searched word found in the page.
    EXPECT_EQ(window.Browser()->textCursor().selectedText().toLower(), "total")
        << "the first word found is marked";
    // With no match, one item is still listed, and it cannot be selected, so it cannot open a
    // page.
    window.Search("no such words");
    ASSERT_EQ(results->count(), 1);
    EXPECT_FALSE(results->item(0)->flags() & Qt::ItemIsSelectable);
}

// A main window with two screens, as the program has them: one hidden, one shown.
class HelpKeyTest : public GuideFixture {
protected:
    void SetUp() override {
        GuideFixture::SetUp();
        // HelpPageFor and F1 go through this file name, and it points at the fixture's guide.
        SetHelpFileName(Dir.File("index.html"));
        InstallHelpKey();
        Main.setObjectName("MainForm");
        auto* layout = new QVBoxLayout(&Main);
        Toolbar = new QLineEdit(&Main);
        layout->addWidget(Toolbar);
        Hidden = new QWidget(&Main);
        // This screen names context 110 but stays hidden, so it must not decide the page when
        // nothing inside a screen has focus.
        Hidden->setProperty("HelpContext", 110);
        layout->addWidget(Hidden);
        Hidden->hide();
        Screen = new QWidget(&Main);
        // The object name matches a screen listed in the contents, which leads to suppliers.
        Screen->setObjectName("SupplierForm");
        layout->addWidget(Screen);
        Field = new QLineEdit(Screen);
        Main.show();
    }
    QWidget Main;
    QLineEdit* Toolbar = nullptr;
    QWidget* Hidden = nullptr;
    QWidget* Screen = nullptr;
    QLineEdit* Field = nullptr;
};

TEST_F(HelpKeyTest, EachScreenAndDialogHasItsPage) {
    // Each dialog is looked up a different way: entry by its help context, options by its object
    // name, and about by a name the contents do not list.
    TModalBaseForm entry(&Main);
    entry.SetHelpContext(123);
    auto* entryField = new QLineEdit(entry.lcForm());
    TModalBaseForm options(&Main);
    options.setObjectName("ReportOptionsForm");
    TModalBaseForm about(&Main);
    about.setObjectName("AboutForm");
    auto* aboutField = new QLineEdit(about.lcForm());
    struct Case {
        const char* Name;
        QWidget* Focus;
        const char* Page;
    };
    // Focus in the toolbar, outside any screen, falls back to the shown screen. A dialog without a
    // page gives "", which means the contents page.
    const Case cases[] = {
        {"a field of the screen shown", Field, "suppliers"},
        {"the screen itself", Screen, "suppliers"},
        {"the toolbar: the screen shown, not the hidden one", Toolbar, "suppliers"},
        {"a dialog's help context", entryField, "invoices"},
        {"a dialog the contents name", &options, "reports"},
        {"a dialog without a page: the contents", aboutField, ""},
        {"nothing", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpPageFor(c.Focus), c.Page) << c.Name;
    EXPECT_EQ(HelpPageForContext(110), "invoices");

    // Once the help file is missing, no lookup returns a page, even for a field that had one
    // before.
    SetHelpFileName(Dir.File("no-guide.html"));
    EXPECT_FALSE(HelpFileExists());
    EXPECT_EQ(HelpPageFor(Field), "") << "without a guide there is no page";
}

TEST_F(HelpKeyTest, F1OpensTheHelpWindowAtThePageModalOverADialog) {
    Field->setFocus();
    // Main is made the active window before F1 is pressed, so that it is the window the key press
    // comes from.
    QApplication::setActiveWindow(&Main);
    QTest::keyClick(Field, Qt::Key_F1);
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "suppliers");
    EXPECT_EQ(help->windowModality(), Qt::NonModal);

    // Over a modal dialog the help comes modal too, or the dialog would keep it from the user.
    TModalBaseForm entry(&Main);
    entry.SetHelpContext(123);
    auto* entryField = new QLineEdit(entry.lcForm());
    QString page;
    Qt::WindowModality modality = Qt::NonModal;
    // The zero-delay timer runs once entry.exec() has started its event loop, so F1 is pressed
    // while the dialog is modal. Rejecting the dialog ends exec, or the test would block.
    QTimer::singleShot(0, [&] {
        entryField->setFocus();
        QTest::keyClick(entryField, Qt::Key_F1);
        if (THelpWindow* shown = HelpWindow()) {
            page = shown->CurrentPage();
            modality = shown->windowModality();
            shown->close();
        }
        entry.reject();
    });
    entry.exec();
    EXPECT_EQ(page, "invoices");
    // Help opened over a modal dialog must be application modal.
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

// Where each help context of the program comes from: the screens' and dialogs' own numbers
// and the report launchers'.
const int ProgramHelpContexts[] = {
    101, 108,                // supplier dialog: adding, editing
    109,                     // supplier screen
    110, 111, 112,           // invoice, payment and credit note lists
    115,                     // company details
    123, 126, 128,           // invoice, credit note and payment entry
    130, 131,                // chart and supplier import
    134, 151,                // restore, backup
    146, 147,                // payment methods, bank accounts
    106, 120, 121, 132, 133, // the reports
    137, 138, 139, 140, 148,
};

// The guide is checked in the build output folder and must not be empty; an empty guide stops the
// test.
TEST(BuiltGuideTest, EveryHelpContextHasAPageAndEveryLinkAndPictureIsThere) {
    const QString folder = QString(RAVELIN_BIN_DIR) + "/guide";
    TGuide guide(folder);
    ASSERT_FALSE(guide.IsEmpty()) << "the build makes the guide in " << folder.toStdString();
    // Each context in ProgramHelpContexts must lead to a page.
    for (int context : ProgramHelpContexts)
        EXPECT_FALSE(guide.PageForContext(context).isEmpty()) << "help context " << context;

    // Every page of the sources is in the contents, and made.
    const QDir sources(QString(RAVELIN_TEST_SOURCE_DIR) + "/../doc/guide");
    for (const QString& md : sources.entryList({"*.md"})) {
        // A source such as invoices.md names the page invoices, which must be in the contents.
        const QString name = md.chopped(3);
        EXPECT_NE(guide.Page(name), nullptr) << name.toStdString() << " is not in the contents";
    }
    // Links between pages and pictures lead to files of the guide.
    const QRegularExpression reference("(?:href|src)=\"([^\"#:]+)(#[^\"]*)?\"");
    for (const TGuidePage& page : guide.Pages()) {
        QFile file(QDir(folder).filePath(page.Name + ".html"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            // Each captured path is taken relative to the guide folder and must exist there.
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(QDir(folder).filePath(target)))
                << page.Name.toStdString() << " refers to a missing " << target.toStdString();
        }
    }
}

} // namespace
