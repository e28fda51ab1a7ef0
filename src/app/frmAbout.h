#pragma once

#include "app/frmBase.h"

class QCheckBox;
class QLabel;

// The about window: the program's name, version and build, the system it runs on, the user
// and computer, the program folder, and the two support options (debug messages and
// profiling), which take effect when the window closes.
class TCompanySession;

class TAboutForm : public TModalBaseForm {
    Q_OBJECT
public:
    // The texts get at least this width, so that none is squeezed into a narrow column.
    static constexpr int MinimumTextWidth = 460;

    explicit TAboutForm(TCompanySession& session, QWidget* parent = nullptr);

    QLabel* lblProduct() const { return FProduct; }
    QLabel* lblVersion() const { return FVersion; }
    QLabel* lblUser() const { return FUser; }
    QLabel* lblFolder() const { return FFolder; }
    QCheckBox* chkDebug() const { return FDebug; }
    QCheckBox* chkProfiling() const { return FProfiling; }

    // The support options into the application settings; the debug log follows at once.
    void ApplySupportOptions();
    // Closing applies the support options.
    void done(int result) override;

private:
    TCompanySession& FSession;
    QLabel* FProduct;
    QLabel* FVersion;
    QLabel* FUser;
    QLabel* FFolder;
    QCheckBox* FDebug;
    QCheckBox* FProfiling;
};

void ShowAboutWindow(TCompanySession& session);

// The system the program runs on, as the system names itself: the distribution's name, then
// the kernel and its version ("Debian GNU/Linux 12 (bookworm), Linux kernel 6.1.0-18-amd64").
QString RunningOnText(const QString& distribution, const QString& kernelType,
                      const QString& kernelVersion);
