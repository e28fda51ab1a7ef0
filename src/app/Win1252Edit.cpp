#include "app/Win1252Edit.h"

#include "app/QtText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

QValidator::State TWin1252Validator::validate(QString& input, int&) const {
    return IsStorableText(input) ? Acceptable : Invalid;
}

void RestrictToWin1252(QLineEdit* edit, int maxLength) {
    if (!edit) return;
    edit->setValidator(new TWin1252Validator(edit));
    if (maxLength > 0) edit->setMaxLength(maxLength);
}

void RestrictEditsToWin1252(QWidget* root) {
    if (!root) return;
    if (auto* edit = qobject_cast<QLineEdit*>(root); edit && !edit->validator())
        RestrictToWin1252(edit);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (!edit->validator()) RestrictToWin1252(edit);
}

TWin1252TextEdit::TWin1252TextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void TWin1252TextEdit::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty() && !IsStorableText(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TWin1252TextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!IsStorableText(event->commitString())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TWin1252TextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() && IsStorableText(source->text());
}

void TWin1252TextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText() || !IsStorableText(source->text())) {
        QApplication::beep();
        return;
    }
    insertPlainText(source->text());
}
