#pragma once

#include "app/AppMessages.h"
#include "app/cfClass.h"

#include <QObject>
#include <vector>

// Requests posted to the main window, kept for the test to read.
class TPostLog : public QObject, public IMessageTarget {
public:
    void HandleMessage(const TScreenMessage& message) override { Posted.push_back(message); }
    std::vector<TScreenMessage> Posted;
};

// A stand-in for an entry screen, so that the requests for it are enabled.
class TStandInScreen : public TRzChildForm {
public:
    using TRzChildForm::TRzChildForm;
};
