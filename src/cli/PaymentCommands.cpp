#include "cli/Cli.h"

#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "transactions/PaymentEntry.h"

#include <cstdio>
#include <string>
#include <vector>

// Payment entry from the command line: each option does what a click or a typed amount does
// on the payment screen, in the order given, and the screen's checks decide what is posted.

namespace {

// The value options in the order given (TCliArgs keeps only the last of each). The arguments
// have passed TCliArgs already, so every option is known and has its value.
std::vector<std::pair<std::string, std::string>>
OrderedValues(const std::vector<std::string>& raw, const std::vector<std::string>& valueOptions) {
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        if (a.compare(0, 2, "--") != 0 || a == "--") continue;
        std::string name = a.substr(2), value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < raw.size()) {
            value = raw[i + 1];
        }
        for (const std::string& known : valueOptions)
            if (known == name) {
                values.emplace_back(name, value);
                if (eq == std::string::npos) ++i;
                break;
            }
    }
    return values;
}

// The reference edit takes at most 12 characters; a script is told rather than cut short.
std::string ReferenceText(const std::string& utf8) {
    std::string ansi = ToAnsi(utf8, "--reference");
    if (static_cast<int>(ansi.size()) > PaymentReferenceEditLength)
        throw ECliUsage("--reference takes at most " + std::to_string(PaymentReferenceEditLength) +
                        " characters");
    return ansi;
}

enum class TGridClick { PayInFull, TypeAmount, UseDiscount, UseCredit };

struct TGridAction {
    TGridClick Click;
    std::string Option;    // "--invoice" ... as given, for messages
    std::string Reference; // Windows-1252
    std::string Shown;     // the reference as given (UTF-8)
    Money Amount = 0;
};

// "--invoice REF" or "--invoice REF=AMOUNT": the text after the last "=" is an amount when it
// reads as one; otherwise the whole value is the reference.
TGridAction InvoiceAction(const std::string& value) {
    TGridAction action{TGridClick::PayInFull, "--invoice", {}, value};
    const size_t eq = value.rfind('=');
    Money amount = 0;
    if (eq != std::string::npos && TextToMoney(value.substr(eq + 1), amount, ",", ".")) {
        action.Click = TGridClick::TypeAmount;
        action.Shown = value.substr(0, eq);
        action.Amount = amount;
    }
    action.Reference = ToAnsi(action.Shown, "--invoice");
    return action;
}

std::vector<TGridAction>
GridActions(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<TGridAction> actions;
    for (const auto& [name, value] : values) {
        if (name == "invoice")
            actions.push_back(InvoiceAction(value));
        else if (name == "use-discount")
            actions.push_back({TGridClick::UseDiscount, "--use-discount",
                               ToAnsi(value, "--use-discount"), value});
        else if (name == "credit-note")
            actions.push_back(
                {TGridClick::UseCredit, "--credit-note", ToAnsi(value, "--credit-note"), value});
    }
    return actions;
}

// The one row whose item has the reference; wrong use when there is none or more than one.
template <class Rows, class ItemOf>
int RowByReference(const Rows& rows, ItemOf itemOf, const TGridAction& action, const char* what) {
    int found = -1, count = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (itemOf(rows[i])->Rec.Reference.View() == action.Reference) {
            if (found < 0) found = static_cast<int>(i);
            ++count;
        }
    if (count == 0)
        throw ECliUsage(action.Option + " \"" + action.Shown + "\": the supplier has no " + what +
                        " with this reference");
    if (count > 1)
        throw ECliUsage(action.Option + " \"" + action.Shown + "\": " + std::to_string(count) +
                        " " + what + "s of the supplier have this reference");
    return found;
}

int InvoiceRowOf(const TPaymentEntry& entry, const TGridAction& action) {
    return RowByReference(
        entry.InvoiceRows(), [](const TInvoiceRow& r) { return r.Invoice; }, action,
        "open invoice");
}

int CreditRowOf(const TPaymentEntry& entry, const TGridAction& action) {
    return RowByReference(
        entry.CreditRows(), [](const TCreditRow& r) { return r.CreditNote; }, action,
        "unused credit note");
}

// Each action as the grid takes a click or a typed amount. A typed amount the grid refuses
// refuses the whole command: the script would otherwise pay a sum it did not ask for.
void ApplyGridAction(TPaymentEntry& entry, const TGridAction& action) {
    switch (action.Click) {
    case TGridClick::PayInFull: {
        const int row = InvoiceRowOf(entry, action);
        if (!entry.InvoiceRows()[static_cast<size_t>(row)].PayInFull)
            entry.ClickInvoiceCheckBox(row, icPayInFull);
        break;
    }
    case TGridClick::TypeAmount: {
        const int row = InvoiceRowOf(entry, action);
        if (std::optional<TPaymentFailure> refused = entry.TypeAmountPaid(row, action.Amount))
            throw ECliFailure(TerminalText(refused->Message) + " (invoice \"" + action.Shown +
                              "\", balance " + ToUtf8(entry.InvoiceCellText(row, icBalance)) + ")");
        break;
    }
    case TGridClick::UseDiscount: {
        const int row = InvoiceRowOf(entry, action);
        if (!entry.CanEditInvoiceCell(row, icUseDiscount))
            throw ECliUsage("--use-discount \"" + action.Shown +
                            "\": the discount of this invoice cannot be used (it has no "
                            "discount, or part of it is paid already)");
        if (!entry.InvoiceRows()[static_cast<size_t>(row)].UseDiscount)
            entry.ClickInvoiceCheckBox(row, icUseDiscount);
        break;
    }
    case TGridClick::UseCredit: {
        const int row = CreditRowOf(entry, action);
        if (!entry.CreditRows()[static_cast<size_t>(row)].UseCredit) entry.ClickCreditCheckBox(row);
        break;
    }
    }
}

TPaymentMethod& MethodByName(TCreditorsSystem& sys, const std::string& utf8Name) {
    // Names are unique without regard to letter case.
    TPaymentMethod key;
    key.Rec.Payment_Method.Assign(ToAnsi(utf8Name, "--method"));
    int index = 0;
    if (!sys.PaymentMethods.Search(&key, index))
        throw ECliUsage("--method: there is no payment method \"" + utf8Name + "\"");
    return *sys.PaymentMethods.At(index);
}

// --bank-account acts as choosing the account (its default method follows), then --method as
// choosing the method. A method the screen would not keep (anything but "Cash" without a bank
// account) is refused rather than silently replaced.
void ApplyMethodOptions(TCreditorsSystem& sys, TPaymentEntry& entry, const TCliArgs& args) {
    if (std::optional<std::string> number = args.Value("bank-account")) {
        TBank_Account* account = sys.BankAccounts.FindByNumber(ToAnsi(*number, "--bank-account"));
        if (!account)
            throw ECliUsage("--bank-account: there is no bank account with the number \"" +
                            *number + "\"");
        entry.ChooseBankAccount(account);
    }
    if (std::optional<std::string> name = args.Value("method")) {
        TPaymentMethod& method = MethodByName(sys, *name);
        entry.ChoosePaymentMethod(&method);
        if (entry.PaymentMethod() != &method)
            throw ECliUsage("--method \"" + *name + "\" needs a bank account: " +
                            (sys.BankAccounts.Count() == 0
                                 ? TerminalText(entry.ControlStates().BankAccountHint)
                                 : std::string("choose one with --bank-account")));
    }
}

// The screen's answers for a command: nothing is asked, a failure is printed.
class TCliPaymentDialogs : public IPaymentEntryDialogs {
public:
    bool AskSaveChanges() override { return false; }
    bool ShowFailure(const TPaymentFailure& failure) override {
        std::fprintf(stderr, "%s\n", TerminalText(failure.Message).c_str());
        return false;
    }
};

// A failed check ends the command with its message; nothing is saved.
void Validate(TPaymentEntry& entry) {
    if (std::optional<TPaymentFailure> failure = entry.ValidatePayment())
        throw ECliFailure(TerminalText(failure->Message));
}

} // namespace

int CmdPay(const std::vector<std::string>& raw) {
    const std::vector<std::string> valueOptions = {
        "company",   "supplier", "date",         "method",      "bank-account",
        "reference", "invoice",  "use-discount", "credit-note", "note"};
    TCliArgs args(raw, valueOptions, {});
    NoMoreWords(args, 0);
    // Everything that can be read without the company is read first: wrong use changes nothing.
    const std::vector<TGridAction> actions = GridActions(OrderedValues(raw, valueOptions));
    const Date date = RequiredDate(args, "date");
    const std::optional<std::string> reference = args.Value("reference");
    const std::string referenceText = reference ? ReferenceText(*reference) : std::string();
    const std::optional<std::string> note = args.Value("note");
    const std::string noteText = note ? ToAnsi(*note, "--note") : std::string();

    TCreditorsSystem& sys = OpenCompanyForChange(ResolveCompany(args.Value("company")));
    TPaymentEntry entry(sys);
    if (std::optional<std::string> code = args.Value("supplier")) {
        entry.SelectSupplier(&SupplierByCode(sys, *code));
        ApplyMethodOptions(sys, entry, args);
        for (const TGridAction& action : actions)
            ApplyGridAction(entry, action);
    }
    if (date != NoDate) entry.SetPaymentDate(date);
    entry.SetReference(referenceText);
    entry.NoteChanged(noteText);

    Validate(entry);
    TPayment* posted = entry.PostPayment();
    std::printf("%d\n", posted->Rec.LRN);
    return 0;
}

int CmdEditPayment(const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "method", "bank-account", "reference", "note"}, {});
    const LRN lrn = args.RequiredLRN(0, "the payment LRN");
    NoMoreWords(args, 1);
    const std::optional<std::string> reference = args.Value("reference");
    const std::optional<std::string> note = args.Value("note");
    if (!reference && !note && !args.Value("method") && !args.Value("bank-account"))
        throw ECliUsage("nothing to change: give --method, --bank-account, --reference or --note");
    const std::string referenceText = reference ? ReferenceText(*reference) : std::string();
    const std::string noteText = note ? ToAnsi(*note, "--note") : std::string();

    TCreditorsSystem& sys = OpenCompanyForChange(ResolveCompany(args.Value("company")));
    TPayment* payment = sys.Payments.FindByLRN(lrn);
    if (!payment) throw ECliFailure("There is no payment with the LRN " + std::to_string(lrn));
    TPaymentEntry entry(sys);
    TCliPaymentDialogs dialogs;
    entry.Open(pmEdit, poPaymentList, payment, dialogs);
    ApplyMethodOptions(sys, entry, args);
    if (reference) entry.SetReference(referenceText);
    if (note) entry.NoteChanged(noteText);

    Validate(entry);
    entry.PostPayment();
    return 0;
}
