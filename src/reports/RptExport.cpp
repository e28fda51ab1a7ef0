#include "reports/RptExport.h"

#include "common/database/Win1252.h"
#include "model/DateUtils.h"
#include "reports/RptGen.h"
#include "reports/RptQt.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TExportFaultHook GFaultHook;

int Fault(TExportStep step, std::uint64_t written) {
    return GFaultHook ? GFaultHook(step, written) : 0;
}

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

std::string CouldNotCreate(const std::string& fileName, const std::string& reason) {
    return "Could not create " + fileName + ". " + reason;
}

std::string WriteFailure(const std::string& fileName, const std::string& reason) {
    return "Unable to write to " + fileName + ". " + reason;
}

using TCreateFailure = std::string (*)(const std::string& fileName, const std::string& reason);

// One export file. A regular file is written under a unique temporary name in the target's
// folder and renamed over the target only when every write, the flush to disk and the close
// have succeeded; anything else removes the temporary file, so a failure never leaves a partial
// file and never harms the file that was there. An existing device or pipe (/dev/stdout) is
// written in place: there is nothing to replace.
class TExportFile {
public:
    // ownWrites false: a library writes Name() itself; the file is still synced and renamed.
    TExportFile(const std::string& fileName, TCreateFailure createFailure, bool ownWrites = true)
        : FFileName(fileName), FCreateFailure(createFailure) {
        std::string target = fileName;
        struct stat st;
        mode_t mode;
        bool existing = ::stat(fileName.c_str(), &st) == 0;
        if (existing) {
            if (S_ISDIR(st.st_mode)) Fail(EISDIR);
            if (!S_ISREG(st.st_mode)) {
                FInPlace = true;
                if (ownWrites) {
                    FFd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
                    if (FFd < 0) Fail(errno);
                }
                return;
            }
            mode = st.st_mode & 07777;
            // A link keeps naming the file it named: that file is the one replaced.
            struct stat link;
            if (::lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                if (char* real = ::realpath(fileName.c_str(), nullptr)) {
                    target = real;
                    std::free(real);
                }
            }
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        FTarget = target;
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        // Short enough that the temporary name stays within a file name's limit.
        const std::string base = target.substr(folder.size(), 200);
        std::string temp = folder + "." + base + ".XXXXXX";
        if (int error = Fault(TExportStep::Create, 0)) Fail(error);
        FFd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (FFd < 0) Fail(errno);
        if (::fchmod(FFd, mode) != 0) {
            const int error = errno;
            ::close(FFd);
            ::unlink(temp.c_str());
            Fail(error);
        }
        FTemp = temp;
        // Root replacing a user's export keeps it the user's; others cannot and need not.
        if (existing) {
            [[maybe_unused]] const int owned = ::fchown(FFd, st.st_uid, st.st_gid);
        }
    }
    ~TExportFile() {
        if (FFd >= 0) ::close(FFd);
        if (!FTemp.empty()) ::unlink(FTemp.c_str());
    }
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    // The name to write under.
    const std::string& Name() const { return FTemp.empty() ? FFileName : FTemp; }
    // Written where it is: a pipe or a device.
    bool InPlace() const { return FInPlace; }

    // Buffered; after a failure further writes are dropped and false is answered.
    bool Write(const char* data, std::size_t size) {
        if (FError) return false;
        FBuffer.append(data, size);
        if (FBuffer.size() >= BufferSize) Flush();
        return FError == 0;
    }
    bool Write(const std::string& data) { return Write(data.data(), data.size()); }
    int Error() const { return FError; }
    void ThrowIfFailed() const {
        if (FError) throw Exception(WriteFailure(FFileName, std::strerror(FError)));
    }

    // Writes what is buffered, flushes it to disk, closes and puts the file in place.
    void Commit() {
        Flush();
        ThrowIfFailed();
        if (FFd >= 0) {
            int error = 0;
            if (!FInPlace) {
                error = Fault(TExportStep::Sync, FWritten);
                if (!error && ::fsync(FFd) != 0) error = errno;
            }
            if (!error) error = Fault(TExportStep::Close, FWritten);
            // The descriptor is gone whatever close answers; EINTR loses nothing on Linux.
            if (::close(FFd) != 0 && errno != EINTR && !error) error = errno;
            FFd = -1;
            if (error) throw Exception(WriteFailure(FFileName, std::strerror(error)));
        }
        if (FInPlace) return;
        int error = Fault(TExportStep::Rename, FWritten);
        if (!error && ::rename(FTemp.c_str(), FTarget.c_str()) != 0) error = errno;
        if (error) Fail(error);
        FTemp.clear();
    }

private:
    static constexpr std::size_t BufferSize = 1 << 16;

    [[noreturn]] void Fail(int error) {
        throw Exception(FCreateFailure(FFileName, std::strerror(error)));
    }

    void Flush() {
        std::size_t done = 0;
        while (!FError && done < FBuffer.size()) {
            if (int error = Fault(TExportStep::Write, FWritten)) {
                FError = error;
                break;
            }
            const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
            if (n < 0) {
                if (errno != EINTR) FError = errno;
                continue;
            }
            if (n == 0) {
                FError = EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
            FWritten += static_cast<std::uint64_t>(n);
        }
        FBuffer.clear();
    }

    std::string FFileName;
    TCreateFailure FCreateFailure;
    std::string FTarget;
    std::string FTemp;
    int FFd = -1;
    bool FInPlace = false;
    int FError = 0;
    std::uint64_t FWritten = 0;
    std::string FBuffer;
};

// The PDF writer's output device: everything goes to an export file, and a failed write fails
// the device so that the writer's output can be checked once painting ends.
class TExportDevice : public QIODevice {
public:
    explicit TExportDevice(TExportFile& file) : FFile(file) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return FFile.Write(data, static_cast<std::size_t>(size)) ? size : -1;
    }

private:
    TExportFile& FFile;
};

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

// Whether an XML part of a workbook is whole: its root element is closed at its end.
bool XmlPartWhole(zip_t* zip, zip_uint64_t index) {
    zip_file_t* part = zip_fopen_index(zip, index, 0);
    if (!part) return false;
    std::string head;
    std::string tail;
    char buf[1 << 14];
    zip_int64_t n;
    while ((n = zip_fread(part, buf, sizeof buf)) > 0) {
        if (head.size() < 512) head.append(buf, static_cast<std::size_t>(n));
        tail.append(buf, static_cast<std::size_t>(n));
        if (tail.size() > 512) tail.erase(0, tail.size() - 512);
    }
    // A read error here includes a checksum that does not match.
    const bool read = n == 0;
    zip_fclose(part);
    if (!read) return false;
    // The root element: the first one that is not a declaration or a comment.
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string::npos &&
           (head.compare(at, 2, "<?") == 0 || head.compare(at, 2, "<!") == 0))
        ++at;
    if (at == std::string::npos) return false;
    const std::size_t end = head.find_first_of(" \t\r\n/>", at + 1);
    if (end == std::string::npos) return false;
    const std::string close = "</" + head.substr(at + 1, end - at - 1) + ">";
    while (!tail.empty() && std::strchr(" \t\r\n", tail.back()))
        tail.pop_back();
    return tail.size() >= close.size() &&
           tail.compare(tail.size() - close.size(), close.size(), close) == 0;
}

// The library writes every part to a temporary file first without checking those writes, so a
// full temporary folder gives a workbook whose parts are cut short yet which closes without an
// error. Every XML part is read back and must end where its root element closes.
bool WorkbookWhole(const std::string& fileName) {
    int error = 0;
    zip_t* zip = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return false;
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; whole && i < count; ++i) {
        const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        const bool xml = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                             name.compare(name.size() - 5, 5, ".rels") == 0);
        if (xml) whole = XmlPartWhole(zip, static_cast<zip_uint64_t>(i));
    }
    zip_discard(zip);
    return whole;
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
    TExportFile file(fileName, CannotCreate);

    std::string out;
    auto flush = [&](bool force) {
        if (out.empty() || (!force && out.size() < (1 << 16))) return;
        file.Write(out);
        out.clear();
        // Stop at the first failure rather than format the rest for nothing.
        file.ThrowIfFailed();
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
    file.Commit();
}

void SaveAsXLSX(TReport& report, const std::string& fileName) {
    TExportFlag exporting(report);
    const auto& columns = report.Columns();
    if (columns.empty()) return;
    // The library writes the workbook itself, under the temporary name.
    TExportFile file(fileName, CannotCreate, false);
    lxw_workbook* book = workbook_new(file.Name().c_str());
    if (!book) throw Exception(CannotCreate(fileName, "out of memory"));
    // The workbook is written only when closed; close it on every path (before the temporary
    // file is removed).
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
                // A skipped cell stays empty, as on the page.
                if (c.RowBlank(r)) break;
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
    errno = 0;
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        // The library's own text does not say why a file operation failed; errno does.
        const int error =
            closed >= LXW_ERROR_CREATING_XLSX_FILE && closed <= LXW_ERROR_ZIP_CLOSE ? errno : 0;
        throw Exception(
            WriteFailure(fileName, error ? std::strerror(error) : lxw_strerror(closed)));
    }
    // A pipe or device cannot be read back.
    if (!file.InPlace() && !WorkbookWhole(file.Name()))
        throw Exception(WriteFailure(fileName, "The workbook was not written in full; the disk "
                                               "or the temporary folder may be full."));
    file.Commit();
}

void SaveAsPDF(const TReport& report, const std::string& fileName) {
    const TReportDocument& doc = report.Document();
    constexpr int Resolution = 1200;
    TExportFile file(fileName, CouldNotCreate);
    TExportDevice device(file);
    device.open(QIODevice::WriteOnly);
    QPdfWriter writer(&device);
    writer.setResolution(Resolution);
    writer.setTitle(Win1252ToQString(report.Title()));
    writer.setCreator(QStringLiteral("Ravelin"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     doc.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.ThrowIfFailed();
        throw Exception(CouldNotCreate(fileName, "The PDF document could not be started."));
    }
    // The writer does not report failed writes: the device keeps the first one.
    bool paged = true;
    for (int i = 0; i < doc.PageCount() && !file.Error(); ++i) {
        if (i > 0 && !writer.newPage()) {
            paged = false;
            break;
        }
        doc.PaintPage(painter, i, Resolution);
    }
    painter.end();
    device.close();
    file.ThrowIfFailed();
    if (!paged) throw Exception(CouldNotCreate(fileName, "A page could not be added."));
    file.Commit();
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

void SetExportFaultHook(TExportFaultHook hook) {
    GFaultHook = std::move(hook);
}
