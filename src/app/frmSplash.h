#pragma once

class TCompanySession;

#include <QWidget>

class QLabel;
class QTimer;

// The splash window: a borderless picture centred on the screen, with a timer (1500 ms,
// disabled when created) whose only handler disables it.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();

    QLabel* imgSplash() const { return FPicture; }
    QTimer* SplashTimer() const { return FTimer; }
    // Loads the picture; false when the file cannot be read as one.
    bool LoadPicture(const QString& fileName);
    // Shows the window at once and waits, processing events, until the timer has fired.
    void ShowAndWait(int milliseconds);

private:
    QLabel* FPicture;
    QTimer* FTimer;
};

// Start-up step: the splash picture named by Logo_File_Name in the program's data folder, when
// it exists. Raises an Exception when the file cannot be read as a picture.
void ShowSplash(TCompanySession& session);
