#pragma once

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/RecordPool.h"

class TInvoice;
class TPayment;

// One invoice-payment link: how much of a payment settles an invoice, or which credit note
// it uses up. Owned by its payment and referenced by its invoice.
class TPaymentLine {
public:
    RAVELIN_POOLED(TPaymentLine)
    Invoice_Payment_Link_Rec Rec;
    TPayment* Payment = nullptr; // the owning payment
    TInvoice* Invoice = nullptr; // null when Invoice_LRN names no invoice
};

class TPaymentLineList : public TExtCollectionOf<TPaymentLine> {
public:
    // A payment's list owns its links; an invoice's list only refers to them.
    TPaymentLineList(bool ownsItems, TPayment* ownerPayment)
        : TExtCollectionOf<TPaymentLine>(ownsItems), FOwnerPayment(ownerPayment) {}
    TPayment* OwnerPayment() const { return FOwnerPayment; }
    // Appends; a payment's list also makes itself the link's payment.
    int AddLink(TPaymentLine* link);

private:
    TPayment* FOwnerPayment;
};
