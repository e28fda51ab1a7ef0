#pragma once

#include <string>

// The guide: the program's full name with its extension replaced by "_Guide.html", opened in
// the browser. Fixed at start-up; the help commands do nothing when the file is missing.
void SetHelpFileName(const std::string& fileName);
const std::string& HelpFileName();
bool HelpFileExists();
// The program's full path with the extension replaced.
std::string DefaultHelpFileName();

void ShowHelpContents();
// The guide at the topic of a help context number.
void ShowHelpContext(int context);
