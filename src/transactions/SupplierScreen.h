#pragma once

#include "common/Values.h"
#include "model/txList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCreditorsSystem;
class TDBItem;
struct TChange;
enum class TChangeKind;
class TTxItem;
class TInvoice;
class TPayment;
class tSupplier;
struct ITextMeasurer;

// The rules of the supplier screen: what its two grids show, what its actions offer, and
// deleting and undeleting suppliers. The window and the command line both sit on this class,
// so they show the same rows and give the same messages. Texts are Windows-1252.

// --- The supplier grid -------------------------------------------------------------------

enum TSupplierFilter : int { sfAll = 0, sfCurrentDue = 1, sfOverdue = 2, sfDeleted = 3 };
constexpr int SupplierFilterCount = 4;

enum TSupplierColumn : int {
    scCode = 0,
    scName,
    scContact,
    scPhone,
    scTotalOwing,
    scOverdue,
    SupplierColumnCount
};

enum TSortDirection : int { sdAscending = 0, sdDescending = 1 };

// A grid column as the screen lays it out.
struct TGridColumnInfo {
    const char* Title;
    int Width;
    bool RightAligned;
};

// One supplier as the grid shows it. Text holds the plain cell texts; the name and contact
// cells are links when WebLink or MailLink is set (see SupplierCellMarkup).
struct TSupplierRow {
    tSupplier* Supplier = nullptr;
    std::array<std::string, SupplierColumnCount> Text;
    std::string WebLink;  // "http://" + web address, or empty
    std::string MailLink; // "mailto:" + e-mail address, or empty
    bool HasNote = false; // the note image follows the code
    Money TotalOwing = 0;
    Money Overdue = 0;
};

// --- The transaction grid ----------------------------------------------------------------

enum TTransactionColumn : int {
    tcDate = 0,
    tcType,
    tcReference,
    tcDebit,
    tcCredit,
    tcBalance,
    tcDueDate,
    tcDiscount,
    tcExpires,
    tcStatus,
    TransactionColumnCount
};

enum TTxKind : int { tkInvoice = 0, tkCreditNote = 1, tkPayment = 2 };

// One transaction as the grid shows it. A payment that took discounts has two lines in its
// "Type" and "Credit" cells (TwoLines; the lines are separated by a carriage return).
struct TTransactionRow {
    TTxItem* Tx = nullptr;
    TTxKind Kind = tkInvoice;
    TTxStatus Status = TTxStatus::Unpaid;
    std::array<std::string, TransactionColumnCount> Text;
    bool HasNote = false;  // the note image on "Date"
    bool Voided = false;   // shown in red
    bool TwoLines = false; // double height
    Date TxDate = NoDate;
    Date DueDate = NoDate;
    Date Expires = NoDate;
    Money Debit = 0;
    Money Credit = 0;
    Money Balance = 0;       // the running balance after this transaction
    Money Discount = 0;      // an invoice's or credit note's discount
    Money DiscountTaken = 0; // the discounts a payment took
};

// "invoice", "credit note" or "payment", as the action captions name the kind.
const char* TxKindText(TTxKind kind);

// --- Actions -----------------------------------------------------------------------------

// What an action shows: its caption ("&" marks the shortcut letter), whether it is shown and
// enabled, and its image (-1: the layout's own).
struct TActionState {
    std::string Caption;
    bool Visible = true;
    bool Enabled = false;
    int ImageIndex = -1;
};

// Images of the note actions.
constexpr int imgEditNote = 32;
constexpr int imgAttachNote = 36;

// The "Manage Suppliers" and "Supplier Reports" groups and the supplier grid's pop-up menu.
struct TSupplierActions {
    TActionState Add, Undelete, Edit, Delete, MailTo, EditNotes, AddressDetails;
    TActionState PopupSeparator, NewInvoice, NewPayment, NewCreditNote;
    TActionState RptSupplierList, RptSupplierAging, RptSupplierDetailedAging;
};

// The "Manage Transactions" group and the transaction grid's pop-up menu.
struct TTransactionActions {
    bool PopupAttached = false; // the menu is detached while no transaction is current
    TActionState View, Change, AttachNote, DeleteVoid, PayInvoice, UseCredit;
};

// --- Changes -----------------------------------------------------------------------------

// How the screen asks and tells; texts are as a message box shows them ("&&" shows one "&").
class ISupplierScreenDialogs {
public:
    virtual ~ISupplierScreenDialogs() = default;
    // An information message with one OK button.
    virtual void ShowInformation(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};

enum TDeleteSupplierResult : int {
    drNothing = 0,   // no supplier to delete
    drRefused,       // outstanding items: told, nothing changed
    drNotConfirmed,  // the question was answered No
    drMarkedDeleted, // it has transactions: marked deleted
    drRemoved        // it had none: removed from the list and destroyed
};

// What a notification asks the screen to refresh.
enum TScreenRefresh : unsigned {
    rfNone = 0,
    rfSupplierGrid = 1u << 0,    // refill the supplier grid
    rfSupplierRow = 1u << 1,     // repaint (or add, or drop) the notified supplier's row
    rfTransactionGrid = 1u << 2, // refill the transaction grid
    rfTransactionRow = 1u << 3,  // update the notified transaction's row
    rfTitle = 1u << 4,
    rfSupplierActions = 1u << 5,
    rfTransactionActions = 1u << 6,
    rfSupplierRows = 1u << 7, // repaint every supplier row (the money's sign changed)
};

// --- The screen's rules ------------------------------------------------------------------

class TSupplierScreen {
public:
    // The company stays the caller's and must outlive the screen.
    explicit TSupplierScreen(TCreditorsSystem& system);
    TSupplierScreen(const TSupplierScreen&) = delete;
    TSupplierScreen& operator=(const TSupplierScreen&) = delete;

    TCreditorsSystem& System() const { return FSystem; }

    // The company name (each "&" doubled) + " - Suppliers".
    std::string Title() const;

    // Filter: "All", "Current due", "Overdue", "Deleted".
    static const std::array<const char*, SupplierFilterCount>& FilterItems();
    TSupplierFilter Filter() const { return FFilter; }
    // An index outside the items (a stored setting, say) means "All".
    void SetFilter(int index);
    static bool Admits(TSupplierFilter filter, tSupplier* supplier);

    // Supplier grid.
    static const std::array<TGridColumnInfo, SupplierColumnCount>& SupplierColumns();
    bool ShowAddress() const { return FShowAddress; }
    void SetShowAddress(bool show) { FShowAddress = show; }
    // Sort column and direction; a column outside the grid sorts by code.
    int SortColumn() const { return FSortColumn; }
    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSort(int column, TSortDirection direction);
    // The suppliers the filter admits, in the sort order.
    std::vector<TSupplierRow> SupplierRows() const;
    // One supplier's row (also one the filter does not admit), for repainting one row.
    TSupplierRow SupplierRow(tSupplier& supplier) const;
    // Whether a comes before b in the current order: the column's value, ties by code.
    bool RowBefore(const TSupplierRow& a, const TSupplierRow& b) const;
    // The same order for two suppliers without their rows (a grid sorting its records):
    // negative, zero or positive; the totals are computed when first read.
    static int CompareSuppliers(tSupplier& a, tSupplier& b, int column);
    // The cell as grid mark-up: the name and contact cells carry their links.
    static std::string SupplierCellMarkup(const TSupplierRow& row, int column);
    // The hint of a supplier cell (mark-up); tables are measured on canvas when given.
    static std::string SupplierHint(tSupplier& supplier, int column, ITextMeasurer* canvas);

    // Selection of the supplier grid: with exactly one supplier selected it is the current one.
    void SelectSuppliers(std::vector<tSupplier*> selected);
    const std::vector<tSupplier*>& SelectedSuppliers() const { return FSelected; }
    tSupplier* CurrentSupplier() const { return FCurrent; }

    // Transaction grid.
    static const std::array<TGridColumnInfo, TransactionColumnCount>& TransactionColumns();
    bool ShowVoided() const { return FShowVoided; }
    void SetShowVoided(bool show) { FShowVoided = show; }
    // Only "Date" sorts, and only by the supplier's own order: forwards or backwards.
    TSortDirection TransactionSortDirection() const { return FTxSortDirection; }
    void SetTransactionSortDirection(TSortDirection direction) { FTxSortDirection = direction; }
    // Dated on or after the cut-off and, unless voided ones are shown, not a voided payment.
    bool AdmitsTransaction(TTxItem& tx) const;
    // The current supplier's admitted transactions in its own order (or its reverse); none
    // without a current supplier.
    std::vector<TTransactionRow> TransactionRows() const;
    std::vector<TTransactionRow> TransactionRowsOf(tSupplier& supplier) const;
    // One transaction's row; its running balance as its supplier last computed it.
    TTransactionRow TransactionRow(TTxItem& tx) const;
    static std::string TransactionHint(TTxItem& tx, int column, ITextMeasurer* canvas);

    // The transaction the transaction actions work on (none: null), and how many transaction
    // rows are selected.
    void SetCurrentTransaction(TTxItem* tx, int selectedRows = 1);
    TTxItem* CurrentTransaction() const { return FCurrentTxn; }

    // Action states for the present selection.
    TSupplierActions SupplierActions() const;
    TTransactionActions TransactionActions() const;

    // Deletes the current supplier as its state allows: refused with outstanding items, marked
    // deleted after a question when it has transactions, removed after a question otherwise.
    // The company file is not written.
    TDeleteSupplierResult DeleteSupplier(ISupplierScreenDialogs& dialogs);
    // Makes the current supplier, marked deleted, active again; false when there is none.
    bool UndeleteSupplier();

    static std::string OutstandingItemsText(const std::string& name);
    static std::string MarkDeletedQuestion(const std::string& name);
    static std::string RemoveQuestion(const std::string& name);

    // Takes a change notification of the company; says what to refresh (TScreenRefresh bits).
    unsigned HandleBroadcast(const TChange& change);

private:
    // The data changes, one each, doing what deleting and undeleting ask of the company.
    void DoMarkDeleted(tSupplier* supplier);
    void DoUndelete(tSupplier* supplier);
    void DoRemove(tSupplier* supplier);
    // Forgets a supplier that is going (selection and current records).
    void Forget(tSupplier* supplier);
    // The company closing, opened, or its details changed.
    unsigned CompanyChanged(TChangeKind how);

    TCreditorsSystem& FSystem;
    TSupplierFilter FFilter = sfAll;
    bool FShowAddress = false;
    int FSortColumn = scCode;
    TSortDirection FSortDirection = sdAscending;
    bool FShowVoided = false;
    TSortDirection FTxSortDirection = sdAscending;
    std::vector<tSupplier*> FSelected;
    tSupplier* FCurrent = nullptr;
    TTxItem* FCurrentTxn = nullptr;
    int FSelectedTxnRows = 0;
    // The country the rows' money was shown for: another one repaints them.
    int FShownCountry = 0;
};
