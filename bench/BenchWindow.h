#pragma once

// Set-up shared by the benchmarks of the window; only they may include this (it needs Qt).

#include "BenchSupport.h"
#include "app/AppMessages.h"
#include "model/crObj.h"
#include "session/CompanySession.h"

#include <memory>

#include <QApplication>

// Made once, on the offscreen platform unless another is asked for. Left to the end of the
// process: Qt's objects must not be torn down by the exit handlers.
inline QApplication& BenchApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The screens read and write the application settings: a data folder of their own.
inline void UseBenchDataFolder() {
    qputenv("RAVELIN_DATAPATH", BenchFolder().c_str());
}

// Stands in for the main window the screens post their requests to; they are not followed.
class TBenchRequests : public IRequestQueue {
public:
    void PostRequest(const TScreenRequest&) override {}
};

// A session on the benchmarks' data folder (UseBenchDataFolder first) whose company is generated
// from options, for the screens that keep the session's settings.
inline std::unique_ptr<TCompanySession> GenerateBenchSession(const TDemoCompanyOptions& options) {
    auto session = std::make_unique<TCompanySession>();
    FillBenchCompany(session->Company(), options);
    return session;
}

// The screen told of the company's changes and shown at 1200 by 800.
template <class TForm> void ShowBenchScreen(TCreditorsSystem& sys, TForm& form) {
    sys.RegisterScreen(&form);
    form.resize(1200, 800);
    form.show();
}
