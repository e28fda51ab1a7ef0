/*
 * Reads a comma-separated supplier or chart file into preview rows, reports counters and messages
 * to a dialog, and then writes the rows into the company. LoadImportFile or LoadImportBytes clears
 * the preview, then passes each line through ReadImportLines, which handles encoding and line
 * breaks, and SplitImportLine, which handles fields. ProcessImportLine then turns each line into
 * at most one TImportRow, updating FRowByCode and the add, update and warning counters. Import
 * asks the user to confirm and runs ImportRows, then saves. ImportRows reads only FRows, so a load
 * must come before it.
 */
#include "tools/CSVImport.h"

#include "codecs/CRacIO.h"
#include "common/database/Win1252.h"
#include "common/lib/AppSettings.h"
#include "common/lib/SysUtils.h"
#include "model/Validation.h"
#include "model/crObj.h"

#include <fstream>
#include <iterator>
#include <memory>

// The Add and Update words are used both as row status and as counter titles in Counters, so
// renaming them changes what CounterValueText matches.
const char* const ImportStatusAdd = "Add";
const char* const ImportStatusUpdate = "Update";
const char* const ImportWarnCodeChanged = "Code changed";
const char* const ImportWarnNameBlank = "Name was blank";
const char* const ImportWarnEmail = "Email rejected";
const char* const ImportWarnWebsite = "Website rejected";
const char* const ImportWarnCharacters = "Characters replaced";

namespace {

// FitField cuts every non-code field to this many bytes.
constexpr int FieldWidth = 60;
constexpr const char* LineBreak = "\r\n";

// Field indexes of a supplier row (the code first, as in the grid).
enum : int {
    sfCode = 0,
    sfName = 1,
    sfAddress1 = 2,
    sfAddress4 = 5,
    sfContact = 6,
    sfPhone = 7,
    sfFax = 8,
    sfEmail = 9,
    sfWebsite = 10
};
// These counts size each row's Fields, so a row always has a slot for every column even when its
// line was shorter.
constexpr int SupplierFieldCount = 11;
constexpr int cfDescription = 1;
constexpr int ChartFieldCount = 2;

// Puts the three fixed grid titles in front of the kind's titles, so title index equals grid
// column: "Account Code,Description" gives Line, Status, Warnings, Account Code, Description.
std::vector<std::string> SplitTitles(const char* titles) {
    std::vector<std::string> result{"Line", "Status", "Warnings"};
    std::string_view rest(titles);
    for (;;) {
        std::size_t comma = rest.find(',');
        result.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

// The vectors are built once, on first use, and returned by reference for the life of the program.
const std::vector<std::string>& TitlesOf(TImportKind kind) {
    static const std::vector<std::string> chart = SplitTitles("Account Code,Description");
    static const std::vector<std::string> suppliers =
        SplitTitles("Code,Name,Address line 1,Address line 2,Address line 3,Address line 4,"
                    "Contact name,Phone number,Fax number,Email address,Website");
    return kind == ikChart ? chart : suppliers;
}

// Joining an empty list gives ""; a single part is returned with no separator.
std::string JoinLines(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += LineBreak;
        text += parts[i];
    }
    return text;
}

// File names come from the file system as UTF-8; messages are Windows-1252.
std::string DisplayName(const std::string& fileName) {
    return Utf8ToWin1252Lenient(fileName);
}

// A line whose first field matches one of these words makes no row, so a header line in the file
// is skipped. The comparison is done by SameText.
bool IsHeadingCode(const std::string& code) {
    static const char* const headings[] = {"ITEM", "CODE", "ACCOUNT", "ACCOUNT CODE", "ACCTNT"};
    for (const char* heading : headings)
        if (SameText(code, heading)) return true;
    return false;
}

// Only the first character is checked, so "No" and "n" both count.
bool StartsWithN(const std::string& field) {
    return !field.empty() && (field[0] == 'N' || field[0] == 'n');
}

// Length of the UTF-8 sequence at pos, 0 when it is not valid UTF-8.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos, char32_t& cp) {
    // Decodes one sequence. For "é" as C3 A9, the lead byte is in C2..DF, so the length is 2 and
    // cp starts at 0x03; the next byte adds its low six bits, giving (0x03 << 6) | 0x29 = 0xE9.
    // Leads C0, C1 and F5 or above are refused outright.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t length;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid; the bounds are checked here before
    // any continuation byte is read.
    if (pos + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Valid UTF-8 that holds at least one character outside ASCII.
bool LooksLikeUtf8(std::string_view bytes) {
    // Pure ASCII and empty input both give false, so such a file goes the Windows-1252 way, where
    // its bytes are the same anyway.
    bool nonAscii = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        char32_t cp = 0;
        std::size_t length = Utf8SequenceLength(bytes, pos, cp);
        if (length == 0) return false;
        if (length > 1) nonAscii = true;
        pos += length;
    }
    return nonAscii;
}

// Each decoded code point becomes one Windows-1252 byte, or "?" when CodePointToWin1252 refuses
// it; a single replacement marks the whole line.
TImportFileLine ConvertUtf8Line(std::string_view line) {
    TImportFileLine result;
    result.Text.reserve(line.size());
    for (std::size_t pos = 0; pos < line.size();) {
        char32_t cp = 0;
        std::size_t length = Utf8SequenceLength(line, pos, cp);
        unsigned char byte = 0;
        if (length == 0) { // cannot happen after LooksLikeUtf8, but never read past it
            length = 1;
            cp = 0xFFFFFFFF;
        }
        if (CodePointToWin1252(cp, byte)) {
            result.Text += static_cast<char>(byte);
        } else {
            result.Text += '?';
            result.CharactersReplaced = true;
        }
        pos += length;
    }
    return result;
}

} // namespace

std::string TImportRow::StatusText() const {
    return JoinLines(Status);
}

std::string TImportRow::WarningsText() const {
    return JoinLines(Warnings);
}

// The line number is 1-based, so the first data row shows "1". Field columns are offset by icCode;
// for example, column 4 gives Fields[1].
std::string TImportRow::Cell(int column) const {
    switch (column) {
    case icLine:
        return std::to_string(Line);
    case icStatus:
        return StatusText();
    case icWarnings:
        return WarningsText();
    default:
        if (column >= icCode && column - icCode < static_cast<int>(Fields.size()))
            return Fields[static_cast<std::size_t>(column - icCode)];
        return std::string();
    }
}

// Traces: `"x""y",z` yields x"y and z, because a doubled quote adds one quote and scanning goes
// on. `"ab"cd,e` yields ab, cd and e. `a,` yields a and an empty field.
std::vector<std::string> SplitImportLine(std::string_view line) {
    std::vector<std::string> fields;
    const std::size_t n = line.size();
    std::size_t pos = 0;
    while (pos < n) {
        if (line[pos] == '"') {
            std::string value;
            std::size_t i = pos + 1;
            bool closed = false;
            while (i < n) {
                std::size_t quote = line.find('"', i);
                if (quote == std::string_view::npos) break;
                value.append(line.substr(i, quote - i));
                // A quote followed at once by another quote is an escaped quote, not the end of
                // the field.
                if (quote + 1 < n && line[quote + 1] == '"') {
                    value += '"';
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                closed = true;
                break;
            }
            if (!closed) {
                // Runs to the end of the line less its last character.
                if (i + 1 < n) value.append(line.substr(i, n - 1 - i));
                fields.push_back(std::move(value));
                return fields;
            }
            fields.push_back(std::move(value));
            pos = i;
            if (pos >= n) return fields;
            if (line[pos] != ',') {
                // What follows the closing quote up to the next comma is a field of its own.
                std::size_t comma = line.find(',', pos);
                fields.emplace_back(line.substr(
                    pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
                if (comma == std::string_view::npos) return fields;
                pos = comma;
            }
            // pos is at a comma.
            ++pos;
            // A comma that is the line's last character still ends a field, so an empty one is
            // added; otherwise the loop would stop without it.
            if (pos == n) fields.emplace_back();
        } else {
            std::size_t comma = line.find(',', pos);
            if (comma == std::string_view::npos) {
                fields.emplace_back(line.substr(pos));
                return fields;
            }
            fields.emplace_back(line.substr(pos, comma - pos));
            pos = comma + 1;
            // This applies the same trailing-comma rule to an unquoted field: "a,b," gives a, b
            // and "".
            if (pos == n) fields.emplace_back();
        }
    }
    return fields;
}

// The UTF-8 decision is made once for the whole file, not line by line. A BOM makes the file UTF-8
// even when its bytes would not all decode, and it is stripped so it does not become part of the
// first code.
std::vector<TImportFileLine> ReadImportLines(std::string_view bytes) {
    bool utf8 = false;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        utf8 = true;
    } else {
        utf8 = LooksLikeUtf8(bytes);
    }
    std::vector<TImportFileLine> lines;
    std::size_t pos = 0;
    // "a\r\n\r\nb" gives the lines "a", "" and "b". A break at the very end adds no empty last
    // line, because the loop stops when pos reaches the size.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::string_view text =
            bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        TImportFileLine line = utf8 ? ConvertUtf8Line(text) : TImportFileLine{std::string(text)};
        // No record text holds a NUL (it would cut a code or name short): it goes as any
        // character the company cannot store.
        for (char& c : line.Text)
            if (c == '\0') {
                c = '?';
                line.CharactersReplaced = true;
            }
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        pos = end + 1;
        // CR LF is one break; a lone CR or a lone LF is one break too.
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

TCSVImport::TCSVImport(TCreditorsSystem& system, TImportKind kind)
    : FSystem(system), FKind(kind) {}

// Passing null stops remembering but leaves the current file name as it is; otherwise the current
// name becomes the remembered one.
void TCSVImport::RememberIn(TApplicationSettings* settings) {
    FRememberIn = settings;
    if (settings) FFileName = RememberedFileName(FKind, *settings);
}

// Codes longer than this are cut in ProcessImportLine and flagged "Code changed".
int TCSVImport::CodeWidth() const {
    return FKind == ikChart ? 20 : 8;
}

const std::vector<std::string>& TCSVImport::ColumnTitles() const {
    return TitlesOf(FKind);
}

// Rows get this many Fields, matching the titles after the three fixed columns.
int TCSVImport::FieldCount() const {
    return FKind == ikChart ? ChartFieldCount : SupplierFieldCount;
}

std::string TCSVImport::OpenDialogTitle() const {
    return FKind == ikChart ? "Select Chart import file" : "Select Supplier import file";
}

std::string TCSVImport::KindCaption() const {
    return FKind == ikChart ? "Import Chart" : "Import Suppliers";
}

std::string TCSVImport::Caption() const {
    std::string caption = KindCaption();
    if (!FFileName.empty()) caption += " from " + DisplayName(FFileName);
    return caption;
}

int TCSVImport::HelpContext() const {
    return FKind == ikChart ? 130 : 131;
}

const char* TCSVImport::FileFilter() {
    return "CSV file (*.csv)|*.csv|Text file (*.txt)|*.txt";
}

namespace {

// The counter boxes in their order, each titled once: the adds and updates by their rows'
// status words. The chart shows only those marked for it.
struct TCounter {
    // The title both shows in CounterNames and serves as the key CounterValueText looks up.
    const char* Name;
    // A const member function pointer, called on the import through ->*, so each counter reads its
    // live value.
    int (TCSVImport::*Count)() const;
    bool Chart;
};

// The order here is the order of the boxes. Chart imports skip the Add and Update boxes.
const TCounter Counters[] = {
    {"Lines found", &TCSVImport::LinesFound, true},
    {ImportStatusAdd, &TCSVImport::Adds, false},
    {ImportStatusUpdate, &TCSVImport::Updates, false},
    {"Warnings", &TCSVImport::Warnings, true},
};

} // namespace

std::vector<std::string> TCSVImport::CounterNames() const {
    std::vector<std::string> names;
    for (const TCounter& counter : Counters)
        if (counter.Chart || FKind != ikChart) names.emplace_back(counter.Name);
    return names;
}

// An unknown name gives "", the same as a counter of zero.
std::string TCSVImport::CounterValueText(const std::string& name) const {
    for (const TCounter& counter : Counters)
        if (name == counter.Name) return CounterText((this->*counter.Count)());
    return std::string();
}

std::string TCSVImport::CounterText(int value) {
    return value == 0 ? std::string() : std::to_string(value);
}

// The chart's file is stored in Last_Item_Import and the suppliers' in Last_Customer_Import;
// nothing is stored when RememberIn was never given settings.
void TCSVImport::SetFileName(const std::string& fileName) {
    FFileName = fileName;
    if (!FRememberIn) return;
    if (FKind == ikChart)
        FRememberIn->Last_Item_Import = fileName;
    else
        FRememberIn->Last_Customer_Import = fileName;
}

std::string TCSVImport::RememberedFileName(TImportKind kind, const TApplicationSettings& settings) {
    return kind == ikChart ? settings.Last_Item_Import : settings.Last_Customer_Import;
}

// FRows and FRowByCode must be emptied together, because the map holds indexes into FRows.
void TCSVImport::Clear() {
    FRows.clear();
    FRowByCode.clear();
    FAdds = 0;
    FUpdates = 0;
    FWarnings = 0;
}

// The preview is cleared first, so a missing or unreadable file leaves it empty rather than
// showing the last load. A missing file is silent; only an open or read failure shows the message.
void TCSVImport::LoadImportFile(ICSVImportDialogs& dialogs) {
    Clear();
    if (FFileName.empty() || !FileExists(FFileName)) return;
    std::ifstream in(FFileName, std::ios::binary);
    std::string bytes;
    if (in.is_open())
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        dialogs.ShowInformation("Problem", std::string("Problem") + LineBreak + "could not open" +
                                               LineBreak + DisplayName(FFileName));
        return;
    }
    LoadImportBytes(bytes);
}

// Each line goes through encoding, splitting and row building in turn. The replaced-characters
// note is handed to ProcessImportLine so it counts only if the line makes a row.
void TCSVImport::LoadImportBytes(std::string_view bytes) {
    Clear();
    for (const TImportFileLine& line : ReadImportLines(bytes)) {
        std::vector<std::string> fields = SplitImportLine(line.Text);
        // Supplier files carry the name before the code; swapping puts the code first to match the
        // sf indexes. A one-field line keeps that field as its code.
        if (FKind == ikSuppliers && fields.size() >= 2) std::swap(fields[0], fields[1]);
        std::vector<std::string> notes;
        if (line.CharactersReplaced) notes.emplace_back(ImportWarnCharacters);
        ProcessImportLine(fields, notes);
    }
}

void TCSVImport::AddWarning(TImportRow& row, const std::string& text) {
    row.Warnings.push_back(text);
    ++FWarnings;
}

void TCSVImport::ProcessImportLine(const std::vector<std::string>& fields,
                                   const std::vector<std::string>& notes) {
    // Empty lines, blank codes and heading words return before any counter or warning changes.
    if (fields.empty()) return;
    std::string code = TrimText(fields[0]);
    if (code.empty()) return;
    if (IsHeadingCode(code)) return;

    std::vector<std::string> warnings = notes;
    // The code is cut before the duplicate check. For suppliers, two long codes that share their
    // first 8 characters are therefore the same row.
    if (static_cast<int>(code.size()) > CodeWidth()) {
        code.resize(static_cast<std::size_t>(CodeWidth()));
        warnings.emplace_back(ImportWarnCodeChanged);
    }
    // Supplier codes are stored upper-cased. Chart codes keep their case, but the key below is
    // upper-cased, so "abc" and "ABC" still clash.
    if (FKind == ikSuppliers) code = AnsiUpperCase(code);

    // A blank name is replaced by the code and flagged; spaces are not trimmed here, so a name of
    // spaces is kept as it is.
    std::string name = fields.size() > 1 ? fields[1] : std::string();
    if (name.empty()) {
        name = code;
        warnings.emplace_back(ImportWarnNameBlank);
    }

    // The first line with a code wins.
    std::string key = AnsiUpperCase(code);
    // A later duplicate is dropped entirely, including its warnings, so it adds nothing to
    // FWarnings.
    if (FRowByCode.count(key) != 0) return;
    TImportRow& row = FRows.emplace_back();
    // Taken after emplace_back, so Line is 1-based and equals the row's index plus one.
    row.Line = static_cast<int>(FRows.size());
    row.Fields.assign(static_cast<std::size_t>(FieldCount()), std::string());
    FRowByCode.emplace(std::move(key), FRows.size() - 1);

    row.Fields[0] = code;
    for (const std::string& warning : warnings)
        AddWarning(row, warning);
    if (FKind == ikChart)
        ChartLineCheck(row, fields, name);
    else
        SupplierLineCheck(row, fields, name);
}

// The column is a grid column, used to title the warning. Name is sfName 1 plus icCode 3, which is
// 4, and ColumnTitles()[4] is "Name", so a 75-byte name becomes its first 60 bytes with "Name
// truncated".
std::string TCSVImport::FitField(TImportRow& row, const std::string& value, int column) {
    if (value.size() <= static_cast<std::size_t>(FieldWidth)) return value;
    AddWarning(row, ColumnTitles()[static_cast<std::size_t>(column)] + " truncated");
    return value.substr(0, FieldWidth);
}

void TCSVImport::ChartLineCheck(TImportRow& row, const std::vector<std::string>& fields,
                                const std::string& name) {
    // A chart line with 5 fields whose fifth starts with N, or 6 whose sixth does, keeps its row
    // but gets no status, no count and no description. ImportChartRows then leaves it out.
    if ((fields.size() == 5 && StartsWithN(fields[4])) ||
        (fields.size() == 6 && StartsWithN(fields[5])))
        return;
    row.Status.emplace_back(ImportStatusAdd);
    ++FAdds;
    row.Fields[cfDescription] = FitField(row, name, icCode + cfDescription);
}

void TCSVImport::SupplierLineCheck(TImportRow& row, const std::vector<std::string>& fields,
                                   const std::string& name) {
    // The existing supplier is looked up by the already upper-cased code; a match makes the row an
    // update, anything else an add.
    if (FSystem.Suppliers.FindByCode(row.Code())) {
        row.Status.emplace_back(ImportStatusUpdate);
        ++FUpdates;
    } else {
        row.Status.emplace_back(ImportStatusAdd);
        ++FAdds;
    }
    // Missing trailing fields read as "", so short lines still fill every column.
    auto field = [&](int index) {
        return index < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(index)]
                                                       : std::string();
    };
    row.Fields[sfName] = FitField(row, name, icCode + sfName);
    // This covers the four address lines, contact, phone and fax (indexes 2 through 8); email and
    // website need checks and follow separately.
    for (int index = sfAddress1; index < sfEmail; ++index)
        row.Fields[static_cast<std::size_t>(index)] = FitField(row, field(index), icCode + index);

    // The value is cut to the field width before being lower-cased and validated, so a rejected
    // address is the truncated one. It then warns twice: once for truncation and once for
    // rejection.
    std::string email = LowerCase(FitField(row, field(sfEmail), icCode + sfEmail));
    std::string message;
    // A rejected email is blanked. ImportSupplierRows skips empty cells, so an existing supplier
    // keeps its old address.
    if (!email.empty() && !ValidateEmail(email, message)) {
        AddWarning(row, ImportWarnEmail);
        email.clear();
    }
    row.Fields[sfEmail] = email;

    std::string website = LowerCase(FitField(row, field(sfWebsite), icCode + sfWebsite));
    if (!website.empty() && !ValidateWebAddress(website, message)) {
        AddWarning(row, ImportWarnWebsite);
        website.clear();
    }
    row.Fields[sfWebsite] = website;
}

// The last branch is taken only when there are no adds, so with the counts at zero it would say
// "update 0". Import checks CanImport before this text is shown.
std::string TCSVImport::ConfirmationText() const {
    std::string text = "You are about to ";
    if (FAdds != 0 && FUpdates != 0)
        text += "add " + std::to_string(FAdds) + " and update " + std::to_string(FUpdates);
    else if (FAdds != 0)
        text += "add " + std::to_string(FAdds);
    else
        text += "update " + std::to_string(FUpdates);
    text += FKind == ikChart ? " chart entries" : " suppliers";
    if (FWarnings != 0) text += " with " + std::to_string(FWarnings) + " warnings";
    text += ".";
    // The chart is replaced, not added to: say what goes.
    const int removed = FKind == ikChart ? FSystem.Chart.Count() : 0;
    if (removed > 0)
        text += " This replaces the whole chart: the " + std::to_string(removed) +
                (removed == 1 ? " account" : " accounts") + " in it now will be removed.";
    return text;
}

namespace {

std::string SuppliersText(int count) {
    return std::to_string(count) + (count == 1 ? " supplier was" : " suppliers were");
}

} // namespace

// This uses supplier wording only; Import shows it only for supplier imports.
std::string TCSVImport::SummaryText() const {
    if (FAdds != 0 && FUpdates != 0)
        return SuppliersText(FAdds) + " added and " + SuppliersText(FUpdates) + " updated.";
    if (FAdds != 0) return SuppliersText(FAdds) + " added.";
    return SuppliersText(FUpdates) + " updated.";
}

// The sequence is: check, ask, write the rows, save, broadcast, summarize. A cancel or an empty
// preview returns false with the company unchanged.
bool TCSVImport::Import(ICSVImportDialogs& dialogs, const std::function<void()>& saveCompany) {
    if (!CanImport()) return false;
    if (!dialogs.AskWithButtons(KindCaption(), ConfirmationText(), "&Import", true, "Cancel"))
        return false;
    ImportRows();
    // The suppliers are told about once, after the save; a refused save leaves the rows in
    // memory, so they are told then too.
    auto tell = [this] {
        if (FKind == ikSuppliers) FSystem.Broadcast({TChanged::Supplier, TChangeKind::General});
    };
    // Whether or not the save throws, the broadcast runs once before the exception propagates,
    // since the rows are already changed in memory.
    try {
        if (saveCompany) saveCompany();
    } catch (...) {
        tell();
        throw;
    }
    tell();
    if (FKind == ikSuppliers) dialogs.ShowInformation(KindCaption(), SummaryText());
    return true;
}

void TCSVImport::ImportRows() {
    if (FKind == ikChart)
        ImportChartRows();
    else
        ImportSupplierRows();
}

// The chart is emptied first, so rows left out here leave no account behind.
void TCSVImport::ImportChartRows() {
    FSystem.Chart.Clear();
    for (const TImportRow& row : FRows) {
        // A row the preview did not mark for adding (a non-posting line) is left out.
        if (row.Status.empty() || row.Code().empty()) continue;
        // The unique_ptr deletes the account if anything throws before the release; the release
        // comes only after Insert has returned.
        std::unique_ptr<Account_Rec> account(New_Account_Rec());
        account->Account_Code.Assign(row.Code());
        account->Posting_Allowed = true;
        const std::string& description = row.Fields[cfDescription];
        if (!description.empty()) account->Account_Description.Assign(description);
        FSystem.Chart.Insert(account.get());
        account.release();
    }
}

// Existing suppliers are updated in place; missing ones are created and inserted before their
// fields are set.
void TCSVImport::ImportSupplierRows() {
    for (const TImportRow& row : FRows) {
        if (row.Code().empty()) continue;
        tSupplier* supplier = FSystem.Suppliers.FindByCode(row.Code());
        if (!supplier) {
            auto created = std::make_unique<tSupplier>();
            created->Rec.Code.Assign(row.Code());
            // A new supplier starts with its code as name; the name cell overwrites it below, and
            // that cell is never empty because ProcessImportLine fills a blank name with the code.
            created->Rec.Name.Assign(row.Code());
            created->Rec.LRN = FSystem.NextSupplierLRN();
            FSystem.Suppliers.Insert(created.get());
            supplier = created.release();
        }
        Supplier_Rec& rec = supplier->Rec;
        // Only non-empty cells are assigned, so a blank cell or a rejected email or website leaves
        // the supplier's current value.
        auto set = [&](auto& target, int index) {
            const std::string& value = row.Fields[static_cast<std::size_t>(index)];
            if (!value.empty()) target.Assign(value);
        };
        set(rec.Name, sfName);
        set(rec.Address_L1, sfAddress1);
        set(rec.Address_L2, sfAddress1 + 1);
        set(rec.Address_L3, sfAddress1 + 2);
        set(rec.Address_L4, sfAddress4);
        set(rec.Contact_Name, sfContact);
        set(rec.Phone_No, sfPhone);
        set(rec.Fax_No, sfFax);
        set(rec.EMail_Address, sfEmail);
        set(rec.Website, sfWebsite);
        // Called once per row, after all of that row's fields are set.
        supplier->Invalidate();
    }
}
