// One QApplication for every test of the tools' windows.
#include "support/QtEnvironment.h"

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_tools_ui"));
