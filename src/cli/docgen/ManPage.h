#pragma once

#include "common/lib/CommandLineHelp.h"

#include <string>

// The manual page (section 1, roff with the man macros) of a front end, from its help table.
// date is YYYY-MM-DD, version the product's version.
std::string ManPage(const TProgramHelp& help, const std::string& date, const std::string& version);

// Shell completion for a program with commands: a bash script (for
// /usr/share/bash-completion/completions/) and a zsh one (for vendor-completions). Both offer
// the commands, their options and the words those take, and company names as ravelin-cli
// companies --json lists them.
std::string BashCompletion(const TProgramHelp& help);
std::string ZshCompletion(const TProgramHelp& help);
