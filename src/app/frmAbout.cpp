/*
 * Builds the modal about window from the session's application info and folder names: selectable
 * plain-text labels in the root layout above a support group of two check boxes. The boxes start
 * from the settings' debug options and are written back in done, so every way of closing the
 * window stores them. RunningOnText composes the line naming the system.
 */
#include "app/frmAbout.h"

#include "session/CompanySession.h"

#include "app/AppLook.h"
#include "app/QtText.h"
#include "common/lib/AppInfo.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

QString RunningOnText(const QString& distribution, const QString& kernelType,
                      const QString& kernelVersion) {
    QString kernel = kernelType;
    // Only the first letter is raised ("linux" gives "Linux"); an empty kernel type is skipped so
    // no character of an empty string is indexed.
    if (!kernel.isEmpty()) kernel[0] = kernel[0].toUpper();
    // A distribution "Linux 6.6" with kernel "linux" and version "6.6" starts with "Linux " and
    // ends with the version, so only "Linux kernel 6.6" is returned.
    const QString kernelText = kernel + " kernel " + kernelVersion;
    // Without a distribution's own name the product name is only the kernel's.
    if (distribution.isEmpty() || (distribution.startsWith(kernel + " ", Qt::CaseInsensitive) &&
                                   distribution.endsWith(kernelVersion)))
        return kernelText;
    // A distribution "Alpine 3" with the same kernel gives "Alpine 3, Linux kernel 6.6".
    return distribution + ", " + kernelText;
}

TAboutForm::TAboutForm(TCompanySession& session, QWidget* parent)
    : TModalBaseForm(parent), FSession(session) {
    setObjectName("AboutForm");
    const TApplicationInfo& info = session.Info();
    const QString product = ToQ(session.Dirs().GetProductFullName());
    setWindowTitle("About " + product);

    FProduct = new QLabel(product, lcForm());
    FProduct->setObjectName("lblProduct");
    QFont big = UIFont(true, true);
    // The product name stands six points above the program's font.
    big.setPointSize(big.pointSize() + 6);
    FProduct->setFont(big);
    auto* version = new QLabel("Version " + ToQ(info.VersionText()), lcForm());
    version->setObjectName("lblVersionText");
    FVersion = new QLabel(ToQ(info.ExeName() + " Build " + info.VersionNumber() + " running on ") +
                              RunningOnText(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                            QSysInfo::kernelVersion()),
                          lcForm());
    FVersion->setObjectName("lblVersion");
    FVersion->setWordWrap(true);
    // The window sizes itself to its content: the texts set its width.
    FVersion->setMinimumWidth(MinimumTextWidth);
    FUser = new QLabel(ToQ("User: " + info.UserName() + " on " + info.ComputerName()), lcForm());
    FUser->setObjectName("lblUser");
    FFolder = new QLabel(ToQ("Running from: " + info.ExeDir()), lcForm());
    FFolder->setObjectName("lblFolder");
    // A folder broken over lines is hard to read and to copy: one line, the window as wide.
    FFolder->setWordWrap(false);
    for (QLabel* label : {FProduct, version, FVersion, FUser, FFolder}) {
        label->setTextFormat(Qt::PlainText);
        // Selectable with the mouse, so the texts can be copied.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        RootLayout()->addWidget(label);
    }

    auto* support = new QGroupBox("Support", lcForm());
    auto* supportLayout = new QVBoxLayout(support);
    FDebug = new QCheckBox("Enable Debug Messages", support);
    FDebug->setObjectName("chkDebug");
    FProfiling = new QCheckBox("Enable Profiling (TIMING.INF)", support);
    FProfiling->setObjectName("chkProfiling");
    supportLayout->addWidget(FDebug);
    supportLayout->addWidget(FProfiling);
    RootLayout()->addSpacing(8);
    RootLayout()->addWidget(support);

    const TDebugOptions& options = session.Settings().Debug_Options;
    FDebug->setChecked(options.Contains(dbDebugMsg));
    FProfiling->setChecked(options.Contains(dbProfiling));
    // With Cancel hidden, OK and the title bar's close button end the window; done applies the
    // options for either.
    btnCancel()->setVisible(false);
}

void TAboutForm::ApplySupportOptions() {
    TDebugOptions& options = FSession.Settings().Debug_Options;
    // Each option is included or excluded, so clearing a box removes it from the settings too.
    if (FDebug->isChecked())
        options.Include(dbDebugMsg);
    else
        options.Exclude(dbDebugMsg);
    if (FProfiling->isChecked())
        options.Include(dbProfiling);
    else
        options.Exclude(dbProfiling);
    // The debug log is switched from the box itself, not read back from the settings.
    SetDebugEnabled(FDebug->isChecked());
}

void TAboutForm::done(int result) {
    // Applied for every result, a close without OK included, and before the dialog ends.
    ApplySupportOptions();
    TModalBaseForm::done(result);
}

void ShowAboutWindow(TCompanySession& session) {
    TAboutForm form(session);
    form.exec();
}
