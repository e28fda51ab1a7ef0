#pragma once

#include "common/Values.h"
#include "transactions/ScreenRequest.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TBank_Account;
class TCreditorsSystem;
class TDBItem;
struct TChange;
enum class TChangeKind;
class TInvoice;
class TPayment;
class TPaymentMethod;
class tSupplier;

// The rules of the payment screen: which invoices and credit notes a payment can settle, how
// ticks and typed amounts allocate money to them, the payment method and bank account, the
// checks before posting, posting itself and changing a posted payment. The window binds its
// controls to this class and the command line drives the same calls, so both pay the same
// sums and give the same messages. Texts are Windows-1252.

// --- Modes, origins and controls ------------------------------------------------------------

// The modes and origins are the screen requests' (ScreenRequest.h); the origin TransactionList
// is the payment list.

enum class TReturnScreen { PaymentList, SupplierScreen, InvoiceList, CreditNoteList };

enum class TPaymentControl {
    Supplier,
    Date,
    PaymentMethod,
    BankAccount,
    Reference,
    InvoiceTotal,
    CreditNoteTotal,
    PaymentTotal,
    Invoices,
    Credits,
    Note,
};

// "cbSupplier", "eDate", "cbPaymentMethod", "cbBankAccount", "eReference", "cxInvoiceTotal",
// "cxCreditNoteTotal", "cxPayment", "gdInvoices", "gdCredits", "Postit".
const char* PaymentControlName(TPaymentControl control);

// Most characters the reference edit takes; a posted reference keeps at most 20.
constexpr int PaymentReferenceEditLength = 12;
constexpr int PaymentReferenceLength = 20;

// --- The grids ----------------------------------------------------------------------------

enum TInvoiceColumn : int {
    icDate = 0,
    icReference,
    icTotal,
    icDiscount,
    icBalance,
    icPayInFull,
    icUseDiscount,
    icAmountPaid,
    InvoiceColumnCount
};

enum TCreditColumn : int { ccDate = 0, ccReference, ccUseCredit, ccAmount, CreditColumnCount };

enum class TCellAlignment { Left, Right, Center };

struct TPaymentGridColumn {
    const char* Name;  // "InvDate", ...
    const char* Title; // "Date", ...
    int Width;
    TCellAlignment Alignment;
    bool Stretches;
    bool CheckBox;
};

// One invoice row: the invoice and what the user allocated to it. A zero amount shows an
// empty cell.
struct TInvoiceRow {
    TInvoice* Invoice = nullptr;
    bool PayInFull = false;
    bool UseDiscount = false;
    Money AmountPaid = 0;
};

struct TCreditRow {
    TInvoice* CreditNote = nullptr;
    bool UseCredit = false;
};

enum class TPaymentGrid { Invoices, Credits };

// The grid cell that is current (the window gives it the focus).
struct TPaymentCell {
    TPaymentGrid Grid = TPaymentGrid::Invoices;
    int Row = 0;
    int Column = 0;
    bool operator==(const TPaymentCell&) const = default;
};

// --- Failures ------------------------------------------------------------------------------

enum class TPaymentFailureKind {
    Hint,          // an alert hint under the control (in a grid: under the cell)
    MessageBox,    // an information box captioned "Save Payment"
    InvalidCoding, // the warning box "Invalid Payment" with OK (correct the coding) and Cancel
};

struct TPaymentFailure {
    TPaymentFailureKind Kind = TPaymentFailureKind::Hint;
    TPaymentControl Control = TPaymentControl::Supplier;
    int Row = -1;        // the grid row concerned, or -1
    int Column = -1;     // the grid column of a hint, or -1
    std::string Caption; // of a message box
    std::string Message;
    TInvoice* Item = nullptr; // the invoice or credit note whose coding is invalid

    const char* ControlName() const { return PaymentControlName(Control); }
};

// --- What the window shows besides the grids ---------------------------------------------

struct TPaymentControlStates {
    bool LayoutEnabled = true; // supplier, date and the rest of the layout: new payments only
    bool GridsVisible = true;
    bool VoidGroupVisible = false;
    bool SaveVisible = true; // "&Save"
    bool SaveEnabled = true;
    bool SaveAndNewVisible = true; // "Save && Add &New"
    std::string FinishedCaption;   // "Cancel" or "&OK"
    bool FinishedDefault = false;
    // The method controls.
    bool BankAccountEnabled = true;
    bool PaymentMethodEnabled = true;
    bool ReferenceEnabled = true;
    std::string BankAccountHint;  // the set-up hint while the company has no bank account
    std::string ReferenceCaption; // "Reference:" or "Cheque number:"
    // While "Cash" is selected the method combo is disabled unless it has the focus, and the
    // bank-account combo is no Tab stop.
    bool CashSelected = false;
};

// What a notification asks the window to refresh.
enum TPaymentRefresh : unsigned {
    prNone = 0,
    prSuppliers = 1u << 0,      // the supplier combo
    prInvoiceGrid = 1u << 1,    // the invoice rows
    prCreditGrid = 1u << 2,     // the credit rows
    prTotals = 1u << 3,         // the three totals
    prMethodControls = 1u << 4, // the two combos, their selection and the reference caption
    prBankAccounts = 1u << 5,   // the bank-account combo's items
    prPaymentMethods = 1u << 6, // the payment-method combo's items
    prTitle = 1u << 7,
    prAll = 0xFFu,
};

// --- How the rules ask and tell ------------------------------------------------------------

class IPaymentEntryDialogs {
public:
    virtual ~IPaymentEntryDialogs() = default;
    // "Abandon Changes": "Changes have not been saved" with "Save" (default) and "Cancel";
    // true for "Save".
    virtual bool AskSaveChanges() = 0;
    // Shows a failure where it belongs. For an "Invalid Payment" box: true for OK.
    virtual bool ShowFailure(const TPaymentFailure& failure) = 0;
    // Around posting (the hourglass cursor).
    virtual void Busy(bool on) {}
};

// What the window does after a button or an open request.
enum class TPaymentNext {
    Stay,          // stay as it is (shown, kept, or a failure was shown)
    Return,        // post the return request (ReturnScreen)
    CorrectCoding, // post the edit request, origin PaymentEntry, for the outcome's Item
};

struct TPaymentOutcome {
    TPaymentNext Next = TPaymentNext::Stay;
    TInvoice* Item = nullptr;   // CorrectCoding: the invoice or credit note to edit
    TPayment* Posted = nullptr; // the payment posted or changed on the way, if any
    bool Opened = false;        // an open request set the screen up anew
};

// --- The screen's rules ------------------------------------------------------------------

class TPaymentEntry {
public:
    // The company stays the caller's and must outlive the rules.
    explicit TPaymentEntry(TCreditorsSystem& system);
    TPaymentEntry(const TPaymentEntry&) = delete;
    TPaymentEntry& operator=(const TPaymentEntry&) = delete;

    TCreditorsSystem& System() const { return FSystem; }

    // The open request: mode, origin and, for a new payment, none, a supplier to select, an
    // invoice to pay in full or a credit note to use; for edit and view the payment (a payment
    // that cannot be edited, being voided or of a supplier marked deleted, opens for viewing).
    // First a pending coding correction is returned to (the rest of the request is dropped),
    // or unsaved input is offered for saving.
    TPaymentOutcome Open(TEntryMode mode, TEntryOrigin origin, TDBItem* object,
                         IPaymentEntryDialogs& dialogs);
    // The same for a request from the main window, its record looked up in the company now. A
    // request whose record the company no longer holds is dropped: nothing changes (Stay, not
    // Opened).
    TPaymentOutcome Open(const TScreenRequest& request, IPaymentEntryDialogs& dialogs);
    // The new, empty state.
    void ClearPayment();

    TEntryMode Mode() const { return FMode; }
    bool IsExisting() const { return FExisting; }
    bool CanChangeMethod() const { return FCanChangeMethod; }
    TEntryOrigin Origin() const { return FOrigin; }
    TReturnScreen ReturnScreen() const;
    TPayment* Payment() const { return FPayment; }
    bool IsVoided() const;

    // Company name + " - Enter a new payment", " - Edit payment" or " - View payment".
    std::string Title() const;
    TPaymentControlStates ControlStates() const;

    // --- Supplier -----------------------------------------------------------------------
    // The suppliers the combo lists: the payment's own for a stored payment, else those that
    // can be paid.
    std::vector<tSupplier*> SupplierChoices() const;
    // Whether the supplier is one of SupplierChoices (the supplier combo's filter).
    bool AdmitsSupplier(tSupplier* supplier) const;
    tSupplier* Supplier() const { return FSupplier; }
    // Choosing a supplier (ignored for a stored payment): the grids list its open invoices
    // and unused credit notes, its last-used bank account and method are applied. Null
    // empties the grids.
    void SelectSupplier(tSupplier* supplier);

    // --- Payment details ----------------------------------------------------------------
    Date PaymentDate() const { return FDate; }
    // NoDate stands for an empty or unreadable date edit.
    void SetPaymentDate(Date date) { FDate = date; }
    const std::string& Reference() const { return FReference; }
    // As the edit takes it: at most PaymentReferenceEditLength characters.
    void SetReference(const std::string& text);
    const std::string& Note() const { return FNote; }
    // The note frame's text changed: a stored payment's note is changed at once.
    void NoteChanged(const std::string& text);

    TBank_Account* BankAccount() const { return FBankAccount; }
    TPaymentMethod* PaymentMethod() const { return FPaymentMethod; }
    // "Cash" goes with no bank account and every other method needs one. Either number may
    // be unknown (NoLRN or no such record).
    void SelectMethodAndAccount(LRN bankAccountLRN, LRN paymentMethodLRN);
    // Choosing in the combos; null chooses nothing.
    void ChooseBankAccount(TBank_Account* account);
    void ChoosePaymentMethod(TPaymentMethod* method);
    // The set-up dialogs made a new account or method from the screen.
    void BankAccountAdded(TBank_Account* account);
    void PaymentMethodAdded(TPaymentMethod* method);

    // The date of the void and its reason ("dd/mm/yy"), for a voided payment.
    std::string VoidDateText() const;
    std::string VoidReason() const;

    // --- The grids ----------------------------------------------------------------------
    static const std::array<TPaymentGridColumn, InvoiceColumnCount>& InvoiceColumns();
    static const std::array<TPaymentGridColumn, CreditColumnCount>& CreditColumns();
    const std::vector<TInvoiceRow>& InvoiceRows() const { return FInvoiceRows; }
    const std::vector<TCreditRow>& CreditRows() const { return FCreditRows; }
    int FindInvoiceRow(const TInvoice* invoice) const;
    int FindCreditRow(const TInvoice* creditNote) const;
    // Cell texts; check-box cells are empty.
    std::string InvoiceCellText(int row, int column) const;
    std::string CreditCellText(int row, int column) const;
    // Balance due of the row's invoice.
    Money InvoiceBalance(int row) const;
    // Nothing paid on it yet and a discount above zero.
    bool DiscountUsable(int row) const;
    // Its discount date lies before the session date (shown in red).
    bool DiscountExpired(int row) const;
    bool CanEditInvoiceCell(int row, int column) const;
    bool CanEditCreditCell(int row, int column) const;

    std::optional<TPaymentCell> CurrentCell() const { return FCurrentCell; }
    void SetCurrentCell(std::optional<TPaymentCell> cell) { FCurrentCell = cell; }
    // Entering a grid: its first row's check box; none for an empty grid (focus passes on).
    std::optional<TPaymentCell> EnterGrid(TPaymentGrid grid);

    // A click on "Pay in Full" or "Use Discount": the box flips and the row follows. False
    // (nothing changed) for a cell that cannot be edited.
    bool ClickInvoiceCheckBox(int row, int column);
    // A typed amount paid. A negative amount is refused and the cell emptied, an amount above
    // the balance refused and the cell set to the balance; the hint is given back. Then the
    // edit ends: an amount other than the balance clears both ticks.
    std::optional<TPaymentFailure> TypeAmountPaid(int row, Money amount);
    // A click on "Use Credit". False for a cell that cannot be edited.
    bool ClickCreditCheckBox(int row);

    // --- Totals -------------------------------------------------------------------------
    Money InvoiceTotal() const { return FInvoiceTotal; }
    Money CreditNoteTotal() const { return FCreditNoteTotal; }
    Money PaymentTotal() const { return FPaymentTotal; }
    std::string TotalText(Money amount) const;
    void RecalcTotals();

    // --- Saving -------------------------------------------------------------------------
    // The checks of both save buttons in their order; the first failure, or none. A bad date
    // is kept, for the user to mend.
    std::optional<TPaymentFailure> ValidatePayment();
    // Their first check: a supplier chosen and, for a new payment, not one marked deleted.
    std::optional<TPaymentFailure> ValidateSupplier() const;
    // After ValidatePayment passed: posts a new payment, or changes what a stored payment
    // allows; saves the company. The payment posted or changed.
    TPayment* PostPayment(IPaymentEntryDialogs* dialogs = nullptr);
    bool HasUnsavedChanges() const;

    // "&Save": validate, post, clear and return.
    TPaymentOutcome SaveAndExit(IPaymentEntryDialogs& dialogs);
    // "Save && Add &New": validate, post and clear; the screen stays for the next payment.
    TPaymentOutcome SaveAndNew(IPaymentEntryDialogs& dialogs);
    // "Cancel" / "&OK": clear and return at once, without asking.
    TPaymentOutcome Finish();

    // The row awaiting a coding correction, or -1.
    int FixInvoiceRow() const { return FFixInvoiceRow; }
    int FixCreditRow() const { return FFixCreditRow; }

    // Takes a change notification of the company; says what to refresh (TPaymentRefresh bits).
    unsigned HandleBroadcast(const TChange& change);

    // Message texts.
    // "Supplier \"...\" is marked deleted and cannot be paid"
    static std::string MarkedDeletedText(const std::string& name);
    static std::string CreditAmountText();
    static std::string NothingToPayText();
    static std::string InvalidInvoiceCodingText();
    static std::string InvalidCreditCodingText();

private:
    void LoadPayment(TPayment* payment);
    void FillFromSupplier();
    TInvoiceRow PaintInvoiceRow(TInvoice* invoice) const;
    bool AdmitsInvoice(TInvoice* item) const;
    bool AdmitsCredit(TInvoice* item) const;
    unsigned InvoiceChanged(TChangeKind kind, TInvoice* item);
    void SortRows();
    bool HasInvalidCoding(const TInvoice& item, bool trimCodes) const;
    // Shows a failure and follows the user's answer to an "Invalid Payment" box.
    TPaymentOutcome Failed(const TPaymentFailure& failure, IPaymentEntryDialogs& dialogs);
    TPaymentOutcome Save(IPaymentEntryDialogs& dialogs, bool exit);

    TCreditorsSystem& FSystem;
    TEntryMode FMode = TEntryMode::New;
    TPayment* FPayment = nullptr;
    bool FExisting = false;
    bool FCanChangeMethod = true;
    TEntryOrigin FOrigin = TEntryOrigin::TransactionList;
    int FFixInvoiceRow = -1;
    int FFixCreditRow = -1;

    tSupplier* FSupplier = nullptr;
    Date FDate = NoDate;
    std::string FReference;
    std::string FNote;
    TBank_Account* FBankAccount = nullptr;
    TPaymentMethod* FPaymentMethod = nullptr;

    std::vector<TInvoiceRow> FInvoiceRows;
    std::vector<TCreditRow> FCreditRows;
    std::optional<TPaymentCell> FCurrentCell;
    Money FInvoiceTotal = 0;
    Money FCreditNoteTotal = 0;
    Money FPaymentTotal = 0;
};
