#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TApplicationSettings;
class TCreditorsSystem;

// Import of suppliers or of the chart of accounts from a comma-separated text file. The file
// is read whole into preview rows first; only Import writes into the company. Texts are
// Windows-1252 (file names are shown converted from the file system's UTF-8).

enum TImportKind : int { ikChart = 0, ikSuppliers = 1 };

// Grid columns of every kind; the kind's field columns follow from icCode on.
constexpr int icLine = 0;
constexpr int icStatus = 1;
constexpr int icWarnings = 2;
constexpr int icCode = 3;

// Status words and warnings of the preview.
extern const char* const ImportStatusAdd;       // "Add"
extern const char* const ImportStatusUpdate;    // "Update"
extern const char* const ImportWarnCodeChanged; // "Code changed"
extern const char* const ImportWarnNameBlank;   // "Name was blank"
extern const char* const ImportWarnEmail;       // "Email rejected"
extern const char* const ImportWarnWebsite;     // "Website rejected"
// A character that Windows-1252 cannot store (of a UTF-8 file), or a NUL, was replaced by "?".
extern const char* const ImportWarnCharacters; // "Characters replaced"

// One data row of the preview grid (grid row Line; the header is row 0).
struct TImportRow {
    int Line = 0;
    std::vector<std::string> Status;
    std::vector<std::string> Warnings;
    // One text per field column: the code first, then the kind's other columns.
    std::vector<std::string> Fields;

    const std::string& Code() const { return Fields.front(); }
    // Several words or messages are joined with carriage return and line feed.
    std::string StatusText() const;
    std::string WarningsText() const;
    // The grid cell of a column (icLine ...); "" outside the row.
    std::string Cell(int column) const;
};

// Splits one line into fields at every comma. A field that begins with a double quote runs
// to the next double quote that is not doubled ("" inside stands for one quote, commas do not
// split); characters after its closing quote up to the next comma are a field of their own;
// without a closing quote it runs to the end of the line less the line's last character. A
// comma at the end adds an empty field; an empty line has no fields. Spaces are kept.
std::vector<std::string> SplitImportLine(std::string_view line);

// One line of an import file in Windows-1252, and whether characters had to be replaced.
struct TImportFileLine {
    std::string Text;
    bool CharactersReplaced = false;
};

// The lines of a file's bytes (ended by CR LF, LF or CR). A file that begins with the UTF-8
// byte-order mark, or that is valid UTF-8 holding non-ASCII characters, is UTF-8 and is
// converted; characters Windows-1252 cannot store become "?" and mark their line. Any other
// file is Windows-1252 and taken as it is. In either, a NUL becomes "?" and marks its line.
std::vector<TImportFileLine> ReadImportLines(std::string_view bytes);

// How the import talks to the user; the dialog and the command line answer it.
class ICSVImportDialogs {
public:
    virtual ~ICSVImportDialogs() = default;
    // An information message with one "OK" button.
    virtual void ShowInformation(const std::string& title, const std::string& text) = 0;
    // Two buttons; true for the first.
    virtual bool AskWithButtons(const std::string& title, const std::string& text,
                                const std::string& yesCaption, bool yesIsDefault,
                                const std::string& noCaption) = 0;
};

class TCSVImport {
public:
    // The current file starts as the kind's remembered file.
    TCSVImport(TCreditorsSystem& system, TImportKind kind);
    TCreditorsSystem& System() const { return FSystem; }
    TCSVImport(const TCSVImport&) = delete;
    TCSVImport& operator=(const TCSVImport&) = delete;

    TImportKind Kind() const { return FKind; }
    int CodeWidth() const;
    // Every grid column: "Line", "Status", "Warnings", then the kind's fields.
    const std::vector<std::string>& ColumnTitles() const;
    int FieldCount() const;
    std::string OpenDialogTitle() const;
    // The kind's caption, + " from " + the file name when there is one.
    std::string Caption() const;
    int HelpContext() const;
    // "CSV file (*.csv)|*.csv|Text file (*.txt)|*.txt"
    static const char* FileFilter();
    // The titles of the counters the kind shows.
    std::vector<std::string> CounterNames() const;
    // The value of a counter named by CounterNames, as the box shows it.
    std::string CounterValueText(const std::string& name) const;
    // A counter of 0 shows as an empty box.
    static std::string CounterText(int value);

    const std::string& FileName() const { return FFileName; }
    // Becomes the current file and the kind's remembered file.
    void SetFileName(const std::string& fileName);
    // Where the file chosen is remembered for the next import of its kind (none: nowhere);
    // the file name becomes the one remembered there.
    void RememberIn(TApplicationSettings* settings);
    // The kind's file setting.
    static std::string RememberedFileName(TImportKind kind, const TApplicationSettings& settings);

    // Empties the preview and the counters.
    void Clear();
    // Reads the current file into the preview. An empty name or a missing file leaves it
    // empty; a file that cannot be opened is reported with the "Problem" message.
    void LoadImportFile(ICSVImportDialogs& dialogs);
    // The same for a file already in memory.
    void LoadImportBytes(std::string_view bytes);
    // Handles one split line (supplier fields already exchanged); notes are warnings found
    // while reading the line, added only when the line makes a row.
    void ProcessImportLine(const std::vector<std::string>& fields,
                           const std::vector<std::string>& notes = {});

    // The data rows in grid order (Rows()[i].Line == i + 1).
    const std::vector<TImportRow>& Rows() const { return FRows; }
    int Adds() const { return FAdds; }
    int Updates() const { return FUpdates; }
    int Warnings() const { return FWarnings; }
    int LinesFound() const { return FAdds + FUpdates; }
    bool CanImport() const { return LinesFound() != 0; }

    // "You are about to add 3 and update 2 suppliers with 1 warnings."; for the chart, how
    // many accounts of the chart the import removes.
    std::string ConfirmationText() const;
    // What a supplier import did: "1 supplier was added and 2 suppliers were updated."
    std::string SummaryText() const;
    // The kind's window caption, the title of the confirmation.
    std::string KindCaption() const;
    // Asks with ConfirmationText; on "&Import" writes the rows and saves the company through
    // saveCompany, then a supplier import tells its SummaryText. True when the import was
    // carried out. Failures propagate.
    bool Import(ICSVImportDialogs& dialogs, const std::function<void()>& saveCompany);
    // Writes the rows into the company without asking or saving.
    void ImportRows();
    // Replaces the chart with one account per row that was marked "Add".
    void ImportChartRows();
    // Adds or updates one supplier per row; an empty cell leaves the supplier's value.
    void ImportSupplierRows();

private:
    void ChartLineCheck(TImportRow& row, const std::vector<std::string>& fields,
                        const std::string& name);
    void SupplierLineCheck(TImportRow& row, const std::vector<std::string>& fields,
                           const std::string& name);
    void AddWarning(TImportRow& row, const std::string& text);
    // The field cut to 60 characters, with "<title> truncated" when it was longer.
    std::string FitField(TImportRow& row, const std::string& value, int column);

    TCreditorsSystem& FSystem;
    TImportKind FKind;
    std::string FFileName;
    TApplicationSettings* FRememberIn = nullptr;
    std::vector<TImportRow> FRows;
    // Upper-cased code -> index in FRows, so that a repeated code is found without a scan.
    std::unordered_map<std::string, std::size_t> FRowByCode;
    int FAdds = 0;
    int FUpdates = 0;
    int FWarnings = 0;
};
