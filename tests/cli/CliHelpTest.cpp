// The command line's help table against what the program does, the manual pages and the shell
// completion the build makes from it.
#include "cli/CliHelp.h"
#include "app/ProgramHelp.h"
#include "cli/docgen/ManPage.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Path of the built command-line program, run directly or through bash.
const std::string Cli = std::string(RAVELIN_BIN_DIR) + "/ravelin-cli";

// Writes every hyphen as a backslash and a hyphen, the way the man page source holds option names,
// so "--format" is searched as "\-\-format".
std::string Roff(std::string text) {
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// Splits at newlines: a final newline adds no empty last line, while an empty line between two
// newlines is kept as "".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(CommandLineHelpTest, SynopsesAreReadIntoOptionsAndWords) {
    const TProgramHelp& help = CliHelp();
    struct Case {
        const char* Command;
        const char* Option;
        const char* Argument; // "" for a flag
        std::vector<std::string> Choices;
    };
    const Case cases[] = {
        {"report", "--format", "pdf|csv|xlsx", {"pdf", "csv", "xlsx"}},
        {"report", "--bank-account", "NUMBER|cash|all", {"cash", "all"}}, // from a paragraph
        {"report", "--include-notes", "", {}},
        {"backup", "--all", "", {}},
        {"backup", "--company", "C", {}},
        {"add-invoice", "--net", "", {}},
        {"add-invoice", "--gross", "", {}},
        {"add-invoice", "--line", "\"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\"", {}},
        {"pay", "--invoice", "REF", {}},           // the synopsis's value, not the prose's "ticks"
        {"add-supplier", "--address", "LINE", {}}, // "[supplier options]"
        {"edit-invoice", "--discount-due", "AMOUNT", {}}, // "[options of add-invoice]"
        {"edit-invoice", "--no-discount", "", {}},
        {"edit-credit-note", "--tax", "AMOUNT", {}},
    };
    for (const Case& c : cases) {
        // FindCommand's result is dereferenced without a check, so every command in the table must
        // exist in the help.
        const TCommandSyntax syntax = CommandSyntax(help, *FindCommand(help, c.Command));
        const TOptionSyntax* option = syntax.Option(c.Option);
        ASSERT_NE(option, nullptr) << c.Command << " " << c.Option;
        EXPECT_EQ(option->Argument, c.Argument) << c.Command << " " << c.Option;
        // The cases show that choices come only from bare lowercase alternatives; upper-case
        // placeholders such as NUMBER, and a quoted pattern, give none.
        EXPECT_EQ(option->Choices, c.Choices) << c.Command << " " << c.Option;
    }
    const TCommandSyntax credit = CommandSyntax(help, *FindCommand(help, "add-credit-note"));
    // The credit-note command inherits no due-date options, unlike edit-invoice, which takes
    // add-invoice's options.
    EXPECT_EQ(credit.Option("--due"), nullptr);
    EXPECT_EQ(credit.Option("--discount-due"), nullptr);

    const TCommandSyntax import = CommandSyntax(help, *FindCommand(help, "import"));
    EXPECT_EQ(import.Positional, (std::vector<std::string>{"suppliers|chart", "FILE"}));
    EXPECT_EQ(import.PositionalChoices[0], (std::vector<std::string>{"suppliers", "chart"}));
    const TCommandSyntax report = CommandSyntax(help, *FindCommand(help, "report"));
    ASSERT_EQ(report.Positional, std::vector<std::string>{"NAME"});
    // The report name's choices are the program's 10 report names.
    EXPECT_EQ(report.PositionalChoices[0].size(), 10u);
}

TEST(CommandLineHelpTest, HelpTextKeepsWithinTheTerminalAndListsEverything) {
    for (const TProgramHelp* help : {&CliHelp(), &ProgramHelp()}) {
        const std::string text = FormatHelp(*help);
        for (const std::string& line : Lines(text))
            EXPECT_LE(line.size(), 80u) << help->Program << ": " << line;
        for (const TOptionHelp& option : help->Options)
            EXPECT_NE(text.find(std::string("  ") + option.Name), std::string::npos) << option.Name;
        for (const TCommandHelp& command : help->Commands)
            EXPECT_NE(text.find(std::string("\n  ") + command.Name), std::string::npos)
                << command.Name;
    }
}

// Every command of the table runs (its own --help answers), and every option the table gives a
// command is one the command takes: all of them at once, in an empty data folder, are refused
// for their values or for the missing company, never as unknown.
TEST(CliHelpTableTest, EveryCommandAndOptionOfTheTableIsTheProgramsOwn) {
    TTempDir dir;
    const TProgramHelp& help = CliHelp();
    for (const TCommandHelp& command : help.Commands) {
        SCOPED_TRACE(command.Name);
        TCliRun usage = RunCommand(ShellQuote(Cli) + " " + command.Name + " --help");
        EXPECT_EQ(usage.Status, 0) << usage.Err;
        // rfind with position 0 is a prefix test: the output must begin with the usage line for
        // this command.
        EXPECT_EQ(usage.Out.rfind(std::string("Usage: ravelin-cli [options] ") + command.Name, 0),
                  0u)
            << usage.Out;

        std::string args;
        for (const TOptionSyntax& option : CommandSyntax(help, command).Options) {
            args += " " + option.Name;
            // Value-taking options get their first choice, or a path that does not exist in the
            // temporary folder; flags get nothing.
            if (!option.TakesValue()) continue;
            if (!option.Choices.empty())
                args += " " + option.Choices.front();
            else
                args += " " + ShellQuote(dir.File("no-such-thing"));
        }
        // The data folder is empty, so the run should fail on a value or on the missing company,
        // and only the wording of the error is checked.
        TCliRun run = RunCommand(ShellQuote(Cli) + " --data-dir " + ShellQuote(dir.File("data")) +
                                 " " + command.Name + args);
        EXPECT_EQ(run.Err.find("unknown option"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("needs a value"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("takes no value"), std::string::npos) << run.Err;
    }
}

TEST(CliHelpTableTest, ReportNamesAreTheProgramsReports) {
    TTempDir dir;
    ASSERT_EQ(RunCli(dir.File("data"), "new-company Books").Status, 0);
    TCliRun run = RunCli(dir.File("data"), "report no-such-report");
    // An unknown report name is a usage error, with status 2.
    EXPECT_EQ(run.Status, 2);
    const TCommandSyntax report = CommandSyntax(CliHelp(), *FindCommand(CliHelp(), "report"));
    std::string listed;
    for (const std::string& name : report.PositionalChoices[0])
        listed += (listed.empty() ? "" : ", ") + name;
    // The error lists the names in the table's order, joined by ", ", and ends the line.
    EXPECT_NE(run.Err.find("the reports are " + listed + "\n"), std::string::npos) << run.Err;
}

TEST(CliGlobalOptionsTest, AreTakenBeforeOrAfterTheCommand) {
    TTempDir dir;
    const std::string data = ShellQuote(dir.File("data"));
    ASSERT_EQ(
        RunCommand(ShellQuote(Cli) + " --data-dir " + data + " new-company 'Harbour Ltd'").Status,
        0);
    struct Case {
        std::string Args;
        bool Found;
    };
    const Case cases[] = {
        {"--data-dir " + data + " show", true},
        {"show --data-dir " + data, true},
        {"show --data-dir=" + data, true},
        {"--data-dir=" + data + " show", true},
        {"show --company 'Harbour Ltd' --data-dir " + data + " --wait 1", true},
        {"show --session-date 2010-03-31 --data-dir " + data, true},
        {"show --data-dir " + ShellQuote(dir.File("other")), false},
    };
    for (const Case& c : cases) {
        TCliRun run = RunCommand(ShellQuote(Cli) + " " + c.Args);
        EXPECT_EQ(run.Status, c.Found ? 0 : 1) << c.Args << "\n" << run.Err;
        EXPECT_EQ(run.Out.find("Harbour Ltd") != std::string::npos, c.Found) << c.Args;
    }
    // A command's own option keeps its value, even one that looks like the program's option.
    TCliRun reason =
        RunCommand(ShellQuote(Cli) + " void-payment 7 --reason --wait --data-dir " + data);
    // --wait is taken as the reason's text, so it is not reported as an option, and the run is not
    // a usage error.
    EXPECT_EQ(reason.Err.find("--wait"), std::string::npos) << reason.Err;
    EXPECT_NE(reason.Status, 2) << reason.Err;
    TCliRun bad = RunCommand(ShellQuote(Cli) + " show --wait soon --data-dir " + data);
    EXPECT_EQ(bad.Status, 2);
    // A non-number after --wait is a usage error naming what the option takes.
    EXPECT_NE(bad.Err.find("--wait takes a number of seconds"), std::string::npos) << bad.Err;
}

TEST(ManPageTest, TheBuiltPagesHoldEveryCommandAndOption) {
    struct Case {
        const TProgramHelp* Help;
        const char* File;
    };
    for (const Case& c : {Case{&CliHelp(), "ravelin-cli.1"}, Case{&ProgramHelp(), "ravelin.1"}}) {
        SCOPED_TRACE(c.File);
        // The built page is read from the documentation folder; an empty read fails here instead
        // of passing every find below.
        const std::string page = ReadFileBytes(std::string(RAVELIN_DOC_DIR) + "/man/" + c.File);
        ASSERT_FALSE(page.empty());
        EXPECT_NE(page.find("\n.TH "), std::string::npos);
        for (const TCommandHelp& command : c.Help->Commands) {
            EXPECT_NE(page.find(".TP\n\\fB" + Roff(command.Name) + "\\fR"), std::string::npos)
                << command.Name;
            for (const TOptionSyntax& option : CommandSyntax(*c.Help, command).Options)
                EXPECT_NE(page.find(Roff(option.Name)), std::string::npos)
                    << command.Name << " " << option.Name;
        }
        for (const TOptionHelp& option : c.Help->Options)
            EXPECT_NE(
                page.find(".B" + std::string(*option.Argument ? "I " : " ") + Roff(option.Name)),
                std::string::npos)
                << option.Name;
        // The built page is the table's as it is now.
        EXPECT_EQ(page.substr(page.find(".SH NAME")), [&] {
            const std::string fresh = ManPage(*c.Help, "d", "v");
            return fresh.substr(fresh.find(".SH NAME"));
        }()) << "the page in the build is older than the table";
    }
}

// Completion as bash does it: the words of the line so far, the cursor in the last one.
class BashCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Data = Dir.File("data");
        // One name holds an ampersand and all hold spaces, to test how completion escapes them.
        for (const char* name : {"Harbour Ltd", "Hill & Sons", "Acme"})
            ASSERT_EQ(RunCli(Data, std::string("new-company ") + ShellQuote(name)).Status, 0);
    }
    std::set<std::string> Complete(const std::string& words) const {
        const std::string script = std::string(RAVELIN_DOC_DIR) + "/bash-completion/ravelin-cli";
        // The words are placed unquoted inside the COMP_WORDS array, so bash splits them at
        // spaces; callers quote a word themselves, and '' gives an empty word to complete.
        // COMP_CWORD is set to the last index.
        TCliRun run = RunCommand(
            "bash --norc --noprofile -c " +
            ShellQuote("source " + ShellQuote(script) + "; COMP_WORDS=(" + ShellQuote(Cli) + " " +
                       words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ravelin_cli; " +
                       "printf '%s\\n' \"${COMPREPLY[@]}\""));
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::set<std::string> found;
        // Completions are printed one per line; empty lines are dropped, and the set ignores their
        // order.
        for (const std::string& line : Lines(run.Out))
            if (!line.empty()) found.insert(line);
        return found;
    }
    TTempDir Dir;
    std::string Data;
};

TEST_F(BashCompletionTest, CommandsOptionsWordsAndCompanies) {
    const std::string data = ShellQuote(Data);
    using S = std::set<std::string>;
    struct Case {
        std::string Words;
        S Expected;
    };
    const Case cases[] = {
        {"rep", S{"report"}},
        {"--data-dir " + data + " ba", S{"backup", "backups", "bank-accounts"}},
        {"report aging", S{"aging-summary", "aging-detail"}},
        {"report aging-summary --fo", S{"--format"}},
        {"report aging-summary --format ''", S{"pdf", "csv", "xlsx"}},
        {"report aging-summary --basis i", S{"invoice"}},
        {"import ''", S{"suppliers", "chart"}},
        {"invoices --filter p", S{"paid", "part-paid"}},
        {"show --da", S{"--data-dir"}}, // the program's options after the command too
        {"--data-dir " + data + " show --company H", S{"Harbour\\ Ltd", "Hill\\ \\&\\ Sons"}},
        {"backup --data-dir " + data + " --company ''",
         S{"Harbour\\ Ltd", "Hill\\ \\&\\ Sons", "Acme"}},
        {"--data-dir " + data + " report supplier-list --company Ac", S{"Acme"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complete(c.Words), c.Expected) << c.Words;
}

} // namespace
