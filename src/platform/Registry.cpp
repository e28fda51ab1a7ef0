/*
 * Resolves the data folder from the process's sources. CurrentDatapathSources collects the
 * environment and home folder, and ResolveDatapathValue takes the first source that gives a value,
 * so hand-made sources can be resolved without touching the process.
 */
#include "platform/Registry.h"

#include "platform/Environment.h"

#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

TDatapathSources CurrentDatapathSources() {
    TDatapathSources s;
    if (auto env = GetEnvironmentValue("RAVELIN_DATAPATH")) {
        s.HasEnvironmentValue = true;
        s.EnvironmentValue = *env;
    }
    if (auto xdg = GetEnvironmentValue("XDG_DATA_HOME")) s.XdgDataHome = *xdg;
    if (auto home = GetEnvironmentValue("HOME"); home && !home->empty()) {
        s.HomeDir = *home;
    } else {
        // With HOME unset or empty, the effective user's password entry gives the home folder; a
        // failed lookup leaves HomeDir empty.
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* result = nullptr;
        if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
            result->pw_dir)
            s.HomeDir = result->pw_dir;
    }
    return s;
}

std::string ResolveDatapathValue(const TDatapathSources& sources) {
    // A set but empty variable still wins, giving an empty result.
    if (sources.HasEnvironmentValue) return sources.EnvironmentValue;

    std::ifstream machineFile(sources.MachineFileName, std::ios::binary);
    if (machineFile) {
        std::string line;
        std::getline(machineFile, line);
        // Only the first line counts; a CR left by a CRLF line end and any trailing blanks are
        // dropped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        return line;
    }

    // The XDG rules ignore a relative XDG_DATA_HOME.
    auto withoutSlash = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        // For example "/srv//" becomes "/srv", while "/" becomes empty, so the suffix yields
        // "/Ravelin" and not "//Ravelin".
        return path == "/" ? std::string() : path;
    };
    if (!sources.XdgDataHome.empty() && sources.XdgDataHome[0] == '/')
        return withoutSlash(sources.XdgDataHome) + "/Ravelin";
    if (!sources.HomeDir.empty()) return withoutSlash(sources.HomeDir) + "/.local/share/Ravelin";
    return {};
}

std::string ReadDatapathValue() {
    return ResolveDatapathValue(CurrentDatapathSources());
}
