/*
 * Implements the company-level commands: listing companies, creating one plainly or filled with
 * sample data, giving a hand-copied company a GUID of its own, dumping a company as JSON, checking
 * a data file, deleting an invoice or credit note, and voiding a payment. Each handler takes the
 * words after the command, parses them with TCliArgs, and returns an exit status or throws
 * ECliUsage or ECliFailure. Reading commands use LoadCompanyForReading. Changing commands use
 * OpenCompanyForChange and end with SaveCompany. Creation goes through CreateCompany and then
 * records the new GUID as the last company used.
 */
#include "cli/Cli.h"
#include "session/CompanySession.h"
#include "cli/Json.h"

#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/Validation.h"
#include "model/crObj.h"
#include "tools/DemoCompany.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Field by field, under the record's own field names.
#define RV_TEXT(f) json.Text(#f, r.f)
// The macros need a TJsonWriter named json and a record named r in the calling scope. The inner
// loops declare their own r so the same macros write nested records.
#define RV_NUM(f) json.Number(#f, r.f)
#define RV_BOOL(f) json.Boolean(#f, r.f)

// Writes the header as an object under the key "company", one key per record field, named exactly
// as in the record.
void WriteCompanyRec(TJsonWriter& json, const Company_Rec& r) {
    json.BeginObject("company");
    RV_TEXT(GUID);
    RV_NUM(File_Version);
    RV_NUM(Country);
    RV_BOOL(Setup_Completed);
    RV_NUM(File_Save_Count);
    RV_NUM(File_Backup_Count);
    RV_NUM(Supplier_LRN_Count);
    RV_NUM(Invoice_LRN_Count);
    RV_NUM(Payment_LRN_Count);
    RV_NUM(Bank_Account_LRN_Count);
    RV_NUM(Payment_Method_LRN_Count);
    RV_NUM(Last_Payment_Ref);
    RV_TEXT(Message);
    RV_TEXT(Company_Name);
    RV_TEXT(Address_L1);
    RV_TEXT(Address_L2);
    RV_TEXT(Address_L3);
    RV_TEXT(Address_L4);
    RV_TEXT(Contact_Name);
    RV_TEXT(Phone_No);
    RV_TEXT(Fax_No);
    RV_TEXT(EMail_Address);
    RV_BOOL(Use_Chart);
    RV_NUM(DefaultTaxRate);
    RV_TEXT(Practice_Name);
    RV_TEXT(Practice_Address_L1);
    RV_TEXT(Practice_Address_L2);
    RV_TEXT(Practice_Address_L3);
    RV_TEXT(Practice_Address_L4);
    RV_TEXT(Practice_Contact_Name);
    RV_TEXT(Practice_Phone_No);
    RV_TEXT(Practice_Fax_No);
    RV_TEXT(Practice_EMail_Address);
    RV_TEXT(Practice_Website);
    RV_BOOL(Supplier_From_Practice);
    json.EndObject();
}

// The record fields come first, followed by four totals that the supplier object computes when
// called rather than reads from stored fields.
void WriteSupplier(TJsonWriter& json, tSupplier& s) {
    const Supplier_Rec& r = s.Rec;
    json.BeginObject();
    RV_NUM(LRN);
    RV_TEXT(Code);
    RV_TEXT(Name);
    RV_TEXT(Address_L1);
    RV_TEXT(Address_L2);
    RV_TEXT(Address_L3);
    RV_TEXT(Address_L4);
    RV_TEXT(Contact_Name);
    RV_TEXT(Phone_No);
    RV_TEXT(Fax_No);
    RV_TEXT(EMail_Address);
    RV_TEXT(Website);
    RV_NUM(Pay_From_Account);
    RV_NUM(Payment_Method_LRN);
    RV_TEXT(Notes);
    RV_TEXT(Default_Code);
    RV_NUM(Tagged_As_Deleted);
    RV_BOOL(Invoice_Net);
    RV_NUM(DefaultTaxRate);
    RV_BOOL(UseSupplierTaxRate);
    json.Number("OutstandingTotal", s.GetOutstandingTotal());
    json.Number("OverdueTotal", s.GetOverdueTotal());
    json.Number("UnpaidTotal", s.GetUnpaidTotal());
    json.Number("AvailableCredit", s.GetAvailableCredit());
    json.EndObject();
}

// Serves invoices and credit notes alike. Dates are written as raw day numbers, not through
// JsonDate. The balance is computed once and passed to StatusOf, so StatusText and Balance
// describe the same figure.
void WriteInvoice(TJsonWriter& json, TInvoice& inv) {
    const Invoice_Rec& r = inv.Rec;
    json.BeginObject();
    RV_NUM(LRN);
    RV_NUM(Invoice_Date);
    RV_NUM(Date_Entered);
    RV_NUM(Supplier_LRN);
    RV_TEXT(Reference);
    RV_BOOL(Net);
    RV_NUM(Amount);
    RV_NUM(Tax);
    RV_NUM(Date_Due);
    RV_NUM(Discount_Amount);
    RV_NUM(Discount_Expiry_Date);
    RV_TEXT(Notes);
    RV_NUM(Void_Date);
    RV_TEXT(Void_Reason);
    Money balance = inv.Balance();
    json.Number("Balance", balance);
    json.Number("OverdueBalance", inv.OverdueBalance());
    json.Text("StatusText", TxStatusText(inv.StatusOf(balance)));
    json.BeginArray("lines");
    for (const TInvoiceLine* line : inv.Lines) {
        // This r shadows the invoice's r, so the macros below write the line's fields.
        const Invoice_Line_Rec& r = line->Rec;
        json.BeginObject();
        RV_NUM(LRN);
        RV_TEXT(Account_Code);
        RV_TEXT(Description);
        RV_NUM(Amount);
        RV_NUM(Tax);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Voided payments are written too, with their Void_Date and Void_Reason. Each link ties the
// payment to one invoice LRN, with the amount and whether the discount was used.
void WritePayment(TJsonWriter& json, const TPayment& pay) {
    const Payment_Rec& r = pay.Rec;
    json.BeginObject();
    RV_NUM(LRN);
    RV_NUM(Date);
    RV_NUM(Supplier_LRN);
    RV_NUM(Amount);
    RV_NUM(Payment_Method_LRN);
    RV_TEXT(Reference);
    RV_NUM(Bank_Account);
    RV_NUM(Void_Date);
    RV_TEXT(Notes);
    RV_TEXT(Void_Reason);
    json.BeginArray("links");
    for (const TPaymentLine* link : pay.PaymentLinks) {
        const Invoice_Payment_Link_Rec& r = link->Rec;
        json.BeginObject();
        RV_NUM(LRN);
        RV_NUM(Supplier_LRN);
        RV_NUM(Payment_LRN);
        RV_NUM(Invoice_LRN);
        RV_BOOL(Discount_Used);
        RV_NUM(Amount);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// 0 means never backed up. The value splits into a day and a count of seconds; minutes are seconds
// / 60 % 60, and seconds are dropped. Example: 45296 seconds gives 12 hours and 754 % 60 = 34
// minutes, so the text is the ISO date followed by " 12:34".
std::string BackupText(double backupDate) {
    if (backupDate == 0) return "never";
    int32_t day = 0, seconds = 0;
    SplitBackupDate(backupDate, day, seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
    return DateToIsoText(day) + buf;
}

// The name of a new company, refused when it is blank, holds control characters or is longer
// than the company record keeps.
std::string NewCompanyName(const std::string& utf8) {
    // The encoding is checked first, then the content, then the length of the Windows-1252 text,
    // one byte per character.
    std::string name = ToAnsi(utf8, "The company name");
    if (std::string problem = CompanyNameProblem(name); !problem.empty()) throw ECliUsage(problem);
    if (std::string problem = CompanyNameLengthProblem(name); !problem.empty())
        throw ECliUsage(problem);
    return name;
}

// Creates the company and opens it under its lock. A company whose data file cannot be
// written is removed again, so a failure here leaves nothing behind.
TCreditorsSystem& CreateCompany(TCompanySession& session, const std::string& name) {
    TCreditorsSystem& sys = session.Company();
    try {
        session.NewCompany(name);
    } catch (const std::exception& e) {
        throw ECliFailure(std::string("The company was not created: ") + e.what());
    }
    // The open has shown its reason already.
    if (!sys.HasOpenCompany())
        throw ECliFailure("The company was saved but could not be opened again");
    return sys;
}

// The company is complete once its data file is written; the settings only remember it as the
// last one used, so a failure to write them is a warning and the company stays.
void RememberLastCompany(TCompanySession& session, const std::string& guid) {
    session.Settings().Last_Company = guid;
    try {
        SaveIniFileSettings(session.Settings(), session.Dirs());
    } catch (const std::exception& e) {
        // Written to standard error so that standard output keeps only the GUID the command
        // prints.
        std::fprintf(stderr,
                     "Warning: the company was created, but the settings that name it as the last "
                     "one used were not saved: %s\n",
                     MessageToUtf8(e.what()).c_str());
    }
}

// The folders of the other companies that carry the item's GUID.
std::vector<std::string> FoldersSharingGUID(TCompanySession& session,
                                            const TCompanyListItem& item) {
    std::vector<std::string> folders;
    for (const TCompanyListItem* other : session.Companies().SharingGUID(item))
        folders.push_back(CompanyFolderName(*other));
    return folders;
}

} // namespace

// Lists every company with its GUID, folder, name, last backup, whether it is in use elsewhere,
// and the other folders that carry its GUID. The output is either one line per company or a JSON
// array. Shared-GUID warnings go to standard error after the listing, so standard output stays
// parseable.
int CmdCompanies(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {}, {"json"});
    TCompanyListManager& list = session.Companies();
    list.RebuildList();
    // Each group of folders that carry one GUID is told about once, on standard error.
    std::vector<std::string> warned;
    // `warned` records GUIDs, so two folders sharing one GUID produce one warning, not two.
    auto warn = [&](const TCompanyListItem& item) {
        if (std::find(warned.begin(), warned.end(), item.GUID) != warned.end()) return;
        std::string warning = list.SharedGUIDWarning(item);
        if (warning.empty()) return;
        warned.push_back(item.GUID);
        std::fprintf(stderr, "Warning: %s\n", TerminalText(warning).c_str());
    };
    if (args.Flag("json")) {
        TJsonWriter json;
        json.BeginArray();
        for (int i = 0; i < list.Count(); ++i) {
            TCompanyListItem* item = list.Item(i);
            json.BeginObject();
            json.Text("GUID", item->GUID);
            json.Text("folder", CompanyFolderName(*item));
            json.Text("name", item->Name);
            json.Text("lastBackup", BackupText(item->BackupDate));
            json.Boolean("inUse", item->IsLockedElsewhere());
            json.BeginArray("sameGUIDAs");
            for (const std::string& folder : FoldersSharingGUID(session, *item))
                json.Text({}, folder);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Result().c_str());
        // Warnings come only after the JSON has been printed, so the JSON on standard output is
        // complete and separate from them.
        for (int i = 0; i < list.Count(); ++i)
            warn(*list.Item(i));
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i) {
        TCompanyListItem* item = list.Item(i);
        std::string shared;
        for (const std::string& folder : FoldersSharingGUID(session, *item))
            shared += (shared.empty() ? "  same identifier as " : ", ") + folder;
        std::printf("%s  %s  %s  last backup: %s%s%s\n", item->GUID.c_str(),
                    CompanyFolderName(*item).c_str(), ToUtf8(item->Name).c_str(),
                    BackupText(item->BackupDate).c_str(),
                    item->IsLockedElsewhere() ? "  in use" : "", shared.c_str());
    }
    for (int i = 0; i < list.Count(); ++i)
        warn(*list.Item(i));
    return 0;
}

// The name is checked before the list is touched or anything is created, so a bad name fails
// without changes. The only standard output is the new GUID.
int CmdNewCompany(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {}, {});
    std::string name = NewCompanyName(args.Required(0, "the company name"));
    session.Companies().RebuildList();
    TCreditorsSystem& sys = CreateCompany(session, name);
    RememberLastCompany(session, sys.CompanyGUID());
    std::printf("%s\n", sys.CompanyGUID().c_str());
    return 0;
}

int CmdNewIdentity(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    NoMoreWords(args, 0);
    // Only for a company named on purpose: its backups will no longer match it.
    if (!args.Value("company"))
        throw ECliUsage("--company FOLDER is needed: the company to give an identifier of its own");
    // A GUID shared by several folders makes ResolveCompany stop as ambiguous, so in practice the
    // company must be named by its folder, as the message asks.
    const std::string folder = ResolveCompany(session, args.Value("company"));
    TCompanyListItem* item = session.Companies().FindByFolder(folder);
    // A company whose GUID no other folder carries is left alone, since it needs no new
    // identifier.
    if (!item || session.Companies().SharingGUID(*item).empty())
        throw ECliFailure("Nothing was changed: no other folder carries the identifier of the "
                          "company in " +
                          (item ? CompanyFolderName(*item) : folder));
    TCreditorsSystem& sys = OpenCompanyForChange(session, folder);
    try {
        session.GiveNewIdentity();
    } catch (const std::exception& e) {
        throw ECliFailure(std::string("The company was not given a new identifier: ") + e.what());
    }
    std::printf("%s\n", sys.CompanyGUID().c_str());
    return 0;
}

// Dumps the loaded company as one JSON object in this order: header, suppliers, invoices with
// credit notes, payments, bank accounts, payment methods, chart. fwrite copies Result's bytes as
// they are, with no trailing newline, unlike the printf in CmdCompanies.
int CmdShow(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {});
    TCreditorsSystem& sys = LoadCompanyForReading(session, ResolveCompany(session, args.Value("company")));

    TJsonWriter json;
    json.BeginObject();
    WriteCompanyRec(json, sys.CompanyRec);
    json.BeginArray("suppliers");
    for (tSupplier* s : sys.Suppliers)
        WriteSupplier(json, *s);
    json.EndArray();
    json.BeginArray("invoices");
    for (TInvoice* inv : sys.Invoices)
        WriteInvoice(json, *inv);
    json.EndArray();
    json.BeginArray("payments");
    for (const TPayment* pay : sys.Payments)
        WritePayment(json, *pay);
    json.EndArray();
    json.BeginArray("bankAccounts");
    for (const TBank_Account* a : sys.BankAccounts) {
        const Bank_Account_Rec& r = a->Rec;
        json.BeginObject();
        RV_NUM(LRN);
        RV_TEXT(Bank_Account_Number);
        RV_TEXT(Bank_Account_Name);
        RV_NUM(Last_Cheque_Number);
        RV_NUM(Payment_Method_LRN);
        json.EndObject();
    }
    json.EndArray();
    json.BeginArray("paymentMethods");
    for (const TPaymentMethod* m : sys.PaymentMethods) {
        const Payment_Method_Rec& r = m->Rec;
        json.BeginObject();
        RV_NUM(LRN);
        RV_TEXT(Payment_Method);
        RV_BOOL(Allow_Edit);
        json.EndObject();
    }
    json.EndArray();
    json.BeginArray("chart");
    for (const Account_Rec* a : sys.Chart) {
        const Account_Rec& r = *a;
        json.BeginObject();
        RV_NUM(LRN);
        RV_TEXT(Account_Code);
        RV_TEXT(Account_Description);
        RV_NUM(GST_Class);
        RV_BOOL(Posting_Allowed);
        RV_BOOL(Hide_In_Basic_Chart);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::fwrite(json.Result().data(), 1, json.Result().size(), stdout);
    return 0;
}

// Loads any named file into a local system rather than the session's, so the file need not be a
// company of the data folder. Any load exception becomes a failure with its message, and success
// prints one line of counts.
int CmdCheck(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {}, {});
    const std::string& file = args.Required(0, "the data file");
    TCreditorsSystem sys;
    try {
        LoadCompanyFile(sys, file);
    } catch (const std::exception& e) {
        throw ECliFailure(e.what());
    }
    int lines = 0, links = 0;
    for (const TInvoice* inv : sys.Invoices)
        lines += inv->Lines.Count();
    for (const TPayment* pay : sys.Payments)
        links += pay->PaymentLinks.Count();
    std::printf("ok: %s; %d suppliers, %d invoices and credit notes (%d lines), %d payments "
                "(%d links), %d bank accounts, %d payment methods, %d accounts\n",
                ToUtf8(sys.CompanyRec.Company_Name.Str()).c_str(), sys.Suppliers.Count(),
                sys.Invoices.Count(), lines, sys.Payments.Count(), links, sys.BankAccounts.Count(),
                sys.PaymentMethods.Count(), sys.Chart.Count());
    return 0;
}

// The other counts derive from --invoices: credit notes are a tenth, rounded down, and payments
// equal the invoices. Example: --invoices 25 gives 2 credit notes and 25 payments. The seed is
// read as an int and widened, so it runs from 0 to 2147483647.
int CmdDemo(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"suppliers", "invoices", "seed", "name"}, {});
    TDemoCompanyOptions opt;
    opt.Suppliers = args.IntValue("suppliers", 25, 1, 100000);
    opt.Invoices = args.IntValue("invoices", 300, 0, 5000000);
    opt.CreditNotes = opt.Invoices / 10;
    opt.Payments = opt.Invoices;
    opt.Seed = static_cast<std::uint64_t>(args.IntValue("seed", 1, 0, 2147483647));
    opt.Name = NewCompanyName(args.Value("name").value_or("Demo Company"));
    session.Companies().RebuildList();
    TCreditorsSystem& sys = CreateCompany(session, opt.Name);
    // The country comes from the record of the newly created company, before generation begins.
    opt.Country = sys.CompanyRec.Country;
    GenerateDemoCompany(sys, opt);
    sys.SaveCompany();
    // After the save, the list entry is renamed to the name the record holds after generation.
    session.Companies().RenameCompany(sys.CompanyGUID(), sys.CompanyRec.Company_Name.Str());
    RememberLastCompany(session, sys.CompanyGUID());
    std::printf("%s\n", sys.CompanyGUID().c_str());
    return 0;
}

// An invoice must be Unpaid; a credit note may have any status except Used. Example: a part-paid
// invoice is refused with its status text, while an available credit note passes. The confirmation
// is answered from --yes. When DeleteTransaction returns false, the command returns 1 and saves
// nothing.
int CmdDeleteTransaction(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"yes"});
    int lrn = args.RequiredLRN(0, "the invoice or credit note number (LRN)");
    // The LRN is parsed before the company is opened, so a malformed number fails without opening
    // anything.
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TInvoice* item = sys.Invoices.FindByLRN(lrn);
    if (!item)
        throw ECliFailure("There is no invoice or credit note with the LRN " + std::to_string(lrn));
    const TTxStatus status = item->Status();
    if (item->IsInvoice() ? status != TTxStatus::Unpaid : status == TTxStatus::Used)
        throw ECliFailure("Only an unpaid invoice or a credit note that is not used can be deleted "
                          "(this one is " +
                          std::string(TxStatusText(status)) + ")");
    TCliDialogs answers;
    answers.Yes = args.Flag("yes");
    if (!sys.DeleteTransaction(item, ConfirmWith(answers))) return 1;
    sys.SaveCompany();
    return 0;
}

int CmdVoidPayment(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "reason"}, {});
    int lrn = args.RequiredLRN(0, "the payment number (LRN)");
    // The reason is checked before the company opens. Blank and all-space reasons are refused, and
    // so is one longer than 60 characters, counted after conversion at one byte per character.
    std::string reason = ToAnsi(args.Value("reason").value_or(""), "The reason");
    if (reason.find_first_not_of(' ') == std::string::npos)
        throw ECliUsage("--reason is needed: the reason for voiding the payment");
    if (reason.size() > 60) throw ECliUsage("--reason takes at most 60 characters");
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TPayment* pay = sys.Payments.FindByLRN(lrn);
    if (!pay) throw ECliFailure("There is no payment with the LRN " + std::to_string(lrn));
    if (pay->IsVoid()) throw ECliFailure("The payment is void already");
    // A payment whose supplier record is not found passes this check; only a supplier that exists
    // and is inactive stops the void.
    tSupplier* supplier = sys.Suppliers.FindByLRN(pay->Rec.Supplier_LRN);
    if (supplier && !supplier->IsActive())
        throw ECliFailure("The payment's supplier is marked deleted");
    TCliDialogs answers;
    // The reason reaches VoidPayment through the dialogs' Input, as if it had been typed. An empty
    // Input would count as cancel, which the blank check above has already ruled out.
    answers.Input = reason;
    if (!sys.VoidPayment(pay, VoidReasonFrom(answers)))
        throw ECliFailure("The payment was not voided: the reason was refused");
    sys.SaveCompany();
    return 0;
}
