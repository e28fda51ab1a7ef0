/*
 * Adds one supplier whose open items fill both grids of the payment screen. AddPaymentItem makes
 * each invoice or credit note with a single line. AddPaymentSupplier calls it for all the invoices
 * first, then for the credit notes. Every tenth invoice is tied to a payment of 1,000 through one
 * link, which sits in both the payment's and the invoice's lists.
 */
#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <memory>
#include <string>

// The supplier the payment-screen benchmarks choose: 2,000 open invoices (every third with a
// discount, every tenth part paid) and 200 unused credit notes of its own, on top of a
// generated company.

inline constexpr int OpenInvoices = 2000;
inline constexpr int CreditNotes = 200;

// The sign of the amount picks the kind. A positive amount is due 30 after the date. A negative
// one gets a due date of 0, and its line holds the absolute value: -1005 gives a line of 1005.
inline TInvoice* AddPaymentItem(TCreditorsSystem& sys, tSupplier* s, Date date, Money amount,
                                const std::string& ref) {
    auto inv = std::make_unique<TInvoice>();
    inv->Rec.LRN = sys.NextInvoiceLRN();
    inv->Rec.Supplier_LRN = s->Rec.LRN;
    inv->Rec.Invoice_Date = date;
    inv->Rec.Date_Due = amount > 0 ? date + 30 : 0;
    inv->Rec.Amount = amount;
    inv->Rec.Reference.Assign(ref);
    auto line = std::make_unique<TInvoiceLine>();
    line->Rec.Amount = amount < 0 ? -amount : amount;
    inv->Lines.Add(line.release());
    sys.Invoices.Insert(inv.get());
    return inv.release();
}

inline tSupplier* AddPaymentSupplier(TCreditorsSystem& sys) {
    auto owned = std::make_unique<tSupplier>();
    owned->Rec.LRN = sys.NextSupplierLRN();
    owned->Rec.Code.Assign("ZZPAY");
    owned->Rec.Name.Assign("Many Invoices Ltd");
    sys.Suppliers.Insert(owned.get());
    tSupplier* s = owned.release();

    const Date start = EncodeDate(2009, 1, 1);
    for (int i = 0; i < OpenInvoices; ++i) {
        TInvoice* inv =
            AddPaymentItem(sys, s, start + i / 8, 10000 + i * 13, "INV" + std::to_string(i));
        if (i % 3 == 0) {
            inv->Rec.Discount_Amount = 200;
            inv->Rec.Discount_Expiry_Date = inv->Rec.Invoice_Date + 500;
        }
        // Invoices 9, 19 and so on are part paid: invoice 9 is 10117, with 1000 of it paid.
        if (i % 10 == 9) {
            auto pay = std::make_unique<TPayment>();
            pay->Rec.LRN = sys.NextPaymentLRN();
            pay->Rec.Supplier_LRN = s->Rec.LRN;
            pay->Rec.Date = inv->Rec.Invoice_Date + 5;
            pay->Rec.Amount = 1000;
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = inv->Rec.LRN;
            link->Rec.Amount = 1000;
            link->Invoice = inv;
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            inv->PaymentLinks().AddLink(raw);
            sys.Payments.Insert(pay.release());
        }
    }
    for (int i = 0; i < CreditNotes; ++i)
        AddPaymentItem(sys, s, start + i * 2, -(1000 + i), "CN" + std::to_string(i));
    return s;
}
