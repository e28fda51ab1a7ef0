/*
 * Checks TTransactionList, one list per transaction kind, over the company TListCompany builds,
 * with the session date pinned to 31/03/2010: grid layout, row texts and markup, filters, cut-off,
 * sorting, enabled actions, entry-screen requests, deleting and voiding, notes, hints, stored
 * settings and broadcast handling. Each fixture test gets a fresh TCreditorsSystem, the company
 * built into it, and an invoice, a credit note and a payment list over it. Small doubles take the
 * place of the settings store, the yes/no and text dialogs, the note dialog and a broadcast
 * receiver, so tests can script their answers and check what the lists asked or wrote. Tests that
 * register a receiver unregister it before it goes out of scope. The last test runs the settings
 * through a real company session and its file on disk.
 */
#include "transactions/TransactionLists.h"

#include "TransactionListsFixture.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "session/CompanySession.h"
#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/DBSystem.h"
#include "support/ScreenRequestText.h"
#include "support/BroadcastLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Maps rows to their transactions' references in row order, so one vector comparison checks both
// which rows a filter admits and how they are sorted; no rows give an empty vector.
Texts References(const std::vector<TListRow>& rows) {
    Texts refs;
    for (const TListRow& r : rows)
        refs.push_back(r.Tx->GetReference());
    return refs;
}

// The settings file as a map of "section/key" to value.
class TMapSettings : public IListSettingsStore {
public:
    // The key joins section and key with "/", so ("FilterSettings", "invoiceFilter") is looked up
    // as "FilterSettings/invoiceFilter"; a key never written returns the caller's default, which
    // is how a list meets an empty store.
    int ReadInt(const std::string& section, const std::string& key, int defaultValue) override {
        auto it = Values.find(section + "/" + key);
        return it == Values.end() ? defaultValue : it->second;
    }
    // Counts every call, even one repeating a stored value, so a test can prove that merely
    // building a list writes nothing.
    void WriteInt(const std::string& section, const std::string& key, int value) override {
        Values[section + "/" + key] = value;
        ++Writes;
    }
    // Public so tests can seed stored values before a list reads them and compare the whole map
    // after it writes.
    std::map<std::string, int> Values;
    int Writes = 0;
};

// Answers the company's questions as told and keeps what was asked.
class TScriptedUserDialogs : public TUserDialogs {
public:
    // Records every question in the order asked and gives the scripted answer; an empty Asked
    // proves the list refused before asking anything.
    bool AskYesNo(const std::string& text) override {
        Asked.push_back(text);
        return Yes;
    }
    // Records the prompt, not the title, and hands back Reason; with Reason left empty the prompt
    // counts as cancelled, which the voiding test uses for its first attempt.
    bool InputText(const std::string& title, const std::string& prompt, int maxLength,
                   std::string& value) override {
        Asked.push_back(prompt);
        value = Reason;
        return !Reason.empty();
    }
    bool Yes = true;
    std::string Reason;
    Texts Asked;
};

// Stands in for the note editor: keeps the note and kind text the list passes in, then either
// returns false leaving the note untouched (Save false) or replaces it with NewText and returns
// true.
class TNoteDialogs : public ITransactionListDialogs {
public:
    // Given is taken before any change, so a test can check the list handed over the transaction's
    // current note.
    bool EditNote(std::string& note, const char* kindText) override {
        Given = note;
        KindText = kindText;
        if (!Save) return false;
        note = NewText;
        return true;
    }
    bool Save = true;
    std::string NewText, Given, KindText;
};

// Passes the company's notifications to a list, as its screen does, and keeps what the list
// asked for and its filter items at that moment.
class TListReceiver : public IBroadcastReceiver {
public:
    // Holds the list by reference, so the list must outlive the receiver's registration with the
    // system.
    explicit TListReceiver(TTransactionList& list) : List(list) {}
    // Keeps each refresh mask in arrival order and takes the filter items right after each call,
    // so a test sees the items as they were while that notification was being handled, not after
    // later changes.
    void ReceiveBroadcast(const TChange& change) override {
        Refresh.push_back(List.HandleBroadcast(change));
        Items = List.FilterItems();
    }
    TTransactionList& List;
    std::vector<unsigned> Refresh;
    Texts Items;
};

// Members are built in declaration order: Sys first, then Co filling it, then the three lists, so
// the lists always start over the complete company.
class TransactionListsTest : public ::testing::Test {
protected:
    // Pins the date the cut-off and the lists work from, so a three-month cut-off always falls on
    // 31/12/2009 whatever day the tests run.
    void SetUp() override { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    void TearDown() override { SetSessionDateOverride(0); }

    // Keeps only the first ColumnCount() texts of a row, so comparisons cover exactly the grid's
    // columns; the row must hold at least that many texts.
    static Texts Cells(const TTransactionList& list, const TListRow& row) {
        return Texts(row.Text.begin(), row.Text.begin() + list.ColumnCount());
    }

    TCreditorsSystem Sys;
    TListCompany Co{Sys};
    TTransactionList Invoices{Sys, tkInvoice};
    TTransactionList Credits{Sys, tkCreditNote};
    TTransactionList Payments{Sys, tkPayment};
    // Who answers the lists' questions: the console (no to everything) unless a test says.
    TUserDialogs Console;
    // Tests that script answers point this at a local TScriptedUserDialogs that lives for the rest
    // of the test body, the only place it is used.
    TUserDialogs* Asked = &Console;
};

} // namespace

// For each kind, checks the kind's name forms and that a freshly built list (no settings store)
// lays out the expected titles, widths, right-aligned and by-value columns, default sort, help
// context and settings name.
TEST_F(TransactionListsTest, KindsLayOutTheirOwnGrids) {
    struct TCase {
        TTxKind Kind;
        const char *Singular, *Capitals, *Plural;
        Texts Titles;
        std::vector<int> Widths;
        Texts RightAligned, ByValue;
        int DefaultSort, Help;
        const char* ColumnsSetting;
    } cases[] = {
        {tkInvoice,
         "invoice",
         "Invoices",
         "invoices",
         {"Date", "Supplier Code", "Supplier Name", "Reference", "Amount", "Balance", "Date Due",
          "Status"},
         {70, 100, 130, 85, 95, 95, 75, 85},
         {"Amount", "Balance"},
         {"Date", "Amount", "Balance", "Date Due"},
         6,
         110,
         "Columns_Invoice"},
        {tkCreditNote,
         "credit note",
         "Credit Notes",
         "credit notes",
         {"Date", "Supplier Code", "Supplier Name", "Reference", "Amount", "Status"},
         {70, 100, 270, 100, 100, 70},
         {"Amount"},
         {"Date", "Amount", "Status"},
         0,
         112,
         "Columns_Credit_Note"},
        {tkPayment,
         "payment",
         "Payments",
         "payments",
         {"Date", "Supplier Code", "Supplier Name", "Amount", "Payment Method", "Reference",
          "Bank Account"},
         {70, 100, 140, 90, 120, 80, 120},
         {"Amount"},
         {"Date", "Amount"},
         0,
         111,
         "Columns_Payment"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Singular);
        // From these calls and the one after the loop: the first flag capitalises and the second
        // makes the name plural, so (true, false) for credit notes gives "Credit Note".
        EXPECT_EQ(GetKindName(c.Kind, false, false), c.Singular);
        EXPECT_EQ(GetKindName(c.Kind, true, true), c.Capitals);
        EXPECT_EQ(GetKindName(c.Kind, false, true), c.Plural);
        TTransactionList list(Sys, c.Kind);
        Texts titles, right, byValue;
        std::vector<int> widths;
        for (const TListColumnInfo& col : list.Columns()) {
            titles.push_back(col.Title);
            widths.push_back(col.Width);
            if (col.RightAligned) right.push_back(col.Title);
            if (col.SortByValue) byValue.push_back(col.Title);
        }
        EXPECT_EQ(titles, c.Titles);
        EXPECT_EQ(widths, c.Widths);
        EXPECT_EQ(right, c.RightAligned);
        EXPECT_EQ(byValue, c.ByValue);
        EXPECT_EQ(list.DefaultSortColumn(), c.DefaultSort);
        // With no stored settings the current sort column is the default one, for example column 6
        // (Date Due) for invoices.
        EXPECT_EQ(list.SortColumn(), c.DefaultSort);
        EXPECT_EQ(list.HelpContext(), c.Help);
        EXPECT_STREQ(list.ColumnsSetting(), c.ColumnsSetting);
        // The company name "Hart & Sons" appears with its ampersand doubled as "Hart && Sons"
        // ahead of the capitalised plural.
        EXPECT_EQ(list.Title(), std::string("Hart && Sons - ") + c.Capitals);
    }
    EXPECT_EQ(GetKindName(tkCreditNote, true, false), "Credit Note");
}

// Builds one row per invoice or credit note and checks every cell, the note flag and that no such
// row is voided.
TEST_F(TransactionListsTest, InvoiceAndCreditNoteRowsShowEveryColumn) {
    struct TCase {
        TTransactionList* List;
        TInvoice* Item;
        Texts Cells;
        bool HasNote;
    } cases[] = {
        {&Invoices,
         Co.I1,
         {"10/01/10", "ACME", "Acme & Co", "A-100", "$100.00", "$60.00", "10/02/10", "Part Paid"},
         false},
        // Nothing left to pay: the balance is blank.
        {&Invoices,
         Co.I2,
         {"05/02/10", "ACME", "Acme & Co", "A-101", "$250.00", "", "05/03/10", "Paid"},
         false},
        {&Invoices,
         Co.I3,
         {"01/03/10", "BETA", "beta supplies", "B-1", "$80.00", "$80.00", "31/03/10", "Unpaid"},
         true},
        // A supplier that is not there.
        {&Invoices,
         Co.I4,
         {"15/03/10", "<>", "UnKnown", "X-1", "$70.00", "$70.00", "14/04/10", "Unpaid"},
         false},
        // A credit note's amount is shown positive.
        {&Credits, Co.C1, {"12/03/10", "ACME", "Acme & Co", "CN-1", "$30.00", "Available"}, false},
        {&Credits, Co.C2, {"20/02/10", "BETA", "beta supplies", "CN-2", "$20.00", "Used"}, false},
    };
    // For rows that are not voided, each cell's markup equals its plain text, even in the
    // right-aligned Amount and Balance columns; I1 shows the derived numbers: 100.00 less the
    // 40.00 P1 paid gives "$60.00" and "Part Paid".
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item->GetReference());
        TListRow row = c.List->Row(*c.Item);
        EXPECT_EQ(Cells(*c.List, row), c.Cells);
        EXPECT_EQ(row.HasNote, c.HasNote);
        EXPECT_FALSE(row.Voided);
        for (int col = 0; col < c.List->ColumnCount(); ++col)
            EXPECT_EQ(c.List->CellMarkup(row, col), c.Cells[static_cast<size_t>(col)]);
    }
    // A credit note's Amount is made positive (-3000 becomes 3000) while its Balance keeps the
    // sign, which is what the status sort relies on later.
    TListRow c1 = Credits.Row(*Co.C1);
    EXPECT_EQ(c1.Amount, 3000);
    EXPECT_EQ(c1.Balance, -3000);
    EXPECT_EQ(c1.Status, TTxStatus::Available);
    EXPECT_EQ(Invoices.Row(*Co.I1).Status, TTxStatus::PartPaid);
}

// Builds payment rows: the method's name, the reference and the bank account as number and name,
// with supplier cells empty when the supplier LRN matches no supplier.
TEST_F(TransactionListsTest, PaymentRowsNameMethodAndAccount) {
    struct TCase {
        TPayment* Item;
        Texts Cells;
        bool HasNote;
    } cases[] = {
        {Co.P1,
         {"20/01/10", "ACME", "Acme & Co", "$40.00", "Cheque", "CHQ1", "12-3456-0001 Main Account"},
         false},
        {Co.P2,
         {"01/03/10", "ACME", "Acme & Co", "$250.00", "Internet Banking", "IB1",
          "12-3456-0002 Savings"},
         false},
        // Cash has no bank account.
        {Co.P3, {"28/02/10", "BETA", "beta supplies", "$30.00", "Cash", "CASH1", ""}, false},
        // A supplier that is not there leaves both supplier cells empty.
        {Co.P5, {"20/03/10", "", "", "$15.00", "Cash", "CASH2", ""}, true},
    };
    // Every payment that is not voided reports the Paid status; P5 alone carries a note
    // ("Refund?").
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item->GetReference());
        TListRow row = Payments.Row(*c.Item);
        EXPECT_EQ(Cells(Payments, row), c.Cells);
        EXPECT_EQ(row.HasNote, c.HasNote);
        EXPECT_EQ(row.Status, TTxStatus::Paid);
        EXPECT_FALSE(row.Voided);
    }

    // A voided payment keeps its amount; its texts are red, the amount right-aligned too.
    TListRow voided = Payments.Row(*Co.P4);
    // Voiding changes no cell text: P4 shows its 60.00 and its account like any other cheque.
    EXPECT_EQ(Cells(Payments, voided), (Texts{"15/03/10", "ACME", "Acme & Co", "$60.00", "Cheque",
                                              "CHQ2", "12-3456-0001 Main Account"}));
    EXPECT_TRUE(voided.Voided);
    EXPECT_EQ(voided.Status, TTxStatus::Void);
    // A voided row's markup wraps each text in a red FONT tag; in the right-aligned Amount column
    // (3) the alignment paragraph wraps the coloured text, not the reverse.
    EXPECT_EQ(Payments.CellMarkup(voided, 0), "<FONT color=\"clred\">15/03/10</FONT>");
    EXPECT_EQ(Payments.CellMarkup(voided, 3),
              "<P align=\"right\"><FONT color=\"clred\">$60.00</FONT></P>");
    EXPECT_EQ(Payments.CellMarkup(voided, 5), "<FONT color=\"clred\">CHQ2</FONT>");

    // A payment's amount is shown when zero; an account that is gone leaves its cell empty.
    Co.P1->Rec.Amount = 0;
    // An account LRN not among the company's accounts; the expected row leaves the Bank Account
    // cell empty rather than failing.
    Co.P1->Rec.Bank_Account = 77;
    // Text[3] is the Amount column and Text[6] the Bank Account column of the payment grid.
    TListRow zero = Payments.Row(*Co.P1);
    EXPECT_EQ(zero.Text[3], "$0.00");
    EXPECT_EQ(zero.Text[6], "");
}

// Checks each kind's filter items, which transactions each filter index admits in the default
// sort, that lists admit only their own kind, and how out-of-range indexes are treated.
TEST_F(TransactionListsTest, FiltersAdmitTheirTransactions) {
    // A filter index is the position of its item: for payments "All" is 0, "Cash" 1, "Voided" 2,
    // and the accounts follow from pfFirstBankAccount, which the settings tests show is 3 (Savings
    // is stored as 4).
    EXPECT_EQ(Invoices.FilterItems(), (Texts{"All", "Unpaid", "Paid", "Part Paid"}));
    EXPECT_EQ(Credits.FilterItems(), (Texts{"All", "Available", "Used"}));
    // Each bank account after "Voided", in the list's (number) order.
    EXPECT_EQ(Payments.FilterItems(), (Texts{"All", "Cash", "Voided", "12-3456-0001 Main Account",
                                             "12-3456-0002 Savings"}));

    // The invoice default sorts by due date ascending: A-090 due 10/12/09, D-1 01/01/10, A-100
    // 10/02/10, A-101 05/03/10, B-0 25/03/10, B-1 31/03/10, X-1 14/04/10; payments run by date
    // from CHQ0 (15/12/09) to CASH2 (20/03/10).
    struct TCase {
        TTransactionList* List;
        int Filter;
        Texts References; // in the default order
    } cases[] = {
        // By due date; the part-paid invoice counts as unpaid, paid and part paid at once.
        {&Invoices, ifAll, {"A-090", "D-1", "A-100", "A-101", "B-0", "B-1", "X-1"}},
        {&Invoices, ifUnpaid, {"A-090", "A-100", "B-1", "X-1"}},
        {&Invoices, ifPaid, {"D-1", "A-100", "A-101", "B-0"}},
        {&Invoices, ifPartPaid, {"A-100"}},
        {&Credits, cfAll, {"CN-2", "CN-1"}},
        {&Credits, cfAvailable, {"CN-1"}},
        {&Credits, cfUsed, {"CN-2"}},
        // By date; the voided payment only under "Voided"; "Cash" whatever the account.
        {&Payments, pfAll, {"CHQ0", "CHQ1", "CASH1", "IB1", "CASH2"}},
        {&Payments, pfCash, {"CASH1", "CASH2"}},
        {&Payments, pfVoided, {"CHQ2"}},
        {&Payments, pfFirstBankAccount, {"CHQ0", "CHQ1"}},
        {&Payments, pfFirstBankAccount + 1, {"IB1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(GetKindName(c.List->Kind(), false, false) + " " + std::to_string(c.Filter));
        // SetFilter and FilterIndex round-trip, and Rows applies the current filter and sort each
        // time it is called.
        c.List->SetFilter(c.Filter);
        EXPECT_EQ(c.List->FilterIndex(), c.Filter);
        EXPECT_EQ(References(c.List->Rows()), c.References);
    }
    // After the last case the account behind the chosen item (index 4) is the Savings account.
    EXPECT_EQ(Payments.FilterAccount(), Co.Savings);

    // Every list keeps to its own kind.
    Invoices.SetFilter(ifAll);
    Credits.SetFilter(cfAll);
    Payments.SetFilter(pfAll);
    // Even under "All", a list rejects transactions of another kind: the invoice list refuses the
    // credit note C1 and the payment P1.
    EXPECT_FALSE(Invoices.Admits(*Co.C1));
    EXPECT_FALSE(Invoices.Admits(*Co.P1));
    EXPECT_FALSE(Credits.Admits(*Co.I1));
    EXPECT_FALSE(Payments.Admits(*Co.I1));

    // An index beyond the items is "All".
    Payments.SetFilter(9);
    // Index 9 is beyond the five payment items, so the list falls back to "All" and no account is
    // chosen; -1 falls back the same way for credit notes.
    EXPECT_EQ(Payments.FilterIndex(), pfAll);
    EXPECT_EQ(Payments.FilterAccount(), nullptr);
    Credits.SetFilter(-1);
    EXPECT_EQ(Credits.FilterIndex(), cfAll);
}

// Checks that the cut-off removes old transactions before any filter is applied, by transaction
// date rather than due date.
TEST_F(TransactionListsTest, TheCutOffComesBeforeEveryFilter) {
    // With 31/12/2009 as the cut-off, A-090 (10/11/09), D-1 (01/12/09) and CHQ0 (15/12/09) drop
    // out, so the Main Account filter keeps only CHQ1.
    Sys.SetCutoffPeriod(cpThreeMonths); // from 31/12/2009
    EXPECT_EQ(References(Invoices.Rows()), (Texts{"A-100", "A-101", "B-0", "B-1", "X-1"}));
    Invoices.SetFilter(ifPaid);
    EXPECT_EQ(References(Invoices.Rows()), (Texts{"A-100", "A-101", "B-0"}));
    Payments.SetFilter(pfFirstBankAccount);
    EXPECT_EQ(References(Payments.Rows()), (Texts{"CHQ1"}));
    // An invoice due after the cut-off but dated before it stays out.
    Co.I5->Rec.Date_Due = EncodeDate(2010, 4, 30);
    // I5 is still dated 10/11/09, so a due date after the cut-off does not bring it back.
    EXPECT_FALSE(Invoices.Admits(*Co.I5));

    // Back to all data, setting the filter again shows CHQ0 once more.
    Sys.SetCutoffPeriod(cpAllData);
    Payments.SetFilter(pfFirstBankAccount);
    EXPECT_EQ(References(Payments.Rows()), (Texts{"CHQ0", "CHQ1"}));
}

// Checks sorting by value for money and date columns and by case-insensitive text otherwise, and
// that SortValueOf gives the values the grid's own sort uses.
TEST_F(TransactionListsTest, ColumnsSortByValueOrByTextIgnoringCase) {
    struct TCase {
        TTransactionList* List;
        int Column;
        TSortDirection Direction;
        Texts References;
    } cases[] = {
        // Amounts by value ("$100.00" would come before "$50.00" as text).
        {&Invoices, 4, sdAscending, {"B-0", "A-090", "D-1", "X-1", "B-1", "A-100", "A-101"}},
        // Balances by value, blanks (zero) first.
        {&Invoices, 5, sdAscending, {"A-101", "B-0", "D-1", "A-090", "A-100", "X-1", "B-1"}},
        // Due dates by value, backwards.
        {&Invoices, 6, sdDescending, {"X-1", "B-1", "B-0", "A-101", "A-100", "D-1", "A-090"}},
        // Names ignoring case; equal names keep the list's order either way.
        {&Invoices, 2, sdAscending, {"A-100", "A-101", "A-090", "B-1", "B-0", "D-1", "X-1"}},
        {&Invoices, 2, sdDescending, {"X-1", "D-1", "B-1", "B-0", "A-100", "A-101", "A-090"}},
        // Dates by value ("15/12/09" would come after "01/03/10" as text).
        {&Payments, 0, sdDescending, {"CASH2", "IB1", "CASH1", "CHQ1", "CHQ0"}},
        {&Payments, 4, sdAscending, {"CASH1", "CASH2", "CHQ1", "CHQ0", "IB1"}},
    };
    // Descending rows are the expected ascending order reversed except for ties, which keep that
    // same order in both directions, as the two name cases show.
    for (const TCase& c : cases) {
        // The direction converts to true when descending, which the settings tests store as 1.
        SCOPED_TRACE(std::to_string(c.Column) + (c.Direction ? " down" : " up"));
        c.List->SetSort(c.Column, c.Direction);
        EXPECT_EQ(References(c.List->Rows()), c.References);
    }

    // A credit note's status sorts by its balance: the larger credit first, then the smaller,
    // then the used one.
    Co.AddInvoice(Co.Beta->Rec.LRN, EncodeDate(2010, 3, 30), -5000, 0, "CN-3");
    // Column 5 sorts credit notes by their signed balance: CN-3 at -5000, CN-1 at -3000, then the
    // used CN-2 at 0.
    Credits.SetSort(5, sdAscending);
    EXPECT_EQ(References(Credits.Rows()), (Texts{"CN-3", "CN-1", "CN-2"}));

    // The same values for the grid's own sort, taken from the records.
    for (auto [list, column] : {std::pair{&Invoices, 4},
                                {&Invoices, 5},
                                {&Invoices, 6},
                                {&Credits, 0},
                                {&Credits, 4},
                                {&Credits, 5},
                                {&Payments, 0},
                                {&Payments, 3}}) {
        // For each value column, every pair of neighbouring rows sorted ascending must have
        // non-decreasing SortValueOf values.
        SCOPED_TRACE(GetKindName(list->Kind(), false, false) + " " + std::to_string(column));
        list->SetSort(column, sdAscending);
        const std::vector<TListRow> rows = list->Rows();
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(list->SortValueOf(*rows[i - 1].Tx, column),
                      list->SortValueOf(*rows[i].Tx, column));
    }
    // Column 4 gives the positive amount and column 5 the signed balance; I1's balance is 10000 -
    // 4000 = 6000; a text column such as 2 gives 0.
    EXPECT_EQ(Credits.SortValueOf(*Co.C1, 4), 3000);
    EXPECT_EQ(Credits.SortValueOf(*Co.C1, 5), -3000);
    EXPECT_EQ(Invoices.SortValueOf(*Co.I1, 5), 6000);
    EXPECT_EQ(Invoices.SortValueOf(*Co.I1, 2), 0);

    // A column outside the grid sorts by the default one.
    Invoices.SetSort(12, sdAscending);
    // Column 12 lies outside the eight invoice columns, so the default column 6 is used; -1 on
    // payments falls back to column 0.
    EXPECT_EQ(Invoices.SortColumn(), 6);
    Payments.SetSort(-1, sdAscending);
    EXPECT_EQ(Payments.SortColumn(), 0);
}

// Checks which actions a single selected transaction enables and that every request exists exactly
// when its action is enabled; Delete/Void follows Edit in every case.
TEST_F(TransactionListsTest, ActionsFollowTheStatus) {
    struct TCase {
        TTransactionList* List;
        TTxItem* Item;
        bool Edit, Extra;
    } cases[] = {
        // Part paid: viewed and paid, not edited or deleted.
        {&Invoices, Co.I1, false, true},
        {&Invoices, Co.I2, false, false},
        {&Invoices, Co.I3, true, true},
        {&Credits, Co.C1, true, true},
        {&Credits, Co.C2, false, false},
        {&Payments, Co.P1, true, false},
        {&Payments, Co.P5, true, false},
        // Voided, or of a supplier marked deleted: neither edited nor voided.
        {&Payments, Co.P4, false, false},
        {&Payments, Co.PD, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item->GetReference());
        // Selecting exactly one transaction makes it the current one that the actions and requests
        // work on.
        c.List->Select({c.Item});
        EXPECT_EQ(c.List->Current(), c.Item);
        TListActions a = c.List->Actions();
        EXPECT_TRUE(a.View.Enabled);
        EXPECT_TRUE(a.Note.Enabled);
        EXPECT_EQ(a.Edit.Enabled, c.Edit);
        EXPECT_EQ(a.DeleteVoid.Enabled, c.Edit);
        EXPECT_EQ(a.Extra.Enabled, c.Extra);
        EXPECT_TRUE(a.New.Enabled);
        EXPECT_TRUE(a.Learn.Enabled);
        // Viewing is always possible for a current transaction; editing and the extra action
        // depend on its status.
        EXPECT_EQ(static_cast<bool>(c.List->ViewRequest()), true);
        EXPECT_EQ(static_cast<bool>(c.List->EditRequest()), c.Edit);
        EXPECT_EQ(static_cast<bool>(c.List->ExtraRequest()), c.Extra);

        // With none or several rows selected only entering and learning are left.
        for (std::vector<TTxItem*> selection :
             {std::vector<TTxItem*>{}, std::vector<TTxItem*>{c.Item, c.Item}}) {
            // Two entries count as several even when both are the same transaction, so there is no
            // current one.
            c.List->Select(selection);
            EXPECT_EQ(c.List->Current(), nullptr);
            a = c.List->Actions();
            EXPECT_FALSE(a.View.Enabled || a.Note.Enabled || a.Edit.Enabled ||
                         a.DeleteVoid.Enabled || a.Extra.Enabled);
            EXPECT_TRUE(a.New.Enabled && a.Learn.Enabled);
            EXPECT_FALSE(c.List->ViewRequest() || c.List->EditRequest() || c.List->ExtraRequest());
            // Without a current transaction DeleteOrVoid does nothing and returns false before
            // asking anything.
            EXPECT_FALSE(c.List->DeleteOrVoid(*Asked));
        }
    }
}

// A supplier marked deleted blocks editing, deleting and paying its invoices and credit notes,
// whatever their status.
TEST_F(TransactionListsTest, ItemsOfASupplierMarkedDeletedAreNeitherChangedNorPaid) {
    // Nothing owing overall: an unpaid invoice against an available credit note of its sum.
    TInvoice* open = Co.AddInvoice(Co.Delta->Rec.LRN, TListCompany::D(2010, 1, 5), 4000,
                                   TListCompany::D(2010, 2, 5), "D-2");
    TInvoice* credit =
        Co.AddInvoice(Co.Delta->Rec.LRN, TListCompany::D(2010, 1, 6), -4000, 0, "D-CN");
    TScriptedUserDialogs dialogs;
    Asked = &dialogs;
    // Both D-2 (unpaid) and D-CN (available) would be editable and payable for an active supplier.
    for (auto [list, item] : {std::pair{&Invoices, open}, std::pair{&Credits, credit}}) {
        SCOPED_TRACE(item->GetReference());
        list->Select({item});
        const TListActions a = list->Actions();
        EXPECT_TRUE(a.View.Enabled);
        EXPECT_FALSE(a.Edit.Enabled);
        EXPECT_FALSE(a.DeleteVoid.Enabled);
        EXPECT_FALSE(a.Extra.Enabled);
        EXPECT_FALSE(list->EditRequest() || list->ExtraRequest());
        EXPECT_FALSE(list->DeleteOrVoid(*Asked));
        // The refused delete leaves the record in the company.
        EXPECT_NE(Sys.Invoices.FindByLRN(item->Rec.LRN), nullptr);
    }
    // The refusals happened before any question was put to the scripted dialogs.
    EXPECT_TRUE(dialogs.Asked.empty());

    // Active again, it is offered as any other.
    Co.Delta->Rec.Tagged_As_Deleted = 0;
    // Clearing Tagged_As_Deleted is enough: Actions reads the supplier's state when called,
    // without any notification.
    Invoices.Select({open});
    EXPECT_TRUE(Invoices.Actions().Edit.Enabled);
    EXPECT_TRUE(Invoices.Actions().Extra.Enabled);
}

// Checks the captions and images the actions carry for each kind, including the note caption that
// depends on whether a note exists.
TEST_F(TransactionListsTest, CaptionsNameTheKind) {
    Invoices.Select({Co.I1});
    TListActions a = Invoices.Actions();
    EXPECT_EQ(a.TaskGroupCaption, "Manage Invoices");
    EXPECT_EQ(a.TaskGroupImage, 10);
    EXPECT_EQ(a.New.Caption, "Enter a new invoice");
    EXPECT_EQ(a.View.Caption, "View this invoice");
    EXPECT_EQ(a.Edit.Caption, "Edit this invoice");
    EXPECT_EQ(a.DeleteVoid.Caption, "Delete this invoice");
    EXPECT_EQ(a.Note.Caption, "Attach a note to this invoice");
    // I1 has no note, so the action offers to attach one; I3's "Check GST" note switches it to
    // editing.
    EXPECT_EQ(a.Note.ImageIndex, imgAttachNote);
    EXPECT_EQ(a.Learn.Caption, "Learn about invoices");
    EXPECT_EQ(a.Extra.Caption, "Pay this invoice");
    EXPECT_TRUE(a.Extra.Visible);
    EXPECT_EQ(a.ReportGroupCaption, "Invoice Reports");
    // Asserted so the indexing below stays in range.
    ASSERT_EQ(a.Reports.size(), 3u);
    EXPECT_STREQ(a.Reports[1].Caption, "Invoices due in X days");
    EXPECT_STREQ(a.Reports[1].Name, "invoices-due");

    // A transaction with a note offers to edit it.
    Invoices.Select({Co.I3});
    a = Invoices.Actions();
    EXPECT_EQ(a.Note.Caption, "Edit the note for this invoice");
    EXPECT_EQ(a.Note.ImageIndex, imgEditNote);

    // Nothing is selected in the credit note list, yet Actions still supplies all kind captions.
    a = Credits.Actions();
    EXPECT_EQ(a.TaskGroupCaption, "Manage Credit Notes");
    EXPECT_EQ(a.TaskGroupImage, 10);
    EXPECT_EQ(a.New.Caption, "Enter a new credit note");
    EXPECT_EQ(a.DeleteVoid.Caption, "Delete this credit note");
    EXPECT_EQ(a.Learn.Caption, "Learn about credit notes");
    EXPECT_EQ(a.Extra.Caption, "Use this credit note");
    EXPECT_EQ(a.ReportGroupCaption, "Credit Note Reports");
    ASSERT_EQ(a.Reports.size(), 1u);
    EXPECT_STREQ(a.Reports[0].Caption, "Available credit notes list");

    Payments.Select({Co.P5});
    a = Payments.Actions();
    EXPECT_EQ(a.TaskGroupCaption, "Manage Payments");
    EXPECT_EQ(a.TaskGroupImage, 8);
    EXPECT_EQ(a.DeleteVoid.Caption, "Void this payment");
    EXPECT_TRUE(a.DeleteVoid.Visible);
    EXPECT_EQ(a.Note.Caption, "Edit the note for this payment");
    EXPECT_EQ(a.Learn.Caption, "Learn about payments");
    // Payments offer no extra action at all.
    EXPECT_FALSE(a.Extra.Visible);
    EXPECT_EQ(a.ReportGroupCaption, "Payment Reports");
    ASSERT_EQ(a.Reports.size(), 2u);
    EXPECT_STREQ(a.Reports[0].Caption, "Summarised Payments list");
    EXPECT_STREQ(a.Reports[1].Caption, "Detailed Payments List");
}

// Checks that each request names the entry screen, mode and origin for the kind and carries the
// record's LRN, which FindRequestRecord turns back into the transaction.
TEST_F(TransactionListsTest, RequestsOpenTheEntryScreenOfTheKind) {
    using A = TScreenAction;
    using M = TEntryMode;
    using O = TEntryOrigin;
    // The cases array is initialised in order, so a Select inside one element's comma expression
    // also decides the requests of the elements after it, for example EditRequest on I3.
    struct TCase {
        std::optional<TScreenRequest> Request;
        A Asked;
        M Mode;
        O Origin;
        TTxItem* Record; // by number, never by address
    } cases[] = {
        {Invoices.NewRequest(), A::EnterInvoice, M::New, O::TransactionList, nullptr},
        {Credits.NewRequest(), A::EnterCreditNote, M::New, O::TransactionList, nullptr},
        {Payments.NewRequest(), A::EnterPayment, M::New, O::TransactionList, nullptr},
        {(Invoices.Select({Co.I3}), Invoices.ViewRequest()), A::EnterInvoice, M::View,
         O::TransactionList, Co.I3},
        {Invoices.EditRequest(), A::EnterInvoice, M::Edit, O::TransactionList, Co.I3},
        {Invoices.ExtraRequest(), A::EnterPayment, M::New, O::InvoiceList, Co.I3},
        {(Credits.Select({Co.C1}), Credits.EditRequest()), A::EnterCreditNote, M::Edit,
         O::TransactionList, Co.C1},
        {Credits.ExtraRequest(), A::EnterPayment, M::New, O::CreditNoteList, Co.C1},
        {(Payments.Select({Co.P4}), Payments.ViewRequest()), A::EnterPayment, M::View,
         O::TransactionList, Co.P4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Record ? c.Record->GetReference() : "none");
        ASSERT_TRUE(c.Request);
        EXPECT_EQ(c.Request->Action, c.Asked);
        EXPECT_EQ(c.Request->Mode, c.Mode);
        EXPECT_EQ(c.Request->Origin, c.Origin);
        // Invoices and credit notes are both TInvoice records, so only a payment gives the Payment
        // record kind.
        const TRecordKind kind = !c.Record                           ? TRecordKind::None
                                 : dynamic_cast<TPayment*>(c.Record) ? TRecordKind::Payment
                                                                     : TRecordKind::Invoice;
        EXPECT_EQ(c.Request->RecordKind, kind);
        // The record is carried as its LRN, or 0 when there is none.
        EXPECT_EQ(c.Request->Record, c.Record ? c.Record->GetLRN() : 0);
        // The number finds the transaction in the company.
        EXPECT_EQ(FindRequestRecord(Sys, *c.Request), c.Record);
    }
}

// Checks that deleting asks first, does nothing on "no", and on "yes" removes the invoice, drops
// the selection and notifies screens.
TEST_F(TransactionListsTest, DeletingAskedAndAnswered) {
    TScriptedUserDialogs dialogs;
    Asked = &dialogs;
    TListReceiver receiver(Invoices);
    // The receiver relays notifications to the invoice list, as a screen would.
    Sys.RegisterScreen(&receiver);

    // A part-paid invoice is not offered: nothing is asked.
    Invoices.Select({Co.I1});
    // I1 is part paid, so delete is refused without a question.
    EXPECT_FALSE(Invoices.DeleteOrVoid(*Asked));
    EXPECT_TRUE(dialogs.Asked.empty());

    Invoices.Select({Co.I3});
    dialogs.Yes = false;
    EXPECT_FALSE(Invoices.DeleteOrVoid(*Asked));
    ASSERT_EQ(dialogs.Asked.size(), 1u);
    // rfind with position 0 only tests whether the question starts with this text.
    EXPECT_EQ(dialogs.Asked[0].rfind("Are you sure you want to delete this invoice?", 0), 0u);
    EXPECT_EQ(Sys.Invoices.FindByLRN(Co.I3->Rec.LRN), Co.I3);
    EXPECT_EQ(Invoices.Current(), Co.I3);

    dialogs.Yes = true;
    const LRN lrn = Co.I3->Rec.LRN;
    // The answer is now yes: the record leaves the company, the current transaction is cleared and
    // B-1 leaves the rows.
    EXPECT_TRUE(Invoices.DeleteOrVoid(*Asked));
    EXPECT_EQ(Sys.Invoices.FindByLRN(lrn), nullptr);
    EXPECT_EQ(Invoices.Current(), nullptr);
    EXPECT_EQ(References(Invoices.Rows()), (Texts{"A-090", "D-1", "A-100", "A-101", "B-0", "X-1"}));
    // The row went while its invoice still existed.
    ASSERT_FALSE(receiver.Refresh.empty());
    // The first mask the list returned is the single-row refresh, showing the list heard the
    // change while I3 could still be found.
    EXPECT_EQ(receiver.Refresh.front(), lrRow | lrActions);
    // Unregistered before the receiver goes out of scope at the end of the test.
    Sys.UnregisterScreen(&receiver);

    // Not registered as a screen, the list still forgets what it deleted.
    Credits.Select({Co.C1});
    // With no receiver, the credit note list still drops CN-1 from its selection and rows.
    EXPECT_TRUE(Credits.DeleteOrVoid(*Asked));
    EXPECT_EQ(Credits.Current(), nullptr);
    EXPECT_EQ(References(Credits.Rows()), (Texts{"CN-2"}));
}

// Checks that voiding asks for a reason, marks the payment void with it and makes its invoice and
// credit note open again.
TEST_F(TransactionListsTest, VoidingAPaymentGivesItsInvoicesBack) {
    TScriptedUserDialogs dialogs;
    Asked = &dialogs;

    // Of a supplier marked deleted: not offered.
    Payments.Select({Co.PD});
    // PD belongs to the supplier marked deleted, so nothing is asked.
    EXPECT_FALSE(Payments.DeleteOrVoid(*Asked));
    EXPECT_TRUE(dialogs.Asked.empty());

    // Cancelled: nothing changes.
    Payments.Select({Co.P3});
    // Yes is still true but Reason is empty, so the reason prompt reads as cancelled and P3 stays
    // as it was.
    EXPECT_FALSE(Payments.DeleteOrVoid(*Asked));
    EXPECT_FALSE(Co.P3->IsVoid());

    dialogs.Reason = "Wrong supplier";
    // With a reason given, the last thing asked is the reason prompt and P3 becomes void.
    EXPECT_TRUE(Payments.DeleteOrVoid(*Asked));
    EXPECT_EQ(dialogs.Asked.back(), "Please enter a reason for voiding this payment.");
    EXPECT_TRUE(Co.P3->IsVoid());
    EXPECT_EQ(Co.P3->Rec.Void_Reason, "Wrong supplier");
    // Now only under "Voided", and neither edited nor voided again.
    EXPECT_EQ(References(Payments.Rows()), (Texts{"CHQ0", "CHQ1", "IB1", "CASH2"}));
    // Voided payments sort by date: CASH1 (28/02/10) before CHQ2 (15/03/10).
    Payments.SetFilter(pfVoided);
    EXPECT_EQ(References(Payments.Rows()), (Texts{"CASH1", "CHQ2"}));
    // A voided cash payment no longer appears under "Cash".
    Payments.SetFilter(pfCash);
    EXPECT_EQ(References(Payments.Rows()), (Texts{"CASH2"}));
    EXPECT_FALSE(Payments.Actions().Edit.Enabled);
    EXPECT_FALSE(Payments.Actions().DeleteVoid.Enabled);
    // The invoice is unpaid and the credit note available again.
    EXPECT_EQ(Invoices.Row(*Co.I7).Text[7], "Unpaid");
    Credits.SetFilter(cfAvailable);
    // CN-2 is available again and sorts by date before CN-1.
    EXPECT_EQ(References(Credits.Rows()), (Texts{"CN-2", "CN-1"}));
    Credits.Select({Co.C2});
    EXPECT_TRUE(Credits.Actions().Extra.Enabled);
}

// Checks that editing a note passes the current note and kind text to the editor, stores only a
// saved result and broadcasts just that one change.
TEST_F(TransactionListsTest, NotesAreStoredAndBroadcast) {
    TBroadcastLog log;
    Sys.RegisterScreen(&log);
    TNoteDialogs dialogs;

    struct TCase {
        TTransactionList* List;
        TTxItem* Item;
        const char* KindText;
        TChanged What;
    } cases[] = {
        {&Invoices, Co.I3, "an Invoice", TChanged::Invoice},
        {&Credits, Co.C1, "a Credit Note", TChanged::Invoice},
        {&Payments, Co.P5, "a Payment", TChanged::Payment},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.KindText);
        const std::string before = c.Item->GetNotes();
        c.List->Select({c.Item});
        // Cleared per case so each check sees only the broadcasts of that case.
        log.Entries.clear();
        dialogs.Save = false;
        // A cancelled edit returns false, leaves the note alone and broadcasts nothing.
        EXPECT_FALSE(c.List->EditNote(dialogs));
        EXPECT_EQ(dialogs.Given, before);
        EXPECT_EQ(dialogs.KindText, c.KindText);
        EXPECT_EQ(c.Item->GetNotes(), before);
        EXPECT_TRUE(log.Entries.empty());

        dialogs.Save = true;
        dialogs.NewText = "Queried by phone";
        EXPECT_TRUE(c.List->EditNote(dialogs));
        EXPECT_EQ(c.Item->GetNotes(), "Queried by phone");
        // Exactly one Changed notification about the item; a credit note is reported as an Invoice
        // change since it is an invoice record.
        EXPECT_EQ(log.Entries, (std::vector<TChange>{{c.What, TChangeKind::Changed, c.Item}}));
        EXPECT_EQ(c.List->Actions().Note.Caption,
                  "Edit the note for this " + GetKindName(c.List->Kind(), false, false));
    }
    Sys.UnregisterScreen(&log);

    Invoices.Select({});
    // With nothing selected there is no note to edit.
    EXPECT_FALSE(Invoices.EditNote(dialogs));
}

// Checks the hint text per column: the note on the date column, the supplier on supplier columns,
// linked payments on balance and status, nothing on the reference, and a red void marker on voided
// payments.
TEST_F(TransactionListsTest, HintsDescribeTheTransaction) {
    // Column 0 of I3 gives its note verbatim.
    EXPECT_EQ(Invoices.Hint(*Co.I3, 0, nullptr), "Check GST");
    EXPECT_NE(Invoices.Hint(*Co.I1, 1, nullptr).find("Acme & Co"), std::string::npos);
    EXPECT_NE(Invoices.Hint(*Co.I1, 2, nullptr).find("Acme & Co"), std::string::npos);
    // The payments linked to an invoice on its balance and status.
    for (int column : {5, 7}) {
        // Columns 5 (Balance) and 7 (Status) both list the payments linked to I1, including CHQ1.
        const std::string hint = Invoices.Hint(*Co.I1, column, nullptr);
        EXPECT_NE(hint.find("CHQ1"), std::string::npos) << column;
    }
    // The Reference column has no hint.
    EXPECT_EQ(Invoices.Hint(*Co.I1, 3, nullptr), "");
    // The invoices a payment settled on its amount.
    EXPECT_NE(Payments.Hint(*Co.P3, 3, nullptr).find("CN-2"), std::string::npos);
    // A voided payment's hints start with the void marker and reason.
    EXPECT_EQ(Payments.Hint(*Co.P4, 0, nullptr)
                  .rfind("<FONT color=\"clred\"> ** VOID : Cheque lost **</FONT>", 0),
              0u);
    // Hints on other columns of a voided payment start with the same void marker.
    EXPECT_EQ(Payments.Hint(*Co.P4, 1, nullptr).rfind("<FONT color=\"clred\"> ** VOID : ", 0), 0u);
}

// Checks the settings keys: the kind's singular name, space included ("credit note"), followed by
// Filter, SortColumn, SortDirection or Row.
TEST_F(TransactionListsTest, SettingsKeysBeginWithTheKindWord) {
    struct TCase {
        TTxKind Kind;
        const char *Filter, *SortColumn, *SortDirection, *Row;
    } cases[] = {
        {tkInvoice, "invoiceFilter", "invoiceSortColumn", "invoiceSortDirection", "invoiceRow"},
        {tkCreditNote, "credit noteFilter", "credit noteSortColumn", "credit noteSortDirection",
         "credit noteRow"},
        {tkPayment, "paymentFilter", "paymentSortColumn", "paymentSortDirection", "paymentRow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter);
        TMapSettings settings;
        TTransactionList list(Sys, c.Kind, &settings);
        // Building a list only reads settings.
        EXPECT_EQ(settings.Writes, 0);
        // A filter change is stored at once under FilterSettings, before any grid settings are
        // written.
        list.SetFilter(2);
        EXPECT_EQ(settings.Values,
                  (std::map<std::string, int>{{std::string("FilterSettings/") + c.Filter, 2}}));
        // Sort and row reach the store only when WriteGridSettings is called; descending is
        // written as 1.
        list.SetSort(1, sdDescending);
        list.SetCurrentRow(3);
        list.WriteGridSettings();
        EXPECT_EQ(settings.Values,
                  (std::map<std::string, int>{{std::string("FilterSettings/") + c.Filter, 2},
                                              {std::string("GridSettings/") + c.SortColumn, 1},
                                              {std::string("GridSettings/") + c.SortDirection, 1},
                                              {std::string("GridSettings/") + c.Row, 3}}));

        // Read back by the next screen.
        TTransactionList again(Sys, c.Kind, &settings);
        // A second list over the same store starts from what the first one wrote.
        EXPECT_EQ(again.FilterIndex(), 2);
        EXPECT_EQ(again.SortColumn(), 1);
        EXPECT_EQ(again.SortDirection(), sdDescending);
        EXPECT_EQ(again.StoredRow(), 3);
    }
}

// Checks that stored values outside the list's ranges fall back to defaults while valid ones are
// still used.
TEST_F(TransactionListsTest, StoredSettingsOutOfRangeAreIgnored) {
    TMapSettings settings;
    settings.Values = {{"FilterSettings/invoiceFilter", 7},
                       {"GridSettings/invoiceSortColumn", 99},
                       {"GridSettings/invoiceSortDirection", 1},
                       {"GridSettings/invoiceRow", 8}};
    TTransactionList list(Sys, tkInvoice, &settings);
    // Index 7 is beyond the four invoice filter items, so "All" is used.
    EXPECT_EQ(list.FilterIndex(), ifAll);
    // Column 99 falls back to the default column 6, while the stored direction 1 still gives
    // descending.
    EXPECT_EQ(list.SortColumn(), 6);
    EXPECT_EQ(list.SortDirection(), sdDescending);
    // The row is restored only when it lies within the rows.
    EXPECT_EQ(list.RowToRestore(7), 0);
    EXPECT_EQ(list.RowToRestore(8), 8);
    settings.Values["GridSettings/invoiceRow"] = 0;
    // ReadSettings reads the store again; a stored 0 gives 0 and 1 within 7 rows gives 1.
    list.ReadSettings();
    EXPECT_EQ(list.RowToRestore(7), 0);
    settings.Values["GridSettings/invoiceRow"] = 1;
    list.ReadSettings();
    EXPECT_EQ(list.RowToRestore(7), 1);

    // The payment filter's bank account by its place after "Voided".
    TMapSettings paymentSettings;
    // Index 4 is the second item after "Voided", so the filter picks Savings and admits only IB1.
    paymentSettings.Values = {{"FilterSettings/paymentFilter", 4}};
    TTransactionList payments(Sys, tkPayment, &paymentSettings);
    EXPECT_EQ(payments.FilterAccount(), Co.Savings);
    EXPECT_EQ(References(payments.Rows()), (Texts{"IB1"}));
}

// Checks the refresh mask each list returns per notification; the invoice and credit note lists
// answer alike, and some changes touch only one kind.
TEST_F(TransactionListsTest, NotificationsSayWhatToRefresh) {
    struct TCase {
        TChange Change;
        unsigned InvoiceList, PaymentList;
    } cases[] = {
        {{TChanged::Invoice, TChangeKind::Changed, Co.I1}, lrRow | lrActions, lrNone},
        {{TChanged::Invoice, TChangeKind::Added, Co.I1}, lrRow | lrActions, lrNone},
        {{TChanged::Payment, TChangeKind::Changed, Co.P1}, lrNone, lrRow | lrActions},
        {{TChanged::Supplier, TChangeKind::Changed, Co.Acme},
         lrSupplierRows | lrActions,
         lrSupplierRows | lrActions},
        {{TChanged::Supplier, TChangeKind::Added, Co.Acme}, lrNone, lrNone},
        {{TChanged::BankAccount, TChangeKind::Changed, Co.Main}, lrNone, lrFilterItems | lrAllRows},
        {{TChanged::PaymentMethod, TChangeKind::Changed, Co.Cash},
         lrNone,
         lrFilterItems | lrAllRows},
        {{TChanged::Period, TChangeKind::Changed}, lrGrid | lrActions, lrGrid | lrActions},
        {{TChanged::Company, TChangeKind::Changed}, lrTitle, lrTitle},
        {{TChanged::Company, TChangeKind::Opened},
         lrTitle | lrFilterItems | lrGrid | lrRestore | lrActions,
         lrTitle | lrFilterItems | lrGrid | lrRestore | lrActions},
        {{TChanged::Account, TChangeKind::General}, lrNone, lrNone},
    };
    // An added supplier changes nothing shown, a changed one its rows; bank account and payment
    // method changes only touch the payment list's items and rows; a company opening refreshes
    // everything and restores the stored row.
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Change));
        EXPECT_EQ(Invoices.HandleBroadcast(c.Change), c.InvoiceList);
        EXPECT_EQ(Credits.HandleBroadcast(c.Change), c.InvoiceList);
        EXPECT_EQ(Payments.HandleBroadcast(c.Change), c.PaymentList);
    }

    // A deleted transaction is current no more.
    Invoices.Select({Co.I3});
    // A Deleted notification for the current transaction clears it.
    Invoices.HandleBroadcast({TChanged::Invoice, TChangeKind::Deleted, Co.I3});
    EXPECT_EQ(Invoices.Current(), nullptr);
    // A changed cut-off refills the grid, which may no longer hold the current transaction.
    Payments.Select({Co.P1});
    // A period change refills the grid, so the current payment is cleared even though P1 would
    // still be admitted.
    Payments.HandleBroadcast({TChanged::Period, TChangeKind::Changed});
    EXPECT_EQ(Payments.Current(), nullptr);
}

// Checks that a company closing writes the grid settings and clears the selection, and that an
// opening reads the next company's values.
TEST_F(TransactionListsTest, CompanyChangesWriteAndReadTheSettings) {
    TMapSettings settings;
    TTransactionList list(Sys, tkCreditNote, &settings);
    list.SetFilter(cfUsed);
    list.SetSort(4, sdDescending);
    list.SetCurrentRow(2);
    list.Select({Co.C2});
    // Closing only asks for the actions to refresh, after writing column 4, direction 1
    // (descending) and row 2.
    EXPECT_EQ(list.HandleBroadcast({TChanged::Company, TChangeKind::Closing}), lrActions);
    EXPECT_EQ(settings.Values["GridSettings/credit noteSortColumn"], 4);
    EXPECT_EQ(settings.Values["GridSettings/credit noteSortDirection"], 1);
    EXPECT_EQ(settings.Values["GridSettings/credit noteRow"], 2);
    EXPECT_EQ(list.Current(), nullptr);

    // The next company's settings.
    settings.Values = {{"FilterSettings/credit noteFilter", 1},
                       {"GridSettings/credit noteSortColumn", 2},
                       {"GridSettings/credit noteRow", 1}};
    // The opened company's store has no direction, so the default ascending is used; filter 1 is
    // Available, so only CN-1 is shown and row 1 is within that one row.
    list.HandleBroadcast({TChanged::Company, TChangeKind::Opened});
    EXPECT_EQ(list.FilterIndex(), cfAvailable);
    EXPECT_EQ(list.SortColumn(), 2);
    EXPECT_EQ(list.SortDirection(), sdAscending);
    EXPECT_EQ(list.RowToRestore(1), 1);
    EXPECT_EQ(References(list.Rows()), (Texts{"CN-1"}));
}

// Checks that adding or removing a bank account rebuilds the payment filter items while keeping
// the chosen account, and falls back to "All" when that account goes.
TEST_F(TransactionListsTest, BankAccountChangesRebuildThePaymentFilter) {
    TMapSettings settings;
    TTransactionList list(Sys, tkPayment, &settings);
    TListReceiver receiver(list);
    Sys.RegisterScreen(&receiver);
    list.SetFilter(pfFirstBankAccount + 1);
    ASSERT_EQ(list.FilterAccount(), Co.Savings);
    // pfFirstBankAccount + 1 is stored as 4, so pfFirstBankAccount is 3.
    EXPECT_EQ(settings.Values["FilterSettings/paymentFilter"], 4);

    // An account numbered before it moves the chosen one down; the filter stays on it.
    auto created = Sys.NewBankAccount();
    // Numbered 12-3456-0000, it sorts before both existing accounts, so every account item moves
    // one place down.
    created->Rec.Bank_Account_Number.Assign("12-3456-0000");
    created->Rec.Bank_Account_Name.Assign("Old Account");
    created->Rec.Payment_Method_LRN = Co.Cheque->Rec.LRN;
    TBank_Account* old = Sys.AddBankAccount(std::move(created));
    // Adding the account sends exactly one notification, asking for new filter items and all rows.
    ASSERT_EQ(receiver.Refresh.size(), 1u);
    EXPECT_EQ(receiver.Refresh[0], lrFilterItems | lrAllRows);
    EXPECT_EQ(receiver.Items, (Texts{"All", "Cash", "Voided", "12-3456-0000 Old Account",
                                     "12-3456-0001 Main Account", "12-3456-0002 Savings"}));
    EXPECT_EQ(list.FilterAccount(), Co.Savings);
    // The list follows the account, not the index: Savings moves from 4 to 5 and the stored filter
    // is rewritten to 5.
    EXPECT_EQ(list.FilterIndex(), 5);
    EXPECT_EQ(settings.Values["FilterSettings/paymentFilter"], 5);
    EXPECT_EQ(References(list.Rows()), (Texts{"IB1"}));

    // The chosen account goes: its item is left out while the notification is handled, and
    // the filter falls back to "All".
    list.SetFilter(pfFirstBankAccount);
    ASSERT_EQ(list.FilterAccount(), old);
    // The new account has no payments, so its filter shows no rows.
    EXPECT_EQ(References(list.Rows()), (Texts{}));
    receiver.Refresh.clear();
    Sys.RemoveBankAccount(old);
    ASSERT_EQ(receiver.Refresh.size(), 1u);
    // Losing the chosen account also resets the filter, which adds grid and actions refreshes to
    // the mask.
    EXPECT_EQ(receiver.Refresh[0], lrFilterItems | lrAllRows | lrGrid | lrActions);
    EXPECT_EQ(receiver.Items, (Texts{"All", "Cash", "Voided", "12-3456-0001 Main Account",
                                     "12-3456-0002 Savings"}));
    // The filter falls back to "All" and stores 0.
    EXPECT_EQ(list.FilterAccount(), nullptr);
    EXPECT_EQ(list.FilterIndex(), pfAll);
    EXPECT_EQ(settings.Values["FilterSettings/paymentFilter"], 0);
    EXPECT_EQ(list.FilterItems().size(), 5u);
    Sys.UnregisterScreen(&receiver);
}

// The company's own settings file: the lists' keys land beside its data file, and nothing is
// read or written while no company is open.
TEST(TransactionListSettingsFileTest, KeysGoBesideTheCompanysDataFile) {
    // This test is outside the fixture, so it pins and releases the session date itself.
    SetSessionDateOverride(EncodeDate(2010, 3, 31));
    TTempDir dir;
    TDirManagerEnvironment env;
    // Both the program path and the data directory are set explicitly, and the data directory lies
    // inside the temporary one.
    env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
    env.DatapathValue = dir.File("data") + "/";
    TCompanySession session(std::make_unique<TDirManager>(env));
    session.OpenLockFile();
    session.Companies().RebuildList();
    {
        // A reference to the system taken before any company is opened; the settings object below
        // is built over it.
        TCreditorsSystem& sys = session.Company();
        TCompanyListSettings settings(sys);
        EXPECT_EQ(settings.ReadInt("FilterSettings", "credit noteFilter", 5), 5);
        settings.WriteInt("FilterSettings", "credit noteFilter", 1);

        // Opening a new company in the same session makes the same system hold it, so the later
        // reads and writes go to its file.
        session.NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        // Fills the new company with the same transactions as the fixture tests.
        TListCompany company(sys);
        const std::string file = ChangeFileExt(sys.DataFilePath(), ".INI");
        // No settings file exists yet beside the data file.
        EXPECT_FALSE(std::ifstream(file).good());

        TTransactionList list(sys, tkCreditNote, &settings);
        // Still "All": the value written while no company was open was never kept.
        EXPECT_EQ(list.FilterIndex(), cfAll);
        list.SetFilter(cfUsed);
        list.SetSort(4, sdDescending);
        list.SetCurrentRow(1);
        list.WriteGridSettings();
        // Read in binary so the CRLF line endings of the file are compared as written.
        std::ifstream in(file, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        // cfUsed is stored as 2, under the section header with the list's key.
        EXPECT_NE(text.find("[FilterSettings]\r\ncredit noteFilter=2\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("[GridSettings]\r\ncredit noteSortColumn=4\r\n"
                            "credit noteSortDirection=1\r\ncredit noteRow=1\r\n"),
                  std::string::npos)
            << text;

        // A new list reads the file back: the Used filter admits only CN-2.
        TTransactionList again(sys, tkCreditNote, &settings);
        EXPECT_EQ(again.FilterIndex(), cfUsed);
        EXPECT_EQ(References(again.Rows()), (Texts{"CN-2"}));
    }
    // Releases the pinned date so it does not carry into tests that run later.
    SetSessionDateOverride(0);
}
