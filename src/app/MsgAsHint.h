#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

// The alert hint: a validation message shown in a hint window right below the control
// concerned, with a beep, hidden again after Timeout milliseconds.
class TMsgAsHint : public QObject {
    Q_OBJECT
public:
    // The application's hint hide pause, which the component starts with.
    static constexpr int DefaultTimeout = 2500;
    // A long alert wraps at the control's width, but not narrower than this.
    static constexpr int MinWrapWidth = 240;

    explicit TMsgAsHint(QObject* parent = nullptr);
    ~TMsgAsHint() override;

    int Timeout() const;
    void SetTimeout(int milliseconds);

    // Below the control at its width; the control gets the focus when it can take it.
    void ShowAlert(QWidget* control, const QString& text);
    // At a screen point with the given width.
    void ShowAlertAt(const QPoint& globalPos, const QString& text, int width);
    void Hide();

    bool Showing() const;
    QString Text() const;
    // The control of the last ShowAlert (null for ShowAlertAt or when it was destroyed).
    QWidget* Control() const { return FControl; }
    // The hint window's place on the screen.
    QRect Geometry() const;

signals:
    void AlertShown(const QString& text);

private:
    void EnsureWindow();

    QLabel* FWindow = nullptr;
    QTimer* FTimer = nullptr;
    QPointer<QWidget> FControl;
};
