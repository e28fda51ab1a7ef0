#pragma once

#include "app/AppMessages.h"
#include "app/cfClass.h"
#include "support/ScreenRequestText.h"

#include <QObject>
#include <vector>

// Stands in for the main window the screens post their requests to: each is queued as the
// window queues it and kept, once delivered, for the test to read.
class TPostLog : public QObject, public IRequestTarget, public IRequestQueue {
public:
    void PostRequest(const TScreenRequest& request) override { PostRequestTo(this, request); }
    void HandleRequest(const TScreenRequest& request) override { Posted.push_back(request); }
    std::vector<TScreenRequest> Posted;
};

// A stand-in for an entry screen, so that the requests for it are enabled.
class TStandInScreen : public TRzChildForm {
public:
    using TRzChildForm::TRzChildForm;
};
