#pragma once

#include "model/CompanyList.h"

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"

class TIOStream;

class TPaymentMethod : public TDBItem {
public:
    Payment_Method_Rec Rec;

    std::uint8_t GetRecordType() const override { return PaymentMethodTokens::Begin; }
    LRN GetLRN() const override { return Rec.LRN; }
    std::string GetName() const override { return Rec.Payment_Method.Str(); }
    std::string GetCode() const override { return std::to_string(Rec.LRN); }
    std::string GetColumnText(int column) const override;
    // The method named exactly "Cash" has a meaning of its own.
    bool IsCash() const { return Rec.Payment_Method.View() == "Cash"; }
};

// Payment methods sorted by name without regard to letter case.
class TPayment_Method_List : public TCompanyListOf<TPaymentMethod> {
public:
    explicit TPayment_Method_List(TDBSystem* owner = nullptr)
        : TCompanyListOf<TPaymentMethod>(owner) {}
    using TExtdSortedCollectionOf<TPaymentMethod>::Compare;
    int Compare(const TPaymentMethod* key, const TPaymentMethod* item) const override;

    // Adds a non-editable method with the next LRN, unless one has exactly this name.
    // The LRN comes from the counter given, else from the active company's.
    void AddMethod(std::string_view name, std::int32_t* lrnCounter = nullptr);
    void AddDefaultMethods(std::int32_t* lrnCounter = nullptr);
    // Exact name, letter case counts.
    TPaymentMethod* FindByName(std::string_view name) const;
    TPaymentMethod* FindByLRN(LRN lrn) const;
    TPaymentMethod* FindCash() const { return FindByName("Cash"); }
    TPaymentMethod* MethodAt(int index) const;

    // Adds the six default methods when the section leaves the list empty.
    void ReadSection(TIOStream& stream, std::int32_t& lrnCounter);
    void WriteSection(TIOStream& stream) const;
};
