/*
 * Command-line front end over a company session. Program options may come before or after the
 * command word, and the command must be in both the dispatch map and the help table. Its own
 * options and other words go to its handler in order. Before the handler runs, the data folder and
 * lock file are checked, a changing command is refused where nothing can be written, and the lock
 * file is opened for writing, or read-only with a warning. Each error arrives as an exception and
 * becomes the exit status.
 */
#include "cli/Cli.h"
#include "cli/CliHelp.h"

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
#include "session/CompanySession.h"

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

using TCommand = std::function<int(TCompanySession&, const std::vector<std::string>&)>;

// Built once, on first call; a word found here still runs only if FindCommand also finds it in the
// help table.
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
    // A command missing from this set is refused in main whenever the folder check reports the
    // folder read-only.
    static const std::set<std::string> reading = {
        "companies", "show",         "check",        "report",        "backups",
        "accounts",  "suppliers",    "transactions", "bank-accounts", "payment-methods",
        "invoices",  "credit-notes", "payments"};
    return reading.count(command) != 0;
}

// Errors that mean "not writable by this user here", as against a path that is wrong.
bool IsNoWriteError(int err) {
    // Any other errno, such as ENOENT, is treated as a failure, not as read-only.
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
TDataFolderAccess CheckDataFolderAndLockFile(const TDirManager& dirs) {
    const std::string dataDir = dirs.DataDir();
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
        // is_directory tests the path as given, while the existence test drops a trailing
        // delimiter, so a plain file named like the folder is found.
        if (fs::exists(ExcludeTrailingPathDelimiter(dataDir), ec))
            throw ECliFailure("The data folder " + dataDir + " is a file, not a folder");
        // The directory manager has tried to make it already; again, for the reason.
        fs::create_directories(dataDir, ec);
        if (ec)
            throw ECliFailure("The data folder " + dataDir + " cannot be created: " + ec.message());
    }
    const std::string lockFile = dirs.GetLockFileName();
    const std::string lockDir = ExtractFilePath(lockFile);
    // A lock file name with no folder part lies in the current directory, so that is the folder
    // tested.
    const char* folder = lockDir.empty() ? "." : lockDir.c_str();
    TDataFolderAccess found;
    // Only a folder this user can list may be used read-only; in an unreadable one a permission
    // error on the lock file is a failure.
    const bool readable = ::access(folder, R_OK | X_OK) == 0;
    // A permission-type error in a readable folder marks it read-only; any other errno leaves
    // ReadOnly empty for the lock file checks below to settle.
    if (::access(folder, W_OK | X_OK) != 0) {
        const int err = errno;
        if (IsNoWriteError(err) && readable)
            found.ReadOnly =
                "the data folder " + dataDir + " is read-only (" + std::strerror(err) + ")";
    }
    // Opens the existing lock file only as a test; success keeps Lockable true even when the
    // folder itself is read-only.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return found;
    }
    const int err = errno;
    // The lock file exists but cannot be opened: a permission error in a readable folder lets
    // reading go on without a lock, anything else fails.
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
    // No lock file and a read-only folder: it cannot be made, so there is no lock.
    if (!found.ReadOnly.empty()) {
        found.Lockable = false;
        return found;
    }
    // No lock file and no permission problem seen: the write test is repeated so that errno gives
    // the reason the file cannot be created.
    if (::access(folder, W_OK | X_OK) != 0)
        throw ECliFailure("The lock file " + lockFile +
                          " cannot be created: " + std::strerror(errno));
    return found;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dataDir;
    bool dataDirGiven = false;
    // -1 leaves the lock wait time as the lock settings have it.
    int wait = -1;
    const std::string helpText = FormatHelp(CliHelp());
    try {
        // The options of the table, before or after the command: false when arg is none.
        // "--name value" and "--name=value" both work.
        bool done = false;
        // True when words[k] is a program option, which it takes, moving k past a separate value;
        // done marks --help or --version, after which the caller returns 0.
        auto globalOption = [&](const std::vector<std::string>& words, size_t& k) {
            const std::string& a = words[k];
            // The name is everything up to the first '=': "--wait=30" gives name "--wait" and
            // value "30", while "--wait 30" takes the next word and moves k on by one.
            const std::string name = a.substr(0, a.find('='));
            const bool inlineValue = name.size() < a.size();
            auto value = [&]() -> std::string {
                if (inlineValue) return a.substr(name.size() + 1);
                if (k + 1 >= words.size()) throw ECliUsage(name + " needs a value");
                return words[++k];
            };
            if (a == "--help" || a == "-h") {
                std::fputs(helpText.c_str(), stdout);
                done = true;
            } else if (a == "--version") {
                std::printf("%s %s (build %d)\n", RAVELIN_PRODUCT_NAME, RAVELIN_VERSION,
                            RAVELIN_BUILD_NUMBER);
                done = true;
            } else if (name == "--data-dir") {
                dataDir = value();
                dataDirGiven = true;
            } else if (name == "--session-date") {
                SetSessionDateOverride(CliDate(value(), "--session-date"));
            } else if (name == "--wait") {
                std::string w = value();
                char* end = nullptr;
                // Rejects empty text, trailing characters ("10s" stops at 's'), negatives and
                // anything above 86400.
                long n = std::strtol(w.c_str(), &end, 10);
                if (w.empty() || *end || n < 0 || n > 86400)
                    throw ECliUsage("--wait takes a number of seconds");
                wait = static_cast<int>(n);
            } else {
                return false;
            }
            return true;
        };

        size_t i = 0;
        // Leading words are program options until the first word not starting with '-', which is
        // the command.
        for (; i < args.size(); ++i) {
            if (globalOption(args, i)) {
                if (done) return 0;
            } else if (args[i].rfind("-", 0) == 0) {
                throw ECliUsage("unknown option " + args[i]);
            } else {
                break;
            }
        }
        if (i >= args.size()) {
            std::fputs(helpText.c_str(), stdout);
            return 0;
        }
        const std::string command = args[i];
        auto found = Commands().find(command);
        const TCommandHelp* help = FindCommand(CliHelp(), command);
        if (found == Commands().end() || !help)
            throw ECliUsage("unknown command \"" + command + "\"; see ravelin-cli --help");
        // A --help or -h anywhere after the command shows that command's usage and exits 0 before
        // any other word is checked.
        for (size_t k = i + 1; k < args.size(); ++k)
            if (args[k] == "--help" || args[k] == "-h") {
                std::fputs(FormatCommandUsage(CliHelp(), *help).c_str(), stdout);
                return 0;
            }
        // The command's own options (and their values) go to the command, the program's
        // options are taken here wherever they stand.
        const TCommandSyntax syntax = CommandSyntax(CliHelp(), *help);
        std::vector<std::string> rest;
        // The command's own options are matched first, so a shared name goes to the command, and a
        // separate value goes with it even if it starts with '-'; words matching neither pass
        // through in order.
        for (size_t k = i + 1; k < args.size(); ++k) {
            const std::string& a = args[k];
            const std::string name = a.substr(0, a.find('='));
            if (const TOptionSyntax* own = syntax.Option(name)) {
                rest.push_back(a);
                // Only a bare "--name" pulls in the next word, since "--name=value" already
                // carries it.
                if (own->TakesValue() && name == a && k + 1 < args.size())
                    rest.push_back(args[++k]);
            } else if (globalOption(args, k)) {
                if (done) return 0;
            } else {
                rest.push_back(a);
            }
        }

        TDirManagerEnvironment env = CurrentDirManagerEnvironment();
        // An empty --data-dir is a usage error; "/srv/data" becomes "/srv/data/" before it
        // replaces the environment's data path.
        if (dataDirGiven) {
            if (dataDir.empty()) throw ECliUsage("--data-dir needs a folder");
            if (dataDir.back() != '/') dataDir += '/';
            env.DatapathValue = dataDir;
        }
        TCliDialogs dialogs;
        TCompanySession session(std::make_unique<TDirManager>(env));
        session.SetDialogs(&dialogs);
        // Runs after the session exists, since its directory manager knows the folders, and before
        // the lock file is opened.
        const TDataFolderAccess access = CheckDataFolderAndLockFile(session.Dirs());
        if (!access.ReadOnly.empty() && !OnlyReads(command))
            throw ECliFailure("Nothing was changed: " + access.ReadOnly);
        if (access.Lockable) {
            session.OpenLockFile();
        } else {
            std::fprintf(stderr, "ravelin-cli: %s; reading without a lock\n",
                         MessageToUtf8(access.ReadOnly).c_str());
            session.OpenLockFileReadOnly();
        }
        // Applied only when --wait was given, after the lock file is open.
        if (wait >= 0) session.Locks().Settings().SetMax_Wait_Time_Seconds(wait);

        return found->second(session, rest);
    } catch (const ECliUsage& e) {
        // Usage errors exit 2; a failure exits with its own status; any other standard exception
        // exits 1.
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
