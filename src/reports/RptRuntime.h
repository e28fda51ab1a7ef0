#pragma once

#include <memory>

// Reports measure fonts and paint pages through Qt, which needs a QGuiApplication. A program
// without one (the command line, benchmarks) keeps one of these alive while it builds
// reports: it makes the application when none exists, on the "offscreen" platform unless
// QT_QPA_PLATFORM says otherwise, and leaves an existing one alone.
class TReportsRuntime {
public:
    TReportsRuntime();
    ~TReportsRuntime();
    TReportsRuntime(const TReportsRuntime&) = delete;
    TReportsRuntime& operator=(const TReportsRuntime&) = delete;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
