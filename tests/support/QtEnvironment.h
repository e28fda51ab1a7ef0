#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <string>

// One QApplication for every test of a test program, on the offscreen platform unless the
// caller chose another. A test program of widgets registers it once:
//     [[maybe_unused]] ::testing::Environment* const QtEnvironment =
//         ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_app"));
class TQtEnvironment : public ::testing::Environment {
public:
    explicit TQtEnvironment(std::string programName) : FName(std::move(programName)) {}
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        FArgv[0] = FName.data();
        FApp = new QApplication(FArgc, FArgv);
    }
    void TearDown() override {
        delete FApp;
        FApp = nullptr;
    }

private:
    // QApplication keeps argc and argv by reference for its whole life.
    std::string FName;
    int FArgc = 1;
    char* FArgv[2] = {nullptr, nullptr};
    QApplication* FApp = nullptr;
};
