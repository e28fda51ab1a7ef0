/*
 * Tests the supplier add and edit form logic in TSupplierEdit and the AddSupplier, EditSupplier
 * and SyncAccountantSupplier entry points that drive it through an ISupplierEditDialog. The
 * fixture opens a fresh company with a company tax rate of 1500 and filled practice details, and
 * sends every broadcast into a log. A scripted dialog sets the form's fields and then saves or
 * cancels. The tests then check the validation order and messages, how fields are normalised and
 * stored, the sorted supplier list, the broadcasts, and, by reloading the data file, what was
 * actually written.
 */
#include "transactions/SupplierEdit.h"

#include "codecs/CRacIO.h"
#include "common/lib/SysUtils.h"
#include "model/CompanyFile.h"
#include "support/BroadcastLog.h"
#include "support/DataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Plays the user: fills the fields, then saves (when they pass) or cancels.
class TScriptedDialog : public ISupplierEditDialog {
public:
    // Records what the form showed on opening, then applies Fill. With Save off it returns false
    // without validating. Otherwise it validates and reports success only when no failure comes
    // back, keeping that failure for the test to inspect.
    bool Execute(TSupplierEdit& edit) override {
        ++Runs;
        // The snapshot is taken before Fill runs, so tests see the values the edit pre-filled on
        // its own, such as the accountant's code and practice details in the sync tests.
        Seen.push_back({edit.Title(), edit.CodeEnabled(), edit.Fields});
        if (Fill) Fill(edit);
        if (!Save) return false;
        Failure = edit.Validate();
        return !Failure;
    }
    // Calls are kept in order: a successful add expects true then false around the save, and a
    // cancelled add expects no calls at all.
    void Busy(bool on) override { BusyCalls.push_back(on); }

    struct TSeen {
        std::string Title;
        bool CodeEnabled;
        TSupplierFields Fields;
    };
    std::function<void(TSupplierEdit&)> Fill;
    bool Save = true;
    int Runs = 0;
    std::vector<TSeen> Seen;
    // Stays empty when Save is false, because Validate is never run then.
    std::optional<TSupplierFailure> Failure;
    std::vector<bool> BusyCalls;
};

class SupplierEditTest : public ::testing::Test {
protected:
    // Every test starts from a new company. DefaultTaxRate 1500 is the company rate that the
    // tax-rate tests compare against, and the practice fields are what the accountant's supplier
    // is synced from.
    void SetUp() override {
        Data.Companies().RebuildList();
        Data.Session().NewCompany("Harbour Traders");
        Sys.CompanyRec.DefaultTaxRate = 1500;
        Sys.CompanyRec.Practice_Name.Assign("Smith & Partners");
        Sys.CompanyRec.Practice_Address_L1.Assign("PO Box 12");
        Sys.CompanyRec.Practice_Address_L4.Assign("Wellington");
        Sys.CompanyRec.Practice_Contact_Name.Assign("Helen Smith");
        Sys.CompanyRec.Practice_Phone_No.Assign("04 555 0100");
        Sys.CompanyRec.Practice_Fax_No.Assign("04 555 0101");
        Sys.CompanyRec.Practice_EMail_Address.Assign("helen@smith.example");
        Sys.CompanyRec.Practice_Website.Assign("www.smith.example");
        // Broadcasts land in Log so tests can compare the exact Added or Changed entries. TearDown
        // detaches the log before the fixture, and with it the log, is destroyed.
        Sys.SetMainReceiver(&Log);
    }
    void TearDown() override { Sys.SetMainReceiver(nullptr); }

    // A supplier of the company, listed directly as a file would hold it.
    tSupplier& Listed(const std::string& code, const std::string& name) {
        // Inserts directly into the list with the next LRN and skips TSupplierEdit, so nothing is
        // validated, upper-cased or broadcast. This is how lower-case codes such as "old1" and
        // "acctnt" get in. The pointer is released only after Insert returns, so a throwing Insert
        // still frees the record.
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return *s.release();
    }
    void AddAccount(const std::string& code, bool posting) {
        // Same ownership pattern for chart accounts. Passing posting = false gives an account that
        // is closed to posting.
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        a->Posting_Allowed = posting;
        Sys.Chart.Insert(a.get());
        a.release();
    }
    // Codes come back in the list's iteration order, which the tests use to check that the list is
    // sorted.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const tSupplier* s : Sys.Suppliers)
            codes.push_back(s->Rec.Code.Str());
        return codes;
    }
    // The company as its data file holds it now.
    std::unique_ptr<TCreditorsSystem> Reloaded() {
        // Loads into a separate system, so assertions reflect what was written to disk and not the
        // in-memory objects.
        auto copy = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*copy, Sys.DataFilePath());
        return copy;
    }

    TDataFolder Data;
    // Declared after Data, so Data is built before this reference into it is bound.
    TCreditorsSystem& Sys = Data.Company();
    TBroadcastLog Log;
};

} // namespace

// Each case starts from a valid new supplier (NEW / New Supplier) and breaks one or two fields.
// The control that fails shows which check runs first: for example, an empty code with a blank
// name reports eCode, so the code is checked before the name.
TEST_F(SupplierEditTest, ChecksRunInOrderAndTheFirstFailureNamesItsControl) {
    Listed("ACME", "Acme Ltd");
    Listed("old1", "Old Supplier"); // lower case, as an old file may hold it
    AddAccount("SALES", true);
    AddAccount("HEAD", false);
    const std::string dash = "\x96"; // the en dash of Windows-1252

    struct Case {
        const char* What;
        std::function<void(TSupplierFields&)> Change;
        bool UseChart;
        const char* Control; // null: valid
        std::string Message;
    } cases[] = {
        {"valid", [](auto&) {}, false, nullptr, ""},
        {"empty code before a blank name",
         [](auto& f) {
             f.Code = "";
             f.Name = "";
         },
         false, "eCode", "You must enter a unique code for the supplier"},
        {"blank code is empty", [](auto& f) { f.Code = "   "; }, false, "eCode",
         "You must enter a unique code for the supplier"},
        {"a blank in the code, before the name",
         [](auto& f) {
             f.Code = "AB C";
             f.Name = "";
         },
         false, "eCode",
         "You can't use the characters \\, /, :, *, \",\", ?, \", <, > , | , or space in a code"},
        {"blank name before the code's use",
         [](auto& f) {
             f.Code = "ACME";
             f.Name = "  ";
         },
         false, "eName", "You must enter a name for the supplier"},
        {"the accountant's code",
         [](auto& f) {
             f.Code = "ACCTNT";
             f.EMail = "x";
         },
         false, "eCode", "This supplier code cannot be used"},
        {"the accountant's code in lower case", [](auto& f) { f.Code = "acctnt"; }, false, "eCode",
         "This supplier code cannot be used"},
        {"a held code in another case",
         [](auto& f) {
             f.Code = "acme";
             f.EMail = "x";
         },
         false, "eCode", "This supplier code already exists"},
        {"a lower-case held code", [](auto& f) { f.SetCode("old1"); }, false, "eCode",
         "This supplier code already exists"},
        {"two at signs before the web address",
         [](auto& f) {
             f.EMail = "a@@b.com";
             f.Website = "a_b";
         },
         false, "eMail", "Please enter a valid email address " + dash + " it must contain an '@'"},
        {"an e-mail character", [](auto& f) { f.EMail = "a b@c.com"; }, false, "eMail",
         "\" \" is not a valid email character."},
        {"a web address character before the account",
         [](auto& f) {
             f.Website = "http://www.a_b.com";
             f.DefaultCode = "NOPE";
         },
         true, "eWebsite", "\"_\" is not a valid web address character."},
        {"a web address without a dot", [](auto& f) { f.Website = "localhost"; }, false, "eWebsite",
         "Please enter a valid web address with at least one \".\""},
        {"an account not in the chart", [](auto& f) { f.DefaultCode = "NOPE"; }, true,
         "eDefaultCode", "This account code does not exist"},
        {"an account in another letter case", [](auto& f) { f.DefaultCode = "sales"; }, true,
         "eDefaultCode", "This account code does not exist"},
        {"an account closed to posting", [](auto& f) { f.DefaultCode = "HEAD"; }, true,
         "eDefaultCode", "You cannot code to this account"},
        {"a posting account", [](auto& f) { f.DefaultCode = "SALES"; }, true, nullptr, ""},
        {"any code without the chart", [](auto& f) { f.DefaultCode = "NOPE"; }, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Use_Chart decides whether the default account is looked up at all. With it off, even
        // "NOPE" passes, as the last case shows.
        Sys.CompanyRec.Use_Chart = c.UseChart;
        // A fresh add-form edit for each case, so no state from an earlier case carries over.
        TSupplierEdit edit(Sys);
        edit.Fields.SetCode("NEW");
        edit.Fields.Name = "New Supplier";
        c.Change(edit.Fields);
        std::optional<TSupplierFailure> failure = edit.Validate();
        if (!c.Control) {
            // gtest evaluates the streamed message only when the expectation fails, so failure is
            // dereferenced only when it holds a value.
            EXPECT_FALSE(failure) << failure->Message;
            continue;
        }
        // ASSERT returns from the whole test, so the cases after a missing failure are not run.
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->ControlName(), c.Control);
        EXPECT_EQ(failure->Message, c.Message);
    }
}

// The dialog keeps the default account out of sight: a supplier whose stored account left the
// chart (or was closed to posting) can still be edited; only a changed account is checked.
TEST_F(SupplierEditTest, AStoredAccountThatLeftTheChartDoesNotBlockAnEdit) {
    Sys.CompanyRec.Use_Chart = true;
    AddAccount("HEAD", false);
    tSupplier& acme = Listed("ACME", "Acme Ltd");
    // Covers first an account missing from the chart, then one closed to posting. The edit passes
    // while the default code is untouched, and the account check runs once DefaultCode changes.
    for (const char* stored : {"GONE", "HEAD"}) {
        SCOPED_TRACE(stored);
        acme.Rec.Default_Code.Assign(stored);
        // The two-argument constructor is the edit form. It loads its fields from the stored
        // record, including the default code that the dialog does not show.
        TSupplierEdit edit(Sys, acme);
        edit.Fields.Phone = "04 555 1234";
        EXPECT_FALSE(edit.Validate());
        edit.Fields.DefaultCode = "NOPE";
        std::optional<TSupplierFailure> failure = edit.Validate();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Message, "This account code does not exist");
    }
}

// The edit form quotes the name in its title, uses help context 108 (101 when adding), and focuses
// Name instead of Code.
TEST_F(SupplierEditTest, AnEditedSupplierMayKeepItsCodeButNotTakeAnothers) {
    Listed("ACME", "Acme Ltd");
    tSupplier& bolt = Listed("BOLT", "Bolt & Nut");
    TSupplierEdit edit(Sys, bolt);
    EXPECT_EQ(edit.Title(), "Editing \"Bolt & Nut\"");
    EXPECT_EQ(edit.HelpContext(), 108);
    EXPECT_EQ(edit.FirstFocus(), TSupplierControl::Name);

    // Lower-case "bolt" passes: the duplicate check compares codes without regard to case and
    // skips the supplier being edited. "Acme" matches another supplier and is refused.
    edit.Fields.Code = "bolt";
    EXPECT_FALSE(edit.Validate());
    edit.Fields.Code = "Acme";
    std::optional<TSupplierFailure> failure = edit.Validate();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Control, TSupplierControl::Code);
    EXPECT_EQ(failure->Message, "This supplier code already exists");
}

TEST_F(SupplierEditTest, TheWebAddressComesBackNormalisedEvenWhenRefused) {
    TSupplierEdit edit(Sys);
    edit.Fields.SetCode("NEW");
    edit.Fields.Name = "New";
    edit.Fields.Website = "http://www.bad_site.com";
    ASSERT_TRUE(edit.Validate());
    EXPECT_EQ(edit.Fields.Website, "www.bad_site.com");

    edit.Fields.Website = "https:\\\\www.good.example\\shop";
    EXPECT_FALSE(edit.Validate());
    edit.Store();
    EXPECT_EQ(edit.Supplier().Rec.Website.Str(), "www.good.example/shop");
}

// A single successful add should produce all of these: the code "abc" listed as ABC ahead of ZED,
// the LRN counter raised by exactly one, a single Added broadcast, the record written to the file,
// and the trimming and length limits applied.
TEST_F(SupplierEditTest, AddingNumbersListsBroadcastsAndSaves) {
    Listed("ZED", "Zed");
    const std::int32_t counter = Sys.CompanyRec.Supplier_LRN_Count;
    TScriptedDialog dialog;
    dialog.Fill = [](TSupplierEdit& edit) {
        EXPECT_EQ(edit.Title(), "Add a Supplier");
        EXPECT_EQ(edit.HelpContext(), 101);
        EXPECT_EQ(edit.FirstFocus(), TSupplierControl::Code);
        edit.Fields.SetCode("abc");
        edit.Fields.Name = "  Acme & Sons  ";
        edit.Fields.Address = {"1 Quay St", "", "Te Aro", "Wellington"};
        edit.Fields.Contact = std::string(70, 'c');
        edit.Fields.EMail = "sales@acme.example";
        edit.Fields.Notes = "  Ring before noon \r\n";
    };
    // AddSupplier wraps the save in Busy(true) and Busy(false), and returns the listed supplier,
    // or null when nothing was added.
    tSupplier* added = AddSupplier(Sys, dialog);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(dialog.BusyCalls, (std::vector<bool>{true, false}));

    EXPECT_EQ(added->Rec.LRN, counter + 1);
    EXPECT_EQ(Sys.CompanyRec.Supplier_LRN_Count, counter + 1);
    EXPECT_EQ(Sys.Suppliers.FindByCode("ABC"), added);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"ABC", "ZED"}));
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {TChanged::Supplier, TChangeKind::Added, added}}));
    EXPECT_EQ(added->Rec.Name.Str(), "Acme & Sons");
    // The 70-character contact is cut to 60 when stored, while the name and notes lose their
    // surrounding blanks and the trailing CR LF.
    EXPECT_EQ(added->Rec.Contact_Name.Str(), std::string(60, 'c'));
    EXPECT_EQ(added->Rec.Notes, "Ring before noon");
    EXPECT_EQ(added->Rec.Address_L3.Str(), "Te Aro");

    auto file = Reloaded();
    tSupplier* stored = file->Suppliers.FindByCode("ABC");
    ASSERT_NE(stored, nullptr);
    // The reloaded record must equal the in-memory one field by field, which proves the add was
    // saved to the file.
    EXPECT_EQ(stored->Rec, added->Rec);
}

TEST_F(SupplierEditTest, ACancelledOrRefusedAddLeavesNothingBehind) {
    const std::int32_t counter = Sys.CompanyRec.Supplier_LRN_Count;
    TScriptedDialog cancel;
    cancel.Save = false;
    cancel.Fill = [](TSupplierEdit& edit) {
        edit.Fields.SetCode("GONE");
        edit.Fields.Name = "Gone";
    };
    EXPECT_EQ(AddSupplier(Sys, cancel), nullptr);

    TScriptedDialog refused;
    // No name is set, so the name check fails before the reserved-code check can run. This matches
    // the validation order in the first test.
    refused.Fill = [](TSupplierEdit& edit) { edit.Fields.SetCode("ACCTNT"); };
    EXPECT_EQ(AddSupplier(Sys, refused), nullptr);
    ASSERT_TRUE(refused.Failure);
    EXPECT_EQ(refused.Failure->Message, "You must enter a name for the supplier");

    EXPECT_EQ(Sys.Suppliers.Count(), 0);
    // The LRN counter is unchanged, so a number is taken only when an add succeeds.
    EXPECT_EQ(Sys.CompanyRec.Supplier_LRN_Count, counter);
    EXPECT_TRUE(Log.Entries.empty());
    EXPECT_TRUE(cancel.BusyCalls.empty());
    EXPECT_EQ(Reloaded()->Suppliers.Count(), 0);
}

// Changing ZZZ to "bbb" moves the same object to its sorted place under BBB. It keeps its LRN,
// stays findable by it, and yields one Changed broadcast. The file holds the same order.
TEST_F(SupplierEditTest, ANewCodeMovesTheSupplierToItsSortedPlace) {
    Listed("AAA", "First");
    Listed("MMM", "Middle");
    tSupplier& zed = Listed("ZZZ", "Last");
    const LRN lrn = zed.Rec.LRN;
    TScriptedDialog dialog;
    dialog.Fill = [](TSupplierEdit& edit) { edit.Fields.SetCode("bbb"); };
    ASSERT_TRUE(EditSupplier(Sys, zed, dialog));

    EXPECT_EQ(Codes(), (std::vector<std::string>{"AAA", "BBB", "MMM"}));
    EXPECT_EQ(Sys.Suppliers.FindByCode("BBB"), &zed);
    EXPECT_EQ(Sys.Suppliers.FindByCode("ZZZ"), nullptr);
    EXPECT_EQ(zed.Rec.LRN, lrn);
    EXPECT_EQ(Sys.FindSupplierByLRN(lrn), &zed);
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {TChanged::Supplier, TChangeKind::Changed, &zed}}));

    std::vector<std::string> fileCodes;
    auto file = Reloaded();
    for (const tSupplier* s : file->Suppliers)
        fileCodes.push_back(s->Rec.Code.Str());
    EXPECT_EQ(fileCodes, Codes());
}

TEST_F(SupplierEditTest, AFailedReinsertLeavesTheSupplierListedUnderItsOldCode) {
    Listed("AAA", "First");
    tSupplier& other = Listed("BBB", "Second");
    TSupplierEdit edit(Sys, other);
    // Store is called without Validate to a code that is already listed. The company system
    // throws, and the list must still hold both suppliers in their old order, with BBB finding the
    // same object.
    edit.Fields.SetCode("AAA"); // Store without Validate: the company system refuses the key
    EXPECT_THROW(edit.Store(), TCreditorsSystem::EChangeRefused);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_EQ(Sys.Suppliers.FindByCode("BBB"), &other);
    EXPECT_EQ(other.Rec.Name.Str(), "Second");
}

// Fields the dialog does not show, such as the pay-from bank account, the payment method, the tax
// flags and the default code, must survive a store with no edits exactly as they were.
TEST_F(SupplierEditTest, TheHiddenGroupsPassThroughUnchanged) {
    auto bank = std::make_unique<TBank_Account>();
    bank->Rec.LRN = Sys.NextBankAccountLRN();
    bank->Rec.Bank_Account_Number.Assign("12-3456-7890123-00");
    Sys.BankAccounts.Insert(bank.get());
    const LRN bankLRN = bank.release()->Rec.LRN;
    // The company may already hold payment methods. Defaults are added only when it has none, so
    // At(0) has an entry to read.
    if (Sys.PaymentMethods.Count() == 0)
        Sys.PaymentMethods.AddDefaultMethods(&Sys.CompanyRec.Payment_Method_LRN_Count);
    // With the chart off, the stored default code "anything" is not checked, so Validate passes.
    Sys.CompanyRec.Use_Chart = false;
    const LRN methodLRN = Sys.PaymentMethods.At(0)->Rec.LRN;

    tSupplier& own = Listed("OWN", "Own Rate");
    own.Rec.UseSupplierTaxRate = true;
    own.Rec.DefaultTaxRate = 1250;
    own.Rec.Pay_From_Account = bankLRN;
    own.Rec.Payment_Method_LRN = methodLRN;
    own.Rec.Default_Code.Assign("anything");
    tSupplier& same = Listed("SAME", "Own Rate Equal To The Company's");
    same.Rec.UseSupplierTaxRate = true;
    same.Rec.DefaultTaxRate = 1500;
    tSupplier& plain = Listed("PLAIN", "Company Rate");
    plain.Rec.DefaultTaxRate = 777;  // not in use
    plain.Rec.Pay_From_Account = 99; // no such bank account: nothing is selected
    plain.Rec.Payment_Method_LRN = 98;

    for (tSupplier* s : {&own, &same, &plain}) {
        SCOPED_TRACE(s->Rec.Code.Str());
        const Supplier_Rec before = s->Rec;
        TSupplierEdit edit(Sys, *s);
        // The form shows the supplier's own rate only when UseSupplierTaxRate is set, otherwise
        // the company's 1500. That is why PLAIN's unused 777 is not shown.
        EXPECT_EQ(edit.Fields.TaxRate, s == &own ? 1250 : 1500);
        ASSERT_FALSE(edit.Validate());
        edit.Store();
        // For example, SAME keeps UseSupplierTaxRate even though its rate equals the company's,
        // and PLAIN keeps 777 and its LRNs 98 and 99 that point nowhere.
        EXPECT_EQ(s->Rec, before);
    }
}

// Taken case by case, these show that a rate different from the company's 1500 switches the
// supplier to its own rate, while entering 1500 on a company-rate supplier leaves its stored 0
// alone. A supplier already on its own rate stays on it and takes any entered value, including the
// company's rate and 0.
TEST_F(SupplierEditTest, TheTaxRateBecomesTheSuppliersOwnOnlyWhenItDiffers) {
    struct Case {
        bool OwnRate;
        Money Rate;
        Money Entered;
        bool ExpectOwn;
        Money ExpectRate;
    } cases[] = {
        {false, 0, 1250, true, 1250},   // another rate than the company's 15 %
        {false, 0, 1500, false, 0},     // the company's rate: nothing changes
        {true, 1250, 1500, true, 1500}, // back to the company's: kept as the supplier's own
        {true, 1250, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entered);
        // Clearing the list lets each case list a fresh TAX supplier under the same code.
        Sys.Suppliers.Clear();
        tSupplier& s = Listed("TAX", "Tax");
        s.Rec.UseSupplierTaxRate = c.OwnRate;
        s.Rec.DefaultTaxRate = c.Rate;
        TSupplierEdit edit(Sys, s);
        edit.Fields.TaxRate = c.Entered;
        edit.Store();
        EXPECT_EQ(s.Rec.UseSupplierTaxRate, c.ExpectOwn);
        EXPECT_EQ(s.Rec.DefaultTaxRate, c.ExpectRate);
    }
}

// Runs once with the supplier feeding the practice details and once without. Either way, the
// accountant's code cannot be edited and cannot be changed through Validate.
TEST_F(SupplierEditTest, TheAccountantsSupplierKeepsItsCodeAndFeedsThePracticeDetails) {
    for (bool fromPractice : {true, false}) {
        SCOPED_TRACE(fromPractice);
        Sys.Suppliers.Clear();
        Sys.CompanyRec.Supplier_From_Practice = fromPractice;
        // The first iteration's Store overwrote Practice_Name, so it is restored before each
        // snapshot is taken.
        Sys.CompanyRec.Practice_Name.Assign("Smith & Partners");
        const Company_Rec before = Sys.CompanyRec;
        auto practiceOf = [](const Company_Rec& c) {
            return std::vector<std::string>{
                c.Practice_Name.Str(),          c.Practice_Address_L1.Str(),
                c.Practice_Address_L2.Str(),    c.Practice_Address_L3.Str(),
                c.Practice_Address_L4.Str(),    c.Practice_Contact_Name.Str(),
                c.Practice_Phone_No.Str(),      c.Practice_Fax_No.Str(),
                c.Practice_EMail_Address.Str(), c.Practice_Website.Str()};
        };
        tSupplier& acct = Listed("ACCTNT", "Smith & Partners");
        TSupplierEdit edit(Sys, acct);
        EXPECT_FALSE(edit.CodeEnabled());
        EXPECT_EQ(edit.FirstFocus(), TSupplierControl::Name);

        edit.Fields.SetCode("ACCT2");
        std::optional<TSupplierFailure> failure = edit.Validate();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Control, TSupplierControl::Code);
        EXPECT_EQ(failure->Message, "This supplier code cannot be changed");

        edit.Fields.SetCode("ACCTNT");
        edit.Fields.Name = "Jones Accounting";
        edit.Fields.Address = {"Level 2", "50 Main Rd", "", "Auckland"};
        edit.Fields.Contact = "Ann Jones";
        edit.Fields.Phone = "09 1";
        edit.Fields.Fax = "09 2";
        edit.Fields.EMail = "ann@jones.example";
        edit.Fields.Website = "jones.example";
        ASSERT_FALSE(edit.Validate());
        edit.Store();

        // With the flag off, Store leaves the practice fields exactly as they were before the
        // edit.
        if (!fromPractice) {
            EXPECT_EQ(practiceOf(Sys.CompanyRec), practiceOf(before));
            continue;
        }
        const std::vector<std::string> expected{
            "Jones Accounting",  "Level 2",      "50 Main Rd", "",
            "Auckland",          "Ann Jones",    "09 1",       "09 2",
            "ann@jones.example", "jones.example"};
        // With the flag on, all ten edited fields are copied into the practice fields in memory
        // and saved to the file.
        EXPECT_EQ(practiceOf(Sys.CompanyRec), expected);
        EXPECT_EQ(practiceOf(Reloaded()->CompanyRec), expected);
    }
}

// When the accountant's supplier exists, the sync overwrites its details from the practice without
// opening the dialog. It upper-cases the code, keeps fields the practice does not supply such as
// Notes, and broadcasts one Changed entry.
TEST_F(SupplierEditTest, SyncUpdatesTheAccountantsSupplierWithoutAsking) {
    tSupplier& acct = Listed("acctnt", "Old Practice Name");
    acct.Rec.Phone_No.Assign("000");
    acct.Rec.Notes = "Keep this";
    TScriptedDialog dialog;
    EXPECT_EQ(SyncAccountantSupplier(Sys, dialog), &acct);
    EXPECT_EQ(dialog.Runs, 0);
    EXPECT_EQ(acct.Rec.Code.Str(), "ACCTNT");
    EXPECT_EQ(acct.Rec.Name.Str(), "Smith & Partners");
    EXPECT_EQ(acct.Rec.Address_L4.Str(), "Wellington");
    EXPECT_EQ(acct.Rec.Phone_No.Str(), "04 555 0100");
    EXPECT_EQ(acct.Rec.Website.Str(), "www.smith.example");
    EXPECT_EQ(acct.Rec.Notes, "Keep this");
    EXPECT_EQ(Sys.Suppliers.Count(), 1);
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {TChanged::Supplier, TChangeKind::Changed, &acct}}));
}

// When the accountant's supplier is missing, the sync opens the add form with the code locked to
// ACCTNT and pre-filled from the practice. A cancel adds nothing.
TEST_F(SupplierEditTest, SyncOffersAMissingAccountantsSupplierInTheDialog) {
    TScriptedDialog cancel;
    cancel.Save = false;
    EXPECT_EQ(SyncAccountantSupplier(Sys, cancel), nullptr);
    ASSERT_EQ(cancel.Seen.size(), 1u);
    EXPECT_EQ(cancel.Seen[0].Title, "Add a Supplier");
    EXPECT_FALSE(cancel.Seen[0].CodeEnabled);
    EXPECT_EQ(cancel.Seen[0].Fields.Code, "ACCTNT");
    EXPECT_EQ(cancel.Seen[0].Fields.Name, "Smith & Partners");
    EXPECT_EQ(cancel.Seen[0].Fields.EMail, "helen@smith.example");
    EXPECT_EQ(Sys.Suppliers.Count(), 0);

    TScriptedDialog save;
    save.Fill = [](TSupplierEdit& edit) { edit.Fields.Contact = "Helen J. Smith"; };
    // Saving adds the supplier with a real LRN and the practice fax, and the edited contact flows
    // back into the practice.
    tSupplier* acct = SyncAccountantSupplier(Sys, save);
    ASSERT_NE(acct, nullptr) << (save.Failure ? save.Failure->Message : "");
    EXPECT_EQ(Sys.Suppliers.FindByCode("ACCTNT"), acct);
    EXPECT_NE(acct->Rec.LRN, NoLRN);
    EXPECT_EQ(acct->Rec.Fax_No.Str(), "04 555 0101");
    // Saved with the supplier from the practice on, the edit flows back to the practice.
    EXPECT_EQ(Sys.CompanyRec.Practice_Contact_Name.Str(), "Helen J. Smith");

    // A second sync updates the same supplier.
    EXPECT_EQ(SyncAccountantSupplier(Sys, save), acct);
    EXPECT_EQ(Sys.Suppliers.Count(), 1);
}

// For a stored supplier, NoteChanged writes the trimmed note to the record and broadcasts at once,
// so the note survives a cancel while other fields do not. A change only in the surrounding blanks
// does nothing.
TEST_F(SupplierEditTest, ANoteChangeOfAStoredSupplierStaysWhenTheDialogIsCancelled) {
    tSupplier& s = Listed("NOTE", "Noted");
    s.Rec.Notes = "Old note";
    {
        TSupplierEdit edit(Sys, s);
        edit.NoteChanged("  Old note \r\n"); // only blanks differ
        EXPECT_TRUE(Log.Entries.empty());
        edit.NoteChanged("  New note  ");
        EXPECT_EQ(s.Rec.Notes, "New note");
        edit.Fields.Name = "Not stored";
    } // cancelled
    EXPECT_EQ(s.Rec.Notes, "New note");
    EXPECT_EQ(s.Rec.Name.Str(), "Noted");
    EXPECT_EQ(Log.Entries,
              (std::vector<TBroadcastLog::TEntry>{{TChanged::Supplier, TChangeKind::Changed, &s}}));

    // A supplier being added is not in the list yet: its note waits for "&Save".
    Log.Entries.clear();
    // For a supplier being added, the note is kept in Fields and nothing is broadcast.
    TSupplierEdit adding(Sys);
    adding.NoteChanged("First note");
    EXPECT_TRUE(Log.Entries.empty());
    EXPECT_EQ(adding.Fields.Notes, "First note");
}

// Only the note's ends are trimmed before comparing, so case and inner blanks still count. For
// example, "Call Bob" against " Call Bob\r\n" is unchanged, while "a  b" against "a b" is a
// change.
TEST(NoteRules, BlanksAtTheEndsDoNotCountAsAChange) {
    struct Case {
        const char* Last;
        const char* Memo;
        bool Changed;
    } cases[] = {
        {"", "", false},
        {"", "  \r\n ", false},
        {"Call Bob", " Call Bob\r\n", false},
        {"Call Bob", "Call bob", true},
        {"Call Bob", "", true},
        {"", "x", true},
        {"a  b", "a b", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteTextChanged(c.Last, c.Memo), c.Changed) << c.Last << "|" << c.Memo;
        std::string note = c.Last;
        EXPECT_EQ(ApplyEditedNote(note, c.Memo), c.Changed) << c.Last << "|" << c.Memo;
        // ApplyEditedNote replaces the note with the trimmed memo only when it reports a change,
        // and otherwise leaves the note as it was.
        EXPECT_EQ(note, c.Changed ? TrimText(c.Memo) : std::string(c.Last));
    }
}
