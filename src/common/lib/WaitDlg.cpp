#include "common/lib/WaitDlg.h"

#include <cstdio>

namespace {

// Without a window the caption goes to standard error once, when the form is shown.
class TConsoleDelayForm : public TDelayForm {
public:
    void SetCaption(const std::string& text) override { FCaption = text; }
    void SetProgress(int) override {}
    void Show() override {
        if (FVisible) return;
        FVisible = true;
        std::fprintf(stderr, "%s\n", FCaption.c_str());
    }
    bool Visible() const override { return FVisible; }
    void Close() override { FVisible = false; }

private:
    std::string FCaption;
    bool FVisible = false;
};

} // namespace

std::unique_ptr<TDelayForm> TLockWaitUI::CreateDelayForm() {
    return std::make_unique<TConsoleDelayForm>();
}

void TLockWaitUI::ShowErrorMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}
