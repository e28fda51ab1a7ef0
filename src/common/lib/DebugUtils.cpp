/*
 * Holds the debug module's shared state: the log indentation, the testing and crash flags, and the
 * stored program arguments. DebugUtilsInitialization stores the arguments and reads the switches
 * from them, so FindCmdLineSwitch finds nothing before it runs. TProcLogger grows and shrinks the
 * indentation that DebugLog puts in front of each line. The check helpers build their text with
 * CheckFailedText and throw EmtCheckFailed.
 */
#include "common/lib/DebugUtils.h"

#include "common/lib/SysUtils.h"
#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string GIndent;
bool GTestingMode = false;
bool GCrashMode = false;

// A function-local static exists from its first call, whatever order other files' statics start
// in.
std::vector<std::string>& CommandLine() {
    static std::vector<std::string> args;
    return args;
}

} // namespace

const TEnumTypeInfo& DebugOptionTypeInfo() {
    static const TEnumTypeInfo info{"TDebugOption", {"dbDebugMsg", "dbProfiling"}};
    return info;
}

void SetDebugEnabled(bool on) {
    GDebugLogOn = on;
}
bool TestingMode() {
    return GTestingMode;
}
void SetTestingMode(bool on) {
    GTestingMode = on;
}
bool CrashMode() {
    return GCrashMode;
}

const std::string& DebugIndent() {
    return GIndent;
}

void DebugLogFmt(const char* format, ...) {
    if (!GDebugLogOn) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up the va_list it is given, so the sizing pass works on a copy and the
    // original is kept for the writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // The buffer gets one extra byte for the terminating zero, which is trimmed afterwards. A
    // length of zero or less leaves the text empty, and the indentation alone is still logged.
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    DebugLog(text);
}

TProcLogger::TProcLogger(std::string name) : FName(std::move(name)) {
    GIndent += '.';
    DebugLog("Entering " + FName);
}

TProcLogger::~TProcLogger() {
    DebugLog("Leaving " + FName);
    // The empty test keeps an unbalanced destruction from erasing past the start of the string.
    if (!GIndent.empty()) GIndent.erase(0, 1);
}

void SetCommandLine(int argc, const char* const* argv) {
    auto& args = CommandLine();
    args.clear();
    // Index 0, the program name, and null entries are skipped.
    for (int i = 1; i < argc; ++i)
        if (argv[i]) args.emplace_back(argv[i]);
}

// The size test allows exactly one prefix character: for "debug", "-debug" and "/DEBUG" match, but
// "--debug" does not.
bool FindCmdLineSwitch(const std::string& name) {
    for (const auto& arg : CommandLine())
        if (arg.size() == name.size() + 1 && (arg[0] == '-' || arg[0] == '/') &&
            SameText(arg.substr(1), name))
            return true;
    return false;
}

void DebugUtilsInitialization(int argc, const char* const* argv) {
    SetCommandLine(argc, argv);
    OutputDebugText("DebugUtils.Initialization - command line options available are "
                    "[debug|testing|crash]");
    GIndent.clear();
    // The debug switch only ever turns the log on, so an earlier setting survives; the testing and
    // crash flags are replaced outright.
    if (FindCmdLineSwitch("debug")) GDebugLogOn = true;
    GTestingMode = FindCmdLineSwitch("testing");
    GCrashMode = FindCmdLineSwitch("crash");
}

// Example: where "Load", an empty name and the test "Must be Assigned" give "Load : Unnamed Value
// failed test : Must be Assigned".
std::string CheckFailedText(const std::string& where, const std::string& nameUnderTest,
                            const std::string& testText) {
    std::string text;
    if (!where.empty()) text = where + " : ";
    text += nameUnderTest.empty() ? std::string("Unnamed Value") : nameUnderTest;
    return text + " failed test : " + testText;
}

void CheckAssigned(const void* object, const std::string& name, const std::string& where) {
    if (!object) throw EmtCheckFailed(CheckFailedText(where, name, "Must be Assigned"));
}

void CheckGreaterThan(std::int64_t value, std::int64_t limit, const std::string& where,
                      const std::string& limitName, const std::string& valueName) {
    // Equal values fail: with value 0, limit 0 and the names Count and Min, it throws "Count (0)
    // failed test : Must be greater than Min (0)".
    if (value > limit) return;
    std::string valueText = valueName + " (" + std::to_string(value) + ")";
    std::string testText = "Must be greater than " + limitName + " (" + std::to_string(limit) + ")";
    throw EmtCheckFailed(CheckFailedText(where, valueText, testText));
}
