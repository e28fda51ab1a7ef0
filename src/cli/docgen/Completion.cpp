/*
 * Builds bash and zsh completion scripts as text from the program's help table. For each command,
 * CommandSyntax gives its options and positional arguments, and AllOptions adds the global options
 * that the command does not define itself. An option's value is completed from its choices, as a
 * file, as a folder, as a company name, or not at all, according to its placeholder. Both scripts
 * define a shell function that lists company names by running the program's own "companies --json"
 * and taking the name fields out with grep and sed. The bash script walks the words before the
 * cursor to find the command, any option still waiting for its value and how many positional words
 * came first; the zsh script hands the same specs to _arguments and _describe.
 */
#include "cli/docgen/ManPage.h"

#include <algorithm>
#include <vector>

namespace {

// Whether every word of the argument is a choice ("pdf|csv|xlsx", not "NUMBER|cash|all").
bool OnlyChoices(const TOptionSyntax& o) {
    // Compares the choices with the parts of the placeholder: "pdf|csv|xlsx" has three parts and
    // three choices, so true; "NUMBER|cash|all" has three parts but only two choices, so false.
    return !o.Choices.empty() &&
           o.Choices.size() ==
               static_cast<size_t>(std::count(o.Argument.begin(), o.Argument.end(), '|') + 1);
}

// What a placeholder asks for.
enum class TValueKind { Free, File, Folder, Company };

// Any placeholder other than the four listed is free text.
TValueKind KindOf(const std::string& argument) {
    if (argument == "FILE") return TValueKind::File;
    if (argument == "DIR") return TValueKind::Folder;
    if (argument == "C" || argument == "GUID|NAME") return TValueKind::Company;
    return TValueKind::Free;
}

std::string Join(const std::vector<std::string>& words, const char* separator = " ") {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : separator) + w;
    return out;
}

std::vector<TOptionSyntax> AllOptions(const TProgramHelp& help, const TCommandSyntax& command) {
    // The command's own options come first, and a global option with the same name is skipped, so
    // the command's version wins.
    std::vector<TOptionSyntax> options = command.Options;
    for (TOptionSyntax& global : GlobalOptionSyntax(help)) {
        bool own = false;
        for (const TOptionSyntax& o : options)
            own = own || o.Name == global.Name;
        if (!own) options.push_back(std::move(global));
    }
    return options;
}

// The bash lines that complete the value of prev, for options of this kind.
std::string BashValueCases(const std::vector<TOptionSyntax>& options, const std::string& indent) {
    // Options of one kind are gathered into a single bash case pattern joined by |, while each
    // option with choices gets its own case.
    std::vector<std::string> files, folders, companies, free;
    std::string out;
    for (const TOptionSyntax& o : options) {
        if (!o.TakesValue()) continue;
        if (OnlyChoices(o)) {
            // compgen -W offers the choices that match $cur, and return ends the function so that
            // no later branch replaces the reply.
            out += indent + o.Name + ") COMPREPLY=($(compgen -W \"" + Join(o.Choices) +
                   "\" -- \"$cur\")); return ;;\n";
            continue;
        }
        switch (KindOf(o.Argument)) {
        case TValueKind::File:
            files.push_back(o.Name);
            break;
        case TValueKind::Folder:
            folders.push_back(o.Name);
            break;
        case TValueKind::Company:
            companies.push_back(o.Name);
            break;
        case TValueKind::Free:
            // Some words are offered (cash, all), anything else may be typed.
            if (!o.Choices.empty())
                out += indent + o.Name + ") COMPREPLY=($(compgen -W \"" + Join(o.Choices) +
                       "\" -- \"$cur\")); return ;;\n";
            else
                free.push_back(o.Name);
        }
    }
    if (!files.empty())
        out += indent + Join(files, "|") + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
    if (!folders.empty())
        out += indent + Join(folders, "|") + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
    if (!companies.empty())
        out += indent + Join(companies, "|") + ") _ravelin_cli_companies; return ;;\n";
    // A free-text option returns with COMPREPLY still empty, so nothing is offered for its value.
    if (!free.empty()) out += indent + Join(free, "|") + ") return ;;\n";
    return out;
}

std::vector<std::string> ValueOptionNames(const std::vector<TOptionSyntax>& options) {
    std::vector<std::string> names;
    for (const TOptionSyntax& o : options)
        if (o.TakesValue()) names.push_back(o.Name);
    return names;
}

std::vector<std::string> OptionNames(const std::vector<TOptionSyntax>& options) {
    std::vector<std::string> names;
    for (const TOptionSyntax& o : options)
        names.push_back(o.Name);
    return names;
}

// Text in single quotes for zsh, with the characters _arguments gives a meaning escaped.
std::string ZshDescription(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

std::string FirstLine(const char* text) {
    std::string t = text;
    // With no newline, find returns npos and the whole text is kept.
    return t.substr(0, t.find('\n'));
}

std::string ZshAction(const TOptionSyntax& o) {
    if (OnlyChoices(o)) return "(" + Join(o.Choices) + ")";
    switch (KindOf(o.Argument)) {
    case TValueKind::File:
        return "_files";
    case TValueKind::Folder:
        return "_files -/";
    case TValueKind::Company:
        return "_ravelin_cli_companies";
    case TValueKind::Free:
        break;
    }
    if (!o.Choices.empty()) return "(" + Join(o.Choices) + ")";
    // A space as the action makes _arguments show the message and offer no matches, so any value
    // may be typed.
    return " ";
}

std::string ZshOptionArgument(const TOptionSyntax& o, const std::string& description) {
    // The leading * lets the option be given more than once; the whole spec sits in single quotes,
    // which ZshDescription escapes inside.
    std::string argument = "'*" + o.Name;
    if (!description.empty()) argument += "[" + ZshDescription(description) + "]";
    if (o.TakesValue()) {
        std::string message = o.Argument;
        // A colon would end the message field of the spec, so each one becomes a space.
        for (char& c : message)
            if (c == ':') c = ' ';
        argument += ":" + ZshDescription(message) + ":" + ZshAction(o);
    }
    return argument + "'";
}

} // namespace

std::string BashCompletion(const TProgramHelp& help) {
    const std::string program = help.Program;
    const std::vector<TOptionSyntax> globals = GlobalOptionSyntax(help);
    std::vector<std::string> commands;
    for (const TCommandHelp& c : help.Commands)
        commands.push_back(c.Name);

    std::string out;
    out += "# bash completion for " + program +
           "; made by the build from the program's own help table.\n";
    // The helper strips backslashes from cur, reruns the program with the global options collected
    // from the line, and quotes each matching name with printf %q so that a name with spaces comes
    // back as one word.
    out += R"sh(
# The companies of the data folder the command line names, as "companies --json" lists them.
_ravelin_cli_companies()
{
    local name want=${cur//\\/}
    while IFS= read -r name; do
        [[ $name == "$want"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("${COMP_WORDS[0]}" "${globals[@]}" companies --json 2>/dev/null |
        grep -o '"name": *"\([^"\\]\|\\.\)*"' |
        sed -e 's/^"name": *"//' -e 's/"$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g')
}

)sh";
    out += "_ravelin_cli()\n{\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
    // values starts as the global options that take a value, padded with spaces so a word can be
    // matched as " word "; it is replaced by the command's own list once the command is seen.
    out += "    local command= i word positional=0 globals=() values=\" " +
           Join(ValueOptionNames(globals)) + " \"\n";
    out += "    COMPREPLY=()\n";
    // Find the command and how many of its own words come before the cursor.
    out += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    out += "        word=${COMP_WORDS[i]}\n";
    out += "        case $word in\n";
    // A global option with a value is saved together with that value in globals for the company
    // helper, and the value word is skipped.
    for (const TOptionSyntax& g : globals)
        if (g.TakesValue())
            out += "            " + g.Name +
                   ") globals+=(\"$word\" \"${COMP_WORDS[i+1]}\"); ((i++)); continue ;;\n";
    out += "        esac\n";
    out += "        if [[ $word == -* ]]; then\n";
    // An option that takes a value makes the loop skip the next word, so that value is not taken
    // for the command or counted as positional.
    out += "            [[ $values == *\" $word \"* ]] && ((i++))\n";
    out += "        elif [[ -z $command ]]; then\n";
    out += "            command=$word\n";
    out += "            case $command in\n";
    for (const TCommandHelp& c : help.Commands) {
        const std::vector<TOptionSyntax> options = AllOptions(help, CommandSyntax(help, c));
        out += "                " + std::string(c.Name) + ") values=\" " +
               Join(ValueOptionNames(options)) + " \" ;;\n";
    }
    out += "            esac\n";
    out += "        else\n";
    // Words after the command that are not options are counted, so positional ends as the index of
    // the word being completed.
    out += "            ((positional++))\n";
    out += "        fi\n";
    out += "    done\n\n";

    // Values of global options are completed even before the command is known.
    out += "    case $prev in\n";
    out += BashValueCases(globals, "        ");
    out += "    esac\n";
    out += "    if [[ -z $command ]]; then\n";
    out += "        if [[ $cur == -* ]]; then\n";
    out += "            COMPREPLY=($(compgen -W \"" + Join(OptionNames(globals)) +
           "\" -- \"$cur\"))\n";
    out += "        else\n";
    out += "            COMPREPLY=($(compgen -W \"" + Join(commands) + "\" -- \"$cur\"))\n";
    out += "        fi\n";
    out += "        return\n";
    out += "    fi\n\n";

    out += "    case $command in\n";
    for (const TCommandHelp& c : help.Commands) {
        const TCommandSyntax syntax = CommandSyntax(help, c);
        const std::vector<TOptionSyntax> options = AllOptions(help, syntax);
        out += "    " + syntax.Name + ")\n";
        // Only the command's own options get value cases here, because the earlier case on prev
        // has already handled the globals.
        const std::string values = BashValueCases(syntax.Options, "            ");
        if (!values.empty()) out += "        case $prev in\n" + values + "        esac\n";
        out += "        if [[ $cur == -* ]]; then\n";
        out += "            COMPREPLY=($(compgen -W \"" + Join(OptionNames(options)) +
               "\" -- \"$cur\"))\n";
        out += "            return\n";
        out += "        fi\n";
        std::string positional;
        // Positional k is completed from its choices, or as a file when its placeholder is FILE;
        // any other positional is offered nothing.
        for (size_t k = 0; k < syntax.Positional.size(); ++k) {
            if (!syntax.PositionalChoices[k].empty())
                positional += "            " + std::to_string(k) + ") COMPREPLY=($(compgen -W \"" +
                              Join(syntax.PositionalChoices[k]) + "\" -- \"$cur\")) ;;\n";
            else if (syntax.Positional[k] == "FILE")
                positional += "            " + std::to_string(k) +
                              ") COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n";
        }
        if (!positional.empty())
            out += "        case $positional in\n" + positional + "        esac\n";
        out += "        ;;\n";
    }
    out += "    esac\n";
    out += "}\n\n";
    out += "complete -F _ravelin_cli " + program + "\n";
    return out;
}

std::string ZshCompletion(const TProgramHelp& help) {
    const std::string program = help.Program;
    const std::vector<TOptionSyntax> globals = GlobalOptionSyntax(help);
    std::string out;
    out += "#compdef " + program + "\n";
    out += "# zsh completion for " + program +
           "; made by the build from the program's own help table.\n\n";
    out +=
        R"sh(# The companies of the data folder the command line names, as "companies --json" lists them.
_ravelin_cli_companies() {
  local -a names
  names=(${(f)"$(${ravelin_cli_program:-ravelin-cli} $ravelin_cli_dir companies --json 2>/dev/null |
    grep -o '"name": *"\([^"\\]\|\\.\)*"' |
    sed -e 's/^"name": *"//' -e 's/"$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g')"})
  compadd -a names
}

)sh";
    // The program's options, before or after the command.
    std::string globalArguments;
    // help.Options is indexed with the same k as globals, so the two must hold the same options in
    // the same order; --help and --version are written separately below.
    for (size_t k = 0; k < globals.size(); ++k) {
        const TOptionSyntax& g = globals[k];
        if (g.Name == "--help" || g.Name == "--version") continue;
        globalArguments += "        " + ZshOptionArgument(g, help.Options[k].Text) + " \\\n";
    }
    out += "_ravelin_cli() {\n";
    out += "  local curcontext=$curcontext state line ravelin_cli_program=${words[1]} i\n";
    out += "  local -a ravelin_cli_dir\n";
    out += "  typeset -A opt_args\n";
    // The data folder named anywhere on the line is the one whose companies are offered.
    out += "  for ((i = 2; i < ${#words}; i++)); do\n";
    out +=
        "    [[ ${words[i]} == --data-dir ]] && ravelin_cli_dir=(--data-dir \"${words[i+1]}\")\n";
    out += "  done\n";
    out += "  _arguments -C \\\n";
    out += globalArguments;
    // (- *) makes --help and --version exclusive of every other option and argument.
    out += "    '(- *)--help[show this help]' \\\n";
    out += "    '(- *)--version[show the product name, version and build]' \\\n";
    // The first word leads to the command state and the rest to the argument state, where *::
    // makes words[1] the command.
    out += "    '1:command:->command' \\\n";
    out += "    '*::argument:->argument'\n";
    out += "  case $state in\n";
    out += "  command)\n";
    out += "    local -a commands\n";
    out += "    commands=(\n";
    for (const TCommandHelp& c : help.Commands) {
        std::string description = FirstLine(c.Text);
        std::string escaped;
        // A colon separates the name from the description for _describe, so it is escaped, and
        // single quotes are escaped as in ZshDescription.
        for (char ch : description) {
            if (ch == ':')
                escaped += "\\:";
            else if (ch == '\'')
                escaped += "'\\''";
            else
                escaped += ch;
        }
        out += "      '" + std::string(c.Name) + ":" + escaped + "'\n";
    }
    out += "    )\n";
    out += "    _describe -t commands command commands\n";
    out += "    ;;\n";
    out += "  argument)\n";
    out += "    case ${words[1]} in\n";
    for (const TCommandHelp& c : help.Commands) {
        const TCommandSyntax syntax = CommandSyntax(help, c);
        out += "    " + syntax.Name + ")\n";
        out += "      _arguments \\\n";
        out += globalArguments;
        // The global options are repeated in each command's spec, so they are still completed
        // after the command.
        for (const TOptionSyntax& o : syntax.Options)
            out += "        " + ZshOptionArgument(o, "") + " \\\n";
        for (size_t k = 0; k < syntax.Positional.size(); ++k) {
            std::string action = " ";
            if (!syntax.PositionalChoices[k].empty())
                action = "(" + Join(syntax.PositionalChoices[k]) + ")";
            else if (syntax.Positional[k] == "FILE")
                action = "_files";
            // _arguments numbers positional specs from 1, so k is shifted by one.
            out += "        '" + std::to_string(k + 1) + ":" +
                   ZshDescription(syntax.Positional[k]) + ":" + action + "' \\\n";
        }
        // && return ends the function once _arguments has completed something.
        out += "        && return\n";
        out += "      ;;\n";
    }
    out += "    esac\n";
    out += "    ;;\n";
    out += "  esac\n";
    out += "}\n\n";
    out += "_ravelin_cli \"$@\"\n";
    return out;
}
