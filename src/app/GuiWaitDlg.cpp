/*
 * Implements the lock wait's window and the interface that drives it. TGuiDelayForm shows a
 * caption and a progress bar from 0 to 100. TGuiLockWaitUI creates such forms, disables the other
 * windows for the wait and turns them back on afterwards. Each caption or progress change pumps
 * pending events, so the window repaints while the caller keeps blocking.
 */
#include "app/GuiWaitDlg.h"

#include "app/QtText.h"
#include "app/YesNoDlg.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TGuiDelayForm::TGuiDelayForm(QWidget* parent)
    : TBaseForm(parent ? parent : MainWindowWidget(),
                Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setWindowTitle("Please wait");
    auto* layout = new QVBoxLayout(this);
    FLabel = new QLabel(this);
    FLabel->setObjectName("lblCaption");
    FLabel->setWordWrap(true);
    FLabel->setMinimumWidth(300);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("pbProgress");
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    layout->addWidget(FLabel);
    layout->addWidget(FProgress);
}

void TGuiDelayForm::SetCaption(const std::string& text) {
    FLabel->setText(ToQ(text));
    // User input is left out of the pump, so a click cannot start other work while the wait goes
    // on.
    if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGuiDelayForm::SetProgress(int percent) {
    // Values out of range are clamped: 130 shows as 100, and -5 shows as 0.
    FProgress->setValue(qBound(0, percent, 100));
    if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGuiDelayForm::Show() {
    adjustSize();
    CenterOnMainWindow(this);
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGuiDelayForm::Close() {
    hide();
}

QString TGuiDelayForm::CaptionText() const {
    return FLabel->text();
}

int TGuiDelayForm::ProgressValue() const {
    return FProgress->value();
}

std::unique_ptr<TDelayForm> TGuiLockWaitUI::CreateDelayForm() {
    return std::make_unique<TGuiDelayForm>();
}

void TGuiLockWaitUI::DisableOtherWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows already hidden or disabled are skipped, so EnableOtherWindows never turns on a
        // window that was off before the wait. The delay form itself stays usable.
        if (!window->isVisible() || !window->isEnabled()) continue;
        if (qobject_cast<TGuiDelayForm*>(window)) continue;
        window->setEnabled(false);
        FDisabled.emplace_back(window);
    }
}

void TGuiLockWaitUI::EnableOtherWindows() {
    // QPointer becomes null for a window destroyed during the wait, so such windows are skipped.
    for (const QPointer<QWidget>& window : FDisabled)
        if (window) window->setEnabled(true);
    FDisabled.clear();
}

void TGuiLockWaitUI::ShowErrorMessage(const std::string& text) {
    MessageBoxError("Error", ToQ(text));
}
