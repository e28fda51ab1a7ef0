#pragma once

#include "common/database/Collections.h"
#include "model/DBItem.h"

// The transactions of one supplier, not owned: by date, then record type (invoices and credit
// notes before payments on one day), then reference (letter case counts), then LRN.
class trxList : public TExtdSortedCollectionOf<TTxItem> {
public:
    trxList() : TExtdSortedCollectionOf<TTxItem>(false) {}
    using TExtdSortedCollectionOf<TTxItem>::Compare;
    int Compare(const TTxItem* key, const TTxItem* item) const override;
};
