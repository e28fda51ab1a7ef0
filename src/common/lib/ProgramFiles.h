#pragma once

#include <string>

// Where the program's read-only files are (guide, splash picture, icons in the build tree).

// The one rule: installed as <prefix>/bin/ravelin, they are in <prefix>/share/ravelin/, found
// relative to the program; when there is no such folder (the build tree, where the build puts
// them beside the executables), beside the program. programDir ends with "/"; so does the
// answer.
std::string ProgramDataDirFor(const std::string& programDir);

class TDirManager;

// The rule for the running program (the directory manager's program folder).
std::string ProgramDataDir(const TDirManager& dirs);
// Whether the program runs from an installation rather than beside its build.
bool RunsInstalled(const TDirManager& dirs);
