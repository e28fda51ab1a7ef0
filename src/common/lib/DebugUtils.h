#pragma once

#include "common/lib/DebugLog.h"
#include "common/lib/clRTTI.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Diagnostics: the debug log and its scope logger, the command-line switches, and
// argument checks that raise a uniform failure.

enum TDebugOption { dbDebugMsg, dbProfiling };
using TDebugOptions = TSet<TDebugOption>;
const TEnumTypeInfo& DebugOptionTypeInfo();

inline bool DebugEnabled() {
    return GDebugLogOn;
}
void SetDebugEnabled(bool on);
bool TestingMode();
void SetTestingMode(bool on);
bool CrashMode();

// One "." per open logged scope.
const std::string& DebugIndent();

// Formats only when the log is on, then logs as DebugLog.
void DebugLogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs "Entering " + name on creation and "Leaving " + name on destruction, both one "."
// deeper than the enclosing scope.
class TProcLogger {
public:
    explicit TProcLogger(std::string name);
    ~TProcLogger();
    TProcLogger(const TProcLogger&) = delete;
    TProcLogger& operator=(const TProcLogger&) = delete;

private:
    std::string FName;
};
using TProcLoggerRef = std::shared_ptr<TProcLogger>;

// Opens a logged scope held by the caller for the length of its procedure; with the log off
// it returns nothing and builds nothing.
inline TProcLoggerRef ProcLog(const char* name) {
    if (!GDebugLogOn) return nullptr;
    return std::make_shared<TProcLogger>(name);
}

// The program's arguments (without the program name), kept for the switch tests.
void SetCommandLine(int argc, const char* const* argv);
// An argument "-" or "/" followed by the name, compared without regard to letter case.
bool FindCmdLineSwitch(const std::string& name);

// Start-up of the debug module: announces the switches on the debugger output, clears the
// indentation and reads "debug", "testing" and "crash" from the command line.
void DebugUtilsInitialization(int argc, const char* const* argv);

class EmtCheckFailed : public Exception {
public:
    using Exception::Exception;
};

// "Must be Assigned" when the object is missing.
void CheckAssigned(const void* object, const std::string& name, const std::string& where);
// "Must be greater than " + limit name + " (" + limit + ")" unless value > limit.
void CheckGreaterThan(std::int64_t value, std::int64_t limit, const std::string& where,
                      const std::string& limitName, const std::string& valueName);
// The text of an EmtCheckFailed.
std::string CheckFailedText(const std::string& where, const std::string& nameUnderTest,
                            const std::string& testText);
