#pragma once

#include "common/lib/UserDialogs.h"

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
