#include "reports/RptExport.h"

#include "common/database/Win1252.h"
#include "model/DateUtils.h"
#include "reports/RptGen.h"
#include "reports/RptQt.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted.
std::string CsvField(const std::string& utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    return CsvQuote(utf8);
}

class TExportFlag {
public:
    explicit TExportFlag(TReport& report) : FReport(report) { FReport.SetExporting(true); }
    ~TExportFlag() { FReport.SetExporting(false); }

private:
    TReport& FReport;
};

std::string CannotCreate(const std::string& fileName, const std::string& reason) {
    return "Cannot create file \"" + fileName + "\". " + reason;
}

// The recorded text as a spreadsheet cell: blank lines removed, trimmed.
std::string SheetText(const std::string& text1252) {
    std::string out;
    std::size_t start = 0;
    while (start <= text1252.size()) {
        std::size_t end = text1252.find('\n', start);
        std::string line = TrimReportText(
            text1252.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string utf8 = Win1252ToUtf8(out);
    // A cell holds at most 32767 characters; cut on a character boundary.
    if (utf8.size() > 32767) {
        std::size_t cut = 32767;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return utf8;
}

// Excel column width (characters of the default font) of a width in inches.
double SheetWidth(double inches) {
    return std::max(1.0, (inches * 96.0 - 5.0) / 7.0);
}

std::string SheetName(const std::string& title) {
    std::string name;
    for (char c : Win1252ToUtf8(title)) {
        if (std::strchr("[]:*?/\\", c)) continue;
        name += c;
    }
    if (name.empty()) name = "Report";
    if (name.size() > 31) {
        std::size_t cut = 31;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

void Check(lxw_error error, const std::string& fileName) {
    if (error != LXW_NO_ERROR) throw Exception(CannotCreate(fileName, lxw_strerror(error)));
}

} // namespace

bool ParseExportFormat(std::string_view text, TExportFormat& format) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "xlsx")
        format = efXlsx;
    else if (lower == "pdf")
        format = efPdf;
    else if (lower == "csv")
        format = efCsv;
    else
        return false;
    return true;
}

std::string ExportExtension(TExportFormat format) {
    switch (format) {
    case efPdf:
        return ".pdf";
    case efCsv:
        return ".csv";
    default:
        return ".xlsx";
    }
}

std::string ExportFileName(const std::string& title, Date sessionDate, TExportFormat format) {
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    int y, m, d;
    if (sessionDate > 0 && DecodeDate(sessionDate, y, m, d))
        name += "_" + TwoDigits(d) + "_" + ShortMonthName(m) + "_" + TwoDigits(y % 100);
    return Win1252ToUtf8(name) + ExportExtension(format);
}

void SaveAsCSV(TReport& report, const std::string& fileName) {
    TExportFlag exporting(report);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "wb"), &std::fclose);
    if (!file) throw Exception(CannotCreate(fileName, std::strerror(errno)));
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);

    std::string out;
    auto flush = [&](bool force) {
        if (out.empty() || (!force && out.size() < (1 << 16))) return;
        if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
            throw Exception("Unable to write to " + fileName);
        out.clear();
    };
    const auto& columns = report.Columns();
    if (!columns.empty()) {
        for (const THeader& h : report.Headings())
            out += CsvField(Win1252ToUtf8(TrimReportText(h.Text))) + "\r\n";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            out += CsvQuote(Win1252ToUtf8(columns[i]->Caption));
        }
        out += "\r\n";
        const int rows = report.RecordedRows();
        for (int r = 0; r < rows; ++r) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i) out += ',';
                // A column that recorded fewer rows (never in a well-formed report) stays empty.
                if (r < columns[i]->RowCount()) out += columns[i]->CsvText(r);
            }
            out += "\r\n";
            flush(false);
        }
    }
    flush(true);
    if (std::fflush(file.get()) != 0) throw Exception("Unable to write to " + fileName);
}

void SaveAsXLSX(TReport& report, const std::string& fileName) {
    TExportFlag exporting(report);
    const auto& columns = report.Columns();
    if (columns.empty()) return;
    lxw_workbook* book = workbook_new(fileName.c_str());
    if (!book) throw Exception(CannotCreate(fileName, "out of memory"));
    // The workbook is written only when closed; close it on every path.
    struct TCloser {
        lxw_workbook* Book;
        ~TCloser() {
            if (Book) workbook_close(Book);
        }
    } closer{book};

    lxw_worksheet* sheet = workbook_add_worksheet(book, SheetName(report.Title()).c_str());
    lxw_format* band = workbook_add_format(book);
    format_set_bold(band);
    format_set_align(band, LXW_ALIGN_CENTER);
    lxw_format* caption = workbook_add_format(book);
    format_set_bold(caption);
    format_set_bottom(caption, LXW_BORDER_THIN);
    lxw_format* captionRight = workbook_add_format(book);
    format_set_bold(captionRight);
    format_set_bottom(captionRight, LXW_BORDER_THIN);
    format_set_align(captionRight, LXW_ALIGN_RIGHT);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, report.CountryCode() == 2 ? "\xC2\xA3#,##0.00_);(\xC2\xA3#,##0.00)"
                                                           : "$#,##0.00_);($#,##0.00)");
    lxw_format* number2 = workbook_add_format(book);
    format_set_num_format(number2, "#,##0.00");
    lxw_format* number0 = workbook_add_format(book);
    format_set_num_format(number0, "#,##0");
    lxw_format* quantity = workbook_add_format(book);
    format_set_num_format(quantity, "#,##0.####");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yy");
    format_set_align(date, LXW_ALIGN_LEFT);
    lxw_format* wrapped = workbook_add_format(book);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);

    const lxw_col_t lastCol = static_cast<lxw_col_t>(columns.size() - 1);
    lxw_row_t row = 0;
    for (const THeader& h : report.Headings()) {
        const std::string text = SheetText(h.Text);
        if (lastCol > 0)
            Check(worksheet_merge_range(sheet, row, 0, row, lastCol, text.c_str(), band), fileName);
        else
            Check(worksheet_write_string(sheet, row, 0, text.c_str(), band), fileName);
        ++row;
    }

    const int rows = report.RecordedRows();
    if (static_cast<long long>(row) + 1 + rows > LXW_ROW_MAX)
        throw Exception(CannotCreate(fileName, "The report has more rows than a worksheet holds"));

    std::vector<std::size_t> longest(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TColumn& c = *columns[i];
        const bool numeric = c.Kind != ckString && c.Kind != ckDate;
        Check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(i),
                                     Win1252ToUtf8(c.Caption).c_str(),
                                     numeric ? captionRight : caption),
              fileName);
        longest[i] = c.Caption.size();
    }
    ++row;

    for (int r = 0; r < rows; ++r, ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const TColumn& c = *columns[i];
            if (r >= c.RowCount()) continue;
            const lxw_col_t col = static_cast<lxw_col_t>(i);
            switch (c.Kind) {
            case ckString: {
                const std::string text = SheetText(c.RowText(r));
                if (!text.empty())
                    Check(worksheet_write_string(sheet, row, col, text.c_str(),
                                                 text.find('\n') != std::string::npos ? wrapped
                                                                                      : nullptr),
                          fileName);
                break;
            }
            case ckDate: {
                int y, m, d;
                const Date day = static_cast<Date>(c.RowValue(r));
                if (day <= 0 || !DecodeDate(day, y, m, d)) break;
                if (y >= 1900) {
                    lxw_datetime dt{y, m, d, 0, 0, 0};
                    Check(worksheet_write_datetime(sheet, row, col, &dt, date), fileName);
                } else {
                    Check(worksheet_write_string(sheet, row, col, DateToText(day).c_str(), nullptr),
                          fileName);
                }
                longest[i] = std::max<std::size_t>(longest[i], 8);
                break;
            }
            case ckAverage:
                break;
            default: {
                const Money v = c.RowValue(r);
                double value;
                lxw_format* format;
                if (c.Kind == ckMoney) {
                    value = static_cast<double>(v) / 100.0;
                    format = money;
                } else if (c.Kind == ckMoneyODIF || c.Kind == ckMoneyDRCR) {
                    value = static_cast<double>(v) / 100.0;
                    format = number2;
                } else if (c.Kind == ckQuantity) {
                    value = static_cast<double>(v) / 10000.0;
                    format = quantity;
                } else {
                    value = static_cast<double>(v);
                    format = number0;
                }
                Check(worksheet_write_number(sheet, row, col, value, format), fileName);
                longest[i] = std::max(longest[i], c.FormatValue(v, true).size() + 1);
                break;
            }
            }
        }
    }

    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TColumn& c = *columns[i];
        // Text columns keep the report's width; the others fit their contents.
        const double width =
            c.Kind == ckString ? SheetWidth(c.Width) : static_cast<double>(longest[i]) + 2;
        Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                                   width, nullptr),
              fileName);
    }

    closer.Book = nullptr;
    Check(workbook_close(book), fileName);
}

void SaveAsPDF(const TReport& report, const std::string& fileName) {
    const TReportDocument& doc = report.Document();
    constexpr int Resolution = 1200;
    QPdfWriter writer(QString::fromStdString(fileName));
    writer.setResolution(Resolution);
    writer.setTitle(Win1252ToQString(report.Title()));
    writer.setCreator(QStringLiteral("Ravelin"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     doc.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception("Could not create " + fileName);
    for (int i = 0; i < doc.PageCount(); ++i) {
        if (i > 0 && !writer.newPage()) {
            painter.end();
            throw Exception("Could not create " + fileName);
        }
        doc.PaintPage(painter, i, Resolution);
    }
    if (!painter.end()) throw Exception("Could not create " + fileName);
}

void ExportReport(TReport& report, TExportFormat format, const std::string& fileName) {
    switch (format) {
    case efPdf:
        SaveAsPDF(report, fileName);
        break;
    case efCsv:
        SaveAsCSV(report, fileName);
        break;
    default:
        SaveAsXLSX(report, fileName);
        break;
    }
}
