/*
 * Builds a complete sample creditors company in a TCreditorsSystem from a seed and size options.
 * Every varying value comes from one TRandom stream, so the same seed and options repeat the
 * result. GenerateDemoCompany fills the company record, payment methods, chart and bank accounts,
 * then the suppliers. It then plans invoice and credit-note dates, sorts them and creates the
 * documents in that order. Next it walks the invoices to create payments and their links, and it
 * voids a few payments before inserting them all. Record numbers come from the system's counters
 * when each record is made, so creation order fixes them.
 */
#include "tools/DemoCompany.h"

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A small generator with a fixed algorithm, so that a seed gives the same company on
// every platform (the standard distributions are not portable).
class TRandom {
public:
    // The seed is scrambled once into the starting state. All arithmetic is on unsigned 64-bit
    // values, so the multiplications and additions wrap modulo 2^64 the same way on every
    // platform.
    explicit TRandom(std::uint64_t seed)
        : FState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E5ull) {}
    // Each call advances the state by a fixed step and returns a mixed copy of it through
    // xor-shift and multiply rounds. The state itself is not mixed, so the output depends only on
    // the seed and the number of calls made.
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    int Below(int n) {
        // Reduces the 64-bit value modulo n. An n of zero or less yields 0 without calling Next,
        // so that call does not advance the stream.
        return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
    }
    // Both ends are inclusive: Between(1, 300) draws Below(300) and adds 1, giving 1 to 300.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    // Chance(30) is true for 30 of the 100 possible draws. Chance(0) is never true and Chance(100)
    // is always true.
    bool Chance(int percent) { return Below(100) < percent; }
    // N comes from the array type, so a table can grow or shrink without touching the callers. Any
    // change to a table, or any added, removed or reordered rnd call, changes what a given seed
    // produces.
    template <class T, size_t N> const T& Pick(const T (&items)[N]) { return items[Below(int(N))]; }

private:
    std::uint64_t FState;
};

const char* const FirstWords[] = {"Harbour",   "Southern", "Kiwi",      "Pacific",   "Alpine",
                                  "Coastal",   "Summit",   "Redwood",   "Totara",    "Kauri",
                                  "Riverside", "Hillside", "Northern",  "Central",   "Metro",
                                  "Bayview",   "Golden",   "Silver",    "Evergreen", "Pioneer",
                                  "Lakeside",  "Westgate", "Eastbrook", "Ironbark"};
const char* const TradeWords[] = {"Plumbing",        "Electrical",  "Stationery",  "Couriers",
                                  "Cleaning",        "Hardware",    "Print",       "Timber",
                                  "Office Supplies", "Fuel",        "Catering",    "IT Services",
                                  "Security",        "Packaging",   "Freight",     "Signs",
                                  "Uniforms",        "Engineering", "Landscaping", "Telecom"};
const char* const Suffixes[] = {"Ltd", "Limited", "& Co", "Group", "Services Ltd", "Pty Ltd"};
const char* const Streets[] = {"Queen Street",     "High Street", "Victoria Road", "Station Road",
                               "Church Street",    "Main Road",   "Beach Road",    "Park Avenue",
                               "Great North Road", "Cuba Street", "George Street", "King Street"};
const char* const Towns[] = {"Auckland",         "Wellington", "Christchurch", "Hamilton",
                             "Tauranga",         "Dunedin",    "Napier",       "Nelson",
                             "Palmerston North", "Whangarei"};
const char* const FirstNames[] = {"Aroha",  "James", "Mere",  "Olivia", "Liam",
                                  "Sophie", "Tama",  "Grace", "Noah",   "Charlotte",
                                  "Wiremu", "Emily", "Jack",  "Ruby"};
const char* const LastNames[] = {"Smith",    "Wilson",   "Brown",  "Taylor", "Ngata",  "Walker",
                                 "Williams", "Thompson", "Parata", "Harris", "Martin", "Clarke"};

// A chart entry. The codes here are also the pool from which suppliers' Default_Code and invoice
// lines' Account_Code are picked.
struct TAccountSeed {
    const char* Code;
    const char* Description;
};
const TAccountSeed Accounts[] = {{"400", "Advertising"},
                                 {"404", "Bank Fees"},
                                 {"408", "Cleaning"},
                                 {"412", "Consulting"},
                                 {"416", "Depreciation"},
                                 {"420", "Entertainment"},
                                 {"425", "Freight & Courier"},
                                 {"429", "General Expenses"},
                                 {"433", "Insurance"},
                                 {"437", "Interest Expense"},
                                 {"441", "Legal Expenses"},
                                 {"445", "Light, Power, Heating"},
                                 {"449", "Motor Vehicle"},
                                 {"453", "Office Expenses"},
                                 {"461", "Printing & Stationery"},
                                 {"469", "Rent"},
                                 {"473", "Repairs & Maintenance"},
                                 {"477", "Wages & Salaries"},
                                 {"485", "Subscriptions"},
                                 {"489", "Telephone & Internet"},
                                 {"493", "Travel - National"},
                                 {"494", "Travel - International"},
                                 {"500", "Cost of Goods Sold"},
                                 {"510", "Purchases"},
                                 {"710", "Office Equipment"},
                                 {"720", "Computer Equipment"},
                                 {"800", "Suspense"}};

const char* const LineDescriptions[] = {
    "Monthly service", "Supplies as ordered", "Call-out and labour",  "Materials",
    "Freight charges", "Consumables",         "Maintenance contract", "Parts and fittings",
    "Printing job",    "Professional fees",   "Subscription renewal", "Hire charges"};

// Takes up to the first four ASCII letters of the name, upper-cased, and appends index + 1
// zero-padded to four digits: "Harbour Plumbing Ltd" with index 0 gives "HARB0001". Other
// characters are skipped, so a name with fewer letters gives a shorter prefix. The padding only
// lengthens numbers shorter than four digits.
std::string MakeCode(const std::string& name, int index) {
    std::string letters;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') letters += c;
        if (letters.size() == 4) break;
    }
    std::string digits = std::to_string(index + 1);
    while (digits.size() < 4)
        digits = "0" + digits;
    return letters + digits; // unique through the number, at most 8 characters
}

// Tax included in a gross amount at the given rate (hundredths of a percent).
Money TaxInGross(Money gross, Money rate) {
    // Tax = gross * rate / (10000 + rate), rounded to nearest by adding half the divisor first. At
    // 1500, gross 11500 gives (17250000 + 5750) / 11500 = 1500.
    return (gross * rate + (10000 + rate) / 2) / (10000 + rate);
}

Date DueDateFor(Date invoiceDate) {
    // The 20th of the following month, the common trade terms.
    int y, m, d;
    DecodeDate(invoiceDate, y, m, d);
    // Month 12 rolls over to month 1 of the next year, and the day is always set to 20.
    m += 1;
    if (m > 12) {
        m = 1;
        y += 1;
    }
    return EncodeDate(y, m, 20);
}

} // namespace

void GenerateDemoCompany(TCreditorsSystem& sys, const TDemoCompanyOptions& opt) {
    TRandom rnd(opt.Seed);
    // An AsAt of zero or less falls back to the session date. Every transaction date is counted
    // back from this day.
    const Date asAt = opt.AsAt > 0 ? opt.AsAt : sys.SessionDate();
    // The rate is in hundredths of a percent, as TaxInGross expects. The United Kingdom gets 2000
    // and Australia 1000; every other country, including 0, gets 1500.
    const Money taxRate = opt.Country == ctUnitedKingdom ? 2000
                          : opt.Country == ctAustralia   ? 1000
                                                         : 1500;

    Company_Rec& c = sys.CompanyRec;
    c.Company_Name.Assign(opt.Name);
    c.Country = static_cast<std::uint8_t>(opt.Country);
    c.Address_L1.Assign(std::to_string(rnd.Between(1, 300)) + " " + rnd.Pick(Streets));
    c.Address_L2.Assign(rnd.Pick(Towns));
    c.Contact_Name.Assign(std::string(rnd.Pick(FirstNames)) + " " + rnd.Pick(LastNames));
    c.Phone_No.Assign("09 " + std::to_string(rnd.Between(200, 999)) + " " +
                      std::to_string(rnd.Between(1000, 9999)));
    c.EMail_Address.Assign("accounts@demo.example");
    c.Use_Chart = true;
    c.DefaultTaxRate = taxRate;
    c.Setup_Completed = true;
    c.Practice_Name.Assign("Smith & Partners Chartered Accountants");
    c.Practice_Address_L1.Assign("PO Box 1234");
    c.Practice_Address_L2.Assign(rnd.Pick(Towns));
    c.Practice_Contact_Name.Assign("Helen Smith");
    c.Practice_EMail_Address.Assign("helen@smithpartners.example");
    c.Practice_Website.Assign("www.smithpartners.example");

    // Default methods are only added to an empty list. On a system that already has methods, the
    // name lookups below depend on what that list holds.
    if (sys.PaymentMethods.Count() == 0)
        sys.PaymentMethods.AddDefaultMethods(&c.Payment_Method_LRN_Count);

    for (const TAccountSeed& a : Accounts) {
        std::unique_ptr<Account_Rec> rec(new Account_Rec());
        rec->Account_Code.Assign(a.Code);
        rec->Account_Description.Assign(a.Description);
        rec->Posting_Allowed = true;
        // The record is released only after Insert returns, so if Insert throws, the unique_ptr
        // still frees it.
        sys.Chart.Insert(rec.get());
        rec.release();
    }

    const char* const bankNames[] = {"Cheque Account", "Business Savings", "Credit Card",
                                     "Online Call Account"};
    // The middle group is 100 + i, so the numbers differ between accounts. The names repeat every
    // four accounts, so a fifth account is named "Cheque Account" again.
    for (int i = 0; i < opt.BankAccounts; ++i) {
        auto acc = std::make_unique<TBank_Account>();
        acc->Rec.LRN = sys.NextBankAccountLRN();
        acc->Rec.Bank_Account_Number.Assign("12-3" + std::to_string(100 + i) + "-0" +
                                            std::to_string(rnd.Between(100000, 999999)) + "-00");
        acc->Rec.Bank_Account_Name.Assign(bankNames[i % 4]);
        acc->Rec.Last_Cheque_Number = rnd.Between(100, 5000);
        TPaymentMethod* cheque = sys.PaymentMethods.FindByName("Cheque");
        // Without a "Cheque" method the account's method LRN is 0.
        acc->Rec.Payment_Method_LRN = cheque ? cheque->Rec.LRN : 0;
        sys.BankAccounts.Insert(acc.get());
        acc.release();
    }

    // Raw pointers in creation order. pickSupplier chooses from them, and supplierSlot measures
    // LRNs from the first one.
    std::vector<tSupplier*> suppliers;
    for (int i = 0; i < opt.Suppliers; ++i) {
        auto s = std::make_unique<tSupplier>();
        std::string name = std::string(rnd.Pick(FirstWords)) + " " + rnd.Pick(TradeWords) + " " +
                           rnd.Pick(Suffixes);
        s->Rec.LRN = sys.NextSupplierLRN();
        s->Rec.Code.Assign(MakeCode(name, i));
        s->Rec.Name.Assign(name);
        s->Rec.Address_L1.Assign(std::to_string(rnd.Between(1, 400)) + " " + rnd.Pick(Streets));
        if (rnd.Chance(30)) s->Rec.Address_L2.Assign("Unit " + std::to_string(rnd.Between(1, 20)));
        s->Rec.Address_L3.Assign(rnd.Pick(Towns));
        s->Rec.Address_L4.Assign(std::to_string(rnd.Between(1000, 9999)));
        s->Rec.Contact_Name.Assign(std::string(rnd.Pick(FirstNames)) + " " + rnd.Pick(LastNames));
        s->Rec.Phone_No.Assign("0" + std::to_string(rnd.Between(3, 9)) + " " +
                               std::to_string(rnd.Between(200, 999)) + " " +
                               std::to_string(rnd.Between(1000, 9999)));
        if (rnd.Chance(60))
            s->Rec.EMail_Address.Assign("accounts@" + s->Rec.Code.Str() + ".example");
        if (rnd.Chance(40)) s->Rec.Website.Assign("www." + s->Rec.Code.Str() + ".example");
        s->Rec.Default_Code.Assign(rnd.Pick(Accounts).Code);
        // About 30 % of suppliers enter invoices net of tax; their line amounts below leave the
        // tax out.
        s->Rec.Invoice_Net = rnd.Chance(30);
        if (rnd.Chance(10)) s->Rec.Notes = "Statement arrives at the end of each month.";
        suppliers.push_back(s.get());
        sys.Suppliers.Insert(s.release());
    }
    // With no suppliers, pickSupplier would index an empty vector, so generation stops after the
    // setup records.
    if (suppliers.empty()) return;

    auto pickSupplier = [&]() {
        // A few large suppliers and many small ones.
        std::uint64_t u = rnd.Next() % 1000000;
        // Squaring u and scaling back bunches picks toward index 0. With 25 suppliers, any u below
        // 500000 gives at most 249999 and then an index of at most 6, so half the documents go to
        // the first seven suppliers.
        std::uint64_t idx = (u * u / 1000000) * suppliers.size() / 1000000;
        return suppliers[std::min<size_t>(idx, suppliers.size() - 1)];
    };

    // Invoices and credit notes, in date order so that LRNs follow the dates.
    const int span = 730;
    struct TPlanned {
        Date Day;
        bool Credit;
    };
    std::vector<TPlanned> plan;
    plan.reserve(static_cast<size_t>(opt.Invoices + opt.CreditNotes));
    for (int i = 0; i < opt.Invoices; ++i)
        plan.push_back({asAt - rnd.Below(span), false});
    for (int i = 0; i < opt.CreditNotes; ++i)
        plan.push_back({asAt - rnd.Below(span), true});
    // stable_sort keeps insertion order among equal days, so on a shared day the invoices precede
    // the credit notes.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const TPlanned& a, const TPlanned& b) { return a.Day < b.Day; });

    std::vector<TInvoice*> invoices;
    std::vector<TInvoice*> credits;
    invoices.reserve(static_cast<size_t>(opt.Invoices));
    for (const TPlanned& p : plan) {
        tSupplier* s = pickSupplier();
        auto inv = std::make_unique<TInvoice>();
        Invoice_Rec& r = inv->Rec;
        // Numbers are taken in sorted order, so a later document date never has a lower LRN.
        r.LRN = sys.NextInvoiceLRN();
        r.Invoice_Date = p.Day;
        r.Supplier_LRN = s->Rec.LRN;
        r.Net = s->Rec.Invoice_Net;
        r.Reference.Assign((p.Credit ? "CN" : "INV") + std::to_string(10000 + r.LRN));
        // A credit note has one line. An invoice has at least one, even when LinesPerInvoice is
        // zero or negative.
        int lines = p.Credit ? 1 : std::max(1, opt.LinesPerInvoice);
        Money total = 0, tax = 0;
        for (int l = 0; l < lines; ++l) {
            auto line = std::make_unique<TInvoiceLine>();
            // A credit note keeps positive lines under its negative total, as entry stores it.
            Money gross = p.Credit ? static_cast<Money>(rnd.Between(500, 30000))
                                   : static_cast<Money>(rnd.Between(500, 250000));
            Money lineTax = TaxInGross(gross, taxRate);
            // The first line posts to the supplier's default account and any later line to a
            // random account.
            line->Rec.Account_Code.Assign(l == 0 ? s->Rec.Default_Code.View()
                                                 : std::string_view(rnd.Pick(Accounts).Code));
            line->Rec.Description = rnd.Pick(LineDescriptions);
            // A net supplier stores the amount without tax: gross 11500 at 1500 stores 10000 with
            // tax 1500. Other suppliers store the gross.
            line->Rec.Amount = r.Net ? gross - lineTax : gross;
            line->Rec.Tax = lineTax;
            // Header totals sum the gross amounts and are negated for credit notes, so a credit
            // note's Amount and Tax are negative.
            total += p.Credit ? -gross : gross;
            tax += p.Credit ? -lineTax : lineTax;
            inv->Lines.Add(line.release());
        }
        r.Amount = total;
        r.Tax = tax;
        // Credit notes carry no due date (0).
        r.Date_Due = p.Credit ? 0 : DueDateFor(p.Day);
        if (!p.Credit && rnd.Chance(15)) {
            // Rounded half up: a total of 100000 gives (25000000 + 5000) / 10000 = 2500.
            r.Discount_Amount = (total * 250 + 5000) / 10000; // 2.5 % for paying early
            r.Discount_Expiry_Date = p.Day + 14;
        }
        if (rnd.Chance(5)) r.Notes = "Checked against delivery docket.";
        (p.Credit ? credits : invoices).push_back(inv.get());
        sys.Invoices.Insert(inv.release());
    }

    // Payments: older invoices are paid, most in full (some with the discount), some in
    // two parts; some payments also use a credit note of the same supplier.
    TPaymentMethod* methods[] = {sys.PaymentMethods.FindByName("Cheque"),
                                 sys.PaymentMethods.FindByName("Internet Banking"),
                                 sys.PaymentMethods.FindByName("Direct Debit"),
                                 sys.PaymentMethods.FindByName("Credit Card")};
    // One bucket per supplier of credit notes that are dated and not yet used.
    std::vector<std::vector<TInvoice*>> openCredits(suppliers.size() + 1);
    auto supplierSlot = [&](LRN lrn) {
        // The slot is the LRN minus the first supplier's LRN. It stays inside the buckets only
        // when suppliers received consecutive LRNs.
        return static_cast<size_t>(lrn - suppliers.front()->Rec.LRN);
    };
    // Position in credits of the next note not yet placed in its supplier's bucket.
    size_t nextCredit = 0;

    int paymentsLeft = opt.Payments;
    // Creates a payment for the invoice's supplier and counts it against opt.Payments. The payment
    // is returned uninserted, so it can still be voided first. A missing method gives LRN 0, and
    // with no bank accounts Bank_Account keeps its constructed value.
    auto newPayment = [&](TInvoice* inv, Date day, Money amount) {
        auto pay = std::make_unique<TPayment>();
        Payment_Rec& r = pay->Rec;
        r.LRN = sys.NextPaymentLRN();
        r.Date = day;
        r.Supplier_LRN = inv->Rec.Supplier_LRN;
        r.Amount = amount;
        TPaymentMethod* m = methods[rnd.Below(4)];
        r.Payment_Method_LRN = m ? m->Rec.LRN : 0;
        if (sys.BankAccounts.Count() > 0)
            r.Bank_Account = sys.BankAccounts.At(rnd.Below(sys.BankAccounts.Count()))->Rec.LRN;
        r.Reference.Assign("PAY" + std::to_string(r.LRN));
        --paymentsLeft;
        return pay;
    };
    // The same new line pointer goes into both the payment's and the invoice's link lists; the
    // voiding pass undoes both sides through it.
    auto link = [&](TPayment* pay, TInvoice* inv, Money amount, bool discount) {
        auto l = std::make_unique<TPaymentLine>();
        l->Rec.Supplier_LRN = pay->Rec.Supplier_LRN;
        l->Rec.Payment_LRN = pay->Rec.LRN;
        l->Rec.Invoice_LRN = inv->Rec.LRN;
        l->Rec.Amount = amount;
        l->Rec.Discount_Used = discount;
        l->Invoice = inv;
        TPaymentLine* raw = l.release();
        pay->PaymentLinks.AddLink(raw);
        inv->PaymentLinks().AddLink(raw);
    };

    std::vector<std::unique_ptr<TPayment>> made;
    for (TInvoice* inv : invoices) {
        // Credit notes dated before this invoice become available to its supplier.
        while (nextCredit < credits.size() &&
               credits[nextCredit]->Rec.Invoice_Date <= inv->Rec.Invoice_Date) {
            TInvoice* cn = credits[nextCredit++];
            openCredits[supplierSlot(cn->Rec.Supplier_LRN)].push_back(cn);
        }
        // Credit notes are released before this check. Once opt.Payments payments exist, every
        // remaining invoice stays unpaid.
        if (paymentsLeft <= 0) break;
        // Invoices dated within 45 days of asAt are left open.
        if (inv->Rec.Invoice_Date > asAt - 45) continue; // recent: not paid yet
        if (rnd.Chance(3)) continue;                     // overdue and unpaid

        // The payment falls 5 to 40 days after the invoice but never after asAt.
        Date payDay = std::min<Date>(asAt, inv->Rec.Invoice_Date + rnd.Between(5, 40));
        // A split can make two payments, so it needs two left.
        bool split = paymentsLeft >= 2 && rnd.Chance(8);
        // The discount applies only to a single payment made on or before the expiry day.
        bool discount =
            !split && inv->Rec.Discount_Amount != 0 && payDay <= inv->Rec.Discount_Expiry_Date;
        Money due = inv->Rec.Amount - (discount ? inv->Rec.Discount_Amount : 0);

        std::vector<TInvoice*>& open = openCredits[supplierSlot(inv->Rec.Supplier_LRN)];
        TInvoice* credit = nullptr;
        // A credit is used only when its absolute value is below the amount due, which keeps the
        // cash positive. The supplier's most recently released credit note is taken.
        if (!split && !open.empty() && rnd.Chance(60) && -open.back()->Rec.Amount < due) {
            credit = open.back();
            open.pop_back();
        }

        if (split) {
            // Integer halving puts any odd unit in the second part: a due of 10001 is paid as 5000
            // and then 5001.
            Money first = due / 2;
            auto p1 = newPayment(inv, payDay, first);
            link(p1.get(), inv, first, false);
            made.push_back(std::move(p1));
            if (rnd.Chance(10)) continue; // the second part is still to come
            // The second part comes 10 to 30 days later, capped at asAt.
            auto p2 =
                newPayment(inv, std::min<Date>(asAt, payDay + rnd.Between(10, 30)), due - first);
            link(p2.get(), inv, due - first, false);
            made.push_back(std::move(p2));
        } else {
            // The cash adds the negative credit: a due of 10000 with a credit of -3000 pays 7000.
            // The invoice is linked at 10000 and the credit note at -3000.
            Money cash = due + (credit ? credit->Rec.Amount : 0);
            auto p = newPayment(inv, payDay, cash);
            link(p.get(), inv, due, discount);
            if (credit) link(p.get(), credit, credit->Rec.Amount, false);
            made.push_back(std::move(p));
        }
    }

    // A few payments were voided afterwards: their invoices are open again.
    for (auto& p : made) {
        // About 2 % of payments are voided, checked in creation order.
        if (!rnd.Chance(2)) continue;
        TPayment* pay = p.get();
        pay->Rec.Void_Date = std::min<Date>(asAt, pay->Rec.Date + rnd.Between(1, 20));
        pay->Rec.Void_Reason = rnd.Chance(50) ? "Cheque cancelled" : "Paid to the wrong account";
        // Removing each line from its invoice's list reopens that invoice. The payment's own list
        // is then emptied, so it settles nothing.
        for (TPaymentLine* l : pay->PaymentLinks)
            if (l->Invoice) l->Invoice->PaymentLinks().Remove(l);
        pay->PaymentLinks.Clear();
    }
    // Payments are inserted only now, after voiding, in the order they were made.
    for (auto& p : made)
        sys.Payments.Insert(p.release());
}
