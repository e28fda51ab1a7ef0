/*
 * Exercises the change operations of TCreditorsSystem on a company opened fresh in a TDataFolder
 * for each test, with the session date pinned to 31 March 2010. The operations add, change and
 * remove suppliers, invoices, payments, bank accounts, payment methods and chart accounts. A
 * TRecorder registered as a screen notes every broadcast along with the save count, whether the
 * record is in its list and, when asked, the file on disk at that moment. That lets tests check
 * that the company was saved and the record placed before any screen was told. Refusals throw
 * EChangeRefused, read through RefusalOf, and the tests check that lists, counters, save count and
 * screens are left as they were. Reload reopens the company from its file to show what was
 * written, after which every object pointer is stale.
 */
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "support/BroadcastLog.h"
#include "support/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using TCall = TChange;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<char> ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Compares addresses, not keys, so a copy holding the same record is never found; L needs Count()
// and At(i).
template <class L> bool Holds(const L& list, const void* object) {
    for (int i = 0; i < list.Count(); ++i)
        if (static_cast<const void*>(list.At(i)) == object) return true;
    return false;
}

// A screen that notes every broadcast, with what it finds at that moment: the save count,
// whether the record is in its list and, when asked, the company file on disk. It can be told
// to fail on one kind of record.
class TRecorder : public IBroadcastReceiver {
public:
    explicit TRecorder(TCreditorsSystem& sys) : FSys(sys) {}

    // The call is noted first, then OnCall runs, then the throw, so a failing notification is
    // still recorded and tests can see it was the last one made.
    void ReceiveBroadcast(const TChange& change) override {
        Calls.push_back(change);
        // Reading the save count and the list at notification time lets tests prove the company
        // was saved and the record placed before anyone was told.
        SaveCounts.push_back(FSys.CompanyRec.File_Save_Count);
        Held.push_back(InList(change));
        if (ReadFile) Files.push_back(ReadAll(FSys.DataFilePath()));
        if (OnCall) OnCall(change);
        if (change.What == FailOn) throw Exception("The screen failed");
    }
    // Resets what was recorded but keeps ReadFile, OnCall and FailOn as they are.
    void Clear() {
        Calls.clear();
        SaveCounts.clear();
        Held.clear();
        Files.clear();
    }

    std::vector<TCall> Calls;
    std::vector<int> SaveCounts;
    std::vector<bool> Held;
    std::vector<std::vector<char>> Files;
    bool ReadFile = false;
    std::function<void(const TChange&)> OnCall; // looks at the company as a screen would
    // When set, the screen throws on every notification of that kind, after recording it.
    std::optional<TChanged> FailOn;

private:
    // Only the five kinds with lists are checked; any other kind, such as chart accounts, counts
    // as not held.
    bool InList(const TChange& change) const {
        switch (change.What) {
        case TChanged::Supplier:
            return Holds(FSys.Suppliers, change.Record);
        case TChanged::Invoice:
            return Holds(FSys.Invoices, change.Record);
        case TChanged::Payment:
            return Holds(FSys.Payments, change.Record);
        case TChanged::BankAccount:
            return Holds(FSys.BankAccounts, change.Record);
        case TChanged::PaymentMethod:
            return Holds(FSys.PaymentMethods, change.Record);
        default:
            return false;
        }
    }
    TCreditorsSystem& FSys;
};

// What an operation refused with, or a note that it did not.
template <class F> std::string RefusalOf(F&& change) {
    try {
        change();
    } catch (const TCreditorsSystem::EChangeRefused& e) {
        return e.what();
    }
    return "(not refused)";
}

// Long enough that the text lives on the heap, so a leaked record shows.
const std::string LongNote = "A note long enough to need memory of its own on the heap";

// Invoices and payments live in a record pool that leak checkers cannot see into, so the
// tests count how often a draft is destroyed instead.
int DraftsDestroyed = 0;

class TCountedInvoice : public TInvoice {
public:
    ~TCountedInvoice() override { ++DraftsDestroyed; }
};

class TCountedPayment : public TPayment {
public:
    ~TCountedPayment() override { ++DraftsDestroyed; }
};

// One link of a test payment. Amount is negative for a credit note, and DiscountUsed marks the
// item's discount as taken, so 10000 paid on an 11000 invoice with a 1000 discount settles it.
struct TLinkTo {
    TInvoice* Item;
    Money Amount;
    bool DiscountUsed = false;
};

class CompanyChangesTest : public ::testing::Test {
protected:
    // Current must be set before any static helper runs. The session date is pinned so dates that
    // default to it are predictable. The first company of the empty folder is then opened and its
    // GUID kept for Reload. The screen is registered last, so it sees only what the test body
    // does.
    void SetUp() override {
        Current = &Data;
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Current->Companies().RebuildList();
        Current->Session().OpenCompany(""); // the first company of an empty data folder
        ASSERT_TRUE(Sys().HasOpenCompany());
        Guid = Sys().CompanyGUID();
        Sys().RegisterScreen(&Screen);
    }
    // Screen is declared after Data and so is destroyed first; unregistering it here keeps the
    // company from holding a pointer to it. Passing 0 clears the date override for later tests.
    void TearDown() override {
        Sys().UnregisterScreen(&Screen);
        SetSessionDateOverride(0);
    }

    // Goes through Current so static helpers and capture-free lambdas reach the running test's
    // company.
    static TCreditorsSystem& Sys() { return Current->Company(); }
    // Tests compare this counter before and after a call to count the saves that call made.
    static int Saves() { return Sys().CompanyRec.File_Save_Count; }
    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }
    std::vector<char> FileBytes() const { return ReadAll(Sys().DataFilePath()); }

    // Reads the company back from its file; every object pointer is stale afterwards.
    void Reload() {
        // Opening by GUID rereads the file. The recorder is cleared so checks after a reload see
        // only new calls.
        ASSERT_TRUE(Current->Session().OpenCompany(Guid));
        Screen.Clear();
    }

    // Every supplier gets LongNote, so a leaked record would hold heap memory that leak checkers
    // can see.
    static std::unique_ptr<tSupplier> NewSupplier(const std::string& code,
                                                  const std::string& name = "Supplier") {
        auto s = std::make_unique<tSupplier>();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        s->Rec.Notes = LongNote;
        return s;
    }
    static tSupplier* Supplier(const std::string& code, const std::string& name = "Supplier") {
        return Sys().AddSupplier(NewSupplier(code, name));
    }

    // A null supplier gives LRN 999, which no test company holds. Only positive amounts get a due
    // date. The single line carries the absolute amount, so a credit note still has a positive
    // line.
    static std::unique_ptr<TInvoice> NewInvoice(const tSupplier* s, Money amount,
                                                const std::string& ref, Money discount = 0) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.Supplier_LRN = s ? s->Rec.LRN : 999;
        inv->Rec.Invoice_Date = D(2010, 3, 1);
        inv->Rec.Date_Due = amount > 0 ? D(2010, 4, 20) : 0;
        inv->Rec.Amount = amount;
        inv->Rec.Reference.Assign(ref);
        inv->Rec.Discount_Amount = discount;
        inv->Rec.Notes = LongNote;
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Description = "Goods, as ordered by the office in March";
        line->Rec.Amount = amount < 0 ? -amount : amount;
        inv->Lines.Add(line.release());
        return inv;
    }
    static TInvoice* Invoice(const tSupplier* s, Money amount, const std::string& ref,
                             Money discount = 0) {
        return Sys().AddInvoice(NewInvoice(s, amount, ref, discount));
    }

    // A payment as the payment screen builds it: links naming their items, the amount their sum.
    template <class P = TPayment>
    static std::unique_ptr<TPayment> NewPayment(const tSupplier* s, std::vector<TLinkTo> links) {
        std::unique_ptr<TPayment> pay = std::make_unique<P>();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = D(2010, 3, 20);
        pay->Rec.Reference.Assign("000123");
        pay->Rec.Notes = LongNote;
        for (const TLinkTo& l : links) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Invoice_LRN = l.Item->Rec.LRN;
            link->Rec.Amount = l.Amount;
            link->Rec.Discount_Used = l.DiscountUsed;
            // The link is released only after AddLink returns, so if AddLink throws, the
            // unique_ptr still frees it.
            pay->PaymentLinks.AddLink(link.get());
            link.release();
            pay->Rec.Amount += l.Amount;
        }
        return pay;
    }

    // Declared before Screen, so it exists when Screen binds to its company.
    TDataFolder Data;
    // The running test's folder, for the static helpers.
    static inline TDataFolder* Current = nullptr;
    TRecorder Screen{Data.Company()};
    std::string Guid;
};

// --- Suppliers ---------------------------------------------------------------------------------

TEST_F(CompanyChangesTest, AddSupplierNumbersInsertsInCodeOrderSavesThenBroadcasts) {
    // The counter and save count are read first, so the checks do not depend on what a new company
    // starts with.
    const int counter = Sys().CompanyRec.Supplier_LRN_Count;
    const int saves = Saves();
    // Numbers come from the company counter in call order, while the list stays sorted by code
    // without regard to letter case, so "alpha" lands before "MID".
    tSupplier* mid = Supplier("MID");
    tSupplier* alpha = Supplier("alpha", "Alpha & Sons");
    tSupplier* zed = Supplier("ZED");

    EXPECT_EQ(mid->Rec.LRN, counter + 1);
    EXPECT_EQ(alpha->Rec.LRN, counter + 2);
    EXPECT_EQ(zed->Rec.LRN, counter + 3);
    ASSERT_EQ(Sys().Suppliers.Count(), 3);
    EXPECT_EQ(Sys().Suppliers.At(0), alpha);
    EXPECT_EQ(Sys().Suppliers.At(1), mid);
    EXPECT_EQ(Sys().Suppliers.At(2), zed);
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Added, mid},
                                                {TChanged::Supplier, TChangeKind::Added, alpha},
                                                {TChanged::Supplier, TChangeKind::Added, zed}}));
    // Each is told while in the list and after its save.
    EXPECT_EQ(Screen.Held, (std::vector<bool>{true, true, true}));
    // One save per add, each done before its own notification.
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>{saves + 1, saves + 2, saves + 3}));
    EXPECT_EQ(Saves(), saves + 3);

    Reload();
    ASSERT_EQ(Sys().Suppliers.Count(), 3);
    // FindByCode ignores letter case. The counter itself was saved, so numbering after a reload
    // carries on from counter + 3.
    ASSERT_NE(Sys().Suppliers.FindByCode("ALPHA"), nullptr);
    EXPECT_EQ(Sys().Suppliers.FindByCode("ALPHA")->GetName(), "Alpha & Sons");
    EXPECT_EQ(Sys().Suppliers.FindByCode("zed")->Rec.LRN, counter + 3);
    EXPECT_EQ(Sys().CompanyRec.Supplier_LRN_Count, counter + 3);
}

TEST_F(CompanyChangesTest, DuplicateSupplierCodeIsRefusedAndTheListStaysAsItWas) {
    tSupplier* acme = Supplier("ACME", "Acme Ltd");
    const int counter = Sys().CompanyRec.Supplier_LRN_Count;
    const int saves = Saves();
    Screen.Clear();

    // The code check ignores letter case and runs before numbering, so the counter, list, save
    // count and screens are untouched.
    EXPECT_EQ(RefusalOf([] { Sys().AddSupplier(NewSupplier("acme", "Another Acme")); }),
              "This supplier code already exists");
    ASSERT_EQ(Sys().Suppliers.Count(), 1);
    EXPECT_EQ(Sys().Suppliers.FindByCode("ACME"), acme);
    EXPECT_EQ(acme->GetName(), "Acme Ltd");
    EXPECT_EQ(Sys().CompanyRec.Supplier_LRN_Count, counter);
    EXPECT_TRUE(Screen.Calls.empty());
    EXPECT_EQ(Saves(), saves);
    // A null supplier is refused with its own message.
    EXPECT_EQ(RefusalOf([] { Sys().AddSupplier(nullptr); }), "No supplier was given");

    // With the numbers used up the supplier is not kept, numbered or not.
    Sys().CompanyRec.Supplier_LRN_Count = std::numeric_limits<std::int32_t>::max();
    EXPECT_THROW(Sys().AddSupplier(NewSupplier("NEW")), EIntOverflow);
    EXPECT_EQ(Sys().Suppliers.Count(), 1);
    EXPECT_EQ(Sys().Suppliers.FindByCode("NEW"), nullptr);
    EXPECT_TRUE(Screen.Calls.empty());
}

TEST_F(CompanyChangesTest, ChangingTheCodeMovesTheSupplierToItsSortedPlace) {
    tSupplier* a = Supplier("AAA", "First");
    tSupplier* m = Supplier("MMM");
    tSupplier* z = Supplier("ZZZ");
    const LRN lrn = a->Rec.LRN;
    const int saves = Saves();
    Screen.Clear();

    // The edit starts as a full copy of the record, because ChangeSupplier takes the whole record,
    // though it keeps the supplier's own LRN.
    Supplier_Rec changed = a->Rec;
    changed.Code.Assign("ZZZZ");
    changed.Name.Assign("Renamed");
    changed.LRN = 999; // the number is the supplier's own, whatever the screen sends
    Sys().ChangeSupplier(a, changed);

    ASSERT_EQ(Sys().Suppliers.Count(), 3);
    // Changing the code re-sorts the list: "ZZZZ" now comes after "ZZZ", and the old code no
    // longer finds it.
    EXPECT_EQ(Sys().Suppliers.At(0), m);
    EXPECT_EQ(Sys().Suppliers.At(1), z);
    EXPECT_EQ(Sys().Suppliers.At(2), a);
    EXPECT_EQ(Sys().Suppliers.FindByCode("zzzz"), a);
    EXPECT_EQ(Sys().Suppliers.FindByCode("AAA"), nullptr);
    EXPECT_EQ(a->Rec.LRN, lrn);
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Changed, a}}));
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>{saves + 1}));
    EXPECT_EQ(Saves(), saves + 1);

    // Another supplier's code, in any letter case, is refused; the list keeps its order.
    Screen.Clear();
    changed = m->Rec;
    changed.Code.Assign("zzz");
    EXPECT_EQ(RefusalOf([&] { Sys().ChangeSupplier(m, changed); }),
              "This supplier code already exists");
    EXPECT_EQ(m->GetCode(), "MMM");
    EXPECT_EQ(Sys().Suppliers.At(0), m);
    EXPECT_TRUE(Screen.Calls.empty());
    EXPECT_EQ(Saves(), saves + 1);

    // Its own code in other letters is its own.
    changed.Code.Assign("mmm");
    // Its own code in different letters is accepted and stored as typed, and lookups still find it
    // in any case.
    Sys().ChangeSupplier(m, changed);
    EXPECT_EQ(Sys().Suppliers.FindByCode("MMM"), m);
    EXPECT_EQ(m->GetCode(), "mmm");

    Reload();
    ASSERT_EQ(Sys().Suppliers.Count(), 3);
    // After a reload, the renamed supplier is still last and keeps its original LRN.
    EXPECT_EQ(Sys().Suppliers.At(2)->GetCode(), "ZZZZ");
    EXPECT_EQ(Sys().Suppliers.At(2)->GetName(), "Renamed");
    EXPECT_EQ(Sys().Suppliers.At(2)->Rec.LRN, lrn);
}

TEST_F(CompanyChangesTest, TheAccountantsSupplierGivesThePracticeDetailsWhenAsked) {
    // When Supplier_From_Practice is set, the ACCTNT supplier and the practice details move
    // together: adding it copies its name to Practice_Name, and changing it copies phone and
    // website. When it is clear, the company details are left as they were.
    for (bool fromPractice : {true, false}) {
        SCOPED_TRACE(fromPractice);
        Sys().CompanyRec.Practice_Name.Assign("Old Practice");
        Sys().CompanyRec.Supplier_From_Practice = fromPractice;
        // Each pass starts without an ACCTNT supplier; having no transactions, it can be removed.
        if (tSupplier* old = Sys().Suppliers.FindByCode("ACCTNT")) Sys().RemoveSupplier(old);

        auto s = NewSupplier("ACCTNT", "Brown & Co");
        s->Rec.Website.Assign("www.brown.example");
        tSupplier* acctnt = Sys().AddSupplier(std::move(s));
        EXPECT_EQ(Sys().CompanyRec.Practice_Name.Str(),
                  fromPractice ? "Brown & Co" : "Old Practice");

        Supplier_Rec changed = acctnt->Rec;
        changed.Phone_No.Assign("09 555 0101");
        Sys().ChangeSupplier(acctnt, changed);
        EXPECT_EQ(Sys().CompanyRec.Practice_Phone_No.Str(), fromPractice ? "09 555 0101" : "");
        EXPECT_EQ(Sys().CompanyRec.Practice_Website.Str(), fromPractice ? "www.brown.example" : "");

        // The practice name reloads as set, so it was written with the supplier's save.
        Reload(); // saved with the supplier
        EXPECT_EQ(Sys().CompanyRec.Practice_Name.Str(),
                  fromPractice ? "Brown & Co" : "Old Practice");
        // Phone and website are cleared so the second pass starts from empty.
        Sys().CompanyRec.Practice_Phone_No.Clear();
        Sys().CompanyRec.Practice_Website.Clear();
    }
}

TEST_F(CompanyChangesTest, DeletingSuppliersFollowsTheirTransactionsAndStaysInMemory) {
    // Marking deleted is refused while anything is outstanding, but a fully paid supplier may be
    // marked. Removal is refused for any supplier with transactions, paid or not. None of these
    // steps saves: save count and file bytes stay the same, though every step is broadcast.
    tSupplier* paid = Supplier("PAID", "All Paid & Done");
    tSupplier* owing = Supplier("OWING", "Still Owing");
    tSupplier* bare = Supplier("BARE");
    TInvoice* settled = Invoice(paid, 5000, "P1");
    Sys().PostPayment(NewPayment(paid, {{settled, 5000}}));
    Invoice(owing, 7000, "O1");
    const int saves = Saves();
    const std::vector<char> file = FileBytes();
    Screen.Clear();

    EXPECT_EQ(RefusalOf([&] { Sys().MarkSupplierDeleted(owing); }),
              "Supplier \"Still Owing\" has outstanding items and can't be deleted.");
    EXPECT_TRUE(owing->IsActive());

    // An explicit date is stored as the deleted mark; without one the computer's date is used,
    // even though the session date is pinned.
    Sys().MarkSupplierDeleted(paid, D(2010, 3, 25));
    EXPECT_EQ(paid->Rec.Tagged_As_Deleted, D(2010, 3, 25));
    EXPECT_FALSE(TCreditorsSystem::IsActiveSupplier(paid));
    EXPECT_TRUE(TCreditorsSystem::IsDeletedSupplier(paid));
    Sys().UndeleteSupplier(paid);
    EXPECT_TRUE(paid->IsActive());
    Sys().MarkSupplierDeleted(paid); // the computer's date, not the session date
    EXPECT_EQ(paid->Rec.Tagged_As_Deleted, SystemToday());
    Sys().UndeleteSupplier(paid);

    EXPECT_EQ(RefusalOf([&] { Sys().RemoveSupplier(paid); }),
              "Supplier \"All Paid & Done\" has transactions and can't be removed.");
    EXPECT_TRUE(Holds(Sys().Suppliers, paid));

    Sys().RemoveSupplier(bare);
    EXPECT_EQ(Sys().Suppliers.FindByCode("BARE"), nullptr);
    EXPECT_EQ(Sys().Suppliers.Count(), 2);

    // Four Changed calls, for mark, undelete, mark and undelete, then Deleted for the removal.
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Changed, paid},
                                                {TChanged::Supplier, TChangeKind::Changed, paid},
                                                {TChanged::Supplier, TChangeKind::Changed, paid},
                                                {TChanged::Supplier, TChangeKind::Changed, paid},
                                                {TChanged::Supplier, TChangeKind::Deleted, bare}}));
    // The removed one is told about once it is out of the list.
    EXPECT_FALSE(Screen.Held.back());
    EXPECT_EQ(Saves(), saves);
    EXPECT_EQ(FileBytes(), file);
}

TEST_F(CompanyChangesTest, SyncAccountantSupplier) {
    // Before each case the ACCTNT supplier is removed and the practice details set. Existing
    // updates a supplier already there, matched in any letter case, without a new number. A
    // missing one is added directly when no editor is given, or offered to the editor as a draft,
    // which may cancel by returning null or add it itself. With Off nothing happens and the editor
    // is never called.
    enum TCase { Existing, MissingNoEditor, MissingEditorCancels, MissingEditorSaves, Off };
    for (TCase c : {Existing, MissingNoEditor, MissingEditorCancels, MissingEditorSaves, Off}) {
        SCOPED_TRACE(c);
        if (tSupplier* old = Sys().Suppliers.FindByCode("ACCTNT")) Sys().RemoveSupplier(old);
        Company_Rec& company = Sys().CompanyRec;
        company.Supplier_From_Practice = c != Off;
        company.Practice_Name.Assign("Numbers & Co");
        company.Practice_Address_L2.Assign("Level 2");
        company.Practice_EMail_Address.Assign("info@numbers.example");
        tSupplier* existing = nullptr;
        if (c == Existing) existing = Supplier("acctnt", "Stale Name");
        const int counter = company.Supplier_LRN_Count;
        const int saves = Saves();
        const int count = Sys().Suppliers.Count();
        Screen.Clear();

        std::string offered;
        TCreditorsSystem::TNewSupplierOffer editor;
        if (c == MissingEditorCancels || c == MissingEditorSaves)
            editor = [&](std::unique_ptr<tSupplier> s) -> tSupplier* {
                offered = s->GetCode() + " " + s->GetName() + " " + s->Rec.Address_L2.Str();
                return c == MissingEditorSaves ? Sys().AddSupplier(std::move(s)) : nullptr;
            };
        tSupplier* result = Sys().SyncAccountantSupplier(editor);

        // In these cases nothing is added, numbered or broadcast.
        if (c == MissingEditorCancels || c == Off) {
            EXPECT_EQ(offered, c == Off ? "" : "ACCTNT Numbers & Co Level 2");
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(Sys().Suppliers.Count(), count);
            EXPECT_EQ(company.Supplier_LRN_Count, counter);
            EXPECT_TRUE(Screen.Calls.empty());
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Sys().Suppliers.FindByCode("ACCTNT"), result);
        EXPECT_EQ(result->GetCode(), "ACCTNT");
        EXPECT_EQ(result->GetName(), "Numbers & Co");
        EXPECT_EQ(result->Rec.EMail_Address.Str(), "info@numbers.example");
        // The existing supplier keeps its LRN and is renamed from the practice, so its code comes
        // back upper case.
        if (c == Existing) {
            EXPECT_EQ(result, existing);
            EXPECT_EQ(company.Supplier_LRN_Count, counter);
            EXPECT_EQ(Screen.Calls,
                      (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Changed, result}}));
        } else {
            EXPECT_EQ(result->Rec.LRN, counter + 1);
            EXPECT_EQ(Screen.Calls,
                      (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Added, result}}));
        }
        // The company details dialog saves; only the editor's own save happens here.
        EXPECT_EQ(Saves(), saves + (c == MissingEditorSaves ? 1 : 0));
    }
}

// --- Invoices and credit notes ------------------------------------------------------------------

TEST_F(CompanyChangesTest, AddInvoiceNumbersItSavesThenTellsTheScreens) {
    // AddInvoice numbers the draft, takes ownership, records the invoice's Net flag on its
    // supplier and saves once. It then tells the screens about the invoice, then about its
    // supplier.
    tSupplier* s = Supplier("ACME");
    ASSERT_FALSE(s->Rec.Invoice_Net);
    EXPECT_EQ(s->GetOutstandingTotal(), 0);
    const int counter = Sys().CompanyRec.Invoice_LRN_Count;
    const int saves = Saves();
    Screen.Clear();

    auto draft = NewInvoice(s, 11500, "INV-1");
    draft->Rec.Net = true;
    draft->Rec.Tax = 1500;
    auto second = std::make_unique<TInvoiceLine>();
    second->Rec.Account_Code.Assign("400");
    second->Rec.Amount = 1000;
    draft->Lines.Add(second.release());
    TInvoice* inv = Sys().AddInvoice(std::move(draft));

    EXPECT_EQ(inv->Rec.LRN, counter + 1);
    EXPECT_EQ(Sys().Invoices.FindByLRN(counter + 1), inv);
    EXPECT_TRUE(s->Rec.Invoice_Net); // the next invoice opens in the same mode
    // The outstanding total is the sum of open balances, here just this invoice.
    EXPECT_EQ(s->GetOutstandingTotal(), 11500);
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Invoice, TChangeKind::Added, inv},
                                                {TChanged::Supplier, TChangeKind::Changed, s}}));
    // Both notifications see the one save.
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>{saves + 1, saves + 1}));
    EXPECT_EQ(Saves(), saves + 1);

    Reload();
    TInvoice* back = Sys().Invoices.FindByLRN(counter + 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetReference(), "INV-1");
    EXPECT_EQ(back->Rec.Tax, 1500);
    ASSERT_EQ(back->Lines.Count(), 2);
    EXPECT_EQ(back->Lines.At(1)->Rec.Account_Code.Str(), "400");
    EXPECT_TRUE(Sys().Suppliers.FindByCode("ACME")->Rec.Invoice_Net);
    EXPECT_EQ(Sys().CompanyRec.Invoice_LRN_Count, counter + 1);
}

TEST_F(CompanyChangesTest, AnInvoiceThatCannotBeInsertedLeavesEverythingAsItWas) {
    tSupplier* s = Supplier("ACME");
    TInvoice* first = Invoice(s, 2000, "FIRST");
    const int saves = Saves();
    Screen.Clear();

    // A counter behind the invoices (a damaged file) hands out a number in use.
    Sys().CompanyRec.Invoice_LRN_Count = first->Rec.LRN - 1;
    // The counted type shows the draft's destruction. Only its record is copied from a plain
    // draft, so it has no lines.
    std::unique_ptr<TInvoice> draft = std::make_unique<TCountedInvoice>();
    draft->Rec = NewInvoice(s, 3000, "SECOND")->Rec;
    draft->Rec.Net = true;
    // Set after NewInvoice's temporary is gone; that temporary is a plain TInvoice anyway, so only
    // the counted draft can add to the count.
    DraftsDestroyed = 0;
    // The duplicate key comes out as CollException, not a refusal, so it is caught here.
    try {
        Sys().AddInvoice(std::move(draft));
        ADD_FAILURE() << "the insert was expected to fail";
    } catch (const CollException& e) {
        EXPECT_STREQ(e.what(), "Trying to add duplicate key");
    }
    // The draft is destroyed exactly once. The supplier's Net flag, totals, screens and save count
    // show nothing of the insert took effect.
    EXPECT_EQ(DraftsDestroyed, 1); // not leaked, not kept
    ASSERT_EQ(Sys().Invoices.Count(), 1);
    EXPECT_EQ(Sys().Invoices.FindByLRN(first->Rec.LRN), first);
    EXPECT_FALSE(s->Rec.Invoice_Net);
    EXPECT_EQ(s->GetOutstandingTotal(), 2000);
    EXPECT_TRUE(Screen.Calls.empty());
    EXPECT_EQ(Saves(), saves);

    // Nor is an invoice taken for a supplier that does not exist, or without its number.
    const int counter = Sys().CompanyRec.Invoice_LRN_Count;
    // The supplier is checked before numbering, so the counter stays.
    EXPECT_EQ(RefusalOf([] { Sys().AddInvoice(NewInvoice(nullptr, 100, "X")); }),
              "There is no supplier with the LRN 999");
    EXPECT_EQ(Sys().CompanyRec.Invoice_LRN_Count, counter);
}

TEST_F(CompanyChangesTest, ChangeInvoiceReplacesItsLinesAndMovesItBetweenSuppliers) {
    tSupplier* from = Supplier("FROM", "From Ltd");
    tSupplier* to = Supplier("TO", "To Ltd");
    to->Rec.Invoice_Net = true;
    TInvoice* inv = Invoice(from, 10000, "INV-1");
    ASSERT_EQ(inv->GetName(), "From Ltd");
    const LRN lrn = inv->Rec.LRN;
    const int saves = Saves();
    Screen.Clear();

    // edited is a standalone TInvoice carrying only the new values; its LRN of 4711 is ignored.
    TInvoice edited;
    edited.Rec.LRN = 4711;
    edited.Rec.Supplier_LRN = to->Rec.LRN;
    edited.Rec.Invoice_Date = D(2010, 3, 2);
    edited.Rec.Date_Due = D(2010, 4, 30);
    edited.Rec.Amount = 20000;
    edited.Rec.Tax = 2000;
    edited.Rec.Reference.Assign("INV-1B");
    edited.Rec.Notes = "Moved to the right supplier";
    for (Money amount : {12000, 8000}) {
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Description = "Line of " + std::to_string(amount);
        line->Rec.Amount = amount;
        edited.Lines.Add(line.release());
    }
    // The invoice keeps its object and LRN, while its record and lines are replaced by the edited
    // ones. It moves to "to", whose Net flag is set from the invoice's, false here. Notifications
    // go invoice, old supplier, new supplier, all after one save.
    Sys().ChangeInvoice(inv, edited);

    EXPECT_EQ(Sys().Invoices.FindByLRN(lrn), inv);
    EXPECT_EQ(inv->Rec.LRN, lrn);
    EXPECT_EQ(inv->Rec.Amount, 20000);
    EXPECT_EQ(inv->GetReference(), "INV-1B");
    ASSERT_EQ(inv->Lines.Count(), 2);
    EXPECT_EQ(inv->Lines.At(0)->Rec.Description, "Line of 12000");
    EXPECT_FALSE(to->Rec.Invoice_Net);
    EXPECT_EQ(from->GetOutstandingTotal(), 0);
    EXPECT_EQ(to->GetOutstandingTotal(), 20000);
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Invoice, TChangeKind::Changed, inv},
                                                {TChanged::Supplier, TChangeKind::Changed, from},
                                                {TChanged::Supplier, TChangeKind::Changed, to}}));
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>{saves + 1, saves + 1, saves + 1}));
    EXPECT_EQ(Saves(), saves + 1);
    // The old supplier has nothing left and may go; the invoice no longer holds on to it.
    Sys().RemoveSupplier(from);
    // GetName now reads through the new supplier, so nothing points at the removed one.
    EXPECT_EQ(inv->GetName(), "To Ltd");

    Reload();
    TInvoice* back = Sys().Invoices.FindByLRN(lrn);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCode(), "TO");
    EXPECT_EQ(back->Rec.Notes, "Moved to the right supplier");
    ASSERT_EQ(back->Lines.Count(), 2);
    EXPECT_EQ(back->Lines.At(1)->Rec.Amount, 8000);
}

TEST_F(CompanyChangesTest, AnInvoiceWithPaymentsKeepsItsSupplierAndKind) {
    tSupplier* s = Supplier("ACME");
    tSupplier* other = Supplier("OTHER");
    TInvoice* inv = Invoice(s, 10000, "INV-1");
    Sys().PostPayment(NewPayment(s, {{inv, 4000}}));
    Screen.Clear();
    const int saves = Saves();

    TInvoice edited;
    edited.Rec = inv->Rec;
    edited.Rec.Supplier_LRN = other->Rec.LRN;
    // With a payment linked, moving to another supplier is refused, and so is turning the invoice
    // into a credit note with a negative amount. The record and lines stay unchanged, and nothing
    // is saved or told.
    EXPECT_EQ(RefusalOf([&] { Sys().ChangeInvoice(inv, edited); }),
              "The invoice has payments linked to it and cannot move to another supplier");
    edited.Rec.Supplier_LRN = s->Rec.LRN;
    edited.Rec.Amount = -10000;
    EXPECT_EQ(RefusalOf([&] { Sys().ChangeInvoice(inv, edited); }),
              "The invoice has payments linked to it and cannot change between invoice and "
              "credit note");
    EXPECT_EQ(inv->Rec.Amount, 10000);
    EXPECT_EQ(inv->Lines.Count(), 1);
    EXPECT_TRUE(Screen.Calls.empty());
    EXPECT_EQ(Saves(), saves);

    // Correcting its coding is what payment entry sends it to be edited for.
    edited.Rec.Amount = 10000;
    // Lines may still be replaced: the new lines take the place of the old one while the payment
    // link stays, so the balance is 10000 - 4000 = 6000.
    auto line = std::make_unique<TInvoiceLine>();
    line->Rec.Account_Code.Assign("410");
    line->Rec.Amount = 10000;
    edited.Lines.Add(line.release());
    // A blank line is accepted alongside.
    edited.Lines.Add(new TInvoiceLine);
    Sys().ChangeInvoice(inv, edited);
    EXPECT_EQ(inv->Lines.Count(), 2);
    EXPECT_EQ(inv->Lines.At(0)->Rec.Account_Code.Str(), "410");
    EXPECT_EQ(inv->PaymentLinks().Count(), 1);
    EXPECT_EQ(inv->Balance(), 6000);
}

// --- Payments ----------------------------------------------------------------------------------

class PaymentChangesTest : public CompanyChangesTest {
protected:
    // S has Discounted (11000 with a 1000 discount), Plain (5000) and Credit (-3000), and Other
    // has Foreign (900). Cheque is one of the starting payment methods, and Account is a bank
    // account tied to it. Calls recorded during this setup are cleared.
    void SetUp() override {
        CompanyChangesTest::SetUp();
        S = Supplier("ACME", "Acme & Co");
        Other = Supplier("OTHER");
        Discounted = Invoice(S, 11000, "INV-1", 1000);
        Plain = Invoice(S, 5000, "INV-2");
        Credit = Invoice(S, -3000, "CN-1");
        Foreign = Invoice(Other, 900, "OTH-1");
        Cheque = Sys().PaymentMethods.FindByName("Cheque");
        auto account = Sys().NewBankAccount();
        account->Rec.Bank_Account_Number.Assign("12-3456-0001");
        account->Rec.Payment_Method_LRN = Cheque->Rec.LRN;
        Account = Sys().AddBankAccount(std::move(account));
        Screen.Clear();
    }

    // Pays 10000 on Discounted with its discount taken, 2000 of Plain and all of Credit, for a
    // total of 10000 + 2000 - 3000 = 9000.
    template <class P = TPayment> std::unique_ptr<TPayment> Allocation() {
        auto pay = NewPayment<P>(S, {{Discounted, 10000, true}, {Plain, 2000}, {Credit, -3000}});
        pay->Rec.Payment_Method_LRN = Cheque->Rec.LRN;
        pay->Rec.Bank_Account = Account->Rec.LRN;
        return pay;
    }

    tSupplier* S = nullptr;
    tSupplier* Other = nullptr;
    TInvoice* Discounted = nullptr;
    TInvoice* Plain = nullptr;
    TInvoice* Credit = nullptr;
    TInvoice* Foreign = nullptr;
    TPaymentMethod* Cheque = nullptr;
    TBank_Account* Account = nullptr;
};

TEST_F(PaymentChangesTest, PostingLinksBothSidesSavesThenBroadcastsEachRecordOnce) {
    const int counter = Sys().CompanyRec.Payment_LRN_Count;
    const int saves = Saves();
    TPayment* pay = Sys().PostPayment(Allocation());

    EXPECT_EQ(pay->Rec.LRN, counter + 1);
    EXPECT_EQ(Sys().Payments.FindByLRN(counter + 1), pay);
    EXPECT_EQ(pay->Rec.Amount, 9000);
    EXPECT_EQ(pay->GetDiscount(), 1000);
    // Posting links both ways. Each link points at the payment and carries its LRN and the
    // supplier's, and it is found in its item's own link list, first there because none of these
    // items had links.
    for (TPaymentLine* link : pay->PaymentLinks) {
        EXPECT_EQ(link->Payment, pay);
        EXPECT_EQ(link->Rec.Payment_LRN, pay->Rec.LRN);
        EXPECT_EQ(link->Rec.Supplier_LRN, S->Rec.LRN);
        ASSERT_NE(link->Invoice, nullptr);
        EXPECT_EQ(link->Invoice->PaymentLinks().IndexOf(link), 0);
    }
    // Discounted is settled by 10000 plus the 1000 discount, Plain has 5000 - 2000 = 3000 left,
    // and Credit is used whole, so only Plain is outstanding.
    EXPECT_EQ(Discounted->StatusText(), "Paid");
    EXPECT_EQ(Plain->StatusText(), "Part Paid");
    EXPECT_EQ(Plain->Balance(), 3000);
    EXPECT_EQ(Credit->StatusText(), "Used");
    EXPECT_EQ(S->GetOutstandingTotal(), 3000);
    // The supplier records the method and account last paid with.
    EXPECT_EQ(S->Rec.Payment_Method_LRN, Cheque->Rec.LRN);
    EXPECT_EQ(S->Rec.Pay_From_Account, Account->Rec.LRN);

    // The order is the payment, then its items in link order, then the supplier.
    EXPECT_EQ(Screen.Calls,
              (std::vector<TCall>{{TChanged::Payment, TChangeKind::Added, pay},
                                  {TChanged::Invoice, TChangeKind::Changed, Discounted},
                                  {TChanged::Invoice, TChangeKind::Changed, Plain},
                                  {TChanged::Invoice, TChangeKind::Changed, Credit},
                                  {TChanged::Supplier, TChangeKind::Changed, S}}));
    // Every record is in its list and the company saved before the first is told.
    EXPECT_EQ(Screen.Held, (std::vector<bool>(5, true)));
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>(5, saves + 1)));
    EXPECT_EQ(Saves(), saves + 1);

    // Pointers are stale after the reload, so the items' LRNs are kept to find them again.
    const LRN discounted = Discounted->Rec.LRN, plain = Plain->Rec.LRN, credit = Credit->Rec.LRN;
    Reload();
    TPayment* back = Sys().Payments.FindByLRN(counter + 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PaymentLinks.Count(), 3);
    EXPECT_EQ(back->GetReference(), "000123");
    EXPECT_EQ(Sys().Invoices.FindByLRN(discounted)->StatusText(), "Paid");
    EXPECT_EQ(Sys().Invoices.FindByLRN(plain)->Balance(), 3000);
    EXPECT_EQ(Sys().Invoices.FindByLRN(credit)->StatusText(), "Used");
    // Pay_From_Account was saved with the supplier.
    EXPECT_EQ(Sys().Suppliers.FindByCode("ACME")->Rec.Pay_From_Account, back->Rec.Bank_Account);
    EXPECT_EQ(Sys().CompanyRec.Payment_LRN_Count, counter + 1);
}

// What a screen finds when told is the finished change: the record in its list and the company
// file already written with it; and each record changed is told once.
TEST_F(PaymentChangesTest, EverySavingChangeIsToldOnceTheFileHoldsIt) {
    TPayment* posted = nullptr;
    using TTold = std::vector<TCall>;
    struct TCase {
        const char* Name;
        std::function<TTold()> Change; // makes the change, gives what must be told
    };
    // The cases run in order and share state: the invoice move puts Foreign under S, and "a posted
    // payment changed" edits the payment posted by the case before it.
    const TCase cases[] = {
        {"a supplier added",
         [&]() -> TTold {
             tSupplier* added = Sys().AddSupplier(NewSupplier("NEW"));
             return {{TChanged::Supplier, TChangeKind::Added, added}};
         }},
        {"a supplier changed",
         [&]() -> TTold {
             Supplier_Rec rec = Other->Rec;
             rec.Name.Assign("Other & Sons");
             Sys().ChangeSupplier(Other, rec);
             return {{TChanged::Supplier, TChangeKind::Changed, Other}};
         }},
        {"an invoice added",
         [&]() -> TTold {
             TInvoice* added = Invoice(S, 700, "INV-3");
             return {{TChanged::Invoice, TChangeKind::Added, added},
                     {TChanged::Supplier, TChangeKind::Changed, S}};
         }},
        {"an invoice moved to another supplier",
         [&]() -> TTold {
             TInvoice edited;
             edited.Rec = Foreign->Rec;
             edited.Rec.Supplier_LRN = S->Rec.LRN;
             Sys().ChangeInvoice(Foreign, edited);
             return {{TChanged::Invoice, TChangeKind::Changed, Foreign},
                     {TChanged::Supplier, TChangeKind::Changed, Other},
                     {TChanged::Supplier, TChangeKind::Changed, S}};
         }},
        {"a payment posted",
         [&]() -> TTold {
             posted = Sys().PostPayment(Allocation());
             return {{TChanged::Payment, TChangeKind::Added, posted},
                     {TChanged::Invoice, TChangeKind::Changed, Discounted},
                     {TChanged::Invoice, TChangeKind::Changed, Plain},
                     {TChanged::Invoice, TChangeKind::Changed, Credit},
                     {TChanged::Supplier, TChangeKind::Changed, S}};
         }},
        {"a posted payment changed",
         [&]() -> TTold {
             TCreditorsSystem::TPostedPaymentChange change;
             change.Reference = "EFT-1";
             Sys().ChangePostedPayment(posted, change);
             return {{TChanged::Payment, TChangeKind::Changed, posted},
                     {TChanged::Invoice, TChangeKind::Changed, Discounted},
                     {TChanged::Invoice, TChangeKind::Changed, Plain},
                     {TChanged::Invoice, TChangeKind::Changed, Credit},
                     {TChanged::Supplier, TChangeKind::Changed, S}};
         }},
    };
    // Every notification snapshots the file. Each snapshot must equal the file after the call, so
    // no screen was told before the write, and equal save counts show one save per change.
    Screen.ReadFile = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Screen.Clear();
        const std::vector<char> before = FileBytes();
        const TTold told = c.Change();
        const std::vector<char> after = FileBytes();
        // The file must differ, so the change was actually written.
        EXPECT_TRUE(after != before);
        EXPECT_EQ(Screen.Calls, told);
        EXPECT_EQ(Screen.Held, std::vector<bool>(told.size(), true));
        EXPECT_EQ(Screen.SaveCounts, std::vector<int>(told.size(), Saves()));
        ASSERT_EQ(Screen.Files.size(), told.size());
        for (const std::vector<char>& file : Screen.Files)
            EXPECT_TRUE(file == after) << "told before the file was written";
    }
}

// A save refused because another copy saved the company meanwhile leaves the change in memory:
// the screens are told of it, once, and the refusal goes on to the caller.
TEST_F(PaymentChangesTest, AChangeWhoseSaveIsRefusedIsToldAllTheSame) {
    // A second system loads and saves the same file, so the file now holds a save made by another
    // copy.
    TCreditorsSystem other;
    LoadCompanyFile(other, Sys().DataFilePath());
    SaveCompanyFile(other, Sys().DataFilePath(), Data.Session().CompanyItem()->HeaderFields());
    const std::vector<char> theirs = FileBytes();
    const int invoices = Sys().Invoices.Count();

    // The add throws ESaveRefused, yet the invoice stays in memory and both notifications are
    // sent, while the file keeps the other copy's bytes.
    EXPECT_THROW(Sys().AddInvoice(NewInvoice(S, 800, "INV-9")), TCreditorsSystem::ESaveRefused);
    EXPECT_EQ(FileBytes(), theirs);
    ASSERT_EQ(Sys().Invoices.Count(), invoices + 1);
    ASSERT_EQ(Screen.Calls.size(), 2u);
    // AddInvoice threw and returned nothing, so the added invoice is found through its
    // notification.
    TDBItem* added = Screen.Calls[0].Record;
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Invoice, TChangeKind::Added, added},
                                                {TChanged::Supplier, TChangeKind::Changed, S}}));
    EXPECT_EQ(Screen.Held, (std::vector<bool>{true, true}));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(static_cast<TInvoice*>(added)->GetReference(), "INV-9");
}

// The changes kept in memory are told once they are whole: a voided payment has let go of its
// items, which have their balances back; a deleted item is out of its list.
TEST_F(PaymentChangesTest, VoidingAndDeletingAreToldOnceTheyAreDone) {
    TPayment* pay = Sys().PostPayment(Allocation());
    Data.Dialogs.InputAnswer = "Cheque lost";
    Screen.Clear();
    std::vector<std::string> seen;
    // OnCall takes a snapshot at each notification. All five must show the payment void with no
    // links, Discounted back at 11000 and Credit available, so the unlinking is finished before
    // the first screen is told.
    Screen.OnCall = [&](const TChange&) {
        seen.push_back(std::to_string(pay->IsVoid()) + " " +
                       std::to_string(pay->PaymentLinks.Count()) + " " +
                       std::to_string(Discounted->Balance()) + " " + Credit->StatusText());
    };
    // The reason comes from the dialogs' input answer. Voiding tells about the items first, then
    // the payment, then the supplier, unlike posting.
    ASSERT_TRUE(Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)));
    EXPECT_EQ(Screen.Calls,
              (std::vector<TCall>{{TChanged::Invoice, TChangeKind::Changed, Discounted},
                                  {TChanged::Invoice, TChangeKind::Changed, Plain},
                                  {TChanged::Invoice, TChangeKind::Changed, Credit},
                                  {TChanged::Payment, TChangeKind::Changed, pay},
                                  {TChanged::Supplier, TChangeKind::Changed, S}}));
    EXPECT_EQ(seen, std::vector<std::string>(5, "1 0 11000 Available"));

    Screen.Clear();
    seen.clear();
    Data.Dialogs.AnswerYes = true;
    // During both delete notifications S owes 11000 - 3000 = 8000: Plain is already gone, and the
    // voided payment left Discounted and Credit open.
    Screen.OnCall = [&](const TChange&) {
        seen.push_back(std::to_string(S->GetOutstandingTotal()));
    };
    ASSERT_TRUE(Sys().DeleteTransaction(Plain, ConfirmWith(Data.Dialogs)));
    Screen.OnCall = nullptr;
    ASSERT_EQ(Screen.Calls.size(), 2u);
    EXPECT_EQ(Screen.Calls[0].What, TChanged::Invoice);
    EXPECT_EQ(Screen.Calls[0].How, TChangeKind::Deleted);
    EXPECT_EQ(Screen.Calls[1], (TCall{TChanged::Supplier, TChangeKind::Changed, S}));
    // The deleted invoice is out of its list when told.
    EXPECT_EQ(Screen.Held, (std::vector<bool>{false, true}));
    EXPECT_EQ(seen, (std::vector<std::string>(2, std::to_string(11000 - 3000))));
}

TEST_F(PaymentChangesTest, PostingRefusesWhatWouldBreakTheData) {
    TInvoice* used = Invoice(S, -2000, "CN-USED");
    // Gives Plain one link and a balance of 3000, and makes "used" a used credit note, for the
    // cases below.
    Sys().PostPayment(NewPayment(S, {{Plain, 2000}, {used, -2000}}));
    const int counter = Sys().CompanyRec.Payment_LRN_Count;
    const int payments = Sys().Payments.Count();
    const int saves = Saves();
    const Money plainBalance = Plain->Balance();
    // Same record, other object. The link below points at it, so the refusal shows that a link's
    // item must be the company's own object, not just share its key.
    TInvoice stranger; // the same invoice in another company's memory
    stranger.Rec = Plain->Rec;
    Screen.Clear();

    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TPayment>()> Make;
        std::string Refusal;
    };
    const TCase cases[] = {
        {"another supplier's invoice",
         [&] {
             return NewPayment(S, {{Foreign, 900}});
         },
         "The invoice \"OTH-1\" belongs to another supplier"},
        {"an item that does not exist",
         [&] {
             auto pay = NewPayment(S, {{Plain, 100}});
             pay->PaymentLinks.At(0)->Rec.Invoice_LRN = 999;
             return pay;
         },
         "There is no invoice or credit note with the LRN 999"},
        {"an invoice of another company",
         [&] {
             auto pay = NewPayment(S, {{Plain, 100}});
             pay->PaymentLinks.At(0)->Invoice = &stranger;
             return pay;
         },
         "The invoice \"INV-2\" is not one of the open company's"},
        {"one invoice twice",
         [&] {
             return NewPayment(S, {{Plain, 100}, {Plain, 100}});
         },
         "The invoice \"INV-2\" is linked twice"},
        {"nothing paid on an invoice",
         [&] {
             return NewPayment(S, {{Plain, 0}});
         },
         "The amount paid on the invoice \"INV-2\" must be above zero"},
        {"part of a credit note",
         [&] {
             return NewPayment(S, {{Plain, 2000}, {Credit, -1000}});
         },
         "The credit note \"CN-1\" can only be used whole"},
        {"a credit note used already",
         [&] {
             return NewPayment(S, {{Plain, 2000}, {used, -2000}});
         },
         "The credit note \"CN-USED\" is used already"},
        {"a discount on a credit note",
         [&] {
             return NewPayment(S, {{Plain, 3000}, {Credit, -3000, true}});
         },
         "The credit note \"CN-1\" has no discount to take"},
        {"an amount that is not the sum",
         [&] {
             auto pay = NewPayment(S, {{Plain, 1000}});
             pay->Rec.Amount = 999;
             return pay;
         },
         "The payment's amount is not the sum of what it pays"},
        {"a method that does not exist",
         [&] {
             auto pay = NewPayment(S, {{Plain, 1000}});
             pay->Rec.Payment_Method_LRN = 999;
             return pay;
         },
         "There is no payment method with the LRN 999"},
        {"a bank account that does not exist",
         [&] {
             auto pay = NewPayment(S, {{Plain, 1000}});
             pay->Rec.Bank_Account = 999;
             return pay;
         },
         "There is no bank account with the LRN 999"},
    };
    // Every case is refused before anything changes: no payment is added, no number used, no link
    // made on either side, nothing told and nothing saved.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefusalOf([&] { Sys().PostPayment(c.Make()); }), c.Refusal);
        EXPECT_EQ(Sys().Payments.Count(), payments);
        EXPECT_EQ(Sys().CompanyRec.Payment_LRN_Count, counter);
        EXPECT_EQ(Plain->PaymentLinks().Count(), 1);
        EXPECT_EQ(Plain->Balance(), plainBalance);
        EXPECT_EQ(Credit->PaymentLinks().Count(), 0);
        EXPECT_EQ(Foreign->PaymentLinks().Count(), 0);
        EXPECT_TRUE(Screen.Calls.empty());
        EXPECT_EQ(Saves(), saves);
    }
}

TEST_F(PaymentChangesTest, AScreenFailingOnANotificationLeavesNothingHalfDone) {
    const int saves = Saves();
    const int payments = Sys().Payments.Count();

    // By the first notification the payment is posted, both sides are linked and the company
    // is saved: a screen that fails there cannot leave the posting half done.
    Screen.FailOn = TChanged::Payment;
    DraftsDestroyed = 0;
    // The screen's exception leaves PostPayment. Only the payment notification was made, because
    // the throw stops the rest.
    EXPECT_THROW(Sys().PostPayment(Allocation<TCountedPayment>()), Exception);
    Screen.FailOn.reset();
    // The draft was not destroyed: the company keeps it as the posted payment.
    EXPECT_EQ(DraftsDestroyed, 0);
    EXPECT_EQ(Screen.Calls.size(), 1u);
    EXPECT_EQ(Sys().Payments.Count(), payments + 1);
    for (TInvoice* item : {Discounted, Plain, Credit})
        EXPECT_EQ(item->PaymentLinks().Count(), 1);
    EXPECT_EQ(Discounted->StatusText(), "Paid");
    EXPECT_EQ(Credit->StatusText(), "Used");
    EXPECT_EQ(S->GetOutstandingTotal(), 3000);
    EXPECT_EQ(Saves(), saves + 1);
    // After the reload the payment is still there, so the failure came after the save.
    Reload();
    EXPECT_EQ(Sys().Payments.Count(), payments + 1);
}

TEST_F(PaymentChangesTest, APostingRefusedForANumberInUseLinksNothing) {
    // A counter behind the payments hands out a number in use: refused before any link.
    TPayment* first = Sys().PostPayment(NewPayment(S, {{Plain, 500}}));
    Screen.Clear();
    Sys().CompanyRec.Payment_LRN_Count = first->Rec.LRN - 1;
    DraftsDestroyed = 0;
    // Here the duplicate number comes out as a refusal, unlike AddInvoice's CollException, and
    // before any link is made. Discounted has no link, Plain keeps only the first payment's, and
    // the draft is destroyed once.
    EXPECT_EQ(RefusalOf([&] { Sys().PostPayment(Allocation<TCountedPayment>()); }),
              "Trying to add duplicate key");
    EXPECT_EQ(DraftsDestroyed, 1);
    EXPECT_EQ(Sys().Payments.FindByLRN(first->Rec.LRN), first);
    EXPECT_EQ(Plain->PaymentLinks().Count(), 1);
    EXPECT_EQ(Discounted->PaymentLinks().Count(), 0);
    EXPECT_TRUE(Screen.Calls.empty());
}

TEST_F(PaymentChangesTest, APostedPaymentChangesOnlyItsMethodAccountReferenceAndNote) {
    TPayment* pay = Sys().PostPayment(Allocation());
    auto second = Sys().NewBankAccount();
    second->Rec.Bank_Account_Number.Assign("12-3456-0002");
    TBank_Account* account2 = Sys().AddBankAccount(std::move(second));
    TPaymentMethod* internet = Sys().PaymentMethods.FindByName("Internet Banking");
    const LRN lrn = pay->Rec.LRN;
    const Date date = pay->Rec.Date;
    const int saves = Saves();
    Screen.Clear();

    // Only the fields set in the change are applied; date, amount and links stay. A new method or
    // account is also recorded on the supplier as its last used. The payment, its items and the
    // supplier are told after one save.
    TCreditorsSystem::TPostedPaymentChange change;
    change.PaymentMethodLRN = internet->Rec.LRN;
    change.BankAccountLRN = account2->Rec.LRN;
    change.Reference = "EFT-0042";
    change.Notes = "Paid over the phone";
    Sys().ChangePostedPayment(pay, change);

    EXPECT_EQ(pay->Rec.Payment_Method_LRN, internet->Rec.LRN);
    EXPECT_EQ(pay->Rec.Bank_Account, account2->Rec.LRN);
    EXPECT_EQ(pay->GetReference(), "EFT-0042");
    EXPECT_EQ(pay->Rec.Notes, "Paid over the phone");
    EXPECT_EQ(pay->Rec.Date, date);
    EXPECT_EQ(pay->Rec.Amount, 9000);
    EXPECT_EQ(pay->PaymentLinks.Count(), 3);
    EXPECT_EQ(S->Rec.Payment_Method_LRN, internet->Rec.LRN);
    EXPECT_EQ(S->Rec.Pay_From_Account, account2->Rec.LRN);
    EXPECT_EQ(Screen.Calls,
              (std::vector<TCall>{{TChanged::Payment, TChangeKind::Changed, pay},
                                  {TChanged::Invoice, TChangeKind::Changed, Discounted},
                                  {TChanged::Invoice, TChangeKind::Changed, Plain},
                                  {TChanged::Invoice, TChangeKind::Changed, Credit},
                                  {TChanged::Supplier, TChangeKind::Changed, S}}));
    EXPECT_EQ(Screen.SaveCounts, (std::vector<int>(5, saves + 1)));

    // Only the note: the method and the supplier's last-used ones stay.
    S->Rec.Payment_Method_LRN = 0;
    TCreditorsSystem::TPostedPaymentChange noteOnly;
    noteOnly.Notes = "Confirmed by the bank";
    // With only Notes set, the method stays, and the supplier's cleared method is not put back.
    Sys().ChangePostedPayment(pay, noteOnly);
    EXPECT_EQ(pay->Rec.Payment_Method_LRN, internet->Rec.LRN);
    EXPECT_EQ(S->Rec.Payment_Method_LRN, 0);

    TCreditorsSystem::TPostedPaymentChange bad;
    bad.BankAccountLRN = 999;
    // An unknown account is refused, and the payment keeps its account.
    EXPECT_EQ(RefusalOf([&] { Sys().ChangePostedPayment(pay, bad); }),
              "There is no bank account with the LRN 999");
    EXPECT_EQ(pay->Rec.Bank_Account, account2->Rec.LRN);

    const LRN account2LRN = account2->Rec.LRN;
    Reload();
    TPayment* back = Sys().Payments.FindByLRN(lrn);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetReference(), "EFT-0042");
    EXPECT_EQ(back->Rec.Notes, "Confirmed by the bank");
    EXPECT_EQ(back->Rec.Bank_Account, account2LRN);
    EXPECT_EQ(back->PaymentLinks.Count(), 3);
}

TEST_F(PaymentChangesTest, NotesChangeInMemoryAndAreTold) {
    // Notes change in memory only: each of the three kinds is told, but nothing is saved.
    TPayment* pay = Sys().PostPayment(NewPayment(S, {{Plain, 500}}));
    const int saves = Saves();
    Screen.Clear();
    Sys().ChangeNote(S, "Call before paying");
    Sys().ChangeNote(Plain, "Disputed line 2");
    Sys().ChangeNote(pay, "Sent by courier");
    EXPECT_EQ(S->Rec.Notes, "Call before paying");
    EXPECT_EQ(Plain->GetNotes(), "Disputed line 2");
    EXPECT_EQ(pay->GetNotes(), "Sent by courier");
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Supplier, TChangeKind::Changed, S},
                                                {TChanged::Invoice, TChangeKind::Changed, Plain},
                                                {TChanged::Payment, TChangeKind::Changed, pay}}));
    EXPECT_EQ(Saves(), saves);
}

TEST_F(PaymentChangesTest, WhatTheListsDoNotOfferTheOperationsRefuseToAnyone) {
    // The first payment settles Discounted and pays 2000 on Plain. The second pays another 2000 on
    // Plain together with "used", so Plain has two links.
    TPayment* pay = Sys().PostPayment(NewPayment(S, {{Discounted, 11000}, {Plain, 2000}}));
    TInvoice* used = Invoice(S, -2000, "CN-USED");
    Sys().PostPayment(NewPayment(S, {{Plain, 2000}, {used, -2000}}));
    Data.Dialogs.Questions.clear();
    Data.Dialogs.AnswerYes = true;
    Data.Dialogs.InputAnswer = "Cheque lost";

    struct TCase {
        TInvoice* Item;
        std::string Lock;
    } items[] = {
        {Discounted, "it is Paid"},
        {Plain, "it is Part Paid"},
        {used, "it is Used"},
        {Credit, ""},
        {Foreign, ""},
    };
    // TransactionLockReason gives why an item cannot be deleted: Paid, Part Paid or Used for items
    // with payments, and empty text for free ones. DeleteTransaction refuses with that reason
    // before asking, so Questions stays empty.
    for (const TCase& c : items) {
        SCOPED_TRACE(c.Item->GetReference());
        EXPECT_EQ(TCreditorsSystem::TransactionLockReason(*c.Item), c.Lock);
        if (c.Lock.empty()) continue;
        // Refused before the question, and the item stays.
        EXPECT_EQ(RefusalOf([&] { Sys().DeleteTransaction(c.Item, ConfirmWith(Data.Dialogs)); }),
                  std::string("The ") + (c.Item->IsCreditNote() ? "credit note" : "invoice") +
                      " \"" + c.Item->GetReference() + "\" cannot be deleted: " + c.Lock);
        EXPECT_EQ(Sys().Invoices.FindByLRN(c.Item->Rec.LRN), c.Item);
    }
    EXPECT_TRUE(Data.Dialogs.Questions.empty());

    // A voided payment: not voided again, and only its note changes.
    ASSERT_TRUE(Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)));
    Data.Dialogs.Questions.clear();
    EXPECT_EQ(TCreditorsSystem::PaymentLockReason(*pay), "it is voided");
    EXPECT_EQ(RefusalOf([&] { Sys().VoidPayment(pay, VoidReasonFrom(Data.Dialogs)); }),
              "The payment cannot be voided: it is voided");
    TCreditorsSystem::TPostedPaymentChange reference;
    reference.Reference = "NEW-REF";
    reference.Notes = "Reissued";
    EXPECT_EQ(RefusalOf([&] { Sys().ChangePostedPayment(pay, reference); }),
              "The payment cannot be changed: it is voided");
    EXPECT_EQ(pay->GetReference(), "000123");
    EXPECT_EQ(pay->Rec.Notes, LongNote);
    TCreditorsSystem::TPostedPaymentChange note;
    note.Notes = "Reissued";
    Sys().ChangePostedPayment(pay, note);
    EXPECT_EQ(pay->Rec.Notes, "Reissued");

    // A supplier marked deleted: nothing of its own changes, and it is not paid.
    TPayment* open = Sys().PostPayment(NewPayment(S, {{Discounted, 11000}}));
    // Set directly because S still has outstanding items, so MarkSupplierDeleted would refuse.
    // While the mark is set, posting to S, deleting its items, and voiding or changing its
    // payments are all refused, with the supplier given as the reason.
    S->Rec.Tagged_As_Deleted = D(2010, 3, 30);
    const int payments = Sys().Payments.Count();
    EXPECT_EQ(RefusalOf([&] {
                  Sys().PostPayment(NewPayment(S, {{Credit, -3000}}));
              }),
              "Supplier \"Acme & Co\" is marked deleted and cannot be paid");
    EXPECT_EQ(Sys().Payments.Count(), payments);
    EXPECT_EQ(Credit->PaymentLinks().Count(), 0);
    EXPECT_EQ(TCreditorsSystem::TransactionLockReason(*Credit),
              "its supplier \"Acme & Co\" is marked deleted");
    EXPECT_EQ(RefusalOf([&] { Sys().DeleteTransaction(Credit, ConfirmWith(Data.Dialogs)); }),
              "The credit note \"CN-1\" cannot be deleted: its supplier \"Acme & Co\" is "
              "marked deleted");
    EXPECT_EQ(RefusalOf([&] { Sys().VoidPayment(open, VoidReasonFrom(Data.Dialogs)); }),
              "The payment cannot be voided: its supplier \"Acme & Co\" is marked deleted");
    EXPECT_FALSE(open->IsVoid());
    EXPECT_EQ(RefusalOf([&] { Sys().ChangePostedPayment(open, reference); }),
              "The payment cannot be changed: its supplier \"Acme & Co\" is marked deleted");
    EXPECT_TRUE(Data.Dialogs.Questions.empty());

    // Active again, it is as before.
    S->Rec.Tagged_As_Deleted = 0;
    // The deletion goes ahead once the mark is cleared; AnswerYes confirms it.
    EXPECT_TRUE(Sys().DeleteTransaction(Credit, ConfirmWith(Data.Dialogs)));
}

TEST_F(CompanyChangesTest, NoRecordTextTakesANul) {
    // The length constructor keeps the NUL inside the text; a plain literal would end at it.
    const std::string nul("A\0B", 3);
    tSupplier* s = Supplier("ACME");
    TInvoice* inv = Invoice(s, 1000, "INV-1");
    const int saves = Saves();
    Screen.Clear();

    const std::string supplierRefusal =
        "A text of the supplier holds a NUL character, which cannot be stored";
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::string Refusal;
    };
    const TCase cases[] = {
        {"a new supplier's code", [&] { Sys().AddSupplier(NewSupplier(nul)); }, supplierRefusal},
        {"a supplier's name",
         [&] {
             Supplier_Rec rec = s->Rec;
             rec.Name.Assign(nul);
             Sys().ChangeSupplier(s, rec);
         },
         supplierRefusal},
        {"an invoice's line",
         [&] {
             auto draft = NewInvoice(s, 500, "INV-2");
             draft->Lines.At(0)->Rec.Description = nul;
             Sys().AddInvoice(std::move(draft));
         },
         "A text of the invoice holds a NUL character, which cannot be stored"},
        {"an edited reference",
         [&] {
             // Sends a whole invoice whose reference holds the NUL as the edited version.
             auto edited = NewInvoice(s, 1000, nul);
             Sys().ChangeInvoice(inv, *edited);
         },
         "A text of the invoice holds a NUL character, which cannot be stored"},
        {"a payment's reference",
         [&] {
             auto pay = NewPayment(s, {{inv, 100}});
             pay->Rec.Reference.Assign(nul);
             Sys().PostPayment(std::move(pay));
         },
         "A text of the payment holds a NUL character, which cannot be stored"},
        {"a note", [&] { Sys().ChangeNote(inv, nul); },
         "A text of the note holds a NUL character, which cannot be stored"},
        {"a payment method",
         [&] {
             auto method = Sys().NewPaymentMethod();
             method->Rec.Payment_Method.Assign(nul);
             Sys().AddPaymentMethod(std::move(method));
         },
         "A text of the payment method holds a NUL character, which cannot be stored"},
    };
    // Each operation checks every text of its record, lines and references included, and names the
    // record kind in the refusal. Afterwards nothing was added, changed, told or saved.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefusalOf(c.Change), c.Refusal);
    }
    EXPECT_EQ(Sys().Suppliers.Count(), 1);
    EXPECT_EQ(s->Rec.Name.Str(), "Supplier");
    EXPECT_EQ(Sys().Invoices.Count(), 1);
    EXPECT_EQ(inv->GetReference(), "INV-1");
    EXPECT_EQ(inv->Rec.Notes, LongNote);
    EXPECT_EQ(Sys().Payments.Count(), 0);
    EXPECT_TRUE(Screen.Calls.empty());
    EXPECT_EQ(Saves(), saves);
}

// --- Bank accounts, payment methods, chart
// ---------------------------------------------------------

TEST_F(CompanyChangesTest, BankAccountsTakeTheirNumberWhenMadeAndStayInNumberOrder) {
    tSupplier* s = Supplier("ACME");
    TInvoice* inv = Invoice(s, 1000, "INV-1");
    const int counter = Sys().CompanyRec.Bank_Account_LRN_Count;
    {
        // NewBankAccount takes a number at once, so an account whose editor is cancelled still
        // uses one up, and the next is counter + 2.
        auto cancelled = Sys().NewBankAccount(); // an editor opened and cancelled
        EXPECT_EQ(cancelled->Rec.LRN, counter + 1);
    }
    auto made = Sys().NewBankAccount();
    EXPECT_EQ(made->Rec.LRN, counter + 2);
    made->Rec.Bank_Account_Number.Assign("200");
    TBank_Account* a200 = Sys().AddBankAccount(std::move(made));
    // An account made outside NewBankAccount has no number and is numbered when added.
    auto loose = std::make_unique<TBank_Account>(); // no number yet: one is given
    loose->Rec.Bank_Account_Number.Assign("100");
    TBank_Account* a100 = Sys().AddBankAccount(std::move(loose));
    EXPECT_EQ(a100->Rec.LRN, counter + 3);
    auto upper = Sys().NewBankAccount();
    upper->Rec.Bank_Account_Number.Assign("ABC");
    Sys().AddBankAccount(std::move(upper));
    auto lower = Sys().NewBankAccount();
    // Account numbers compare with letter case, so "ABC" and "abc" are different accounts.
    lower->Rec.Bank_Account_Number.Assign("abc"); // letter case counts
    TBank_Account* abc = Sys().AddBankAccount(std::move(lower));
    EXPECT_EQ(Sys().BankAccounts.Count(), 4);

    // Used by a payment, so it cannot go; that posting saves the company.
    auto pay = NewPayment(s, {{inv, 1000}});
    pay->Rec.Bank_Account = a100->Rec.LRN;
    Sys().PostPayment(std::move(pay));
    // The save count and file bytes are taken after the posting, so the bank-account changes below
    // can be seen not to save.
    const int saves = Saves();
    const std::vector<char> file = FileBytes();
    Screen.Clear();

    auto again = Sys().NewBankAccount();
    again->Rec.Bank_Account_Number.Assign("200");
    // A number already taken is refused, and so is a payment method that does not exist.
    EXPECT_EQ(RefusalOf([&] { Sys().AddBankAccount(std::move(again)); }),
              "Bank account already exists, please check the account number");
    EXPECT_EQ(Sys().BankAccounts.Count(), 4);
    auto methodless = Sys().NewBankAccount();
    methodless->Rec.Bank_Account_Number.Assign("300");
    methodless->Rec.Payment_Method_LRN = 999;
    EXPECT_EQ(RefusalOf([&] { Sys().AddBankAccount(std::move(methodless)); }),
              "There is no payment method with the LRN 999");
    EXPECT_EQ(Sys().BankAccounts.Count(), 4);

    Bank_Account_Rec changed = a200->Rec;
    changed.Bank_Account_Number.Assign("050");
    changed.Bank_Account_Name.Assign("Petty cash");
    // The list is ordered by account number, so "050" moves to the front; moving onto a number in
    // use is refused.
    Sys().ChangeBankAccount(a200, changed);
    EXPECT_EQ(Sys().BankAccounts.At(0), a200);
    EXPECT_EQ(Sys().BankAccounts.FindByNumber("050"), a200);
    EXPECT_EQ(Sys().BankAccounts.FindByNumber("200"), nullptr);
    EXPECT_EQ(Sys().BankAccounts.FindByNumber("100"), a100);
    changed.Bank_Account_Number.Assign("100");
    EXPECT_EQ(RefusalOf([&] { Sys().ChangeBankAccount(a200, changed); }),
              "Bank account already exists, please check the account number");
    EXPECT_EQ(a200->GetCode(), "050");

    // An account that a payment uses cannot be removed. The unused one can, and it is out of the
    // list when told.
    EXPECT_EQ(RefusalOf([&] { Sys().RemoveBankAccount(a100); }),
              "You cannot delete this bank account as there are payments associated with it.");
    Sys().RemoveBankAccount(abc);
    EXPECT_EQ(Sys().BankAccounts.FindByNumber("abc"), nullptr);
    EXPECT_EQ(Sys().BankAccounts.Count(), 3);

    EXPECT_EQ(Screen.Calls,
              (std::vector<TCall>{{TChanged::BankAccount, TChangeKind::Changed, a200},
                                  {TChanged::BankAccount, TChangeKind::Deleted, abc}}));
    // The removed one is out of its list when told.
    EXPECT_EQ(Screen.Held, (std::vector<bool>{true, false}));
    EXPECT_EQ(Saves(), saves);
    EXPECT_EQ(FileBytes(), file);
}

TEST_F(CompanyChangesTest, PaymentMethodsKeepTheStartingSixAndWhatIsInUse) {
    // Six methods come with a new company. A new method takes its number in NewPaymentMethod, so
    // the refused "cheque" still used counter + 1 and Voucher gets counter + 2. Names are compared
    // without letter case, the list stays sorted by name, and Cash can neither change nor be
    // removed.
    ASSERT_EQ(Sys().PaymentMethods.Count(), 6);
    tSupplier* s = Supplier("ACME");
    const int counter = Sys().CompanyRec.Payment_Method_LRN_Count;
    auto made = Sys().NewPaymentMethod();
    EXPECT_EQ(made->Rec.LRN, counter + 1);
    made->Rec.Payment_Method.Assign("cheque");
    EXPECT_EQ(RefusalOf([&] { Sys().AddPaymentMethod(std::move(made)); }),
              "The payment method 'cheque' is already in the list");
    EXPECT_EQ(Sys().PaymentMethods.Count(), 6);

    auto voucher = Sys().NewPaymentMethod();
    voucher->Rec.Payment_Method.Assign("Voucher");
    TPaymentMethod* m = Sys().AddPaymentMethod(std::move(voucher));
    EXPECT_EQ(m->Rec.LRN, counter + 2);
    // Methods added here are editable.
    EXPECT_TRUE(m->Rec.Allow_Edit);
    auto bonds = Sys().NewPaymentMethod();
    bonds->Rec.Payment_Method.Assign("Bonds");
    TPaymentMethod* inUse = Sys().AddPaymentMethod(std::move(bonds));
    // A payment with no links and a zero amount is accepted and ties Bonds up.
    auto pay = NewPayment(s, {});
    pay->Rec.Payment_Method_LRN = inUse->Rec.LRN;
    Sys().PostPayment(std::move(pay));
    auto account = Sys().NewBankAccount();
    account->Rec.Bank_Account_Number.Assign("100");
    account->Rec.Payment_Method_LRN = m->Rec.LRN;
    TBank_Account* a = Sys().AddBankAccount(std::move(account));
    const int saves = Saves();
    Screen.Clear();

    TPaymentMethod* cash = Sys().PaymentMethods.FindCash();
    EXPECT_EQ(RefusalOf([&] { Sys().ChangePaymentMethod(cash, "Coins"); }),
              "The payment method 'Cash' cannot be changed");
    EXPECT_EQ(RefusalOf([&] { Sys().RemovePaymentMethod(cash); }),
              "The payment method 'Cash' cannot be deleted");
    EXPECT_EQ(RefusalOf([&] { Sys().ChangePaymentMethod(m, "CASH"); }),
              "The payment method 'CASH' is already in the list");

    Sys().ChangePaymentMethod(m, "Account Credit");
    // Renaming re-sorts the list, and Search then finds the method at its new place.
    EXPECT_EQ(Sys().PaymentMethods.At(0), m); // sorted ahead of "Bonds" now
    EXPECT_EQ(Sys().PaymentMethods.FindByName("Account Credit"), m);
    int at = 0;
    EXPECT_TRUE(Sys().PaymentMethods.Search(m, at));

    // A method used by a bank account cannot be removed until the account moves to another method;
    // one used by payments is refused too.
    EXPECT_EQ(RefusalOf([&] { Sys().RemovePaymentMethod(m); }),
              "You cannot delete a payment method associated with a bank account.");
    EXPECT_EQ(RefusalOf([&] { Sys().RemovePaymentMethod(inUse); }),
              "You cannot delete this payment method as there are payments associated with it.");
    Bank_Account_Rec changed = a->Rec;
    changed.Payment_Method_LRN = Sys().PaymentMethods.FindByName("Cheque")->Rec.LRN;
    Sys().ChangeBankAccount(a, changed);
    Screen.Clear();
    Sys().RemovePaymentMethod(m);
    EXPECT_EQ(Sys().PaymentMethods.FindByLRN(counter + 2), nullptr);
    EXPECT_EQ(Screen.Calls,
              (std::vector<TCall>{{TChanged::PaymentMethod, TChangeKind::Deleted, m}}));
    EXPECT_EQ(Screen.Held, (std::vector<bool>{false}));
    // The six starting methods plus Voucher and Bonds, less the removed one, leave 7.
    EXPECT_EQ(Sys().PaymentMethods.Count(), 7);
    EXPECT_EQ(Saves(), saves);
}

TEST_F(CompanyChangesTest, ChartAccountsAreAddedChangedAndRemovedInMemory) {
    // Chart accounts are handed over as unique_ptrs and compared by code with letter case. They
    // are refused when the code is empty or taken, and re-sorted on a change of code. Their
    // notifications carry no record, and nothing is saved.
    const int saves = Saves();
    auto make = [](const std::string& code, const std::string& description) {
        auto rec = std::make_unique<Account_Rec>();
        rec->Account_Code.Assign(code);
        rec->Account_Description.Assign(description);
        rec->Posting_Allowed = true;
        return rec;
    };
    Account_Rec* sales = Sys().AddAccount(make("SALES", "Sales"));
    Account_Rec* lower = Sys().AddAccount(make("sales", "Other sales")); // letter case counts
    Account_Rec* rent = Sys().AddAccount(make("400", "Rent"));
    EXPECT_EQ(RefusalOf([&] { Sys().AddAccount(make("SALES", "Again")); }),
              "The account code \"SALES\" already exists");
    EXPECT_EQ(RefusalOf([&] { Sys().AddAccount(make("", "No code")); }), "An account needs a code");
    EXPECT_EQ(Sys().Chart.Count(), 3);

    Account_Rec changed = *rent;
    changed.Account_Code.Assign("zz-rent");
    Sys().ChangeAccount(rent, changed);
    // "zz-rent" sorts after both "SALES" and "sales", so it is last.
    EXPECT_EQ(Sys().Chart.At(2), rent);
    EXPECT_EQ(Sys().Chart.FindByCode("zz-rent"), rent);
    EXPECT_EQ(Sys().Chart.FindByCode("400"), nullptr);

    Sys().RemoveAccount(lower);
    EXPECT_EQ(Sys().Chart.FindByCode("sales"), nullptr);
    EXPECT_EQ(Sys().Chart.FindByCode("SALES"), sales);
    EXPECT_EQ(Screen.Calls, (std::vector<TCall>{{TChanged::Account, TChangeKind::Added},
                                                {TChanged::Account, TChangeKind::Added},
                                                {TChanged::Account, TChangeKind::Added},
                                                {TChanged::Account, TChangeKind::Changed},
                                                {TChanged::Account, TChangeKind::Deleted}}));
    EXPECT_EQ(Saves(), saves);
}

// An object with the key of one in the list, but not that object, must never be taken for
// it: removing it would free the wrong record.
TEST_F(CompanyChangesTest, ObjectsThatAreNotTheCompanysAreRefused) {
    tSupplier* s = Supplier("ACME");
    tSupplier lookalike;
    lookalike.Rec = s->Rec;
    Account_Rec* account = Sys().AddAccount(std::make_unique<Account_Rec>([] {
        Account_Rec rec;
        rec.Account_Code.Assign("400");
        return rec;
    }()));
    Account_Rec accountCopy = *account;
    TPaymentMethod methodCopy;
    methodCopy.Rec = Sys().PaymentMethods.At(0)->Rec;
    // Allow_Edit is set on the copy so the refusal can only come from the object not being the
    // company's, not from the method being one that cannot be deleted.
    methodCopy.Rec.Allow_Edit = true;
    Screen.Clear();

    // All four copies match a real record by key but are other objects. Each is refused with its
    // kind named, and nothing is removed or told.
    const std::string refusals[] = {
        RefusalOf([&] { Sys().RemoveSupplier(&lookalike); }),
        RefusalOf([&] { Sys().ChangeSupplier(&lookalike, s->Rec); }),
        RefusalOf([&] { Sys().RemoveAccount(&accountCopy); }),
        RefusalOf([&] { Sys().RemovePaymentMethod(&methodCopy); }),
    };
    EXPECT_EQ(refusals[0], "The supplier is not one of the open company's");
    EXPECT_EQ(refusals[1], "The supplier is not one of the open company's");
    EXPECT_EQ(refusals[2], "The account is not one of the open company's");
    EXPECT_EQ(refusals[3], "The payment method is not one of the open company's");
    EXPECT_EQ(Sys().Suppliers.FindByCode("ACME"), s);
    EXPECT_EQ(Sys().Chart.FindByCode("400"), account);
    EXPECT_EQ(Sys().PaymentMethods.Count(), 6);
    EXPECT_TRUE(Screen.Calls.empty());
}

} // namespace
