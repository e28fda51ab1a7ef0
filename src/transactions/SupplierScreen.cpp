/*
 * Turns the creditors company's suppliers and their transactions into the rows, cell texts, hints
 * and action states of a two-grid screen, and carries out deleting and undeleting suppliers. The
 * screen keeps the filter, sort order, display switches, the selection, a current supplier and a
 * current transaction. A single selected supplier becomes current and its admitted transactions
 * fill the second grid. Whenever the current supplier changes or goes, the current transaction is
 * cleared. HandleBroadcast turns company notifications into refresh bits and first drops pointers
 * to suppliers that are going.
 */
#include "transactions/SupplierScreen.h"

#include "codecs/TokenIds.h"
#include "common/database/Collections.h"
#include "model/DateUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"

#include <algorithm>
#include <string_view>

namespace {

// Transaction cells: a zero is shown where the column means an amount ("Credit" of a payment,
// the running balance); the discount of an item without one is blank.
constexpr int moAmount = moShowSign;
constexpr int moOptional = moShowSign | moBlankZero;

// A single character, so it joins address lines, a payment's discount line and a question's
// paragraphs by plain concatenation onto a std::string.
constexpr char LineBreak = '\r';

// A record is a payment only when its record type is the payment token's Begin; every other record
// is treated as an invoice record.
bool IsPaymentRecord(const TTxItem& tx) {
    return tx.GetRecordType() == PaymentTokens::Begin;
}

// Anything that is not a payment is cast to TInvoice, so only payments and invoice records may be
// passed; IsInvoice then separates invoices from credit notes.
TTxKind KindOf(TTxItem& tx) {
    if (IsPaymentRecord(tx)) return tkPayment;
    return static_cast<TInvoice&>(tx).IsInvoice() ? tkInvoice : tkCreditNote;
}

// Target and text are inserted as they are.
std::string Link(const std::string& target, const std::string& text) {
    return "<A href=\"" + target + "\">" + text + "</A>";
}

// The plain text shown in the contact cell: the contact, else the e-mail address.
std::string ContactText(const tSupplier& s) {
    return s.Rec.Contact_Name.Empty() ? s.Rec.EMail_Address.Str() : s.Rec.Contact_Name.Str();
}

// The same without a copy, for comparing.
std::string_view ContactView(const tSupplier& s) {
    // Picks the same field as ContactText, so a grid sorting suppliers by contact agrees with what
    // the contact cell shows.
    return s.Rec.Contact_Name.Empty() ? s.Rec.EMail_Address.View() : s.Rec.Contact_Name.View();
}

// Name and code come from the supplier record, contact from the row's cell text and the totals
// from the numbers stored in the row. Code, phone and any other column leave c at zero, so only
// the code decides. Example: two rows both owing 100 with codes "b01" and "A02" compare equal on
// the total, and the case-blind code comparison puts "A02" first.
int CompareSupplierKeys(const TSupplierRow& a, const TSupplierRow& b, int column) {
    int c = 0;
    switch (column) {
    case scName:
        c = CompareTextNoCase(a.Supplier->Rec.Name.View(), b.Supplier->Rec.Name.View());
        break;
    case scContact:
        c = CompareTextNoCase(a.Text[scContact], b.Text[scContact]);
        break;
    case scTotalOwing:
        c = CompareInt(a.TotalOwing, b.TotalOwing);
        break;
    case scOverdue:
        c = CompareInt(a.Overdue, b.Overdue);
        break;
    default:
        break;
    }
    if (c != 0) return c;
    return CompareTextNoCase(a.Supplier->Rec.Code.View(), b.Supplier->Rec.Code.View());
}

} // namespace

// A value outside the enum gives an empty caption.
const char* TxKindText(TTxKind kind) {
    switch (kind) {
    case tkInvoice:
        return "invoice";
    case tkCreditNote:
        return "credit note";
    case tkPayment:
        return "payment";
    }
    return "";
}

// Starting from the company's country means a later details change repaints the rows only when the
// country really differs.
TSupplierScreen::TSupplierScreen(TCreditorsSystem& system)
    : FSystem(system), FShownCountry(system.Country()) {}

std::string TSupplierScreen::Title() const {
    // Doubling each "&" keeps a name such as "Smith & Co" from turning its "&" into a shortcut
    // underline.
    return EscapeAmpersands(FSystem.CompanyRec.Company_Name.Str()) + " - Suppliers";
}

// --- Supplier grid -----------------------------------------------------------------------

const std::array<const char*, SupplierFilterCount>& TSupplierScreen::FilterItems() {
    // The order matches TSupplierFilter, so a chosen item's index can be cast straight to the
    // filter.
    static const std::array<const char*, SupplierFilterCount> items = {"All", "Current due",
                                                                       "Overdue", "Deleted"};
    return items;
}

void TSupplierScreen::SetFilter(int index) {
    // The cast happens only after the range check; a stored index of 7, or -1, becomes sfAll.
    FFilter =
        index >= 0 && index < SupplierFilterCount ? static_cast<TSupplierFilter>(index) : sfAll;
}

// "All" admits only active suppliers, so a supplier marked deleted appears only under "Deleted"; a
// value outside the enum admits nothing.
bool TSupplierScreen::Admits(TSupplierFilter filter, tSupplier* supplier) {
    switch (filter) {
    case sfAll:
        return TCreditorsSystem::IsActiveSupplier(supplier);
    case sfCurrentDue:
        return TCreditorsSystem::HasOutstanding(supplier);
    case sfOverdue:
        return TCreditorsSystem::HasOverdue(supplier);
    case sfDeleted:
        return TCreditorsSystem::IsDeletedSupplier(supplier);
    }
    return false;
}

const std::array<TGridColumnInfo, SupplierColumnCount>& TSupplierScreen::SupplierColumns() {
    // The order matches TSupplierColumn; the last field right-aligns the two money columns.
    static const std::array<TGridColumnInfo, SupplierColumnCount> columns = {{
        {"Supplier Code", 100, false},
        {"Supplier Name", 200, false},
        {"Contact Name", 110, false},
        {"Phone Number", 110, false},
        {"Total Owing", 90, true},
        {"Overdue", 90, true},
    }};
    return columns;
}

void TSupplierScreen::SetSort(int column, TSortDirection direction) {
    FSortColumn = column >= 0 && column < SupplierColumnCount ? column : scCode;
    // Any direction other than sdDescending is taken as ascending.
    FSortDirection = direction == sdDescending ? sdDescending : sdAscending;
}

// Both totals are read once here and kept in the row, so sorting and painting later use these
// numbers instead of asking the supplier again.
TSupplierRow TSupplierScreen::SupplierRow(tSupplier& supplier) const {
    const Supplier_Rec& r = supplier.Rec;
    TSupplierRow row;
    row.Supplier = &supplier;
    row.HasNote = !r.Notes.empty();
    row.TotalOwing = supplier.GetOutstandingTotal();
    row.Overdue = supplier.GetOverdueTotal();
    if (!r.Website.Empty()) row.WebLink = "http://" + r.Website.Str();
    if (!r.EMail_Address.Empty()) row.MailLink = "mailto:" + r.EMail_Address.Str();

    row.Text[scCode] = r.Code.Str();
    row.Text[scName] = r.Name.Str();
    // Sorting by contact compares this cell text, so it must stay the plain contact or e-mail
    // address without link mark-up.
    row.Text[scContact] = ContactText(supplier);
    if (FShowAddress) {
        for (const auto* line : {&r.Address_L1, &r.Address_L2, &r.Address_L3, &r.Address_L4})
            if (!line->Empty()) row.Text[scName] += LineBreak + line->Str();
        AppendLine(row.Text[scPhone], r.Phone_No.View(), "Ph ");
        AppendLine(row.Text[scPhone], r.Fax_No.View(), "Fx ");
    } else {
        row.Text[scPhone] = r.Phone_No.Str();
    }
    // moOptional leaves a zero total blank, so a supplier owing nothing shows empty money cells.
    row.Text[scTotalOwing] = FSystem.MoneyToText(moOptional, row.TotalOwing);
    row.Text[scOverdue] = FSystem.MoneyToText(moOptional, row.Overdue);
    return row;
}

std::vector<TSupplierRow> TSupplierScreen::SupplierRows() const {
    std::vector<TSupplierRow> rows;
    // Room for every supplier; the filter may admit fewer.
    rows.reserve(static_cast<size_t>(FSystem.Suppliers.Count()));
    for (tSupplier* s : FSystem.Suppliers)
        if (Admits(FFilter, s)) rows.push_back(SupplierRow(*s));
    // The list is in code order already: sorting by code or phone has nothing to do.
    if (FSortColumn != scCode && FSortColumn != scPhone) {
        // std::sort is not stable, but the code tiebreak in CompareSupplierKeys orders rows with
        // equal keys by code.
        std::sort(rows.begin(), rows.end(), [this](const TSupplierRow& a, const TSupplierRow& b) {
            return CompareSupplierKeys(a, b, FSortColumn) < 0;
        });
    }
    // Reversing the ascending result also reverses the code tiebreak; RowBefore yields the same
    // order by flipping the comparison's sign.
    if (FSortDirection == sdDescending) std::reverse(rows.begin(), rows.end());
    return rows;
}

// Mirrors CompareSupplierKeys without rows: the contact comes from ContactView instead of the
// cell, and the totals come from the getters on every call. Code, phone and other columns compare
// by code only.
int TSupplierScreen::CompareSuppliers(tSupplier& a, tSupplier& b, int column) {
    int c = 0;
    switch (column) {
    case scName:
        c = CompareTextNoCase(a.Rec.Name.View(), b.Rec.Name.View());
        break;
    case scContact:
        c = CompareTextNoCase(ContactView(a), ContactView(b));
        break;
    case scTotalOwing:
        c = CompareInt(a.GetOutstandingTotal(), b.GetOutstandingTotal());
        break;
    case scOverdue:
        c = CompareInt(a.GetOverdueTotal(), b.GetOverdueTotal());
        break;
    default:
        break;
    }
    if (c != 0) return c;
    return CompareTextNoCase(a.Rec.Code.View(), b.Rec.Code.View());
}

bool TSupplierScreen::RowBefore(const TSupplierRow& a, const TSupplierRow& b) const {
    int c = CompareSupplierKeys(a, b, FSortColumn);
    // Descending order flips the sign, so equal keys then fall in reverse code order.
    return FSortDirection == sdDescending ? c > 0 : c < 0;
}

std::string TSupplierScreen::SupplierCellMarkup(const TSupplierRow& row, int column) {
    // A column outside the grid gives an empty cell.
    if (column < 0 || column >= SupplierColumnCount) return std::string();
    const std::string& text = row.Text[static_cast<size_t>(column)];
    if (column == scName && !row.WebLink.empty()) {
        // Only the name is the link; address lines follow it.
        const std::string name = row.Supplier->Rec.Name.Str();
        // The name cell starts with the name, and any address lines follow it, so only that many
        // characters become the link. Example: name "Acme" and text "Acme", a carriage return,
        // "Level 2" give a link on "Acme" followed by the carriage return and "Level 2". The min
        // guards a cell text shorter than the name.
        return Link(row.WebLink, name) + text.substr(std::min(name.size(), text.size()));
    }
    if (column == scContact && !row.MailLink.empty()) return Link(row.MailLink, text);
    return text;
}

std::string TSupplierScreen::SupplierHint(tSupplier& supplier, int column, ITextMeasurer* canvas) {
    // The supplier's mark-up kinds: note, address, contact, phone, balances, overdue items.
    static const int kinds[SupplierColumnCount] = {1, 5, 4, 6, 7, 8};
    // The range check runs before the table read, so a bad column yields an empty hint instead of
    // reading outside kinds.
    if (column < 0 || column >= SupplierColumnCount) return std::string();
    return supplier.GetHTML(kinds[column], canvas);
}

void TSupplierScreen::SelectSuppliers(std::vector<tSupplier*> selected) {
    FSelected = std::move(selected);
    // With none or several suppliers selected there is no current supplier.
    tSupplier* current = FSelected.size() == 1 ? FSelected.front() : nullptr;
    // The current transaction is cleared only when the current supplier really changes, so
    // reselecting the same supplier keeps it.
    if (current != FCurrent) {
        FCurrent = current;
        SetCurrentTransaction(nullptr, 0);
    }
}

// --- Transaction grid --------------------------------------------------------------------

const std::array<TGridColumnInfo, TransactionColumnCount>& TSupplierScreen::TransactionColumns() {
    // The order matches TTransactionColumn.
    static const std::array<TGridColumnInfo, TransactionColumnCount> columns = {{
        {"Date", 75, false},
        {"Type", 60, false},
        {"Reference", 75, false},
        {"Debit", 85, true},
        {"Credit", 85, true},
        {"Balance", 85, true},
        {"Due Date", 65, false},
        {"Discount", 75, false},
        {"Expires", 65, false},
        {"Status", 80, false},
    }};
    return columns;
}

bool TSupplierScreen::AdmitsTransaction(TTxItem& tx) const {
    // Voided items are hidden unless FShowVoided is set; the company's period check applies either
    // way.
    if (!FShowVoided && tx.IsVoid()) return false;
    return FSystem.IsInPeriod(&tx);
}

TTransactionRow TSupplierScreen::TransactionRow(TTxItem& tx) const {
    TTransactionRow row;
    row.Tx = &tx;
    row.Kind = KindOf(tx);
    // A payment's status comes from its void flag alone, an invoice record's from its own Status.
    row.Status =
        row.Kind == tkPayment ? PaymentStatus(tx.IsVoid()) : static_cast<TInvoice&>(tx).Status();
    row.HasNote = !tx.GetNotes().empty();
    row.Voided = tx.IsVoid();
    row.TxDate = tx.GetDate();
    row.Balance = tx.RunningBalance();

    row.Text[tcDate] = DateToText(row.TxDate);
    row.Text[tcType] = tx.GetTypeText();
    row.Text[tcReference] = tx.GetReference();
    row.Text[tcBalance] = FSystem.MoneyToText(moAmount, row.Balance);
    row.Text[tcStatus] = TxStatusText(row.Status);

    // A payment fills only the Credit cell, plus its discount line, and returns early, so its due
    // date, discount and expiry cells stay empty.
    if (row.Kind == tkPayment) {
        row.Credit = tx.GetCredit();
        row.DiscountTaken = tx.GetDiscount();
        row.Text[tcCredit] = FSystem.MoneyToText(moAmount, row.Credit);
        // Only a payment that took a discount gets two lines. Example: a payment of 500 that took
        // 20 shows "Discount" under its type and 20 under 500 in the Credit cell.
        if (row.DiscountTaken != 0) {
            row.TwoLines = true;
            row.Text[tcType] += LineBreak + std::string("Discount");
            row.Text[tcCredit] += LineBreak + FSystem.MoneyToText(moAmount, row.DiscountTaken);
        }
        return row;
    }

    const Invoice_Rec& r = static_cast<TInvoice&>(tx).Rec;
    row.Debit = tx.GetDebit();
    row.Credit = tx.GetCredit();
    row.DueDate = r.Date_Due;
    row.Discount = r.Discount_Amount;
    row.Expires = r.Discount_Expiry_Date;
    // Both amounts are stored, but an invoice shows only its Debit and a credit note only its
    // Credit; the other cell stays empty.
    if (row.Kind == tkInvoice)
        row.Text[tcDebit] = FSystem.MoneyToText(moAmount, row.Debit);
    else
        row.Text[tcCredit] = FSystem.MoneyToText(moAmount, row.Credit);
    row.Text[tcDueDate] = DateToText(row.DueDate);
    row.Text[tcDiscount] = FSystem.MoneyToText(moOptional, row.Discount);
    row.Text[tcExpires] = DateToText(row.Expires);
    return row;
}

std::vector<TTransactionRow> TSupplierScreen::TransactionRowsOf(tSupplier& supplier) const {
    trxList& list = supplier.Transactions();
    std::vector<TTransactionRow> rows;
    rows.reserve(static_cast<size_t>(list.Count()));
    for (TTxItem* tx : list)
        if (AdmitsTransaction(*tx)) rows.push_back(TransactionRow(*tx));
    // Rows follow the supplier's own list order; descending order only reverses the filtered rows.
    if (FTxSortDirection == sdDescending) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<TTransactionRow> TSupplierScreen::TransactionRows() const {
    if (!FCurrent) return {};
    return TransactionRowsOf(*FCurrent);
}

std::string TSupplierScreen::TransactionHint(TTxItem& tx, int column, ITextMeasurer* canvas) {
    // The note on "Date"; the lines or the links on "Debit" and "Credit" (an invoice's
    // lines on "Debit", a credit note's on "Credit"); the paying links on "Balance".
    switch (column) {
    case tcDate:
        return tx.GetHTML(1, canvas);
    case tcDebit:
        return tx.GetHTML(4, canvas);
    case tcCredit:
        return tx.GetHTML(5, canvas);
    case tcBalance:
        return tx.GetHTML(6, canvas);
    default:
        // Other columns have no hint.
        return std::string();
    }
}

void TSupplierScreen::SetCurrentTransaction(TTxItem* tx, int selectedRows) {
    FCurrentTxn = tx;
    // A negative count becomes zero, and without a transaction the count is zero. The note action
    // is enabled only when the count is exactly one.
    FSelectedTxnRows = tx ? std::max(selectedRows, 0) : 0;
}

// --- Actions -----------------------------------------------------------------------------

TSupplierActions TSupplierScreen::SupplierActions() const {
    TSupplierActions a;
    // Under the "Deleted" filter, adding and entering new transactions are hidden, and only
    // Undelete is shown.
    const bool deletedList = FFilter == sfDeleted;
    tSupplier* s = FCurrent;
    const bool active = s && s->IsActive();

    // Letters of their own in the main window: Alt+U is its "Suppliers" button and Alt+E its
    // "Setup" menu.
    a.Add = {"&Add a supplier", !deletedList, !s || active};
    // Enabled only for a current supplier that is not active.
    a.Undelete = {"U&ndelete this supplier", deletedList, s && !active};
    a.Edit = {"Edi&t this supplier's details", true, s != nullptr};

    // The caption follows the whole selection; only a current supplier can be deleted.
    const bool several = FSelected.size() > 1;
    // Every selected supplier is checked, not only the current one. Selecting three suppliers of
    // which one has a balance gives "Can't delete suppliers (Active)", disabled.
    const bool anyActive = std::any_of(FSelected.begin(), FSelected.end(),
                                       [](tSupplier* x) { return x->HasBalance(); });
    const std::string noun = several ? "suppliers" : "supplier";
    // Otherwise Delete is enabled only for a current active supplier. With several selected there
    // is no current supplier, so "Delete suppliers" is shown but disabled.
    if (anyActive)
        a.Delete = {"Can't delete " + noun + " (Active)", !deletedList, false};
    else
        a.Delete = {"Delete " + noun, !deletedList, active};

    a.MailTo = {"Send an email message to this supplier", true, s != nullptr};
    const bool hasNote = s && !s->Rec.Notes.empty();
    a.EditNotes = {hasNote ? "Edit the note for this supplier" : "Attach a note to this supplier",
                   true, s != nullptr, hasNote ? imgEditNote : imgAttachNote};
    a.AddressDetails = {FShowAddress ? "Hide address details" : "Show address details", true, true};

    // Shown together with the new-transaction items it separates in the pop-up menu.
    a.PopupSeparator = {"", !deletedList, true};
    a.NewInvoice = {"Enter a new invoice for this supplier", !deletedList, s != nullptr};
    a.NewPayment = {"Enter a new payment for this supplier", !deletedList, s != nullptr};
    a.NewCreditNote = {"Enter a new credit note for this supplier", !deletedList, s != nullptr};

    a.RptSupplierList = {"Supplier list", true, true};
    a.RptSupplierAging = {"Summarised aging report", true, true};
    a.RptSupplierDetailedAging = {"Detailed aging report", true, true};
    return a;
}

TTransactionActions TSupplierScreen::TransactionActions() const {
    TTransactionActions a;
    // These "<>" placeholder captions, all disabled, with Pay and Use hidden, are what the actions
    // show when no transaction is current; the menu also stays detached then.
    a.View = {"View this <>", true, false};
    a.Change = {"Edit this <>", true, false};
    a.AttachNote = {"Attach a note to a transaction", true, false, imgAttachNote};
    a.DeleteVoid = {"Delete this <>", true, false};
    a.PayInvoice = {"Pay this invoice", false, false};
    a.UseCredit = {"Use this credit note", false, false};
    TTxItem* tx = FCurrentTxn;
    if (!tx) return a;

    a.PopupAttached = true;
    const TTxKind kind = KindOf(*tx);
    const std::string kindText = TxKindText(kind);
    const TTxStatus status = TxStatusOf(*tx);
    auto* supplier = static_cast<tSupplier*>(tx->GetSupplier());

    a.View = {"View this " + kindText, true, true};
    a.Change.Caption = "Edit this " + kindText;
    const bool hasNote = !tx->GetNotes().empty();
    a.AttachNote = {(hasNote ? "Edit the note for this " : "Attach a note to this ") + kindText,
                    true, FSelectedTxnRows == 1, hasNote ? imgEditNote : imgAttachNote};

    // Edit and delete as the company allows them (nothing paid or used, the supplier active).
    const bool open = kind != tkPayment &&
                      TCreditorsSystem::TransactionLockReason(*static_cast<TInvoice*>(tx)).empty();
    // open is false for payments. For an invoice or credit note it holds only when the company
    // gives no lock reason.
    switch (kind) {
    case tkInvoice: {
        a.DeleteVoid.Caption = "Delete this " + kindText;
        // Editing and deleting share the same rule for invoices and credit notes.
        a.Change.Enabled = a.DeleteVoid.Enabled = open;
        // Payment entry pays only suppliers that are not marked deleted.
        a.PayInvoice = {"Pay this invoice", true,
                        status != TTxStatus::Paid && !(supplier && !supplier->IsActive())};
        break;
    }
    case tkCreditNote:
        a.DeleteVoid.Caption = "Delete this " + kindText;
        a.Change.Enabled = a.DeleteVoid.Enabled = open;
        // Enabled while the credit note is not used, its supplier is known and the company reports
        // unpaid items for that supplier.
        a.UseCredit = {"Use this credit note", true,
                       status != TTxStatus::Used && supplier &&
                           TCreditorsSystem::HasUnpaid(supplier)};
        break;
    case tkPayment:
        // A payment is voided, not deleted: editing is always enabled, and voiding only when the
        // company gives no payment lock reason.
        a.DeleteVoid.Caption = "Void this " + kindText;
        a.Change.Enabled = true;
        a.DeleteVoid.Enabled =
            TCreditorsSystem::PaymentLockReason(*static_cast<TPayment*>(tx)).empty();
        break;
    }
    return a;
}

// --- Changes -----------------------------------------------------------------------------

std::string TSupplierScreen::OutstandingItemsText(const std::string& name) {
    return "Supplier \"" + EscapeAmpersands(name) +
           "\" has outstanding items and can't be deleted.";
}

std::string TSupplierScreen::MarkDeletedQuestion(const std::string& name) {
    // Two carriage returns leave a blank line between the statement and the question.
    return "Supplier \"" + EscapeAmpersands(name) + "\" has transactions and can't be removed." +
           LineBreak + LineBreak + "Do you wish to mark this supplier as deleted?";
}

std::string TSupplierScreen::RemoveQuestion(const std::string& name) {
    return "Delete Supplier \"" + EscapeAmpersands(name) + "\" - Are you sure?";
}

TDeleteSupplierResult TSupplierScreen::DeleteSupplier(ISupplierScreenDialogs& dialogs) {
    tSupplier* s = FCurrent;
    // With no current supplier, or one already marked deleted, nothing happens and no dialog is
    // shown.
    if (!s || !s->IsActive()) return drNothing;
    const std::string name = s->GetName();
    // The balance is checked first, so a supplier with outstanding items is refused before any
    // question. Transactions then decide between marking it deleted and removing it.
    if (s->HasBalance()) {
        dialogs.ShowInformation(OutstandingItemsText(name));
        return drRefused;
    }
    if (s->Transactions().Count() != 0) {
        if (!dialogs.AskYesNo(MarkDeletedQuestion(name))) return drNotConfirmed;
        DoMarkDeleted(s);
        return drMarkedDeleted;
    }
    if (!dialogs.AskYesNo(RemoveQuestion(name))) return drNotConfirmed;
    DoRemove(s);
    return drRemoved;
}

bool TSupplierScreen::UndeleteSupplier() {
    tSupplier* s = FCurrent;
    // Returns false both with no current supplier and with a current supplier that is active.
    if (!s || s->IsActive()) return false;
    DoUndelete(s);
    return true;
}

void TSupplierScreen::DoMarkDeleted(tSupplier* supplier) {
    FSystem.MarkSupplierDeleted(supplier);
}

void TSupplierScreen::DoUndelete(tSupplier* supplier) {
    FSystem.UndeleteSupplier(supplier);
}

void TSupplierScreen::DoRemove(tSupplier* supplier) {
    // Forgetting comes first, so the screen holds no pointer to the supplier once the company has
    // removed it.
    Forget(supplier);
    FSystem.RemoveSupplier(supplier);
}

void TSupplierScreen::Forget(tSupplier* supplier) {
    // Drops every occurrence of the supplier from the selection.
    FSelected.erase(std::remove(FSelected.begin(), FSelected.end(), supplier), FSelected.end());
    if (FCurrent == supplier) {
        FCurrent = nullptr;
        SetCurrentTransaction(nullptr, 0);
    }
}

// --- Notifications -----------------------------------------------------------------------

unsigned TSupplierScreen::HandleBroadcast(const TChange& change) {
    constexpr unsigned actions = rfSupplierActions | rfTransactionActions;
    switch (change.What) {
    case TChanged::Supplier: {
        // A general change, or one without a record, refills both grids and resets both action
        // sets.
        if (change.How == TChangeKind::General || !change.Record)
            return rfSupplierGrid | rfTransactionGrid | actions;
        auto* supplier = static_cast<tSupplier*>(change.Record);
        // This is taken before Forget clears FCurrent, so deleting the current supplier still
        // refreshes the transaction grid and actions.
        const bool current = supplier == FCurrent;
        if (change.How == TChangeKind::Deleted) Forget(supplier);
        unsigned refresh = rfSupplierRow | rfSupplierActions;
        if (current) refresh |= rfTransactionGrid | rfTransactionActions;
        return refresh;
    }
    case TChanged::Invoice:
    case TChanged::Payment:
        // The changed record may be the current transaction, so it is cleared before the row and
        // the actions are refreshed.
        SetCurrentTransaction(nullptr, 0);
        return rfTransactionRow | rfTransactionActions;
    case TChanged::Period:
        // The refilled grid may no longer hold the current transaction.
        SetCurrentTransaction(nullptr, 0);
        return rfTransactionGrid | rfTransactionActions;
    case TChanged::Company:
        return CompanyChanged(change.How);
    default:
        return rfNone;
    }
}

unsigned TSupplierScreen::CompanyChanged(TChangeKind how) {
    constexpr unsigned actions = rfSupplierActions | rfTransactionActions;
    switch (how) {
    // Closing also resets the display switches and the sort order to their defaults.
    case TChangeKind::Closing:
        // The records go with the company.
        FSelected.clear();
        FCurrent = nullptr;
        SetCurrentTransaction(nullptr, 0);
        FShowAddress = false;
        FShowVoided = false;
        SetSort(scCode, sdAscending);
        return rfSupplierGrid | rfTransactionGrid | actions;
    // Opening keeps the display switches and the sort order but takes the new company's country.
    case TChangeKind::Opened:
        FSelected.clear();
        FCurrent = nullptr;
        SetCurrentTransaction(nullptr, 0);
        FShownCountry = FSystem.Country();
        return rfSupplierGrid | rfTransactionGrid | rfTitle | actions;
    case TChangeKind::Changed:
        // A country chosen anew shows the money with its own sign.
        if (FSystem.Country() != FShownCountry) {
            FShownCountry = FSystem.Country();
            return rfTitle | rfSupplierRows | rfTransactionGrid;
        }
        // Only the title can have changed when the country stays the same.
        return rfTitle;
    default:
        return rfNone;
    }
}
