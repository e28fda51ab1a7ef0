/*
 * Shows a validation alert in a frameless, tooltip-styled label, placed either below a control or
 * at a screen point. It beeps, and a single-shot timer hides it again. The label is created on the
 * first alert, has no parent, and is deleted by the destructor. The timer is a child of this
 * object, and every show restarts it, so each new alert gets the full timeout.
 */
#include "app/MsgAsHint.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace {
constexpr int HintPadding = 8;
}

TMsgAsHint::TMsgAsHint(QObject* parent) : QObject(parent), FTimer(new QTimer(this)) {
    FTimer->setSingleShot(true);
    FTimer->setInterval(DefaultTimeout);
    connect(FTimer, &QTimer::timeout, this, &TMsgAsHint::Hide);
}

TMsgAsHint::~TMsgAsHint() {
    delete FWindow;
}

int TMsgAsHint::Timeout() const {
    return FTimer->interval();
}

void TMsgAsHint::SetTimeout(int milliseconds) {
    FTimer->setInterval(milliseconds);
}

void TMsgAsHint::EnsureWindow() {
    if (FWindow) return;
    // With no parent, the label is a top-level tooltip window, not clipped by any widget; this
    // object owns it.
    FWindow = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FWindow->setObjectName("msgHintWindow");
    FWindow->setWordWrap(true);
    FWindow->setMargin(HintPadding / 2);
    FWindow->setFrameShape(QFrame::Box);
    FWindow->setTextFormat(Qt::PlainText);
    FWindow->setAutoFillBackground(true);
    FWindow->setPalette(QToolTip::palette());
    FWindow->setFont(QToolTip::font());
}

void TMsgAsHint::ShowAlert(QWidget* control, const QString& text) {
    FTimer->stop();
    // A null control only cancels the pending hide; a hint already showing stays up.
    if (!control) return;
    QPoint below = control->mapToGlobal(QPoint(0, control->height()));
    int width = control->width();
    if (control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
    ShowAlertAt(below, text, width);
    // Set after ShowAlertAt returns, because ShowAlertAt clears FControl for point alerts.
    FControl = control;
}

void TMsgAsHint::ShowAlertAt(const QPoint& globalPos, const QString& text, int width) {
    FTimer->stop();
    FControl = nullptr;
    EnsureWindow();
    FWindow->setText(text);
    // One line when it fits in the given width, else wrapped at that width; a narrow control
    // does not squeeze the alert into a tall column.
    int oneLine = FWindow->fontMetrics().horizontalAdvance(text) + 2 * HintPadding;
    // Example: a text measuring 500 plus 16 padding, under a 100-wide control, gives min(516,
    // max(100, 240)) = 240, so it wraps at 240. A text measuring 60 gives 76. The width is never
    // below 40.
    int w = qMax(40, qMin(oneLine, qMax(width, MinWrapWidth)));
    FWindow->setFixedWidth(w);
    // When heightForWidth gives no positive height for that width, the label's size hint is used
    // instead.
    FWindow->setFixedHeight(FWindow->heightForWidth(w) > 0 ? FWindow->heightForWidth(w)
                                                           : FWindow->sizeHint().height());
    FWindow->move(globalPos);
    QApplication::beep();
    FWindow->show();
    FWindow->raise();
    FTimer->start();
    emit AlertShown(text);
}

void TMsgAsHint::Hide() {
    FTimer->stop();
    if (FWindow) FWindow->hide();
}

bool TMsgAsHint::Showing() const {
    return FWindow && FWindow->isVisible();
}

QString TMsgAsHint::Text() const {
    return FWindow ? FWindow->text() : QString();
}

QRect TMsgAsHint::Geometry() const {
    return FWindow ? FWindow->geometry() : QRect();
}
