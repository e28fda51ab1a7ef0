// Takes the user guide's screenshots from the real program: its windows, on a sample company,
// driven as a user would, each picture grabbed from the window itself. Run by
// scripts/guide-screenshots.sh under a virtual display; not part of the installation.
//
// Usage: ravelin-guide-shots OUTPUT-DIR IMPORT-CSV BACKUP-DIR
// The data folder (RAVELIN_DATAPATH) must hold the sample company, the last one used.

#include "app/AppDialogs.h"
#include "app/AppHelp.h"
#include "app/AppIdentity.h"
#include "app/AppLook.h"
#include "app/AppStart.h"
#include "app/ChildFormDlg.h"
#include "app/GuiWaitDlg.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/cfChart.h"
#include "app/frmMain.h"
#include "app/frmSettings.h"
#include "common/lib/AppInfo.h"
#include "common/lib/AppSettings.h"
#include "common/lib/FontUtils.h"
#include "common/lib/IniSettings.h"
#include "common/lib/UserDialogs.h"
#include "common/lib/WaitDlg.h"
#include "model/crObj.h"
#include "model/inList.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/frmPreview.h"
#include "reports/ui/frmReportOptions.h"
#include "tools/ui/ToolCommands.h"
#include "tools/ui/frmBackupRestore.h"
#include "tools/ui/frmImport.h"
#include "transactions/ui/frmInvoiceEnter.h"
#include "transactions/ui/frmPaymentEntry.h"
#include "transactions/ui/frmSupplier.h"
#include "transactions/ui/frmSupplierEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <typeinfo>

namespace {

QString GOutput;
int GFailures = 0;

// Pictures wider than the help window's page are scaled down to fit it.
constexpr int MaxWidth = 800;

void Settle(int ms = 150) {
    QTest::qWait(ms);
}

void Grab(QWidget* window, const char* name) {
    Settle(300);
    QPixmap picture = window->grab();
    if (picture.width() > MaxWidth)
        picture = picture.scaledToWidth(MaxWidth, Qt::SmoothTransformation);
    const QString file = QDir(GOutput).filePath(QString(name) + ".png");
    if (!picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++GFailures;
        return;
    }
    std::printf("%s\n", qPrintable(file));
}

// Once a modal window of that kind is up: its picture, then close does what closes it. The
// action that opens the window runs after this is set up, and returns when it has closed.
template <class W>
void WhenModal(const char* name, std::function<void(W&)> close, int waitMs = 5000) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* window = dynamic_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            if ((*waited += 20) < waitMs) return;
            timer->stop();
            timer->deleteLater();
            std::fprintf(stderr, "no %s came up for %s\n", typeid(W).name(), name);
            ++GFailures;
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (name) Grab(window, name);
        close(*window);
    });
    timer->start();
}

template <class W> void Reject(W& window) {
    window.reject();
}

class TShots {
public:
    explicit TShots(TCreditorsSystem& company) : FCompany(company) {}

    void Start() {
        FMain = std::make_unique<TMainForm>(FCompany);
        FSettings = std::make_unique<TSettingsForm>(FCompany, FMain.get());
        SetSettingsForm(FSettings.get());
        FAccountant = std::make_unique<TSupplierDialogOnDemand>(FCompany, FMain.get());
        SetNewSupplierEditor(FAccountant.get());
        FHost = std::make_unique<TChildFormDialog>(FMain.get());
        SetChildFormDialog(FHost.get());
        RegisterReportCommands();
        RegisterToolCommands();
        FMain->UpdateActions();
        FMain->resize(980, 640);
        FMain->show();
        if (!QTest::qWaitForWindowExposed(FMain.get()))
            std::fprintf(stderr, "the window did not show\n");
        Settle(500);
    }
    void Stop() {
        SetChildFormDialog(nullptr);
        SetNewSupplierEditor(nullptr);
        SetSettingsForm(nullptr);
        FHost.reset();
        FAccountant.reset();
        FSettings.reset();
        FMain.reset();
    }

    TMainForm& Main() { return *FMain; }
    TSupplierForm& Suppliers() { return *static_cast<TSupplierForm*>(FindScreen(snSupplierForm)); }

    void MainAction(const char* name) {
        FMain->BuildReportsMenu();
        FMain->BuildCompaniesMenu();
        if (QAction* action = FMain->Action(name)) action->trigger();
        Settle();
    }
    void Task(const char* name) {
        Settle();
        if (QAction* action = Suppliers().Action(name); action && action->isEnabled())
            action->trigger();
        else {
            std::fprintf(stderr, "the task %s cannot be done here\n", name);
            ++GFailures;
        }
        Settle(300);
    }

    // The supplier with the most transactions of the kinds asked for.
    tSupplier* SupplierWith(const std::function<bool(TTxItem&)>& wanted) {
        tSupplier* best = nullptr;
        int bestCount = 0;
        for (tSupplier* supplier : FCompany.Suppliers) {
            int count = 0;
            for (TTxItem* tx : supplier->Transactions())
                if (wanted(*tx)) ++count;
            if (count > bestCount) {
                best = supplier;
                bestCount = count;
            }
        }
        return best;
    }
    void SelectSupplier(tSupplier* supplier) {
        TSupplierForm& screen = Suppliers();
        if (!supplier) return;
        const int row = screen.SupplierManager().FindRow(*supplier);
        if (row < 0) return;
        screen.gdSuppliers()->selectRow(row);
        screen.gdSuppliers()->scrollTo(screen.gdSuppliers()->model()->index(row, 0));
        Settle();
    }
    // The last transaction of the selected supplier that is wanted.
    bool SelectTransaction(const std::function<bool(TTxItem&)>& wanted) {
        TSupplierForm& screen = Suppliers();
        const int rows = screen.gdTrans()->model()->rowCount();
        for (int row = rows - 1; row >= 0; --row) {
            TTxItem* tx = screen.TransactionManager().Record(row);
            if (tx && wanted(*tx)) {
                screen.gdTrans()->selectRow(row);
                screen.gdTrans()->scrollTo(screen.gdTrans()->model()->index(row, 0));
                Settle();
                return true;
            }
        }
        std::fprintf(stderr, "no such transaction\n");
        ++GFailures;
        return false;
    }

private:
    TCreditorsSystem& FCompany;
    std::unique_ptr<TMainForm> FMain;
    std::unique_ptr<TSettingsForm> FSettings;
    std::unique_ptr<TSupplierDialogOnDemand> FAccountant;
    std::unique_ptr<TChildFormDialog> FHost;
};

bool IsUnpaidInvoice(TTxItem& tx) {
    auto* invoice = dynamic_cast<TInvoice*>(&tx);
    return invoice && !invoice->IsCreditNote() && invoice->StatusText() == "Unpaid";
}
bool IsAvailableCreditNote(TTxItem& tx) {
    auto* invoice = dynamic_cast<TInvoice*>(&tx);
    return invoice && invoice->IsCreditNote() && invoice->StatusText() == "Available";
}

void TakeShots(TShots& shots, TCreditorsSystem& company, const std::string& importFile,
               const std::string& backupDir) {
    // The supplier screen, on a supplier with some history.
    tSupplier* busy = shots.SupplierWith([](TTxItem& tx) { return IsUnpaidInvoice(tx); });
    shots.SelectSupplier(busy);
    Grab(&shots.Main(), "main-window");

    // Dialogs of the supplier screen and the Setup menu.
    WhenModal<TSettingsForm>("company-details", Reject<TSettingsForm>);
    shots.MainAction("acSetup");
    WhenModal<TSupplierEditDlg>("supplier-edit", Reject<TSupplierEditDlg>);
    shots.Task("acEdit");

    // The lists.
    shots.MainAction("acInvoices");
    Grab(&shots.Main(), "invoice-list");
    shots.MainAction("acCreditNotes");
    Grab(&shots.Main(), "credit-note-list");
    shots.MainAction("acPaymentList");
    Grab(&shots.Main(), "payment-list");

    // An invoice and a credit note open for editing, then left unchanged.
    shots.MainAction("acSuppliers");
    shots.SelectSupplier(busy);
    if (shots.SelectTransaction(IsUnpaidInvoice)) {
        shots.Task("acChangeTxn");
        Grab(&shots.Main(), "invoice-entry");
        auto* entry = static_cast<TInvoiceEnterForm*>(FindScreen(snInvoiceEnterForm));
        entry->btncanceled()->click();
        Settle(300);
    }
    tSupplier* credited = shots.SupplierWith([](TTxItem& tx) { return IsAvailableCreditNote(tx); });
    shots.MainAction("acSuppliers");
    shots.SelectSupplier(credited);
    if (shots.SelectTransaction(IsAvailableCreditNote)) {
        shots.Task("acChangeTxn");
        Grab(&shots.Main(), "credit-note-entry");
        auto* entry = static_cast<TInvoiceEnterForm*>(FindScreen(snCreditNoteEnterForm));
        entry->btncanceled()->click();
        Settle(300);
    }

    // Set-up dialogs of the Setup menu and the chart.
    WhenModal<TChildFormDialog>("bank-accounts", Reject<TChildFormDialog>);
    shots.MainAction("acBankAccounts");
    WhenModal<TChildFormDialog>("payment-methods", Reject<TChildFormDialog>);
    shots.MainAction("acPaymentMethods");
    if (company.CompanyRec.Use_Chart) {
        WhenModal<TChildFormDialog>("chart", Reject<TChildFormDialog>);
        std::string code;
        SelectAccountCode(code);
        Settle();
    }

    // A report: its options, then its preview.
    WhenModal<TReportOptionsForm>("report-options", [](TReportOptionsForm& options) {
        WhenModal<TPreviewForm>("preview", [](TPreviewForm& preview) { preview.close(); });
        options.accept();
    });
    shots.MainAction("acRptSupplierAging");

    // Import, backup and restore, each with its remembered file or folder.
    ApplicationSettings().Last_Customer_Import = importFile;
    IniFileSettings().Last_Backup_Folder = backupDir;
    WhenModal<TFrmCSVImport>("import", Reject<TFrmCSVImport>);
    shots.MainAction("acImportSupplier");
    WhenModal<TBackupRestoreForm>("backup", Reject<TBackupRestoreForm>);
    shots.MainAction("acBackup");
    WhenModal<TBackupRestoreForm>("restore", Reject<TBackupRestoreForm>);
    shots.MainAction("acRestore");

    // Last: a payment of an unpaid invoice, left on the screen.
    shots.MainAction("acSuppliers");
    shots.SelectSupplier(busy);
    if (shots.SelectTransaction(IsUnpaidInvoice)) {
        shots.Task("acPayInvoiceFromTxn");
        Grab(&shots.Main(), "payment-entry");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: ravelin-guide-shots OUTPUT-DIR IMPORT-CSV BACKUP-DIR\n");
        return 2;
    }
    GOutput = QString::fromLocal8Bit(argv[1]);
    const std::string importFile = argv[2], backupDir = argv[3];
    InitialiseModules(argc, argv);
    // The guide of the build tree, so that the dialogs show their Help buttons as installed.
    SetHelpFileName(ApplicationInfo().ExeDir() + "../bin/guide/index.html");
    int result = 0;
    {
        QApplication app(argc, argv);
        InstallFontSubstitutes();
        InstallIconTheme();
        InstallProgramIdentity();
        InstallProgramStyle();
        const QStringList families = QFontDatabase::families();
        FontUtilsInitialization(
            [&families](const std::string& name) { return families.contains(ToQ(name)); });
        QApplication::setFont(UIFont());
        TGuiUserDialogs userDialogs;
        SetUserDialogs(&userDialogs);
        TGuiLockWaitUI lockWait;
        SetLockWaitUI(&lockWait);
        // A printer, so that the report launchers go on.
        SetPrinterNamesQuery([] { return QStringList{"Office Printer"}; });

        TCreditorsSystem& company = CreditorsSystem();
        TShots shots(company);
        shots.Start();
        TakeShots(shots, company, importFile, backupDir);
        shots.Stop();
        SetLockWaitUI(nullptr);
        SetUserDialogs(nullptr);
        result = GFailures ? 1 : 0;
    }
    // The sample company is thrown away with its folder: nothing is saved.
    FinaliseModules(false);
    return result;
}
