#pragma once

#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// Running the real command-line program in tests: its exit status, standard output and
// standard error.
struct TCliRun {
    int Status = -1;
    std::string Out, Err;
};

// One word for the shell, whatever bytes it holds.
inline std::string ShellQuote(const std::string& word) {
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line, keeping its standard output and standard error apart.
inline TCliRun RunCommand(const std::string& commandLine) {
    TTempDir scratch;
    const std::string errFile = scratch.File("err.txt");
    const std::string cmd = commandLine + " 2>" + ShellQuote(errFile);
    TCliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.Out.append(buf.data(), n);
    const int st = pclose(p);
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream err(errFile);
    r.Err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

// The built ravelin-cli against a data folder, on a fixed session date unless none is given.
inline TCliRun RunCli(const std::string& dataDir, const std::string& args,
                      const std::string& sessionDate = "2010-03-31") {
    return RunCommand(ShellQuote(std::string(RAVELIN_BIN_DIR) + "/ravelin-cli") + " --data-dir " +
                      ShellQuote(dataDir) +
                      (sessionDate.empty() ? std::string() : " --session-date " + sessionDate) +
                      " " + args);
}

// A file's bytes, or "" when it cannot be read.
inline std::string ReadFileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A command's output without the line end it finishes with.
inline std::string TrimLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The supplier codes of `show`, in the file's order.
inline std::vector<std::string> SupplierCodes(const std::string& show) {
    std::vector<std::string> codes;
    std::regex code("\"LRN\": \\d+,\\n\\s*\"Code\": \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(show.begin(), show.end(), code);
         it != std::sregex_iterator(); ++it)
        codes.push_back((*it)[1]);
    return codes;
}
