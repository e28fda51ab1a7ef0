// Decisions are made on a transaction's status (TTxStatus), never on the word shown for it:
// no source compares a string with a status text. A reworded status would otherwise change
// what the program does, not only what it shows.
#include "model/txList.h"
#include "tools/CSVImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every status word as the program shows it, and the import preview's row status words.
std::vector<std::string> StatusTexts() {
    std::vector<std::string> texts;
    // TxStatusText gives "" past the last status.
    for (int i = 0;; ++i) {
        const std::string text = TxStatusText(static_cast<TTxStatus>(i));
        if (text.empty()) break;
        texts.push_back(text);
    }
    texts.emplace_back(ImportStatusAdd);
    texts.emplace_back(ImportStatusUpdate);
    return texts;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

enum TTokenKind { tkWord, tkString, tkPunct };

struct TToken {
    TTokenKind Kind;
    std::string Text; // a string literal's contents, without quotes, prefix or suffix
    int Line;
};

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The tokens of a C++ source with comments left out: words (identifiers, numbers), string
// literals (raw ones too) and punctuation, "::", "==" and "!=" as one token each.
std::vector<TToken> Tokens(const std::string& src) {
    std::vector<TToken> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto advance = [&](size_t to) {
        for (; i < to && i < n; ++i)
            if (src[i] == '\n') ++line;
    };
    while (i < n) {
        const char c = src[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            advance(i + 1);
        } else if (src.compare(i, 2, "//") == 0) {
            const size_t end = src.find('\n', i);
            advance(end == std::string::npos ? n : end);
        } else if (src.compare(i, 2, "/*") == 0) {
            const size_t end = src.find("*/", i + 2);
            advance(end == std::string::npos ? n : end + 2);
        } else if (c == '"' || c == '\'') {
            const int at = line;
            size_t j = i + 1;
            while (j < n && src[j] != c) {
                if (src[j] == '\\') ++j;
                ++j;
            }
            if (c == '"') tokens.push_back({tkString, src.substr(i + 1, j - i - 1), at});
            advance(j + 1);
            // A user-defined suffix ("Paid"s, "Paid"sv) belongs to the literal.
            while (i < n && IsWordChar(src[i]))
                ++i;
        } else if (IsWordChar(c)) {
            size_t j = i;
            // Digit separators (1'000) stay inside a number.
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            while (j < n && (IsWordChar(src[j]) || (number && (src[j] == '\'' || src[j] == '.'))))
                ++j;
            const std::string word = src.substr(i, j - i);
            // A raw string: R"delim( ... )delim", also with an encoding prefix.
            if (j < n && src[j] == '"' && !word.empty() && word.back() == 'R' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                const size_t open = src.find('(', j);
                const std::string close = ")" + src.substr(j + 1, open - j - 1) + "\"";
                const size_t end = src.find(close, open);
                const int at = line;
                tokens.push_back({tkString, src.substr(open + 1, end - open - 1), at});
                advance(end == std::string::npos ? n : end + close.size());
                continue;
            }
            // An encoding prefix (u8"...", L"...") is part of the literal that follows.
            if (j < n && src[j] == '"' &&
                (word == "u8" || word == "u" || word == "U" || word == "L")) {
                i = j;
                continue;
            }
            tokens.push_back({tkWord, word, line});
            i = j;
        } else {
            std::string punct(1, c);
            if ((c == '=' || c == '!') && i + 1 < n && src[i + 1] == '=') punct += '=';
            if (c == ':' && i + 1 < n && src[i + 1] == ':') punct += ':';
            tokens.push_back({tkPunct, punct, line});
            advance(i + punct.size());
        }
    }
    return tokens;
}

// Calls that only turn a literal into a string object: comparing their result is comparing
// the text.
bool IsWrapper(const std::string& callee) {
    static const std::set<std::string> wrappers = {
        "string",         "string_view",   "basic_string",      "QString",    "QStringView",
        "QStringLiteral", "QLatin1String", "QLatin1StringView", "QByteArray", "QByteArrayLiteral"};
    // "": brackets that only group.
    return callee.empty() || wrappers.count(callee) != 0;
}

// Calls that compare or search text.
bool IsComparison(const std::string& callee) {
    static const std::regex compare("compare|cmp|same|equal", std::regex::icase);
    static const std::set<std::string> searches = {"find",      "rfind",    "starts_with",
                                                   "ends_with", "contains", "startsWith",
                                                   "endsWith",  "indexOf",  "count"};
    return std::regex_search(callee, compare) || searches.count(callee) != 0;
}

struct TFinding {
    int Line;
    std::string Text;
};

// The status texts a source compares a string with (letter case ignored): with == or !=,
// also through std::string(...) and the like, or as an argument of a compare or search call.
std::vector<TFinding> ComparisonsIn(const std::string& src, const std::vector<std::string>& texts) {
    std::set<std::string> wanted;
    for (const std::string& t : texts)
        wanted.insert(Lower(t));
    const std::vector<TToken> tok = Tokens(src);
    const int count = static_cast<int>(tok.size());

    // Brackets: for each, its partner, and for each open one the word called (or "").
    std::vector<int> partner(tok.size(), -1), enclosing(tok.size(), -1);
    std::vector<std::string> callee(tok.size());
    std::vector<int> open;
    for (int k = 0; k < count; ++k) {
        enclosing[k] = open.empty() ? -1 : open.back();
        const std::string& t = tok[k].Text;
        if (tok[k].Kind != tkPunct) continue;
        if (t == "(" || t == "{") {
            if (k > 0 && tok[k - 1].Kind == tkWord) callee[k] = tok[k - 1].Text;
            open.push_back(k);
        } else if ((t == ")" || t == "}") && !open.empty()) {
            partner[k] = open.back();
            partner[open.back()] = k;
            open.pop_back();
        }
    }
    auto isCompareOp = [&](int k) {
        return k >= 0 && k < count && tok[k].Kind == tkPunct &&
               (tok[k].Text == "==" || tok[k].Text == "!=");
    };

    std::vector<TFinding> found;
    for (int k = 0; k < count; ++k) {
        if (tok[k].Kind != tkString || wanted.count(Lower(tok[k].Text)) == 0) continue;
        // Before it: "== ", maybe through wrappers such as "std::string(".
        int b = k - 1;
        while (b >= 0 && tok[b].Kind == tkPunct && (tok[b].Text == "(" || tok[b].Text == "{") &&
               IsWrapper(callee[b])) {
            if (callee[b].empty()) {
                --b;
                continue;
            }
            b -= 2; // the wrapper's name
            while (b >= 1 && tok[b].Text == "::" && tok[b - 1].Kind == tkWord)
                b -= 2;
        }
        // After it: " ==", maybe after closing those wrappers.
        int a = k + 1;
        while (a < count && partner[a] >= 0 && (tok[a].Text == ")" || tok[a].Text == "}") &&
               IsWrapper(callee[partner[a]]))
            ++a;
        // Or inside the brackets of a compare or search call.
        int p = enclosing[k];
        while (p >= 0 && IsWrapper(callee[p]) && !callee[p].empty())
            p = enclosing[p];
        if (isCompareOp(b) || isCompareOp(a) || (p >= 0 && IsComparison(callee[p])))
            found.push_back({tok[k].Line, tok[k].Text});
    }
    return found;
}

std::vector<std::string> Violations(const fs::path& root) {
    const std::vector<std::string> texts = StatusTexts();
    std::vector<std::string> problems;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const TFinding& f : ComparisonsIn(text.str(), texts))
            problems.push_back(fs::relative(entry.path(), root).generic_string() + ":" +
                               std::to_string(f.Line) +
                               " compares a string with the status text \"" + f.Text + "\"");
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

} // namespace

TEST(StatusTextTest, NoSourceDecidesOnAStatusText) {
    const fs::path src = fs::path(RAVELIN_TEST_SOURCE_DIR) / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src / "model")) << src;
    const std::vector<std::string> problems = Violations(fs::canonical(src));
    std::string report;
    for (const std::string& p : problems)
        report += p + "\n";
    EXPECT_TRUE(problems.empty()) << report;
}

// The check itself, on a small tree: each comparison is named by file and line; a status text
// that is only shown, one in a comment and a longer text are left alone.
TEST(StatusTextTest, ComparisonsWithStatusTextsAreNamed) {
    const fs::path root =
        fs::temp_directory_path() / ("ravelin-status-texts-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "cli");
    fs::create_directories(root / "model");
    std::ofstream(root / "cli/Delete.cpp") << R"(#include "model/inList.h"
void Delete(TInvoice* item) {
    std::string status = item->StatusText();
    if (item->IsInvoice() ? status != "Unpaid" : status == "Used")
        throw 1;
    // status == "Paid" would be wrong here
    /* and "Part Paid" != status as well */
    const char* shown = "Part Paid";
    if (status == "Paid off" || status == Label("Paid")) return;
    if ("Available" == status) return;
}
)";
    std::ofstream(root / "model/Rules.h") << R"(#pragma once
inline bool Open(const std::string& status, const QString& text) {
    if (status.compare("Part Paid") == 0) return true;
    if (CompareTextNoCase(status, "part paid") == 0) return true;
    if (status.find(std::string("Void")) != std::string::npos) return true;
    if (text == QStringLiteral("Paid")) return true;
    if (std::string_view{"Update"} ==
        status) return true;
    return status ==
           std::string("Add");
}
)";
    const std::vector<std::string> problems = Violations(root);
    fs::remove_all(root);
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "cli/Delete.cpp:10 compares a string with the status text \"Available\"",
                  "cli/Delete.cpp:4 compares a string with the status text \"Unpaid\"",
                  "cli/Delete.cpp:4 compares a string with the status text \"Used\"",
                  "model/Rules.h:10 compares a string with the status text \"Add\"",
                  "model/Rules.h:3 compares a string with the status text \"Part Paid\"",
                  "model/Rules.h:4 compares a string with the status text \"part paid\"",
                  "model/Rules.h:5 compares a string with the status text \"Void\"",
                  "model/Rules.h:6 compares a string with the status text \"Paid\"",
                  "model/Rules.h:7 compares a string with the status text \"Update\"",
              }));
}
