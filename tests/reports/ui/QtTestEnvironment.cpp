// One QApplication for every test of the report windows.
#include "support/QtEnvironment.h"

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_reports_ui"));
