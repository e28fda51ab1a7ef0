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

// Starts the mail client (MailProgram) without a shell:
// --subject, --body, --attach and the recipient address when there is one. Answers 0 when it
// ran, 1 when the user cancelled, other codes as the mail results table.
int SendMail(const QString& subject, const QString& body, const QString& attachment,
             const QString& recipientAddress, const QString& recipientName);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
