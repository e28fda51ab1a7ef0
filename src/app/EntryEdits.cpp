/*
 * Supplies the program's date and money line edits and the helpers around them. TDateEdit accepts
 * up to ten typed characters, turns any parsed date into the long form when editing finishes, and
 * offers a calendar pop-up bounded by MinEditDate and MaxEditDate; both paths emit DateChanged.
 * TMoneyEdit holds an optional amount in cents. While focused it shows plain text; on focus loss
 * or Enter, Commit parses the text, checks the maximum and FValidate, and redisplays it through
 * TMoneyFormat. The free helpers accept null edits and out-of-range grid cells, returning NoDate
 * or 0.
 */
#include "app/EntryEdits.h"

#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/Win1252Edit.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/MoneyUtils.h"
#include "transactions/EditHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The characters an amount is typed with: what ParseMoneyText reads.
const char* const MoneyCharacters = "0123456789 ,.'+-$\u00A3";

// Takes only the characters of an amount; a key or a paste holding another is refused with an
// alert under the edit that names it, as the text edits do, rather than dropped unseen.
class TMoneyValidator : public QValidator {
public:
    using QValidator::QValidator;
    // A single foreign character makes the whole input Invalid, so QLineEdit keeps its previous
    // text. The alert names the first refused character and is shown only while the edit is
    // visible.
    State validate(QString& input, int&) const override {
        static const QString allowed = QString::fromUtf8(MoneyCharacters);
        for (QChar c : input) {
            if (allowed.contains(c)) continue;
            if (auto* edit = qobject_cast<QWidget*>(parent()); edit && edit->isVisible())
                ShowRefusal(edit, RefusedAmountCharacterText(c));
            return Invalid;
        }
        return Acceptable;
    }
};

QDate ToQDate(Date date) {
    int year, month, day;
    // Day 0 and below mean no date; those days and any that DecodeDate rejects give an invalid
    // QDate.
    if (date <= 0 || !DecodeDate(date, year, month, day)) return QDate();
    return QDate(year, month, day);
}

Date FromQDate(QDate date) {
    if (!date.isValid()) return NoDate;
    const Date result = EncodeDate(date.year(), date.month(), date.day());
    // EncodeDate reports an impossible day as BadDate, and that is mapped to NoDate.
    return result == BadDate ? NoDate : result;
}

} // namespace

// --- TDateEdit -----------------------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) {
    // Digits and the separators of the forms accepted; "2026-12-13" is the longest.
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9/.\\-]{0,10}"), this));
    setMaxLength(10);
    // The trailing arrow action opens the calendar, like a combo box's drop-down button.
    FButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    FButton->setToolTip(tr("Calendar"));
    connect(FButton, &QAction::triggered, this, &TDateEdit::ShowCalendar);

    // A Qt::Popup frame closes on a click outside it; because it is parented to the edit, it is
    // deleted with the edit.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(FPopup);
    FCalendar->setGridVisible(true);
    FCalendar->setMinimumDate(ToQDate(MinEditDate()));
    FCalendar->setMaximumDate(ToQDate(MaxEditDate()));
    layout->addWidget(FCalendar);
    // A single click, and also Enter or a double-click on a day, picks that day.
    connect(FCalendar, &QCalendarWidget::clicked, this, &TDateEdit::Picked);
    connect(FCalendar, &QCalendarWidget::activated, this, &TDateEdit::Picked);

    // editingFinished fires on Enter or on focus loss; Finished reformats the text and reports
    // only real changes.
    connect(this, &QLineEdit::editingFinished, this, &TDateEdit::Finished);
}

Date TDateEdit::Value() const {
    Date date = NoDate;
    const QString typed = text().trimmed();
    // Blank text, text that does not parse and non-positive days all read as NoDate, so a
    // half-typed date gives no value.
    if (typed.isEmpty() || !ParseDateText(FromQ(typed), date) || date <= 0) return NoDate;
    return date;
}

void TDateEdit::SetValue(Date date) {
    setText(date > 0 ? ToQ(LongDateText(date)) : QString());
    // FLastText records the shown text so that Finished does not report this change as a user
    // edit.
    FLastText = text();
}

void TDateEdit::ShowCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    Date shown = Value();
    // An empty or invalid edit opens the calendar on FPopupDefault. If that gives no valid QDate
    // either, the calendar keeps the page it had.
    if (shown <= 0) shown = FPopupDefault;
    const QDate date = ToQDate(shown);
    if (date.isValid()) {
        FCalendar->setSelectedDate(date);
        FCalendar->setCurrentPage(date.year(), date.month());
    }
    FPopup->adjustSize();
    // The pop-up's right edge lines up with the edit's right edge, just below it. For example, an
    // edit 200 pixels wide and a pop-up 250 wide start the pop-up 50 pixels left of the edit.
    QPoint place = mapToGlobal(QPoint(width() - FPopup->width(), height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The pop-up flips above the edit when it would run past the screen's usable bottom, and
        // is pushed right when its left edge would fall off the screen.
        if (place.y() + FPopup->height() > area.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
        place.setX(qMax(area.left(), place.x()));
    }
    FPopup->move(place);
    FPopup->show();
    FCalendar->setFocus();
}

void TDateEdit::HideCalendar() {
    FPopup->hide();
}

bool TDateEdit::CalendarShowing() const {
    return FPopup->isVisible();
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    // Alt+Down opens the calendar, as a combo opens its list.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDateEdit::Finished() {
    const Date date = Value();
    // A date typed in any accepted form is shown the one way; other text stays for the check.
    if (date > 0) setText(ToQ(LongDateText(date)));
    // A date retyped in another form reformats to the same text as before, so it emits nothing.
    if (text() != FLastText) {
        FLastText = text();
        emit DateChanged();
    }
}

void TDateEdit::Picked(QDate date) {
    HideCalendar();
    const Date picked = FromQDate(date);
    if (picked <= 0) return;
    SetValue(picked);
    // DateChanged is emitted here because SetValue has already updated FLastText, so Finished
    // would see no change.
    setFocus();
    emit DateChanged();
}

// --- TMoneyFormat --------------------------------------------------------------------------------

TMoneyFormat TMoneyFormat::FromDisplayFormat(std::string_view format,
                                             std::string_view thousandSeparator,
                                             std::string_view decimalPoint) {
    TMoneyFormat result;
    result.ThousandSeparator = ToQ(thousandSeparator);
    result.DecimalPoint = ToQ(decimalPoint);
    const QString text = ToQ(format);
    // The sections split at the first ';': the positive form comes before it and the negative form
    // after it.
    const int split = text.indexOf(';');
    const QString positive = split < 0 ? text : text.left(split);
    const QString negative = split < 0 ? QString() : text.mid(split + 1);

    // A section is prefix, digit pattern ("," "0" "#" "."), suffix.
    auto parse = [](const QString& section, QString& prefix, QString& suffix, bool* grouping,
                    int* decimals) {
        auto isPattern = [](QChar c) { return c == ',' || c == '0' || c == '#' || c == '.'; };
        // Prefix and suffix are whatever lies outside the first and last pattern characters. For
        // example, "$#,##0.00 CR" gives prefix "$", suffix " CR", grouping on, and 8-5-1 = 2
        // decimals.
        int first = 0;
        while (first < section.size() && !isPattern(section[first]))
            ++first;
        int last = section.size();
        while (last > first && !isPattern(section[last - 1]))
            --last;
        prefix = section.left(first);
        suffix = section.mid(last);
        const QString pattern = section.mid(first, last - first);
        if (grouping) *grouping = pattern.contains(',');
        if (decimals) {
            const int point = pattern.indexOf('.');
            *decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
        }
    };
    parse(positive, result.PositivePrefix, result.PositiveSuffix, &result.Grouping,
          &result.Decimals);
    if (negative.isEmpty()) {
        // For example, "$#,##0.00" alone gives the negative prefix "-$" and the same suffix as the
        // positive form.
        result.NegativePrefix = "-" + result.PositivePrefix;
        result.NegativeSuffix = result.PositiveSuffix;
    } else {
        // Only the prefix and suffix come from the negative section; grouping and decimals always
        // follow the positive one.
        parse(negative, result.NegativePrefix, result.NegativeSuffix, nullptr, nullptr);
    }
    return result;
}

QString TMoneyFormat::Format(Money cents) const {
    // Unsigned, so that the most negative amount has an absolute value too.
    const unsigned long long absolute = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                                  : static_cast<unsigned long long>(cents);
    QString units = QString::number(absolute / 100);
    const unsigned long long hundredths = absolute % 100;
    // Separators go in every three digits from the right. For example, units "1234567" get a
    // separator at 4 and then at 1, giving "1,234,567".
    if (Grouping && !ThousandSeparator.isEmpty())
        for (int at = static_cast<int>(units.size()) - 3; at > 0; at -= 3)
            units.insert(at, ThousandSeparator);
    QString number = units;
    if (Decimals > 0) {
        QString decimals = QString::number(hundredths).rightJustified(2, '0');
        // Beyond two places the hundredths are padded with zeros; below two they are cut, not
        // rounded. For example, 1234 cents give "12.3" with 1 decimal and "12.340" with 3.
        decimals = Decimals >= 2 ? decimals + QString(Decimals - 2, '0') : decimals.left(Decimals);
        number += DecimalPoint + decimals;
    }
    // The sign lives only in the prefix and suffix, so zero uses the positive form.
    return cents < 0 ? NegativePrefix + number + NegativeSuffix
                     : PositivePrefix + number + PositiveSuffix;
}

QString RefusedAmountCharacterText(QChar character) {
    return "The character \"" + QString(character) +
           "\" is not part of an amount, so it was not added";
}

void RestrictToAmount(QLineEdit* edit) {
    if (edit) edit->setValidator(new TMoneyValidator(edit));
}

// --- TMoneyEdit ----------------------------------------------------------------------------------

TMoneyEdit::TMoneyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits, a sign, separators and the currency signs: what ParseMoneyText reads.
    RestrictToAmount(this);
    ShowDisplayText();
}

// Empty text means no amount and still succeeds. Text that does not parse fails, and so does an
// amount outside WithinMoneyMaximum; only the latter sets aboveMaximum, so only it gets an alert.
bool TMoneyEdit::ParseTyped(std::optional<Money>& value, bool* aboveMaximum) const {
    if (aboveMaximum) *aboveMaximum = false;
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        value.reset();
        return true;
    }
    Money cents = 0;
    if (!ParseMoneyText(FromQ(typed), cents, FromQ(FFormat.ThousandSeparator),
                        FromQ(FFormat.DecimalPoint)))
        return false;
    if (!WithinMoneyMaximum(cents)) {
        if (aboveMaximum) *aboveMaximum = true;
        return false;
    }
    value = cents;
    return true;
}

TMsgAsHint* TMoneyEdit::Alert() const {
    // Only a direct child named moneyHint is found, so ShowAboveMaximum creates the hint once and
    // reuses it.
    return findChild<TMsgAsHint*>("moneyHint", Qt::FindDirectChildrenOnly);
}

void TMoneyEdit::ShowAboveMaximum() {
    if (!Alert()) {
        auto* hint = new TMsgAsHint(this);
        hint->setObjectName("moneyHint");
    }
    // After the focus change that ended the typing, so that the alert keeps the edit focused.
    QTimer::singleShot(0, this, [this] {
        // The hint is looked up again when the timer fires, so nothing is shown if it is gone by
        // then.
        if (TMsgAsHint* hint = Alert()) hint->ShowAlert(this, ToQ(MaxMoneyAmountText()));
    });
}

Money TMoneyEdit::Value() const {
    // While the edit is focused, typed text that parses counts, so a read in the middle of an edit
    // sees it. Otherwise the last committed value is used, and no value reads as 0.
    if (FEditing) {
        std::optional<Money> typed;
        if (ParseTyped(typed)) return typed.value_or(0);
    }
    return FValue.value_or(0);
}

bool TMoneyEdit::IsEmpty() const {
    if (FEditing) {
        std::optional<Money> typed;
        if (ParseTyped(typed)) return !typed;
    }
    return !FValue;
}

void TMoneyEdit::SetValue(Money cents) {
    FValue = cents;
    // The text is redrawn in the mode the edit is in; no ValueChanged is emitted for values set by
    // code.
    FEditing ? ShowEditText() : ShowDisplayText();
}

void TMoneyEdit::ClearValue() {
    // An edit that is never empty clears to 0 instead of to no value.
    if (FNeverEmpty)
        FValue = 0;
    else
        FValue.reset();
    FEditing ? ShowEditText() : ShowDisplayText();
}

void TMoneyEdit::SetFormat(const TMoneyFormat& format) {
    FFormat = format;
    if (!FEditing) ShowDisplayText();
}

void TMoneyEdit::SetNeverEmpty(bool neverEmpty) {
    FNeverEmpty = neverEmpty;
    // Turning the setting on fills an empty edit with 0 at once.
    if (FNeverEmpty && !FValue) SetValue(0);
}

bool TMoneyEdit::Commit() {
    std::optional<Money> typed;
    bool taken = true;
    bool aboveMaximum = false;
    // An entry that does not parse, or is too large, is refused; only a too-large entry gets an
    // alert. The text then goes back to the previous value.
    if (!ParseTyped(typed, &aboveMaximum)) {
        taken = false;
        if (aboveMaximum) ShowAboveMaximum();
    } else {
        if (!typed && FNeverEmpty) typed = 0;
        // An unchanged value returns true without validating or emitting. A changed value must
        // pass FValidate, which sees no value as 0.
        if (typed != FValue) {
            if (!FValidate || FValidate(typed.value_or(0))) {
                FValue = typed;
                FEditing ? ShowEditText() : ShowDisplayText();
                emit ValueChanged();
                return true;
            }
            taken = false;
        }
    }
    // Refused or unchanged: the previous value shows again.
    FEditing ? ShowEditText() : ShowDisplayText();
    return taken;
}

void TMoneyEdit::ShowEditText() {
    setMaxLength(MoneyEditLength);
    if (!FValue) {
        setText(QString());
        return;
    }
    // Plain, as the user would type it: sign, units, the decimal point and two decimals.
    TMoneyFormat plain = FFormat;
    plain.PositivePrefix = plain.PositiveSuffix = plain.NegativeSuffix = QString();
    plain.NegativePrefix = "-";
    plain.Grouping = false;
    // For example, -123456 cents show as "-1234.56" when the decimal point is ".".
    plain.Decimals = 2;
    setText(plain.Format(*FValue));
}

void TMoneyEdit::ShowDisplayText() {
    // The formatted text may be longer than what can be typed.
    setMaxLength(32767);
    setText(FValue ? FFormat.Format(*FValue) : QString());
    // The cursor goes to the start, so a long formatted amount shows its beginning.
    setCursorPosition(0);
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    // As in the money edits: a date typed after a click replaces the one shown.
    if (!isReadOnly()) {
        selectAll();
        // Only a mouse focus arms the reselect, because the mouse release would otherwise move the
        // cursor and undo selectAll.
        FSelectOnRelease = event->reason() == Qt::MouseFocusReason;
    }
    QLineEdit::focusInEvent(event);
}

void TDateEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (FSelectOnRelease && !hasSelectedText()) selectAll();
    FSelectOnRelease = false;
}

void TMoneyEdit::focusInEvent(QFocusEvent* event) {
    // Edit mode is entered once per focus; the plain text replaces the formatted one before
    // QLineEdit handles the focus.
    if (!FEditing && !isReadOnly()) {
        FEditing = true;
        ShowEditText();
        selectAll();
        FSelectOnRelease = event->reason() == Qt::MouseFocusReason;
    }
    QLineEdit::focusInEvent(event);
}

void TMoneyEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // The press put the cursor where it landed; typing should replace the amount, unless the
    // user dragged over part of it.
    if (FSelectOnRelease && !hasSelectedText()) selectAll();
    FSelectOnRelease = false;
}

void TMoneyEdit::focusOutEvent(QFocusEvent* event) {
    // A pop-up (the alert hint, a menu) takes the focus only for a moment.
    if (FEditing && event->reason() != Qt::PopupFocusReason) {
        // Commit runs before edit mode ends, so a refused entry is restored and then shown
        // formatted.
        Commit();
        FEditing = false;
        ShowDisplayText();
    }
    QLineEdit::focusOutEvent(event);
}

void TMoneyEdit::keyPressEvent(QKeyEvent* event) {
    if (FEditing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Commit();
        // Enter still reaches the dialog's default button.
    }
    QLineEdit::keyPressEvent(event);
}

void ApplyMoneyFormat(TMoneyEdit* edit, const TDBSystem& system) {
    if (!edit) return;
    edit->SetFormat(TMoneyFormat::FromDisplayFormat(
        system.MoneyDisplayFormat(), system.ThousandSeparator(), system.DecimalPoint()));
}

// --- The shared helpers --------------------------------------------------------------------------

Date GetDateEditValue(const TDateEdit* edit) {
    return edit ? edit->Value() : NoDate;
}

void SetDateEditValue(TDateEdit* edit, Date date) {
    if (edit) edit->SetValue(date);
}

std::string ValidateDateEdit(TDateEdit* edit, bool reset, Date resetDate) {
    // An error is reported when the string is non-empty; with reset set, resetDate is put back
    // into the edit. The error is returned either way.
    const std::string error = DateEditError(GetDateEditValue(edit));
    if (!error.empty() && reset) SetDateEditValue(edit, resetDate);
    return error;
}

Money GetMoneyEditValue(const TMoneyEdit* edit) {
    return edit ? edit->Value() : 0;
}

void SetMoneyEditValue(TMoneyEdit* edit, Money cents) {
    if (edit) edit->SetValue(cents);
}

Money GetGridMoney(const TGrid* grid, int column, int row, std::string_view thousandSeparator,
                   std::string_view decimalPoint) {
    // A null grid or a cell out of range reads as 0 rather than failing.
    if (!grid || row < 0 || row >= grid->RowCount() || column < 0 || column >= grid->ColCount())
        return 0;
    // Markup is stripped and the text trimmed before GridMoneyValue parses it with the given
    // separators.
    return GridMoneyValue(FromQ(MarkupPlainText(grid->Cell(column, row)).trimmed()),
                          thousandSeparator, decimalPoint);
}
