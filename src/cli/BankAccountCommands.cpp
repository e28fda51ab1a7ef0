/*
 * Implements the command-line commands that list, add, edit and delete bank accounts and payment
 * methods. Each command reads its options and converts their texts to Windows-1252 before it opens
 * the company. It then drives the same screen and edit objects as the dialogs, which turns a
 * failed check into an ECliFailure. The company is saved only after a successful store or delete.
 * Listing commands load the company for reading only, and print either an aligned table or, with
 * --json, a JSON array.
 */
#include "cli/Cli.h"
#include "cli/Json.h"

#include "common/database/Collections.h"
#include "model/crObj.h"
#include "transactions/BankAccounts.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The bank account and payment method set-up from the command line: the same rules and
// messages as the screens, with the options in place of the dialogs' controls. The window
// writes these changes with its next save; a command has no later one, so it saves at once.

namespace {

// The screens' messages go to standard error.
class TCliSetupMessages : public ISetupMessages {
public:
    void ShowInformation(const std::string& caption, const std::string& text) override {
        // The caption is dropped; only the converted text is printed, on a line of its own.
        std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
    }
};

// A text for a field: stored in Windows-1252 and no longer than the control takes.
std::string FieldText(const std::string& label, const std::string& utf8, int maxLength) {
    // The conversion comes first, so the limit counts Windows-1252 bytes: "é" is two bytes in
    // UTF-8 but one here.
    std::string ansi = ToAnsi(utf8, label.c_str());
    if (static_cast<int>(ansi.size()) > maxLength)
        throw ECliUsage(label + " takes at most " + std::to_string(maxLength) + " characters");
    return ansi;
}

// The options of the bank account dialog, read before the company is opened so that wrong use
// changes nothing.
struct TAccountOptions {
    // An option that is not given stays empty, so the edit keeps the value it loaded for that
    // field.
    std::optional<std::string> Number, Name, Method;
};

TAccountOptions ReadAccountOptions(const TCliArgs& args) {
    TAccountOptions o;
    if (auto v = args.Value("number"))
        o.Number = FieldText("--number", *v, BankAccountFieldLength(TBankAccountControl::Number));
    if (auto v = args.Value("name"))
        o.Name = FieldText("--name", *v, BankAccountFieldLength(TBankAccountControl::Name));
    // No length check here: the name is only matched against existing methods.
    if (auto v = args.Value("method")) o.Method = ToAnsi(*v, "--method");
    return o;
}

// The method combo's item of that name: the exact name, else the one name equal to it without
// regard to letter case (the list holds no two of those).
TPaymentMethod* ComboItem(const std::vector<TPaymentMethod*>& items, const std::string& name) {
    // The exact pass runs first; the second pass lets "cheque" find "Cheque".
    for (TPaymentMethod* m : items)
        if (m->Rec.Payment_Method.View() == name) return m;
    for (TPaymentMethod* m : items)
        if (CompareTextNoCase(m->Rec.Payment_Method.View(), name) == 0) return m;
    return nullptr;
}

TPaymentMethod* MethodByName(TCreditorsSystem& sys, const std::string& name) {
    // Copies every method of the company, not just those the combo offers, so that a refusal can
    // say why.
    std::vector<TPaymentMethod*> all(sys.PaymentMethods.begin(), sys.PaymentMethods.end());
    return ComboItem(all, name);
}

// Fills the dialog's controls from the options, as the user would.
void ApplyAccountOptions(TCreditorsSystem& sys, TBankAccountEdit& edit, const TAccountOptions& o) {
    if (o.Number) edit.Fields.Number = *o.Number;
    if (o.Name) edit.Fields.Name = *o.Name;
    if (!o.Method) return;
    // Only a method the dialog's combo offers can be chosen for an account.
    if (TPaymentMethod* m = ComboItem(edit.MethodItems(), *o.Method)) {
        edit.Fields.PaymentMethod = m->Rec.LRN;
        return;
    }
    // The name is not in the combo, so the whole list tells a Cash method apart from a name that
    // does not exist.
    const TPaymentMethod* other = MethodByName(sys, *o.Method);
    if (other && other->IsCash())
        throw ECliUsage("--method: a bank account cannot have the payment method \"Cash\"");
    throw ECliUsage("--method: there is no payment method \"" + ToUtf8(*o.Method) + "\"");
}

// "&OK": a failed check is the command's failure, with the dialog's message (an alert hint,
// which shows its text as it is).
void SaveAccount(TBankAccountEdit& edit) {
    // On a failed check the exception skips Store, so the account is left as it was and the caller
    // never saves.
    if (std::optional<TBankAccountFailure> failure = edit.Validate())
        throw ECliFailure(ToUtf8(failure->Message));
    edit.Store();
}

void SaveMethod(TPaymentMethodEdit& edit) {
    if (std::optional<TPaymentMethodFailure> failure = edit.Validate())
        throw ECliFailure(ToUtf8(failure->Message));
    edit.Store();
}

// Letter case counts: two accounts may differ only in it.
TBank_Account& AccountByNumber(TCreditorsSystem& sys, const std::string& utf8Number) {
    const std::string number = ToAnsi(utf8Number, "The account number");
    // A longer text would be cut to the field's length by the look-up.
    TBank_Account* a = sys.BankAccounts.FindByNumber(number);
    // The stored number must equal the given text exactly. This rejects an account found only
    // through the look-up's cutting of a longer number.
    if (!a || a->Rec.Bank_Account_Number.View() != number)
        throw ECliFailure("There is no bank account with the number \"" + utf8Number + "\"");
    return *a;
}

TPaymentMethod& ExistingMethod(TCreditorsSystem& sys, const std::string& utf8Name) {
    // Matched as the combo does: the exact name first, then without regard to letter case.
    TPaymentMethod* m = MethodByName(sys, ToAnsi(utf8Name, "The payment method"));
    if (!m) throw ECliFailure("There is no payment method \"" + utf8Name + "\"");
    return *m;
}

// The screens offer neither editing nor deleting for the methods every company starts with.
void RefuseStartingMethod(const TPaymentMethod& method, const char* what) {
    // Allow_Edit is false for the starting methods; either kind of change is refused before any
    // edit object exists.
    if (!method.Rec.Allow_Edit)
        throw ECliFailure("The payment method '" + ToUtf8(method.GetName()) +
                          "' is one every company starts with and cannot be " + what);
}

} // namespace

int CmdBankAccounts(TCompanySession& session, const std::vector<std::string>& raw) {
    // Takes --company as a value and --json as a flag; NoMoreWords below allows no positional
    // words.
    TCliArgs args(raw, {"company"}, {"json"});
    NoMoreWords(args, 0);
    // A listing takes no lock, so it works while the program has the company open.
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));
    TBankAccountsScreen screen(sys);
    const std::vector<TBankAccountRow> rows = screen.Rows();
    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (const TBankAccountRow& row : rows) {
            const Bank_Account_Rec& rec = row.Account->Rec;
            json.BeginObject();
            json.Number("LRN", rec.LRN);
            // The number, name and method are the texts the grid shows; the record numbers and
            // last cheque number are raw values.
            json.Text("number", row.Text[bcNumber]);
            json.Text("name", row.Text[bcName]);
            json.Number("paymentMethodLRN", rec.Payment_Method_LRN);
            json.Text("paymentMethod", row.Text[bcMethod]);
            json.Number("lastChequeNumber", rec.Last_Cheque_Number);
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        return 0;
    }
    std::vector<std::string> titles;
    // Titles come from the screen's own column list, and every column is left-aligned.
    for (const TGridColumnInfo& c : TBankAccountsScreen::Columns())
        titles.push_back(c.Title);
    std::vector<std::vector<std::string>> cells;
    for (const TBankAccountRow& row : rows)
        cells.emplace_back(row.Text.begin(), row.Text.end());
    PrintTable(titles, std::vector<bool>(titles.size(), false), cells);
    return 0;
}

int CmdAddBankAccount(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "number", "name", "method"}, {});
    NoMoreWords(args, 0);
    // Usage errors are raised here, before OpenCompanyForChange, so wrong use never takes the
    // lock.
    const TAccountOptions options = ReadAccountOptions(args);
    // A new account needs both a number and a name; its payment method may be left to the edit's
    // default.
    if (!options.Number) throw ECliUsage("--number is needed: the new account's number");
    if (!options.Name) throw ECliUsage("--name is needed: the new account's name");
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TBankAccountEdit edit(sys);
    ApplyAccountOptions(sys, edit, options);
    SaveAccount(edit);
    sys.SaveCompany();
    // Prints the new account's record number, so scripts can refer to it.
    std::printf("%d\n", edit.Account().GetLRN());
    return 0;
}

int CmdEditBankAccount(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "number", "name", "method"}, {});
    const std::string& number = args.Required(0, "the account number");
    NoMoreWords(args, 1);
    const TAccountOptions options = ReadAccountOptions(args);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    // The edit starts from this account's values; ApplyAccountOptions overwrites only the options
    // that were given.
    TBankAccountEdit edit(sys, AccountByNumber(sys, number));
    ApplyAccountOptions(sys, edit, options);
    SaveAccount(edit);
    sys.SaveCompany();
    return 0;
}

int CmdDeleteBankAccount(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    const std::string& number = args.Required(0, "the account number");
    NoMoreWords(args, 1);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TBankAccountsScreen screen(sys);
    // Selects just the named account, as a user clicking its row would.
    screen.Select({&AccountByNumber(sys, number)});
    TCliSetupMessages messages;
    // The screen may refuse the delete and say why on standard error; any outcome but sdDeleted
    // exits with 1 and saves nothing.
    if (screen.Delete(messages) != sdDeleted) return 1;
    sys.SaveCompany();
    return 0;
}

int CmdPaymentMethods(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"json"});
    NoMoreWords(args, 0);
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));
    TPaymentMethodsScreen screen(sys);
    const std::vector<TPaymentMethodRow> rows = screen.Rows();
    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (const TPaymentMethodRow& row : rows) {
            json.BeginObject();
            json.Number("LRN", row.Method->GetLRN());
            json.Text("name", row.Name);
            // Editable tells whether the screens would let the user change or delete this method.
            json.Boolean("editable", row.Editable);
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        return 0;
    }
    std::vector<std::vector<std::string>> cells;
    for (const TPaymentMethodRow& row : rows)
        cells.push_back({row.Name});
    // A single left-aligned column holding the method's name.
    PrintTable({TPaymentMethodsScreen::Column().Title}, {false}, cells);
    return 0;
}

int CmdAddPaymentMethod(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    // The name is checked against the field's length before the company is opened.
    const std::string name =
        FieldText("The payment method", args.Required(0, "the payment method's name"),
                  PaymentMethodFieldLength);
    NoMoreWords(args, 1);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPaymentMethodEdit edit(sys);
    edit.Name = name;
    SaveMethod(edit);
    sys.SaveCompany();
    // Prints the new method's record number.
    std::printf("%d\n", edit.Method().GetLRN());
    return 0;
}

int CmdEditPaymentMethod(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "name"}, {});
    const std::string& which = args.Required(0, "the payment method's name");
    NoMoreWords(args, 1);
    std::optional<std::string> newName = args.Value("name");
    // Edit has only the name to change, so --name is required.
    if (!newName) throw ECliUsage("--name is needed: the payment method's new name");
    const std::string name = FieldText("--name", *newName, PaymentMethodFieldLength);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPaymentMethod& method = ExistingMethod(sys, which);
    // Only a method that the screens would let the user edit gets this far.
    RefuseStartingMethod(method, "edited");
    TPaymentMethodEdit edit(sys, method);
    edit.Name = name;
    SaveMethod(edit);
    sys.SaveCompany();
    return 0;
}

int CmdDeletePaymentMethod(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    const std::string& which = args.Required(0, "the payment method's name");
    NoMoreWords(args, 1);
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPaymentMethod& method = ExistingMethod(sys, which);
    // The check comes before selection, so the screen's own delete never sees a starting method.
    RefuseStartingMethod(method, "deleted");
    TPaymentMethodsScreen screen(sys);
    screen.Select({&method});
    TCliSetupMessages messages;
    // Same outcome handling as deleting a bank account: anything but sdDeleted exits with 1,
    // unsaved.
    if (screen.Delete(messages) != sdDeleted) return 1;
    sys.SaveCompany();
    return 0;
}
