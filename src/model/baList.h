/*
 * Declares the bank account item, which exposes its Bank_Account_Rec through the TDBItem
 * accessors: the code is the account number, the name is the account name, and the LRN is the
 * record's. It also declares the company list that holds these items sorted by number, takes an
 * optional owning TDBSystem, and reads and writes its own stream section.
 */
#pragma once

#include "model/CompanyList.h"

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

class TIOStream;

class TBank_Account : public TDBItem {
public:
    Bank_Account_Rec Rec;

    std::uint8_t GetRecordType() const override { return BankAccountTokens::Begin; }
    LRN GetLRN() const override { return Rec.LRN; }
    std::string GetName() const override { return Rec.Bank_Account_Name.Str(); }
    std::string GetCode() const override { return Rec.Bank_Account_Number.Str(); }
    std::string GetColumnText(int column) const override;
};

// Bank accounts sorted by account number; letter case counts.
class TBank_Account_List : public TCompanyListOf<TBank_Account> {
public:
    explicit TBank_Account_List(TDBSystem* owner = nullptr)
        : TCompanyListOf<TBank_Account>(owner) {}
    using TExtdSortedCollectionOf<TBank_Account>::Compare;
    int Compare(const TBank_Account* key, const TBank_Account* item) const override;

    TBank_Account* FindByNumber(std::string_view number) const;
    TBank_Account* FindByLRN(LRN lrn) const;
    bool IsMethodUsedByAccount(LRN methodLRN) const;

    void ReadSection(TIOStream& stream);
    void WriteSection(TIOStream& stream) const;
};
