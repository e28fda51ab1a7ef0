/*
 * Checks invoice and payment records in the fixture company: balances after payments, discounts
 * and voids, balances at a cutoff, overdue balances, line totals, HTML column text, payment
 * methods, bank accounts, the chart of accounts and overflow of the invoice record counter.
 * Records are made with the fixture's AddSupplier, AddInvoice and AddPayment. Each AddPayment link
 * pairs an invoice with the amount applied to it; a third flag asks for the discount. Amounts are
 * in cents, as the markup shows, where 11500 prints as $115.00.
 */
#include "RecordsFixture.h"

#include "model/Markup.h"

using InvoiceTest = RecordsTest;

TEST_F(InvoiceTest, BalanceWithDiscountAndStatusWords) {
    tSupplier* s = AddSupplier("ABC");
    // The final 500 is the discount that the flagged link takes later on.
    TInvoice* inv = AddInvoice(s, D(2010, 1, 1), 10000, D(2010, 2, 20), "", 500);
    EXPECT_EQ(inv->StatusText(), "Unpaid");
    AddPayment(s, D(2010, 1, 10), 4000, {{inv, 4000}});
    EXPECT_EQ(inv->Balance(), 6000);
    EXPECT_EQ(inv->StatusText(), "Part Paid");
    // With the discount flag the invoice clears: 10000 - 4000 - 5500 - 500 = 0, and the 500 is
    // reported as the payment's discount.
    TPayment* second = AddPayment(s, D(2010, 1, 12), 5500, {{inv, 5500, true}});
    EXPECT_EQ(inv->Balance(), 0);
    EXPECT_EQ(inv->StatusText(), "Paid");
    EXPECT_EQ(second->GetDiscount(), 500);

    TInvoice* over = AddInvoice(s, D(2010, 1, 1), 1000);
    // Paying 1500 against 1000 leaves a balance of -500, and the status stays "Part Paid" rather
    // than "Paid".
    AddPayment(s, D(2010, 1, 2), 1500, {{over, 1500}});
    EXPECT_EQ(over->Balance(), -500);
    EXPECT_EQ(over->StatusText(), "Part Paid");
}

TEST_F(InvoiceTest, CreditNoteIsUsedByItsWholeAmount) {
    tSupplier* s = AddSupplier("ABC");
    // A negative amount makes a credit note, shown as a credit of 3000 with no debit; its column 6
    // reads "Available".
    TInvoice* cn = AddInvoice(s, D(2010, 1, 1), -3000);
    EXPECT_EQ(cn->GetTypeText(), "Cr. Note");
    EXPECT_EQ(cn->GetCredit(), 3000);
    EXPECT_EQ(cn->GetDebit(), 0);
    EXPECT_EQ(cn->GetHTML(6, nullptr), "Available");
    TInvoice* inv = AddInvoice(s, D(2010, 1, 1), 5000);
    // The payment of 2000 equals 5000 applied to the invoice less 3000 taken from the credit note,
    // which uses up the whole note; voiding the payment restores both records.
    TPayment* pay = AddPayment(s, D(2010, 1, 5), 2000, {{inv, 5000}, {cn, -3000}});
    EXPECT_EQ(cn->Balance(), 0);
    EXPECT_EQ(cn->StatusText(), "Used");
    Sys.ApplyVoid(pay, D(2010, 1, 6), "Wrong supplier");
    EXPECT_EQ(cn->StatusText(), "Available");
    EXPECT_EQ(inv->StatusText(), "Unpaid");
}

TEST_F(InvoiceTest, BalanceAtCutoff) {
    tSupplier* s = AddSupplier("ABC");
    // Dated after its due date, as happens when an invoice arrives late.
    TInvoice* inv = AddInvoice(s, D(2010, 3, 10), 10000, D(2010, 3, 1));
    AddPayment(s, D(2010, 3, 20), 4000, {{inv, 4000}});
    struct Case {
        Date Cutoff;
        Money Expected;
    } cases[] = {
        {D(2010, 2, 28), 0},     // before both dates: not in scope
        {D(2010, 3, 5), 10000},  // between due date and invoice date: counts
        {D(2010, 3, 19), 10000}, // payment dated after the cutoff does not count
        {D(2010, 3, 20), 6000},  {0, 6000},
    };
    // The invoice counts from its due date, 1 March, even though it is dated 10 March; the payment
    // counts from 20 March; a cutoff of 0 counts everything, giving 10000 - 4000 = 6000.
    for (const Case& c : cases)
        EXPECT_EQ(inv->BalanceAt(c.Cutoff), c.Expected) << c.Cutoff;

    // The credit note enters the cutoff balance only from its own date, and then as -500.
    TInvoice* cn = AddInvoice(s, D(2010, 3, 10), -500);
    EXPECT_EQ(cn->BalanceAt(D(2010, 3, 9)), 0);
    EXPECT_EQ(cn->BalanceAt(D(2010, 3, 10)), -500);
}

TEST_F(InvoiceTest, OverdueFromTheDueDateOn) {
    tSupplier* s = AddSupplier("ABC");
    // With the session on 31 March, an invoice due that day is already overdue, one due the next
    // day is not, and a due date of 0 is never overdue.
    TInvoice* today = AddInvoice(s, D(2010, 3, 1), 100, D(2010, 3, 31));
    TInvoice* tomorrow = AddInvoice(s, D(2010, 3, 1), 100, D(2010, 4, 1));
    TInvoice* none = AddInvoice(s, D(2010, 3, 1), 100, 0);
    EXPECT_EQ(today->OverdueBalance(), 100);
    EXPECT_EQ(tomorrow->OverdueBalance(), 0);
    EXPECT_EQ(none->OverdueBalance(), 0);
}

TEST_F(InvoiceTest, LineTotalsNetAndGross) {
    TInvoice inv;
    auto* line = new TInvoiceLine();
    line->Rec.Amount = 10000;
    line->Rec.Tax = 1250;
    inv.Lines.Add(line);
    EXPECT_EQ(inv.LineTotal(0), 10000);
    inv.Rec.Net = true;
    // With Net set, the line total adds tax to the amount: 10000 + 1250 = 11250.
    EXPECT_EQ(inv.LineTotal(0), 11250);
}

TEST_F(InvoiceTest, LinesAndLinksMarkup) {
    tSupplier* s = AddSupplier("ABC", "Acme");
    Sys.CompanyRec.Use_Chart = true;
    TInvoice* inv = AddInvoice(s, D(2010, 1, 1), 11500, 0, "INV7");
    auto* line = new TInvoiceLine();
    line->Rec.Account_Code.Assign("400");
    line->Rec.Description = "Paper";
    line->Rec.Amount = 11500;
    inv->Lines.Add(line);
    std::string lines = StripTags(inv->GetHTML(4, nullptr));
    EXPECT_NE(lines.find("400"), std::string::npos);
    EXPECT_NE(lines.find("Paper"), std::string::npos);
    EXPECT_NE(lines.find("$115.00"), std::string::npos);
    // Once Use_Chart is off, the account code no longer appears in the lines column.
    Sys.CompanyRec.Use_Chart = false;
    EXPECT_EQ(StripTags(inv->GetHTML(4, nullptr)).find("400"), std::string::npos);

    EXPECT_EQ(inv->GetHTML(5, nullptr), "Unpaid");
    AddPayment(s, D(2010, 1, 9), 11500, {{inv, 11500}}, "CHQ12");
    std::string links = StripTags(inv->GetHTML(5, nullptr));
    EXPECT_NE(links.find("Payment"), std::string::npos);
    EXPECT_NE(links.find("CHQ12"), std::string::npos);
    // Payment dates show as dd/mm/yy, so 9 January 2010 appears as 09/01/10.
    EXPECT_NE(links.find("09/01/10"), std::string::npos);
    EXPECT_EQ(inv->GetName(), "Acme");
    EXPECT_EQ(inv->GetCode(), "ABC");

    // An invoice with no supplier gets the placeholder name "UnKnown" and the code "<>".
    TInvoice* orphan = AddInvoice(nullptr, D(2010, 1, 1), 100);
    EXPECT_EQ(orphan->GetName(), "UnKnown");
    EXPECT_EQ(orphan->GetCode(), "<>");
}

using PaymentTest = RecordsTest;

TEST_F(PaymentTest, VoidPaymentMarkup) {
    tSupplier* s = AddSupplier("ABC");
    TInvoice* inv = AddInvoice(s, D(2010, 1, 1), 1000, 0, "INV1");
    TPayment* pay = AddPayment(s, D(2010, 1, 5), 1000, {{inv, 1000}});
    std::string table = StripTags(pay->GetHTML(7, nullptr));
    EXPECT_NE(table.find("INV1"), std::string::npos);
    EXPECT_NE(table.find("$10.00"), std::string::npos);
    Sys.ApplyVoid(pay, D(2010, 1, 6), "Lost cheque");
    EXPECT_TRUE(pay->IsVoid());
    // After the void, columns 5 and 7 are empty, and columns 1 to 3 begin with a red VOID banner
    // that carries the reason.
    EXPECT_EQ(pay->GetHTML(5, nullptr), "");
    EXPECT_EQ(pay->GetHTML(7, nullptr), "");
    for (int kind : {1, 2, 3}) {
        std::string text = pay->GetHTML(kind, nullptr);
        EXPECT_EQ(text.rfind("<FONT color=\"clred\"> ** VOID : Lost cheque **</FONT>", 0), 0u)
            << kind;
    }
    EXPECT_EQ(pay->GetHTML(2, nullptr),
              "<FONT color=\"clred\"> ** VOID : Lost cheque **</FONT>\rPayment");
}

TEST_F(PaymentTest, MethodsAndCash) {
    // The defaults take LRNs 1 to 6 from the counter in the listed order, and none of them can be
    // edited.
    Sys.PaymentMethods.AddDefaultMethods(&Sys.CompanyRec.Payment_Method_LRN_Count);
    ASSERT_EQ(Sys.PaymentMethods.Count(), 6);
    const char* names[] = {"Cheque",       "Credit Card", "Internet Banking",
                           "Direct Debit", "Cash",        "Other"};
    for (int i = 0; i < 6; ++i) {
        TPaymentMethod* m = Sys.PaymentMethods.FindByName(names[i]);
        ASSERT_NE(m, nullptr) << names[i];
        EXPECT_EQ(m->Rec.LRN, i + 1);
        EXPECT_FALSE(m->Rec.Allow_Edit);
    }
    // Lookup by name respects letter case, yet adding "cash" is refused with CollException while
    // "Cash" exists.
    EXPECT_EQ(Sys.PaymentMethods.FindByName("cash"), nullptr);
    EXPECT_THROW(Sys.PaymentMethods.AddMethod("cash"), CollException);

    tSupplier* s = AddSupplier("ABC");
    TPayment* pay = AddPayment(s, D(2010, 1, 5), 100);
    // Whether a payment counts as cash depends only on its method LRN, and the Cash method counts
    // as used once a payment refers to it.
    pay->Rec.Payment_Method_LRN = Sys.PaymentMethods.FindCash()->Rec.LRN;
    EXPECT_TRUE(pay->IsCashPayment());
    EXPECT_TRUE(Sys.Payments.IsMethodUsed(Sys.PaymentMethods.FindCash()));
    pay->Rec.Payment_Method_LRN = 1;
    EXPECT_FALSE(pay->IsCashPayment());
}

TEST_F(PaymentTest, BankAccountsAndChart) {
    // Account numbers that differ only in letter case are both kept, and looking up "abc-1" finds
    // the second, LRN 2.
    for (const char* number : {"ABC-1", "abc-1"}) {
        auto* a = new TBank_Account();
        a->Rec.LRN = Sys.NextBankAccountLRN();
        a->Rec.Bank_Account_Number.Assign(number);
        Sys.BankAccounts.Insert(a);
    }
    EXPECT_EQ(Sys.BankAccounts.Count(), 2);
    EXPECT_EQ(Sys.BankAccounts.FindByNumber("abc-1")->Rec.LRN, 2);
    EXPECT_FALSE(Sys.IsAccountUsed(2));

    // While the chart is empty, posting is allowed to any code; once accounts exist, only a listed
    // code with Posting_Allowed passes.
    EXPECT_TRUE(Sys.Chart.IsPostingAllowed(""));
    EXPECT_TRUE(Sys.Chart.IsPostingAllowed("999"));
    EXPECT_FALSE(Sys.Chart.AccountExists("400"));
    for (auto [code, posting] : {std::pair{"400", true}, std::pair{"abc", false}}) {
        Account_Rec* rec = new Account_Rec();
        rec->Account_Code.Assign(code);
        rec->Account_Description.Assign(std::string("Account ") + code);
        rec->Posting_Allowed = posting;
        Sys.Chart.Insert(rec);
    }
    EXPECT_TRUE(Sys.Chart.IsPostingAllowed("400"));
    EXPECT_FALSE(Sys.Chart.IsPostingAllowed("abc"));
    EXPECT_FALSE(Sys.Chart.IsPostingAllowed("999"));
    EXPECT_FALSE(Sys.Chart.AccountExists("ABC")); // letter case counts
    EXPECT_EQ(Sys.Chart.FindByCode(""), nullptr);
    EXPECT_EQ(Sys.Chart.AccountDescription("400"), "Account 400");
    EXPECT_EQ(Sys.Chart.AccountDescription("401"), "");
}

TEST_F(PaymentTest, AllSettledAndLrnOverflow) {
    EXPECT_TRUE(Sys.AllSettled());
    tSupplier* s = AddSupplier("ABC");
    TInvoice* inv = AddInvoice(s, D(2010, 1, 1), 1000);
    TInvoice* cn = AddInvoice(s, D(2010, 1, 1), -200);
    EXPECT_FALSE(Sys.AllSettled());
    // The 800 paid covers the 1000 invoice less the 200 credit note, which settles both.
    AddPayment(s, D(2010, 1, 2), 800, {{inv, 1000}, {cn, -200}});
    EXPECT_TRUE(Sys.AllSettled());

    // One step below the int maximum: the next LRN is 2147483647, the call after that throws
    // EIntOverflow, and the counter stays at the maximum.
    Sys.CompanyRec.Invoice_LRN_Count = 2147483646;
    EXPECT_EQ(Sys.NextInvoiceLRN(), 2147483647);
    EXPECT_THROW(Sys.NextInvoiceLRN(), EIntOverflow);
    EXPECT_EQ(Sys.CompanyRec.Invoice_LRN_Count, 2147483647);
}
