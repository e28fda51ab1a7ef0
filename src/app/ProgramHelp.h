#pragma once

#include "common/lib/CommandLineHelp.h"

// The window program's command line: its --help and its manual page.
const TProgramHelp& ProgramHelp();

// What main does before any window: prints the help or the version when asked (true, with
// the exit code in exitCode), else false.
bool HandleInformationOptions(int argc, const char* const* argv, int& exitCode);
