#pragma once

#include "model/CompanyList.h"

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"
#include "model/txList.h"

class TIOStream;

// A supplier with its cached totals and its transactions in date order.
class tSupplier : public TDBItem {
public:
    tSupplier() = default;

    Supplier_Rec Rec;

    void Calculate() override;
    std::uint8_t GetRecordType() const override { return SupplierTokens::Begin; }
    LRN GetLRN() const override { return Rec.LRN; }
    std::string GetName() const override { return Rec.Name.Str(); }
    std::string GetCode() const override { return Rec.Code.Str(); }
    std::string GetColumnText(int column) const override;
    std::string GetHTML(int kind, ITextMeasurer* canvas) override;

    bool IsActive() const { return Rec.Tagged_As_Deleted == 0; }
    Money GetOverdueTotal();
    Money GetOutstandingTotal();
    Money GetUnpaidTotal();
    Money GetAvailableCredit();
    bool HasBalance();
    // Invoices, credit notes and payments of this supplier in date order (not owned).
    trxList& Transactions();

private:
    std::string BalanceTable(bool overdueOnly, ITextMeasurer* canvas);

    Money FOverdueTotal = 0;
    Money FOutstandingTotal = 0;
    trxList FTransactions;
    Money FUnpaidTotal = 0;
    Money FAvailableCredit = 0;
};

// The company's suppliers, sorted by code without regard to letter case.
class TSupplier_List : public TCompanyListOf<tSupplier> {
public:
    explicit TSupplier_List(TDBSystem* owner = nullptr) : TCompanyListOf<tSupplier>(owner) {}
    using TExtdSortedCollectionOf<tSupplier>::Compare;
    int Compare(const tSupplier* key, const tSupplier* item) const override;

    // The code is cut to 8 characters; letter case is ignored.
    tSupplier* FindByCode(std::string_view code) const;
    // The first supplier with this LRN, deleted ones included.
    tSupplier* FindByLRN(LRN lrn) const;
    tSupplier* SupplierAt(int index) const;

    // Reads the records of the supplier section (after its section token) up to its 254.
    void ReadSection(TIOStream& stream);
    void WriteSection(TIOStream& stream) const;
};
