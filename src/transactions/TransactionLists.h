#pragma once

#include "common/Values.h"
#include "transactions/ScreenRequest.h"
#include "transactions/SupplierScreen.h"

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
class TUserDialogs;
class TTxItem;
struct ITextMeasurer;

// The rules of the three transaction lists (invoices, credit notes, payments): what the grid
// shows and how it sorts, the filters, the actions and the requests they post, the settings
// of the table and what each change notification asks the screen to refresh. The window and
// the command line both sit on this class. Texts are Windows-1252.

// "invoice", "credit note", "payment"; capitalised every word starts with a capital ("Credit
// Note"); plural adds "s".
std::string GetKindName(TTxKind kind, bool capitalised, bool plural);

// What the user is told when an entry screen with unsaved input keeps them from leaving: what
// happened and the way out ("Changes have not been saved." and "Save or cancel the invoice
// first.").
std::string UnsavedEntryMessage(TTxKind kind);

// --- The grid ----------------------------------------------------------------------------

// What a column shows; each kind lays out its own selection of them.
enum TListColumn : int {
    lcDate = 0,
    lcSupplierCode,
    lcSupplierName,
    lcReference,
    lcAmount,
    lcBalance,
    lcDateDue,
    lcStatus,
    lcPaymentMethod,
    lcBankAccount,
};

constexpr int MaxListColumns = 8;

struct TListColumnInfo {
    TListColumn Id;
    const char* Title;
    int Width; // the last column stretches
    bool RightAligned;
    bool SortByValue; // else by its text, ignoring letter case
};

// One transaction as the grid shows it: Text in the kind's column order.
struct TListRow {
    TTxItem* Tx = nullptr;
    TTxStatus Status = TTxStatus::Unpaid; // a payment: Paid, or Void when voided
    std::array<std::string, MaxListColumns> Text;
    bool HasNote = false; // the note image on "Date"
    bool Voided = false;  // red texts
    Date TxDate = NoDate;
    Date DueDate = NoDate;
    Money Amount = 0; // as shown: a credit note's is positive
    Money Balance = 0;
};

// Filter items by index. The payment list lists each bank account after "Voided".
enum TInvoiceFilter : int { ifAll = 0, ifUnpaid, ifPaid, ifPartPaid };
enum TCreditNoteFilter : int { cfAll = 0, cfAvailable, cfUsed };
enum TPaymentFilter : int { pfAll = 0, pfCash, pfVoided, pfFirstBankAccount };

// --- Actions -----------------------------------------------------------------------------

// A report of the kind's report group: its caption and the catalogue's report name.
struct TListReport {
    const char* Caption;
    const char* Name;
};

struct TListActions {
    std::string TaskGroupCaption; // "Manage " + capitalised plural kind
    int TaskGroupImage = 0;
    TActionState New, View, Edit, DeleteVoid, Note, Learn;
    // The extra pop-up item: "Pay this invoice" or "Use this credit note"; hidden for payments.
    TActionState Extra;
    std::string ReportGroupCaption;
    std::vector<TListReport> Reports;
};

// --- Settings and dialogs ----------------------------------------------------------------

// The per-company settings file, as the lists read and write it (integers).
class IListSettingsStore {
public:
    virtual ~IListSettingsStore() = default;
    virtual int ReadInt(const std::string& section, const std::string& key, int defaultValue) = 0;
    virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
};

// The settings file beside the company's data file (its name with ".INI"), as the company
// open at the moment names it; nothing is read or written while none is open.
class TCompanyListSettings : public IListSettingsStore {
public:
    explicit TCompanyListSettings(const TCreditorsSystem& system) : FSystem(system) {}
    int ReadInt(const std::string& section, const std::string& key, int defaultValue) override;
    void WriteInt(const std::string& section, const std::string& key, int value) override;

private:
    const TCreditorsSystem& FSystem;
};

class ITransactionListDialogs {
public:
    virtual ~ITransactionListDialogs() = default;
    // The note dialog on note (changed in place) with the kind text ("an Invoice" ...); true
    // when it was saved with a different text.
    virtual bool EditNote(std::string& note, const char* kindText) = 0;
};

// What a notification asks the screen to refresh.
enum TListRefresh : unsigned {
    lrNone = 0,
    lrGrid = 1u << 0,         // refill the grid (Admits, Row, sort)
    lrRow = 1u << 1,          // add, repaint or drop the notified transaction's row
    lrSupplierRows = 1u << 2, // repaint the rows whose GetSupplierLRN is the notified supplier's
    lrAllRows = 1u << 3,      // repaint every row
    lrFilterItems = 1u << 4,  // rebuild the filter items and select FilterIndex()
    lrTitle = 1u << 5,
    lrActions = 1u << 6,
    lrRestore = 1u << 7, // apply the stored sort and select RowToRestore()
};

// --- The screen's rules ------------------------------------------------------------------

class TTransactionList {
public:
    // The company stays the caller's and must outlive the list. With a settings store the
    // stored filter and sort are read at once, and the screen's settings kept there.
    TTransactionList(TCreditorsSystem& system, TTxKind kind,
                     IListSettingsStore* settings = nullptr);
    TTransactionList(const TTransactionList&) = delete;
    TTransactionList& operator=(const TTransactionList&) = delete;

    TCreditorsSystem& System() const { return FSystem; }
    TTxKind Kind() const { return FKind; }

    // The company name (each "&" doubled) + " - " + capitalised plural kind.
    std::string Title() const;
    int HelpContext() const;
    // The application setting that holds the grid's column layout.
    const char* ColumnsSetting() const;
    // The entry request of the kind.
    TScreenAction OpenAction() const;

    // Grid layout.
    const std::vector<TListColumnInfo>& Columns() const;
    int ColumnCount() const { return static_cast<int>(Columns().size()); }
    // The grid column showing what, or -1.
    int ColumnOf(TListColumn id) const;
    int DefaultSortColumn() const;

    // Filter.
    std::vector<std::string> FilterItems() const;
    int FilterIndex() const;
    // An index outside the items means "All". Written to the settings at once.
    void SetFilter(int index);
    // The bank account chosen in the payment filter, or null.
    TBank_Account* FilterAccount() const { return FAccount; }
    // Of the kind, dated on or after the cut-off, and admitted by the filter.
    bool Admits(TTxItem& tx) const;
    // How a bank account is named in the filter and in the grid.
    static std::string BankAccountText(const TBank_Account& account);

    // Rows.
    TListRow Row(TTxItem& tx) const;
    // The admitted transactions in the sort order.
    std::vector<TListRow> Rows() const;
    int SortColumn() const { return FSortColumn; }
    TSortDirection SortDirection() const { return FSortDirection; }
    // A column outside the grid sorts by the default column.
    void SetSort(int column, TSortDirection direction);
    // Negative, zero or positive as the column orders two rows (by value or by text).
    int CompareRows(const TListRow& a, const TListRow& b, int column) const;
    // What a column that sorts by value orders a transaction by, for the grid's own sort
    // (its text columns compare their texts ignoring case); 0 for the other columns.
    std::int64_t SortValueOf(TTxItem& tx, int column) const;
    // The same for the column showing id, read from the record without a virtual call: the
    // grid's own sort asks for it at every comparison.
    std::int64_t InvoiceSortValue(TInvoice& inv, TListColumn id) const;
    static std::int64_t PaymentSortValue(const TPayment& pay, TListColumn id);
    // The cell as grid mark-up: a voided payment's texts red, its amount right-aligned.
    std::string CellMarkup(const TListRow& row, int column) const;
    std::string Hint(TTxItem& tx, int column, ITextMeasurer* canvas) const;

    // Selection: with exactly one row selected its transaction is the current one.
    void Select(std::vector<TTxItem*> selected);
    TTxItem* Current() const { return FCurrent; }
    int SelectedCount() const { return static_cast<int>(FSelected.size()); }

    TListActions Actions() const;

    // Requests to the main window, from the list as their origin; none where the action is
    // disabled. ViewRequest also serves Enter and a double-click on a row.
    std::optional<TScreenRequest> NewRequest() const;
    std::optional<TScreenRequest> ViewRequest() const;
    std::optional<TScreenRequest> EditRequest() const;
    // "Pay this invoice" or "Use this credit note": payment entry comes back to this list.
    std::optional<TScreenRequest> ExtraRequest() const;

    // Deletes the current invoice or credit note, or voids the current payment, after the
    // company's own question; true when it was done. The file is not written.
    bool DeleteOrVoid(TUserDialogs& dialogs);
    // The note dialog on the current transaction; a changed note is stored and broadcast.
    bool EditNote(ITransactionListDialogs& dialogs);

    // Settings: the keys begin with the lower-case singular kind ("credit noteFilter").
    std::string SettingsKey(const char* name) const;
    void ReadSettings();
    // Sort column, direction and row; when the screen closes or another company opens.
    void WriteGridSettings();
    // The grid's current row, counted from 1 below the header; 0 for none.
    void SetCurrentRow(int row) { FRow = row; }
    int StoredRow() const { return FStoredRow; }
    // The stored row when it lies within rowCount data rows, else 0.
    int RowToRestore(int rowCount) const;

    // Takes a change notification of the company; says what to refresh (TListRefresh bits).
    unsigned HandleBroadcast(const TChange& change);

private:
    bool AdmitsByFilter(TTxItem& tx) const;
    // The bank accounts of the filter items, in list order.
    std::vector<TBank_Account*> FilterAccounts() const;
    void WriteFilterSetting();
    bool ExtraEnabled() const;
    bool EditEnabled() const;
    void Forget(TDBItem* object);
    // The company closing, opened, or its details changed.
    unsigned CompanyChanged(TChangeKind how);

    TCreditorsSystem& FSystem;
    const TTxKind FKind;
    IListSettingsStore* FSettings;
    int FFilter = 0; // an item below pfFirstBankAccount, or the first bank account's
    TBank_Account* FAccount = nullptr;
    int FWrittenFilter = -1;
    int FSortColumn = 0;
    TSortDirection FSortDirection = sdAscending;
    int FRow = 0;
    int FStoredRow = 0;
    std::vector<TTxItem*> FSelected;
    TTxItem* FCurrent = nullptr;
    // The country the rows' money was shown for: another one repaints them.
    int FShownCountry = 0;
};
