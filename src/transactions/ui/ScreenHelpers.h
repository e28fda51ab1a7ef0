#pragma once

#include "model/Markup.h"

#include <QFontMetrics>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <string_view>

class QAction;
class QPixmap;
struct TActionState;
enum TTxKind : int;

// What the working screens draw and set alike: the note picture, the note actions' images,
// the hint windows' sizes, and actions set from their rules.

// The 12 × 12 note drawn after a cell that carries the note mark.
const QPixmap& NotePixmap();
// The note actions' images: attach (a blank note) and edit (a note with a pencil stroke).
QIcon NoteIcon(int imageIndex);

// Measures the hint tables' texts as the hint window draws them.
class TFontMeasurer : public ITextMeasurer {
public:
    explicit TFontMeasurer(const QFont& font) : FMetrics(font) {}
    int TextWidth(std::string_view text) override;

private:
    QFontMetrics FMetrics;
};

// The size DrawMarkup needs for the mark-up: its lines and the widest of them (indents counted
// from the left), measured in bold to leave room for bold runs.
QSize MarkupSize(const QString& markup, const QFont& font);

// An action as the rules say (caption, shown, enabled, note image), disabled also when what
// it opens is not there.
void ApplyState(QAction* action, const TActionState& state, bool available = true);
// Whether the main window has a page for the screen of that name.
bool ScreenExists(const char* name);
// The name of the screen that enters or shows transactions of that kind.
const char* EntryScreenOf(TTxKind kind);

// A hint window that draws the grids' mark-up, beside the mouse and inside the screen, for
// ten seconds.
class TGridHintWindow : public QWidget {
public:
    explicit TGridHintWindow(QWidget* parent);
    QString Markup() const { return FMarkup; }
    // An empty mark-up hides the window.
    void ShowAt(const QPoint& globalPos, const QString& markup);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString FMarkup;
    QTimer FTimer;
};
