/*
 * Drives the TPostit note widget and the TEditNoteForm dialog with Qt test events and checks what
 * they show and report. The helpers change the memo text without focus events and then send a
 * FocusOut event straight to the memo, so each test picks the focus reason the note sees. The
 * TPostit tests cover four things: collapsing to an icon, restoring a remembered size, reporting a
 * change only when the trimmed text differs, and the Clear button. The EditNote tests queue their
 * actions with WhenModal before calling EditNote, which opens the form and returns whether the
 * note was replaced.
 */
#include "transactions/ui/Postit.h"

#include "app/Win1252Edit.h"
#include "support/ModalWindows.h"
#include "transactions/SupplierEdit.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

namespace {

// What leaving the memo does, without depending on which window is active.
void LeaveMemo(TPostit& note, Qt::FocusReason reason = Qt::TabFocusReason) {
    // Sending the event directly, rather than moving focus, means the reason under test is the one
    // delivered, whichever window is active.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(note.mNotes(), &out);
}

void TypeInMemo(TPostit& note, const QString& text) {
    // setPlainText sends no focus event, so nothing is reported until LeaveMemo runs.
    note.mNotes()->setPlainText(text);
}

QColor HintColor() {
    // A note's default colour is expected to match the tool tip background in QToolTip's palette.
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

} // namespace

TEST(PostitTest, WithoutButtonsAnEmptyNoteCollapsesToItsIconAndATextExpandsIt) {
    TPostit note;
    note.resize(200, 150);
    note.show();

    // A text of blanks only counts as empty, so the note collapses to the empty-note icon.
    note.SetText("   ");
    EXPECT_TRUE(note.Collapsed());
    EXPECT_FALSE(note.mNotes()->isVisible());
    EXPECT_FALSE(note.Shape1()->isVisible());
    EXPECT_FALSE(note.PRight()->isVisible());
    EXPECT_TRUE(note.IIcon()->isVisible());
    EXPECT_EQ(note.ImageIndex(), TPostit::imgNoteEmpty);
    // Not sizable: the frame keeps its size.
    EXPECT_EQ(note.size(), QSize(200, 150));

    note.SetText("Ring before delivering");
    EXPECT_FALSE(note.Collapsed());
    EXPECT_TRUE(note.mNotes()->isVisible());
    EXPECT_TRUE(note.Shape1()->isVisible());
    EXPECT_FALSE(note.IIcon()->isVisible());
    // After SetText the cursor is expected at the end of the memo text.
    EXPECT_EQ(note.mNotes()->textCursor().position(), note.mNotes()->toPlainText().size());

    // A double-click in the memo puts the note away; the icon then shows there is a text, and a
    // click on it brings the note back.
    QTest::mouseDClick(note.mNotes()->viewport(), Qt::LeftButton);
    // The icon now shows the text-bearing image, because the memo still holds a text.
    EXPECT_TRUE(note.Collapsed());
    EXPECT_EQ(note.ImageIndex(), TPostit::imgNoteWithText);
    QTest::mouseClick(note.IIcon(), Qt::LeftButton);
    EXPECT_FALSE(note.Collapsed());
    EXPECT_TRUE(note.mNotes()->isVisible());
}

TEST(PostitTest, WithButtonsTheNoteStaysOpenAndADoubleClickDoesNotCollapseIt) {
    TPostit note;
    // With buttons, even an empty text keeps the note open and the button panel visible.
    note.SetWithButtons(true);
    note.show();
    note.SetText("");
    EXPECT_FALSE(note.Collapsed());
    EXPECT_TRUE(note.pBtn()->isVisible());
    QTest::mouseDClick(note.mNotes()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(note.Collapsed());
    // The ampersand marks each button's mnemonic letter; Cancel has none.
    EXPECT_EQ(note.btnClear()->text(), "&Clear");
    EXPECT_EQ(note.btnSave()->text(), "&Save");
    EXPECT_EQ(note.btnCancel()->text(), "Cancel");
}

TEST(PostitTest, ASizableNoteShrinksTo25AndComesBackToItsSize) {
    TPostit note;
    note.resize(240, 180);
    std::vector<QSize> sizes;
    note.SetOnSizeChange([&sizes](TPostit& sender) { sizes.push_back(sender.size()); });
    // Sizable is true without any setter being called.
    EXPECT_TRUE(note.Sizable());
    EXPECT_EQ(note.NoteColor(), HintColor());
    note.show();

    note.SetText("");
    note.SetText(""); // already collapsed: the size to return to is kept
    note.SetText("Back again");
    // The handler fires once per real size change: 25x25 on the first collapse, then the 240x180
    // remembered before it. The second empty SetText adds no entry.
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(25, 25), QSize(240, 180)}));
    EXPECT_EQ(note.size(), QSize(240, 180));
}

TEST(PostitTest, LeavingTheMemoReportsAChangeOnlyWhenTheTrimmedTextDiffers) {
    TPostit note;
    std::vector<std::string> reported;
    note.SetOnTextChange([&reported](TPostit& sender) { reported.push_back(sender.Text()); });
    EXPECT_EQ(note.NoteColor(), HintColor());
    note.show();
    note.SetText("Pay monthly");

    // Each case types Memo and leaves the memo; Reported says whether the handler ran.
    struct Case {
        const char* Memo;
        bool Reported;
        const char* Last; // the last text afterwards
    } cases[] = {
        {"  Pay monthly \n", false, "Pay monthly"},
        {"Pay weekly", true, "Pay weekly"},
        {"Pay weekly ", false, "Pay weekly"}, // reported once, not again
        {"Pay weekly\nby cheque", true, "Pay weekly\r\nby cheque"},
        {"", true, ""},
    };
    // The cases run in order on one note, so each one compares with the last text left by the case
    // before. For example, "Pay weekly " trims to the "Pay weekly" just reported. The newline case
    // shows a memo line break stored as CRLF.
    for (const Case& c : cases) {
        reported.clear();
        TypeInMemo(note, c.Memo);
        LeaveMemo(note);
        EXPECT_EQ(reported.size(), c.Reported ? 1u : 0u) << c.Memo;
        if (c.Reported && !reported.empty()) {
            EXPECT_EQ(reported[0], c.Last) << c.Memo;
        }
        EXPECT_EQ(note.LastText(), c.Last) << c.Memo;
    }

    // The window losing its activation, or a context menu, is not leaving the memo.
    reported.clear();
    TypeInMemo(note, "Changed while another window came up");
    // Focus lost to another window's activation, or to a popup, is ignored by the change check.
    LeaveMemo(note, Qt::ActiveWindowFocusReason);
    LeaveMemo(note, Qt::PopupFocusReason);
    EXPECT_TRUE(reported.empty());
    // A mouse focus change does count, and reports the text typed before the two ignored events.
    LeaveMemo(note, Qt::MouseFocusReason);
    EXPECT_EQ(reported, std::vector<std::string>{"Changed while another window came up"});
}

TEST(PostitTest, ClearEmptiesTheMemoReportsTheChangeAndKeepsTheFocusThere) {
    TPostit note;
    note.SetWithButtons(true);
    int reports = 0;
    note.SetOnTextChange([&reports](TPostit&) { ++reports; });
    note.show();
    note.SetText("Old note");
    // Clear empties the memo, reports once, sets the empty icon and leaves the focus in the memo.
    QTest::mouseClick(note.btnClear(), Qt::LeftButton);
    EXPECT_EQ(note.mNotes()->toPlainText(), "");
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(note.LastText(), "");
    EXPECT_EQ(note.ImageIndex(), TPostit::imgNoteEmpty);
    EXPECT_EQ(note.window()->focusWidget(), note.mNotes());
}

TEST(PostitTest, WithoutAHandlerNothingIsReported) {
    TPostit note;
    note.show();
    note.SetText("Kept");
    TypeInMemo(note, "Typed");
    LeaveMemo(note);
    // With no handler, LastText stays at the SetText value while Text follows the memo.
    EXPECT_EQ(note.LastText(), "Kept");
    EXPECT_EQ(note.Text(), "Typed");
}

// --- The note dialog ---------------------------------------------------------------------

TEST(EditNoteTest, SavingADifferentTextReplacesTheNoteTrimmed) {
    std::string note = "Ring first";
    WhenModal<TEditNoteForm>([](TEditNoteForm& form) {
        // The form is expected to be frameless and 725x468, holding an open note with buttons in
        // the tool tip colour. The focus starts in the memo, which holds the passed text.
        EXPECT_EQ(form.size(), QSize(725, 468));
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(form.Postit()->Collapsed());
        EXPECT_TRUE(form.Postit()->WithButtons());
        EXPECT_EQ(form.Postit()->NoteColor(), HintColor());
        EXPECT_EQ(form.focusWidget(), form.Postit()->mNotes());
        EXPECT_EQ(form.Postit()->mNotes()->toPlainText(), "Ring first");
        // The kind is kept, not shown.
        EXPECT_EQ(form.Kind(), NoteKindSupplier);
        // No label may mention the kind that was passed.
        for (QLabel* label : form.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains("Supplier"));
        // Blanks at both ends are trimmed and the line break becomes CRLF, giving "Ring
        // first\r\nthen knock".
        TypeInMemo(*form.Postit(), "  Ring first\nthen knock  ");
        QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
    });
    // EditNote returns true and writes the new text into the passed string.
    EXPECT_TRUE(EditNote(note, NoteKindSupplier));
    EXPECT_EQ(note, "Ring first\r\nthen knock");
}

TEST(EditNoteTest, TheSameTextCancelAndEscapeLeaveTheNote) {
    struct Case {
        const char* What;
        std::function<void(TEditNoteForm&)> Act;
    } cases[] = {
        {"same text with blanks",
         [](TEditNoteForm& form) {
             // Once trimmed, this equals the existing note, so saving it returns false just as
             // Cancel and Escape do.
             TypeInMemo(*form.Postit(), "\n  Paid by cheque  ");
             QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
         }},
        {"cancel",
         [](TEditNoteForm& form) {
             TypeInMemo(*form.Postit(), "Something else");
             QTest::mouseClick(form.Postit()->btnCancel(), Qt::LeftButton);
         }},
        {"escape",
         [](TEditNoteForm& form) {
             TypeInMemo(*form.Postit(), "Something else");
             QTest::keyClick(&form, Qt::Key_Escape);
         }},
    };
    // Each case starts from a fresh note string, and WhenModal queues the case's action for the
    // next EditNote call.
    for (const Case& c : cases) {
        std::string note = "Paid by cheque";
        WhenModal<TEditNoteForm>(c.Act);
        EXPECT_FALSE(EditNote(note, NoteKindPayment)) << c.What;
        EXPECT_EQ(note, "Paid by cheque") << c.What;
    }
}

TEST(EditNoteTest, ClearThenSaveEmptiesTheNote) {
    std::string note = "Disputed";
    WhenModal<TEditNoteForm>([](TEditNoteForm& form) {
        QTest::mouseClick(form.Postit()->btnClear(), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible()); // "&Clear" does not close the dialog
        QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
    });
    EXPECT_TRUE(EditNote(note, NoteKindInvoice));
    // Clear followed by Save stores an empty string and counts as a change.
    EXPECT_EQ(note, "");
}
