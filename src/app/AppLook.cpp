/*
 * Sets up the program's look: substitutes for font names, an icon theme search path with a
 * fallback theme, a proxy style that changes dialog buttons and menu ticks, and a UI font built
 * from the configured name and size. ApplyLook then sets that font on a widget tree, lets each
 * ILookable widget in it restyle itself and restricts the tree's edits to Windows-1252.
 */
#include "app/AppLook.h"

#include "app/Win1252Edit.h"
#include "common/lib/FontUtils.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

void InstallFontSubstitutes() {
    // Forms that name these fonts get the listed ones in their place, tried in order.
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
    // Adds the system's icon folders after the paths Qt already has, skipping any that are already
    // listed, so that Qt's order is kept.
    for (const QString& folder : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
        if (!paths.contains(folder)) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(FallbackIconTheme);
    // Without a desktop the platform names only the bare "hicolor" theme, which has no
    // action icons.
    const QString theme = QIcon::themeName();
    // A desktop's real theme is left as it is; only an empty theme name or bare "hicolor" is
    // replaced.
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
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // A menu's tick is a plain mark in the item's text colour, greyed with the item, not a
        // white check box (which reads as a field to fill in).
        if (element == PE_IndicatorCheckBox && qobject_cast<const QMenu*>(widget)) {
            // An unchecked menu item draws nothing, and the base style's check box is skipped in
            // either case.
            if (option->state & State_On) DrawMenuTick(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void DrawMenuTick(const QStyleOption* option, QPainter* painter) {
        const QRect r = option->rect;
        // Four pixels smaller than the indicator's shorter side: a 16x20 rect gives a 12-pixel
        // box, and a shorter side of 6 pixels or less draws no tick.
        const int side = qMin(r.width(), r.height()) - 4;
        if (side <= 2) return;
        const QRectF box(r.center().x() - side / 2.0, r.center().y() - side / 2.0, side, side);
        QPainterPath tick;
        // Three points, as fractions of the box: from 55% down the left edge, to 38% across the
        // bottom edge, to the top right corner.
        tick.moveTo(box.left(), box.top() + box.height() * 0.55);
        tick.lineTo(box.left() + box.width() * 0.38, box.bottom());
        tick.lineTo(box.right(), box.top());
        const QPalette::ColorGroup group =
            option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(group, QPalette::Text), 1.6, Qt::SolidLine,
                             Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
        painter->restore();
    }
};

} // namespace

QStyle* CreateProgramStyle() {
    // Wraps a fresh instance of the current style, made from its name, so that the look stays the
    // platform's apart from these two changes.
    return new TProgramStyle(QApplication::style()->name());
}

void InstallProgramStyle() {
    // When the program style is already installed, a repeated call leaves it in place.
    if (dynamic_cast<TProgramStyle*>(QApplication::style())) return;
    QApplication::setStyle(CreateProgramStyle());
}

QFont UIFont(bool bold, bool larger) {
    QFont font(QString::fromStdString(UIFontName()));
    // larger adds two points to the configured size; for example, 9 becomes 11.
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
    // findChildren searches recursively, so every descendant is visited, not only the direct
    // children.
    for (QWidget* child : root->findChildren<QWidget*>())
        ApplyLookTo(child);
    RestrictEditsToWin1252(root);
}
