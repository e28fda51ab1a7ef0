/*
 * Checks the three text validators. Each returns true and empties the message when the text is
 * valid, or returns false with the message to show. ValidateWebAddress also rewrites its text in
 * place, even when it then refuses it. The message constants are compared byte for byte.
 */
#include <gtest/gtest.h>

#include "model/Validation.h"

namespace {
const char* const CodeCharsMessage =
    "You can't use the characters \\, /, :, *, \",\", ?, \", <, > , | , or space in a code";
const char* const AtMessage = "Please enter a valid email address \x96 it must contain an '@'";
const char* const DotMessage = "Please enter a valid email address \x96 it must contain a '.'";
const char* const WebDotMessage = "Please enter a valid web address with at least one \".\"";
} // namespace

// Only empty text and a fixed set of characters, space among them, are refused; control characters
// and bytes above 127 pass.
TEST(ValidationTest, ValidateCode) {
    struct Case {
        std::string Text;
        const char* Message; // empty when valid
    };
    const Case cases[] = {
        {"ABC", ""},
        {"ABC-1", ""},
        {"A.B", ""},
        {"a_b#1", ""},
        {"\x01\x7F", ""}, // control characters are allowed
        {"CAF\xC9", ""},  // so are characters above 127
        {"", "Please enter a code"},
        {"AB C", CodeCharsMessage},
        {"A\"B", CodeCharsMessage},
        {"A*B", CodeCharsMessage},
        {"A,B", CodeCharsMessage},
        {"A/B", CodeCharsMessage},
        {"A:B", CodeCharsMessage},
        {"A<B", CodeCharsMessage},
        {"A>B", CodeCharsMessage},
        {"A?B", CodeCharsMessage},
        {"A\\B", CodeCharsMessage},
        {"A|B", CodeCharsMessage},
        {" ", CodeCharsMessage},
    };
    for (const Case& c : cases) {
        // The message starts as "stale" so a valid text is seen to clear it.
        std::string message = "stale";
        EXPECT_EQ(ValidateCode(c.Text, message), std::string(c.Message).empty()) << c.Text;
        EXPECT_EQ(message, c.Message) << c.Text;
    }
}

TEST(ValidationTest, ValidateEmail) {
    struct Case {
        std::string Text;
        std::string Message;
    };
    // Empty text is valid. Characters are checked first over the whole text and the first bad one
    // is quoted, so "a(b)" reports "(" even though it has no "@". Then exactly one "@" is needed,
    // then a "." anywhere, before or after the "@".
    const Case cases[] = {
        {"", ""},
        {"jo@example.com", ""},
        {"jo.smith@example", ""}, // the only "." before the "@" is enough
        {"a&'*+-./=?^_{}~@x.y", ""},
        {"a@@b.c", AtMessage},
        {"a@b@c.d", AtMessage},
        {"nobody.example.com", AtMessage},
        {"jo@example", DotMessage},
        {"jo smith@example.com", "\" \" is not a valid email character."},
        {"jo,smith@x.y", "\",\" is not a valid email character."},
        {"jo\"x@x.y", "\"\"\" is not a valid email character."},
        {"caf\xE9@x.y", "\"\xE9\" is not a valid email character."},
        {"a(b)", "\"(\" is not a valid email character."}, // characters checked first
        {"a#b@c.d", "\"#\" is not a valid email character."},
    };
    for (const Case& c : cases) {
        std::string message = "stale";
        EXPECT_EQ(ValidateEmail(c.Text, message), c.Message.empty()) << c.Text;
        EXPECT_EQ(message, c.Message) << c.Text;
    }
}

TEST(ValidationTest, ValidateWebAddressNormalisesAndChecks) {
    struct Case {
        std::string Text;
        std::string Normalised;
        std::string Message;
    };
    const std::string longHost = std::string(300, 'a') + ".com";
    const Case cases[] = {
        {"", "", ""},
        {"www.example.com", "www.example.com", ""},
        {"http://www.example.com/path", "www.example.com/path", ""},
        {"HTTPS://Example.COM", "Example.COM", ""},
        {"http://a://b.c", "b.c", ""},
        {"www.example.com\\a\\b", "www.example.com/a/b", ""},
        {"http:\\\\example.com", "example.com", ""}, // backslashes turn into "://" first
        {"http://" + longHost, std::string(255, 'a'), WebDotMessage},
        {"my_site.com", "my_site.com", "\"_\" is not a valid web address character."},
        {"example.com:8080", "example.com:8080", "\":\" is not a valid web address character."},
        {"example.com?q=1", "example.com?q=1", "\"?\" is not a valid web address character."},
        {"localhost", "localhost", WebDotMessage},
        {"http://", "", WebDotMessage},
    };
    for (const Case& c : cases) {
        std::string text = c.Text;
        std::string message = "stale";
        EXPECT_EQ(ValidateWebAddress(text, message), c.Message.empty()) << c.Text;
        EXPECT_EQ(text, c.Normalised) << c.Text;
        EXPECT_EQ(message, c.Message) << c.Text;
    }
}
