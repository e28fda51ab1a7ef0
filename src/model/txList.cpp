/*
 * Gives each transaction its status and display word, and orders a supplier's transactions by
 * date, record type, reference and then LRN.
 */
#include "model/txList.h"

#include "codecs/TokenIds.h"
#include "model/inList.h"

const char* TxStatusText(TTxStatus status) {
    switch (status) {
    case TTxStatus::Paid:
        return "Paid";
    case TTxStatus::Unpaid:
        return "Unpaid";
    case TTxStatus::PartPaid:
        return "Part Paid";
    case TTxStatus::Available:
        return "Available";
    case TTxStatus::Used:
        return "Used";
    case TTxStatus::Void:
        return "Void";
    }
    // A value outside the six listed statuses gets an empty word.
    return "";
}

// Only payments are told apart by record type; every other transaction is cast to TInvoice and
// asked for its own Status.
TTxStatus TxStatusOf(TTxItem& tx) {
    if (tx.GetRecordType() == PaymentTokens::Begin) return PaymentStatus(tx.IsVoid());
    return static_cast<TInvoice&>(tx).Status();
}

int trxList::Compare(const TTxItem* key, const TTxItem* item) const {
    int c = CompareInt(key->GetDate(), item->GetDate());
    if (c != 0) return c;
    c = CompareInt(key->GetRecordType(), item->GetRecordType());
    if (c != 0) return c;
    c = CompareText(key->GetReference(), item->GetReference());
    if (c != 0) return c;
    // LRN breaks the last tie, so two transactions compare equal only when all four keys match.
    return CompareInt(key->GetLRN(), item->GetLRN());
}
