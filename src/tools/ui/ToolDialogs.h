#pragma once

#include "tools/BackupRestore.h"
#include "tools/CSVImport.h"
#include "tools/upgClientCommon.h"

#include <functional>
#include <string>

class QWidget;

// The file and folder choosers of the tools. Tests and front ends without a window answer
// them through a hook instead of the system's dialogs. Names are file-system (UTF-8) paths.
struct TFileChoice {
    std::string Title;
    std::string Filter; // "Name (*.ext)|*.ext|..."
    std::string Current;
    bool Folder = false;
    bool AllowNewFolder = false;
};
// True with the chosen name, false when the user cancelled.
using TFileChooseHook = std::function<bool(const TFileChoice& choice, std::string& chosen)>;
void SetFileChooseHook(TFileChooseHook hook);
bool ChooseFile(QWidget* parent, const TFileChoice& choice, std::string& chosen);

// "CSV file (*.csv)|*.csv|Text file (*.txt)|*.txt" -> "CSV file (*.csv);;Text file (*.txt)".
std::string QtFileFilter(const std::string& filter);

// The stock dialogs behind the tools' dialog interfaces (texts are Windows-1252).
class TGuiToolDialogs : public ICSVImportDialogs, public IUpdateDialogs {
public:
    void ShowInformation(const std::string& title, const std::string& text) override;
    bool AskWithButtons(const std::string& title, const std::string& text,
                        const std::string& yesCaption, bool yesIsDefault,
                        const std::string& noCaption) override;
};

// Backup and restore in the window: stock dialogs, the main window's busy state and progress
// bar through the company system, and the open company reopened after its restore.
class TGuiBackupRestoreHost : public IBackupRestoreHost {
public:
    explicit TGuiBackupRestoreHost(TCompanySession& session);
    void ShowMessage(const std::string& title, const std::string& text) override;
    void ShowInformation(const std::string& title, const std::string& text) override;
    bool AskWithButtons(const std::string& title, const std::string& text,
                        const std::string& yesCaption, bool yesIsDefault,
                        const std::string& noCaption) override;
    void ShowPictureMessage(int imageIndex, const std::string& title, const std::string& text,
                            const std::string& buttonCaption) override;
    void BeginBusy(const std::string& text) override;
    void ShowProgress(int percent) override;
    void EndBusy() override;
    std::string OpenCompanyGUID() const override;
    void ReopenCompany(const std::string& guid) override;

private:
    TCompanySession& FSession;
    TCreditorsSystem& FSystem;
};
