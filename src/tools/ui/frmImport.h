#pragma once

#include "app/frmBase.h"
#include "tools/CSVImport.h"

#include <map>
#include <memory>
#include <string>

class QLineEdit;
class TCompanySession;
class QPushButton;
class TGrid;
class TGuiToolDialogs;

// The import dialog: the chosen file read into a preview grid with the counters; "&Import"
// writes the rows into the open company after the confirmation.
class TFrmCSVImport : public TModalBaseForm {
public:
    // The file chosen is remembered in remember (none: nowhere), and the last one remembered
    // there is offered first.
    TFrmCSVImport(TCreditorsSystem& system, TImportKind kind, QWidget* parent = nullptr,
                  TApplicationSettings* remember = nullptr);
    ~TFrmCSVImport() override;

    TCSVImport& Import() { return *FImport; }
    TGrid* grdImport() const { return FGrid; }
    QPushButton* btnOpen() const { return FOpen; }
    QPushButton* btnImport() const { return btnOK(); }
    // The box of a counter ("Lines found", "Add", "Update", "Warnings"); null when the kind
    // does not show it.
    QLineEdit* CounterBox(const std::string& name) const;
    bool ImportDone() const { return FDone; }

    // "&Open": the chooser; a chosen file becomes the current one and is loaded.
    void OpenClicked();
    // Reads the current file into the grid.
    void LoadFile();
    // "&Import": asks, writes the rows and saves the company, then closes with OK.
    void ImportClicked();

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowRows();
    void ShowCounters();

    std::unique_ptr<TCSVImport> FImport;
    std::unique_ptr<TGuiToolDialogs> FDialogs;
    TGrid* FGrid;
    QPushButton* FOpen;
    std::map<std::string, QLineEdit*> FCounters;
    bool FShown = false;
    bool FDone = false;
};

// Runs the import dialog of the kind on the open company; true when the import was done.
bool RunCSVImport(TCompanySession& session, TImportKind kind);
