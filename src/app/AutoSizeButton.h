#pragma once

#include <QPushButton>

// A button whose width follows its caption: the caption measured on one line (accelerator
// marks processed, tabs expanded) plus 30 pixels, whenever the caption or the font changes
// while the button has a parent.
class TAutoSizeButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int ExtraWidth = 30;

    explicit TAutoSizeButton(QWidget* parent = nullptr);
    TAutoSizeButton(const QString& caption, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    // The width the caption asks for.
    int CaptionWidth() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void AdjustWidth();
};
