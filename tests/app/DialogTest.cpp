/*
 * Tests the program's dialog layer under Qt with GoogleTest: the stock yes/no and message windows,
 * input boxes, the modal base form, the lock-wait UI and the core's dialog interface. Interactive
 * tests arm WhenModal before calling a blocking function, so a polling timer finds the window once
 * exec shows it, inspects it and clicks a button to end exec. Other tests replace windows with
 * SetDialogHook, recording each TDialogRequest and returning a chosen result, then clear the hook
 * with an empty function. The remaining tests drive widgets directly through show, setText,
 * TryAccept or Validate and read their state back.
 */
#include "app/AppDialogs.h"
#include "app/AppLook.h"
#include "app/AutoSizeButton.h"
#include "app/GuiWaitDlg.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "app/frmInput.h"
#include "app/frmSettings.h"
#include "support/DataFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Runs act on the next modal window once it is shown.
void WhenModal(std::function<void(QWidget*)> act) {
    // The timer has no parent and outlives this function; it only fires once the caller enters a
    // modal event loop, and it deletes itself through deleteLater after acting.
    auto* timer = new QTimer;
    // Polls every 5 ms until a modal window appears.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Before exec has shown the dialog there is no active modal widget, or it is not yet
        // visible, so the tick is skipped and polling goes on.
        if (!modal || !modal->isVisible()) return;
        // Stopping before act runs means act runs once, even if its click spins the event loop
        // again.
        timer->stop();
        timer->deleteLater();
        // act was captured by value, so it is still valid here after WhenModal has returned.
        act(modal);
    });
    timer->start();
}

// Matches the exact caption, accelerator "&" included, and skips hidden buttons; returns nullptr
// when none matches.
QPushButton* ButtonCaptioned(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == caption) return b;
    return nullptr;
}

TEST(StockDialogTest, AskYesNoAnswersByTheButtonAndEscapeIsNo) {
    struct Case {
        // Three cases: Yes gives true, while No and Escape both give false.
        const char* Click; // nullptr: press Escape
        bool Expected;
    } cases[] = {{"&Yes", true}, {"&No", false}, {nullptr, false}};
    for (const Case& c : cases) {
        QString shownText, focused;
        bool cancelShown = true;
        WhenModal([&](QWidget* dlg) {
            shownText = dlg->findChild<QLabel*>("lblMessage")->text();
            cancelShown = ButtonCaptioned(dlg, "Cancel") != nullptr;
            if (auto* f = qobject_cast<QPushButton*>(dlg->focusWidget())) focused = f->text();
            if (c.Click)
                ButtonCaptioned(dlg, c.Click)->click();
            else
                QTest::keyClick(dlg, Qt::Key_Escape);
        });
        EXPECT_EQ(AskYesNo("Delete", "Delete \"Smith && Sons\" - Are you sure?"), c.Expected);
        EXPECT_EQ(shownText, QString("Delete \"Smith & Sons\" - Are you sure?"));
        EXPECT_FALSE(cancelShown);
        EXPECT_EQ(focused, QString("&No"));
    }
}

// A message is the user's text as it is: a single "&" stays, a doubled one (a name escaped
// for a caption) shows once; only the buttons carry accelerators.
TEST(StockDialogTest, MessagesShowAmpersandsAsWritten) {
    // Worked case "a &&& b": the doubled pair becomes one "&" and the lone third stays, giving "a
    // && b".
    const struct {
        const char* Text;
        const char* Shown;
    } cases[] = {
        {"Harbour & Hills Ltd was backed up", "Harbour & Hills Ltd was backed up"},
        {"Restore Harbour && Hills Ltd?", "Restore Harbour & Hills Ltd?"},
        {"R&D", "R&D"},
        {"a &&& b", "a && b"},
        {"end &", "end &"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The dialog is never shown; SetMessage and MessageText test the text conversion alone.
        TdlgYesNo dlg;
        dlg.SetMessage(c.Text);
        EXPECT_EQ(dlg.MessageText(), QString(c.Shown));
    }
}

// Every message, whichever function shows it, is the one stock window with the buttons named
// for its kind.
TEST(StockDialogTest, MessageBoxesAreTheStockWindow) {
    const struct {
        std::function<int()> Show;
        const char* Click;
        int Result;
        QStringList Buttons;
    } cases[] = {
        {[] { return MessageBoxInformation("Ravelin", "Harbour & Hills Ltd"); },
         "OK",
         mrOk,
         {"OK"}},
        {[] { return MessageBoxError("Error", "Harbour & Hills Ltd"); }, "OK", mrOk, {"OK"}},
        {[] { return MessageBoxWarningOkCancel("Warning", "Harbour & Hills Ltd"); },
         "Cancel",
         mrCancel,
         {"OK", "Cancel"}},
        {[] { return MessageBoxWarning("Warning", "Harbour & Hills Ltd"); }, "OK", mrOk, {"OK"}},
    };
    for (const auto& c : cases) {
        QString text;
        QStringList buttons;
        bool stock = false;
        WhenModal([&](QWidget* dlg) {
            // qobject_cast proves the shown window is a TdlgYesNo, whichever function opened it.
            stock = qobject_cast<TdlgYesNo*>(dlg) != nullptr;
            if (auto* label = dlg->findChild<QLabel*>("lblMessage")) text = label->text();
            // Only visible buttons are collected, in child order, so the stock window's unused
            // buttons do not count towards Buttons.
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->isVisible()) buttons << b->text();
            ButtonCaptioned(dlg, c.Click)->click();
        });
        EXPECT_EQ(c.Show(), c.Result);
        EXPECT_TRUE(stock);
        EXPECT_EQ(text, QString("Harbour & Hills Ltd"));
        EXPECT_EQ(buttons, c.Buttons);
    }
}

// Dialog buttons are plain captions, as in the stock messages: no tick and cross pictures
// on OK and Cancel anywhere in the program.
TEST(StockDialogTest, DialogButtonsCarryNoPictures) {
    InstallProgramStyle();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QAbstractButton* button : box.buttons())
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
}

TEST(StockDialogTest, AskWithButtonsUsesTheGivenCaptionsAndDefault) {
    QString focused;
    bool hasInstall = false;
    WhenModal([&](QWidget* dlg) {
        hasInstall = ButtonCaptioned(dlg, "&Install Now") != nullptr;
        if (auto* f = qobject_cast<QPushButton*>(dlg->focusWidget())) focused = f->text();
        ButtonCaptioned(dlg, "&Install Now")->click();
    });
    // A click on the first caption makes AskWithButtons return true, and focus starts on that
    // caption.
    EXPECT_TRUE(AskWithButtons("Update", "Install it?", "&Install Now", 6, "&Later"));
    EXPECT_TRUE(hasInstall);
    EXPECT_EQ(focused, QString("&Install Now"));
}

TEST(StockDialogTest, ShowInformationHasOneOkButton) {
    // Starts at -1 so a window that never appeared differs from one with no buttons.
    int visibleButtons = -1;
    WhenModal([&](QWidget* dlg) {
        visibleButtons = 0;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            visibleButtons += b->isVisible();
        ButtonCaptioned(dlg, "OK")->click();
    });
    ShowInformation("Ravelin", "Done");
    EXPECT_EQ(visibleButtons, 1);
}

TEST(StockDialogTest, HookAnswersInsteadOfAWindow) {
    std::vector<TDialogRequest> seen;
    // With a hook set, no window opens, so no WhenModal is needed; Warning requests get mrCancel
    // and all others get mrYes.
    SetDialogHook([&](const TDialogRequest& r) {
        seen.push_back(r);
        return r.Kind == TDialogKind::Warning ? mrCancel : mrYes;
    });
    EXPECT_TRUE(AskWithButtons("C", "T", "&Go", 6, "&Stop"));
    EXPECT_EQ(MessageBoxWarningOkCancel("W", "careful"), mrCancel);
    ShowPictureMessage(3, "P", "picture", "Close");
    // Clearing the hook before the ASSERT means an early return cannot leave it set for later
    // tests.
    SetDialogHook({});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Buttons, (QStringList{"&Go", "&Stop"}));
    EXPECT_EQ(seen[1].Kind, TDialogKind::Warning);
    EXPECT_EQ(seen[1].Buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(seen[2].Kind, TDialogKind::Picture);
    EXPECT_EQ(seen[2].Buttons, QStringList{"Close"});
}

TEST(InputBoxTest, DefaultsAndOkState) {
    // The kind picks the title and the prompt wording, and the second argument is named in the
    // prompt.
    TInputBox email(ikEmailAddress, "Smith Ltd");
    EXPECT_EQ(email.windowTitle(), QString("E-mail Address"));
    EXPECT_EQ(email.lblPrompt()->text(), QString("Please &enter an e-mail address for Smith Ltd:"));
    TInputBox fax(ikFaxNumber, "Smith Ltd");
    EXPECT_EQ(fax.windowTitle(), QString("Fax Number"));
    EXPECT_EQ(fax.lblPrompt()->text(), QString("Please &enter a fax number for Smith Ltd:"));

    // OK stays disabled while the text is empty or only spaces.
    EXPECT_FALSE(email.btnOK()->isEnabled());
    email.edtText()->setText("   ");
    EXPECT_FALSE(email.btnOK()->isEnabled());
    email.edtText()->setText("a@b.com");
    EXPECT_TRUE(email.btnOK()->isEnabled());
}

TEST(InputBoxTest, EmailRuleKeepsTheDialogOpenWithTheAlert) {
    struct Case {
        int Kind;
        const char* Text;
        bool Accepted;
    } cases[] = {
        {ikEmailAddress, "someone.example.com", false},
        {ikEmailAddress, "some one@example.com", false},
        {ikEmailAddress, "someone@example.com", true},
        {ikFaxNumber, "09 555 1234", true},
    };
    for (const Case& c : cases) {
        TInputBox box(c.Kind, "X");
        box.show();
        box.edtText()->setText(c.Text);
        box.TryAccept();
        // A new QDialog's result is Rejected, so a refused TryAccept leaves result() not equal to
        // Accepted.
        EXPECT_EQ(box.result() == QDialog::Accepted, c.Accepted) << c.Text;
        if (!c.Accepted) {
            EXPECT_TRUE(box.isVisible());
            EXPECT_TRUE(box.Alert()->Showing());
            EXPECT_EQ(box.Alert()->Text(), QString("Please enter a valid e-mail address"));
        }
    }
}

TEST(InputBoxTest, InputTextReturnsTheTextOnOk) {
    WhenModal([](QWidget* dlg) {
        // Found by object name, so "edtText", "btnOK" and "btnCancel" must stay the widgets'
        // names.
        auto* edit = dlg->findChild<QLineEdit*>("edtText");
        edit->setText("accounts@example.com");
        dlg->findChild<QPushButton*>("btnOK")->click();
    });
    QString text = "old@example.com";
    EXPECT_TRUE(InputText("", "", text, ikEmailAddress, 60, "Smith"));
    EXPECT_EQ(text, QString("accounts@example.com"));

    WhenModal([](QWidget* dlg) { dlg->findChild<QPushButton*>("btnCancel")->click(); });
    QString kept = "keep";
    EXPECT_FALSE(InputText("Caption", "Prompt:", kept, ikFaxNumber, 20));
    EXPECT_EQ(kept, QString("keep"));
}

class TTestDialog : public TModalBaseForm {
public:
    // Each child is parented to lcForm() and added to RootLayout(); the buddy makes a click on the
    // label move focus to Edit.
    TTestDialog() {
        auto* label = new QLabel("&Name:", lcForm());
        Edit = new QLineEdit(lcForm());
        label->setBuddy(Edit);
        Other = new QLineEdit(lcForm());
        RootLayout()->addWidget(label);
        RootLayout()->addWidget(Edit);
        RootLayout()->addWidget(Other);
        Label = label;
    }
    QLabel* Label;
    QLineEdit* Edit;
    QLineEdit* Other;
};

TEST(ModalBaseFormTest, ButtonsResultsAndCaptionClicks) {
    TTestDialog dlg;
    EXPECT_EQ(dlg.btnOK()->text(), QString("&OK"));
    EXPECT_EQ(dlg.btnCancel()->text(), QString("Cancel"));
    EXPECT_EQ(dlg.btnHelp()->text(), QString("&Help"));
    // The hint timeout is expected to be 2500.
    EXPECT_EQ(dlg.msgHint()->Timeout(), 2500);

    WhenModal([](QWidget* w) {
        // The modal window is dlg itself, so the cast reaches its fields.
        auto* d = static_cast<TTestDialog*>(w);
        d->Other->setFocus();
        QTest::mouseClick(d->Label, Qt::LeftButton);
        // The window's focus widget, which does not depend on the window being active.
        d->setProperty("editFocused", d->focusWidget() == d->Edit);
        d->btnOK()->click();
    });
    EXPECT_EQ(dlg.exec(), mrOk);
    EXPECT_TRUE(dlg.property("editFocused").toBool());

    WhenModal([](QWidget* w) { static_cast<TTestDialog*>(w)->btnCancel()->click(); });
    EXPECT_EQ(dlg.exec(), mrCancel);

    // With OK not closing the dialog, the click leaves it visible, so the test hides it itself.
    dlg.SetOKClosesDialog(false);
    dlg.show();
    dlg.btnOK()->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.hide();
}

TEST(LockWaitUITest, DelayFormAndDisabledWindows) {
    // Two shown top-level windows give DisableOtherWindows something to disable.
    QWidget first, second;
    first.show();
    second.show();
    TGuiLockWaitUI ui;
    // The factory returns the abstract TDelayForm; dynamic_cast reaches the getters that only the
    // GUI form has.
    std::unique_ptr<TDelayForm> form = ui.CreateDelayForm();
    auto* gui = dynamic_cast<TGuiDelayForm*>(form.get());
    ASSERT_NE(gui, nullptr);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(gui->ProgressValue(), 0);
    ui.DisableOtherWindows();
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());
    form->SetCaption("Waiting for the company list");
    form->SetProgress(40);
    form->Show();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(gui->CaptionText(), QString("Waiting for the company list"));
    EXPECT_EQ(gui->ProgressValue(), 40);
    // Progress is clamped: 250 reads back as 100.
    form->SetProgress(250);
    EXPECT_EQ(gui->ProgressValue(), 100);
    form->Close();
    EXPECT_FALSE(form->Visible());
    ui.EnableOtherWindows();
    EXPECT_TRUE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());

    std::vector<TDialogRequest> seen;
    SetDialogHook([&](const TDialogRequest& r) {
        seen.push_back(r);
        return mrOk;
    });
    // ShowErrorMessage goes through the dialog hook as an Error request carrying the text
    // unchanged.
    ui.ShowErrorMessage("Company Lock (4) timed out after 300 seconds");
    SetDialogHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Kind, TDialogKind::Error);
    EXPECT_EQ(seen[0].Text, QString("Company Lock (4) timed out after 300 seconds"));
}

TEST(CoreDialogsTest, TheCoresQuestionsBecomeTheProgramsDialogs) {
    std::vector<TDialogRequest> seen;
    int answer = mrYes;
    SetDialogHook([&](const TDialogRequest& r) {
        seen.push_back(r);
        return answer;
    });
    TGuiUserDialogs dialogs;
    dialogs.ShowError("Error loading database: CRSUIO Error: Unknown token 9 in Read_Supplier_Rec");
    dialogs.ShowInformation("Data cannot be loaded from disk.\r\r/x/RAVELIN.DB");
    EXPECT_TRUE(dialogs.AskYesNo("Are you sure you want to delete this invoice?"));
    answer = mrNo;
    EXPECT_FALSE(dialogs.AskYesNo("Again?"));
    SetDialogHook({});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Kind, TDialogKind::Error);
    EXPECT_EQ(seen[0].Text.toStdString(),
              "Error loading database: CRSUIO Error: Unknown token 9 in Read_Supplier_Rec");
    EXPECT_EQ(seen[1].Kind, TDialogKind::Information);
    EXPECT_EQ(seen[2].Kind, TDialogKind::YesNo);
    // A yes/no question defaults to No.
    EXPECT_EQ(seen[2].DefaultResult, mrNo);

    // A question's text is shown with its line breaks and single ampersands.
    TdlgYesNo dlg;
    // Worked: "\n\r\n\r" becomes "\n\n" and "\r\n" becomes "\n", so each CR/LF pair in either
    // order is one break, and "&&" shows as "&".
    dlg.SetMessage(ToQ("Are you sure?\n\r\n\rSupplier: Smith && Sons\r\nAmount: $5.00"));
    EXPECT_EQ(dlg.MessageText(), QString("Are you sure?\n\nSupplier: Smith & Sons\nAmount: $5.00"));
}

TEST(CoreDialogsTest, InputTextOffersTheCoresPromptAndLength) {
    WhenModal([](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QString("Void Payment"));
        EXPECT_EQ(dlg->findChild<QLabel*>("lblPrompt")->text(),
                  QString("Please enter a reason for voiding this payment."));
        auto* edit = dlg->findChild<QLineEdit*>("edtText");
        // The edit's maxLength is the 60 passed to InputText.
        EXPECT_EQ(edit->maxLength(), 60);
        edit->setText(QString::fromUtf16(u"Cheque lost \u00E9"));
        dlg->findChild<QPushButton*>("btnOK")->click();
    });
    TGuiUserDialogs dialogs;
    std::string reason;
    ASSERT_TRUE(dialogs.InputText("Void Payment", "Please enter a reason for voiding this payment.",
                                  60, reason));
    // The returned std::string holds é as the single byte 0xE9, not as two UTF-8 bytes.
    EXPECT_EQ(reason, "Cheque lost \xE9");
}

TEST(ModalBaseFormTest, EditsAddedLaterAlsoRefuseUnstorableText) {
    TModalBaseForm dlg;
    // The edit is added after the form was built; once the form is shown it has a validator all
    // the same.
    auto* edit = new QLineEdit(dlg.lcForm());
    dlg.RootLayout()->addWidget(edit);
    dlg.show();
    ASSERT_NE(edit->validator(), nullptr);
    // The whole insert is refused because it holds a character the text cannot store, so even the
    // "ok" part is dropped.
    edit->insert(QString::fromUtf16(u"ok\u4E2D"));
    EXPECT_TRUE(edit->text().isEmpty());
    edit->insert("ok");
    EXPECT_EQ(edit->text(), QString("ok"));
    dlg.hide();
}

TEST(CompanyDetailsTest, NamesWithLineBreaksOrControlCharactersAreRefused) {
    TDataFolder folder;
    // The company list is rebuilt and a company is made current before the form reads from the
    // session.
    folder.Companies().RebuildList();
    folder.Session().NewCompany("Mine");
    TSettingsForm form(folder.Session());
    const QString control = "A company name cannot contain line breaks or other control characters";
    struct Case {
        QString Name;
        QString Message; // empty: accepted
    } cases[] = {
        {"Acme\nLtd", control},
        {"Acme\r\nLtd", control},
        {"Tab\tCompany", control},
        {QString("Bell") + QChar(7), control},
        {QString::fromUtf16(u"\u00A0\u00A0"), "You must enter a company name"},
        {"  Acme Ltd  ", ""},
    };
    for (const Case& c : cases) {
        // Reloading for each case keeps one case's name from carrying into the next.
        form.LoadFromCompany();
        form.edtPracticeName()->setText("Practice");
        form.pcSettings()->setCurrentIndex(1);
        form.show();
        form.edtCompanyName()->setText(c.Name);
        ASSERT_EQ(form.edtCompanyName()->text(), c.Name); // pasted text keeps its breaks
        bool ok = form.Validate();
        EXPECT_EQ(ok, c.Message.isEmpty()) << c.Name.toStdString();
        if (!ok) {
            EXPECT_EQ(form.msgHint()->Text(), c.Message) << c.Name.toStdString();
            EXPECT_EQ(form.pcSettings()->currentIndex(), 0);
        }
        // The hint is hidden between cases so that each case's message is read fresh.
        form.msgHint()->Hide();
        form.hide();
    }
}

} // namespace
