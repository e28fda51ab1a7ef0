// One application object for every test of the window library: the program's own, so that the
// tests see events delivered as the program delivers them.
#include "app/GuardedApplication.h"
#include "support/QtEnvironment.h"

[[maybe_unused]] ::testing::Environment* const QtEnvironment = ::testing::AddGlobalTestEnvironment(
    new TQtEnvironment("test_app", [](int& argc, char** argv) -> QApplication* {
        return new TGuardedApplication(argc, argv);
    }));
