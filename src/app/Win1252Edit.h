#pragma once

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;
class TMsgAsHint;

// The alert shown when a character is refused, naming the character.
QString RefusedCharacterText(const QString& character);
// The first character of the text that Windows-1252 cannot store (a whole surrogate pair),
// or an empty text.
QString FirstRefusedCharacter(const QString& text);
// The alert hint of an edit that refuses characters (created on its first refusal).
TMsgAsHint* Win1252Hint(QWidget* edit);
// Shows the alert for the refused character below the edit.
void ShowRefusedCharacter(QWidget* edit, const QString& character);
// The same alert hint with a text of the caller's (a character an amount cannot hold).
void ShowRefusal(QWidget* edit, const QString& text);

// Refuses any text holding a character that Windows-1252 cannot store, so that what the
// user sees is what the company file keeps; the edit's alert hint says which character it
// refused.
class TWin1252Validator : public QValidator {
    Q_OBJECT
public:
    explicit TWin1252Validator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

// Installs a TWin1252Validator (owned by the edit) and, when given, the maximum length.
void RestrictToWin1252(QLineEdit* edit, int maxLength = -1);
// RestrictToWin1252 on every one-line edit under root that has no validator of its own.
void RestrictEditsToWin1252(QWidget* root);

// A multi-line edit (notes, reasons) that refuses typed, pasted or dropped characters that
// Windows-1252 cannot store, and names the refused character in its alert hint.
class TWin1252TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TWin1252TextEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // False, after the alert, when the text holds a character that cannot be stored.
    bool Accepts(const QString& text);
};
