#pragma once

#include "codecs/CRTypes.h"
#include "common/lib/DataFileIO.h"
#include "model/acList.h"
#include "model/baList.h"
#include "model/inList.h"
#include "model/pmList.h"
#include "model/pyList.h"
#include "model/suList.h"

#include <cstdint>

class TDBSystem;

// What the company data file holds: the company record and its six lists. The lists belong to
// the company system given at construction, so that their records reach it.
struct TCompanyData {
    explicit TCompanyData(TDBSystem* owner)
        : Suppliers(owner), BankAccounts(owner), Invoices(owner), Payments(owner),
          PaymentMethods(owner) {}

    Company_Rec CompanyRec;
    TSupplier_List Suppliers;
    TBank_Account_List BankAccounts;
    TInvoice_List Invoices;
    TPayment_List Payments;
    TChart Chart;
    TPayment_Method_List PaymentMethods;

    // The record all zero with its markers; the lists emptied, their items destroyed, in the
    // order bank accounts, suppliers, invoices, payments, chart, payment methods.
    void Clear();

    // Size of the data file last read or built, to size the next one's buffer in one go.
    std::int64_t LastFileSize() const { return FLastFileSize; }
    void SetLastFileSize(std::int64_t size) { FLastFileSize = size; }

    // The data file as this data was last read from it or written to it; none after Clear.
    TDataFileStamp& FileStamp() { return FFileStamp; }

private:
    std::int64_t FLastFileSize = 0;
    TDataFileStamp FFileStamp;
};
