/*
 * Resets the company data: empties the record, file stamp and every list.
 */
#include "model/CompanyData.h"

void TCompanyData::Clear() {
    FFileStamp = TDataFileStamp{};
    CompanyRec = Company_Rec{};
    BankAccounts.Clear();
    Suppliers.Clear();
    Invoices.Clear();
    Payments.Clear();
    Chart.Clear();
    PaymentMethods.Clear();
}
