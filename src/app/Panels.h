#pragma once

#include <QColor>
#include <QWidget>

// A panel filled with a gradient (the title label's fill, the task bar's background).
class TGradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGradientPanel(QWidget* parent = nullptr);

    void SetColors(const QColor& from, const QColor& to);
    QColor FromColor() const { return FFrom; }
    QColor ToColor() const { return FTo; }
    // Horizontal (left to right) or vertical (top to bottom).
    void SetVertical(bool vertical);
    // A transparent panel draws nothing.
    void SetTransparent(bool transparent);
    bool Transparent() const { return FTransparent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FFrom = Qt::white;
    QColor FTo = Qt::white;
    bool FVertical = false;
    bool FTransparent = true;
};
