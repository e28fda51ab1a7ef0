#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <initializer_list>
#include <memory>
#include <string>

// A small company for the transaction lists, as at 31/03/2010 (fix the session date to that;
// a three-month cut-off then falls on 31/12/2009). The six default payment methods; the bank
// accounts "12-3456-0001 Main Account" and "12-3456-0002 Savings".
//
// ACME "Acme & Co":   I1 A-100 10/01/10 100.00 due 10/02/10, 40.00 paid by P1: part paid
//                     I2 A-101 05/02/10 250.00 due 05/03/10, paid by P2
//                     I5 A-090 10/11/09  55.00 due 10/12/09, unpaid, before the cut-off
//                     C1 CN-1  12/03/10 -30.00, available
//                     P1 CHQ1  20/01/10  40.00 cheque, Main Account
//                     P2 IB1   01/03/10 250.00 internet banking, Savings
//                     P4 CHQ2  15/03/10  60.00 cheque, Main Account, voided "Cheque lost"
// BETA "beta supplies": I3 B-1 01/03/10 80.00 due 31/03/10, unpaid, note "Check GST"
//                     I7 B-0   25/02/10  50.00 due 25/03/10, paid by P3 with C2
//                     C2 CN-2  20/02/10 -20.00, used by P3
//                     P3 CASH1 28/02/10  30.00 cash, no bank account
// DELTA "Delta Traders", marked deleted: ID D-1 01/12/09 60.00, paid by PD
//                     PD CHQ0  15/12/09  60.00 cheque, Main Account
// No supplier (LRN 99): I4 X-1 15/03/10 70.00 due 14/04/10, unpaid
//                     P5 CASH2 20/03/10  15.00 cash, note "Refund?"
struct TListCompany {
    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }
    static constexpr LRN UnknownSupplier = 99;

    explicit TListCompany(TCreditorsSystem& system) : Sys(system) {
        Sys.CompanyRec.Company_Name.Assign("Hart & Sons");
        for (const char* name :
             {"Cheque", "Credit Card", "Internet Banking", "Direct Debit", "Cash", "Other"})
            Sys.PaymentMethods.AddMethod(name, &Sys.CompanyRec.Payment_Method_LRN_Count);
        Cheque = Sys.PaymentMethods.FindByName("Cheque");
        Cash = Sys.PaymentMethods.FindByName("Cash");
        Internet = Sys.PaymentMethods.FindByName("Internet Banking");
        Main = AddAccount("12-3456-0001", "Main Account");
        Savings = AddAccount("12-3456-0002", "Savings");

        Acme = AddSupplier("ACME", "Acme & Co");
        Beta = AddSupplier("BETA", "beta supplies");
        Delta = AddSupplier("DELTA", "Delta Traders");

        I1 = AddInvoice(Acme->Rec.LRN, D(2010, 1, 10), 10000, D(2010, 2, 10), "A-100");
        P1 = AddPayment(Acme->Rec.LRN, D(2010, 1, 20), 4000, {{I1, 4000}}, "CHQ1", Cheque, Main);
        I2 = AddInvoice(Acme->Rec.LRN, D(2010, 2, 5), 25000, D(2010, 3, 5), "A-101");
        P2 = AddPayment(Acme->Rec.LRN, D(2010, 3, 1), 25000, {{I2, 25000}}, "IB1", Internet,
                        Savings);
        I3 = AddInvoice(Beta->Rec.LRN, D(2010, 3, 1), 8000, D(2010, 3, 31), "B-1");
        I3->Rec.Notes = "Check GST";
        I4 = AddInvoice(UnknownSupplier, D(2010, 3, 15), 7000, D(2010, 4, 14), "X-1");
        I5 = AddInvoice(Acme->Rec.LRN, D(2009, 11, 10), 5500, D(2009, 12, 10), "A-090");
        C1 = AddInvoice(Acme->Rec.LRN, D(2010, 3, 12), -3000, 0, "CN-1");
        C2 = AddInvoice(Beta->Rec.LRN, D(2010, 2, 20), -2000, 0, "CN-2");
        I7 = AddInvoice(Beta->Rec.LRN, D(2010, 2, 25), 5000, D(2010, 3, 25), "B-0");
        P3 = AddPayment(Beta->Rec.LRN, D(2010, 2, 28), 3000, {{I7, 5000}, {C2, -2000}}, "CASH1",
                        Cash, nullptr);
        P4 = AddPayment(Acme->Rec.LRN, D(2010, 3, 15), 6000, {}, "CHQ2", Cheque, Main);
        P4->Rec.Void_Date = D(2010, 3, 16);
        P4->Rec.Void_Reason = "Cheque lost";
        ID = AddInvoice(Delta->Rec.LRN, D(2009, 12, 1), 6000, D(2010, 1, 1), "D-1");
        PD = AddPayment(Delta->Rec.LRN, D(2009, 12, 15), 6000, {{ID, 6000}}, "CHQ0", Cheque, Main);
        Delta->Rec.Tagged_As_Deleted = D(2010, 1, 31);
        P5 = AddPayment(UnknownSupplier, D(2010, 3, 20), 1500, {}, "CASH2", Cash, nullptr);
        P5->Rec.Notes = "Refund?";
    }

    TBank_Account* AddAccount(const std::string& number, const std::string& name) {
        auto account = std::make_unique<TBank_Account>();
        account->Rec.LRN = Sys.NextBankAccountLRN();
        account->Rec.Bank_Account_Number.Assign(number);
        account->Rec.Bank_Account_Name.Assign(name);
        account->Rec.Payment_Method_LRN = Cheque->Rec.LRN;
        Sys.BankAccounts.Insert(account.get());
        return account.release();
    }

    tSupplier* AddSupplier(const std::string& code, const std::string& name) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }

    TInvoice* AddInvoice(LRN supplier, Date date, Money amount, Date due, const std::string& ref) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = Sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = supplier;
        inv->Rec.Invoice_Date = date;
        inv->Rec.Amount = amount;
        inv->Rec.Date_Due = due;
        inv->Rec.Reference.Assign(ref);
        Sys.Invoices.Insert(inv.get());
        return inv.release();
    }

    struct TPaidItem {
        TInvoice* Invoice;
        Money Amount;
    };

    TPayment* AddPayment(LRN supplier, Date date, Money amount,
                         std::initializer_list<TPaidItem> items, const std::string& ref,
                         TPaymentMethod* method, TBank_Account* account) {
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = supplier;
        pay->Rec.Date = date;
        pay->Rec.Amount = amount;
        pay->Rec.Reference.Assign(ref);
        pay->Rec.Payment_Method_LRN = method ? method->Rec.LRN : 0;
        pay->Rec.Bank_Account = account ? account->Rec.LRN : 0;
        for (const TPaidItem& item : items) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = supplier;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = item.Invoice->Rec.LRN;
            link->Rec.Amount = item.Amount;
            link->Invoice = item.Invoice;
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            item.Invoice->PaymentLinks().AddLink(raw);
            item.Invoice->Invalidate();
        }
        Sys.Payments.Insert(pay.get());
        return pay.release();
    }

    TCreditorsSystem& Sys;
    TPaymentMethod *Cheque, *Cash, *Internet;
    TBank_Account *Main, *Savings;
    tSupplier *Acme, *Beta, *Delta;
    TInvoice *I1, *I2, *I3, *I4, *I5, *I7, *ID, *C1, *C2;
    TPayment *P1, *P2, *P3, *P4, *P5, *PD;
};
