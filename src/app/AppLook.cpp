#include "app/AppLook.h"

#include "app/Win1252Edit.h"
#include "common/lib/FontUtils.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyle>
#include <QWidget>

void InstallFontSubstitutes() {
    const QStringList sans{"DejaVu Sans", "Liberation Sans"};
    QFont::insertSubstitutions("Tahoma", sans);
    QFont::insertSubstitutions("Segoe UI", sans);
    QFont::insertSubstitutions("MS Sans Serif", sans);
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono"});
}

void InstallIconTheme() {
    // The icon folders of the system (a platform without a desktop theme names none).
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
        if (!paths.contains(folder)) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(FallbackIconTheme);
    // Without a desktop the platform names only the bare "hicolor" theme, which has no
    // action icons.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == "hicolor") QIcon::setThemeName(FallbackIconTheme);
}

namespace {

class TProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // OK and Cancel read as words, like the buttons of the stock messages.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void InstallProgramStyle() {
    if (dynamic_cast<TProgramStyle*>(QApplication::style())) return;
    QApplication::setStyle(new TProgramStyle(QApplication::style()->name()));
}

QFont UIFont(bool bold, bool larger) {
    QFont font(QString::fromStdString(UIFontName()));
    font.setPointSize(UIFontSize() + (larger ? 2 : 0));
    font.setBold(bold);
    return font;
}

void ApplyUIFontTo(QWidget* widget, bool bold, bool larger) {
    if (widget) widget->setFont(UIFont(bold, larger));
}

namespace {

void ApplyLookTo(QWidget* widget) {
    if (auto* lookable = dynamic_cast<ILookable*>(widget)) lookable->ApplyProgramLook();
}

} // namespace

void ApplyLook(QWidget* root) {
    if (!root) return;
    root->setFont(UIFont());
    ApplyLookTo(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        ApplyLookTo(child);
    RestrictEditsToWin1252(root);
}
