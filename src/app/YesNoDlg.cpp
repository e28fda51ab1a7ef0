/*
 * Routes every question and message through one process-wide hook, or through the stock TdlgYesNo
 * window when no hook is set. Each entry point builds a TDialogRequest for the hook and returns
 * the hook's answer. Otherwise it sets up the dialog's three buttons (captions, visibility,
 * default) and maps the modal result. reject() and showEvent() depend on which buttons were hidden
 * and on the default result, so callers set these before exec(). The picture list is shared state,
 * set by SetPictureList and read by ShowPictureMessage.
 */
#include "app/YesNoDlg.h"

#include "app/AppLook.h"
#include "app/AutoSizeButton.h"
#include "app/QtText.h"
#include "app/frmBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Function-local static built on first use; an empty std::function here means no hook is set.
TDialogHook& Hook() {
    static TDialogHook hook;
    return hook;
}

// Shared copy of the picture list; it stays empty until SetPictureList is called.
QList<QPixmap>& Pictures() {
    static QList<QPixmap> pictures;
    return pictures;
}

// icQuestion, icPicture and any other value fall to the question pixmap.
QStyle::StandardPixmap PixmapOf(TdlgYesNo::TIcon icon) {
    switch (icon) {
    case TdlgYesNo::icInformation:
        return QStyle::SP_MessageBoxInformation;
    case TdlgYesNo::icWarning:
        return QStyle::SP_MessageBoxWarning;
    case TdlgYesNo::icError:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

// The desktop's icon for the kind; the style's own only when the theme has none.
QIcon IconOf(TdlgYesNo::TIcon icon, const QWidget* widget) {
    // Icon-theme names in the same order as PixmapOf.
    const char* name = icon == TdlgYesNo::icInformation ? "dialog-information"
                       : icon == TdlgYesNo::icWarning   ? "dialog-warning"
                       : icon == TdlgYesNo::icError     ? "dialog-error"
                                                        : "dialog-question";
    QIcon themed = QIcon::fromTheme(name);
    // The style icon is requested with this widget, so it follows the widget's own style.
    return themed.isNull() ? widget->style()->standardIcon(PixmapOf(icon), nullptr, widget)
                           : themed;
}

// Messages of the kind with OK (and Cancel) in the stock window, so that every message looks
// the same.
int RunMessageBox(TDialogKind kind, TdlgYesNo::TIcon icon, const QString& caption,
                  const QString& text, bool withCancel) {
    // The hook sees OK as the default and may answer any value, which is returned unchanged.
    TDialogRequest request{kind, caption, text, {"OK"}, mrOk};
    if (withCancel) request.Buttons << "Cancel";
    if (const TDialogHook& hook = DialogHook()) return hook(request);
    TdlgYesNo dlg;
    dlg.setWindowTitle(caption);
    dlg.SetMessage(text);
    dlg.SetIcon(icon);
    // Yes is reused as OK and made the default. With no Cancel shown, Escape ends through reject()
    // with the default mrYes, so it counts as OK.
    dlg.btnYes()->SetCaption("OK");
    dlg.btnNo()->setVisible(false);
    dlg.btnCancel()->setVisible(withCancel);
    dlg.SetDefaultResult(mrYes);
    const int result = dlg.exec();
    // Only Yes maps to mrOk. For example, with withCancel true and Escape pressed, No is hidden
    // and Cancel shown, so reject() gives mrCancel.
    return result == mrYes ? mrOk : mrCancel;
}

} // namespace

void SetDialogHook(TDialogHook hook) {
    // Moved into the shared static; passing an empty function turns the hook off.
    Hook() = std::move(hook);
}

const TDialogHook& DialogHook() {
    return Hook();
}

void SetPictureList(const QList<QPixmap>& pictures) {
    // The list is assigned into the static, so the caller may discard its own.
    Pictures() = pictures;
}

// With no parent the dialog belongs to MainWindowWidget(). The children built below inherit the UI
// font and the white window colour set here.
TdlgYesNo::TdlgYesNo(QWidget* parent)
    : QDialog(parent ? parent : MainWindowWidget(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    setFont(UIFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    // SetFixedSize keeps the dialog at its layout's size hint. The 350-pixel wrapped message
    // therefore fixes the width, and the user cannot resize.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout();
    FImage = new QLabel(this);
    FImage->setObjectName("imgIcon");
    FImage->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    top->addWidget(FImage, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout();
    FMessage = new QLabel(this);
    FMessage->setObjectName("lblMessage");
    FMessage->setWordWrap(true);
    // Plain text, so a message holding markup characters is shown literally.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setFixedWidth(350);
    right->addWidget(FMessage);
    FCheck = new QCheckBox(this);
    // Hidden until a caller shows it through chkOption().
    FCheck->setVisible(false);
    right->addWidget(FCheck);
    top->addLayout(right, 1);
    outer->addLayout(top);

    auto* buttons = new QHBoxLayout();
    // The stretch pushes the buttons to the right.
    buttons->addStretch(1);
    FYes = new TAutoSizeButton(this);
    FYes->setObjectName("btnYes");
    FYes->SetCaption("&Yes");
    FNo = new TAutoSizeButton(this);
    FNo->setObjectName("btnNo");
    FNo->SetCaption("&No");
    FCancel = new TAutoSizeButton(this);
    FCancel->setObjectName("btnCancel");
    FCancel->SetCaption("Cancel");
    for (TAutoSizeButton* b : {FYes, FNo, FCancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    // Each button ends exec() with its own modal result.
    connect(FYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(FNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetIcon(icQuestion);
    // Matches FDefaultResult's initial value, so a dialog shown with no further setup defaults to
    // No.
    SetDefaultResult(mrNo);
}

void TdlgYesNo::SetIcon(TIcon icon) {
    // Scaled to the style's message-box icon size; SetPicture instead shows its pixmap at its own
    // size.
    int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    FImage->setPixmap(IconOf(icon, this).pixmap(size, size));
}

void TdlgYesNo::SetPicture(const QPixmap& picture) {
    FImage->setPixmap(picture);
}

QString MessageTextShown(const QString& text) {
    QString out = NormaliseLineBreaks(text);
    // Collapses each doubled ampersand; for example, "Smith && Sons" shows as "Smith & Sons".
    out.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

void TdlgYesNo::SetMessage(const QString& text) {
    FMessage->setText(MessageTextShown(text));
}

QString TdlgYesNo::MessageText() const {
    // Returns the shown text after MessageTextShown, not the text passed to SetMessage.
    return FMessage->text();
}

void TdlgYesNo::SetDefaultResult(int result) {
    FDefaultResult = result;
    // All defaults are cleared first, so only one button is left as the default.
    for (TAutoSizeButton* b : {FYes, FNo, FCancel})
        b->setDefault(false);
    // Any result other than mrYes or mrCancel selects No, so mrOk marks the No button.
    // FDefaultResult still keeps the value as given.
    TAutoSizeButton* target = result == mrYes ? FYes : result == mrCancel ? FCancel : FNo;
    target->setDefault(true);
}

// Escape answers as the cancel button: "&No" when it is shown, else the Cancel-result one,
// else the only button.
void TdlgYesNo::reject() {
    // isHidden reads each button's own flag set by setVisible(false), whatever the dialog's state.
    // In ShowInformation, Yes and No are hidden and Cancel is shown, so Escape gives mrCancel.
    done(!FNo->isHidden() ? mrNo : !FCancel->isHidden() ? mrCancel : FDefaultResult);
}

void TdlgYesNo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centered once shown; focus then goes to the default button unless that button was hidden.
    CenterOnMainWindow(this);
    TAutoSizeButton* target = FDefaultResult == mrYes      ? FYes
                              : FDefaultResult == mrCancel ? FCancel
                                                           : FNo;
    if (!target->isHidden()) target->setFocus(Qt::OtherFocusReason);
}

bool AskYesNo(const QString& caption, const QString& text, int defaultResult) {
    // The hook gets defaultResult as passed, while the window below turns any value other than
    // mrYes into No.
    if (const TDialogHook& hook = DialogHook())
        return hook({TDialogKind::YesNo, caption, text, {"&Yes", "&No"}, defaultResult}) == mrYes;
    TdlgYesNo dlg;
    dlg.setWindowTitle(caption);
    dlg.SetMessage(text);
    dlg.btnCancel()->setVisible(false);
    dlg.SetDefaultResult(defaultResult == mrYes ? mrYes : mrNo);
    // Escape ends with mrNo through reject(), so it answers false.
    return dlg.exec() == mrYes;
}

bool AskWithButtons(const QString& caption, const QString& text, const QString& yesCaption,
                    int defaultResult, const QString& noCaption) {
    // noCaption is second in the request's button list, matching the window's No button.
    if (const TDialogHook& hook = DialogHook())
        return hook({TDialogKind::YesNo, caption, text, {yesCaption, noCaption}, defaultResult}) ==
               mrYes;
    TdlgYesNo dlg;
    dlg.setWindowTitle(caption);
    dlg.SetMessage(text);
    dlg.btnYes()->SetCaption(yesCaption);
    dlg.btnNo()->SetCaption(noCaption);
    dlg.btnCancel()->setVisible(false);
    dlg.SetDefaultResult(defaultResult == mrYes ? mrYes : mrNo);
    return dlg.exec() == mrYes;
}

void ShowInformation(const QString& caption, const QString& text) {
    if (const TDialogHook& hook = DialogHook()) {
        // The hook's answer is discarded, since there is only one button.
        hook({TDialogKind::Information, caption, text, {"OK"}, mrOk});
        return;
    }
    TdlgYesNo dlg;
    dlg.setWindowTitle(caption);
    dlg.SetMessage(text);
    dlg.SetIcon(TdlgYesNo::icInformation);
    // Cancel is the only shown button, captioned OK and made default, so both it and Escape end
    // with mrCancel.
    dlg.btnYes()->setVisible(false);
    dlg.btnNo()->setVisible(false);
    dlg.btnCancel()->SetCaption("OK");
    dlg.SetDefaultResult(mrCancel);
    dlg.exec();
}

void ShowPictureMessage(int imageIndex, const QString& caption, const QString& text,
                        const QString& buttonCaption) {
    if (const TDialogHook& hook = DialogHook()) {
        hook({TDialogKind::Picture, caption, text, {buttonCaption}, mrCancel});
        return;
    }
    TdlgYesNo dlg;
    dlg.setWindowTitle(caption);
    dlg.SetMessage(text);
    // An out-of-range index, including any index used before SetPictureList was called, falls back
    // to the information icon.
    if (imageIndex >= 0 && imageIndex < Pictures().size())
        dlg.SetPicture(Pictures().at(imageIndex));
    else
        dlg.SetIcon(TdlgYesNo::icInformation);
    dlg.btnYes()->setVisible(false);
    dlg.btnNo()->setVisible(false);
    dlg.btnCancel()->SetCaption(buttonCaption);
    dlg.SetDefaultResult(mrCancel);
    dlg.exec();
}

int MessageBoxInformation(const QString& caption, const QString& text) {
    // Each message box passes its kind to the hook and its icon to the window; the last argument
    // adds Cancel.
    return RunMessageBox(TDialogKind::Information, TdlgYesNo::icInformation, caption, text, false);
}

int MessageBoxError(const QString& caption, const QString& text) {
    return RunMessageBox(TDialogKind::Error, TdlgYesNo::icError, caption, text, false);
}

int MessageBoxInformationOkCancel(const QString& caption, const QString& text) {
    return RunMessageBox(TDialogKind::Information, TdlgYesNo::icInformation, caption, text, true);
}

int MessageBoxWarningOkCancel(const QString& caption, const QString& text) {
    return RunMessageBox(TDialogKind::Warning, TdlgYesNo::icWarning, caption, text, true);
}

int MessageBoxWarning(const QString& caption, const QString& text) {
    return RunMessageBox(TDialogKind::Warning, TdlgYesNo::icWarning, caption, text, false);
}
