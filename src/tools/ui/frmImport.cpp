/*
 * Shows a CSV import as a preview grid with counter boxes and then performs it on the open
 * company. The constructor builds the "&Open" button, one read-only box per counter name of the
 * TCSVImport and the grid. On the first show the remembered file is loaded or the file chooser
 * opens. LoadFile has the import read the file and then fills the grid through ShowRows, which
 * ends in ShowCounters; that refreshes the boxes and enables "&Import" only when CanImport allows
 * it. OK is routed to ImportClicked, and FDone records a finished import for RunCSVImport to
 * return.
 */
#include "tools/ui/frmImport.h"

#include "session/CompanySession.h"

#include "app/AppDialogs.h"
#include "app/Grid.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/YesNoDlg.h"
#include "common/lib/DirMgr.h"
#include "model/crObj.h"
#include "tools/ui/ToolDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

TFrmCSVImport::TFrmCSVImport(TCreditorsSystem& system, TImportKind kind, QWidget* parent,
                             TApplicationSettings* remember)
    : TModalBaseForm(parent), FImport(std::make_unique<TCSVImport>(system, kind)),
      FDialogs(std::make_unique<TGuiToolDialogs>()) {
    FImport->RememberIn(remember);
    setObjectName("frmCSVImport");
    SetHelpContext(FImport->HelpContext());
    // OK must not close the dialog by itself: ImportClicked closes it only after a finished
    // import, so a declined or failed import keeps the preview open.
    SetOKClosesDialog(false);
    btnOK()->setText("&Import");
    // Stays disabled until ShowCounters finds that CanImport is true.
    btnOK()->setEnabled(false);

    auto* top = new QHBoxLayout;
    FOpen = new QPushButton("&Open", lcForm());
    FOpen->setObjectName("btnOpen");
    connect(FOpen, &QPushButton::clicked, this, [this] { OpenClicked(); });
    top->addWidget(FOpen);
    top->addStretch(1);
    for (const std::string& name : FImport->CounterNames()) {
        auto* label = new QLabel(ToQ(name), lcForm());
        auto* box = new QLineEdit(lcForm());
        box->setReadOnly(true);
        box->setMaximumWidth(60);
        box->setAlignment(Qt::AlignRight);
        // Spaces are dropped from the counter name, so "Lines found" gives "edtLinesfound".
        box->setObjectName("edt" + ToQ(name).remove(' '));
        label->setBuddy(box);
        top->addWidget(label);
        top->addWidget(box);
        FCounters[name] = box;
    }
    RootLayout()->addLayout(top);

    FGrid = new TGrid(lcForm());
    FGrid->setObjectName("grdImport");
    const auto& titles = FImport->ColumnTitles();
    FGrid->SetColCount(static_cast<int>(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i)
        FGrid->SetColumnTitle(static_cast<int>(i), ToQ(titles[i]));
    // "Line" sorts as numbers; the other columns keep the grid's case-blind order.
    FGrid->SetSortCompare(icLine, [](const TGridModel::TRow& a, const TGridModel::TRow& b) {
        int x = a.Cells[icLine].toInt(), y = b.Cells[icLine].toInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    FGrid->setMinimumSize(640, 300);
    RootLayout()->addWidget(FGrid, 1);

    // A remembered file is taken up again as the current one.
    FImport->SetFileName(FImport->FileName());
    setWindowTitle(ToQ(FImport->Caption()));
    // Fills the grid and counters before any file is loaded, which leaves "&Import" disabled while
    // there are no rows.
    ShowRows();
}

TFrmCSVImport::~TFrmCSVImport() = default;

QLineEdit* TFrmCSVImport::CounterBox(const std::string& name) const {
    auto it = FCounters.find(name);
    return it == FCounters.end() ? nullptr : it->second;
}

void TFrmCSVImport::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    // The load-or-ask step runs on the first show only, not each time the window is shown again.
    if (FShown) return;
    FShown = true;
    // After the window is up: load the remembered file, or ask for one.
    QTimer::singleShot(0, this, [this] {
        const std::string& file = FImport->FileName();
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path count as false instead of
        // throwing.
        if (!file.empty() && std::filesystem::is_regular_file(file, ec))
            LoadFile();
        else
            OpenClicked();
    });
}

void TFrmCSVImport::OpenClicked() {
    TFileChoice choice;
    choice.Title = FImport->OpenDialogTitle();
    choice.Filter = TCSVImport::FileFilter();
    choice.Current = FImport->FileName();
    std::string chosen;
    // Cancelling the chooser leaves the current file and the grid as they were.
    if (!ChooseFile(this, choice, chosen)) return;
    FImport->SetFileName(chosen);
    LoadFile();
}

void TFrmCSVImport::LoadFile() {
    {
        // The busy cursor covers only the load and the grid refill; the title is set after it,
        // from a Caption that can change with the file.
        TWaitCursor busy;
        FImport->LoadImportFile(*FDialogs);
        ShowRows();
    }
    setWindowTitle(ToQ(FImport->Caption()));
}

void TFrmCSVImport::ShowRows() {
    FGrid->BeginUpdate();
    FGrid->ClearRows();
    const auto& rows = FImport->Rows();
    // A load with no rows still leaves one empty grid row.
    FGrid->SetRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    const int columns = FGrid->ColCount();
    for (size_t r = 0; r < rows.size(); ++r) {
        const TImportRow& row = rows[r];
        const int gridRow = static_cast<int>(r);
        for (int c = 0; c < columns; ++c) {
            std::string text = row.Cell(c);
            // Non-empty warnings are wrapped in red font mark-up, with every '\n' removed from the
            // text.
            if (c == icWarnings && !text.empty()) {
                // Line breaks of the mark-up are "\r".
                std::string marked = "<FONT color=\"clred\">";
                for (char ch : text)
                    if (ch != '\n') marked += ch;
                FGrid->SetCellText(c, gridRow, marked + "</FONT>");
            } else {
                FGrid->SetCellText(c, gridRow, text);
            }
        }
    }
    FGrid->EndUpdate();
    FGrid->resizeColumnsToContents();
    // A row grows to show every warning and status of its line, one below the other; their
    // columns are as wide as the widest single line, with the title.
    const int defaultHeight = FGrid->verticalHeader()->defaultSectionSize();
    const QFontMetrics metrics = FGrid->fontMetrics();
    const int lineHeight = metrics.height();
    // Both widths start at the header's size hint, so the column title always fits.
    int widest[2] = {FGrid->horizontalHeader()->sectionSizeHint(icStatus),
                     FGrid->horizontalHeader()->sectionSizeHint(icWarnings)};
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t lines = std::max(rows[r].Warnings.size(), rows[r].Status.size());
        // For example 3 warnings and 1 status with a line height of 16 give 3 * 16 + 4 = 52; the
        // default height is kept when it is larger.
        const int height = static_cast<int>(lines) * lineHeight + 4;
        FGrid->setRowHeight(static_cast<int>(r), std::max(defaultHeight, height));
        for (const std::string& word : rows[r].Status)
            widest[0] = std::max(widest[0], metrics.horizontalAdvance(ToQ(word)) + 8);
        for (const std::string& warning : rows[r].Warnings)
            widest[1] = std::max(widest[1], metrics.horizontalAdvance(ToQ(warning)) + 8);
    }
    // Overrides resizeColumnsToContents for these two columns with the widest single line plus 8
    // pixels of padding.
    FGrid->setColumnWidth(icStatus, widest[0]);
    FGrid->setColumnWidth(icWarnings, widest[1]);
    ShowCounters();
}

void TFrmCSVImport::ShowCounters() {
    for (auto& [name, box] : FCounters)
        box->setText(ToQ(FImport->CounterValueText(name)));
    btnOK()->setEnabled(FImport->CanImport());
}

void TFrmCSVImport::OKClicked() {
    ImportClicked();
}

void TFrmCSVImport::ImportClicked() {
    // ImportClicked is public, so it checks CanImport itself rather than relying on the disabled
    // button.
    if (!FImport->CanImport()) return;
    try {
        // Saving the company is handed to Import as a callback under a wait cursor; Import decides
        // whether and when it runs.
        bool imported = FImport->Import(*FDialogs, [this] {
            TWaitCursor busy;
            FImport->System().SaveCompany();
        });
        // When Import returns false the dialog stays open and FDone stays false.
        if (!imported) return;
    } catch (const std::exception& e) {
        // The dialog stays open with its preview.
        MessageBoxError(ApplicationTitle, ToQ(e.what()));
        return;
    }
    // FDone is set before done() so RunCSVImport can read it once exec returns.
    FDone = true;
    done(mrOk);
}

bool RunCSVImport(TCompanySession& session, TImportKind kind) {
    try {
        // The session's settings are passed so the chosen file is remembered; any exception thrown
        // while building or running the form makes the result false.
        TFrmCSVImport form(session.Company(), kind, MainWindowWidget(), &session.AppSettings());
        form.exec();
        return form.ImportDone();
    } catch (...) {
        return false;
    }
}
