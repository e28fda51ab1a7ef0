#pragma once

#include "common/lib/CommandLineHelp.h"

// ravelin-cli's options and commands: its --help, its manual page and its shell completion.
const TProgramHelp& CliHelp();
