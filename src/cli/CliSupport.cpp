/*
 * Shared helpers for the command handlers. They provide an option parser, conversions between the
 * UTF-8 of the terminal and the Windows-1252 the company data keeps, date and amount readers that
 * turn bad input into usage errors, a dialogs object that answers the model's questions from
 * flags, company lookup and opening, and a table printer. A handler usually parses its words with
 * TCliArgs and picks the company folder with ResolveCompany. It then either loads that company
 * with LoadCompanyForReading or opens it with OpenCompanyForChange before saving. Errors leave as
 * exceptions: ECliUsage for input a command cannot accept, ECliFailure for an action that cannot
 * be done.
 */
#include "cli/Cli.h"
#include "cli/Json.h"

#include "common/database/Win1252.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/UserDialogs.h"
#include "session/CompanySession.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// compare with position 0 clamps the count to s's length, so an s shorter than the prefix simply
// compares unequal instead of throwing.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}


} // namespace

// Sorts the words in one pass into positional words, flags and valued options. An option's value
// is either the text after '=' in the same word or the next word. Every word starting with "--"
// must be a listed name, so a misspelled option is a usage error rather than a positional word.
// Example: with valueOptions {"company"} and flags {"yes"}, the words 42 --company=Company0001
// --yes give positional [42], values [(company, Company0001)] and flags [yes]. A final --company
// with nothing after it throws "needs a value".
TCliArgs::TCliArgs(std::vector<std::string> args, std::vector<std::string> valueOptions,
                   std::vector<std::string> flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" and words with a single dash stay positional. "--" does not end option
        // parsing, so the words after it are still read as options.
        if (!StartsWith(a, "--") || a == "--") {
            FPositional.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        bool inlineValue = false;
        // Only the first '=' splits the word, so --invoice=A=5 gives the name "invoice" and the
        // value "A=5".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // Flags are checked first, so a name in both lists acts as a flag. A flag given twice is
        // stored twice; Flag only asks whether it is present.
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (inlineValue) throw ECliUsage("--" + name + " takes no value");
            FFlags.push_back(name);
        } else if (std::find(valueOptions.begin(), valueOptions.end(), name) !=
                   valueOptions.end()) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw ECliUsage("--" + name + " needs a value");
                // The next word is taken whatever it looks like, so "--reason --yes" makes "--yes"
                // the reason.
                value = args[++i];
            }
            // Every occurrence is kept in the order given; Value returns the last one.
            FValues.emplace_back(name, value);
        } else {
            throw ECliUsage("unknown option --" + name);
        }
    }
}

std::optional<std::string> TCliArgs::Value(const std::string& name) const {
    // Returns nullopt when the option was never given. "--name=" yields an empty string, which
    // callers can tell apart from an absent option.
    std::optional<std::string> found;
    for (const auto& [n, v] : FValues)
        if (n == name) found = v; // the last one counts
    return found;
}

bool TCliArgs::Flag(const std::string& name) const {
    return std::find(FFlags.begin(), FFlags.end(), name) != FFlags.end();
}

const std::string& TCliArgs::Required(size_t index, const char* what) const {
    // index counts positional words only, so options placed between them do not shift it.
    if (index >= FPositional.size()) throw ECliUsage(std::string("missing ") + what);
    return FPositional[index];
}

// Accepts only text that parses completely to a number from 1 to 2147483647. "12" passes. "12a"
// (trailing text), "0", "-3" and "99999999999" are refused; the last one by ERANGE where long is
// 32 bits, or by the upper bound where it is 64. strtol skips leading whitespace and accepts a
// sign, so " 7" and "+7" pass.
int TCliArgs::RequiredLRN(size_t index, const char* what) const {
    const std::string& text = Required(index, what);
    char* end = nullptr;
    // strtol sets errno only on overflow, so it is cleared first to tell a real ERANGE from a
    // stale one.
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno == ERANGE || n < 1 || n > 2147483647)
        throw ECliUsage(std::string(what) + " must be a whole number from 1 up, not \"" + text +
                        "\"");
    return static_cast<int>(n);
}

// An absent option returns fallback without checking it against low..high. Several failures all
// land in the catch: stoll's own invalid_argument and out_of_range, plus the out_of_range thrown
// here for trailing text or a number outside the range. The catch turns them into one usage
// message. Example: "12x" parses 12 with used == 2, not 3, and is refused.
int TCliArgs::IntValue(const std::string& name, int fallback, int low, int high) const {
    std::optional<std::string> v = Value(name);
    if (!v) return fallback;
    try {
        size_t used = 0;
        long long n = std::stoll(*v, &used);
        if (used != v->size() || n < low || n > high) throw std::out_of_range(name);
        return static_cast<int>(n);
    } catch (const std::exception&) {
        throw ECliUsage("--" + name + " takes a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
    }
}

// The data keeps Windows-1252, so a character with no Windows-1252 form is refused rather than
// replaced. `what` names the field, and the message quotes the original UTF-8.
std::string ToAnsi(const std::string& utf8, const char* what) {
    std::string out;
    TUtf8ConvertResult r = Utf8ToWin1252(utf8, out);
    if (!r.Ok)
        throw ECliUsage(std::string(what) + " holds a character that cannot be stored: \"" + utf8 +
                        "\"");
    return out;
}

std::string ToUtf8(const std::string& ansi) {
    return Win1252ToUtf8(ansi);
}

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at text[at], else 0.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    // Only the second byte's range depends on the lead byte; every later byte must be a plain
    // continuation byte, 0x80..0xBF.
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    } else {
        // ASCII bytes, stray continuation bytes and 0xF5..0xFF all give 0, and the caller then
        // treats the byte on its own.
        return 0;
    }
    // A sequence cut off by the end of the text is not well-formed.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = at + 2; i < at + length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

} // namespace

// Messages can mix UTF-8 (exception texts, typed input) with Windows-1252 (company data). Each
// well-formed UTF-8 sequence of two to four bytes is copied unchanged. Every other byte, ASCII
// included, is converted alone as Windows-1252. Example: in "Caf\xE9", \xE9 is a three-byte lead
// with no continuation bytes after it, so it is converted as a Windows-1252 byte and becomes é.
std::string MessageToUtf8(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size();) {
        if (size_t n = Utf8SequenceLength(message, i)) {
            out.append(message, i, n);
            i += n;
        } else {
            out += Win1252ToUtf8(std::string_view(message).substr(i, 1));
            ++i;
        }
    }
    return out;
}

// There are three outcomes. A parsed date that can be stored is returned. A real date the file
// cannot keep is refused with the storable range. Anything else falls out of the switch to the
// format message.
Date CliDate(const std::string& text, const std::string& option) {
    Date date = NoDate;
    switch (ParseDateArgument(text, true, date)) {
    case TDateArgument::Ok:
        return date;
    case TDateArgument::NotStorable:
        // Day 0 would read as "no date" and be replaced without a word.
        throw ECliUsage(option + ": " + text + " cannot be kept; the program keeps " +
                        StorableDatesText());
    case TDateArgument::NotADate:
        break;
    }
    throw ECliUsage(option + " takes a date as YYYY-MM-DD or dd/mm/yyyy");
}

Date RequiredDate(const TCliArgs& args, const std::string& name) {
    std::optional<std::string> v = args.Value(name);
    // An absent option is not an error here: it returns 0, which the code treats as no date, so
    // the caller can apply its own default.
    if (!v) return 0;
    return CliDate(*v, "--" + name);
}

// Always throws. It turns a failed ReadMoneyAmount result into a usage message. Ok and NotAnAmount
// both fall through to the general format message, which is why CliAmount calls it only when the
// result is not Ok.
void RefuseCliAmount(TMoneyRead result, const std::string& label, const std::string& utf8) {
    switch (result) {
    case TMoneyRead::TooManyDecimals:
        // Rounding it would pay or record a sum nobody typed.
        throw ECliUsage(label + ": " + utf8 + " has more than two decimals");
    case TMoneyRead::AboveMaximum:
        throw ECliUsage(label + ": " + MaxMoneyAmountText());
    case TMoneyRead::Ok:
    case TMoneyRead::NotAnAmount:
        break;
    }
    throw ECliUsage(label + " takes an amount such as 1234.56, 1,234.56 or $1,234.56");
}

// Converts to Windows-1252 first, so a character the data cannot hold is a usage error that names
// the label. It then reads the amount with ',' and '.' passed as the separators, matching the
// help's forms such as 1,234.56 and $1,234.56.
Money CliAmount(const std::string& utf8, const std::string& label) {
    Money amount = 0;
    const TMoneyRead result = ReadMoneyAmount(ToAnsi(utf8, label.c_str()), amount, ",", ".");
    if (result != TMoneyRead::Ok) RefuseCliAmount(result, label, utf8);
    return amount;
}

// Information and errors both go to standard error through Print, leaving standard output for
// results such as GUIDs, LRNs and JSON.
void TCliDialogs::ShowInformation(const std::string& text) {
    Print(text);
}

void TCliDialogs::ShowError(const std::string& text) {
    Print(text);
}

// Answers from the --yes flag instead of prompting. Without the flag, the question is printed with
// a hint and the answer is no, so a script never waits for input and nothing needing confirmation
// goes ahead unasked.
bool TCliDialogs::AskYesNo(const std::string& text) {
    if (!Yes) {
        Print(text);
        std::fprintf(stderr, "(not confirmed: add --yes to go ahead)\n");
    }
    return Yes;
}

// Ignores the prompt and returns the preset Input; an empty Input counts as cancelled.
// CmdVoidPayment presets it with the --reason text.
bool TCliDialogs::InputText(const std::string&, const std::string&, int, std::string& value) {
    value = Input;
    return !Input.empty();
}

// The text comes from the model in message-box form, so TerminalText fixes its encoding, line
// breaks and "&&" before it reaches standard error.
void TCliDialogs::Print(const std::string& ansi) {
    std::fprintf(stderr, "%s\n", TerminalText(ansi).c_str());
}

// Every listing and message names a folder through this function, so folders print the same way
// everywhere.
std::string CompanyFolderName(const TCompanyListItem& item) {
    return item.FolderName();
}

namespace {

// Picking one of several companies could change or show the wrong books: the command stops
// and lists them, each with the folder that names it for sure.
[[noreturn]] void Ambiguous(const std::string& what, const std::vector<TCompanyListItem*>& items,
                            const std::string& advice) {
    std::string text = std::to_string(items.size()) + " companies have " + what +
                       "; name one by its folder (--company FOLDER):";
    for (const TCompanyListItem* item : items)
        text += "\n  " + item->GUID + "  " + CompanyFolderName(*item) + "  " + ToUtf8(item->Name);
    if (!advice.empty()) text += "\n" + TerminalText(advice);
    throw ECliFailure(text, 2);
}

// The one company with the GUID; several are refused.
TCompanyListItem* ByGUID(TCompanyListManager& list, const std::string& guid) {
    std::vector<TCompanyListItem*> found = list.FindAllByGUID(guid);
    if (found.size() > 1) {
        // The folders are listed already: of the warning, only what to do.
        const std::string warning = list.SharedGUIDWarning(*found.front());
        // The warning is split at its first CR CR, a blank line in message-box text. The part
        // after it is kept as advice; with no blank line the whole warning is kept.
        const size_t advice = warning.find("\r\r");
        Ambiguous("the identifier " + guid, found,
                  advice == std::string::npos ? warning : warning.substr(advice + 2));
    }
    return found.empty() ? nullptr : found.front();
}

} // namespace

// Rebuilds the list first so that companies added or removed on disk are seen. With --company, a
// unique GUID match wins outright. Otherwise every company whose folder name or name matches
// exactly is collected, and exactly one must match. Example: --company Acme with two companies
// named Acme stops and lists both, while --company Company0002 names one by its folder. Without
// --company, the last company in the settings is used if its GUID still resolves, else the first
// in the list. The folder returned is what the load and open functions take.
std::string ResolveCompany(TCompanySession& session, const std::optional<std::string>& which) {
    TCompanyListManager& list = session.Companies();
    list.RebuildList();
    if (list.Count() == 0) throw ECliFailure("There is no company in the data folder yet");
    if (which) {
        if (TCompanyListItem* item = ByGUID(list, *which)) return item->Folder;
        // A folder's name (as the file system has it), or the company's name (Windows-1252;
        // words that cannot be one still name a folder).
        std::string name;
        // Text that has no Windows-1252 form can still match a folder name, so a failed conversion
        // only turns off the name comparison.
        const bool asName = Utf8ToWin1252(*which, name).Ok;
        std::vector<TCompanyListItem*> named;
        for (int i = 0; i < list.Count(); ++i) {
            TCompanyListItem* item = list.Item(i);
            // Folder and name are tested in one condition per item, so a company that matches both
            // ways is collected once.
            if (CompanyFolderName(*item) == *which || (asName && item->Name == name))
                named.push_back(item);
        }
        if (named.size() == 1) return named[0]->Folder;
        if (named.empty())
            throw ECliFailure("No company has the identifier, folder or name \"" + *which + "\"");
        Ambiguous("the name \"" + *which + "\"", named, std::string());
    }
    const std::string last = session.Settings().Last_Company;
    // A remembered GUID that several folders now share is stopped as ambiguous by ByGUID rather
    // than silently picking one.
    if (!last.empty())
        if (TCompanyListItem* item = ByGUID(list, last)) return item->Folder;
    return list.Item(0)->Folder;
}

// Reads the company's data file into the session's system without going through OpenCompanyFolder.
// A folder missing from the list yields an empty path, which is still passed to LoadCompanyFile. A
// shared-GUID warning is shown first but does not stop the read. Any load exception becomes a
// failure carrying its message.
TCreditorsSystem& LoadCompanyForReading(TCompanySession& session, const std::string& folder) {
    TCompanyListManager& list = session.Companies();
    TCompanyListItem* item = list.FindByFolder(folder);
    const std::string path = item ? item->DataFilePath() : std::string();
    if (item)
        if (std::string warning = list.SharedGUIDWarning(*item); !warning.empty())
            session.Dialogs().ShowInformation(warning);
    TCreditorsSystem& sys = session.Company();
    try {
        LoadCompanyFile(sys, path);
    } catch (const std::exception& e) {
        throw ECliFailure(std::string("Error loading database: ") + e.what());
    }
    return sys;
}

// For commands that save. It opens through the session's OpenCompanyFolder and then checks that
// the session's current item is this very item, so a failed open, or one that ended on another
// company, is refused before anything is written. Every message therefore begins "Nothing was
// changed".
TCreditorsSystem& OpenCompanyForChange(TCompanySession& session, const std::string& folder) {
    TCompanyListItem* item = session.Companies().FindByFolder(folder);
    if (!item) throw ECliFailure("Nothing was changed: there is no company in " + folder);
    const std::string company =
        "the company \"" + ToUtf8(item->Name) + "\" in " + CompanyFolderName(*item);
    // The settings name a company by its identifier: without one it cannot be opened for a
    // change.
    if (item->GUID.empty())
        throw ECliFailure("Nothing was changed: " + company +
                          " has no identifier in the header of " + item->DataFilePath());
    // A failed open has shown its reason ("Error loading database: ...") already.
    if (!session.OpenCompanyFolder(item->Folder) || session.CompanyItem() != item)
        throw ECliFailure("Nothing was changed: " + company + " could not be opened");
    return session.Company();
}

// Turns message-box text into terminal text. Mixed encodings become UTF-8. CR, LF, CRLF and LFCR
// each become one '\n'. "&&" becomes "&", and a single '&' stays. Example: "A && B\r\nC" prints as
// "A & B" and "C" on two lines, while "\r\r" gives two line breaks.
std::string TerminalText(const std::string& messageBoxText) {
    const std::string text = MessageToUtf8(messageBoxText);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Message boxes break lines with CR, LF or both.
            char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == other) ++i;
            out += '\n';
        } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Characters, not bytes, of UTF-8 text: what a terminal column holds.
size_t DisplayWidth(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

// Prints rows of cells (Windows-1252) in aligned columns. A cell of several lines (separated
// by a carriage return) makes its row that many lines high, as in the grid.
void PrintTable(const std::vector<std::string>& titles, const std::vector<bool>& rightAligned,
                const std::vector<std::vector<std::string>>& rows) {
    // Each row and rightAligned are indexed up to the number of titles, so they must hold at least
    // that many entries.
    const size_t columns = titles.size();
    // Each row as lines of cells, in UTF-8.
    std::vector<std::vector<std::vector<std::string>>> lines;
    // The titles are the first row and take part in the width calculation, so a column is as wide
    // as its widest title or cell line.
    lines.push_back({});
    for (const std::string& t : titles)
        lines.back().push_back({ToUtf8(t)});
    for (const auto& row : rows) {
        lines.push_back({});
        for (size_t c = 0; c < columns; ++c) {
            std::vector<std::string> parts;
            const std::string& cell = row[c];
            size_t start = 0;
            // Splits the cell at each CR; "a\rb" becomes the parts "a" and "b", and a trailing CR
            // adds an empty last part.
            for (size_t at; (at = cell.find('\r', start)) != std::string::npos; start = at + 1)
                parts.push_back(ToUtf8(cell.substr(start, at - start)));
            parts.push_back(ToUtf8(cell.substr(start)));
            lines.back().push_back(parts);
        }
    }
    std::vector<size_t> widths(columns, 0);
    for (const auto& row : lines)
        for (size_t c = 0; c < columns; ++c)
            for (const std::string& part : row[c])
                widths[c] = std::max(widths[c], DisplayWidth(part));

    for (const auto& row : lines) {
        size_t height = 0;
        for (const auto& cell : row)
            height = std::max(height, cell.size());
        for (size_t l = 0; l < height; ++l) {
            std::string out;
            for (size_t c = 0; c < columns; ++c) {
                const std::string part = l < row[c].size() ? row[c][l] : std::string();
                // widths[c] is the maximum over every part of the column, so this subtraction
                // cannot underflow.
                const std::string pad(widths[c] - DisplayWidth(part), ' ');
                if (c > 0) out += "  ";
                out += rightAligned[c] ? pad + part : part + pad;
            }
            // Trailing spaces are trimmed, including the last column's padding and the padding of
            // empty cells at the end of a line.
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            std::printf("%s\n", out.c_str());
        }
    }
}

int CutoffArgument(const TCliArgs& args) {
    // An absent --cutoff means all data; any other value not listed is a usage error.
    const std::string value = args.Value("cutoff").value_or("all");
    if (value == "all") return cpAllData;
    if (value == "3") return cpThreeMonths;
    if (value == "6") return cpSixMonths;
    if (value == "12") return cpTwelveMonths;
    throw ECliUsage("--cutoff takes all, 3, 6 or 12");
}

// `expected` is how many positional words the command takes, and the first extra word is named in
// the error. CmdNewIdentity passes 0, so any positional word is refused there.
void NoMoreWords(const TCliArgs& args, size_t expected) {
    if (args.Positional().size() > expected)
        throw ECliUsage("unexpected argument \"" + args.Positional()[expected] + "\"");
}

tSupplier& SupplierByCode(TCreditorsSystem& sys, const std::string& utf8Code) {
    // The code is converted before the lookup, so a character the data cannot hold gives a usage
    // error rather than "no supplier".
    tSupplier* s = sys.Suppliers.FindByCode(ToAnsi(utf8Code, "The supplier code"));
    if (!s) throw ECliFailure("There is no supplier with the code \"" + utf8Code + "\"");
    return *s;
}

void JsonDate(TJsonWriter& json, const char* key, Date date) {
    // A date of 0 or less counts as none, and the key is left out rather than written empty.
    if (date > 0) json.Text(key, DateToIsoText(date));
}
