#include "reports/RptRuntime.h"

#include "reports/RptFonts.h"

#include <QByteArray>
#include <QGuiApplication>

struct TReportsRuntime::TImpl {
    int Argc = 1;
    char Name[8] = "ravelin";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> App;
};

TReportsRuntime::TReportsRuntime() : FImpl(std::make_unique<TImpl>()) {
    if (!QGuiApplication::instance()) {
        // No display is needed to lay reports out or write them as files.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        FImpl->App = std::make_unique<QGuiApplication>(FImpl->Argc, FImpl->Argv);
    }
    InitReportFonts();
}

TReportsRuntime::~TReportsRuntime() = default;
