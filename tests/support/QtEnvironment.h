#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// One QApplication for every test of a test program, on the offscreen platform unless the
// caller chose another. A test program of widgets registers it once:
//     [[maybe_unused]] ::testing::Environment* const QtEnvironment =
//         ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_app"));
class TQtEnvironment : public ::testing::Environment {
public:
    // The program's own application class can be made instead of a plain QApplication.
    using TMake = std::function<QApplication*(int& argc, char** argv)>;
    explicit TQtEnvironment(std::string programName, TMake make = {})
        : FName(std::move(programName)), FMake(std::move(make)) {}
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        FArgv[0] = FName.data();
        FApp = FMake ? FMake(FArgc, FArgv) : new QApplication(FArgc, FArgv);
    }
    void TearDown() override {
        delete FApp;
        FApp = nullptr;
    }

private:
    // QApplication keeps argc and argv by reference for its whole life.
    std::string FName;
    TMake FMake;
    int FArgc = 1;
    char* FArgv[2] = {nullptr, nullptr};
    QApplication* FApp = nullptr;
};
