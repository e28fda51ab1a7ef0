/*
 * Lists invoices, credit notes or payments from the command line, with each entry point passing
 * its kind to the shared ListCommand. --filter is read before the company is loaded, as a word
 * whose position among the kind's words is the filter item. For payments, a word not in the list
 * is looked up instead as a bank account number once the company is loaded. The cutoff is set on
 * the system, a TTransactionList of the kind is filtered, and its rows are printed either as a
 * table of the list's columns or as a JSON array whose fields depend on the kind.
 */
#include "cli/Cli.h"
#include "cli/Json.h"

#include "model/DateUtils.h"
#include "model/crObj.h"
#include "transactions/TransactionLists.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The grid as aligned columns of text, titles first.
void PrintGrid(const TTransactionList& list, const std::vector<TListRow>& rows) {
    std::vector<std::string> titles;
    std::vector<bool> right;
    for (const TListColumnInfo& c : list.Columns()) {
        titles.push_back(c.Title);
        right.push_back(c.RightAligned);
    }
    std::vector<std::vector<std::string>> cells;
    for (const TListRow& row : rows)
        cells.emplace_back(row.Text.begin(), row.Text.begin() + titles.size());
    PrintTable(titles, right, cells);
}

// The filter words of a kind, in the order of the screen's filter items.
const std::vector<std::string>& FilterWords(TTxKind kind) {
    static const std::vector<std::string> invoices = {"all", "unpaid", "paid", "part-paid"};
    static const std::vector<std::string> credits = {"all", "available", "used"};
    static const std::vector<std::string> payments = {"all", "cash", "voided"};
    // Any kind that is neither an invoice nor a credit note gets the payment words.
    return kind == tkInvoice ? invoices : kind == tkCreditNote ? credits : payments;
}

// The filter item a word of --filter names; none for a payment filter that names a bank
// account (looked up once the company is loaded).
std::optional<int> FilterWord(const TCliArgs& args, TTxKind kind) {
    const std::string value = args.Value("filter").value_or("all");
    const std::vector<std::string>& words = FilterWords(kind);
    auto word = std::find(words.begin(), words.end(), value);
    // The word's position is the filter item: for invoices "paid" gives 2.
    if (word != words.end()) return static_cast<int>(word - words.begin());
    if (kind == tkPayment) return std::nullopt;
    std::string list;
    for (size_t i = 0; i < words.size(); ++i)
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    throw ECliUsage("--filter takes " + list);
}

// The payment filter item of the bank account numbered as --filter says.
int AccountFilter(const TCliArgs& args, const TCreditorsSystem& sys) {
    const std::string value = args.Value("filter").value_or("");
    // The value is converted with ToAnsi before it is compared with the stored account numbers.
    const std::string number = ToAnsi(value, "The bank account number");
    // Bank accounts follow the fixed payment filter items: the first account in BankAccounts is
    // pfFirstBankAccount and each later one adds 1.
    int index = pfFirstBankAccount;
    for (const TBank_Account* account : sys.BankAccounts) {
        if (account->Rec.Bank_Account_Number.View() == number) return index;
        ++index;
    }
    throw ECliFailure("There is no bank account with the number \"" + value +
                      "\"; --filter takes all, cash, voided or a bank account number");
}

void WriteJson(const TTransactionList& list, const std::vector<TListRow>& rows) {
    TCreditorsSystem& sys = list.System();
    // The supplier columns are located once, and their positions index each row's Text.
    const int code = list.ColumnOf(lcSupplierCode);
    const int name = list.ColumnOf(lcSupplierName);
    TJsonWriter json;
    json.BeginArray();
    for (const TListRow& row : rows) {
        json.BeginObject();
        json.Number("LRN", row.Tx->GetLRN());
        JsonDate(json, "date", row.TxDate);
        json.Text("supplierCode", row.Text[static_cast<size_t>(code)]);
        json.Text("supplierName", row.Text[static_cast<size_t>(name)]);
        if (list.Kind() == tkPayment) {
            // The cast assumes that every row of a payment list holds a TPayment, whose record
            // gives the reference, bank account and void details.
            const auto& pay = static_cast<const TPayment&>(*row.Tx);
            json.Number("amount", row.Amount);
            json.Text("paymentMethod",
                      row.Text[static_cast<size_t>(list.ColumnOf(lcPaymentMethod))]);
            json.Text("reference", pay.Rec.Reference.Str());
            // bankAccount is written only when the payment names a non-zero account that FindByLRN
            // finds.
            if (const TBank_Account* account = sys.BankAccounts.FindByLRN(pay.Rec.Bank_Account);
                account && pay.Rec.Bank_Account != 0)
                json.Text("bankAccount", account->Rec.Bank_Account_Number.Str());
            json.Boolean("void", row.Voided);
            // The void date and reason appear only on voided payments.
            if (row.Voided) {
                JsonDate(json, "voidDate", pay.Rec.Void_Date);
                json.Text("voidReason", pay.Rec.Void_Reason);
            }
        } else {
            json.Text("reference", row.Tx->GetReference());
            json.Number("amount", row.Amount);
            // A credit note's credit left, positive like its amount.
            json.Number("balance",
                        list.Kind() == tkCreditNote ? MoneyNeg(row.Balance) : row.Balance);
            // Only invoices carry a due date; credit notes do not.
            if (list.Kind() == tkInvoice) JsonDate(json, "dueDate", row.DueDate);
            json.Text("status", TxStatusText(row.Status));
        }
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Result().c_str());
}

int ListCommand(TCompanySession& session, const std::vector<std::string>& raw, TTxKind kind) {
    TCliArgs args(raw, {"company", "filter", "cutoff"}, {"json"});
    // This list takes no positional words, and the error names the first one given.
    if (!args.Positional().empty())
        throw ECliUsage("unexpected argument \"" + args.Positional()[0] + "\"");
    const int cutoff = CutoffArgument(args);
    // The filter word is checked before loading, so a bad word fails early; only a payment filter
    // naming a bank account waits for AccountFilter.
    const std::optional<int> word = FilterWord(args, kind);
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));
    const int filter = word ? *word : AccountFilter(args, sys);
    // The cutoff goes on the system before the list is built, and the filter is set before Rows is
    // called.
    sys.SetCutoffPeriod(cutoff);
    TTransactionList list(sys, kind);
    list.SetFilter(filter);
    const std::vector<TListRow> rows = list.Rows();
    if (args.Flag("json"))
        WriteJson(list, rows);
    else
        PrintGrid(list, rows);
    return 0;
}

} // namespace

int CmdInvoices(TCompanySession& session, const std::vector<std::string>& args) {
    return ListCommand(session, args, tkInvoice);
}

int CmdCreditNotes(TCompanySession& session, const std::vector<std::string>& args) {
    return ListCommand(session, args, tkCreditNote);
}

int CmdPayments(TCompanySession& session, const std::vector<std::string>& args) {
    return ListCommand(session, args, tkPayment);
}
