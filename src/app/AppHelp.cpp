#include "app/AppHelp.h"

#include "common/lib/AppInfo.h"
#include "common/lib/SysUtils.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::string GHelpFileName;
bool GHelpFileExists = false;

void OpenGuide(const QString& fragment) {
    if (!GHelpFileExists) return;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(GHelpFileName));
    if (!fragment.isEmpty()) url.setFragment(fragment);
    QDesktopServices::openUrl(url);
}
} // namespace

void SetHelpFileName(const std::string& fileName) {
    GHelpFileName = fileName;
    GHelpFileExists = !fileName.empty() && FileExists(fileName);
}

const std::string& HelpFileName() {
    return GHelpFileName;
}

bool HelpFileExists() {
    return GHelpFileExists;
}

std::string DefaultHelpFileName() {
    return ChangeFileExt(ApplicationInfo().ExeFullPath(), "_Guide.html");
}

void ShowHelpContents() {
    OpenGuide(QString());
}

void ShowHelpContext(int context) {
    OpenGuide(context > 0 ? QStringLiteral("context-%1").arg(context) : QString());
}
