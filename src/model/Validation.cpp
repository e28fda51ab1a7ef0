/*
 * Checks text typed on the screens against fixed character rules, returning true or false and
 * leaving a reason for the screen. ValidateWebAddress also rewrites its text before checking it.
 * Every validator clears the message first, so a reason from an earlier call never survives a
 * pass.
 */
#include "model/Validation.h"

#include <string_view>

namespace {

// These are plain ASCII range tests, so accented Windows-1252 letters count as neither letter nor
// digit. The email and web checks therefore refuse them.
bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

bool ValidateCode(const std::string& text, std::string& message) {
    message.clear();
    if (text.empty()) {
        message = "Please enter a code";
        return false;
    }
    if (text.find_first_of(std::string_view(" \"*,/:<>?\\|")) != std::string::npos) {
        message = "You can't use the characters \\, /, :, *, \",\", ?, \", <, > , | , or space in "
                  "a code";
        return false;
    }
    return true;
}

bool ValidateEmail(const std::string& text, std::string& message) {
    message.clear();
    // An empty email is accepted as it stands; only a filled-in address is checked.
    if (text.empty()) return true;
    static const std::string_view extra = "&'*+-./=?@^_{}~";
    for (char c : text) {
        if (!IsAsciiLetterOrDigit(c) && extra.find(c) == std::string_view::npos) {
            message = "\"";
            message += c;
            message += "\" is not a valid email character.";
            return false;
        }
    }
    std::size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) {
        message = "Please enter a valid email address \x96 it must contain an '@'";
        return false;
    }
    if (text.find('.') == std::string::npos) {
        message = "Please enter a valid email address \x96 it must contain a '.'";
        return false;
    }
    return true;
}

bool ValidateWebAddress(std::string& text, std::string& message) {
    message.clear();
    if (text.empty()) return true;
    for (char& c : text)
        if (c == '\\') c = '/';
    for (std::size_t scheme = text.find("://"); scheme != std::string::npos;
         scheme = text.find("://")) {
        text.erase(0, scheme + 3);
        if (text.size() > 255) text.resize(255);
    }
    for (char c : text) {
        if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '.' && c != '/') {
            message = "\"";
            message += c;
            message += "\" is not a valid web address character.";
            return false;
        }
    }
    if (text.find('.') == std::string::npos) {
        message = "Please enter a valid web address with at least one \".\"";
        return false;
    }
    return true;
}

std::string CompanyNameLengthProblem(std::string_view name) {
    // This counts bytes, which in Windows-1252 is one per character. A name of 60 fits; one of 61
    // gets the message.
    if (name.size() <= static_cast<std::size_t>(CompanyNameLength)) return std::string();
    return "The company name takes at most " + std::to_string(CompanyNameLength) + " characters";
}

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}
