#pragma once

#include "common/database/Collections.h"
#include "model/DBItem.h"

// The status of a transaction: an invoice's or credit note's follows from its balance and
// links, a payment's from whether it was voided. Screens, reports and the command line decide
// on this, never on its text.
enum class TTxStatus { Paid, Unpaid, PartPaid, Available, Used, Void };
// Its word wherever it is shown: "Paid", "Unpaid", "Part Paid", "Available", "Used", "Void".
const char* TxStatusText(TTxStatus status);
// A payment's status: Paid, or Void once voided.
constexpr TTxStatus PaymentStatus(bool voided) {
    return voided ? TTxStatus::Void : TTxStatus::Paid;
}
// The status of any transaction.
TTxStatus TxStatusOf(TTxItem& tx);

// The transactions of one supplier, not owned: by date, then record type (invoices and credit
// notes before payments on one day), then reference (letter case counts), then LRN.
class trxList : public TExtdSortedCollectionOf<TTxItem> {
public:
    trxList() : TExtdSortedCollectionOf<TTxItem>(false) {}
    using TExtdSortedCollectionOf<TTxItem>::Compare;
    int Compare(const TTxItem* key, const TTxItem* item) const override;
};
