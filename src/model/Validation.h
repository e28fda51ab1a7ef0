#pragma once

#include <string>

// Input rules shared by the screens: each returns true when valid, and fills message with the
// reason otherwise (empty when valid). Texts are Windows-1252.

// A supplier code: not empty, none of  space " * , / : < > ? \ |
bool ValidateCode(const std::string& text, std::string& message);
// Empty, or letters, digits and & ' * + - . / = ? @ ^ _ { } ~ with exactly one "@" and a ".".
bool ValidateEmail(const std::string& text, std::string& message);
// Empty, or a host and path: backslashes become slashes and any scheme up to "://" is dropped
// (text is changed in place); then letters, digits, "-", "." and "/" with at least one ".".
bool ValidateWebAddress(std::string& text, std::string& message);
