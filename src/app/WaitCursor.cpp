/*
 * Shows or restores the program-wide wait cursor through Qt's override-cursor stack.
 */
#include "app/WaitCursor.h"

#include <QApplication>

void ShowWaitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
