/*
 * Builds the splash window and runs it as a start-up step. ShowSplash asks for the picture's path
 * and returns at once when there is none. Otherwise it loads the picture into a borderless,
 * stay-on-top window and centres the window on the primary screen. It then blocks in a local event
 * loop until the single-shot timer quits that loop, and hides the window again.
 */
#include "app/frmSplash.h"

#include "common/lib/IniSettings.h"
#include "session/CompanySession.h"

#include "app/AppStart.h"
#include "app/QtText.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPicture = new QLabel(this);
    FPicture->setObjectName("imgSplash");
    layout->addWidget(FPicture);
    FTimer = new QTimer(this);
    FTimer->setObjectName("SplashTimer");
    // ShowAndWait replaces this interval with the wait it is given.
    FTimer->setInterval(1500);
    FTimer->setSingleShot(true);
    // SplashTimerTimer: the timer disables itself (a single shot).
}

bool TSplashForm::LoadPicture(const QString& fileName) {
    QPixmap picture;
    if (!picture.load(fileName)) return false;
    FPicture->setPixmap(picture);
    // Resizes the window to the picture, so that rect() is right when ShowAndWait centres it.
    adjustSize();
    return true;
}

void TSplashForm::ShowAndWait(int milliseconds) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Paints the picture at once, before the wait starts.
    repaint();
    FTimer->setInterval(milliseconds);
    QEventLoop loop;
    connect(FTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    FTimer->start();
    // Runs until the timer's timeout quits the loop, so other events are still processed during
    // the wait.
    loop.exec();
    hide();
}

void ShowSplash(TCompanySession& session) {
    const std::string path = SplashPicturePath(session);
    // An empty path means that no splash is shown, and that is not an error.
    if (path.empty()) return;
    TSplashForm splash;
    if (!splash.LoadPicture(ToQ(path)))
        throw Exception("The splash picture " + path + " cannot be read");
    splash.ShowAndWait(SplashWaitMilliseconds(session.Settings()));
}
