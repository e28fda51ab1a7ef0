#pragma once

#include "common/lib/UserDialogs.h"

#include <functional>

class QString;
class QUrl;

// The core's questions and messages shown as the program's dialogs.
class TGuiUserDialogs : public TUserDialogs {
public:
    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool InputText(const std::string& title, const std::string& prompt, int maxLength,
                   std::string& value) override;
};

// The application's title, the caption of its plain messages.
constexpr const char* ApplicationTitle = "Ravelin";

// Opens a web address or a "mailto:" link with the desktop's program for it. When no program
// can (the desktop's opener is missing or has none for the link), the program's message window
// says so and what to install; false then.
bool OpenLink(const QUrl& url);
// What OpenLink says when the link could not be opened.
QString LinkNotOpenedText(const QUrl& url);
// Replaces the desktop's opener (tests): answers whether the link was opened.
using TLinkOpener = std::function<bool(const QUrl& url)>;
void SetLinkOpener(TLinkOpener opener);
