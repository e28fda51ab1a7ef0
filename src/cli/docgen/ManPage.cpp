#include "cli/docgen/ManPage.h"

#include <cctype>
#include <vector>

namespace {

std::vector<std::string> Paragraphs(const char* text) {
    std::vector<std::string> out;
    const std::string all = text ? text : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Text for roff: backslashes and minus signs escaped (so that options copy as typed), and a
// line that would start with a control character guarded.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void TaggedParagraphs(std::string& out, const char* text) {
    for (const std::string& p : Paragraphs(text)) {
        const size_t tab = p.find('\t');
        if (tab == std::string::npos) {
            out += ".PP\n" + Roff(p) + "\n";
            continue;
        }
        out += ".TP\n.B " + Roff(p.substr(0, tab)) + "\n" + Roff(p.substr(tab + 1)) + "\n";
    }
}

} // namespace

std::string ManPage(const TProgramHelp& help, const std::string& date, const std::string& version) {
    const std::string program = help.Program;
    std::string out;
    out += ".\\\" Made by the build from the program's own help table; do not edit.\n";
    out += ".TH " + Roff(Upper(program)) + " 1 \"" + date + "\" \"Ravelin " + version +
           "\" \"User Commands\"\n";
    // Options and commands are copied as they stand: no hyphenation, no stretched spaces.
    out += ".nh\n.ad l\n";
    out += ".SH NAME\n" + Roff(program) + " \\- " + Roff(help.Summary) + "\n";
    out += ".SH SYNOPSIS\n.B " + Roff(program) + "\n" + Roff(help.Usage) + "\n";
    out += ".SH DESCRIPTION\n";
    bool first = true;
    for (const std::string& p : Paragraphs(help.Description)) {
        if (!first) out += ".PP\n";
        out += Roff(p) + "\n";
        first = false;
    }
    if (!help.Options.empty()) {
        out += ".SH OPTIONS\n";
        for (const TOptionHelp& option : help.Options) {
            out += ".TP\n";
            if (*option.Argument)
                out += ".BI " + Roff(option.Name) + " \" " + Roff(option.Argument) + "\"\n";
            else
                out += ".B " + Roff(option.Name) + "\n";
            out += Roff(option.Text) + "\n";
        }
    }
    if (!help.Commands.empty()) {
        out += ".SH COMMANDS\n";
        for (const TCommandHelp& command : help.Commands) {
            out += ".TP\n\\fB" + Roff(command.Name) + "\\fR";
            if (*command.Arguments) out += " " + Roff(command.Arguments);
            out += "\n";
            bool firstParagraph = true;
            for (const std::string& p : Paragraphs(command.Text)) {
                if (!firstParagraph) out += ".IP\n";
                out += Roff(p) + "\n";
                firstParagraph = false;
            }
        }
    }
    if (help.ExitStatus && *help.ExitStatus)
        out += ".SH \"EXIT STATUS\"\n" + Roff(help.ExitStatus) + "\n";
    for (const TSectionHelp& section : help.ManualSections) {
        out += ".SH \"" + Roff(section.Title) + "\"\n";
        TaggedParagraphs(out, section.Text);
    }
    return out;
}
