#pragma once

#include "common/Values.h"

#include <QDate>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QCalendarWidget;
class QFrame;
class TDBSystem;
class TGrid;
class TMsgAsHint;

// The entry screens' date edit: takes a date as the user types it (d/m/yy, d/m/yyyy, dd/mm/yy,
// two-digit years being 20yy, or YYYY-MM-DD) and shows it as dd/mm/yyyy once the edit ends; a
// button at its right end pops up a calendar. Text that is no date stays as typed, so that the
// screen's check can name it.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The day number of the text, or 0 when it is empty or no date.
    Date Value() const;
    // 0 or less clears the edit.
    void SetValue(Date date);

    // The calendar pop-up, opened on the current date (or the session date given by
    // SetPopupDefault when the edit holds none).
    void ShowCalendar();
    void HideCalendar();
    bool CalendarShowing() const;
    QCalendarWidget* Calendar() const { return FCalendar; }
    QAction* CalendarButton() const { return FButton; }
    void SetPopupDefault(Date date) { FPopupDefault = date; }

signals:
    // The user changed the date: an edit that ended, or a day picked in the calendar.
    void DateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Finished();
    void Picked(QDate date);
    bool FSelectOnRelease = false;

    QAction* FButton = nullptr;
    QFrame* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
    Date FPopupDefault = NoDate;
    QString FLastText;
};

// The alert of a money edit that refuses a typed or pasted character: "The character \"a\" is
// not part of an amount, so it was not added".
QString RefusedAmountCharacterText(QChar character);
// Makes a one-line edit take only the characters of an amount, naming a refused one.
void RestrictToAmount(QLineEdit* edit);

// How a money edit shows its value when it does not have the focus: the company's display
// format ("$,0.00;-$,0.00": the text before the digits of each section, thousands grouping when
// the pattern has a comma, the number of decimals) with the user's separators.
struct TMoneyFormat {
    QString PositivePrefix = "$";
    QString PositiveSuffix;
    QString NegativePrefix = "-$";
    QString NegativeSuffix;
    bool Grouping = true;
    int Decimals = 2;
    QString ThousandSeparator = ",";
    QString DecimalPoint = ".";

    // The format from a display-format text (Windows-1252) and the separators.
    static TMoneyFormat FromDisplayFormat(std::string_view format,
                                          std::string_view thousandSeparator = ",",
                                          std::string_view decimalPoint = ".");
    QString Format(Money cents) const;
};

// The entry screens' money edit: right-aligned, at most MoneyEditLength typed characters. While
// it has the focus it holds the plain amount as typed ("1234.56"); otherwise it shows the amount
// in the money format. It may be empty (reads as 0) unless it is set never to be. An amount
// beyond MaxMoneyAmount is refused with its alert, and the previous value stays.
class TMoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    // Decides whether a value the user typed is taken; a refusal keeps the previous value (the
    // handler shows why).
    using TValidateHandler = std::function<bool(Money value)>;

    explicit TMoneyEdit(QWidget* parent = nullptr);

    // The amount in cents: what is being typed when the edit has the focus, else the value held;
    // 0 when empty.
    Money Value() const;
    bool IsEmpty() const;
    void SetValue(Money cents);
    void ClearValue();

    void SetFormat(const TMoneyFormat& format);
    const TMoneyFormat& Format() const { return FFormat; }
    // An emptied edit then holds 0.
    void SetNeverEmpty(bool neverEmpty);
    void SetValidateHandler(TValidateHandler handler) { FValidate = std::move(handler); }

    // Ends the typing as leaving the edit does: the typed amount is checked and taken (or
    // refused), the text shown in the format. True when the value was taken or unchanged.
    bool Commit();
    // The edit's own alert hint (made by its first refusal of an amount beyond the maximum).
    TMsgAsHint* Alert() const;

signals:
    // The user changed the amount (a typed amount was taken).
    void ValueChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The held value in the form for typing, or shown in the format.
    void ShowEditText();
    void ShowDisplayText();
    // The typed text as cents; false for text that is no amount, or one beyond the maximum
    // (aboveMaximum is then set). Empty text gives none.
    bool ParseTyped(std::optional<Money>& value, bool* aboveMaximum = nullptr) const;
    void ShowAboveMaximum();

    std::optional<Money> FValue;
    TMoneyFormat FFormat;
    bool FNeverEmpty = false;
    bool FEditing = false;
    // A click that gave the focus selects the amount once the button is released.
    bool FSelectOnRelease = false;
    TValidateHandler FValidate;
};

// The money format of the company's display format and the user's separators, given to the edit.
void ApplyMoneyFormat(TMoneyEdit* edit, const TDBSystem& system);

// The shared edit helpers of the entry screens.
// The edit's day number; 0 when it is empty or holds no positive date.
Date GetDateEditValue(const TDateEdit* edit);
// Shows the day; 0 or less clears the edit.
void SetDateEditValue(TDateEdit* edit, Date date);
// "" when the date is good, else the date message; on error with reset the edit takes resetDate
// (the session date).
std::string ValidateDateEdit(TDateEdit* edit, bool reset, Date resetDate);
// The amount × 100, rounded to the nearest cent, halves to even.
Money GetMoneyEditValue(const TMoneyEdit* edit);
// Shows cents / 100.
void SetMoneyEditValue(TMoneyEdit* edit, Money cents);
// The cell's amount in cents, without mark-up, currency sign and thousands separators; an empty
// cell or a lone "-" reads as 0.
Money GetGridMoney(const TGrid* grid, int column, int row, std::string_view thousandSeparator = ",",
                   std::string_view decimalPoint = ".");
