/*
 * Builds the summarised or the detailed payments list for a date range. In one pass, non-void
 * payments dated within the range, both ends included, are grouped by bank account. Each selected
 * account's group is then printed in date order with subtotals, with the cash group last, then the
 * grand totals. The detailed form adds a row for each linked invoice or credit note. HasData
 * starts false and each printed payment sets it; if it stays false, a no-data message is picked
 * from choice, supplier and account.
 */
#include "model/crObj.h"
#include "reports/RptReports.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

TRptPaymentList::TRptPaymentList(TCreditorsSystem& system, bool includeNotes, tSupplier* supplier,
                                 TBank_Account* account, int choice, bool detailed, Date from,
                                 Date to)
    : TCatalogueReport(system, detailed ? "Detailed Payments List" : "Summarised Payments List") {
    if (detailed) SetLandscape(true);
    AddHeading("From " + DateText(from) + " to " + DateText(to), rsCenter + rsBold);
    AddHiddenColumn(ckString, "Account", 0.9);
    AddHiddenColumn(ckString, "Account Name", 1.2);
    AddColumn(ckDate, "Date", true, false, false, 0.7);
    AddColumn(ckString, "Reference", true, false, false, 0.8);
    AddColumn(ckMoney, "Amount", true, false, true, 1.0);
    AddColumn(ckString, "Code", true, false, false, 0.6);
    AddColumn(ckString, "Supplier", true, false, false, 1.5);
    if (detailed) {
        AddColumn(ckString, "Inv/Crn Ref", true, false, false, 1.0);
        AddColumn(ckMoney, "Inv/Crn Amt", true, false, false, 1.0);
        AddColumn(ckMoney, "Amount Paid", true, false, true, 1.0);
        AddColumn(ckString, "Status", true, false, false, 1.0);
    }
    if (includeNotes)
        AddColumn(ckString, "Payment Notes", true, false, false, 1.2);
    else
        SpreadWidth(1.2);
    PrintPageHeader();
    SetHasData(false);

    // The qualifying payments of every account in one pass; the cash group is account 0.
    const tSupplier* only = detailed ? supplier : nullptr;
    std::unordered_map<LRN, std::vector<TPayment*>> groups;
    for (TPayment* pay : system.Payments) {
        if (pay->IsVoid() || pay->Rec.Date < from || pay->Rec.Date > to) continue;
        // The supplier filter applies to the detailed list only; the summarised list takes every
        // supplier.
        if (only && pay->Rec.Supplier_LRN != only->Rec.LRN) continue;
        groups[pay->Rec.Bank_Account].push_back(pay);
    }

    auto printGroup = [&](const std::string& number, const std::string& name,
                          const std::string& heading, std::vector<TPayment*>& payments) {
        PrintText(heading, rsUnderline);
        // The sort is stable, so payments of one date keep the order of system.Payments.
        std::stable_sort(
            payments.begin(), payments.end(),
            [](const TPayment* a, const TPayment* b) { return a->Rec.Date < b->Rec.Date; });
        for (TPayment* pay : payments) {
            PutString(number);
            PutString(name);
            PutDate(pay->Rec.Date);
            PutString(pay->Rec.Reference.Str());
            // The stored amount is printed with its sign flipped.
            PutMoney(true, -pay->Rec.Amount);
            PutString(pay->GetCode());
            PutString(pay->GetName());
            bool notesPrinted = false;
            // A payment row is data even in the detailed list when it settled nothing.
            SetHasData(true);
            // Only links to an invoice or credit note that exists are listed and totalled: a
            // damaged file may hold others, and the totals must agree with what is shown.
            std::vector<const TPaymentLine*> links;
            if (detailed)
                for (const TPaymentLine* link : pay->PaymentLinks)
                    if (link->Invoice) links.push_back(link);
            if (detailed) {
                // The first link fills the payment's own row. Each further link starts a
                // continuation row, whose seven skipped cells are the two hidden columns and the
                // five payment columns.
                for (size_t k = 0; k < links.size(); ++k) {
                    const TPaymentLine* link = links[k];
                    if (k > 0) {
                        SkipColumn();
                        EndRow();
                        AdvanceHalfLine();
                        for (int i = 0; i < 7; ++i)
                            SkipColumn();
                    }
                    TInvoice* inv = link->Invoice;
                    PutString(inv->Rec.Reference.Str());
                    PutMoney(false, inv->Rec.Amount);
                    PutMoney(true, link->Rec.Amount);
                    // What the payment did: a part payment stays one, anything else settled.
                    const TTxStatus now = inv->Status();
                    PutString(TxStatusText(now == TTxStatus::PartPaid ? now
                                           : inv->IsCreditNote()      ? TTxStatus::Used
                                                                      : TTxStatus::Paid));
                    // Notes go on the first link's row only; notesPrinted stops them being put
                    // again below.
                    if (k == 0 && includeNotes) {
                        PutString(pay->Rec.Notes);
                        notesPrinted = true;
                    }
                }
            }
            // With notes on, only the summarised list and detailed payments without links reach
            // this. Every other payment put its notes on its first link row.
            if (includeNotes && !notesPrinted) {
                // A detailed payment without links leaves its link cells empty.
                if (detailed && links.empty())
                    for (int i = 0; i < 4; ++i)
                        SkipColumn();
                PutString(pay->Rec.Notes);
            }
            EndRow();
            AdvanceHalfLine();
        }
        // Each account group ends with its own subtotal line.
        PrintSubTotals();
        AdvanceHalfLine();
    };

    for (TBank_Account* acc : system.BankAccounts) {
        // For choice 1 or 2, only the account passed in qualifies; a null account matches no bank
        // account.
        if (choice != 0 && acc != account) continue;
        auto it = groups.find(acc->Rec.LRN);
        // Account 0 holds cash and is printed separately, after every bank account.
        if (it == groups.end() || acc->Rec.LRN == 0) continue;
        const std::string number = acc->Rec.Bank_Account_Number.Str();
        const std::string name = acc->Rec.Bank_Account_Name.Str();
        printGroup(number, name, number + " " + name, it->second);
    }
    // Cash comes last, and only for all accounts or for cash alone.
    if (choice == 0 || choice == 1) {
        auto it = groups.find(0);
        if (it != groups.end()) printGroup("CASH", "CASH", "CASH", it->second);
    }
    PrintGrandTotals();

    // Any printed payment row leaves the report as built.
    if (HasData()) return;
    const std::string range = " between " + DateText(from) + " and " + DateText(to) + ".";
    // This follows the filter: a supplier limits only the detailed list, so only then does it
    // appear in the message.
    const bool withSupplier = detailed && supplier;
    if (choice == 1) {
        NoData(withSupplier ? "There are no cash payments to " + supplier->Rec.Name.Str() + range
                            : "There are no cash payments" + range);
    } else if (withSupplier) {
        if (choice == 2 && account)
            NoData("There are no payments to " + supplier->Rec.Name.Str() + " from bank account " +
                   account->Rec.Bank_Account_Number.Str() + " " +
                   account->Rec.Bank_Account_Name.Str() + range);
        else
            NoData("There are no payments to " + supplier->Rec.Name.Str() + range);
    } else if (choice == 2 && account) {
        NoData("There are no payments from bank account " + account->Rec.Bank_Account_Number.Str() +
               " " + account->Rec.Bank_Account_Name.Str() + range);
    } else {
        // In the remaining cases, such as choice 0 without a supplier, no message is set and
        // HasData is forced true.
        SetHasData(true);
    }
}
