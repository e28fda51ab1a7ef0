/*
 * Builds each catalogue report by name through BuildReport and checks what it recorded: column
 * captions, hidden flags, row texts and values, and text on the printed pages. Each test builds
 * its own company, and the expected texts show 31/03/2010 as the default as-at date and 01/03/10
 * to 31/03/10 as the default range. Bad options raise EReportOptionError, and an empty selection
 * raises ENoReportData, whose caption and message NoDataMessage joins. Amounts are in cents, so
 * 23000 prints as $230.00.
 */
#include "ReportFixture.h"

#include "reports/RptCatalogue.h"
#include "reports/RptReports.h"

#include <algorithm>

namespace {

// The recorded texts of one column, by caption.
std::vector<std::string> Texts(const TReport& r, const std::string& caption, int occurrence = 0) {
    // A missing column gives a one-item placeholder naming the caption, so the comparison fails
    // with a readable message. occurrence selects a later column that has the same caption.
    const TColumn* c = ColumnNamed(r, caption, occurrence);
    return c ? c->RowTexts : std::vector<std::string>{"<no column " + caption + ">"};
}

std::vector<Money> Values(const TReport& r, const std::string& caption) {
    const TColumn* c = ColumnNamed(r, caption);
    // A missing column gives a one-item placeholder that no case expects, so the comparison fails
    // instead of dereferencing null.
    return c ? c->RowValues : std::vector<Money>{-999999};
}

std::vector<std::string> Captions(const TReport& r) {
    std::vector<std::string> out;
    for (const auto& c : r.Columns())
        out.push_back(c->Caption + (c->Hidden ? " (hidden)" : ""));
    return out;
}

std::string NoDataMessage(const std::string& name, const TReportOptions& options,
                          TCreditorsSystem& sys) {
    try {
        BuildReport(name, options, sys);
    } catch (const ENoReportData& e) {
        // The caption comes first, so a result reads like "Paid Invoices: Alpha has no paid
        // invoices ...".
        return e.Caption() + ": " + e.what();
    }
    // Returned when the report was built without raising ENoReportData.
    return "report built";
}

} // namespace

using ReportCatalogueTest = ReportTest;

TEST_F(ReportCatalogueTest, AgingBucketsAsAt31March2010) {
    tSupplier* s = AddSupplier("ABC");
    const Date asAt = D(2010, 3, 31);
    struct Case {
        Date Invoice;
        Date Due;
        int Basis;
        // Bucket is a pointer to member, so each case names the one field that must hold the whole
        // 10000.
        Money TAgingSums::*Bucket;
    } cases[] = {
        {D(2009, 11, 1), D(2010, 3, 1), 0, &TAgingSums::Days30},   // age 30
        {D(2009, 11, 1), D(2010, 3, 2), 0, &TAgingSums::Current},  // age 29
        {D(2009, 11, 1), D(2010, 1, 1), 0, &TAgingSums::Days60},   // age 89
        {D(2009, 11, 1), D(2009, 12, 31), 0, &TAgingSums::Days90}, // age 90
        {D(2009, 11, 1), D(2009, 12, 2), 0, &TAgingSums::Days90},  // age 119
        {D(2009, 11, 1), D(2009, 12, 1), 0, &TAgingSums::Days120}, // age 120
        {D(2010, 3, 20), D(2010, 4, 15), 0, &TAgingSums::Current}, // not yet due
        {D(2010, 1, 31), D(2010, 4, 15), 1, &TAgingSums::Days30},  // by invoice date: 59
        {D(2009, 12, 1), D(2010, 4, 1), 1, &TAgingSums::Days120},  // by invoice date: 120
        {D(2010, 3, 2), D(2009, 1, 1), 1, &TAgingSums::Current},   // by invoice date: 29
    };
    // Age is the as-at date less the due date, or less the invoice date on basis 1. For example,
    // 31/03 less 01/03 is 30 days, the first day of Days30, while 29 days is Current. Days90
    // starts at 90 and Days120 at 120. A not-yet-due invoice has a negative age and is Current.
    for (const Case& c : cases) {
        TInvoice* inv = AddInvoice(s, c.Invoice, 10000, c.Due);
        TAgingSums sums;
        AgeTransaction(*inv, asAt, c.Basis, sums);
        EXPECT_EQ(sums.*c.Bucket, 10000) << DateToText(c.Due) << " basis " << c.Basis;
        EXPECT_EQ(sums.Total, 10000);
        // The five buckets add up to the total, so no other bucket took a share.
        EXPECT_EQ(sums.Current + sums.Days30 + sums.Days60 + sums.Days90 + sums.Days120, 10000);
    }
}

TEST_F(ReportCatalogueTest, AgingCountsWhatWasOutstandingAtTheDate) {
    tSupplier* s = AddSupplier("ABC");
    const Date asAt = D(2010, 3, 31);
    TInvoice* paidLater = AddInvoice(s, D(2010, 1, 5), 10000, D(2010, 2, 20));
    AddPayment(s, D(2010, 4, 2), 10000, {{paidLater, 10000}});
    TInvoice* paidBefore = AddInvoice(s, D(2010, 1, 5), 5000, D(2010, 2, 20));
    AddPayment(s, D(2010, 3, 1), 5000, {{paidBefore, 5000}});
    TInvoice* discounted = AddInvoice(s, D(2010, 1, 5), 20000, D(2010, 2, 20), "", 500);
    // The 500 discount goes with this payment, so 20000 - 10000 - 500 leaves 9500.
    AddPayment(s, D(2010, 3, 1), 10000, {{discounted, 10000, true}});
    TInvoice* future = AddInvoice(s, D(2010, 4, 5), 7000, D(2010, 5, 20));
    TInvoice* oldCredit = AddInvoice(s, D(2007, 6, 1), -3000);

    struct Case {
        TInvoice* Item;
        Money Current, Days30, Total;
    } cases[] = {
        {paidLater, 0, 10000, 10000}, // the payment after the date does not count
        {paidBefore, 0, 0, 0},
        {discounted, 0, 9500, 9500},  // the discount went with the payment
        {future, 0, 0, 0},            // did not exist yet
        {oldCredit, -3000, 0, -3000}, // credit notes are current whatever their age
    };
    for (const Case& c : cases) {
        TAgingSums sums;
        // paidLater is due 20/02/2010, 39 days before the as-at date, so its 10000 lands in
        // Days30.
        AgeTransaction(*c.Item, asAt, 0, sums);
        EXPECT_EQ(sums.Current, c.Current) << c.Item->GetReference();
        EXPECT_EQ(sums.Days30, c.Days30) << c.Item->GetReference();
        EXPECT_EQ(sums.Total, c.Total) << c.Item->GetReference();
    }
}

TEST_F(ReportCatalogueTest, AgingReportsChooseSuppliersByTodaysBalance) {
    // Owed as at February, settled since: no balance today.
    tSupplier* settled = AddSupplier("AAA", "Settled Ltd");
    TInvoice* a = AddInvoice(settled, D(2010, 1, 10), 10000, D(2010, 2, 10));
    AddPayment(settled, D(2010, 3, 15), 10000, {{a, 10000}});
    // Owes today, but only for an invoice that came after the as-at date.
    tSupplier* recent = AddSupplier("BBB", "Recent Ltd");
    AddInvoice(recent, D(2010, 3, 10), 5000, D(2010, 4, 20));
    // Owed then and now.
    tSupplier* owing = AddSupplier("CCC", "Owing Ltd");
    AddInvoice(owing, D(2009, 11, 1), 20000, D(2009, 12, 20));
    AddInvoice(owing, D(2010, 2, 1), 3000, D(2010, 3, 20));

    TReportOptions options;
    // As at 28/02, CCC's 20000 due 20/12/2009 is 70 days old, so it falls in 60 days. Its 3000 due
    // 20/03 is Current, so the total is 23000, printed as $230.00.
    options.AsAt = D(2010, 2, 28);
    auto summary = BuildReport("aging-summary", options, Sys);
    EXPECT_EQ(summary->Title(), "Summarised Aging Report");
    EXPECT_TRUE(summary->Document().Landscape);
    EXPECT_TRUE(PageHasText(*summary, 0, "By due date as at 28/02/10"));
    // AAA owed 10000 at the date but owes nothing now, so it is left out. BBB owes today only for
    // a March invoice, so it appears with zeros.
    EXPECT_EQ(Texts(*summary, "Code"), (std::vector<std::string>{"BBB", "CCC"}));
    EXPECT_EQ(Values(*summary, "Total Owing"), (std::vector<Money>{0, 23000}));
    EXPECT_EQ(Values(*summary, "60 days"), (std::vector<Money>{0, 20000}));
    EXPECT_EQ(Values(*summary, "Current"), (std::vector<Money>{0, 3000}));
    EXPECT_TRUE(PageHasText(*summary, 0, "$230.00 "));

    // Basis 1 ages by invoice date: 01/11/2009 to 28/02/2010 is 119 days, so the 20000 moves to 90
    // days.
    options.Basis = 1;
    auto detail = BuildReport("aging-detail", options, Sys);
    EXPECT_TRUE(PageHasText(*detail, 0, "By invoice date as at 28/02/10"));
    EXPECT_FALSE(PageHasText(*detail, 0, "AAA Settled Ltd"));
    // The supplier owing nothing at the date: its heading and a sub-total of dashes only.
    EXPECT_TRUE(PageHasText(*detail, 0, "BBB Recent Ltd"));
    EXPECT_TRUE(PageHasText(*detail, 0, "CCC Owing Ltd"));
    // Only transaction rows are recorded. BBB's heading adds no row, so both codes are CCC.
    EXPECT_EQ(Texts(*detail, "Code"), (std::vector<std::string>{"CCC", "CCC"}));
    EXPECT_EQ(Texts(*detail, "Type"), (std::vector<std::string>{"Invoice", "Invoice"}));
    EXPECT_EQ(Values(*detail, "Date"), (std::vector<Money>{D(2009, 11, 1), D(2010, 2, 1)}));
    EXPECT_EQ(Values(*detail, "90 days"), (std::vector<Money>{20000, 0}));
    EXPECT_EQ(Values(*detail, "Current"), (std::vector<Money>{0, 3000}));
    // Code and supplier are recorded as hidden columns ahead of the printed ones.
    EXPECT_EQ(Captions(*detail),
              (std::vector<std::string>{"Code (hidden)", "Supplier (hidden)", "Type", "Reference",
                                        "Date", "Due", "Current", "30 days", "60 days", "90 days",
                                        "120+ days", "Total Owing"}));
}

TEST_F(ReportCatalogueTest, DetailedAgingSortsAndSkipsTheDueDateOfCreditNotes) {
    tSupplier* s = AddSupplier("ABC", "Alpha");
    AddInvoice(s, D(2010, 1, 1), 1000, D(2010, 3, 20), "LATE");
    AddInvoice(s, D(2010, 2, 1), 2000, D(2010, 2, 10), "EARLY");
    AddInvoice(s, D(2009, 5, 1), -500, 0, "CN1");
    auto r = BuildReport("aging-detail", TReportOptions(), Sys);
    // Rows follow the due date: the credit note with no due date comes first, then EARLY due 10/02
    // before LATE due 20/03, even though LATE was invoiced earlier.
    EXPECT_EQ(Texts(*r, "Reference"), (std::vector<std::string>{"CN1", "EARLY", "LATE"}));
    EXPECT_EQ(Texts(*r, "Type"), (std::vector<std::string>{"Cr. Note", "Invoice", "Invoice"}));
    EXPECT_EQ(Values(*r, "Due"), (std::vector<Money>{0, D(2010, 2, 10), D(2010, 3, 20)}));
    // As at 31/03, EARLY is 49 days past due and so not Current, while LATE (11 days) and the
    // credit are Current. The total is 1000 + 2000 - 500 = 2500, printed $25.00.
    EXPECT_EQ(Values(*r, "Current"), (std::vector<Money>{-500, 0, 1000}));
    EXPECT_TRUE(PageHasText(*r, 0, "$25.00 "));
}

TEST_F(ReportCatalogueTest, SupplierListJoinsAddressAndContactLines) {
    tSupplier* s = AddSupplier("ABC", "Alpha & Co");
    s->Rec.Address_L1.Assign("");
    s->Rec.Address_L2.Assign("1 Main St");
    s->Rec.Address_L3.Assign("");
    s->Rec.Address_L4.Assign("Town");
    s->Rec.Phone_No.Assign("09 555");
    s->Rec.Website.Assign("www.alpha.example");
    s->Rec.Notes = "Pays late";
    tSupplier* gone = AddSupplier("OLD", "Gone Ltd");
    // A supplier tagged as deleted is left out of the list.
    gone->Rec.Tagged_As_Deleted = D(2010, 1, 1);

    TReportOptions options;
    auto r = BuildReport("supplier-list", options, Sys);
    EXPECT_EQ(Texts(*r, "Code"), (std::vector<std::string>{"ABC"}));
    // The empty first line is dropped, but the empty third line, which sits between two filled
    // ones, stays as a blank line.
    EXPECT_EQ(Texts(*r, "Address"), (std::vector<std::string>{"1 Main St\n\nTown"}));
    // Phone, fax and email keep their labels even when empty; the website has no label.
    EXPECT_EQ(Texts(*r, "Contact Details"),
              (std::vector<std::string>{"Ph:09 555\nFax:\nEmail:\nwww.alpha.example"}));
    EXPECT_EQ(Captions(*r),
              (std::vector<std::string>{"Code", "Supplier", "Address", "Contact Details"}));
    EXPECT_TRUE(PageHasText(*r, 0, "Alpha & Co"));
    EXPECT_TRUE(PageHasText(*r, 0, "As at 31/03/10"));
    // The address prints line by line, its empty line kept.
    EXPECT_TRUE(PageHasText(*r, 0, "1 Main St"));
    EXPECT_TRUE(PageHasText(*r, 0, "Town"));

    // The Notes column comes only with IncludeNotes.
    options.IncludeNotes = true;
    auto withNotes = BuildReport("supplier-list", options, Sys);
    EXPECT_EQ(Texts(*withNotes, "Notes"), (std::vector<std::string>{"Pays late"}));
}

TEST_F(ReportCatalogueTest, UnpaidInvoicesShowTheDiscountedAmount) {
    tSupplier* s = AddSupplier("ABC", "Alpha");
    AddInvoice(s, D(2010, 3, 1), 10000, D(2010, 4, 20), "DISC", 250);
    TInvoice* part = AddInvoice(s, D(2010, 2, 1), 5000, D(2010, 3, 20), "PART");
    AddPayment(s, D(2010, 3, 5), 2000, {{part, 2000}});
    TInvoice* paid = AddInvoice(s, D(2010, 1, 1), 3000, D(2010, 2, 20), "PAID");
    AddPayment(s, D(2010, 1, 5), 3000, {{paid, 3000}});
    AddInvoice(s, D(2010, 1, 1), -700, 0, "CN");
    tSupplier* gone = AddSupplier("OLD", "Gone");
    AddInvoice(gone, D(2010, 1, 1), 900, D(2010, 2, 1), "GONE");
    gone->Rec.Tagged_As_Deleted = D(2010, 3, 1);

    auto r = BuildReport("unpaid-invoices", TReportOptions(), Sys);
    // Only invoices with something owing are listed: PAID and the credit note are out, and so is
    // GONE of the deleted supplier. PART precedes DISC, being earlier by both invoice date and due
    // date.
    EXPECT_EQ(Texts(*r, "Reference"), (std::vector<std::string>{"PART", "DISC"}));
    // PART shows what is left, 5000 - 2000 = 3000. The two rows total 13000, printed $130.00.
    EXPECT_EQ(Values(*r, "Total Amount"), (std::vector<Money>{3000, 10000}));
    EXPECT_EQ(Texts(*r, "Discount"), (std::vector<std::string>{"", "Yes"}));
    // DISC less its 250 discount is 9750, shown as 97.50.
    EXPECT_EQ(Values(*r, "Discount Amt"), (std::vector<Money>{0, 9750}));
    EXPECT_TRUE(PageHasText(*r, 0, "97.50 "));
    EXPECT_TRUE(PageHasText(*r, 0, "ABC Alpha"));
    EXPECT_TRUE(PageHasText(*r, 0, "$130.00 "));
}

TEST_F(ReportCatalogueTest, InvoicesDueInZeroDaysAreTheOverdueOnes) {
    tSupplier* b = AddSupplier("BBB", "Beta");
    tSupplier* a = AddSupplier("aaa", "Alpha");
    AddInvoice(b, D(2010, 1, 1), 1000, D(2010, 3, 30), "B-OVERDUE");
    // B-TODAY is due on the session date itself, so zero days leaves it out but seven days take it
    // in.
    AddInvoice(b, D(2010, 1, 1), 1000, D(2010, 3, 31), "B-TODAY");
    AddInvoice(a, D(2010, 1, 1), 2000, D(2010, 2, 1), "A-OLD", 100);
    TInvoice* part = AddInvoice(a, D(2010, 1, 1), 3000, D(2010, 3, 1), "A-PART");
    AddPayment(a, D(2010, 3, 2), 1000, {{part, 1000}});
    TInvoice* paid = AddInvoice(a, D(2010, 1, 1), 3000, D(2010, 3, 1), "A-PAID");
    AddPayment(a, D(2010, 3, 2), 3000, {{paid, 3000}});
    AddInvoice(a, D(2010, 1, 1), -3000, 0, "A-CN");

    TReportOptions options;
    options.Days = 0;
    // The comma expression sets Order to 1 before options is passed, giving one list by due date.
    auto byDate = BuildReport("invoices-due", (options.Order = 1, options), Sys);
    EXPECT_EQ(byDate->Title(), "Invoices Due in 0 Days Report");
    // With zero days, only unpaid invoices due before 31/03/2010 are listed: A-OLD 01/02, A-PART
    // 01/03 and B-OVERDUE 30/03. A-PAID and the credit A-CN are out.
    EXPECT_EQ(Texts(*byDate, "Reference"),
              (std::vector<std::string>{"A-OLD", "A-PART", "B-OVERDUE"}));
    EXPECT_FALSE(PageHasText(*byDate, 0, "aaa Alpha")); // no group headings
    // The full amount, and the amount less its discount.
    EXPECT_EQ(Values(*byDate, "Total Amount"), (std::vector<Money>{2000, 3000, 1000}));
    // A-OLD's 2000 less its 100 discount gives 1900.
    EXPECT_EQ(Values(*byDate, "Discount Amt"), (std::vector<Money>{1900, 0, 0}));

    options.Order = 0;
    options.Days = 7;
    auto bySupplier = BuildReport("invoices-due", options, Sys);
    EXPECT_EQ(bySupplier->Title(), "Invoices Due in 7 Days Report");
    // Suppliers are grouped by code without regard to case, so aaa sorts before BBB, although
    // lower-case letters come after upper-case ones in byte order.
    EXPECT_EQ(Texts(*bySupplier, "Reference"),
              (std::vector<std::string>{"A-OLD", "A-PART", "B-OVERDUE", "B-TODAY"}));
    // The second column captioned Code, hence occurrence 1.
    EXPECT_EQ(Texts(*bySupplier, "Code", 1),
              (std::vector<std::string>{"aaa", "aaa", "BBB", "BBB"}));
    EXPECT_TRUE(PageHasText(*bySupplier, 0, "aaa Alpha"));
    EXPECT_TRUE(PageHasText(*bySupplier, 0, "BBB Beta"));
    // Alpha's rows use full amounts, 2000 + 3000 = 5000; adding Beta's two rows of 1000 gives
    // 7000.
    EXPECT_TRUE(PageHasText(*bySupplier, 0, "$50.00 ")); // sub-total of Alpha
    EXPECT_TRUE(PageHasText(*bySupplier, 0, "$70.00 ")); // grand total
}

TEST_F(ReportCatalogueTest, PaidInvoiceWithTwoPayments) {
    tSupplier* s = AddSupplier("ABC", "Alpha");
    TInvoice* inv = AddInvoice(s, D(2010, 1, 10), 10000, D(2010, 2, 20), "INV1");
    inv->Rec.Notes = "Checked";
    AddPayment(s, D(2010, 2, 15), 4000, {{inv, 4000}}, "PAY-FEB");
    AddPayment(s, D(2010, 3, 10), 6000, {{inv, 6000}}, "PAY-MAR");
    TInvoice* outside = AddInvoice(s, D(2010, 1, 10), 500, D(2010, 2, 20), "OUT");
    AddPayment(s, D(2010, 2, 1), 500, {{outside, 500}});

    TReportOptions options;
    options.IncludeNotes = true;
    auto r = BuildReport("paid-invoices", options, Sys);
    // With no dates given, the range is March 2010. INV1 is in because PAY-MAR falls in that
    // range; OUT, paid 01/02, is not.
    EXPECT_TRUE(PageHasText(*r, 0, "From 01/03/10 to 31/03/10"));
    // Both payments of INV1 are listed. The second row leaves the invoice reference and amount
    // blank, so the 10000 is counted once.
    EXPECT_EQ(Texts(*r, "Inv Ref"), (std::vector<std::string>{"INV1", ""}));
    EXPECT_EQ(Values(*r, "Inv Amt"), (std::vector<Money>{10000, 0}));
    EXPECT_EQ(Texts(*r, "Payment Ref"), (std::vector<std::string>{"PAY-FEB", "PAY-MAR"}));
    EXPECT_EQ(Values(*r, "Paid"), (std::vector<Money>{D(2010, 2, 15), D(2010, 3, 10)}));
    EXPECT_EQ(Values(*r, "Amt Paid"), (std::vector<Money>{4000, 6000}));
    EXPECT_EQ(Texts(*r, "Notes"), (std::vector<std::string>{"Checked", ""}));
    // The invoice counts once in the totals, both payments count.
    EXPECT_EQ(CountText(*r, "$100.00 "), 4);

    options.SupplierCode = "ABC";
    options.FromDate = D(2010, 1, 1);
    options.ToDate = D(2010, 1, 31);
    // A supplier code plus a range with no paid invoices raises ENoReportData naming the supplier.
    EXPECT_EQ(NoDataMessage("paid-invoices", options, Sys),
              "Paid Invoices: Alpha has no paid invoices between 01/01/10 and 31/01/10.");
    options.SupplierCode.clear();
    // The same January range with no supplier chosen builds without raising.
    EXPECT_EQ(NoDataMessage("paid-invoices", options, Sys), "report built");
}

TEST_F(ReportCatalogueTest, TransactionListLinesCreditNotesAndTax) {
    // With Country 2 the tax column is captioned VAT; the credit note list, which keeps the
    // fixture's setting, says GST.
    Sys.CompanyRec.Country = 2;
    tSupplier* s = AddSupplier("ABC", "Alpha");
    // Each line gives account, description, amount and tax; for example, Stationery is 10000 with
    // 1500 tax.
    AddInvoice(s, D(2010, 3, 5), 11500, D(2010, 4, 20), "B-INV", 0,
               {{"400", "Stationery", 10000, 1500}, {"404", "Freight", 1500, 0}});
    AddInvoice(s, D(2010, 3, 5), -2300, 0, "A-CN", 0, {{"400", "Returned", -2300, -300}});
    AddInvoice(s, D(2010, 2, 5), 999, D(2010, 3, 20), "FEB");

    TReportOptions options;
    auto r = BuildReport("transaction-list", options, Sys);
    EXPECT_EQ(Captions(*r),
              (std::vector<std::string>{"Date", "Inv/Crn Ref", "Supplier", "Description", "Amount",
                                        "VAT", "Status", "Outstanding"}));
    // A-CN sorts before B-INV on the same day by reference, and FEB is outside March. B-INV's
    // second line gets its own row with a blank reference.
    EXPECT_EQ(Texts(*r, "Inv/Crn Ref"), (std::vector<std::string>{"A-CN", "B-INV", ""}));
    EXPECT_EQ(Texts(*r, "Description"),
              (std::vector<std::string>{"Returned", "Stationery", "Freight"}));
    // Credit note amounts print positive (2300 and its 300 tax), while Outstanding keeps -2300.
    EXPECT_EQ(Values(*r, "Amount"), (std::vector<Money>{2300, 10000, 1500}));
    EXPECT_EQ(Values(*r, "VAT"), (std::vector<Money>{300, 1500, 0}));
    EXPECT_EQ(Texts(*r, "Status"), (std::vector<std::string>{"Available", "Unpaid", ""}));
    EXPECT_EQ(Values(*r, "Outstanding"), (std::vector<Money>{-2300, 11500, 0}));
    // The continuation line leaves status and outstanding blank, in the CSV too.
    const TColumn* outstanding = ColumnNamed(*r, "Outstanding");
    EXPECT_FALSE(outstanding->RowBlank(1));
    EXPECT_TRUE(outstanding->RowBlank(2));
    // 11500 cents gives 115.00 in the CSV, without a currency sign.
    EXPECT_EQ(outstanding->CsvText(1), "115.00");
    EXPECT_EQ(outstanding->CsvText(2), "");
    EXPECT_EQ(CountText(*r, "-  "), 1) << "only the freight line's zero VAT";
    // Amounts 2300 + 10000 + 1500 = 13800 give 138.00; outstanding 11500 - 2300 = 9200 gives
    // 92.00.
    EXPECT_TRUE(PageHasText(*r, 0,
                            "\xA3"
                            "138.00 "));
    EXPECT_TRUE(PageHasText(*r, 0,
                            "\xA3"
                            "92.00 "));

    // With the chart on, an Account column shows each line's account code.
    Sys.CompanyRec.Use_Chart = true;
    auto charted = BuildReport("transaction-list", options, Sys);
    EXPECT_EQ(Texts(*charted, "Account"), (std::vector<std::string>{"400", "400", "404"}));

    options.FromDate = D(2009, 1, 1);
    options.ToDate = D(2009, 12, 31);
    // A range with no transactions at all raises ENoReportData.
    EXPECT_EQ(NoDataMessage("transaction-list", options, Sys),
              "Transaction List: There are no transactions between 01/01/09 and 31/12/09.");
}

TEST_F(ReportCatalogueTest, PaymentsPrintInParenthesesByAccount) {
    TBank_Account* cheque = AddBankAccount("12-3456", "Cheque Account");
    tSupplier* s = AddSupplier("ABC", "Alpha");
    tSupplier* t = AddSupplier("XYZ", "Xylo");
    TInvoice* inv = AddInvoice(s, D(2010, 3, 1), 30000, D(2010, 4, 20), "INV1");
    TInvoice* cn = AddInvoice(s, D(2010, 2, 1), -5000, 0, "CN1");
    TInvoice* other = AddInvoice(t, D(2010, 3, 1), 8000, D(2010, 4, 20), "INV2");
    // Paying 30000 with the 5000 credit leaves a 25000 payment from the bank account; CASH1 names
    // no account.
    AddPayment(s, D(2010, 3, 10), 25000, {{inv, 30000}, {cn, -5000}}, "CHQ1", cheque->Rec.LRN);
    AddPayment(t, D(2010, 3, 12), 2000, {{other, 2000}}, "CASH1");
    TPayment* voided = AddPayment(t, D(2010, 3, 13), 1000, {}, "VOID1");
    // The voided payment is left out of both lists.
    voided->Rec.Void_Date = D(2010, 3, 14);

    auto summary = BuildReport("payments-summary", TReportOptions(), Sys);
    EXPECT_FALSE(summary->Document().Landscape);
    EXPECT_EQ(Texts(*summary, "Reference"), (std::vector<std::string>{"CHQ1", "CASH1"}));
    // A payment with no bank account shows CASH as both the account and its name.
    EXPECT_EQ(Texts(*summary, "Account"), (std::vector<std::string>{"12-3456", "CASH"}));
    EXPECT_EQ(Texts(*summary, "Account Name"),
              (std::vector<std::string>{"Cheque Account", "CASH"}));
    // Payments are recorded negative and print in parentheses: -25000 as (250.00), the cheque
    // account sub-total as $(250.00), and the grand total of 27000 as $(270.00).
    EXPECT_EQ(Values(*summary, "Amount"), (std::vector<Money>{-25000, -2000}));
    EXPECT_TRUE(PageHasText(*summary, 0, "(250.00)"));
    EXPECT_TRUE(PageHasText(*summary, 0, "$(250.00)"));
    EXPECT_TRUE(PageHasText(*summary, 0, "$(270.00)"));
    EXPECT_TRUE(PageHasText(*summary, 0, "12-3456 Cheque Account"));
    EXPECT_TRUE(PageHasText(*summary, 0, "CASH"));

    auto detail = BuildReport("payments-detail", TReportOptions(), Sys);
    EXPECT_TRUE(detail->Document().Landscape);
    // There is one row per settled invoice or credit note, with the payment amount only on the
    // payment's first row, so CN1's row shows 0.
    EXPECT_EQ(Texts(*detail, "Inv/Crn Ref"), (std::vector<std::string>{"INV1", "CN1", "INV2"}));
    EXPECT_EQ(Values(*detail, "Inv/Crn Amt"), (std::vector<Money>{30000, -5000, 8000}));
    EXPECT_EQ(Values(*detail, "Amount Paid"), (std::vector<Money>{30000, -5000, 2000}));
    // Status is as it stands now: INV1 paid, CN1 used, and INV2 part paid after 2000 of 8000.
    EXPECT_EQ(Texts(*detail, "Status"), (std::vector<std::string>{"Paid", "Used", "Part Paid"}));
    EXPECT_EQ(Values(*detail, "Amount"), (std::vector<Money>{-25000, 0, -2000}));

    TReportOptions cashOnly;
    // cash selects only payments that name no bank account.
    cashOnly.BankAccount = "cash";
    auto cash = BuildReport("payments-summary", cashOnly, Sys);
    EXPECT_EQ(Texts(*cash, "Reference"), (std::vector<std::string>{"CASH1"}));
}

TEST_F(ReportCatalogueTest, PaymentListNoDataMessages) {
    TBank_Account* cheque = AddBankAccount("12-3456", "Cheque Account");
    tSupplier* s = AddSupplier("ABC", "Alpha");
    AddPayment(s, D(2010, 3, 10), 1000, {}, "CHQ1", cheque->Rec.LRN);
    AddSupplier("XYZ", "Xylo");

    struct Case {
        const char* Report;
        const char* Supplier;
        const char* Bank;
        const char* Expected;
    } cases[] = {
        {"payments-detail", "XYZ", "cash",
         "Detailed Payments List: There are no cash payments to Xylo between 01/03/10 and "
         "31/03/10."},
        {"payments-summary", "", "cash",
         "Summarised Payments List: There are no cash payments between 01/03/10 and 31/03/10."},
        {"payments-detail", "XYZ", "12-3456",
         "Detailed Payments List: There are no payments to Xylo from bank account 12-3456 Cheque "
         "Account "
         "between 01/03/10 and 31/03/10."},
        {"payments-detail", "XYZ", "all",
         "Detailed Payments List: There are no payments to Xylo between 01/03/10 and 31/03/10."},
        {"payments-detail", "ABC", "all",
         "report built"}, // a payment that settled nothing still counts
        {"payments-summary", "XYZ", "all", "report built"}, // the summarised list is for everyone
    };
    // The message changes with the filters: cash payments, a named bank account with its name, or
    // all accounts, plus the supplier when one is given. CHQ1 settled nothing yet still counts for
    // ABC, and the summary ignores the supplier code.
    for (const Case& c : cases) {
        TReportOptions options;
        options.SupplierCode = c.Supplier;
        options.BankAccount = c.Bank;
        EXPECT_EQ(NoDataMessage(c.Report, options, Sys), c.Expected)
            << c.Report << " " << c.Supplier;
    }

    TReportOptions february;
    february.FromDate = D(2010, 2, 1);
    february.ToDate = D(2010, 2, 28);
    february.BankAccount = "12-3456";
    // February has no payment from 12-3456, so the message is raised; with all accounts, the same
    // range builds.
    EXPECT_EQ(
        NoDataMessage("payments-summary", february, Sys),
        "Summarised Payments List: There are no payments from bank account 12-3456 Cheque Account "
        "between 01/02/10 and 28/02/10.");
    february.BankAccount = "all";
    EXPECT_EQ(NoDataMessage("payments-summary", february, Sys), "report built");
}

TEST_F(ReportCatalogueTest, AvailableCreditNotesNetAndGross) {
    tSupplier* s = AddSupplier("ABC", "Alpha");
    TInvoice* gross = AddInvoice(s, D(2010, 3, 1), -2300, 0, "CN-G", 0,
                                 {{"400", "Returned", -2000, -300}, {"404", "Freight", -300, 0}});
    gross->Rec.Notes = "Faulty";
    TInvoice* net =
        AddInvoice(s, D(2010, 3, 2), -1150, 0, "CN-N", 0, {{"400", "Refund", -1000, -150}});
    // Net marks the line amounts of CN-N as excluding tax.
    net->Rec.Net = true;
    TInvoice* used = AddInvoice(s, D(2010, 3, 2), -500, 0, "CN-USED");
    TInvoice* inv = AddInvoice(s, D(2010, 3, 1), 5000, D(2010, 4, 1));
    AddPayment(s, D(2010, 3, 5), 4500, {{inv, 5000}, {used, -500}});

    TReportOptions options;
    options.IncludeNotes = true;
    auto r = BuildReport("credit-notes", options, Sys);
    // CN-USED was spent on the payment and is not listed. CN-G's freight line gets its own row
    // with a blank reference.
    EXPECT_EQ(Texts(*r, "Reference"), (std::vector<std::string>{"CN-G", "", "CN-N"}));
    EXPECT_EQ(Values(*r, "Amount"), (std::vector<Money>{-2300, 0, -1150}));
    // For the gross entry, net is -2000 - (-300) = -1700 and gross is -2000. For the net entry
    // CN-N, net is -1000 and gross is -1000 + -150 = -1150. The freight line has no tax, so net
    // and gross are both -300.
    EXPECT_EQ(Values(*r, "Net"), (std::vector<Money>{-1700, -300, -1000}));
    EXPECT_EQ(Values(*r, "GST"), (std::vector<Money>{-300, 0, -150}));
    EXPECT_EQ(Values(*r, "Gross"), (std::vector<Money>{-2000, -300, -1150}));
    EXPECT_EQ(Texts(*r, "Notes"), (std::vector<std::string>{"Faulty", "", ""}));
    // There is no Chart column while Use_Chart is off.
    EXPECT_EQ(ColumnNamed(*r, "Chart"), nullptr);

    AddSupplier("XYZ", "Xylo");
    options.SupplierCode = "XYZ";
    EXPECT_EQ(NoDataMessage("credit-notes", options, Sys),
              "Available Credit Notes List: Xylo has no available credit notes.");
    options.SupplierCode = "xyz"; // codes are found without regard to case
    // Unpaid invoices uses its own wording for the same supplier.
    EXPECT_EQ(NoDataMessage("unpaid-invoices", options, Sys),
              "Unpaid Invoices: Xylo has no unpaid invoices.");
    options.SupplierCode.clear();
    EXPECT_EQ(NoDataMessage("unpaid-invoices", options, Sys), "report built");
}

TEST_F(ReportCatalogueTest, OptionsThatCannotMakeAReport) {
    AddInvoice(AddSupplier("ABC", "Alpha"), D(2010, 3, 5), 1000, D(2010, 4, 20));
    struct Case {
        const char* Report;
        TReportOptions Options;
        const char* Expected;
    };
    TReportOptions reversed;
    reversed.FromDate = D(2010, 5, 1);
    reversed.ToDate = D(2010, 4, 30);
    TReportOptions unknownSupplier;
    unknownSupplier.SupplierCode = "NOPE";
    TReportOptions unknownBank;
    unknownBank.BankAccount = "99-9999";
    TReportOptions tooManyDays;
    tooManyDays.Days = 1000;
    // Each case hits one check: an unknown report name, a to date before the from date, an unknown
    // supplier code or bank account, or days outside 0 to 999.
    const Case cases[] = {
        {"no-such-report", TReportOptions(), "Unknown report: no-such-report"},
        {"transaction-list", reversed, "The to date cannot be before the from date"},
        {"unpaid-invoices", unknownSupplier, "There is no supplier with the code NOPE"},
        {"payments-summary", unknownBank, "There is no bank account with the number 99-9999"},
        {"invoices-due", tooManyDays, "The number of days must be between 0 and 999"},
    };
    for (const Case& c : cases) {
        try {
            BuildReport(c.Report, c.Options, Sys);
            ADD_FAILURE() << c.Report << " was built";
        } catch (const EReportOptionError& e) {
            EXPECT_STREQ(e.what(), c.Expected);
        }
    }
    // The catalogue has ten names, and each must build with default options on this one-invoice
    // company without raising.
    EXPECT_EQ(ReportNames().size(), 10u);
    for (const std::string& name : ReportNames())
        EXPECT_NO_THROW(BuildReport(name, TReportOptions(), Sys)) << name;
}
