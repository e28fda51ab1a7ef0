/*
 * Implements the shared record behaviour: the calculated flag, indent tags for grid mark-up, and,
 * for transactions, a per-record cached supplier lookup through the owning company. That lookup
 * feeds transaction names, codes and HTML.
 */
#include "model/DBItem.h"

#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/Markup.h"

TDBItem* TDBItem::Invalidate() {
    // Cleared before the company is told, so anything the company does in response already sees
    // the record as stale; returns the record for chaining.
    FCalculated = false;
    if (FSystem) FSystem->ItemInvalidated(this);
    return this;
}

void TDBItem::Calculate() {
    FCalculated = true;
}

std::string TDBItem::GetColumnText(int column) const {
    return std::string();
}

std::string TDBItem::GetHTML(int kind, ITextMeasurer* canvas) {
    return std::string();
}

std::string TDBItem::IndentTag() const {
    return IndentMarkup(FIndent);
}

std::string TDBItem::IndentAt(int pixels) {
    // IndentAt sets the indent absolutely and IndentBy adds to it; both keep the new value, so
    // kind 3 below emits tags at 80, 125 and 225 pixels.
    FIndent = pixels;
    return IndentTag();
}

std::string TDBItem::IndentBy(int pixels) {
    FIndent += pixels;
    return IndentTag();
}

TDBItem* TTxItem::GetSupplier() const {
    LRN supplierLRN = GetSupplierLRN();
    // The cache is used only while the cached supplier still has the wanted LRN; a changed
    // supplier LRN forces a new lookup. A record in no company caches null.
    if (FSupplier && FSupplier->GetLRN() == supplierLRN) return FSupplier;
    FSupplier = System() ? System()->FindSupplierByLRN(supplierLRN) : nullptr;
    return FSupplier;
}

std::string TTxItem::GetName() const {
    TDBItem* supplier = GetSupplier();
    return supplier ? supplier->GetName() : std::string("UnKnown");
}

std::string TTxItem::GetCode() const {
    TDBItem* supplier = GetSupplier();
    return supplier ? supplier->GetCode() : std::string("<>");
}

std::string TTxItem::GetHTML(int kind, ITextMeasurer* canvas) {
    switch (kind) {
    case 1:
        return GetNotes();
    case 2:
        return GetTypeText();
    case 3: {
        std::string line = IndentAt(80);
        line += GetTypeText();
        line += IndentBy(45);
        line += GetReference();
        line += IndentBy(100);
        line += DateToText(GetDate());
        return line;
    }
    case 8: {
        TDBItem* supplier = GetSupplier();
        if (!supplier) return std::string();
        std::string text;
        // This order of supplier kinds fixes the order of the lines in the details block.
        for (int supplierKind : {3, 5, 4, 6})
            AppendLine(text, supplier->GetHTML(supplierKind, canvas));
        return text;
    }
    default:
        return std::string();
    }
}
