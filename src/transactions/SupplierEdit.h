#pragma once

#include "common/Values.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class ISupplierEditDialog;
class TCreditorsSystem;
class tSupplier;
struct Supplier_Rec;

// The rules of the supplier dialog: what it shows, how it checks and stores a supplier, and
// the accountant's supplier. The dialog binds its controls to TSupplierEdit::Fields, shows a
// failure of Validate as an alert at the control it names, and leaves storing to the flows
// below. Texts are Windows-1252.

// The code of the supplier that stands for the company's accountant.
extern const char* const AccountantSupplierCode; // "ACCTNT"

// The dialog's controls, in the order of the dialog.
enum class TSupplierControl {
    Code,
    Name,
    Address1,
    Address2,
    Address3,
    Address4,
    Contact,
    Phone,
    Fax,
    EMail,
    Website,
    Notes,
    TaxRate,
    DefaultCode,
    PayFromAccount,
    PaymentMethod,
};

// "eCode", "eName", "eAddressL1" … "eWebsite", "Postit", "eDefaultTaxRate", "eDefaultCode",
// "cbPayFromAccount", "cbPaymentMethod".
const char* SupplierControlName(TSupplierControl control);
// The label beside the control ("Code:", "Address:" for the first address line, "" for the
// other three); "" for controls without one of their own.
const char* SupplierControlCaption(TSupplierControl control);
// Most characters the control holds; 0 when unbounded or not a text.
int SupplierFieldLength(TSupplierControl control);

// What the dialog's controls hold.
struct TSupplierFields {
    std::string Code; // the edit holds upper case only: set it through SetCode
    std::string Name;
    std::array<std::string, 4> Address;
    std::string Contact;
    std::string Phone;
    std::string Fax;
    std::string EMail;
    std::string Website;
    std::string Notes;
    Money TaxRate = 0; // hundredths of a percent: the spin value × 100
    std::string DefaultCode;
    LRN PayFromAccount = NoLRN; // NoLRN: nothing selected
    LRN PaymentMethod = NoLRN;

    // The code as the upper-case-only edit shows it.
    void SetCode(const std::string& text);
};

// The first check that failed: its message goes to the control.
struct TSupplierFailure {
    TSupplierControl Control;
    std::string Message;

    const char* ControlName() const { return SupplierControlName(Control); }
};

class TSupplierEdit {
public:
    // Editing a supplier of the company's list.
    TSupplierEdit(TCreditorsSystem& system, tSupplier& supplier);
    // Adding a blank supplier.
    explicit TSupplierEdit(TCreditorsSystem& system);
    // Adding: the new supplier (not numbered, not listed) is held until Store lists it.
    TSupplierEdit(TCreditorsSystem& system, std::unique_ptr<tSupplier> newSupplier);
    ~TSupplierEdit();
    TSupplierEdit(const TSupplierEdit&) = delete;
    TSupplierEdit& operator=(const TSupplierEdit&) = delete;

    bool IsAdding() const { return FAdding; }
    // The supplier edited; after an add was stored, the one in the list.
    tSupplier& Supplier() const { return *FSupplier; }
    bool Stored() const { return FStored; }

    // "Editing \"" + name + "\"", or "Add a Supplier".
    std::string Title() const;
    // 108 editing, 101 adding.
    int HelpContext() const;
    // The name when editing or for the accountant's supplier, else the code.
    TSupplierControl FirstFocus() const;
    // The accountant's supplier keeps its code: the code edit is disabled.
    bool CodeEnabled() const { return FCodeEnabled; }

    // Loaded from the supplier when the rules are made; the dialog reads and writes them.
    TSupplierFields Fields;

    // The checks of "&Save" in their order; none when all pass. The web address is put back
    // into Fields normalised in any case.
    std::optional<TSupplierFailure> Validate();
    // After Validate passed: stores the fields, lists or re-sorts the supplier, broadcasts,
    // copies the accountant's supplier to the practice details and saves the company.
    void Store();
    // The note frame reported a change: while a stored supplier is edited it is written at
    // once and broadcast, and stays even when the dialog is then cancelled.
    void NoteChanged(const std::string& text);

private:
    void Load();
    // The record the fields make of the supplier's record.
    Supplier_Rec StoredRecord() const;

    TCreditorsSystem& FSystem;
    std::unique_ptr<tSupplier> FNew;
    tSupplier* FSupplier;
    bool FAdding;
    bool FCodeEnabled = true;
    bool FStored = false;
};

// How the flows run the dialog: the window shows it modally and answers true once "&Save"
// found the fields valid; false when it was cancelled.
class ISupplierEditDialog {
public:
    virtual ~ISupplierEditDialog() = default;
    virtual bool Execute(TSupplierEdit& edit) = 0;
    // Around storing (the hourglass cursor).
    virtual void Busy(bool on) {}
};

// Runs the dialog on the supplier; true when it was saved.
bool EditSupplier(TCreditorsSystem& system, tSupplier& supplier, ISupplierEditDialog& dialog);
// Runs the dialog on a blank supplier; the new supplier when it was saved, else null.
tSupplier* AddSupplier(TCreditorsSystem& system, ISupplierEditDialog& dialog);
// After the company details were saved with the supplier from the practice on: the
// accountant's supplier takes the practice details and is broadcast as changed; a missing one
// is offered in the dialog with them and dropped when that is cancelled. The supplier, or null.
tSupplier* SyncAccountantSupplier(TCreditorsSystem& system, ISupplierEditDialog& dialog);

// Notes.

// The kind texts the note dialog is given.
extern const char* const NoteKindSupplier;   // "a Supplier"
extern const char* const NoteKindInvoice;    // "an Invoice"
extern const char* const NoteKindCreditNote; // "a Credit Note"
extern const char* const NoteKindPayment;    // "a Payment"

// Whether the memo's text counts as a change of the last text: blanks at either end do not.
bool NoteTextChanged(const std::string& lastText, const std::string& memoText);
// The note dialog was saved with memoText: when it counts as a change, the note becomes the
// trimmed text and the result is true.
bool ApplyEditedNote(std::string& note, const std::string& memoText);
