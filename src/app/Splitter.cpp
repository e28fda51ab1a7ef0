/*
 * Lays out two child panes side by side with a bar of FBarWidth pixels between them; FPosition is
 * the left pane's width. With UsePercent, each resize recomputes the position from FPercent, and
 * SetPosition after layout updates FPercent, so the split scales with the widget. A press on the
 * bar starts a drag, each move passes the pointer through DragLimit into SetPosition, and release
 * ends it. Arrange applies the geometry after every change.
 */
#include "app/Splitter.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TSplitter::TSplitter(QWidget* parent) : QWidget(parent) {
    FLeft = new QWidget(this);
    FLeft->setObjectName("pnlLeft");
    FRight = new QWidget(this);
    FRight->setObjectName("pnlRight");
    setMouseTracking(true);
}

void TSplitter::SetPosition(int position) {
    position = qMax(0, position);
    if (FLaidOut && width() > 0) {
        // The bar is kept inside the widget: width 600 and bar 5 turn 700 into 595, and FPercent
        // becomes 595 * 100 / 600, about 99.17.
        position = qMin(position, qMax(0, width() - FBarWidth));
        if (FUsePercent) FPercent = position * 100.0 / width();
    }
    bool changed = position != FPosition;
    FPosition = position;
    Arrange();
    if (changed) emit PositionChanged(FPosition);
}

void TSplitter::SetPercent(double percent) {
    FPercent = qBound(0.0, percent, 100.0);
    // Before the first resize only the percentage is stored; resizeEvent turns it into a position.
    if (FLaidOut && width() > 0 && FUsePercent) {
        // Width 600 at the default 26 percent gives lround(156.0) = 156.
        int position = static_cast<int>(std::lround(width() * FPercent / 100.0));
        bool changed = position != FPosition;
        FPosition = position;
        Arrange();
        if (changed) emit PositionChanged(FPosition);
    }
}

void TSplitter::SetBarWidth(int width) {
    FBarWidth = qMax(0, width);
    Arrange();
}

void TSplitter::SetMinLeftWidth(int width) {
    FMinLeftWidth = qMax(0, width);
    Arrange();
}

void TSplitter::SetFixed(bool fixed) {
    FFixed = fixed;
    // Reset so a bar made fixed under the pointer does not keep showing the split cursor.
    setCursor(Qt::ArrowCursor);
}

void TSplitter::SetBarColors(const QColor& from, const QColor& to) {
    FBarFrom = from;
    FBarTo = to;
    update();
}

int TSplitter::DragLimit(int x) const {
    // The lower bound is the larger of MarginMin and the rounded-up MinPercent share: width 600
    // with MinPercent 10 gives 60.
    int low = qMax(FMarginMin, static_cast<int>(std::ceil(width() * FMinPercent / 100.0)));
    if (FPosition > 0) low = qMax(low, FMinLeftWidth);
    int high = qMin(width() - FMarginMax - FBarWidth,
                    static_cast<int>(std::floor(width() * FMaxPercent / 100.0)));
    // When the widget is too narrow for both bounds the bar is pinned at the lower one.
    if (high < low) high = low;
    return qBound(low, x, high);
}

void TSplitter::Arrange() {
    // A shown left pane narrower than MinLeftWidth is widened: limit 120, position 50 and width
    // 600 give 120, but width 100 with bar 5 gives only 95. Position 0, a hidden pane, stays 0.
    if (FPosition > 0 && FPosition < FMinLeftWidth && FLaidOut) {
        // As wide as the limit asks, as far as the right pane keeps its margin.
        FPosition = qMax(FPosition, qMin(FMinLeftWidth, width() - FBarWidth - FMarginMax));
    }
    // Only the geometry is clamped, so a stored position wider than the widget takes effect again
    // when it grows.
    int position = qMin(FPosition, qMax(0, width() - FBarWidth));
    FLeft->setGeometry(0, 0, position, height());
    FRight->setGeometry(position + FBarWidth, 0, qMax(0, width() - position - FBarWidth), height());
    update();
}

void TSplitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FLaidOut = true;
    if (FUsePercent && width() > 0) {
        int position = static_cast<int>(std::lround(width() * FPercent / 100.0));
        bool changed = position != FPosition;
        FPosition = position;
        Arrange();
        if (changed) emit PositionChanged(FPosition);
        return;
    }
    Arrange();
}

bool TSplitter::OnBar(int x) const {
    // The bar covers FPosition up to, but not including, FPosition + FBarWidth; a zero-width bar
    // cannot be hit.
    return FBarWidth > 0 && x >= FPosition && x < FPosition + FBarWidth;
}

void TSplitter::paintEvent(QPaintEvent*) {
    if (FBarWidth <= 0) return;
    QPainter painter(this);
    QRect bar(FPosition, 0, FBarWidth, height());
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, FBarFrom);
    g.setColorAt(1, FBarTo);
    painter.fillRect(bar, g);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    int x = static_cast<int>(event->position().x());
    if (!FFixed && event->button() == Qt::LeftButton && OnBar(x)) FDragging = true;
    QWidget::mousePressEvent(event);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    int x = static_cast<int>(event->position().x());
    if (FDragging) {
        // Half the bar is taken off so the pointer stays at the bar's middle: pointer 200 with bar
        // 5 asks for 198.
        SetPosition(DragLimit(x - FBarWidth / 2));
    } else {
        // The cursor is only updated while no drag is running.
        setCursor(!FFixed && OnBar(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    FDragging = false;
    QWidget::mouseReleaseEvent(event);
}
