#include "cli/Cli.h"

#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "transactions/PaymentEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

// One grid option: the item it names, by reference or by LRN, and what it does to its row.
struct TGridAction {
    TGridAction(TGridClick click, std::string option, const std::string& value,
                std::string reference = std::string())
        : Click(click), Option(std::move(option)), Value(value), Shown(value),
          Reference(std::move(reference)) {}

    TGridClick Click;
    std::string Option;    // "--invoice", "--invoice-lrn" ... as given, for messages
    std::string Value;     // the option's value as given (UTF-8)
    std::string Shown;     // the reference as given (UTF-8)
    std::string Reference; // Windows-1252; empty when the item is named by its LRN
    LRN Lrn = NoLRN;
    Money Amount = 0;
    // "--invoice REF=AMOUNT": the reference before the last "=" and how the text after it reads
    // as an amount (NotAnAmount without an "=").
    TMoneyRead SplitRead = TMoneyRead::NotAnAmount;
    std::string SplitReference, SplitShown, SplitAmountText;
    Money SplitAmount = 0;

    std::string Label() const { return Option + " \"" + Value + "\""; }
};

// "--invoice REF" or "--invoice REF=AMOUNT". Which reading is meant depends on the supplier's
// invoices (a reference may hold "="), so both are kept until the supplier is known.
TGridAction InvoiceAction(const std::string& value) {
    TGridAction action(TGridClick::PayInFull, "--invoice", value, ToAnsi(value, "--invoice"));
    const size_t eq = value.rfind('=');
    if (eq == std::string::npos) return action;
    action.SplitAmountText = value.substr(eq + 1);
    action.SplitRead =
        ReadMoneyAmount(ToAnsi(action.SplitAmountText, "--invoice"), action.SplitAmount, ",", ".");
    action.SplitShown = value.substr(0, eq);
    action.SplitReference = ToAnsi(action.SplitShown, "--invoice");
    return action;
}

// "N" or, where an amount is allowed, "N=AMOUNT": the item named by its LRN.
TGridAction LrnAction(TGridClick click, const std::string& option, const std::string& value,
                      bool amountAllowed) {
    TGridAction action(click, option, value);
    std::string number = value;
    const size_t eq = value.find('=');
    if (amountAllowed && eq != std::string::npos) {
        number = value.substr(0, eq);
        action.Click = TGridClick::TypeAmount;
        action.Amount = CliAmount(value.substr(eq + 1), action.Label());
    }
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || number[0] < '0' || number[0] > '9' || *end || errno == ERANGE || n < 1 ||
        n > 2147483647)
        throw ECliUsage(option + " takes " + (amountAllowed ? "N or N=AMOUNT" : "N") +
                        ", N the LRN, a whole number from 1 up; not \"" + value + "\"");
    action.Lrn = static_cast<LRN>(n);
    return action;
}

std::vector<TGridAction>
GridActions(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<TGridAction> actions;
    for (const auto& [name, value] : values) {
        if (name == "invoice")
            actions.push_back(InvoiceAction(value));
        else if (name == "invoice-lrn")
            actions.push_back(LrnAction(TGridClick::PayInFull, "--invoice-lrn", value, true));
        else if (name == "use-discount")
            actions.emplace_back(TGridClick::UseDiscount, "--use-discount", value,
                                 ToAnsi(value, "--use-discount"));
        else if (name == "use-discount-lrn")
            actions.push_back(
                LrnAction(TGridClick::UseDiscount, "--use-discount-lrn", value, false));
        else if (name == "credit-note")
            actions.emplace_back(TGridClick::UseCredit, "--credit-note", value,
                                 ToAnsi(value, "--credit-note"));
        else if (name == "credit-note-lrn")
            actions.push_back(LrnAction(TGridClick::UseCredit, "--credit-note-lrn", value, false));
    }
    return actions;
}

// The one row whose item the action names (by LRN or by reference); wrong use when there is
// none or, by reference, more than one.
template <class Rows, class ItemOf>
int RowOf(const Rows& rows, ItemOf itemOf, const TGridAction& action, const char* what) {
    int found = -1, count = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TInvoice* item = itemOf(rows[i]);
        if (action.Lrn != NoLRN ? item->Rec.LRN == action.Lrn
                                : item->Rec.Reference.View() == action.Reference) {
            if (found < 0) found = static_cast<int>(i);
            ++count;
        }
    }
    if (action.Lrn != NoLRN) {
        if (count == 0)
            throw ECliUsage(action.Option + " " + std::to_string(action.Lrn) +
                            ": the supplier has no " + what + " with this LRN");
        return found;
    }
    if (count == 0)
        throw ECliUsage(action.Option + " \"" + action.Shown + "\": the supplier has no " + what +
                        " with this reference");
    if (count > 1)
        throw ECliUsage(action.Option + " \"" + action.Shown + "\": " + std::to_string(count) +
                        " " + what + "s of the supplier have this reference; name one with " +
                        action.Option + "-lrn");
    return found;
}

int InvoiceRowOf(const TPaymentEntry& entry, const TGridAction& action) {
    return RowOf(
        entry.InvoiceRows(), [](const TInvoiceRow& r) { return r.Invoice; }, action,
        "open invoice");
}

int CreditRowOf(const TPaymentEntry& entry, const TGridAction& action) {
    return RowOf(
        entry.CreditRows(), [](const TCreditRow& r) { return r.CreditNote; }, action,
        "unused credit note");
}

// The LRNs, in list order, of the supplier's invoices (open or not) with this reference.
std::vector<LRN> InvoicesWithReference(tSupplier& supplier, const std::string& reference) {
    std::vector<LRN> found;
    for (TTxItem* tx : supplier.Transactions())
        if (auto* item = dynamic_cast<TInvoice*>(tx);
            item && item->IsInvoice() && item->Rec.Reference.View() == reference)
            found.push_back(item->Rec.LRN);
    return found;
}

std::string LrnList(const std::vector<LRN>& lrns) {
    std::string text = lrns.size() == 1 ? "LRN " : "LRNs ";
    for (size_t i = 0; i < lrns.size(); ++i)
        text += (i ? ", " : "") + std::to_string(lrns[i]);
    return text;
}

// "--invoice TEXT" where TEXT could be read as REF=AMOUNT: the whole text is a reference when an
// invoice of the supplier has it; the amount is typed on REF only when none has. When both
// readings name an invoice the script must say which: paying the wrong one changes the books.
TGridAction ChooseInvoiceReading(const TPaymentEntry& entry, const TGridAction& given) {
    if (given.Click != TGridClick::PayInFull || given.Lrn != NoLRN ||
        given.SplitRead == TMoneyRead::NotAnAmount || !entry.Supplier())
        return given;
    const std::vector<LRN> whole = InvoicesWithReference(*entry.Supplier(), given.Reference);
    std::vector<LRN> split;
    for (const TInvoiceRow& row : entry.InvoiceRows())
        if (row.Invoice->Rec.Reference.View() == given.SplitReference)
            split.push_back(row.Invoice->Rec.LRN);
    if (!whole.empty() && !split.empty()) {
        const std::string amount = given.SplitRead == TMoneyRead::Ok
                                       ? ToUtf8(entry.TotalText(given.SplitAmount))
                                       : given.SplitAmountText;
        throw ECliUsage(given.Label() + " names two invoices: the invoice \"" + given.Value +
                        "\" (" + LrnList(whole) + ") paid in full, or " + amount +
                        " paid on the invoice \"" + given.SplitShown + "\" (" + LrnList(split) +
                        "); name the one meant with --invoice-lrn N or --invoice-lrn N=AMOUNT");
    }
    if (!whole.empty()) return given;
    if (given.SplitRead != TMoneyRead::Ok)
        RefuseCliAmount(given.SplitRead, given.Label(), given.SplitAmountText);
    TGridAction typed = given;
    typed.Click = TGridClick::TypeAmount;
    typed.Shown = given.SplitShown;
    typed.Reference = given.SplitReference;
    typed.Amount = given.SplitAmount;
    return typed;
}

// Each action as the grid takes a click or a typed amount. A typed amount the grid refuses
// refuses the whole command: the script would otherwise pay a sum it did not ask for.
void ApplyGridAction(TPaymentEntry& entry, const TGridAction& given) {
    const TGridAction action = ChooseInvoiceReading(entry, given);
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
            throw ECliFailure(
                TerminalText(refused->Message) + " (invoice \"" +
                ToUtf8(entry.InvoiceRows()[static_cast<size_t>(row)].Invoice->GetReference()) +
                "\", balance " + ToUtf8(entry.InvoiceCellText(row, icBalance)) + ")");
        break;
    }
    case TGridClick::UseDiscount: {
        const int row = InvoiceRowOf(entry, action);
        if (!entry.CanEditInvoiceCell(row, icUseDiscount))
            throw ECliUsage(action.Label() +
                            ": the discount of this invoice cannot be used (it has no "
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

int CmdPay(TCompanySession& session, const std::vector<std::string>& raw) {
    const std::vector<std::string> valueOptions = {
        "company",     "supplier",        "date",        "method",       "bank-account",
        "reference",   "invoice",         "invoice-lrn", "use-discount", "use-discount-lrn",
        "credit-note", "credit-note-lrn", "note"};
    TCliArgs args(raw, valueOptions, {});
    NoMoreWords(args, 0);
    // Everything that can be read without the company is read first: wrong use changes nothing.
    const std::vector<TGridAction> actions = GridActions(OrderedValues(raw, valueOptions));
    const Date date = RequiredDate(args, "date");
    const std::optional<std::string> reference = args.Value("reference");
    const std::string referenceText = reference ? ReferenceText(*reference) : std::string();
    const std::optional<std::string> note = args.Value("note");
    const std::string noteText = note ? ToAnsi(*note, "--note") : std::string();

    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPaymentEntry entry(sys);
    if (std::optional<std::string> code = args.Value("supplier")) {
        entry.SelectSupplier(&SupplierByCode(sys, *code));
        // Said before its invoices are looked for: such a supplier is not paid at all.
        if (std::optional<TPaymentFailure> refused = entry.ValidateSupplier())
            throw ECliFailure(TerminalText(refused->Message));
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

int CmdEditPayment(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "method", "bank-account", "reference", "note"}, {});
    const LRN lrn = args.RequiredLRN(0, "the payment LRN");
    NoMoreWords(args, 1);
    const std::optional<std::string> reference = args.Value("reference");
    const std::optional<std::string> note = args.Value("note");
    if (!reference && !note && !args.Value("method") && !args.Value("bank-account"))
        throw ECliUsage("nothing to change: give --method, --bank-account, --reference or --note");
    const std::string referenceText = reference ? ReferenceText(*reference) : std::string();
    const std::string noteText = note ? ToAnsi(*note, "--note") : std::string();

    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPayment* payment = sys.Payments.FindByLRN(lrn);
    if (!payment) throw ECliFailure("There is no payment with the LRN " + std::to_string(lrn));
    // The lists offer no edit for it; the screen would only show it.
    if (std::string reason = TCreditorsSystem::PaymentLockReason(*payment); !reason.empty())
        throw ECliFailure("Payment " + std::to_string(lrn) +
                          " cannot be edited: " + TerminalText(reason));
    TPaymentEntry entry(sys);
    TCliPaymentDialogs dialogs;
    entry.Open(TEntryMode::Edit, TEntryOrigin::TransactionList, payment, dialogs);
    ApplyMethodOptions(sys, entry, args);
    if (reference) entry.SetReference(referenceText);
    if (note) entry.NoteChanged(noteText);

    Validate(entry);
    entry.PostPayment();
    return 0;
}
