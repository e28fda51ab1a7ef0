#pragma once

#include <span>
#include <string>
#include <vector>

// A front end's command line described once, as a table: --help prints it, and the build makes
// the manual page and the shell completion from it, so that none of them can drift.
//
// Texts are plain; a text of several paragraphs separates them with "\n". Within a command's
// arguments and paragraphs, options are written as they are typed: "--name VALUE" (a value the
// user chooses, in capitals), "--name a|b|c" (one of these words), "--name" (a flag). A
// paragraph "WORD: a, b, c" lists the words an argument WORD of the command can be.

struct TOptionHelp {
    const char* Name;     // "--data-dir"
    const char* Argument; // "DIR", or "" for a flag
    const char* Text;
};

struct TCommandHelp {
    const char* Name;      // "report"
    const char* Arguments; // what follows the name, as in a synopsis
    const char* Text;      // what it does: one line, then any further paragraphs
};

struct TSectionHelp {
    const char* Title; // "ENVIRONMENT"
    const char* Text;  // paragraphs; a paragraph "NAME\tTEXT" is a tagged one
};

struct TProgramHelp {
    const char* Program;     // "ravelin-cli"
    const char* Summary;     // one line for the manual's NAME section
    const char* Usage;       // what follows the program's name on the usage line
    const char* Description; // paragraphs
    std::span<const TOptionHelp> Options;
    std::span<const TCommandHelp> Commands;
    const char* ExitStatus; // "0 done, 1 failed ..."; "" when there is nothing to say
    // Further sections of the manual page only (environment, files, see also).
    std::span<const TSectionHelp> ManualSections;
};

// The --help text.
std::string FormatHelp(const TProgramHelp& help);
// One command's lines of the --help text, under a usage line of its own.
std::string FormatCommandUsage(const TProgramHelp& help, const TCommandHelp& command);
const TCommandHelp* FindCommand(const TProgramHelp& help, const std::string& name);

// What a command's arguments and paragraphs say about the options it takes.
struct TOptionSyntax {
    std::string Name;                 // "--format"
    std::string Argument;             // "pdf|csv|xlsx", "FILE"; "" for a flag
    std::vector<std::string> Choices; // the lower-case words of the argument ("pdf", "csv"...)
    bool TakesValue() const { return !Argument.empty(); }
};

struct TCommandSyntax {
    std::string Name;
    std::vector<TOptionSyntax> Options;
    // The words before any option, in order ("NAME", "suppliers|chart", "FILE"), with the words
    // each can be (from "suppliers|chart" or from a paragraph "NAME: a, b").
    std::vector<std::string> Positional;
    std::vector<std::vector<std::string>> PositionalChoices;
    const TOptionSyntax* Option(const std::string& name) const;
};

// Reads a command's options and words from its texts. "[X options]" in the arguments takes in
// the options of the paragraph "X options: ..." of any command, "[options of CMD]" (also
// "[the options of CMD ...]") those of the command CMD.
TCommandSyntax CommandSyntax(const TProgramHelp& help, const TCommandHelp& command);
// The program's own options, read from its option table (before or after the command).
std::vector<TOptionSyntax> GlobalOptionSyntax(const TProgramHelp& help);

// Breaks text into lines of at most width characters (a longer word stays whole).
std::vector<std::string> WrapText(const std::string& text, size_t width);
