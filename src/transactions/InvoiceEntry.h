#pragma once

#include "common/Values.h"
#include "transactions/ScreenRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TCreditorsSystem;
class TDBItem;
struct TChange;
class TInvoice;
class tSupplier;

// The rules of the invoice and credit-note entry screen: the header, the coded lines and the
// net/gross mode, the recalculation that keeps the lines in step with the header, the checks of
// the save buttons, storing through the company's change operations, and when the entry holds
// unsaved input. The screen binds its controls to this class and calls one operation per user
// action; the command line plays the user on the same class, so both give the same results and
// messages. Texts are Windows-1252.

enum class TEntryKind { Invoice, CreditNote };

enum class TEntryControl {
    Date,
    Supplier,
    Reference,
    Total,
    Tax,
    DateDue,
    DiscountCheck,
    DiscountAmount,
    DiscountDate,
    Net,
    Gross,
    Note,
    Lines,
    Save,
    SaveAndNew,
    Cancel,
};

// "eDate", "cbSupplier", "eReference", "eTotal", "eTax", "eDateDue", "cbDiscount", "eDiscount",
// "eDiscountDate", "rbNet", "rbGross", "Postit", "gdLines", "btnSaveExit", "btnSaveAndNew",
// "btncanceled".
const char* EntryControlName(TEntryControl control);

// The columns of the line grid.
enum TLineColumn : int { lcChart = 0, lcDesc, lcAmount, lcTax, lcTotal, LineColumnCount };

// One row of the line grid. A money cell without a value is empty on the screen and reads as 0.
struct TEntryLine {
    std::string AccountCode; // as typed, without mark-up
    bool CodeValid = true;   // an invalid code is shown in red
    std::string Description;
    std::optional<Money> Amount; // net or gross, as the mode says
    std::optional<Money> Tax;
    std::optional<Money> Total; // amount + tax, shown in net mode only

    Money AmountValue() const { return Amount.value_or(0); }
    Money TaxValue() const { return Tax.value_or(0); }
};

// A check that failed: its message goes to the control, or for the grid to the cell at Row and
// Column, which is selected.
struct TEntryFailure {
    TEntryControl Control;
    std::string Message;
    int Row = -1;
    int Column = -1;

    const char* ControlName() const { return EntryControlName(Control); }
};

// Answers of the "Abandon Changes" question.
enum class TAbandonAnswer { Save, Cancel };

// How the rules ask the user; the window shows its dialogs, tests and the command line answer.
class IInvoiceEntryDialogs {
public:
    virtual ~IInvoiceEntryDialogs() = default;
    // The message box of Cancel (caption, information icon, OK and Cancel); true for OK.
    virtual bool ConfirmCancel(const std::string& caption, const std::string& text) = 0;
    // The question dialog titled title, asking text, with "Save" (default) and "Cancel".
    virtual TAbandonAnswer AskAbandon(const std::string& title, const std::string& text) = 0;
    // The chart screen as the account picker; the chosen code, or none when not confirmed.
    virtual std::optional<std::string> SelectAccountCode(const std::string& title,
                                                         const std::string& initialCode) = 0;
    // Around saving (the hourglass cursor); off again also when saving fails.
    virtual void Busy(bool on) {}
};

// What a change notification asks the screen to refresh.
struct TEntryRefresh {
    bool Captions = false;      // title, captions, column headers and widths
    bool SupplierList = false;  // refill the supplier combo
    bool SupplierEntry = false; // repaint the notified supplier's entry of the combo
    bool Entry = false;         // the entry was cleared: every control
};

// What became of an open request.
enum class TRequestResult {
    Ignored, // the other screen's request
    Dropped, // the held input could not be saved: the screen stays on it
    Opened,
};

class TInvoiceEntry {
public:
    // The company stays the caller's and must outlive the rules. The entry starts new, empty and
    // in net mode.
    TInvoiceEntry(TCreditorsSystem& system, TEntryKind kind);
    TInvoiceEntry(const TInvoiceEntry&) = delete;
    TInvoiceEntry& operator=(const TInvoiceEntry&) = delete;

    TCreditorsSystem& System() const { return FSystem; }
    TEntryKind Kind() const { return FKind; }
    bool IsCreditNote() const { return FKind == TEntryKind::CreditNote; }
    TEntryMode Mode() const;
    bool ReadOnly() const { return FReadOnly; }
    TEntryOrigin Origin() const { return FOrigin; }
    // The invoice or credit note edited or viewed; null while a new one is entered.
    TInvoice* Transaction() const { return FTransaction; }

    // --- Opening and leaving -------------------------------------------------------------------

    // The request this screen handles (EnterInvoice or EnterCreditNote).
    TScreenAction OpenAction() const;
    // An open request from the main window: the other screen's request is ignored, and so is
    // one whose record the company no longer holds or an edit or view without a transaction;
    // otherwise held input goes through ConfirmAbandon first, and a failed save there drops
    // the request (failure set). The record is the supplier to preselect (new) or the
    // transaction (edit, view), looked up in the company now.
    TRequestResult HandleRequest(const TScreenRequest& request, IInvoiceEntryDialogs& dialogs,
                                 std::optional<TEntryFailure>* failure = nullptr);
    // The three modes without the question, as a request opens them.
    void OpenNew(tSupplier* supplier, TEntryOrigin origin);
    void OpenEdit(TInvoice& transaction, TEntryOrigin origin);
    void OpenView(TInvoice& transaction, TEntryOrigin origin);
    // The control that has the focus when the screen shows.
    TEntryControl InitialFocus() const;
    // Where the screen returns: the supplier screen, payment entry or its list.
    TScreenAction ReturnRequest() const;

    // "&Save": the checks, then saving and clearing; the screen then posts ReturnRequest.
    std::optional<TEntryFailure> SaveAndExit(IInvoiceEntryDialogs& dialogs);
    // "Save && Add &New": the same, but the screen stays on a cleared new entry.
    std::optional<TEntryFailure> SaveAndNew(IInvoiceEntryDialogs& dialogs);
    // "Cancel" / "&OK": asks first when input would be lost; true when the entry was cleared
    // and the screen posts ReturnRequest, false when the user went back to the entry.
    bool Cancel(IInvoiceEntryDialogs& dialogs);
    // Before another request replaces the entry: true when it may proceed (nothing held, the
    // input discarded, or saved); false with the failure when saving was asked and failed.
    bool ConfirmAbandon(IInvoiceEntryDialogs& dialogs,
                        std::optional<TEntryFailure>* failure = nullptr);
    bool HasUnsavedChanges() const;

    static const char* CancelCaption();   // "Cancel"
    static const char* CancelQuestion();  // "If you exit now you will lose your changes, ..."
    static const char* AbandonTitle();    // "Abandon Changes"
    static const char* AbandonQuestion(); // "Changes have not been saved"
    static const char* LookupTitle();     // "Select an Account Code"

    // --- What the screen shows ------------------------------------------------------------------

    // "invoice" or "credit note".
    const char* KindWord() const;
    // 123 invoices, 126 credit notes.
    int HelpContext() const;
    std::string TaxName() const;
    // Company name (each "&" doubled) + " - Enter a new " / " - View " / " - Edit " + kind word.
    std::string Title() const;
    // The caption beside or on a control ("Date:", "Total to pay:", "GST:", "Net (excludes GST)",
    // "&Save", "&OK" …); "" for controls without one.
    std::string Caption(TEntryControl control) const;
    // "Enter amounts:    ", the caption of the net/gross group.
    static const char* AmountsCaption();
    // Most characters the control takes: 12 for the reference and the money edits, else 0 (no
    // limit of its own). Money edits hold at most MaxMoneyAmount (MoneyUtils.h).
    static int FieldLength(TEntryControl control);
    bool Visible(TEntryControl control) const;
    bool Enabled(TEntryControl control) const;
    // In view mode the cancel button ("&OK") is the default button, else "&Save" is.
    bool CancelIsDefault() const { return FReadOnly; }
    // Suppliers the combo lists: those not marked deleted.
    static bool ListsSupplier(const tSupplier& supplier);
    // Why the chosen supplier can no longer take this entry (removed, or marked deleted
    // under a new entry); empty when it can.
    std::string SupplierGoneError() const;

    // Line grid columns: header, width (-1 stretches, 0 hidden) and whether the column shows.
    std::string ColumnHeader(int column) const;
    int ColumnWidth(int column) const;
    bool UsesChart() const;
    // The cell's text: code, description, or money with the currency sign ("" when empty).
    std::string CellText(int row, int column) const;
    // The cell as grid mark-up: an invalid account code in red.
    std::string CellMarkup(int row, int column) const;
    // Hint over an account-code cell: the account's description from the chart.
    std::string AccountHint(int row) const;
    // The look-up image at the right end of the account-code cells: chart in use and editable.
    bool ShowsLookupImage() const;

    // --- The header ----------------------------------------------------------------------------

    Date EntryDate() const { return FDate; }
    tSupplier* Supplier() const { return FSupplier; }
    const std::string& Reference() const { return FReference; }
    // eTotal and eTax as shown, positive for both kinds.
    Money Total() const { return FTotal; }
    Money Tax() const { return FTax; }
    Date DateDue() const { return FDateDue; }
    bool DiscountChecked() const { return FDiscountChecked; }
    Money DiscountAmount() const { return FDiscountAmount; }
    Date DiscountDate() const { return FDiscountDate; }
    bool NetEntry() const { return FNetEntry; }
    const std::string& Note() const { return FNote; }
    // The stored forms: negated for a credit note.
    Money GetTotal() const;
    Money GetTax() const;

    // Typing into the header. The money edits refuse a negative amount and one beyond
    // MaxMoneyAmount with their message and keep the previous value; an accepted change asks for
    // a recalculation.
    void SetDate(Date date) { FDate = date; }
    // A choice in the combo: the supplier's own mode (Invoice_Net) follows.
    void SelectSupplier(tSupplier* supplier);
    // The supplier without its mode, as a stored transaction is shown.
    void SetSupplier(tSupplier* supplier) { FSupplier = supplier; }
    void SetReference(const std::string& text) { FReference = text; }
    std::optional<TEntryFailure> EnterTotal(Money amount);
    std::optional<TEntryFailure> EnterTax(Money amount);
    std::optional<TEntryFailure> EnterDiscountAmount(Money amount);
    void SetDateDue(Date date) { FDateDue = date; }
    void SetDiscountChecked(bool checked) { FDiscountChecked = checked; }
    void SetDiscountDate(Date date) { FDiscountDate = date; }
    // A click on a net/gross radio button: lines that match the header are converted to the new
    // mode, others are left for the recalculation to balance.
    void ClickNetEntry(bool net);
    // The note frame's text changed. A stored transaction takes it at once (trimmed, broadcast);
    // a new one takes it when it is saved.
    void NoteChanged(const std::string& text);

    // --- The lines -----------------------------------------------------------------------------

    const std::vector<TEntryLine>& Lines() const { return FLines; }
    int RowCount() const { return static_cast<int>(FLines.size()); }
    bool LineHasText(int row) const;
    bool LineHasAmount(int row) const;

    // Moving past the last row appends an empty one.
    void AddRow();
    // Rows are never inserted; the refused attempt still counts as a change in the grid.
    static bool CanInsertRow() { return false; }
    void InsertRowRefused();
    // Editable, with at least two rows.
    bool CanDeleteRow(int row) const;
    bool DeleteRow(int row);
    // Whether the cell can be edited; a refusal under the cell carries its hint (money cells of
    // a row without text), a refusal without hint is silent (view mode, computed cells).
    bool CanEditCell(int row, int column, std::string* hint = nullptr) const;
    // A cell edit ended. The code is looked up in the chart (red when missing); an amount derives
    // the line's tax pro rata from the header. An amount beyond MaxMoneyAmount either way, or
    // one whose pro-rata tax would be, is refused with its message at the cell and the line
    // keeps what it held.
    void EnterAccountCode(int row, const std::string& text);
    void EnterDescription(int row, const std::string& text);
    std::optional<TEntryFailure> EnterLineAmount(int row, Money amount);
    std::optional<TEntryFailure> EnterLineTax(int row, Money amount);
    // F2 (any column) and F3 (account-code column only) open the look-up.
    static bool KeyOpensLookup(int functionKey, int column);
    // The account picker on the row's code: a confirmed choice replaces it. False when the
    // look-up is not available (no chart, view mode) or not confirmed.
    bool LookUpAccountCode(int row, IInvoiceEntryDialogs& dialogs);
    // Every row removed at once (the command line's replacing of the lines).
    void ClearLines();

    // The pro-rata tax of a line amount: A × X ÷ (T − X) net or A × X ÷ T gross, A itself when
    // the divisor is 0, truncated toward zero; the product never overflows, a quotient beyond
    // the Money range is held at its limit.
    static Money ProRataTax(Money amount, Money total, Money tax, bool net);

    // --- Recalculation, checks and saving --------------------------------------------------------

    bool NeedsRecalc() const { return FNeedsRecalc; }
    bool LinesChanged() const { return FLinesChanged; }
    // The idle-time recalculation; nothing unless a change asked for it. True when it ran.
    bool Recalculate();
    // Whether the lines (rows with text) add up to the header in the current mode.
    bool LinesMatchHeader() const;
    // Drops the rows with neither text nor an amount.
    void RemoveBlankLines();
    // The checks of the save buttons in order; the first failure, or none. A failed transaction
    // date is kept, for the user to mend.
    std::optional<TEntryFailure> Validate();
    // After Validate passed: adds or changes the transaction through the company, which
    // broadcasts and saves. The stored transaction.
    TInvoice* SaveTransaction(IInvoiceEntryDialogs* dialogs = nullptr);
    // The entry emptied for a new transaction; the mode and origin stay.
    void ClearEntry();

    // A change notification of the company; says what to refresh. A stored transaction or
    // supplier that goes away is let go first.
    TEntryRefresh HandleBroadcast(const TChange& change);

private:
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    void SetNetEntry(bool net);
    void LoadTransaction(TInvoice& transaction);
    void MarkAccountCode(int row);
    void HeaderChanged();
    void GridChanged();
    std::optional<TEntryFailure> SaveWith(IInvoiceEntryDialogs& dialogs);
    std::optional<TEntryFailure> NegativeAmount(Money amount, TEntryControl control) const;
    static std::optional<TEntryFailure> AboveMaximum(Money amount, TEntryControl control,
                                                     int row = -1, int column = -1);
    // The row the recalculation writes the difference into, appending one when needed.
    int FindBalancingRow();
    TEntryLine& Row(int row);
    const TEntryLine& Row(int row) const;

    TCreditorsSystem& FSystem;
    const TEntryKind FKind;
    TInvoice* FTransaction = nullptr;
    bool FReadOnly = false;
    bool FNetEntry = true;
    TEntryOrigin FOrigin = TEntryOrigin::TransactionList;
    bool FNeedsRecalc = false;
    bool FLinesChanged = false;

    Date FDate = NoDate;
    tSupplier* FSupplier = nullptr;
    std::string FReference;
    Money FTotal = 0;
    Money FTax = 0;
    Date FDateDue = NoDate;
    bool FDiscountChecked = false;
    Money FDiscountAmount = 0;
    Date FDiscountDate = NoDate;
    std::string FNote;
    std::vector<TEntryLine> FLines;
};

// Whether a stored invoice or credit note may be edited from the lists and the supplier
// screen: an invoice while it is unpaid, a credit note while it is not used, and neither while
// its supplier is marked deleted (TCreditorsSystem::TransactionLockReason).
bool EntryEditAllowed(TInvoice& transaction);
