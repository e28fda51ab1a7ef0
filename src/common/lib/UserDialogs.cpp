/*
 * Console fallbacks for asking and telling the user: messages go to standard error, questions are
 * answered No, and text input counts as cancelled. TDialogsSwitch sends each call to the target a
 * front end has set, or to these fallbacks while the target is null.
 */
#include "common/lib/UserDialogs.h"

#include <cstdio>

void TUserDialogs::ShowInformation(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TUserDialogs::ShowError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool TUserDialogs::AskYesNo(const std::string& text) {
    // No prompt is written, so callers always get No.
    return false;
}

bool TUserDialogs::InputText(const std::string&, const std::string&, int, std::string&) {
    return false;
}

void TDialogsSwitch::ShowInformation(const std::string& text) {
    FTarget ? FTarget->ShowInformation(text) : TUserDialogs::ShowInformation(text);
}

void TDialogsSwitch::ShowError(const std::string& text) {
    FTarget ? FTarget->ShowError(text) : TUserDialogs::ShowError(text);
}

bool TDialogsSwitch::AskYesNo(const std::string& text) {
    return FTarget ? FTarget->AskYesNo(text) : TUserDialogs::AskYesNo(text);
}

bool TDialogsSwitch::InputText(const std::string& title, const std::string& prompt,
                               int maxLength, std::string& value) {
    return FTarget ? FTarget->InputText(title, prompt, maxLength, value)
                   : TUserDialogs::InputText(title, prompt, maxLength, value);
}
