/*
 * Tests the chart of accounts rules: the rows a picker shows, how they sort, which row is
 * preselected for a code, what a selection enables and picks, confirmed deletion, and validating
 * and storing account edits. The fixture owns a bare system with no company folder. It attaches a
 * log that records the kind of each account change and the record of every change, and it inserts
 * accounts straight into the chart.
 */
#include "transactions/ChartRules.h"

#include "codecs/CRacIO.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TChartLog : public IBroadcastReceiver {
public:
    // Kinds counts only account changes, but Objects records every change, so the two can differ
    // in length.
    void ReceiveBroadcast(const TChange& change) override {
        if (change.What == TChanged::Account) Kinds.push_back(change.How);
        Objects.push_back(change.Record);
    }
    std::vector<TChangeKind> Kinds;
    std::vector<TDBItem*> Objects;
};

class TAnswer : public TUserDialogs {
public:
    explicit TAnswer(bool yes) : FYes(yes) {}
    // Gives the same answer to every question and keeps each question's text, so a test can check
    // that one was asked.
    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        return FYes;
    }
    std::vector<std::string> Questions;

private:
    bool FYes;
};

class ChartRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Sys.SetMainReceiver(&Log); }
    void TearDown() override { Sys.SetMainReceiver(nullptr); }

    // Inserted directly into the chart, with no broadcast; released only after Insert, so a
    // throwing Insert frees the record.
    Account_Rec* Add(const std::string& code, const std::string& name, bool posting = true) {
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        a->Account_Description.Assign(name);
        a->Posting_Allowed = posting;
        Sys.Chart.Insert(a.get());
        return a.release();
    }
    std::vector<std::string> ChartCodes() const {
        std::vector<std::string> codes;
        for (const Account_Rec* a : Sys.Chart)
            codes.push_back(a->Account_Code.Str());
        return codes;
    }
    static std::vector<std::string> RowCodes(const std::vector<TChartRow>& rows) {
        std::vector<std::string> codes;
        for (const TChartRow& r : rows)
            codes.push_back(r.Code);
        return codes;
    }

    TCreditorsSystem Sys;
    TChartLog Log;
    // Declared after Sys, which it binds to when it is constructed.
    TChartRules Rules{Sys};
};

} // namespace

TEST_F(ChartRulesTest, AnEmptyChartShowsOneEmptyRowThatCannotBePicked) {
    // An empty chart still shows one row, with no account. That row cannot be picked, so the
    // initial code comes back unchanged.
    std::vector<TChartRow> rows = Rules.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Account, nullptr);
    EXPECT_EQ(rows[0].Code, "");
    EXPECT_EQ(TChartRules::PreselectedRow(rows, "SALES"), -1);
    TChartSelection selection = TChartRules::Selection({rows[0].Account});
    EXPECT_FALSE(selection.CanPick());
    EXPECT_EQ(TChartRules::PickedCode("SALES", true, selection.Account), "SALES");
}

TEST_F(ChartRulesTest, RowsFollowTheChartAndSortByEitherColumn) {
    Add("b100", "apple");
    Add("B100", "Banana");
    Add("A200", "cherry");
    std::vector<TChartRow> rows = Rules.Rows();
    // The chart orders codes by bytes: upper case before lower case.
    EXPECT_EQ(RowCodes(rows), (std::vector<std::string>{"A200", "B100", "b100"}));
    EXPECT_EQ(rows[2].Name, "apple");
    EXPECT_EQ(rows[2].Account, Sys.Chart.FindByCode("b100"));

    TChartRules::SortRows(rows, ccAccountName, true);
    EXPECT_EQ(RowCodes(rows), (std::vector<std::string>{"b100", "B100", "A200"}));
    TChartRules::SortRows(rows, ccAccountCode, false);
    EXPECT_EQ(RowCodes(rows), (std::vector<std::string>{"b100", "B100", "A200"}));
    TChartRules::SortRows(rows, ccAccountCode, true);
    EXPECT_EQ(RowCodes(rows), (std::vector<std::string>{"A200", "B100", "b100"}));
}

TEST_F(ChartRulesTest, ThePickerPreselectsTheInitialCodeWithoutLetterCase) {
    Add("RENT", "Rent");
    Add("SALES", "Sales");
    const std::vector<TChartRow> onlyUpper = Rules.Rows();
    // With only "SALES" present, "sales" finds row 1 regardless of case.
    EXPECT_EQ(TChartRules::PreselectedRow(onlyUpper, "sales"), 1);

    Add("sales", "Sales in lower case");
    const std::vector<TChartRow> rows = Rules.Rows(); // RENT, SALES, sales
    struct Case {
        const char* Code;
        int Row;
    } cases[] = {{"sales", 2}, {"SALES", 1}, {"Sales", 1}, {"rent", 0}, {"", -1}, {"SALE", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TChartRules::PreselectedRow(rows, c.Code), c.Row) << c.Code;
}

TEST_F(ChartRulesTest, TheSelectionDecidesTheActionsAndThePick) {
    Account_Rec* rent = Add("RENT", "Rent");
    Account_Rec* sales = Add("SALES", "Sales");
    struct Case {
        std::vector<Account_Rec*> Selected;
        int Mode;
        Account_Rec* Account;
        const char* DeleteCaption;
        bool DeleteEnabled;
    } cases[] = {
        {{}, 0, nullptr, "Delete ", false},
        {{nullptr}, 0, nullptr, "Delete ", false},
        {{rent}, 1, rent, "Delete this account", true},
        {{nullptr, sales}, 1, sales, "Delete this account", true},
        {{rent, sales}, 2, nullptr, "Delete these accounts", true},
        {{rent, sales, rent}, 2, nullptr, "Delete these accounts", true},
    };
    // Null entries are ignored and duplicates still count. For example, rent, sales, rent gives
    // Mode 2 with no account. Only Mode 1 allows change and pick. With nothing selected the
    // caption keeps its trailing space.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Selected.size());
        TChartSelection s = TChartRules::Selection(c.Selected);
        EXPECT_EQ(s.Mode, c.Mode);
        EXPECT_EQ(s.Account, c.Account);
        EXPECT_EQ(s.DeleteCaption, c.DeleteCaption);
        EXPECT_EQ(s.DeleteEnabled, c.DeleteEnabled);
        EXPECT_EQ(s.ChangeEnabled, c.Mode == 1);
        EXPECT_EQ(s.CanPick(), c.Mode == 1);
    }
    // The picked account's code is returned only when the second argument is true and an account
    // is given; otherwise the initial code comes back.
    EXPECT_EQ(TChartRules::PickedCode("rent", true, sales), "SALES");
    EXPECT_EQ(TChartRules::PickedCode("rent", false, sales), "rent");
    EXPECT_EQ(TChartRules::PickedCode("rent", true, nullptr), "rent");
}

TEST_F(ChartRulesTest, DeletingAsksWithAmpersandsDoubledAndRemovesOnlyThatAccount) {
    Account_Rec* food = Add("FOOD&BEV", "Food & Drink");
    Add("food&bev", "Food in lower case");
    // Each & is doubled in both the code and the description.
    EXPECT_EQ(TChartRules::DeleteConfirmationText(*food),
              "Delete account code \"FOOD&&BEV - Food && Drink\" - Are you sure?");

    TAnswer no(false);
    // Declining asks exactly once and leaves the chart and log untouched.
    EXPECT_FALSE(Rules.DeleteAccount(*food, no));
    EXPECT_EQ(no.Questions.size(), 1u);
    EXPECT_EQ(Sys.Chart.Count(), 2);
    EXPECT_TRUE(Log.Kinds.empty());

    TAnswer yes(true);
    // Only the exact-case code is removed. The Deleted broadcast carries a null record.
    EXPECT_TRUE(Rules.DeleteAccount(*food, yes));
    EXPECT_EQ(ChartCodes(), (std::vector<std::string>{"food&bev"}));
    EXPECT_EQ(Log.Kinds, (std::vector<TChangeKind>{TChangeKind::Deleted}));
    EXPECT_EQ(Log.Objects, (std::vector<TDBItem*>{nullptr}));
}

TEST_F(ChartRulesTest, AnAccountNeedsAFreeCodeAndADescription) {
    Add("SALES", "Sales");
    struct Case {
        const char* What;
        TAccountFields Fields;
        const char* Control; // null: valid
        const char* Message;
    } cases[] = {
        {"valid", {"RENT", "Rent", true}, nullptr, ""},
        {"another letter case is another account", {"sales", "Sales too", false}, nullptr, ""},
        {"empty code before the description",
         {"", "", true},
         "eAccountCode",
         "You must enter an account code"},
        {"blank code", {"   ", "Blank", true}, "eAccountCode", "You must enter an account code"},
        {"held code", {"SALES", "", true}, "eAccountCode", "This account code already exists"},
        {"held code with blanks around",
         {" SALES ", "Again", true},
         "eAccountCode",
         "This account code already exists"},
        {"blank description",
         {"RENT", "  ", true},
         "eDescription",
         "You must enter a description for the account"},
    };
    // The checks run in this order: empty code, then taken code (trimmed, compared with case),
    // then blank description. So "SALES" with an empty description fails on the code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TAccountEdit edit(Sys);
        edit.Fields = c.Fields;
        std::optional<TAccountFailure> failure = edit.Validate();
        if (!c.Control) {
            EXPECT_FALSE(failure) << failure->Message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->ControlName(), c.Control);
        EXPECT_EQ(failure->Message, c.Message);
    }
}

TEST_F(ChartRulesTest, AddingAndChangingKeepTheChartSorted) {
    Add("SALES", "Sales");
    TAccountEdit add(Sys);
    EXPECT_EQ(add.Title(), "Add an Account");
    // Store trims both fields and keeps the posting flag. Posting is looked up per exact code, so
    // "sales" refuses posting while "SALES" allows it.
    add.Fields = {" sales ", " Sales in lower case ", false};
    ASSERT_FALSE(add.Validate());
    Account_Rec& lower = add.Store();
    EXPECT_EQ(lower.Account_Code.Str(), "sales");
    EXPECT_EQ(lower.Account_Description.Str(), "Sales in lower case");
    EXPECT_FALSE(lower.Posting_Allowed);
    EXPECT_EQ(Sys.Chart.FindByCode("sales"), &lower);
    EXPECT_FALSE(Sys.Chart.IsPostingAllowed("sales"));
    EXPECT_TRUE(Sys.Chart.IsPostingAllowed("SALES"));

    TAccountEdit change(Sys, lower);
    EXPECT_EQ(change.Title(), "Change Account \"sales\"");
    EXPECT_EQ(change.Fields.Description, "Sales in lower case");
    // Another account's code fails. "ADVERT" re-sorts the same record, and the old code is no
    // longer found.
    change.Fields.Code = "SALES";
    ASSERT_TRUE(change.Validate());
    change.Fields.Code = "ADVERT";
    change.Fields.PostingAllowed = true;
    ASSERT_FALSE(change.Validate());
    EXPECT_EQ(&change.Store(), &lower);
    EXPECT_EQ(ChartCodes(), (std::vector<std::string>{"ADVERT", "SALES"}));
    EXPECT_EQ(Sys.Chart.FindByCode("ADVERT"), &lower);
    EXPECT_EQ(Sys.Chart.FindByCode("sales"), nullptr);
    EXPECT_EQ(Log.Kinds, (std::vector<TChangeKind>{TChangeKind::Added, TChangeKind::Changed}));

    // Keeping its own code is no clash.
    TAccountEdit again(Sys, lower);
    // The edited account's own code is not treated as taken.
    EXPECT_FALSE(again.Validate());
}
