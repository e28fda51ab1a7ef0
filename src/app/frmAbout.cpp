#include "app/frmAbout.h"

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
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget* parent) : TModalBaseForm(parent) {
    setObjectName("AboutForm");
    const TApplicationInfo& info = ApplicationInfo();
    const QString product = ToQ(DirManager().GetProductFullName());
    setWindowTitle("About " + product);

    FProduct = new QLabel(product, lcForm());
    FProduct->setObjectName("lblProduct");
    QFont big = UIFont(true, true);
    big.setPointSize(big.pointSize() + 6);
    FProduct->setFont(big);
    auto* version = new QLabel("Version " + ToQ(info.VersionText()), lcForm());
    version->setObjectName("lblVersionText");
    FVersion = new QLabel(ToQ(info.ExeName() + " Build " + info.VersionNumber() + " running on " +
                              info.OSDescription()),
                          lcForm());
    FVersion->setObjectName("lblVersion");
    FVersion->setWordWrap(true);
    FUser = new QLabel(ToQ("User: " + info.UserName() + " on " + info.ComputerName()), lcForm());
    FUser->setObjectName("lblUser");
    FFolder = new QLabel(ToQ("Running from: " + info.ExeDir()), lcForm());
    FFolder->setObjectName("lblFolder");
    FFolder->setWordWrap(true);
    for (QLabel* label : {FProduct, version, FVersion, FUser, FFolder}) {
        label->setTextFormat(Qt::PlainText);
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

    const TDebugOptions& options = IniFileSettings().Debug_Options;
    FDebug->setChecked(options.Contains(dbDebugMsg));
    FProfiling->setChecked(options.Contains(dbProfiling));
    btnCancel()->setVisible(false);
    setMinimumWidth(420);
}

void TAboutForm::ApplySupportOptions() {
    TDebugOptions& options = IniFileSettings().Debug_Options;
    if (FDebug->isChecked())
        options.Include(dbDebugMsg);
    else
        options.Exclude(dbDebugMsg);
    if (FProfiling->isChecked())
        options.Include(dbProfiling);
    else
        options.Exclude(dbProfiling);
    SetDebugEnabled(FDebug->isChecked());
}

void TAboutForm::done(int result) {
    ApplySupportOptions();
    TModalBaseForm::done(result);
}

void ShowAboutWindow() {
    TAboutForm form;
    form.exec();
}
