#pragma once

#include "common/Values.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TReport;

// Formats a report can be saved in.
enum TExportFormat { efXlsx = 0, efPdf = 1, efCsv = 2 };

// "xlsx", "pdf" or "csv" (letter case ignored); false for anything else.
bool ParseExportFormat(std::string_view text, TExportFormat& format);
// ".xlsx", ".pdf" or ".csv".
std::string ExportExtension(TExportFormat format);
// The suggested file name of an export: the title with every blank replaced by "_", the
// session date as "_dd_nnn_yy" and the format's extension (UTF-8).
std::string ExportFileName(const std::string& title, Date sessionDate, TExportFormat format);

// Each export creates or overwrites fileName (UTF-8) and raises Exception, naming the file and
// the reason, when it cannot. The file is written under a temporary name beside it and put in
// place only when complete: a failed export leaves no partial file and keeps the old one.
// CSV: heading lines, a line of captions, one line per recorded row (UTF-8, RFC 4180 quoting).
void SaveAsCSV(TReport& report, const std::string& fileName);
// A native Excel workbook: the heading lines as merged bold bands, a caption row, one column
// per report column with money as currency numbers and dates as dates.
void SaveAsXLSX(TReport& report, const std::string& fileName);
// A vector PDF of the laid-out pages with real, searchable text.
void SaveAsPDF(const TReport& report, const std::string& fileName);
void ExportReport(TReport& report, TExportFormat format, const std::string& fileName);

// Steps of writing an export file, where tests inject faults.
enum class TExportStep { Create, Write, Sync, Close, Rename };
// Answers the errno value the step fails with, or 0 to let it run; written counts the bytes
// already written to the file. Tests only; an empty hook turns it off.
using TExportFaultHook = std::function<int(TExportStep step, std::uint64_t written)>;
void SetExportFaultHook(TExportFaultHook hook);
