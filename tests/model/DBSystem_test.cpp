/*
 * Checks TDBSystem: the order and timing of broadcasts, the calls made to the status handler, the
 * session and cutoff dates, and country-dependent money and date texts. Each TRecorder logs every
 * change it receives, under its name, into one shared vector, so a test can compare the whole
 * delivery order at once. It can also run a hook during delivery. TStatusCall records the
 * arguments each status handler call receives. The fixture clears both session date sources before
 * each test and restores the environment variable afterwards, because those dates are process-wide
 * and would otherwise leak from one test into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/DBItem.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"

namespace {

struct TEvent {
    std::string Receiver;
    TChange Change;
    // The defaulted == needs TChange to be comparable too.
    bool operator==(const TEvent&) const = default;
};

class TRecorder : public IBroadcastReceiver {
public:
    TRecorder(std::string name, std::vector<TEvent>* log) : Name(std::move(name)), Log(log) {}
    void ReceiveBroadcast(const TChange& change) override {
        // The entry is logged before the hook runs, so the hook sees its own delivery in the log.
        Log->push_back({Name, change});
        if (OnReceive) OnReceive();
    }
    std::string Name;
    std::vector<TEvent>* Log;
    std::function<void()> OnReceive;
};

struct TStatusCall {
    TDBSystem* Sender;
    std::string Text;
    // Kinds as the tests show them: 0 text, 1 progress, 2 clear, 3 session date.
    int Kind;
    int Number;
    bool operator==(const TStatusCall&) const = default;
};

class TCountrySystem : public TDBSystem {
public:
    explicit TCountrySystem(int country) : FCountry(country) {}
    // Overrides only the country code, which is 0 in the base, so that formatting can be compared
    // by country.
    int Country() const override { return FCountry; }

private:
    int FCountry;
};

// Fixes the session date for one test and restores the process state afterwards.
class DBSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* env = std::getenv("RAVELIN_SESSION_DATE")) SavedEnv = env;
        // With both sources cleared, SessionToday falls back to the system date unless a test sets
        // one.
        unsetenv("RAVELIN_SESSION_DATE");
        SetSessionDateOverride(NoDate);
    }
    void TearDown() override {
        SetSessionDateOverride(NoDate);
        // The variable is put back only if SetUp found one; otherwise it is removed.
        if (SavedEnv.empty())
            unsetenv("RAVELIN_SESSION_DATE");
        else
            setenv("RAVELIN_SESSION_DATE", SavedEnv.c_str(), 1);
    }
    std::string SavedEnv;
};

class TDummyItem : public TDBItem {
public:
    // A minimal item, only there to be carried in a TChange.
    std::uint8_t GetRecordType() const override { return 30; }
    LRN GetLRN() const override { return 1; }
    std::string GetName() const override { return ""; }
    std::string GetCode() const override { return ""; }
};

} // namespace

TEST_F(DBSystemTest, BroadcastReachesMainWindowFirstThenScreensInOrder) {
    std::vector<TEvent> log;
    TRecorder main("main", &log), first("first", &log), second("second", &log),
        third("third", &log);
    TDBSystem system;
    system.RegisterScreen(&second);
    system.RegisterScreen(&first);
    // The second registration is ignored, so "second" keeps its place ahead of "first".
    system.RegisterScreen(&second); // registering twice does not deliver twice
    system.RegisterScreen(&third);
    // The main receiver gets each change before any screen, whenever it was set.
    system.SetMainReceiver(&main);
    TDummyItem item;
    const TChange added{TChanged::Invoice, TChangeKind::Added, &item};
    system.Broadcast(added);
    std::vector<TEvent> expected = {
        {"main", added}, {"second", added}, {"first", added}, {"third", added}};
    EXPECT_EQ(log, expected);

    log.clear();
    system.UnregisterScreen(&first);
    // After unregistering and clearing the main receiver, only the two remaining screens hear the
    // change.
    system.SetMainReceiver(nullptr);
    const TChange chart{TChanged::Account, TChangeKind::General};
    system.Broadcast(chart);
    expected = {{"second", chart}, {"third", chart}};
    EXPECT_EQ(log, expected);
}

TEST_F(DBSystemTest, BroadcastIsSynchronousAndSurvivesRegistrationDuringDelivery) {
    std::vector<TEvent> log;
    TRecorder main("main", &log), screen("screen", &log), late("late", &log);
    TDBSystem system;
    system.SetMainReceiver(&main);
    system.RegisterScreen(&screen);
    // A screen created while a notification goes round (many screens are made on demand).
    main.OnReceive = [&] {
        system.RegisterScreen(&late);
        // Clears itself, so the hook runs only once.
        main.OnReceive = nullptr;
    };
    system.Broadcast({TChanged::Company, TChangeKind::Opened});
    // The screen registered during delivery still gets the same change in that broadcast, after
    // the existing screens. Broadcast has delivered everything by the time it returns.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Receiver, "main");
    EXPECT_EQ(log[1].Receiver, "screen");
    EXPECT_EQ(log[2].Receiver, "late");
}

TEST_F(DBSystemTest, StatusHandlerCalls) {
    TDBSystem system;
    // With no handler set, ShowStatus does nothing.
    system.ShowStatus("nobody listens"); // no handler: nothing happens, nothing fails
    std::vector<TStatusCall> calls;
    system.SetStatusHandler([&](TDBSystem* sender, const std::string& text, int kind, int number) {
        calls.push_back({sender, text, kind, number});
    });
    system.ShowStatus("Loading suppliers");
    system.ShowProgress(40);
    system.ClearStatus();
    std::vector<TStatusCall> expected = {
        {&system, "Loading suppliers", 0, 0}, {&system, "", 1, 40}, {&system, "", 2, 0}};
    EXPECT_EQ(calls, expected);
}

TEST_F(DBSystemTest, SessionDateIsFixedOnFirstUseAndReportedEveryTime) {
    SetSessionDateOverride(EncodeDate(2024, 5, 31));
    TDBSystem system;
    std::vector<TStatusCall> calls;
    system.SetStatusHandler([&](TDBSystem* sender, const std::string& text, int kind, int number) {
        calls.push_back({sender, text, kind, number});
    });
    EXPECT_EQ(system.SessionDate(), EncodeDate(2024, 5, 31));
    SetSessionDateOverride(EncodeDate(2024, 6, 1));
    // The first call fixes the date; a later override has no effect until ResetDates.
    EXPECT_EQ(system.SessionDate(), EncodeDate(2024, 5, 31)); // kept until ResetDates
    // Every SessionDate call reports the date under kind 3, so two calls give two identical
    // entries.
    std::vector<TStatusCall> expected(2, {&system, "Session date: 31/05/24", 3, 0});
    EXPECT_EQ(calls, expected);
    system.ResetDates();
    EXPECT_EQ(system.SessionDate(), EncodeDate(2024, 6, 1));
}

TEST_F(DBSystemTest, SessionDateSources) {
    EXPECT_EQ(SessionToday(), SystemToday());
    setenv("RAVELIN_SESSION_DATE", "2023-01-15", 1);
    EXPECT_EQ(SessionToday(), EncodeDate(2023, 1, 15));
    // The override takes precedence over the variable, which takes precedence over the system
    // date.
    SetSessionDateOverride(EncodeDate(2022, 7, 4)); // the command line wins
    EXPECT_EQ(SessionToday(), EncodeDate(2022, 7, 4));
    EXPECT_EQ(SessionDateOverride(), EncodeDate(2022, 7, 4));
    SetSessionDateOverride(NoDate);
    // Only the YYYY-MM-DD form is read; any other form falls back to the system date.
    setenv("RAVELIN_SESSION_DATE", "15/01/2023", 1); // not YYYY-MM-DD: ignored
    EXPECT_EQ(SessionToday(), SystemToday());
}

TEST_F(DBSystemTest, CutoffDateFollowsThePeriod) {
    SetSessionDateOverride(EncodeDate(2023, 5, 31));
    struct Case {
        int Period;
        Date Expected;
    };
    // From a session date of 31/05/2023: period 0 has no cutoff (0), period 1 gives 03/03/2023,
    // period 2 gives 01/12/2022, and period 3 gives 31/05/2022.
    const Case cases[] = {
        {0, 0},
        {1, EncodeDate(2023, 3, 3)},
        {2, EncodeDate(2022, 12, 1)},
        {3, EncodeDate(2022, 5, 31)},
    };
    for (const Case& c : cases) {
        TDBSystem system;
        system.SetCutoffPeriod(c.Period);
        EXPECT_EQ(system.CutoffDate(), c.Expected) << c.Period;
        // A second call gives the same date.
        EXPECT_EQ(system.CutoffDate(), c.Expected) << c.Period;
    }
}

TEST_F(DBSystemTest, SetCutoffPeriodResetsDatesAndBroadcastsOnlyOnChange) {
    SetSessionDateOverride(EncodeDate(2023, 5, 31));
    std::vector<TEvent> log;
    TRecorder main("main", &log);
    TDBSystem system;
    system.SetMainReceiver(&main);
    // Setting the current value (0 at the start) broadcasts nothing.
    system.SetCutoffPeriod(0);
    EXPECT_TRUE(log.empty());
    system.SetCutoffPeriod(1);
    EXPECT_EQ(system.CutoffPeriod(), 1);
    // A real change sends one Period/Changed notice.
    EXPECT_EQ(log, (std::vector<TEvent>{{"main", {TChanged::Period, TChangeKind::Changed}}}));
    EXPECT_EQ(system.CutoffDate(), EncodeDate(2023, 3, 3));

    // A new day: the cached dates stay until the period changes.
    SetSessionDateOverride(EncodeDate(2023, 8, 15));
    // The cached cutoff survives a new session day.
    EXPECT_EQ(system.CutoffDate(), EncodeDate(2023, 3, 3));
    system.SetCutoffPeriod(1);
    // Setting 1 again is no change: no notice, and the dates stay cached.
    EXPECT_EQ(log.size(), 1u);
    system.SetCutoffPeriod(3);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(system.SessionDate(), EncodeDate(2023, 8, 15));
    // A real change recomputes both dates from the new day: 15/08/2023 with period 3 gives
    // 15/08/2022.
    EXPECT_EQ(system.CutoffDate(), EncodeDate(2022, 8, 15));
}

TEST_F(DBSystemTest, CountryTexts) {
    TDBSystem base;
    EXPECT_EQ(base.Country(), 0);
    // Amounts are in hundredths: -5 becomes 0.05, with the sign before the symbol.
    EXPECT_EQ(base.MoneyToText(1, -5), "-$0.05");
    EXPECT_EQ(base.TaxName(), "GST");
    TCountrySystem uk(2);
    EXPECT_EQ(uk.MoneyToText(1, -5), "-\xA3 0.05");
    // Kind 3 gives no text.
    EXPECT_EQ(uk.MoneyToText(3, 0), "");
    std::string text = "stale";
    uk.MoneyToText(1, text, 123450);
    // The output parameter is overwritten, not appended to, and thousands are grouped: 123450
    // becomes 1,234.50.
    EXPECT_EQ(text, "\xA3 1,234.50");
    EXPECT_EQ(uk.TaxName(), "VAT");
    EXPECT_EQ(uk.MoneyDisplayFormat(), "\xA3,0.00;-\xA3,0.00");
    // The first argument is the thousands separator and the second the decimal separator, as the
    // next line shows. Kind 0 has no currency symbol.
    uk.SetNumberFormat(".", ",");
    EXPECT_EQ(uk.MoneyToText(0, -123456789), "-1.234.567,89");
    uk.DateToText(146097, text);
    EXPECT_EQ(text, "01/01/00");
    // Date 0 gives an empty text.
    EXPECT_EQ(uk.DateToText(0), "");
}

TEST_F(DBSystemTest, PlainSystemHasNoSuppliers) {
    TDBSystem system;
    // The base system holds no suppliers, so every lookup returns null.
    EXPECT_EQ(system.FindSupplierByLRN(1), nullptr);
}
