/*
 * Runs one named report and writes it to a file. The report name and every option are checked
 * before the company is loaded, so wrong use touches no company. The filled-in TReportOptions go
 * to BuildReport, and ExportReport then writes the result. The path of the file is printed on
 * stdout.
 */
#include "cli/Cli.h"
#include "session/CompanySession.h"

#include "common/lib/DirMgr.h"
#include "model/crObj.h"
#include "reports/RptCatalogue.h"
#include "reports/RptExport.h"
#include "reports/RptGen.h"
#include "reports/RptRuntime.h"

#include <algorithm>
#include <cstdio>

int CmdReport(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw,
                  {"format", "output", "company", "as-at", "basis", "supplier", "from", "to",
                   "days", "order", "bank-account"},
                  {"include-notes"});
    const std::string& name = args.Required(0, "the report name");
    const auto& names = ReportNames();
    // An unknown name is refused with the list of every name ReportNames gives, joined with ", ".
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        std::string all;
        for (const std::string& n : names)
            all += (all.empty() ? "" : ", ") + n;
        throw ECliUsage("unknown report \"" + name + "\"; the reports are " + all);
    }
    TExportFormat format{};
    // Without --format the report is written as PDF.
    std::string formatText = args.Value("format").value_or("pdf");
    if (!ParseExportFormat(formatText, format)) throw ECliUsage("--format takes pdf, csv or xlsx");

    TReportOptions options;
    options.AsAt = RequiredDate(args, "as-at");
    if (auto basis = args.Value("basis")) {
        // --basis maps to the numbers the options hold: due is 0 and invoice is 1. Without the
        // option, the default that TReportOptions gives is kept.
        if (*basis == "due")
            options.Basis = 0;
        else if (*basis == "invoice")
            options.Basis = 1;
        else
            throw ECliUsage("--basis takes due or invoice");
    }
    options.IncludeNotes = args.Flag("include-notes");
    if (auto code = args.Value("supplier"))
        options.SupplierCode = ToAnsi(*code, "The supplier code");
    options.FromDate = RequiredDate(args, "from");
    options.ToDate = RequiredDate(args, "to");
    // Without --days, the default already in the options is kept; a given value must lie from 0 to
    // 999.
    options.Days = args.IntValue("days", options.Days, 0, 999);
    if (auto order = args.Value("order")) {
        if (*order == "supplier")
            options.Order = 0;
        else if (*order == "date")
            options.Order = 1;
        else
            throw ECliUsage("--order takes supplier or date");
    }
    if (auto bank = args.Value("bank-account"))
        options.BankAccount = ToAnsi(*bank, "The bank account");

    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = LoadCompanyForReading(session, guid);
    TReportsRuntime runtime;
    std::unique_ptr<TReport> report;
    // A report with no data and an option the report refuses both become command failures. Each
    // carries its own number, 3 and 2, so the two cases stay apart from each other and from other
    // failures.
    try {
        report = BuildReport(name, options, sys);
    } catch (const ENoReportData& e) {
        throw ECliFailure(e.what(), 3);
    } catch (const EReportOptionError& e) {
        throw ECliFailure(e.what(), 2);
    }
    std::string output = args.Value("output").value_or("");
    // An absent or empty --output gives a file in the session's report directory. Its name comes
    // from the report title, the company's session date and the format.
    if (output.empty())
        output = session.Dirs().GetReportDir() +
                 ExportFileName(report->Title(), sys.SessionDate(), format);
    // Any exception from writing the file becomes a command failure carrying its message.
    try {
        ExportReport(*report, format, output);
    } catch (const std::exception& e) {
        throw ECliFailure(e.what());
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
