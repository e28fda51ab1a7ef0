/*
 * Loads a user guide from a folder into page records and shows it in a help window. TGuide reads
 * contents.txt once, at construction, and for each listed page keeps the title and plain text of
 * its HTML file. Lookups by name, help context, screen object name and search words all scan that
 * list in reading order. THelpWindow builds its contents tree from the same list and shows pages
 * in a QTextBrowser by local file URL. The browser's sourceChanged signal is where the caption and
 * tree selection follow the shown page, whether it came from the tree, a search result,
 * back/forward or a link. The window keeps only a reference to the guide, so the guide must
 * outlive it.
 */
#include "app/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A missing or unreadable file gives an empty string, which the constructor takes as a page that
// is listed but not made; the bytes are decoded as UTF-8.
QString ReadText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// For example, "  Pay  Bank " gives {"pay", "bank"}. TGuide::Search and the window's first-word
// mark both use this split, so they agree on what the words are.
QStringList SearchWords(const QString& text) {
    return text.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

} // namespace

// Each contents line is trimmed first, so indentation and trailing spaces never matter, and "\r"
// from CRLF files is removed with them.
TGuide::TGuide(const QString& folder) : FFolder(folder) {
    const QString contents = ReadText(QDir(folder).filePath("contents.txt"));
    QString group;
    for (QString line : contents.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // The heading holds for every following page until the next "=" line; a bare "=" sets it
        // back to empty, so the pages after it go to the top level of the tree.
        if (line.startsWith('=')) {
            group = line.mid(1).trimmed();
            continue;
        }
        // words is never empty here, because the trimmed line is not empty, so front() always
        // exists.
        const QStringList words = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        TGuidePage page;
        page.Name = words.front();
        page.Group = group;
        // Each token after the name is a context if it parses whole as an integer, else a screen
        // name. For example, "payments 120 dlgPay" gives Contexts {120} and Screens {"dlgPay"};
        // "-5" counts as a number too.
        for (qsizetype i = 1; i < words.size(); ++i) {
            bool number = false;
            const int context = words[i].toInt(&number);
            if (number)
                page.Contexts << context;
            else
                page.Screens << words[i];
        }
        const QString html = ReadText(QDir(folder).filePath(page.Name + ".html"));
        if (html.isEmpty()) continue; // listed but not made: not offered
        // QTextDocument parses the HTML only to read its <title> and its plain text; the page is
        // shown later from its file.
        QTextDocument document;
        document.setHtml(html);
        page.Title = document.metaInformation(QTextDocument::DocumentTitle);
        if (page.Title.isEmpty()) page.Title = page.Name;
        page.Text = document.toPlainText();
        FPages << page;
    }
}

// The first page with the name wins. The pointer points into FPages and stays valid only while
// that list is unchanged.
const TGuidePage* TGuide::Page(const QString& name) const {
    for (const TGuidePage& page : FPages)
        if (page.Name == name) return &page;
    return nullptr;
}

// Zero or a negative context never matches. When several pages list the same context, the earliest
// in reading order wins.
QString TGuide::PageForContext(int context) const {
    if (context <= 0) return QString();
    for (const TGuidePage& page : FPages)
        if (page.Contexts.contains(context)) return page.Name;
    return QString();
}

QString TGuide::PageForScreen(const QString& objectName) const {
    if (objectName.isEmpty()) return QString();
    for (const TGuidePage& page : FPages)
        if (page.Screens.contains(objectName)) return page.Name;
    return QString();
}

// A page passes only when every word occurs in it; its score is each word's occurrences plus 10
// for each word in the title. For example, with words {"pay", "bank"}, title "Paying" and a body
// holding "pay" 3 times and "bank" twice, the score is 3 + 10 + 2 = 15.
QStringList TGuide::Search(const QString& text) const {
    const QStringList words = SearchWords(text);
    if (words.isEmpty()) return {};
    QList<std::pair<int, QString>> found;
    for (const TGuidePage& page : FPages) {
        // The title is part of the searched body, so a word found only in the title still passes
        // the every-word test.
        const QString body = (page.Title + "\n" + page.Text).toLower();
        int hits = 0;
        bool all = true;
        for (const QString& word : words) {
            // QString::count matches substrings, so "pay" also counts inside "payment".
            const int n = static_cast<int>(body.count(word));
            if (n == 0) {
                all = false;
                break;
            }
            hits += n;
            // A word of the title counts for more than one in the text.
            if (page.Title.toLower().contains(word)) hits += 10;
        }
        if (all) found << std::make_pair(hits, page.Name);
    }
    // Stable sort: pages with equal scores keep their reading order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList names;
    for (const auto& f : found)
        names << f.second;
    return names;
}

// Builds the widgets first and then connects their signals, so that filling the tree does not
// already show pages.
THelpWindow::THelpWindow(const TGuide& guide, QWidget* parent)
    : QWidget(parent, Qt::Window), FGuide(guide) {
    setObjectName("HelpWindow");
    setWindowTitle("Ravelin Help");
    // Open or not, the help keeps the program running no longer than its main window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The shortcut belongs to the window, so Escape closes it whichever child has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Room for the guide's pictures (at most 800 pixels wide) beside the contents.
    resize(1200, 800);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QHBoxLayout;
    // Makes one toolbar button with its object name, its caption with an accelerator and a theme
    // icon, and adds it to the bar.
    auto button = [&](const char* name, const char* text, const char* icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(QIcon::fromTheme(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    QToolButton* back = button("btnBack", "&Back", "go-previous");
    QToolButton* forward = button("btnForward", "&Forward", "go-next");
    QToolButton* home = button("btnContents", "&Contents", "go-home");
    bar->addStretch();
    layout->addLayout(bar);

    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);

    FTabs = new QTabWidget(splitter);
    FTree = new QTreeWidget(FTabs);
    FTree->setObjectName("tvContents");
    FTree->setHeaderHidden(true);
    FTabs->addTab(FTree, "C&ontents");
    auto* searchPage = new QWidget(FTabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchLabel = new QLabel("&Look for:", searchPage);
    FSearch = new QLineEdit(searchPage);
    FSearch->setObjectName("edtSearch");
    FSearch->setClearButtonEnabled(true);
    FSearch->setPlaceholderText("words to find");
    // With the buddy, Alt+L moves the focus into the search edit.
    searchLabel->setBuddy(FSearch);
    FResults = new QListWidget(searchPage);
    FResults->setObjectName("lbResults");
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(FSearch);
    searchLayout->addWidget(FResults, 1);
    FTabs->addTab(searchPage, "&Search");

    FBrowser = new QTextBrowser(splitter);
    FBrowser->setObjectName("tbPage");
    // External links go to the system's browser. Together with the search path, relative links and
    // pictures in a page resolve against the guide's folder.
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setSearchPaths({guide.Folder()});
    splitter->addWidget(FTabs);
    splitter->addWidget(FBrowser);
    // The browser takes any extra width when the window grows; the contents tab keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 900});

    // The contents: pages before any heading at the top, the others under their heading.
    QTreeWidgetItem* groupItem = nullptr;
    // A new heading node is made whenever a page's group differs from the page before it. A
    // heading that comes back after another group therefore gets a second node. Heading nodes are
    // enabled but not selectable and carry no page name.
    QString group;
    for (const TGuidePage& page : guide.Pages()) {
        QTreeWidgetItem* item = nullptr;
        if (page.Group.isEmpty()) {
            item = new QTreeWidgetItem(FTree);
        } else {
            if (!groupItem || page.Group != group) {
                groupItem = new QTreeWidgetItem(FTree, {page.Group});
                groupItem->setFlags(Qt::ItemIsEnabled);
                groupItem->setExpanded(true);
                group = page.Group;
            }
            item = new QTreeWidgetItem(groupItem);
        }
        item->setText(0, page.Title);
        item->setData(0, Qt::UserRole, page.Name);
    }
    FTree->expandAll();

    // Activation (double-click or Enter) and a change of the current item both show the page.
    // Heading nodes give an empty name and are ignored. The CurrentPage check avoids reloading the
    // page already shown.
    connect(FTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString name = item->data(0, Qt::UserRole).toString();
        if (!name.isEmpty() && name != CurrentPage()) ShowPage(name);
    });
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        const QString name = item->data(0, Qt::UserRole).toString();
        if (!name.isEmpty() && name != CurrentPage()) ShowPage(name);
    });
    // Each keystroke in the edit runs the search again, so the results follow the text as it is
    // typed.
    connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
    // After showing the page, find selects the first occurrence of the search's first word.
    connect(FResults, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item) return;
        ShowPage(item->data(Qt::UserRole).toString());
        // Mark the first place of the first word on the page.
        if (!FSearchedWord.isEmpty()) FBrowser->find(FSearchedWord);
    });
    // Back and forward use the browser's own history; its availability signals enable and disable
    // the buttons.
    connect(back, &QToolButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, FBrowser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { ShowPage("index"); });
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    // completeBaseName strips only the last suffix, so "setup.html" gives "setup" back, the name
    // ShowPage was given.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        PageChanged(QFileInfo(url.toLocalFile()).completeBaseName());
    });
    // There is no history before the first page, so both buttons start disabled.
    back->setEnabled(false);
    forward->setEnabled(false);
}

// Comparing URLs first keeps a repeated request from reloading the page or adding a history entry.
void THelpWindow::ShowPage(const QString& name) {
    const QString file = QDir(FGuide.Folder()).filePath(name + ".html");
    if (FBrowser->source() == QUrl::fromLocalFile(file)) return;
    FBrowser->setSource(QUrl::fromLocalFile(file));
}

// Empty before any page has been shown.
QString THelpWindow::CurrentPage() const {
    return QFileInfo(FBrowser->source().toLocalFile()).completeBaseName();
}

void THelpWindow::Search(const QString& text) {
    // The nested call sees equal text and does not set it again, so the recursion stops after one
    // level.
    if (FSearch->text() != text) FSearch->setText(text); // comes back here through the signal
    const QStringList words = SearchWords(text);
    FSearchedWord = words.isEmpty() ? QString() : words.front();
    // While the results are cleared and refilled, their currentItemChanged is blocked, so no page
    // is shown.
    QSignalBlocker block(FResults);
    FResults->clear();
    for (const QString& name : FGuide.Search(text)) {
        // Page never returns null here, because Search only returns names from the same page list.
        auto* item = new QListWidgetItem(FGuide.Page(name)->Title, FResults);
        item->setData(Qt::UserRole, name);
    }
    // Blank text gives no words, so Search finds nothing; the message appears only for text that
    // is not blank. The message row has no flags, so it cannot be selected.
    if (!text.trimmed().isEmpty() && FResults->count() == 0) {
        auto* none = new QListWidgetItem("No page holds all these words", FResults);
        none->setFlags(Qt::NoItemFlags);
    }
}

// A name the guide does not list gives the plain caption and leaves the tree selection as it was.
void THelpWindow::PageChanged(const QString& name) {
    const TGuidePage* page = FGuide.Page(name);
    setWindowTitle(page ? "Ravelin Help - " + page->Title : QString("Ravelin Help"));
    // With the tree's signals blocked, selecting the page's node does not call ShowPage again
    // through currentItemChanged.
    QSignalBlocker block(FTree);
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == name) {
            FTree->setCurrentItem(*it);
            FTree->scrollToItem(*it);
            break;
        }
}
