// The three transaction lists in their window, on a small company (see
// TransactionListsFixture.h), on the offscreen platform: what each grid shows, the filters,
// the tasks by status and the requests they post, the notifications, and the settings kept
// per company.
#include "transactions/ui/frmTransactionList.h"

#include "app/ActionList.h"
#include "app/AppMessages.h"
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/PageControl.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/VMGroupBar.h"
#include "app/Win1252Edit.h"
#include "common/lib/CompanySettings.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"
#include "support/ScreenRequests.h"
#include "support/ScreenTest.h"
#include "transactions/TransactionLists.h"
#include "transactions/TransactionListsFixture.h"
#include "transactions/ui/Postit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The base holds the open list in Form, and every helper below reads through it, so each test
// opens a form before using them. The three kinds are all built into that same member.
class TransactionListFormTest : public TScreenTest<TListCompany, TInvoiceListForm> {
protected:
    // The form is closed first, so its filter, sort and row settings are written before the entry
    // screens go and before the base tears down.
    void TearDown() override {
        CloseForm();
        Pages.reset();
        TScreenTest::TearDown();
    }

    // Any open form is closed first, so its settings are written before the new one reads them.
    // All three kinds share the session and the same Posts, so every request a test triggers lands
    // in one list.
    TInvoiceListForm& OpenForm(TTxKind kind) {
        CloseForm();
        switch (kind) {
        case tkInvoice:
            Form = std::make_unique<TInvoiceListForm>(Folder->Session(), Posts);
            break;
        case tkCreditNote:
            Form = std::make_unique<TCreditNoteListForm>(Folder->Session(), Posts);
            break;
        case tkPayment:
            Form = std::make_unique<TPaymentListForm>(Folder->Session(), Posts);
            break;
        }
        return ShowForm();
    }
    // The entry screens the requests go to.
    void AddEntryScreens() {
        Pages = std::make_unique<TPageControl>();
        // TStandInScreen is registered under each entry screen name and added to the page. Without
        // these the list keeps acNew, acView, acEdit and acExtra disabled, as the request test
        // checks before calling this.
        for (const char* name : {snInvoiceEnterForm, snCreditNoteEnterForm, snPaymentEntryForm}) {
            RegisterScreenClass<TStandInScreen>(name);
            AddScreen(Pages.get(), name, name);
        }
        // Form may still be null when this runs before OpenForm. When a form is open it is marked
        // dirty so that the next Idle works out again which tasks can run now that the screens
        // exist.
        if (Form) Form->MarkAllDirty();
    }
    QAction* Act(const char* name) { return Form->Action(name); }
    // Cells carry mark-up, such as the note image after a date or the red colour of a voided
    // payment. This gives the text alone, so comparisons need not spell the tags.
    static std::string Plain(const QString& cell) { return MarkupPlainText(cell).toStdString(); }
    // Returns the raw cell, mark-up included. The logical column is mapped through the rules,
    // because the same column sits at a different index in each list. RowOf gives -1 for a record
    // that is not shown.
    std::string Cell(TListColumn column, TTxItem* tx) {
        return Form->Grid()->Cell(Form->Rules().ColumnOf(column), Form->RowOf(tx)).toStdString();
    }
    // Rows without a record are skipped. A hidden list keeps a single empty row, and an empty list
    // therefore reads as an empty vector.
    Texts References() {
        Texts refs;
        TGrid* grid = Form->Grid();
        const int column = Form->Rules().ColumnOf(lcReference);
        for (int row = 0; row < grid->RowCount(); ++row)
            if (Form->Record(row)) refs.push_back(Plain(grid->Cell(column, row)));
        return refs;
    }
    // Idle lets the list refill and write the filter before the test looks. The filter test reads
    // the stored index right after this, without closing the form.
    void Filter(int index) {
        Form->cbFilter()->setCurrentIndex(index);
        Idle();
    }
    // ASSERT inside a void helper only returns from the helper. The calling test carries on after
    // a failure here, with the failure recorded.
    void Select(TTxItem* tx) {
        const int row = Form->RowOf(tx);
        ASSERT_GE(row, 0) << tx->GetReference();
        Form->Grid()->SelectRow(row);
        Idle();
        ASSERT_EQ(Form->Rules().Current(), tx);
    }
    // A first click sorts by the column ascending and a second click turns it descending. The sort
    // and settings tests rely on this order.
    void ClickHeader(int column) { TScreenTest::ClickHeader(Form->Grid(), column); }

    // Owns the page that holds the entry screens. It stays null until AddEntryScreens, and it is
    // dropped only after the form is closed.
    std::unique_ptr<TPageControl> Pages;
};

} // namespace

TEST_F(TransactionListFormTest, EachListFillsWithItsColumnsAndRows) {
    struct TCase {
        TTxKind Kind;
        std::string Title;
        Texts Columns;
        // Widths has one entry fewer than Columns in each case. For the invoice list that is 8
        // columns and 7 widths, so the last column's width is never checked.
        std::vector<int> Widths;
        Texts FilterItems;
        Texts Rows; // references in the default order
        Texts Groups;
    } cases[] = {
        {tkInvoice,
         "Hart & Sons - Invoices",
         {"Date", "Supplier Code", "Supplier Name", "Reference", "Amount", "Balance", "Date Due",
          "Status"},
         {70, 100, 130, 85, 95, 95, 75},
         {"All", "Unpaid", "Paid", "Part Paid"},
         {"A-090", "D-1", "A-100", "A-101", "B-0", "B-1", "X-1"},
         {"Manage Invoices", "Invoice Reports"}},
        {tkCreditNote,
         "Hart & Sons - Credit Notes",
         {"Date", "Supplier Code", "Supplier Name", "Reference", "Amount", "Status"},
         {70, 100, 270, 100, 100},
         {"All", "Available", "Used"},
         {"CN-2", "CN-1"},
         {"Manage Credit Notes", "Credit Note Reports"}},
        {tkPayment,
         "Hart & Sons - Payments",
         {"Date", "Supplier Code", "Supplier Name", "Amount", "Payment Method", "Reference",
          "Bank Account"},
         {70, 100, 140, 90, 120, 80},
         {"All", "Cash", "Voided", "12-3456-0001 Main Account", "12-3456-0002 Savings"},
         {"CHQ0", "CHQ1", "CASH1", "IB1", "CASH2"},
         {"Manage Payments", "Payment Reports"}},
    };
    // Each case reopens the form. OpenForm closes the previous list, so the three never share a
    // grid.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        OpenForm(c.Kind);
        EXPECT_EQ(Form->Title().toStdString(), c.Title);
        TGrid* grid = Form->Grid();
        ASSERT_EQ(grid->ColCount(), static_cast<int>(c.Columns.size()));
        for (int col = 0; col < grid->ColCount(); ++col) {
            EXPECT_EQ(grid->ColumnTitle(col).toStdString(), c.Columns[static_cast<size_t>(col)]);
            // As wide as the screen sets it, or as the caption needs when that is wider.
            if (col < static_cast<int>(c.Widths.size())) {
                // The set width wins unless the header caption needs more room. A 70 set for
                // "Date" stays 70 unless the caption measures wider.
                EXPECT_EQ(grid->ColWidth(col), std::max(c.Widths[static_cast<size_t>(col)],
                                                        grid->Header()->CaptionWidth(col)))
                    << col;
            }
        }
        Texts items;
        for (int i = 0; i < Form->cbFilter()->count(); ++i)
            items.push_back(Form->cbFilter()->itemText(i).toStdString());
        EXPECT_EQ(items, c.FilterItems);
        // These are the references of the rows in the list's default order with the filter on All,
        // since no filter is set before this point.
        EXPECT_EQ(References(), c.Rows);
        // Every list has exactly two task groups: the managing tasks first and then the reports.
        ASSERT_EQ(Form->gbTasks()->GroupCount(), 2);
        for (int g = 0; g < 2; ++g)
            EXPECT_EQ(Form->gbTasks()->Group(g)->Caption().toStdString(),
                      c.Groups[static_cast<size_t>(g)]);
    }
}

TEST_F(TransactionListFormTest, RowsShowTheTransactionAndAnUnknownSupplier) {
    OpenForm(tkInvoice);
    // A supplier that is not there: "<>" kept as it is, not taken for mark-up.
    EXPECT_EQ(Cell(lcSupplierCode, Co->I4), "<>");
    EXPECT_EQ(Cell(lcSupplierName, Co->I4), "UnKnown");
    EXPECT_EQ(Cell(lcSupplierName, Co->I1), "Acme & Co");
    EXPECT_EQ(Cell(lcAmount, Co->I1), "$100.00");
    EXPECT_EQ(Cell(lcBalance, Co->I1), "$60.00");
    // A paid invoice shows an empty balance rather than a zero amount.
    EXPECT_EQ(Cell(lcBalance, Co->I2), "");
    EXPECT_EQ(Cell(lcDateDue, Co->I1), "10/02/10");
    EXPECT_EQ(Cell(lcStatus, Co->I1), "Part Paid");
    // The note mark on the date of an invoice with a note only.
    EXPECT_TRUE(Cell(lcDate, Co->I3).ends_with("<IMG src=\"note\">"));
    EXPECT_EQ(Cell(lcDate, Co->I1), "10/01/10");
    // Column 0 of the invoice's row gives a hint that carries the note text.
    EXPECT_TRUE(Form->HintAt(0, Form->RowOf(Co->I3)).contains("Check GST"));

    OpenForm(tkPayment);
    // A payment of an unknown supplier leaves both cells empty.
    EXPECT_EQ(Cell(lcSupplierCode, Co->P5), "");
    EXPECT_EQ(Cell(lcSupplierName, Co->P5), "");
    EXPECT_EQ(Cell(lcPaymentMethod, Co->P1), "Cheque");
    EXPECT_EQ(Cell(lcBankAccount, Co->P1), "12-3456-0001 Main Account");
    // A payment with no bank account leaves that cell empty.
    EXPECT_EQ(Cell(lcBankAccount, Co->P3), "");
}

TEST_F(TransactionListFormTest, FilterShowsItsRowsAndIsStoredAtOnce) {
    struct TCase {
        TTxKind Kind;
        int Index;
        const char* Key;
        Texts Rows;
    } cases[] = {
        {tkInvoice, ifUnpaid, "invoiceFilter", {"A-090", "A-100", "B-1", "X-1"}},
        {tkInvoice, ifPaid, "invoiceFilter", {"D-1", "A-100", "A-101", "B-0"}},
        {tkInvoice, ifPartPaid, "invoiceFilter", {"A-100"}},
        {tkInvoice,
         ifAll,
         "invoiceFilter",
         {"A-090", "D-1", "A-100", "A-101", "B-0", "B-1", "X-1"}},
        {tkCreditNote, cfAvailable, "credit noteFilter", {"CN-1"}},
        {tkCreditNote, cfUsed, "credit noteFilter", {"CN-2"}},
        {tkPayment, pfCash, "paymentFilter", {"CASH1", "CASH2"}},
        {tkPayment, pfVoided, "paymentFilter", {"CHQ2"}},
        {tkPayment, pfFirstBankAccount, "paymentFilter", {"CHQ0", "CHQ1"}},
        {tkPayment, pfFirstBankAccount + 1, "paymentFilter", {"IB1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + std::to_string(c.Index));
        // Consecutive cases of one kind share the open form, so each filter replaces the one set
        // before it on the same grid.
        if (!Form || Form->Rules().Kind() != c.Kind) OpenForm(c.Kind);
        Filter(c.Index);
        EXPECT_EQ(References(), c.Rows);
        // The stored value is read from the company data file at once, while the form is still
        // open. The default of -1 tells a missing key apart from a stored 0. The credit note key
        // keeps its space, "credit noteFilter".
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "FilterSettings", c.Key, -1), c.Index);
    }
    // The cut-off comes before every filter.
    OpenForm(tkInvoice);
    Filter(ifUnpaid);
    // The cut-off drops A-090 from the Unpaid rows A-090, A-100, B-1 and X-1. That leaves A-100,
    // B-1 and X-1, so the cut-off applies under the filter.
    Sys->SetCutoffPeriod(cpThreeMonths);
    Idle();
    EXPECT_EQ(References(), (Texts{"A-100", "B-1", "X-1"}));
}

// A list out of sight lets its rows go when the cut-off changes and is filled when it is shown
// again, on the record that was selected.
TEST_F(TransactionListFormTest, AHiddenListIsFilledWhenShownAgain) {
    OpenForm(tkInvoice);
    Filter(ifUnpaid);
    Select(Co->I3);
    const Texts all = References();
    ASSERT_GT(all.size(), 3u);

    // The list is told it is out of sight before the cut-off changes, so the change is recorded
    // and not applied.
    Form->ScreenHidden();
    Sys->SetCutoffPeriod(cpThreeMonths);
    Idle();
    // One row remains and it has no record behind it.
    EXPECT_EQ(Form->Grid()->RowCount(), 1);
    EXPECT_EQ(Form->Record(0), nullptr);
    // Changes of single records wait for the filling too.
    Sys->Broadcast({TChanged::Invoice, TChangeKind::Changed, Co->I1});
    // The broadcast for I1 does not bring any row back while the list is hidden.
    EXPECT_EQ(Form->Record(0), nullptr);

    // Showing the list refills it with the new cut-off on the next Idle and selects the same
    // invoice again.
    Form->ScreenShown();
    Idle();
    EXPECT_EQ(References(), (Texts{"A-100", "B-1", "X-1"}));
    EXPECT_EQ(Form->Rules().Current(), Co->I3);

    // A list that is shown follows at once.
    Sys->SetCutoffPeriod(cpAllData);
    Idle();
    // With all data back, the list matches the Unpaid rows taken before the cut-off, and it
    // refills without being hidden or shown.
    EXPECT_EQ(References(), all);
    EXPECT_EQ(Form->Rules().Current(), Co->I3);
}

TEST_F(TransactionListFormTest, ValueColumnsSortByValueAndTextColumnsIgnoreCase) {
    // Four unpaid invoices of four suppliers, one of them named in lower case.
    Co->I5->Rec.Supplier_LRN = Co->Delta->Rec.LRN;
    OpenForm(tkInvoice);
    Filter(ifUnpaid);
    struct TCase {
        TListColumn Column;
        bool Ascending;
        Texts Rows;
    } cases[] = {
        // $55.00 sorts below $100.00 although its text sorts above.
        {lcAmount, true, {"A-090", "X-1", "B-1", "A-100"}},
        // By the date, not by the "dd/mm/yy" text.
        {lcDateDue, false, {"X-1", "B-1", "A-100", "A-090"}},
        {lcSupplierName, true, {"A-100", "B-1", "A-090", "X-1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        const int column = Form->Rules().ColumnOf(c.Column);
        ClickHeader(column);
        // The first click may already give the wanted direction. A second click is made only when
        // it does not.
        if (Form->Grid()->SortAscending() != c.Ascending) ClickHeader(column);
        EXPECT_EQ(Form->Rules().SortColumn(), column);
        EXPECT_EQ(Form->Rules().SortDirection(), c.Ascending ? sdAscending : sdDescending);
        EXPECT_EQ(References(), c.Rows);
    }
}

TEST_F(TransactionListFormTest, SettingsAreKeptPerCompanyAndComeBack) {
    struct TCase {
        TTxKind Kind;
        const char* Prefix;
        int Filter;
        TListColumn SortBy;
        Texts Rows;
    } cases[] = {
        {tkInvoice, "invoice", ifPaid, lcReference, {"D-1", "B-0", "A-101", "A-100"}},
        {tkCreditNote, "credit note", cfAll, lcAmount, {"CN-1", "CN-2"}},
        {tkPayment, "payment", pfCash, lcReference, {"CASH2", "CASH1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix);
        const std::string prefix = c.Prefix;
        // An out-of-range filter reads as "All"; a stored row beyond the rows is ignored.
        WriteCompanyInt(Sys->DataFilePath(), "FilterSettings", prefix + "Filter", 9);
        // Row 50 lies beyond every list's rows. The grid then stays on row 0 or has no row at all.
        WriteCompanyInt(Sys->DataFilePath(), "GridSettings", prefix + "Row", 50);
        OpenForm(c.Kind);
        EXPECT_EQ(Form->cbFilter()->currentIndex(), 0);
        EXPECT_LE(Form->Grid()->Row(), 0);

        Filter(c.Filter);
        const int column = Form->Rules().ColumnOf(c.SortBy);
        // Two clicks leave the column sorted descending, which is the direction stored below.
        ClickHeader(column);
        ClickHeader(column);
        ASSERT_EQ(References(), c.Rows);
        // The second row is selected. Its record is kept to check that it is current again after
        // reopening.
        Form->Grid()->SelectRow(1);
        Idle();
        TTxItem* current = Form->Rules().Current();
        ASSERT_NE(current, nullptr);
        // Closing writes the filter, sort column, direction and row to the company data file, and
        // the reads below check each of them.
        CloseForm();

        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "FilterSettings", prefix + "Filter", -1), c.Filter);
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "GridSettings", prefix + "SortColumn", -1), column);
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "GridSettings", prefix + "SortDirection", -1), sdDescending);
        // The stored row is one above the index given to SelectRow. Here 1 gives 2, and in the
        // company test 0 gives 1.
        EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "GridSettings", prefix + "Row", -1), 2);

        OpenForm(c.Kind);
        EXPECT_EQ(Form->cbFilter()->currentIndex(), c.Filter);
        EXPECT_EQ(Form->Grid()->SortColumn(), column);
        EXPECT_FALSE(Form->Grid()->SortAscending());
        EXPECT_EQ(References(), c.Rows);
        // Reopening restores the filter and the sort before the stored row is selected, so the
        // same record becomes current.
        EXPECT_EQ(Form->Rules().Current(), current);
    }
}

TEST_F(TransactionListFormTest, AnotherCompanyBringsItsOwnRowsAndSettings) {
    OpenForm(tkCreditNote);
    // The first company's GUID is kept so the test can change back to it.
    const std::string first = Sys->CompanyGUID();
    Filter(cfUsed);
    Form->Grid()->SelectRow(0);
    Idle();

    Co.reset(); // the records go with the company
    // The open form follows the session to the new company without being reopened. Its title
    // changes, the filter reads as All and no rows are shown.
    Folder->Session().NewCompany("Second & Co");
    Idle();
    EXPECT_EQ(Form->Title().toStdString(), "Second & Co - Credit Notes");
    EXPECT_EQ(Form->cbFilter()->currentIndex(), cfAll);
    EXPECT_TRUE(References().empty());
    EXPECT_EQ(Form->Rules().Current(), nullptr);
    // This filter belongs to the second company and must not carry over when the first is loaded
    // again.
    Filter(cfAvailable);

    // Back to the first: what was written before the change is read again.
    Folder->Session().ChangeCompany(first);
    Idle();
    EXPECT_EQ(Form->Title().toStdString(), "Hart & Sons - Credit Notes");
    EXPECT_EQ(Form->cbFilter()->currentIndex(), cfUsed);
    // The row written when the company changed is the value for SelectRow(0), stored as 1.
    EXPECT_EQ(ReadCompanyInt(Sys->DataFilePath(), "GridSettings", "credit noteRow", -1), 1);
}

TEST_F(TransactionListFormTest, AChangedInvoiceRepaintsItsRowAlone) {
    OpenForm(tkInvoice);
    // Row changes and full resets are counted separately. This shows that single records repaint
    // their own rows without the whole model being reset.
    TGridModel* model = Form->Grid()->GridModel();
    std::set<int> changed;
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             changed.insert(row);
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // A note from elsewhere: one row's cells, the mark on its date.
    Sys->ChangeNote(Co->I2, "Query");
    // Exactly one row gets dataChanged, and it is the row of the invoice whose note changed.
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(Cell(lcDate, Co->I2).ends_with("<IMG src=\"note\">"));

    // A supplier renamed: its rows.
    Co->Beta->Rec.Name.Assign("Beta Supplies Ltd");
    // The broadcast names the supplier only. Every row of that supplier, I3 and I7 here, takes the
    // new name, and Acme's row is left alone.
    Sys->Broadcast({TChanged::Supplier, TChangeKind::Changed, Co->Beta});
    EXPECT_EQ(Cell(lcSupplierName, Co->I3), "Beta Supplies Ltd");
    EXPECT_EQ(Cell(lcSupplierName, Co->I7), "Beta Supplies Ltd");
    EXPECT_EQ(Cell(lcSupplierName, Co->I1), "Acme & Co");
    EXPECT_EQ(resets, 0);

    // Under "Unpaid" an invoice paid elsewhere leaves the list.
    Filter(ifUnpaid);
    // The amount is edited and the record invalidated before the broadcast. The broadcast is what
    // tells the list to look at I3 again.
    Co->I3->Rec.Amount = 0;
    Co->I3->Invalidate();
    Sys->Broadcast({TChanged::Invoice, TChangeKind::Changed, Co->I3});
    // The Unpaid rows A-090, A-100, B-1 and X-1 lose B-1 once the invoice no longer counts as
    // unpaid.
    EXPECT_EQ(References(), (Texts{"A-090", "A-100", "X-1"}));

    // The payment list does not hear of invoices.
    OpenForm(tkPayment);
    const Texts before = References();
    // An invoice change leaves the payment rows as they were.
    Sys->Broadcast({TChanged::Invoice, TChangeKind::Changed, Co->I1});
    EXPECT_EQ(References(), before);
}

TEST_F(TransactionListFormTest, VoidedPaymentsAreRedAndLeaveTheOtherFilters) {
    OpenForm(tkPayment);
    Filter(pfVoided);
    // Voided rows are coloured red through the mark-up in each cell. The amount is also
    // right-aligned, and both show in the raw text.
    EXPECT_TRUE(Cell(lcReference, Co->P4).find("clred") != std::string::npos);
    const std::string amount = Cell(lcAmount, Co->P4);
    EXPECT_NE(amount.find("clred"), std::string::npos);
    EXPECT_NE(amount.find("align=\"right\""), std::string::npos);
    EXPECT_EQ(Plain(QString::fromStdString(amount)), "$60.00");
    // The hint carries the reason given when the payment was voided.
    EXPECT_TRUE(Form->HintAt(0, Form->RowOf(Co->P4)).contains("Cheque lost"));

    // Voided here: it leaves "All" and comes under "Voided", red.
    Filter(pfAll);
    Select(Co->P2);
    EXPECT_EQ(Act("acDeleteVoid")->text().toStdString(), "Void this payment");
    // The answer to the input dialog becomes the reason the payment is voided.
    Folder->Dialogs.InputAnswer = "Wrong account";
    Act("acDeleteVoid")->trigger();
    Idle();
    EXPECT_TRUE(Co->P2->IsVoid());
    // After voiding, the payment is gone from All while the other rows keep their text.
    EXPECT_EQ(Form->RowOf(Co->P2), -1);
    EXPECT_EQ(Cell(lcReference, Co->P1), "CHQ1");
    Filter(pfVoided);
    // The Voided list held only CHQ2 before. Now the newly voided payment is shown with it.
    EXPECT_EQ(References(), (Texts{"IB1", "CHQ2"}));
    EXPECT_NE(Cell(lcReference, Co->P2).find("clred"), std::string::npos);
}

TEST_F(TransactionListFormTest, ActionsFollowTheStatusOfTheSelectedTransaction) {
    // The entry screens are added first, so the enabled actions depend only on the selected
    // transaction's status.
    AddEntryScreens();
    struct TCase {
        TTxKind Kind;
        int Filter;
        TTxItem* Tx;
        bool Edit, DeleteVoid, Extra;
    } cases[] = {
        {tkInvoice, ifAll, Co->I1, false, false, true},  // part paid
        {tkInvoice, ifAll, Co->I2, false, false, false}, // paid
        {tkInvoice, ifAll, Co->I3, true, true, true},    // unpaid
        {tkCreditNote, cfAll, Co->C1, true, true, true}, // available
        {tkCreditNote, cfAll, Co->C2, false, false, false},
        {tkPayment, pfAll, Co->P1, true, true, false},
        {tkPayment, pfAll, Co->PD, false, false, false}, // its supplier is marked deleted
        {tkPayment, pfVoided, Co->P4, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tx->GetReference());
        if (!Form || Form->Rules().Kind() != c.Kind) OpenForm(c.Kind);
        Filter(c.Filter);
        Select(c.Tx);
        EXPECT_TRUE(Act("acView")->isEnabled());
        EXPECT_TRUE(Act("acNote")->isEnabled());
        EXPECT_TRUE(Act("acNew")->isEnabled());
        EXPECT_EQ(Act("acEdit")->isEnabled(), c.Edit);
        EXPECT_EQ(Act("acDeleteVoid")->isEnabled(), c.DeleteVoid);
        EXPECT_EQ(Act("acExtra")->isEnabled(), c.Extra);
        // acExtra is hidden on the payment list and shown on the other two.
        EXPECT_EQ(Act("acExtra")->isVisible(), c.Kind != tkPayment);

        // Several rows: only what needs no current transaction.
        if (References().size() < 2) continue;
        Form->Grid()->selectAll();
        Idle();
        // With several rows selected no transaction is current, so only acNew stays available.
        EXPECT_EQ(Form->Rules().Current(), nullptr);
        for (const char* name : {"acView", "acEdit", "acDeleteVoid", "acNote", "acExtra"})
            EXPECT_FALSE(Act(name)->isEnabled()) << name;
        EXPECT_TRUE(Act("acNew")->isEnabled());
    }
}

TEST_F(TransactionListFormTest, TasksPostTheirRequestsWithThisListAsOrigin) {
    OpenForm(tkInvoice);
    Select(Co->I3);
    // Without the entry screens nothing can be opened.
    for (const char* name : {"acNew", "acView", "acEdit", "acExtra"})
        EXPECT_FALSE(Act(name)->isEnabled()) << name;
    AddEntryScreens();
    Idle();

    using A = TScreenAction;
    using M = TEntryMode;
    using O = TEntryOrigin;
    using R = TRecordKind;
    struct TCase {
        TTxKind Kind;
        TTxItem* Tx;
        const char* Action;
        A Asked;
        M Mode;
        O Origin;
        R Record; // the transaction's number goes with it unless None
    } cases[] = {
        {tkInvoice, Co->I3, "acView", A::EnterInvoice, M::View, O::TransactionList, R::Invoice},
        {tkInvoice, Co->I3, "acEdit", A::EnterInvoice, M::Edit, O::TransactionList, R::Invoice},
        {tkInvoice, Co->I3, "acNew", A::EnterInvoice, M::New, O::TransactionList, R::None},
        {tkInvoice, Co->I3, "acExtra", A::EnterPayment, M::New, O::InvoiceList, R::Invoice},
        {tkCreditNote, Co->C1, "acView", A::EnterCreditNote, M::View, O::TransactionList,
         R::Invoice},
        {tkCreditNote, Co->C1, "acExtra", A::EnterPayment, M::New, O::CreditNoteList, R::Invoice},
        {tkPayment, Co->P1, "acEdit", A::EnterPayment, M::Edit, O::TransactionList, R::Payment},
        {tkPayment, Co->P1, "acNew", A::EnterPayment, M::New, O::TransactionList, R::None},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " " + c.Tx->GetReference());
        // Form is already open from the start of the test, so it is only reopened when the kind
        // changes.
        if (Form->Rules().Kind() != c.Kind) OpenForm(c.Kind);
        Select(c.Tx);
        // Cleared before each trigger, so exactly one request must be posted per action.
        Posts.Posted.clear();
        ASSERT_TRUE(Act(c.Action)->isEnabled());
        Act(c.Action)->trigger();
        Idle();
        ASSERT_EQ(Posts.Posted.size(), 1u);
        // Requests without a record kind carry 0. All others carry the selected transaction's
        // number.
        const LRN record = c.Record == R::None ? 0 : c.Tx->GetLRN();
        EXPECT_EQ(Posts.Posted[0], (TScreenRequest{c.Asked, c.Mode, c.Origin, c.Record, record}));
    }

    // Enter and a double-click on a row view it.
    OpenForm(tkPayment);
    Select(Co->P3);
    Posts.Posted.clear();
    // Return views the selected row, P3.
    QTest::keyClick(Form->Grid(), Qt::Key_Return);
    Idle();
    const QRect cell =
        Form->Grid()->visualRect(Form->Grid()->model()->index(Form->RowOf(Co->P2), 0));
    // A double-click views the row under the pointer, P2, without selecting it first. The two
    // views come in that order.
    QTest::mouseDClick(Form->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Idle();
    ASSERT_EQ(Posts.Posted.size(), 2u);
    EXPECT_EQ(Posts.Posted[0], (TScreenRequest{A::EnterPayment, M::View, O::TransactionList,
                                               R::Payment, Co->P3->Rec.LRN}));
    EXPECT_EQ(Posts.Posted[1], (TScreenRequest{A::EnterPayment, M::View, O::TransactionList,
                                               R::Payment, Co->P2->Rec.LRN}));
}

TEST_F(TransactionListFormTest, DeletingAndNotesGoThroughTheCompany) {
    OpenForm(tkCreditNote);
    Select(Co->C1);
    EXPECT_EQ(Act("acNote")->text().toStdString(), "Attach a note to this credit note");
    // The handler runs when the note editor opens modally: it types the note and saves.
    WhenModal<TEditNoteForm>([](TEditNoteForm& form) {
        form.Postit()->mNotes()->setPlainText("Offset in April");
        QTest::mouseClick(form.Postit()->btnSave(), Qt::LeftButton);
    });
    Act("acNote")->trigger();
    Idle();
    EXPECT_EQ(Co->C1->Rec.Notes, "Offset in April");
    EXPECT_TRUE(Cell(lcDate, Co->C1).ends_with("<IMG src=\"note\">"));
    // Once the credit note has a note, the action's text changes from attaching to editing.
    EXPECT_EQ(Act("acNote")->text().toStdString(), "Edit the note for this credit note");

    // Deleted after the company's question: the row goes, nothing is current.
    Folder->Dialogs.AnswerYes = false;
    Act("acDeleteVoid")->trigger();
    Idle();
    EXPECT_EQ(References(), (Texts{"CN-2", "CN-1"}));
    Folder->Dialogs.AnswerYes = true;
    Act("acDeleteVoid")->trigger();
    Idle();
    // Each trigger asks exactly once, so the No and the Yes make two questions.
    EXPECT_EQ(Folder->Dialogs.Questions.size(), 2u);
    EXPECT_EQ(References(), (Texts{"CN-2"}));
    EXPECT_NE(Form->Rules().Current(), Co->C1);
}

TEST_F(TransactionListFormTest, ThePaymentFilterFollowsTheBankAccounts) {
    OpenForm(tkPayment);
    Filter(pfFirstBankAccount + 1); // Savings
    // Renaming the Main account changes its filter item text while the selection stays on Savings.
    Co->Main->Rec.Bank_Account_Name.Assign("Cheque Account");
    Sys->Broadcast({TChanged::BankAccount, TChangeKind::Changed, Co->Main});
    EXPECT_EQ(Form->cbFilter()->itemText(pfFirstBankAccount).toStdString(),
              "12-3456-0001 Cheque Account");
    EXPECT_EQ(Form->cbFilter()->currentIndex(), pfFirstBankAccount + 1);
    EXPECT_EQ(References(), (Texts{"IB1"}));

    // The chosen account going (out of its list when told, as the company tells it): back to
    // "All".
    std::unique_ptr<TBank_Account> gone(Co->Savings);
    // Ownership of the removed account passes to gone, which frees it at the end of the test.
    Sys->BankAccounts.AtDelete(Sys->BankAccounts.IndexOf(Co->Savings));
    Sys->Broadcast({TChanged::BankAccount, TChangeKind::Deleted, Co->Savings});
    // One account item is left, so the filter items run up to pfFirstBankAccount and no further.
    EXPECT_EQ(Form->cbFilter()->count(), pfFirstBankAccount + 1);
    EXPECT_EQ(Form->cbFilter()->currentIndex(), pfAll);
    // Back on All, the full list of payments is shown again.
    EXPECT_EQ(References(), (Texts{"CHQ0", "CHQ1", "CASH1", "IB1", "CASH2"}));
}

TEST_F(TransactionListFormTest, ReportsRunTheMainWindowsLaunchers) {
    OpenForm(tkPayment);
    // No launcher is set yet, so the report action is disabled.
    EXPECT_FALSE(Act("acRptSummarisedPaymentList")->isEnabled());
    std::vector<std::pair<std::string, TCreditorsSystem*>> runs;
    for (const char* name : {"acRptSummarisedPaymentList", "acRptDetailedPaymentList"})
        SetMainCommand(name, [&runs, name](TCompanySession& session) {
            runs.push_back({name, &session.Company()});
        });
    // The tasks are marked dirty and Idle runs, so the actions pick up the launchers just set.
    Form->MarkTasksDirty();
    Idle();
    EXPECT_EQ(Act("acRptDetailedPaymentList")->text().toStdString(), "Detailed Payments List");
    Act("acRptDetailedPaymentList")->trigger();
    Act("acRptSummarisedPaymentList")->trigger();
    // Triggering runs each launcher at once. No Idle is needed before counting the runs.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, "acRptDetailedPaymentList");
    EXPECT_EQ(runs[1].second, Sys);
}

TEST_F(TransactionListFormTest, EachListKeepsItsOwnColumnLayout) {
    struct TCase {
        TTxKind Kind;
        // Points into the session settings where that list's column layout is kept.
        std::string* Setting;
        int Width;
    } cases[] = {
        {tkInvoice, &Folder->Session().Settings().Columns_Invoice, 150},
        {tkCreditNote, &Folder->Session().Settings().Columns_Credit_Note, 160},
        {tkPayment, &Folder->Session().Settings().Columns_Payment, 170},
    };
    for (const TCase& c : cases) {
        OpenForm(c.Kind);
        // Column 2 is widened, and closing writes the layout into that list's own setting.
        Form->Grid()->SetColWidth(2, c.Width);
        CloseForm();
        EXPECT_FALSE(c.Setting->empty());
    }
    // After all three lists are written, each is reopened and keeps its own width rather than the
    // last one written, 170.
    for (const TCase& c : cases) {
        OpenForm(c.Kind);
        EXPECT_EQ(Form->Grid()->ColWidth(2), c.Width);
    }
}
