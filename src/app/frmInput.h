#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TMsgAsHint;

// Kinds of InputText.
constexpr int ikEmailAddress = 0;
constexpr int ikFaxNumber = 1;
constexpr int ikText = 2; // any text; the caller gives the caption and prompt

// One-line input: the prompt, a text edit under it, OK and Cancel. OK is enabled only while
// the trimmed text is not empty; for an e-mail address it also checks the text's form.
class TInputBox : public QDialog {
    Q_OBJECT
public:
    TInputBox(int kind, const QString& name, QWidget* parent = nullptr);

    QLabel* lblPrompt() const { return FPrompt; }
    QLineEdit* edtText() const { return FEdit; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnCancel() const { return FCancel; }
    TMsgAsHint* Alert() const { return FAlert; }

    // Closes with OK when the text passes the rule of its kind, else shows the alert.
    void TryAccept();

private:
    void UpdateOK();

    int FKind;
    QLabel* FPrompt;
    QLineEdit* FEdit;
    QPushButton* FOK;
    QPushButton* FCancel;
    TMsgAsHint* FAlert;
};

// The default caption and prompt of a kind, for the name asked about.
QString InputDefaultCaption(int kind);
QString InputDefaultPrompt(int kind, const QString& name);

// True and the text on OK. An empty caption or prompt keeps the kind's default.
bool InputText(const QString& caption, const QString& prompt, QString& text, int kind,
               int maxLength, const QString& name = QString());
