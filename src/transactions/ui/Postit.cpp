/*
 * Builds the sticky note from child widgets: a note-coloured shape, two shadow strips, a memo, an
 * icon for the collapsed state and a button row, all placed by Arrange on every resize. An event
 * filter watches three things. When the memo loses the focus, its text is compared with FLastText
 * and a change is reported. A double-click collapses a note that has no button row, and a click on
 * the icon expands it again. Collapsing and expanding hide and show the children and move the
 * focus proxy; a sizable note also switches between 25 × 25 and its remembered size and calls the
 * size handler. The note dialog wraps one note with its buttons, and EditNote runs that dialog and
 * passes the memo text to ApplyEditedNote.
 */
#include "transactions/ui/Postit.h"

#include "app/QtText.h"
#include "app/Win1252Edit.h"
#include "app/frmBaseForm.h"
#include "common/lib/SysUtils.h"
#include "transactions/SupplierEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Both the thickness of the shadow strips and how far they start from the shape's top and left
// edges.
constexpr int ShadowWidth = 4;
constexpr int MemoMargin = 4;
constexpr int IconSize = 24;
// One pixel more than the 24-pixel icon, which Arrange places at (0, 0).
constexpr int CollapsedSize = 25;

// The current style's tooltip background, used for notes with a handler attached and for the
// dialog's note.
QColor HintColor() {
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

// The collapsed note's pictures: a note with lines of writing, and an empty one.
QPixmap NoteImage(int index) {
    // Drawn anew on each call: a translucent grey square offset by 2 pixels as the shadow, with an
    // 18 × 18 yellow sheet over it.
    QPixmap image(IconSize, IconSize);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(2.5, 2.5, IconSize - 6, IconSize - 6);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(QColor(0x60, 0x60, 0x60, 90));
    p.drawRect(sheet.translated(2, 2));
    p.setPen(QColor(0xA0, 0x90, 0x30));
    p.setBrush(QColor(0xFF, 0xF1, 0x76));
    p.drawRect(sheet);
    // Any index other than imgNoteWithText gives the blank sheet.
    if (index == TPostit::imgNoteWithText) {
        p.setPen(QPen(QColor(0x50, 0x50, 0x70), 1.2));
        for (int line = 0; line < 4; ++line) {
            // With the sheet's top at 2.5 the lines fall at 6.5, 10, 13.5 and 17; the fourth stops
            // 7 pixels short of the right edge instead of 3, so it looks like a shorter last line.
            const qreal y = sheet.top() + 4 + line * 3.5;
            p.drawLine(QPointF(sheet.left() + 3, y),
                       QPointF(sheet.right() - (line == 3 ? 7 : 3), y));
        }
    }
    return image;
}

// Window colours plain child widgets and Base colours the memo's text area; without
// autoFillBackground a child QWidget paints nothing and its parent shows through.
void Fill(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The memo's line breaks as the company file keeps them.
std::string FileLineBreaks(const QString& text) {
    // The memo hands back bare "\n" breaks, which become "\r\n" before conversion: "a\nb" becomes
    // "a\r\nb".
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQ(crlf);
}

} // namespace

// The background colour defaults to this widget's Window colour, read before UpdateColors fills
// anything.
TPostit::TPostit(QWidget* parent)
    : QWidget(parent), FNoteColor(0xFF, 0xFF, 0xC0), FShadowColor(0x80, 0x80, 0x80),
      FBackgroundColor(palette().color(QPalette::Window)) {
    setObjectName("Postit");
    FShape = new QWidget(this);
    FShape->setObjectName("Shape1");
    FRightShadow = new QWidget(this);
    FRightShadow->setObjectName("PRight");
    FBottomShadow = new QWidget(this);
    FBottomShadow->setObjectName("pBottom");

    FMemo = new TWin1252TextEdit(this);
    FMemo->setObjectName("mNotes");
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setTabChangesFocus(true);
    // The filter on the memo catches its focus-out, and the one on the viewport catches
    // double-clicks, which are delivered to the viewport and not to the editor itself.
    FMemo->installEventFilter(this);
    FMemo->viewport()->installEventFilter(this);

    FIcon = new QLabel(this);
    FIcon->setObjectName("IIcon");
    FIcon->setFixedSize(IconSize, IconSize);
    FIcon->setCursor(Qt::PointingHandCursor);
    FIcon->installEventFilter(this);
    // The icon is shown only while the note is collapsed.
    FIcon->hide();

    FButtons = new QWidget(this);
    FButtons->setObjectName("pBtn");
    auto* row = new QHBoxLayout(FButtons);
    row->setContentsMargins(6, 4, 6, 4);
    FClear = new QPushButton(tr("&Clear"), FButtons);
    FClear->setObjectName("btnClear");
    FSave = new QPushButton(tr("&Save"), FButtons);
    FSave->setObjectName("btnSave");
    FCancel = new QPushButton(tr("Cancel"), FButtons);
    FCancel->setObjectName("btnCancel");
    row->addWidget(FClear);
    row->addStretch(1);
    row->addWidget(FSave);
    row->addWidget(FCancel);
    // With auto-default off, pressing Enter does not make one of these buttons the dialog's
    // default.
    for (QPushButton* button : {FClear, FSave, FCancel})
        button->setAutoDefault(false);
    FButtons->hide();
    connect(FClear, &QPushButton::clicked, this, &TPostit::Clear);
    connect(FSave, &QPushButton::clicked, this, &TPostit::SaveClicked);
    connect(FCancel, &QPushButton::clicked, this, &TPostit::CancelClicked);

    // While the note is expanded, focus given to the note goes to the memo; Collapse clears this
    // proxy and Expand sets it again.
    setFocusProxy(FMemo);
    UpdateColors();
    UpdateIcon();
    resize(200, 150);
}

std::string TPostit::MemoText() const {
    return FileLineBreaks(FMemo->toPlainText());
}

std::string TPostit::Text() const {
    return TrimText(MemoText());
}

// FLastText keeps the text as given, untrimmed; a reported change stores it trimmed. A note with a
// button row keeps its collapsed state whatever the text.
void TPostit::SetText(const std::string& text) {
    FLastText = text;
    FMemo->setPlainText(NormaliseLineBreaks(ToQ(text)));
    FMemo->moveCursor(QTextCursor::End);
    if (!FWithButtons) {
        if (TrimText(text).empty())
            Collapse();
        else
            Expand();
    }
    UpdateIcon();
}

// Arrange takes the button row's height into account only while it is shown.
void TPostit::SetWithButtons(bool with) {
    FWithButtons = with;
    FButtons->setVisible(with);
    Arrange();
}

void TPostit::SetNoteColor(const QColor& color) {
    FNoteColor = color;
    UpdateColors();
}

void TPostit::SetShadowColor(const QColor& color) {
    FShadowColor = color;
    UpdateColors();
}

void TPostit::SetBackgroudColor(const QColor& color) {
    FBackgroundColor = color;
    UpdateColors();
}

void TPostit::SetOnTextChange(TNotify handler) {
    FOnTextChange = std::move(handler);
    // Clearing a handler leaves the colour as it is.
    if (FOnTextChange) SetNoteColor(HintColor());
}

void TPostit::SetOnSizeChange(TNotify handler) {
    FOnSizeChange = std::move(handler);
    if (FOnSizeChange) SetNoteColor(HintColor());
}

void TPostit::UpdateColors() {
    Fill(this, FBackgroundColor);
    Fill(FShape, FNoteColor);
    // The viewport is filled as well as the memo, since it paints the text area itself.
    Fill(FMemo, FNoteColor);
    Fill(FMemo->viewport(), FNoteColor);
    Fill(FRightShadow, FShadowColor);
    Fill(FBottomShadow, FShadowColor);
}

// Follows the current memo text, not FLastText, so the icon shows unsaved typing whenever
// UpdateIcon runs.
int TPostit::ImageIndex() const {
    return Text().empty() ? imgNoteEmpty : imgNoteWithText;
}

void TPostit::UpdateIcon() {
    FIcon->setPixmap(NoteImage(ImageIndex()));
}

void TPostit::Collapse() {
    // Refreshed before the early return, so calling Collapse again after editing still updates the
    // icon.
    UpdateIcon();
    if (FCollapsed) return;
    FCollapsed = true;
    // A note with a button row keeps its memo and shadows on view; only the shape is hidden, and
    // the icon is raised over the memo.
    if (!FWithButtons) {
        FMemo->hide();
        FRightShadow->hide();
        FBottomShadow->hide();
        // Tab passes a folded note by: a proxy to the hidden memo would keep the focus where
        // it is.
        setFocusProxy(nullptr);
    }
    FShape->hide();
    FIcon->show();
    FIcon->raise();
    // Sizable means FOnSizeChange is set, so calling it is valid; the expanded size is taken
    // before shrinking.
    if (Sizable()) {
        FExpandedSize = size();
        resize(CollapsedSize, CollapsedSize);
        FOnSizeChange(*this);
    }
}

void TPostit::Expand() {
    if (!FCollapsed) return;
    FCollapsed = false;
    FIcon->hide();
    FShape->show();
    FRightShadow->show();
    FBottomShadow->show();
    FMemo->show();
    setFocusProxy(FMemo);
    if (Sizable()) {
        // FExpandedSize stays invalid until a sizable note has collapsed once, so the first
        // expansion keeps the current size.
        if (FExpandedSize.isValid()) resize(FExpandedSize);
        FOnSizeChange(*this);
    }
    Arrange();
}

void TPostit::CheckTextChange() {
    // With no handler nothing is compared and FLastText stays unchanged; that is why Clear calls
    // UpdateIcon itself.
    if (!FOnTextChange) return;
    const std::string memo = MemoText();
    if (!NoteTextChanged(FLastText, memo)) return;
    // Storing the trimmed text means a second focus-out with the same text reports nothing.
    FLastText = TrimText(memo);
    UpdateIcon();
    FOnTextChange(*this);
}

void TPostit::Clear() {
    // Clearing is checked at once, so emptying a note with text reports a change even before the
    // focus moves.
    FMemo->clear();
    CheckTextChange();
    UpdateIcon();
    // The focus returns only after the check, so a later focus-out compares against the emptied
    // text.
    FMemo->setFocus(Qt::OtherFocusReason);
}

void TPostit::Arrange() {
    const int buttons = FWithButtons ? FButtons->sizeHint().height() : 0;
    const int w = width();
    // For a 200 × 150 note with no buttons: the shape is 196 × 146 at (0, 0), the right shadow is
    // 4 × 146 at (196, 4), the bottom shadow is 196 × 4 at (4, 146), and the memo is 188 × 138 at
    // (4, 4). The lower bound of 8 keeps these sizes non-negative when the height is tiny.
    const int h = std::max(height() - buttons, 2 * ShadowWidth);
    FShape->setGeometry(0, 0, w - ShadowWidth, h - ShadowWidth);
    FRightShadow->setGeometry(w - ShadowWidth, ShadowWidth, ShadowWidth, h - ShadowWidth);
    FBottomShadow->setGeometry(ShadowWidth, h - ShadowWidth, w - ShadowWidth, ShadowWidth);
    FMemo->setGeometry(
        FShape->geometry().adjusted(MemoMargin, MemoMargin, -MemoMargin, -MemoMargin));
    FIcon->move(0, 0);
    // The button row spans the full width below the note area; without buttons it has no height.
    FButtons->setGeometry(0, height() - buttons, w, buttons);
}

void TPostit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

bool TPostit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FMemo && event->type() == QEvent::FocusOut) {
        // Leaving the memo for another control reports a change; the window losing its
        // activation or a context menu do not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            CheckTextChange();
    } else if (watched == FMemo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (!FWithButtons) {
            Collapse();
            return true;
        }
    } else if (watched == FIcon && event->type() == QEvent::MouseButtonRelease) {
        Expand();
        // Focus follows the expansion so that typing can start at once; returning true keeps the
        // release from reaching the label.
        FMemo->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- The note dialog ---------------------------------------------------------------------

TEditNoteForm::TEditNoteForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("EditNoteForm");
    setModal(true);
    // The fixed size is what lets resizeEvent build the mask just once.
    setFixedSize(725, 468);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPostit = new TPostit(this);
    FPostit->SetWithButtons(true);
    FPostit->SetNoteColor(HintColor());
    layout->addWidget(FPostit);
    // SaveClicked and CancelClicked are re-emitted from the buttons' clicks; here they close the
    // dialog. Escape rejects it through QDialog.
    connect(FPostit, &TPostit::SaveClicked, this, &QDialog::accept);
    connect(FPostit, &TPostit::CancelClicked, this, &QDialog::reject);
}

void TEditNoteForm::showEvent(QShowEvent* event) {
    CenterOnMainWindow(this);
    QDialog::showEvent(event);
    // Expand acts only on a collapsed note; the focus lands in the memo with the cursor where
    // SetText left it, at the end.
    FPostit->Expand();
    FPostit->mNotes()->setFocus(Qt::OtherFocusReason);
}

void TEditNoteForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The corner above the right-hand shadow is left out, so that the shadow looks cast.
    QRegion outline(rect());
    // The 4 × 4 square at the top-right corner is the gap that Arrange leaves above the right
    // shadow.
    outline -= QRegion(width() - ShadowWidth, 0, ShadowWidth, ShadowWidth);
    setMask(outline);
}

bool EditNote(std::string& note, const std::string& kind, int helpContext, QWidget* parent) {
    // The dialog lives on the stack and is destroyed on return; without a parent it uses the main
    // window.
    TEditNoteForm form(parent ? parent : MainWindowWidget());
    form.SetKind(kind);
    form.SetHelpContext(helpContext);
    form.Postit()->SetText(note);
    // Cancel or Escape leaves the note untouched; otherwise ApplyEditedNote receives the memo text
    // untrimmed, with its "\r\n" breaks.
    if (form.exec() != QDialog::Accepted) return false;
    return ApplyEditedNote(note, form.Postit()->MemoText());
}
