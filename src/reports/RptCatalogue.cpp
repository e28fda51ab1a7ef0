/*
 * Turns a report name and its options into a built report for a company. BuildReport fills date
 * defaults from the session date and checks option ranges. It then picks the report class by
 * case-insensitive name, runs generation and refuses a report with no data. Layout settings come
 * from one process-wide provider: SetReportSettingsProvider sets it, and each TCatalogueReport
 * constructor asks it through ReportSettingsFor.
 */
#include "reports/RptCatalogue.h"

#include "common/database/Win1252.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/RptReports.h"

#include <algorithm>

namespace {

// A function-local static, so the provider exists before its first use whatever the order of
// static initialisation; while empty it gives default settings.
TReportSettingsProvider& Provider() {
    static TReportSettingsProvider provider;
    return provider;
}

// Only ASCII A to Z are lowered; other bytes, Windows-1252 letters included, are kept.
std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

tSupplier* SupplierOption(TCreditorsSystem& system, const std::string& code) {
    if (code.empty()) return nullptr;
    // Codes are stored as Windows-1252, so the UTF-8 option is converted for the lookup, while the
    // error message keeps the code as given. An empty code gives null, meaning all suppliers.
    const std::string stored = Utf8ToWin1252Lenient(code);
    tSupplier* s = system.Suppliers.FindByCode(stored);
    if (!s) throw EReportOptionError("There is no supplier with the code " + code);
    return s;
}

void CheckRange(Date from, Date to) {
    // Equal dates pass, so a single-day range is allowed.
    if (to < from) throw EReportOptionError("The to date cannot be before the from date");
}

} // namespace

void SetReportSettingsProvider(TReportSettingsProvider provider) {
    Provider() = std::move(provider);
}

TReportLayoutSettings ReportSettingsFor(const std::string& title) {
    TReportLayoutSettings settings = Provider() ? Provider()(title) : TReportLayoutSettings();
    // With no provider, or one that leaves the name empty, the title serves as the report name.
    if (settings.ReportName.empty()) settings.ReportName = title;
    return settings;
}

int LocaleCompare(std::string_view a, std::string_view b) {
    // Only texts that differ in nothing but letter case reach the case-sensitive comparison.
    const int folded = CompareTextNoCase(a, b);
    if (folded != 0) return folded;
    // Same letters: a lower-case letter sorts before its upper case.
    return -CompareText(a, b);
}

TCatalogueReport::TCatalogueReport(TCreditorsSystem& system, const std::string& title)
    : TReport(title, system.CompanyRec.Country & 0x7F, system.CompanyRec.Company_Name.Str(),
              ReportSettingsFor(title)),
      FSystem(system) {
    // Figures follow the company's thousand separator and decimal point.
    SetNumberFormat({system.ThousandSeparator(), system.DecimalPoint()});
    SetWrapMode(true);
}

std::string TCatalogueReport::DateText(Date date) const {
    return DateToText(date);
}

void TCatalogueReport::GroupHeading(tSupplier& supplier) {
    PrintText(supplier.Rec.Code.Str() + " " + supplier.Rec.Name.Str(), rsUnderline);
}

const std::vector<std::string>& ReportNames() {
    static const std::vector<std::string> names = {
        "supplier-list", "aging-summary",    "aging-detail",     "unpaid-invoices", "invoices-due",
        "paid-invoices", "transaction-list", "payments-summary", "payments-detail", "credit-notes"};
    return names;
}

std::unique_ptr<TReport> BuildReport(const std::string& name, const TReportOptions& options,
                                     TCreditorsSystem& system) {
    const Date session = system.SessionDate();
    // Non-positive dates count as unset. For a session date of 17 March, the from date becomes 1
    // March and the as-at and to dates 17 March.
    const Date asAt = options.AsAt > 0 ? options.AsAt : session;
    Date from = options.FromDate;
    if (from <= 0) {
        int y, m, d;
        // If the session date cannot be decoded, the from date is the session date itself.
        from = DecodeDate(session, y, m, d) ? EncodeDate(y, m, 1) : session;
    }
    const Date to = options.ToDate > 0 ? options.ToDate : session;
    // Basis, Order and Days are checked for every report name, even one that ignores them, so a
    // bad value fails any request.
    if (options.Basis != 0 && options.Basis != 1)
        throw EReportOptionError("The aging basis must be 0 (due date) or 1 (invoice date)");
    if (options.Order != 0 && options.Order != 1)
        throw EReportOptionError(
            "The order must be 0 (date within supplier) or 1 (supplier within date)");
    if (options.Days < 0 || options.Days > 999)
        throw EReportOptionError("The number of days must be between 0 and 999");

    std::unique_ptr<TCatalogueReport> report;
    // Names match regardless of ASCII case, so "Aging-Summary" selects the aging summary.
    const std::string key = Lower(name);
    if (key == "supplier-list") {
        report = std::make_unique<TRptSupplierList>(system, options.IncludeNotes);
    } else if (key == "aging-summary") {
        report = std::make_unique<TRptSupplierAging>(system, asAt, options.Basis);
    } else if (key == "aging-detail") {
        report = std::make_unique<TRptSupplierDetailedAging>(system, asAt, options.Basis);
    } else if (key == "unpaid-invoices") {
        report = std::make_unique<TRptUnpaidInvoiceList>(
            system, options.IncludeNotes, SupplierOption(system, options.SupplierCode), session);
    } else if (key == "invoices-due") {
        report = std::make_unique<TRptInvoiceDueInXDays>(system, options.IncludeNotes,
                                                         options.Order, options.Days);
    } else if (key == "paid-invoices") {
        CheckRange(from, to);
        report = std::make_unique<TRptPaidInvoiceList>(
            system, options.IncludeNotes, SupplierOption(system, options.SupplierCode), from, to);
    } else if (key == "transaction-list") {
        CheckRange(from, to);
        report = std::make_unique<TRptTransactionList>(system, from, to);
    } else if (key == "payments-summary" || key == "payments-detail") {
        CheckRange(from, to);
        const bool detailed = key == "payments-detail";
        const std::string bank = Lower(options.BankAccount);
        TBank_Account* account = nullptr;
        // The choice is 0 for "all" or an empty option and 1 for "cash". It is 2 for a numbered
        // account, the only case that passes a non-null account.
        int choice = 0;
        if (bank.empty() || bank == "all") {
            choice = 0;
        } else if (bank == "cash") {
            choice = 1;
        } else {
            // The lookup uses the option as given, converted to Windows-1252, not its lower-cased
            // copy.
            account = system.BankAccounts.FindByNumber(Utf8ToWin1252Lenient(options.BankAccount));
            if (!account)
                throw EReportOptionError("There is no bank account with the number " +
                                         options.BankAccount);
            choice = 2;
        }
        // The summarised list is always for every supplier.
        tSupplier* supplier = detailed ? SupplierOption(system, options.SupplierCode) : nullptr;
        report = std::make_unique<TRptPaymentList>(system, options.IncludeNotes, supplier, account,
                                                   choice, detailed, from, to);
    } else if (key == "credit-notes") {
        report = std::make_unique<TRptAvailableCreditNoteList>(
            system, options.IncludeNotes, SupplierOption(system, options.SupplierCode));
    } else {
        throw EReportOptionError("Unknown report: " + name);
    }

    // Generation runs here, before HasData is asked, so the caller gets either a finished report
    // or an exception.
    report->FinishGeneration();
    if (!report->HasData())
        throw ENoReportData(Win1252ToUtf8(report->Title()), Win1252ToUtf8(report->NoDataMessage()));
    return report;
}
