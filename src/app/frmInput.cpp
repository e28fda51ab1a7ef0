/*
 * Asks for one line of text: an e-mail address, a fax number, or any text with a caption and
 * prompt given by the caller. TInputBox builds the prompt, an edit limited by RestrictToWin1252,
 * and OK and Cancel. OK follows the edit's text through UpdateOK and closes only through
 * TryAccept. InputText builds a box on the stack, runs it modally and copies the text back only
 * when it is accepted.
 */
#include "app/frmInput.h"

#include "app/AppLook.h"
#include "app/MsgAsHint.h"
#include "app/Win1252Edit.h"
#include "app/frmBase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Any kind that is neither ikText nor ikEmailAddress, including values outside the three kinds,
// gets the fax caption.
QString InputDefaultCaption(int kind) {
    if (kind == ikText) return QString();
    return kind == ikEmailAddress ? QStringLiteral("E-mail Address") : QStringLiteral("Fax Number");
}

// For example, ikFaxNumber with the name "Stores" gives "Please &enter a fax number for Stores:".
// The "&" lets Alt+E reach the edit through the label's buddy.
QString InputDefaultPrompt(int kind, const QString& name) {
    if (kind == ikText) return QString();
    return QStringLiteral("Please &enter ") +
           (kind == ikEmailAddress ? QStringLiteral("an e-mail address")
                                   : QStringLiteral("a fax number")) +
           QStringLiteral(" for ") + name + QStringLiteral(":");
}

// Without a parent the box belongs to the main window, so it opens over that window.
TInputBox::TInputBox(int kind, const QString& name, QWidget* parent)
    : QDialog(parent ? parent : MainWindowWidget(),
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FKind(kind) {
    setModal(true);
    setFont(UIFont());
    setWindowTitle(InputDefaultCaption(kind));
    auto* layout = new QVBoxLayout(this);
    FPrompt = new QLabel(InputDefaultPrompt(kind, name), this);
    FPrompt->setObjectName("lblPrompt");
    FEdit = new QLineEdit(this);
    FEdit->setObjectName("edtText");
    FEdit->setMinimumWidth(300);
    RestrictToWin1252(FEdit);
    FPrompt->setBuddy(FEdit);
    layout->addWidget(FPrompt);
    layout->addWidget(FEdit);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    FOK = new QPushButton("OK", this);
    FOK->setObjectName("btnOK");
    FOK->setDefault(true);
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("btnCancel");
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
    FAlert = new TMsgAsHint(this);
    FAlert->SetTimeout(2500);

    connect(FEdit, &QLineEdit::textChanged, this, &TInputBox::UpdateOK);
    connect(FOK, &QPushButton::clicked, this, &TInputBox::TryAccept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets OK's first state (disabled while the text is empty); InputText's later setText updates
    // it again through textChanged.
    UpdateOK();
}

void TInputBox::UpdateOK() {
    FOK->setEnabled(!FEdit->text().trimmed().isEmpty());
}

// TryAccept is public, so it checks for blank text itself even though OK is disabled then. "ab
// c@d" fails for its space and "abc" fails for its missing "@".
void TInputBox::TryAccept() {
    const QString text = FEdit->text();
    if (text.trimmed().isEmpty()) return;
    if (FKind == ikEmailAddress && (!text.contains(u'@') || text.contains(u' '))) {
        FAlert->ShowAlert(FEdit, "Please enter a valid e-mail address");
        return;
    }
    accept();
}

bool InputText(const QString& caption, const QString& prompt, QString& text, int kind,
               int maxLength, const QString& name) {
    // The box is on the stack, so it is destroyed when InputText returns.
    TInputBox box(kind, name);
    if (!caption.isEmpty()) box.setWindowTitle(caption);
    if (!prompt.isEmpty()) box.lblPrompt()->setText(prompt);
    if (maxLength > 0) box.edtText()->setMaxLength(maxLength);
    box.edtText()->setText(text);
    box.edtText()->selectAll();
    // On Cancel or close, text keeps the caller's value.
    if (box.exec() != QDialog::Accepted) return false;
    text = box.edtText()->text();
    return true;
}
