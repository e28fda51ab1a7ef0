/*
 * Keeps the command-line program's help as static tables of options, commands and manual sections,
 * and hands them out through one accessor. CliHelp builds a single TProgramHelp on its first call
 * from the program's texts and these three arrays, so every caller gets a reference to the same
 * object. The arrays have static storage in an anonymous namespace, so the object built from them
 * can use them for the whole run. The COMPANIES text and the exit statuses describe behaviour that
 * the command handlers implement.
 */
#include "cli/CliHelp.h"

namespace {

// Each entry is the option's spelling, the placeholder for its value and a one-line description.
// The placeholder is empty when the option takes no value. The program description below says
// these options may come before or after the command.
const TOptionHelp Options[] = {
    {"--data-dir", "DIR", "the data folder for this run"},
    {"--session-date", "DATE", "the session date (YYYY-MM-DD or dd/mm/yyyy)"},
    {"--wait", "SECONDS", "longest wait for a company that is in use"},
    {"--help", "", "show this help; after a command, that command's help"},
    {"--version", "", "show the product name, version and build"},
};

// Each entry is a command word, its argument synopsis and its description. In a synopsis, [x] is
// optional, a|b is a choice, "..." may repeat and upper-case words stand for values. A description
// may hold '\n'. The text after its first line carries extra detail, such as the report names and
// report options, the supplier options, and how pay and add-invoice read their repeated options in
// order. The handlers list their accepted options separately in their own TCliArgs calls (see
// CmdCompanies), so a renamed option must be changed in both places.
const TCommandHelp Commands[] = {
    {"companies", "[--json]", "list the companies of the data folder"},
    {"new-company", "NAME", "create a company; prints its identifier"},
    {"new-identity", "--company FOLDER",
     "give a company (a folder copied by hand) an identifier of its own; prints it"},
    {"show", "[--company C]", "the company as JSON"},
    {"check", "FILE", "verify a company data file"},
    {"demo", "[--suppliers N] [--invoices N] [--seed S] [--name NAME]",
     "create a company filled with sample data"},
    {"delete-transaction", "LRN --yes [--company C]",
     "delete an unpaid invoice or unused credit note"},
    {"void-payment", "LRN --reason TEXT [--company C]", "void a payment"},
    {"report", "NAME --format pdf|csv|xlsx [--output FILE] [--company C] [report options]",
     "make a report as a file; prints the file's name\n"
     "NAME: supplier-list, aging-summary, aging-detail, unpaid-invoices, invoices-due, "
     "paid-invoices, transaction-list, payments-summary, payments-detail, credit-notes\n"
     "report options: --as-at DATE, --basis due|invoice, --include-notes, --supplier CODE, "
     "--from DATE, --to DATE, --days N, --order supplier|date, --bank-account NUMBER|cash|all"},
    {"import", "suppliers|chart FILE [--company C] [--yes]",
     "preview a CSV import; import it with --yes"},
    {"backup", "[--company C | --all] [--to DIR]", "back companies up to zip archives"},
    {"backups", "[--from DIR]", "the backups a restore would offer"},
    {"restore", "[--company C] [--from DIR] [--yes]", "restore a company from its backup"},
    {"add-supplier", "--code CODE --name NAME [supplier options] [--company C]",
     "add a supplier; prints its LRN"},
    {"edit-supplier", "CODE [--code NEW] [--name NAME] [supplier options] [--company C]",
     "change the options given; --address replaces the whole address\n"
     "supplier options: --address LINE (up to 4 times), --contact TEXT, --phone TEXT, "
     "--fax TEXT, --email ADDRESS, --website ADDRESS, --note TEXT"},
    {"accounts", "[--json] [--company C]", "the chart of accounts"},
    {"add-account", "CODE --description TEXT [--no-posting] [--company C]",
     "add an account to the chart"},
    {"delete-account", "CODE [--yes] [--company C]", "delete an account of the chart"},
    {"suppliers", "[--filter all|current|overdue|deleted] [--json] [--company C]",
     "the suppliers with what they are owed"},
    {"transactions", "CODE [--show-voided] [--cutoff all|3|6|12] [--json] [--company C]",
     "a supplier's transactions with the running balance"},
    {"delete-supplier", "CODE [--yes] [--company C]", "delete a supplier, or mark it deleted"},
    {"undelete-supplier", "CODE [--company C]", "make a supplier marked deleted active again"},
    {"bank-accounts", "[--json] [--company C]", "the bank accounts with their payment methods"},
    {"add-bank-account", "--number NUMBER --name NAME [--method NAME] [--company C]",
     "add a bank account; prints its LRN"},
    {"edit-bank-account", "NUMBER [--number NEW] [--name NAME] [--method NAME] [--company C]",
     "change the options given; the last cheque number starts again at 0"},
    {"delete-bank-account", "NUMBER [--company C]",
     "delete a bank account no payment was made from"},
    {"payment-methods", "[--json] [--company C]", "the payment methods"},
    {"add-payment-method", "NAME [--company C]", "add a payment method; prints its LRN"},
    {"edit-payment-method", "NAME --name NEW [--company C]",
     "rename a payment method that a user added"},
    {"delete-payment-method", "NAME [--company C]",
     "delete a payment method that a user added and no bank account or payment uses"},
    {"pay",
     "--supplier CODE [--date DATE] [--method NAME] [--bank-account NUMBER] [--reference REF] "
     "[--invoice REF]... [--invoice REF=AMOUNT]... [--use-discount REF]... "
     "[--credit-note REF]... [--invoice-lrn N[=AMOUNT]]... [--use-discount-lrn N]... "
     "[--credit-note-lrn N]... [--note TEXT] [--company C]",
     "pay a supplier; prints the payment's LRN\n"
     "In the order given, --invoice ticks \"Pay in Full\", REF=AMOUNT types the amount paid, "
     "--use-discount ticks \"Use Discount\", --credit-note ticks \"Use Credit\". The -lrn forms "
     "name the invoice or credit note by its LRN (as the invoice list shows it), as when references repeat "
     "or hold \"=\": REF=AMOUNT is read so only when no invoice of the supplier has the whole "
     "text as its reference, and refused when both readings name an invoice."},
    {"edit-payment",
     "LRN [--method NAME] [--bank-account NUMBER] [--reference REF] [--note TEXT] "
     "[--company C]",
     "change what a posted payment allows"},
    {"add-invoice",
     "[--supplier CODE] [--date DATE] [--reference REF] [--total AMOUNT] [--tax AMOUNT] "
     "[--due DATE] [--net|--gross] [--discount-due AMOUNT --discount-date DATE] "
     "[--line \"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\"]... [--note TEXT] [--company C]",
     "enter an invoice as on its screen; prints its LRN\n"
     "The fields are typed in the screen's order, then each --line into the next row (a "
     "line's tax follows pro rata unless TAX is given). A field left out stays empty, except "
     "the date (the session date) and the mode (the supplier's). Lines that do not add up to "
     "the header leave a row to code, which stops the save.\n"
     "AMOUNT: 1234.56, 1,234.56 or $1,234.56, at most two decimals and at most "
     "10,000,000,000.00; DATE: YYYY-MM-DD or dd/mm/yyyy."},
    {"add-credit-note",
     "[--supplier CODE] [--date DATE] [--reference REF] [--total AMOUNT] [--tax AMOUNT] "
     "[--net|--gross] [--line \"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\"]... [--note TEXT] "
     "[--company C]",
     "enter a credit note as add-invoice enters an invoice; prints its LRN"},
    {"edit-invoice", "LRN [options of add-invoice] [--no-discount]",
     "retype the fields given of an unpaid invoice; --net/--gross converts lines that add up, "
     "--line replaces all lines"},
    {"edit-credit-note", "LRN [options of add-credit-note]",
     "the same for a credit note not yet used"},
    {"invoices",
     "[--filter all|unpaid|paid|part-paid] [--cutoff all|3|6|12] [--json] "
     "[--company C]",
     "the invoice list"},
    {"credit-notes", "[--filter all|available|used] [--cutoff all|3|6|12] [--json] [--company C]",
     "the credit note list"},
    {"payments",
     "[--filter all|cash|voided|ACCOUNT-NUMBER] [--cutoff all|3|6|12] [--json] [--company C]",
     "the payment list"},
};

// Extra manual-page sections, each a heading and its text. In ENVIRONMENT and FILES, each
// '\n'-separated line is a name, a tab and its meaning, so it can be laid out as a two-column
// list. The COMPANIES text describes the lookup that ResolveCompany performs: a GUID first, then
// an exact folder or name match that must be unique, then the last company used, else the first in
// the list.
const TSectionHelp ManualSections[] = {
    {"COMPANIES",
     "A command that works on one company takes it with --company, as its folder (Company0001), "
     "its identifier (GUID) or its exact name; one that fits several companies is refused. "
     "Without --company it works on the company the program would open: the "
     "last one used, else the first."},
    {"ENVIRONMENT",
     "RAVELIN_DATAPATH\tthe data folder, unless --data-dir names one for the run\n"
     "RAVELIN_SESSION_DATE\tthe session date (YYYY-MM-DD), unless --session-date gives one\n"
     "XDG_DATA_HOME\tthe data folder is $XDG_DATA_HOME/Ravelin (by default "
     "~/.local/share/Ravelin) when neither of the above nor /etc/ravelin/datapath names one"},
    {"FILES",
     "/etc/ravelin/datapath\tits first line names the data folder of every user of the "
     "computer\n"
     "~/.local/share/Ravelin\tthe data folder: one folder per company, Backups, Reports, the "
     "settings file ravelin.INI and the lock file ravelin.lck"},
    {"SEE ALSO", "ravelin(1)"},
};

} // namespace

// The object is a function-local static, built once on the first call; the language makes that
// initialization thread-safe. Every call returns a reference to that same object.
const TProgramHelp& CliHelp() {
    // The fields are given positionally, so their order must follow TProgramHelp's declaration.
    // They are: program name, summary, usage synopsis, longer description, option table, command
    // table, exit-status text and manual sections. The exit-status line documents the codes the
    // commands produce; for example, CmdDeleteTransaction returns 1 when the deletion does not go
    // ahead.
    static const TProgramHelp help{
        "ravelin-cli",
        "Ravelin accounts payable from the command line",
        "[options] COMMAND [arguments]",
        "Ravelin accounts payable, from the command line. It uses the same data folder, "
        "settings and locks as the program's window, so a company open there cannot be "
        "changed here. Its options may be given before or after the command.",
        Options,
        Commands,
        "0 done, 1 failed, 2 wrong use, 3 a report with no data.",
        ManualSections,
    };
    return help;
}
