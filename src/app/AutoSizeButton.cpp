/*
 * Keeps a push button's width fixed to its caption's measured width, recomputed whenever the
 * caption is set or the font or parent changes.
 */
#include "app/AutoSizeButton.h"

#include "app/QtText.h"

#include <QEvent>
#include <QFontMetrics>

TAutoSizeButton::TAutoSizeButton(QWidget* parent) : QPushButton(parent) {}

TAutoSizeButton::TAutoSizeButton(const QString& caption, QWidget* parent) : QPushButton(parent) {
    SetCaption(caption);
}

void TAutoSizeButton::SetCaption(const QString& caption) {
    setText(caption);
    AdjustWidth();
}

int TAutoSizeButton::CaptionWidth() const {
    QFontMetrics metrics(font());
    const QString caption = StripAccelerators(text());
    // Without tabs a plain advance is enough; with them, boundingRect in a wide box expands the
    // tabs. Either way 30 pixels are added.
    if (!caption.contains(u'\t')) return metrics.horizontalAdvance(caption) + ExtraWidth;
    QRect r = metrics.boundingRect(QRect(0, 0, 10000, 1000),
                                   Qt::TextSingleLine | Qt::TextExpandTabs, caption);
    return r.width() + ExtraWidth;
}

void TAutoSizeButton::AdjustWidth() {
    // Without a parent the width is left alone; the ParentChange event sizes the button once it is
    // placed.
    if (!parentWidget()) return;
    setFixedWidth(CaptionWidth());
}

void TAutoSizeButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange) AdjustWidth();
}
