#pragma once

#include <string>
#include <string_view>

// Input rules shared by the screens: each returns true when valid, and fills message with the
// reason otherwise (empty when valid). Texts are Windows-1252.

// A supplier code: not empty, none of  space " * , / : < > ? \ |
bool ValidateCode(const std::string& text, std::string& message);
// Empty, or letters, digits and & ' * + - . / = ? @ ^ _ { } ~ with exactly one "@" and a ".".
bool ValidateEmail(const std::string& text, std::string& message);
// Empty, or a host and path: backslashes become slashes and any scheme up to "://" is dropped
// (text is changed in place); then letters, digits, "-", "." and "/" with at least one ".".
bool ValidateWebAddress(std::string& text, std::string& message);

// Most characters a company name holds (the company record's field).
constexpr int CompanyNameLength = 60;
// "" when the name fits, else "The company name takes at most 60 characters": a longer name is
// refused, never cut short.
std::string CompanyNameLengthProblem(std::string_view name);

// No record text holds a NUL byte: it cuts the text short wherever it is shown and makes a code
// that cannot be typed. True when the text holds one.
bool HoldsNul(std::string_view text);
