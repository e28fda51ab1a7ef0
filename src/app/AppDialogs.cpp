#include "app/AppDialogs.h"

#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "app/frmInput.h"

void TGuiUserDialogs::ShowInformation(const std::string& text) {
    MessageBoxInformation(ApplicationTitle, ToQ(text));
}

void TGuiUserDialogs::ShowError(const std::string& text) {
    MessageBoxError("Error", ToQ(text));
}

bool TGuiUserDialogs::AskYesNo(const std::string& text) {
    return ::AskYesNo("Confirm", ToQ(text), mrNo);
}

bool TGuiUserDialogs::InputText(const std::string& title, const std::string& prompt, int maxLength,
                                std::string& value) {
    QString text = ToQ(value);
    if (!::InputText(ToQ(title), ToQ(prompt), text, ikText, maxLength)) return false;
    value = FromQ(text);
    return true;
}
