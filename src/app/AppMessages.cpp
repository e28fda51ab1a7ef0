/*
 * Posts a request through the target's event queue, delivering it only while the target still
 * lives and is an IRequestTarget.
 */
#include "app/AppMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

void PostRequestTo(QObject* target, const TScreenRequest& request) {
    if (!target) return;
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [guard, request] {
            if (auto* handler = dynamic_cast<IRequestTarget*>(guard.data()))
                handler->HandleRequest(request);
        },
        Qt::QueuedConnection);
}
