/*
 * Tests the supplier screen's view logic against the fixed company built by
 * TSupplierScreenCompany, with the session date pinned to 31/03/2010 so that due dates, overdue
 * amounts and cut-offs give fixed answers. Each test gets a fresh TCreditorsSystem, fills it
 * through the company fixture, and then builds a TSupplierScreen over it. The tests check the
 * rows, sort orders, action states, hints and refresh flags that the screen produces. Two
 * recording doubles stand in for the screen's dialogs and for a registered broadcast receiver, so
 * the deletion tests can check both the questions asked and the notifications sent. Each test that
 * registers the log unregisters it as its last step.
 */
#include "transactions/SupplierScreen.h"

#include "SupplierScreenFixture.h"
#include "model/DBSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records what the screen asks and tells, answering questions as told.
class TRecordingScreenDialogs : public ISupplierScreenDialogs {
public:
    // Keeps every information text in order so a test can compare the whole sequence, and answers
    // nothing back.
    void ShowInformation(const std::string& text) override { Informations.push_back(text); }
    // Records the question and returns the preset answer, which lets a test walk the decline path
    // first and then the accept path on the same selection.
    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        return AnswerYes;
    }
    std::vector<std::string> Informations, Questions;
    // Starts as true, so a dialog that nobody configured confirms whatever the screen asks.
    bool AnswerYes = true;
};

// Records the company's notifications, with whether the supplier was in the list then and
// its name as read then.
class TBroadcastLog : public IBroadcastReceiver {
public:
    // Holds the system so each notification can be checked against the supplier list as it stands
    // at the moment the notification arrives.
    explicit TBroadcastLog(TCreditorsSystem& sys) : Sys(sys) {}
    // Scans Sys.Suppliers for the changed record. This shows whether the notification was sent
    // before or after the record left the list.
    void ReceiveBroadcast(const TChange& change) override {
        bool listed = false;
        for (tSupplier* s : Sys.Suppliers)
            listed = listed || s == change.Record;
        // Changes such as period or company ones may carry no record, so the name is only read
        // when Record is set. Otherwise it is left empty.
        Entries.push_back({change, listed, change.Record ? change.Record->GetName() : ""});
    }
    // One logged notification, together with what could be observed at the moment it arrived.
    struct TEntry {
        TChange Change;
        bool Listed;
        // Read from the record during the notification. This proves the record could still be read
        // then, even when it was no longer listed.
        std::string Name;
    };
    TCreditorsSystem& Sys;
    std::vector<TEntry> Entries;
};

// Members are built in declaration order. Sys comes first, then Co fills it with the suppliers,
// invoices and payments, and Screen is constructed last over the filled system.
class SupplierScreenTest : public ::testing::Test {
protected:
    // Fixes "today" at 31/03/2010. From that date, A-3 (due 15/03) is overdue, A-2 (due 20/04) is
    // not, and the three-month cut-off falls at 31/12/09.
    void SetUp() override { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    // Puts the override back to 0 after every test, so the fixed date does not carry over into
    // other suites.
    void TearDown() override { SetSessionDateOverride(0); }

    // Reduces rows to their code cells so an order check reads as a plain list of codes.
    std::vector<std::string> Codes(const std::vector<TSupplierRow>& rows) {
        std::vector<std::string> codes;
        for (const TSupplierRow& r : rows)
            codes.push_back(r.Text[scCode]);
        return codes;
    }
    // Reduces transaction rows to their reference cells, so both which rows appear and their order
    // can be compared at once.
    std::vector<std::string> References(const std::vector<TTransactionRow>& rows) {
        std::vector<std::string> refs;
        for (const TTransactionRow& r : rows)
            refs.push_back(r.Text[tcReference]);
        return refs;
    }
    // Finds the row whose Tx pointer is the given item. This lets a test check a row by identity
    // rather than by position.
    const TTransactionRow& RowOf(const std::vector<TTransactionRow>& rows, TTxItem* tx) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const TTransactionRow& r) { return r.Tx == tx; });
        EXPECT_NE(it, rows.end());
        return *it;
    }

    // Declared before Co and Screen because both take it by reference in their initialisers.
    TCreditorsSystem Sys;
    TSupplierScreenCompany Co{Sys};
    TSupplierScreen Screen{Sys};
};

using Texts = std::vector<std::string>;

// Copies every text cell, so a whole row is compared against one literal list and any shifted or
// extra column fails.
Texts Cells(const TSupplierRow& row) {
    return Texts(row.Text.begin(), row.Text.end());
}
Texts Cells(const TTransactionRow& row) {
    return Texts(row.Text.begin(), row.Text.end());
}

} // namespace

// Acme's figures come from the fixture. Outstanding is A-2's 150.00 left after CHQ102, plus A-3's
// 300.00, minus credit note CN-1's 30.00, giving 420.00. Overdue is only A-3's 300.00, since its
// due date of 15/03 is before the session date.
TEST_F(SupplierScreenTest, SupplierRowsShowEveryColumn) {
    TSupplierRow acme = Screen.SupplierRow(*Co.Acme);
    // Money columns are formatted from cents, so 42000 shows as "$420.00" and 30000 as "$300.00".
    EXPECT_EQ(Cells(acme),
              (Texts{"ACME", "Acme & Co", "Jo Bloggs", "09 555 1234", "$420.00", "$300.00"}));
    // HasNote comes from the supplier's Notes text ("Call before noon").
    EXPECT_TRUE(acme.HasNote);
    EXPECT_EQ(acme.TotalOwing, 42000);
    EXPECT_EQ(acme.Overdue, 30000);
    EXPECT_EQ(TSupplierScreen::SupplierCellMarkup(acme, scName),
              "<A href=\"http://www.acme.co.nz\">Acme & Co</A>");
    EXPECT_EQ(TSupplierScreen::SupplierCellMarkup(acme, scContact),
              "<A href=\"mailto:jo@acme.co.nz\">Jo Bloggs</A>");

    // Without a contact the e-mail address is the link text; nothing owed shows blank.
    TSupplierRow beta = Screen.SupplierRow(*Co.Beta);
    // Beta has no contact, phone or balance. The e-mail address fills the contact cell, and the
    // phone and money cells are empty strings, not "$0.00".
    EXPECT_EQ(Cells(beta), (Texts{"BETA", "Beta Ltd", "accounts@beta.com", "", "", ""}));
    EXPECT_FALSE(beta.HasNote);
    // Beta has no web site, so its name stays plain text.
    EXPECT_EQ(TSupplierScreen::SupplierCellMarkup(beta, scName), "Beta Ltd");
    EXPECT_EQ(TSupplierScreen::SupplierCellMarkup(beta, scContact),
              "<A href=\"mailto:accounts@beta.com\">accounts@beta.com</A>");

    // A credit that is all a supplier has shows as a negative amount.
    EXPECT_EQ(Screen.SupplierRow(*Co.Zeta).Text[scTotalOwing], "-$20.00");

    // Address details: the address lines under the name (empty lines left out), phone and fax.
    Screen.SetShowAddress(true);
    // The row is rebuilt because the address option only affects rows produced after it is set.
    acme = Screen.SupplierRow(*Co.Acme);
    EXPECT_EQ(acme.Text[scName], "Acme & Co\r1 High Street\rAuckland");
    // The phone and fax each get a short prefix and sit on separate lines.
    EXPECT_EQ(acme.Text[scPhone], "Ph 09 555 1234\rFx 09 555 9999");
    // Only the name part becomes the link. The address lines follow it outside the anchor.
    EXPECT_EQ(TSupplierScreen::SupplierCellMarkup(acme, scName),
              "<A href=\"http://www.acme.co.nz\">Acme & Co</A>\r1 High Street\rAuckland");
    // With neither a phone nor a fax, the cell stays empty, with no bare prefixes.
    EXPECT_EQ(Screen.SupplierRow(*Co.Beta).Text[scPhone], "");
}

// The filter captions and their order must match the sfAll..sfDeleted values, because SetFilter
// takes a position in this list.
TEST_F(SupplierScreenTest, FiltersAdmitTheirSuppliers) {
    EXPECT_EQ(Texts(TSupplierScreen::FilterItems().begin(), TSupplierScreen::FilterItems().end()),
              (Texts{"All", "Current due", "Overdue", "Deleted"}));
    struct TCase {
        int Index;
        TSupplierFilter Filter;
        Texts Codes;
    } cases[] = {
        {0, sfAll, {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}},
        {1, sfCurrentDue, {"ACME", "EPS", "ZETA"}},
        {2, sfOverdue, {"ACME"}},
        {3, sfDeleted, {"DELTA"}},
        {4,
         sfAll,
         {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}}, // a stored index out of range
        {-1, sfAll, {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}},
    };
    // Each case changes the filter on the same screen, so a result must not depend on the filter
    // that was set before it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        Screen.SetFilter(c.Index);
        EXPECT_EQ(Screen.Filter(), c.Filter);
        EXPECT_EQ(Codes(Screen.SupplierRows()), c.Codes);
    }
}

// Every case has ties that only the supplier code can break. The expected lists therefore also pin
// down how ties are ordered in each direction.
TEST_F(SupplierScreenTest, SortingFallsBackToTheCode) {
    struct TCase {
        int Column;
        TSortDirection Direction;
        Texts Codes;
    } cases[] = {
        {scCode, sdAscending, {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}},
        {scCode, sdDescending, {"ZETA", "GAMMA", "EPS", "BETA2", "BETA", "ACME"}},
        // "Beta Ltd" and "beta ltd" are equal without letter case: the code decides.
        {scName, sdAscending, {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}},
        {scName, sdDescending, {"ZETA", "GAMMA", "EPS", "BETA2", "BETA", "ACME"}},
        // Empty contacts first, by code; the e-mail address stands in for a missing contact.
        {scContact, sdAscending, {"BETA2", "EPS", "GAMMA", "ZETA", "BETA", "ACME"}},
        {scPhone, sdAscending, {"ACME", "BETA", "BETA2", "EPS", "GAMMA", "ZETA"}},
        {scTotalOwing, sdAscending, {"ZETA", "BETA", "BETA2", "GAMMA", "EPS", "ACME"}},
        {scTotalOwing, sdDescending, {"ACME", "EPS", "GAMMA", "BETA2", "BETA", "ZETA"}},
        {scOverdue, sdAscending, {"BETA", "BETA2", "EPS", "GAMMA", "ZETA", "ACME"}},
    };
    // The same screen is re-sorted for every case, so SetSort must fully replace the earlier
    // column and direction.
    for (const TCase& c : cases) {
        // The trace labels a failure with its column and direction, since several cases share a
        // column.
        SCOPED_TRACE(testing::Message() << "column " << c.Column << " direction " << c.Direction);
        Screen.SetSort(c.Column, c.Direction);
        std::vector<TSupplierRow> rows = Screen.SupplierRows();
        EXPECT_EQ(Codes(rows), c.Codes);
        // The order a grid's proxy would use agrees, ties included, whatever order it starts from.
        std::reverse(rows.begin(), rows.end());
        // std::sort needs RowBefore to be a strict weak ordering. Rows that tie on the column must
        // still be ordered by code for the result to be fixed.
        std::sort(rows.begin(), rows.end(), [&](const TSupplierRow& a, const TSupplierRow& b) {
            return Screen.RowBefore(a, b);
        });
        EXPECT_EQ(Codes(rows), c.Codes);
        // Comparing the suppliers themselves, as a grid of records does, gives that order too.
        std::vector<tSupplier*> suppliers;
        // Inserting at the front reverses the sorted rows again. stable_sort would keep that
        // reversed order for any pair CompareSuppliers calls equal, so the check fails unless the
        // comparer breaks ties itself.
        for (const TSupplierRow& r : rows)
            suppliers.insert(suppliers.begin(), r.Supplier);
        std::stable_sort(suppliers.begin(), suppliers.end(), [&](tSupplier* a, tSupplier* b) {
            const int order = TSupplierScreen::CompareSuppliers(*a, *b, c.Column);
            // CompareSuppliers returns a three-way result with no direction. The caller applies
            // the direction by flipping the test on its sign.
            return c.Direction == sdDescending ? order > 0 : order < 0;
        });
        Texts codes;
        for (tSupplier* s : suppliers)
            codes.push_back(s->Rec.Code.Str());
        EXPECT_EQ(codes, c.Codes);
    }
}

// The running balance adds debits and subtracts credits in date order. 80 then 0, 100 then 0 after
// 95 plus the 5 discount, 200, 150, 450, then 420 after the 30 credit note. The void cheque adds
// nothing, so the balance stays at 420.
TEST_F(SupplierScreenTest, TransactionRowsShowEveryColumnWithTheRunningBalance) {
    Screen.SelectSuppliers({Co.Acme});
    // Selecting exactly one supplier makes it the current one, and transaction rows are only built
    // for the current supplier.
    ASSERT_EQ(Screen.CurrentSupplier(), Co.Acme);
    // Without this, CHQ103 would be left out of the list and the expected table would be one row
    // short.
    Screen.SetShowVoided(true);
    std::vector<TTransactionRow> rows = Screen.TransactionRows();
    std::vector<Texts> expected = {
        {"10/11/09", "Invoice", "A-0", "$80.00", "", "$80.00", "20/12/09", "", "", "Paid"},
        {"20/11/09", "Payment", "CHQ100", "", "$80.00", "$0.00", "", "", "", "Paid"},
        {"05/01/10", "Invoice", "A-1", "$100.00", "", "$100.00", "20/02/10", "$5.00", "15/01/10",
         "Paid"},
        {"12/01/10", "Payment\rDiscount", "CHQ101", "", "$95.00\r$5.00", "$0.00", "", "", "",
         "Paid"},
        {"01/03/10", "Invoice", "A-2", "$200.00", "", "$200.00", "20/04/10", "", "", "Part Paid"},
        {"05/03/10", "Payment", "CHQ102", "", "$50.00", "$150.00", "", "", "", "Paid"},
        {"10/03/10", "Invoice", "A-3", "$300.00", "", "$450.00", "15/03/10", "", "", "Unpaid"},
        {"12/03/10", "Cr. Note", "CN-1", "", "$30.00", "$420.00", "", "", "", "Available"},
        {"20/03/10", "Payment", "CHQ103", "", "$0.00", "$420.00", "", "", "", "Void"},
    };
    // The size is asserted first so that indexing expected[i] below stays within bounds.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cells(rows[i]), expected[i]);
    }

    // A payment that took a discount is shown on two lines, "Payment\rDiscount". Its Credit holds
    // only the cheque's 9500, and the 500 discount is kept separately.
    const TTransactionRow& p1 = RowOf(rows, Co.P1);
    EXPECT_TRUE(p1.TwoLines);
    EXPECT_EQ(p1.Kind, tkPayment);
    EXPECT_EQ(p1.Credit, 9500);
    EXPECT_EQ(p1.DiscountTaken, 500);
    const TTransactionRow& a3 = RowOf(rows, Co.A3);
    EXPECT_TRUE(a3.HasNote);
    EXPECT_FALSE(a3.TwoLines);
    // A-3 has no payment lines, so its status is Unpaid. Its balance of 45000 is 15000 carried
    // from A-2 plus its own 30000.
    EXPECT_EQ(a3.Status, TTxStatus::Unpaid);
    EXPECT_EQ(a3.Balance, 45000);
    const TTransactionRow& c1 = RowOf(rows, Co.C1);
    // An invoice record with a negative amount is classed as a credit note, and its -3000 shows as
    // a positive credit of 3000.
    EXPECT_EQ(c1.Kind, tkCreditNote);
    EXPECT_EQ(c1.Credit, 3000);
    const TTransactionRow& p3 = RowOf(rows, Co.P3);
    // A payment counts as voided through its Void_Date. No other row in this list has one.
    EXPECT_TRUE(p3.Voided);
    EXPECT_EQ(p3.Status, TTxStatus::Void);
    for (const TTransactionRow& r : rows)
        if (r.Tx != Co.P3) {
            EXPECT_FALSE(r.Voided) << r.Text[tcReference];
        }

    // A voided payment is listed only while "Show voided" is ticked.
    Screen.SetShowVoided(false);
    // The voided CHQ103 disappears, and the eight remaining rows keep their order.
    EXPECT_EQ(References(Screen.TransactionRows()),
              (Texts{"A-0", "CHQ100", "A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"}));

    // "Date" sorted the other way round: the same rows and balances, last first.
    Screen.SetTransactionSortDirection(sdDescending);
    // Only the display order changes. The balance is still worked out oldest first, so CN-1, now
    // at the top, shows the final 420.00.
    std::vector<TTransactionRow> backwards = Screen.TransactionRows();
    EXPECT_EQ(References(backwards),
              (Texts{"CN-1", "A-3", "CHQ102", "A-2", "CHQ101", "A-1", "CHQ100", "A-0"}));
    EXPECT_EQ(backwards.front().Text[tcBalance], "$420.00");
}

// The period value is set on the system, not on the screen, and the rows are rebuilt for each
// case.
TEST_F(SupplierScreenTest, CutoffHidesOlderTransactionsButNotWhatIsOwed) {
    Screen.SelectSuppliers({Co.Acme});
    struct TCase {
        int Period;
        Texts References;
    } cases[] = {
        {cpAllData, {"A-0", "CHQ100", "A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"}},
        {cpThreeMonths, {"A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"}}, // from 31/12/09
        {cpSixMonths, {"A-0", "CHQ100", "A-1", "CHQ101", "A-2", "CHQ102", "A-3", "CN-1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Period);
        Sys.SetCutoffPeriod(c.Period);
        // Rebuilt after each SetCutoffPeriod, since the rows are produced on request.
        std::vector<TTransactionRow> rows = Screen.TransactionRows();
        EXPECT_EQ(References(rows), c.References);
        // The running balance still counts what the cut-off hides.
        EXPECT_EQ(RowOf(rows, Co.A1).Text[tcBalance], "$100.00");
        // The outstanding amount in the supplier row ignores the cut-off too.
        EXPECT_EQ(Screen.SupplierRow(*Co.Acme).Text[scTotalOwing], "$420.00");
    }
}

TEST_F(SupplierScreenTest, NoCurrentSupplierMeansNoTransactions) {
    // A fresh screen has no selection and therefore no current supplier.
    EXPECT_TRUE(Screen.TransactionRows().empty());
    Screen.SelectSuppliers({Co.Acme, Co.Beta});
    // With two suppliers selected there is no single current one, so the transaction grid stays
    // empty.
    EXPECT_EQ(Screen.CurrentSupplier(), nullptr);
    EXPECT_TRUE(Screen.TransactionRows().empty());
    Screen.SelectSuppliers({Co.Acme});
    Screen.SetCurrentTransaction(Co.A3);
    // Choosing another supplier leaves no transaction current.
    Screen.SelectSuppliers({Co.Gamma});
    // A3 belongs to Acme, so keeping it current after switching to Gamma would point at a row that
    // is not shown.
    EXPECT_EQ(Screen.CurrentTransaction(), nullptr);
}

// The Edit, MailTo, EditNotes and three New... actions all need exactly one supplier. Delete is
// also ruled out by any outstanding item and by selecting several.
TEST_F(SupplierScreenTest, SupplierActionsFollowTheSelection) {
    struct TCase {
        const char* Name;
        std::vector<tSupplier*> Selected;
        std::string DeleteCaption;
        bool DeleteEnabled, EditEnabled, AddEnabled;
        std::string NoteCaption;
        int NoteImage;
    };
    std::vector<TCase> cases = {
        {"nothing",
         {},
         "Delete supplier",
         false,
         false,
         true,
         "Attach a note to this supplier",
         imgAttachNote},
        {"owed",
         {Co.Acme},
         "Can't delete supplier (Active)",
         false,
         true,
         true,
         "Edit the note for this supplier",
         imgEditNote},
        {"settled",
         {Co.Gamma},
         "Delete supplier",
         true,
         true,
         true,
         "Attach a note to this supplier",
         imgAttachNote},
        {"a credit only",
         {Co.Zeta},
         "Can't delete supplier (Active)",
         false,
         true,
         true,
         "Attach a note to this supplier",
         imgAttachNote},
        {"several settled",
         {Co.Beta, Co.Gamma},
         "Delete suppliers",
         false,
         false,
         true,
         "Attach a note to this supplier",
         imgAttachNote},
        {"several, one owed",
         {Co.Beta, Co.Acme},
         "Can't delete suppliers (Active)",
         false,
         false,
         true,
         "Attach a note to this supplier",
         imgAttachNote},
    };
    // The selection is replaced for each case, so every state comes from the current selection
    // alone.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Screen.SelectSuppliers(c.Selected);
        TSupplierActions a = Screen.SupplierActions();
        EXPECT_EQ(a.Delete.Caption, c.DeleteCaption);
        EXPECT_EQ(a.Delete.Enabled, c.DeleteEnabled);
        EXPECT_EQ(a.Edit.Enabled, c.EditEnabled);
        // These actions are expected to share one rule, so they are all compared with the same
        // EditEnabled value.
        EXPECT_EQ(a.MailTo.Enabled, c.EditEnabled);
        EXPECT_EQ(a.EditNotes.Enabled, c.EditEnabled);
        EXPECT_EQ(a.NewInvoice.Enabled, c.EditEnabled);
        EXPECT_EQ(a.NewPayment.Enabled, c.EditEnabled);
        EXPECT_EQ(a.NewCreditNote.Enabled, c.EditEnabled);
        EXPECT_EQ(a.Add.Enabled, c.AddEnabled);
        // Only ACME has a note, so only a single-ACME selection offers "Edit the note". With
        // several suppliers selected, the attach caption is shown instead.
        EXPECT_EQ(a.EditNotes.Caption, c.NoteCaption);
        EXPECT_EQ(a.EditNotes.ImageIndex, c.NoteImage);
        EXPECT_TRUE(a.Add.Visible);
        EXPECT_TRUE(a.Delete.Visible);
        EXPECT_FALSE(a.Undelete.Visible);
    }
}

// Under the Deleted filter, actions that would add suppliers or transactions are hidden, and
// Undelete replaces Delete.
TEST_F(SupplierScreenTest, TheDeletedListOffersUndeleteInstead) {
    Screen.SetFilter(sfDeleted);
    Screen.SelectSuppliers({Co.Delta});
    TSupplierActions a = Screen.SupplierActions();
    // PopupSeparator is hidden along with the actions it would separate.
    for (const TActionState* hidden :
         {&a.Add, &a.Delete, &a.PopupSeparator, &a.NewInvoice, &a.NewPayment, &a.NewCreditNote})
        EXPECT_FALSE(hidden->Visible) << hidden->Caption;
    EXPECT_TRUE(a.Undelete.Visible);
    EXPECT_TRUE(a.Undelete.Enabled);
    EXPECT_EQ(a.Undelete.Caption, "U&ndelete this supplier");
    // A marked supplier can still be opened for editing.
    EXPECT_TRUE(a.Edit.Enabled);

    Screen.SelectSuppliers({});
    // Undelete stays visible under the Deleted filter but needs a selected supplier to be enabled.
    EXPECT_FALSE(Screen.SupplierActions().Undelete.Enabled);
    Screen.SetFilter(sfAll);
    // Leaving the Deleted filter hides Undelete again.
    EXPECT_FALSE(Screen.SupplierActions().Undelete.Visible);
}

TEST_F(SupplierScreenTest, AddressDetailsCaptionFollowsTheToggle) {
    // The caption names what the toggle would do next, not the current state.
    EXPECT_EQ(Screen.SupplierActions().AddressDetails.Caption, "Show address details");
    Screen.SetShowAddress(true);
    EXPECT_EQ(Screen.SupplierActions().AddressDetails.Caption, "Hide address details");
}

// Change and delete are only allowed for items nothing has touched: unpaid invoices, credit notes
// and payments that are not void, and only for suppliers not marked deleted. Pay is shown for
// invoices and Use credit for credit notes.
TEST_F(SupplierScreenTest, TransactionActionsFollowTheCurrentTransaction) {
    struct TCase {
        const char* Name;
        TTxItem* Tx;
        std::string View, Change, DeleteVoid, Note;
        bool ChangeEnabled, DeleteVoidEnabled;
        bool PayVisible, PayEnabled, UseVisible, UseEnabled;
    };
    std::vector<TCase> cases = {
        {"paid invoice", Co.A1, "View this invoice", "Edit this invoice", "Delete this invoice",
         "Attach a note to this invoice", false, false, true, false, false, false},
        {"part paid invoice", Co.A2, "View this invoice", "Edit this invoice",
         "Delete this invoice", "Attach a note to this invoice", false, false, true, true, false,
         false},
        {"unpaid invoice with a note", Co.A3, "View this invoice", "Edit this invoice",
         "Delete this invoice", "Edit the note for this invoice", true, true, true, true, false,
         false},
        {"credit note, supplier owed", Co.C1, "View this credit note", "Edit this credit note",
         "Delete this credit note", "Attach a note to this credit note", true, true, false, false,
         true, true},
        {"credit note, nothing unpaid", Co.ZetaCredit, "View this credit note",
         "Edit this credit note", "Delete this credit note", "Attach a note to this credit note",
         true, true, false, false, true, false},
        {"payment", Co.P2, "View this payment", "Edit this payment", "Void this payment",
         "Attach a note to this payment", true, true, false, false, false, false},
        {"void payment", Co.P3, "View this payment", "Edit this payment", "Void this payment",
         "Attach a note to this payment", true, false, false, false, false, false},
        {"payment of a deleted supplier", Co.DeltaPayment, "View this payment", "Edit this payment",
         "Void this payment", "Attach a note to this payment", true, false, false, false, false,
         false},
    };
    // Of a supplier marked deleted: looked at only, as in the lists.
    TInvoice* deadInvoice = Co.AddInvoice(Co.Delta, TSupplierScreenCompany::D(2010, 1, 5), 4000,
                                          TSupplierScreenCompany::D(2010, 2, 5), "D-2");
    // Added after the cases list because the fixture created no unpaid items for Delta. These two
    // rows check that only the deleted mark blocks changes.
    TInvoice* deadCredit =
        Co.AddInvoice(Co.Delta, TSupplierScreenCompany::D(2010, 1, 6), -4000, 0, "D-CN");
    // D-2 is unpaid, yet Change, Delete and Pay are all disabled because its supplier is marked
    // deleted.
    cases.push_back({"unpaid invoice of a deleted supplier", deadInvoice, "View this invoice",
                     "Edit this invoice", "Delete this invoice", "Attach a note to this invoice",
                     false, false, true, false, false, false});
    // Unlike Zeta's credit, Use credit here is disabled only because of the supplier's deleted
    // mark.
    cases.push_back({"credit note of a deleted supplier", deadCredit, "View this credit note",
                     "Edit this credit note", "Delete this credit note",
                     "Attach a note to this credit note", false, false, false, false, true, false});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The second argument is the number of selected rows. One row enables the note action in
        // every case.
        Screen.SetCurrentTransaction(c.Tx, 1);
        TTransactionActions a = Screen.TransactionActions();
        // With a current transaction the popup menu is attached. Without one it is detached
        // further down.
        EXPECT_TRUE(a.PopupAttached);
        EXPECT_EQ(a.View.Caption, c.View);
        EXPECT_TRUE(a.View.Enabled);
        EXPECT_EQ(a.Change.Caption, c.Change);
        EXPECT_EQ(a.Change.Enabled, c.ChangeEnabled);
        EXPECT_EQ(a.DeleteVoid.Caption, c.DeleteVoid);
        EXPECT_EQ(a.DeleteVoid.Enabled, c.DeleteVoidEnabled);
        EXPECT_EQ(a.AttachNote.Caption, c.Note);
        EXPECT_TRUE(a.AttachNote.Enabled);
        EXPECT_EQ(a.PayInvoice.Visible, c.PayVisible);
        EXPECT_EQ(a.PayInvoice.Enabled, c.PayEnabled);
        EXPECT_EQ(a.UseCredit.Visible, c.UseVisible);
        EXPECT_EQ(a.UseCredit.Enabled, c.UseEnabled);
    }

    // The group bar's note action wants exactly one selected row.
    Screen.SetCurrentTransaction(Co.A3, 2);
    // With two rows selected, the note action is disabled even though a current transaction
    // exists.
    EXPECT_FALSE(Screen.TransactionActions().AttachNote.Enabled);

    Screen.SetCurrentTransaction(nullptr);
    TTransactionActions none = Screen.TransactionActions();
    EXPECT_FALSE(none.PopupAttached);
    // With no current transaction, the note caption falls back to a general wording, and every
    // transaction action is disabled.
    EXPECT_EQ(none.AttachNote.Caption, "Attach a note to a transaction");
    for (const TActionState* s : {&none.View, &none.Change, &none.AttachNote, &none.DeleteVoid,
                                  &none.PayInvoice, &none.UseCredit})
        EXPECT_FALSE(s->Enabled) << s->Caption;
}

// A refusal happens before any question: one information message, no yes/no, no change to the list
// and no broadcast.
TEST_F(SupplierScreenTest, ASupplierOwedCannotBeDeleted) {
    TBroadcastLog log(Sys);
    Sys.RegisterScreen(&log);
    TRecordingScreenDialogs dialogs;
    Screen.SelectSuppliers({Co.Acme});
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drRefused);
    // The ampersand in "Acme & Co" is doubled in the expected message text.
    EXPECT_EQ(dialogs.Informations,
              Texts{"Supplier \"Acme && Co\" has outstanding items and can't be deleted."});
    EXPECT_TRUE(dialogs.Questions.empty());
    EXPECT_TRUE(Co.Acme->IsActive());
    // All seven fixture suppliers remain, DELTA included.
    EXPECT_EQ(Sys.Suppliers.Count(), 7);
    EXPECT_TRUE(log.Entries.empty());

    // A credit is an outstanding item too.
    Screen.SelectSuppliers({Co.Zeta});
    // Zeta owes nothing but holds a -20.00 credit, which also counts as outstanding.
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drRefused);
    Sys.UnregisterScreen(&log);
}

// A supplier with transactions can't be removed, only marked. The question is asked every time,
// and the mark is set only after a yes.
TEST_F(SupplierScreenTest, ASupplierWithTransactionsIsMarkedDeleted) {
    TBroadcastLog log(Sys);
    Sys.RegisterScreen(&log);
    TRecordingScreenDialogs dialogs;
    Screen.SelectSuppliers({Co.Gamma});

    dialogs.AnswerYes = false;
    // A "no" leaves the supplier active and sends no notification.
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drNotConfirmed);
    EXPECT_EQ(dialogs.Questions,
              Texts{"Supplier \"Gamma Supplies\" has transactions and can't be "
                    "removed.\r\rDo you wish to mark this supplier as deleted?"});
    EXPECT_TRUE(Co.Gamma->IsActive());
    EXPECT_TRUE(log.Entries.empty());

    dialogs.AnswerYes = true;
    // The mark uses the computer's date. Checking it lies between readings taken before and after
    // the call keeps the test valid even if the day changes during the call.
    const Date before = SystemToday();
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drMarkedDeleted);
    // The computer's date, not the session date of 31/03/2010.
    EXPECT_GE(Co.Gamma->Rec.Tagged_As_Deleted, before);
    EXPECT_LE(Co.Gamma->Rec.Tagged_As_Deleted, SystemToday());
    ASSERT_EQ(log.Entries.size(), 1u);
    // Marking sends a Changed notification, not Deleted, because the record stays in the list.
    EXPECT_EQ(log.Entries[0].Change, (TChange{TChanged::Supplier, TChangeKind::Changed, Co.Gamma}));
    // Still seven: marking keeps the record in Sys.Suppliers.
    EXPECT_EQ(Sys.Suppliers.Count(), 7);

    // It leaves "All" and is listed under "Deleted", where it can be undeleted.
    EXPECT_EQ(Codes(Screen.SupplierRows()), (Texts{"ACME", "BETA", "BETA2", "EPS", "ZETA"}));
    Screen.SetFilter(sfDeleted);
    EXPECT_EQ(Codes(Screen.SupplierRows()), (Texts{"DELTA", "GAMMA"}));
    EXPECT_TRUE(Screen.SupplierActions().Undelete.Enabled);
    // Undeleting clears the mark and sends a second Changed notification for the same record.
    EXPECT_TRUE(Screen.UndeleteSupplier());
    EXPECT_TRUE(Co.Gamma->IsActive());
    ASSERT_EQ(log.Entries.size(), 2u);
    EXPECT_EQ(log.Entries[1].Change, (TChange{TChanged::Supplier, TChangeKind::Changed, Co.Gamma}));
    Sys.UnregisterScreen(&log);
}

// A supplier with no transactions is taken out of the list entirely after a yes. The name is
// changed to contain an ampersand so that both the question text and the name read later can be
// checked.
TEST_F(SupplierScreenTest, ASupplierWithoutTransactionsIsRemoved) {
    TBroadcastLog log(Sys);
    Sys.RegisterScreen(&log);
    TRecordingScreenDialogs dialogs;
    Co.Beta->Rec.Name.Assign("B & B");
    Screen.SelectSuppliers({Co.Beta});

    dialogs.AnswerYes = false;
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drNotConfirmed);
    // The question shows the name with its ampersand doubled, while the logged name below keeps a
    // single one.
    EXPECT_EQ(dialogs.Questions, Texts{"Delete Supplier \"B && B\" - Are you sure?"});
    EXPECT_EQ(Sys.Suppliers.FindByCode("BETA"), Co.Beta);

    dialogs.AnswerYes = true;
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drRemoved);
    // After removal the code lookup finds nothing, and the count drops from 7 to 6.
    EXPECT_EQ(Sys.Suppliers.FindByCode("BETA"), nullptr);
    EXPECT_EQ(Sys.Suppliers.Count(), 6);
    // The notification came once the supplier was out of the list, while it was still there
    // to be looked at.
    ASSERT_EQ(log.Entries.size(), 1u);
    EXPECT_EQ(log.Entries[0].Change.What, TChanged::Supplier);
    EXPECT_EQ(log.Entries[0].Change.How, TChangeKind::Deleted);
    // The supplier was already gone from the list when the Deleted notification arrived, yet its
    // name could still be read.
    EXPECT_FALSE(log.Entries[0].Listed);
    EXPECT_EQ(log.Entries[0].Name, "B & B");
    // The screen holds on to nothing of it.
    EXPECT_EQ(Screen.CurrentSupplier(), nullptr);
    EXPECT_TRUE(Screen.SelectedSuppliers().empty());
    // With nothing selected, deleting does nothing, with no dialogs and no result other than
    // drNothing.
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drNothing);
    Sys.UnregisterScreen(&log);
}

TEST_F(SupplierScreenTest, OnlyMarkedSuppliersAreUndeleted) {
    Screen.SelectSuppliers({Co.Gamma});
    // Gamma is not marked, so undeleting returns false and leaves it active.
    EXPECT_FALSE(Screen.UndeleteSupplier());
    EXPECT_TRUE(Co.Gamma->IsActive());
    Screen.SelectSuppliers({Co.Delta});
    EXPECT_TRUE(Screen.UndeleteSupplier());
    // Undeleting sets Tagged_As_Deleted back to 0.
    EXPECT_EQ(Co.Delta->Rec.Tagged_As_Deleted, 0);
    // Deleting is not offered for a marked supplier: nothing happens.
    Co.Delta->Rec.Tagged_As_Deleted = TSupplierScreenCompany::D(2010, 1, 31);
    TRecordingScreenDialogs dialogs;
    // With the mark back on Delta, DeleteSupplier returns drNothing and neither asks nor informs.
    EXPECT_EQ(Screen.DeleteSupplier(dialogs), drNothing);
    EXPECT_TRUE(dialogs.Questions.empty() && dialogs.Informations.empty());
}

// HandleBroadcast returns a set of rf... bits telling the view what to rebuild. It also drops
// screen state that the change would make stale.
TEST_F(SupplierScreenTest, NotificationsSayWhatToRefresh) {
    Screen.SelectSuppliers({Co.Acme});
    Screen.SetCurrentTransaction(Co.A3);

    // Another supplier: its row only. The current one: its transactions as well.
    EXPECT_EQ(Screen.HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, Co.Gamma}),
              unsigned(rfSupplierRow | rfSupplierActions));
    // A change to the current supplier adds the transaction grid, but leaves the current
    // transaction in place.
    EXPECT_TRUE(Screen.HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, Co.Acme}) &
                rfTransactionGrid);
    EXPECT_EQ(Screen.CurrentTransaction(), Co.A3);

    // Any transaction change leaves no transaction current.
    EXPECT_TRUE(Screen.HandleBroadcast({TChanged::Invoice, TChangeKind::Changed, Co.A2}) &
                rfTransactionRow);
    EXPECT_EQ(Screen.CurrentTransaction(), nullptr);
    Screen.SetCurrentTransaction(Co.P2);
    Screen.HandleBroadcast({TChanged::Payment, TChangeKind::Changed, Co.P2});
    EXPECT_EQ(Screen.CurrentTransaction(), nullptr);
    Screen.SetCurrentTransaction(Co.P2);
    // A period change redraws the whole grid, since the cut-off can change which rows appear, and
    // it clears the current transaction.
    EXPECT_TRUE(Screen.HandleBroadcast({TChanged::Period, TChangeKind::Changed}) &
                rfTransactionGrid);
    EXPECT_EQ(Screen.CurrentTransaction(), nullptr);

    // A supplier removed elsewhere leaves the selection.
    Screen.SelectSuppliers({Co.Beta, Co.Gamma});
    // A Deleted notification removes that supplier from the selection and keeps the rest.
    Screen.HandleBroadcast({TChanged::Supplier, TChangeKind::Deleted, Co.Beta});
    EXPECT_EQ(Screen.SelectedSuppliers(), std::vector<tSupplier*>{Co.Gamma});

    // A company change affects only the title.
    EXPECT_EQ(Screen.HandleBroadcast({TChanged::Company, TChangeKind::Changed}), unsigned(rfTitle));

    // Before another company: sort, address details and "Show voided" back to their start.
    Screen.SetSort(scName, sdDescending);
    Screen.SetShowAddress(true);
    Screen.SetShowVoided(true);
    Screen.SelectSuppliers({Co.Acme});
    // Closing the company resets the sort to code ascending, hides address details and voided
    // rows, and clears the current supplier.
    Screen.HandleBroadcast({TChanged::Company, TChangeKind::Closing});
    EXPECT_EQ(Screen.SortColumn(), scCode);
    EXPECT_EQ(Screen.SortDirection(), sdAscending);
    EXPECT_FALSE(Screen.ShowAddress());
    EXPECT_FALSE(Screen.ShowVoided());
    EXPECT_EQ(Screen.CurrentSupplier(), nullptr);
    // Opening a company redraws at least the title.
    EXPECT_TRUE(Screen.HandleBroadcast({TChanged::Company, TChangeKind::Opened}) & rfTitle);
}

TEST_F(SupplierScreenTest, TitleShowsTheCompanyNameAsItIs) {
    // The company name "Hart & Sons" appears with its ampersand doubled, followed by " -
    // Suppliers".
    EXPECT_EQ(Screen.Title(), "Hart && Sons - Suppliers");
}

// Hints depend on the column. Code gives the note, Name the address lines, and Phone the phone and
// fax. Overdue lists only items past due, while Total owing also lists items not yet due.
TEST_F(SupplierScreenTest, HintsComeFromTheRecords) {
    EXPECT_EQ(TSupplierScreen::SupplierHint(*Co.Acme, scCode, nullptr), "Call before noon");
    EXPECT_EQ(TSupplierScreen::SupplierHint(*Co.Acme, scName, nullptr), "1 High Street\rAuckland");
    EXPECT_EQ(TSupplierScreen::SupplierHint(*Co.Acme, scPhone, nullptr),
              "Ph 09 555 1234\rFx 09 555 9999");
    // A-3 was due on 15/03, so it appears in the overdue hint. A-2 is due on 20/04, so it only
    // appears in the total-owing hint.
    EXPECT_NE(TSupplierScreen::SupplierHint(*Co.Acme, scOverdue, nullptr).find("A-3"),
              std::string::npos);
    EXPECT_EQ(TSupplierScreen::SupplierHint(*Co.Acme, scOverdue, nullptr).find("A-2"),
              std::string::npos);
    EXPECT_NE(TSupplierScreen::SupplierHint(*Co.Acme, scTotalOwing, nullptr).find("A-2"),
              std::string::npos);

    // For a transaction, the Date column shows its note, and the Balance column shows its status
    // or, for a part-paid invoice, the payments against it.
    EXPECT_EQ(TSupplierScreen::TransactionHint(*Co.A3, tcDate, nullptr), "Disputed");
    EXPECT_EQ(TSupplierScreen::TransactionHint(*Co.A3, tcBalance, nullptr), "Unpaid");
    EXPECT_NE(TSupplierScreen::TransactionHint(*Co.A2, tcBalance, nullptr).find("CHQ102"),
              std::string::npos);
    // A payment's Credit hint names the invoices it paid.
    EXPECT_NE(TSupplierScreen::TransactionHint(*Co.P1, tcCredit, nullptr).find("A-1"),
              std::string::npos);
    // The Status column gives no hint.
    EXPECT_EQ(TSupplierScreen::TransactionHint(*Co.A3, tcStatus, nullptr), "");
    // rfind with position 0 is a prefix test. The void payment's hint must start with the red VOID
    // banner holding its reason.
    EXPECT_EQ(TSupplierScreen::TransactionHint(*Co.P3, tcDate, nullptr)
                  .rfind("<FONT color=\"clred\"> ** VOID : Cheque lost **</FONT>", 0),
              0u);
}
