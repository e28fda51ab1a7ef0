#pragma once

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;

// Refuses any text holding a character that Windows-1252 cannot store, so that what the
// user sees is what the company file keeps.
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
// Windows-1252 cannot store.
class TWin1252TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TWin1252TextEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
