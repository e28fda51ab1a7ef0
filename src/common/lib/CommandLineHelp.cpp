/*
 * Turns a program's help table into the --help text and into the option syntax that other code
 * reads from it. Texts are first cut into paragraphs at "\n" and into words, with synopsis words
 * keeping bracketed and quoted groups whole; WrapWords then packs the words into lines that the
 * formatters indent to fixed columns of an 80-column page. CommandSyntax scans a command's
 * arguments and paragraphs for "--name VALUE" patterns and merges repeated names. It also pulls in
 * the option groups and other commands' options that the synopsis names in brackets, recursing at
 * most four levels.
 */
#include "common/lib/CommandLineHelp.h"

#include <algorithm>
#include <cctype>

namespace {

// Layout is counted in characters: a text column is where a description starts, so its wrap width
// is HelpWidth minus that column.
constexpr size_t HelpWidth = 80;
constexpr size_t OptionTextColumn = 28;
constexpr size_t CommandTextColumn = 42;
constexpr size_t CommandIndent = 2;
constexpr size_t ContinuationIndent = 6;
constexpr size_t ParagraphIndent = 8;

// Cuts at each "\n" and drops empty pieces, so "a\n\nb\n" gives a and b. The loop runs while start
// reaches the size, so a last piece without a newline is kept; an empty text gives no paragraph.
std::vector<std::string> Paragraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Splits a synopsis at the spaces that are outside brackets and quotes, so that "[--company C]"
// never breaks.
std::vector<std::string> SynopsisWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // depth counts open brackets, and a stray "]" never takes it below zero; brackets inside
    // quotes do not count. "NAME [--company C] FILE" gives NAME, [--company C] and FILE, and runs
    // of spaces make no empty words.
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '[') ++depth;
        if (!quoted && c == ']' && depth > 0) --depth;
        if (c == ' ' && depth == 0 && !quoted) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Lines of words: the first at most firstWidth characters long, the others at most width.
std::vector<std::string> WrapWords(const std::vector<std::string>& words, size_t width,
                                   size_t firstWidth = 0) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : words) {
        // A firstWidth of 0 gives the first line the same limit as the others.
        const size_t limit = lines.empty() && firstWidth ? firstWidth : width;
        // A word moves to a new line only when the current line holds something, so a word longer
        // than the limit sits alone on an over-long line. With width 10 and the words aaa, bbbb,
        // cc: "aaa bbbb" is 8 long, adding " cc" would make 11, so cc starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void AppendIndented(std::string& out, const std::vector<std::string>& lines, size_t indent) {
    for (const std::string& line : lines)
        out += std::string(indent, ' ') + line + "\n";
}

// A command's lines: the synopsis from column 2 (continued from column 6), its first paragraph
// in the text column, further paragraphs below from column 8.
std::string CommandBlock(const TCommandHelp& command, size_t firstIndent) {
    // Synopsis lines after the first are wrapped to 74 because they start at column 6.
    std::string head = command.Name;
    if (*command.Arguments) head += std::string(" ") + command.Arguments;
    const std::vector<std::string> lines =
        WrapWords(SynopsisWords(head), HelpWidth - ContinuationIndent, HelpWidth - firstIndent);
    std::vector<std::string> paragraphs = Paragraphs(command.Text);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += std::string(i == 0 ? firstIndent : ContinuationIndent, ' ') + lines[i] + "\n";
    if (!paragraphs.empty()) {
        std::vector<std::string> text = WrapText(paragraphs.front(), HelpWidth - CommandTextColumn);
        // lastLength is the column where the synopsis ends. When at least two spaces fit before
        // column 42, the first text line joins it: "report" at indent 2 ends at 8, so its newline
        // is dropped and 34 spaces bring the text to column 42. Otherwise every text line starts a
        // line of its own.
        const size_t lastLength =
            (lines.size() == 1 ? firstIndent : ContinuationIndent) + lines.back().size();
        size_t k = 0;
        if (lastLength + 2 <= CommandTextColumn) {
            out.pop_back();
            out += std::string(CommandTextColumn - lastLength, ' ') + text.front() + "\n";
            k = 1;
        }
        for (; k < text.size(); ++k)
            out += std::string(CommandTextColumn, ' ') + text[k] + "\n";
    }
    // Paragraphs after the first go below, wrapped to 72 and indented 8.
    for (size_t p = 1; p < paragraphs.size(); ++p)
        AppendIndented(out, WrapText(paragraphs[p], HelpWidth - ParagraphIndent), ParagraphIndent);
    return out;
}

// An option is "--" followed by a lower-case letter, at the start of the text or after a space,
// "[", "|", "(", "," or a quote; "a--b", "--X" and a bare "--" at the end are not options.
bool IsOptionStart(const std::string& text, size_t i) {
    if (text.compare(i, 2, "--") != 0 || i + 2 >= text.size()) return false;
    if (!std::islower(static_cast<unsigned char>(text[i + 2]))) return false;
    return i == 0 || std::string(" [|(,\"").find(text[i - 1]) != std::string::npos;
}

// Every separator makes a cut, so "a|b|" gives a, b and an empty part, and a text without the
// separator gives itself.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return parts;
}

bool IsChoiceWord(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c)) || c == '-';
    });
}

// The lower-case words of "a|b|C": what the user may type as they are.
std::vector<std::string> ChoicesOf(const std::string& argument) {
    std::vector<std::string> choices;
    // Only an argument with "|" offers choices: "pdf|csv|FILE" gives pdf and csv, and "FILE" gives
    // none.
    if (argument.find('|') == std::string::npos) return choices;
    for (const std::string& part : SplitOn(argument, "|"))
        if (IsChoiceWord(part)) choices.push_back(part);
    return choices;
}

void AddOption(std::vector<TOptionSyntax>& options, TOptionSyntax option) {
    // The first entry keeps its place. A later one with the same name replaces it only when the
    // earlier one is a flag and the later one takes a value, so prose naming "--format" after
    // "--format pdf|csv" changes nothing.
    for (TOptionSyntax& known : options)
        if (known.Name == option.Name) {
            // Prose may name an option without its value; the synopsis has it.
            if (!known.TakesValue() && option.TakesValue()) known = std::move(option);
            return;
        }
    options.push_back(std::move(option));
}

// Every "--name [VALUE]" of a text, as the rules in the header read them.
void ScanOptions(const std::string& text, std::vector<TOptionSyntax>& options) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsOptionStart(text, i)) continue;
        size_t end = i + 2;
        while (end < text.size() &&
               (std::islower(static_cast<unsigned char>(text[end])) ||
                std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        TOptionSyntax option;
        option.Name = text.substr(i, end - i);
        // A value needs one space and at least one more character after the name. A quoted value
        // is kept with its quotes up to the closing quote, or to the end; any other value stops
        // before a space, "]", "," or ")", so "[--format pdf|csv]" yields pdf|csv.
        if (end + 1 < text.size() && text[end] == ' ') {
            size_t v = end + 1;
            std::string value;
            if (text[v] == '"') {
                size_t close = text.find('"', v + 1);
                value =
                    text.substr(v, close == std::string::npos ? std::string::npos : close - v + 1);
            } else {
                size_t stop = text.find_first_of(" ],)", v);
                value = text.substr(v, stop == std::string::npos ? std::string::npos : stop - v);
            }
            // A value is a placeholder in capitals or a choice of words; a lower-case word
            // after an option is prose ("--invoice ticks ...").
            const bool placeholder =
                std::any_of(value.begin(), value.end(),
                            [](char c) { return std::isupper(static_cast<unsigned char>(c)); }) ||
                value.find('|') != std::string::npos || value.front() == '"';
            // A value starting with "-", "[" or "(" is the next option or group, not this option's
            // value.
            if (!value.empty() && value[0] != '-' && value[0] != '[' && value[0] != '(' &&
                placeholder) {
                option.Argument = value;
                option.Choices = ChoicesOf(value);
            }
        }
        AddOption(options, std::move(option));
        // The loop's increment resumes right after the name, so the value's text is scanned as
        // well.
        i = end - 1;
    }
}

// The paragraph "X options: ..." of any command.
std::string OptionGroup(const TProgramHelp& help, const std::string& group) {
    // Returns what follows "X options:", leading space included, from the first command with such
    // a paragraph. When no command has one it returns an empty string, in which ScanOptions finds
    // nothing.
    const std::string prefix = group + " options:";
    for (const TCommandHelp& command : help.Commands)
        for (const std::string& p : Paragraphs(command.Text))
            if (p.rfind(prefix, 0) == 0) return p.substr(prefix.size());
    return std::string();
}

TCommandSyntax CommandSyntaxOf(const TProgramHelp& help, const TCommandHelp& command, int depth) {
    TCommandSyntax syntax;
    syntax.Name = command.Name;
    const std::string arguments = command.Arguments;
    const std::vector<std::string> paragraphs = Paragraphs(command.Text);
    // The arguments are scanned before the paragraphs, so the synopsis fixes the order of the
    // options.
    ScanOptions(arguments, syntax.Options);
    for (const std::string& p : paragraphs)
        ScanOptions(p, syntax.Options);

    for (const std::string& word : SynopsisWords(arguments)) {
        if (word.front() != '[') continue;
        // inner is the text between "[" and the first "]". A group is taken only when it is one
        // word: "[report options]" reads the paragraph "report options: ...", and "[all report
        // options]" is skipped.
        const std::string inner = word.substr(1, word.find(']') - 1);
        // "[report options]"
        if (inner.size() > 8 && inner.compare(inner.size() - 8, 8, " options") == 0 &&
            inner.find(' ') == inner.size() - 8) {
            ScanOptions(OptionGroup(help, inner.substr(0, inner.size() - 8)), syntax.Options);
            continue;
        }
        // "[options of add-invoice]", "[the options of add-invoice ...]"
        size_t of = inner.find("options of ");
        // depth ends the recursion after four levels, so commands that name each other's options
        // cannot loop forever. Only the first word after "options of " names the command, and an
        // unknown name adds nothing.
        if (of != std::string::npos && depth < 4) {
            std::string other = inner.substr(of + 11);
            other = other.substr(0, other.find(' '));
            if (const TCommandHelp* base = FindCommand(help, other))
                for (TOptionSyntax& o : CommandSyntaxOf(help, *base, depth + 1).Options)
                    AddOption(syntax.Options, std::move(o));
        }
    }

    for (const std::string& word : SynopsisWords(arguments)) {
        // Positional words are those before the first bracketed or "--" word; plain words after
        // that are not taken.
        if (word.front() == '[' || word.rfind("--", 0) == 0) break;
        syntax.Positional.push_back(word);
        std::vector<std::string> choices = ChoicesOf(word);
        // When a word offers no "a|b" choices, a paragraph "WORD: a, b, c" supplies them, and
        // parts that are not lower-case words are dropped. Each word gets one entry, empty or not,
        // so PositionalChoices stays aligned with Positional.
        if (choices.empty())
            for (const std::string& p : paragraphs)
                if (p.rfind(word + ": ", 0) == 0) {
                    for (const std::string& c : SplitOn(p.substr(word.size() + 2), ", "))
                        if (IsChoiceWord(c)) choices.push_back(c);
                }
        syntax.PositionalChoices.push_back(std::move(choices));
    }
    return syntax;
}

} // namespace

// Splits at single spaces, and runs of spaces make no empty words, so the text's own spacing is
// not kept.
std::vector<std::string> WrapText(const std::string& text, size_t width) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return WrapWords(words, width);
}

std::string FormatHelp(const TProgramHelp& help) {
    std::string out = std::string("Usage: ") + help.Program + " " + help.Usage + "\n";
    for (const std::string& p : Paragraphs(help.Description)) {
        out += "\n";
        AppendIndented(out, WrapText(p, HelpWidth), 0);
    }
    if (!help.Options.empty()) {
        out += "\nOptions:\n";
        for (const TOptionHelp& option : help.Options) {
            std::string head = std::string("  ") + option.Name;
            if (*option.Argument) head += std::string(" ") + option.Argument;
            std::vector<std::string> text = WrapText(option.Text, HelpWidth - OptionTextColumn);
            // A head that leaves fewer than two spaces before column 28 puts its text on the
            // following lines. "  --data-dir DIR" is 16 long, so 12 spaces pad it and the first
            // text line follows on the same line; an empty Text leaves only the head.
            if (head.size() + 2 > OptionTextColumn) {
                out += head + "\n";
                AppendIndented(out, text, OptionTextColumn);
                continue;
            }
            out += head + std::string(OptionTextColumn - head.size(), ' ') +
                   (text.empty() ? std::string() : text.front()) + "\n";
            for (size_t k = 1; k < text.size(); ++k)
                out += std::string(OptionTextColumn, ' ') + text[k] + "\n";
        }
    }
    if (!help.Commands.empty()) {
        out += "\nCommands:\n";
        for (const TCommandHelp& command : help.Commands)
            out += CommandBlock(command, CommandIndent);
    }
    // A null or empty ExitStatus prints no section.
    if (help.ExitStatus && *help.ExitStatus) {
        out += "\n";
        AppendIndented(out, WrapText(std::string("Exit status: ") + help.ExitStatus, HelpWidth), 0);
    }
    return out;
}

std::string FormatCommandUsage(const TProgramHelp& help, const TCommandHelp& command) {
    // CommandBlock indents the first synopsis line by the prefix's length, and substr swaps those
    // leading spaces for the prefix, so the synopsis and any joined text keep their columns; with
    // program "x" the prefix is 19 characters.
    const std::string prefix = std::string("Usage: ") + help.Program + " [options] ";
    std::string block = CommandBlock(command, prefix.size());
    return prefix + block.substr(prefix.size());
}

// The pointer refers into the table the span views and is valid only while that table exists.
const TCommandHelp* FindCommand(const TProgramHelp& help, const std::string& name) {
    for (const TCommandHelp& command : help.Commands)
        if (name == command.Name) return &command;
    return nullptr;
}

const TOptionSyntax* TCommandSyntax::Option(const std::string& name) const {
    for (const TOptionSyntax& option : Options)
        if (option.Name == name) return &option;
    return nullptr;
}

TCommandSyntax CommandSyntax(const TProgramHelp& help, const TCommandHelp& command) {
    return CommandSyntaxOf(help, command, 0);
}

// Choices come only from a "|" in the table's argument, and a flag's Argument stays empty.
std::vector<TOptionSyntax> GlobalOptionSyntax(const TProgramHelp& help) {
    std::vector<TOptionSyntax> options;
    for (const TOptionHelp& option : help.Options) {
        TOptionSyntax syntax;
        syntax.Name = option.Name;
        syntax.Argument = option.Argument;
        syntax.Choices = ChoicesOf(option.Argument);
        options.push_back(std::move(syntax));
    }
    return options;
}
