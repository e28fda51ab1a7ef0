#include "app/EntryEdits.h"

#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/Win1252Edit.h"
#include "model/DateUtils.h"
#include "model/MoneyUtils.h"
#include "transactions/EditHelpers.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void Enter(QWidget& edit) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
}

void Leave(QWidget& edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
}

// Types text into the edit as a user does and presses Enter, which ends the edit.
void TypeDate(TDateEdit& edit, const QString& text) {
    edit.clear();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

// Enters the edit, replaces its text by typing, and leaves it.
void TypeMoney(TMoneyEdit& edit, const QString& text) {
    Enter(edit);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
    Leave(edit);
}

struct TDateCase {
    const char* Typed;
    int Year, Month, Day; // 0: no date
    const char* Shown;    // the text after the edit ended
};

TEST(DateEditTest, TypedTextsBecomeDaysAndShowOneWay) {
    const TDateCase cases[] = {
        {"1/2/26", 2026, 2, 1, "01/02/2026"},
        {"1/2/2026", 2026, 2, 1, "01/02/2026"},
        {"01/02/26", 2026, 2, 1, "01/02/2026"},
        {"13/12/2026", 2026, 12, 13, "13/12/2026"},
        {"31/12/99", 2099, 12, 31, "31/12/2099"},
        {"29/2/24", 2024, 2, 29, "29/02/2024"},
        {"2026-12-13", 2026, 12, 13, "13/12/2026"},
        // No such day, or no date at all: the text stays for the check to name.
        {"29/2/25", 0, 0, 0, "29/2/25"},
        {"31/4/2026", 0, 0, 0, "31/4/2026"},
        {"12/2026", 0, 0, 0, "12/2026"},
        {"", 0, 0, 0, ""},
        // Letters cannot be typed.
        {"1/ab2/26", 2026, 2, 1, "01/02/2026"},
    };
    TDateEdit edit;
    for (const TDateCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TypeDate(edit, QString::fromLatin1(c.Typed));
        const Date expected = c.Year ? EncodeDate(c.Year, c.Month, c.Day) : NoDate;
        EXPECT_EQ(GetDateEditValue(&edit), expected);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
    }
}

TEST(DateEditTest, SettingShowsTheDayAndNothingClears) {
    TDateEdit edit;
    SetDateEditValue(&edit, EncodeDate(2026, 3, 5));
    EXPECT_EQ(edit.text(), "05/03/2026");
    EXPECT_EQ(GetDateEditValue(&edit), EncodeDate(2026, 3, 5));
    for (Date nothing : {NoDate, Date(-4)}) {
        SetDateEditValue(&edit, EncodeDate(2026, 3, 5));
        SetDateEditValue(&edit, nothing);
        EXPECT_TRUE(edit.text().isEmpty());
        EXPECT_EQ(GetDateEditValue(&edit), NoDate);
    }
}

TEST(DateEditTest, ChangeIsReportedOnlyWhenTheDateChanged) {
    TDateEdit edit;
    int changes = 0;
    QObject::connect(&edit, &TDateEdit::DateChanged, [&] { ++changes; });
    TypeDate(edit, "1/2/26");
    EXPECT_EQ(changes, 1);
    // The same day typed another way is no change.
    TypeDate(edit, "01/02/2026");
    EXPECT_EQ(changes, 1);
    TypeDate(edit, "2/2/26");
    EXPECT_EQ(changes, 2);
}

struct TValidateCase {
    const char* Typed;
    const char* Error;
};

TEST(DateEditTest, ValidationNamesTheLimitsAndResetsOnlyWhenAsked) {
    const TValidateCase cases[] = {
        {"01/01/2000", ""},
        {"31/12/2099", ""},
        {"31/12/1999", "The minimum date allowed is 01/01/2000"},
        {"01/01/2100", "The maximum date allowed is 31/12/2099"},
        {"", "Please enter a valid date"},
        {"30/2/26", "Please enter a valid date"},
    };
    const Date session = EncodeDate(2026, 12, 13);
    for (const TValidateCase& c : cases) {
        for (bool reset : {false, true}) {
            SCOPED_TRACE(std::string(c.Typed) + (reset ? " reset" : ""));
            TDateEdit edit;
            TypeDate(edit, QString::fromLatin1(c.Typed));
            const QString before = edit.text();
            EXPECT_EQ(ValidateDateEdit(&edit, reset, session), c.Error);
            if (*c.Error && reset)
                EXPECT_EQ(GetDateEditValue(&edit), session);
            else
                EXPECT_EQ(edit.text(), before);
        }
    }
}

TEST(DateEditTest, CalendarOpensOnTheDateAndAPickedDayIsTaken) {
    TDateEdit edit;
    edit.SetPopupDefault(EncodeDate(2026, 12, 13));
    edit.show();
    int changes = 0;
    QObject::connect(&edit, &TDateEdit::DateChanged, [&] { ++changes; });

    // Empty: the calendar opens on the session date.
    edit.CalendarButton()->trigger();
    ASSERT_TRUE(edit.CalendarShowing());
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2026, 12, 13));
    edit.HideCalendar();

    SetDateEditValue(&edit, EncodeDate(2025, 7, 9));
    edit.ShowCalendar();
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2025, 7, 9));
    emit edit.Calendar()->clicked(QDate(2025, 7, 21));
    EXPECT_FALSE(edit.CalendarShowing());
    EXPECT_EQ(edit.text(), "21/07/2025");
    EXPECT_EQ(changes, 1);

    // A read-only edit has no calendar.
    edit.setReadOnly(true);
    edit.ShowCalendar();
    EXPECT_FALSE(edit.CalendarShowing());
}

struct TMoneyCase {
    const char* Typed;
    Money Cents;
    bool Empty;
    const char* Shown;
};

TEST(MoneyEditTest, TypedTextsBecomeCentsAndShowInTheFormat) {
    const TMoneyCase cases[] = {
        {"1234.56", 123456, false, "$1,234.56"},
        {"1,234.56", 123456, false, "$1,234.56"},
        {"$1,234.56", 123456, false, "$1,234.56"},
        {"115", 11500, false, "$115.00"},
        {".5", 50, false, "$0.50"},
        {"-5", -500, false, "-$5.00"},
        // Halves go to the even cent.
        {"0.125", 12, false, "$0.12"},
        {"0.135", 14, false, "$0.14"},
        // At most twelve characters can be typed.
        {"9999999999.999", 999999999990, false, "$9,999,999,999.90"},
        {"", 0, true, ""},
        // Letters cannot be typed.
        {"1x2", 1200, false, "$12.00"},
    };
    TMoneyEdit edit;
    for (const TMoneyCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TypeMoney(edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(GetMoneyEditValue(&edit), c.Cents);
        EXPECT_EQ(edit.IsEmpty(), c.Empty);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
    }
}

TEST(MoneyEditTest, TypingShowsThePlainAmountAndIsReadBeforeLeaving) {
    TMoneyEdit edit;
    SetMoneyEditValue(&edit, 123456);
    EXPECT_EQ(edit.text(), "$1,234.56");
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    Enter(edit);
    EXPECT_EQ(edit.text(), "1234.56");
    EXPECT_EQ(edit.maxLength(), MoneyEditLength);
    edit.selectAll();
    QTest::keyClicks(&edit, "99.5");
    // A shortcut may save while the edit still has the focus.
    EXPECT_EQ(GetMoneyEditValue(&edit), 9950);
    Leave(edit);
    EXPECT_EQ(edit.text(), "$99.50");
}

TEST(MoneyEditTest, ARefusedAmountKeepsThePreviousValue) {
    TMoneyEdit edit;
    SetMoneyEditValue(&edit, 11500);
    std::vector<Money> asked;
    edit.SetValidateHandler([&](Money value) {
        asked.push_back(value);
        return value >= 0;
    });
    int changes = 0;
    QObject::connect(&edit, &TMoneyEdit::ValueChanged, [&] { ++changes; });

    TypeMoney(edit, "-20");
    EXPECT_EQ(GetMoneyEditValue(&edit), 11500);
    EXPECT_EQ(edit.text(), "$115.00");
    EXPECT_EQ(changes, 0);

    TypeMoney(edit, "20");
    EXPECT_EQ(GetMoneyEditValue(&edit), 2000);
    EXPECT_EQ(changes, 1);

    // Retyping the same amount asks nothing and changes nothing.
    TypeMoney(edit, "20.00");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(asked, (std::vector<Money>{-2000, 2000}));
}

TEST(MoneyEditTest, AnAmountBeyondTheMaximumIsRefusedWithItsAlert) {
    TMoneyEdit edit;
    std::vector<Money> asked;
    edit.SetValidateHandler([&](Money value) {
        asked.push_back(value);
        return true;
    });
    TypeMoney(edit, "10000000000"); // the maximum itself
    EXPECT_EQ(GetMoneyEditValue(&edit), MaxMoneyAmount);
    EXPECT_EQ(edit.Alert(), nullptr);

    for (const char* typed : {"10000000001", "-10000000001"}) {
        SCOPED_TRACE(typed);
        TypeMoney(edit, typed);
        EXPECT_EQ(GetMoneyEditValue(&edit), MaxMoneyAmount);
        EXPECT_EQ(edit.text(), "$10,000,000,000.00");
        // The alert follows the focus change that ended the typing.
        QCoreApplication::processEvents();
        ASSERT_NE(edit.Alert(), nullptr);
        EXPECT_TRUE(edit.Alert()->Showing());
        EXPECT_EQ(edit.Alert()->Text(), "The amount must not be more than 10,000,000,000.00.");
        edit.Alert()->Hide();
    }
    // The screen is never asked about an amount beyond the maximum.
    EXPECT_EQ(asked, (std::vector<Money>{MaxMoneyAmount}));
}

// A character that is no part of an amount is refused where it is typed or pasted, and the
// alert under the edit names it: typed "12abc.5x" is never taken as 12.50 unseen.
TEST(MoneyEditTest, LettersAreRefusedVisibly) {
    QWidget window;
    auto* edit = new TMoneyEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    Enter(*edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, "12a");
    EXPECT_EQ(edit->text(), "12");
    TMsgAsHint* hint = Win1252Hint(edit);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->Showing());
    EXPECT_EQ(hint->Text(), RefusedAmountCharacterText(u'a'));
    EXPECT_EQ(hint->Text(), "The character \"a\" is not part of an amount, so it was not added");
    hint->Hide();

    // Every character of an amount is taken without a word.
    QTest::keyClicks(edit, ",345.5");
    EXPECT_EQ(edit->text(), "12,345.5");
    EXPECT_FALSE(hint->Showing());

    // A paste holding a letter is refused whole, naming the first one.
    QApplication::clipboard()->setText("12abc.5x");
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), "12,345.5");
    EXPECT_TRUE(hint->Showing());
    EXPECT_EQ(hint->Text(), RefusedAmountCharacterText(u'a'));
    Leave(*edit);
    EXPECT_EQ(GetMoneyEditValue(edit), 1234550);
}

TEST(MoneyEditTest, ANeverEmptyEditHoldsZero) {
    TMoneyEdit edit;
    EXPECT_TRUE(edit.IsEmpty());
    edit.SetNeverEmpty(true);
    EXPECT_EQ(edit.text(), "$0.00");
    SetMoneyEditValue(&edit, 500);
    TypeMoney(edit, "");
    EXPECT_FALSE(edit.IsEmpty());
    EXPECT_EQ(edit.text(), "$0.00");
    edit.ClearValue();
    EXPECT_EQ(edit.text(), "$0.00");
}

struct TFormatCase {
    const char* Format;
    const char* Thousands;
    const char* Point;
    Money Cents;
    const char* Shown; // Windows-1252
    bool ReadsBack = true;
};

TEST(MoneyEditTest, FormatsFollowTheDisplayFormatAndSeparators) {
    const TFormatCase cases[] = {
        {"$,0.00;-$,0.00", ",", ".", 12345678, "$123,456.78"},
        {"$,0.00;-$,0.00", ",", ".", -5, "-$0.05"},
        {"\xA3,0.00;-\xA3,0.00", ",", ".", 123456,
         "\xA3"
         "1,234.56"},
        {"\xA3,0.00;-\xA3,0.00", ",", ".", -500,
         "-\xA3"
         "5.00"},
        {"$,0.00;-$,0.00", ".", ",", 123456, "$1.234,56"},
        {"$0.00", ",", ".", 123456, "$1234.56"},
        {"$0.00", ",", ".", -123456, "-$1234.56"},
        {"$,0.00;($,0.00)", ",", ".", -100000, "($1,000.00)", false},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Format);
        TMoneyEdit edit;
        edit.SetFormat(TMoneyFormat::FromDisplayFormat(c.Format, c.Thousands, c.Point));
        SetMoneyEditValue(&edit, c.Cents);
        EXPECT_EQ(edit.text(), ToQ(c.Shown));
        if (!c.ReadsBack) continue;
        // What is shown reads back as the same amount.
        TypeMoney(edit, edit.text());
        EXPECT_EQ(GetMoneyEditValue(&edit), c.Cents);
    }
}

struct TGridCase {
    const char* Cell;
    Money Cents;
};

TEST(GridMoneyTest, CellsReadBackAsCents) {
    const TGridCase cases[] = {
        {"$1,234.56", 123456},
        {"-$5.00", -500},
        {"", 0},
        {"-", 0},
        {"  15.00 ", 1500},
        {"<FONT color=\"clred\">$2.50</FONT>", 250},
        {"0.125", 12},
        {"n/a", 0},
        {"\xA3"
         "7.00",
         700},
    };
    TGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    for (const TGridCase& c : cases) {
        SCOPED_TRACE(c.Cell);
        grid.SetCellText(2, 1, c.Cell);
        EXPECT_EQ(GetGridMoney(&grid, 2, 1), c.Cents);
    }
    // Outside the grid there is nothing to read.
    EXPECT_EQ(GetGridMoney(&grid, 5, 1), 0);
    EXPECT_EQ(GetGridMoney(&grid, 2, 7), 0);
}

} // namespace

namespace {

// A click into a money or date edit selects what it holds, so that typing replaces it.
TEST(EntryEditTest, AClickIntoTheEditSelectsItsTextSoThatTypingReplacesIt) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* money = new TMoneyEdit(&window);
    auto* date = new TDateEdit(&window);
    money->move(0, 40);
    money->resize(120, 24);
    date->move(0, 80);
    date->resize(120, 24);
    SetMoneyEditValue(money, 0);
    SetDateEditValue(date, EncodeDate(2010, 3, 31));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Clicked left of the text: in the money edit, before the right-aligned amount; in the
    // date edit, before the day.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(money), static_cast<QLineEdit*>(date)}) {
        other->setFocus();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, edit == money ? "50" : "5/4/10");
    }
    other->setFocus();
    EXPECT_EQ(GetMoneyEditValue(money), 5000);
    EXPECT_EQ(money->text(), "$50.00");
    EXPECT_EQ(GetDateEditValue(date), EncodeDate(2010, 4, 5));
}

} // namespace
