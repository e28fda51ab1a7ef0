#pragma once

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"

class TIOStream;

// The chart of accounts: bare account records sorted by code; letter case counts.
class TChart : public TExtdSortedCollectionOf<Account_Rec> {
public:
    TChart() : TExtdSortedCollectionOf<Account_Rec>(true) {}
    ~TChart() override { ClearOnDestroy(); }
    using TExtdSortedCollectionOf<Account_Rec>::Compare;
    int Compare(const Account_Rec* key, const Account_Rec* item) const override;
    // Checks the record before releasing it.
    void FreeItem(void* item) override;

    Account_Rec* AccountAt(int index) const;
    Account_Rec* FindByCode(std::string_view code) const;
    // With an empty chart every code may be posted to.
    bool IsPostingAllowed(std::string_view code) const;
    bool AccountExists(std::string_view code) const { return FindByCode(code) != nullptr; }
    std::string AccountDescription(std::string_view code) const;

    void ReadSection(TIOStream& stream);
    void WriteSection(TIOStream& stream) const;
};
