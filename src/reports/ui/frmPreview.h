#pragma once

#include "app/frmBaseForm.h"
#include "common/Values.h"
#include "reports/RptExport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class TReport;
class TPreviewPage;

// The list of printers the system offers; replaceable for tests.
using TPrinterNamesQuery = std::function<QStringList()>;
void SetPrinterNamesQuery(TPrinterNamesQuery query);
QStringList ReportPrinterNames();

// The text shown for a mail result code: "" for 0.
QString MailErrorText(int result);

// The mail program e-mail starts: RAVELIN_MAIL_COMMAND, else xdg-email.
QString MailProgram();

// What became of handing a message to the mail program.
struct TMailRun {
    // 0 handed over, 1 cancelled by the user, other codes as the mail results table: -1 the
    // program could not be started or found no mail client, 2 it failed, 11 it found no
    // attachment, 12 it could not read it.
    int Result = 0;
    bool Started = false;
    // Still running after the wait: left running (a mail client that stays open), so whether
    // the message was sent is not known.
    bool StillRunning = false;
    int ExitCode = 0;
};

// Starts the mail program (MailProgram) without a shell with --subject, --body, --attach and
// the bare recipient address when there is one (the program takes an address, not a name),
// and waits up to 5 seconds for it. A program still running then is left to run; when it ends
// later, lateEnd (when given) hears how.
using TMailLateEnd = std::function<void(const TMailRun& run)>;
TMailRun SendMail(const QString& subject, const QString& body, const QString& attachment,
                  const QString& recipientAddress, TMailLateEnd lateEnd = {});
// In plain words, for a run that did not hand the message over: what failed, what to install,
// and where the report's file is. Empty for a message handed over.
QString MailFailureText(const TMailRun& run, const QString& program, const QString& attachment);
// What is said when the mail program was still open after the wait: where the attachment is,
// in case the program did not attach it.
QString MailStillOpenText(const QString& program, const QString& attachment);

// Plays the user in the system's print dialog (tests): sets up the printer as the user would
// and answers whether they chose to print.
using TPrintDialogHook = std::function<bool(QPrinter& printer)>;
void SetPrintDialogHook(TPrintDialogHook hook);

// "Select Report Printer": a list of printers and "&Select" / "Cancel".
class TSelectPrinterForm : public TBaseForm {
    Q_OBJECT
public:
    TSelectPrinterForm(const QStringList& printers, const QString& current,
                       QWidget* parent = nullptr);
    QComboBox* cbPrinters() const { return FPrinters; }

private:
    QComboBox* FPrinters;
};

// The one preview window of the program: pages, zoom, printer, print, export and e-mail.
class TPreviewForm : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int MinZoom = 25;
    static constexpr int MaxZoom = 400;
    static constexpr int ZoomStep = 25;

    explicit TPreviewForm(QWidget* parent = nullptr);
    ~TPreviewForm() override;

    void SetReportDate(Date day) { FReportDate = day; }
    // The open company's data file (its settings remember the last export folder) and the
    // folder exports go to by default.
    void SetCompanyFolders(const std::string& dataFile, const std::string& reportDir) {
        FCompanyDataFile = dataFile;
        FReportDir = reportDir;
    }
    void SetRecipientName(const QString& name) { FRecipientName = name; }
    void SetRecipientAddress(const QString& address) { FRecipientAddress = address; }
    Date ReportDate() const { return FReportDate; }

    // The report shown; it stays the caller's and must live while it is set.
    void SetReport(TReport* report);
    TReport* Report() const { return FReport; }
    // Shows the report modally (or through the show hook).
    void ShowReport(TReport* report);

    int PageIndex() const { return FPageIndex; }
    int PageCount() const;
    int Zoom() const { return FZoom; }
    void NextPage();
    void PrevPage();
    void ZoomIn();
    void ZoomOut();
    // The zoom at which the page fills the view's width.
    void FitToWidth();
    void FirstPage();
    void LastPage();

    QAction* acZoomOut() const { return FZoomOut; }
    QAction* acZoomIn() const { return FZoomIn; }
    QAction* acPrev() const { return FPrev; }
    QAction* acNext() const { return FNext; }
    QAction* acSelectPrinter() const { return FSelectPrinter; }
    QAction* acPrint() const { return FPrint; }
    // "Prin&t...": the system's print dialog (printer, copies, page range), then printing.
    QAction* acPrintDialog() const { return FPrintDialog; }
    QAction* acEmail() const { return FEmail; }
    QAction* acExport() const { return FExport; }
    QAction* acClose() const { return FClose; }
    QAction* acFitWidth() const { return FFitWidth; }
    // The button that shows the action.
    QAbstractButton* ButtonOf(QAction* action) const;
    QLabel* lblPage() const { return FPageLabel; }
    QLabel* lblZoom() const { return FZoomLabel; }
    QScrollArea* PageView() const { return FScroll; }
    QComboBox* cbSelectFormat() const { return FFormat; }
    TExportFormat SelectedFormat() const;

    // The export name for the chosen format (UTF-8 file name, no folder).
    std::string ExportName(TExportFormat format) const;
    // Writes the report; tells the user the outcome. True when the file was written.
    bool ExportToFile(const QString& fileName, TExportFormat format);
    // The e-mail action once the attachment folder is known: writes the attachment and
    // starts the mail client. Answers the mail result (-2 when no attachment was written).
    int EmailReport();
    // Folder of e-mail attachments; the reports folder when empty.
    void SetAttachmentFolder(const QString& folder) { FAttachmentFolder = folder; }
    QString PrinterName() const { return FPrinterName; }
    bool SelectReportPrinter();
    // Prints every page on the chosen printer; false when there is none.
    bool PrintReport();
    // The system's print dialog on the chosen printer, then the pages and copies chosen there;
    // false when the user cancelled or nothing could be printed.
    bool PrintWithDialog();
    // Prints the report on a printer set up by the caller: as a job named after the report,
    // in its orientation, the printer's page range (every page when none) and copies.
    bool PrintTo(QPrinter& printer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string FCompanyDataFile;
    std::string FReportDir;
    void Export();
    void UpdateActions();
    void ShowPage();
    void SetZoom(int zoom);

    TReport* FReport = nullptr;
    Date FReportDate = 0;
    QString FRecipientName;
    QString FRecipientAddress;
    QString FAttachmentFolder;
    QString FPrinterName;
    int FPageIndex = 0;
    int FZoom = 80;
    TPreviewPage* FPage;
    QScrollArea* FScroll;
    QComboBox* FFormat;
    QAction* FZoomOut;
    QAction* FZoomIn;
    QAction* FPrev;
    QAction* FNext;
    QAction* FSelectPrinter;
    QAction* FPrint;
    QAction* FPrintDialog;
    QAction* FEmail;
    QAction* FExport;
    QAction* FClose;
    QAction* FFitWidth;
    QLabel* FPageLabel;
    QLabel* FZoomLabel;
};

// The program's preview window, created on first use.
TPreviewForm& PreviewForm();
void FreePreviewForm();

// Replaces the modal run of the preview (tests).
using TPreviewShowHook = std::function<void(TPreviewForm& form)>;
void SetPreviewShowHook(TPreviewShowHook hook);
