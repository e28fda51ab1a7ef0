// One QApplication for every test of the working screens and their dialogs.
#include "support/QtEnvironment.h"

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment("test_transactions_ui"));
