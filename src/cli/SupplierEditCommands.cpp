/*
 * Adds and edits suppliers, and lists, adds and deletes chart accounts, from the command line.
 * Each command reads and checks all its options before it opens the company, so wrong use changes
 * nothing. For suppliers, TSupplierChanges holds the texts per control and the address lines.
 * These are laid onto the fields of a TSupplierEdit, and SaveSupplier then validates and stores
 * them. Deleting an account asks its questions through TCliQuestions, which answers yes only when
 * --yes is given.
 */
#include "cli/Cli.h"
#include "cli/Json.h"

#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"
#include "transactions/ChartRules.h"
#include "transactions/SupplierEdit.h"

#include <algorithm>
#include <cstdio>
#include <map>

// The supplier dialog and the chart screen from the command line: the same rules and messages,
// with the options in place of the controls.

namespace {

// Answers a question with --yes; without it the question is shown and nothing is done.
class TCliQuestions : public TUserDialogs {
public:
    explicit TCliQuestions(bool yes) : FYes(yes) {}
    bool AskYesNo(const std::string& text) override {
        // Questions go to stderr, so stdout carries only the command's own output.
        if (!FYes) {
            std::fprintf(stderr, "%s\n(not confirmed: add --yes to go ahead)\n",
                         TerminalText(text).c_str());
        }
        return FYes;
    }

private:
    bool FYes;
};

// A text for a field: stored in Windows-1252 and no longer than the control takes. label names
// it in messages ("--name").
std::string FieldText(const std::string& label, const std::string& utf8, int maxLength) {
    std::string ansi = ToAnsi(utf8, label.c_str());
    // A maxLength of 0 or less means no limit. The length is counted after conversion, one byte
    // per character. For example, "café" is 5 bytes in UTF-8 but 4 in Windows-1252, so it fits a
    // limit of 4.
    if (maxLength > 0 && static_cast<int>(ansi.size()) > maxLength)
        throw ECliUsage(label + " takes at most " + std::to_string(maxLength) + " characters");
    return ansi;
}

// The supplier options and the controls they fill.
struct TSupplierOption {
    const char* Name;
    TSupplierControl Control;
};
// Each entry maps an option name, without its "--", to the control it fills. The same table gives
// TCliArgs the option names and gives the length check each field's limit.
constexpr TSupplierOption SupplierOptions[] = {
    {"code", TSupplierControl::Code},       {"name", TSupplierControl::Name},
    {"contact", TSupplierControl::Contact}, {"phone", TSupplierControl::Phone},
    {"fax", TSupplierControl::Fax},         {"email", TSupplierControl::EMail},
    {"website", TSupplierControl::Website}, {"note", TSupplierControl::Notes},
};

// The supplier's fields as the options give them, read before the company is opened so that
// wrong use changes nothing.
struct TSupplierChanges {
    // One text per control, only for the options given.
    std::map<TSupplierControl, std::string> Texts;
    bool AddressGiven = false;
    std::vector<std::string> Address;

    // Controls not given keep the values already in the fields. In an edit, only what the options
    // name is changed. The code goes through SetCode, while the other fields are assigned
    // directly.
    void ApplyTo(TSupplierFields& fields) const {
        for (const auto& [control, text] : Texts) {
            switch (control) {
            case TSupplierControl::Code:
                fields.SetCode(text);
                break;
            case TSupplierControl::Name:
                fields.Name = text;
                break;
            case TSupplierControl::Contact:
                fields.Contact = text;
                break;
            case TSupplierControl::Phone:
                fields.Phone = text;
                break;
            case TSupplierControl::Fax:
                fields.Fax = text;
                break;
            case TSupplierControl::EMail:
                fields.EMail = text;
                break;
            case TSupplierControl::Website:
                fields.Website = text;
                break;
            case TSupplierControl::Notes:
                fields.Notes = text;
                break;
            // The address controls never appear in Texts; they are set from Address below.
            default:
                break;
            }
        }
        // The address is given as a whole: lines not given are emptied.
        if (AddressGiven)
            for (std::size_t i = 0; i < fields.Address.size(); ++i)
                fields.Address[i] = i < Address.size() ? Address[i] : std::string();
    }
};

// The parsed arguments, without the --address options, together with the changes read from them.
struct TSupplierArgs {
    TCliArgs Args;
    TSupplierChanges Changes;
};

// Reads the supplier options; every --address adds a line (at most four).
TSupplierArgs ReadSupplierArgs(const std::vector<std::string>& raw) {
    TSupplierChanges changes;
    std::vector<std::string> rest;
    // Every address line is held to the length of the first address line.
    const int lineLength = SupplierFieldLength(TSupplierControl::Address1);
    // --address may be given more than once. It is taken out here, and only the rest reaches
    // TCliArgs.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        std::string value;
        if (a == "--address") {
            // A trailing --address with nothing after it is wrong use.
            if (i + 1 >= raw.size()) throw ECliUsage("--address needs a value");
            // The next argument is taken as the line even when it begins with "--".
            value = raw[++i];
        } else if (a.rfind("--address=", 0) == 0) {
            // 10 is the length of "--address=".
            value = a.substr(10);
        } else {
            rest.push_back(a);
            continue;
        }
        // A fifth --address is refused, not dropped.
        if (changes.Address.size() == 4) throw ECliUsage("--address is given at most 4 times");
        changes.AddressGiven = true;
        changes.Address.push_back(FieldText("--address", value, lineLength));
    }
    // "company" plus the eight supplier options.
    std::vector<std::string> names{"company"};
    for (const TSupplierOption& o : SupplierOptions)
        names.emplace_back(o.Name);
    TCliArgs args(rest, names, {});
    for (const TSupplierOption& o : SupplierOptions)
        if (std::optional<std::string> v = args.Value(o.Name))
            changes.Texts[o.Control] =
                FieldText(std::string("--") + o.Name, *v, SupplierFieldLength(o.Control));
    return {std::move(args), std::move(changes)};
}

// Validates and stores, as "&Save" does; a failure is the command's failure.
void SaveSupplier(TSupplierEdit& edit) {
    // Store runs only when Validate returns no failure.
    if (std::optional<TSupplierFailure> failure = edit.Validate())
        throw ECliFailure(TerminalText(failure->Message));
    edit.Store();
}

} // namespace

// Needs --code and --name; the other fields are optional. On success it prints the new supplier's
// LRN.
int CmdAddSupplier(TCompanySession& session, const std::vector<std::string>& raw) {
    auto [args, changes] = ReadSupplierArgs(raw);
    if (!args.Positional().empty())
        throw ECliUsage("unexpected argument \"" + args.Positional().front() + "\"");
    // Both checks come before the company is opened.
    if (!args.Value("code")) throw ECliUsage("--code is needed: the new supplier's code");
    if (!args.Value("name")) throw ECliUsage("--name is needed: the new supplier's name");
    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = OpenCompanyForChange(session, guid);
    TSupplierEdit edit(sys);
    changes.ApplyTo(edit.Fields);
    SaveSupplier(edit);
    std::printf("%d\n", edit.Supplier().GetLRN());
    return 0;
}

// The first word names the supplier to change. A --code option here sets a new code through
// SetCode.
int CmdEditSupplier(TCompanySession& session, const std::vector<std::string>& raw) {
    auto [args, changes] = ReadSupplierArgs(raw);
    const std::string code = ToAnsi(args.Required(0, "the supplier's code"), "The code");
    if (args.Positional().size() > 1)
        throw ECliUsage("unexpected argument \"" + args.Positional()[1] + "\"");
    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = OpenCompanyForChange(session, guid);
    tSupplier* supplier = sys.Suppliers.FindByCode(code);
    // The code is shown in UTF-8, as the user typed it.
    if (!supplier) throw ECliFailure("There is no supplier with the code \"" + ToUtf8(code) + "\"");
    TSupplierEdit edit(sys, *supplier);
    changes.ApplyTo(edit.Fields);
    SaveSupplier(edit);
    return 0;
}

// Lists the chart in its own order. With --json it prints an array of objects holding code,
// description and postingAllowed; otherwise it prints aligned lines.
int CmdAccounts(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"json"});
    if (!args.Positional().empty())
        throw ECliUsage("unexpected argument \"" + args.Positional().front() + "\"");
    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = LoadCompanyForReading(session, guid);
    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (const Account_Rec* account : sys.Chart) {
            json.BeginObject();
            json.Text("code", account->Account_Code.View());
            json.Text("description", account->Account_Description.View());
            json.Boolean("postingAllowed", account->Posting_Allowed);
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        return 0;
    }
    // Width example: with the codes "100" and "2000" the width is 4. "100" is then followed by 1 +
    // 2 spaces, and every description starts in the same column.
    int width = 0;
    for (const Account_Rec* account : sys.Chart)
        width = std::max(width, account->Account_Code.Length());
    for (const Account_Rec* account : sys.Chart) {
        std::string line = account->Account_Code.Str();
        // This is never negative, since width is the longest code.
        line.append(static_cast<std::size_t>(width - account->Account_Code.Length()) + 2, ' ');
        line += account->Account_Description.Str();
        if (!account->Posting_Allowed) line += "  (no posting)";
        // The line is built in Windows-1252 and converted as a whole.
        std::printf("%s\n", ToUtf8(line).c_str());
    }
    return 0;
}

// Needs the code as the first word and --description. Posting is allowed unless --no-posting is
// given.
int CmdAddAccount(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "description"}, {"no-posting"});
    TAccountFields fields;
    fields.Code = ToAnsi(args.Required(0, "the account code"), "The account code");
    if (args.Positional().size() > 1)
        throw ECliUsage("unexpected argument \"" + args.Positional()[1] + "\"");
    const int codeLength = AccountFieldLength(TAccountControl::Code);
    // The limit is checked on the trimmed code, so spaces around it are not counted.
    if (static_cast<int>(TrimText(fields.Code).size()) > codeLength)
        throw ECliUsage("the account code takes at most " + std::to_string(codeLength) +
                        " characters");
    std::optional<std::string> description = args.Value("description");
    if (!description) throw ECliUsage("--description is needed: the account's description");
    fields.Description =
        FieldText("--description", *description, AccountFieldLength(TAccountControl::Description));
    fields.PostingAllowed = !args.Flag("no-posting");
    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = OpenCompanyForChange(session, guid);
    TAccountEdit edit(sys);
    edit.Fields = fields;
    if (std::optional<TAccountFailure> failure = edit.Validate())
        throw ECliFailure(TerminalText(failure->Message));
    edit.Store();
    // Store alone is followed here by SaveCompany, which writes the company.
    sys.SaveCompany();
    return 0;
}

int CmdDeleteAccount(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"yes"});
    const std::string code = ToAnsi(args.Required(0, "the account code"), "The code");
    if (args.Positional().size() > 1)
        throw ECliUsage("unexpected argument \"" + args.Positional()[1] + "\"");
    std::string guid = ResolveCompany(session, args.Value("company"));
    TCreditorsSystem& sys = OpenCompanyForChange(session, guid);
    // Letter case counts: another case is another account.
    Account_Rec* account = sys.Chart.FindByCode(code);
    // FindByCode may return an account whose code differs only in letter case. For example, "abc"
    // finding "ABC" is treated as not found.
    if (!account || account->Account_Code.View() != code)
        throw ECliFailure("There is no account with the code \"" + ToUtf8(code) + "\"");
    TCliQuestions questions(args.Flag("yes"));
    TChartRules chart(sys);
    // A refused or unconfirmed delete ends with 1, and the company is not saved.
    if (!chart.DeleteAccount(*account, questions)) return 1;
    sys.SaveCompany();
    return 0;
}
