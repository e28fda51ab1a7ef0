/*
 * Turns the main window's report actions into an options dialog followed by a preview. A launcher
 * table ties each action name to a catalogue report, a caption, a help context and a set of option
 * flags. RunReportLauncher finds the row, points the shared preview at the company's folders and
 * runs RunLauncher's loop. That loop fills the shared option list from the flags, shows the
 * dialog, reads the answers into TReportOptions, builds the report and hands it to the preview.
 * RegisterReportCommands binds every action and keeps the preview's date and recipient in step
 * with the company shown.
 */
#include "reports/ui/ReportCommands.h"

#include "common/lib/DirMgr.h"
#include "session/CompanySession.h"

#include "app/MainCommands.h"
#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "reports/RptCatalogue.h"
#include "reports/RptGen.h"
#include "reports/ui/frmPreview.h"
#include "reports/ui/frmReportOptions.h"

namespace {

// The options a launcher asks for, in dialog order.
enum TLauncherOption : unsigned {
    loNotes = 1,
    loAsAt = 2,
    loBasis = 4,
    loDays = 8,
    loOrder = 16,
    loRange = 32,
    loBank = 64,
    loSupplier = 128,
};

// One row per report action. Options is an OR of TLauncherOption flags; it decides which controls
// FillOptions adds and how ReadOptions reads the radio group.
struct TLauncher {
    const char* Action;
    const char* Report; // catalogue name
    const char* Caption;
    int HelpContext;
    unsigned Options;
};

// RunReportLauncher searches this table in order, so a duplicated action name would always run its
// first row. No row sets both loBasis and loOrder, which lets ReadOptions tell the single radio
// group apart by the flag alone.
const TLauncher Launchers[] = {
    {"acRptSupplierList", "supplier-list", "Print Supplier List", 139, loNotes},
    {"acRptSupplierAging", "aging-summary", "Print Summarised Aging Report", 137, loAsAt | loBasis},
    {"acRptSupplierAgingDetail", "aging-detail", "Print Detailed Aging Report", 120,
     loAsAt | loBasis},
    {"acRptUnpaidInvoices", "unpaid-invoices", "Print Unpaid Invoices", 140, loNotes | loSupplier},
    {"acRptInvoicesDueXDays", "invoices-due", "Print Invoices Due in X Days", 132,
     loDays | loNotes | loOrder},
    {"acRptPaidInvoices", "paid-invoices", "Print Paid Invoices", 133,
     loNotes | loRange | loSupplier},
    {"acRptTransactionList", "transaction-list", "Print Transaction List", 148, loRange},
    {"acRptSummarisedPaymentList", "payments-summary", "Print Summarised Payments List", 138,
     loNotes | loRange | loBank},
    {"acRptDetailedPaymentList", "payments-detail", "Print Detailed Payments List", 121,
     loNotes | loRange | loBank | loSupplier},
    {"acRptCreditNoteList", "credit-notes", "Print Available Credit Notes List", 106,
     loNotes | loSupplier},
};

// ReadOptions tells the two filters apart by comparing a filter's caption with BankCaption, so
// AddFilter must be given these constants.
const char* const SupplierCaption = "Supplier:";
const char* const BankCaption = "Bank account:";

// Clears the list and adds controls in a fixed order, whatever order the flags were OR-ed in.
// Defaults come from the session date, so each call starts again from those defaults.
void FillOptions(const TLauncher& launcher, TReportOptionList& list, TCreditorsSystem& system,
                 Date session) {
    list.Clear();
    const unsigned o = launcher.Options;
    if (o & loDays) list.AddInteger("Number of days:", 7);
    if (o & loNotes) list.AddBoolean("Include notes", false);
    if (o & loAsAt) list.AddDate("As at:", session);
    if (o & loBasis) {
        list.AddRadioGroup("");
        list.AddRadioItem("Due Date");
        list.AddRadioItem("Invoice Date");
    }
    if (o & loOrder) {
        list.AddRadioGroup("Sort options");
        list.AddRadioItem("Date within supplier");
        list.AddRadioItem("Supplier within date");
    }
    // The range runs from day 1 of the session month to the session date itself; a session date on
    // day 17 gives days 1 to 17 of that month.
    if (o & loRange) {
        int y = 0, m = 0, d = 0;
        DecodeDate(session, y, m, d);
        list.AddDateRange("Date range", EncodeDate(y, m, 1), session);
    }
    if (o & loBank) {
        std::vector<TDBItem*> accounts(system.BankAccounts.begin(), system.BankAccounts.end());
        list.AddFilter(BankCaption, std::move(accounts));
        list.AddFilterItem("All");
        list.AddFilterItem("Cash");
    }
    if (o & loSupplier) {
        std::vector<TDBItem*> suppliers(system.Suppliers.begin(), system.Suppliers.end());
        list.AddFilter(SupplierCaption, std::move(suppliers));
        list.AddFilterItem("All");
    }
}

// Walks every control and copies its value into a fresh TReportOptions by its dynamic type, so a
// field with no matching control keeps TReportOptions' own default.
TReportOptions ReadOptions(const TLauncher& launcher, const TReportOptionList& list) {
    TReportOptions options;
    for (int i = 0; i < list.Count(); ++i) {
        TReportOption* option = list.Item(i);
        if (auto* b = dynamic_cast<TBooleanReportOption*>(option)) {
            options.IncludeNotes = b->Checked;
        } else if (auto* d = dynamic_cast<TDateReportOption*>(option)) {
            options.AsAt = d->Value;
        } else if (auto* r = dynamic_cast<TDateRangeReportOption*>(option)) {
            options.FromDate = r->FromDate;
            options.ToDate = r->ToDate;
        } else if (auto* n = dynamic_cast<TIntegerReportOption*>(option)) {
            options.Days = n->Value;
        } else if (auto* g = dynamic_cast<TRadioGroupReportOption*>(option)) {
            // The one radio group is the date basis when loBasis is set and the sort order
            // otherwise; ItemIndex is passed on unchanged.
            if (launcher.Options & loBasis)
                options.Basis = g->ItemIndex;
            else
                options.Order = g->ItemIndex;
        } else if (auto* f = dynamic_cast<TFilterReportOption*>(option)) {
            // Catalogue options are UTF-8; the records hold Windows-1252.
            const std::string code = f->Selected ? ToQ(f->Selected->GetCode()).toStdString() : "";
            // A bank filter with a selected account gives that account's code. Without one it
            // gives "cash" for ItemIndex 1 and "all" otherwise. A supplier filter gives the code,
            // or an empty string when none is selected.
            if (f->Caption() == BankCaption)
                options.BankAccount = f->Selected ? code : f->ItemIndex == 1 ? "cash" : "all";
            else
                options.SupplierCode = code;
        }
    }
    return options;
}

void ShowWarning(const QString& caption, const QString& text) {
    MessageBoxWarning(caption, text);
}

void RunLauncher(const TLauncher& launcher, TCreditorsSystem& system) {
    // A machine without a printer still previews and exports reports; only printing needs
    // one, and the preview says so when asked to print.
    TReportOptionList& list = ReportOptionList();
    for (;;) {
        // The session date is read again on each pass and FillOptions resets every control, so
        // after an error message the dialog reopens with fresh defaults.
        const Date session = system.SessionDate();
        FillOptions(launcher, list, system, session);
        if (!ShowReportOptions(launcher.Caption, list, launcher.HelpContext, session)) return;
        std::unique_ptr<TReport> report;
        try {
            // Both caught errors return to the top of the loop; any other exception leaves this
            // function.
            report = BuildReport(launcher.Report, ReadOptions(launcher, list), system);
        } catch (const ENoReportData& e) {
            // The message, then the options again.
            ShowWarning(QString::fromStdString(e.Caption()), QString::fromUtf8(e.what()));
            continue;
        } catch (const EReportOptionError& e) {
            MessageBoxError(QString::fromUtf8(launcher.Caption), QString::fromUtf8(e.what()));
            continue;
        }
        TPreviewForm& preview = PreviewForm();
        // Only a zero report date is replaced, so a date already set by the company-shown hook or
        // an earlier run is kept.
        if (preview.ReportDate() == 0) preview.SetReportDate(session);
        // ShowReport detaches the report before it returns, so when the unique_ptr frees the
        // report here, the preview no longer points at it.
        preview.ShowReport(report.get());
        return;
    }
}

} // namespace

// Returns true once the action is found, whether the user built a report or cancelled the dialog;
// returns false only when no launcher has that name.
bool RunReportLauncher(const std::string& actionName, TCompanySession& session) {
    for (const TLauncher& launcher : Launchers) {
        if (actionName == launcher.Action) {
            // The folders are set before the dialog, so export and e-mail in the preview use this
            // session's data file and report folder.
            PreviewForm().SetCompanyFolders(session.DataFilePath(), session.Dirs().GetReportDir());
            RunLauncher(launcher, session.Company());
            return true;
        }
    }
    return false;
}

void RegisterReportCommands() {
    for (const TLauncher& launcher : Launchers) {
        const std::string action = launcher.Action;
        SetMainCommand(action,
                       [action](TCompanySession& session) { RunReportLauncher(action, session); });
    }
    // Each time a company is shown, the preview takes its session date as the report date and the
    // practice name and e-mail as the recipient; EmailReport passes only the address on to
    // SendMail.
    SetCompanyShownHook(
        [](Date sessionDate, const std::string& practiceName, const std::string& practiceEMail) {
            TPreviewForm& preview = PreviewForm();
            preview.SetReportDate(sessionDate);
            preview.SetRecipientName(ToQ(practiceName));
            preview.SetRecipientAddress(ToQ(practiceEMail));
        });
}
