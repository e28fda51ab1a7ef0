/*
 * Shows a built report in a modal preview window and prints, exports or e-mails it from there. A
 * child page widget inside a scroll area paints the current page at a pixels-per-inch figure taken
 * from the screen DPI and the form's zoom. Every page turn or zoom change resizes that widget and
 * refreshes the buttons through UpdateActions. PreviewForm makes one shared form on first use, and
 * ShowReport attaches a report, runs the dialog and detaches it again. File-scope hooks can
 * replace the printer list, the modal show and the print dialog, and e-mail goes through an
 * external program: xdg-email, unless RAVELIN_MAIL_COMMAND names another.
 */
#include "reports/ui/frmPreview.h"

#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "common/lib/CompanySettings.h"
#include "common/lib/DirMgr.h"
#include "platform/Exceptions.h"
#include "reports/RptGen.h"
#include "reports/RptPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// When set, these replace the system printer list, the modal exec in ShowReport and the
// QPrintDialog in PrintWithDialog; when empty, the system behaviour is used.
TPrinterNamesQuery GPrinterQuery;
TPreviewShowHook GShowHook;
TPrintDialogHook GPrintDialogHook;
// QPointer turns null when the form is deleted, so PreviewForm makes a new one after
// FreePreviewForm, or after Qt deletes the form along with its parent.
QPointer<TPreviewForm> GPreview;

// The code treats a format's TExportFormat value as its index here. SelectedFormat maps the combo
// index to a format, and Export indexes this array by format, so the order must match in both
// places.
const char* const FormatNames[] = {"Excel Workbook (*.xlsx)", "Portable Document (*.pdf)",
                                   "CSV (Comma Delimited) (*.csv)"};

void ShowWarning(const QString& caption, const QString& text) {
    MessageBoxWarning(caption, text);
}

QString NotOpenMessage(const QString& first, const QString& fileName) {
    return first + "\r\n\r\nPlease check " + fileName + " is not already \"open\"";
}

} // namespace

// Paints the current page of the report at the preview's zoom.
class TPreviewPage : public QWidget {
public:
    explicit TPreviewPage(TPreviewForm* form) : QWidget(form), FForm(form) {
        setAutoFillBackground(false);
    }

    // At 96 logical DPI and a zoom of 150 this gives 96 * 150 / 100 = 144 pixels per inch.
    double PixelsPerInch() const { return logicalDpiX() * FForm->Zoom() / 100.0; }

    // Sizes the widget to one whole page at the current zoom so the scroll area scrolls over it; a
    // page 8.5 inches wide at 144 ppi becomes 1224 pixels. With no report the widget shrinks to
    // one pixel.
    void UpdateSize() {
        TReport* report = FForm->Report();
        if (!report) {
            resize(1, 1);
            return;
        }
        const TReportDocument& doc = report->Document();
        const double ppi = PixelsPerInch();
        resize(static_cast<int>(std::lround(doc.PageWidth * ppi)),
               static_cast<int>(std::lround(doc.PageHeight * ppi)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        TReport* report = FForm->Report();
        // The index check limits PaintPage to pages the report actually has.
        if (!report || FForm->PageIndex() >= report->PageCount()) return;
        report->Document().PaintPage(painter, FForm->PageIndex(), PixelsPerInch());
    }
    // The base QWidget handler ignores the event, so it passes on to the scroll area, which does
    // the scrolling.
    void wheelEvent(QWheelEvent* event) override {
        update();
        QWidget::wheelEvent(event);
    }

private:
    TPreviewForm* FForm;
};

void SetPrinterNamesQuery(TPrinterNamesQuery query) {
    GPrinterQuery = std::move(query);
}

// A query set through SetPrinterNamesQuery replaces the system list, both for the default printer
// chosen in SetReport and for printing.
QStringList ReportPrinterNames() {
    if (GPrinterQuery) return GPrinterQuery();
    return QPrinterInfo::availablePrinterNames();
}

// Indexed by result code. Code 0 means success and gives an empty string. A code outside 0..26,
// such as -1, or a code whose entry is null gives "Unknown error".
QString MailErrorText(int result) {
    static const char* const Texts[] = {
        nullptr,
        "The process was canceled by the user",
        "General MAPI failure",
        "MAPI login failure",
        "Disk full",
        "Insufficient memory",
        "Access denied",
        nullptr,
        "Too many sessions open",
        "Too many attachments were specified",
        "Too many recipients were specified",
        "A specified attachment was not found",
        "A specified attachment could not be opened",
        "Attachment write failure",
        "A recipient did not appear in the address list",
        "Bad recipient type",
        "No messages",
        "Invalid message",
        "The text in the message was too large to send",
        "Invalid session",
        "Type not supported",
        "The recipient could not be resolved to a unique email address",
        "Message in use",
        "Network failure",
        "Invalid edit fields",
        "Invalid recipients",
        "Not supported",
    };
    if (result == 0) return QString();
    if (result < 0 || result > 26 || !Texts[result]) return "Unknown error";
    return Texts[result];
}

// A non-empty RAVELIN_MAIL_COMMAND replaces xdg-email; the program receives xdg-email's arguments
// either way.
QString MailProgram() {
    const QString program = qEnvironmentVariable("RAVELIN_MAIL_COMMAND");
    return program.isEmpty() ? QString("xdg-email") : program;
}

namespace {

// The mail result of a program that ended: its exit code as xdg-email gives them.
void ReadMailEnd(QProcess& process, TMailRun& run) {
    run.StillRunning = false;
    // A program that crashed has no usable exit code, so it counts as result 2 (general failure)
    // and ExitCode is not set.
    if (process.exitStatus() != QProcess::NormalExit) {
        run.Result = 2;
        return;
    }
    run.ExitCode = process.exitCode();
    // Exit codes are mapped onto MailErrorText's numbering: 11 and 12 are its attachment-not-found
    // and attachment-not-opened entries, 2 is general failure, and -1 lies outside the table.
    switch (run.ExitCode) {
    case 0:
        run.Result = 0;
        break;
    case 2: // a file argument does not exist
        run.Result = 11;
        break;
    case 3: // no mail client found
        run.Result = -1;
        break;
    case 5: // no permission to read a file
        run.Result = 12;
        break;
    default:
        run.Result = 2;
        break;
    }
}

} // namespace

// Starts the mail program and waits up to five seconds for it to end. Started and StillRunning
// tell the caller which of three endings happened. The program did not start (Result -1), it is
// still running (the result comes later through lateEnd, if one is given), or it finished and
// ReadMailEnd has read its result.
TMailRun SendMail(const QString& subject, const QString& body, const QString& attachment,
                  const QString& recipientAddress, TMailLateEnd lateEnd) {
    TMailRun run;
    QStringList args{"--subject", subject, "--body", body};
    if (!attachment.isEmpty()) args << "--attach" << attachment;
    // Without an address the mail client asks for the recipient. A name in front of it is left
    // out: the mail programs take an address, and quotes in a name break their quoting.
    if (!recipientAddress.trimmed().isEmpty()) args << recipientAddress.trimmed();
    // Held on the heap: a mail client that keeps running must outlive this call, and a
    // QProcess that is destroyed kills its child.
    auto* process = new QProcess;
    process->setProgram(MailProgram());
    process->setArguments(args);
    process->start();
    // waitForStarted uses Qt's default timeout. A program that cannot be found or run ends here
    // with Result -1 and Started false.
    if (!process->waitForStarted()) {
        delete process;
        run.Result = -1;
        return run;
    }
    run.Started = true;
    // A mail program may keep running while the user writes the message, so five seconds without
    // an end is not treated as a failure.
    if (!process->waitForFinished(5000)) {
        run.StillRunning = true;
        // The process is its own connection context, and deleteLater frees it after this handler
        // runs, so nothing refers to it once the late result has been passed on.
        QObject::connect(process, &QProcess::finished, process, [process, lateEnd] {
            TMailRun late;
            late.Started = true;
            ReadMailEnd(*process, late);
            process->deleteLater();
            if (lateEnd) lateEnd(late);
        });
        return run;
    }
    ReadMailEnd(*process, run);
    delete process;
    return run;
}

// Checks run in a fixed order: a program that never started is reported first whatever Result
// holds, then results -1, 11, 12 and 1; anything else shows the exit code. Every text ends by
// naming the saved file so the user can still send it by hand.
QString MailFailureText(const TMailRun& run, const QString& program, const QString& attachment) {
    if (run.Result == 0) return QString();
    const QString install = "Install xdg-utils and a mail program (Thunderbird or Evolution, for "
                            "example) to e-mail reports from Ravelin, or attach the file to a "
                            "message in your own mail program.";
    QString what;
    if (!run.Started)
        what = "The mail program \"" + program + "\" could not be started.\r\n\r\n" + install;
    else if (run.Result == -1)
        what = "The mail program \"" + program +
               "\" found no mail program to write the "
               "message in.\r\n\r\n" +
               install;
    else if (run.Result == 11)
        what = "The mail program \"" + program + "\" could not find the report's file.";
    else if (run.Result == 12)
        what = "The mail program \"" + program + "\" was not allowed to read the report's file.";
    else if (run.Result == 1)
        what = "The message was cancelled.";
    else
        what = "The mail program \"" + program + "\" stopped with an error (exit code " +
               QString::number(run.ExitCode) + ").\r\n\r\n" + install;
    return "The report could not be e-mailed. " + what +
           "\r\n\r\nNo mail was sent. The report was saved as " + attachment;
}

QString MailStillOpenText(const QString& program, const QString& attachment) {
    return "The mail program \"" + program +
           "\" is still open: finish and send the message there.\r\n\r\nIf the report is not "
           "attached to the message, attach it from " +
           attachment;
}

void SetPrintDialogHook(TPrintDialogHook hook) {
    GPrintDialogHook = std::move(hook);
}

// Preselects current when it is in the list and the first printer otherwise; the caller reads the
// choice through cbPrinters after exec.
TSelectPrinterForm::TSelectPrinterForm(const QStringList& printers, const QString& current,
                                       QWidget* parent)
    : TBaseForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("SelectPrinterForm");
    setWindowTitle("Select Report Printer");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FPrinters = new QComboBox(this);
    FPrinters->addItems(printers);
    const int index = printers.indexOf(current);
    FPrinters->setCurrentIndex(index >= 0 ? index : 0);
    form->addRow("Report Printer:", FPrinters);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&Select", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    adjustSize();
}

TPreviewForm::TPreviewForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName("PreviewForm");
    setWindowTitle("Preview Report");
    auto* layout = new QVBoxLayout(this);
    // A row of buttons rather than a tool bar: every button stays on screen (none in an
    // overflow menu), so each answers its accelerator and Tab reaches it.
    auto* bar = new QWidget(this);
    bar->setObjectName("tbPreview");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    layout->addWidget(bar);
    // Makes an action plus a text-beside-icon tool button in the bar. The button's object name
    // swaps the action's leading "ac" for "btn", so acZoomOut gets btnZoomOut.
    auto add = [&](const char* name, const QString& caption, const char* icon) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        // The button shows the accelerator and answers it (Alt + the underlined letter).
        action->setIconText(caption);
        action->setIcon(QIcon::fromTheme(icon));
        auto* button = new QToolButton(bar);
        button->setObjectName(QString(name).replace(0, 2, "btn"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        barLayout->addWidget(button);
        return action;
    };
    FZoomOut = add("acZoomOut", "Zoom &Out", "zoom-out");
    FZoomIn = add("acZoomIn", "Zoom &In", "zoom-in");
    FFitWidth = add("acFitWidth", "Fit &Width", "zoom-fit-best");
    FPrev = add("acPrev", "&Prev Page", "go-previous");
    FNext = add("acNext", "&Next Page", "go-next");
    FSelectPrinter = add("acSelectPrinter", "&Select Printer", "document-page-setup");
    FPrint = add("acPrint", "Print &Report", "document-print");
    FPrintDialog = add("acPrintDialog", "Prin&t...", "document-print");
    FPrintDialog->setToolTip("Choose the printer, the pages and the number of copies");
    // The selected format decides the file name Export suggests and the file EmailReport writes.
    FFormat = new QComboBox(bar);
    FFormat->setObjectName("cbSelectFormat");
    for (const char* name : FormatNames)
        FFormat->addItem(name);
    FFormat->setCurrentIndex(0);
    auto* formatLabel = new QLabel("&Format:", bar);
    formatLabel->setBuddy(FFormat);
    barLayout->addSpacing(8);
    barLayout->addWidget(formatLabel);
    barLayout->addWidget(FFormat);
    // The filter installed here is the eventFilter below, which keeps Alt key presses away from
    // the box.
    FFormat->installEventFilter(this);
    FEmail = add("acEmail", "&Email", "mail-send");
    FExport = add("acExport", "E&xport", "document-save-as");
    FClose = add("acClose", "&Close Preview", "window-close");
    barLayout->addStretch(1);

    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignHCenter);
    FScroll->setFocusPolicy(Qt::StrongFocus);
    FPage = new TPreviewPage(this);
    FScroll->setWidget(FPage);
    layout->addWidget(FScroll, 1);

    auto* status = new QHBoxLayout;
    FPageLabel = new QLabel(this);
    FPageLabel->setObjectName("lblPage");
    FZoomLabel = new QLabel(this);
    FZoomLabel->setObjectName("lblZoom");
    status->addWidget(FPageLabel);
    status->addStretch(1);
    status->addWidget(new QLabel("Zoom:", this));
    status->addWidget(FZoomLabel);
    layout->addLayout(status);

    // The page keys turn the pages wherever the focus is in the window.
    const struct {
        QKeySequence Key;
        void (TPreviewForm::*Move)();
    } pageKeys[] = {{QKeySequence(Qt::Key_PageDown), &TPreviewForm::NextPage},
                    {QKeySequence(Qt::Key_PageUp), &TPreviewForm::PrevPage},
                    {QKeySequence(Qt::Key_Home), &TPreviewForm::FirstPage},
                    {QKeySequence(Qt::Key_End), &TPreviewForm::LastPage}};
    for (const auto& k : pageKeys) {
        auto* shortcut = new QShortcut(k.Key, this);
        connect(shortcut, &QShortcut::activated, this, k.Move);
    }

    connect(FZoomOut, &QAction::triggered, this, &TPreviewForm::ZoomOut);
    connect(FZoomIn, &QAction::triggered, this, &TPreviewForm::ZoomIn);
    connect(FFitWidth, &QAction::triggered, this, &TPreviewForm::FitToWidth);
    connect(FPrev, &QAction::triggered, this, &TPreviewForm::PrevPage);
    connect(FNext, &QAction::triggered, this, &TPreviewForm::NextPage);
    connect(FSelectPrinter, &QAction::triggered, this, [this] { SelectReportPrinter(); });
    connect(FPrint, &QAction::triggered, this, [this] { PrintReport(); });
    connect(FPrintDialog, &QAction::triggered, this, [this] { PrintWithDialog(); });
    connect(FEmail, &QAction::triggered, this, [this] { EmailReport(); });
    connect(FExport, &QAction::triggered, this, &TPreviewForm::Export);
    // Closing goes through reject, so exec in ShowReport returns and the report is then detached.
    connect(FClose, &QAction::triggered, this, &QDialog::reject);
    resize(900, 700);
    // Runs once with no report, so every report button starts disabled and the page label starts
    // empty.
    UpdateActions();
}

// Alt + a letter belongs to the buttons: the format box must not take it as a search for a
// format (as it would while the button of that letter is greyed).
bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    // Only Alt key presses aimed at the format box return true, which drops them; every other
    // event goes to the base filter.
    if (watched == FFormat && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier))
        return true;
    return TBaseForm::eventFilter(watched, event);
}

// Searches the form's tool buttons for the one showing this action; returns null when no button
// shows it.
QAbstractButton* TPreviewForm::ButtonOf(QAction* action) const {
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->defaultAction() == action) return button;
    return nullptr;
}

TPreviewForm::~TPreviewForm() = default;

int TPreviewForm::PageCount() const {
    return FReport ? FReport->PageCount() : 0;
}

// Starts at the first page. A printer name is chosen only while none is set, so later reports keep
// the user's choice. The system default is taken when it is in the report printer list or the list
// is empty; otherwise the first listed printer is used, so a default A with a list of B and C
// gives B.
void TPreviewForm::SetReport(TReport* report) {
    FReport = report;
    FPageIndex = 0;
    if (report) setWindowTitle(ToQ(report->Title()));
    if (FPrinterName.isEmpty()) {
        const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
        const QStringList printers = ReportPrinterNames();
        FPrinterName = printers.contains(defaultPrinter) || printers.isEmpty() ? defaultPrinter
                                                                               : printers.first();
    }
    if (!FPrinterName.isEmpty())
        FPrint->setToolTip("The report will be printed to " + FPrinterName);
    ShowPage();
}

// Returns after the form closes, unless a show hook takes over. Either way the report is detached
// afterwards, so the form never keeps a pointer to a report its caller may free.
void TPreviewForm::ShowReport(TReport* report) {
    SetReport(report);
    if (GShowHook) {
        GShowHook(*this);
    } else {
        // Maximised before exec shows it: a dialog already visible would not become modal,
        // and the main window behind it would stay live.
        setWindowState(windowState() | Qt::WindowMaximized);
        exec();
    }
    SetReport(nullptr);
}

void TPreviewForm::ShowPage() {
    FPage->UpdateSize();
    // A newly shown page starts scrolled to its top-left corner.
    FScroll->ensureVisible(0, 0);
    UpdateActions();
}

// The enabled states repeat the guards in the page and zoom methods, so a disabled button and a
// refused call agree.
void TPreviewForm::UpdateActions() {
    const int pages = PageCount();
    FPageLabel->setText(pages > 0 ? QString("Page %1 of %2").arg(FPageIndex + 1).arg(pages)
                                  : QString());
    FZoomLabel->setText(QString("%1%").arg(FZoom));
    FFitWidth->setEnabled(FReport != nullptr);
    FNext->setEnabled(FPageIndex + 1 < pages);
    FPrev->setEnabled(FPageIndex > 0);
    FZoomIn->setEnabled(FZoom + ZoomStep <= MaxZoom);
    FZoomOut->setEnabled(FZoom - ZoomStep >= MinZoom);
    const bool hasReport = FReport != nullptr;
    FPrint->setEnabled(hasReport);
    FPrintDialog->setEnabled(hasReport);
    FEmail->setEnabled(hasReport);
    FExport->setEnabled(hasReport);
}

void TPreviewForm::NextPage() {
    if (FPageIndex + 1 >= PageCount()) return;
    ++FPageIndex;
    ShowPage();
}

void TPreviewForm::PrevPage() {
    if (FPageIndex <= 0) return;
    --FPageIndex;
    ShowPage();
}

void TPreviewForm::FirstPage() {
    if (FPageIndex == 0) return;
    FPageIndex = 0;
    ShowPage();
}

void TPreviewForm::LastPage() {
    // The empty check comes first because PageCount() - 1 would be -1 for a report with no pages.
    if (PageCount() == 0 || FPageIndex == PageCount() - 1) return;
    FPageIndex = PageCount() - 1;
    ShowPage();
}

void TPreviewForm::SetZoom(int zoom) {
    // The clamp keeps any requested zoom, fitted ones included, inside MinZoom..MaxZoom.
    FZoom = std::clamp(zoom, static_cast<int>(MinZoom), static_cast<int>(MaxZoom));
    FPage->UpdateSize();
    UpdateActions();
}

void TPreviewForm::ZoomIn() {
    if (FZoom + ZoomStep > MaxZoom) return;
    SetZoom(FZoom + ZoomStep);
}

void TPreviewForm::ZoomOut() {
    if (FZoom - ZoomStep < MinZoom) return;
    SetZoom(FZoom - ZoomStep);
}

// Finds the zoom at which the page width fills the scroll area, less its frames, the scroll bar
// and 8 more pixels. With a 1000-pixel area, 1-pixel frames, a 16-pixel scroll bar and 96 DPI,
// room is 974. A page 8.5 inches wide then gives floor(974 * 100 / 816) = 119 percent.
void TPreviewForm::FitToWidth() {
    if (!FReport) return;
    const double pageInches = FReport->Document().PageWidth;
    if (pageInches <= 0) return;
    // The room beside the vertical scroll bar, which a page fitted to the width shows.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FScroll);
    const int room = FScroll->width() - 2 * FScroll->frameWidth() - scrollBar - 8;
    SetZoom(static_cast<int>(std::floor(room * 100.0 / (pageInches * FPage->logicalDpiX()))));
}

TExportFormat TPreviewForm::SelectedFormat() const {
    switch (FFormat->currentIndex()) {
    case 1:
        return efPdf;
    case 2:
        return efCsv;
    default:
        return efXlsx;
    }
}

// The suggested name is built from the report title, the report date and the format; with no
// report the title is empty.
std::string TPreviewForm::ExportName(TExportFormat format) const {
    return ExportFileName(FReport ? FReport->Title() : std::string(), FReportDate, format);
}

// The wait cursor's scope ends before any message box. On failure, PDF errors add the hint that
// the file may be open elsewhere, while other formats show only the export's own text. On success
// the file's folder, with a trailing slash, is saved as the company's last report folder, so the
// next Export starts there.
bool TPreviewForm::ExportToFile(const QString& fileName, TExportFormat format) {
    if (!FReport) return false;
    {
        TWaitCursor wait;
        try {
            ExportReport(*FReport, format, fileName.toStdString());
        } catch (const std::exception& e) {
            // The export's own text names the file and why it failed (a full disk is not an
            // open file).
            const QString reason = QString::fromUtf8(e.what());
            if (format == efPdf)
                ShowInformation(
                    windowTitle(),
                    NotOpenMessage("There was an error saving the report to a PDF file.",
                                   fileName) +
                        "\r\n\r\n" + reason);
            else
                MessageBoxError(windowTitle(), reason);
            return false;
        }
    }
    ShowInformation(windowTitle(), "The report was saved as " + fileName);
    TCompanySettings settings = LoadCompanySettings(FCompanyDataFile);
    settings.Last_Report_Folder = FromQ(QFileInfo(fileName).absolutePath() + "/");
    SaveCompanySettings(settings, FCompanyDataFile);
    return true;
}

// Starts in the last report folder, or the company's report folder when none is saved, with the
// name for the format chosen in the bar. The filter picked in the dialog, not the bar, decides the
// format written. Its extension is added when the name lacks it in any letter case: "totals" saved
// as PDF becomes "totals.pdf", while "TOTALS.PDF" stays as it is.
void TPreviewForm::Export() {
    if (!FReport) return;
    QString folder = ToQ(LoadCompanySettings(FCompanyDataFile).Last_Report_Folder);
    if (folder.isEmpty()) folder = ToQ(FReportDir);
    const TExportFormat format = SelectedFormat();
    const QString suggested = QDir(folder).filePath(QString::fromStdString(ExportName(format)));
    const QString filter = QStringList{FormatNames[0], FormatNames[1], FormatNames[2]}.join(";;");
    QString chosenFilter = FormatNames[format];
    const QString fileName =
        QFileDialog::getSaveFileName(this, "Save As", suggested, filter, &chosenFilter);
    if (fileName.isEmpty()) return;
    TExportFormat chosen = efXlsx;
    for (int i = 0; i < 3; ++i)
        if (chosenFilter == FormatNames[i]) chosen = static_cast<TExportFormat>(i);
    QString target = fileName;
    const QString extension = QString::fromStdString(ExportExtension(chosen));
    if (!target.endsWith(extension, Qt::CaseInsensitive)) target += extension;
    ExportToFile(target, chosen);
}

// Returns -2 when there is no report or the file could not be written. Otherwise it returns the
// mail result: 0 for a clean exit, 1 for a cancel, other codes as in MailErrorText.
int TPreviewForm::EmailReport() {
    if (!FReport) return -2;
    const TExportFormat format = SelectedFormat();
    QString folder = FAttachmentFolder;
    if (folder.isEmpty()) folder = ToQ(FReportDir);
    const QString fileName = QString::fromStdString(ExportName(format));
    const QString attachment = QDir(folder).filePath(fileName);
    bool written = false;
    QString reason;
    {
        TWaitCursor wait;
        try {
            // A stale attachment of an earlier run must never be sent instead.
            QFile::remove(attachment);
            ExportReport(*FReport, format, attachment.toStdString());
            // Success is judged by the file existing afterwards, not only by the export returning
            // without an exception.
            written = QFileInfo::exists(attachment);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
    }
    if (!written) {
        QString text = NotOpenMessage(
            "There was an error saving the report to the selected format.", fileName);
        if (!reason.isEmpty()) text += "\r\n\r\n" + reason;
        ShowInformation(windowTitle(), text);
        return -2;
    }
    TMailRun run;
    {
        TWaitCursor wait;
        // The report's name tells the recipient what came without opening it.
        // A mail program that gives up after the wait still says so.
        const QString title = windowTitle();
        run = SendMail("Ravelin Report: " + ToQ(FReport->Title()), "Report attached.", attachment,
                       FRecipientAddress, [title, attachment](const TMailRun& late) {
                           if (late.Result == 0 || late.Result == 1) return;
                           MessageBoxError(title, MailFailureText(late, MailProgram(), attachment));
                       });
    }
    // A program still running gets a hint, a cancel gets a warning, and any other non-zero result
    // gets the full failure text.
    if (run.StillRunning) {
        ShowInformation(windowTitle(), MailStillOpenText(MailProgram(), attachment));
    } else if (run.Result == 1) {
        ShowWarning(windowTitle(), "Email not sent: " + MailErrorText(1));
    } else if (run.Result != 0) {
        MessageBoxError(windowTitle(), MailFailureText(run, MailProgram(), attachment));
    }
    return run.Result;
}

// An empty printer list ends with a message before the dialog. The chosen printer becomes
// PrintReport's target and the print dialog's preselected printer.
bool TPreviewForm::SelectReportPrinter() {
    const QStringList printers = ReportPrinterNames();
    if (printers.isEmpty()) {
        ShowInformation(windowTitle(), "There are no printers available!");
        return false;
    }
    TSelectPrinterForm dlg(printers, FPrinterName, this);
    if (dlg.exec() != QDialog::Accepted) return false;
    FPrinterName = dlg.cbPrinters()->currentText();
    FPrint->setToolTip("The report will be printed to " + FPrinterName);
    return true;
}

// Prints every page straight to the chosen printer in colour, one-sided and uncollated, with no
// dialog; with no report printers or no printer name it shows a message instead.
bool TPreviewForm::PrintReport() {
    if (!FReport) return false;
    const QStringList printers = ReportPrinterNames();
    if (printers.isEmpty() || FPrinterName.isEmpty()) {
        ShowInformation(windowTitle(), "There are no printers available!");
        return false;
    }
    QPrinterInfo info = QPrinterInfo::printerInfo(FPrinterName);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setColorMode(QPrinter::Color);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setCollateCopies(false);
    return PrintTo(printer);
}

bool TPreviewForm::PrintWithDialog() {
    if (!FReport) return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!FPrinterName.isEmpty()) printer.setPrinterName(FPrinterName);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(ToQ(FReport->Title()));
    if (FReport->Document().Landscape) printer.setPageOrientation(QPageLayout::Landscape);
    // setFromTo(0, 0) clears any range, so PrintTo prints all pages unless the user picks a range;
    // the dialog offers pages 1 to PageCount.
    printer.setFromTo(0, 0);
    bool chosen = false;
    if (GPrintDialogHook) {
        chosen = GPrintDialogHook(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle("Print " + ToQ(FReport->Title()));
        dialog.setMinMax(1, PageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen) return false;
    return PrintTo(printer);
}

// Converts the dialog's 1-based range to clamped 0-based indexes. With 5 pages, a range of 2 to 9
// prints indexes 1 to 4, and a To page of 0 keeps the last page.
bool TPreviewForm::PrintTo(QPrinter& printer) {
    if (!FReport) return false;
    // The job is named after the report in the printer queue.
    printer.setDocName(ToQ(FReport->Title()));
    if (FReport->Document().Landscape) printer.setPageOrientation(QPageLayout::Landscape);
    const int pages = PageCount();
    int first = 0, last = pages - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qBound(0, printer.fromPage() - 1, pages - 1);
        last = qBound(first, printer.toPage() > 0 ? printer.toPage() - 1 : last, pages - 1);
    }
    // A printer that cannot make copies itself gets each page as often as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    // With three pages, collated copies print 1,2,3,1,2,3 and uncollated copies print 1,1,2,2,3,3.
    const bool collate = printer.collateCopies();
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    // A report with no pages, or a printer the painter cannot open, ends with one message naming
    // the printer or output file.
    if (pages == 0 || !painter.begin(&printer)) {
        MessageBoxError(windowTitle(), "The report could not be printed to " + target);
        return false;
    }
    TWaitCursor wait;
    const double ppi = printer.resolution();
    bool firstSheet = true;
    auto print = [&](int page) {
        // newPage comes before every sheet except the first, so the job never ends with a blank
        // sheet.
        if (!firstSheet) printer.newPage();
        firstSheet = false;
        // The page is laid out from the paper's corner, not the printable area's.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
        painter.save();
        // The painter's origin is the printable area's corner. Shifting by the negative margin,
        // such as -50,-50 for 50-pixel margins, moves the origin to the paper's corner.
        painter.translate(paper.left() - printable.left(), paper.top() - printable.top());
        FReport->Document().PaintPage(painter, page, ppi);
        painter.restore();
    };
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            for (int page = first; page <= last; ++page)
                print(page);
    } else {
        for (int page = first; page <= last; ++page)
            for (int copy = 0; copy < copies; ++copy)
                print(page);
    }
    painter.end();
    return true;
}

// Made on first use with the main window as parent, and made again after the previous form was
// deleted.
TPreviewForm& PreviewForm() {
    if (!GPreview) GPreview = new TPreviewForm(MainWindowWidget());
    return *GPreview;
}

// Deletes the shared form if there is one (deleting null does nothing); the QPointer then reads
// null.
void FreePreviewForm() {
    delete GPreview.data();
}

void SetPreviewShowHook(TPreviewShowHook hook) {
    GShowHook = std::move(hook);
}
