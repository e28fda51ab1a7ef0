/*
 * Exercises the Qt application layer: converting text between QString and Windows-1252 bytes,
 * edits that refuse characters they cannot store and name them in an alert hint, the hint's
 * placement and timeout, auto-sized buttons, the task bar's caption patterns and the percent-based
 * splitter. It also covers the screen registry, page switching, posted requests, broadcasts and
 * idle-time dirty flags. The screen tests share a fixture that registers three screen classes,
 * attaches screens to a fresh TDBSystem and builds a page control with two pages; TearDown empties
 * the registry again so each test starts alike. TTestScreen keeps its live instances and broadcast
 * receipts in static lists, and reads FreeNext only when constructed, so FreeNext must be set
 * before AddScreen or SwitchTo builds a screen.
 */
#include "app/ActionList.h"
#include "app/AppMessages.h"
#include "app/AutoSizeButton.h"
#include "app/MsgAsHint.h"
#include "app/PageControl.h"
#include "app/QtText.h"
#include "app/ScreenRegistry.h"
#include "app/Splitter.h"
#include "app/VMGroupBar.h"
#include "app/Win1252Edit.h"
#include "app/cfGroupBar.h"
#include "app/cfUtils.h"
#include "common/lib/DebugUtils.h"
#include "model/DBSystem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Text at the widget edge

TEST(QtTextTest, EveryWindows1252ByteRoundTrips) {
    std::string all;
    // Byte 0 is left out because a NUL is not storable text, as the next test checks.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QString shown = ToQ(all);
    // Each byte becomes exactly one QChar, so the 255 bytes give 255 characters.
    ASSERT_EQ(shown.size(), 255);
    // The string starts at byte 1, so byte 0x80 sits at index 0x7F.
    EXPECT_EQ(shown[0x80 - 1], QChar(0x20AC)); // the euro sign
    EXPECT_EQ(FromQ(shown), all);
    EXPECT_TRUE(IsStorableText(shown));
}

TEST(QtTextTest, StorableCharactersAreThoseOfWindows1252) {
    struct Case {
        const char16_t* Text;
        bool Storable;
    } cases[] = {
        {u"Smith & Sons", true},       {u"caf\u00E9 \u20AC5", true}, {u"\u0160koda", true},
        {u"\u03A9mega", false},        {u"\u4E2D", false},           {u"\U0001F600", false},
        {u"\u2019quoted\u2019", true},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(IsStorableText(text), c.Storable) << text.toStdString();
        // A character outside Windows-1252 is written as '?' rather than dropped, so the byte
        // string keeps the text's length.
        if (!c.Storable) {
            EXPECT_NE(FromQ(text).find('?'), std::string::npos);
        }
    }
    // A NUL would cut a record's text short wherever it is shown.
    const QString nul = QString("AB") + QChar(0) + "C";
    EXPECT_FALSE(IsStorableText(nul));
    EXPECT_EQ(FromQ(nul), "AB?C");
}

TEST(QtTextTest, AcceleratorsAndEscapes) {
    struct Case {
        const char* Caption;
        const char* Shown;
    } cases[] = {
        {"&Save", "Save"},    {"Smith && Sons", "Smith & Sons"},
        {"A &&& B", "A & B"}, {"Plain", "Plain"},
        {"end&", "end"},      {"&&&&", "&&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripAccelerators(c.Caption), QString(c.Shown)) << c.Caption;
    // EscapeAmpersandsQ doubles each '&', so stripping the accelerators afterwards gives back the
    // original caption unchanged.
    EXPECT_EQ(StripAccelerators(EscapeAmpersandsQ("R&D && Co")), QString("R&D && Co"));
}

TEST(Win1252EditTest, LineEditRefusesTextThatCannotBeStored) {
    QLineEdit edit;
    // The limit of 10 is passed straight to QLineEdit::maxLength; only the character filter is
    // added on top.
    RestrictToWin1252(&edit, 10);
    EXPECT_EQ(edit.maxLength(), 10);
    QTest::keyClicks(&edit, "ab");
    // Omega has no Windows-1252 byte, so this insert is refused while the following e-acute is
    // accepted.
    edit.insert(QString::fromUtf16(u"\u03A9"));
    edit.insert(QString::fromUtf16(u"\u00E9"));
    EXPECT_EQ(edit.text(), QString::fromUtf16(u"ab\u00E9"));
}

TEST(Win1252EditTest, TextEditRefusesTypedAndPastedCharacters) {
    TWin1252TextEdit edit;
    QTest::keyClicks(&edit, "Note");
    // A key event with key code 0 that carries only text stands for a typed character that no key
    // constant covers.
    QKeyEvent omega(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(u"\u03A9"));
    QApplication::sendEvent(&edit, &omega);
    auto paste = [&edit](const QString& text) {
        auto* clip = new QMimeData;
        clip->setText(text);
        QApplication::clipboard()->setMimeData(clip);
        edit.paste();
    };
    // The whole paste is refused, its leading space included, because one character in it cannot
    // be stored; the second paste goes in whole.
    paste(QString::fromUtf16(u" \u4E2D"));
    paste(QString::fromUtf16(u" \u00FC"));
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"Note \u00FC"));
}

// A refused character is not dropped without a word: the edit's alert hint names it.
TEST(Win1252EditTest, RefusedCharacterIsNamedInTheAlertHint) {
    const QString macron = QString::fromUtf16(u"\u0100");
    const QString omega = QString::fromUtf16(u"\u03A9");
    struct Case {
        const char* Name;
        std::function<void(QWidget*)> Type;
        QString Refused;
    };
    // Each helper returns a closure, so one case table can hold typing and pasting alike and apply
    // them to either kind of edit.
    auto typeKey = [](const QString& text) {
        return [text](QWidget* w) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(w, &key);
        };
    };
    auto paste = [](const QString& text) {
        return [text](QWidget* w) {
            auto* clip = new QMimeData;
            clip->setText(text);
            QApplication::clipboard()->setMimeData(clip);
            // Only one of the two casts succeeds, which sends the paste to whichever kind of edit
            // the case built.
            if (auto* line = qobject_cast<QLineEdit*>(w)) line->paste();
            if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->paste();
        };
    };
    // Both passes run the same two cases, one on a restricted QLineEdit and one on a
    // TWin1252TextEdit.
    for (bool multiLine : {false, true}) {
        const Case cases[] = {
            {"typed", typeKey(macron), macron},
            {"pasted", paste("Te " + omega + "tea"), omega},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (multiLine ? " in a note" : " in a line"));
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            QLineEdit* line = nullptr;
            TWin1252TextEdit* note = nullptr;
            QWidget* edit = nullptr;
            if (multiLine) {
                edit = note = new TWin1252TextEdit(&window);
            } else {
                edit = line = new QLineEdit(&window);
                RestrictToWin1252(line);
            }
            layout->addWidget(edit);
            window.show();
            // The accepted prefix is typed first, so the check below proves that only the refused
            // input was lost.
            QTest::keyClicks(edit, "Te ");
            c.Type(edit);
            const QString text = line ? line->text() : note->toPlainText();
            EXPECT_EQ(text, QString("Te "));
            TMsgAsHint* hint = Win1252Hint(edit);
            ASSERT_NE(hint, nullptr);
            EXPECT_TRUE(hint->Showing());
            // The hint text must come from RefusedCharacterText for the same character, and that
            // text must contain the character itself.
            EXPECT_EQ(hint->Text(), RefusedCharacterText(c.Refused));
            EXPECT_TRUE(hint->Text().contains(c.Refused));
            EXPECT_EQ(hint->Control(), edit);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Alert hint and auto-size button

TEST(MsgAsHintTest, ShowsBelowTheControlFocusesItAndHidesAfterTimeout) {
    // A second edit takes the focus first, so the check that the alert moves the focus to its
    // control means something.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    window.resize(300, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();

    TMsgAsHint hint;
    EXPECT_EQ(hint.Timeout(), 2500);
    // The default timeout is 2500 ms; 50 ms lets the test see the hint hide on its own within the
    // 2000 ms wait below.
    hint.SetTimeout(50);
    hint.ShowAlert(edit, "You must enter a company name");
    EXPECT_TRUE(hint.Showing());
    EXPECT_EQ(hint.Text(), QString("You must enter a company name"));
    EXPECT_EQ(hint.Control(), edit);
    // The hint's top-left corner is the control's bottom-left corner in screen coordinates.
    QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
    EXPECT_EQ(hint.Geometry().topLeft(), below);
    // The bubble is no wider than the control, or than 80 pixels when the control is narrower.
    EXPECT_LE(hint.Geometry().width(), qMax(edit->width(), 80));
    EXPECT_EQ(edit->window()->focusWidget(), edit);
    QTRY_VERIFY_WITH_TIMEOUT(!hint.Showing(), 2000);
}

// A long alert wraps at the control's width, but never into a narrow column below a small
// control: every bubble is at least MinWrapWidth wide before it wraps, so they look alike.
TEST(MsgAsHintTest, LongTextWrapsAtTheControlWidthOrAReadableWidth) {
    const QString text = "This company already exists, please enter a different company name";
    const struct {
        int ControlWidth;
        int Expected;
    } cases[] = {
        {60, TMsgAsHint::MinWrapWidth},
        {120, TMsgAsHint::MinWrapWidth},
        {TMsgAsHint::MinWrapWidth + 40, TMsgAsHint::MinWrapWidth + 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ControlWidth);
        QLineEdit edit;
        edit.resize(c.ControlWidth, 22);
        edit.show();
        TMsgAsHint hint;
        hint.ShowAlert(&edit, text);
        EXPECT_EQ(hint.Geometry().width(), c.Expected);
        // Taller than one line of the application font plus 4 pixels, so the long message did
        // wrap.
        EXPECT_GT(hint.Geometry().height(), QFontMetrics(QApplication::font()).height() + 4);
        // Never more than three lines for a message of this length.
        EXPECT_LT(hint.Geometry().height(), 4 * QFontMetrics(QApplication::font()).height() + 8);
    }
    // A short alert under a narrow control keeps to its text.
    QLineEdit narrow;
    narrow.resize(60, 22);
    narrow.show();
    TMsgAsHint hint;
    hint.ShowAlert(&narrow, "Required");
    // A short text under a narrow control is not widened to MinWrapWidth; it can only be that wide
    // or narrower.
    EXPECT_LE(hint.Geometry().width(), TMsgAsHint::MinWrapWidth);
}

TEST(AutoSizeButtonTest, WidthIsCaptionPlusThirty) {
    QWidget parent;
    auto* button = new TAutoSizeButton(&parent);
    // The '&' is only an accelerator mark, so the width is measured on "Install Now".
    button->SetCaption("&Install Now");
    QFontMetrics metrics(button->font());
    EXPECT_EQ(button->width(), metrics.horizontalAdvance("Install Now") + 30);

    QFont bigger = button->font();
    bigger.setPointSize(bigger.pointSize() + 6);
    // Changing the font resizes the button again to the new text width plus 30.
    button->setFont(bigger);
    EXPECT_EQ(button->width(), QFontMetrics(bigger).horizontalAdvance("Install Now") + 30);

    TAutoSizeButton orphan;
    int before = orphan.width();
    orphan.SetCaption("A much longer caption than before");
    // A button without a parent keeps its width whatever caption it is given.
    EXPECT_EQ(orphan.width(), before); // no parent: left alone
}

// ---------------------------------------------------------------------------------------
// Task bar

TEST(VMGroupBarTest, CaptionPatterns) {
    // The cases show that matching ignores letter case and the '&' accelerator, that '*' matches
    // any run of characters, and that a pattern without '*' must match the whole caption.
    struct Case {
        const char* Pattern;
        const char* Caption;
        bool Matches;
    } cases[] = {
        {"*pay*", "Enter a new &payment", true},
        {"*PAY*", "Enter a new payment", true},
        {"*pay*", "Supplier list", false},
        {"**", "anything", true},
        {"*", "anything", true},
        {"*now", "Install &Now", true},
        {"*now", "Now install", false},
        {"add*", "&Add a new account...", true},
        {"add*", "Re-add", false},
        {"delete this supplier", "&Delete this supplier", true},
        {"delete this", "&Delete this supplier", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionMatches(c.Pattern, c.Caption), c.Matches)
            << c.Pattern << " / " << c.Caption;
}

// Each task's action appends its own caption when triggered, so the test can tell which task, and
// how many, were clicked.
TEST(VMGroupBarTest, SetClickByCaptionClicksTheFirstMatchingTask) {
    TVMGroupBar bar;
    std::vector<QString> clicked;
    auto addItem = [&](TVMGroup* group, const QString& caption) {
        auto* action = new QAction(caption, &bar);
        QObject::connect(action, &QAction::triggered,
                         [&clicked, caption] { clicked.push_back(caption); });
        group->AddItem(action);
    };
    TVMGroup* tasks = bar.AddGroup("Supplier Tasks");
    addItem(tasks, "&Enter a new invoice");
    tasks->AddSeparator();
    addItem(tasks, "Enter a new &Payment");
    addItem(tasks, "Pay this invoice");
    TVMGroup* other = bar.AddGroup("Other");
    addItem(other, "Payment methods");

    // "Pay this invoice" also matches, but only the first match in bar order is clicked.
    EXPECT_TRUE(bar.SetClickByCaption("*pay*"));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked.back(), QString("Enter a new &Payment"));

    // A "group/task" pattern first picks the group by its caption and then the task inside it.
    EXPECT_TRUE(bar.SetClickByCaption("oth*/*pay*"));
    EXPECT_EQ(clicked.back(), QString("Payment methods"));

    // "Other" holds no invoice task, so nothing is clicked and the count stays at two.
    EXPECT_FALSE(bar.SetClickByCaption("Other/*invoice*"));
    EXPECT_FALSE(bar.SetClickByCaption("nothing like this"));
    EXPECT_EQ(clicked.size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Splitter

TEST(SplitterTest, PositionFollowsPercentAndDragLimits) {
    TSplitter splitter;
    splitter.SetUsePercent(true);
    splitter.SetPercent(26);
    splitter.SetMinPercent(10);
    splitter.SetMaxPercent(33);
    splitter.SetMarginMin(60);
    splitter.SetMarginMax(399);
    splitter.resize(1000, 400);
    splitter.show();
    // 26 % of a 1000-pixel width gives 260.
    EXPECT_EQ(splitter.Position(), 260);
    splitter.resize(800, 400);
    // The resize after show is handled in the event loop, so it is flushed before the position is
    // read; 26 % of 800 is 208.
    QApplication::processEvents();
    EXPECT_EQ(splitter.Position(), 208);
    EXPECT_EQ(splitter.UpperLeft()->width(), 208);

    struct Case {
        int Width, Wanted, Expected;
    } cases[] = {
        {1000, 50, 100},  // 10 % beats the 60 pixel margin
        {1000, 500, 330}, // at most 33 %
        {500, 10, 60},    // the 60 pixel margin beats 10 %
        {700, 300, 231},  // 33 % of 700
        {560, 200, 156},  // room for 399 pixels and the bar on the right
    };
    // Each case resizes first, because DragLimit works from the splitter's current width.
    for (const Case& c : cases) {
        splitter.resize(c.Width, 400);
        QApplication::processEvents();
        EXPECT_EQ(splitter.DragLimit(c.Wanted), c.Expected) << c.Width << " " << c.Wanted;
    }
    splitter.SetPosition(120);
    EXPECT_EQ(splitter.Position(), 120);
    // Setting a pixel position updates the percentage: 120 of 560 pixels is about 21.43 %.
    EXPECT_NEAR(splitter.Percent(), 120 * 100.0 / 560, 0.01);
}

// ---------------------------------------------------------------------------------------
// Screens, switching and the registry

// What a notification is about, as the screens' log writes it.
QString ChangeName(const TChange& change) {
    // Supplier and Account kinds get names; any other kind is logged as its number, so an
    // unexpected notification still shows in the log.
    switch (change.What) {
    case TChanged::Supplier:
        return "supplier";
    case TChanged::Account:
        return "chart";
    default:
        return QString::number(static_cast<int>(change.What));
    }
}

// A screen that counts each hook the framework calls, with one edit as its first control and one
// action whose execute and update callbacks count their calls.
class TTestScreen : public TRzChildGroupBarForm {
public:
    explicit TTestScreen(QWidget* parent) : TRzChildGroupBarForm(parent) {
        Edit = new QLineEdit(pnlRight());
        RightLayout()->addWidget(Edit);
        SetFirstControl(Edit);
        Actions = new TActionList(this);
        // The first callback counts executions and the second counts updates, so the tests can
        // tell firing from updating.
        Action = Actions->Add(
            "acDo", "&Do it", [this] { ++Executed; }, [this](QAction*) { ++Updates; });
        // Registered at construction and removed in the destructor, so Alive holds exactly the
        // screens that still exist.
        Alive().push_back(this);
    }
    ~TTestScreen() override { std::erase(Alive(), this); }

    bool CanHide() override { return AllowHide; }
    bool FreeOnHide() override { return FreeMe; }
    void ReceiveBroadcast(const TChange& change) override {
        // The entry is "object name:kind"; the tests expect the registered class name there, such
        // as "SupplierForm:supplier".
        Log().push_back(objectName() + ":" + ChangeName(change));
    }
    void UpdateSelection() override { ++SelectionUpdates; }
    void RebuildTasks() override { ++TaskRebuilds; }
    void RefreshScreen() override {
        TRzChildGroupBarForm::RefreshScreen();
        ++Refreshes;
    }

    // Function-local statics are shared by every instance and every test; the fixture's SetUp
    // clears the log.
    static std::vector<TTestScreen*>& Alive() {
        static std::vector<TTestScreen*> alive;
        return alive;
    }
    static std::vector<QString>& Log() {
        static std::vector<QString> log;
        return log;
    }
    static inline bool FreeNext = false;

    QLineEdit* Edit;
    TActionList* Actions;
    QAction* Action;
    bool AllowHide = true;
    // FreeNext is copied at construction, so changing it later does not affect screens that
    // already exist.
    bool FreeMe = FreeNext;
    int Executed = 0, Updates = 0, SelectionUpdates = 0, TaskRebuilds = 0, Refreshes = 0;
};

class TMainReceiver : public IBroadcastReceiver {
public:
    // Prefixed "main:" so the log shows whether the main window heard a broadcast before the
    // screens.
    void ReceiveBroadcast(const TChange& change) override {
        TTestScreen::Log().push_back("main:" + ChangeName(change));
    }
};

class ScreenSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before registering so that nothing left by an earlier test stays in the
        // registry.
        ClearScreenRegistry();
        TTestScreen::Log().clear();
        TTestScreen::FreeNext = false;
        // Three class names all build TTestScreen; ChartForm is only given a page in the
        // free-on-hide test.
        RegisterScreenClass<TTestScreen>("SupplierForm");
        RegisterScreenClass<TTestScreen>("InvoiceListForm");
        RegisterScreenClass<TTestScreen>("ChartForm");
        System = std::make_unique<TDBSystem>();
        AttachScreensTo(System.get()); // as the main window does with its company
        Window.resize(1000, 600);
        Pages = new TPageControl(&Window);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Pages);
        Suppliers = AddScreen(Pages, "SupplierForm", "Suppliers");
        Invoices = AddScreen(Pages, "InvoiceListForm", "Invoices");
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    void TearDown() override {
        ClearScreenRegistry();
        UnregisterScreenClasses();
    }
    // The static_cast relies on every class registered in SetUp being TTestScreen.
    TTestScreen* Screen(TTabSheet* sheet) { return static_cast<TTestScreen*>(GetChildForm(sheet)); }

    std::unique_ptr<TDBSystem> System;
    QWidget Window;
    TPageControl* Pages = nullptr;
    TTabSheet* Suppliers = nullptr;
    TTabSheet* Invoices = nullptr;
};

TEST_F(ScreenSwitchTest, UnknownClassesAddNoPage) {
    EXPECT_EQ(AddScreen(Pages, "NoSuchForm", "Nothing"), nullptr);
    EXPECT_EQ(Pages->PageCount(), 2);
    // The class name is looked up without regard to letter case.
    EXPECT_EQ(FindScreenTab("suppliERForm"), Suppliers);
    EXPECT_EQ(FindScreenTab("NoSuchForm"), nullptr);
    EXPECT_EQ(Suppliers->Caption(), QString("Suppliers"));
}

TEST_F(ScreenSwitchTest, TaskBarWidthIsCarriedFromScreenToScreen) {
    TRzChildForm* shown = SwitchTo(Pages, Suppliers);
    ASSERT_EQ(shown, Screen(Suppliers));
    EXPECT_TRUE(shown->isVisible());
    auto* suppliers = Screen(Suppliers);
    suppliers->VSplitter()->SetPosition(300);

    shown = SwitchTo(Pages, Invoices);
    ASSERT_EQ(shown, Screen(Invoices));
    // The task bar width of the screen being hidden is kept in the page control's Tag and applied
    // to the screen being shown.
    EXPECT_EQ(Pages->Tag(), 300);
    EXPECT_EQ(Screen(Invoices)->VSplitter()->Position(), 300);
    EXPECT_FALSE(suppliers->isVisible());
    EXPECT_EQ(Pages->ActivePage(), Invoices);

    // The same page again changes nothing.
    EXPECT_EQ(SwitchTo(Pages, Invoices), Screen(Invoices));
    // No page: the shown screen is hidden and returned.
    EXPECT_EQ(SwitchTo(Pages, nullptr), Screen(Invoices));
    EXPECT_FALSE(Screen(Invoices)->IsScreenShown());
}

TEST_F(ScreenSwitchTest, AScreenThatCannotBeHiddenStays) {
    SwitchTo(Pages, Suppliers);
    Screen(Suppliers)->AllowHide = false;
    // When the shown screen refuses to hide, SwitchTo returns that screen and the active page
    // stays where it was.
    EXPECT_EQ(SwitchTo(Pages, Invoices), Screen(Suppliers));
    EXPECT_EQ(Pages->ActivePage(), Suppliers);
    EXPECT_TRUE(Screen(Suppliers)->IsScreenShown());
}

TEST_F(ScreenSwitchTest, HiddenScreensActionsNeitherFireNorUpdate) {
    SwitchTo(Pages, Suppliers);
    auto* suppliers = Screen(Suppliers);
    suppliers->Action->trigger();
    EXPECT_EQ(suppliers->Executed, 1);
    SwitchTo(Pages, Invoices);
    // Hiding a screen turns its action list off, so neither triggering, UpdateActions nor
    // IdleUpdate reaches the callbacks until it is shown again.
    EXPECT_FALSE(suppliers->Actions->Active());
    suppliers->Action->trigger();
    suppliers->Actions->UpdateActions();
    int updates = suppliers->Updates;
    suppliers->IdleUpdate();
    EXPECT_EQ(suppliers->Executed, 1);
    EXPECT_EQ(suppliers->Updates, updates);
    SwitchTo(Pages, Suppliers);
    EXPECT_TRUE(suppliers->Actions->Active());
    suppliers->Action->trigger();
    EXPECT_EQ(suppliers->Executed, 2);
}

// Requests are handled after the current event, in the order posted, and dropped for a target
// destroyed before the queue runs.
TEST(RequestQueueTest, RequestsWaitForTheQueueAndSkipDestroyedTargets) {
    // Derives from QObject as well as IRequestTarget and records the action of each request it
    // handles in the caller's vector.
    class TLog : public QObject, public IRequestTarget {
    public:
        TLog(std::vector<TScreenAction>& got) : FGot(got) {}
        void HandleRequest(const TScreenRequest& request) override {
            FGot.push_back(request.Action);
        }

    private:
        std::vector<TScreenAction>& FGot;
    };
    std::vector<TScreenAction> keptGot, goneGot;
    TLog kept(keptGot);
    auto gone = std::make_unique<TLog>(goneGot);
    PostRequestTo(&kept, {TScreenAction::ShowInvoices});
    PostRequestTo(gone.get(), {TScreenAction::ShowPayments});
    PostRequestTo(&kept, {TScreenAction::ShowSuppliers});
    // A request for no target is dropped: only the two requests for the kept target are handled.
    PostRequestTo(nullptr, {TScreenAction::ShowCreditNotes});
    // Posting handles nothing at once; the requests wait for the event loop.
    EXPECT_TRUE(keptGot.empty());
    gone.reset();
    QApplication::processEvents();
    EXPECT_EQ(keptGot, (std::vector{TScreenAction::ShowInvoices, TScreenAction::ShowSuppliers}));
    EXPECT_TRUE(goneGot.empty());
}

TEST_F(ScreenSwitchTest, SelectFirstControlMessageFocusesIt) {
    SwitchTo(Pages, Invoices);
    auto* invoices = Screen(Invoices);
    invoices->Post({TScreenAction::SelectFirstControl});
    // Right after Post the focus has not moved yet, which shows that the request is queued and not
    // handled at once.
    EXPECT_NE(invoices->Edit->window()->focusWidget(), invoices->Edit); // posted, not sent
    QTRY_VERIFY(invoices->Edit->window()->focusWidget() == invoices->Edit);
}

TEST_F(ScreenSwitchTest, BroadcastsGoToMainWindowThenScreensInOrder) {
    TMainReceiver main;
    System->SetMainReceiver(&main);
    System->Broadcast({TChanged::Supplier, TChangeKind::Changed});
    std::vector<QString> expected{"main:supplier", "SupplierForm:supplier",
                                  "InvoiceListForm:supplier"};
    // The main receiver hears first, then the screens in the order their pages were added.
    EXPECT_EQ(TTestScreen::Log(), expected);
    // Reset because the receiver is a local object while System lives until the fixture is
    // destroyed.
    System->SetMainReceiver(nullptr);
}

TEST_F(ScreenSwitchTest, ScreenFreedOnHideIsRebuiltAndNeverReached) {
    TTestScreen::FreeNext = true;
    TTabSheet* chart = AddScreen(Pages, "ChartForm", "Select an Account Code");
    // FreeNext is true only while the chart screen is built, so it alone is freed on hide.
    TTestScreen::FreeNext = false;
    SwitchTo(Pages, chart);
    // QPointer becomes null once the screen is deleted, which is checked after the deferred
    // deletes run.
    QPointer<TTestScreen> first = Screen(chart);
    ASSERT_TRUE(first);
    SwitchTo(Pages, Suppliers);
    EXPECT_EQ(GetChildForm(chart), nullptr);
    EXPECT_EQ(FindScreen("ChartForm"), nullptr);
    TTestScreen::Log().clear();
    // The hidden chart screen is already out of the registry, so the broadcast must not reach it
    // even though it is not yet deleted.
    System->Broadcast({TChanged::Account, TChangeKind::General});
    for (const QString& line : TTestScreen::Log())
        EXPECT_FALSE(line.startsWith("ChartForm"));
    // The screen is freed by a deferred delete, so the pending deletes are run before checking.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    TTestScreen::FreeNext = true;
    // Switching to the page builds a new screen, registered under its class name again, which then
    // receives broadcasts.
    TRzChildForm* again = SwitchTo(Pages, chart);
    TTestScreen::FreeNext = false;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FindScreen("ChartForm"), again);
    TTestScreen::Log().clear();
    System->Broadcast({TChanged::Account, TChangeKind::General});
    EXPECT_NE(std::find(TTestScreen::Log().begin(), TTestScreen::Log().end(), "ChartForm:chart"),
              TTestScreen::Log().end());
}

TEST_F(ScreenSwitchTest, MissingSheetFailsTheArgumentCheck) {
    struct Case {
        std::function<void()> Call;
        const char* Where;
    } cases[] = {
        {[] { GetChildForm(nullptr); }, "cfUtils.GetChildForm"},
        {[] { HideTabSheet(nullptr); }, "cfUtils.HideTabSheet"},
    };
    for (const Case& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no error from " << c.Where;
        } catch (const EmtCheckFailed& e) {
            // The error text must name the parameter ATabSheet and the function as
            // "cfUtils.<name>".
            std::string text = e.what();
            EXPECT_NE(text.find("ATabSheet"), std::string::npos) << text;
            EXPECT_NE(text.find(c.Where), std::string::npos) << text;
        }
    }
}

TEST_F(ScreenSwitchTest, RefreshRequestedWhileHiddenRunsWhenShown) {
    auto* invoices = Screen(Invoices);
    // While the screen is hidden a refresh request is only marked pending; showing the screen runs
    // it once and clears the mark.
    invoices->RequestRefresh();
    EXPECT_TRUE(invoices->RefreshPending());
    EXPECT_EQ(invoices->Refreshes, 0);
    SwitchTo(Pages, Invoices);
    EXPECT_EQ(invoices->Refreshes, 1);
    EXPECT_FALSE(invoices->RefreshPending());
    invoices->RequestRefresh();
    // Once the screen is shown, a request refreshes at once.
    EXPECT_EQ(invoices->Refreshes, 2);
}

TEST_F(ScreenSwitchTest, DirtyFlagsAreHandledOnceAtIdleTime) {
    SwitchTo(Pages, Suppliers);
    auto* suppliers = Screen(Suppliers);
    // Idle work left over from the switch is flushed first, so the counts taken next are a stable
    // baseline.
    QApplication::processEvents();
    int selection = suppliers->SelectionUpdates, tasks = suppliers->TaskRebuilds;
    suppliers->MarkSelectionDirty();
    // Two marks before idle time lead to one UpdateSelection, and only at the next pass of the
    // event loop.
    suppliers->MarkSelectionDirty();
    EXPECT_EQ(suppliers->SelectionUpdates, selection);
    QApplication::processEvents();
    EXPECT_EQ(suppliers->SelectionUpdates, selection + 1);
    EXPECT_EQ(suppliers->TaskRebuilds, tasks);

    int record = 0;
    int changes = 0;
    QObject::connect(suppliers, &TRzChildGroupBarForm::SelectedItemChanged, [&] { ++changes; });
    suppliers->SetSelectedItem(&record);
    // Selecting the same item again emits no second signal; the first change marks the tasks
    // dirty, and they are rebuilt at idle time.
    suppliers->SetSelectedItem(&record);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(suppliers->TasksDirty());
    QApplication::processEvents();
    EXPECT_EQ(suppliers->TaskRebuilds, tasks + 1);

    int modes = 0;
    QObject::connect(suppliers, &TRzChildGroupBarForm::ModeChanged, [&] { ++modes; });
    suppliers->SetMode(2);
    // Setting the same mode twice signals once.
    suppliers->SetMode(2);
    EXPECT_EQ(modes, 1);
    EXPECT_EQ(suppliers->Mode(), 2);
}

} // namespace
