#pragma once

#include <QDialog>

// The program's main window, over which dialogs are centred (null before it exists).
QWidget* MainWindowWidget();
void SetMainWindowWidget(QWidget* window);
// Centres the window on the main window, or on the screen when there is none.
void CenterOnMainWindow(QWidget* window);

// The width a window needs for the window manager to show its whole title ("title — Ravelin")
// beside the title bar's icon and buttons.
int TitleBarWidth(const QWidget* window);

// Base of the program's own windows: at creation the font becomes the UI font; when shown, the
// window is at least as wide as its title needs.
class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void showEvent(QShowEvent* event) override;
};
