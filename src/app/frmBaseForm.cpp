#include "app/frmBaseForm.h"

#include "app/AppLook.h"

#include <QGuiApplication>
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

TBaseForm::TBaseForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setFont(UIFont());
}
