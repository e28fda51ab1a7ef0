#include "RecordsFixture.h"

#include "tools/DemoCompany.h"

#include <set>

namespace {

struct TTotals {
    Money Overdue = 0, Outstanding = 0, Unpaid = 0, Credit = 0;
    bool operator==(const TTotals&) const = default;
};

// The totals computed the plain way: every invoice of the company looked at per supplier.
TTotals PlainTotals(TCreditorsSystem& sys, LRN supplier) {
    TTotals t;
    for (TInvoice* inv : sys.Invoices) {
        if (inv->Rec.Supplier_LRN != supplier) continue;
        t.Overdue += inv->OverdueBalance();
        t.Outstanding += inv->Balance();
        std::string status = inv->StatusText();
        if (inv->IsCreditNote() && status == "Available")
            t.Credit += inv->Balance();
        else if (status == "Unpaid" || status == "Part Paid")
            t.Unpaid += inv->Balance();
    }
    return t;
}

TTotals CachedTotals(tSupplier* s) {
    return {s->GetOverdueTotal(), s->GetOutstandingTotal(), s->GetUnpaidTotal(),
            s->GetAvailableCredit()};
}

} // namespace

using GeneratedCompanyTest = RecordsTest;

TEST_F(GeneratedCompanyTest, IndexedTotalsMatchThePlainComputation) {
    TDemoCompanyOptions opt;
    opt.Suppliers = 40;
    opt.Invoices = 1500;
    opt.CreditNotes = 150;
    opt.Payments = 1500;
    opt.Seed = 3;
    opt.AsAt = D(2010, 3, 31);
    GenerateDemoCompany(Sys, opt);

    std::set<std::string> statuses;
    for (TInvoice* inv : Sys.Invoices)
        statuses.insert(inv->StatusText());
    // A realistic mix: every status occurs.
    EXPECT_EQ(statuses,
              (std::set<std::string>{"Available", "Paid", "Part Paid", "Unpaid", "Used"}));
    int voided = 0;
    for (TPayment* p : Sys.Payments)
        voided += p->IsVoid();
    EXPECT_GT(voided, 0);

    auto check = [&] {
        for (tSupplier* s : Sys.Suppliers) {
            EXPECT_EQ(CachedTotals(s), PlainTotals(Sys, s->Rec.LRN)) << s->GetCode();
            trxList& tx = s->Transactions();
            for (int i = 1; i < tx.Count(); ++i)
                EXPECT_LT(tx.Compare(tx.At(i - 1), tx.At(i)), 0) << s->GetCode() << " at " << i;
            Money running = 0;
            for (TTxItem* t : tx) {
                running += t->GetDebit() - t->GetCredit();
                if (t->GetRecordType() == 60) running -= t->GetDiscount();
            }
            if (tx.Count() > 0) {
                EXPECT_EQ(tx.At(tx.LastIndex())->RunningBalance(), running);
            }
        }
    };
    check();

    // Change the data the way the screens do and check again: void a payment, pay an
    // unpaid invoice, delete another and move one to a different supplier.
    TPayment* toVoid = nullptr;
    for (TPayment* p : Sys.Payments)
        if (!p->IsVoid() && p->PaymentLinks.Count() > 0) toVoid = p;
    ASSERT_NE(toVoid, nullptr);
    Sys.ApplyVoid(toVoid, D(2010, 3, 31), "Test");

    std::vector<TInvoice*> unpaid;
    for (TInvoice* inv : Sys.Invoices)
        if (inv->IsInvoice() && inv->StatusText() == "Unpaid") unpaid.push_back(inv);
    ASSERT_GE(unpaid.size(), 3u);
    tSupplier* payee = Sys.Suppliers.FindByLRN(unpaid[0]->Rec.Supplier_LRN);
    AddPayment(payee, D(2010, 3, 31), unpaid[0]->Rec.Amount, {{unpaid[0], unpaid[0]->Rec.Amount}});

    tSupplier* owner = Sys.Suppliers.FindByLRN(unpaid[1]->Rec.Supplier_LRN);
    Sys.Invoices.Discard(unpaid[1]);
    owner->Invalidate();

    TInvoice* moved = unpaid[2];
    tSupplier* from = Sys.Suppliers.FindByLRN(moved->Rec.Supplier_LRN);
    tSupplier* to = Sys.Suppliers.At(0) == from ? Sys.Suppliers.At(1) : Sys.Suppliers.At(0);
    moved->Rec.Supplier_LRN = to->Rec.LRN;
    moved->Invalidate();
    from->Invalidate();
    to->Invalidate();
    check();
}

// The company's index of transactions by supplier, against a plain look at both lists.
void ExpectIndexMatchesLists(TCreditorsSystem& sys) {
    std::set<LRN> suppliers;
    for (tSupplier* s : sys.Suppliers)
        suppliers.insert(s->Rec.LRN);
    for (TInvoice* inv : sys.Invoices)
        suppliers.insert(inv->Rec.Supplier_LRN);
    for (LRN lrn : suppliers) {
        std::set<const void*> plain, indexed;
        for (TInvoice* inv : sys.Invoices)
            if (inv->Rec.Supplier_LRN == lrn) plain.insert(inv);
        for (TPayment* pay : sys.Payments)
            if (pay->Rec.Supplier_LRN == lrn) plain.insert(pay);
        const TSupplierTransactions& own = sys.TransactionsOfSupplier(lrn);
        indexed.insert(own.Invoices.begin(), own.Invoices.end());
        indexed.insert(own.Payments.begin(), own.Payments.end());
        EXPECT_EQ(indexed, plain) << "supplier " << lrn;
        EXPECT_EQ(indexed.size(), own.Invoices.size() + own.Payments.size()) << "twice in " << lrn;
    }
}

// Moves between suppliers are followed without building the index again: an invalidated
// transaction is looked at; one invalidated without a move stays where it is; a burst of
// invalidations larger than the change list falls back to a fresh build.
TEST_F(GeneratedCompanyTest, TransactionIndexFollowsMovedTransactions) {
    TDemoCompanyOptions opt;
    opt.Suppliers = 6;
    opt.Invoices = 300;
    opt.CreditNotes = 30;
    opt.Payments = 200;
    opt.Seed = 5;
    opt.AsAt = D(2010, 3, 31);
    GenerateDemoCompany(Sys, opt);
    ExpectIndexMatchesLists(Sys);

    const LRN a = Sys.Suppliers.At(0)->Rec.LRN, b = Sys.Suppliers.At(1)->Rec.LRN;
    TInvoice* inv = Sys.Invoices.At(7);
    TPayment* pay = Sys.Payments.At(3);
    const LRN invWas = inv->Rec.Supplier_LRN, payWas = pay->Rec.Supplier_LRN;

    inv->Rec.Supplier_LRN = invWas == a ? b : a;
    inv->Invalidate();
    pay->Rec.Supplier_LRN = payWas == a ? b : a;
    pay->Invalidate();
    pay->Invalidate(); // told twice, moved once
    ExpectIndexMatchesLists(Sys);

    // Back again, and to a supplier the company does not know.
    inv->Rec.Supplier_LRN = invWas;
    inv->Invalidate();
    pay->Rec.Supplier_LRN = 999999;
    pay->Invalidate();
    ExpectIndexMatchesLists(Sys);

    Sys.Invoices.At(0)->Invalidate();
    ExpectIndexMatchesLists(Sys);

    for (int round = 0; round < 20; ++round)
        for (TInvoice* i : Sys.Invoices)
            i->Invalidate();
    pay->Rec.Supplier_LRN = payWas;
    pay->Invalidate();
    ExpectIndexMatchesLists(Sys);

    // A removal followed by an invalidation of what was removed.
    TInvoice* gone = Sys.Invoices.At(11);
    Sys.Invoices.Discard(gone);
    ExpectIndexMatchesLists(Sys);
    Sys.Invoices.At(12)->Rec.Supplier_LRN = b;
    Sys.Invoices.At(12)->Invalidate();
    ExpectIndexMatchesLists(Sys);
}

TEST_F(GeneratedCompanyTest, SameSeedSameCompany) {
    TDemoCompanyOptions opt;
    opt.Seed = 11;
    opt.AsAt = D(2010, 3, 31);
    TCreditorsSystem other;
    GenerateDemoCompany(other, opt);
    GenerateDemoCompany(Sys, opt);
    ASSERT_EQ(Sys.Invoices.Count(), other.Invoices.Count());
    ASSERT_EQ(Sys.Payments.Count(), other.Payments.Count());
    for (int i = 0; i < Sys.Invoices.Count(); ++i)
        EXPECT_EQ(Sys.Invoices.At(i)->Rec, other.Invoices.At(i)->Rec);
    for (int i = 0; i < Sys.Suppliers.Count(); ++i)
        EXPECT_EQ(Sys.Suppliers.At(i)->Rec, other.Suppliers.At(i)->Rec);
    EXPECT_EQ(Sys.Suppliers.Count(), 25);
    EXPECT_EQ(Sys.PaymentMethods.Count(), 6);
}

// The sample company holds records as the entry screens store them: lines add up to the
// header, and a credit note's lines are positive under its negative total and tax.
TEST_F(GeneratedCompanyTest, RecordsAreStoredAsEntryStoresThem) {
    TDemoCompanyOptions opt;
    opt.Suppliers = 10;
    opt.Invoices = 200;
    opt.CreditNotes = 40;
    opt.Payments = 100;
    opt.Seed = 11;
    opt.AsAt = D(2010, 3, 31);
    GenerateDemoCompany(Sys, opt);
    int creditNotes = 0;
    for (TInvoice* inv : Sys.Invoices) {
        Money lines = 0, tax = 0;
        for (int i = 0; i < inv->Lines.Count(); ++i) {
            const Invoice_Line_Rec& line = inv->Lines.At(i)->Rec;
            EXPECT_GT(line.Amount, 0) << inv->GetReference();
            EXPECT_GE(line.Tax, 0) << inv->GetReference();
            lines += inv->Rec.Net ? line.Amount + line.Tax : line.Amount;
            tax += line.Tax;
        }
        const Money sign = inv->IsCreditNote() ? -1 : 1;
        EXPECT_EQ(sign * lines, inv->Rec.Amount) << inv->GetReference();
        EXPECT_EQ(sign * tax, inv->Rec.Tax) << inv->GetReference();
        creditNotes += inv->IsCreditNote();
    }
    EXPECT_EQ(creditNotes, 40);
}
