#pragma once

#include "app/frmBase.h"
#include "tools/BackupRestore.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class TCompanySession;
class TGuiBackupRestoreHost;

// The backup and restore dialog: the companies with check boxes, the backup folder, and OK
// that backs up or restores the ticked companies.
class TBackupRestoreForm : public TModalBaseForm {
public:
    TBackupRestoreForm(TCompanySession& session, TBackupRestoreMode mode,
                       QWidget* parent = nullptr);
    ~TBackupRestoreForm() override;

    TBackupRestore& BackupRestore() { return *FBackupRestore; }
    QListWidget* clCompanyList() const { return FList; }
    QLineEdit* edtLocation() const { return FLocation; }
    QPushButton* btnSelectAll() const { return FSelectAll; }
    QPushButton* btnClearAll() const { return FClearAll; }
    QPushButton* btnLocation() const { return FLocationButton; }

    // "&Location...": the folder browser; a chosen folder becomes the location.
    void LocationClicked();
    // The list shown again from the entries.
    void ShowList();

protected:
    void OKClicked() override;

private:
    // The ticks of the list into the entries.
    void TakeChecks();

    std::unique_ptr<TGuiBackupRestoreHost> FHost;
    std::unique_ptr<TBackupRestore> FBackupRestore;
    QListWidget* FList;
    QLineEdit* FLocation;
    QPushButton* FSelectAll;
    QPushButton* FClearAll;
    QPushButton* FLocationButton;
};

// "Backup Companies..." and "Restore Companies...": the dialog of the mode; on OK the ticked
// companies are backed up or restored.
void RunBackup(TCompanySession& session);
void RunRestore(TCompanySession& session);
