#include "common/lib/CompanyMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(CompanyNameProblem, BlankAndControlCharactersAreRefused) {
    const std::string blank = "You must enter a company name";
    const std::string control =
        "A company name cannot contain line breaks or other control characters";
    struct Case {
        std::string Name;
        std::string Problem;
    } cases[] = {
        {"Acme Ltd", ""},
        {"  Smith & Sons  ", ""},
        {"Caf\xE9 \x80uro \xC9lan", ""}, // accented letters and the euro sign in Windows-1252
        {"", blank},
        {"   ", blank},
        {"\xA0\xA0", blank}, // non-breaking spaces
        {" \t\r\n ", blank}, // nothing but white space
        {"Acme\nLtd", control},
        {"Acme\r\nLtd", control},
        {"Acme\rLtd", control},
        {"Tab\tCompany", control},
        {std::string("Nul\0x", 5), control},
        {"Bell\x07", control},
        {"Delete\x7F", control},
        {"Next line\x85", ""},      // an ellipsis in Windows-1252, not a control
        {"Undefined\x81", control}, // a C1 control once converted
        {"Undefined\x9D", control},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanyNameProblem(c.Name), c.Problem) << c.Name;
}

} // namespace
