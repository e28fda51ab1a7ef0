#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// One page of the user guide, as its contents file lists it and as its HTML reads.
struct TGuidePage {
    QString Name;        // the file name without ".html"
    QString Group;       // the heading it is listed under ("" for none)
    QList<int> Contexts; // the help contexts it explains
    QStringList Screens; // the object names of the windows it explains
    QString Title;       // its <title>
    QString Text;        // its plain text, for searching
};

// The guide in a folder: contents.txt, one line a page in reading order ("name [context or
// screen name]..."), "= Heading" lines starting a group, "#" lines for comments; each page
// is name + ".html".
class TGuide {
public:
    explicit TGuide(const QString& folder);

    bool IsEmpty() const { return FPages.isEmpty(); }
    const QString& Folder() const { return FFolder; }
    const QList<TGuidePage>& Pages() const { return FPages; }
    const TGuidePage* Page(const QString& name) const;
    // "" when no page serves it.
    QString PageForContext(int context) const;
    QString PageForScreen(const QString& objectName) const;
    // The pages that hold every word of the text (letter case ignored), most hits first.
    QStringList Search(const QString& text) const;

private:
    QString FFolder;
    QList<TGuidePage> FPages;
};

// The help window: the guide's contents and a search on the left, the page on the right,
// with back, forward and contents buttons.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(const TGuide& guide, QWidget* parent = nullptr);

    // Shows a page ("index" for the contents) and selects it in the contents.
    void ShowPage(const QString& name);
    QString CurrentPage() const;
    void Search(const QString& text);

    QTextBrowser* Browser() const { return FBrowser; }
    QTreeWidget* ContentsTree() const { return FTree; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QListWidget* SearchResults() const { return FResults; }
    QTabWidget* Tabs() const { return FTabs; }

private:
    void PageChanged(const QString& name);

    const TGuide& FGuide;
    QTabWidget* FTabs;
    QTreeWidget* FTree;
    QLineEdit* FSearch;
    QListWidget* FResults;
    QTextBrowser* FBrowser;
    QString FSearchedWord;
};
