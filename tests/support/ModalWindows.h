#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Plays the user in a modal window: act runs on the window once it is up, inside its event
// loop, and must close it. A window of another kind fails the test and is closed, so that the
// test does not hang.
template <class W> void WhenModal(std::function<void(W&)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<W*>(modal);
        if (!window) {
            ADD_FAILURE() << "expected a modal " << W::staticMetaObject.className() << ", found "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal) modal->close();
            return;
        }
        act(*window);
    });
}

// While it lives, any modal window that comes up fails the test and is closed.
class TNoModalWindow {
public:
    TNoModalWindow() {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
                modal->close();
            }
        });
        FTimer.start(0);
    }

private:
    QTimer FTimer;
};
