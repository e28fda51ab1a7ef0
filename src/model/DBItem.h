#pragma once

#include <cstdint>
#include <string>

#include "common/Values.h"

struct ITextMeasurer;
class TDBSystem;

// Base of every stored record object. Cached values are valid while Calculated is true:
// readers call EnsureCalculated first, changes call Invalidate.
class TDBItem {
public:
    TDBItem() = default;
    virtual ~TDBItem() = default;

    // The company whose list holds the record; null while the record is in no company's list.
    TDBSystem* System() const { return FSystem; }
    void SetSystem(TDBSystem* system) { FSystem = system; }

    bool Calculated() const { return FCalculated; }
    int Indent() const { return FIndent; }
    void SetIndent(int indent) { FIndent = indent; }

    // Recomputes the cached values; overrides call this at the end to set Calculated.
    virtual void Calculate();
    // The record's begin token.
    virtual std::uint8_t GetRecordType() const = 0;
    virtual LRN GetLRN() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetCode() const = 0;
    virtual std::string GetColumnText(int column) const;
    // Grid mark-up of the given kind; tables are measured on canvas when given.
    virtual std::string GetHTML(int kind, ITextMeasurer* canvas);

    // Also tells the company holding the record, whose indexes may depend on its fields.
    TDBItem* Invalidate();
    void EnsureCalculated() {
        if (!FCalculated) Calculate();
    }

    // "<IND x=\"" + Indent + "\">".
    std::string IndentTag() const;
    std::string IndentAt(int pixels);
    std::string IndentBy(int pixels);

private:
    TDBSystem* FSystem = nullptr;
    bool FCalculated = false;
    int FIndent = 0;
};

// Base of invoices, credit notes and payments.
class TTxItem : public TDBItem {
public:
    Money RunningBalance() const { return FRunningBalance; }
    void SetRunningBalance(Money balance) { FRunningBalance = balance; }

    virtual LRN GetSupplierLRN() const = 0;
    // The supplier under which the company's index of transactions holds the item.
    LRN IndexedSupplier() const { return FIndexedSupplier; }
    void SetIndexedSupplier(LRN supplier) { FIndexedSupplier = supplier; }
    virtual Date GetDate() const = 0;
    virtual std::string GetTypeText() const = 0;
    virtual Money GetDebit() const = 0;
    virtual Money GetCredit() const = 0;
    virtual Money GetDiscount() const = 0;
    virtual std::string GetReference() const = 0;
    virtual Date GetDueDate() const = 0;
    virtual std::string GetNotes() const = 0;
    virtual bool IsVoid() const = 0;

    // The supplier of GetSupplierLRN in the record's own company, cached; may be null.
    TDBItem* GetSupplier() const;
    // The supplier's name, or "UnKnown".
    std::string GetName() const override;
    // The supplier's code, or "<>".
    std::string GetCode() const override;
    // 1 notes, 2 type text, 3 type/reference/date line, 8 the supplier's details.
    std::string GetHTML(int kind, ITextMeasurer* canvas) override;

private:
    mutable TDBItem* FSupplier = nullptr;
    Money FRunningBalance = 0;
    LRN FIndexedSupplier = 0;
};
