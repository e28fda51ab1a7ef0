// Building and exporting reports over a company of 100,000 invoices. Needs the reports
// library linked (ravelin_reports).

#include "BenchSupport.h"
#include "model/crObj.h"
#include "reports/RptCatalogue.h"
#include "reports/RptExport.h"
#include "reports/RptGen.h"
#include "reports/RptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The company is generated once per process; its totals are cached by the first report.
TCreditorsSystem& Company() {
    // Function-local statics are destroyed in reverse order of construction, so this runtime is
    // built before the company and outlives it.
    static TReportsRuntime runtime;
    static std::unique_ptr<TCreditorsSystem> system = [] {
        TDemoCompanyOptions options = LargeCompanyOptions();
        // Only the credit-note count is overridden; every other setting stays as
        // LargeCompanyOptions gives it.
        options.CreditNotes = 20000;
        return GenerateBenchCompany(options);
    }();
    return *system;
}

std::string OutputFile(const char* name) {
    // std::filesystem::temp_directory_path throws filesystem_error if no temporary folder can be
    // found.
    return (std::filesystem::temp_directory_path() / name).string();
}

void BuildAndExport(benchmark::State& state, const char* report, TExportFormat format,
                    const char* file) {
    TCreditorsSystem& sys = Company();
    const std::string path = OutputFile(file);
    int pages = 0;
    // Each iteration builds a fresh report and overwrites the same file, so the timed cost is
    // building plus exporting.
    for (auto _ : state) {
        std::unique_ptr<TReport> r = BuildReport(report, TReportOptions(), sys);
        ExportReport(*r, format, path);
        pages = r->PageCount();
    }
    // The counter holds the page count of the last iteration only.
    state.counters["pages"] = pages;
    // The file is removed once, after all iterations.
    std::remove(path.c_str());
}

void BM_AgingSummaryToPdf(benchmark::State& state) {
    BuildAndExport(state, "aging-summary", efPdf, "ravelin-bench-aging.pdf");
}
BENCHMARK(BM_AgingSummaryToPdf)->Unit(benchmark::kMillisecond);

// Same build as BM_AgingDetailToPdf without the export, so the gap between the two is the PDF
// export's time.
void BM_AgingDetailBuild(benchmark::State& state) {
    TCreditorsSystem& sys = Company();
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<TReport> r = BuildReport("aging-detail", TReportOptions(), sys);
        pages = r->PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_AgingDetailBuild)->Unit(benchmark::kMillisecond);

void BM_AgingDetailToPdf(benchmark::State& state) {
    BuildAndExport(state, "aging-detail", efPdf, "ravelin-bench-aging-detail.pdf");
}
BENCHMARK(BM_AgingDetailToPdf)->Unit(benchmark::kMillisecond);

void BM_TransactionListToCsv(benchmark::State& state) {
    TCreditorsSystem& sys = Company();
    const std::string path = OutputFile("ravelin-bench-transactions.csv");
    TReportOptions options;
    options.FromDate = EncodeDate(2008, 1, 1); // every transaction of the company
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<TReport> r = BuildReport("transaction-list", options, sys);
        SaveAsCSV(*r, path);
        // As with pages, only the row count of the last iteration reaches the counter.
        rows = r->RecordedRows();
    }
    state.counters["rows"] = rows;
    // The CSV is removed after the run so repeated runs leave no file behind.
    std::remove(path.c_str());
}
BENCHMARK(BM_TransactionListToCsv)->Unit(benchmark::kMillisecond);

} // namespace
