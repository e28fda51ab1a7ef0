#pragma once

#include "common/Values.h"
#include "platform/Exceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCreditorsSystem;
class TReport;
struct TReportLayoutSettings;

// Options of the catalogue's reports; each report reads the ones it takes.
struct TReportOptions {
    Date AsAt = 0; // aging: 0 is the session date
    int Basis = 0; // aging: 0 by due date, 1 by invoice date
    bool IncludeNotes = false;
    std::string SupplierCode;        // empty: all suppliers
    Date FromDate = 0;               // 0: the first day of the session date's month
    Date ToDate = 0;                 // 0: the session date
    int Days = 7;                    // invoices due: 0 to 999
    int Order = 0;                   // invoices due: 0 date within supplier, 1 supplier within date
    std::string BankAccount = "all"; // payments: "all", "cash" or a bank account number
};

// The report found nothing to show; what() is the message for the user (UTF-8) and
// Caption() the report's title for the message box.
class ENoReportData : public Exception {
public:
    ENoReportData(const std::string& caption, const std::string& message)
        : Exception(message), FCaption(caption) {}
    const std::string& Caption() const { return FCaption; }

private:
    std::string FCaption;
};

// Options that no report can be built with (unknown report, supplier or bank account,
// a range out of order).
class EReportOptionError : public Exception {
public:
    explicit EReportOptionError(const std::string& message) : Exception(message) {}
};

// Names of the catalogue's reports, in menu order: supplier-list, aging-summary,
// aging-detail, unpaid-invoices, invoices-due, paid-invoices, transaction-list,
// payments-summary, payments-detail, credit-notes.
const std::vector<std::string>& ReportNames();

// Builds the named report over the company; raises ENoReportData when the report has
// nothing to show and EReportOptionError for options it cannot take.
std::unique_ptr<TReport> BuildReport(const std::string& name, const TReportOptions& options,
                                     TCreditorsSystem& system);

// Where reports get their stored settings from, by report title; without a provider every
// report uses the defaults.
using TReportSettingsProvider = std::function<TReportLayoutSettings(const std::string& title)>;
void SetReportSettingsProvider(TReportSettingsProvider provider);
TReportLayoutSettings ReportSettingsFor(const std::string& title);
