#include "model/txList.h"

int trxList::Compare(const TTxItem* key, const TTxItem* item) const {
    int c = CompareInt(key->GetDate(), item->GetDate());
    if (c != 0) return c;
    c = CompareInt(key->GetRecordType(), item->GetRecordType());
    if (c != 0) return c;
    c = CompareText(key->GetReference(), item->GetReference());
    if (c != 0) return c;
    return CompareInt(key->GetLRN(), item->GetLRN());
}
