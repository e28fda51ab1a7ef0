#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A small writer of JSON text: objects and arrays with indentation. Texts given to it are
// Windows-1252 and come out as UTF-8.
class TJsonWriter {
public:
    void BeginObject(std::string_view key = {});
    void EndObject();
    void BeginArray(std::string_view key = {});
    void EndArray();
    void Text(std::string_view key, std::string_view ansiText);
    void Number(std::string_view key, std::int64_t value);
    void Boolean(std::string_view key, bool value);
    void Real(std::string_view key, double value);

    const std::string& Result() const { return FOut; }

private:
    void Key(std::string_view key);
    void Separator();

    std::string FOut;
    int FDepth = 0;
    bool FFirst = true;
};

// A JSON string literal of UTF-8 text.
std::string JsonQuote(std::string_view utf8);
