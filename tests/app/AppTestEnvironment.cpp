// One QApplication for every test of the window library.
#include "support/QtEnvironment.h"

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_app"));
