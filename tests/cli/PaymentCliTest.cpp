#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "transactions/PaymentEntryFixture.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// The payment company in a data folder of its own, written by this process and given up
// again, then paid through the real program as at 31/03/2010.
class PaymentCliTest : public ::testing::Test {
protected:
    std::optional<TCompanySession> Session;
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        env.DatapathValue = Data() + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        Session->Companies().RebuildList();
    }
    void TearDown() override {
        Session.reset();
    }

    // Writes the company and gives it up, as the window does when it closes.
    void MakeCompany(bool bankAccounts, bool useChart = false,
                     const std::function<void(TPaymentCompany&)>& more = nullptr) {
        TCreditorsSystem& sys = Session->Company();
        Session->NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        TPaymentCompany company(sys);
        if (bankAccounts) company.AddBankAccounts();
        if (more) more(company);
        sys.CompanyRec.Use_Chart = useChart;
        sys.SaveCompany();
        File = sys.DataFilePath();
        Session.reset();
    }

    std::string Data() const { return Dir.File("data"); }

    TCliRun Cli(const std::string& args) { return RunCli(Data(), args); }

    std::string FileBytes() const { return ReadFileBytes(File); }

    // The company as its data file holds it now.
    std::unique_ptr<TCreditorsSystem> Saved() const {
        auto sys = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*sys, File);
        return sys;
    }

    TTempDir Dir;
    std::string File;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TInvoice* ByReference(TCreditorsSystem& sys, const std::string& ref) {
    for (TInvoice* inv : sys.Invoices)
        if (inv->Rec.Reference.View() == ref) return inv;
    return nullptr;
}

std::string MethodOf(TCreditorsSystem& sys, const TPayment& p) {
    TPaymentMethod* m = sys.PaymentMethods.FindByLRN(p.Rec.Payment_Method_LRN);
    return m ? m->Rec.Payment_Method.Str() : "(none)";
}

std::string AccountOf(TCreditorsSystem& sys, const TPayment& p) {
    TBank_Account* a = sys.BankAccounts.FindByLRN(p.Rec.Bank_Account);
    return a ? a->Rec.Bank_Account_Number.Str() : "(none)";
}

} // namespace

TEST_F(PaymentCliTest, PayInFullTakesTheDiscountAndTheSupplierScreenAgrees) {
    MakeCompany(false);
    TCliRun r = Cli("pay --supplier acme --invoice A-LIVE --reference 000123 --note 'By post'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "3\n");
    EXPECT_EQ(r.Err, "");

    auto sys = Saved();
    TPayment* p = sys->Payments.FindByLRN(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Rec.Amount, 10000);
    EXPECT_EQ(p->Rec.Date, EncodeDate(2010, 3, 31));
    EXPECT_EQ(p->Rec.Reference.Str(), "000123");
    EXPECT_EQ(p->Rec.Notes, "By post");
    // No bank account in the company: cash.
    EXPECT_EQ(MethodOf(*sys, *p), "Cash");
    EXPECT_EQ(AccountOf(*sys, *p), "(none)");
    ASSERT_EQ(p->PaymentLinks.Count(), 1);
    EXPECT_TRUE(p->PaymentLinks.At(0)->Rec.Discount_Used);
    EXPECT_EQ(ByReference(*sys, "A-LIVE")->Status(), TTxStatus::Paid);

    TCliRun tx = Cli("transactions ACME");
    ASSERT_EQ(tx.Status, 0) << tx.Err;
    EXPECT_TRUE(Has(tx.Out, "\n01/03/10  Invoice   A-LIVE     $110.00           $370.00  31/03/10"
                            "  $10.00    10/04/10  Paid\n"))
        << tx.Out;
    EXPECT_TRUE(Has(tx.Out, "\n31/03/10  Payment   000123              $100.00  $180.00"
                            "                                Paid\n"
                            "          Discount                       $10.00\n"))
        << tx.Out;

    TCliRun json = Cli("transactions ACME --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(Has(json.Out, "    \"reference\": \"000123\",\n"
                              "    \"debit\": 0,\n"
                              "    \"credit\": 10000,\n"))
        << json.Out;
    EXPECT_TRUE(Has(json.Out, "    \"discountTaken\": 1000,\n")) << json.Out;
}

TEST_F(PaymentCliTest, TicksAndTypedAmountsActInTheOrderGiven) {
    MakeCompany(false);
    struct TCase {
        const char* Options;
        Money Amount;
        bool DiscountUsed;
    } cases[] = {
        {"--invoice A-LIVE=40.00", 4000, false},
        {"--invoice A-LIVE --invoice A-LIVE=110.00", 11000, false},
        {"--invoice A-LIVE=50 --invoice A-LIVE", 10000, true},
        {"--invoice A-LIVE --invoice A-LIVE=100", 10000, false},
        {"--use-discount A-LIVE", 10000, true},
        {"--invoice A-OLD", 11000, false},
        {"--use-discount A-OLD", 10000, true},
        {"--invoice=A-PART=1,000.00", 0, false}, // above the balance of 150.00
    };
    LRN next = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TCliRun r = Cli(std::string("pay --supplier ACME ") + c.Options);
        if (c.Amount == 0) {
            EXPECT_EQ(r.Status, 1);
            continue;
        }
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, std::to_string(next) + "\n");
        auto sys = Saved();
        TPayment* p = sys->Payments.FindByLRN(next);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Rec.Amount, c.Amount);
        ASSERT_EQ(p->PaymentLinks.Count(), 1);
        EXPECT_EQ(p->PaymentLinks.At(0)->Rec.Discount_Used, c.DiscountUsed);
        // Voided again, so that the next case finds the invoice open.
        ASSERT_EQ(Cli("void-payment " + std::to_string(next) + " --reason Test").Status, 0);
        ++next;
    }
}

TEST_F(PaymentCliTest, AmountsTheGridRefusesRefuseTheWholeCommand) {
    MakeCompany(false);
    const std::string before = FileBytes();
    struct TCase {
        const char* Options;
        int Status;
        const char* Message;
    } cases[] = {
        {"--invoice A-PLAIN --invoice A-LIVE=120.00", 1,
         "Cannot pay more than the invoice balance (invoice \"A-LIVE\", balance $110.00)"},
        {"--invoice A-LIVE=-5.00", 1, "Cannot make a negative payment"},
        {"--invoice A-LIVE", 1, ""}, // no --supplier: see below
        {"--invoice A-PLAIN --credit-note CN-80", 1,
         "The payment total is a credit amount \u2013 either choose another invoice to pay, or "
         "deselect a credit note.\n"},
        {"--date 2010-03-31", 1,
         "The payment total must be greater than zero if no credit notes are used.\n"},
        {"--invoice A-LIVE --date 1999-12-31", 1, "The minimum date allowed is 01/01/2000\n"},
        {"--invoice A-PAID", 2,
         "--invoice \"A-PAID\": the supplier has no open invoice with this "
         "reference"},
        {"--invoice B-1", 2, "--invoice \"B-1\": the supplier has no open invoice"},
        {"--invoice A-LIVE=abc", 2, "--invoice \"A-LIVE=abc\": the supplier has no open invoice"},
        {"--credit-note CN-USED", 2,
         "--credit-note \"CN-USED\": the supplier has no unused "
         "credit note with this reference"},
        {"--credit-note A-LIVE", 2, "--credit-note \"A-LIVE\""},
        {"--use-discount A-PART", 2,
         "--use-discount \"A-PART\": the discount of this invoice "
         "cannot be used"},
        {"--use-discount A-PLAIN", 2, "--use-discount \"A-PLAIN\""},
        {"--invoice A-LIVE --reference 1234567890123", 2,
         "--reference takes at most 12 characters"},
        {"--invoice A-LIVE --date 31/02/2010", 2, "--date takes a date"},
        {"--invoice A-LIVE --bank-account 99", 2,
         "there is no bank account with the number \"99\""},
        {"--invoice A-LIVE --method Cheque", 2,
         "--method \"Cheque\" needs a bank account: Setup a bank account in the setup menu to "
         "enable payment methods other than cash"},
        {"--invoice A-LIVE --method Barter", 2, "there is no payment method \"Barter\""},
        {"--invoice A-LIVE extra", 2, "unexpected argument \"extra\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        const bool noSupplier = std::string(c.Options) == "--invoice A-LIVE";
        TCliRun r = Cli(std::string("pay ") + (noSupplier ? "" : "--supplier ACME ") + c.Options);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Has(r.Err, noSupplier ? "Please select a supplier\n" : c.Message)) << r.Err;
        EXPECT_EQ(FileBytes(), before);
    }
    TCliRun unknown = Cli("pay --supplier NOSUCH --invoice A-LIVE");
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_TRUE(Has(unknown.Err, "There is no supplier with the code \"NOSUCH\"")) << unknown.Err;
    // Not one case paid anything.
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(PaymentCliTest, CreditNotesCoverInvoices) {
    MakeCompany(false);
    TCliRun r = Cli("pay --supplier ACME --invoice A-PLAIN --credit-note CN-50");
    ASSERT_EQ(r.Status, 0) << r.Err;
    auto sys = Saved();
    TPayment* p = sys->Payments.FindByLRN(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Rec.Amount, 0);
    ASSERT_EQ(p->PaymentLinks.Count(), 2);
    EXPECT_EQ(p->PaymentLinks.At(1)->Rec.Amount, -5000);
    EXPECT_EQ(ByReference(*sys, "CN-50")->Status(), TTxStatus::Used);
    EXPECT_EQ(ByReference(*sys, "A-PLAIN")->Status(), TTxStatus::Paid);

    // The credit note is used now: not offered again.
    TCliRun again = Cli("pay --supplier ACME --invoice A-LIVE --credit-note CN-50");
    EXPECT_EQ(again.Status, 2);
    EXPECT_TRUE(Has(again.Err, "\"CN-50\"")) << again.Err;

    TCliRun tx = Cli("transactions ACME");
    EXPECT_TRUE(Has(tx.Out, "\n05/03/10  Invoice   A-PLAIN     $50.00          $420.00  04/04/10"
                            "                      Paid\n"))
        << tx.Out;
    EXPECT_TRUE(Has(tx.Out, "\n10/03/10  Cr. Note  CN-50               $50.00  $370.00"
                            "                                Used\n"))
        << tx.Out;
    EXPECT_TRUE(Has(tx.Out, "\n31/03/10  Payment                        $0.00  $290.00")) << tx.Out;
}

TEST_F(PaymentCliTest, MethodAndBankAccountFollowTheScreensRules) {
    MakeCompany(true);
    struct TCase {
        const char* Options;
        const char* Account;
        const char* Method;
    } cases[] = {
        {"", "12-3456-0001", "Cheque"},
        {"--bank-account 12-3456-0002", "12-3456-0002", "Internet Banking"},
        {"--bank-account 12-3456-0002 --method 'credit card'", "12-3456-0002", "Credit Card"},
        {"--method Cash", "(none)", "Cash"},
        // The supplier's last-used account and method come first: Cash from the case before.
        {"--method Other", "(none)", "Cash"},
    };
    LRN next = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TCliRun r = Cli(std::string("pay --supplier ACME --invoice A-PART=1.00 ") + c.Options);
        if (std::string(c.Options) == "--method Other") {
            // Cash needs no account, every other method one: a script is told.
            EXPECT_EQ(r.Status, 2);
            EXPECT_TRUE(Has(r.Err, "--method \"Other\" needs a bank account: choose one with "
                                   "--bank-account"))
                << r.Err;
            continue;
        }
        ASSERT_EQ(r.Status, 0) << r.Err;
        auto sys = Saved();
        TPayment* p = sys->Payments.FindByLRN(next++);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(AccountOf(*sys, *p), c.Account);
        EXPECT_EQ(MethodOf(*sys, *p), c.Method);
        tSupplier* acme = sys->Suppliers.FindByCode("ACME");
        EXPECT_EQ(acme->Rec.Pay_From_Account, p->Rec.Bank_Account);
        EXPECT_EQ(acme->Rec.Payment_Method_LRN, p->Rec.Payment_Method_LRN);
    }
    // The supplier's last-used ones are taken when nothing is said.
    TCliRun r = Cli("pay --supplier ACME --bank-account 12-3456-0002 --invoice A-PART=1.00");
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = Cli("pay --supplier ACME --invoice A-PART=1.00");
    ASSERT_EQ(r.Status, 0) << r.Err;
    auto sys = Saved();
    TPayment* p = sys->Payments.FindByLRN(std::stoi(r.Out));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AccountOf(*sys, *p), "12-3456-0002");
    EXPECT_EQ(MethodOf(*sys, *p), "Internet Banking");
}

TEST_F(PaymentCliTest, AnInvoiceCodedOutsideTheChartIsNotPaid) {
    MakeCompany(false, true);
    const std::string before = FileBytes();
    TCliRun r = Cli("pay --supplier BETA --invoice B-1");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "The invoice you are attempting to pay is invalidly coded \u2013 click OK to "
                     "correct the coding before proceeding with the payment, or click Cancel to "
                     "exit this payment.\n");
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(PaymentCliTest, EditPaymentChangesOnlyWhatAPostedPaymentAllows) {
    MakeCompany(true);
    ASSERT_EQ(
        Cli("pay --supplier ACME --invoice A-LIVE --credit-note CN-50 --reference 100").Status, 0);
    TCliRun r = Cli("edit-payment 3 --reference 200 --note 'Cheque re-issued' --bank-account "
                    "12-3456-0002");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    auto sys = Saved();
    TPayment* p = sys->Payments.FindByLRN(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Rec.Reference.Str(), "200");
    EXPECT_EQ(p->Rec.Notes, "Cheque re-issued");
    EXPECT_EQ(AccountOf(*sys, *p), "12-3456-0002");
    EXPECT_EQ(MethodOf(*sys, *p), "Internet Banking");
    // The allocation stays as it was posted.
    EXPECT_EQ(p->Rec.Amount, 5000);
    EXPECT_EQ(p->Rec.Date, EncodeDate(2010, 3, 31));
    EXPECT_EQ(p->PaymentLinks.Count(), 2);
    EXPECT_EQ(sys->Suppliers.FindByCode("ACME")->Rec.Pay_From_Account, p->Rec.Bank_Account);

    r = Cli("edit-payment 3 --method Cash");
    ASSERT_EQ(r.Status, 0) << r.Err;
    sys = Saved();
    p = sys->Payments.FindByLRN(3);
    EXPECT_EQ(AccountOf(*sys, *p), "(none)");
    EXPECT_EQ(MethodOf(*sys, *p), "Cash");
    EXPECT_EQ(p->Rec.Reference.Str(), "200");

    const std::string before = FileBytes();
    struct TCase {
        const char* Args;
        int Status;
        const char* Message;
    } cases[] = {
        {"edit-payment 3", 2, "nothing to change"},
        {"edit-payment", 2, "missing the payment LRN"},
        {"edit-payment 99 --reference 1", 1, "There is no payment with the LRN 99"},
        {"edit-payment 3 --amount 5", 2, "unknown option --amount"},
        {"edit-payment 3 --reference 1234567890123", 2, "--reference takes at most 12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun bad = Cli(c.Args);
        EXPECT_EQ(bad.Status, c.Status);
        EXPECT_TRUE(Has(bad.Err, c.Message)) << bad.Err;
    }
    EXPECT_EQ(FileBytes(), before);
}

// "A=5" may be a reference, or $5.00 typed on the invoice "A": the readings are told apart by
// the supplier's invoices, and when both name one the script must say which.
TEST_F(PaymentCliTest, AReferenceHoldingAnEqualsSignIsNeverTakenForAnAmount) {
    std::map<std::string, LRN> lrn;
    MakeCompany(false, false, [&](TPaymentCompany& c) {
        tSupplier* s1 = c.AddSupplier("S1", "Supplier One");
        const Date d = TPaymentCompany::D(2010, 3, 1);
        for (auto [ref, amount] :
             {std::pair{"A", 10000}, std::pair{"A=5", 70000}, std::pair{"B=5", 30000},
              std::pair{"C", 5000}, std::pair{"DUP", 2000}, std::pair{"DUP", 2500}})
            lrn[std::string(ref) + (lrn.count(ref) ? "#2" : "")] =
                c.AddInvoice(s1, d, amount, ref)->Rec.LRN;
    });
    const std::string n = std::to_string(lrn["A"]), n5 = std::to_string(lrn["A=5"]);
    struct TCase {
        std::string Options;
        int Status;
        LRN Paid;     // the invoice the payment settles
        Money Amount; // and how much
        std::string Err;
    } cases[] = {
        {"--invoice A=5", 2, 0, 0,
         "ravelin-cli: --invoice \"A=5\" names two invoices: the invoice \"A=5\" (LRN " + n5 +
             ") paid in full, or $5.00 paid on the invoice \"A\" (LRN " + n +
             "); name the one meant with --invoice-lrn N or --invoice-lrn N=AMOUNT\n"},
        {"--invoice-lrn " + n5, 0, lrn["A=5"], 70000, ""},
        {"--invoice-lrn " + n + "=5", 0, lrn["A"], 500, ""},
        {"--invoice-lrn=" + n, 0, lrn["A"], 10000, ""},
        // Only one reading names an invoice: that one.
        {"--invoice B=5", 0, lrn["B=5"], 30000, ""},
        {"--invoice C=5", 0, lrn["C"], 500, ""},
        {"--invoice A", 0, lrn["A"], 10000, ""},
        // Two invoices with one reference: only the LRN tells them apart.
        {"--invoice DUP", 2, 0, 0,
         "ravelin-cli: --invoice \"DUP\": 2 open invoices of the supplier have this reference; "
         "name one with --invoice-lrn\n"},
        {"--invoice-lrn " + std::to_string(lrn["DUP#2"]), 0, lrn["DUP#2"], 2500, ""},
        {"--invoice-lrn 99", 2, 0, 0,
         "ravelin-cli: --invoice-lrn 99: the supplier has no open invoice with this LRN\n"},
        {"--invoice-lrn A", 2, 0, 0,
         "ravelin-cli: --invoice-lrn takes N or N=AMOUNT, N the LRN, a whole number from 1 up; "
         "not \"A\"\n"},
        {"--credit-note-lrn " + n, 2, 0, 0,
         "ravelin-cli: --credit-note-lrn " + n +
             ": the supplier has no unused credit note with this LRN\n"},
    };
    LRN next = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        const std::string before = FileBytes();
        TCliRun r = Cli("pay --supplier S1 " + c.Options);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        if (c.Status != 0) {
            EXPECT_EQ(FileBytes(), before);
            continue;
        }
        ASSERT_EQ(r.Out, std::to_string(next) + "\n");
        auto sys = Saved();
        TPayment* p = sys->Payments.FindByLRN(next);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->PaymentLinks.Count(), 1);
        EXPECT_EQ(p->PaymentLinks.At(0)->Rec.Invoice_LRN, c.Paid);
        EXPECT_EQ(p->Rec.Amount, c.Amount);
        // Voided again, so that the next case finds every invoice open.
        ASSERT_EQ(Cli("void-payment " + std::to_string(next) + " --reason Test").Status, 0);
        ++next;
    }
}

TEST_F(PaymentCliTest, AmountsAreNeverRoundedNorBeyondTheMaximum) {
    MakeCompany(false);
    const std::string before = FileBytes();
    struct TCase {
        const char* Options;
        const char* Err;
    } cases[] = {
        {"--invoice A-LIVE=1.999", "ravelin-cli: --invoice \"A-LIVE=1.999\": 1.999 has more than "
                                   "two decimals\n"},
        {"--invoice A-LIVE=0.005", "ravelin-cli: --invoice \"A-LIVE=0.005\": 0.005 has more than "
                                   "two decimals\n"},
        {"--invoice A-LIVE=10000000000.01",
         "ravelin-cli: --invoice \"A-LIVE=10000000000.01\": The amount must not be more than "
         "10,000,000,000.00.\n"},
        {"--invoice-lrn 5=1.999", "ravelin-cli: --invoice-lrn \"5=1.999\": 1.999 has more than "
                                  "two decimals\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TCliRun r = Cli(std::string("pay --supplier ACME ") + c.Options);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(FileBytes(), before);
    // Two decimals, or more that are only zeros, are typed as they are.
    TCliRun r = Cli("pay --supplier ACME --invoice A-LIVE=1.990");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Saved()->Payments.FindByLRN(3)->Rec.Amount, 199);
}

// DEAD is marked deleted: an unpaid invoice X-1 of 100.00, the credit note X-CN of 100.00, and
// X-OLD paid by a payment. ACME has a voided payment. The lists offer none of these changes,
// and neither does the command line.
TEST_F(PaymentCliTest, ASupplierMarkedDeletedIsNotPaidAndItsItemsStayAsTheyAre) {
    LRN invoice = 0, credit = 0, payment = 0, voided = 0;
    MakeCompany(false, false, [&](TPaymentCompany& c) {
        TPayment* lost = c.Post(c.Acme, TPaymentCompany::D(2010, 3, 20), {{c.APlain, 1000}});
        c.Sys.ApplyVoid(lost, TPaymentCompany::D(2010, 3, 21), "Cheque lost");
        voided = lost->Rec.LRN;
        tSupplier* dead = c.AddSupplier("DEAD", "Dead Ltd");
        const Date d = TPaymentCompany::D(2010, 2, 1);
        invoice = c.AddInvoice(dead, d, 10000, "X-1")->Rec.LRN;
        credit = c.AddInvoice(dead, d, -10000, "X-CN")->Rec.LRN;
        TInvoice* old = c.AddInvoice(dead, d, 3000, "X-OLD");
        payment = c.Post(dead, TPaymentCompany::D(2010, 2, 10), {{old, 3000}})->Rec.LRN;
        dead->Rec.Tagged_As_Deleted = TPaymentCompany::D(2010, 2, 28);
    });
    const std::string inv = std::to_string(invoice), cn = std::to_string(credit),
                      pay = std::to_string(payment), gone = std::to_string(voided);
    const std::string before = FileBytes();
    struct TCase {
        std::string Args;
        std::string Err;
    } cases[] = {
        {"pay --supplier DEAD --invoice X-1",
         "Supplier \"Dead Ltd\" is marked deleted and cannot be paid\n"},
        {"pay --supplier DEAD --credit-note X-CN",
         "Supplier \"Dead Ltd\" is marked deleted and cannot be paid\n"},
        {"edit-payment " + pay + " --reference NEW",
         "Payment " + pay + " cannot be edited: its supplier \"Dead Ltd\" is marked deleted\n"},
        {"edit-payment " + gone + " --reference NEW --note 'Reissued'",
         "Payment " + gone + " cannot be edited: it is voided\n"},
        {"void-payment " + pay + " --reason x", "The payment's supplier is marked deleted\n"},
        {"edit-invoice " + inv + " --reference X-2",
         "Invoice " + inv + " cannot be edited: its supplier \"Dead Ltd\" is marked deleted\n"},
        {"edit-credit-note " + cn + " --total 90",
         "Credit note " + cn + " cannot be edited: its supplier \"Dead Ltd\" is marked deleted\n"},
        {"delete-transaction " + inv + " --yes",
         "The invoice \"X-1\" cannot be deleted: its supplier \"Dead Ltd\" is marked deleted\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(FileBytes(), before);

    // Made active again, it is paid as any other.
    ASSERT_EQ(Cli("undelete-supplier DEAD").Status, 0);
    TCliRun paid = Cli("pay --supplier DEAD --invoice X-1 --credit-note X-CN");
    EXPECT_EQ(paid.Status, 0) << paid.Err;
}
