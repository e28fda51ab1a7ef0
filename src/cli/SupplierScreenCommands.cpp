/*
 * Runs the supplier screen from the command line: it lists suppliers, lists one supplier's
 * transactions, and marks a supplier deleted or not deleted. Each command parses its words with
 * TCliArgs and loads or opens the company named by --company. It then drives a TSupplierScreen by
 * setting a filter or a one-supplier selection, and only then asks for rows or an action. A
 * listing is printed either as a JSON array built with TJsonWriter or as a table whose titles and
 * alignment come from the screen's column descriptions. The two changing commands save the company
 * themselves once the screen reports a change, and TCliScreenDialogs answers the screen's
 * questions in place of the window.
 */
#include "cli/Cli.h"
#include "cli/Json.h"

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/SupplierScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The screen's questions answered by --yes; its messages on standard error.
class TCliScreenDialogs : public ISupplierScreenDialogs {
public:
    // FYes is fixed at construction from the --yes flag, so every question the screen asks during
    // one command gets the same answer.
    explicit TCliScreenDialogs(bool yes) : FYes(yes) {}
    void ShowInformation(const std::string& text) override {
        std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
    }
    // Without --yes the question is printed with a hint and refused, so the screen takes its "no"
    // path; with --yes nothing is printed and the answer is yes.
    bool AskYesNo(const std::string& text) override {
        if (!FYes) {
            std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
            std::fprintf(stderr, "(not confirmed: add --yes to go ahead)\n");
        }
        return FYes;
    }

private:
    bool FYes;
};

// Maps --filter to the screen's filter item, with all when the option is absent; any other word is
// a usage error, raised before the company is loaded.
TSupplierFilter FilterArgument(const TCliArgs& args) {
    const std::string value = args.Value("filter").value_or("all");
    if (value == "all") return sfAll;
    if (value == "current") return sfCurrentDue;
    if (value == "overdue") return sfOverdue;
    if (value == "deleted") return sfDeleted;
    throw ECliUsage("--filter takes all, current, overdue or deleted");
}

} // namespace

int CmdSuppliers(TCompanySession& session, const std::vector<std::string>& raw) {
    // The options --company and --filter take values and --json is a flag; NoMoreWords with 0
    // rejects any positional word.
    TCliArgs args(raw, {"company", "filter"}, {"json"});
    NoMoreWords(args, 0);
    const TSupplierFilter filter = FilterArgument(args);
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));
    TSupplierScreen screen(sys);
    // The filter is set before SupplierRows is called, so the rows come back already filtered.
    screen.SetFilter(filter);
    const std::vector<TSupplierRow> rows = screen.SupplierRows();

    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (const TSupplierRow& row : rows) {
            json.BeginObject();
            // Money fields go out as JSON numbers, and the text fields come from the same row text
            // the table would print.
            json.Number("LRN", row.Supplier->GetLRN());
            json.Text("code", row.Text[scCode]);
            json.Text("name", row.Text[scName]);
            json.Text("contact", row.Text[scContact]);
            json.Text("phone", row.Text[scPhone]);
            json.Number("totalOwing", row.TotalOwing);
            json.Number("overdue", row.Overdue);
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        return 0;
    }
    std::vector<std::string> titles;
    std::vector<bool> right;
    // Titles and alignment come from the screen's static column list, and each row's Text is
    // copied whole in the same order, so the table follows the screen's columns.
    for (const TGridColumnInfo& c : TSupplierScreen::SupplierColumns()) {
        titles.push_back(c.Title);
        right.push_back(c.RightAligned);
    }
    std::vector<std::vector<std::string>> cells;
    for (const TSupplierRow& row : rows)
        cells.emplace_back(row.Text.begin(), row.Text.end());
    PrintTable(titles, right, cells);
    return 0;
}

int CmdTransactions(TCompanySession& session, const std::vector<std::string>& raw) {
    // One positional word, the supplier code, is required; --cutoff limits the period and
    // --show-voided asks for voided transactions as well.
    TCliArgs args(raw, {"company", "cutoff"}, {"show-voided", "json"});
    const std::string& code = args.Required(0, "the supplier code");
    NoMoreWords(args, 1);
    const int cutoff = CutoffArgument(args);
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));
    // The cutoff is set on the loaded system before any transaction rows are asked for.
    sys.SetCutoffPeriod(cutoff);
    TSupplierScreen screen(sys);
    // SupplierByCode resolves the code against the loaded company, and a one-supplier selection
    // makes the rows that supplier's transactions.
    screen.SelectSuppliers({&SupplierByCode(sys, code)});
    screen.SetShowVoided(args.Flag("show-voided"));
    const std::vector<TTransactionRow> rows = screen.TransactionRows();

    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (const TTransactionRow& row : rows) {
            json.BeginObject();
            json.Number("LRN", row.Tx->GetLRN());
            json.Text("kind", TxKindText(row.Kind));
            JsonDate(json, "date", row.TxDate);
            json.Text("type", row.Tx->GetTypeText());
            json.Text("reference", row.Text[tcReference]);
            json.Number("debit", row.Debit);
            json.Number("credit", row.Credit);
            json.Number("balance", row.Balance);
            // A payment carries the discount it took; every other kind carries a due date, a
            // discount and the discount's expiry instead.
            if (row.Kind == tkPayment) {
                json.Number("discountTaken", row.DiscountTaken);
            } else {
                JsonDate(json, "dueDate", row.DueDate);
                json.Number("discount", row.Discount);
                JsonDate(json, "expires", row.Expires);
            }
            json.Text("status", TxStatusText(row.Status));
            json.Boolean("void", row.Voided);
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        return 0;
    }
    std::vector<std::string> titles;
    std::vector<bool> right;
    for (const TGridColumnInfo& c : TSupplierScreen::TransactionColumns()) {
        titles.push_back(c.Title);
        right.push_back(c.RightAligned);
    }
    std::vector<std::vector<std::string>> cells;
    for (const TTransactionRow& row : rows)
        cells.emplace_back(row.Text.begin(), row.Text.end());
    PrintTable(titles, right, cells);
    return 0;
}

int CmdDeleteSupplier(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"yes"});
    const std::string& code = args.Required(0, "the supplier code");
    NoMoreWords(args, 1);
    // The company is opened for change rather than for reading, since this command saves it.
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    tSupplier& supplier = SupplierByCode(sys, code);
    // A supplier already marked deleted is refused here, by name, before the screen is asked
    // anything.
    if (!supplier.IsActive())
        throw ECliFailure("Supplier \"" + ToUtf8(supplier.GetName()) +
                          "\" is marked deleted already");
    TSupplierScreen screen(sys);
    screen.SelectSuppliers({&supplier});
    TCliScreenDialogs dialogs(args.Flag("yes"));
    // Both results that change the data are saved at once; any other result exits with 1 and
    // nothing is saved.
    switch (screen.DeleteSupplier(dialogs)) {
    case drMarkedDeleted:
    case drRemoved:
        // The window saves with its next save; a command has no later one.
        sys.SaveCompany();
        return 0;
    default:
        return 1;
    }
}

int CmdUndeleteSupplier(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    const std::string& code = args.Required(0, "the supplier code");
    NoMoreWords(args, 1);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    tSupplier& supplier = SupplierByCode(sys, code);
    TSupplierScreen screen(sys);
    screen.SelectSuppliers({&supplier});
    // A false result from UndeleteSupplier becomes a failure naming the supplier, and the company
    // is saved only after a true one.
    if (!screen.UndeleteSupplier())
        throw ECliFailure("Supplier \"" + ToUtf8(supplier.GetName()) + "\" is not marked deleted");
    sys.SaveCompany();
    return 0;
}
