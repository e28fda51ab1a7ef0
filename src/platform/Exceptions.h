#pragma once

#include <stdexcept>
#include <string>

// The general exception class: every failure carries the program's own message text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// An internal consistency check failed: a programming error, not a user error.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};
