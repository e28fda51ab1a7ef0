/*
 * Backs one transaction list screen (invoices, credit notes or payments, chosen by the list's
 * kind) with no window code: it picks the records, builds and sorts the rows, and works out which
 * actions and requests are on offer. Rows() filters the system's records through Admits and
 * AdmitsByFilter, builds each row with Row, sorts the rows by the chosen column, and returns them.
 * The current record (FCurrent, set by Select) drives the action state, the screen requests and
 * DeleteOrVoid and EditNote. The filter and the grid's sort and row go to and from an optional
 * settings store, and HandleBroadcast turns change notifications into refresh flags.
 */
#include "transactions/TransactionLists.h"

#include "codecs/TokenIds.h"
#include "common/database/Collections.h"
#include "common/database/Win1252.h"
#include "common/lib/SysUtils.h"
#include "model/DateUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "platform/IniFile.h"
#include "transactions/SupplierEdit.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// Amounts and balances of invoices and credit notes are blank when zero; a payment's amount
// is shown even then.
constexpr int moOptional = moShowSign | moBlankZero;
// Both are format flags passed to FSystem.MoneyToText in Row.
constexpr int moAmount = moShowSign;

// Task group images picked in Actions by the list's kind.
constexpr int imgInvoiceTasks = 10;
constexpr int imgPaymentTasks = 8;

// Settings sections: the filter position is written by WriteFilterSetting, while sort column,
// direction and row are written together by WriteGridSettings.
const char* const FilterSection = "FilterSettings";
const char* const GridSection = "GridSettings";

// Records whose type is not PaymentTokens::Begin are handled as TInvoice throughout, so this test
// must pass before any cast to TPayment.
bool IsPaymentRecord(const TTxItem& tx) {
    return tx.GetRecordType() == PaymentTokens::Begin;
}

const std::vector<TListColumnInfo>& InvoiceColumns() {
    // The order here is the order of the invoice cells Row fills: date, code, name, reference,
    // amount, balance, due date, status. The status sorts as text here, unlike the credit note
    // list.
    static const std::vector<TListColumnInfo> columns = {
        {lcDate, "Date", 70, false, true},
        {lcSupplierCode, "Supplier Code", 100, false, false},
        {lcSupplierName, "Supplier Name", 130, false, false},
        {lcReference, "Reference", 85, false, false},
        {lcAmount, "Amount", 95, true, true},
        {lcBalance, "Balance", 95, true, true},
        {lcDateDue, "Date Due", 75, false, true},
        {lcStatus, "Status", 85, false, false},
    };
    return columns;
}

// Cells line up with the credit note branch of Row: amount at 4 and status at 5.
const std::vector<TListColumnInfo>& CreditNoteColumns() {
    // The status sorts by the balance behind it.
    static const std::vector<TListColumnInfo> columns = {
        {lcDate, "Date", 70, false, true},
        {lcSupplierCode, "Supplier Code", 100, false, false},
        {lcSupplierName, "Supplier Name", 270, false, false},
        {lcReference, "Reference", 100, false, false},
        {lcAmount, "Amount", 100, true, true},
        {lcStatus, "Status", 70, false, true},
    };
    return columns;
}

const std::vector<TListColumnInfo>& PaymentColumns() {
    // Cells line up with the payment branch of Row, so here the reference comes after the payment
    // method.
    static const std::vector<TListColumnInfo> columns = {
        {lcDate, "Date", 70, false, true},
        {lcSupplierCode, "Supplier Code", 100, false, false},
        {lcSupplierName, "Supplier Name", 140, false, false},
        {lcAmount, "Amount", 90, true, true},
        {lcPaymentMethod, "Payment Method", 120, false, false},
        {lcReference, "Reference", 80, false, false},
        {lcBankAccount, "Bank Account", 120, false, false},
    };
    return columns;
}

// The value a column sorts by.
std::int64_t SortValue(const TListRow& row, TListColumn id) {
    // Only these columns have a numeric key. Any other column gives 0, so all rows tie on it.
    switch (id) {
    case lcDate:
        return row.TxDate;
    case lcAmount:
        return row.Amount;
    case lcDateDue:
        return row.DueDate;
    case lcBalance:
    case lcStatus:
        return row.Balance;
    default:
        return 0;
    }
}

// The settings file sits beside the company's data file with its extension changed to ".INI". With
// no data file, callers read defaults and drop writes.
std::string SettingsFileOf(const TCreditorsSystem& system) {
    const std::string dataFile = system.DataFilePath();
    return dataFile.empty() ? std::string() : ChangeFileExt(dataFile, ".INI");
}

} // namespace

// An unknown kind gives "" ("s" when plural). Example: (tkCreditNote, true, true) gives "Credit
// Notes".
std::string GetKindName(TTxKind kind, bool capitalised, bool plural) {
    std::string name;
    switch (kind) {
    case tkInvoice:
        name = capitalised ? "Invoice" : "invoice";
        break;
    case tkCreditNote:
        name = capitalised ? "Credit Note" : "credit note";
        break;
    case tkPayment:
        name = capitalised ? "Payment" : "payment";
        break;
    }
    if (plural) name += 's';
    return name;
}

std::string UnsavedEntryMessage(TTxKind kind) {
    return "Changes have not been saved.\r\n\r\nSave or cancel the " +
           GetKindName(kind, false, false) + " first.";
}

// The path is worked out again on each call, so reads follow whichever data file is open now.
int TCompanyListSettings::ReadInt(const std::string& section, const std::string& key,
                                  int defaultValue) {
    const std::string file = SettingsFileOf(FSystem);
    if (file.empty()) return defaultValue;
    return TIniFile(file).ReadInteger(section, key, defaultValue);
}

void TCompanyListSettings::WriteInt(const std::string& section, const std::string& key, int value) {
    const std::string file = SettingsFileOf(FSystem);
    if (!file.empty()) TIniFile(file).WriteInteger(section, key, value);
}

// The sort column gets its default before ReadSettings, and the country is kept so CompanyChanged
// can tell when it changes.
TTransactionList::TTransactionList(TCreditorsSystem& system, TTxKind kind,
                                   IListSettingsStore* settings)
    : FSystem(system), FKind(kind), FSettings(settings), FShownCountry(system.Country()) {
    FSortColumn = DefaultSortColumn();
    if (FSettings) ReadSettings();
}

// The company name is escaped before " - " and the plural kind name are added, e.g. "<name> -
// Invoices".
std::string TTransactionList::Title() const {
    return EscapeAmpersands(FSystem.CompanyRec.Company_Name.Str()) + " - " +
           GetKindName(FKind, true, true);
}

int TTransactionList::HelpContext() const {
    switch (FKind) {
    case tkInvoice:
        return 110;
    case tkCreditNote:
        return 112;
    case tkPayment:
        return 111;
    }
    return 0;
}

const char* TTransactionList::ColumnsSetting() const {
    switch (FKind) {
    case tkInvoice:
        return "Columns_Invoice";
    case tkCreditNote:
        return "Columns_Credit_Note";
    case tkPayment:
        return "Columns_Payment";
    }
    // An unknown kind gets an empty setting name.
    return "";
}

TScreenAction TTransactionList::OpenAction() const {
    switch (FKind) {
    case tkInvoice:
        return TScreenAction::EnterInvoice;
    case tkCreditNote:
        return TScreenAction::EnterCreditNote;
    case tkPayment:
        break;
    }
    // Payments, and any kind not listed above, open payment entry.
    return TScreenAction::EnterPayment;
}

// --- Grid layout -------------------------------------------------------------------------

const std::vector<TListColumnInfo>& TTransactionList::Columns() const {
    switch (FKind) {
    case tkCreditNote:
        return CreditNoteColumns();
    case tkPayment:
        return PaymentColumns();
    case tkInvoice:
        break;
    }
    // Invoice layout is the fallback for a kind not listed.
    return InvoiceColumns();
}

// Returns -1 when the list has no such column, e.g. lcBalance in the credit note and payment
// lists.
int TTransactionList::ColumnOf(TListColumn id) const {
    const auto& columns = Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Id == id) return static_cast<int>(i);
    return -1;
}

int TTransactionList::DefaultSortColumn() const {
    // Invoices open sorted by due date (column 6) and the others by date (column 0). Both columns
    // exist in their layouts, so the result is never -1.
    return FKind == tkInvoice ? ColumnOf(lcDateDue) : ColumnOf(lcDate);
}

// --- Filter ------------------------------------------------------------------------------

std::string TTransactionList::BankAccountText(const TBank_Account& account) {
    // The account number, then the name after a space only when there is one.
    std::string text = account.Rec.Bank_Account_Number.Str();
    if (!account.Rec.Bank_Account_Name.Empty()) text += " " + account.Rec.Bank_Account_Name.Str();
    return text;
}

// Only payment lists filter by account. The order of FSystem.BankAccounts fixes each account's
// item position, from pfFirstBankAccount on.
std::vector<TBank_Account*> TTransactionList::FilterAccounts() const {
    std::vector<TBank_Account*> accounts;
    if (FKind != tkPayment) return accounts;
    accounts.reserve(static_cast<size_t>(FSystem.BankAccounts.Count()));
    for (TBank_Account* account : FSystem.BankAccounts)
        accounts.push_back(account);
    return accounts;
}

std::vector<std::string> TTransactionList::FilterItems() const {
    switch (FKind) {
    case tkInvoice:
        return {"All", TxStatusText(TTxStatus::Unpaid), TxStatusText(TTxStatus::Paid),
                TxStatusText(TTxStatus::PartPaid)};
    case tkCreditNote:
        return {"All", TxStatusText(TTxStatus::Available), TxStatusText(TTxStatus::Used)};
    case tkPayment:
        break;
    }
    // Positions must match the pf constants: SetFilter maps position pfFirstBankAccount + i to the
    // i-th account of FilterAccounts.
    std::vector<std::string> items = {"All", "Cash", "Voided"};
    for (TBank_Account* account : FilterAccounts())
        items.push_back(BankAccountText(*account));
    return items;
}

int TTransactionList::FilterIndex() const {
    // Turns the stored (FFilter, FAccount) pair back into an item position. Example: with the
    // chosen account third in BankAccounts, the result is pfFirstBankAccount + 2. An account no
    // longer listed gives pfAll.
    if (FKind != tkPayment || FFilter != pfFirstBankAccount) return FFilter;
    const std::vector<TBank_Account*> accounts = FilterAccounts();
    auto it = std::find(accounts.begin(), accounts.end(), FAccount);
    return it == accounts.end() ? pfAll
                                : pfFirstBankAccount + static_cast<int>(it - accounts.begin());
}

void TTransactionList::SetFilter(int index) {
    const int count = static_cast<int>(FilterItems().size());
    // A position out of range, say from an old settings file, falls back to item 0, "All".
    if (index < 0 || index >= count) index = 0;
    FAccount = nullptr;
    // The account itself is kept, not its position, so the choice survives accounts being added or
    // removed. FilterIndex works the position out again when it is needed.
    if (FKind == tkPayment && index >= pfFirstBankAccount) {
        FAccount = FilterAccounts()[static_cast<size_t>(index - pfFirstBankAccount)];
        FFilter = pfFirstBankAccount;
    } else {
        FFilter = index;
    }
    WriteFilterSetting();
}

void TTransactionList::WriteFilterSetting() {
    const int index = FilterIndex();
    // The position is written only when it differs from the last one read or written, so choosing
    // the same item again costs no write.
    if (!FSettings || index == FWrittenFilter) return;
    FSettings->WriteInt(FilterSection, SettingsKey("Filter"), index);
    FWrittenFilter = index;
}

bool TTransactionList::Admits(TTxItem& tx) const {
    switch (FKind) {
    case tkInvoice:
        // The kind is checked first, so the casts in AdmitsByFilter meet only records of the
        // list's kind.
        if (IsPaymentRecord(tx) || !static_cast<TInvoice&>(tx).IsInvoice()) return false;
        break;
    case tkCreditNote:
        if (IsPaymentRecord(tx) || !static_cast<TInvoice&>(tx).IsCreditNote()) return false;
        break;
    case tkPayment:
        if (!IsPaymentRecord(tx)) return false;
        break;
    }
    return FSystem.IsInPeriod(&tx) && AdmitsByFilter(tx);
}

bool TTransactionList::AdmitsByFilter(TTxItem& tx) const {
    if (FKind == tkPayment) {
        auto& pay = static_cast<TPayment&>(tx);
        // Voided payments appear only under the Voided filter. Every other filter hides them.
        switch (FFilter) {
        case pfAll:
            return !pay.IsVoid();
        case pfCash:
            return !pay.IsVoid() && pay.IsCashPayment();
        case pfVoided:
            return pay.IsVoid();
        default:
            // The account filter matches the payment's Bank_Account against the account's LRN.
            // With no account kept, no payment passes.
            return !pay.IsVoid() && FAccount && pay.Rec.Bank_Account == FAccount->Rec.LRN;
        }
    }
    auto& inv = static_cast<TInvoice&>(tx);
    // Filter 0 is "All" for invoices and credit notes alike.
    if (FFilter == 0) return true;
    const Money balance = inv.Balance();
    // For credit notes, cfAvailable admits a non-zero balance, and any other non-zero filter
    // admits a zero one.
    if (FKind == tkCreditNote) return FFilter == cfAvailable ? balance != 0 : balance == 0;
    switch (FFilter) {
    case ifUnpaid:
        return balance != 0;
    case ifPaid:
        // Paid also takes invoices with any payment link, so a part-paid invoice shows under both
        // Paid and PartPaid.
        return balance == 0 || inv.PaymentLinks().Count() != 0;
    case ifPartPaid:
        return inv.StatusOf(balance) == TTxStatus::PartPaid;
    default:
        return true;
    }
}

// --- Rows --------------------------------------------------------------------------------

TListRow TTransactionList::Row(TTxItem& tx) const {
    TListRow row;
    row.Tx = &tx;
    // A record of the other kind gives a row holding only Tx, with no text or values.
    if (IsPaymentRecord(tx) != (FKind == tkPayment)) return row;
    row.TxDate = tx.GetDate();
    auto& text = row.Text;

    if (FKind == tkPayment) {
        auto& pay = static_cast<TPayment&>(tx);
        row.Status = PaymentStatus(pay.IsVoid());
        row.Voided = pay.IsVoid();
        row.HasNote = !pay.Rec.Notes.empty();
        // Balance and DueDate stay unset for payments; no payment column sorts by them.
        row.Amount = pay.Rec.Amount;
        // A payment of an unknown supplier leaves both supplier cells empty.
        const TDBItem* supplier = pay.GetSupplier();
        text[0] = DateToText(row.TxDate);
        if (supplier) {
            text[1] = supplier->GetCode();
            text[2] = supplier->GetName();
        }
        text[3] = FSystem.MoneyToText(moAmount, row.Amount);
        if (const TPaymentMethod* method = pay.GetPaymentMethod()) text[4] = method->GetName();
        text[5] = pay.Rec.Reference.Str();
        // A payment with no bank account (0) or an account that cannot be found leaves the cell
        // empty.
        if (pay.Rec.Bank_Account != 0)
            if (const TBank_Account* account = FSystem.BankAccounts.FindByLRN(pay.Rec.Bank_Account))
                text[6] = BankAccountText(*account);
        return row;
    }

    auto& inv = static_cast<TInvoice&>(tx);
    row.Balance = inv.Balance();
    row.Status = inv.StatusOf(row.Balance);
    row.HasNote = !inv.Rec.Notes.empty();
    row.DueDate = inv.Rec.Date_Due;
    text[0] = DateToText(row.TxDate);
    // "<>" and "UnKnown" for a supplier that is not there.
    text[1] = inv.GetCode();
    text[2] = inv.GetName();
    text[3] = inv.Rec.Reference.Str();
    if (FKind == tkInvoice) {
        row.Amount = inv.Rec.Amount;
        text[4] = FSystem.MoneyToText(moOptional, row.Amount);
        text[5] = FSystem.MoneyToText(moOptional, row.Balance);
        text[6] = DateToText(row.DueDate);
        text[7] = TxStatusText(row.Status);
    } else {
        // A credit note shows its stored amount with the sign reversed. InvoiceSortValue reverses
        // it the same way, so the display and the sort agree.
        row.Amount = MoneyNeg(inv.Rec.Amount);
        text[4] = FSystem.MoneyToText(moOptional, row.Amount);
        text[5] = TxStatusText(row.Status);
    }
    return row;
}

std::vector<TListRow> TTransactionList::Rows() const {
    std::vector<TTxItem*> items;
    if (FKind == tkPayment) {
        for (TPayment* pay : FSystem.Payments)
            if (Admits(*pay)) items.push_back(pay);
    } else {
        for (TInvoice* inv : FSystem.Invoices)
            if (Admits(*inv)) items.push_back(inv);
    }

    // Each key made once, as a sort reads each many times. Equal rows keep the list's order
    // either way, as the grid's sort does.
    std::vector<size_t> order(items.size());
    // order[i] will hold the index of the row that belongs at position i.
    std::iota(order.begin(), order.end(), size_t(0));
    const bool descending = FSortDirection == sdDescending;
    auto sortBy = [&](const auto& keys) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // Descending swaps the arguments rather than the result, so equal keys still compare
            // false both ways and stable_sort keeps them in list order.
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    };
    // Made in the list's order, which keeps to the records' own order in memory, then moved
    // into the sort order.
    std::vector<TListRow> rows;
    rows.reserve(items.size());
    for (TTxItem* tx : items)
        rows.push_back(Row(*tx));
    // FSortColumn is always in range here, as SetSort and DefaultSortColumn only yield valid
    // columns.
    const TListColumnInfo& info = Columns()[static_cast<size_t>(FSortColumn)];
    if (info.SortByValue) {
        std::vector<std::int64_t> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keys[i] = SortValue(rows[i], info.Id);
        sortBy(keys);
    } else {
        // Upper-cased, texts compare byte by byte as CompareTextNoCase compares them.
        std::vector<std::string> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Text keys come from the row's cell at the sort column. This relies on the cell order
            // matching the column order.
            const std::string& text = rows[i].Text[static_cast<size_t>(FSortColumn)];
            keys[i].resize(text.size());
            std::transform(text.begin(), text.end(), keys[i].begin(), [](char c) {
                return static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
            });
        }
        sortBy(keys);
    }
    // Into that order in place, one cycle of the permutation at a time.
    for (size_t start = 0; start < order.size(); ++start) {
        // Rows already in place, or placed by an earlier cycle, are marked by order[i] == i and
        // skipped.
        if (order[start] == start) continue;
        TListRow held = std::move(rows[start]);
        size_t at = start;
        // Example: order [2,0,1]. From start 0, row 2 moves to 0, then row 1 to 2, and the held
        // row 0 lands at 1. The result is [old2, old0, old1], and each visited slot is marked
        // done.
        while (order[at] != start) {
            const size_t from = order[at];
            rows[at] = std::move(rows[from]);
            order[at] = at;
            at = from;
        }
        rows[at] = std::move(held);
        order[at] = at;
    }
    return rows;
}

void TTransactionList::SetSort(int column, TSortDirection direction) {
    // An out-of-range column gives the kind's default, and any direction other than descending
    // counts as ascending.
    FSortColumn = column >= 0 && column < ColumnCount() ? column : DefaultSortColumn();
    FSortDirection = direction == sdDescending ? sdDescending : sdAscending;
}

int TTransactionList::CompareRows(const TListRow& a, const TListRow& b, int column) const {
    // Three-way result. An out-of-range column compares every pair as equal.
    if (column < 0 || column >= ColumnCount()) return 0;
    const TListColumnInfo& info = Columns()[static_cast<size_t>(column)];
    if (info.SortByValue) return CompareInt(SortValue(a, info.Id), SortValue(b, info.Id));
    return CompareTextNoCase(a.Text[static_cast<size_t>(column)],
                             b.Text[static_cast<size_t>(column)]);
}

// Works the numeric key out from the record itself, without building a row. Text columns and
// records of the other kind give 0.
std::int64_t TTransactionList::SortValueOf(TTxItem& tx, int column) const {
    if (column < 0 || column >= ColumnCount()) return 0;
    const TListColumnInfo& info = Columns()[static_cast<size_t>(column)];
    if (!info.SortByValue || IsPaymentRecord(tx) != (FKind == tkPayment)) return 0;
    if (FKind == tkPayment) return PaymentSortValue(static_cast<TPayment&>(tx), info.Id);
    return InvoiceSortValue(static_cast<TInvoice&>(tx), info.Id);
}

std::int64_t TTransactionList::InvoiceSortValue(TInvoice& inv, TListColumn id) const {
    switch (id) {
    case lcDate:
        return inv.Rec.Invoice_Date;
    case lcDateDue:
        return inv.Rec.Date_Due;
    case lcAmount:
        // The credit note amount is negated as in Row. The balance is computed again on each call.
        return FKind == tkCreditNote ? MoneyNeg(inv.Rec.Amount) : inv.Rec.Amount;
    case lcBalance:
    case lcStatus:
        return inv.Balance();
    default:
        return 0;
    }
}

// Only date and amount sort by value in the payment layout. Any other column gives 0.
std::int64_t TTransactionList::PaymentSortValue(const TPayment& pay, TListColumn id) {
    switch (id) {
    case lcDate:
        return pay.Rec.Date;
    case lcAmount:
        return pay.Rec.Amount;
    default:
        return 0;
    }
}

std::string TTransactionList::CellMarkup(const TListRow& row, int column) const {
    if (column < 0 || column >= ColumnCount()) return std::string();
    const std::string& text = row.Text[static_cast<size_t>(column)];
    // Only payment rows set Voided, so other lists get their text unchanged. Empty cells are never
    // marked up.
    if (!row.Voided || text.empty()) return text;
    // Mark-up takes the cell's alignment away: the amount says its own.
    if (column == ColumnOf(lcAmount)) return RightAlignedText(RedText(text));
    return RedText(text);
}

std::string TTransactionList::Hint(TTxItem& tx, int column, ITextMeasurer* canvas) const {
    if (column < 0 || column >= ColumnCount()) return std::string();
    // The note on the date, the supplier's details on its two columns, the lines (or the
    // invoices a payment settled) on the amount, the paying links on an invoice's balance and
    // status. A voided payment's texts start with its void marker.
    switch (Columns()[static_cast<size_t>(column)].Id) {
    case lcDate:
        return tx.GetHTML(1, canvas);
    case lcSupplierCode:
    case lcSupplierName:
        return tx.GetHTML(8, canvas);
    case lcAmount:
        return tx.GetHTML(7, canvas);
    case lcBalance:
    case lcStatus:
        // Only invoices have a balance hint. A credit note's status column gets none.
        return FKind == tkInvoice ? tx.GetHTML(6, canvas) : std::string();
    default:
        return std::string();
    }
}

// --- Selection and actions ---------------------------------------------------------------

void TTransactionList::Select(std::vector<TTxItem*> selected) {
    FSelected = std::move(selected);
    // FCurrent is set only for a selection of exactly one. With none or many it is null, which
    // turns off View, Edit, Note and the other single-record actions.
    FCurrent = FSelected.size() == 1 ? FSelected.front() : nullptr;
}

bool TTransactionList::EditEnabled() const {
    // An empty lock reason means the record may be changed.
    if (!FCurrent) return false;
    // The company's own rule, which refuses the change to anyone who asks.
    switch (FKind) {
    case tkInvoice:
    case tkCreditNote:
        return TCreditorsSystem::TransactionLockReason(*static_cast<TInvoice*>(FCurrent)).empty();
    case tkPayment:
        return TCreditorsSystem::PaymentLockReason(*static_cast<TPayment*>(FCurrent)).empty();
    }
    return false;
}

bool TTransactionList::ExtraEnabled() const {
    if (!FCurrent) return false;
    // Payment entry pays only suppliers that are not marked deleted.
    auto* supplier = static_cast<tSupplier*>(FCurrent->GetSupplier());
    // A record with no supplier found is not blocked by this check.
    if (supplier && !supplier->IsActive()) return false;
    switch (FKind) {
    case tkInvoice:
        return static_cast<TInvoice*>(FCurrent)->Status() != TTxStatus::Paid;
    case tkCreditNote:
        // A payment list has no extra action, so payments fall through to false.
        return static_cast<TInvoice*>(FCurrent)->Status() != TTxStatus::Used;
    case tkPayment:
        break;
    }
    return false;
}

TListActions TTransactionList::Actions() const {
    TListActions a;
    const std::string kind = GetKindName(FKind, false, false);
    a.TaskGroupCaption = "Manage " + GetKindName(FKind, true, true);
    a.TaskGroupImage = FKind == tkPayment ? imgPaymentTasks : imgInvoiceTasks;

    const bool one = FCurrent != nullptr;
    // Edit and Delete/Void share one check, so a locked record can be neither changed nor removed.
    const bool editable = EditEnabled();
    a.New = {"Enter a new " + kind, true, true};
    a.View = {"View this " + kind, true, one};
    a.Edit = {"Edit this " + kind, true, editable};
    a.DeleteVoid = {(FKind == tkPayment ? "Void this " : "Delete this ") + kind, true, editable};
    // The note caption and image depend on whether the current record already has a note.
    const bool hasNote = one && !FCurrent->GetNotes().empty();
    a.Note = {(hasNote ? "Edit the note for this " : "Attach a note to this ") + kind, true, one,
              hasNote ? imgEditNote : imgAttachNote};
    a.Learn = {"Learn about " + GetKindName(FKind, false, true), true, true};

    switch (FKind) {
    case tkInvoice:
        a.Extra = {"Pay this invoice", true, ExtraEnabled()};
        a.ReportGroupCaption = "Invoice Reports";
        a.Reports = {{"Unpaid invoices", "unpaid-invoices"},
                     {"Invoices due in X days", "invoices-due"},
                     {"Paid invoices", "paid-invoices"}};
        break;
    case tkCreditNote:
        a.Extra = {"Use this credit note", true, ExtraEnabled()};
        a.ReportGroupCaption = "Credit Note Reports";
        a.Reports = {{"Available credit notes list", "credit-notes"}};
        break;
    case tkPayment:
        // Payment lists show no extra action.
        a.Extra = {"", false, false};
        a.ReportGroupCaption = "Payment Reports";
        a.Reports = {{"Summarised Payments list", "payments-summary"},
                     {"Detailed Payments List", "payments-detail"}};
        break;
    }
    return a;
}

// --- Requests ----------------------------------------------------------------------------

std::optional<TScreenRequest> TTransactionList::NewRequest() const {
    // Always available: it needs no current record.
    return MakeScreenRequest(OpenAction(), TEntryMode::New, TEntryOrigin::TransactionList);
}

std::optional<TScreenRequest> TTransactionList::ViewRequest() const {
    if (!FCurrent) return std::nullopt;
    return MakeScreenRequest(OpenAction(), TEntryMode::View, TEntryOrigin::TransactionList,
                             FCurrent);
}

std::optional<TScreenRequest> TTransactionList::EditRequest() const {
    // Runs the check again, as the state may have changed since the actions were last drawn.
    if (!EditEnabled()) return std::nullopt;
    return MakeScreenRequest(OpenAction(), TEntryMode::Edit, TEntryOrigin::TransactionList,
                             FCurrent);
}

std::optional<TScreenRequest> TTransactionList::ExtraRequest() const {
    if (!ExtraEnabled()) return std::nullopt;
    // Both the invoice's "Pay" and the credit note's "Use" open payment entry for the current
    // record. The origin tells the entry screen which list it came from.
    return MakeScreenRequest(
        TScreenAction::EnterPayment, TEntryMode::New,
        FKind == tkInvoice ? TEntryOrigin::InvoiceList : TEntryOrigin::CreditNoteList, FCurrent);
}

// --- Changes -----------------------------------------------------------------------------

bool TTransactionList::DeleteOrVoid(TUserDialogs& dialogs) {
    if (!EditEnabled()) return false;
    // A voided payment stays a record, so it is not forgotten; the Voided filter still shows it.
    if (FKind == tkPayment) return FSystem.VoidPayment(static_cast<TPayment*>(FCurrent), VoidReasonFrom(dialogs));
    // Kept before the call so the record can be dropped from the selection once deletion succeeds.
    TTxItem* item = FCurrent;
    if (!FSystem.DeleteTransaction(static_cast<TInvoice*>(item), ConfirmWith(dialogs)))
        return false;
    // Gone: not current any more, whether or not the notification reached this list.
    Forget(item);
    return true;
}

bool TTransactionList::EditNote(ITransactionListDialogs& dialogs) {
    if (!FCurrent) return false;
    std::string note = FCurrent->GetNotes();
    const char* kindText = FKind == tkInvoice      ? NoteKindInvoice
                           : FKind == tkCreditNote ? NoteKindCreditNote
                                                   : NoteKindPayment;
    // The dialog edits a copy, so a cancelled dialog leaves the record unchanged.
    if (!dialogs.EditNote(note, kindText)) return false;
    if (FKind == tkPayment)
        FSystem.ChangeNote(static_cast<TPayment*>(FCurrent), note);
    else
        FSystem.ChangeNote(static_cast<TInvoice*>(FCurrent), note);
    return true;
}

// --- Settings ----------------------------------------------------------------------------

std::string TTransactionList::SettingsKey(const char* name) const {
    // Keys carry the kind's name, so the three lists can share sections. Example: "credit note" +
    // "Filter" gives "credit noteFilter".
    return GetKindName(FKind, false, false) + name;
}

void TTransactionList::ReadSettings() {
    if (!FSettings) return;
    const int filter = FSettings->ReadInt(FilterSection, SettingsKey("Filter"), 0);
    // Setting this first makes SetFilter's write a no-op when the stored position is valid. An
    // out-of-range position becomes 0 and is written back.
    FWrittenFilter = filter;
    SetFilter(filter);
    const int column =
        FSettings->ReadInt(GridSection, SettingsKey("SortColumn"), DefaultSortColumn());
    const int direction = FSettings->ReadInt(GridSection, SettingsKey("SortDirection"), 0);
    // Any stored direction other than sdDescending reads as ascending.
    SetSort(column, direction == sdDescending ? sdDescending : sdAscending);
    FStoredRow = FSettings->ReadInt(GridSection, SettingsKey("Row"), 0);
    FRow = FStoredRow;
}

void TTransactionList::WriteGridSettings() {
    if (!FSettings) return;
    // Written every time, unlike the filter. FStoredRow then follows, so RowToRestore uses the row
    // just saved.
    FSettings->WriteInt(GridSection, SettingsKey("SortColumn"), FSortColumn);
    FSettings->WriteInt(GridSection, SettingsKey("SortDirection"), FSortDirection);
    FSettings->WriteInt(GridSection, SettingsKey("Row"), FRow);
    FStoredRow = FRow;
}

int TTransactionList::RowToRestore(int rowCount) const {
    // A stored row is used only when it lies from 1 to rowCount. Example: stored 5 with 3 rows
    // gives 0.
    return FStoredRow > 0 && FStoredRow <= rowCount ? FStoredRow : 0;
}

// --- Notifications -----------------------------------------------------------------------

void TTransactionList::Forget(TDBItem* object) {
    // Removes every copy of the record from the selection, and clears the current record when it
    // is the one.
    FSelected.erase(std::remove(FSelected.begin(), FSelected.end(), object), FSelected.end());
    if (FCurrent == object) FCurrent = nullptr;
}

unsigned TTransactionList::HandleBroadcast(const TChange& change) {
    const bool payments = FKind == tkPayment;
    TDBItem* const object = change.Record;
    const TChangeKind kind = change.How;
    switch (change.What) {
    case TChanged::Invoice:
    case TChanged::Payment:
        // A change to the other record kind does not concern this list.
        if ((change.What == TChanged::Payment) != payments) return lrNone;
        // A general change, or one with no record named, redraws the whole grid.
        if (kind == TChangeKind::General || !object) return lrGrid | lrActions;
        if (kind == TChangeKind::Deleted) Forget(object);
        return lrRow | lrActions;
    case TChanged::Supplier:
        // Only edits to a supplier matter, as they change the code and name cells of that
        // supplier's rows.
        if (kind != TChangeKind::Changed || !object) return lrNone;
        return lrSupplierRows | lrActions;
    case TChanged::BankAccount:
    case TChanged::PaymentMethod: {
        // Account and method names show only in payment lists.
        if (!payments) return lrNone;
        unsigned refresh = lrFilterItems | lrAllRows;
        // When the chosen account is deleted, the filter falls back to All and the whole grid is
        // rebuilt.
        if (change.What == TChanged::BankAccount && kind == TChangeKind::Deleted && object &&
            object == FAccount) {
            FAccount = nullptr;
            FFilter = pfAll;
            refresh |= lrGrid | lrActions;
        }
        // The chosen account's place among the items may have moved.
        WriteFilterSetting();
        return refresh;
    }
    case TChanged::Company:
        return CompanyChanged(kind);
    case TChanged::Period:
        // A new period changes which records pass Admits, so the selection is dropped.
        FSelected.clear();
        FCurrent = nullptr;
        return lrGrid | lrActions;
    default:
        return lrNone;
    }
}

unsigned TTransactionList::CompanyChanged(TChangeKind how) {
    switch (how) {
    // A newly opened company starts from its own stored settings: the filter is reset first and
    // then read back by ReadSettings.
    case TChangeKind::Opened:
        FSelected.clear();
        FCurrent = nullptr;
        FAccount = nullptr;
        FFilter = 0;
        FShownCountry = FSystem.Country();
        ReadSettings();
        return lrTitle | lrFilterItems | lrGrid | lrRestore | lrActions;
    case TChangeKind::Closing:
        // The grid is saved while the company is still open. The filter needs no write here, as
        // each change of it is written at once.
        WriteGridSettings();
        // The records go with the company.
        FSelected.clear();
        FCurrent = nullptr;
        FAccount = nullptr;
        FFilter = 0;
        return lrActions;
    case TChangeKind::Changed:
        // A country chosen anew shows the money with its own sign.
        if (FSystem.Country() != FShownCountry) {
            FShownCountry = FSystem.Country();
            return lrTitle | lrAllRows;
        }
        return lrTitle;
    // Other company changes need no refresh.
    default:
        return lrNone;
    }
}
