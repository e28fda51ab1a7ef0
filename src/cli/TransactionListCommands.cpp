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

size_t DisplayWidth(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The grid as aligned columns of text, titles first.
void PrintGrid(const TTransactionList& list, const std::vector<TListRow>& rows) {
    const auto& columns = list.Columns();
    const size_t count = columns.size();
    std::vector<std::vector<std::string>> lines;
    lines.emplace_back();
    for (const TListColumnInfo& c : columns)
        lines.back().push_back(ToUtf8(c.Title));
    for (const TListRow& row : rows) {
        lines.emplace_back();
        for (size_t c = 0; c < count; ++c)
            lines.back().push_back(ToUtf8(row.Text[c]));
    }
    std::vector<size_t> widths(count, 0);
    for (const auto& line : lines)
        for (size_t c = 0; c < count; ++c)
            widths[c] = std::max(widths[c], DisplayWidth(line[c]));
    for (const auto& line : lines) {
        std::string out;
        for (size_t c = 0; c < count; ++c) {
            const std::string pad(widths[c] - DisplayWidth(line[c]), ' ');
            if (c > 0) out += "  ";
            out += columns[c].RightAligned ? pad + line[c] : line[c] + pad;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        std::printf("%s\n", out.c_str());
    }
}

int CutoffArgument(const TCliArgs& args) {
    const std::string value = args.Value("cutoff").value_or("all");
    if (value == "all") return cpAllData;
    if (value == "3") return cpThreeMonths;
    if (value == "6") return cpSixMonths;
    if (value == "12") return cpTwelveMonths;
    throw ECliUsage("--cutoff takes all, 3, 6 or 12");
}

void JsonDate(TJsonWriter& json, const char* key, Date date) {
    if (date > 0) json.Text(key, DateToIsoText(date));
}

// The filter words of a kind, in the order of the screen's filter items.
const std::vector<std::string>& FilterWords(TTxKind kind) {
    static const std::vector<std::string> invoices = {"all", "unpaid", "paid", "part-paid"};
    static const std::vector<std::string> credits = {"all", "available", "used"};
    static const std::vector<std::string> payments = {"all", "cash", "voided"};
    return kind == tkInvoice ? invoices : kind == tkCreditNote ? credits : payments;
}

// The filter item a word of --filter names; none for a payment filter that names a bank
// account (looked up once the company is loaded).
std::optional<int> FilterWord(const TCliArgs& args, TTxKind kind) {
    const std::string value = args.Value("filter").value_or("all");
    const std::vector<std::string>& words = FilterWords(kind);
    auto word = std::find(words.begin(), words.end(), value);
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
    const std::string number = ToAnsi(value, "The bank account number");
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
            const auto& pay = static_cast<const TPayment&>(*row.Tx);
            json.Number("amount", row.Amount);
            json.Text("paymentMethod",
                      row.Text[static_cast<size_t>(list.ColumnOf(lcPaymentMethod))]);
            json.Text("reference", pay.Rec.Reference.Str());
            if (const TBank_Account* account = sys.BankAccounts.FindByLRN(pay.Rec.Bank_Account);
                account && pay.Rec.Bank_Account != 0)
                json.Text("bankAccount", account->Rec.Bank_Account_Number.Str());
            json.Boolean("void", row.Voided);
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
            if (list.Kind() == tkInvoice) JsonDate(json, "dueDate", row.DueDate);
            json.Text("status", RowStatusText(row.Status));
        }
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Result().c_str());
}

int ListCommand(const std::vector<std::string>& raw, TTxKind kind) {
    TCliArgs args(raw, {"company", "filter", "cutoff"}, {"json"});
    if (!args.Positional().empty())
        throw ECliUsage("unexpected argument \"" + args.Positional()[0] + "\"");
    const int cutoff = CutoffArgument(args);
    const std::optional<int> word = FilterWord(args, kind);
    TCreditorsSystem& sys = LoadCompanyForReading(ResolveCompany(args.Value("company")));
    const int filter = word ? *word : AccountFilter(args, sys);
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

int CmdInvoices(const std::vector<std::string>& args) {
    return ListCommand(args, tkInvoice);
}

int CmdCreditNotes(const std::vector<std::string>& args) {
    return ListCommand(args, tkCreditNote);
}

int CmdPayments(const std::vector<std::string>& args) {
    return ListCommand(args, tkPayment);
}
