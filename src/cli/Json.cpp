/*
 * Builds indented JSON text in FOut. JsonQuote escapes a UTF-8 string, and TJsonWriter appends
 * keys and values while tracking the nesting depth (FDepth) and whether the current container is
 * still empty (FFirst), which decides where commas and newlines go. Each Begin must be paired with
 * its End, and Text converts Windows-1252 input to UTF-8 before quoting.
 */
#include "cli/Json.h"

#include "common/database/Win1252.h"

#include <cstdio>

std::string JsonQuote(std::string_view utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void TJsonWriter::Separator() {
    // At depth 0, a top-level value gets no comma or newline.
    if (FDepth == 0) return;
    if (!FFirst) FOut += ",";
    FOut += "\n";
    FOut.append(static_cast<size_t>(FDepth) * 2, ' ');
    FFirst = false;
}

void TJsonWriter::Key(std::string_view key) {
    Separator();
    // An empty key writes a bare value, as used for array elements.
    if (!key.empty()) FOut += JsonQuote(key) + ": ";
}

void TJsonWriter::BeginObject(std::string_view key) {
    Key(key);
    FOut += "{";
    ++FDepth;
    FFirst = true;
}

void TJsonWriter::EndObject() {
    --FDepth;
    // An empty container stays on one line as "{}" or "[]".
    if (!FFirst) {
        FOut += "\n";
        FOut.append(static_cast<size_t>(FDepth) * 2, ' ');
    }
    FOut += "}";
    FFirst = false;
    // Only the outermost object is followed by a newline.
    if (FDepth == 0) FOut += "\n";
}

void TJsonWriter::BeginArray(std::string_view key) {
    Key(key);
    FOut += "[";
    ++FDepth;
    FFirst = true;
}

void TJsonWriter::EndArray() {
    --FDepth;
    if (!FFirst) {
        FOut += "\n";
        FOut.append(static_cast<size_t>(FDepth) * 2, ' ');
    }
    FOut += "]";
    FFirst = false;
}

void TJsonWriter::Text(std::string_view key, std::string_view ansiText) {
    Key(key);
    FOut += JsonQuote(Win1252ToUtf8(ansiText));
}

void TJsonWriter::Number(std::string_view key, std::int64_t value) {
    Key(key);
    FOut += std::to_string(value);
}

void TJsonWriter::Boolean(std::string_view key, bool value) {
    Key(key);
    FOut += value ? "true" : "false";
}

void TJsonWriter::Real(std::string_view key, double value) {
    Key(key);
    char buf[64];
    // %.10g keeps up to ten significant digits, e.g. 1.5 gives "1.5".
    std::snprintf(buf, sizeof buf, "%.10g", value);
    FOut += buf;
}
