/*
 * Drives the invoice and credit note entry screen as a model without widgets. It holds the header
 * fields and a vector of grid lines, answers what each control shows, and checks and saves the
 * entry into the company. Requests from other screens arrive through HandleRequest, which may ask
 * to abandon or save unsaved work before it opens a new, edit or view entry. Broadcasts reach
 * HandleBroadcast, which drops records that went away and tells the host what to redraw. Edits
 * only mark work through HeaderChanged or GridChanged; Recalculate must run afterwards to
 * rebalance the lines against the header. Credit notes are entered as positive amounts and stored
 * negated.
 */
#include "transactions/InvoiceEntry.h"

#include "common/lib/SysUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "transactions/EditHelpers.h"
#include "transactions/SupplierEdit.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Indexed by the TEntryControl value in EntryControlName, so the order must follow that enum.
const char* const ControlNames[] = {
    "eDate",      "cbSupplier",  "eReference",    "eTotal",      "eTax",    "eDateDue",
    "cbDiscount", "eDiscount",   "eDiscountDate", "rbNet",       "rbGross", "Postit",
    "gdLines",    "btnSaveExit", "btnSaveAndNew", "btncanceled",
};

// The fixed width ColumnWidth reports for each shown numeric or code column.
constexpr int LineColumnWidth = 115;

} // namespace

const char* EntryControlName(TEntryControl control) {
    return ControlNames[static_cast<int>(control)];
}

bool EntryEditAllowed(TInvoice& transaction) {
    // An item is editable exactly when the system gives no lock reason for it.
    return TCreditorsSystem::TransactionLockReason(transaction).empty();
}

// The screen starts in net entry; ClearEntry does not touch FNetEntry, so this is the setting
// until a supplier or a loaded item changes it.
TInvoiceEntry::TInvoiceEntry(TCreditorsSystem& system, TEntryKind kind)
    : FSystem(system), FKind(kind) {
    SetNetEntry(true);
    ClearEntry();
}

TEntryMode TInvoiceEntry::Mode() const {
    // A read-only entry counts as viewing even when it holds an item.
    if (FReadOnly) return TEntryMode::View;
    return FTransaction ? TEntryMode::Edit : TEntryMode::New;
}

// --- Opening and leaving ---------------------------------------------------------------------

TScreenAction TInvoiceEntry::OpenAction() const {
    return IsCreditNote() ? TScreenAction::EnterCreditNote : TScreenAction::EnterInvoice;
}

TRequestResult TInvoiceEntry::HandleRequest(const TScreenRequest& request,
                                            IInvoiceEntryDialogs& dialogs,
                                            std::optional<TEntryFailure>* failure) {
    // A credit note screen ignores invoice requests and the reverse, since each screen has its own
    // open action.
    if (request.Action != OpenAction()) return TRequestResult::Ignored;
    TDBItem* record = FindRequestRecord(FSystem, request);
    // Deleted since the request was posted: nothing to show.
    if (request.RecordKind != TRecordKind::None && !record) return TRequestResult::Ignored;
    TInvoice* transaction = dynamic_cast<TInvoice*>(record);
    // Editing and viewing need an invoice record; for a new entry the record may be a supplier to
    // preselect, or nothing.
    if (request.Mode != TEntryMode::New && !transaction) return TRequestResult::Ignored;
    // Dropped means the user chose to save but the entry failed Validate; the failure is handed
    // back so the host can point at the control.
    if (!ConfirmAbandon(dialogs, failure)) return TRequestResult::Dropped;
    switch (request.Mode) {
    case TEntryMode::New:
        OpenNew(dynamic_cast<tSupplier*>(record), request.Origin);
        break;
    case TEntryMode::Edit:
        OpenEdit(*transaction, request.Origin);
        break;
    case TEntryMode::View:
        OpenView(*transaction, request.Origin);
        break;
    }
    return TRequestResult::Opened;
}

void TInvoiceEntry::OpenNew(tSupplier* supplier, TEntryOrigin origin) {
    FOrigin = origin;
    SetReadOnly(false);
    // SelectSupplier comes after ClearEntry, which resets the supplier, and applies the supplier's
    // net setting.
    ClearEntry();
    SelectSupplier(supplier);
}

void TInvoiceEntry::OpenEdit(TInvoice& transaction, TEntryOrigin origin) {
    FOrigin = origin;
    SetReadOnly(false);
    LoadTransaction(transaction);
}

void TInvoiceEntry::OpenView(TInvoice& transaction, TEntryOrigin origin) {
    FOrigin = origin;
    SetReadOnly(true);
    LoadTransaction(transaction);
}

// The control that gets focus when the entry opens, chosen by mode and origin.
TEntryControl TInvoiceEntry::InitialFocus() const {
    switch (Mode()) {
    case TEntryMode::View:
        return TEntryControl::Cancel;
    case TEntryMode::Edit:
        // Payment entry opens an item only to correct its coding.
        return FOrigin == TEntryOrigin::PaymentEntry ? TEntryControl::Lines : TEntryControl::Total;
    default:
        return TEntryControl::Date;
    }
}

TScreenAction TInvoiceEntry::ReturnRequest() const {
    // Leaving goes back to the screen that opened the entry, else to the list for this screen's
    // kind.
    if (FOrigin == TEntryOrigin::SupplierScreen) return TScreenAction::ShowSuppliers;
    if (FOrigin == TEntryOrigin::PaymentEntry) return TScreenAction::EnterPayment;
    return IsCreditNote() ? TScreenAction::ShowCreditNotes : TScreenAction::ShowInvoices;
}

std::optional<TEntryFailure> TInvoiceEntry::SaveWith(IInvoiceEntryDialogs& dialogs) {
    // Validate can already have removed blank lines and trimmed the reference when it fails.
    if (std::optional<TEntryFailure> failure = Validate()) return failure;
    SaveTransaction(&dialogs);
    // The entry is cleared after saving so it is ready for the next item.
    ClearEntry();
    return std::nullopt;
}

std::optional<TEntryFailure> TInvoiceEntry::SaveAndExit(IInvoiceEntryDialogs& dialogs) {
    // Both buttons save the same way; what happens after the save is up to the caller.
    return SaveWith(dialogs);
}

std::optional<TEntryFailure> TInvoiceEntry::SaveAndNew(IInvoiceEntryDialogs& dialogs) {
    return SaveWith(dialogs);
}

bool TInvoiceEntry::Cancel(IInvoiceEntryDialogs& dialogs) {
    // Nothing to lose means no question is asked.
    if (HasUnsavedChanges() && !dialogs.ConfirmCancel(CancelCaption(), CancelQuestion()))
        return false;
    ClearEntry();
    return true;
}

bool TInvoiceEntry::ConfirmAbandon(IInvoiceEntryDialogs& dialogs,
                                   std::optional<TEntryFailure>* failure) {
    if (!HasUnsavedChanges()) return true;
    // Here the Cancel answer abandons the changes: the entry is cleared and the request goes on.
    if (dialogs.AskAbandon(AbandonTitle(), AbandonQuestion()) == TAbandonAnswer::Cancel) {
        ClearEntry();
        return true;
    }
    // Any other answer saves; if the entry does not pass, the request stops and the entry stays as
    // it was.
    if (std::optional<TEntryFailure> found = Validate()) {
        if (failure) *failure = std::move(found);
        return false;
    }
    SaveTransaction(&dialogs);
    ClearEntry();
    return true;
}

bool TInvoiceEntry::HasUnsavedChanges() const {
    if (FReadOnly) return false;
    if (!FTransaction) {
        // A new entry counts as changed once anything differs from the cleared state; a date still
        // equal to the session date and a reference of only blanks do not count.
        return (FDate > 0 && FDate != FSystem.SessionDate()) || !TrimText(FReference).empty() ||
               FDateDue > 0 || FTotal != 0 || FTax != 0 || FDiscountAmount != 0 ||
               FDiscountDate > 0 || !FLines.empty();
    }
    const Invoice_Rec& r = FTransaction->Rec;
    const LRN supplier = FSupplier ? FSupplier->Rec.LRN : NoLRN;
    // GetTotal and GetTax give back the stored sign, so a credit note compares with its negative
    // record amounts.
    if (FDate != r.Invoice_Date || supplier != r.Supplier_LRN || FNetEntry != r.Net ||
        GetTotal() != r.Amount || GetTax() != r.Tax || FDateDue != r.Date_Due ||
        FReference != r.Reference.View() || FDiscountDate != r.Discount_Expiry_Date)
        return true;
    // The amount due counts while a discount is held: an item stored without one shows an
    // empty amount due, which is not a change.
    const bool storedDiscount = r.Discount_Amount != 0;
    if (FDiscountChecked != storedDiscount) return true;
    // The record keeps the amount taken off, the screen the amount due: Amount 10000 with
    // Discount_Amount 500 shows 9500.
    if (FDiscountChecked && FDiscountAmount != MoneySub(r.Amount, r.Discount_Amount)) return true;
    const bool chart = UsesChart();
    // Stored lines are compared by position; a stored line with no row on screen compares with an
    // empty line, and account codes count only when the chart is used.
    for (int i = 0; i < FTransaction->Lines.Count(); ++i) {
        const Invoice_Line_Rec& stored = FTransaction->Lines.At(i)->Rec;
        const TEntryLine row = i < RowCount() ? FLines[static_cast<std::size_t>(i)] : TEntryLine{};
        if ((chart && row.AccountCode != stored.Account_Code.View()) ||
            row.Description != stored.Description || row.AmountValue() != stored.Amount ||
            row.TaxValue() != stored.Tax)
            return true;
    }
    return false;
}

const char* TInvoiceEntry::CancelCaption() {
    return "Cancel";
}

const char* TInvoiceEntry::CancelQuestion() {
    return "If you exit now you will lose your changes, click OK to continue or Cancel to return "
           "to the document you are entering.";
}

const char* TInvoiceEntry::AbandonTitle() {
    return "Abandon Changes";
}

const char* TInvoiceEntry::AbandonQuestion() {
    return "Changes have not been saved";
}

const char* TInvoiceEntry::LookupTitle() {
    return "Select an Account Code";
}

// --- What the screen shows ---------------------------------------------------------------------

const char* TInvoiceEntry::KindWord() const {
    return IsCreditNote() ? "credit note" : "invoice";
}

int TInvoiceEntry::HelpContext() const {
    return IsCreditNote() ? 126 : 123;
}

std::string TInvoiceEntry::TaxName() const {
    return FSystem.TaxName();
}

std::string TInvoiceEntry::Title() const {
    // Ampersands in the company name are doubled so the caption shows them instead of taking them
    // as accelerator marks.
    std::string title = EscapeAmpersands(FSystem.CompanyRec.Company_Name.Str());
    switch (Mode()) {
    case TEntryMode::New:
        title += " - Enter a new ";
        break;
    case TEntryMode::View:
        title += " - View ";
        break;
    case TEntryMode::Edit:
        title += " - Edit ";
        break;
    }
    return title + KindWord();
}

std::string TInvoiceEntry::Caption(TEntryControl control) const {
    switch (control) {
    case TEntryControl::Date:
        return "Date:";
    case TEntryControl::Supplier:
        return "Supplier:";
    case TEntryControl::Reference:
        return "Reference:";
    case TEntryControl::Total:
        return IsCreditNote() ? "Total amount:" : "Total to pay:";
    case TEntryControl::Tax:
        return TaxName() + ":";
    case TEntryControl::DateDue:
        return "Date due:";
    case TEntryControl::DiscountCheck:
        return "Discount available:";
    case TEntryControl::DiscountAmount:
        return "Amount due:";
    case TEntryControl::DiscountDate:
        return "If paid before:";
    case TEntryControl::Net:
        return "Net (excludes " + TaxName() + ")";
    case TEntryControl::Gross:
        return "Gross (includes " + TaxName() + ")";
    case TEntryControl::Save:
        return "&Save";
    case TEntryControl::SaveAndNew:
        // "&&" shows a literal ampersand; "&N" marks N as the accelerator.
        return "Save && Add &New";
    case TEntryControl::Cancel:
        // When viewing, the one button that closes the screen reads OK.
        return FReadOnly ? "&OK" : "Cancel";
    default:
        return std::string();
    }
}

const char* TInvoiceEntry::AmountsCaption() {
    return "Enter amounts:    ";
}

int TInvoiceEntry::FieldLength(TEntryControl control) {
    switch (control) {
    case TEntryControl::Reference:
        // The reference is limited to the length of the stored record's reference field; money
        // edits share MoneyEditLength, and other controls get 0.
        return ShortStr<12>::MaxLen;
    case TEntryControl::Total:
    case TEntryControl::Tax:
    case TEntryControl::DiscountAmount:
        return MoneyEditLength;
    default:
        return 0;
    }
}

bool TInvoiceEntry::Visible(TEntryControl control) const {
    switch (control) {
    case TEntryControl::DateDue:
    case TEntryControl::DiscountCheck:
    case TEntryControl::DiscountAmount:
    case TEntryControl::DiscountDate:
        // The due date and discount controls belong to invoices only.
        return !IsCreditNote();
    case TEntryControl::SaveAndNew:
        // Save and Add New appears only for a new entry.
        return Mode() == TEntryMode::New;
    case TEntryControl::Save:
        return !FReadOnly;
    default:
        return true;
    }
}

bool TInvoiceEntry::Enabled(TEntryControl control) const {
    switch (control) {
    // These stay enabled when viewing: the note, the grid and the buttons; cell editing is refused
    // separately by CanEditCell.
    case TEntryControl::Note:
    case TEntryControl::Lines:
    case TEntryControl::Cancel:
    case TEntryControl::SaveAndNew:
        return true;
    case TEntryControl::DiscountAmount:
    case TEntryControl::DiscountDate:
        // The discount fields follow the check box.
        return !FReadOnly && FDiscountChecked;
    case TEntryControl::DateDue:
        // For a credit note the due date is hidden, so it is disabled too.
        return !FReadOnly && Visible(control);
    default:
        return !FReadOnly;
    }
}

bool TInvoiceEntry::ListsSupplier(const tSupplier& supplier) {
    // Only active suppliers are offered in the supplier list.
    return supplier.IsActive();
}

std::string TInvoiceEntry::SupplierGoneError() const {
    if (!FSupplier) return {};
    // Presence is checked by pointer first, since a removed supplier cannot be asked whether it is
    // active.
    if (!HoldsSupplier(FSystem, FSupplier))
        return "This supplier has been removed. Please select another supplier";
    // An existing item keeps its supplier; the lists offer no change to a deleted one's items.
    if (!FTransaction && !ListsSupplier(*FSupplier))
        return "This supplier has been marked deleted. Please select another supplier";
    return {};
}

std::string TInvoiceEntry::ColumnHeader(int column) const {
    switch (column) {
    case lcChart:
        return "Account Code";
    case lcDesc:
        return "Description";
    case lcAmount:
        return FNetEntry ? "Net Amount" : "Gross Amount";
    case lcTax:
        return TaxName() + " Amount";
    case lcTotal:
        return "Total";
    default:
        return std::string();
    }
}

int TInvoiceEntry::ColumnWidth(int column) const {
    switch (column) {
    case lcChart:
        // A width of 0 hides the column: account codes without the chart.
        return UsesChart() ? LineColumnWidth : 0;
    case lcDesc:
        return -1;
    case lcTotal:
        // The total column is shown only in net entry; in gross entry the amount already includes
        // the tax, and Recalculate keeps no total there.
        return FNetEntry ? LineColumnWidth : 0;
    default:
        return LineColumnWidth;
    }
}

bool TInvoiceEntry::UsesChart() const {
    return FSystem.CompanyRec.Use_Chart;
}

std::string TInvoiceEntry::CellText(int row, int column) const {
    const TEntryLine& line = Row(row);
    auto money = [&](const std::optional<Money>& value) {
        // An unset amount shows an empty cell instead of a zero, which keeps blank lines blank.
        return value ? FSystem.MoneyToText(moShowSign, *value) : std::string();
    };
    switch (column) {
    case lcChart:
        return line.AccountCode;
    case lcDesc:
        return line.Description;
    case lcAmount:
        return money(line.Amount);
    case lcTax:
        return money(line.Tax);
    case lcTotal:
        return money(line.Total);
    default:
        return std::string();
    }
}

std::string TInvoiceEntry::CellMarkup(int row, int column) const {
    const TEntryLine& line = Row(row);
    // An account code the chart does not hold is marked red; with the chart off it shows plain.
    if (column == lcChart && UsesChart() && !line.CodeValid) return RedText(line.AccountCode);
    return CellText(row, column);
}

std::string TInvoiceEntry::AccountHint(int row) const {
    return FSystem.Chart.AccountDescription(Row(row).AccountCode);
}

bool TInvoiceEntry::ShowsLookupImage() const {
    return UsesChart() && !FReadOnly;
}

// --- The header --------------------------------------------------------------------------------

Money TInvoiceEntry::GetTotal() const {
    // The screen keeps credit note amounts positive; this gives the negative value the record
    // stores.
    return IsCreditNote() ? MoneyNeg(FTotal) : FTotal;
}

Money TInvoiceEntry::GetTax() const {
    return IsCreditNote() ? MoneyNeg(FTax) : FTax;
}

void TInvoiceEntry::SelectSupplier(tSupplier* supplier) {
    FSupplier = supplier;
    // A null supplier leaves the current net or gross setting alone.
    if (supplier) SetNetEntry(supplier->Rec.Invoice_Net);
}

std::optional<TEntryFailure> TInvoiceEntry::NegativeAmount(Money amount,
                                                           TEntryControl control) const {
    if (amount >= 0) return std::nullopt;
    // The message names what was typed: a negative total on a credit note gives "Cannot enter a
    // negative credit note amount", and the discount amount gives "Cannot enter a negative due
    // amount".
    std::string what = control == TEntryControl::Total ? KindWord()
                       : control == TEntryControl::Tax ? TaxName()
                                                       : "due";
    return TEntryFailure{control, "Cannot enter a negative " + what + " amount"};
}

std::optional<TEntryFailure> TInvoiceEntry::AboveMaximum(Money amount, TEntryControl control,
                                                         int row, int column) {
    if (WithinMoneyMaximum(amount)) return std::nullopt;
    return TEntryFailure{control, MaxMoneyAmountText(), row, column};
}

std::optional<TEntryFailure> TInvoiceEntry::EnterTotal(Money amount) {
    // The sign is checked before the maximum, so a large negative amount reports the sign.
    if (auto refused = NegativeAmount(amount, TEntryControl::Total)) return refused;
    if (auto refused = AboveMaximum(amount, TEntryControl::Total)) return refused;
    // An unchanged value does not mark a recalculation, so entering the same total again leaves a
    // user-edited grid as it is.
    if (amount != FTotal) {
        FTotal = amount;
        HeaderChanged();
    }
    return std::nullopt;
}

std::optional<TEntryFailure> TInvoiceEntry::EnterTax(Money amount) {
    if (auto refused = NegativeAmount(amount, TEntryControl::Tax)) return refused;
    if (auto refused = AboveMaximum(amount, TEntryControl::Tax)) return refused;
    if (amount != FTax) {
        FTax = amount;
        HeaderChanged();
    }
    return std::nullopt;
}

std::optional<TEntryFailure> TInvoiceEntry::EnterDiscountAmount(Money amount) {
    if (auto refused = NegativeAmount(amount, TEntryControl::DiscountAmount)) return refused;
    if (auto refused = AboveMaximum(amount, TEntryControl::DiscountAmount)) return refused;
    if (amount != FDiscountAmount) {
        FDiscountAmount = amount;
        HeaderChanged();
    }
    return std::nullopt;
}

void TInvoiceEntry::ClickNetEntry(bool net) {
    if (net == FNetEntry) return;
    // Lines are converted only while they balance with the header; otherwise they keep their
    // figures and only the mode changes.
    if (LinesMatchHeader()) {
        for (TEntryLine& line : FLines) {
            // Lines with neither amount nor tax are skipped, so blank lines stay blank.
            if (!line.Amount && !line.Tax) continue;
            const Money amount = line.AmountValue(), tax = line.TaxValue();
            // Gross to net: amount 110 with tax 10 becomes amount 100 with total 110; net to gross
            // turns amount 100 with tax 10 into 110.
            if (net) {
                line.Amount = MoneySub(amount, tax);
                line.Total = amount;
            } else {
                line.Amount = MoneyAdd(amount, tax);
            }
        }
    }
    // SetNetEntry marks the header changed, so the next Recalculate rebuilds a single line from
    // the header.
    SetNetEntry(net);
}

void TInvoiceEntry::NoteChanged(const std::string& text) {
    if (!FTransaction) {
        // Stored as the note frame reads it, trimmed, whoever typed it.
        FNote = TrimText(text);
        return;
    }
    // For a stored item the note is written to the company at once, and only when ApplyEditedNote
    // reports a change; FNote is then read back from the record.
    std::string note = FTransaction->Rec.Notes;
    if (ApplyEditedNote(note, text)) FSystem.ChangeNote(FTransaction, note);
    FNote = FTransaction->Rec.Notes;
}

void TInvoiceEntry::SetNetEntry(bool net) {
    FNetEntry = net;
    HeaderChanged();
}

// --- The lines ---------------------------------------------------------------------------------

TEntryLine& TInvoiceEntry::Row(int row) {
    // at() throws std::out_of_range for a row outside the grid.
    return FLines.at(static_cast<std::size_t>(row));
}

const TEntryLine& TInvoiceEntry::Row(int row) const {
    return FLines.at(static_cast<std::size_t>(row));
}

bool TInvoiceEntry::LineHasText(int row) const {
    const TEntryLine& line = Row(row);
    // The account code counts as text only when the chart is used.
    return !line.Description.empty() || (UsesChart() && !line.AccountCode.empty());
}

bool TInvoiceEntry::LineHasAmount(int row) const {
    const TEntryLine& line = Row(row);
    return line.AmountValue() != 0 || line.TaxValue() != 0;
}

void TInvoiceEntry::AddRow() {
    FLines.emplace_back();
    GridChanged();
}

void TInvoiceEntry::InsertRowRefused() {
    GridChanged();
}

bool TInvoiceEntry::CanDeleteRow(int row) const {
    // At least two rows are needed, so the grid never loses its last row.
    return !FReadOnly && RowCount() >= 2 && row >= 0 && row < RowCount();
}

bool TInvoiceEntry::DeleteRow(int row) {
    if (!CanDeleteRow(row)) return false;
    FLines.erase(FLines.begin() + row);
    GridChanged();
    return true;
}

bool TInvoiceEntry::CanEditCell(int row, int column, std::string* hint) const {
    if (FReadOnly || row < 0 || row >= RowCount()) return false;
    switch (column) {
    case lcChart:
        return UsesChart();
    case lcDesc:
        return true;
    case lcAmount:
    case lcTax:
        // Amounts need a description or code first; hint gets the reason only in that case.
        if (LineHasText(row)) return true;
        if (hint)
            *hint = UsesChart() ? "Please enter an account code or description first"
                                : "Please enter a description first";
        return false;
    default:
        // The total is amount + tax, written by the recalculation.
        return false;
    }
}

void TInvoiceEntry::EnterAccountCode(int row, const std::string& text) {
    TEntryLine& line = Row(row);
    // The text goes through StripTags before it is stored and checked; validity comes from the
    // chart alone, without the settled-item rule of MarkAccountCode.
    line.AccountCode = StripTags(text);
    line.CodeValid = FSystem.Chart.AccountExists(line.AccountCode);
    GridChanged();
}

void TInvoiceEntry::EnterDescription(int row, const std::string& text) {
    Row(row).Description = text;
    GridChanged();
}

// The line's share of the header tax is amount * tax / divisor, truncated toward zero; the divisor
// is the net total in net entry and the total in gross entry. Example: total 11000 and tax 1000
// give a net amount of 5000 a tax of 500, and a gross amount of 5500 a tax of 500.
Money TInvoiceEntry::ProRataTax(Money amount, Money total, Money tax, bool net) {
    // Header amounts reach 10^14 cents, so the product needs more than 64 bits.
    const __int128 divisor =
        net ? static_cast<__int128>(total) - tax : static_cast<__int128>(total);
    // A zero divisor gives the amount itself back.
    if (divisor == 0) return amount;
    const __int128 quotient = static_cast<__int128>(amount) * tax / divisor;
    // The quotient is clamped to the Money range so the caller's maximum check can refuse it.
    if (quotient > std::numeric_limits<Money>::max()) return std::numeric_limits<Money>::max();
    if (quotient < std::numeric_limits<Money>::min()) return std::numeric_limits<Money>::min();
    return static_cast<Money>(quotient);
}

std::optional<TEntryFailure> TInvoiceEntry::EnterLineAmount(int row, Money amount) {
    TEntryLine& line = Row(row);
    if (auto refused = AboveMaximum(amount, TEntryControl::Lines, row, lcAmount)) return refused;
    std::optional<Money> tax = line.Tax;
    // The tax is worked out only when the header has tax and the amount is not zero; otherwise the
    // line keeps its own tax.
    if (FTax != 0 && amount != 0) {
        tax = ProRataTax(amount, FTotal, FTax, FNetEntry);
        // A header tax close to its total makes the share of a line many times its amount.
        if (!WithinMoneyMaximum(*tax))
            return TEntryFailure{TEntryControl::Lines,
                                 "The " + TaxName() + " of this line would be more than " +
                                     MaxMoneyAmountFigure() + ".",
                                 row, lcAmount};
    }
    // A refused amount leaves the line unchanged, since both fields are written only here.
    line.Amount = amount;
    line.Tax = tax;
    GridChanged();
    return std::nullopt;
}

std::optional<TEntryFailure> TInvoiceEntry::EnterLineTax(int row, Money amount) {
    if (auto refused = AboveMaximum(amount, TEntryControl::Lines, row, lcTax)) return refused;
    Row(row).Tax = amount;
    GridChanged();
    return std::nullopt;
}

bool TInvoiceEntry::KeyOpensLookup(int functionKey, int column) {
    // F2 opens the lookup in any column, F3 only in the account code column.
    return functionKey == 2 || (functionKey == 3 && column == lcChart);
}

bool TInvoiceEntry::LookUpAccountCode(int row, IInvoiceEntryDialogs& dialogs) {
    if (!UsesChart() || FReadOnly || row < 0 || row >= RowCount()) return false;
    std::optional<std::string> chosen =
        dialogs.SelectAccountCode(LookupTitle(), Row(row).AccountCode);
    if (chosen) Row(row).AccountCode = *chosen;
    // The code is re-marked and the grid marked changed even when the lookup is cancelled; the
    // result tells whether a code was chosen.
    MarkAccountCode(row);
    GridChanged();
    return chosen.has_value();
}

void TInvoiceEntry::ClearLines() {
    FLines.clear();
    GridChanged();
}

void TInvoiceEntry::MarkAccountCode(int row) {
    if (!UsesChart()) return;
    TEntryLine& line = Row(row);
    // A settled item keeps the coding it was paid with, whatever the chart says now.
    if (FTransaction && FTransaction->Balance() == 0)
        line.CodeValid = true;
    else
        line.CodeValid = !line.AccountCode.empty() && FSystem.Chart.AccountExists(line.AccountCode);
}

// --- Recalculation, checks and saving ------------------------------------------------------------

void TInvoiceEntry::HeaderChanged() {
    // A header change clears FLinesChanged, so a grid of one row is rebuilt from the header on the
    // next Recalculate.
    FNeedsRecalc = true;
    FLinesChanged = false;
}

void TInvoiceEntry::GridChanged() {
    FNeedsRecalc = true;
    // A grid change keeps a single user-edited row from being overwritten by the header.
    FLinesChanged = true;
}

int TInvoiceEntry::FindBalancingRow() {
    // The balancing row is the first row without text; its amounts were cleared by Recalculate
    // before this is called.
    for (int i = 0; i < RowCount(); ++i)
        if (!LineHasText(i)) return i;
    // When every row has text, a new row is appended to carry the difference.
    FLines.emplace_back();
    return RowCount() - 1;
}

bool TInvoiceEntry::Recalculate() {
    // Returns false when nothing was marked, so callers redraw only after real work.
    if (!FNeedsRecalc) return false;
    Money sum = 0, taxSum = 0;
    for (int i = 0; i < RowCount(); ++i) {
        TEntryLine& line = FLines[static_cast<std::size_t>(i)];
        if (LineHasText(i)) {
            sum = MoneyAdd(sum, line.AmountValue());
            taxSum = MoneyAdd(taxSum, line.TaxValue());
            if (FNetEntry) line.Total = MoneyAdd(line.AmountValue(), line.TaxValue());
        } else {
            // Rows without text lose their figures, so amounts left on them never count.
            line.Amount.reset();
            line.Tax.reset();
            if (FNetEntry) line.Total.reset();
        }
    }
    if (!FLinesChanged && RowCount() == 1) {
        // A single line follows the header.
        TEntryLine& line = FLines.front();
        line.Tax = FTax;
        if (FNetEntry) {
            line.Amount = FTotal - FTax;
            line.Total = FTotal;
        } else {
            line.Amount = FTotal;
        }
        sum = *line.Amount;
        taxSum = FTax;
    }
    // In net entry the lines hold net amounts, so they must add up to the total less tax. Example:
    // total 11000, tax 1000, lines amounting to 6000 with tax 600 leave a balancing row of 4000
    // with tax 400 and total 4400.
    const Money target = FNetEntry ? FTotal - FTax : FTotal;
    if (sum != target || taxSum != FTax) {
        TEntryLine& balance = Row(FindBalancingRow());
        balance.Amount = MoneySub(target, sum);
        balance.Tax = MoneySub(FTax, taxSum);
        if (FNetEntry) balance.Total = MoneyAdd(*balance.Amount, *balance.Tax);
    }
    FNeedsRecalc = false;
    FLinesChanged = false;
    return true;
}

bool TInvoiceEntry::LinesMatchHeader() const {
    Money sum = 0, taxSum = 0;
    for (int i = 0; i < RowCount(); ++i) {
        if (!LineHasText(i)) continue;
        sum = MoneyAdd(sum, FLines[static_cast<std::size_t>(i)].AmountValue());
        taxSum = MoneyAdd(taxSum, FLines[static_cast<std::size_t>(i)].TaxValue());
    }
    const Money lines = FNetEntry ? MoneyAdd(sum, taxSum) : sum;
    // In net entry the tax is added back before the comparison with the total.
    return lines == FTotal && taxSum == FTax;
}

void TInvoiceEntry::RemoveBlankLines() {
    bool removed = false;
    // Walking backwards keeps the indices still to be visited valid after an erase.
    for (int i = RowCount() - 1; i >= 0; --i) {
        if (!LineHasText(i) && !LineHasAmount(i)) {
            FLines.erase(FLines.begin() + i);
            removed = true;
        }
    }
    if (removed) GridChanged();
}

std::optional<TEntryFailure> TInvoiceEntry::Validate() {
    // Blank rows are removed first, so empty trailing rows do not fail the row checks below.
    RemoveBlankLines();
    // A date that is no date stays as typed, for the user to mend.
    if (std::string error = DateEditError(FDate); !error.empty())
        return TEntryFailure{TEntryControl::Date, error};
    // Checks run in screen order and only the first failure is returned, so the host focuses the
    // earliest control that needs fixing.
    if (!FSupplier) return TEntryFailure{TEntryControl::Supplier, "Please select a supplier"};
    if (std::string error = SupplierGoneError(); !error.empty())
        return TEntryFailure{TEntryControl::Supplier, error};
    FReference = TrimText(FReference);
    if (FReference.empty())
        return TEntryFailure{TEntryControl::Reference, "Please enter a reference"};
    if (FTotal == 0) return TEntryFailure{TEntryControl::Total, "Please enter an amount to pay"};
    // Both fields are held positive, so this holds for credit notes as well.
    if (FTax > FTotal)
        return TEntryFailure{TEntryControl::Tax, "The " + TaxName() +
                                                     " amount cannot be greater than the total "
                                                     "amount to pay"};
    if (Visible(TEntryControl::DateDue))
        if (std::string error = DateEditError(FDateDue); !error.empty())
            return TEntryFailure{TEntryControl::DateDue, error};
    if (FDiscountChecked) {
        if (FDiscountAmount == 0)
            return TEntryFailure{TEntryControl::DiscountAmount, "Please enter a discounted amount"};
        if (std::string error = DateEditError(FDiscountDate); !error.empty())
            return TEntryFailure{TEntryControl::DiscountDate, error};
    }
    for (int i = 0; i < RowCount(); ++i) {
        if (!LineHasText(i)) {
            if (UsesChart())
                return TEntryFailure{TEntryControl::Lines,
                                     "Please enter an account code or description", i, lcChart};
            return TEntryFailure{TEntryControl::Lines, "Please enter a description", i, lcDesc};
        }
        // A row with text still needs a line or tax amount.
        if (!LineHasAmount(i))
            return TEntryFailure{TEntryControl::Lines, "Please enter a line or tax amount", i,
                                 lcAmount};
    }
    return std::nullopt;
}

TInvoice* TInvoiceEntry::SaveTransaction(IInvoiceEntryDialogs* dialogs) {
    auto entered = std::make_unique<TInvoice>();
    Invoice_Rec& r = entered->Rec;
    r.Invoice_Date = FDate > 0 ? FDate : NoDate;
    r.Net = FNetEntry;
    r.Amount = GetTotal();
    r.Tax = GetTax();
    r.Supplier_LRN = FSupplier ? FSupplier->Rec.LRN : NoLRN;
    // Credit notes and empty due dates are stored without a due date.
    r.Date_Due = IsCreditNote() || FDateDue <= 0 ? NoDate : FDateDue;
    r.Reference.Assign(FReference);
    if (FDiscountChecked) {
        // The record keeps the amount taken off: total 10000 with 9500 due stores 500.
        r.Discount_Amount = MoneySub(GetTotal(), FDiscountAmount);
        r.Discount_Expiry_Date = FDiscountDate > 0 ? FDiscountDate : NoDate;
    }
    // A stored item took its note when the note frame changed.
    r.Notes = FTransaction ? FTransaction->Rec.Notes : FNote;
    const bool chart = UsesChart();
    for (const TEntryLine& row : FLines) {
        auto line = std::make_unique<TInvoiceLine>();
        if (chart) line->Rec.Account_Code.Assign(StripTags(row.AccountCode));
        line->Rec.Description = row.Description;
        line->Rec.Amount = row.AmountValue();
        line->Rec.Tax = row.TaxValue();
        // Add comes before release, so a throwing Add leaves the line owned by the unique_ptr.
        entered->Lines.Add(line.get());
        line.release();
    }

    // dialogs may be null; the busy state is lifted on success and before an exception is
    // rethrown.
    if (dialogs) dialogs->Busy(true);
    TInvoice* stored = nullptr;
    try {
        if (FTransaction) {
            // A stored item is changed in place from the entered copy; a new one hands the copy
            // over to AddInvoice.
            FSystem.ChangeInvoice(FTransaction, *entered);
            stored = FTransaction;
        } else {
            stored = FSystem.AddInvoice(std::move(entered));
        }
    } catch (...) {
        if (dialogs) dialogs->Busy(false);
        throw;
    }
    if (dialogs) dialogs->Busy(false);
    return stored;
}

void TInvoiceEntry::ClearEntry() {
    // Net entry, read-only state and origin are kept; everything else returns to an empty new
    // entry dated with the session date.
    FDate = FSystem.SessionDate();
    FTransaction = nullptr;
    FNote.clear();
    FTotal = 0;
    FTax = 0;
    FLines.clear();
    FDateDue = NoDate;
    FDiscountAmount = 0;
    FDiscountDate = NoDate;
    FReference.clear();
    FDiscountChecked = false;
    FSupplier = nullptr;
    HeaderChanged();
}

void TInvoiceEntry::LoadTransaction(TInvoice& transaction) {
    // ClearEntry resets FTransaction, so the item is attached after it.
    ClearEntry();
    FTransaction = &transaction;
    const Invoice_Rec& r = transaction.Rec;
    FDate = r.Invoice_Date > 0 ? r.Invoice_Date : NoDate;
    // The supplier is looked up by its LRN in the company's suppliers.
    FSupplier = FSystem.Suppliers.FindByLRN(r.Supplier_LRN);
    // The net setting is taken from the record before the amounts are loaded.
    SetNetEntry(r.Net);
    // Credit notes are negated back to the positive figures the screen edits.
    FTotal = IsCreditNote() ? MoneyNeg(r.Amount) : r.Amount;
    FTax = IsCreditNote() ? MoneyNeg(r.Tax) : r.Tax;
    FDateDue = r.Date_Due > 0 ? r.Date_Due : NoDate;
    FReference = r.Reference.Str();
    if (r.Discount_Amount != 0) {
        FDiscountChecked = true;
        FDiscountAmount = MoneySub(r.Amount, r.Discount_Amount);
        FDiscountDate = r.Discount_Expiry_Date > 0 ? r.Discount_Expiry_Date : NoDate;
    }
    const bool chart = UsesChart();
    FLines.reserve(static_cast<std::size_t>(transaction.Lines.Count()));
    for (const TInvoiceLine* stored : transaction.Lines) {
        TEntryLine& line = FLines.emplace_back();
        if (chart) line.AccountCode = stored->Rec.Account_Code.Str();
        line.Description = stored->Rec.Description;
        line.Amount = stored->Rec.Amount;
        line.Tax = stored->Rec.Tax;
        // Each row is marked once it is in the grid, with FTransaction already set so that a
        // settled item's codes count as valid.
        MarkAccountCode(RowCount() - 1);
    }
    FNote = r.Notes;
}

TEntryRefresh TInvoiceEntry::HandleBroadcast(const TChange& change) {
    TEntryRefresh refresh;
    TDBItem* const object = change.Record;
    const TChangeKind kind = change.How;
    switch (change.What) {
    // Refresh flags tell the host what to redraw: Entry for the whole entry, Captions for the
    // labels, and the supplier flags for the list or one entry of it.
    case TChanged::Company:
        if (kind == TChangeKind::Closing) {
            // The records held are about to go with their company.
            ClearEntry();
            refresh.Entry = true;
        } else if (kind == TChangeKind::Opened) {
            refresh.Captions = true;
            refresh.SupplierList = true;
        }
        break;
    case TChanged::Supplier:
        // A supplier removed, or marked deleted under a new entry, leaves the entry at once:
        // it is no longer in the list to be chosen.
        if (object && object == FSupplier &&
            (kind == TChangeKind::Deleted ||
             (kind == TChangeKind::Changed && !FTransaction && !ListsSupplier(*FSupplier)))) {
            FSupplier = nullptr;
            refresh.Entry = true;
        }
        // An added supplier takes its place in the list read afresh; a changed or removed one
        // is updated or dropped as one record.
        if (kind == TChangeKind::General || kind == TChangeKind::Added)
            refresh.SupplierList = true;
        else
            refresh.SupplierEntry = true;
        break;
    case TChanged::Invoice:
        // An item deleted while it is open is dropped from the entry along with all its fields.
        if (kind == TChangeKind::Deleted && object && object == FTransaction) {
            ClearEntry();
            refresh.Entry = true;
        }
        break;
    default:
        break;
    }
    return refresh;
}
