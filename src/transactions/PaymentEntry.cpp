/*
 * Runs the payment entry screen. Choosing a supplier fills two grids, one of its unpaid invoices
 * and one of its credit notes that still hold credit; ticks and typed amounts set each row's
 * allocation, and RecalcTotals sums them into the invoice, credit and payment totals. Saving runs
 * ValidatePayment and then PostPayment, which either builds a new TPayment with one link per
 * allocated item and hands it to the company, or passes the changeable fields of a stored payment
 * to ChangePostedPayment. Open serves requests from the main window, offering first to save held
 * input, and is also the way back after a coding correction, which Failed records in
 * FFixInvoiceRow or FFixCreditRow. HandleBroadcast keeps the grids, the supplier and the method
 * and account choice in step with the company's change notifications, and returns pr flags saying
 * what to repaint.
 */
#include "transactions/PaymentEntry.h"

#include "common/lib/DebugUtils.h"
#include "common/lib/SysUtils.h"
#include "model/DateUtils.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "transactions/EditHelpers.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The en dash of code page 1252.
const std::string EnDash = "\x96";

const char* const SelectSupplierText = "Please select a supplier";
const char* const NegativePaymentText = "Cannot make a negative payment";
const char* const AboveBalanceText = "Cannot pay more than the invoice balance";
// Box uses the first as the caption of its message boxes, and InvalidCoding uses the second for
// coding failures.
const char* const SavePaymentCaption = "Save Payment";
const char* const InvalidPaymentCaption = "Invalid Payment";
// The method whose reference is a cheque number.
const char* const ChequeMethodName = "Cheque";
// ControlStates sets this as the bank account hint only when the company has no bank accounts.
const char* const BankAccountHintText =
    "Setup a bank account in the setup menu to enable payment methods other than cash";

// The format flags of the grid money cells; the totals use moShowSign alone (TotalText).
constexpr int moCell = moShowSign | moBlankZero;

// The range the date edits take.
std::optional<std::string> DateEditFailure(Date date) {
    // The checks run in order: a value of 0 or below is no date at all, then the lower bound, then
    // the upper bound. The first one that fails gives the message, which ValidatePayment shows as
    // a hint at the date edit.
    if (date <= 0) return "Please enter a valid date";
    if (date <= EncodeDate(1999, 12, 31)) return "The minimum date allowed is 01/01/2000";
    if (date > EncodeDate(2099, 12, 31)) return "The maximum date allowed is 31/12/2099";
    return std::nullopt;
}

// Row and Column stay -1 unless the failure points at a grid cell, which the screen then selects.
TPaymentFailure Hint(TPaymentControl control, const std::string& message, int row = -1,
                     int column = -1) {
    TPaymentFailure f;
    f.Kind = TPaymentFailureKind::Hint;
    f.Control = control;
    f.Row = row;
    f.Column = column;
    f.Message = message;
    return f;
}

// Every message-box failure is attached to the payment total, because the messages it carries are
// about that total.
TPaymentFailure Box(const std::string& message) {
    TPaymentFailure f;
    f.Kind = TPaymentFailureKind::MessageBox;
    f.Control = TPaymentControl::PaymentTotal;
    f.Caption = SavePaymentCaption;
    f.Message = message;
    return f;
}

// Item is the invoice or credit note whose coding failed. Failed remembers Row so the focus can
// return to that row once the correction is done.
TPaymentFailure InvalidCoding(TPaymentControl grid, int row, TInvoice* item,
                              const std::string& message) {
    TPaymentFailure f;
    f.Kind = TPaymentFailureKind::InvalidCoding;
    f.Control = grid;
    f.Row = row;
    f.Caption = InvalidPaymentCaption;
    f.Message = message;
    f.Item = item;
    return f;
}

// Keeps the status text and the busy cursor for one posting, and takes them back however it
// ends.
class TPostingScope {
public:
    // Dialogs may be null, and then only the status text is shown. The busy cursor comes on before
    // the status text is set.
    TPostingScope(TCreditorsSystem& system, IPaymentEntryDialogs* dialogs)
        : FSystem(system), FDialogs(dialogs) {
        if (FDialogs) FDialogs->Busy(true);
        FSystem.ShowStatus("Saving Payment");
    }
    // This runs however PostPayment ends, even by an exception. An exception from ClearStatus is
    // swallowed, because a throw out of a destructor ends the program, and Busy(false) must still
    // be reached.
    ~TPostingScope() {
        try {
            FSystem.ClearStatus();
        } catch (...) {
        }
        if (FDialogs) FDialogs->Busy(false);
    }
    TPostingScope(const TPostingScope&) = delete;
    TPostingScope& operator=(const TPostingScope&) = delete;

private:
    TCreditorsSystem& FSystem;
    IPaymentEntryDialogs* FDialogs;
};

} // namespace

// Maps each control to the name of its screen component; the final return only covers a value
// outside the enum.
const char* PaymentControlName(TPaymentControl control) {
    switch (control) {
    case TPaymentControl::Supplier:
        return "cbSupplier";
    case TPaymentControl::Date:
        return "eDate";
    case TPaymentControl::PaymentMethod:
        return "cbPaymentMethod";
    case TPaymentControl::BankAccount:
        return "cbBankAccount";
    case TPaymentControl::Reference:
        return "eReference";
    case TPaymentControl::InvoiceTotal:
        return "cxInvoiceTotal";
    case TPaymentControl::CreditNoteTotal:
        return "cxCreditNoteTotal";
    case TPaymentControl::PaymentTotal:
        return "cxPayment";
    case TPaymentControl::Invoices:
        return "gdInvoices";
    case TPaymentControl::Credits:
        return "gdCredits";
    case TPaymentControl::Note:
        return "Postit";
    }
    return "";
}

// ClearPayment fills in the entry as a new, empty payment dated with the session date. FOrigin and
// the remembered correction rows keep the values from their declarations.
TPaymentEntry::TPaymentEntry(TCreditorsSystem& system) : FSystem(system) {
    ClearPayment();
}

// --- Messages ----------------------------------------------------------------------------

std::string TPaymentEntry::CreditAmountText() {
    // Failed shows this in a message box captioned "Save Payment"; the en dash joins the two
    // halves of the sentence.
    return "The payment total is a credit amount " + EnDash +
           " either choose another invoice to pay, or deselect a credit note.";
}

std::string TPaymentEntry::NothingToPayText() {
    return "The payment total must be greater than zero if no credit notes are used.";
}

std::string TPaymentEntry::InvalidInvoiceCodingText() {
    return "The invoice you are attempting to pay is invalidly coded " + EnDash +
           " click OK to correct the coding before proceeding with the payment, or click Cancel "
           "to exit this payment.";
}

std::string TPaymentEntry::InvalidCreditCodingText() {
    return "The credit note you are attempting use for this payment is invalidly coded " + EnDash +
           " click OK to correct the coding before proceeding with the payment, or click Cancel "
           "to exit this payment.";
}

// --- States --------------------------------------------------------------------------------

void TPaymentEntry::ClearPayment() {
    // FOrigin and the remembered correction rows are left alone. Open sets the origin after
    // clearing, and the correction rows must survive a clear so the return from a correction can
    // still find them.
    FMode = TEntryMode::New;
    FExisting = false;
    FCanChangeMethod = true;
    FPayment = nullptr;
    FSupplier = nullptr;
    FDate = FSystem.SessionDate();
    FBankAccount = nullptr;
    FPaymentMethod = nullptr;
    FReference.clear();
    FInvoiceTotal = FCreditNoteTotal = FPaymentTotal = 0;
    FInvoiceRows.clear();
    FCreditRows.clear();
    FCurrentCell.reset();
    FNote.clear();
}

// FindRequestRecord looks the record up in the company at this moment. A request that carries no
// record kind goes on with a null object, which opens a new payment with nothing preselected.
TPaymentOutcome TPaymentEntry::Open(const TScreenRequest& request, IPaymentEntryDialogs& dialogs) {
    TDBItem* record = FindRequestRecord(FSystem, request);
    // Deleted since the request was posted: nothing to show.
    if (request.RecordKind != TRecordKind::None && !record) return {};
    return Open(request.Mode, request.Origin, record, dialogs);
}

TPaymentOutcome TPaymentEntry::Open(TEntryMode mode, TEntryOrigin origin, TDBItem* object,
                                    IPaymentEntryDialogs& dialogs) {
    // Back from a coding correction: only the remembered row gets the focus again.
    if (FFixInvoiceRow >= 0 || FFixCreditRow >= 0) {
        // Failed sets at most one of the two rows, when the user chose to correct an item's
        // coding. The Open that follows is that screen coming back, so the entry is kept rather
        // than replaced.
        const bool invoices = FFixInvoiceRow >= 0;
        const int fixRow = invoices ? FFixInvoiceRow : FFixCreditRow;
        const int rows = static_cast<int>(invoices ? FInvoiceRows.size() : FCreditRows.size());
        FFixInvoiceRow = FFixCreditRow = -1;
        // Both rows are reset first, so the next request opens normally. The row is clamped
        // because notifications may have removed rows in the meantime: with row 4 remembered and 3
        // rows left, row 2 gets the focus.
        if (rows > 0)
            FCurrentCell = TPaymentCell{invoices ? TPaymentGrid::Invoices : TPaymentGrid::Credits,
                                        std::min(fixRow, rows - 1),
                                        invoices ? int(icPayInFull) : int(ccUseCredit)};
        return {};
    }
    TPaymentOutcome outcome;
    // Held input is saved only when the user agrees. A failed check goes through Failed and the
    // request is not opened, so the entry stays as it was. When the user declines, ClearPayment
    // below drops the input.
    if (HasUnsavedChanges() && dialogs.AskSaveChanges()) {
        if (std::optional<TPaymentFailure> failure = ValidatePayment())
            return Failed(*failure, dialogs);
        // The outcome reports the posted payment; the entry is cleared below in either case.
        outcome.Posted = PostPayment(&dialogs);
    }

    ClearPayment();
    FOrigin = origin;
    outcome.Opened = true;
    switch (mode) {
    case TEntryMode::New:
        // A supplier is preselected directly. An invoice or credit note preselects its own
        // supplier and then ticks its own row.
        if (auto* supplier = dynamic_cast<tSupplier*>(object)) {
            SelectSupplier(supplier);
        } else if (auto* item = dynamic_cast<TInvoice*>(object)) {
            SelectSupplier(
                static_cast<tSupplier*>(FSystem.FindSupplierByLRN(item->Rec.Supplier_LRN)));
            if (item->IsCreditNote()) {
                // The row is -1 when the item was not admitted, for example a credit note whose
                // balance is no longer below zero; then nothing is ticked.
                const int row = FindCreditRow(item);
                if (row >= 0) {
                    FCreditRows[static_cast<size_t>(row)].UseCredit = true;
                    RecalcTotals();
                    FCurrentCell = TPaymentCell{TPaymentGrid::Credits, row, ccUseCredit};
                }
            } else {
                const int row = FindInvoiceRow(item);
                if (row >= 0) {
                    // The click toggles Pay in Full, so it is sent only when the box is clear.
                    // Going through ClickInvoiceCheckBox sets the amount paid and any discount
                    // just as a user's click would.
                    if (!FInvoiceRows[static_cast<size_t>(row)].PayInFull)
                        ClickInvoiceCheckBox(row, icPayInFull);
                    FCurrentCell = TPaymentCell{TPaymentGrid::Invoices, row, icPayInFull};
                }
            }
        }
        break;
    case TEntryMode::Edit:
    case TEntryMode::View: {
        // The payment is null when the object is not a TPayment. The mode is still set, but
        // nothing is loaded.
        auto* payment = dynamic_cast<TPayment*>(object);
        // A voided payment, or one of a supplier marked deleted, can only be looked at.
        if (mode == TEntryMode::Edit && payment &&
            !TCreditorsSystem::PaymentLockReason(*payment).empty())
            mode = TEntryMode::View;
        FMode = mode;
        FExisting = true;
        // A false FCanChangeMethod, as in View mode or after a locked payment was downgraded,
        // disables saving and the method, account and reference controls (ControlStates).
        FCanChangeMethod = mode == TEntryMode::Edit;
        if (payment) LoadPayment(payment);
        break;
    }
    }
    // Runs for every mode. For a loaded voided payment it returns at once, so the stored amount
    // stays as the total.
    RecalcTotals();
    return outcome;
}

// Any origin other than the three named ones returns to the payment list.
TReturnScreen TPaymentEntry::ReturnScreen() const {
    switch (FOrigin) {
    case TEntryOrigin::SupplierScreen:
        return TReturnScreen::SupplierScreen;
    case TEntryOrigin::InvoiceList:
        return TReturnScreen::InvoiceList;
    case TEntryOrigin::CreditNoteList:
        return TReturnScreen::CreditNoteList;
    default:
        return TReturnScreen::PaymentList;
    }
}

bool TPaymentEntry::IsVoided() const {
    return FPayment && FPayment->IsVoid();
}

std::string TPaymentEntry::Title() const {
    std::string title = FSystem.CompanyRec.Company_Name.Str();
    if (!FExisting) return title + " - Enter a new payment";
    return title + (FMode == TEntryMode::Edit ? " - Edit payment" : " - View payment");
}

// The void group takes the place of the grids only for a voided payment. The reference caption
// reads "Cheque number:" only when the method's name is exactly ChequeMethodName.
TPaymentControlStates TPaymentEntry::ControlStates() const {
    TPaymentControlStates s;
    s.LayoutEnabled = !FExisting;
    s.VoidGroupVisible = IsVoided();
    s.GridsVisible = !s.VoidGroupVisible;
    s.SaveVisible = FMode != TEntryMode::View;
    // FCanChangeMethod is true for a new payment and in Edit mode, and false in View mode.
    s.SaveEnabled = FCanChangeMethod;
    s.SaveAndNewVisible = !FExisting;
    s.FinishedCaption = FMode == TEntryMode::View ? "&OK" : "Cancel";
    s.FinishedDefault = FMode == TEntryMode::View;
    s.BankAccountEnabled = s.PaymentMethodEnabled = s.ReferenceEnabled = FCanChangeMethod;
    if (FSystem.BankAccounts.Count() == 0) s.BankAccountHint = BankAccountHintText;
    const bool cheque =
        FPaymentMethod && FPaymentMethod->Rec.Payment_Method.View() == ChequeMethodName;
    s.ReferenceCaption = cheque ? "Cheque number:" : "Reference:";
    s.CashSelected = FPaymentMethod && FPaymentMethod->IsCash();
    return s;
}

// --- Supplier and details ------------------------------------------------------------------

std::vector<tSupplier*> TPaymentEntry::SupplierChoices() const {
    // A stored payment offers only its own supplier, or nothing when it has none. A new payment
    // offers every supplier that AdmitsSupplier accepts, in the company's order.
    std::vector<tSupplier*> choices;
    if (FExisting) {
        if (FSupplier) choices.push_back(FSupplier);
        return choices;
    }
    for (tSupplier* s : FSystem.Suppliers)
        if (AdmitsSupplier(s)) choices.push_back(s);
    return choices;
}

// A null supplier is refused, and a stored payment admits only its own supplier.
bool TPaymentEntry::AdmitsSupplier(tSupplier* supplier) const {
    if (!supplier) return false;
    if (FExisting) return supplier == FSupplier;
    // The supplier chosen through one of its credit notes may have nothing unpaid; the combo
    // lists it all the same.
    return supplier == FSupplier || TCreditorsSystem::HasUnpaid(supplier);
}

// Does nothing for a stored payment, whose supplier is fixed. A new choice drops every allocation
// and the focus, takes the supplier's own bank account and payment method, refills both grids and
// focuses the first invoice's Pay in Full cell. A null supplier leaves the entry empty and the
// method and account unchanged.
void TPaymentEntry::SelectSupplier(tSupplier* supplier) {
    if (FExisting) return;
    FSupplier = supplier;
    FInvoiceRows.clear();
    FCreditRows.clear();
    FCurrentCell.reset();
    FInvoiceTotal = FCreditNoteTotal = FPaymentTotal = 0;
    if (!supplier) return;
    SelectMethodAndAccount(supplier->Rec.Pay_From_Account, supplier->Rec.Payment_Method_LRN);
    FillFromSupplier();
    if (!FInvoiceRows.empty()) FCurrentCell = TPaymentCell{TPaymentGrid::Invoices, 0, icPayInFull};
}

// Walks the supplier's transactions in their stored order, so the rows follow that order. Items
// that are not TInvoice are skipped, and each admitted item goes into exactly one grid, decided by
// its kind.
void TPaymentEntry::FillFromSupplier() {
    FInvoiceRows.clear();
    FCreditRows.clear();
    if (!FSupplier) return;
    for (TTxItem* tx : FSupplier->Transactions()) {
        auto* item = dynamic_cast<TInvoice*>(tx);
        if (!item) continue;
        if (AdmitsInvoice(item))
            FInvoiceRows.push_back(PaintInvoiceRow(item));
        else if (AdmitsCredit(item))
            FCreditRows.push_back({item, false});
    }
}

// A balance above 0 means something is still owed. The supplier check matters for items that reach
// here from InvoiceChanged and may belong to another supplier.
bool TPaymentEntry::AdmitsInvoice(TInvoice* item) const {
    return FSupplier && item->Rec.Supplier_LRN == FSupplier->Rec.LRN && item->IsInvoice() &&
           item->Balance() > 0;
}

// A credit note's balance stays negative while credit remains, for example -50 when nothing has
// been used, and reaches 0 once it is used up.
bool TPaymentEntry::AdmitsCredit(TInvoice* item) const {
    return FSupplier && item->Rec.Supplier_LRN == FSupplier->Rec.LRN && item->IsCreditNote() &&
           item->Balance() < 0;
}

// Only the invoice is set, and every other field keeps TInvoiceRow's defaults. InvoiceChanged
// relies on this to clear the allocation of a row it repaints.
TInvoiceRow TPaymentEntry::PaintInvoiceRow(TInvoice* invoice) const {
    TInvoiceRow row;
    row.Invoice = invoice;
    return row;
}

void TPaymentEntry::SetReference(const std::string& text) {
    // Text longer than PaymentReferenceEditLength is cut to that many characters.
    FReference = text.substr(0, PaymentReferenceEditLength);
}

void TPaymentEntry::NoteChanged(const std::string& text) {
    FNote = text;
    // A stored payment keeps its note at once; it reaches the file with the next save.
    if (!FExisting || !FPayment) return;
    // The text is trimmed before the comparison, so an edit that only changes the surrounding
    // blanks causes no change call.
    const std::string note = TrimText(text);
    if (note != FPayment->Rec.Notes) FSystem.ChangeNote(FPayment, note);
}

// Chooses a matching bank account and payment method from two LRNs, where NoLRN asks for nothing.
// When both are found, both are taken. With only the account, its own default method is taken, or
// none. With only the method, it is kept with the current account, unless there is no account or
// the method is cash; then the account is dropped and cash is chosen. With neither, the first bank
// account and its default are taken, or cash without an account when the company has none.
void TPaymentEntry::SelectMethodAndAccount(LRN bankAccountLRN, LRN paymentMethodLRN) {
    TBank_Account* account =
        bankAccountLRN != NoLRN ? FSystem.BankAccounts.FindByLRN(bankAccountLRN) : nullptr;
    TPaymentMethod* method =
        paymentMethodLRN != NoLRN ? FSystem.PaymentMethods.FindByLRN(paymentMethodLRN) : nullptr;

    auto defaultMethodOf = [&](TBank_Account* a) -> TPaymentMethod* {
        const LRN lrn = a->Rec.Payment_Method_LRN;
        return lrn != NoLRN ? FSystem.PaymentMethods.FindByLRN(lrn) : nullptr;
    };
    auto cash = [&]() -> TPaymentMethod* { return FSystem.PaymentMethods.FindCash(); };

    if (account && method) {
        FBankAccount = account;
        FPaymentMethod = method;
    } else if (account) {
        FBankAccount = account;
        FPaymentMethod = defaultMethodOf(account);
    } else if (method) {
        if (FBankAccount && !method->IsCash()) {
            FPaymentMethod = method;
        } else {
            FBankAccount = nullptr;
            FPaymentMethod = cash();
        }
    } else {
        TBank_Account* first =
            FSystem.BankAccounts.Count() > 0 ? FSystem.BankAccounts.At(0) : nullptr;
        if (first) {
            FBankAccount = first;
            FPaymentMethod = defaultMethodOf(first);
        } else {
            FBankAccount = nullptr;
            FPaymentMethod = cash();
        }
    }
}

// A null account passes NoLRN for both, which falls back to the first bank account, or to cash.
void TPaymentEntry::ChooseBankAccount(TBank_Account* account) {
    SelectMethodAndAccount(account ? account->Rec.LRN : NoLRN, NoLRN);
}

// Only the method is passed, so the current account stays unless the method is cash or no account
// is held.
void TPaymentEntry::ChoosePaymentMethod(TPaymentMethod* method) {
    SelectMethodAndAccount(NoLRN, method ? method->Rec.LRN : NoLRN);
}

// An account or method added from this screen becomes the choice at once.
void TPaymentEntry::BankAccountAdded(TBank_Account* account) {
    ChooseBankAccount(account);
}

void TPaymentEntry::PaymentMethodAdded(TPaymentMethod* method) {
    ChoosePaymentMethod(method);
}

std::string TPaymentEntry::VoidDateText() const {
    return FPayment ? FSystem.DateToText(FPayment->Rec.Void_Date) : std::string();
}

std::string TPaymentEntry::VoidReason() const {
    return FPayment ? FPayment->Rec.Void_Reason : std::string();
}

// Fills the entry from a stored payment. A voided payment stops after the header fields, so its
// grids stay empty and its stored amount stands as the total. Otherwise each link becomes a row:
// credit notes ticked, and invoices with their paid amount and discount flag.
void TPaymentEntry::LoadPayment(TPayment* payment) {
    FPayment = payment;
    if (!payment) return;
    const Payment_Rec& rec = payment->Rec;
    FSupplier = static_cast<tSupplier*>(FSystem.FindSupplierByLRN(rec.Supplier_LRN));
    FDate = rec.Date;
    SelectMethodAndAccount(rec.Bank_Account, rec.Payment_Method_LRN);
    FReference = rec.Reference.Str();
    FPaymentTotal = rec.Amount;
    FNote = rec.Notes;
    if (payment->IsVoid()) return;
    for (TPaymentLine* link : payment->PaymentLinks) {
        TInvoice* item = link->Invoice;
        if (!item) continue;
        if (item->IsCreditNote()) {
            FCreditRows.push_back({item, true});
            continue;
        }
        TInvoiceRow row;
        row.Invoice = item;
        row.AmountPaid = link->Rec.Amount;
        row.UseDiscount = link->Rec.Discount_Used;
        // Pay in Full shows only when the invoice is now settled and this payment paid exactly its
        // amount less any discount used. With amount 100 and a discount of 5 used, paying 95 with
        // a balance of 0 ticks it; paying 60 of it here does not.
        const Money whole =
            MoneySub(item->Rec.Amount, row.UseDiscount ? item->Rec.Discount_Amount : 0);
        row.PayInFull = item->Balance() == 0 && row.AmountPaid == whole;
        FInvoiceRows.push_back(row);
    }
}

// --- Grids ---------------------------------------------------------------------------------

const std::array<TPaymentGridColumn, InvoiceColumnCount>& TPaymentEntry::InvoiceColumns() {
    using A = TCellAlignment;
    // Built once on first use and returned by reference, with one entry per grid column.
    static const std::array<TPaymentGridColumn, InvoiceColumnCount> columns = {{
        {"InvDate", "Date", 80, A::Left, false, false},
        {"InvRef", "Invoice Reference", 150, A::Left, true, false},
        {"InvTotal", "Invoice Amount", 115, A::Right, false, false},
        {"InvDiscount", "Discount", 115, A::Right, false, false},
        {"InvDiscountTotal", "Balance Due", 115, A::Right, false, false},
        {"InvPayInFull", "Pay in Full", 91, A::Center, false, true},
        {"InvUseDiscount", "Use Discount", 91, A::Center, false, true},
        {"InvAmountPaid", "Amount Paid", 115, A::Right, false, false},
    }};
    return columns;
}

const std::array<TPaymentGridColumn, CreditColumnCount>& TPaymentEntry::CreditColumns() {
    using A = TCellAlignment;
    static const std::array<TPaymentGridColumn, CreditColumnCount> columns = {{
        {"Date", "Date", 80, A::Left, false, false},
        {"InvoiceNo", "Credit Note Reference", 150, A::Left, true, false},
        {"Tick", "Use Credit", 91, A::Center, false, true},
        {"Amount", "Credit Amount", 115, A::Right, false, false},
    }};
    return columns;
}

// Finds the row by the identity of its item, or -1 when it has none. Used to preselect an item and
// to place the item of a change notification.
int TPaymentEntry::FindInvoiceRow(const TInvoice* invoice) const {
    for (size_t i = 0; i < FInvoiceRows.size(); ++i)
        if (FInvoiceRows[i].Invoice == invoice) return static_cast<int>(i);
    return -1;
}

int TPaymentEntry::FindCreditRow(const TInvoice* creditNote) const {
    for (size_t i = 0; i < FCreditRows.size(); ++i)
        if (FCreditRows[i].CreditNote == creditNote) return static_cast<int>(i);
    return -1;
}

// An out-of-range row, and any column without text such as the check boxes, gives empty text; the
// check boxes read the row's fields instead.
std::string TPaymentEntry::InvoiceCellText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(FInvoiceRows.size())) return std::string();
    const TInvoiceRow& r = FInvoiceRows[static_cast<size_t>(row)];
    const Invoice_Rec& inv = r.Invoice->Rec;
    switch (column) {
    case icDate:
        return FSystem.DateToText(inv.Invoice_Date);
    case icReference:
        return inv.Reference.Str();
    case icTotal:
        return FSystem.MoneyToText(moCell, inv.Amount);
    case icDiscount:
        return FSystem.MoneyToText(moCell, inv.Discount_Amount);
    case icBalance:
        return FSystem.MoneyToText(moCell, r.Invoice->Balance());
    case icAmountPaid:
        return FSystem.MoneyToText(moCell, r.AmountPaid);
    default:
        return std::string();
    }
}

std::string TPaymentEntry::CreditCellText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(FCreditRows.size())) return std::string();
    const Invoice_Rec& cn = FCreditRows[static_cast<size_t>(row)].CreditNote->Rec;
    switch (column) {
    case ccDate:
        return FSystem.DateToText(cn.Invoice_Date);
    case ccReference:
        return cn.Reference.Str();
    case ccAmount:
        // Credit note amounts are stored negative, so they are shown negated: a stored -50 reads
        // as 50.
        return FSystem.MoneyToText(moCell, MoneyNeg(cn.Amount));
    default:
        return std::string();
    }
}

// Read from the invoice each time, so it reflects payments posted since the grid was filled.
Money TPaymentEntry::InvoiceBalance(int row) const {
    return FInvoiceRows[static_cast<size_t>(row)].Invoice->Balance();
}

// A discount is offered only while nothing has been paid, meaning the balance still equals the
// amount, and the invoice carries a positive discount.
bool TPaymentEntry::DiscountUsable(int row) const {
    if (row < 0 || row >= static_cast<int>(FInvoiceRows.size())) return false;
    TInvoice* inv = FInvoiceRows[static_cast<size_t>(row)].Invoice;
    return inv->Balance() == inv->Rec.Amount && inv->Rec.Discount_Amount > 0;
}

// An expiry date of 0 or below means none is set, so it never expires. Otherwise it expires only
// after its own day: with an expiry on the 10th, the discount is still offered on the 10th.
bool TPaymentEntry::DiscountExpired(int row) const {
    if (row < 0 || row >= static_cast<int>(FInvoiceRows.size())) return false;
    const Date expiry = FInvoiceRows[static_cast<size_t>(row)].Invoice->Rec.Discount_Expiry_Date;
    return expiry > 0 && expiry < FSystem.SessionDate();
}

// Nothing is editable on a stored payment. On a new one, Pay in Full and Amount Paid are always
// editable, and Use Discount only while the discount is usable.
bool TPaymentEntry::CanEditInvoiceCell(int row, int column) const {
    if (FExisting || row < 0 || row >= static_cast<int>(FInvoiceRows.size())) return false;
    if (column == icPayInFull || column == icAmountPaid) return true;
    return column == icUseDiscount && DiscountUsable(row);
}

bool TPaymentEntry::CanEditCreditCell(int row, int column) const {
    return !FExisting && row >= 0 && row < static_cast<int>(FCreditRows.size()) &&
           column == ccUseCredit;
}

// Entering a grid focuses the check-box column of its first row; an empty grid gives no cell.
std::optional<TPaymentCell> TPaymentEntry::EnterGrid(TPaymentGrid grid) {
    const bool invoices = grid == TPaymentGrid::Invoices;
    if (invoices ? FInvoiceRows.empty() : FCreditRows.empty()) return std::nullopt;
    FCurrentCell = TPaymentCell{grid, 0, invoices ? int(icPayInFull) : int(ccUseCredit)};
    return FCurrentCell;
}

// Toggles one of the two check boxes, and the amount paid follows. Ticking Use Discount also ticks
// Pay in Full, and ticking Pay in Full offers the discount when it is usable and has not expired.
// With a balance of 200 and a discount of 10: ticking Pay in Full pays 190 when the discount is
// offered and 200 otherwise, and clearing it pays 0.
bool TPaymentEntry::ClickInvoiceCheckBox(int row, int column) {
    if ((column != icPayInFull && column != icUseDiscount) || !CanEditInvoiceCell(row, column))
        return false;
    TInvoiceRow& r = FInvoiceRows[static_cast<size_t>(row)];
    bool payInFullCleared = false;
    if (column == icUseDiscount) {
        r.UseDiscount = !r.UseDiscount;
        if (r.UseDiscount && !r.PayInFull) r.PayInFull = true;
    } else {
        r.PayInFull = !r.PayInFull;
        // A discount that has expired is offered no more; it can still be ticked by hand.
        r.UseDiscount = r.PayInFull && DiscountUsable(row) && !DiscountExpired(row);
        payInFullCleared = !r.PayInFull;
    }
    const Money balance = InvoiceBalance(row);
    if (r.UseDiscount)
        r.AmountPaid = MoneySub(balance, r.Invoice->Rec.Discount_Amount);
    else
        r.AmountPaid = payInFullCleared ? 0 : balance;
    RecalcTotals();
    return true;
}

// An amount below 0 is stored as 0 and one above the balance as the balance, each with a hint at
// the cell. The clamped amount is still kept and the totals are recalculated, so the hint only
// tells the user what happened.
std::optional<TPaymentFailure> TPaymentEntry::TypeAmountPaid(int row, Money amount) {
    if (!CanEditInvoiceCell(row, icAmountPaid)) return std::nullopt;
    TInvoiceRow& r = FInvoiceRows[static_cast<size_t>(row)];
    const Money balance = InvoiceBalance(row);
    std::optional<TPaymentFailure> refused;
    if (amount < 0) {
        refused = Hint(TPaymentControl::Invoices, NegativePaymentText, row, icAmountPaid);
        amount = 0;
    } else if (amount > balance) {
        refused = Hint(TPaymentControl::Invoices, AboveBalanceText, row, icAmountPaid);
        amount = balance;
    }
    r.AmountPaid = amount;
    // Typing balance - discount by hand takes no discount; neither does typing the whole
    // balance, or the invoice would be settled by more than it is owed.
    if (amount != balance) r.PayInFull = false;
    r.UseDiscount = false;
    RecalcTotals();
    return refused;
}

// Toggles whether the credit note counts toward this payment.
bool TPaymentEntry::ClickCreditCheckBox(int row) {
    if (!CanEditCreditCell(row, ccUseCredit)) return false;
    TCreditRow& r = FCreditRows[static_cast<size_t>(row)];
    r.UseCredit = !r.UseCredit;
    RecalcTotals();
    return true;
}

// --- Totals --------------------------------------------------------------------------------

std::string TPaymentEntry::TotalText(Money amount) const {
    // Totals use moShowSign without moBlankZero, unlike the grid cells.
    return FSystem.MoneyToText(moShowSign, amount);
}

// The invoice total is the sum of the amounts paid. The credit total subtracts each ticked note's
// stored negative amount, so it comes out positive, and the payment is invoices less credits.
// Paying 300 with a -120 credit ticked gives credits of 120 and a payment of 180.
void TPaymentEntry::RecalcTotals() {
    // A voided payment shows its stored amount and nothing else.
    if (IsVoided()) return;
    Money invoices = 0, credits = 0;
    for (const TInvoiceRow& r : FInvoiceRows)
        invoices = MoneyAdd(invoices, r.AmountPaid);
    for (const TCreditRow& r : FCreditRows)
        if (r.UseCredit) credits = MoneySub(credits, r.CreditNote->Rec.Amount);
    FInvoiceTotal = invoices;
    FCreditNoteTotal = credits;
    FPaymentTotal = MoneySub(invoices, credits);
}

// --- Saving --------------------------------------------------------------------------------

bool TPaymentEntry::HasInvalidCoding(const TInvoice& item, bool trimCodes) const {
    // A line with an empty code is not counted as invalid; any other code that the chart cannot
    // find is. ValidatePayment trims the codes of invoices and checks those of credit notes as
    // stored.
    for (const TInvoiceLine* line : item.Lines) {
        std::string code = line->Rec.Account_Code.Str();
        if (trimCodes) code = TrimText(code);
        if (!code.empty() && !FSystem.Chart.FindByCode(code)) return true;
    }
    return false;
}

std::string TPaymentEntry::MarkedDeletedText(const std::string& name) {
    return "Supplier \"" + name + "\" is marked deleted and cannot be paid";
}

// Any payment needs a supplier. A new payment also needs a supplier that the company still holds
// and that is not marked deleted.
std::optional<TPaymentFailure> TPaymentEntry::ValidateSupplier() const {
    if (!FSupplier) return Hint(TPaymentControl::Supplier, SelectSupplierText);
    if (!FExisting && !HoldsSupplier(FSystem, FSupplier))
        return Hint(TPaymentControl::Supplier,
                    "This supplier has been removed. Please select another supplier");
    // Its payment could never be voided; the combo does not offer it, but an invoice or credit
    // note of its own can still bring it here.
    if (!FExisting && !FSupplier->IsActive())
        return Hint(TPaymentControl::Supplier, MarkedDeletedText(FSupplier->GetName()));
    return std::nullopt;
}

// The remembered correction rows are reset, so an earlier coding failure does not carry over. The
// checks run in order: supplier, then for a new payment the date, the sign of the total, something
// to pay, each invoice row, and each ticked credit note. The first failure is returned.
std::optional<TPaymentFailure> TPaymentEntry::ValidatePayment() {
    FFixInvoiceRow = FFixCreditRow = -1;
    if (std::optional<TPaymentFailure> failure = ValidateSupplier()) return failure;
    // A posted payment's date and allocation are fixed; only what may change is stored, so
    // there is nothing more to check.
    if (FExisting) return std::nullopt;
    // A date that is no date stays as typed, for the user to mend.
    if (std::optional<std::string> message = DateEditFailure(FDate))
        return Hint(TPaymentControl::Date, *message);
    // A negative total means the ticked credits exceed what is paid: 50 of invoices against 80 of
    // credit gives -30.
    if (FPaymentTotal < 0) return Box(CreditAmountText());
    // A zero total is accepted when credit is used, for example 100 of invoices settled entirely
    // by a 100 credit note.
    if (FPaymentTotal == 0 && FCreditNoteTotal == 0) return Box(NothingToPayText());

    const bool useChart = FSystem.CompanyRec.Use_Chart;
    for (size_t i = 0; i < FInvoiceRows.size(); ++i) {
        const TInvoiceRow& r = FInvoiceRows[i];
        const int row = static_cast<int>(i);
        // Coding is checked only for rows that are actually paid, and only when the company uses
        // the chart.
        if (r.AmountPaid != 0 && useChart && HasInvalidCoding(*r.Invoice, true))
            return InvalidCoding(TPaymentControl::Invoices, row, r.Invoice,
                                 InvalidInvoiceCodingText());
        if (r.AmountPaid < 0)
            return Hint(TPaymentControl::Invoices, NegativePaymentText, row, icAmountPaid);
        // The balance is read now, so a payment posted elsewhere after the amount was typed is
        // caught here.
        if (r.AmountPaid > r.Invoice->Balance())
            return Hint(TPaymentControl::Invoices, AboveBalanceText, row, icAmountPaid);
    }
    for (size_t i = 0; i < FCreditRows.size(); ++i) {
        const TCreditRow& r = FCreditRows[i];
        if (r.UseCredit && useChart && HasInvalidCoding(*r.CreditNote, false))
            return InvalidCoding(TPaymentControl::Credits, static_cast<int>(i), r.CreditNote,
                                 InvalidCreditCodingText());
    }
    return std::nullopt;
}

// Call this only after ValidatePayment has passed. For a stored payment, the note and, in Edit
// mode, the reference, method and account go to ChangePostedPayment, and the same payment is
// returned. For a new payment, the record and its links are built, and the result of the company's
// PostPayment is returned.
TPayment* TPaymentEntry::PostPayment(IPaymentEntryDialogs* dialogs) {
    auto trace = ProcLog("TPaymentEntryForm.PostPayment");
    // Held for the whole function, so the status text and the cursor are restored on every return
    // and on an exception.
    TPostingScope posting(FSystem, dialogs);

    if (FExisting) {
        TCreditorsSystem::TPostedPaymentChange change;
        change.Notes = TrimText(FNote);
        if (FCanChangeMethod) {
            change.Reference = FReference;
            change.PaymentMethodLRN = FPaymentMethod ? FPaymentMethod->Rec.LRN : NoLRN;
            change.BankAccountLRN = FBankAccount ? FBankAccount->Rec.LRN : NoLRN;
        }
        FSystem.ChangePostedPayment(FPayment, change);
        return FPayment;
    }

    auto payment = std::make_unique<TPayment>();
    Payment_Rec& rec = payment->Rec;
    rec.Date = FDate;
    rec.Supplier_LRN = FSupplier ? FSupplier->Rec.LRN : NoLRN; // the company refuses none
    rec.Amount = FPaymentTotal;
    rec.Payment_Method_LRN = FPaymentMethod ? FPaymentMethod->Rec.LRN : NoLRN;
    rec.Bank_Account = FBankAccount ? FBankAccount->Rec.LRN : NoLRN;
    rec.Reference.Assign(FReference);
    rec.Notes = TrimText(FNote);
    // Each link copies the payment's supplier and points at its item. The link is released only
    // after AddLink returns, so if AddLink throws, the unique_ptr still frees it.
    auto addLink = [&](TInvoice* item, Money amount, bool discountUsed) {
        auto link = std::make_unique<TPaymentLine>();
        link->Rec.Supplier_LRN = rec.Supplier_LRN;
        link->Rec.Invoice_LRN = item->Rec.LRN;
        link->Rec.Discount_Used = discountUsed;
        link->Rec.Amount = amount;
        link->Invoice = item;
        payment->PaymentLinks.AddLink(link.get());
        link.release();
    };
    // Only positive amounts make invoice links. Credit notes are linked at their full stored
    // negative amount, with no discount.
    for (const TInvoiceRow& r : FInvoiceRows)
        if (r.AmountPaid > 0) addLink(r.Invoice, r.AmountPaid, r.UseDiscount);
    for (const TCreditRow& r : FCreditRows)
        if (r.UseCredit) addLink(r.CreditNote, r.CreditNote->Rec.Amount, false);
    return FSystem.PostPayment(std::move(payment));
}

// A stored payment counts as changed only when its date, supplier, reference or amount differ from
// its record; NoteChanged stores the note at once, and the method and account are not compared. A
// new payment holds input when it has a reference, any total, or a row with an amount or a
// discount.
bool TPaymentEntry::HasUnsavedChanges() const {
    if (FExisting) {
        if (!FPayment) return false;
        const Payment_Rec& rec = FPayment->Rec;
        const bool same = FDate == rec.Date && FSupplier &&
                          FSupplier->Rec.LRN == rec.Supplier_LRN &&
                          FReference == rec.Reference.View() && FPaymentTotal == rec.Amount;
        return !same;
    }
    if (!FReference.empty() || FPaymentTotal != 0 || FCreditNoteTotal != 0 || FInvoiceTotal != 0)
        return true;
    return std::any_of(FInvoiceRows.begin(), FInvoiceRows.end(),
                       [](const TInvoiceRow& r) { return r.AmountPaid != 0 || r.UseDiscount; });
}

// Shows the failure. For anything other than a coding failure, the entry stays as it was. For a
// coding failure, Cancel clears the entry and returns, while OK remembers the row for the next
// Open and asks the caller to open the item for correction.
TPaymentOutcome TPaymentEntry::Failed(const TPaymentFailure& failure,
                                      IPaymentEntryDialogs& dialogs) {
    const bool ok = dialogs.ShowFailure(failure);
    if (failure.Kind != TPaymentFailureKind::InvalidCoding) return {};
    if (!ok) return Finish();
    if (failure.Control == TPaymentControl::Invoices)
        FFixInvoiceRow = failure.Row;
    else
        FFixCreditRow = failure.Row;
    TPaymentOutcome outcome;
    outcome.Next = TPaymentNext::CorrectCoding;
    outcome.Item = failure.Item;
    return outcome;
}

// Checks, then posts. On success the entry is cleared, and exit decides whether the screen returns
// or stays for a new payment.
TPaymentOutcome TPaymentEntry::Save(IPaymentEntryDialogs& dialogs, bool exit) {
    if (std::optional<TPaymentFailure> failure = ValidatePayment())
        return Failed(*failure, dialogs);
    TPaymentOutcome outcome;
    outcome.Posted = PostPayment(&dialogs);
    ClearPayment();
    if (exit) outcome.Next = TPaymentNext::Return;
    return outcome;
}

TPaymentOutcome TPaymentEntry::SaveAndExit(IPaymentEntryDialogs& dialogs) {
    return Save(dialogs, true);
}

TPaymentOutcome TPaymentEntry::SaveAndNew(IPaymentEntryDialogs& dialogs) {
    return Save(dialogs, false);
}

// Discards the entry and asks the screen to go to ReturnScreen.
TPaymentOutcome TPaymentEntry::Finish() {
    ClearPayment();
    TPaymentOutcome outcome;
    outcome.Next = TPaymentNext::Return;
    return outcome;
}

// --- Notifications -------------------------------------------------------------------------

void TPaymentEntry::SortRows() {
    // Puts the rows back in the supplier's transaction order after rows were appended; the stable
    // sort keeps items that compare equal in their current order.
    if (!FSupplier) return;
    const trxList& order = FSupplier->Transactions();
    auto before = [&](const TInvoice* a, const TInvoice* b) { return order.Compare(a, b) < 0; };
    std::stable_sort(
        FInvoiceRows.begin(), FInvoiceRows.end(),
        [&](const TInvoiceRow& a, const TInvoiceRow& b) { return before(a.Invoice, b.Invoice); });
    std::stable_sort(FCreditRows.begin(), FCreditRows.end(),
                     [&](const TCreditRow& a, const TCreditRow& b) {
                         return before(a.CreditNote, b.CreditNote);
                     });
}

// Updates the grids for one invoice or credit note change. A general change, or one without an
// item, rebuilds both grids and loses every allocation and the focus. Otherwise an item of another
// supplier that has no row is ignored. Each grid then drops, repaints or adds the item's row,
// re-sorts when a row was added, and clamps the focused row.
unsigned TPaymentEntry::InvoiceChanged(TChangeKind kind, TInvoice* item) {
    if (!FSupplier) return prNone;
    if (kind == TChangeKind::General || !item) {
        FillFromSupplier();
        FCurrentCell.reset();
        RecalcTotals();
        return prInvoiceGrid | prCreditGrid | prTotals;
    }
    if (item->Rec.Supplier_LRN != FSupplier->Rec.LRN && FindInvoiceRow(item) < 0 &&
        FindCreditRow(item) < 0)
        return prNone;

    const bool gone = kind == TChangeKind::Deleted;
    bool added = false;
    // Each grid on its own: a row is repainted (its allocation cleared), dropped when its
    // item no longer belongs there, or added when it now does.
    const int invoiceRow = FindInvoiceRow(item);
    const bool invoiceFits = !gone && AdmitsInvoice(item);
    if (invoiceRow >= 0 && !invoiceFits) {
        FInvoiceRows.erase(FInvoiceRows.begin() + invoiceRow);
        // The row awaiting a correction keeps its place among the rows left.
        if (invoiceRow < FFixInvoiceRow) --FFixInvoiceRow;
    } else if (invoiceRow >= 0)
        FInvoiceRows[static_cast<size_t>(invoiceRow)] = PaintInvoiceRow(item);
    else if (invoiceFits && (added = true))
        FInvoiceRows.push_back(PaintInvoiceRow(item));

    const int creditRow = FindCreditRow(item);
    const bool creditFits = !gone && AdmitsCredit(item);
    if (creditRow >= 0 && !creditFits) {
        FCreditRows.erase(FCreditRows.begin() + creditRow);
        if (creditRow < FFixCreditRow) --FFixCreditRow;
    } else if (creditRow >= 0)
        FCreditRows[static_cast<size_t>(creditRow)].UseCredit = false;
    else if (creditFits && (added = true))
        FCreditRows.push_back({item, false});

    if (added) SortRows();
    // With the focus on row 3 and two rows left, row 1 gets the focus; an empty grid loses the
    // focus.
    if (FCurrentCell) {
        const size_t rows =
            FCurrentCell->Grid == TPaymentGrid::Invoices ? FInvoiceRows.size() : FCreditRows.size();
        if (rows == 0)
            FCurrentCell.reset();
        else if (static_cast<size_t>(FCurrentCell->Row) >= rows)
            FCurrentCell->Row = static_cast<int>(rows) - 1;
    }
    RecalcTotals();
    return prInvoiceGrid | prCreditGrid | prTotals;
}

// Returns pr flags telling the screen what to redraw. Opening a company clears everything,
// including the remembered correction rows. Supplier and invoice changes only concern a new
// payment.
unsigned TPaymentEntry::HandleBroadcast(const TChange& change) {
    TDBItem* const object = change.Record;
    const TChangeKind kind = change.How;
    switch (change.What) {
    case TChanged::Company:
        if (kind != TChangeKind::Opened) return prNone;
        ClearPayment();
        FFixInvoiceRow = FFixCreditRow = -1;
        return prAll;
    case TChanged::Supplier:
        if (FExisting) return prNone;
        // A supplier removed or marked deleted leaves the payment at once.
        if (object && object == FSupplier &&
            (kind == TChangeKind::Deleted ||
             (kind == TChangeKind::Changed && !FSupplier->IsActive()))) {
            SelectSupplier(nullptr);
            return prSuppliers | prInvoiceGrid | prCreditGrid | prTotals;
        }
        // Any other supplier change only refills the combo, since the list it shows may have
        // changed.
        return prSuppliers;
    case TChanged::Invoice:
        if (FExisting) return prNone;
        return InvoiceChanged(kind, dynamic_cast<TInvoice*>(object));
    case TChanged::PaymentMethod:
    case TChanged::BankAccount: {
        // A deleted record is out of its list already: only the choice held must let go of it.
        if (kind == TChangeKind::Deleted && object) {
            if (object == FBankAccount) FBankAccount = nullptr;
            if (object == FPaymentMethod) FPaymentMethod = nullptr;
        }
        // A method LRN is passed only together with an account. With no account held, the choice
        // is made from nothing: the first bank account and its default method, or cash. When the
        // held method was deleted, the account's default method replaces it.
        const LRN account = FBankAccount ? FBankAccount->Rec.LRN : NoLRN;
        const LRN method = FBankAccount && FPaymentMethod ? FPaymentMethod->Rec.LRN : NoLRN;
        SelectMethodAndAccount(account, method);
        return (change.What == TChanged::BankAccount ? prBankAccounts : prPaymentMethods) |
               prMethodControls;
    }
    // Other changes leave the payment untouched.
    default:
        return prNone;
    }
}
