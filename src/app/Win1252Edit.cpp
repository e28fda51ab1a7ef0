/*
 * Keeps characters that IsStorableChar refuses out of edits. One-line edits get a validator, and
 * TWin1252TextEdit filters typed keys, input-method commits and pasted or dropped text. Both look
 * for the first refused character with FirstRefusedCharacter and name it in a TMsgAsHint child of
 * the edit. ShowRefusal creates that hint on first need and finds it again by its object name.
 */
#include "app/Win1252Edit.h"

#include "app/MsgAsHint.h"
#include "app/QtText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

QString RefusedCharacterText(const QString& character) {
    return "The character \"" + character + "\" cannot be stored, so it was not added";
}

QString FirstRefusedCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsStorableChar(text[i])) continue;
        // A refused high surrogate followed by a low one is returned as both units, so the alert
        // shows the whole character rather than half of it.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return text.mid(i, 2);
        return text.mid(i, 1);
    }
    // An empty result means every character passed; callers test isEmpty().
    return QString();
}

TMsgAsHint* Win1252Hint(QWidget* edit) {
    return edit ? edit->findChild<TMsgAsHint*>("win1252Hint", Qt::FindDirectChildrenOnly) : nullptr;
}

void ShowRefusedCharacter(QWidget* edit, const QString& character) {
    ShowRefusal(edit, RefusedCharacterText(character));
}

void ShowRefusal(QWidget* edit, const QString& text) {
    if (!edit) return;
    TMsgAsHint* hint = Win1252Hint(edit);
    // Created on the first refusal, with the edit as parent and the name Win1252Hint searches for,
    // so later refusals reuse it.
    if (!hint) {
        hint = new TMsgAsHint(edit);
        hint->setObjectName("win1252Hint");
    }
    hint->ShowAlert(edit, text);
}

QValidator::State TWin1252Validator::validate(QString& input, int&) const {
    const QString refused = FirstRefusedCharacter(input);
    if (refused.isEmpty()) return Acceptable;
    // Said at once, where the user is typing.
    if (auto* edit = qobject_cast<QWidget*>(parent()); edit && edit->isVisible())
        ShowRefusedCharacter(edit, refused);
    // The alert is shown only for a visible edit. Invalid makes the line edit drop the change, and
    // pos is left as it is.
    return Invalid;
}

void RestrictToWin1252(QLineEdit* edit, int maxLength) {
    if (!edit) return;
    // Parented to the edit, which owns the validator and is what validate() reads back as parent()
    // to place the alert.
    edit->setValidator(new TWin1252Validator(edit));
    // A zero or negative length keeps the edit's current maximum length.
    if (maxLength > 0) edit->setMaxLength(maxLength);
}

void RestrictEditsToWin1252(QWidget* root) {
    if (!root) return;
    // findChildren does not return root itself, so root is checked separately. Edits that already
    // have a validator keep it, so a second call adds nothing.
    if (auto* edit = qobject_cast<QLineEdit*>(root); edit && !edit->validator())
        RestrictToWin1252(edit);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (!edit->validator()) RestrictToWin1252(edit);
}

TWin1252TextEdit::TWin1252TextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool TWin1252TextEdit::Accepts(const QString& text) {
    const QString refused = FirstRefusedCharacter(text);
    if (refused.isEmpty()) return true;
    ShowRefusedCharacter(this, refused); // beeps too
    return false;
}

void TWin1252TextEdit::keyPressEvent(QKeyEvent* event) {
    // Keys with no text, such as arrows and shortcuts, go straight to the base class. A refused
    // key is accepted so it is neither inserted nor passed on.
    if (!event->text().isEmpty() && !Accepts(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TWin1252TextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // An event with an empty commit string, such as a preedit update, has nothing refused and goes
    // through.
    if (!Accepts(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// A drop with a refused character is taken, so that insertFromMimeData can say why nothing
// was inserted.
bool TWin1252TextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void TWin1252TextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    if (!Accepts(source->text())) return;
    // Only the plain text is inserted, so any formatting in the pasted or dropped data is
    // discarded.
    insertPlainText(source->text());
}
