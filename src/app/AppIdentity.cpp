/*
 * Gives the application its name, its desktop entry id and its window icon. The icon comes from
 * the current icon theme or, failing that, from the PNG sizes in the icons/hicolor tree of the
 * data folder found beside the running program.
 */
#include "app/AppIdentity.h"

#include "app/AppDialogs.h"
#include "common/lib/DirMgr.h"
#include "common/lib/InstallDirs.h"
#include "common/lib/ProgramFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

QIcon ProgramIcon() {
    QIcon icon = QIcon::fromTheme(RAVELIN_APP_ID);
    if (!icon.isNull()) return icon;
    // Found from the running program itself, as the desktop finds it.
    const QString root = QString::fromStdString(ProgramDataDirFor(
                             QCoreApplication::applicationDirPath().toStdString() + "/")) +
                         QStringLiteral("icons/hicolor/");
    // Only the sizes whose file exists are added; when none exists the icon stays null.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = root + QStringLiteral("%1x%1/apps/").arg(size) + RAVELIN_APP_ID ".png";
        if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void InstallProgramIdentity() {
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QGuiApplication::setDesktopFileName(RAVELIN_APP_ID);
    QApplication::setWindowIcon(ProgramIcon());
}
