#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

// A small company for payment entry, as at 31/03/2010 (fix the session date to that). Built
// through the company's own change operations; no bank account unless AddBankAccounts is
// called. The chart holds "400" and "500"; Use_Chart is off.
//
// ACME "Acme & Co", its invoice rows in the supplier's order:
//   A-OLD   01/02/2010  110.00, discount 10.00 that expired on 01/03/2010
//   A-PART  15/02/2010  200.00, discount 5.00 to 30/04/2010, 50.00 paid: balance 150.00
//   A-LIVE  01/03/2010  110.00, discount 10.00 to 10/04/2010
//   A-PLAIN 05/03/2010   50.00, no discount
// and its credit rows: CN-50 (10/03/2010, 50.00), CN-80 (12/03/2010, 80.00). A-PAID (paid)
// and CN-USED (used) are not offered.
// BETA "Beta Ltd": B-1 40.00 coded "999", which is not in the chart, and the credit note
//   B-CN 10.00 coded "888".
// ZETA "Zeta Ltd": nothing to pay.
struct TPaymentCompany {
    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }

    explicit TPaymentCompany(TCreditorsSystem& system) : Sys(system) {
        Sys.CompanyRec.Company_Name.Assign("Hart & Sons");
        Sys.PaymentMethods.AddDefaultMethods(&Sys.CompanyRec.Payment_Method_LRN_Count);
        AddAccount("400", "Purchases");
        AddAccount("500", "Rent");

        Acme = AddSupplier("ACME", "Acme & Co");
        APaid = AddInvoice(Acme, D(2010, 1, 10), 3000, "A-PAID");
        CNUsed = AddInvoice(Acme, D(2010, 1, 12), -1000, "CN-USED");
        Post(Acme, D(2010, 1, 20), {{APaid, 3000}, {CNUsed, -1000}});
        AOld = AddInvoice(Acme, D(2010, 2, 1), 11000, "A-OLD", 1000, D(2010, 3, 1));
        APart = AddInvoice(Acme, D(2010, 2, 15), 20000, "A-PART", 500, D(2010, 4, 30));
        Post(Acme, D(2010, 2, 20), {{APart, 5000}});
        ALive = AddInvoice(Acme, D(2010, 3, 1), 11000, "A-LIVE", 1000, D(2010, 4, 10));
        APlain = AddInvoice(Acme, D(2010, 3, 5), 5000, "A-PLAIN");
        CN50 = AddInvoice(Acme, D(2010, 3, 10), -5000, "CN-50");
        CN80 = AddInvoice(Acme, D(2010, 3, 12), -8000, "CN-80");
        // The postings above made "nothing" the last-used method and account.
        Acme->Rec.Payment_Method_LRN = NoLRN;
        Acme->Rec.Pay_From_Account = NoLRN;

        Beta = AddSupplier("BETA", "Beta Ltd");
        B1 = AddInvoice(Beta, D(2010, 3, 2), 4000, "B-1", 0, 0, "999");
        BCN = AddInvoice(Beta, D(2010, 3, 3), -1000, "B-CN", 0, 0, "888");

        Zeta = AddSupplier("ZETA", "Zeta Ltd");
    }

    // "12-3456-0001" "Cheque account" (default method "Cheque") and "12-3456-0002" "Savings"
    // (default "Internet Banking").
    void AddBankAccounts() {
        Cheque = AddBankAccount("12-3456-0001", "Cheque account", "Cheque");
        Savings = AddBankAccount("12-3456-0002", "Savings", "Internet Banking");
    }

    TBank_Account* AddBankAccount(const std::string& number, const std::string& name,
                                  const std::string& method) {
        std::unique_ptr<TBank_Account> account = Sys.NewBankAccount();
        account->Rec.Bank_Account_Number.Assign(number);
        account->Rec.Bank_Account_Name.Assign(name);
        account->Rec.Payment_Method_LRN = Method(method)->Rec.LRN;
        return Sys.AddBankAccount(std::move(account));
    }

    TPaymentMethod* Method(const std::string& name) const {
        return Sys.PaymentMethods.FindByName(name);
    }

    void AddAccount(const std::string& code, const std::string& description) {
        auto account = std::make_unique<Account_Rec>();
        account->Account_Code.Assign(code);
        account->Account_Description.Assign(description);
        account->Posting_Allowed = true;
        Sys.AddAccount(std::move(account));
    }

    tSupplier* AddSupplier(const std::string& code, const std::string& name) {
        auto s = std::make_unique<tSupplier>();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        return Sys.AddSupplier(std::move(s));
    }

    TInvoice* AddInvoice(tSupplier* s, Date date, Money amount, const std::string& ref,
                         Money discount = 0, Date discountExpiry = 0,
                         const std::string& code = "400") {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        inv->Rec.Invoice_Date = date;
        inv->Rec.Date_Due = amount > 0 ? date + 30 : 0;
        inv->Rec.Amount = amount;
        inv->Rec.Reference.Assign(ref);
        inv->Rec.Discount_Amount = discount;
        inv->Rec.Discount_Expiry_Date = discountExpiry;
        auto line = std::make_unique<TInvoiceLine>();
        line->Rec.Account_Code.Assign(code);
        line->Rec.Description = "Goods";
        // A credit note's lines are positive; its total carries the sign.
        line->Rec.Amount = amount < 0 ? -amount : amount;
        inv->Lines.Add(line.release());
        return Sys.AddInvoice(std::move(inv));
    }

    TPayment* Post(tSupplier* s, Date date,
                   std::initializer_list<std::pair<TInvoice*, Money>> items) {
        auto pay = std::make_unique<TPayment>();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = date;
        for (const auto& [item, amount] : items) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Invoice_LRN = item->Rec.LRN;
            link->Rec.Amount = amount;
            pay->Rec.Amount += amount;
            pay->PaymentLinks.AddLink(link.release());
        }
        return Sys.PostPayment(std::move(pay));
    }

    TCreditorsSystem& Sys;
    tSupplier *Acme, *Beta, *Zeta;
    TInvoice *APaid, *CNUsed, *AOld, *APart, *ALive, *APlain, *CN50, *CN80, *B1, *BCN;
    TBank_Account* Cheque = nullptr;
    TBank_Account* Savings = nullptr;
};
