#pragma once

#include "transactions/ScreenRequest.h"

class QObject;

// Requests between the program's windows (transactions/ScreenRequest.h). The change
// notifications are in model/DBSystem.h; they are sent synchronously, requests are queued.

// Something requests are delivered to (screens, the main window).
class IRequestTarget {
public:
    virtual ~IRequestTarget() = default;
    virtual void HandleRequest(const TScreenRequest& request) = 0;
};

// Where a screen posts its requests: the main window it is built in hands itself over (tests
// a log). Posting queues the request; it is handled after the current event.
class IRequestQueue {
public:
    virtual ~IRequestQueue() = default;
    virtual void PostRequest(const TScreenRequest& request) = 0;
};

// Queues the request for the target (a QObject that is an IRequestTarget); it is handled
// after the current event, and dropped when the target is destroyed first.
void PostRequestTo(QObject* target, const TScreenRequest& request);
