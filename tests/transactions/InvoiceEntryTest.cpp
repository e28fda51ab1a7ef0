/*
 * Drives the invoice and credit note entry screen through a fixture company that has a
 * three-account chart, two suppliers (one entering net, one gross) and a pinned session date. The
 * helpers imitate a user: every action is followed by Recalculate, as the idle window does, and
 * TScriptedDialogs answers the screen's questions and records them. The tests cover pro-rata tax
 * and the balancing row, switching between net and gross, the order of the checks, what saving
 * stores and broadcasts, when input counts as unsaved, and how open requests and change broadcasts
 * are handled.
 */
#include "transactions/InvoiceEntry.h"

#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "support/BroadcastLog.h"
#include "support/ScreenRequestText.h"
#include "transactions/EditHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Shorthand for building test dates as year, month, day.
Date D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// Answers the screen's questions as told and records them.
class TScriptedDialogs : public IInvoiceEntryDialogs {
public:
    // Each question is logged as caption and text joined by ": ", so tests can compare exactly
    // what was asked, and is then answered with the preset field.
    bool ConfirmCancel(const std::string& caption, const std::string& text) override {
        Asked.push_back(caption + ": " + text);
        return CancelAnswer;
    }
    TAbandonAnswer AskAbandon(const std::string& title, const std::string& text) override {
        Asked.push_back(title + ": " + text);
        return AbandonAnswer;
    }
    std::optional<std::string> SelectAccountCode(const std::string& title,
                                                 const std::string& initialCode) override {
        // The initial code is logged, so tests can see which code the lookup opened on.
        Asked.push_back(title + ": " + initialCode);
        return Picked;
    }
    // Records every busy on and off in order; a save is expected to bracket its work with true,
    // then false.
    void Busy(bool on) override { BusyCalls.push_back(on); }

    // By default the answer is yes to cancel and Save to abandon; cases override these.
    bool CancelAnswer = true;
    TAbandonAnswer AbandonAnswer = TAbandonAnswer::Save;
    // Empty means the lookup was closed without a choice.
    std::optional<std::string> Picked;
    std::vector<std::string> Asked;
    std::vector<bool> BusyCalls;
};

// A line as the user types it into the grid: text first, then the amount and the tax if given.
struct TTyped {
    // An amount or tax left empty is never typed, so the screen derives it.
    TTyped(std::string description, std::optional<Money> amount = std::nullopt,
           std::optional<Money> tax = std::nullopt, std::string code = std::string())
        : Description(std::move(description)), Amount(amount), Tax(tax), Code(std::move(code)) {}
    std::string Description;
    std::optional<Money> Amount;
    std::optional<Money> Tax;
    std::string Code;
};

// A row as the grid shows it.
struct TShown {
    // The total is compared only in net mode, where the total column is shown.
    TShown(std::string description, Money amount, Money tax,
           std::optional<Money> total = std::nullopt)
        : Description(std::move(description)), Amount(amount), Tax(tax), Total(total) {}
    std::string Description;
    Money Amount, Tax;
    std::optional<Money> Total; // checked in net mode
};

// "Hart & Sons" as at 31/03/2010, with a chart of three accounts; ACME enters net, BETA gross.
class InvoiceEntryTest : public ::testing::Test {
protected:
    // The session date is pinned so new entries open on a known date, and the chart is on so an
    // account code counts as line text. The log becomes the main receiver only after the setup
    // records exist.
    void SetUp() override {
        SetSessionDateOverride(D(2010, 3, 31));
        Sys.ResetDates();
        Sys.CompanyRec.Company_Name.Assign("Hart & Sons");
        Sys.CompanyRec.Use_Chart = true;
        AddAccount("400", "Stationery");
        AddAccount("410", "Freight");
        AddAccount("500", "Rent");
        Acme = AddSupplier("ACME", "Acme & Co", true);
        Beta = AddSupplier("BETA", "Beta Ltd", false);
        Sys.SetMainReceiver(&Log);
    }
    // Detaches the log and clears the date override, so no later test sees this fixture's receiver
    // or pinned date.
    void TearDown() override {
        Sys.SetMainReceiver(nullptr);
        SetSessionDateOverride(NoDate);
    }

    void AddAccount(const std::string& code, const std::string& description) {
        auto account = std::make_unique<Account_Rec>();
        account->Account_Code.Assign(code);
        account->Account_Description.Assign(description);
        account->Posting_Allowed = true;
        Sys.Chart.Insert(account.release());
    }

    // Numbers the supplier from the system's counter and sets whether its invoices open in net
    // mode; the raw pointer is returned for tests to hand to the screen.
    tSupplier* AddSupplier(const std::string& code, const std::string& name, bool net) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        s->Rec.Invoice_Net = net;
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }

    // A stored item as a data file would hold it.
    TInvoice* Stored(tSupplier* s, Money amount, Money tax, bool net,
                     std::vector<Invoice_Line_Rec> lines, Money discount = 0) {
        // Builds an item straight into the store without the screen. A nonzero discount also gets
        // an expiry date, and the supplier is invalidated after the insert.
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = Sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        inv->Rec.Invoice_Date = D(2010, 3, 1);
        // Only a positive amount gets a due date; a negative amount stands for a credit note,
        // which needs none.
        inv->Rec.Date_Due = amount > 0 ? D(2010, 4, 20) : NoDate;
        // References follow the record number, so an item reopened for edit shows "INV-" and its
        // number.
        inv->Rec.Reference.Assign("INV-" + std::to_string(inv->Rec.LRN));
        inv->Rec.Net = net;
        inv->Rec.Amount = amount;
        inv->Rec.Tax = tax;
        if (discount) {
            inv->Rec.Discount_Amount = discount;
            inv->Rec.Discount_Expiry_Date = D(2010, 3, 10);
        }
        for (const Invoice_Line_Rec& rec : lines) {
            auto line = std::make_unique<TInvoiceLine>();
            line->Rec = rec;
            inv->Lines.Add(line.release());
        }
        Sys.Invoices.Insert(inv.get());
        s->Invalidate();
        return inv.release();
    }

    static Invoice_Line_Rec Line(const std::string& code, const std::string& description,
                                 Money amount, Money tax) {
        Invoice_Line_Rec rec;
        rec.Account_Code.Assign(code);
        rec.Description = description;
        rec.Amount = amount;
        rec.Tax = tax;
        return rec;
    }

    // One user action, then the screen falls idle and recalculates, as the window does.
    static void Act(TInvoiceEntry& entry, const std::function<void()>& action) {
        // The recalculation after every action copies the window's idle handler; a call made
        // outside Act sees the screen before it settles.
        action();
        entry.Recalculate();
    }

    // Both header entries must be accepted; a refusal returns a failure and fails the test.
    static void TypeHeader(TInvoiceEntry& entry, Money total, Money tax) {
        Act(entry, [&] { EXPECT_FALSE(entry.EnterTotal(total)); });
        Act(entry, [&] { EXPECT_FALSE(entry.EnterTax(tax)); });
    }

    // Types the lines into rows 0, 1, … (a row that is not there yet is added first).
    static void TypeLines(TInvoiceEntry& entry, const std::vector<TTyped>& lines) {
        // A row is added only when typing goes past the last one, so existing rows such as the
        // balancing row are typed over. The code, description, amount and tax go in that order,
        // because amounts can only be entered once the line has text.
        for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
            const TTyped& typed = lines[static_cast<std::size_t>(row)];
            if (row >= entry.RowCount()) Act(entry, [&] { entry.AddRow(); });
            if (!typed.Code.empty()) Act(entry, [&] { entry.EnterAccountCode(row, typed.Code); });
            Act(entry, [&] { entry.EnterDescription(row, typed.Description); });
            if (typed.Amount) Act(entry, [&] { entry.EnterLineAmount(row, *typed.Amount); });
            if (typed.Tax) Act(entry, [&] { entry.EnterLineTax(row, *typed.Tax); });
        }
    }

    static std::vector<TShown> Shown(const TInvoiceEntry& entry) {
        std::vector<TShown> rows;
        for (const TEntryLine& line : entry.Lines())
            rows.push_back({line.Description, line.AmountValue(), line.TaxValue(), line.Total});
        return rows;
    }

    static void ExpectRows(const TInvoiceEntry& entry, const std::vector<TShown>& expected) {
        std::vector<TShown> shown = Shown(entry);
        // ASSERT stops on a row count mismatch, so the loop never indexes past either vector.
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(shown[i].Description, expected[i].Description);
            EXPECT_EQ(shown[i].Amount, expected[i].Amount);
            EXPECT_EQ(shown[i].Tax, expected[i].Tax);
            if (entry.NetEntry()) {
                EXPECT_EQ(shown[i].Total, expected[i].Total);
            }
        }
    }

    // A new invoice for ACME that passes every check: 115.00 with 15.00 GST over two lines.
    std::unique_ptr<TInvoiceEntry> ValidInvoice(TEntryKind kind = TEntryKind::Invoice) {
        // The header is entered after a first Recalculate, once the fresh screen has settled. In
        // net mode 11500 with 1500 tax leaves 10000 net, which the lines of 6000 and 4000 fill
        // exactly, so no balancing row remains. Credit notes get no due date.
        auto entry = std::make_unique<TInvoiceEntry>(Sys, kind);
        entry->OpenNew(Acme, TEntryOrigin::SupplierScreen);
        entry->Recalculate();
        entry->SetReference("INV-100");
        TypeHeader(*entry, 11500, 1500);
        if (kind == TEntryKind::Invoice) entry->SetDateDue(D(2010, 4, 20));
        TypeLines(*entry,
                  {{"Paper", 6000, std::nullopt, "400"}, {"Freight", 4000, std::nullopt, "410"}});
        return entry;
    }

    TCreditorsSystem Sys;
    TBroadcastLog Log;
    TScriptedDialogs Dialogs;
    tSupplier* Acme = nullptr;
    tSupplier* Beta = nullptr;
};

// --- Recalculation and pro-rata tax ---------------------------------------------------------

TEST_F(InvoiceEntryTest, LinesFollowTheHeaderAndABalancingRowHoldsTheRest) {
    // In net mode a line's tax is its amount times the header tax over the header net, so 6000 ×
    // 1500 ÷ 10000 = 900. Gross mode divides by the total instead, so 5750 × 1500 ÷ 11500 = 750.
    // What the lines leave goes to an untitled balancing row, whose tax is the remainder rather
    // than its own share: after 3333 takes 499, the row holds 6667 and 1001, where a share would
    // be 1000.
    struct TCase {
        const char* Name;
        bool Net;
        Money Total, Tax;
        std::vector<TTyped> Typed;
        std::vector<TShown> Expected;
    } cases[] = {
        {"one line takes the header, net",
         true,
         11500,
         1500,
         {{"Stationery"}},
         {{"Stationery", 10000, 1500, 11500}}},
        {"one line takes the header, gross",
         false,
         11500,
         1500,
         {{"Stationery"}},
         {{"Stationery", 11500, 1500}}},
        {"60 and 40 of 100 net: taxes 9 and 6, nothing left",
         true,
         11500,
         1500,
         {{"Paper", 6000}, {"Ink", 4000}},
         {{"Paper", 6000, 900, 6900}, {"Ink", 4000, 600, 4600}}},
        {"33.33 gives 4.99, truncated",
         true,
         11500,
         1500,
         {{"Paper", 3333}},
         {{"Paper", 3333, 499, 3832}, {"", 6667, 1001, 7668}}},
        {"lines short of the header leave a balancing row",
         true,
         11500,
         1500,
         {{"Paper", 6000}, {"Ink", 3000}},
         {{"Paper", 6000, 900, 6900}, {"Ink", 3000, 450, 3450}, {"", 1000, 150, 1150}}},
        {"gross pro rata: 57.50 of 115.00",
         false,
         11500,
         1500,
         {{"Paper", 5750}},
         {{"Paper", 5750, 750}, {"", 5750, 750}}},
        {"a typed tax is kept",
         true,
         11500,
         1500,
         {{"Paper", 6000, 1000}},
         {{"Paper", 6000, 1000, 7000}, {"", 4000, 500, 4500}}},
        {"no header tax derives none",
         true,
         10000,
         0,
         {{"Paper", 4000}},
         {{"Paper", 4000, 0, 4000}, {"", 6000, 0, 6000}}},
        {"lines over the header balance negatively",
         true,
         11500,
         1500,
         {{"Paper", 6000}, {"Ink", 6000}},
         {{"Paper", 6000, 900, 6900}, {"Ink", 6000, 900, 6900}, {"", -2000, -300, -2300}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoiceEntry entry(Sys, TEntryKind::Invoice);
        entry.OpenNew(c.Net ? Acme : Beta, TEntryOrigin::SupplierScreen);
        ASSERT_EQ(entry.NetEntry(), c.Net);
        TypeHeader(entry, c.Total, c.Tax);
        TypeLines(entry, c.Typed);
        ExpectRows(entry, c.Expected);
        // After the last Act the screen has settled, so no recalculation is pending.
        EXPECT_FALSE(entry.NeedsRecalc());
    }
}

// With only the header, the single row is the balancing row, with no text, holding 10000 net and
// 1500 tax. Once text is typed into it, it follows the header: a total of 23000 makes it 21500
// net.
TEST_F(InvoiceEntryTest, TheHeaderAloneShowsABalancingRowThatALineThenTakesOver) {
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
    TypeHeader(entry, 11500, 1500);
    ExpectRows(entry, {{"", 10000, 1500, 11500}});
    EXPECT_FALSE(entry.LineHasText(0));

    // Changing the header again moves the lone line with it.
    Act(entry, [&] { entry.EnterDescription(0, "Paper"); });
    Act(entry, [&] { entry.EnterTotal(23000); });
    ExpectRows(entry, {{"Paper", 21500, 1500, 23000}});

    // With two lines a header change is balanced by a row of its own.
    TypeLines(entry, {{"Paper", 20000}, {"Ink", 1500}});
    Act(entry, [&] { entry.EnterTax(3000); });
    // Raising the tax to 3000 leaves 23000 − 3000 − 21500 = −1500 for a new balancing row at index
    // 2.
    EXPECT_EQ(entry.RowCount(), 3);
    EXPECT_EQ(entry.Lines()[2].Description, "");
    EXPECT_EQ(entry.Lines()[2].AmountValue(), 23000 - 3000 - 21500);
}

TEST_F(InvoiceEntryTest, ARowWithoutTextIsEmptiedBeforeItBalances) {
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
    TypeHeader(entry, 11500, 1500);
    TypeLines(entry, {{"Paper", 6000}, {"Ink", 4000}});
    // The text of a line is taken away: its amounts go and the row balances what is left.
    Act(entry, [&] { entry.EnterDescription(1, ""); });
    EXPECT_EQ(entry.CellText(1, lcAmount), "$40.00");
    EXPECT_EQ(entry.CellText(1, lcTax), "$6.00");
    // Once the lines add up it stays empty, and the checks drop it with every other blank row.
    Act(entry, [&] { entry.EnterLineAmount(0, 10000); });
    EXPECT_EQ(entry.CellText(1, lcAmount), "");
    EXPECT_EQ(entry.CellText(1, lcTotal), "");
    Act(entry, [&] { entry.AddRow(); });
    Act(entry, [&] { entry.AddRow(); });
    ASSERT_EQ(entry.RowCount(), 4);
    // The textless row 1 and the two added rows are all blank, so only the first line remains.
    entry.RemoveBlankLines();
    EXPECT_EQ(entry.RowCount(), 1);
}

// The expected values follow amount × tax ÷ (total − tax) in net mode and amount × tax ÷ total in
// gross mode, truncated toward zero: 3333 gives 499.95, so 499, and −3333 gives −499. A zero
// divisor returns the amount itself. Some products here exceed 64 bits yet must still divide
// exactly, and a quotient beyond the Money range is held at its maximum.
TEST_F(InvoiceEntryTest, ProRataTaxTruncatesTowardZeroWithoutOverflowing) {
    constexpr Money Max = 99999999999999; // 999,999,999,999.99, far beyond what can be typed
    constexpr Money MoneyMax = std::numeric_limits<Money>::max();
    struct TCase {
        const char* Name;
        Money Amount, Total, Tax;
        bool Net;
        Money Expected;
    } cases[] = {
        {"60 of 100 net at 15", 6000, 11500, 1500, true, 900},
        {"33.33 truncated", 3333, 11500, 1500, true, 499},
        {"negative truncated toward zero", -3333, 11500, 1500, true, -499},
        {"gross", 5750, 11500, 1500, false, 750},
        {"net divisor zero gives the amount", 5000, 1500, 1500, true, 5000},
        {"gross divisor zero gives the amount", 5000, 0, 1500, false, 5000},
        {"product beyond 64 bits, gross", 99999999999, Max, 49999999999999, false, 49999999999},
        {"product beyond 64 bits, negative", -99999999999, Max, 49999999999999, false,
         -49999999999},
        {"product beyond 64 bits, net", 99999999999, Max, 49999999999999, true, 99999999998},
        {"quotient beyond the range is held", 99999999999, Max, Max - 1, true, MoneyMax},
    };
    // In the net case the divisor is Max − 49999999999999 = 50000000000000, giving
    // 99999999998.99…, truncated to 99999999998. With a tax of Max − 1 the divisor is 1 and the
    // quotient falls far outside the range.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TInvoiceEntry::ProRataTax(c.Amount, c.Total, c.Tax, c.Net), c.Expected);
    }
}

// --- Net and gross ----------------------------------------------------------------------------

TEST_F(InvoiceEntryTest, SwitchingModesConvertsOnlyLinesThatMatchTheHeader) {
    // A switch converts lines only when they already add up to the header: net 6000 becomes gross
    // 6000 + 900 = 6900, and gross 6900 becomes net 6000. Otherwise the lines keep their figures
    // and the balancing row takes the difference. For example, gross lines of 6000 and 3000
    // against 11500 leave 2500, with tax 1500 − 900 − 450 = 150.
    struct TCase {
        const char* Name;
        bool FromNet;
        std::vector<TTyped> Typed;
        bool Match;
        std::vector<TShown> Expected; // after the switch and the recalculation
    } cases[] = {
        {"balanced net to gross: amount + tax",
         true,
         {{"Paper", 6000}, {"Ink", 4000}},
         true,
         {{"Paper", 6900, 900}, {"Ink", 4600, 600}}},
        {"balanced gross to net: amount - tax",
         false,
         {{"Paper", 6900}, {"Ink", 4600}},
         true,
         {{"Paper", 6000, 900, 6900}, {"Ink", 4000, 600, 4600}}},
        {"unbalanced net to gross: the balancing row absorbs it",
         true,
         {{"Paper", 6000}, {"Ink", 3000}},
         false,
         {{"Paper", 6000, 900}, {"Ink", 3000, 450}, {"", 2500, 150}}},
        {"unbalanced gross to net",
         false,
         {{"Paper", 5750}},
         false,
         {{"Paper", 5750, 750, 6500}, {"", 4250, 750, 5000}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoiceEntry entry(Sys, TEntryKind::Invoice);
        entry.OpenNew(c.FromNet ? Acme : Beta, TEntryOrigin::SupplierScreen);
        TypeHeader(entry, 11500, 1500);
        TypeLines(entry, c.Typed);
        // Read before the switch, because it decides whether the switch converts the lines.
        EXPECT_EQ(entry.LinesMatchHeader(), c.Match);
        Act(entry, [&] { entry.ClickNetEntry(!c.FromNet); });
        EXPECT_EQ(entry.NetEntry(), !c.FromNet);
        ExpectRows(entry, c.Expected);
        // The amount column is renamed for the new mode, and the total column has width 0 in gross
        // mode.
        EXPECT_EQ(entry.ColumnHeader(lcAmount), c.FromNet ? "Gross Amount" : "Net Amount");
        EXPECT_EQ(entry.ColumnWidth(lcTotal), c.FromNet ? 0 : 115);
    }
}

// Passing the mode already shown changes nothing and leaves no recalculation pending.
TEST_F(InvoiceEntryTest, ClickingTheCurrentModeChangesNothing) {
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
    TypeHeader(entry, 11500, 1500);
    TypeLines(entry, {{"Paper", 6000}, {"Ink", 3000}});
    entry.ClickNetEntry(true);
    EXPECT_FALSE(entry.NeedsRecalc());
    EXPECT_TRUE(entry.NetEntry());
}

// SelectSupplier is the user's choice in the combo and takes the supplier's mode. SetSupplier,
// used when a stored item is shown, leaves the mode alone.
TEST_F(InvoiceEntryTest, ChoosingASupplierTakesItsMode) {
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenNew(nullptr, TEntryOrigin::TransactionList);
    EXPECT_TRUE(entry.NetEntry()); // the screen starts in net mode
    entry.SelectSupplier(Beta);
    EXPECT_FALSE(entry.NetEntry());
    EXPECT_EQ(entry.Caption(TEntryControl::Gross), "Gross (includes GST)");
    entry.SetSupplier(Acme); // as a stored item is shown: the mode stays
    EXPECT_FALSE(entry.NetEntry());
    entry.SelectSupplier(Acme);
    EXPECT_TRUE(entry.NetEntry());
}

// --- Checks -----------------------------------------------------------------------------------

TEST_F(InvoiceEntryTest, ValidateReportsEachFailureAtItsControlInOrder) {
    // Every case starts from ValidInvoice, so any failure comes from the change alone. The checks
    // run in a fixed order and stop at the first failure, which names its control and, for the
    // grid, the row and column. The tax may equal the total but not exceed it. A discount needs
    // both an amount due and a date, yet the amount due is never compared with the total.
    struct TCase {
        const char* Name;
        std::function<void(TInvoiceEntry&)> Change;
        const char* Control;
        const char* Message;
        int Row = -1, Column = -1;
        bool UsesChart = true;
        TEntryKind Kind = TEntryKind::Invoice;
    } cases[] = {
        {"valid", [](TInvoiceEntry&) {}, nullptr, nullptr},
        {"no date", [](TInvoiceEntry& e) { e.SetDate(NoDate); }, "eDate",
         "Please enter a valid date"},
        {"date before the century", [](TInvoiceEntry& e) { e.SetDate(D(1999, 12, 31)); }, "eDate",
         "The minimum date allowed is 01/01/2000"},
        {"first day of the century", [](TInvoiceEntry& e) { e.SetDate(D(2000, 1, 1)); }, nullptr,
         nullptr},
        {"last day of the century", [](TInvoiceEntry& e) { e.SetDate(D(2099, 12, 31)); }, nullptr,
         nullptr},
        {"date after the century", [](TInvoiceEntry& e) { e.SetDate(D(2100, 1, 1)); }, "eDate",
         "The maximum date allowed is 31/12/2099"},
        {"no supplier, no reference: the supplier first",
         [](TInvoiceEntry& e) {
             // Both fields are wrong, but the supplier check comes first, so only it is reported.
             e.SetSupplier(nullptr);
             e.SetReference("");
         },
         "cbSupplier", "Please select a supplier"},
        {"blank reference", [](TInvoiceEntry& e) { e.SetReference("   "); }, "eReference",
         "Please enter a reference"},
        {"no total", [](TInvoiceEntry& e) { e.EnterTotal(0); }, "eTotal",
         "Please enter an amount to pay"},
        {"tax one cent above the total", [](TInvoiceEntry& e) { e.EnterTax(11501); }, "eTax",
         "The GST amount cannot be greater than the total amount to pay"},
        {"tax equal to the total",
         [](TInvoiceEntry& e) {
             // With the tax equal to the total the net is zero. The lines are cleared and text is
             // typed on the fresh row, so the grid still holds a line with text and an amount of
             // tax.
             e.EnterTax(11500);
             e.ClearLines();
             e.Recalculate();
             e.EnterDescription(0, "All tax");
         },
         nullptr, nullptr},
        {"no due date", [](TInvoiceEntry& e) { e.SetDateDue(NoDate); }, "eDateDue",
         "Please enter a valid date"},
        {"due date before the century", [](TInvoiceEntry& e) { e.SetDateDue(D(1999, 1, 1)); },
         "eDateDue", "The minimum date allowed is 01/01/2000"},
        {"credit note needs no due date", [](TInvoiceEntry& e) { e.SetDateDue(NoDate); }, nullptr,
         nullptr, -1, -1, true, TEntryKind::CreditNote},
        {"discount without amount due",
         [](TInvoiceEntry& e) {
             e.SetDiscountChecked(true);
             e.SetDiscountDate(D(2010, 4, 1));
         },
         "eDiscount", "Please enter a discounted amount"},
        {"discount without date",
         [](TInvoiceEntry& e) {
             e.SetDiscountChecked(true);
             e.EnterDiscountAmount(11000);
         },
         "eDiscountDate", "Please enter a valid date"},
        {"discount date after the century",
         [](TInvoiceEntry& e) {
             e.SetDiscountChecked(true);
             e.EnterDiscountAmount(11000);
             e.SetDiscountDate(D(2100, 1, 1));
         },
         "eDiscountDate", "The maximum date allowed is 31/12/2099"},
        {"amount due above the total is not compared",
         [](TInvoiceEntry& e) {
             e.SetDiscountChecked(true);
             e.EnterDiscountAmount(20000);
             e.SetDiscountDate(D(2010, 4, 1));
         },
         nullptr, nullptr},
        {"balancing row without text, chart",
         [](TInvoiceEntry& e) {
             // Row 1 drops from 4000 to 3000, so a textless balancing row of 1000 appears at row 2
             // and is refused. The column named is the code column when the chart is used and the
             // description column otherwise.
             e.EnterLineAmount(1, 3000);
             e.Recalculate();
         },
         "gdLines", "Please enter an account code or description", 2, lcChart},
        {"balancing row without text, no chart",
         [](TInvoiceEntry& e) {
             e.EnterLineAmount(1, 3000);
             e.Recalculate();
         },
         "gdLines", "Please enter a description", 2, lcDesc, false},
        {"a line with text but no amounts",
         [](TInvoiceEntry& e) {
             // Zeroing both of row 1's amounts leaves text with nothing to post.
             e.EnterLineAmount(1, 0);
             e.EnterLineTax(1, 0);
         },
         "gdLines", "Please enter a line or tax amount", 1, lcAmount},
        {"a code alone is text with a chart",
         [](TInvoiceEntry& e) {
             // With the chart on, any code counts as text, even one that is not in the chart.
             e.EnterDescription(1, "");
             e.EnterAccountCode(1, "999");
         },
         nullptr, nullptr},
        {"a code alone is no text without a chart",
         [](TInvoiceEntry& e) {
             e.EnterDescription(1, "");
             e.EnterAccountCode(1, "999");
         },
         "gdLines", "Please enter a description", 1, lcDesc, false},
        {"negative line amounts and unknown codes pass",
         [](TInvoiceEntry& e) {
             // The lines still add up: 10500 − 500 = 10000 net and 1575 − 75 = 1500 tax.
             e.EnterAccountCode(0, "NOPE");
             e.EnterLineAmount(1, -500);
             e.EnterLineAmount(0, 10500);
             e.EnterLineTax(0, 1575);
             e.EnterLineTax(1, -75);
         },
         nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sys.CompanyRec.Use_Chart = c.UsesChart;
        std::unique_ptr<TInvoiceEntry> entry = ValidInvoice(c.Kind);
        c.Change(*entry);
        std::optional<TEntryFailure> failure = entry->Validate();
        if (!c.Control) {
            // The message is streamed only when the assertion fails, that is, when a failure came
            // back.
            EXPECT_FALSE(failure) << failure->Message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->ControlName(), std::string(c.Control));
        EXPECT_EQ(failure->Message, c.Message);
        EXPECT_EQ(failure->Row, c.Row);
        EXPECT_EQ(failure->Column, c.Column);
    }
}

// A supplier that leaves while an entry holds it: the broadcast lets it go from a new entry, and
// an entry that did not hear of it (a screen out of the loop) is refused at the supplier.
TEST_F(InvoiceEntryTest, ASupplierThatLeavesCannotTakeTheEntry) {
    // Marking the supplier deleted is caught at the supplier. A supplier Changed broadcast then
    // clears it from the entry, and the mark is undone afterwards.
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice(TEntryKind::Invoice);
    Sys.MarkSupplierDeleted(Acme);
    std::optional<TEntryFailure> failure = entry->Validate();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->ControlName(), std::string("cbSupplier"));
    EXPECT_EQ(failure->Message,
              "This supplier has been marked deleted. Please select another supplier");
    EXPECT_TRUE(entry->HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, Acme}).Entry);
    EXPECT_EQ(entry->Supplier(), nullptr);
    Sys.UndeleteSupplier(Acme);

    auto zap = std::make_unique<tSupplier>();
    zap->Rec.Code.Assign("ZAP");
    zap->Rec.Name.Assign("Zap Electrical");
    // A supplier added through the system and removed while the entry holds it is refused with its
    // own message, and nothing reaches the invoice store.
    tSupplier* added = Sys.AddSupplier(std::move(zap));
    entry = ValidInvoice(TEntryKind::Invoice);
    entry->SetSupplier(added);
    Sys.RemoveSupplier(added);
    failure = entry->Validate();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->ControlName(), std::string("cbSupplier"));
    EXPECT_EQ(failure->Message, "This supplier has been removed. Please select another supplier");
    EXPECT_EQ(Sys.Invoices.Count(), 0);
}

// A refused date is kept as it is, for the user to mend (not replaced by the session date
// behind the message); a reference is trimmed.
TEST_F(InvoiceEntryTest, ValidateKeepsARefusedDateAndTrimsTheReference) {
    // Validate stops at the first failure, so the refused date leaves the reference untrimmed. The
    // date is not replaced either, so a second run refuses again. Only once the date is mended
    // does a run reach the reference and trim it.
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    entry->SetDate(D(1999, 12, 31));
    entry->SetReference("  INV-100 ");
    ASSERT_TRUE(entry->Validate());
    EXPECT_EQ(entry->EntryDate(), D(1999, 12, 31));
    EXPECT_EQ(entry->Reference(), "  INV-100 "); // the date stopped the checks first
    ASSERT_TRUE(entry->Validate()) << "still refused: nothing mended it";
    entry->SetDate(D(2010, 3, 1));
    EXPECT_FALSE(entry->Validate());
    EXPECT_EQ(entry->Reference(), "INV-100");
}

// For a company in the United Kingdom, messages, captions and column headers name the tax VAT, and
// money cells take another currency sign.
TEST_F(InvoiceEntryTest, UnitedKingdomNamesVat) {
    Sys.CompanyRec.Country = ctUnitedKingdom;
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    entry->EnterTax(11501);
    std::optional<TEntryFailure> failure = entry->Validate();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "The VAT amount cannot be greater than the total amount to pay");
    EXPECT_EQ(entry->Caption(TEntryControl::Tax), "VAT:");
    EXPECT_EQ(entry->ColumnHeader(lcTax), "VAT Amount");
    EXPECT_EQ(entry->CellText(0, lcAmount), "\xA3 60.00");
}

// A negative header amount is refused as it is entered, with a message naming the item kind or the
// field. The values already entered stay, and nothing is left to recalculate.
TEST_F(InvoiceEntryTest, NegativeHeaderAmountsAreRefusedAtTheEdit) {
    struct TCase {
        TEntryKind Kind;
        TEntryControl Control;
        const char* Message;
    } cases[] = {
        {TEntryKind::Invoice, TEntryControl::Total, "Cannot enter a negative invoice amount"},
        {TEntryKind::CreditNote, TEntryControl::Total,
         "Cannot enter a negative credit note amount"},
        {TEntryKind::Invoice, TEntryControl::Tax, "Cannot enter a negative GST amount"},
        {TEntryKind::Invoice, TEntryControl::DiscountAmount, "Cannot enter a negative due amount"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TInvoiceEntry entry(Sys, c.Kind);
        entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
        entry.EnterTotal(500);
        entry.EnterTax(50);
        entry.EnterDiscountAmount(450);
        entry.Recalculate();
        std::optional<TEntryFailure> failure;
        if (c.Control == TEntryControl::Total)
            failure = entry.EnterTotal(-1);
        else if (c.Control == TEntryControl::Tax)
            failure = entry.EnterTax(-1);
        else
            failure = entry.EnterDiscountAmount(-1);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Control, c.Control);
        EXPECT_EQ(failure->Message, c.Message);
        EXPECT_EQ(entry.Total(), 500);
        EXPECT_EQ(entry.Tax(), 50);
        EXPECT_EQ(entry.DiscountAmount(), 450);
        EXPECT_FALSE(entry.NeedsRecalc());
    }
}

TEST_F(InvoiceEntryTest, AmountsBeyondTheMaximumAreRefusedAndKeepWhatWasThere) {
    const std::string beyond = "The amount must not be more than 10,000,000,000.00.";
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
    EXPECT_FALSE(entry.EnterTotal(11500));
    EXPECT_FALSE(entry.EnterTax(1500));
    EXPECT_FALSE(entry.EnterDiscountAmount(11000));
    entry.AddRow();
    entry.EnterDescription(0, "Paper");
    EXPECT_FALSE(entry.EnterLineAmount(0, 6000));
    entry.Recalculate();
    ASSERT_EQ(entry.Lines()[0].TaxValue(), 900);

    struct TCase {
        const char* Name;
        std::function<std::optional<TEntryFailure>()> Enter;
        TEntryControl Control;
        int Column;
    } cases[] = {
        {"total", [&] { return entry.EnterTotal(MaxMoneyAmount + 1); }, TEntryControl::Total, -1},
        {"tax", [&] { return entry.EnterTax(MaxMoneyAmount + 1); }, TEntryControl::Tax, -1},
        {"amount due", [&] { return entry.EnterDiscountAmount(MaxMoneyAmount + 1); },
         TEntryControl::DiscountAmount, -1},
        {"line amount", [&] { return entry.EnterLineAmount(0, MaxMoneyAmount + 1); },
         TEntryControl::Lines, lcAmount},
        {"negative line amount", [&] { return entry.EnterLineAmount(0, -MaxMoneyAmount - 1); },
         TEntryControl::Lines, lcAmount},
        {"line tax", [&] { return entry.EnterLineTax(0, MaxMoneyAmount + 1); },
         TEntryControl::Lines, lcTax},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TEntryFailure> refused = c.Enter();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Control, c.Control);
        EXPECT_EQ(refused->Message, beyond);
        // Header refusals carry no row or column; line refusals name row 0 and the column typed
        // into.
        EXPECT_EQ(refused->Row, c.Column < 0 ? -1 : 0);
        EXPECT_EQ(refused->Column, c.Column);
        EXPECT_EQ(entry.Total(), 11500);
        EXPECT_EQ(entry.Tax(), 1500);
        EXPECT_EQ(entry.DiscountAmount(), 11000);
        EXPECT_EQ(entry.Lines()[0].AmountValue(), 6000);
        EXPECT_EQ(entry.Lines()[0].TaxValue(), 900);
        EXPECT_FALSE(entry.NeedsRecalc());
    }

    // The maximum itself is taken. With a tax a cent short of it, a line's share of the tax is
    // many times the line: refused before it could overflow the sums.
    EXPECT_FALSE(entry.EnterTotal(MaxMoneyAmount));
    // With the total at the maximum and the tax one cent below it, the net is 1 cent, so a line's
    // share is its amount × (MaxMoneyAmount − 1) ÷ 1. An amount of 2 would give nearly twice the
    // maximum and is refused with the line tax message; 1 gives exactly MaxMoneyAmount − 1 and is
    // accepted.
    EXPECT_FALSE(entry.EnterTax(MaxMoneyAmount - 1));
    entry.Recalculate();
    // Kept to show that the refused entry changed neither the line's amount nor its tax.
    const Money amount = entry.Lines()[0].AmountValue(), tax = entry.Lines()[0].TaxValue();
    const std::optional<TEntryFailure> share = entry.EnterLineAmount(0, 2);
    ASSERT_TRUE(share);
    EXPECT_EQ(share->Message, "The GST of this line would be more than 10,000,000,000.00.");
    EXPECT_EQ(share->Column, lcAmount);
    EXPECT_EQ(entry.Lines()[0].AmountValue(), amount);
    EXPECT_EQ(entry.Lines()[0].TaxValue(), tax);
    EXPECT_FALSE(entry.EnterLineAmount(0, 1));
    EXPECT_EQ(entry.Lines()[0].TaxValue(), MaxMoneyAmount - 1);
}

// --- Saving -----------------------------------------------------------------------------------

TEST_F(InvoiceEntryTest, SavingANewInvoiceStoresTheScreenAndTellsEveryone) {
    // The reference is trimmed, then cut to 12 characters. The discount is stored as total minus
    // amount due: 11500 − 11000 = 500. The supplier's net flag is cleared first, so the test can
    // see the save write the entry's mode back to it. The log is cleared so only the save's
    // broadcasts are compared.
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    entry->SetReference(" INV-0123456789 ");
    entry->SetDiscountChecked(true);
    entry->EnterDiscountAmount(11000);
    entry->SetDiscountDate(D(2010, 4, 10));
    entry->NoteChanged("  Call first \r\n"); // the note frame's text is stored trimmed
    entry->Recalculate();
    Acme->Rec.Invoice_Net = false;
    Log.Entries.clear();

    ASSERT_FALSE(entry->SaveAndExit(Dialogs));
    ASSERT_EQ(Sys.Invoices.Count(), 1);
    TInvoice* saved = Sys.Invoices.At(0);
    const Invoice_Rec& r = saved->Rec;
    // The first saved record takes number 1, and the company counter records it.
    EXPECT_EQ(r.LRN, 1);
    EXPECT_EQ(Sys.CompanyRec.Invoice_LRN_Count, 1);
    // The item takes the session date that a new entry starts with.
    EXPECT_EQ(r.Invoice_Date, D(2010, 3, 31));
    EXPECT_EQ(r.Supplier_LRN, Acme->Rec.LRN);
    EXPECT_EQ(r.Reference.Str(), "INV-01234567"); // trimmed, then cut to 12
    EXPECT_TRUE(r.Net);
    EXPECT_EQ(r.Amount, 11500);
    EXPECT_EQ(r.Tax, 1500);
    EXPECT_EQ(r.Date_Due, D(2010, 4, 20));
    EXPECT_EQ(r.Discount_Amount, 500);
    EXPECT_EQ(r.Discount_Expiry_Date, D(2010, 4, 10));
    EXPECT_EQ(r.Date_Entered, NoDate);
    EXPECT_EQ(r.Notes, "Call first");
    ASSERT_EQ(saved->Lines.Count(), 2);
    EXPECT_EQ(saved->Lines.At(0)->Rec.Account_Code.Str(), "400");
    EXPECT_EQ(saved->Lines.At(0)->Rec.Description, "Paper");
    EXPECT_EQ(saved->Lines.At(0)->Rec.Amount, 6000);
    EXPECT_EQ(saved->Lines.At(0)->Rec.Tax, 900);
    EXPECT_EQ(saved->Lines.At(1)->Rec.Account_Code.Str(), "410");
    EXPECT_EQ(saved->Lines.At(1)->Rec.Amount, 4000);
    EXPECT_EQ(saved->Lines.At(1)->Rec.Tax, 600);
    EXPECT_TRUE(Acme->Rec.Invoice_Net); // the next invoice opens in the same mode
    EXPECT_EQ(Acme->GetOutstandingTotal(), 11500);

    // The invoice is announced before its supplier.
    const std::vector<TBroadcastLog::TEntry> expected = {
        {TChanged::Invoice, TChangeKind::Added, saved},
        {TChanged::Supplier, TChangeKind::Changed, Acme},
    };
    EXPECT_EQ(Log.Entries, expected);
    EXPECT_EQ(Dialogs.BusyCalls, (std::vector<bool>{true, false}));
    // Saved and cleared: the screen goes back where it came from.
    EXPECT_EQ(entry->RowCount(), 0);
    EXPECT_EQ(entry->Supplier(), nullptr);
    EXPECT_EQ(entry->ReturnRequest(), TScreenAction::ShowSuppliers);
    EXPECT_FALSE(entry->HasUnsavedChanges());
}

// The chart is switched off after the lines were typed with codes, yet the save stores no code.
// The code column is hidden and cannot be edited.
TEST_F(InvoiceEntryTest, WithoutAChartNoCodeIsStored) {
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    Sys.CompanyRec.Use_Chart = false;
    EXPECT_EQ(entry->ColumnWidth(lcChart), 0);
    EXPECT_FALSE(entry->CanEditCell(0, lcChart));
    ASSERT_FALSE(entry->SaveAndNew(Dialogs));
    EXPECT_EQ(Sys.Invoices.At(0)->Lines.At(0)->Rec.Account_Code.Str(), "");
    // Save and add new stays on a cleared new entry, the supplier cleared too.
    EXPECT_EQ(entry->Mode(), TEntryMode::New);
    EXPECT_EQ(entry->Supplier(), nullptr);
    EXPECT_EQ(entry->EntryDate(), D(2010, 3, 31));
}

// A credit note hides the due date and the discount. Its header is stored negative while its lines
// stay positive, and the gross supplier means the line takes the full 5000. The ampersand in the
// company name is doubled in the title.
TEST_F(InvoiceEntryTest, ACreditNoteStoresNegativeTotalsWithPositiveLines) {
    TInvoiceEntry entry(Sys, TEntryKind::CreditNote);
    entry.OpenNew(Beta, TEntryOrigin::TransactionList);
    EXPECT_EQ(entry.Title(), "Hart && Sons - Enter a new credit note");
    EXPECT_EQ(entry.Caption(TEntryControl::Total), "Total amount:");
    EXPECT_FALSE(entry.Visible(TEntryControl::DateDue));
    EXPECT_FALSE(entry.Visible(TEntryControl::DiscountCheck));
    EXPECT_EQ(entry.HelpContext(), 126);
    EXPECT_EQ(entry.ReturnRequest(), TScreenAction::ShowCreditNotes);
    entry.SetReference("CN-1");
    TypeHeader(entry, 5000, 500);
    TypeLines(entry, {{"Returned goods", std::nullopt, std::nullopt, "400"}});
    ASSERT_FALSE(entry.SaveAndExit(Dialogs));

    TInvoice* saved = Sys.Invoices.At(0);
    EXPECT_TRUE(saved->IsCreditNote());
    EXPECT_EQ(saved->Rec.Amount, -5000);
    EXPECT_EQ(saved->Rec.Tax, -500);
    EXPECT_EQ(saved->Rec.Date_Due, NoDate);
    ASSERT_EQ(saved->Lines.Count(), 1);
    EXPECT_EQ(saved->Lines.At(0)->Rec.Amount, 5000); // gross, as BETA enters
    EXPECT_EQ(saved->Lines.At(0)->Rec.Tax, 500);

    // Opened again it shows positive amounts and counts as unchanged.
    entry.OpenEdit(*saved, TEntryOrigin::TransactionList);
    entry.Recalculate();
    EXPECT_EQ(entry.Total(), 5000);
    EXPECT_EQ(entry.Tax(), 500);
    EXPECT_EQ(entry.GetTotal(), -5000);
    EXPECT_EQ(entry.Title(), "Hart && Sons - Edit credit note");
    EXPECT_FALSE(entry.HasUnsavedChanges());
}

// Moving a saved net item to the gross supplier does not convert its lines: gross lines of 6000
// and 4000 against 11500 leave a 1500 balancing row with no tax. Switching back to net makes the
// lines add up again, so that row empties and is dropped at save. The item keeps its number, and
// the old and new suppliers are both announced, the old one first.
TEST_F(InvoiceEntryTest, EditingAndMovingToAnotherSupplierRefreshesBoth) {
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    ASSERT_FALSE(entry->SaveAndExit(Dialogs));
    TInvoice* saved = Sys.Invoices.At(0);
    EXPECT_EQ(Acme->GetOutstandingTotal(), 11500);
    EXPECT_EQ(Beta->GetOutstandingTotal(), 0);

    entry->OpenEdit(*saved, TEntryOrigin::SupplierScreen);
    entry->Recalculate();
    // An edit opened from the supplier screen puts the focus on the total.
    EXPECT_EQ(entry->InitialFocus(), TEntryControl::Total);
    EXPECT_FALSE(entry->Visible(TEntryControl::SaveAndNew));
    entry->SelectSupplier(Beta); // a choice in the combo takes BETA's gross mode
    entry->Recalculate();
    EXPECT_FALSE(entry->NetEntry());
    EXPECT_EQ(entry->RowCount(), 3); // the net lines were not converted: 15.00 to code
    entry->ClickNetEntry(true);
    entry->Recalculate();
    EXPECT_TRUE(entry->HasUnsavedChanges());
    Log.Entries.clear();
    ASSERT_FALSE(entry->SaveAndExit(Dialogs));

    EXPECT_EQ(Sys.Invoices.Count(), 1);
    EXPECT_EQ(saved->Rec.LRN, 1);
    EXPECT_EQ(saved->Rec.Supplier_LRN, Beta->Rec.LRN);
    EXPECT_TRUE(saved->Rec.Net);
    ASSERT_EQ(saved->Lines.Count(), 2); // the emptied balancing row was dropped
    EXPECT_EQ(saved->Lines.At(0)->Rec.Amount, 6000);
    const std::vector<TBroadcastLog::TEntry> expected = {
        {TChanged::Invoice, TChangeKind::Changed, saved},
        {TChanged::Supplier, TChangeKind::Changed, Acme},
        {TChanged::Supplier, TChangeKind::Changed, Beta},
    };
    EXPECT_EQ(Log.Entries, expected);
    EXPECT_EQ(Acme->GetOutstandingTotal(), 0);
    EXPECT_EQ(Beta->GetOutstandingTotal(), 11500);
    EXPECT_TRUE(Beta->Rec.Invoice_Net);
}

// The discount is stored as 10000 − 9500 = 500 and reopens as an amount due of 9500, with the box
// checked and the amount enabled. Because the reopened item counts as unchanged, Cancel closes
// without asking.
TEST_F(InvoiceEntryTest, ADiscountReopensAsItsAmountDue) {
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    entry->EnterTotal(10000);
    entry->EnterTax(0);
    entry->ClearLines();
    entry->Recalculate();
    entry->EnterDescription(0, "Goods");
    entry->SetDiscountChecked(true);
    entry->EnterDiscountAmount(9500);
    entry->SetDiscountDate(D(2010, 4, 5));
    entry->Recalculate();
    ASSERT_FALSE(entry->SaveAndExit(Dialogs));
    TInvoice* saved = Sys.Invoices.At(0);
    EXPECT_EQ(saved->Rec.Discount_Amount, 500);

    entry->OpenEdit(*saved, TEntryOrigin::SupplierScreen);
    entry->Recalculate();
    EXPECT_TRUE(entry->DiscountChecked());
    EXPECT_EQ(entry->DiscountAmount(), 9500);
    EXPECT_EQ(entry->DiscountDate(), D(2010, 4, 5));
    EXPECT_TRUE(entry->Enabled(TEntryControl::DiscountAmount));
    EXPECT_FALSE(entry->HasUnsavedChanges());
    EXPECT_TRUE(entry->Cancel(Dialogs));
    EXPECT_TRUE(Dialogs.Asked.empty());
}

// --- Unsaved changes --------------------------------------------------------------------------

TEST_F(InvoiceEntryTest, ANewEntryHoldsInputOnceSomethingIsTyped) {
    // Input counts as held only when something the user would lose differs from a fresh entry. A
    // supplier choice, the session date again, an empty date, a blank reference, the discount box
    // alone or a note do not count; any other value or an added row does.
    struct TCase {
        const char* Name;
        std::function<void(TInvoiceEntry&)> Type;
        bool Unsaved;
    } cases[] = {
        {"nothing", [](TInvoiceEntry&) {}, false},
        {"a supplier only", [this](TInvoiceEntry& e) { e.SelectSupplier(Beta); }, false},
        {"the session date again", [](TInvoiceEntry& e) { e.SetDate(D(2010, 3, 31)); }, false},
        {"no date", [](TInvoiceEntry& e) { e.SetDate(NoDate); }, false},
        {"another date", [](TInvoiceEntry& e) { e.SetDate(D(2010, 3, 30)); }, true},
        {"a blank reference", [](TInvoiceEntry& e) { e.SetReference("  "); }, false},
        {"a reference", [](TInvoiceEntry& e) { e.SetReference("X"); }, true},
        {"a due date", [](TInvoiceEntry& e) { e.SetDateDue(D(2010, 4, 1)); }, true},
        {"a total", [](TInvoiceEntry& e) { e.EnterTotal(1); }, true},
        {"a tax", [](TInvoiceEntry& e) { e.EnterTax(1); }, true},
        {"an amount due", [](TInvoiceEntry& e) { e.EnterDiscountAmount(1); }, true},
        {"the discount box alone", [](TInvoiceEntry& e) { e.SetDiscountChecked(true); }, false},
        {"a discount date", [](TInvoiceEntry& e) { e.SetDiscountDate(D(2010, 4, 1)); }, true},
        {"a row", [](TInvoiceEntry& e) { e.AddRow(); }, true},
        {"a note", [](TInvoiceEntry& e) { e.NoteChanged("Hello"); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoiceEntry entry(Sys, TEntryKind::Invoice);
        entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
        c.Type(entry);
        entry.Recalculate();
        EXPECT_EQ(entry.HasUnsavedChanges(), c.Unsaved);

        // Cancel asks only when input would be lost; Cancel in the box returns to the entry.
        TScriptedDialogs dialogs;
        dialogs.CancelAnswer = false;
        // Cancel returns true when the screen may close. With input held it asks first, and a
        // negative answer keeps the entry.
        EXPECT_EQ(entry.Cancel(dialogs), !c.Unsaved);
        if (c.Unsaved) {
            EXPECT_EQ(dialogs.Asked, (std::vector<std::string>{
                                         "Cancel: If you exit now you will lose your changes, "
                                         "click OK to continue or Cancel to return to the "
                                         "document you are entering."}));
            dialogs.CancelAnswer = true;
            EXPECT_TRUE(entry.Cancel(dialogs));
            // Cancelling with consent discards the input, so nothing is held afterwards.
            EXPECT_FALSE(entry.HasUnsavedChanges());
        } else {
            EXPECT_TRUE(dialogs.Asked.empty());
        }
    }
}

// The stored item has a 400 discount, so it reopens with the box checked and 11100 due. The
// reference is compared exactly, so a trailing space counts. An empty added row and the note,
// which is written at once, do not count, and no change counts in view mode.
TEST_F(InvoiceEntryTest, AnEditedItemHoldsInputWhenAFieldDiffersFromTheStoredOne) {
    struct TCase {
        const char* Name;
        std::function<void(TInvoiceEntry&)> Change;
        bool Unsaved;
    } cases[] = {
        {"nothing", [](TInvoiceEntry&) {}, false},
        {"the date", [](TInvoiceEntry& e) { e.SetDate(D(2010, 3, 2)); }, true},
        {"the supplier", [this](TInvoiceEntry& e) { e.SetSupplier(Beta); }, true},
        {"the mode", [](TInvoiceEntry& e) { e.ClickNetEntry(false); }, true},
        {"the total", [](TInvoiceEntry& e) { e.EnterTotal(11600); }, true},
        {"the tax", [](TInvoiceEntry& e) { e.EnterTax(1400); }, true},
        {"the due date", [](TInvoiceEntry& e) { e.SetDateDue(D(2010, 4, 21)); }, true},
        {"the reference, exactly", [](TInvoiceEntry& e) { e.SetReference("INV-1 "); }, true},
        {"the amount due", [](TInvoiceEntry& e) { e.EnterDiscountAmount(11000); }, true},
        {"the discount box", [](TInvoiceEntry& e) { e.SetDiscountChecked(false); }, true},
        {"the discount date", [](TInvoiceEntry& e) { e.SetDiscountDate(D(2010, 3, 11)); }, true},
        {"a line's code", [](TInvoiceEntry& e) { e.EnterAccountCode(1, "500"); }, true},
        {"a line's description", [](TInvoiceEntry& e) { e.EnterDescription(0, "Pens"); }, true},
        {"a line's amount",
         [](TInvoiceEntry& e) {
             // Both lines move together, so the header still balances and no balancing row
             // appears.
             e.EnterLineAmount(0, 5000);
             e.EnterLineAmount(1, 5000);
         },
         true},
        {"a line's tax",
         [](TInvoiceEntry& e) {
             e.EnterLineTax(0, 1000);
             e.EnterLineTax(1, 500);
         },
         true},
        {"a deleted line", [](TInvoiceEntry& e) { e.DeleteRow(1); }, true},
        {"a row beyond the stored lines", [](TInvoiceEntry& e) { e.AddRow(); }, false},
        {"the note (written at once)", [](TInvoiceEntry& e) { e.NoteChanged("Checked"); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh item is stored on each pass, since the changes are made on the item that was
        // opened.
        TInvoice* stored =
            Stored(Acme, 11500, 1500, true,
                   {Line("400", "Paper", 6000, 900), Line("410", "Ink", 4000, 600)}, 400);
        TInvoiceEntry entry(Sys, TEntryKind::Invoice);
        entry.OpenEdit(*stored, TEntryOrigin::TransactionList);
        entry.Recalculate();
        ASSERT_FALSE(entry.HasUnsavedChanges());
        c.Change(entry);
        entry.Recalculate();
        EXPECT_EQ(entry.HasUnsavedChanges(), c.Unsaved);

        // The same change in view mode never counts.
        entry.OpenView(*stored, TEntryOrigin::TransactionList);
        c.Change(entry);
        entry.Recalculate();
        EXPECT_FALSE(entry.HasUnsavedChanges());
    }
}

// A zero discount reopens with the box unchecked. A credit note stored with negative figures
// reopens unchanged, so Cancel asks no question.
TEST_F(InvoiceEntryTest, ItemsWithoutADiscountReopenUnchanged) {
    TInvoice* invoice = Stored(Beta, 5000, 0, false, {Line("500", "Rent", 5000, 0)});
    TInvoice* credit = Stored(Beta, -2000, -200, false, {Line("500", "Refund", 2000, 200)});
    TInvoiceEntry invoices(Sys, TEntryKind::Invoice);
    invoices.OpenEdit(*invoice, TEntryOrigin::TransactionList);
    invoices.Recalculate();
    EXPECT_FALSE(invoices.DiscountChecked());
    EXPECT_FALSE(invoices.HasUnsavedChanges());
    TInvoiceEntry credits(Sys, TEntryKind::CreditNote);
    credits.OpenEdit(*credit, TEntryOrigin::TransactionList);
    credits.Recalculate();
    EXPECT_FALSE(credits.HasUnsavedChanges());
    EXPECT_TRUE(credits.Cancel(Dialogs));
    EXPECT_TRUE(Dialogs.Asked.empty());
}

// Even in view mode the note can be edited. Each change is trimmed and written to the stored item
// at once, with an invoice Changed broadcast. Text that is equal once trimmed writes nothing, so
// only one broadcast is expected.
TEST_F(InvoiceEntryTest, TheNoteOfAStoredItemIsWrittenAtOnce) {
    TInvoice* stored = Stored(Acme, 11500, 1500, true, {Line("400", "Paper", 10000, 1500)});
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenView(*stored, TEntryOrigin::SupplierScreen);
    EXPECT_TRUE(entry.Enabled(TEntryControl::Note));
    Log.Entries.clear();
    entry.NoteChanged("  Disputed  ");
    EXPECT_EQ(stored->Rec.Notes, "Disputed");
    entry.NoteChanged("Disputed "); // the same once trimmed: not a change
    const std::vector<TBroadcastLog::TEntry> expected = {
        {TChanged::Invoice, TChangeKind::Changed, stored}};
    EXPECT_EQ(Log.Entries, expected);
}

// --- Opening, leaving and the screen's state ---------------------------------------------------

TEST_F(InvoiceEntryTest, OpenRequestsSetModeFocusAndReturn) {
    // The focus goes to the date for a new entry, the total for an edit from the list, the grid
    // for an edit from payment entry, and Cancel for view mode; the return action follows the
    // origin. The invoice screen ignores a credit note request and keeps its defaults. View mode
    // disables the header controls, hides Save and turns Cancel into a default OK.
    TInvoice* stored = Stored(Acme, 11500, 1500, true, {Line("400", "Paper", 10000, 1500)});
    using A = TScreenAction;
    using O = TEntryOrigin;
    struct TCase {
        A Asked;
        TEntryMode Mode;
        O Origin;
        TRequestResult Result;
        TEntryMode EntryMode;
        TEntryControl Focus;
        A Return;
        const char* Title;
    } cases[] = {
        {A::EnterInvoice, TEntryMode::New, O::SupplierScreen, TRequestResult::Opened,
         TEntryMode::New, TEntryControl::Date, A::ShowSuppliers,
         "Hart && Sons - Enter a new invoice"},
        {A::EnterInvoice, TEntryMode::Edit, O::TransactionList, TRequestResult::Opened,
         TEntryMode::Edit, TEntryControl::Total, A::ShowInvoices, "Hart && Sons - Edit invoice"},
        {A::EnterInvoice, TEntryMode::Edit, O::PaymentEntry, TRequestResult::Opened,
         TEntryMode::Edit, TEntryControl::Lines, A::EnterPayment, "Hart && Sons - Edit invoice"},
        {A::EnterInvoice, TEntryMode::View, O::SupplierScreen, TRequestResult::Opened,
         TEntryMode::View, TEntryControl::Cancel, A::ShowSuppliers, "Hart && Sons - View invoice"},
        {A::EnterCreditNote, TEntryMode::New, O::SupplierScreen, TRequestResult::Ignored,
         TEntryMode::New, TEntryControl::Date, A::ShowInvoices,
         "Hart && Sons - Enter a new invoice"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TInvoiceEntry entry(Sys, TEntryKind::Invoice);
        // A new entry is opened on a supplier; the other modes are opened on the stored item.
        TDBItem* object = c.Mode == TEntryMode::New ? static_cast<TDBItem*>(Acme) : stored;
        EXPECT_EQ(
            entry.HandleRequest(MakeScreenRequest(c.Asked, c.Mode, c.Origin, object), Dialogs),
            c.Result);
        EXPECT_EQ(entry.Mode(), c.EntryMode);
        EXPECT_EQ(entry.InitialFocus(), c.Focus);
        EXPECT_EQ(entry.ReturnRequest(), c.Return);
        EXPECT_EQ(entry.Title(), c.Title);
        EXPECT_EQ(entry.Visible(TEntryControl::SaveAndNew), c.EntryMode == TEntryMode::New);
        const bool view = c.EntryMode == TEntryMode::View;
        EXPECT_EQ(entry.Visible(TEntryControl::Save), !view);
        EXPECT_EQ(entry.Caption(TEntryControl::Cancel), view ? "&OK" : "Cancel");
        EXPECT_EQ(entry.CancelIsDefault(), view);
        for (TEntryControl control :
             {TEntryControl::Date, TEntryControl::Supplier, TEntryControl::Total,
              TEntryControl::Tax, TEntryControl::DateDue, TEntryControl::Net})
            EXPECT_EQ(entry.Enabled(control), !view) << EntryControlName(control);
        // No case checks the discount box, so the amount due stays disabled.
        EXPECT_FALSE(entry.Enabled(TEntryControl::DiscountAmount));
        EXPECT_EQ(entry.CanEditCell(0, lcDesc), !view && entry.RowCount() > 0);
    }
}

// A new request while valid input is held asks whether to abandon it. Cancel discards the input
// and opens the request, and Save stores the input and opens it. Save with input that fails the
// checks drops the request, reports the failure and keeps the input.
TEST_F(InvoiceEntryTest, AnotherRequestAsksBeforeHeldInputIsLost) {
    TInvoice* other = Stored(Acme, 11500, 1500, true, {Line("400", "Paper", 10000, 1500)});
    struct TCase {
        const char* Name;
        bool Valid;
        TAbandonAnswer Answer;
        TRequestResult Result;
        int Saved; // items the question saved
    } cases[] = {
        {"cancel discards the input", true, TAbandonAnswer::Cancel, TRequestResult::Opened, 0},
        {"save keeps valid input", true, TAbandonAnswer::Save, TRequestResult::Opened, 1},
        {"save with invalid input drops the request", false, TAbandonAnswer::Save,
         TRequestResult::Dropped, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Counts are taken relative to the start of each pass, since an earlier pass may have
        // saved one.
        const int before = Sys.Invoices.Count();
        std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
        if (!c.Valid) entry->SetReference("");
        TScriptedDialogs dialogs;
        dialogs.AbandonAnswer = c.Answer;
        std::optional<TEntryFailure> failure;
        const TScreenRequest view = MakeScreenRequest(TScreenAction::EnterInvoice, TEntryMode::View,
                                                      TEntryOrigin::TransactionList, other);
        EXPECT_EQ(entry->HandleRequest(view, dialogs, &failure), c.Result);
        EXPECT_EQ(dialogs.Asked,
                  (std::vector<std::string>{"Abandon Changes: Changes have not been saved"}));
        EXPECT_EQ(Sys.Invoices.Count(), before + c.Saved);
        if (c.Result == TRequestResult::Dropped) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->Message, "Please enter a reference");
            EXPECT_EQ(entry->Mode(), TEntryMode::New);
            EXPECT_EQ(entry->RowCount(), 2); // the input stays
        } else {
            EXPECT_FALSE(failure);
            EXPECT_EQ(entry->Transaction(), other);
        }
    }
}

// A request carries its record's number; the record may be deleted before it is handled.
TEST_F(InvoiceEntryTest, ARequestForARecordDeletedSinceItWasPostedIsIgnored) {
    // The requests are built while both records exist, and then both records are discarded, as if
    // deleted while the requests waited. Each such request is seen as gone and is ignored without
    // a question, leaving the held entry as it was.
    TInvoice* gone = Stored(Acme, 11500, 1500, true, {Line("400", "Paper", 10000, 1500)});
    tSupplier* goneSupplier = AddSupplier("GONE", "Gone Ltd", true);
    struct TCase {
        TEntryMode Mode;
        TDBItem* Record;
    } cases[] = {
        {TEntryMode::Edit, gone}, {TEntryMode::View, gone}, {TEntryMode::New, goneSupplier}};
    std::vector<TScreenRequest> requests;
    for (const TCase& c : cases)
        requests.push_back(MakeScreenRequest(TScreenAction::EnterInvoice, c.Mode,
                                             TEntryOrigin::SupplierScreen, c.Record));
    // The number is taken before discarding, so the lookup afterwards can show the record is gone.
    const LRN invoiceNumber = gone->Rec.LRN;
    // Deleted while the requests wait in the queue.
    Sys.Invoices.Discard(gone);
    Sys.Suppliers.Discard(goneSupplier);
    ASSERT_EQ(Sys.Invoices.FindByLRN(invoiceNumber), nullptr);

    for (const TScreenRequest& request : requests) {
        SCOPED_TRACE(static_cast<int>(request.Mode));
        EXPECT_TRUE(RequestRecordGone(Sys, request));
        EXPECT_EQ(FindRequestRecord(Sys, request), nullptr);
        // The entry keeps what it holds, without a question.
        std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
        TScriptedDialogs dialogs;
        EXPECT_EQ(entry->HandleRequest(request, dialogs), TRequestResult::Ignored);
        EXPECT_TRUE(dialogs.Asked.empty());
        EXPECT_EQ(entry->Mode(), TEntryMode::New);
        EXPECT_EQ(entry->Supplier(), Acme);
        EXPECT_EQ(entry->RowCount(), 2);
        EXPECT_TRUE(entry->HasUnsavedChanges());
    }
    // A request without a record is not concerned.
    const TScreenRequest plain{TScreenAction::EnterInvoice};
    // A request that names no record is never treated as gone and opens normally.
    EXPECT_FALSE(RequestRecordGone(Sys, plain));
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    EXPECT_EQ(entry.HandleRequest(plain, Dialogs), TRequestResult::Opened);
}

// Amount and tax cells wait for text, with a hint that follows the chart setting. Codes outside
// the chart are marked red. The lookup opens on the row's current code; closing it without a
// choice keeps the code, and without a chart it does not open at all.
TEST_F(InvoiceEntryTest, GridRowsCellsAndTheLookUp) {
    std::unique_ptr<TInvoiceEntry> entry = ValidInvoice();
    // Rows are never inserted; the last one cannot be deleted.
    EXPECT_FALSE(TInvoiceEntry::CanInsertRow());
    EXPECT_TRUE(entry->CanDeleteRow(1));
    EXPECT_TRUE(entry->DeleteRow(1));
    entry->Recalculate();
    ASSERT_EQ(entry->RowCount(), 2); // the balancing row came back
    EXPECT_TRUE(entry->DeleteRow(1));
    EXPECT_FALSE(entry->CanDeleteRow(0));
    EXPECT_FALSE(entry->DeleteRow(0));

    // Amounts wait for text; the hint names what is missing.
    entry->AddRow();
    std::string hint;
    EXPECT_FALSE(entry->CanEditCell(1, lcAmount, &hint));
    EXPECT_EQ(hint, "Please enter an account code or description first");
    Sys.CompanyRec.Use_Chart = false;
    EXPECT_FALSE(entry->CanEditCell(1, lcTax, &hint));
    EXPECT_EQ(hint, "Please enter a description first");
    Sys.CompanyRec.Use_Chart = true;
    EXPECT_TRUE(entry->CanEditCell(0, lcAmount));
    EXPECT_FALSE(entry->CanEditCell(0, lcTotal));

    // Codes not in the chart are red; the hint is the account's description.
    entry->EnterAccountCode(1, "999");
    EXPECT_FALSE(entry->Lines()[1].CodeValid);
    EXPECT_EQ(entry->CellMarkup(1, lcChart), "<FONT color=\"clred\">999</FONT>");
    EXPECT_EQ(entry->CellMarkup(0, lcChart), "400");
    EXPECT_EQ(entry->AccountHint(0), "Stationery");
    EXPECT_EQ(entry->AccountHint(1), "");

    // F2 from any column, F3 only from the code column.
    struct TKey {
        int Key, Column;
        bool Opens;
    } keys[] = {{2, lcChart, true}, {2, lcTax, true}, {3, lcChart, true}, {3, lcDesc, false}};
    // The key numbers are as given: 2 opens the lookup from any column, 3 only from the code
    // column.
    for (const TKey& k : keys)
        EXPECT_EQ(TInvoiceEntry::KeyOpensLookup(k.Key, k.Column), k.Opens) << k.Key << k.Column;

    Dialogs.Picked = "500";
    EXPECT_TRUE(entry->LookUpAccountCode(1, Dialogs));
    EXPECT_EQ(entry->Lines()[1].AccountCode, "500");
    EXPECT_TRUE(entry->Lines()[1].CodeValid);
    Dialogs.Picked.reset();
    EXPECT_FALSE(entry->LookUpAccountCode(1, Dialogs));
    EXPECT_EQ(entry->Lines()[1].AccountCode, "500");
    EXPECT_EQ(Dialogs.Asked, (std::vector<std::string>{"Select an Account Code: 999",
                                                       "Select an Account Code: 500"}));
    Sys.CompanyRec.Use_Chart = false;
    EXPECT_FALSE(entry->LookUpAccountCode(1, Dialogs));
    EXPECT_EQ(Dialogs.Asked.size(), 2u);
}

// When viewing, a line whose code is not in the chart shows as invalid. Once a payment covers the
// whole item, editing is no longer offered. Even so, opening it in edit from payment entry marks
// the code valid and shows the lookup image.
TEST_F(InvoiceEntryTest, APaidItemKeepsItsCodesValid) {
    TInvoice* stored = Stored(Acme, 10000, 0, true, {Line("OLD", "Paper", 10000, 0)});
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenView(*stored, TEntryOrigin::SupplierScreen);
    EXPECT_FALSE(entry.Lines()[0].CodeValid);
    EXPECT_FALSE(entry.ShowsLookupImage());
    EXPECT_FALSE(entry.CanEditCell(0, lcDesc));

    auto payment = std::make_unique<TPayment>();
    payment->Rec.LRN = Sys.NextPaymentLRN();
    payment->Rec.Supplier_LRN = Acme->Rec.LRN;
    payment->Rec.Amount = 10000;
    auto link = std::make_unique<TPaymentLine>();
    link->Rec.Amount = 10000;
    link->Invoice = stored;
    TPaymentLine* raw = link.release();
    // The same link is added to the payment and to the item.
    payment->PaymentLinks.AddLink(raw);
    stored->PaymentLinks().AddLink(raw);
    stored->Invalidate();
    Sys.Payments.Insert(payment.release());

    EXPECT_FALSE(EntryEditAllowed(*stored));
    entry.OpenEdit(*stored, TEntryOrigin::PaymentEntry);
    EXPECT_TRUE(entry.Lines()[0].CodeValid);
    EXPECT_TRUE(entry.ShowsLookupImage());
}

// Editing is offered for an unpaid invoice or an unused credit note. It is not offered once a
// payment link touches the item, and never while the supplier is marked deleted.
TEST_F(InvoiceEntryTest, EditingIsOfferedByStatus) {
    TInvoice* unpaid = Stored(Acme, 10000, 0, true, {});
    TInvoice* partPaid = Stored(Acme, 10000, 0, true, {});
    TInvoice* available = Stored(Acme, -3000, 0, true, {});
    TInvoice* used = Stored(Acme, -3000, 0, true, {});
    auto payment = std::make_unique<TPayment>();
    payment->Rec.LRN = Sys.NextPaymentLRN();
    payment->Rec.Supplier_LRN = Acme->Rec.LRN;
    // The part-paid invoice takes 4000 of its 10000, and the used credit note takes its full
    // −3000.
    for (auto [item, amount] : {std::pair{partPaid, Money(4000)}, std::pair{used, Money(-3000)}}) {
        auto link = std::make_unique<TPaymentLine>();
        link->Rec.Amount = amount;
        link->Invoice = item;
        TPaymentLine* raw = link.release();
        payment->PaymentLinks.AddLink(raw);
        item->PaymentLinks().AddLink(raw);
        item->Invalidate();
    }
    Sys.Payments.Insert(payment.release());
    EXPECT_TRUE(EntryEditAllowed(*unpaid));
    EXPECT_FALSE(EntryEditAllowed(*partPaid));
    EXPECT_TRUE(EntryEditAllowed(*available));
    EXPECT_FALSE(EntryEditAllowed(*used));
    // Nothing of a supplier marked deleted, as in the lists.
    Acme->Rec.Tagged_As_Deleted = D(2010, 3, 30);
    EXPECT_FALSE(EntryEditAllowed(*unpaid));
    EXPECT_FALSE(EntryEditAllowed(*available));
}

// An invoice Changed broadcast leaves the viewed item alone, while Deleted lets go of both the
// item and its supplier. A supplier Changed broadcast asks for the supplier fields to refresh, and
// Deleted clears the supplier. A company Opened broadcast asks for the captions and the supplier
// list again.
TEST_F(InvoiceEntryTest, ItemsThatGoAwayAreLetGo) {
    TInvoice* stored = Stored(Acme, 11500, 1500, true, {Line("400", "Paper", 10000, 1500)});
    TInvoiceEntry entry(Sys, TEntryKind::Invoice);
    entry.OpenView(*stored, TEntryOrigin::TransactionList);
    EXPECT_FALSE(entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Changed, stored}).Entry);
    EXPECT_EQ(entry.Transaction(), stored);
    EXPECT_TRUE(entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Deleted, stored}).Entry);
    EXPECT_EQ(entry.Transaction(), nullptr);
    EXPECT_EQ(entry.Supplier(), nullptr);

    entry.OpenNew(Acme, TEntryOrigin::SupplierScreen);
    TEntryRefresh changed = entry.HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, Acme});
    EXPECT_TRUE(changed.SupplierEntry);
    EXPECT_EQ(entry.Supplier(), Acme);
    EXPECT_TRUE(entry.HandleBroadcast({TChanged::Supplier, TChangeKind::Deleted, Acme}).Entry);
    EXPECT_EQ(entry.Supplier(), nullptr);
    TEntryRefresh opened = entry.HandleBroadcast({TChanged::Company, TChangeKind::Opened});
    EXPECT_TRUE(opened.Captions);
    EXPECT_TRUE(opened.SupplierList);
}

} // namespace
