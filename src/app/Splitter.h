#pragma once

#include <QColor>
#include <QWidget>

// A vertical bar between a left and a right pane. Its position (the left pane's width in
// pixels) follows a percentage of the width when UsePercent is set. Dragging keeps the left
// pane between MinPercent and MaxPercent of the width and leaves at least MarginMin pixels
// left of the bar and MarginMax pixels right of it.
class TSplitter : public QWidget {
    Q_OBJECT
public:
    explicit TSplitter(QWidget* parent = nullptr);

    QWidget* UpperLeft() const { return FLeft; }
    QWidget* LowerRight() const { return FRight; }

    int Position() const { return FPosition; }
    // Before the splitter has its size the position is only stored (with UsePercent the
    // percentage then decides at the first resize).
    void SetPosition(int position);
    double Percent() const { return FPercent; }
    void SetPercent(double percent);
    bool UsePercent() const { return FUsePercent; }
    void SetUsePercent(bool use) { FUsePercent = use; }
    int MinPercent() const { return FMinPercent; }
    void SetMinPercent(int percent) { FMinPercent = percent; }
    int MaxPercent() const { return FMaxPercent; }
    void SetMaxPercent(int percent) { FMaxPercent = percent; }
    int MarginMin() const { return FMarginMin; }
    void SetMarginMin(int margin) { FMarginMin = margin; }
    int MarginMax() const { return FMarginMax; }
    void SetMarginMax(int margin) { FMarginMax = margin; }
    // The left pane is never made narrower than this while it is shown at all (position above
    // 0), as far as the width allows; 0 for no such limit.
    int MinLeftWidth() const { return FMinLeftWidth; }
    void SetMinLeftWidth(int width);
    int BarWidth() const { return FBarWidth; }
    void SetBarWidth(int width);
    // A fixed bar cannot be dragged.
    bool Fixed() const { return FFixed; }
    void SetFixed(bool fixed);
    void SetBarColors(const QColor& from, const QColor& to);

    // Where a drag to x would put the bar.
    int DragLimit(int x) const;

signals:
    void PositionChanged(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Arrange();
    bool OnBar(int x) const;

    QWidget* FLeft;
    QWidget* FRight;
    int FPosition = 155;
    double FPercent = 26;
    bool FUsePercent = true;
    int FMinPercent = 0;
    int FMaxPercent = 100;
    int FMarginMin = 0;
    int FMarginMax = 0;
    int FBarWidth = 5;
    int FMinLeftWidth = 0;
    bool FFixed = false;
    bool FDragging = false;
    // Until the first resize the width is not known: positions are only stored.
    bool FLaidOut = false;
    QColor FBarFrom = Qt::lightGray;
    QColor FBarTo = Qt::gray;
};
