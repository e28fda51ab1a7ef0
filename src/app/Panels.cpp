/*
 * Paints a two-colour linear gradient over the whole panel, horizontal or vertical. Each setter
 * stores its value and schedules a repaint. A panel starts transparent and white to white, so it
 * draws nothing until SetTransparent(false) is called.
 */
#include "app/Panels.h"

#include <QLinearGradient>
#include <QPainter>

TGradientPanel::TGradientPanel(QWidget* parent) : QWidget(parent) {}

void TGradientPanel::SetColors(const QColor& from, const QColor& to) {
    FFrom = from;
    FTo = to;
    update();
}

void TGradientPanel::SetVertical(bool vertical) {
    FVertical = vertical;
    update();
}

void TGradientPanel::SetTransparent(bool transparent) {
    FTransparent = transparent;
    update();
}

void TGradientPanel::paintEvent(QPaintEvent*) {
    if (FTransparent) return;
    QPainter painter(this);
    QLinearGradient gradient(0, 0, FVertical ? 0 : width(), FVertical ? height() : 0);
    gradient.setColorAt(0, FFrom);
    gradient.setColorAt(1, FTo);
    painter.fillRect(rect(), gradient);
}
