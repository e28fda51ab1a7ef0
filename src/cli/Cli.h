#pragma once

#include "common/Values.h"
#include "common/lib/UserDialogs.h"
#include "model/MoneyUtils.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TCompanyListItem;
class TCompanySession;
class TCreditorsSystem;
class TJsonWriter;
class tSupplier;

// Wrong use of the command line: the message and exit status 2.
class ECliUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that failed: the message on standard error (through MessageToUtf8, so UTF-8 or
// the core's own text) and the exit status.
class ECliFailure : public std::runtime_error {
public:
    explicit ECliFailure(const std::string& message, int status = 1)
        : std::runtime_error(message), FStatus(status) {}
    int Status() const { return FStatus; }

private:
    int FStatus;
};

// The arguments after the command name: options ("--name value" or "--name=value", flags
// "--name") and positional words.
class TCliArgs {
public:
    TCliArgs(std::vector<std::string> args, std::vector<std::string> valueOptions,
             std::vector<std::string> flags);
    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return FPositional; }
    // The positional word at index, or a usage error naming what is missing.
    const std::string& Required(size_t index, const char* what) const;
    // The positional word at index as a record number, or a usage error.
    int RequiredLRN(size_t index, const char* what) const;
    int IntValue(const std::string& name, int fallback, int low, int high) const;

private:
    std::vector<std::pair<std::string, std::string>> FValues;
    std::vector<std::string> FFlags;
    std::vector<std::string> FPositional;
};

// Texts cross the command line as UTF-8; the company holds Windows-1252.
std::string ToAnsi(const std::string& utf8, const char* what);
std::string ToUtf8(const std::string& ansi);
// A message of the core for the terminal: Windows-1252 text, except for the file names in it,
// which are the file system's own UTF-8 bytes and are kept as they are. UTF-8 text passes
// unchanged.
std::string MessageToUtf8(const std::string& message);
// YYYY-MM-DD or dd/mm/yyyy, a day that a record can hold; else a usage error naming the
// option: text that is no date, or a date the program cannot keep.
Date CliDate(const std::string& text, const std::string& option);
// The date option's value, or 0 when it is not given.
Date RequiredDate(const TCliArgs& args, const std::string& name);

// Money typed for a command (UTF-8): 1234.56, 1,234.56 or $1,234.56, never rounded (at most two
// decimals that count) and at most MaxMoneyAmount either way; else a usage error naming label.
Money CliAmount(const std::string& utf8, const std::string& label);
// The usage error for money text that ReadMoneyAmount refused.
[[noreturn]] void RefuseCliAmount(TMoneyRead result, const std::string& label,
                                  const std::string& utf8);

// A message box's text for the terminal: UTF-8, one "&" for each doubled "&&" (the doubling
// only keeps "&" from marking a shortcut in a box), line breaks as plain line feeds.
std::string TerminalText(const std::string& messageBoxText);

// Wrong use when more positional words were given than the command takes.
void NoMoreWords(const TCliArgs& args, size_t expected);
// The supplier with this code (UTF-8), or a failure naming the code.
tSupplier& SupplierByCode(TCreditorsSystem& sys, const std::string& utf8Code);
// --cutoff all|3|6|12 as a cut-off period (all when not given).
int CutoffArgument(const TCliArgs& args);
// A date as YYYY-MM-DD under its key; no key for no date.
void JsonDate(TJsonWriter& json, const char* key, Date date);
// Prints rows of cells (Windows-1252) in aligned columns under their titles. A cell of several
// lines (separated by a carriage return) makes its row that many lines high, as in the grids.
void PrintTable(const std::vector<std::string>& titles, const std::vector<bool>& rightAligned,
                const std::vector<std::vector<std::string>>& rows);

// Answers the core's questions from the command's flags.
// What the command line shows (on standard error) and answers: Yes to a question, Input to a
// request for text (none: refused).
class TCliDialogs : public TUserDialogs {
public:
    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool InputText(const std::string& title, const std::string& prompt, int maxLength,
                   std::string& value) override;

    bool Yes = false;
    std::string Input;

private:
    static void Print(const std::string& ansi);
};

// The folder of the company a command means: a GUID, a folder's name or an exact company
// name; without one, the company the program would open (the last one used, else the first).
// Raises when there is none, and when the words fit several companies, a GUID carried by
// several folders included (exit status 2, listing them by folder).
std::string ResolveCompany(TCompanySession& session, const std::optional<std::string>& which);
// The name of the company's own folder, e.g. "Company0001".
std::string CompanyFolderName(const TCompanyListItem& item);
// Loads the data file of the company in the folder for reading only: no lock is taken and
// nothing is saved.
TCreditorsSystem& LoadCompanyForReading(TCompanySession& session, const std::string& folder);
// Opens the company in the folder under its lock, as the program does, for a command that
// changes it.
TCreditorsSystem& OpenCompanyForChange(TCompanySession& session, const std::string& folder);

int CmdCompanies(TCompanySession& session, const std::vector<std::string>& args);
int CmdNewCompany(TCompanySession& session, const std::vector<std::string>& args);
int CmdNewIdentity(TCompanySession& session, const std::vector<std::string>& args);
int CmdShow(TCompanySession& session, const std::vector<std::string>& args);
int CmdCheck(TCompanySession& session, const std::vector<std::string>& args);
int CmdDemo(TCompanySession& session, const std::vector<std::string>& args);
int CmdDeleteTransaction(TCompanySession& session, const std::vector<std::string>& args);
int CmdVoidPayment(TCompanySession& session, const std::vector<std::string>& args);
int CmdReport(TCompanySession& session, const std::vector<std::string>& args);
int CmdImport(TCompanySession& session, const std::vector<std::string>& args);
int CmdBackup(TCompanySession& session, const std::vector<std::string>& args);
int CmdBackups(TCompanySession& session, const std::vector<std::string>& args);
int CmdRestore(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddSupplier(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditSupplier(TCompanySession& session, const std::vector<std::string>& args);
int CmdAccounts(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddAccount(TCompanySession& session, const std::vector<std::string>& args);
int CmdDeleteAccount(TCompanySession& session, const std::vector<std::string>& args);
int CmdSuppliers(TCompanySession& session, const std::vector<std::string>& args);
int CmdTransactions(TCompanySession& session, const std::vector<std::string>& args);
int CmdDeleteSupplier(TCompanySession& session, const std::vector<std::string>& args);
int CmdUndeleteSupplier(TCompanySession& session, const std::vector<std::string>& args);
int CmdBankAccounts(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddBankAccount(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditBankAccount(TCompanySession& session, const std::vector<std::string>& args);
int CmdDeleteBankAccount(TCompanySession& session, const std::vector<std::string>& args);
int CmdPaymentMethods(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddPaymentMethod(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditPaymentMethod(TCompanySession& session, const std::vector<std::string>& args);
int CmdDeletePaymentMethod(TCompanySession& session, const std::vector<std::string>& args);
int CmdPay(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditPayment(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddInvoice(TCompanySession& session, const std::vector<std::string>& args);
int CmdAddCreditNote(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditInvoice(TCompanySession& session, const std::vector<std::string>& args);
int CmdEditCreditNote(TCompanySession& session, const std::vector<std::string>& args);
int CmdInvoices(TCompanySession& session, const std::vector<std::string>& args);
int CmdCreditNotes(TCompanySession& session, const std::vector<std::string>& args);
int CmdPayments(TCompanySession& session, const std::vector<std::string>& args);
