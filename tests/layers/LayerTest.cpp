// The source tree's layers: a file may include headers of its own layer or of lower ones only,
// and the core (everything below the reports, the screens and the front ends) never includes Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lowest first: platform -> common -> codecs -> model -> session -> reports / tools /
// transactions (logic) -> their ui/ and app/ -> cli/.
std::optional<int> LayerOf(const std::string& relative) {
    // A prefix test: rfind(prefix, 0) can only match at position 0, so "tools/x.h" matches
    // "tools/" but "src/tools/x.h" matches nothing. Paths are root-relative with forward slashes.
    auto starts = [&](const char* prefix) { return relative.rfind(prefix, 0) == 0; };
    if (starts("platform/")) return 0;
    if (starts("common/")) return 1;
    if (starts("codecs/")) return 2;
    if (starts("model/")) return 3;
    if (starts("session/")) return 4;
    if (starts("reports/ui/") || starts("tools/ui/") || starts("transactions/ui/")) return 6;
    if (starts("reports/") || starts("tools/") || starts("transactions/")) return 5;
    if (starts("app/")) return 6;
    if (starts("cli/")) return 7;
    return std::nullopt;
}

// Core means layers 0 to 4, plus tools/ and transactions/ at layer 5. For example, "tools/a.cpp"
// is core, while "reports/a.cpp", "tools/ui/a.cpp" and an unlisted path are not.
bool IsCore(const std::string& relative) {
    auto layer = LayerOf(relative);
    if (!layer) return false;
    return *layer <= 4 || (*layer == 5 && relative.rfind("reports/", 0) != 0);
}

struct TInclude {
    std::string File;
    int Line;
    std::string Header;
    bool Angled;
};

std::vector<TInclude> IncludesOf(const fs::path& root, const fs::path& file) {
    std::vector<TInclude> found;
    // Static, so it is compiled once. Group 1 is the opening bracket and group 2 is the path up to
    // the first > or ". The directive must start its line, apart from whitespace.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        // Counted before matching, so Line is 1-based, as an editor shows it.
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, include))
            found.push_back(
                {fs::relative(file, root).generic_string(), line, m[2].str(), m[1].str() == "<"});
    }
    return found;
}

// Messages come in directory iteration order, which is unspecified; the self-test sorts them
// before comparing.
std::vector<std::string> Violations(const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        for (const TInclude& inc : IncludesOf(root, entry.path())) {
            auto own = LayerOf(inc.File);
            // A file outside every known layer is not checked at all.
            if (!own) continue;
            if (inc.Angled) {
                // Any angled header of two or more characters that starts with 'Q' counts as Qt:
                // <QString> is caught, while <string> is not. Angled includes are never checked
                // for layers.
                if (IsCore(inc.File) && inc.Header.size() > 1 && inc.Header[0] == 'Q')
                    problems.push_back(inc.File + ":" + std::to_string(inc.Line) +
                                       " includes Qt header <" + inc.Header + "> in the core");
                continue;
            }
            // The header is looked up against the root, not the including file's folder. A header
            // that is not found there is skipped.
            if (!fs::exists(root / inc.Header)) continue; // generated or beside the file
            auto theirs = LayerOf(inc.Header);
            // An unlisted header, or one of the same or a lower layer, passes.
            if (theirs && *theirs > *own)
                problems.push_back(inc.File + ":" + std::to_string(inc.Line) + " includes \"" +
                                   inc.Header + "\" of a higher layer");
        }
    }
    return problems;
}

} // namespace

TEST(LayerTest, NoFileIncludesAHigherLayer) {
    const fs::path src = fs::path(RAVELIN_TEST_SOURCE_DIR) / ".." / "src";
    // Stops with the path shown, so a wrong path cannot pass by scanning nothing.
    ASSERT_TRUE(fs::is_directory(src / "model")) << src;
    // canonical removes the "..", so relative paths begin with a layer folder, as LayerOf expects.
    std::vector<std::string> problems = Violations(fs::canonical(src));
    std::string report;
    for (const std::string& p : problems)
        report += p + "\n";
    EXPECT_TRUE(problems.empty()) << report;
}

// The check itself: a small tree with one wrong include and one Qt include in the core.
TEST(LayerTest, WrongIncludesAreNamed) {
    const fs::path root =
        fs::temp_directory_path() / ("ravelin-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* dir : {"common/lib", "model", "app"})
        fs::create_directories(root / dir);
    // Each temporary stream is closed at the end of its statement, so the text is on disk before
    // Violations reads it.
    std::ofstream(root / "model/crObj.h") << "#pragma once\n";
    // Layer 6 including layer 3: allowed.
    std::ofstream(root / "app/frmMain.h") << "#pragma once\n#include \"model/crObj.h\"\n";
    std::ofstream(root / "common/lib/Bad.cpp") << "// wrong\n#include \"model/crObj.h\"\n";
    std::ofstream(root / "model/Qt.cpp") << "#include <QString>\n#include <string>\n";
    std::vector<std::string> problems = Violations(root);
    // The tree is removed before the asserts, so a failed ASSERT leaves nothing behind.
    fs::remove_all(root);
    std::sort(problems.begin(), problems.end());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "common/lib/Bad.cpp:2 includes \"model/crObj.h\" of a higher layer");
    EXPECT_EQ(problems[1], "model/Qt.cpp:1 includes Qt header <QString> in the core");
}
