/*
 * Builds one supplier with a long history straight into a company that is already filled, giving
 * the supplier-screen benchmarks a heavy supplier to open. All the invoices are made first and
 * kept in a vector, so the payments can take the first 200 of them in order. Each payment that is
 * not voided is tied to its invoice by one payment line, which sits in both the payment's and the
 * invoice's link lists. Invoices 200 to 299 get no payment.
 */
#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <memory>
#include <string>
#include <vector>

// The supplier the supplier-screen benchmarks choose: many transactions of its own on top of a
// generated company.

constexpr int BigSupplierInvoices = 300;
constexpr int BigSupplierPayments = 200;

// Adds a supplier with 300 invoices (every third with a discount) and 200 payments, each
// settling one of them, a few taking the discount and every tenth voided.
inline tSupplier* AddBigSupplier(TCreditorsSystem& sys) {
    auto owned = std::make_unique<tSupplier>();
    owned->Rec.LRN = sys.NextSupplierLRN();
    owned->Rec.Code.Assign("ZZBIG");
    owned->Rec.Name.Assign("Big Volume Supplies Ltd");
    owned->Rec.Contact_Name.Assign("Pat Lee");
    // The supplier is inserted while the unique_ptr still holds it, so it would still be freed if
    // Insert threw.
    sys.Suppliers.Insert(owned.get());
    tSupplier* s = owned.release();

    const Date start = EncodeDate(2008, 1, 1);
    std::vector<TInvoice*> invoices;
    for (int i = 0; i < BigSupplierInvoices; ++i) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        // Invoice i is dated start + 2i, so invoice 5 falls on start + 10.
        inv->Rec.Invoice_Date = start + i * 2;
        inv->Rec.Date_Due = inv->Rec.Invoice_Date + 30;
        // The amount grows by 37 per invoice: invoice 3 is 10111 and carries the 250 discount.
        inv->Rec.Amount = 10000 + i * 37;
        if (i % 3 == 0) {
            inv->Rec.Discount_Amount = 250;
            inv->Rec.Discount_Expiry_Date = inv->Rec.Invoice_Date + 10;
        }
        inv->Rec.Reference.Assign("BIG" + std::to_string(i));
        sys.Invoices.Insert(inv.get());
        invoices.push_back(inv.release());
    }
    for (int i = 0; i < BigSupplierPayments; ++i) {
        TInvoice* paid = invoices[static_cast<size_t>(i)];
        // The discount is taken only where i is a multiple of both 3 and 2, that is of 6. Payment
        // 0 pays invoice 0 at 10000 - 250 = 9750.
        const bool discount = paid->Rec.Discount_Amount != 0 && i % 2 == 0;
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = paid->Rec.Invoice_Date + 20;
        pay->Rec.Amount = paid->Rec.Amount - (discount ? paid->Rec.Discount_Amount : 0);
        pay->Rec.Reference.Assign("BP" + std::to_string(i));
        // Payments 9, 19 and so on to 199 (20 of them) are voided and get no link, so their
        // invoices stay unpaid.
        if (i % 10 == 9) {
            pay->Rec.Void_Date = pay->Rec.Date + 1;
            pay->Rec.Void_Reason = "Stopped";
        } else {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = paid->Rec.LRN;
            // The link carries the whole payment, so a discount shows only through Discount_Used.
            link->Rec.Amount = pay->Rec.Amount;
            link->Rec.Discount_Used = discount;
            link->Invoice = paid;
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            // The same raw line goes into both lists, so the payment and the invoice see one
            // shared record.
            paid->PaymentLinks().AddLink(raw);
        }
        sys.Payments.Insert(pay.release());
    }
    return s;
}
