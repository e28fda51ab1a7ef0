#pragma once

#include <memory>
#include <string>

// The small window shown while a lock is awaited, and the other things a lock wait asks of
// the user interface. The GUI installs its own; the default writes to standard error.
class TDelayForm {
public:
    virtual ~TDelayForm() = default;
    virtual void SetCaption(const std::string& text) = 0; // the label
    virtual void SetProgress(int percent) = 0;            // the bar, 0 to 100
    virtual void Show() = 0;
    virtual bool Visible() const = 0;
    virtual void Close() = 0;
};

class TLockWaitUI {
public:
    virtual ~TLockWaitUI() = default;
    // Created hidden, with the progress at 0 %.
    virtual std::unique_ptr<TDelayForm> CreateDelayForm();
    virtual void DisableOtherWindows() {}
    virtual void EnableOtherWindows() {}
    // An error box with an OK button.
    virtual void ShowErrorMessage(const std::string& text);
};
