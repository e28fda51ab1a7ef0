/*
 * Checks supplier totals, invoice statuses, the ordered transaction list with running balances,
 * the case-insensitive code index and the markup columns. It uses records built by RecordsTest,
 * with 31/03/2010 as today. Amounts are in cents, so 12345 prints as $123.45. Totals are read
 * again after each change, which shows that adding, linking or voiding updates what the supplier
 * reports.
 */
#include "RecordsFixture.h"

#include "model/Markup.h"

#include <vector>

using SupplierTest = RecordsTest;

TEST_F(SupplierTest, NoTransactionsMeansNoTotals) {
    tSupplier* s = AddSupplier("ABC");
    EXPECT_EQ(s->GetOutstandingTotal(), 0);
    EXPECT_EQ(s->GetOverdueTotal(), 0);
    EXPECT_EQ(s->GetUnpaidTotal(), 0);
    EXPECT_EQ(s->GetAvailableCredit(), 0);
    EXPECT_EQ(s->Transactions().Count(), 0);
    EXPECT_FALSE(s->HasBalance());
}

TEST_F(SupplierTest, TotalsFollowBalancesAndStatuses) {
    tSupplier* s = AddSupplier("ABC");
    tSupplier* other = AddSupplier("XYZ");
    // Due 20/02/2010 is before the session date, so this invoice is overdue. The part-paid one is
    // due 20/04 and is not.
    TInvoice* unpaid = AddInvoice(s, D(2010, 1, 5), 10000, D(2010, 2, 20)); // overdue
    EXPECT_EQ(unpaid->StatusText(), "Unpaid");
    TInvoice* part = AddInvoice(s, D(2010, 3, 1), 20000, D(2010, 4, 20)); // not yet due
    TInvoice* paid = AddInvoice(s, D(2010, 1, 10), 8000, D(2010, 2, 20));
    TInvoice* credit = AddInvoice(s, D(2010, 2, 1), -3000); // available
    TInvoice* usedCredit = AddInvoice(s, D(2010, 2, 2), -2000);
    AddInvoice(other, D(2010, 1, 1), 99900, D(2010, 1, 20));
    AddPayment(s, D(2010, 3, 5), 5000, {{part, 5000}});
    // Paid 8000 less the -2000 credit makes the 6000 payment, so both invoices are fully settled.
    AddPayment(s, D(2010, 2, 15), 6000, {{paid, 8000}, {usedCredit, -2000}});
    TPayment* voided = AddPayment(s, D(2010, 3, 6), 700);
    // The void date is set on the record directly, so the payment keeps its (empty) links and its
    // amount stops counting.
    voided->Rec.Void_Date = D(2010, 3, 7);

    EXPECT_EQ(part->StatusText(), "Part Paid");
    EXPECT_EQ(paid->StatusText(), "Paid");
    EXPECT_EQ(usedCredit->StatusText(), "Used");
    EXPECT_EQ(credit->StatusText(), "Available");

    // Outstanding 22000 is the unpaid 10000, plus the 15000 left of 20000 after 5000 was paid,
    // less the 3000 credit still available.
    EXPECT_EQ(s->GetOutstandingTotal(), 10000 + 15000 - 3000);
    EXPECT_EQ(s->GetOverdueTotal(), 10000);
    // Unpaid leaves the credit note out: 10000 + 15000.
    EXPECT_EQ(s->GetUnpaidTotal(), 10000 + 15000);
    EXPECT_EQ(s->GetAvailableCredit(), -3000);
    EXPECT_TRUE(s->HasBalance());
    // Eight means this supplier's five invoices and three payments; the other supplier's invoice
    // is not listed.
    EXPECT_EQ(s->Transactions().Count(), 8);

    // Invoices minus credit notes minus payments that are not void.
    trxList& tx = s->Transactions();
    EXPECT_EQ(tx.At(tx.LastIndex())->RunningBalance(),
              10000 + 20000 + 8000 - 3000 - 2000 - 5000 - 6000);
    // The void payment is listed but changes nothing.
    int at = tx.IndexOf(voided);
    // The index must be past the first row, so that at - 1 below is a valid row.
    ASSERT_GT(at, 0);
    EXPECT_EQ(voided->GetCredit(), 0);
    EXPECT_EQ(tx.At(at)->RunningBalance(), tx.At(at - 1)->RunningBalance());

    EXPECT_EQ(other->GetOutstandingTotal(), 99900);
}

TEST_F(SupplierTest, TotalsFollowLaterChanges) {
    tSupplier* s = AddSupplier("ABC");
    TInvoice* inv = AddInvoice(s, D(2010, 1, 5), 10000, D(2010, 2, 20));
    EXPECT_EQ(s->GetOutstandingTotal(), 10000);
    TPayment* pay = AddPayment(s, D(2010, 3, 1), 10000, {{inv, 10000}});
    EXPECT_EQ(s->GetOutstandingTotal(), 0);
    // ApplyVoid, unlike setting Void_Date, also drops the payment's links, which puts the invoice
    // back to Unpaid.
    Sys.ApplyVoid(pay, D(2010, 3, 2), "Bounced");
    EXPECT_EQ(s->GetOutstandingTotal(), 10000);
    EXPECT_EQ(inv->StatusText(), "Unpaid");
    EXPECT_EQ(pay->PaymentLinks.Count(), 0);
}

TEST_F(SupplierTest, SameDayOrderIsInvoicesFirstThenReference) {
    tSupplier* s = AddSupplier("ABC");
    Date day = D(2010, 3, 1);
    TPayment* pay = AddPayment(s, day, 100, {}, "AAA");
    TInvoice* b = AddInvoice(s, day, 100, 0, "B1");
    TInvoice* a = AddInvoice(s, day, 100, 0, "A1");
    TInvoice* earlier = AddInvoice(s, day - 1, 100, 0, "Z9");
    // The records were inserted out of order. The result puts the earlier day first, then invoices
    // by reference (A1 before B1), then the payment, even though its reference AAA sorts before
    // B1.
    std::vector<TTxItem*> order(s->Transactions().begin(), s->Transactions().end());
    EXPECT_EQ(order, (std::vector<TTxItem*>{earlier, a, b, pay}));
}

TEST_F(SupplierTest, ListIsKeyedByCodeWithoutLetterCase) {
    AddSupplier("ACCTNT", "Accountant");
    AddSupplier("ZED");
    ASSERT_NE(Sys.Suppliers.FindByCode("acctnt"), nullptr);
    EXPECT_EQ(Sys.Suppliers.FindByCode("acctnt")->GetName(), "Accountant");
    // Nine characters: the first eight are looked up.
    tSupplier* eight = AddSupplier("ABCDEFGH");
    // Only ABCDEFGH is compared, so the ninth letter is ignored and the eight-letter supplier is
    // found.
    EXPECT_EQ(Sys.Suppliers.FindByCode("ABCDEFGHI"), eight);
    EXPECT_EQ(Sys.Suppliers.FindByCode("NOPE"), nullptr);

    // Zed differs from ZED only in letter case, so the list sees a duplicate key. Because Insert
    // throws, dup stays owned by its unique_ptr.
    auto dup = std::make_unique<tSupplier>();
    dup->Rec.Code.Assign("Zed");
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees
                // a CollException.
                Sys.Suppliers.Insert(dup.get());
            } catch (const CollException& e) {
                EXPECT_STREQ(e.what(), "Trying to add duplicate key");
                throw;
            }
        },
        CollException);
    // Three means ACCTNT, ZED and ABCDEFGH; the failed insert added nothing.
    EXPECT_EQ(Sys.Suppliers.Count(), 3);
    EXPECT_EQ(Sys.Suppliers.FindByLRN(eight->Rec.LRN), eight);
    EXPECT_EQ(Sys.FindSupplierByLRN(eight->Rec.LRN), eight);
    EXPECT_EQ(Sys.FindSupplierByLRN(4242), nullptr);
}

TEST_F(SupplierTest, DetailMarkup) {
    tSupplier* s = AddSupplier("ABC", "Acme Ltd");
    s->Rec.Address_L1.Assign("1 High St");
    s->Rec.Address_L3.Assign("Nelson");
    s->Rec.Phone_No.Assign("03 555 1234");
    s->Rec.Contact_Name.Assign("Jo");
    EXPECT_EQ(s->GetHTML(3, nullptr), "Acme Ltd");
    EXPECT_EQ(s->GetHTML(4, nullptr), "Jo");
    // The empty Address_L2 is skipped, and the filled lines are joined by a carriage return.
    EXPECT_EQ(s->GetHTML(5, nullptr), "1 High St\rNelson");
    EXPECT_EQ(s->GetHTML(6, nullptr), "Ph 03 555 1234");
    s->Rec.Website.Assign("acme.example");
    s->Rec.EMail_Address.Assign("a@acme.example");
    EXPECT_EQ(s->GetHTML(3, nullptr), "<A href=\"http://acme.example\">Acme Ltd</A>");
    EXPECT_EQ(s->GetHTML(4, nullptr), "<A href=\"mailto:a@acme.example\">Jo</A>");
    s->Rec.Contact_Name.Clear();
    // With no contact name, the email address itself becomes the link text.
    EXPECT_EQ(s->GetHTML(4, nullptr), "<A href=\"mailto:a@acme.example\">a@acme.example</A>");

    AddInvoice(s, D(2010, 1, 5), 12345, D(2010, 2, 20), "INV1");
    AddInvoice(s, D(2010, 3, 1), 500, D(2010, 4, 20), "INV2");
    std::string all = StripTags(s->GetHTML(7, nullptr));
    EXPECT_NE(all.find("INV1"), std::string::npos);
    EXPECT_NE(all.find("INV2"), std::string::npos);
    EXPECT_NE(all.find("$123.45"), std::string::npos);
    // INV2 is due 20/04/2010, after the session date, so only INV1 is listed as overdue.
    std::string overdue = StripTags(s->GetHTML(8, nullptr));
    EXPECT_NE(overdue.find("INV1"), std::string::npos);
    EXPECT_EQ(overdue.find("INV2"), std::string::npos);
}

// Records answer from the company that holds them, however many company objects exist.
TEST_F(SupplierTest, AnotherCompanyObjectChangesNothing) {
    Sys.CompanyRec.Country = 2;
    tSupplier* s = AddSupplier("ABC", "Harbour Supplies");
    TInvoice* part = AddInvoice(s, D(2010, 1, 5), 10000, D(2010, 2, 20));
    TPayment* pay = AddPayment(s, D(2010, 3, 1), 4000, {{part, 4000}});
    auto expectUnchanged = [&] {
        s->Invalidate();
        part->Invalidate();
        EXPECT_EQ(s->GetOutstandingTotal(), 6000);
        EXPECT_EQ(s->GetOverdueTotal(), 6000);
        EXPECT_EQ(part->StatusText(), "Part Paid");
        // The supplier name on the invoice and the code on the payment are looked up through the
        // company that holds them.
        EXPECT_EQ(part->GetName(), "Harbour Supplies");
        EXPECT_EQ(pay->GetCode(), "ABC");
        EXPECT_EQ(CompanyOf(*part), &Sys);
    };
    expectUnchanged();
    {
        // A second company object that is made and then destroyed must not change any answer for
        // records held by Sys.
        auto other = std::make_unique<TCreditorsSystem>();
        other->CompanyRec.Country = 0;
        expectUnchanged();
    }
    expectUnchanged();
    // A record in no company's list has no company to ask.
    TInvoice loose;
    loose.Rec.Supplier_LRN = s->Rec.LRN;
    EXPECT_EQ(loose.GetName(), "UnKnown");
}
