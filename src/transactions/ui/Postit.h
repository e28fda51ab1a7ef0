#pragma once

#include <QColor>
#include <QDialog>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class TWin1252TextEdit;

// The sticky note that shows a record's note inside a screen or a dialog: a memo on a
// note-coloured shape with a shadow along its right and bottom edges, an icon shown instead
// of the note while it is collapsed, and an optional row of buttons ("&Clear", "&Save",
// "Cancel"). Texts are Windows-1252, line breaks "\r\n" as the company file keeps them.
//
// A change is reported when the memo loses the focus (or "&Clear" is pressed) and its
// trimmed text differs from the last text given or reported.
class TPostit : public QWidget {
    Q_OBJECT
public:
    using TNotify = std::function<void(TPostit& sender)>;

    // The image shown while collapsed.
    static constexpr int imgNoteWithText = 0;
    static constexpr int imgNoteEmpty = 1;

    explicit TPostit(QWidget* parent = nullptr);

    // The memo's text, trimmed.
    std::string Text() const;
    // The memo's text as it stands.
    std::string MemoText() const;
    // Becomes the last text and the memo's content, the cursor at its end; without the button
    // row the note collapses when the text is empty and expands otherwise.
    void SetText(const std::string& text);
    const std::string& LastText() const { return FLastText; }

    bool WithButtons() const { return FWithButtons; }
    void SetWithButtons(bool with);
    // Set by attaching a size-change handler: the frame then shrinks to 25 × 25 when collapsed.
    bool Sizable() const { return static_cast<bool>(FOnSizeChange); }
    QColor NoteColor() const { return FNoteColor; }
    void SetNoteColor(const QColor& color);
    QColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(const QColor& color);
    QColor BackgroudColor() const { return FBackgroundColor; }
    void SetBackgroudColor(const QColor& color);

    // Attaching either handler gives the memo the hint colour.
    void SetOnTextChange(TNotify handler);
    void SetOnSizeChange(TNotify handler);

    void Collapse();
    void Expand();
    bool Collapsed() const { return FCollapsed; }
    // The image the collapsed note shows (imgNoteWithText or imgNoteEmpty).
    int ImageIndex() const;

    // Compares the memo with the last text and reports a change (what leaving the memo does).
    void CheckTextChange();
    // Empties the memo, reports the change and gives the memo the focus back.
    void Clear();

    TWin1252TextEdit* mNotes() const { return FMemo; }
    QWidget* Shape1() const { return FShape; }
    QWidget* PRight() const { return FRightShadow; }
    QWidget* pBottom() const { return FBottomShadow; }
    QLabel* IIcon() const { return FIcon; }
    QWidget* pBtn() const { return FButtons; }
    QPushButton* btnClear() const { return FClear; }
    QPushButton* btnSave() const { return FSave; }
    QPushButton* btnCancel() const { return FCancel; }

signals:
    // The button row's "&Save" and "Cancel".
    void SaveClicked();
    void CancelClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    void UpdateColors();
    void UpdateIcon();

    TWin1252TextEdit* FMemo;
    QWidget* FShape;
    QWidget* FRightShadow;
    QWidget* FBottomShadow;
    QLabel* FIcon;
    QWidget* FButtons;
    QPushButton* FClear;
    QPushButton* FSave;
    QPushButton* FCancel;
    std::string FLastText;
    bool FWithButtons = false;
    bool FCollapsed = false;
    // The size to return to when a sizable note is expanded.
    QSize FExpandedSize;
    QColor FNoteColor;
    QColor FShadowColor;
    QColor FBackgroundColor;
    TNotify FOnTextChange;
    TNotify FOnSizeChange;
};

// The note dialog: a borderless window of 725 × 468 centred on the main window holding a
// note with its button row, the memo in the hint colour. "&Save" closes it with OK; Escape and
// "Cancel" cancel it.
class TEditNoteForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditNoteForm(QWidget* parent = nullptr);

    TPostit* Postit() const { return FPostit; }
    // The kind of record ("a Supplier" …): kept, not shown.
    const std::string& Kind() const { return FKind; }
    void SetKind(const std::string& kind) { FKind = kind; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int context) { FHelpContext = context; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TPostit* FPostit;
    std::string FKind;
    int FHelpContext = 0;
};

// Runs the note dialog on the note; true when the user saved a text that differs from it
// (blanks at either end do not count), which then replaces the note, trimmed. Callers pass
// NoteKindSupplier, NoteKindInvoice, NoteKindCreditNote or NoteKindPayment and help context 0.
bool EditNote(std::string& note, const std::string& kind, int helpContext = 0,
              QWidget* parent = nullptr);
