#pragma once

#include "model/CompanyList.h"

#include "codecs/CRTypes.h"
#include "common/database/Collections.h"
#include "model/DBItem.h"
#include "model/RecordPool.h"
#include "model/plList.h"
#include "model/txList.h"

class TIOStream;

// One coded line of an invoice or credit note.
class TInvoiceLine {
public:
    RAVELIN_POOLED(TInvoiceLine)
    Invoice_Line_Rec Rec;
};

class TInvoiceLineList : public TExtCollectionOf<TInvoiceLine> {
public:
    TInvoiceLineList() : TExtCollectionOf<TInvoiceLine>(true) {}
};

// An invoice (positive Amount) or credit note (negative Amount). Balance and status are
// computed from the payment links each time they are asked for.
class TInvoice : public TTxItem {
public:
    TInvoice();
    ~TInvoice() override;
    RAVELIN_POOLED(TInvoice)

    Invoice_Rec Rec;
    TInvoiceLineList Lines;
    // Links of the payments that settle or use this item; owned by their payments.
    TPaymentLineList& PaymentLinks() { return FPaymentLinks; }
    const TPaymentLineList& PaymentLinks() const { return FPaymentLinks; }

    bool IsInvoice() const { return Rec.Amount > 0; }
    bool IsCreditNote() const { return Rec.Amount < 0; }

    std::uint8_t GetRecordType() const override { return InvoiceTokens::Begin; }
    LRN GetLRN() const override { return Rec.LRN; }
    std::string GetHTML(int kind, ITextMeasurer* canvas) override;
    LRN GetSupplierLRN() const override { return Rec.Supplier_LRN; }
    Date GetDate() const override { return Rec.Invoice_Date; }
    std::string GetTypeText() const override;
    Money GetDebit() const override { return IsInvoice() ? Rec.Amount : 0; }
    Money GetCredit() const override { return IsCreditNote() ? MoneyNeg(Rec.Amount) : 0; }
    Money GetDiscount() const override { return Rec.Discount_Amount; }
    std::string GetReference() const override { return Rec.Reference.Str(); }
    Date GetDueDate() const override { return Rec.Date_Due; }
    std::string GetNotes() const override { return Rec.Notes; }
    bool IsVoid() const override { return false; }

    // The line's amount including tax (a net line adds its tax).
    Money LineTotal(int index) const;
    bool InScope(Date cutoff) const;
    Money BalanceAt(Date cutoff);
    Money Balance() { return BalanceAt(0); }
    Money OverdueBalance();
    // Paid, Unpaid or PartPaid for an invoice; Available or Used for a credit note.
    TTxStatus Status() { return StatusOf(Balance()); }
    // The status for a given balance, without computing it again.
    TTxStatus StatusOf(Money balance) const;
    // TxStatusText of Status().
    std::string StatusText();

private:
    TPaymentLineList FPaymentLinks;
};

// The company's invoices and credit notes, sorted by LRN.
class TInvoice_List : public TCompanyListOf<TInvoice> {
public:
    explicit TInvoice_List(TDBSystem* owner = nullptr) : TCompanyListOf<TInvoice>(owner) {}
    using TExtdSortedCollectionOf<TInvoice>::Compare;
    int Compare(const TInvoice* key, const TInvoice* item) const override;

    TInvoice* FindByLRN(LRN lrn) const;
    TInvoice* InvoiceAt(int index) const;

    void ReadSection(TIOStream& stream);
    void WriteSection(TIOStream& stream) const;
};
