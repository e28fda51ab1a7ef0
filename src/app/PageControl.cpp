/*
 * Implements stacked pages of which at most one is shown. Every sheet is kept at the page
 * control's full rectangle when added, activated and resized. Each sheet likewise stretches its
 * non-window child widgets over itself. SetActivePage shows and raises the new page, hides the old
 * one, and emits ActivePageChanged.
 */
#include "app/PageControl.h"

#include <QResizeEvent>

TTabSheet::TTabSheet(TPageControl* owner, const QString& caption)
    : QWidget(owner), FOwner(owner), FCaption(caption) {}

QWidget* TTabSheet::Control() const {
    // Returns the first child widget that is not a separate window.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            return widget;
    return nullptr;
}

void TTabSheet::SetControl(QWidget* control) {
    if (!control) return;
    control->setParent(this);
    control->setGeometry(rect());
}

void TTabSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            widget->setGeometry(rect());
}

TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {}

TTabSheet* TPageControl::AddPage(const QString& caption) {
    auto* sheet = new TTabSheet(this, caption);
    sheet->setGeometry(rect());
    sheet->hide();
    FPages.push_back(sheet);
    return sheet;
}

TTabSheet* TPageControl::Page(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return FPages[static_cast<size_t>(index)];
}

int TPageControl::IndexOf(const TTabSheet* sheet) const {
    for (int i = 0; i < PageCount(); ++i)
        if (FPages[static_cast<size_t>(i)] == sheet) return i;
    return -1;
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
    // A sheet belonging to another page control is ignored. Asking for the page already active, or
    // null while none is active, changes nothing and emits no signal.
    if (sheet && IndexOf(sheet) < 0) return;
    if (sheet == FActive) return;
    TTabSheet* old = FActive;
    FActive = sheet;
    if (sheet) {
        sheet->setGeometry(rect());
        sheet->show();
        sheet->raise();
    }
    // The new page is shown and raised before the old one is hidden.
    if (old) old->hide();
    emit ActivePageChanged(sheet);
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (TTabSheet* sheet : FPages)
        sheet->setGeometry(rect());
}
