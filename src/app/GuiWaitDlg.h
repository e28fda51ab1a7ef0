#pragma once

#include "app/frmBaseForm.h"
#include "common/lib/WaitDlg.h"

#include <QPointer>
#include <vector>

class QLabel;
class QProgressBar;

// The small window shown while a lock is awaited: a caption and a progress bar.
class TGuiDelayForm : public TBaseForm, public TDelayForm {
    Q_OBJECT
public:
    explicit TGuiDelayForm(QWidget* parent = nullptr);

    void SetCaption(const std::string& text) override;
    void SetProgress(int percent) override;
    void Show() override;
    bool Visible() const override { return isVisible(); }
    void Close() override;

    QString CaptionText() const;
    int ProgressValue() const;

private:
    QLabel* FLabel;
    QProgressBar* FProgress;
};

// The lock wait's user interface in the program's windows.
class TGuiLockWaitUI : public TLockWaitUI {
public:
    std::unique_ptr<TDelayForm> CreateDelayForm() override;
    // Disables every visible top-level window, remembering them for EnableOtherWindows.
    void DisableOtherWindows() override;
    void EnableOtherWindows() override;
    void ShowErrorMessage(const std::string& text) override;

private:
    std::vector<QPointer<QWidget>> FDisabled;
};
