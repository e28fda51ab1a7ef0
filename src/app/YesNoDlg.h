#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class TAutoSizeButton;

// Kinds of message the program shows.
enum class TDialogKind {
    YesNo,       // question: Yes and No
    Information, // information: one OK button
    Warning,     // warning: the buttons given
    Error,       // error: one OK button
    Picture,     // a picture and one button
};

// One message about to be shown; texts are as the program writes them ("&&" for "&").
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::Information;
    QString Caption;
    QString Text;
    QStringList Buttons; // captions, first to last
    int DefaultResult = 0;
};

// Every stock dialog and message box goes through this hook when one is set: it answers with
// the modal result instead of showing a window (tests, and front ends without a window).
using TDialogHook = std::function<int(const TDialogRequest&)>;
void SetDialogHook(TDialogHook hook);
const TDialogHook& DialogHook();

// The stock question window: icon, message 350 pixels wide, a hidden check box and the
// buttons "&Yes" (6), "&No" (7, default and cancel) and "Cancel" (2), right-aligned.
class TdlgYesNo : public QDialog {
    Q_OBJECT
public:
    enum TIcon { icQuestion, icInformation, icWarning, icError, icPicture };

    explicit TdlgYesNo(QWidget* parent = nullptr);

    void SetIcon(TIcon icon);
    void SetPicture(const QPixmap& picture);
    void SetMessage(const QString& text);
    QString MessageText() const;
    TAutoSizeButton* btnYes() const { return FYes; }
    TAutoSizeButton* btnNo() const { return FNo; }
    TAutoSizeButton* btnCancel() const { return FCancel; }
    QCheckBox* chkOption() const { return FCheck; }
    QLabel* lblMessage() const { return FMessage; }
    // Makes the button with this result the default one and gives it the focus when shown.
    void SetDefaultResult(int result);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QLabel* FImage;
    QLabel* FMessage;
    QCheckBox* FCheck;
    TAutoSizeButton* FYes;
    TAutoSizeButton* FNo;
    TAutoSizeButton* FCancel;
    int FDefaultResult = 7;
};

// True on Yes; defaultResult 6 makes Yes the default, 7 No.
bool AskYesNo(const QString& caption, const QString& text, int defaultResult = 7);
// True on the first button; the two buttons carry the given captions.
bool AskWithButtons(const QString& caption, const QString& text, const QString& yesCaption,
                    int defaultResult, const QString& noCaption);
void ShowInformation(const QString& caption, const QString& text);
// The picture of the main window's image list with one button (result Cancel).
void ShowPictureMessage(int imageIndex, const QString& caption, const QString& text,
                        const QString& buttonCaption);

// Message boxes: the stock window with the icon of their kind. Buttons are named by their
// modal results (mrOk, mrCancel, mrYes, mrNo); the answer is the modal result of the button
// pressed.
int MessageBoxInformation(const QString& caption, const QString& text);
int MessageBoxError(const QString& caption, const QString& text);
// Warning with OK and Cancel; mrOk or mrCancel.
int MessageBoxInformationOkCancel(const QString& caption, const QString& text);
int MessageBoxWarningOkCancel(const QString& caption, const QString& text);
// Warning with one OK button.
int MessageBoxWarning(const QString& caption, const QString& text);

// What a message shows of the text the program wrote: a doubled "&" (a name escaped for a
// caption) once, a single "&" as it is; line breaks as "\n".
QString MessageTextShown(const QString& text);

// The pictures ShowPictureMessage can show (the main window's image list).
void SetPictureList(const QList<QPixmap>& pictures);
