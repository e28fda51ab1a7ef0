#include "app/AppStart.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
        return 1;
    }
    return RunProgram(argc, argv);
}
