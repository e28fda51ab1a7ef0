/*
 * Shows a modal dialog for backing up or restoring companies. It has a checkable list of
 * companies, Select All and Clear All buttons, and a read-only location with a chooser.
 * TBackupRestore holds the entries and the location and does the work, while TGuiBackupRestoreHost
 * gives it dialogs and a busy display. The list is only a view of the entries. Each action first
 * copies the ticks back with TakeChecks, then changes the entries, then rebuilds the list with
 * ShowList, so no tick is lost.
 */
#include "tools/ui/frmBackupRestore.h"

#include "app/AppDialogs.h"
#include "app/QtText.h"
#include "app/YesNoDlg.h"
#include "tools/ui/ToolDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

TBackupRestoreForm::TBackupRestoreForm(TCompanySession& session, TBackupRestoreMode mode,
                                       QWidget* parent)
    : TModalBaseForm(parent), FHost(std::make_unique<TGuiBackupRestoreHost>(session)) {
    setObjectName("BackupRestoreForm");
    // FHost is created in the initialiser list first, because TBackupRestore keeps a reference to
    // it.
    FBackupRestore = std::make_unique<TBackupRestore>(session, mode, *FHost);
    setWindowTitle(ToQ(FBackupRestore->Caption()));
    SetHelpContext(FBackupRestore->HelpContext());
    // OK runs the backup or restore first and closes afterwards.
    SetOKClosesDialog(false);
    btnOK()->setDefault(true);

    auto* grid = new QGridLayout;
    auto* caption = new QLabel("Companies", lcForm());
    FList = new QListWidget(lcForm());
    FList->setObjectName("clCompanyList");
    caption->setBuddy(FList);
    FList->setMinimumSize(340, 180);
    grid->addWidget(caption, 0, 0);
    // The list spans rows 1 to 3, and row 3 takes the spare height, so the two buttons stay at the
    // top beside the list.
    grid->addWidget(FList, 1, 0, 3, 1);
    FSelectAll = new QPushButton("&Select All", lcForm());
    FSelectAll->setObjectName("btnSelectAll");
    FClearAll = new QPushButton("&Clear All", lcForm());
    FClearAll->setObjectName("btnClearAll");
    grid->addWidget(FSelectAll, 1, 1);
    grid->addWidget(FClearAll, 2, 1);
    grid->setRowStretch(3, 1);
    FLocation = new QLineEdit(lcForm());
    FLocation->setObjectName("edtLocation");
    // The location only changes through the Location button.
    FLocation->setReadOnly(true);
    FLocationButton = new QPushButton("&Location...", lcForm());
    FLocationButton->setObjectName("btnLocation");
    grid->addWidget(FLocation, 4, 0);
    grid->addWidget(FLocationButton, 4, 1);
    RootLayout()->addLayout(grid);

    connect(FSelectAll, &QPushButton::clicked, this, [this] {
        TakeChecks();
        FBackupRestore->SelectAll();
        ShowList();
    });
    connect(FClearAll, &QPushButton::clicked, this, [this] {
        TakeChecks();
        FBackupRestore->ClearAll();
        ShowList();
    });
    connect(FLocationButton, &QPushButton::clicked, this, [this] { LocationClicked(); });

    FLocation->setText(QString::fromStdString(FBackupRestore->Location()));
    ShowList();
}

TBackupRestoreForm::~TBackupRestoreForm() = default;

void TBackupRestoreForm::ShowList() {
    // Rebuilds every item in entry order, so item i matches entry i. Editing is blocked, and only
    // the tick can change.
    FList->clear();
    for (const TBackupListEntry& entry : FBackupRestore->Entries()) {
        auto* item = new QListWidgetItem(ToQ(entry.Text), FList);
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TBackupRestoreForm::TakeChecks() {
    auto& entries = FBackupRestore->Entries();
    // Stops at the shorter of the list and the entries, relying on ShowList's order.
    for (int i = 0; i < FList->count() && i < static_cast<int>(entries.size()); ++i)
        entries[static_cast<size_t>(i)].Checked = FList->item(i)->checkState() == Qt::Checked;
}

void TBackupRestoreForm::LocationClicked() {
    TFileChoice choice;
    choice.Title = TBackupRestore::LocationCaption();
    choice.Folder = true;
    // New folders can be created only when backing up.
    choice.AllowNewFolder = FBackupRestore->Mode() == brBackup;
    std::error_code ec;
    // The chooser starts in the current location only when it is an existing directory.
    if (std::filesystem::is_directory(FBackupRestore->Location(), ec))
        choice.Current = FBackupRestore->Location();
    std::string chosen;
    if (ChooseFile(this, choice, chosen)) {
        TakeChecks();
        // Ticks are saved before the location changes, then the list is rebuilt from the entries
        // that SetLocation leaves.
        FBackupRestore->SetLocation(chosen);
        ShowList();
    }
    // The field is refreshed even when the chooser was cancelled.
    FLocation->setText(QString::fromStdString(FBackupRestore->Location()));
}

void TBackupRestoreForm::OKClicked() {
    TakeChecks();
    // Read before Execute; this value alone decides whether the dialog closes.
    const bool chosen = FBackupRestore->AnyChecked();
    try {
        FBackupRestore->Execute();
    } catch (const std::exception& e) {
        // A failure that ends the whole run (a damaged data file) is shown as it is.
        MessageBoxError(ApplicationTitle, ToQ(e.what()));
    }
    // Nothing ticked was said; the dialog stays for the user to tick a company.
    if (!chosen) return;
    // After an attempt with companies ticked, the dialog closes with mrOk, even when Execute
    // threw.
    done(mrOk);
}

namespace {

void RunBackupRestore(TCompanySession& session, TBackupRestoreMode mode) {
    // The form lives on the stack, and exec blocks over the main window until the form closes.
    TBackupRestoreForm form(session, mode, MainWindowWidget());
    form.exec();
}

} // namespace

void RunBackup(TCompanySession& session) {
    RunBackupRestore(session, brBackup);
}

void RunRestore(TCompanySession& session) {
    RunBackupRestore(session, brRestore);
}
