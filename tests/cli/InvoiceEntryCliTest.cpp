/*
 * Drives the invoice and credit note commands of the command-line program against a company built
 * in-process, and checks what they save, print and refuse. SetUp builds "Hart & Sons" through a
 * TCompanySession, with a three-account chart, three suppliers and one paid invoice with its
 * payment. It saves the company and then ends the session so that the program can lock it. Each
 * test then runs the program and reads results back through `show`, `suppliers` or a fresh load of
 * the data file. Comparing file bytes proves that refused commands wrote nothing. The paid invoice
 * is LRN 1, so the first document a test adds is LRN 2.
 */
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "session/CompanySession.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// Shorthand for the date values that records store and the CLI output prints.
Date D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// "Hart & Sons" in a data folder of its own, coded to a chart of three accounts: ACME enters
// net, BETA gross, DELTA is marked deleted; invoice 1 of ACME is paid. The company is written and
// given up, then the real program runs on it.
class InvoiceEntryCliTest : public ::testing::Test {
protected:
    // Held in an optional so that it can be ended in the middle of SetUp and again in TearDown.
    std::optional<TCompanySession> Session;
    void SetUp() override {
        TDirManagerEnvironment env;
        env.ProgramPath = std::string(RAVELIN_BIN_DIR) + "/ravelin";
        // The data path is given with its trailing slash, as the directory manager's environment
        // takes it.
        env.DatapathValue = Data() + "/";
        Session.emplace(std::make_unique<TDirManager>(env));
        Session->OpenLockFile();
        Session->Companies().RebuildList();
        // The reference stays in use across NewCompany, which opens the new company on this same
        // object, as the assertion below checks.
        TCreditorsSystem& sys = Session->Company();
        Session->NewCompany("Hart & Sons");
        ASSERT_TRUE(sys.HasOpenCompany());
        // With the chart in use, line account codes are checked against these three accounts. That
        // check gives the warning for code 999 at the end of the file.
        sys.CompanyRec.Use_Chart = true;
        for (auto [code, description] : {std::pair{"400", "Stationery"},
                                         std::pair{"410", "Freight"}, std::pair{"500", "Rent"}}) {
            // The chart takes a raw pointer, so ownership leaves the unique_ptr through release.
            auto account = std::make_unique<Account_Rec>();
            account->Account_Code.Assign(code);
            account->Account_Description.Assign(description);
            account->Posting_Allowed = true;
            sys.Chart.Insert(account.release());
        }
        // ACME enters invoices net and BETA enters them gross. Every add-invoice test below
        // depends on these modes and on the invoice LRNs that follow.
        tSupplier* acme = AddSupplier(sys, "ACME", "Acme & Co", true);
        AddSupplier(sys, "BETA", "Beta Ltd", false);
        // A nonzero Tagged_As_Deleted date is what makes add-invoice refuse DELTA.
        AddSupplier(sys, "DELTA", "Delta Traders", true)->Rec.Tagged_As_Deleted = D(2010, 1, 31);

        // Amounts are in cents: $50.00 invoiced and $50.00 paid through one payment line. The
        // invoice is therefore fully paid, and edit-invoice 1 is refused.
        auto paid = std::make_unique<TInvoice>();
        paid->Rec.LRN = sys.NextInvoiceLRN();
        paid->Rec.Supplier_LRN = acme->Rec.LRN;
        paid->Rec.Invoice_Date = D(2010, 2, 1);
        paid->Rec.Date_Due = D(2010, 3, 1);
        paid->Rec.Amount = 5000;
        paid->Rec.Reference.Assign("OLD-1");
        auto payment = std::make_unique<TPayment>();
        payment->Rec.LRN = sys.NextPaymentLRN();
        payment->Rec.Supplier_LRN = acme->Rec.LRN;
        payment->Rec.Date = D(2010, 2, 10);
        payment->Rec.Amount = 5000;
        auto link = std::make_unique<TPaymentLine>();
        link->Rec.Supplier_LRN = acme->Rec.LRN;
        link->Rec.Payment_LRN = payment->Rec.LRN;
        link->Rec.Invoice_LRN = paid->Rec.LRN;
        link->Rec.Amount = 5000;
        // `paid.get()` is taken before release. Release does not free the object, so the pointer
        // still points at the invoice inserted below.
        link->Invoice = paid.get();
        // One payment line is added to both link lists through the same raw pointer, so the
        // payment and the invoice share one record of the $50.00.
        TPaymentLine* raw = link.release();
        payment->PaymentLinks.AddLink(raw);
        paid->PaymentLinks().AddLink(raw);
        sys.Invoices.Insert(paid.release());
        sys.Payments.Insert(payment.release());
        // SaveCompany writes the data file. Its path is kept for the byte comparisons and for
        // Saved().
        sys.SaveCompany();
        File = sys.DataFilePath();
        // Given up as the window does when it closes, so that the commands can lock it.
        Session.reset();
    }
    // An ASSERT failing in SetUp returns before SetUp's own reset. Ending the session here still
    // releases the company and its lock.
    void TearDown() override {
        Session.reset();
    }

    // The suppliers list keeps the same pointer the function returns, so callers can still change
    // the record after it is inserted, as DELTA's deleted date is.
    static tSupplier* AddSupplier(TCreditorsSystem& sys, const std::string& code,
                                  const std::string& name, bool net) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        s->Rec.Invoice_Net = net;
        sys.Suppliers.Insert(s.get());
        return s.release();
    }

    std::string Data() const { return Dir.File("data"); }

    TCliRun Cli(const std::string& args) { return RunCli(Data(), args); }

    // Raw bytes of the company's data file, used to prove that refused commands left it untouched.
    std::string FileBytes() const { return ReadFileBytes(File); }

    // The company as its data file holds it now.
    std::unique_ptr<TCreditorsSystem> Saved() const {
        auto sys = std::make_unique<TCreditorsSystem>();
        // Loads the file in this process, independently of the program, so tests see exactly what
        // was saved.
        LoadCompanyFile(*sys, File);
        return sys;
    }

    // One invoice of `show`, as the command prints it.
    std::string ShownInvoice(int lrn) {
        // Finds the "invoices" array, then the object whose first line is this LRN at four-space
        // indent. It cuts from there up to the closing brace at the same indent. If either search
        // fails, the whole output is returned so the failing comparison shows it.
        TCliRun show = Cli("show");
        EXPECT_EQ(show.Status, 0) << show.Err;
        const std::size_t list = show.Out.find("\"invoices\": [");
        const std::string first = "    {\n      \"LRN\": " + std::to_string(lrn) + ",\n";
        const std::size_t start = show.Out.find(first, list);
        if (list == std::string::npos || start == std::string::npos) return show.Out;
        const std::size_t end = show.Out.find("\n    }", start);
        // `end + 6` takes in the six characters of "\n    }", so the cut ends on the invoice's
        // closing brace.
        return show.Out.substr(start, end + 6 - start);
    }

    TTempDir Dir;
    std::string File;
};

TEST_F(InvoiceEntryCliTest, AddInvoiceEntersItAsTheScreenDoes) {
    // Amounts are typed in dollars and stored in cents: 115.00 is 11500 and tax 15.00 is 1500. The
    // discount is the total less the discounted price: 11500 − 11000 = 500. ACME enters net, so
    // Net is true.
    TCliRun r = Cli("add-invoice --supplier acme --date 15/03/2010 --reference INV-100 "
                    "--total 115.00 --tax 15.00 --due 2010-04-20 --discount-due 110.00 "
                    "--discount-date 2010-03-25 --line '400|Paper|60.00' --line '410|Freight|40' "
                    "--note 'Call first'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // On success the command prints only the new invoice's LRN.
    EXPECT_EQ(r.Out, "2\n");
    EXPECT_EQ(r.Err, "");
    // The due date is 36 days after 15/03/2010 and the discount date 10 days after, hence 149859
    // and 149833. The 1500 of tax is split over the net lines in proportion, 60:40 of 10000,
    // giving 900 and 600. The balance is the whole total, since nothing is paid.
    EXPECT_EQ(ShownInvoice(2), "    {\n"
                               "      \"LRN\": 2,\n"
                               "      \"Invoice_Date\": 149823,\n"
                               "      \"Date_Entered\": 0,\n"
                               "      \"Supplier_LRN\": 1,\n"
                               "      \"Reference\": \"INV-100\",\n"
                               "      \"Net\": true,\n"
                               "      \"Amount\": 11500,\n"
                               "      \"Tax\": 1500,\n"
                               "      \"Date_Due\": 149859,\n"
                               "      \"Discount_Amount\": 500,\n"
                               "      \"Discount_Expiry_Date\": 149833,\n"
                               "      \"Notes\": \"Call first\",\n"
                               "      \"Void_Date\": 0,\n"
                               "      \"Void_Reason\": \"\",\n"
                               "      \"Balance\": 11500,\n"
                               "      \"OverdueBalance\": 0,\n"
                               "      \"StatusText\": \"Unpaid\",\n"
                               "      \"lines\": [\n"
                               "        {\n"
                               "          \"LRN\": 0,\n"
                               "          \"Account_Code\": \"400\",\n"
                               "          \"Description\": \"Paper\",\n"
                               "          \"Amount\": 6000,\n"
                               "          \"Tax\": 900\n"
                               "        },\n"
                               "        {\n"
                               "          \"LRN\": 0,\n"
                               "          \"Account_Code\": \"410\",\n"
                               "          \"Description\": \"Freight\",\n"
                               "          \"Amount\": 4000,\n"
                               "          \"Tax\": 600\n"
                               "        }\n"
                               "      ]\n"
                               "    }");
    // ACME's total owing is only the new 11500, because invoice 1 is fully paid.
    TCliRun suppliers = Cli("suppliers --json");
    EXPECT_NE(suppliers.Out.find("\"code\": \"ACME\",\n    \"name\": \"Acme & Co\",\n    "
                                 "\"contact\": \"\",\n    \"phone\": \"\",\n    \"totalOwing\": "
                                 "11500"),
              std::string::npos)
        << suppliers.Out;
}

// A single line with no amount takes the header. Net mode gives 11500 − 1500 = 10000, gross gives
// 11500, and the tax is 1500 either way. The supplier's mode is the default; --net or --gross
// overrides it and is stored back on the supplier.
TEST_F(InvoiceEntryCliTest, OneLineTakesTheHeaderAndTheModeIsTheSuppliers) {
    struct TCase {
        const char* Args;
        bool Net;
        Money Amount, Tax;
    } cases[] = {
        {"--supplier BETA", false, 11500, 1500},
        {"--supplier ACME", true, 10000, 1500},
        {"--supplier BETA --net", true, 10000, 1500},
        {"--supplier ACME --gross", false, 11500, 1500},
    };
    // The fixture's invoice is LRN 1, so the cases get LRNs 2 to 5 in order.
    int lrn = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        // The total is given as '$115.00' to show that a dollar sign is accepted.
        TCliRun r = Cli(std::string("add-invoice ") + c.Args +
                        " --reference R --total '$115.00' --tax 15 --due 2010-04-30 "
                        "--line '500|Rent'");
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, std::to_string(++lrn) + "\n");
        auto saved = Saved();
        TInvoice* inv = saved->Invoices.FindByLRN(lrn);
        ASSERT_TRUE(inv);
        EXPECT_EQ(inv->Rec.Net, c.Net);
        EXPECT_EQ(inv->Rec.Invoice_Date, D(2010, 3, 31)); // the session date
        ASSERT_EQ(inv->Lines.Count(), 1);
        EXPECT_EQ(inv->Lines.At(0)->Rec.Amount, c.Amount);
        EXPECT_EQ(inv->Lines.At(0)->Rec.Tax, c.Tax);
        // The supplier enters its next invoice the same way.
        EXPECT_EQ(saved->Suppliers.FindByLRN(inv->Rec.Supplier_LRN)->Rec.Invoice_Net, c.Net);
    }
}

TEST_F(InvoiceEntryCliTest, RefusalsNameTheFieldAndChangeNothing) {
    // A complete header for ACME. Each case adds one wrong or missing part to it.
    const std::string valid = "--supplier ACME --reference R-1 --total 115 --tax 15 --due "
                              "2010-04-30 ";
    // Status 1 means a check the entry screen makes, with the field and option named. Status 2
    // means the arguments could not be read, prefixed with "ravelin-cli:". Either way nothing may
    // reach stdout or the file.
    struct TCase {
        std::string Args;
        int Status;
        std::string Err;
    } cases[] = {
        {"add-invoice --reference R-1 --total 115 --due 2010-04-30", 1,
         "Supplier (--supplier): Please select a supplier\n"},
        {"add-invoice --supplier NOBODY", 1, "There is no supplier with the code \"NOBODY\"\n"},
        {"add-invoice --supplier DELTA", 1,
         "Supplier \"Delta Traders\" is marked deleted and cannot be chosen\n"},
        {"add-invoice --supplier ACME --total 115 --due 2010-04-30", 1,
         "Reference (--reference): Please enter a reference\n"},
        {"add-invoice --supplier ACME --reference R-1 --due 2010-04-30", 1,
         "Total to pay (--total): Please enter an amount to pay\n"},
        {"add-invoice --supplier ACME --reference R-1 --total 115", 1,
         "Date due (--due): Please enter a valid date\n"},
        {"add-invoice " + valid + "--tax 115.01", 1,
         "GST (--tax): The GST amount cannot be greater than the total amount to pay\n"},
        {"add-invoice " + valid + "--date 1999-12-31", 1,
         "Date (--date): The minimum date allowed is 01/01/2000\n"},
        {"add-invoice " + valid + "--due 01/01/2100", 1,
         "Date due (--due): The maximum date allowed is 31/12/2099\n"},
        {"add-invoice " + valid + "--total=-5", 1,
         "Total to pay (--total): Cannot enter a negative invoice amount\n"},
        {"add-credit-note --supplier BETA --reference C --total -5", 1,
         "Total amount (--total): Cannot enter a negative credit note amount\n"},
        {"add-invoice " + valid + "--discount-due 0 --discount-date 2010-04-10", 1,
         "Amount due (--discount-due): Please enter a discounted amount\n"},
        {"add-invoice " + valid + "--discount-due 110", 1,
         "If paid before (--discount-date): Please enter a valid date\n"},
        {"add-invoice " + valid, 1,
         "Line 1 ($100.00 and GST $15.00 not yet coded), Account Code: Please enter an account "
         "code or description\n"},
        {"add-invoice " + valid + "--line '400|Paper|60' --line '410|Ink|30'", 1,
         "Line 3 ($10.00 and GST $1.50 not yet coded), Account Code: Please enter an account "
         "code or description\n"},
        {"add-invoice " + valid + "--line '||60'", 1,
         "Line 1 (--line 1), Net Amount: Please enter an account code or description first\n"},
        {"add-invoice " + valid + "--line '400|Paper|100' --line '410|Nothing|0'", 1,
         "Line 2, Net Amount: Please enter a line or tax amount\n"},
        {"add-invoice " + valid + "--total 12,50", 2,
         "ravelin-cli: --total takes an amount such as 1234.56, 1,234.56 or $1,234.56\n"},
        {"add-invoice " + valid + "--total 1000000000000", 2,
         "ravelin-cli: --total: The amount must not be more than 10,000,000,000.00.\n"},
        {"add-invoice " + valid + "--total 10000000000.01", 2,
         "ravelin-cli: --total: The amount must not be more than 10,000,000,000.00.\n"},
        {"add-invoice " + valid + "--total 1.999", 2,
         "ravelin-cli: --total: 1.999 has more than two decimals\n"},
        {"add-invoice " + valid + "--tax 0.005", 2,
         "ravelin-cli: --tax: 0.005 has more than two decimals\n"},
        {"add-invoice " + valid + "--line '400|Paper|60.001'", 2,
         "ravelin-cli: the AMOUNT of --line: 60.001 has more than two decimals\n"},
        {"add-invoice " + valid + "--line '400|Paper|60|-10000000000.01'", 2,
         "ravelin-cli: the TAX of --line: The amount must not be more than "
         "10,000,000,000.00.\n"},
        // The most that may be typed, with a tax a cent short of it: a line's share of the tax
        // would be beyond what can be added up.
        {"add-invoice --supplier ACME --reference R-1 --total 10000000000 --tax 9999999999.99 "
         "--due 2010-04-30 --line '400|Paper|10000000000'",
         1,
         "Line 1 (--line 1), Net Amount: The GST of this line would be more than "
         "10,000,000,000.00.\n"},
        {"add-invoice " + valid + "--date 1600-01-01", 2,
         "ravelin-cli: --date: 1600-01-01 cannot be kept; the program keeps dates from "
         "02/01/1600 to 31/12/3999\n"},
        {"add-invoice " + valid + "--date 31/02/2010", 2,
         "ravelin-cli: --date takes a date as YYYY-MM-DD or dd/mm/yyyy\n"},
        {"add-invoice " + valid + "--net --gross", 2,
         "ravelin-cli: give --net or --gross, not both\n"},
        {"add-invoice " + valid + "--reference 1234567890123", 2,
         "ravelin-cli: --reference takes at most 12 characters\n"},
        {"add-invoice " + valid + "--line 400", 2,
         "ravelin-cli: --line takes \"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\", not \"400\"\n"},
        {"add-invoice " + valid + "--line '400|Paper|ten'", 2,
         "ravelin-cli: the AMOUNT of --line takes an amount such as 1234.56, 1,234.56 or "
         "$1,234.56\n"},
        {"add-credit-note --supplier BETA --due 2010-04-30", 2,
         "ravelin-cli: unknown option --due\n"},
        {"add-invoice " + valid + "--no-discount", 2,
         "ravelin-cli: unknown option --no-discount\n"},
        {"add-invoice extra", 2, "ravelin-cli: unexpected argument \"extra\"\n"},
    };
    // Taken once: after every case has run, the file must still match it byte for byte.
    const std::string before = FileBytes();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(InvoiceEntryCliTest, ACreditNoteHasNegativeTotalsAndPositiveLines) {
    // Totals are given positive and stored negative (−5000 and −500), while the line keeps
    // positive amounts. A credit note has no due date.
    TCliRun r = Cli("add-credit-note --supplier BETA --reference CN-1 --total 50 --tax 5 "
                    "--line '400|Returned goods'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "2\n");
    auto saved = Saved();
    TInvoice* note = saved->Invoices.FindByLRN(2);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->IsCreditNote());
    EXPECT_EQ(note->Rec.Amount, -5000);
    EXPECT_EQ(note->Rec.Tax, -500);
    EXPECT_EQ(note->Rec.Date_Due, NoDate);
    ASSERT_EQ(note->Lines.Count(), 1);
    EXPECT_EQ(note->Lines.At(0)->Rec.Amount, 5000);
    EXPECT_EQ(note->Lines.At(0)->Rec.Tax, 500);

    // Editing the header total to 60 stores −6000. With a single line, that line's amount follows
    // the new total to 6000.
    TCliRun edit = Cli("edit-credit-note 2 --total 60 --tax 6");
    ASSERT_EQ(edit.Status, 0) << edit.Err;
    saved = Saved();
    note = saved->Invoices.FindByLRN(2);
    EXPECT_EQ(note->Rec.Amount, -6000);
    EXPECT_EQ(note->Lines.At(0)->Rec.Amount, 6000); // the one line followed the header
}

TEST_F(InvoiceEntryCliTest, EditRetypesTheFieldsGiven) {
    // ACME is net, so the "Ink" line without an amount takes the rest: 100 − 60 = 40 net. Its tax
    // is 6.00 of the 15.00.
    ASSERT_EQ(Cli("add-invoice --supplier ACME --reference INV-7 --total 115 --tax 15 --due "
                  "2010-04-20 --line '400|Paper|60' --line '410|Ink'")
                  .Status,
              0);

    // Another supplier, without its mode: both suppliers' totals follow.
    TCliRun moved = Cli("edit-invoice 2 --supplier BETA");
    // A move prints nothing. The invoice keeps Net true, because the mode is not taken again from
    // the gross supplier BETA.
    ASSERT_EQ(moved.Status, 0) << moved.Err;
    EXPECT_EQ(moved.Out, "");
    TCliRun suppliers = Cli("suppliers");
    EXPECT_EQ(suppliers.Out, "Supplier Code  Supplier Name  Contact Name  Phone Number  Total "
                             "Owing  Overdue\n"
                             "ACME           Acme & Co\n"
                             "BETA           Beta Ltd                                       "
                             "$115.00\n");
    auto saved = Saved();
    TInvoice* inv = saved->Invoices.FindByLRN(2);
    EXPECT_EQ(inv->Rec.Supplier_LRN, saved->Suppliers.FindByCode("BETA")->Rec.LRN);
    EXPECT_TRUE(inv->Rec.Net);

    // Clicking gross converts lines that add up.
    ASSERT_EQ(Cli("edit-invoice 2 --gross").Status, 0);
    saved = Saved();
    inv = saved->Invoices.FindByLRN(2);
    EXPECT_FALSE(inv->Rec.Net);
    ASSERT_EQ(inv->Lines.Count(), 2);
    EXPECT_EQ(inv->Lines.At(0)->Rec.Amount, 6900);
    EXPECT_EQ(inv->Lines.At(1)->Rec.Amount, 4600);

    // A new total no longer adds up with two lines: the screen's message, nothing saved.
    const std::string before = FileBytes();
    // The gross lines add up to 115 against a new total of 200, so 85 is left uncoded. All 15.00
    // of GST is already on lines, hence GST $0.00 and a refusal.
    TCliRun refused = Cli("edit-invoice 2 --total 200 --reference ' INV-8 '");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "Line 3 ($85.00 and GST $0.00 not yet coded), Account Code: Please "
                           "enter an account code or description\n");
    EXPECT_EQ(FileBytes(), before);

    // Lines given replace them all.
    TCliRun replaced = Cli("edit-invoice 2 --total 200 --reference ' INV-8 ' --line '500|Rent'");
    // Given lines replace the old ones. The one line takes the whole gross 200 and the 15.00 of
    // tax, and the reference is saved with its spaces trimmed.
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    saved = Saved();
    inv = saved->Invoices.FindByLRN(2);
    EXPECT_EQ(inv->Rec.Reference.Str(), "INV-8");
    EXPECT_EQ(inv->Rec.Amount, 20000);
    ASSERT_EQ(inv->Lines.Count(), 1);
    EXPECT_EQ(inv->Lines.At(0)->Rec.Account_Code.Str(), "500");
    EXPECT_EQ(inv->Lines.At(0)->Rec.Amount, 20000);
    EXPECT_EQ(inv->Lines.At(0)->Rec.Tax, 1500);

    // A discount given checks the box; --no-discount clears it.
    ASSERT_EQ(Cli("edit-invoice 2 --discount-due 190 --discount-date 2010-04-05").Status, 0);
    EXPECT_EQ(Saved()->Invoices.FindByLRN(2)->Rec.Discount_Amount, 1000);
    ASSERT_EQ(Cli("edit-invoice 2 --no-discount").Status, 0);
    EXPECT_EQ(Saved()->Invoices.FindByLRN(2)->Rec.Discount_Amount, 0);
    EXPECT_EQ(Saved()->Invoices.FindByLRN(2)->Rec.Discount_Expiry_Date, 0);
}

TEST_F(InvoiceEntryCliTest, EditRefusesWhatTheStatusDoesNotAllow) {
    // A line with no account code but a description is accepted, which gives a credit note as LRN
    // 2 for the cases below.
    ASSERT_EQ(
        Cli("add-credit-note --supplier BETA --reference CN-1 --total 50 --line '|Refund'").Status,
        0);
    const std::string before = FileBytes();
    struct TCase {
        const char* Args;
        int Status;
        const char* Err;
    } cases[] = {
        {"edit-invoice 1 --reference X", 1,
         "Invoice 1 is Paid and cannot be edited: only an unpaid invoice can be\n"},
        {"edit-invoice 2", 1, "LRN 2 is a credit note: use edit-credit-note\n"},
        {"edit-credit-note 1", 1, "LRN 1 is an invoice: use edit-invoice\n"},
        {"edit-invoice 99", 1, "There is no invoice with the LRN 99\n"},
        {"edit-invoice", 2, "ravelin-cli: missing the invoice's number (LRN)\n"},
        {"edit-invoice two", 2,
         "ravelin-cli: the invoice's number (LRN) must be a whole number from 1 up, not "
         "\"two\"\n"},
        {"edit-credit-note 2 --due 2010-04-01", 2, "ravelin-cli: unknown option --due\n"},
    };
    // Only status and stderr are checked per case. The file bytes are checked once after all of
    // them.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TCliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
    }
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(InvoiceEntryCliTest, CodesOutsideTheChartAreAllowedWithAWarning) {
    // A code outside the chart is saved as typed, and the command still succeeds, with a warning
    // on stderr.
    TCliRun r = Cli("add-invoice --supplier BETA --reference R --total 10 --due 2010-04-30 "
                    "--line '999|Odd things'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "Line 1: the account code \"999\" is not in the chart\n");
    EXPECT_EQ(Saved()->Invoices.FindByLRN(2)->Lines.At(0)->Rec.Account_Code.Str(), "999");
}

} // namespace
