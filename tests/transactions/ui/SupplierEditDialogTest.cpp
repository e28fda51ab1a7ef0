/*
 * Exercises TSupplierEditDlg in two ways. The first goes through AddSupplierDialog,
 * EditSupplierDialog, SyncAccountantSupplierDialog and the settings form, with actions queued by
 * WhenModal before the call that shows the dialog. The second binds the dialog to a TSupplierEdit
 * and shows it directly. The fixture sets up a new company with a default tax rate and practice
 * details, saves it, and routes change broadcasts into a TBroadcastLog, so tests can check which
 * supplier changes were announced. Results are checked in the live supplier list and by loading
 * the company file into a separate TCreditorsSystem. The last test drives the command-line program
 * on the same data folder and compares its suppliers with the dialog's.
 */
#include "transactions/ui/frmSupplierEdit.h"

#include "app/MsgAsHint.h"
#include "app/Win1252Edit.h"
#include "app/frmSettings.h"
#include "codecs/CRacIO.h"
#include "model/CompanyFile.h"
#include "support/BroadcastLog.h"
#include "support/CliRun.h"
#include "support/DataFolder.h"
#include "support/ModalWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <sstream>

namespace {

// The same focus-out helper as in the note tests, fixed to the tab reason.
void LeaveMemo(TPostit& note) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(note.mNotes(), &out);
}

class SupplierEditDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RebuildList followed by NewCompany gives each test a fresh company. The practice name
        // and contact set next are what the accountant's supplier is filled from in later tests.
        Data.Companies().RebuildList();
        Data.Session().NewCompany("Harbour Traders");
        Sys.CompanyRec.DefaultTaxRate = 1500;
        Sys.CompanyRec.Practice_Name.Assign("Smith & Partners");
        Sys.CompanyRec.Practice_Address_L1.Assign("PO Box 12");
        Sys.CompanyRec.Practice_Contact_Name.Assign("Helen Smith");
        Sys.CompanyRec.Practice_EMail_Address.Assign("helen@smith.example");
        Sys.CompanyRec.Practice_Website.Assign("www.smith.example");
        // Saving here means Reloaded reads these details back from the file.
        Sys.SaveCompany();
        // Every broadcast change lands in Log.Entries; TearDown detaches the log again.
        Sys.SetMainReceiver(&Log);
    }
    void TearDown() override { Sys.SetMainReceiver(nullptr); }

    // Adds a supplier straight to the company without the dialog's checks, so a lower-case code
    // can be held. It returns the list's own object.
    tSupplier& Listed(const std::string& code, const std::string& name) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        return *Sys.AddSupplier(std::move(s));
    }
    // A posting value of false gives an account that the default-code check refuses.
    void AddAccount(const std::string& code, bool posting) {
        std::unique_ptr<Account_Rec> a(New_Account_Rec());
        a->Account_Code.Assign(code);
        a->Account_Description.Assign(code + " account");
        a->Posting_Allowed = posting;
        Sys.AddAccount(std::move(a));
    }
    // Returns the codes in list order, so tests can check where the list sorts a supplier.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const tSupplier* s : Sys.Suppliers)
            codes.push_back(s->Rec.Code.Str());
        return codes;
    }
    // Loads the saved company file into a separate system, showing what was written to disk.
    std::unique_ptr<TCreditorsSystem> Reloaded() {
        auto copy = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*copy, Sys.DataFilePath());
        return copy;
    }

    // Data must come before Sys, which binds to Data.Company(), because members are initialised in
    // declaration order.
    TDataFolder Data;
    TCreditorsSystem& Sys = Data.Company();
    TBroadcastLog Log;
};

} // namespace

TEST_F(SupplierEditDialogTest, AddingShowsARefusalUnderItsControlThenListsTheSupplier) {
    Listed("ZED", "Zed Ltd");
    // Clearing the entries here means only the dialog's own change is compared later.
    Log.Entries.clear();
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Add a Supplier");
        EXPECT_EQ(dlg.HelpContext(), 101);
        EXPECT_EQ(dlg.btnOK()->text(), "&Save");
        EXPECT_EQ(dlg.focusWidget(), dlg.eCode());
        EXPECT_TRUE(dlg.eCode()->isEnabled());
        // With Use_Chart left unset in this company, the tax rate, default code and payment groups
        // stay hidden while adding.
        for (QWidget* group : {dlg.TaxRateGroup(), dlg.DefaultCodeGroup(), dlg.PaymentGroup()})
            EXPECT_FALSE(group->isVisible());

        // The code edit takes upper case only, up to eight characters.
        QTest::keyClicks(dlg.eCode(), "abcdefghij");
        // Ten letters are typed, and only the first eight are kept, upper-cased.
        EXPECT_EQ(dlg.eCode()->text(), "ABCDEFGH");
        // Set directly in lower case, yet the supplier is later listed as ABC.
        dlg.eCode()->setText("abc");
        // With no name the save is refused and the dialog stays open. The hint is placed at the
        // name edit's lower-left corner in screen coordinates.
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.msgHint()->Showing());
        EXPECT_EQ(dlg.msgHint()->Text(), "You must enter a name for the supplier");
        EXPECT_EQ(dlg.msgHint()->Control(), dlg.eName());
        EXPECT_EQ(dlg.msgHint()->Geometry().topLeft(),
                  dlg.eName()->mapToGlobal(QPoint(0, dlg.eName()->height())));

        dlg.eName()->setText("  Acme & Sons  ");
        dlg.eAddress(0)->setText("1 Quay St");
        dlg.eAddress(3)->setText("Wellington");
        dlg.eMail()->setText("sales@acme.example");
        // The scheme is dropped, so the stored website is the address without its http prefix.
        dlg.eWebsite()->setText("http://www.acme.example");
        dlg.Postit()->mNotes()->setPlainText("  Ring before noon\n");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    tSupplier* added = nullptr;
    // The call returns true and passes the new supplier back through the out pointer. The supplier
    // gets a positive LRN and takes its sorted place before ZED.
    ASSERT_TRUE(AddSupplierDialog(Sys, nullptr, &added));
    ASSERT_NE(added, nullptr);
    EXPECT_GT(added->Rec.LRN, 0);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"ABC", "ZED"}));
    EXPECT_EQ(added->Rec.Name.Str(), "Acme & Sons");
    EXPECT_EQ(added->Rec.Address_L1.Str(), "1 Quay St");
    EXPECT_EQ(added->Rec.Address_L4.Str(), "Wellington");
    EXPECT_EQ(added->Rec.EMail_Address.Str(), "sales@acme.example");
    EXPECT_EQ(added->Rec.Website.Str(), "www.acme.example");
    EXPECT_EQ(added->Rec.Notes, "Ring before noon");
    // The own tax rate flag stays off while its group is hidden.
    EXPECT_FALSE(added->Rec.UseSupplierTaxRate);
    // Exactly one broadcast is expected: an Added for the new supplier.
    EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                               {TChanged::Supplier, TChangeKind::Added, added}}));
    // Saved with the company.
    auto reloaded = Reloaded();
    tSupplier* stored = reloaded->Suppliers.FindByCode("ABC");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Rec.Name.Str(), "Acme & Sons");
}

TEST_F(SupplierEditDialogTest, CancellingAnAddLeavesNoSupplier) {
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        dlg.eCode()->setText("NEW");
        dlg.eName()->setText("New Supplier");
        // A note typed while adding is not kept on its own.
        dlg.Postit()->mNotes()->setPlainText("A note");
        LeaveMemo(*dlg.Postit());
        QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
    });
    tSupplier* added = &Listed("OLD", "Old"); // overwritten with null
    Log.Entries.clear();
    // Cancelling returns false, clears the out pointer and broadcasts nothing. The note left
    // before cancelling does not add a supplier either.
    EXPECT_FALSE(AddSupplierDialog(Sys, nullptr, &added));
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"OLD"});
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(SupplierEditDialogTest, EachRefusalIsShownUnderTheControlItNames) {
    Listed("old1", "Old Supplier"); // lower case, as an old file may hold it
    AddAccount("SALES", true);
    AddAccount("HEAD", false);
    // Turning Use_Chart on brings the default code into the checks, so the two chart accounts can
    // be tested.
    Sys.CompanyRec.Use_Chart = true;
    using D = TSupplierEditDlg;
    // Control is the widget the refusal must point to, and Message is its exact text.
    struct Case {
        const char* What;
        std::function<void(D&)> Change;
        std::function<QWidget*(D&)> Control; // null: valid
        std::string Message;
    } cases[] = {
        {"valid", [](D&) {}, nullptr, ""},
        {"no code before a blank name",
         [](D& d) {
             d.eCode()->setText("");
             d.eName()->setText(" ");
         },
         [](D& d) { return d.eCode(); }, "You must enter a unique code for the supplier"},
        {"a blank in the code", [](D& d) { d.eCode()->setText("AB C"); },
         [](D& d) { return d.eCode(); },
         "You can't use the characters \\, /, :, *, \",\", ?, \", <, > , | , or space in a code"},
        {"a blank name before a bad e-mail address",
         [](D& d) {
             d.eName()->setText("   ");
             d.eMail()->setText("a@@b.com");
         },
         [](D& d) { return d.eName(); }, "You must enter a name for the supplier"},
        {"the accountant's code", [](D& d) { d.eCode()->setText("ACCTNT"); },
         [](D& d) { return d.eCode(); }, "This supplier code cannot be used"},
        {"a held code in another letter case", [](D& d) { d.eCode()->setText("OLD1"); },
         [](D& d) { return d.eCode(); }, "This supplier code already exists"},
        {"a bad e-mail address", [](D& d) { d.eMail()->setText("a b@c.com"); },
         [](D& d) { return d.eMail(); }, "\" \" is not a valid email character."},
        {"a web address without a dot", [](D& d) { d.eWebsite()->setText("localhost"); },
         [](D& d) { return d.eWebsite(); },
         "Please enter a valid web address with at least one \".\""},
        {"a default account that left the chart", [](D& d) { d.eDefaultCode()->setText("NOPE"); },
         [](D& d) { return d.eDefaultCode(); }, "This account code does not exist"},
        {"a default account closed to posting", [](D& d) { d.eDefaultCode()->setText("HEAD"); },
         [](D& d) { return d.eDefaultCode(); }, "You cannot code to this account"},
    };
    // Each case uses a fresh TSupplierEdit and a dialog bound to it, shown without a modal loop.
    // That lets result(), the hint and the focus be read straight after the click.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TSupplierEdit edit(Sys);
        D dlg(Sys);
        dlg.Bind(&edit);
        dlg.show();
        dlg.eCode()->setText("NEW");
        dlg.eName()->setText("New Supplier");
        c.Change(dlg);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        if (!c.Control) {
            EXPECT_EQ(dlg.result(), mrOk);
            EXPECT_FALSE(dlg.msgHint()->Showing());
            continue;
        }
        EXPECT_NE(dlg.result(), mrOk);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.msgHint()->Showing());
        EXPECT_EQ(dlg.msgHint()->Text().toStdString(), c.Message);
        QWidget* control = c.Control(dlg);
        EXPECT_EQ(dlg.msgHint()->Control(), control);
        // A control the dialog does not offer comes into view, so that it can be mended.
        EXPECT_TRUE(control->isVisible());
        EXPECT_EQ(dlg.focusWidget(), control);
        dlg.Bind(nullptr);
    }
    // Only old1 remains, so an OK result from the bound dialog alone does not put NEW in the list.
    EXPECT_EQ(Codes(), std::vector<std::string>{"old1"});
}

TEST_F(SupplierEditDialogTest, TheWebAddressIsShownNormalisedEvenWhenALaterCheckFails) {
    Sys.CompanyRec.Use_Chart = true;
    TSupplierEdit edit(Sys);
    TSupplierEditDlg dlg(Sys);
    dlg.Bind(&edit);
    dlg.show();
    dlg.eCode()->setText("WEB");
    dlg.eName()->setText("Web Shop");
    // Backslashes become forward slashes and the scheme is dropped, giving the address with a
    // slash before cart.
    dlg.eWebsite()->setText("https:\\\\www.shop.example\\cart");
    dlg.eDefaultCode()->setText("NOPE");
    // Validate fails on the default code, yet the web edit already shows the normalised address,
    // so the web step runs and writes back before the later check.
    EXPECT_FALSE(dlg.Validate());
    EXPECT_EQ(dlg.msgHint()->Control(), dlg.eDefaultCode());
    EXPECT_EQ(dlg.eWebsite()->text(), "www.shop.example/cart");
}

TEST_F(SupplierEditDialogTest, EditingKeepsWhatTheDialogDoesNotOffer) {
    TBank_Account* bank = [&] {
        auto account = Sys.NewBankAccount();
        account->Rec.Bank_Account_Number.Assign("12-3456-7890123-00");
        account->Rec.Bank_Account_Name.Assign("Cheque account");
        return Sys.AddBankAccount(std::move(account));
    }();
    // A second payment method is needed so that At(1) picks one other than the first.
    ASSERT_GT(Sys.PaymentMethods.Count(), 1);
    const LRN method = Sys.PaymentMethods.At(1)->GetLRN();

    struct Case {
        const char* What;
        bool OwnRate;
        Money Rate;
    } cases[] = {
        {"own rate beyond what the spin shows", true, 25000},
        {"own rate equal to the company's", true, 1500},
        {"the company's rate", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Building the code from the current count keeps each case's supplier distinct: B0, B1,
        // then B2.
        tSupplier& bolt =
            Listed(std::string("B") + std::to_string(Sys.Suppliers.Count()), "Bolt & Nut");
        bolt.Rec.UseSupplierTaxRate = c.OwnRate;
        bolt.Rec.DefaultTaxRate = c.Rate;
        bolt.Rec.Default_Code.Assign("SALES");
        bolt.Rec.Pay_From_Account = bank->GetLRN();
        bolt.Rec.Payment_Method_LRN = method;
        // A copy of the record before the edit, so that only the name is expected to differ
        // afterwards.
        const Supplier_Rec before = bolt.Rec;
        Log.Entries.clear();
        WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Editing \"Bolt & Nut\"");
            // Editing uses help context 108 and starts on the name, whereas adding uses 101 and
            // starts on the code.
            EXPECT_EQ(dlg.HelpContext(), 108);
            EXPECT_EQ(dlg.focusWidget(), dlg.eName());
            EXPECT_EQ(dlg.cbPayFromAccount()->currentText(), "Cheque account");
            EXPECT_EQ(dlg.eDefaultCode()->text(), "SALES");
            dlg.eName()->setText("Bolt & Nut Ltd");
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        });
        ASSERT_TRUE(EditSupplierDialog(Sys, bolt));
        EXPECT_EQ(bolt.Rec.UseSupplierTaxRate, c.OwnRate);
        EXPECT_EQ(bolt.Rec.DefaultTaxRate, c.Rate);
        EXPECT_EQ(bolt.Rec.Default_Code.Str(), "SALES");
        EXPECT_EQ(bolt.Rec.Pay_From_Account, bank->GetLRN());
        EXPECT_EQ(bolt.Rec.Payment_Method_LRN, method);
        Supplier_Rec expected = before;
        expected.Name.Assign("Bolt & Nut Ltd");
        // A whole-record compare: the rate, its flag, the default code, the bank account and the
        // payment method all come back unchanged.
        EXPECT_TRUE(bolt.Rec == expected); // and nothing else changed
        EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                                   {TChanged::Supplier, TChangeKind::Changed, &bolt}}));
    }
}

TEST_F(SupplierEditDialogTest, ANewCodeMovesTheSupplierToItsSortedPlace) {
    Listed("ACME", "Acme");
    tSupplier& bolt = Listed("BOLT", "Bolt");
    Listed("CRANE", "Crane");
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        dlg.eCode()->clear();
        // Typed in lower case, and the code becomes ZED.
        QTest::keyClicks(dlg.eCode(), "zed");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(EditSupplierDialog(Sys, bolt));
    // Renamed to ZED, the supplier moves after CRANE. FindByCode finds it from the lower-case
    // code.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"ACME", "CRANE", "ZED"}));
    EXPECT_EQ(Sys.Suppliers.FindByCode("zed"), &bolt);
}

TEST_F(SupplierEditDialogTest, TheAccountantsSupplierKeepsItsCode) {
    tSupplier& accountant = Listed("ACCTNT", "Smith & Partners");
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        // The accountant's code edit is disabled, so the focus starts on the name.
        EXPECT_FALSE(dlg.eCode()->isEnabled());
        EXPECT_EQ(dlg.focusWidget(), dlg.eName());
        dlg.eName()->setText("Smith & Jones");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    // Set before the dialog opens. With it on, saving copies the supplier's name back to the
    // company's practice name.
    Sys.CompanyRec.Supplier_From_Practice = true;
    ASSERT_TRUE(EditSupplierDialog(Sys, accountant));
    EXPECT_EQ(accountant.Rec.Code.Str(), "ACCTNT");
    // Kept in step with the company's practice details.
    EXPECT_EQ(Sys.CompanyRec.Practice_Name.Str(), "Smith & Jones");
}

TEST_F(SupplierEditDialogTest, ANoteChangedWhileEditingIsKeptEvenWhenTheDialogIsCancelled) {
    tSupplier& bolt = Listed("BOLT", "Bolt");
    bolt.Rec.Notes = "Old note";
    Log.Entries.clear();
    // Leaving the memo while editing saves the note to the supplier at once, before the dialog
    // closes.
    WhenModal<TSupplierEditDlg>([&bolt, this](TSupplierEditDlg& dlg) {
        dlg.eName()->setText("Renamed");
        // Blanks at either end are no change.
        dlg.Postit()->mNotes()->setPlainText("  Old note ");
        LeaveMemo(*dlg.Postit());
        // The trimmed text equals the old note, so nothing is broadcast.
        EXPECT_TRUE(Log.Entries.empty());
        dlg.Postit()->mNotes()->setPlainText("New note ");
        LeaveMemo(*dlg.Postit());
        // The trailing blank is trimmed, and one Changed broadcast follows straight away.
        EXPECT_EQ(bolt.Rec.Notes, "New note");
        EXPECT_EQ(Log.Entries, (std::vector<TBroadcastLog::TEntry>{
                                   {TChanged::Supplier, TChangeKind::Changed, &bolt}}));
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    // Escape returns false and drops the new name, but the saved note stays.
    EXPECT_FALSE(EditSupplierDialog(Sys, bolt));
    EXPECT_EQ(bolt.Rec.Notes, "New note");
    EXPECT_EQ(bolt.Rec.Name.Str(), "Bolt");
}

TEST_F(SupplierEditDialogTest, EnterMovesToTheNextControlInsteadOfSaving) {
    TSupplierEdit edit(Sys);
    TSupplierEditDlg dlg(Sys);
    dlg.Bind(&edit);
    dlg.show();
    dlg.eCode()->setText("NEW");
    dlg.eName()->setText("New Supplier");
    dlg.eCode()->setFocus();
    // Both Return and Enter move the focus to the next control. Nothing is validated or saved, and
    // the list stays empty.
    QTest::keyClick(dlg.eCode(), Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.eName());
    QTest::keyClick(dlg.eName(), Qt::Key_Enter);
    EXPECT_EQ(dlg.focusWidget(), dlg.eAddress(0));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), mrOk);
    EXPECT_EQ(Sys.Suppliers.Count(), 0);
    dlg.Bind(nullptr);
}

TEST_F(SupplierEditDialogTest, AMissingAccountantIsOfferedInTheDialogAndDroppedWhenCancelled) {
    Sys.CompanyRec.Supplier_From_Practice = true;
    // The cancelled pass runs first, so the saved pass still finds no ACCTNT and opens the add
    // dialog again.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        WhenModal<TSupplierEditDlg>([save](TSupplierEditDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Add a Supplier");
            // The dialog comes pre-filled from the practice details, with the code fixed to
            // ACCTNT.
            EXPECT_EQ(dlg.eCode()->text(), "ACCTNT");
            EXPECT_FALSE(dlg.eCode()->isEnabled());
            EXPECT_EQ(dlg.focusWidget(), dlg.eName());
            EXPECT_EQ(dlg.eName()->text(), "Smith & Partners");
            EXPECT_EQ(dlg.eContact()->text(), "Helen Smith");
            QTest::mouseClick(save ? dlg.btnOK() : dlg.btnCancel(), Qt::LeftButton);
        });
        // The call returns the new supplier when saved and null when cancelled, and FindByCode
        // agrees in both cases.
        tSupplier* accountant = SyncAccountantSupplierDialog(Sys);
        EXPECT_EQ(accountant != nullptr, save);
        EXPECT_EQ(Sys.Suppliers.FindByCode("ACCTNT"), accountant);
    }
    // An existing one takes the practice details without the dialog.
    Sys.CompanyRec.Practice_Name.Assign("Smith & Jones");
    TNoModalWindow noDialog;
    tSupplier* accountant = SyncAccountantSupplierDialog(Sys);
    ASSERT_NE(accountant, nullptr);
    EXPECT_EQ(accountant->Rec.Name.Str(), "Smith & Jones");
    // Still one supplier: the existing one was updated rather than a second one added.
    EXPECT_EQ(Sys.Suppliers.Count(), 1);
}

TEST_F(SupplierEditDialogTest, SavedCompanyDetailsOfferAMissingAccountantInTheSupplierDialog) {
    TSettingsForm settings(Data.Session());
    // As start-up installs it.
    TSupplierDialogOnDemand offer(Sys, &settings);
    // Installs the offer as the editor for a missing accountant. TUninstall resets it to null when
    // the scope ends, even if an ASSERT leaves early.
    SetNewSupplierEditor(&offer);
    struct TUninstall {
        ~TUninstall() { SetNewSupplierEditor(nullptr); }
    } uninstall;
    bool offered = false;
    // The settings action queues the supplier dialog's action, which runs once the settings OK
    // stores the details and opens the supplier dialog.
    WhenModal<TSettingsForm>([&offered](TSettingsForm& form) {
        form.chkSupplierFromPractice()->setChecked(true);
        WhenModal<TSupplierEditDlg>([&offered](TSupplierEditDlg& dlg) {
            offered = true;
            EXPECT_EQ(dlg.eCode()->text(), "ACCTNT");
            EXPECT_EQ(dlg.eName()->text(), "Smith & Partners");
            // Not the hourglass of the details being stored.
            EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                     : Qt::ArrowCursor,
                      Qt::ArrowCursor);
            QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
        });
        QTest::mouseClick(form.btnOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(settings.EditCompanyDetails());
    EXPECT_TRUE(offered);
    tSupplier* accountant = Sys.Suppliers.FindByCode("ACCTNT");
    ASSERT_NE(accountant, nullptr);
    EXPECT_GT(accountant->Rec.LRN, 0);
    // No override cursor is left once the settings form has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The accountant's supplier reached the company file.
    EXPECT_NE(Reloaded()->Suppliers.FindByCode("ACCTNT"), nullptr);

    // Without an installed dialog a missing one is added at once.
    Sys.RemoveSupplier(accountant);
    SetNewSupplierEditor(nullptr);
    TNoModalWindow noDialog;
    // With no editor installed, storing the settings adds the missing accountant directly, named
    // from the practice.
    settings.StoreToCompany();
    accountant = Sys.Suppliers.FindByCode("ACCTNT");
    ASSERT_NE(accountant, nullptr);
    EXPECT_EQ(accountant->Rec.Name.Str(), "Smith & Partners");
}

// The same supplier entered once in the dialog and once by the command line, on one data folder
// (the window lets go of the company lock while the command runs): both are stored alike, and
// an edit made either way lands alike.
TEST_F(SupplierEditDialogTest, TheWindowAndTheCommandLineStoreTheSameSupplier) {
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        dlg.eCode()->setText("WIN");
        dlg.eName()->setText("  Acme & Sons  ");
        dlg.eAddress(0)->setText("1 Quay St");
        dlg.eAddress(1)->setText("Wellington");
        dlg.eContact()->setText("Jo Bloggs");
        dlg.ePhone()->setText("04 123 4567");
        dlg.eMail()->setText("sales@acme.example");
        dlg.eWebsite()->setText("http://www.acme.example");
        dlg.Postit()->mNotes()->setPlainText("  Ring before noon\n");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(AddSupplierDialog(Sys, nullptr));

    const std::string dataDir = Data.DataDir();
    auto viaCli = [&](const std::string& args) {
        // The window releases the company lock around each command so the command can open the
        // same company, then takes the lock back.
        Data.Session().SetCompanyLock(false);
        TCliRun r = RunCli(dataDir, args, "");
        Data.Session().SetCompanyLock(true);
        EXPECT_EQ(r.Status, 0) << args << "\n" << r.Err;
        return r;
    };
    // The command gets the same fields the dialog was given, including the outer blanks and the
    // note's trailing newline.
    viaCli("add-supplier --code CLI --name '  Acme & Sons  ' --address '1 Quay St' "
           "--address Wellington --contact 'Jo Bloggs' --phone '04 123 4567' "
           "--email sales@acme.example --website http://www.acme.example "
           "--note '  Ring before noon\n'");

    auto expectAlike = [&](const char* when, const std::string& name) {
        std::unique_ptr<TCreditorsSystem> stored = Reloaded();
        tSupplier* win = stored->Suppliers.FindByCode("WIN");
        tSupplier* cli = stored->Suppliers.FindByCode("CLI");
        ASSERT_TRUE(win && cli) << when;
        // The records are copied so the differing LRN and code can be aligned before the
        // whole-record compare.
        Supplier_Rec a = win->Rec, b = cli->Rec;
        EXPECT_NE(a.LRN, b.LRN) << when;
        b.LRN = a.LRN;
        b.Code = a.Code;
        EXPECT_TRUE(a == b) << when << ": " << a.Name.Str() << " / " << b.Name.Str();
        EXPECT_EQ(a.Name.Str(), name) << when;
    };
    expectAlike("added", "Acme & Sons");

    // Edited the other way round: the command line first, then the dialog.
    viaCli("edit-supplier WIN --name 'Harbour & Hills' --phone '' --address 'PO Box 9'");
    // Reopening the company brings in what the command line wrote before the dialog edits CLI.
    ASSERT_TRUE(Data.Session().OpenCompany(Sys.CompanyGUID()));
    WhenModal<TSupplierEditDlg>([](TSupplierEditDlg& dlg) {
        dlg.eName()->setText("Harbour & Hills");
        dlg.ePhone()->setText("");
        dlg.eAddress(0)->setText("PO Box 9");
        dlg.eAddress(1)->setText("");
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    });
    tSupplier* cli = Sys.Suppliers.FindByCode("CLI");
    ASSERT_NE(cli, nullptr);
    ASSERT_TRUE(EditSupplierDialog(Sys, *cli));
    expectAlike("edited", "Harbour & Hills");

    // And the command line's supplier list shows the two alike.
    Data.Session().SetCompanyLock(false);
    // The command-line listing is run under the same lock hand-off as viaCli.
    TCliRun list = RunCli(dataDir, "suppliers", "");
    Data.Session().SetCompanyLock(true);
    ASSERT_EQ(list.Status, 0) << list.Err;
    std::vector<std::string> rows;
    std::istringstream lines(list.Out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Harbour & Hills") != std::string::npos) rows.push_back(line);
    ASSERT_EQ(rows.size(), 2u) << list.Out;
    // Once the first three characters, where WIN and CLI differ, are dropped, the two rows must be
    // identical.
    EXPECT_EQ(rows[0].substr(3), rows[1].substr(3));
}
