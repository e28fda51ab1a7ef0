#pragma once

#include "reports/RptGen.h"

#include <string>
#include <string_view>

class TCreditorsSystem;
class TInvoice;
class tSupplier;
class TBank_Account;

// The six aging sums of one or more transactions.
struct TAgingSums {
    Money Current = 0;
    Money Days30 = 0;
    Money Days60 = 0;
    Money Days90 = 0;
    Money Days120 = 0;
    Money Total = 0;
};

// Ages one invoice or credit note as at a date into the sums; basis 0 by due date, 1 by
// invoice date. A credit note is always current.
void AgeTransaction(TInvoice& item, Date asAt, int basis, TAgingSums& sums);

// The locale's case-sensitive comparison of two texts: letters compare alphabetically, and
// a lower-case letter before its upper case.
int LocaleCompare(std::string_view a, std::string_view b);

// Base of the catalogue's reports: title, company, number format and wrap mode.
class TCatalogueReport : public TReport {
public:
    const std::string& NoDataMessage() const { return FNoDataMessage; }

protected:
    TCatalogueReport(TCreditorsSystem& system, const std::string& title);
    TCreditorsSystem& System() const { return FSystem; }
    std::string DateText(Date date) const;
    void GroupHeading(tSupplier& supplier);
    void NoData(std::string message) { FNoDataMessage = std::move(message); }

private:
    TCreditorsSystem& FSystem;
    std::string FNoDataMessage;
};

class TRptSupplierList : public TCatalogueReport {
public:
    TRptSupplierList(TCreditorsSystem& system, bool includeNotes);
};

class TRptSupplierAging : public TCatalogueReport {
public:
    TRptSupplierAging(TCreditorsSystem& system, Date asAt, int basis);
};

class TRptSupplierDetailedAging : public TCatalogueReport {
public:
    TRptSupplierDetailedAging(TCreditorsSystem& system, Date asAt, int basis);
};

class TRptUnpaidInvoiceList : public TCatalogueReport {
public:
    TRptUnpaidInvoiceList(TCreditorsSystem& system, bool includeNotes, tSupplier* supplier,
                          Date asAt);
};

class TRptInvoiceDueInXDays : public TCatalogueReport {
public:
    TRptInvoiceDueInXDays(TCreditorsSystem& system, bool includeNotes, int order, int days);
};

class TRptPaidInvoiceList : public TCatalogueReport {
public:
    TRptPaidInvoiceList(TCreditorsSystem& system, bool includeNotes, tSupplier* supplier, Date from,
                        Date to);
};

class TRptTransactionList : public TCatalogueReport {
public:
    TRptTransactionList(TCreditorsSystem& system, Date from, Date to);
};

// The summarised and the detailed payments list. choice: 0 all accounts, 1 cash, 2 the
// given bank account.
class TRptPaymentList : public TCatalogueReport {
public:
    TRptPaymentList(TCreditorsSystem& system, bool includeNotes, tSupplier* supplier,
                    TBank_Account* account, int choice, bool detailed, Date from, Date to);
};

class TRptAvailableCreditNoteList : public TCatalogueReport {
public:
    TRptAvailableCreditNoteList(TCreditorsSystem& system, bool includeNotes, tSupplier* supplier);
};
