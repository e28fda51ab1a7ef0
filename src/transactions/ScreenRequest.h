#pragma once

#include "common/Values.h"

class TCreditorsSystem;
class TDBItem;

// The requests the screens post to the main window (and it to a screen): what is asked, the
// mode and origin of an entry screen, and the record concerned by its number. A request never
// holds the record itself: it is queued, and the record may be gone by the time it is handled,
// so the receiver looks the number up in its company then.

// What is asked. The main window shows the screen; it passes the entry requests on to their
// screen, and a screen given SelectFirstControl focuses its first control.
enum class TScreenAction {
    SelectFirstControl,
    EditCompanyDetails, // the company details dialog
    EnterInvoice,
    EnterCreditNote,
    EnterPayment,
    ShowSuppliers,
    ShowInvoices,
    ShowCreditNotes,
    ShowPayments,
};

// How an entry screen opens; the only mode type of the screens and their rules.
enum class TEntryMode { New, Edit, View };

// Who asked for an entry screen; decides the screen shown when it closes.
enum class TEntryOrigin {
    TransactionList, // the entry screen's own list (invoices, credit notes or payments)
    SupplierScreen,
    InvoiceList,    // "Pay this invoice" from the invoice list
    CreditNoteList, // "Use this credit note" from the credit-note list
    PaymentEntry,   // payment entry asking for a coding correction
};

// Which of the company's lists the record number belongs to; each has numbers of its own.
enum class TRecordKind {
    None,
    Supplier,
    Invoice, // an invoice or a credit note
    Payment,
};

struct TScreenRequest {
    TScreenAction Action = TScreenAction::SelectFirstControl;
    TEntryMode Mode = TEntryMode::New;
    TEntryOrigin Origin = TEntryOrigin::TransactionList;
    // The supplier to preselect (new entries), or the transaction to open, pay or use.
    TRecordKind RecordKind = TRecordKind::None;
    LRN Record = 0;

    bool operator==(const TScreenRequest&) const = default;
};

// A request naming record by its kind and number; no record when record is null.
TScreenRequest MakeScreenRequest(TScreenAction action, TEntryMode mode, TEntryOrigin origin,
                                 const TDBItem* record = nullptr);

// The request's record in the company, or null when it names none or the record is gone.
TDBItem* FindRequestRecord(const TCreditorsSystem& system, const TScreenRequest& request);
// Whether the request names a record that the company no longer holds: such a request is
// dropped by whoever receives it.
bool RequestRecordGone(const TCreditorsSystem& system, const TScreenRequest& request);
