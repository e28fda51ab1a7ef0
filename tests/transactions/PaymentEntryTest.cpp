/*
 * Tests the payment-entry rules against the small company that TPaymentCompany builds, with the
 * session date pinned to 31/03/2010. Each test drives a TPaymentEntry directly: choosing a
 * supplier, ticking, typing amounts, opening requests and saving. It then checks rows, totals,
 * control states and the failures returned. TRecordingDialogs answers the entry's prompts and
 * records them, and TEntryHearing passes the company's notifications back into the entry as a
 * screen would. Table-driven tests either reset the shared entry or build a fresh company per
 * case, so one case's postings cannot leak into the next. Money is in cents: 2550 is shown as
 * "$25.50".
 */
#include "transactions/PaymentEntry.h"

#include "PaymentEntryFixture.h"
#include "model/DBSystem.h"
#include "support/BroadcastLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the rules ask and show, answering as told.
class TRecordingDialogs : public IPaymentEntryDialogs {
public:
    // Counts every save prompt and answers with AnswerSave, so a test can check whether unsaved
    // input led to a question and steer which way it went.
    bool AskSaveChanges() override {
        ++Asked;
        return AnswerSave;
    }
    // Keeps each failure in the order shown. The return value is the user's OK or Cancel; tests
    // set AnswerOK false to take the Cancel path of the invalid-coding box.
    bool ShowFailure(const TPaymentFailure& failure) override {
        Shown.push_back(failure);
        return AnswerOK;
    }
    // Records each busy switch in order; a successful save is expected to give exactly on, then
    // off.
    void Busy(bool on) override { BusyCalls.push_back(on); }

    int Asked = 0;
    // By default the save question is answered "no" and any failure box is answered OK.
    bool AnswerSave = false;
    bool AnswerOK = true;
    std::vector<TPaymentFailure> Shown;
    std::vector<bool> BusyCalls;
};

// Hands the company's notifications to the rules, as the payment screen does, and keeps what
// they asked to refresh.
class TEntryHearing : public IBroadcastReceiver {
public:
    // Holds a reference, so the entry must outlive this receiver's registration; the tests
    // unregister it before either goes out of scope.
    explicit TEntryHearing(TPaymentEntry& entry) : Entry(entry) {}
    void ReceiveBroadcast(const TChange& change) override {
        // Keeps every refresh mask the entry returns, so a test can check that each broadcast the
        // company sent reached the entry.
        Refresh.push_back(Entry.HandleBroadcast(change));
    }
    TPaymentEntry& Entry;
    std::vector<unsigned> Refresh;
};

// Fixed before the company is made: the company fixes its session date on first use.
struct TSessionDate {
    // This is the constructor of the fixture's first member, so the override is in place before
    // Sys and Co are built, because members are constructed in declaration order.
    TSessionDate() { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    // This runs last at teardown, after Entry, Co and Sys, because members are destroyed in
    // reverse order of declaration.
    ~TSessionDate() { SetSessionDateOverride(0); }
};

// Gives each test a fresh company. Co posts two payments on Sys while it is built, so the first
// payment a test saves gets number 3. Entry is built after Co and binds to the same Sys.
class PaymentEntryTest : public ::testing::Test {
protected:
    // Gives the invoice's index in the invoice grid, or -1 when it is not listed; the tests expect
    // -1 for an invoice that has been paid off.
    int Row(TInvoice* invoice) const { return Entry.FindInvoiceRow(invoice); }
    const TInvoiceRow& RowOf(TInvoice* invoice) const {
        // If Row gives -1, the cast turns it into a huge index and at() throws, so an unlisted
        // invoice fails the test instead of being read out of range.
        return Entry.InvoiceRows().at(static_cast<size_t>(Row(invoice)));
    }
    // Reads the Reference column row by row, so the result keeps the grid's order, which is what
    // the ordering checks compare.
    std::vector<std::string> InvoiceRefs() const {
        std::vector<std::string> refs;
        for (int i = 0; i < static_cast<int>(Entry.InvoiceRows().size()); ++i)
            refs.push_back(Entry.InvoiceCellText(i, icReference));
        return refs;
    }
    // Same as InvoiceRefs, for the credit-note grid.
    std::vector<std::string> CreditRefs() const {
        std::vector<std::string> refs;
        for (int i = 0; i < static_cast<int>(Entry.CreditRows().size()); ++i)
            refs.push_back(Entry.CreditCellText(i, ccReference));
        return refs;
    }
    // "(none)" stands for no method, so expectations can be written as plain strings.
    std::string MethodName() const {
        return Entry.PaymentMethod() ? Entry.PaymentMethod()->Rec.Payment_Method.Str() : "(none)";
    }
    std::string AccountNumber() const {
        return Entry.BankAccount() ? Entry.BankAccount()->Rec.Bank_Account_Number.Str() : "(none)";
    }

    // Declared first, so it is constructed first: see TSessionDate.
    TSessionDate SessionDate;
    TCreditorsSystem Sys;
    TPaymentCompany Co{Sys};
    // Built after Co, so the company's invoices and payments already exist when the entry first
    // reads Sys.
    TPaymentEntry Entry{Sys};
    TRecordingDialogs Dialogs;
};

using Refs = std::vector<std::string>;

} // namespace

TEST_F(PaymentEntryTest, ChoosingASupplierListsItsOpenInvoicesAndUnusedCreditNotes) {
    EXPECT_EQ(Entry.Title(), "Hart & Sons - Enter a new payment");
    EXPECT_TRUE(Entry.InvoiceRows().empty());

    // Acme's rows follow the supplier's order. A-PAID and CN-USED were settled by the fixture's
    // first posting, so they are left out.
    Entry.SelectSupplier(Co.Acme);
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-OLD", "A-PART", "A-LIVE", "A-PLAIN"}));
    EXPECT_EQ(CreditRefs(), (Refs{"CN-50", "CN-80"}));
    ASSERT_TRUE(Entry.CurrentCell());
    // On choosing a supplier, focus lands on the first invoice row's Pay in Full cell.
    EXPECT_EQ(*Entry.CurrentCell(), (TPaymentCell{TPaymentGrid::Invoices, 0, icPayInFull}));

    // The part-paid invoice shows its balance; zero cells are blank; a credit is positive.
    const int part = Row(Co.APart);
    EXPECT_EQ(Entry.InvoiceCellText(part, icDate), "15/02/10");
    // Total shows the whole 200.00, while Balance takes off the 50.00 already paid: 20000 - 5000 =
    // 15000.
    EXPECT_EQ(Entry.InvoiceCellText(part, icTotal), "$200.00");
    EXPECT_EQ(Entry.InvoiceCellText(part, icDiscount), "$5.00");
    EXPECT_EQ(Entry.InvoiceCellText(part, icBalance), "$150.00");
    EXPECT_EQ(Entry.InvoiceCellText(part, icAmountPaid), "");
    EXPECT_EQ(Entry.InvoiceCellText(Row(Co.APlain), icDiscount), "");
    // CN-80 is stored as -8000 but shown as a positive amount.
    EXPECT_EQ(Entry.CreditCellText(1, ccAmount), "$80.00");

    // Only the discount whose date lies before the session date is shown as expired.
    EXPECT_TRUE(Entry.DiscountExpired(Row(Co.AOld)));
    EXPECT_FALSE(Entry.DiscountExpired(Row(Co.ALive)));
    EXPECT_FALSE(Entry.DiscountExpired(Row(Co.APlain)));

    // Choosing another supplier starts its grids afresh.
    Entry.ClickInvoiceCheckBox(0, icPayInFull);
    Entry.SelectSupplier(Co.Beta);
    EXPECT_EQ(InvoiceRefs(), (Refs{"B-1"}));
    EXPECT_EQ(Entry.InvoiceTotal(), 0);
    // With no supplier, both grids are empty and the invoice grid refuses focus.
    Entry.SelectSupplier(nullptr);
    EXPECT_TRUE(Entry.InvoiceRows().empty());
    EXPECT_TRUE(Entry.CreditRows().empty());
    EXPECT_FALSE(Entry.EnterGrid(TPaymentGrid::Invoices));
}

TEST_F(PaymentEntryTest, SupplierChoicesAreThoseThatCanBePaid) {
    // Zeta has nothing to pay, so only Acme and Beta are offered.
    std::vector<tSupplier*> choices = Entry.SupplierChoices();
    EXPECT_EQ(choices, (std::vector<tSupplier*>{Co.Acme, Co.Beta}));
}

// Ticks and typed amounts on one invoice row, in order, and what the row holds afterwards.
TEST_F(PaymentEntryTest, AllocationRulesOfTheInvoiceGrid) {
    // A step whose Column equals Type types its Amount into Amount Paid; any other step clicks the
    // check box named by Column.
    constexpr Money Type = -1; // a step that types Amount instead of clicking
    struct TStep {
        int Column;
        Money Amount = 0;
    };
    struct TCase {
        const char* Name;
        // A pointer to member lets the table name an invoice before any fixture exists. Each case
        // resolves it against Co with Co.*c.Invoice.
        TInvoice* TPaymentCompany::*Invoice;
        std::vector<TStep> Steps;
        bool PayInFull, UseDiscount;
        Money AmountPaid;
        // Only the last step's message counts, because a click clears the hint.
        const char* Hint; // of the last step
    } cases[] = {
        {"pay in full takes a live discount",
         &TPaymentCompany::ALive,
         {{icPayInFull}},
         true,
         true,
         10000,
         ""},
        {"pay in full leaves an expired discount",
         &TPaymentCompany::AOld,
         {{icPayInFull}},
         true,
         false,
         11000,
         ""},
        {"an expired discount can be ticked by hand",
         &TPaymentCompany::AOld,
         {{icPayInFull}, {icUseDiscount}},
         true,
         true,
         10000,
         ""},
        {"use discount alone ticks pay in full",
         &TPaymentCompany::ALive,
         {{icUseDiscount}},
         true,
         true,
         10000,
         ""},
        {"clearing use discount pays the balance",
         &TPaymentCompany::ALive,
         {{icPayInFull}, {icUseDiscount}},
         true,
         false,
         11000,
         ""},
        {"clearing pay in full empties the row",
         &TPaymentCompany::ALive,
         {{icPayInFull}, {icPayInFull}},
         false,
         false,
         0,
         ""},
        {"a part-paid invoice pays its balance without discount",
         &TPaymentCompany::APart,
         {{icPayInFull}},
         true,
         false,
         15000,
         ""},
        {"a part-paid invoice's discount cannot be ticked",
         &TPaymentCompany::APart,
         {{icUseDiscount}},
         false,
         false,
         0,
         ""},
        {"an invoice without discount has none to tick",
         &TPaymentCompany::APlain,
         {{icUseDiscount}},
         false,
         false,
         0,
         ""},
        {"typing less than the balance clears both ticks",
         &TPaymentCompany::ALive,
         {{icPayInFull}, {Type, 10000}},
         false,
         false,
         10000,
         ""},
        {"typing a part", &TPaymentCompany::APart, {{Type, 4000}}, false, false, 4000, ""},
        {"typing above the balance gives the balance",
         &TPaymentCompany::ALive,
         {{Type, 12000}},
         false,
         false,
         11000,
         "Cannot pay more than the invoice balance"},
        {"typing a negative amount empties the cell",
         &TPaymentCompany::ALive,
         {{icPayInFull}, {Type, -500}},
         false,
         false,
         0,
         "Cannot make a negative payment"},
        {"typing the balance keeps pay in full but takes no discount",
         &TPaymentCompany::ALive,
         {{icPayInFull}, {Type, 11000}},
         true,
         false,
         11000,
         ""},
        {"a tick after a typed part pays in full",
         &TPaymentCompany::ALive,
         {{Type, 3000}, {icPayInFull}},
         true,
         true,
         10000,
         ""},
    };
    // Worked example: on A-LIVE, Pay in Full takes the live discount, 11000 - 1000 = 10000. On
    // A-OLD the expired discount leaves 11000 unless Use Discount is ticked by hand. Typing 12000
    // on A-LIVE is cut back to the 11000 balance, with a hint.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // ClearPayment and then choosing Acme again reset the rows, so the cases can share one
        // entry without carrying ticks over.
        Entry.ClearPayment();
        Entry.SelectSupplier(Co.Acme);
        const int row = Row(Co.*c.Invoice);
        ASSERT_GE(row, 0);
        std::string hint;
        for (const TStep& step : c.Steps) {
            if (step.Column == Type) {
                // A typed amount can return a failure; when it does, the failure must point at the
                // Amount Paid cell of this row in gdInvoices.
                std::optional<TPaymentFailure> f = Entry.TypeAmountPaid(row, step.Amount);
                hint = f ? f->Message : "";
                if (f) {
                    EXPECT_EQ(f->ControlName(), std::string("gdInvoices"));
                    EXPECT_EQ(f->Row, row);
                    EXPECT_EQ(f->Column, icAmountPaid);
                }
            } else {
                Entry.ClickInvoiceCheckBox(row, step.Column);
                // A click has no message, so it clears any hint left by an earlier typed step.
                hint.clear();
            }
        }
        const TInvoiceRow& r = Entry.InvoiceRows()[static_cast<size_t>(row)];
        EXPECT_EQ(r.PayInFull, c.PayInFull);
        EXPECT_EQ(r.UseDiscount, c.UseDiscount);
        EXPECT_EQ(r.AmountPaid, c.AmountPaid);
        EXPECT_EQ(hint, c.Hint);
        // Each case touches one invoice row and no credit note, so the invoice total and the
        // payment total both equal that row's amount.
        EXPECT_EQ(Entry.InvoiceTotal(), c.AmountPaid);
        EXPECT_EQ(Entry.PaymentTotal(), c.AmountPaid);
    }
}

TEST_F(PaymentEntryTest, TotalsFollowEveryTickAndTypedAmount) {
    Entry.SelectSupplier(Co.Acme);
    // A-LIVE's live discount makes this 11000 - 1000 = 10000.
    Entry.ClickInvoiceCheckBox(Row(Co.ALive), icPayInFull); // 100.00
    Entry.TypeAmountPaid(Row(Co.APart), 2550);              // 25.50
    Entry.ClickCreditCheckBox(0);                           // 50.00
    EXPECT_EQ(Entry.InvoiceTotal(), 12550);
    EXPECT_EQ(Entry.CreditNoteTotal(), 5000);
    // 10000 + 2550 = 12550 in invoices, less the 5000 credit, gives 7550.
    EXPECT_EQ(Entry.PaymentTotal(), 7550);
    EXPECT_EQ(Entry.TotalText(Entry.PaymentTotal()), "$75.50");
    Entry.ClickCreditCheckBox(1); // 80.00 more: a credit amount
    // 12550 - 5000 - 8000 = -450: the credits now exceed the invoices, so the total goes negative.
    EXPECT_EQ(Entry.PaymentTotal(), -450);
    Entry.ClickCreditCheckBox(0);
    Entry.ClickCreditCheckBox(1);
    EXPECT_EQ(Entry.CreditNoteTotal(), 0);
    // Unticking both credits leaves the typed 25.50 on A-PART untouched.
    EXPECT_EQ(Entry.InvoiceCellText(Row(Co.APart), icAmountPaid), "$25.50");
}

TEST_F(PaymentEntryTest, ValidationStopsAtTheFirstFailureInItsOrder) {
    using K = TPaymentFailureKind;
    // This sets the flag on the fixture's company, but each case builds its own company, and the
    // flag that counts there is the one set just before the case is arranged.
    Co.Sys.CompanyRec.Use_Chart = true;
    struct TCase {
        const char* Name;
        std::function<void(TPaymentEntry&, TPaymentCompany&)> Arrange;
        bool Valid;
        K Kind;
        const char* Control;
        std::string Message;
        // -1 when the failure is not tied to a grid row.
        int Row;
    } cases[] = {
        {"no supplier", [](TPaymentEntry& e, TPaymentCompany&) {}, false, K::Hint, "cbSupplier",
         "Please select a supplier", -1},
        {"no date",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             // NoDate leaves the date field empty; the failure points at eDate.
             e.SetPaymentDate(NoDate);
         },
         false, K::Hint, "eDate", "Please enter a valid date", -1},
        {"a date before 2000",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             // The messages give the allowed range, 01/01/2000 to 31/12/2099; this day and the
             // next case fall just outside it.
             e.SetPaymentDate(EncodeDate(1999, 12, 31));
         },
         false, K::Hint, "eDate", "The minimum date allowed is 01/01/2000", -1},
        {"a date after 2099",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             e.SetPaymentDate(EncodeDate(2100, 1, 1));
         },
         false, K::Hint, "eDate", "The maximum date allowed is 31/12/2099", -1},
        {"nothing allocated",
         [](TPaymentEntry& e, TPaymentCompany& co) { e.SelectSupplier(co.Acme); }, false,
         K::MessageBox, "cxPayment",
         "The payment total must be greater than zero if no credit notes are used.", -1},
        {"a credit note bigger than the invoices paid",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             // A-PLAIN's 5000 less CN-80's 8000 gives -3000, a credit amount.
             e.ClickInvoiceCheckBox(e.FindInvoiceRow(co.APlain), icPayInFull);
             e.ClickCreditCheckBox(e.FindCreditRow(co.CN80));
         },
         false, K::MessageBox, "cxPayment",
         "The payment total is a credit amount \x96 either choose another invoice to pay, or "
         "deselect a credit note.",
         -1},
        {"a credit note covering the invoice exactly",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             // 5000 - 5000 = 0 passes: a zero total is refused only when no credit note is used,
             // as in the "nothing allocated" case.
             e.ClickInvoiceCheckBox(e.FindInvoiceRow(co.APlain), icPayInFull);
             e.ClickCreditCheckBox(e.FindCreditRow(co.CN50));
         },
         true, K::Hint, "", "", -1},
        {"an invoice coded to an account not in the chart",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Beta);
             // B-1 is coded "999", which is not in the chart, so the failure names the invoice
             // grid at row 0.
             e.ClickInvoiceCheckBox(0, icPayInFull);
         },
         false, K::InvalidCoding, "gdInvoices",
         "The invoice you are attempting to pay is invalidly coded \x96 click OK to correct the "
         "coding before proceeding with the payment, or click Cancel to exit this payment.",
         0},
        {"a credit note coded to an account not in the chart",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             // This recodes B-1 to "500" in this case's own company, so only B-CN's "888" fails.
             // The total, 4000 - 1000 = 3000, is positive, so the total check passes first.
             co.B1->Lines.At(0)->Rec.Account_Code.Assign("500");
             e.SelectSupplier(co.Beta);
             e.ClickInvoiceCheckBox(0, icPayInFull);
             e.ClickCreditCheckBox(0);
         },
         false, K::InvalidCoding, "gdCredits",
         "The credit note you are attempting use for this payment is invalidly coded \x96 click "
         "OK to correct the coding before proceeding with the payment, or click Cancel to exit "
         "this payment.",
         0},
        {"codes are trimmed and blank codes pass",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             // " 500 " matches "500" once trimmed, and the added line with no code is not checked
             // against the chart.
             co.B1->Lines.At(0)->Rec.Account_Code.Assign(" 500 ");
             auto blank = std::make_unique<TInvoiceLine>();
             co.B1->Lines.Add(blank.release());
             e.SelectSupplier(co.Beta);
             e.ClickInvoiceCheckBox(0, icPayInFull);
         },
         true, K::Hint, "", "", -1},
        {"without the chart the coding is not checked",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             // Arrange runs after the case's Use_Chart is set to true, so turning it off here
             // takes effect.
             co.Sys.CompanyRec.Use_Chart = false;
             e.SelectSupplier(co.Beta);
             e.ClickInvoiceCheckBox(0, icPayInFull);
             e.ClickCreditCheckBox(0);
         },
         true, K::Hint, "", "", -1},
        {"the total is checked before the coding",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Beta);
             // The credit alone gives -1000. The total failure is reported even though B-CN's
             // coding would also fail.
             e.ClickCreditCheckBox(0);
         },
         false, K::MessageBox, "cxPayment",
         "The payment total is a credit amount \x96 either choose another invoice to pay, or "
         "deselect a credit note.",
         -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh system per case, because some Arrange steps recode invoices or change Use_Chart.
        TCreditorsSystem sys;
        TPaymentCompany co(sys);
        sys.CompanyRec.Use_Chart = true;
        TPaymentEntry entry(sys);
        c.Arrange(entry, co);
        std::optional<TPaymentFailure> f = entry.ValidatePayment();
        if (c.Valid) {
            // Google Test evaluates the streamed text only when the check fails, so f is
            // dereferenced only when it holds a failure.
            EXPECT_FALSE(f) << f->Message;
            continue;
        }
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Kind, c.Kind);
        EXPECT_EQ(f->ControlName(), std::string(c.Control));
        EXPECT_EQ(f->Message, c.Message);
        EXPECT_EQ(f->Row, c.Row);
        // The caption depends on the kind: message boxes say "Save Payment", and coding failures
        // say "Invalid Payment" and carry the item to correct.
        if (c.Kind == K::MessageBox) {
            EXPECT_EQ(f->Caption, "Save Payment");
        }
        if (c.Kind == K::InvalidCoding) {
            EXPECT_EQ(f->Caption, "Invalid Payment");
            EXPECT_NE(f->Item, nullptr);
        }
    }
}

// A refused date is kept for the user to mend, not replaced by the session date behind the
// message.
TEST_F(PaymentEntryTest, ABadDateIsKeptForTheUserToMend) {
    Entry.SelectSupplier(Co.Acme);
    // 01/01/1999 is before the earliest allowed date.
    Entry.SetPaymentDate(EncodeDate(1999, 1, 1));
    ASSERT_TRUE(Entry.ValidatePayment());
    EXPECT_EQ(Entry.PaymentDate(), EncodeDate(1999, 1, 1));
    // Validating again still finds the same bad date, and still points at eDate, rather than
    // passing on a replaced date.
    ASSERT_TRUE(Entry.ValidatePayment());
    EXPECT_EQ(Entry.ValidatePayment()->ControlName(), "eDate");
}

TEST_F(PaymentEntryTest, SavingAnInvoiceWithItsDiscountPostsAndClears) {
    Co.AddBankAccounts();
    TBroadcastLog log;
    // The log is registered before the entry's hearing, so it records every notification of the
    // save in order.
    Sys.RegisterScreen(&log);
    TEntryHearing hearing(Entry); // the screen hears its own posting
    Sys.RegisterScreen(&hearing);
    Entry.SelectSupplier(Co.Acme);
    Entry.ChooseBankAccount(Co.Savings);
    // Kept to 12 characters: "CHQ 000123456789" is stored as "CHQ 00012345".
    Entry.SetReference("CHQ 000123456789"); // the edit keeps 12 characters
    // The note is stored trimmed, as "Early payment".
    Entry.NoteChanged("  Early payment ");
    Entry.ClickInvoiceCheckBox(Row(Co.ALive), icPayInFull);
    Entry.ClickCreditCheckBox(Entry.FindCreditRow(Co.CN50));
    // A part payment of 7000 against A-PART's 15000 balance.
    Entry.TypeAmountPaid(Row(Co.APart), 7000);
    ASSERT_TRUE(Entry.HasUnsavedChanges());

    TPaymentOutcome outcome = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(outcome.Next, TPaymentNext::Return);
    ASSERT_NE(outcome.Posted, nullptr);
    EXPECT_TRUE(Dialogs.Shown.empty());
    // Exactly one busy pair wraps the save.
    EXPECT_EQ(Dialogs.BusyCalls, (std::vector<bool>{true, false}));

    TPayment* p = outcome.Posted;
    // The fixture posted payments 1 and 2, so this is number 3.
    EXPECT_EQ(p->Rec.LRN, 3); // two were posted by the fixture
    EXPECT_EQ(Sys.Payments.FindByLRN(3), p);
    // 10000 on A-LIVE after discount, 7000 on A-PART, less the 5000 of CN-50, gives 12000.
    EXPECT_EQ(p->Rec.Amount, 10000 + 7000 - 5000);
    // The date was never set, so the session date is used.
    EXPECT_EQ(p->Rec.Date, EncodeDate(2010, 3, 31));
    EXPECT_EQ(p->Rec.Reference.Str(), "CHQ 00012345");
    EXPECT_EQ(p->Rec.Notes, "Early payment");
    EXPECT_EQ(p->Rec.Bank_Account, Co.Savings->Rec.LRN);
    // Savings' default method, taken when the account was chosen.
    EXPECT_EQ(p->Rec.Payment_Method_LRN, Co.Method("Internet Banking")->Rec.LRN);
    // Links in row order: invoices first, then credit notes.
    ASSERT_EQ(p->PaymentLinks.Count(), 3);
    EXPECT_EQ(p->PaymentLinks.At(0)->Invoice, Co.APart);
    EXPECT_FALSE(p->PaymentLinks.At(0)->Rec.Discount_Used);
    EXPECT_EQ(p->PaymentLinks.At(1)->Invoice, Co.ALive);
    EXPECT_TRUE(p->PaymentLinks.At(1)->Rec.Discount_Used);
    EXPECT_EQ(p->PaymentLinks.At(1)->Rec.Amount, 10000);
    EXPECT_EQ(p->PaymentLinks.At(2)->Invoice, Co.CN50);
    EXPECT_EQ(p->PaymentLinks.At(2)->Rec.Amount, -5000);

    // A-LIVE is settled by 10000 plus its discount. A-PART has 15000 - 7000 = 8000 left.
    EXPECT_EQ(Co.ALive->Balance(), 0);
    EXPECT_EQ(Co.ALive->Status(), TTxStatus::Paid);
    EXPECT_EQ(Co.APart->Balance(), 8000);
    EXPECT_EQ(Co.CN50->Status(), TTxStatus::Used);
    // The supplier now remembers this account and method as last used, and later payments start
    // from them.
    EXPECT_EQ(Co.Acme->Rec.Pay_From_Account, Co.Savings->Rec.LRN);
    EXPECT_EQ(Co.Acme->Rec.Payment_Method_LRN, Co.Method("Internet Banking")->Rec.LRN);

    // The payment, each item once, then the supplier.
    using E = TBroadcastLog::TEntry;
    // The payment is added first, then each invoice and credit note once in link order, then the
    // supplier.
    EXPECT_EQ(log.Entries, (std::vector<E>{{TChanged::Payment, TChangeKind::Added, p},
                                           {TChanged::Invoice, TChangeKind::Changed, Co.APart},
                                           {TChanged::Invoice, TChangeKind::Changed, Co.ALive},
                                           {TChanged::Invoice, TChangeKind::Changed, Co.CN50},
                                           {TChanged::Supplier, TChangeKind::Changed, Co.Acme}}));
    // The screen took its own notifications like any other's and is cleared after them.
    EXPECT_EQ(hearing.Refresh.size(), log.Entries.size());
    // After the save the entry is back to an empty new payment.
    EXPECT_EQ(Entry.Supplier(), nullptr);
    EXPECT_FALSE(Entry.HasUnsavedChanges());
    // Chosen again, the supplier shows what the payment left.
    Entry.SelectSupplier(Co.Acme);
    // A-LIVE is paid and CN-50 is used, so neither is listed again. A-PART keeps a row with its
    // new balance and no allocation.
    EXPECT_EQ(Entry.FindInvoiceRow(Co.ALive), -1);
    EXPECT_EQ(RowOf(Co.APart).Invoice->Balance(), 8000);
    EXPECT_FALSE(RowOf(Co.APart).PayInFull);
    EXPECT_EQ(RowOf(Co.APart).AmountPaid, 0);
    EXPECT_EQ(Entry.FindCreditRow(Co.CN50), -1);
    // Unregistered here because hearing and log are locals destroyed at the end of the test, while
    // Sys lives on in the fixture.
    Sys.UnregisterScreen(&hearing);
    Sys.UnregisterScreen(&log);
}

TEST_F(PaymentEntryTest, SaveAndAddNewStaysAndAFailureKeepsTheInput) {
    Entry.SelectSupplier(Co.Acme);
    // Nothing is ticked, so the save fails with the nothing-to-pay message. The entry stays, keeps
    // the supplier, and posts nothing, leaving the fixture's two payments.
    TPaymentOutcome failed = Entry.SaveAndNew(Dialogs);
    EXPECT_EQ(failed.Next, TPaymentNext::Stay);
    EXPECT_EQ(failed.Posted, nullptr);
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    EXPECT_EQ(Dialogs.Shown[0].Message, TPaymentEntry::NothingToPayText());
    EXPECT_EQ(Entry.Supplier(), Co.Acme);
    EXPECT_EQ(Sys.Payments.Count(), 2);

    Entry.ClickInvoiceCheckBox(Row(Co.APlain), icPayInFull);
    // Save and New posts and then stays with an empty form, so the title goes back to the
    // new-payment one.
    TPaymentOutcome saved = Entry.SaveAndNew(Dialogs);
    EXPECT_EQ(saved.Next, TPaymentNext::Stay);
    ASSERT_NE(saved.Posted, nullptr);
    EXPECT_EQ(Sys.Payments.Count(), 3);
    EXPECT_EQ(Entry.Supplier(), nullptr);
    EXPECT_EQ(Entry.Title(), "Hart & Sons - Enter a new payment");

    // Finish ends the session and returns to the calling screen.
    EXPECT_EQ(Entry.Finish().Next, TPaymentNext::Return);
}

TEST_F(PaymentEntryTest, MethodAndBankAccountRules) {
    struct TCase {
        const char* Name;
        bool BankAccounts;
        // Empty strings leave the fixture's NoLRN in place.
        const char* LastAccount; // the supplier's last-used, by number, or ""
        const char* LastMethod;
        std::function<void(TPaymentEntry&, TPaymentCompany&)> Then;
        const char* Account;
        const char* Method;
    } cases[] = {
        {"no bank account: cash", false, "", "", nullptr, "(none)", "Cash"},
        {"no bank account: the last-used method is not kept", false, "", "Cheque", nullptr,
         "(none)", "Cash"},
        {"no bank account: another method snaps back to cash", false, "", "",
         [](TPaymentEntry& e, TPaymentCompany& co) { e.ChoosePaymentMethod(co.Method("Other")); },
         "(none)", "Cash"},
        {"nothing used yet: the first account and its method", true, "", "", nullptr,
         "12-3456-0001", "Cheque"},
        {"both last used", true, "12-3456-0002", "Credit Card", nullptr, "12-3456-0002",
         "Credit Card"},
        {"only the account last used: its default method", true, "12-3456-0002", "", nullptr,
         "12-3456-0002", "Internet Banking"},
        {"only a method last used, no account chosen yet: cash", true, "", "Credit Card", nullptr,
         "(none)", "Cash"},
        {"choosing an account takes its method", true, "", "",
         [](TPaymentEntry& e, TPaymentCompany& co) { e.ChooseBankAccount(co.Savings); },
         "12-3456-0002", "Internet Banking"},
        {"choosing a method keeps the account", true, "", "",
         [](TPaymentEntry& e, TPaymentCompany& co) { e.ChoosePaymentMethod(co.Method("Other")); },
         "12-3456-0001", "Other"},
        {"choosing cash clears the account", true, "", "",
         [](TPaymentEntry& e, TPaymentCompany& co) { e.ChoosePaymentMethod(co.Method("Cash")); },
         "(none)", "Cash"},
        {"clearing the account selects the first again", true, "12-3456-0002", "",
         [](TPaymentEntry& e, TPaymentCompany&) { e.ChooseBankAccount(nullptr); }, "12-3456-0001",
         "Cheque"},
        {"after cash another method needs an account", true, "", "",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.ChoosePaymentMethod(co.Method("Cash"));
             e.ChoosePaymentMethod(co.Method("Cheque"));
         },
         "(none)", "Cash"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh company per case, because the cases differ in bank accounts and in the
        // supplier's last-used values.
        TCreditorsSystem sys;
        TPaymentCompany co(sys);
        if (c.BankAccounts) co.AddBankAccounts();
        // A non-empty number sets the supplier's last-used account, looked up by its number among
        // the accounts just added.
        if (*c.LastAccount)
            co.Acme->Rec.Pay_From_Account = sys.BankAccounts.FindByNumber(c.LastAccount)->Rec.LRN;
        if (*c.LastMethod) co.Acme->Rec.Payment_Method_LRN = co.Method(c.LastMethod)->Rec.LRN;
        TPaymentEntry entry(sys);
        entry.SelectSupplier(co.Acme);
        // Then, if given, is the user's action after the supplier is chosen.
        if (c.Then) c.Then(entry, co);
        EXPECT_EQ(entry.BankAccount() ? entry.BankAccount()->Rec.Bank_Account_Number.Str()
                                      : std::string("(none)"),
                  c.Account);
        EXPECT_EQ(entry.PaymentMethod() ? entry.PaymentMethod()->Rec.Payment_Method.Str()
                                        : std::string("(none)"),
                  c.Method);
        // The hint is empty exactly when bank accounts exist. The reference caption reads "Cheque
        // number:" only for Cheque. Worked case: with only Savings last used, Savings is chosen
        // with its default, Internet Banking.
        const TPaymentControlStates s = entry.ControlStates();
        EXPECT_EQ(s.CashSelected, std::string(c.Method) == "Cash");
        EXPECT_EQ(s.BankAccountHint.empty(), c.BankAccounts);
        EXPECT_EQ(s.ReferenceCaption,
                  std::string(c.Method) == "Cheque" ? "Cheque number:" : "Reference:");
    }
}

TEST_F(PaymentEntryTest, TheSetUpHintAndAnAccountAddedFromTheScreen) {
    Entry.SelectSupplier(Co.Acme);
    // With no bank account, only cash is possible, and the hint says so.
    EXPECT_EQ(Entry.ControlStates().BankAccountHint,
              "Setup a bank account in the setup menu to enable payment methods other than cash");
    // The account is added straight to the company, so the entry learns of it only through the
    // call below.
    TBank_Account* added = Co.AddBankAccount("99-0001", "New account", "Cheque");
    // The returned mask asks for the account list and the method controls to be refreshed.
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::BankAccount, TChangeKind::Added, added}),
              unsigned(prBankAccounts | prMethodControls));
    // The new account is selected and brings its default method, Cheque.
    Entry.BankAccountAdded(added);
    EXPECT_EQ(AccountNumber(), "99-0001");
    EXPECT_EQ(MethodName(), "Cheque");
    EXPECT_EQ(Entry.ControlStates().BankAccountHint, "");
    EXPECT_EQ(Entry.ControlStates().ReferenceCaption, "Cheque number:");

    // The chosen account is deleted elsewhere: the rule picks again without it.
    Co.AddBankAccounts();
    TEntryHearing hearing(Entry);
    Sys.RegisterScreen(&hearing);
    Entry.ChooseBankAccount(Co.Savings);
    // Removal reaches the entry through the registered hearing. The choice falls back to
    // 12-3456-0001 and its Cheque method.
    Sys.RemoveBankAccount(Co.Savings);
    EXPECT_EQ(AccountNumber(), "12-3456-0001");
    EXPECT_EQ(MethodName(), "Cheque");
    // So is the first account, the one the rule falls back to: the next one is taken.
    Sys.RemoveBankAccount(Co.Cheque);
    EXPECT_EQ(AccountNumber(), "99-0001");
    EXPECT_EQ(MethodName(), "Cheque");
    Sys.UnregisterScreen(&hearing);
}

TEST_F(PaymentEntryTest, OpenRequestsForNewPayments) {
    // "Pay this invoice" with a live discount.
    TPaymentOutcome o = Entry.Open(TEntryMode::New, TEntryOrigin::InvoiceList, Co.ALive, Dialogs);
    EXPECT_TRUE(o.Opened);
    EXPECT_EQ(Entry.Supplier(), Co.Acme);
    EXPECT_TRUE(RowOf(Co.ALive).PayInFull);
    EXPECT_TRUE(RowOf(Co.ALive).UseDiscount);
    EXPECT_EQ(Entry.PaymentTotal(), 10000);
    EXPECT_EQ(*Entry.CurrentCell(),
              (TPaymentCell{TPaymentGrid::Invoices, Row(Co.ALive), icPayInFull}));
    // The screen to return to follows the origin of the request.
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::InvoiceList);

    // A new request with the input unsaved asks first; "Cancel" drops it.
    Dialogs.AnswerSave = false;
    // The A-LIVE tick is unsaved, so the user is asked first. Answering no drops it, and the new
    // request ticks CN-80 instead.
    o = Entry.Open(TEntryMode::New, TEntryOrigin::CreditNoteList, Co.CN80, Dialogs);
    EXPECT_EQ(Dialogs.Asked, 1);
    EXPECT_EQ(o.Posted, nullptr);
    EXPECT_TRUE(Entry.CreditRows()[static_cast<size_t>(Entry.FindCreditRow(Co.CN80))].UseCredit);
    EXPECT_EQ(Entry.CreditNoteTotal(), 8000);
    EXPECT_EQ(Entry.InvoiceTotal(), 0);
    // A credit-note request puts focus in the credit grid.
    EXPECT_EQ(Entry.CurrentCell()->Grid, TPaymentGrid::Credits);
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::CreditNoteList);

    o = Entry.Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Beta, Dialogs);
    EXPECT_EQ(Entry.Supplier(), Co.Beta);
    EXPECT_EQ(Entry.PaymentTotal(), 0);
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::SupplierScreen);
    // A request from the transaction list returns to the payment list and chooses no supplier.
    Entry.Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr, Dialogs);
    EXPECT_EQ(Entry.Supplier(), nullptr);
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::PaymentList);
    EXPECT_EQ(Entry.ControlStates().FinishedCaption, "Cancel");
    EXPECT_TRUE(Entry.ControlStates().SaveAndNewVisible);
}

// A request carries its record's number; the invoice may be deleted before it is handled.
TEST_F(PaymentEntryTest, ARequestForAnInvoiceDeletedSinceItWasPostedIsDropped) {
    Entry.Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Beta, Dialogs);
    Entry.SetReference("123");
    ASSERT_TRUE(Entry.HasUnsavedChanges());
    // The request holds the invoice's record number; it is built before the invoice is removed.
    const TScreenRequest pay = MakeScreenRequest(TScreenAction::EnterPayment, TEntryMode::New,
                                                 TEntryOrigin::InvoiceList, Co.APlain);
    // Deleted while the request waits in the queue.
    Sys.Invoices.Discard(Co.APlain);
    // The invoice can no longer be found, so the request is dropped before any question: supplier,
    // reference and return screen are all kept.
    const TPaymentOutcome o = Entry.Open(pay, Dialogs);
    EXPECT_FALSE(o.Opened);
    EXPECT_EQ(o.Next, TPaymentNext::Stay);
    EXPECT_EQ(o.Posted, nullptr);
    // Nothing asked, nothing changed.
    EXPECT_EQ(Dialogs.Asked, 0);
    EXPECT_EQ(Entry.Supplier(), Co.Beta);
    EXPECT_EQ(Entry.Reference(), "123");
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::SupplierScreen);

    // An invoice still there is found by its number and opened as the direct call opens it.
    const TPaymentOutcome live =
        Entry.Open(MakeScreenRequest(TScreenAction::EnterPayment, TEntryMode::New,
                                     TEntryOrigin::InvoiceList, Co.ALive),
                   Dialogs);
    EXPECT_TRUE(live.Opened);
    EXPECT_EQ(Dialogs.Asked, 1);
    EXPECT_EQ(Entry.Supplier(), Co.Acme);
    EXPECT_TRUE(RowOf(Co.ALive).PayInFull);
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::InvoiceList);
}

TEST_F(PaymentEntryTest, UnsavedInputIsSavedOnRequestWhenValid) {
    // The A-PLAIN tick from the request is unsaved input.
    Entry.Open(TEntryMode::New, TEntryOrigin::InvoiceList, Co.APlain, Dialogs);
    Dialogs.AnswerSave = true;
    // With the answer yes and a valid payment, the request posts it first and then opens, so
    // A-PLAIN is paid.
    TPaymentOutcome o =
        Entry.Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr, Dialogs);
    ASSERT_NE(o.Posted, nullptr);
    EXPECT_TRUE(o.Opened);
    EXPECT_EQ(Co.APlain->Status(), TTxStatus::Paid);

    // Invalid input: the failure is shown and the request goes no further.
    Entry.SelectSupplier(Co.Acme);
    Entry.SetReference("123");
    // Acme with only a reference fails to save with the nothing-to-pay message, and the request
    // stops: the supplier and reference stay as typed.
    o = Entry.Open(TEntryMode::New, TEntryOrigin::TransactionList, Co.Beta, Dialogs);
    EXPECT_FALSE(o.Opened);
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    EXPECT_EQ(Dialogs.Shown[0].Message, TPaymentEntry::NothingToPayText());
    EXPECT_EQ(Entry.Supplier(), Co.Acme);
    EXPECT_EQ(Entry.Reference(), "123");
}

TEST_F(PaymentEntryTest, NewPaymentUnsavedChanges) {
    struct TCase {
        const char* Name;
        std::function<void(TPaymentEntry&, TPaymentCompany&)> Arrange;
        bool Unsaved;
    } cases[] = {
        {"supplier, date, method alone",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             e.SetPaymentDate(EncodeDate(2010, 3, 1));
             e.ChoosePaymentMethod(co.Method("Cash"));
         },
         false},
        {"a reference", [](TPaymentEntry& e, TPaymentCompany&) { e.SetReference("1"); }, true},
        {"a tick",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             e.ClickInvoiceCheckBox(0, icPayInFull);
         },
         true},
        {"a credit note",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             e.ClickCreditCheckBox(0);
         },
         true},
        {"an amount typed back to nothing",
         [](TPaymentEntry& e, TPaymentCompany& co) {
             e.SelectSupplier(co.Acme);
             e.TypeAmountPaid(0, 500);
             e.TypeAmountPaid(0, 0);
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The shared entry is reset between cases so no tick carries over.
        Entry.ClearPayment();
        // Worked case: 500 typed and then 0 leaves nothing unsaved, just like choosing a supplier,
        // date and method.
        c.Arrange(Entry, Co);
        EXPECT_EQ(Entry.HasUnsavedChanges(), c.Unsaved);
    }
}

TEST_F(PaymentEntryTest, AStoredPaymentIsShownWithItsTicksAndOnlyItsDetailsChange) {
    Co.AddBankAccounts();
    Entry.SelectSupplier(Co.Acme);
    Entry.ClickInvoiceCheckBox(Row(Co.ALive), icPayInFull);
    // A-PART's whole 15000 balance is typed, not ticked.
    Entry.TypeAmountPaid(Row(Co.APart), 15000);
    // A part payment of 2000 on A-PLAIN's 5000.
    Entry.TypeAmountPaid(Row(Co.APlain), 2000);
    Entry.ClickCreditCheckBox(Entry.FindCreditRow(Co.CN50));
    Entry.SetReference("100200");
    TPayment* p = Entry.SaveAndExit(Dialogs).Posted;
    ASSERT_NE(p, nullptr);

    // Edit mode lists only Acme and only the payment's own items; A-OLD, which the payment did not
    // touch, is not shown.
    TPaymentOutcome o = Entry.Open(TEntryMode::Edit, TEntryOrigin::SupplierScreen, p, Dialogs);
    EXPECT_TRUE(o.Opened);
    EXPECT_EQ(Entry.Title(), "Hart & Sons - Edit payment");
    EXPECT_EQ(Entry.SupplierChoices(), (std::vector<tSupplier*>{Co.Acme}));
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-PART", "A-LIVE", "A-PLAIN"}));
    EXPECT_EQ(CreditRefs(), (Refs{"CN-50"}));
    EXPECT_TRUE(RowOf(Co.ALive).PayInFull && RowOf(Co.ALive).UseDiscount);
    EXPECT_EQ(RowOf(Co.ALive).AmountPaid, 10000);
    // Settled now, but not by the whole of its total: its "Pay in Full" is clear.
    EXPECT_FALSE(RowOf(Co.APart).PayInFull);
    EXPECT_EQ(RowOf(Co.APart).AmountPaid, 15000);
    EXPECT_FALSE(RowOf(Co.APlain).PayInFull); // part paid
    EXPECT_TRUE(Entry.CreditRows()[0].UseCredit);
    // 10000 + 15000 + 2000 - 5000 = 22000.
    EXPECT_EQ(Entry.PaymentTotal(), 10000 + 15000 + 2000 - 5000);
    // No account was chosen before the save, so the payment took the first account and its Cheque
    // method.
    EXPECT_EQ(AccountNumber(), "12-3456-0001");
    EXPECT_EQ(MethodName(), "Cheque");
    EXPECT_FALSE(Entry.HasUnsavedChanges());

    // Nothing of the allocation can be touched.
    EXPECT_FALSE(Entry.CanEditInvoiceCell(0, icPayInFull));
    // Clicks on a stored payment are refused and report false; choosing another supplier is
    // ignored.
    EXPECT_FALSE(Entry.ClickInvoiceCheckBox(0, icPayInFull));
    EXPECT_FALSE(Entry.ClickCreditCheckBox(0));
    Entry.SelectSupplier(Co.Beta);
    EXPECT_EQ(Entry.Supplier(), Co.Acme);
    const TPaymentControlStates s = Entry.ControlStates();
    EXPECT_FALSE(s.LayoutEnabled);
    EXPECT_TRUE(s.BankAccountEnabled && s.PaymentMethodEnabled && s.ReferenceEnabled);
    EXPECT_TRUE(s.SaveVisible && s.SaveEnabled);
    EXPECT_FALSE(s.SaveAndNewVisible);
    EXPECT_EQ(s.FinishedCaption, "Cancel");

    // A new bank account is not an unsaved change; a new cheque number is.
    Entry.ChooseBankAccount(Co.Savings);
    EXPECT_FALSE(Entry.HasUnsavedChanges());
    Entry.SetReference("100201");
    EXPECT_TRUE(Entry.HasUnsavedChanges());
    // Saving an edit updates the same payment: amount and links stay as they were, and only the
    // details change, including the supplier's last-used account.
    o = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(o.Next, TPaymentNext::Return);
    EXPECT_EQ(o.Posted, p);
    EXPECT_EQ(p->Rec.Reference.Str(), "100201");
    EXPECT_EQ(p->Rec.Bank_Account, Co.Savings->Rec.LRN);
    EXPECT_EQ(p->Rec.Payment_Method_LRN, Co.Method("Internet Banking")->Rec.LRN);
    EXPECT_EQ(p->Rec.Amount, 22000);
    EXPECT_EQ(p->PaymentLinks.Count(), 4);
    EXPECT_EQ(Co.Acme->Rec.Pay_From_Account, Co.Savings->Rec.LRN);

    // In view mode only the note changes, and at once.
    TBroadcastLog log;
    Sys.RegisterScreen(&log);
    // In view mode only the note can be changed.
    Entry.Open(TEntryMode::View, TEntryOrigin::SupplierScreen, p, Dialogs);
    EXPECT_EQ(Entry.Title(), "Hart & Sons - View payment");
    const TPaymentControlStates v = Entry.ControlStates();
    EXPECT_FALSE(v.SaveVisible || v.BankAccountEnabled || v.ReferenceEnabled);
    EXPECT_EQ(v.FinishedCaption, "&OK");
    EXPECT_TRUE(v.FinishedDefault);
    // The note is trimmed and written to the payment at once, with a single broadcast of the
    // change.
    Entry.NoteChanged(" Sent by post ");
    EXPECT_EQ(p->Rec.Notes, "Sent by post");
    ASSERT_EQ(log.Entries.size(), 1u);
    EXPECT_EQ(log.Entries[0], (TBroadcastLog::TEntry{TChanged::Payment, TChangeKind::Changed, p}));
    Sys.UnregisterScreen(&log);
}

TEST_F(PaymentEntryTest, AVoidedPaymentShowsItsVoidAndNoGrids) {
    Entry.SelectSupplier(Co.Acme);
    Entry.ClickInvoiceCheckBox(Row(Co.APlain), icPayInFull);
    TPayment* p = Entry.SaveAndExit(Dialogs).Posted;
    ASSERT_NE(p, nullptr);
    // The void is dated 30/03/2010 with its reason.
    Sys.ApplyVoid(p, EncodeDate(2010, 3, 30), "Cheque lost");

    // A voided payment opens with its void details shown and no grid rows.
    Entry.Open(TEntryMode::View, TEntryOrigin::TransactionList, p, Dialogs);
    const TPaymentControlStates s = Entry.ControlStates();
    EXPECT_TRUE(s.VoidGroupVisible);
    EXPECT_FALSE(s.GridsVisible);
    EXPECT_EQ(Entry.VoidDateText(), "30/03/10");
    EXPECT_EQ(Entry.VoidReason(), "Cheque lost");
    EXPECT_TRUE(Entry.InvoiceRows().empty());
    // The totals are not recomputed: the payment shows its stored amount.
    EXPECT_EQ(Entry.PaymentTotal(), 5000);
    EXPECT_FALSE(Entry.HasUnsavedChanges());
}

TEST_F(PaymentEntryTest, APaymentThatCannotBeEditedOpensForViewingOnly) {
    // Posted and then voided, so it can only be viewed.
    TPayment* voided = Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 20), {{Co.APlain, 1000}});
    Sys.ApplyVoid(voided, EncodeDate(2010, 3, 30), "Cheque lost");
    TPayment* open = Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 21), {{Co.APlain, 1000}});
    // Beta's payment uses B-CN against B-1, and then Beta is marked deleted.
    TPayment* ofDeleted =
        Co.Post(Co.Beta, TPaymentCompany::D(2010, 3, 22), {{Co.BCN, -1000}, {Co.B1, 1000}});
    Co.Beta->Rec.Tagged_As_Deleted = EncodeDate(2010, 3, 25);
    struct TCase {
        TPayment* Payment;
        TEntryMode Mode;
    } cases[] = {
        {voided, TEntryMode::View}, {ofDeleted, TEntryMode::View}, {open, TEntryMode::Edit}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Payment->Rec.LRN);
        // Each payment is opened asking for Edit; the voided one and the one for a deleted
        // supplier fall back to View.
        Entry.Open(TEntryMode::Edit, TEntryOrigin::SupplierScreen, c.Payment, Dialogs);
        EXPECT_EQ(Entry.Mode(), c.Mode);
        EXPECT_EQ(Entry.CanChangeMethod(), c.Mode == TEntryMode::Edit);
        EXPECT_EQ(Entry.ControlStates().SaveVisible, c.Mode == TEntryMode::Edit);
        EXPECT_EQ(Entry.Title(), c.Mode == TEntryMode::Edit ? "Hart & Sons - Edit payment"
                                                            : "Hart & Sons - View payment");
    }
}

TEST_F(PaymentEntryTest, ASupplierMarkedDeletedIsNotPaid) {
    // Z-1 is added before Zeta is marked deleted.
    TInvoice* z1 = Co.AddInvoice(Co.Zeta, TPaymentCompany::D(2010, 3, 1), 2000, "Z-1");
    Co.Zeta->Rec.Tagged_As_Deleted = EncodeDate(2010, 3, 25);
    const int payments = Sys.Payments.Count();
    // "Pay this invoice" of a list still brings it here.
    Entry.Open(TEntryMode::New, TEntryOrigin::InvoiceList, z1, Dialogs);
    ASSERT_EQ(Entry.Supplier(), Co.Zeta);
    EXPECT_EQ(Entry.PaymentTotal(), 2000);
    // The save is refused with a hint on the supplier control; nothing is posted, and Z-1 keeps
    // its 2000 balance.
    const TPaymentOutcome outcome = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(outcome.Posted, nullptr);
    EXPECT_EQ(outcome.Next, TPaymentNext::Stay);
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    EXPECT_EQ(Dialogs.Shown[0].Kind, TPaymentFailureKind::Hint);
    EXPECT_EQ(Dialogs.Shown[0].Control, TPaymentControl::Supplier);
    EXPECT_EQ(Dialogs.Shown[0].Message,
              "Supplier \"Zeta Ltd\" is marked deleted and cannot be paid");
    EXPECT_EQ(Sys.Payments.Count(), payments);
    EXPECT_EQ(z1->Balance(), 2000);
}

TEST_F(PaymentEntryTest, CodingCorrectionKeepsThePaymentBeingEntered) {
    Sys.CompanyRec.Use_Chart = true;
    // B-1 is coded "999", which is not in the chart.
    Entry.SelectSupplier(Co.Beta);
    Entry.SetReference("778");
    Entry.ClickInvoiceCheckBox(0, icPayInFull);
    Dialogs.AnswerOK = true;
    // Answering OK to the invalid-coding box asks for the invoice to be corrected. The entry
    // remembers row 0 and posts nothing.
    TPaymentOutcome o = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(o.Next, TPaymentNext::CorrectCoding);
    EXPECT_EQ(o.Item, Co.B1);
    EXPECT_EQ(Entry.FixInvoiceRow(), 0);
    EXPECT_EQ(Sys.Payments.Count(), 2);

    // The invoice is corrected and saved on its own screen, which tells this one.
    TInvoice edited;
    edited.Rec = Co.B1->Rec;
    auto line = std::make_unique<TInvoiceLine>();
    line->Rec = Co.B1->Lines.At(0)->Rec;
    line->Rec.Account_Code.Assign("500");
    edited.Lines.Add(line.release());
    Sys.ChangeInvoice(Co.B1, edited);
    // A change to one of the supplier's invoices asks for both grids and the totals to be
    // repainted.
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Changed, Co.B1}),
              unsigned(prInvoiceGrid | prCreditGrid | prTotals));
    // The repainted row has lost its allocation.
    EXPECT_FALSE(Entry.InvoiceRows()[0].PayInFull);
    EXPECT_EQ(Entry.InvoiceTotal(), 0);

    // Invoice entry's return request only puts the focus back.
    Entry.SetCurrentCell(std::nullopt);
    // While a row awaits correction, this request only puts focus back on that row. It asks
    // nothing, keeps the reference, and clears the remembered row.
    o = Entry.Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr, Dialogs);
    EXPECT_FALSE(o.Opened);
    EXPECT_EQ(Dialogs.Asked, 0);
    EXPECT_EQ(Entry.Supplier(), Co.Beta);
    EXPECT_EQ(Entry.Reference(), "778");
    EXPECT_EQ(*Entry.CurrentCell(), (TPaymentCell{TPaymentGrid::Invoices, 0, icPayInFull}));
    EXPECT_EQ(Entry.FixInvoiceRow(), -1);

    // Ticked again now that its coding is valid, B-1 posts.
    Entry.ClickInvoiceCheckBox(0, icPayInFull);
    o = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(o.Next, TPaymentNext::Return);
    EXPECT_EQ(Co.B1->Status(), TTxStatus::Paid);
}

TEST_F(PaymentEntryTest, CancelInTheInvalidPaymentBoxLeavesThePayment) {
    Sys.CompanyRec.Use_Chart = true;
    Entry.Open(TEntryMode::New, TEntryOrigin::SupplierScreen, Co.Beta, Dialogs);
    Entry.ClickInvoiceCheckBox(0, icPayInFull);
    Dialogs.AnswerOK = false;
    // Cancel leaves the payment: the entry returns to the supplier screen empty, and B-1 stays
    // unpaid.
    TPaymentOutcome o = Entry.SaveAndExit(Dialogs);
    EXPECT_EQ(o.Next, TPaymentNext::Return);
    EXPECT_EQ(Entry.ReturnScreen(), TReturnScreen::SupplierScreen);
    EXPECT_EQ(Entry.Supplier(), nullptr);
    EXPECT_EQ(Entry.FixInvoiceRow(), -1);
    EXPECT_EQ(Co.B1->Status(), TTxStatus::Unpaid);
}

TEST_F(PaymentEntryTest, ChangesOfTheSuppliersItemsReachTheGrids) {
    Entry.SelectSupplier(Co.Acme);
    // 10000 on A-LIVE and 1000 on A-PART.
    Entry.ClickInvoiceCheckBox(Row(Co.ALive), icPayInFull);
    Entry.TypeAmountPaid(Row(Co.APart), 1000);

    // A new invoice of the supplier takes its place in the supplier's order; the others keep
    // their allocation.
    TInvoice* added = Co.AddInvoice(Co.Acme, TPaymentCompany::D(2010, 2, 20), 3000, "A-NEW");
    Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Added, added});
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-OLD", "A-PART", "A-NEW", "A-LIVE", "A-PLAIN"}));
    EXPECT_EQ(Entry.InvoiceTotal(), 11000);

    // Another supplier's invoice changes nothing here.
    TInvoice* other = Co.AddInvoice(Co.Beta, TPaymentCompany::D(2010, 3, 1), 100, "B-2");
    // B-2 is Beta's, so nothing is refreshed.
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Added, other}),
              unsigned(prNone));

    // A deleted item goes.
    Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Deleted, Co.ALive});
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-OLD", "A-PART", "A-NEW", "A-PLAIN"}));
    EXPECT_EQ(Entry.InvoiceTotal(), 1000);
    Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Deleted, Co.CN80});
    EXPECT_EQ(CreditRefs(), (Refs{"CN-50"}));

    // Broadcasts are ignored while a stored payment is shown.
    TPayment* p = Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 20), {{Co.APlain, 5000}});
    Entry.Open(TEntryMode::View, TEntryOrigin::TransactionList, p, Dialogs);
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Changed, Co.APlain}),
              unsigned(prNone));
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::Supplier, TChangeKind::Changed, Co.Acme}),
              unsigned(prNone));
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-PLAIN"}));

    // A company opened: everything starts again.
    EXPECT_EQ(Entry.HandleBroadcast({TChanged::Company, TChangeKind::Opened}), unsigned(prAll));
    EXPECT_FALSE(Entry.IsExisting());
    EXPECT_EQ(Entry.Payment(), nullptr);
}

TEST_F(PaymentEntryTest, TheRowToCorrectIsFoundAgainWhenRowsAboveItGo) {
    Sys.CompanyRec.Use_Chart = true;
    // "999" is not in the chart, so A-LIVE, at row 2, becomes the row to correct.
    Co.ALive->Lines.At(0)->Rec.Account_Code.Assign("999");
    Entry.SelectSupplier(Co.Acme);
    Entry.ClickInvoiceCheckBox(Row(Co.ALive), icPayInFull);
    ASSERT_EQ(Entry.SaveAndExit(Dialogs).Item, Co.ALive);
    ASSERT_EQ(Entry.FixInvoiceRow(), 2);

    // Paid in full elsewhere meanwhile: the first row goes.
    Co.Post(Co.Acme, TPaymentCompany::D(2010, 3, 30), {{Co.AOld, 11000}});
    Entry.HandleBroadcast({TChanged::Invoice, TChangeKind::Changed, Co.AOld});
    EXPECT_EQ(InvoiceRefs(), (Refs{"A-PART", "A-LIVE", "A-PLAIN"}));

    // Focus returns to A-LIVE's new row, 1, not to the stored 2.
    Entry.Open(TEntryMode::New, TEntryOrigin::TransactionList, nullptr, Dialogs);
    EXPECT_EQ(*Entry.CurrentCell(),
              (TPaymentCell{TPaymentGrid::Invoices, Row(Co.ALive), icPayInFull}));
}

TEST_F(PaymentEntryTest, TheSupplierOfACreditNoteToUseIsListed) {
    // Zeta is not offered while it has nothing to pay; a credit note brought in by a request puts
    // it on the list.
    TInvoice* credit = Co.AddInvoice(Co.Zeta, TPaymentCompany::D(2010, 3, 1), -2000, "Z-CN");
    Entry.Open(TEntryMode::New, TEntryOrigin::CreditNoteList, credit, Dialogs);
    EXPECT_EQ(Entry.Supplier(), Co.Zeta);
    EXPECT_EQ(Entry.SupplierChoices(), (std::vector<tSupplier*>{Co.Acme, Co.Beta, Co.Zeta}));
    // The chosen credit note is used, giving 2000.
    EXPECT_EQ(Entry.CreditNoteTotal(), 2000);
}
