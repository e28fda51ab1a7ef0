#include "app/AppMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {
QPointer<QObject> GMainTarget;
}

void PostMessageTo(QObject* target, const TScreenMessage& message) {
    if (!target) return;
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [guard, message] {
            if (auto* handler = dynamic_cast<IMessageTarget*>(guard.data()))
                handler->HandleMessage(message);
        },
        Qt::QueuedConnection);
}

void PostToMainWindow(const TScreenMessage& message) {
    PostMessageTo(GMainTarget, message);
}

void PostToMainWindow(int msg, std::uint32_t wParam, TDBItem* lParam) {
    PostToMainWindow(TScreenMessage{msg, wParam, lParam});
}

void SetMainMessageTarget(QObject* target) {
    GMainTarget = target;
}
