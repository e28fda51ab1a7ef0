/*
 * Gives the tools Qt-backed dialogs. A file or folder request goes first to a process-wide hook
 * and falls back to QFileDialog only when no hook is set; paths cross to Qt as UTF-8.
 * TGuiToolDialogs and TGuiBackupRestoreHost convert their text with ToQ and forward it to the
 * application's stock dialog functions. The backup host also drives the company system's status
 * and progress display and pumps events so that display repaints.
 */
#include "tools/ui/ToolDialogs.h"

#include "session/CompanySession.h"

#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "model/crObj.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

TFileChooseHook& FileChooseHook() {
    // A function-local static, so one hook serves the whole process and is built on first use.
    static TFileChooseHook hook;
    return hook;
}

QString FromFileName(const std::string& name) {
    // The explicit length makes the whole std::string convert as UTF-8.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::string ToFileName(const QString& name) {
    return name.toUtf8().toStdString();
}

} // namespace

void SetFileChooseHook(TFileChooseHook hook) {
    // Passing an empty function brings the system dialogs back, because ChooseFile tests the hook
    // for emptiness.
    FileChooseHook() = std::move(hook);
}

std::string QtFileFilter(const std::string& filter) {
    // Pairs of "title|pattern"; the title already shows the pattern.
    QStringList parts = ToQ(filter).split('|');
    QStringList titles;
    // Even-indexed parts are titles and odd-indexed parts are patterns; only the titles are kept.
    // A trailing title without a pattern is still kept, and an empty filter gives "".
    for (qsizetype i = 0; i < parts.size(); i += 2)
        titles << parts[i];
    return FromQ(titles.join(";;"));
}

bool ChooseFile(QWidget* parent, const TFileChoice& choice, std::string& chosen) {
    // When a hook is set it answers every request, and its result is returned unchanged.
    if (const TFileChooseHook& hook = FileChooseHook()) return hook(choice, chosen);
    QString result;
    if (choice.Folder) {
        QFileDialog::Options options = QFileDialog::ShowDirsOnly;
        // ReadOnly is added when creating new folders is not allowed.
        if (!choice.AllowNewFolder) options |= QFileDialog::ReadOnly;
        result = QFileDialog::getExistingDirectory(parent, ToQ(choice.Title),
                                                   FromFileName(choice.Current), options);
    } else {
        result =
            QFileDialog::getOpenFileName(parent, ToQ(choice.Title), FromFileName(choice.Current),
                                         ToQ(QtFileFilter(choice.Filter)));
    }
    // An empty result means the user cancelled; chosen is left as it was.
    if (result.isEmpty()) return false;
    chosen = ToFileName(result);
    return true;
}

void TGuiToolDialogs::ShowInformation(const std::string& title, const std::string& text) {
    ::ShowInformation(ToQ(title), ToQ(text));
}

bool TGuiToolDialogs::AskWithButtons(const std::string& title, const std::string& text,
                                     const std::string& yesCaption, bool yesIsDefault,
                                     const std::string& noCaption) {
    // yesIsDefault picks which button is the default, mrYes or mrNo.
    return ::AskWithButtons(ToQ(title), ToQ(text), ToQ(yesCaption), yesIsDefault ? mrYes : mrNo,
                            ToQ(noCaption));
}

void TGuiBackupRestoreHost::ShowMessage(const std::string& title, const std::string& text) {
    MessageBoxInformation(ToQ(title), ToQ(text));
}

void TGuiBackupRestoreHost::ShowInformation(const std::string& title, const std::string& text) {
    ::ShowInformation(ToQ(title), ToQ(text));
}

bool TGuiBackupRestoreHost::AskWithButtons(const std::string& title, const std::string& text,
                                           const std::string& yesCaption, bool yesIsDefault,
                                           const std::string& noCaption) {
    return ::AskWithButtons(ToQ(title), ToQ(text), ToQ(yesCaption), yesIsDefault ? mrYes : mrNo,
                            ToQ(noCaption));
}

void TGuiBackupRestoreHost::ShowPictureMessage(int imageIndex, const std::string& title,
                                               const std::string& text,
                                               const std::string& buttonCaption) {
    ::ShowPictureMessage(imageIndex, ToQ(title), ToQ(text), ToQ(buttonCaption));
}

void TGuiBackupRestoreHost::BeginBusy(const std::string& text) {
    FSystem.ShowStatus(text);
    // Events other than user input are processed so the status text shows at once while the user
    // cannot act on the window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGuiBackupRestoreHost::ShowProgress(int percent) {
    FSystem.ShowProgress(percent);
    // The status bar repaints while the archive is written.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGuiBackupRestoreHost::EndBusy() {
    FSystem.ClearStatus();
}

std::string TGuiBackupRestoreHost::OpenCompanyGUID() const {
    // Returns an empty string when no company is open.
    if (!FSystem.HasOpenCompany()) return std::string();
    return FSystem.CompanyGUID();
}

TGuiBackupRestoreHost::TGuiBackupRestoreHost(TCompanySession& session)
    : FSession(session), FSystem(session.Company()) {}

void TGuiBackupRestoreHost::ReopenCompany(const std::string& guid) {
    FSession.OpenCompany(guid);
}
