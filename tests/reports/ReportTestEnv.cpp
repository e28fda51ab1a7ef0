// A QGuiApplication for every test of this program: report fonts are measured and pages
// painted through Qt, which needs one. Registered from a static initialiser because the
// program links gtest_main.

#include <QByteArray>
#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Month names of the footer and export names come from the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FName[16] = "test_reports";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QGuiApplication> FApp;
};

[[maybe_unused]] const auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace
