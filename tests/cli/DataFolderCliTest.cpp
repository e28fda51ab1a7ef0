#include "support/CliRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TRun = TCliRun;

bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

} // namespace

// A data folder whose path holds bytes that UTF-8 letters end in (0xA6: æ, Ц, Φ, ¦) shows its
// companies like any other, and a second command finds the company the first one made.
TEST(DataFolderPathCliTest, AnyLetterInThePathShowsTheCompanies) {
    TTempDir dir;
    for (const std::string place :
         {"m\u00e6hle", "\u0426\u0435\u0445", "\u03a6\u03a6", "a\u00a6b", "plain"}) {
        SCOPED_TRACE(place);
        const std::string data = dir.File(place) + "/data";
        TRun made = RunCli(data, "new-company Acme");
        ASSERT_EQ(made.Status, 0) << made.Err;
        const std::string guid = TrimLineEnd(made.Out);
        TRun list = RunCli(data, "companies");
        EXPECT_EQ(list.Status, 0) << list.Err;
        EXPECT_TRUE(Has(list.Out, guid + "  Company0001  Acme")) << list.Out;
        TRun show = RunCli(data, "show");
        EXPECT_EQ(show.Status, 0) << show.Err;
        EXPECT_TRUE(Has(show.Out, "\"Company_Name\": \"Acme\"")) << show.Err;
        TRun added = RunCli(data, "add-supplier --code ONE --name 'One Ltd'");
        EXPECT_EQ(added.Status, 0) << added.Err;
        EXPECT_EQ(SupplierCodes(RunCli(data, "show").Out), std::vector<std::string>{"ONE"});
        EXPECT_FALSE(fs::exists(data + "/Company0002"));
    }
}
