#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <initializer_list>
#include <memory>
#include <string>

// A small company for the supplier screen, as at 31/03/2010 (fix the session date to that).
//
// ACME "Acme & Co": contact, phone, fax, e-mail, web site, address and a note; a paid invoice
//   of November 2009 (before a three-month cut-off), an invoice paid with its discount, a part
//   paid one, an unpaid overdue one with a note, an available credit note and a void payment.
//   Outstanding 420.00, overdue 300.00.
// BETA "Beta Ltd": only an e-mail address, no transactions.
// BETA2 "beta ltd": the same name in other letters, no transactions.
// DELTA "Delta Traders": marked deleted, a paid invoice.
// EPS "Epsilon": one invoice not yet due (70.00).
// GAMMA "Gamma Supplies": one paid invoice.
// ZETA "Zeta Ltd": only an available credit note (-20.00).
struct TSupplierScreenCompany {
    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }

    explicit TSupplierScreenCompany(TCreditorsSystem& system) : Sys(system) {
        Sys.CompanyRec.Company_Name.Assign("Hart & Sons");

        Acme = AddSupplier("ACME", "Acme & Co");
        Supplier_Rec& a = Acme->Rec;
        a.Contact_Name.Assign("Jo Bloggs");
        a.Phone_No.Assign("09 555 1234");
        a.Fax_No.Assign("09 555 9999");
        a.EMail_Address.Assign("jo@acme.co.nz");
        a.Website.Assign("www.acme.co.nz");
        a.Address_L1.Assign("1 High Street");
        a.Address_L3.Assign("Auckland");
        a.Notes = "Call before noon";

        A0 = AddInvoice(Acme, D(2009, 11, 10), 8000, D(2009, 12, 20), "A-0");
        P0 = AddPayment(Acme, D(2009, 11, 20), 8000, {{A0, 8000}}, "CHQ100");
        A1 = AddInvoice(Acme, D(2010, 1, 5), 10000, D(2010, 2, 20), "A-1", 500, D(2010, 1, 15));
        P1 = AddPayment(Acme, D(2010, 1, 12), 9500, {{A1, 9500, true}}, "CHQ101");
        A2 = AddInvoice(Acme, D(2010, 3, 1), 20000, D(2010, 4, 20), "A-2");
        P2 = AddPayment(Acme, D(2010, 3, 5), 5000, {{A2, 5000}}, "CHQ102");
        A3 = AddInvoice(Acme, D(2010, 3, 10), 30000, D(2010, 3, 15), "A-3");
        A3->Rec.Notes = "Disputed";
        C1 = AddInvoice(Acme, D(2010, 3, 12), -3000, 0, "CN-1");
        P3 = AddPayment(Acme, D(2010, 3, 20), 4000, {}, "CHQ103");
        P3->Rec.Void_Date = D(2010, 3, 21);
        P3->Rec.Void_Reason = "Cheque lost";

        Beta = AddSupplier("BETA", "Beta Ltd");
        Beta->Rec.EMail_Address.Assign("accounts@beta.com");
        Beta2 = AddSupplier("BETA2", "beta ltd");

        Delta = AddSupplier("DELTA", "Delta Traders");
        TInvoice* d = AddInvoice(Delta, D(2009, 12, 1), 6000, D(2010, 1, 20), "D-1");
        DeltaPayment = AddPayment(Delta, D(2009, 12, 15), 6000, {{d, 6000}}, "CHQ200");
        Delta->Rec.Tagged_As_Deleted = D(2010, 1, 31);

        Eps = AddSupplier("EPS", "Epsilon");
        AddInvoice(Eps, D(2010, 3, 25), 7000, D(2010, 4, 25), "E-1");

        Gamma = AddSupplier("GAMMA", "Gamma Supplies");
        TInvoice* g = AddInvoice(Gamma, D(2010, 2, 1), 5000, D(2010, 3, 1), "G-1");
        AddPayment(Gamma, D(2010, 2, 10), 5000, {{g, 5000}}, "CHQ300");

        Zeta = AddSupplier("ZETA", "Zeta Ltd");
        ZetaCredit = AddInvoice(Zeta, D(2010, 3, 2), -2000, 0, "Z-CN");
    }

    tSupplier* AddSupplier(const std::string& code, const std::string& name) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }

    TInvoice* AddInvoice(tSupplier* s, Date date, Money amount, Date due, const std::string& ref,
                         Money discount = 0, Date discountExpiry = 0) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = Sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        inv->Rec.Invoice_Date = date;
        inv->Rec.Amount = amount;
        inv->Rec.Date_Due = due;
        inv->Rec.Reference.Assign(ref);
        inv->Rec.Discount_Amount = discount;
        inv->Rec.Discount_Expiry_Date = discountExpiry;
        Sys.Invoices.Insert(inv.get());
        s->Invalidate();
        return inv.release();
    }

    struct TPaidItem {
        TInvoice* Invoice;
        Money Amount;
        bool DiscountUsed = false;
    };

    TPayment* AddPayment(tSupplier* s, Date date, Money amount,
                         std::initializer_list<TPaidItem> items, const std::string& ref) {
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = date;
        pay->Rec.Amount = amount;
        pay->Rec.Reference.Assign(ref);
        for (const TPaidItem& item : items) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = item.Invoice->Rec.LRN;
            link->Rec.Amount = item.Amount;
            link->Rec.Discount_Used = item.DiscountUsed;
            link->Invoice = item.Invoice;
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            item.Invoice->PaymentLinks().AddLink(raw);
            item.Invoice->Invalidate();
        }
        Sys.Payments.Insert(pay.get());
        s->Invalidate();
        return pay.release();
    }

    TCreditorsSystem& Sys;
    tSupplier *Acme, *Beta, *Beta2, *Delta, *Eps, *Gamma, *Zeta;
    TInvoice *A0, *A1, *A2, *A3, *C1, *ZetaCredit;
    TPayment *P0, *P1, *P2, *P3, *DeltaPayment;
};
