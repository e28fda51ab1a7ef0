/*
 * Shows the core's messages and questions through the program's message boxes and input dialog,
 * converting between std::string and QString. Also opens links through a replaceable opener and
 * tells the user what to install when no program takes the link.
 */
#include "app/AppDialogs.h"

#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "app/frmInput.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
TLinkOpener GLinkOpener;
}

void TGuiUserDialogs::ShowInformation(const std::string& text) {
    MessageBoxInformation(ApplicationTitle, ToQ(text));
}

void TGuiUserDialogs::ShowError(const std::string& text) {
    MessageBoxError("Error", ToQ(text));
}

bool TGuiUserDialogs::AskYesNo(const std::string& text) {
    return ::AskYesNo("Confirm", ToQ(text), mrNo);
}

void SetLinkOpener(TLinkOpener opener) {
    GLinkOpener = std::move(opener);
}

QString LinkNotOpenedText(const QUrl& url) {
    // For a mailto link the address is the URL's path; an empty path leaves the "to write to" part
    // out of the message.
    if (url.scheme().compare("mailto", Qt::CaseInsensitive) == 0) {
        const QString address = url.path();
        return "No mail program could be started" +
               (address.isEmpty() ? QString() : " to write to " + address) +
               ".\r\n\r\nInstall a mail program (and xdg-utils, which starts it), or write "
               "the message in your own mail program.";
    }
    return "No program could open " + url.toString() +
           ".\r\n\r\nInstall a web browser (and xdg-utils, which starts it), or copy the "
           "address into your browser.";
}

bool OpenLink(const QUrl& url) {
    // A set opener replaces the desktop's entirely; an empty function falls back to
    // QDesktopServices.
    const bool opened = GLinkOpener ? GLinkOpener(url) : QDesktopServices::openUrl(url);
    if (!opened) MessageBoxInformation(ApplicationTitle, LinkNotOpenedText(url));
    return opened;
}

bool TGuiUserDialogs::InputText(const std::string& title, const std::string& prompt, int maxLength,
                                std::string& value) {
    QString text = ToQ(value);
    // On cancel, value is left as it was.
    if (!::InputText(ToQ(title), ToQ(prompt), text, ikText, maxLength)) return false;
    value = FromQ(text);
    return true;
}
