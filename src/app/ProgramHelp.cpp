/*
 * Describes the window program's command line as data: its options, its manual sections and its
 * synopsis. These are gathered in one TProgramHelp, built on the first call and handed to the
 * shared help formatter. HandleInformationOptions scans the arguments for the help and version
 * switches before any window exists. It prints to standard output and reports exit code 0, so main
 * can stop there. Other options are not parsed here.
 */
#include "app/ProgramHelp.h"

#include "common/lib/Version.h"

#include <cstdio>
#include <string>

namespace {

// Each entry gives the option, the name of its argument (empty for a plain switch), and its
// description.
const TOptionHelp Options[] = {
    {"--session-date", "DATE", "work as on this date (YYYY-MM-DD) instead of today"},
    {"--data-dir", "DIR", "the data folder for this run, as RAVELIN_DATAPATH names one"},
    {"-debug", "", "write the debug log to standard error"},
    {"-testing", "", "testing mode: the chart and payment entry screens are made anew each time"},
    {"-crash", "", "accepted for the support desk; it changes nothing"},
    {"-fonts", "",
     "font test mode: every window that takes the program's font shows it in "
     "Consolas 8"},
    {"--help", "", "show this help"},
    {"--version", "", "show the product name, version and build"},
};

// Each section pairs a heading with its text; within a line, a tab separates a name from its
// description.
const TSectionHelp ManualSections[] = {
    {"HELP", "The Help menu opens the user guide, which is also installed as HTML in "
             "/usr/share/ravelin/guide/; F1 opens the page of the screen or dialog in front."},
    {"ENVIRONMENT",
     "RAVELIN_DATAPATH\tthe data folder, unless --data-dir names one for the run\n"
     "RAVELIN_SESSION_DATE\tthe session date (YYYY-MM-DD), unless --session-date gives one\n"
     "XDG_DATA_HOME\tthe data folder is $XDG_DATA_HOME/Ravelin (by default "
     "~/.local/share/Ravelin) when neither of the above nor /etc/ravelin/datapath names one\n"
     "RAVELIN_MAIL_COMMAND\tthe program that sends a report by e-mail, in place of xdg-email"},
    {"FILES",
     "/etc/ravelin/datapath\tits first line names the data folder of every user of the "
     "computer\n"
     "~/.local/share/Ravelin\tthe data folder: one folder per company, Backups, Reports, the "
     "settings file ravelin.INI and the lock file ravelin.lck\n"
     "/usr/share/ravelin\tthe user guide and the splash picture"},
    {"SEE ALSO", "ravelin-cli(1)"},
};

} // namespace

const TProgramHelp& ProgramHelp() {
    // Function-local static, built on the first call; it refers to the arrays above, which live
    // for the whole run. The fields given as empty braces and an empty string are left unused.
    static const TProgramHelp help{
        "ravelin",
        "accounts payable for a small business",
        "[options]",
        "Ravelin keeps the accounts payable of any number of companies: suppliers, the "
        "invoices and credit notes they send, the payments made to them, and reports of what "
        "is owed to whom and since when. This starts its window; ravelin-cli does the same "
        "work from the command line.\n"
        "Single-dash switches may also be written with \"/\" (/debug).",
        Options,
        {},
        "",
        ManualSections,
    };
    return help;
}

bool HandleInformationOptions(int argc, const char* const* argv, int& exitCode) {
    for (int i = 1; i < argc; ++i) {
        // A null argv entry is treated as an empty string.
        const std::string arg = argv[i] ? argv[i] : "";
        // The first information switch found wins: "--version --help" prints only the version.
        // "-h" is accepted as well.
        if (arg == "--help" || arg == "-h") {
            std::fputs(FormatHelp(ProgramHelp()).c_str(), stdout);
            exitCode = 0;
            return true;
        }
        if (arg == "--version") {
            std::printf("%s %s (build %d)\n", RAVELIN_PRODUCT_NAME, RAVELIN_VERSION,
                        RAVELIN_BUILD_NUMBER);
            exitCode = 0;
            return true;
        }
    }
    // With no information switch, exitCode is left untouched and main goes on to start the
    // program.
    return false;
}
