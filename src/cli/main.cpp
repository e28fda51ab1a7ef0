#include "common/lib/Version.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintHelp()
{
    std::printf("Usage: ravelin-cli [options] COMMAND [arguments]\n"
                "\n"
                "Ravelin accounts payable, from the command line.\n"
                "\n"
                "Options:\n"
                "  --help       show this help\n"
                "  --version    show the product name, version and build\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintHelp();
        return 0;
    }
    std::string arg = argv[1];
    if (arg == "--version") {
        std::printf("%s %s (build %d)\n", RAVELIN_PRODUCT_NAME, RAVELIN_VERSION,
                    RAVELIN_BUILD_NUMBER);
        return 0;
    }
    if (arg == "--help" || arg == "-h") {
        PrintHelp();
        return 0;
    }
    std::fprintf(stderr, "ravelin-cli: unknown command \"%s\"; see ravelin-cli --help\n",
                 arg.c_str());
    return 2;
}
