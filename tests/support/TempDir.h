#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder under the temp folder, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ravelin-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        FPath = made ? made : "";
    }
    ~TTempDir() {
        std::error_code ec;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};
