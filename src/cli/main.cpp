#include "cli/Cli.h"

#include "common/lib/CompanyMgr.h"
#include "common/lib/DebugUtils.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "common/lib/Version.h"
#include "model/DBSystem.h"
#include "model/crObj.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const HelpText =
    "Usage: ravelin-cli [options] COMMAND [arguments]\n"
    "\n"
    "Ravelin accounts payable, from the command line. It uses the same data folder, settings\n"
    "and locks as the program's window, so a company open there cannot be changed here.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR            the data folder for this run\n"
    "  --session-date DATE       the session date (YYYY-MM-DD or dd/mm/yyyy)\n"
    "  --wait SECONDS            longest wait for a company that is in use\n"
    "  --help                    show this help\n"
    "  --version                 show the product name, version and build\n"
    "\n"
    "Commands:\n"
    "  companies [--json]                      list the companies of the data folder\n"
    "  new-company NAME                        create a company; prints its identifier\n"
    "  new-identity --company FOLDER           give a company (a folder copied by hand) an\n"
    "                                          identifier of its own; prints it\n"
    "  show [--company GUID|FOLDER|NAME]       the company as JSON\n"
    "  check FILE                              verify a company data file\n"
    "  demo [--suppliers N] [--invoices N] [--seed S] [--name NAME]\n"
    "                                          create a company filled with sample data\n"
    "  delete-transaction LRN --yes [--company C]   delete an unpaid invoice or unused credit "
    "note\n"
    "  void-payment LRN --reason TEXT [--company C] void a payment\n"
    "  report NAME --format pdf|csv|xlsx [--output FILE] [--company C] [report options]\n"
    "        NAME: supplier-list, aging-summary, aging-detail, unpaid-invoices, invoices-due,\n"
    "              paid-invoices, transaction-list, payments-summary, payments-detail,\n"
    "              credit-notes\n"
    "        report options: --as-at DATE, --basis due|invoice, --include-notes,\n"
    "              --supplier CODE, --from DATE, --to DATE, --days N,\n"
    "              --order supplier|date, --bank-account NUMBER|cash|all\n"
    "  import suppliers|chart FILE [--company C] [--yes]\n"
    "                                          preview a CSV import; import it with --yes\n"
    "  backup [--company C | --all] [--to DIR] back companies up to zip archives\n"
    "  backups [--from DIR]                    the backups a restore would offer\n"
    "  restore [--company C] [--from DIR] [--yes]   restore a company from its backup\n"
    "  add-supplier --code CODE --name NAME [supplier options] [--company C]\n"
    "                                          add a supplier; prints its LRN\n"
    "  edit-supplier CODE [--code NEW] [--name NAME] [supplier options] [--company C]\n"
    "                                          change the options given; --address replaces\n"
    "                                          the whole address\n"
    "        supplier options: --address LINE (up to 4 times), --contact TEXT, --phone TEXT,\n"
    "              --fax TEXT, --email ADDRESS, --website ADDRESS, --note TEXT\n"
    "  accounts [--json] [--company C]         the chart of accounts\n"
    "  add-account CODE --description TEXT [--no-posting] [--company C]\n"
    "                                          add an account to the chart\n"
    "  delete-account CODE [--yes] [--company C]    delete an account of the chart\n"
    "  suppliers [--filter all|current|overdue|deleted] [--json] [--company C]\n"
    "                                          the suppliers with what they are owed\n"
    "  transactions CODE [--show-voided] [--cutoff all|3|6|12] [--json] [--company C]\n"
    "                                          a supplier's transactions with the running balance\n"
    "  delete-supplier CODE [--yes] [--company C]   delete a supplier, or mark it deleted\n"
    "  undelete-supplier CODE [--company C]    make a supplier marked deleted active again\n"
    "  bank-accounts [--json] [--company C]    the bank accounts with their payment methods\n"
    "  add-bank-account --number NUMBER --name NAME [--method NAME] [--company C]\n"
    "                                          add a bank account; prints its LRN\n"
    "  edit-bank-account NUMBER [--number NEW] [--name NAME] [--method NAME] [--company C]\n"
    "                                          change the options given; the last cheque\n"
    "                                          number starts again at 0\n"
    "  delete-bank-account NUMBER [--company C]\n"
    "                                          delete a bank account no payment was made from\n"
    "  payment-methods [--json] [--company C]  the payment methods\n"
    "  add-payment-method NAME [--company C]   add a payment method; prints its LRN\n"
    "  edit-payment-method NAME --name NEW [--company C]\n"
    "                                          rename a payment method that a user added\n"
    "  delete-payment-method NAME [--company C]\n"
    "                                          delete a payment method that a user added and\n"
    "                                          no bank account or payment uses\n"
    "  pay --supplier CODE [--date DATE] [--method NAME] [--bank-account NUMBER]\n"
    "      [--reference REF] [--invoice REF]... [--invoice REF=AMOUNT]... [--use-discount REF]...\n"
    "      [--credit-note REF]... [--invoice-lrn N[=AMOUNT]]... [--use-discount-lrn N]...\n"
    "      [--credit-note-lrn N]... [--note TEXT] [--company C]\n"
    "                                          pay a supplier; prints the payment's LRN. In the\n"
    "                                          order given, --invoice ticks \"Pay in Full\",\n"
    "                                          REF=AMOUNT types the amount paid, --use-discount\n"
    "                                          ticks \"Use Discount\", --credit-note ticks\n"
    "                                          \"Use Credit\". The -lrn forms name the invoice\n"
    "                                          or credit note by its LRN (invoices --json), as\n"
    "                                          when references repeat or hold \"=\": REF=AMOUNT\n"
    "                                          is read so only when no invoice of the supplier\n"
    "                                          has the whole text as its reference, and refused\n"
    "                                          when both readings name an invoice\n"
    "  edit-payment LRN [--method NAME] [--bank-account NUMBER] [--reference REF]\n"
    "      [--note TEXT] [--company C]         change what a posted payment allows\n"
    "  add-invoice [--supplier CODE] [--date DATE] [--reference REF] [--total AMOUNT]\n"
    "        [--tax AMOUNT] [--due DATE] [--net|--gross] [--discount-due AMOUNT\n"
    "        --discount-date DATE] [--line \"ACCOUNT|DESCRIPTION[|AMOUNT[|TAX]]\"]...\n"
    "        [--note TEXT] [--company C]       enter an invoice as on its screen; prints its LRN\n"
    "        The fields are typed in the screen's order, then each --line into the next row\n"
    "        (a line's tax follows pro rata unless TAX is given). A field left out stays\n"
    "        empty, except the date (the session date) and the mode (the supplier's). Lines\n"
    "        that do not add up to the header leave a row to code, which stops the save.\n"
    "        AMOUNT: 1234.56, 1,234.56 or $1,234.56, at most two decimals and at most\n"
    "        10,000,000,000.00; DATE: YYYY-MM-DD or dd/mm/yyyy.\n"
    "  add-credit-note [the options of add-invoice but --due and the discount]\n"
    "                                          enter a credit note; prints its LRN\n"
    "  edit-invoice LRN [options of add-invoice] [--no-discount]\n"
    "                                          retype the fields given of an unpaid invoice;\n"
    "                                          --net/--gross converts lines that add up,\n"
    "                                          --line replaces all lines\n"
    "  edit-credit-note LRN [options of add-credit-note]\n"
    "                                          the same for a credit note not yet used\n"
    "  invoices [--filter all|unpaid|paid|part-paid] [--cutoff all|3|6|12] [--json]\n"
    "           [--company C]                  the invoice list\n"
    "  credit-notes [--filter all|available|used] [--cutoff all|3|6|12] [--json]\n"
    "           [--company C]                  the credit note list\n"
    "  payments [--filter all|cash|voided|ACCOUNT-NUMBER] [--cutoff all|3|6|12] [--json]\n"
    "           [--company C]                  the payment list\n"
    "\n"
    "C names a company by its folder (Company0001), its identifier (GUID) or its name; one that\n"
    "fits several companies is refused.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong use, 3 a report with no data.\n";

using TCommand = std::function<int(const std::vector<std::string>&)>;

const std::map<std::string, TCommand>& Commands() {
    static const std::map<std::string, TCommand> commands = {
        {"companies", CmdCompanies},
        {"new-company", CmdNewCompany},
        {"new-identity", CmdNewIdentity},
        {"show", CmdShow},
        {"check", CmdCheck},
        {"demo", CmdDemo},
        {"delete-transaction", CmdDeleteTransaction},
        {"void-payment", CmdVoidPayment},
        {"report", CmdReport},
        {"import", CmdImport},
        {"backup", CmdBackup},
        {"backups", CmdBackups},
        {"restore", CmdRestore},
        {"add-supplier", CmdAddSupplier},
        {"edit-supplier", CmdEditSupplier},
        {"accounts", CmdAccounts},
        {"add-account", CmdAddAccount},
        {"delete-account", CmdDeleteAccount},
        {"suppliers", CmdSuppliers},
        {"transactions", CmdTransactions},
        {"delete-supplier", CmdDeleteSupplier},
        {"undelete-supplier", CmdUndeleteSupplier},
        {"bank-accounts", CmdBankAccounts},
        {"add-bank-account", CmdAddBankAccount},
        {"edit-bank-account", CmdEditBankAccount},
        {"delete-bank-account", CmdDeleteBankAccount},
        {"payment-methods", CmdPaymentMethods},
        {"add-payment-method", CmdAddPaymentMethod},
        {"edit-payment-method", CmdEditPaymentMethod},
        {"delete-payment-method", CmdDeletePaymentMethod},
        {"pay", CmdPay},
        {"edit-payment", CmdEditPayment},
        {"add-invoice", CmdAddInvoice},
        {"add-credit-note", CmdAddCreditNote},
        {"edit-invoice", CmdEditInvoice},
        {"edit-credit-note", CmdEditCreditNote},
        {"invoices", CmdInvoices},
        {"credit-notes", CmdCreditNotes},
        {"payments", CmdPayments},
    };
    return commands;
}

// Commands that only read the data folder: where it cannot be written they go on without a
// lock, since nothing they do needs one to keep out of another process's way.
bool OnlyReads(const std::string& command) {
    static const std::set<std::string> reading = {
        "companies", "show",         "check",        "report",        "backups",
        "accounts",  "suppliers",    "transactions", "bank-accounts", "payment-methods",
        "invoices",  "credit-notes", "payments"};
    return reading.count(command) != 0;
}

// Errors that mean "not writable by this user here", as against a path that is wrong.
bool IsNoWriteError(int err) {
    return err == EACCES || err == EROFS || err == EPERM;
}

// What this user may do in the data folder.
struct TDataFolderAccess {
    // Why nothing may be changed there (a read-only file system, another user's folder or lock
    // file), or empty.
    std::string ReadOnly;
    // Whether the lock file is there, or can be made, to be locked.
    bool Lockable = true;
};

// The company list reads a missing data folder as an empty one, and the lock module ends the
// process without a word when it cannot create its file: find out first, and say why.
TDataFolderAccess CheckDataFolderAndLockFile() {
    const std::string dataDir = DirManager().DataDir();
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
        if (fs::exists(ExcludeTrailingPathDelimiter(dataDir), ec))
            throw ECliFailure("The data folder " + dataDir + " is a file, not a folder");
        // The directory manager has tried to make it already; again, for the reason.
        fs::create_directories(dataDir, ec);
        if (ec)
            throw ECliFailure("The data folder " + dataDir + " cannot be created: " + ec.message());
    }
    const std::string lockFile = DirManager().GetLockFileName();
    const std::string lockDir = ExtractFilePath(lockFile);
    const char* folder = lockDir.empty() ? "." : lockDir.c_str();
    TDataFolderAccess found;
    const bool readable = ::access(folder, R_OK | X_OK) == 0;
    if (::access(folder, W_OK | X_OK) != 0) {
        const int err = errno;
        if (IsNoWriteError(err) && readable)
            found.ReadOnly =
                "the data folder " + dataDir + " is read-only (" + std::strerror(err) + ")";
    }
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return found;
    }
    const int err = errno;
    if (err != ENOENT) {
        if (!IsNoWriteError(err) || !readable)
            throw ECliFailure("The lock file " + lockFile +
                              " cannot be used: " + std::strerror(err));
        if (found.ReadOnly.empty())
            found.ReadOnly =
                "the lock file " + lockFile + " cannot be written (" + std::strerror(err) + ")";
        found.Lockable = false;
        return found;
    }
    if (!found.ReadOnly.empty()) {
        found.Lockable = false;
        return found;
    }
    if (::access(folder, W_OK | X_OK) != 0)
        throw ECliFailure("The lock file " + lockFile +
                          " cannot be created: " + std::strerror(errno));
    return found;
}

// The command's own lines of the help text: its usage line and the indented lines under it.
std::string CommandUsage(const std::string& command) {
    std::string usage;
    bool inCommand = false;
    const std::string text = HelpText;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const bool commandLine = line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ';
        if (commandLine)
            inCommand = line.compare(2, command.size(), command) == 0 &&
                        (line.size() == command.size() + 2 || line[command.size() + 2] == ' ');
        else if (line.empty() || line.compare(0, 2, "  ") != 0)
            inCommand = false;
        if (inCommand) usage += line + "\n";
    }
    return "Usage: ravelin-cli [options]" + usage.substr(1);
}

// Frees the process-wide objects in the reverse order of their creation.
struct TShutdown {
    ~TShutdown() {
        FreeCreditorsSystem();
        FreeCompanyListManager();
        FreeIniFileSettings();
        LockUtilsFinalization();
        FreeDirManager();
    }
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dataDir;
    bool dataDirGiven = false;
    int wait = -1;
    size_t i = 0;
    try {
        for (; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&](const char* name) -> std::string {
                if (i + 1 >= args.size()) throw ECliUsage(std::string(name) + " needs a value");
                return args[++i];
            };
            if (a == "--help" || a == "-h") {
                std::fputs(HelpText, stdout);
                return 0;
            } else if (a == "--version") {
                std::printf("%s %s (build %d)\n", RAVELIN_PRODUCT_NAME, RAVELIN_VERSION,
                            RAVELIN_BUILD_NUMBER);
                return 0;
            } else if (a == "--data-dir") {
                dataDir = value("--data-dir");
                dataDirGiven = true;
            } else if (a == "--session-date") {
                SetSessionDateOverride(CliDate(value("--session-date"), "--session-date"));
            } else if (a == "--wait") {
                std::string w = value("--wait");
                char* end = nullptr;
                long n = std::strtol(w.c_str(), &end, 10);
                if (w.empty() || *end || n < 0 || n > 86400)
                    throw ECliUsage("--wait takes a number of seconds");
                wait = static_cast<int>(n);
            } else if (a.rfind("-", 0) == 0) {
                throw ECliUsage("unknown option " + a);
            } else {
                break;
            }
        }
        if (i >= args.size()) {
            std::fputs(HelpText, stdout);
            return 0;
        }
        const std::string command = args[i];
        auto found = Commands().find(command);
        if (found == Commands().end())
            throw ECliUsage("unknown command \"" + command + "\"; see ravelin-cli --help");
        for (size_t k = i + 1; k < args.size(); ++k)
            if (args[k] == "--help" || args[k] == "-h") {
                std::fputs(CommandUsage(command).c_str(), stdout);
                return 0;
            }

        TDirManagerEnvironment env = CurrentDirManagerEnvironment();
        if (dataDirGiven) {
            if (dataDir.empty()) throw ECliUsage("--data-dir needs a folder");
            if (dataDir.back() != '/') dataDir += '/';
            env.DatapathValue = dataDir;
        }
        TShutdown shutdown;
        SetDirManager(std::make_unique<TDirManager>(env));
        const TDataFolderAccess access = CheckDataFolderAndLockFile();
        if (!access.ReadOnly.empty() && !OnlyReads(command))
            throw ECliFailure("Nothing was changed: " + access.ReadOnly);
        if (access.Lockable) {
            LockUtilsInitialization();
        } else {
            std::fprintf(stderr, "ravelin-cli: %s; reading without a lock\n",
                         MessageToUtf8(access.ReadOnly).c_str());
            LockUtilsInitializationReadOnly();
        }
        if (wait >= 0) LockSettings().SetMax_Wait_Time_Seconds(wait);
        SetCliAnswers(false, std::string());

        std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
        return found->second(rest);
    } catch (const ECliUsage& e) {
        std::fprintf(stderr, "ravelin-cli: %s\n", MessageToUtf8(e.what()).c_str());
        return 2;
    } catch (const ECliFailure& e) {
        std::fprintf(stderr, "%s\n", MessageToUtf8(e.what()).c_str());
        return e.Status();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", MessageToUtf8(e.what()).c_str());
        return 1;
    }
}
