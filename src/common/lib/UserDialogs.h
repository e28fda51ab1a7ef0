#pragma once

#include <string>

// How the core asks and tells the user: confirmations, messages and short texts. The window
// answers with dialogs, the command line with its flags and standard error. All texts are
// Windows-1252.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;
    // An information message with an OK button.
    virtual void ShowInformation(const std::string& text);
    // An error message with an OK button.
    virtual void ShowError(const std::string& text);
    // A confirmation with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text);
    // A text of at most maxLength characters; false when the user cancels. OK is possible only
    // while the text is not empty after trimming spaces.
    virtual bool InputText(const std::string& title, const std::string& prompt, int maxLength,
                           std::string& value);
};

// The interface in use; the default writes messages to standard error and answers No.
// What a session shows: the dialogs a front end sets on it, else the console defaults above.
class TDialogsSwitch : public TUserDialogs {
public:
    // Not owned; null restores the defaults.
    void Set(TUserDialogs* dialogs) { FTarget = dialogs; }
    TUserDialogs* Target() const { return FTarget; }

    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool InputText(const std::string& title, const std::string& prompt, int maxLength,
                   std::string& value) override;

private:
    TUserDialogs* FTarget = nullptr;
};
