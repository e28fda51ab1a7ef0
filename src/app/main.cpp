/*
 * Program entry: answers information options first, stops with exit status 1 when there is no
 * display, and otherwise runs the program.
 */
#include "app/AppStart.h"
#include "app/ProgramHelp.h"

#include <cstdio>

int main(int argc, char** argv) {
    // --help and --version need no display.
    int exitCode = 0;
    if (HandleInformationOptions(argc, argv, exitCode)) return exitCode;
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
        return 1;
    }
    return RunProgram(argc, argv);
}
