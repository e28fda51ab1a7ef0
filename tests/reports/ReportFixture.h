/*
 * Supplies the base fixture and page-inspection helpers shared by the report tests. ReportTest
 * pins the session date and the footer clock before each test, and names the company in its own
 * TCreditorsSystem. Its Add helpers build suppliers, invoices, payments and bank accounts in that
 * system: each takes its next LRN from Sys, inserts the record and releases it from its
 * unique_ptr. The free functions read a finished report's recorded pages and columns, matching
 * texts and captions exactly.
 */
#pragma once

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/RptCatalogue.h"
#include "reports/RptGen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A company built in code, the session date fixed at 31/03/2010 and the footer's clock at
// 05/03/2009 19:45.
class ReportTest : public ::testing::Test {
protected:
    // Fixing both dates makes the report date texts and footer the same on every run.
    void SetUp() override {
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        TReportTimestamp at{2009, 3, 5, 19, 45};
        SetReportTimestampOverride(&at);
        Sys.CompanyRec.Company_Name.Assign("Test Company");
    }
    // Passes 0 and null to the same setters, so the next test does not start with this test's
    // dates.
    void TearDown() override {
        SetSessionDateOverride(0);
        SetReportTimestampOverride(nullptr);
    }

    static Date D(int y, int m, int d) { return EncodeDate(y, m, d); }

    // The unique_ptr lets go only after the insert, so the caller's pointer stays valid and this
    // helper never deletes the supplier.
    tSupplier* AddSupplier(const std::string& code, const std::string& name = "Supplier") {
        auto s = std::make_unique<tSupplier>();
        s->Rec.LRN = Sys.NextSupplierLRN();
        s->Rec.Code.Assign(code);
        s->Rec.Name.Assign(name);
        Sys.Suppliers.Insert(s.get());
        return s.release();
    }

    struct LineData {
        std::string Account;
        std::string Description;
        Money Amount;
        Money Tax;
    };

    // Lines are added in list order before the invoice is inserted. The supplier is invalidated
    // last, once the invoice is in Sys.Invoices.
    TInvoice* AddInvoice(tSupplier* s, Date date, Money amount, Date due = 0,
                         const std::string& ref = "", Money discount = 0,
                         std::initializer_list<LineData> lines = {}) {
        auto inv = std::make_unique<TInvoice>();
        inv->Rec.LRN = Sys.NextInvoiceLRN();
        inv->Rec.Supplier_LRN = s->Rec.LRN;
        inv->Rec.Invoice_Date = date;
        inv->Rec.Amount = amount;
        inv->Rec.Date_Due = due;
        // An empty ref becomes "R" plus the new LRN; LRN 3 gives "R3".
        inv->Rec.Reference.Assign(ref.empty() ? "R" + std::to_string(inv->Rec.LRN) : ref);
        inv->Rec.Discount_Amount = discount;
        for (const LineData& l : lines) {
            auto line = std::make_unique<TInvoiceLine>();
            line->Rec.Account_Code.Assign(l.Account);
            line->Rec.Description = l.Description;
            line->Rec.Amount = l.Amount;
            line->Rec.Tax = l.Tax;
            inv->Lines.Add(line.release());
        }
        Sys.Invoices.Insert(inv.get());
        s->Invalidate();
        return inv.release();
    }

    struct PaidLink {
        TInvoice* Invoice;
        Money Amount;
        bool DiscountUsed = false;
    };

    // Each PaidLink becomes one payment line joining this payment to the link's invoice. An empty
    // ref becomes "P" plus the LRN.
    TPayment* AddPayment(tSupplier* s, Date date, Money amount,
                         std::initializer_list<PaidLink> links = {}, const std::string& ref = "",
                         LRN bankAccount = 0) {
        auto pay = std::make_unique<TPayment>();
        pay->Rec.LRN = Sys.NextPaymentLRN();
        pay->Rec.Supplier_LRN = s->Rec.LRN;
        pay->Rec.Date = date;
        pay->Rec.Amount = amount;
        pay->Rec.Bank_Account = bankAccount;
        pay->Rec.Reference.Assign(ref.empty() ? "P" + std::to_string(pay->Rec.LRN) : ref);
        for (const PaidLink& l : links) {
            auto link = std::make_unique<TPaymentLine>();
            link->Rec.Supplier_LRN = s->Rec.LRN;
            link->Rec.Payment_LRN = pay->Rec.LRN;
            link->Rec.Invoice_LRN = l.Invoice->Rec.LRN;
            link->Rec.Amount = l.Amount;
            link->Rec.Discount_Used = l.DiscountUsed;
            link->Invoice = l.Invoice;
            // One released line is added to both the payment's and the invoice's link lists, so
            // both hold the same object.
            TPaymentLine* raw = link.release();
            pay->PaymentLinks.AddLink(raw);
            l.Invoice->PaymentLinks().AddLink(raw);
            // Each invoice is invalidated once per link, after both lists hold the line.
            l.Invoice->Invalidate();
        }
        Sys.Payments.Insert(pay.get());
        s->Invalidate();
        return pay.release();
    }

    TBank_Account* AddBankAccount(const std::string& number, const std::string& name) {
        auto acc = std::make_unique<TBank_Account>();
        acc->Rec.LRN = Sys.NextBankAccountLRN();
        acc->Rec.Bank_Account_Number.Assign(number);
        acc->Rec.Bank_Account_Name.Assign(name);
        Sys.BankAccounts.Insert(acc.get());
        return acc.release();
    }

    TCreditorsSystem Sys;
};

// Texts recorded on one page, in drawing order.
inline std::vector<std::string> PageTexts(const TReport& report, int page) {
    std::vector<std::string> texts;
    for (const TTextOp& op : report.Document().Pages.at(static_cast<std::size_t>(page)).Texts)
        texts.push_back(op.Text);
    return texts;
}

// Counts exact matches of the text across every page; a text that only contains it is not counted.
inline int CountText(const TReport& report, const std::string& text) {
    int n = 0;
    for (const TReportPage& page : report.Document().Pages)
        for (const TTextOp& op : page.Texts)
            if (op.Text == text) ++n;
    return n;
}

inline bool PageHasText(const TReport& report, int page, const std::string& text) {
    for (const std::string& t : PageTexts(report, page))
        if (t == text) return true;
    return false;
}

// The column with this caption, or null.
inline const TColumn* ColumnNamed(const TReport& report, const std::string& caption,
                                  int occurrence = 0) {
    for (const auto& c : report.Columns())
        if (c->Caption == caption && occurrence-- == 0) return c.get();
    return nullptr;
}
