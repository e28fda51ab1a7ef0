// Build step: writes the manual pages and the shell completion of both front ends from their
// help tables. Usage: ravelin-docgen OUTPUT-DIR DATE VERSION
#include "app/ProgramHelp.h"
#include "cli/CliHelp.h"
#include "cli/docgen/ManPage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool Write(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The parent folder is made first, its error ignored so that it shows up as a failed write;
    // closing before the check catches a failure on flushing too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "ravelin-docgen: cannot write %s\n", file.c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: ravelin-docgen OUTPUT-DIR DATE VERSION\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string date = argv[2], version = argv[3];
    // Each file is attempted even after one fails: the call stands before "&& ok", so a failure
    // never skips a later write, and any failure makes the exit status 1.
    bool ok = Write(dir / "man" / "ravelin.1", ManPage(ProgramHelp(), date, version));
    ok = Write(dir / "man" / "ravelin-cli.1", ManPage(CliHelp(), date, version)) && ok;
    ok = Write(dir / "bash-completion" / "ravelin-cli", BashCompletion(CliHelp())) && ok;
    ok = Write(dir / "zsh" / "_ravelin-cli", ZshCompletion(CliHelp())) && ok;
    return ok ? 0 : 1;
}
