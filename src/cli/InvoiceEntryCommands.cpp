/*
 * Turns command-line options into invoice and credit-note entries by driving the entry screen's
 * model as a user would. ReadEntryArgs parses and checks every option before any company is
 * opened. AddEntry or EditEntry then opens the screen on a new or existing item, and TypeEntry
 * fills the header, lines and note in the screen's order, recalculating after each step. SaveEntry
 * validates and stores the entry. A refusal from the screen leaves as an ECliFailure, which Refuse
 * builds from the field's caption and its option.
 */
#include "cli/Cli.h"

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/EditHelpers.h"
#include "transactions/InvoiceEntry.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Invoice and credit-note entry from the command line: the options play a user on the entry
// screen's rules, field by field and line by line, with the screen falling idle (and so
// recalculating) after each step. Results and messages are the screen's.

namespace {

// One --line: what is typed into the account code, description, amount and tax cells.
struct TLineArg {
    // An empty Code leaves the account cell untouched (TypeLines skips it); the description is
    // typed even when empty.
    std::string Code, Description; // Windows-1252
    // Unset when the field is absent or empty in --line, so that cell is never typed.
    std::optional<Money> Amount, Tax;
};

// The options, read and checked before the company is opened, so that wrong use changes nothing.
// A value left out is a field the user does not touch; an empty value is an emptied field.
struct TEntryArgs {
    std::optional<std::string> Company;
    std::optional<std::string> Supplier;
    std::optional<Date> EntryDate;
    std::optional<std::string> Reference;
    std::optional<Money> Total, Tax;
    std::optional<Date> Due;
    std::optional<Money> DiscountDue;
    std::optional<Date> DiscountDate;
    // Only registered as a flag when editing an invoice; it cannot be combined with the discount
    // options.
    bool NoDiscount = false;
    // True for --net, false for --gross, unset when neither is given, which leaves the screen's
    // mode as it is.
    std::optional<bool> Net;
    std::optional<std::string> Note;
    // Set once any --line appears; TypeEntry then empties the grid before typing Lines, so even
    // one --line replaces every existing line.
    bool LinesGiven = false;
    std::vector<TLineArg> Lines;
    // Arguments left after the options: adding allows none, and editing takes exactly one, the
    // LRN.
    std::vector<std::string> Positional;
};

// Unset stays unset, a value of only spaces (or nothing) becomes 0, and anything else goes to
// CliAmount with the label for its messages; e.g. "  " gives Money(0).
std::optional<Money> MoneyOption(const std::optional<std::string>& value,
                                 const std::string& label) {
    if (!value) return std::nullopt;
    // An emptied money edit reads as 0.
    if (value->find_first_not_of(' ') == std::string::npos) return Money(0);
    return CliAmount(*value, label);
}

// Unlike MoneyOption, only an exactly empty value counts as emptied and gives NoDate; " " goes to
// the parser.
std::optional<Date> DateOption(const std::optional<std::string>& value, const std::string& label) {
    if (!value) return std::nullopt;
    if (value->empty()) return NoDate;
    Date date = NoDate;
    if (!ParseDateText(*value, date))
        throw ECliUsage(label + " takes a date as YYYY-MM-DD or dd/mm/yyyy");
    // 1 January 1600 is day 0, which would read as an emptied date edit.
    if (date == NoDate)
        throw ECliUsage(label + ": " + *value + " cannot be kept; the program keeps " +
                        StorableDatesText());
    return date;
}

// The text is converted to Windows-1252 before splitting on '|'. For example,
// "4000|Stationery|12.50" gives three fields with Amount 12.50 and no Tax, while "|Freight||1.00"
// gives no code, no amount and Tax 1.00.
TLineArg LineOption(const std::string& utf8) {
    const std::string text = ToAnsi(utf8, "--line");
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        // When no bar is left, substr with npos takes the rest of the text, so a trailing bar
        // yields a final empty field.
        fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // With no bar there is one field, and a fifth field means too many bars; both are rejected
    // before anything is typed.
    if (fields.size() < 2 || fields.size() > 4)
        throw ECliUsage("--line takes \"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\", not \"" + utf8 +
                        "\"");
    TLineArg line{fields[0], fields[1], std::nullopt, std::nullopt};
    if (fields.size() > 2 && !fields[2].empty())
        line.Amount = MoneyOption(ToUtf8(fields[2]), "the AMOUNT of --line");
    if (fields.size() > 3 && !fields[3].empty())
        line.Tax = MoneyOption(ToUtf8(fields[3]), "the TAX of --line");
    return line;
}

// --line is taken out first, in both its "--line VALUE" and "--line=VALUE" forms, so each
// occurrence adds a line in order. Everything else goes to TCliArgs, with the option set chosen by
// kind and by editing.
TEntryArgs ReadEntryArgs(const std::vector<std::string>& raw, TEntryKind kind, bool editing) {
    TEntryArgs entry;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        if (a == "--line") {
            // "--line" as the last argument has no value to consume.
            if (i + 1 >= raw.size()) throw ECliUsage("--line needs a value");
            entry.Lines.push_back(LineOption(raw[++i]));
        } else if (a.rfind("--line=", 0) == 0) {
            entry.Lines.push_back(LineOption(a.substr(7)));
        } else {
            rest.push_back(a);
            // Skips setting LinesGiven for arguments that are not lines.
            continue;
        }
        entry.LinesGiven = true;
    }
    std::vector<std::string> values{"company", "supplier", "date", "reference",
                                    "total",   "tax",      "note"};
    std::vector<std::string> flags{"net", "gross"};
    if (kind == TEntryKind::Invoice) {
        // The due-date and discount options are registered only for invoices.
        values.insert(values.end(), {"due", "discount-due", "discount-date"});
        if (editing) flags.emplace_back("no-discount");
    }
    TCliArgs args(rest, values, flags);
    entry.Positional = args.Positional();
    entry.Company = args.Value("company");
    if (std::optional<std::string> v = args.Value("supplier"))
        entry.Supplier = ToAnsi(*v, "--supplier");
    entry.EntryDate = DateOption(args.Value("date"), "--date");
    if (std::optional<std::string> v = args.Value("reference")) {
        entry.Reference = ToAnsi(*v, "--reference");
        // The length is checked after conversion to Windows-1252, so it counts single-byte
        // characters, not UTF-8 bytes.
        const int length = TInvoiceEntry::FieldLength(TEntryControl::Reference);
        if (static_cast<int>(entry.Reference->size()) > length)
            throw ECliUsage("--reference takes at most " + std::to_string(length) + " characters");
    }
    entry.Total = MoneyOption(args.Value("total"), "--total");
    entry.Tax = MoneyOption(args.Value("tax"), "--tax");
    entry.Due = DateOption(args.Value("due"), "--due");
    entry.DiscountDue = MoneyOption(args.Value("discount-due"), "--discount-due");
    entry.DiscountDate = DateOption(args.Value("discount-date"), "--discount-date");
    entry.NoDiscount = args.Flag("no-discount");
    // With --no-discount together with a discount option, TypeEntry would untick the box and then
    // tick it again.
    if (entry.NoDiscount && (entry.DiscountDue || entry.DiscountDate))
        throw ECliUsage("--no-discount cannot go with --discount-due or --discount-date");
    if (args.Flag("net") && args.Flag("gross")) throw ECliUsage("give --net or --gross, not both");
    if (args.Flag("net")) entry.Net = true;
    if (args.Flag("gross")) entry.Net = false;
    if (std::optional<std::string> v = args.Value("note")) entry.Note = ToAnsi(*v, "--note");
    return entry;
}

// --- Playing the user ---------------------------------------------------------------------------

const char* OptionOf(TEntryControl control) {
    // Names the option that sets a control, for Refuse's messages; both the discount tick box and
    // the amount point to --discount-due, and every other control gives "", so no option is added.
    switch (control) {
    case TEntryControl::Date:
        return "--date";
    case TEntryControl::Supplier:
        return "--supplier";
    case TEntryControl::Reference:
        return "--reference";
    case TEntryControl::Total:
        return "--total";
    case TEntryControl::Tax:
        return "--tax";
    case TEntryControl::DateDue:
        return "--due";
    case TEntryControl::DiscountCheck:
    case TEntryControl::DiscountAmount:
        return "--discount-due";
    case TEntryControl::DiscountDate:
        return "--discount-date";
    default:
        return "";
    }
}

// The screen's message at its control, the field named as the screen captions it and by its
// option; a line by its position in the grid and its column.
[[noreturn]] void Refuse(const TInvoiceEntry& entry, const TEntryFailure& failure) {
    // For a line failure, the row number is 1-based and the column header is appended. Otherwise,
    // the screen's caption loses its trailing colon and gains the option, e.g. "Total:" becomes
    // "Total (--total)".
    std::string field;
    if (failure.Control == TEntryControl::Lines && failure.Row >= 0) {
        field = "Line " + std::to_string(failure.Row + 1);
        // A row index beyond the grid, or a row with text, is named only by number and column.
        if (failure.Row < entry.RowCount() && !entry.LineHasText(failure.Row)) {
            // A balancing row: what it holds is what the lines leave uncoded.
            field += " (" + entry.CellText(failure.Row, lcAmount) + " and " + entry.TaxName() +
                     " " + entry.CellText(failure.Row, lcTax) + " not yet coded)";
        }
        field += ", " + entry.ColumnHeader(failure.Column);
    } else {
        field = entry.Caption(failure.Control);
        if (!field.empty() && field.back() == ':') field.pop_back();
        const std::string option = OptionOf(failure.Control);
        if (!option.empty()) field += " (" + option + ")";
    }
    // Always throws, so Check returns only when there is no failure.
    throw ECliFailure(TerminalText(field + ": " + failure.Message));
}

void Check(const TInvoiceEntry& entry, const std::optional<TEntryFailure>& failure) {
    if (failure) Refuse(entry, *failure);
}

// The user interface falls idle after each action.
void Idle(TInvoiceEntry& entry) {
    // Later steps see the totals and balancing rows as the screen would show them after the
    // previous action.
    entry.Recalculate();
}

// Looks the supplier up by its Windows-1252 code; the error message converts the code back to
// UTF-8 for the terminal.
tSupplier& ChosenSupplier(TCreditorsSystem& sys, const std::string& code) {
    tSupplier* supplier = sys.Suppliers.FindByCode(code);
    if (!supplier) throw ECliFailure("There is no supplier with the code \"" + ToUtf8(code) + "\"");
    // The combo lists only suppliers not marked deleted.
    if (!TInvoiceEntry::ListsSupplier(*supplier))
        throw ECliFailure("Supplier \"" + TerminalText(EscapeAmpersands(supplier->GetName())) +
                          "\" is marked deleted and cannot be chosen");
    return *supplier;
}

// Types the lines into the grid, each into the next row, as a user would.
void TypeLines(TInvoiceEntry& entry, const std::vector<TLineArg>& lines) {
    // Line i goes into row i; a row is added only when the grid has fewer rows, and a
    // recalculation follows before it is used.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TLineArg& typed = lines[i];
        const int row = static_cast<int>(i);
        const std::string where =
            "Line " + std::to_string(row + 1) + " (--line " + std::to_string(row + 1) + ")";
        if (row >= entry.RowCount()) {
            entry.AddRow();
            Idle(entry);
        }
        if (!typed.Code.empty()) {
            // The chart cell is not editable when the company has no chart of accounts, so an
            // account code cannot be placed.
            if (!entry.CanEditCell(row, lcChart))
                throw ECliFailure(where + ": the company does not use a chart of accounts, so "
                                          "the line takes no account code");
            entry.EnterAccountCode(row, typed.Code);
            Idle(entry);
        }
        entry.EnterDescription(row, typed.Description);
        Idle(entry);
        // Checks that the cell is editable, taking the screen's hint as the message if not, then
        // enters the value through the amount or tax path and turns a refusal into an error naming
        // the line and column.
        auto money = [&](int column, Money amount) {
            std::string hint;
            if (!entry.CanEditCell(row, column, &hint))
                throw ECliFailure(
                    TerminalText(where + ", " + entry.ColumnHeader(column) + ": " + hint));
            const std::optional<TEntryFailure> refused = column == lcAmount
                                                             ? entry.EnterLineAmount(row, amount)
                                                             : entry.EnterLineTax(row, amount);
            if (refused)
                throw ECliFailure(TerminalText(where + ", " + entry.ColumnHeader(column) + ": " +
                                               refused->Message));
            Idle(entry);
        };
        // The amount is entered before the tax, each followed by a recalculation.
        if (typed.Amount) money(lcAmount, *typed.Amount);
        if (typed.Tax) money(lcTax, *typed.Tax);
    }
}

// The header as the screen lays it out, then the lines and the note.
void TypeEntry(TCreditorsSystem& sys, TInvoiceEntry& entry, const TEntryArgs& args) {
    // Only an entry opened on an existing item has a transaction, which distinguishes editing from
    // adding.
    const bool editing = entry.Transaction() != nullptr;
    if (args.EntryDate) entry.SetDate(*args.EntryDate);
    if (args.Supplier) {
        tSupplier& supplier = ChosenSupplier(sys, *args.Supplier);
        // A new entry takes the supplier's mode; an edited one keeps its own.
        if (editing)
            entry.SetSupplier(&supplier);
        else
            entry.SelectSupplier(&supplier);
        Idle(entry);
    }
    // Applied after the supplier, so --net or --gross overrides the mode that a new entry takes
    // from its supplier.
    if (args.Net) {
        entry.ClickNetEntry(*args.Net);
        Idle(entry);
    }
    if (args.Reference) entry.SetReference(*args.Reference);
    // The total is entered before the tax, and each is checked against the screen's rules before
    // the next step.
    if (args.Total) {
        Check(entry, entry.EnterTotal(*args.Total));
        Idle(entry);
    }
    if (args.Tax) {
        Check(entry, entry.EnterTax(*args.Tax));
        Idle(entry);
    }
    if (args.Due) entry.SetDateDue(*args.Due);
    // ReadEntryArgs keeps --no-discount apart from the discount options, so at most one of these
    // two lines acts.
    if (args.NoDiscount) entry.SetDiscountChecked(false);
    // Either discount option ticks the box before its amount and date are entered.
    if (args.DiscountDue || args.DiscountDate) entry.SetDiscountChecked(true);
    if (args.DiscountDue) {
        Check(entry, entry.EnterDiscountAmount(*args.DiscountDue));
        Idle(entry);
    }
    if (args.DiscountDate) entry.SetDiscountDate(*args.DiscountDate);
    // Without any --line, the existing lines are left exactly as they were.
    if (args.LinesGiven) {
        entry.ClearLines();
        Idle(entry);
        TypeLines(entry, args.Lines);
    }
    if (args.Note) entry.NoteChanged(*args.Note);
}

// "&Save": the checks, then the company adds or changes the item and saves.
TInvoice* SaveEntry(TInvoiceEntry& entry) {
    // A validation refusal throws before anything is stored.
    Check(entry, entry.Validate());
    TInvoice* stored = entry.SaveTransaction();
    // The screen shows codes that are not in the chart in red; they are allowed.
    if (entry.UsesChart()) {
        for (int row = 0; row < entry.RowCount(); ++row) {
            const TEntryLine& line = entry.Lines()[static_cast<std::size_t>(row)];
            if (!line.CodeValid)
                std::fprintf(stderr, "Line %d: the account code \"%s\" is not in the chart\n",
                             row + 1, ToUtf8(line.AccountCode).c_str());
        }
    }
    return stored;
}

// All options are checked before the company is opened, so misuse changes nothing. On success, the
// new item's LRN is printed on stdout and 0 is returned.
int AddEntry(TCompanySession& session, const std::vector<std::string>& raw, TEntryKind kind) {
    const TEntryArgs args = ReadEntryArgs(raw, kind, false);
    if (!args.Positional.empty())
        throw ECliUsage("unexpected argument \"" + args.Positional.front() + "\"");
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Company));
    TInvoiceEntry entry(sys, kind);
    entry.OpenNew(nullptr, TEntryOrigin::TransactionList);
    Idle(entry);
    TypeEntry(sys, entry, args);
    std::printf("%d\n", SaveEntry(entry)->GetLRN());
    return 0;
}

// The single positional argument must be an LRN of the matching kind, and the item must be open to
// editing.
int EditEntry(TCompanySession& session, const std::vector<std::string>& raw, TEntryKind kind) {
    const TEntryArgs args = ReadEntryArgs(raw, kind, true);
    const bool creditNote = kind == TEntryKind::CreditNote;
    const char* what = creditNote ? "the credit note's number (LRN)" : "the invoice's number (LRN)";
    TCliArgs positional(args.Positional, {}, {});
    const int lrn = positional.RequiredLRN(0, what);
    if (args.Positional.size() > 1)
        throw ECliUsage("unexpected argument \"" + args.Positional[1] + "\"");
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Company));
    TInvoice* item = sys.Invoices.FindByLRN(lrn);
    const std::string name =
        std::string(creditNote ? "Credit note " : "Invoice ") + std::to_string(lrn);
    if (!item)
        throw ECliFailure(std::string("There is no ") + (creditNote ? "credit note" : "invoice") +
                          " with the LRN " + std::to_string(lrn));
    // An LRN of the other kind is refused with the name of the command that edits it.
    if (creditNote ? !item->IsCreditNote() : !item->IsInvoice())
        throw ECliFailure(
            "LRN " + std::to_string(lrn) + " is " +
            (creditNote ? "an invoice: use edit-invoice" : "a credit note: use edit-credit-note"));
    if (!EntryEditAllowed(*item)) {
        const TTxStatus status = item->Status();
        // A credit note is refused only when Used, and an invoice whenever it is not Unpaid. Any
        // other refusal is explained by TransactionLockReason.
        if (creditNote ? status == TTxStatus::Used : status != TTxStatus::Unpaid)
            throw ECliFailure(
                name + " is " + TxStatusText(status) + " and cannot be edited: only " +
                (creditNote ? "an available credit note" : "an unpaid invoice") + " can be");
        // Its supplier is marked deleted: the lists offer no edit either.
        throw ECliFailure(name + " cannot be edited: " +
                          TerminalText(TCreditorsSystem::TransactionLockReason(*item)));
    }
    TInvoiceEntry entry(sys, kind);
    entry.OpenEdit(*item, TEntryOrigin::TransactionList);
    Idle(entry);
    TypeEntry(sys, entry, args);
    // Editing prints nothing on success.
    SaveEntry(entry);
    return 0;
}

} // namespace

// Each command only chooses the entry kind; every failure leaves as an exception.
int CmdAddInvoice(TCompanySession& session, const std::vector<std::string>& args) {
    return AddEntry(session, args, TEntryKind::Invoice);
}

int CmdAddCreditNote(TCompanySession& session, const std::vector<std::string>& args) {
    return AddEntry(session, args, TEntryKind::CreditNote);
}

int CmdEditInvoice(TCompanySession& session, const std::vector<std::string>& args) {
    return EditEntry(session, args, TEntryKind::Invoice);
}

int CmdEditCreditNote(TCompanySession& session, const std::vector<std::string>& args) {
    return EditEntry(session, args, TEntryKind::CreditNote);
}
