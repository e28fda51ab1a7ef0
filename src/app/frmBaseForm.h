#pragma once

#include <QDialog>

// The program's main window, over which dialogs are centred (null before it exists).
QWidget* MainWindowWidget();
void SetMainWindowWidget(QWidget* window);
// Centres the window on the main window, or on the screen when there is none.
void CenterOnMainWindow(QWidget* window);

// Base of the program's own windows: at creation the font becomes the UI font.
class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
