#pragma once

#include "model/CompanyList.h"

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"
#include "model/plList.h"

class TIOStream;
class TInvoice;
class TPayment;
class TPaymentMethod;
class TInvoice_List;

class TPayment : public TTxItem {
public:
    TPayment();
    RAVELIN_POOLED(TPayment)

    Payment_Rec Rec;
    TPaymentLineList PaymentLinks;

    std::uint8_t GetRecordType() const override { return PaymentTokens::Begin; }
    LRN GetLRN() const override { return Rec.LRN; }
    std::string GetHTML(int kind, ITextMeasurer* canvas) override;
    LRN GetSupplierLRN() const override { return Rec.Supplier_LRN; }
    Date GetDate() const override { return Rec.Date; }
    std::string GetTypeText() const override { return "Payment"; }
    Money GetDebit() const override { return 0; }
    Money GetCredit() const override { return IsVoid() ? 0 : Rec.Amount; }
    Money GetDiscount() const override;
    std::string GetReference() const override { return Rec.Reference.Str(); }
    Date GetDueDate() const override { return 0; }
    std::string GetNotes() const override { return Rec.Notes; }
    bool IsVoid() const override { return Rec.Void_Date != 0; }

    TPaymentMethod* GetPaymentMethod() const;
    bool IsCashPayment() const;
};

// The company's payments, sorted by LRN.
class TPayment_List : public TCompanyListOf<TPayment> {
public:
    explicit TPayment_List(TDBSystem* owner = nullptr) : TCompanyListOf<TPayment>(owner) {}
    using TExtdSortedCollectionOf<TPayment>::Compare;
    int Compare(const TPayment* key, const TPayment* item) const override;

    TPayment* FindByLRN(LRN lrn) const;
    TPayment* PaymentAt(int index) const;
    bool IsMethodUsed(const TPaymentMethod* method) const;

    // Links are joined to the invoices of this list, which must already be read.
    void ReadSection(TIOStream& stream, const TInvoice_List& invoices);
    void WriteSection(TIOStream& stream) const;
};

// Adds a link read from the file to its payment and, when its invoice is known, to the
// invoice's links as well.
void JoinLink(TPaymentLine* link, TPayment* payment, const TInvoice_List& invoices);
