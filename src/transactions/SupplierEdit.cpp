/*
 * Holds the rules behind the supplier dialog. A TSupplierEdit copies a supplier's record into
 * Fields (Load), checks the edited fields in a fixed order (Validate), builds a record from them
 * and hands it to the company to add or change (Store). While adding, the edit owns the unlisted
 * supplier until Store gives it to the company. The free functions run the dialog and store only
 * when it reports a save, with Busy around storing. The note helpers treat blanks at either end as
 * no change.
 */
#include "transactions/SupplierEdit.h"

#include "common/database/Win1252.h"
#include "common/lib/SysUtils.h"
#include "model/Validation.h"
#include "model/crObj.h"

#include <utility>

const char* const AccountantSupplierCode = "ACCTNT";

const char* const NoteKindSupplier = "a Supplier";
const char* const NoteKindInvoice = "an Invoice";
const char* const NoteKindCreditNote = "a Credit Note";
const char* const NoteKindPayment = "a Payment";

namespace {

// One row per control; Length 0 marks a control that is not a bounded text.
struct TControlInfo {
    const char* Name;
    const char* Caption;
    int Length;
};

// In the order of TSupplierControl.
constexpr TControlInfo ControlInfo[] = {
    {"eCode", "Code:", 8},
    {"eName", "Name:", 60},
    {"eAddressL1", "Address:", 60},
    {"eAddressL2", "", 60},
    {"eAddressL3", "", 60},
    {"eAddressL4", "", 60},
    {"eContact", "Contact name:", 60},
    {"ePhone", "Phone number:", 60},
    {"eFax", "Fax number:", 60},
    {"eMail", "Email address:", 60},
    {"eWebsite", "Website:", 60},
    {"Postit", "", 0},
    {"eDefaultTaxRate", "Tax rate:", 0},
    {"eDefaultCode", "Code the invoice to:", 20},
    {"cbPayFromAccount", "I use this account:", 0},
    {"cbPaymentMethod", "I pay by:", 0},
};

// Indexes by the enum's value, so ControlInfo must keep TSupplierControl's order and count; a new
// control needs a row here.
const TControlInfo& Info(TSupplierControl control) {
    return ControlInfo[static_cast<int>(control)];
}

// Nothing is stored when the dialog is cancelled. Busy(false) runs on both the normal and the
// throwing path, so a failed store never leaves the busy cursor on.
bool RunAndStore(TSupplierEdit& edit, ISupplierEditDialog& dialog) {
    if (!dialog.Execute(edit)) return false;
    dialog.Busy(true);
    try {
        edit.Store();
    } catch (...) {
        dialog.Busy(false);
        throw;
    }
    dialog.Busy(false);
    return true;
}

} // namespace

const char* SupplierControlName(TSupplierControl control) {
    return Info(control).Name;
}

const char* SupplierControlCaption(TSupplierControl control) {
    return Info(control).Caption;
}

int SupplierFieldLength(TSupplierControl control) {
    return Info(control).Length;
}

void TSupplierFields::SetCode(const std::string& text) {
    Code = AnsiUpperCase(text);
}

TSupplierEdit::TSupplierEdit(TCreditorsSystem& system, tSupplier& supplier)
    : FSystem(system), FSupplier(&supplier), FAdding(false) {
    Load();
}

// Delegates to the owning constructor with a blank supplier, so both ways of adding share one
// path.
TSupplierEdit::TSupplierEdit(TCreditorsSystem& system)
    : TSupplierEdit(system, std::make_unique<tSupplier>()) {}

// FNew is declared before FSupplier, so it is initialised first and FNew.get() is already valid
// here.
TSupplierEdit::TSupplierEdit(TCreditorsSystem& system, std::unique_ptr<tSupplier> newSupplier)
    : FSystem(system), FNew(std::move(newSupplier)), FSupplier(FNew.get()), FAdding(true) {
    Load();
}

TSupplierEdit::~TSupplierEdit() = default;

void TSupplierEdit::Load() {
    const Supplier_Rec& rec = FSupplier->Rec;
    Fields.SetCode(rec.Code.Str());
    Fields.Name = rec.Name.Str();
    Fields.Address = {rec.Address_L1.Str(), rec.Address_L2.Str(), rec.Address_L3.Str(),
                      rec.Address_L4.Str()};
    Fields.Contact = rec.Contact_Name.Str();
    Fields.Phone = rec.Phone_No.Str();
    Fields.Fax = rec.Fax_No.Str();
    Fields.EMail = rec.EMail_Address.Str();
    Fields.Website = rec.Website.Str();
    Fields.Notes = rec.Notes;
    // A supplier without its own rate shows the company's rate, which StoredRecord then treats as
    // no change.
    Fields.TaxRate =
        rec.UseSupplierTaxRate ? rec.DefaultTaxRate : FSystem.CompanyRec.DefaultTaxRate;
    Fields.DefaultCode = rec.Default_Code.Str();
    // The combos select only what still exists.
    Fields.PayFromAccount =
        FSystem.BankAccounts.FindByLRN(rec.Pay_From_Account) ? rec.Pay_From_Account : NoLRN;
    Fields.PaymentMethod =
        FSystem.PaymentMethods.FindByLRN(rec.Payment_Method_LRN) ? rec.Payment_Method_LRN : NoLRN;
    // Code was upper-cased by SetCode, so a stored "acctnt" also disables the code edit.
    FCodeEnabled = Fields.Code != AccountantSupplierCode;
}

std::string TSupplierEdit::Title() const {
    if (IsAdding()) return "Add a Supplier";
    return "Editing \"" + FSupplier->Rec.Name.Str() + "\"";
}

int TSupplierEdit::HelpContext() const {
    return IsAdding() ? 101 : 108;
}

TSupplierControl TSupplierEdit::FirstFocus() const {
    return IsAdding() && FCodeEnabled ? TSupplierControl::Code : TSupplierControl::Name;
}

// Checks run in dialog order and the first failure wins. The code is compared upper-cased
// throughout.
std::optional<TSupplierFailure> TSupplierEdit::Validate() {
    using C = TSupplierControl;
    const std::string code = AnsiUpperCase(Fields.Code);
    if (TrimText(code).empty())
        return TSupplierFailure{C::Code, "You must enter a unique code for the supplier"};
    std::string message;
    if (!ValidateCode(code, message)) return TSupplierFailure{C::Code, message};
    if (TrimText(Fields.Name).empty())
        return TSupplierFailure{C::Name, "You must enter a name for the supplier"};
    if (FCodeEnabled) {
        if (code == AccountantSupplierCode)
            return TSupplierFailure{C::Code, "This supplier code cannot be used"};
        // The list orders codes without regard to case: another letter case is the same code.
        const tSupplier* holder = FSystem.Suppliers.FindByCode(code);
        // When adding, any holder is a clash. When editing, only a different supplier is, so
        // keeping one's own code passes.
        if (holder && (IsAdding() || holder != FSupplier))
            return TSupplierFailure{C::Code, "This supplier code already exists"};
    } else if (code != AnsiUpperCase(FSupplier->Rec.Code.Str())) {
        // Only a caller that ignores the disabled edit gets here (the command line).
        return TSupplierFailure{C::Code, "This supplier code cannot be changed"};
    }
    if (!ValidateEmail(Fields.EMail, message)) return TSupplierFailure{C::EMail, message};
    const bool websiteOk = ValidateWebAddress(Fields.Website, message);
    if (!websiteOk) return TSupplierFailure{C::Website, message};
    // The dialog keeps the account out of sight: one stored before it left the chart (or was
    // closed to posting) must not stop the supplier's other details being saved.
    const bool accountKept = !IsAdding() && Fields.DefaultCode == FSupplier->Rec.Default_Code.Str();
    if (FSystem.CompanyRec.Use_Chart && !Fields.DefaultCode.empty() && !accountKept) {
        if (!FSystem.Chart.AccountExists(Fields.DefaultCode))
            return TSupplierFailure{C::DefaultCode, "This account code does not exist"};
        if (!FSystem.Chart.IsPostingAllowed(Fields.DefaultCode))
            return TSupplierFailure{C::DefaultCode, "You cannot code to this account"};
    }
    return std::nullopt;
}

Supplier_Rec TSupplierEdit::StoredRecord() const {
    // Starts from the stored record so parts the dialog does not show are kept.
    Supplier_Rec rec = FSupplier->Rec;
    const std::string code = AnsiUpperCase(Fields.Code);
    // The code is assigned only when it differs, so an equal code is left untouched.
    if (rec.Code.View() != code) rec.Code.Assign(code);
    rec.Notes = TrimText(Fields.Notes);
    rec.Name.Assign(TrimText(Fields.Name));
    rec.Address_L1.Assign(Fields.Address[0]);
    rec.Address_L2.Assign(Fields.Address[1]);
    rec.Address_L3.Assign(Fields.Address[2]);
    rec.Address_L4.Assign(Fields.Address[3]);
    rec.Contact_Name.Assign(Fields.Contact);
    rec.Phone_No.Assign(Fields.Phone);
    rec.Fax_No.Assign(Fields.Fax);
    rec.EMail_Address.Assign(Fields.EMail);
    rec.Website.Assign(Fields.Website);
    // A rate other than the company's becomes the supplier's own; the company's rate is kept
    // only by a supplier that already had its own.
    if (Fields.TaxRate != FSystem.CompanyRec.DefaultTaxRate) {
        rec.UseSupplierTaxRate = true;
        rec.DefaultTaxRate = Fields.TaxRate;
    } else if (rec.UseSupplierTaxRate) {
        rec.DefaultTaxRate = Fields.TaxRate;
    }
    // NoLRN means nothing selected, so the stored number stays. Load turned a vanished account or
    // method into NoLRN, so such a number survives a save.
    if (Fields.PayFromAccount != NoLRN) rec.Pay_From_Account = Fields.PayFromAccount;
    if (Fields.PaymentMethod != NoLRN) rec.Payment_Method_LRN = Fields.PaymentMethod;
    rec.Default_Code.Assign(Fields.DefaultCode);
    return rec;
}

void TSupplierEdit::Store() {
    Supplier_Rec rec = StoredRecord();
    // The company system numbers, inserts or re-sorts, broadcasts, keeps the practice details in
    // step with the accountant's supplier and saves.
    if (IsAdding()) {
        FNew->Rec = rec;
        // AddSupplier takes FNew's supplier; FSupplier now points at the listed one.
        FSupplier = FSystem.AddSupplier(std::move(FNew));
    } else {
        FSystem.ChangeSupplier(FSupplier, rec);
    }
    // Set only when the add or change returned without throwing.
    FStored = true;
}

void TSupplierEdit::NoteChanged(const std::string& text) {
    // Fields always takes the text, so a later Store saves it too. While adding nothing is listed
    // yet, so nothing is written here.
    Fields.Notes = text;
    if (IsAdding()) return;
    std::string note = TrimText(text);
    // Only a trimmed text that differs from the stored note is written.
    if (note != FSupplier->Rec.Notes) FSystem.ChangeNote(FSupplier, note);
}

bool EditSupplier(TCreditorsSystem& system, tSupplier& supplier, ISupplierEditDialog& dialog) {
    TSupplierEdit edit(system, supplier);
    return RunAndStore(edit, dialog);
}

tSupplier* AddSupplier(TCreditorsSystem& system, ISupplierEditDialog& dialog) {
    TSupplierEdit edit(system);
    // Store moved FNew out, so destroying edit leaves the returned supplier alive.
    return RunAndStore(edit, dialog) ? &edit.Supplier() : nullptr;
}

tSupplier* SyncAccountantSupplier(TCreditorsSystem& system, ISupplierEditDialog& dialog) {
    // An existing accountant's supplier takes the practice details at once; a new one is
    // offered to the dialog, which adds it when the user saves it.
    return system.SyncAccountantSupplier([&](std::unique_ptr<tSupplier> supplier) -> tSupplier* {
        TSupplierEdit edit(system, std::move(supplier));
        return RunAndStore(edit, dialog) ? &edit.Supplier() : nullptr;
    });
}

// Example: "  Paid " against "Paid" is no change.
bool NoteTextChanged(const std::string& lastText, const std::string& memoText) {
    return TrimText(memoText) != TrimText(lastText);
}

bool ApplyEditedNote(std::string& note, const std::string& memoText) {
    // On no change the note is left as it was.
    if (!NoteTextChanged(note, memoText)) return false;
    note = TrimText(memoText);
    return true;
}
