/*
 * Test fixture that fixes the session date at 31/03/2010 for each test and builds suppliers,
 * invoices and payments directly into its own TCreditorsSystem. Each Add method takes the next LRN
 * from Sys, fills in the record, inserts it into the matching list and returns the raw pointer.
 * Payment lines are linked from both the payment and each invoice they settle. Invoices and
 * payments take the supplier pointer that AddSupplier returned.
 */
#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

// A company built in code, with the session date fixed at 31/03/2010.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { SetSessionDateOverride(EncodeDate(2010, 3, 31)); }
    // Zero ends the override, so a later test does not inherit 31/03/2010.
    void TearDown() override { SetSessionDateOverride(0); }

    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }

    // The record stays in a unique_ptr until Insert returns, so an Insert that throws frees it;
    // only after that is ownership released and the raw pointer handed back.
    tSupplier* AddSupplier(const std::string& code, const std::string& name = "Supplier") {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }

    TInvoice* AddInvoice(tSupplier* s, Date date, Money amount, Date due = 0,
                         const std::string& ref = "", Money discount = 0) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = Sys.NextInvoiceLRN();
        // A null supplier still gives an invoice, with a fixed supplier LRN, and then no supplier
        // is invalidated.
        inv->Rec.Supplier_LRN = s ? s->Rec.LRN : 999;
        inv->Rec.Invoice_Date = date;
        inv->Rec.Amount = amount;
        inv->Rec.Date_Due = due;
        // An empty ref becomes R plus the LRN, for example R7 for LRN 7, so default references
        // never repeat within one company.
        inv->Rec.Reference.Assign(ref.empty() ? "R" + std::to_string(inv->Rec.LRN) : ref);
        inv->Rec.Discount_Amount = discount;
        Sys.Invoices.Insert(inv.get());
        if (s) s->Invalidate();
        return inv.release();
    }

    // One invoice settled by a payment. Amount may be negative for a credit note used against it,
    // and DiscountUsed is copied into the line's Discount_Used.
    struct PaidLink {
        TInvoice* Invoice;
        Money Amount;
        bool DiscountUsed = false;
    };

    // s must not be null; it is dereferenced for the LRN of the payment and of every line.
    TPayment* AddPayment(tSupplier* s, Date date, Money amount,
                         std::initializer_list<PaidLink> links = {}, const std::string& ref = "") {
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = date;
        pay->Rec.Amount = amount;
        pay->Rec.Reference.Assign(ref.empty() ? "P" + std::to_string(pay->Rec.LRN) : ref);
        for (const PaidLink& l : links) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = l.Invoice->Rec.LRN;
            link->Rec.Amount = l.Amount;
            link->Rec.Discount_Used = l.DiscountUsed;
            link->Invoice = l.Invoice;
            // One raw line object is shared by the payment's links and the invoice's links, so
            // both sides see the same amount.
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            l.Invoice->PaymentLinks().AddLink(raw);
            l.Invoice->Invalidate();
        }
        Sys.Payments.Insert(pay.get());
        // The supplier is invalidated after all links are in place, so its totals include this
        // payment.
        s->Invalidate();
        return pay.release();
    }

    TCreditorsSystem Sys;
};
