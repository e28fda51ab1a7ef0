#pragma once

#include "common/Values.h"

#include <cstdint>
#include <string>

class TCreditorsSystem;

// Sizes and seed of a generated company. The same options and seed always give the same
// company, byte for byte.
struct TDemoCompanyOptions {
    int Suppliers = 25;
    int Invoices = 300; // invoices proper; credit notes come on top
    int LinesPerInvoice = 2;
    int CreditNotes = 30;
    int Payments = 280; // an upper bound: only invoices old enough are paid
    int BankAccounts = 2;
    std::uint64_t Seed = 1;
    std::string Name = "Demo Company";
    int Country = 0; // 0 New Zealand, 1 Australia, 2 United Kingdom
    Date AsAt = 0;   // transactions end on this day; 0 means the session date
};

// Fills an empty company with realistic, consistent data: suppliers with addresses, a
// chart, bank accounts, the default payment methods, invoices with tax lines (some with a
// settlement discount), credit notes, payments that settle invoices in full or in part,
// take discounts and use credit notes, and a few voided payments. Record numbers come from
// the company's own counters, as when the records are entered one by one.
void GenerateDemoCompany(TCreditorsSystem& system, const TDemoCompanyOptions& options);
