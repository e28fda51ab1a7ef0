/*
 * Turns a record pointer into the kind-and-number form a queued request carries, and that form
 * back into the company's record. MakeScreenRequest tells the kind by the record's dynamic type.
 * FindRequestRecord looks the number up in the list that kind names. RequestRecordGone combines
 * the two for a receiver deciding whether to drop a request.
 */
#include "transactions/ScreenRequest.h"

#include "model/crObj.h"

TScreenRequest MakeScreenRequest(TScreenAction action, TEntryMode mode, TEntryOrigin origin,
                                 const TDBItem* record) {
    TScreenRequest request{action, mode, origin};
    // A null or unrecognised record fails every cast and leaves the kind None. A null record is
    // then never dereferenced by the next step.
    if (dynamic_cast<const tSupplier*>(record))
        request.RecordKind = TRecordKind::Supplier;
    else if (dynamic_cast<const TInvoice*>(record))
        request.RecordKind = TRecordKind::Invoice;
    else if (dynamic_cast<const TPayment*>(record))
        request.RecordKind = TRecordKind::Payment;
    // The number is only read once a kind was found. A request with kind None keeps Record 0.
    if (request.RecordKind != TRecordKind::None) request.Record = record->GetLRN();
    return request;
}

TDBItem* FindRequestRecord(const TCreditorsSystem& system, const TScreenRequest& request) {
    switch (request.RecordKind) {
    case TRecordKind::None:
        return nullptr;
    case TRecordKind::Supplier:
        return system.FindSupplierByLRN(request.Record);
    case TRecordKind::Invoice:
        return system.Invoices.FindByLRN(request.Record);
    case TRecordKind::Payment:
        return system.Payments.FindByLRN(request.Record);
    }
    // Reached only for a kind value outside the enum.
    return nullptr;
}

bool RequestRecordGone(const TCreditorsSystem& system, const TScreenRequest& request) {
    return request.RecordKind != TRecordKind::None && !FindRequestRecord(system, request);
}
