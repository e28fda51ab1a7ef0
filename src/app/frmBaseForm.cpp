#include "app/frmBaseForm.h"

#include "app/AppLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>

namespace {
QPointer<QWidget> GMainWindow;
}

QWidget* MainWindowWidget() {
    return GMainWindow;
}

void SetMainWindowWidget(QWidget* window) {
    GMainWindow = window;
}

void CenterOnMainWindow(QWidget* window) {
    if (!window) return;
    QRect area;
    QWidget* main = GMainWindow;
    if (main && main != window && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    QSize size = window->frameGeometry().size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

int TitleBarWidth(const QWidget* window) {
    if (!window) return 0;
    QString title = window->windowTitle();
    // The platform adds the program's name after a title that does not carry it.
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.isEmpty() && !title.endsWith(program))
        title += QString::fromUtf8(" \u2014 ") + program;
    QFont font = QApplication::font();
    font.setBold(true);
    // The icon at the left, the minimise, maximise and close buttons at the right, and their
    // margins.
    constexpr int Decoration = 140;
    return QFontMetrics(font).horizontalAdvance(title) + Decoration;
}

TBaseForm::TBaseForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setFont(UIFont());
}

void TBaseForm::showEvent(QShowEvent* event) {
    const int need = TitleBarWidth(this);
    // A window sized by its layout alone takes the width through its minimum.
    if (need > minimumWidth() && (!layout() || layout()->sizeConstraint() != QLayout::SetFixedSize))
        setMinimumWidth(qMin(need, maximumWidth()));
    QDialog::showEvent(event);
}
