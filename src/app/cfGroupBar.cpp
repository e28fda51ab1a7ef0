/*
 * Builds the task-bar screen: a percent-based splitter in the content area holds the task group
 * bar on its left and an empty vertical layout on its right for the derived screen's content. Grid
 * input, selection, mode and selected-item changes only set dirty flags and start a zero-interval
 * single-shot timer; when the event loop is next free, IdleUpdate handles the flags once through
 * the virtual UpdateSelection and RebuildTasks, then updates every action list. Key and mouse
 * releases anywhere in the application start the same timer while the screen is shown.
 */
#include "app/cfGroupBar.h"

#include "app/ActionList.h"
#include "app/Grid.h"
#include "app/Splitter.h"
#include "app/VMGroupBar.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

TRzChildGroupBarForm::TRzChildGroupBarForm(QWidget* parent) : TRzChildForm(parent) {
    FSplitter = new TSplitter(ContentArea());
    FSplitter->setObjectName("VSplitter");
    FSplitter->SetUsePercent(true);
    FSplitter->SetPercent(26);
    FSplitter->SetPosition(155);
    FSplitter->SetMinPercent(10);
    FSplitter->SetMaxPercent(33);
    FSplitter->SetMarginMin(60);
    FSplitter->SetMarginMax(399);
    ContentLayout()->addWidget(FSplitter, 1);

    auto* leftLayout = new QVBoxLayout(FSplitter->UpperLeft());
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FTasks = new TVMGroupBar(FSplitter->UpperLeft());
    FTasks->SetBorderSize(8);
    leftLayout->addWidget(FTasks);

    FRightLayout = new QVBoxLayout(FSplitter->LowerRight());
    FRightLayout->setContentsMargins(0, 0, 0, 0);
    FRightLayout->setSpacing(0);

    FIdleTimer = new QTimer(this);
    FIdleTimer->setSingleShot(true);
    FIdleTimer->setInterval(0);
    connect(FIdleTimer, &QTimer::timeout, this, &TRzChildGroupBarForm::IdleUpdate);
    // An application-wide filter: the events of every object pass through eventFilter, so the
    // IsScreenShown test there is what keeps hidden screens idle.
    qApp->installEventFilter(this);
    // The base constructor's call could not reach this override, and the task bar did not exist
    // then.
    ApplyProgramLook();
}

bool TRzChildGroupBarForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        if (IsScreenShown()) ScheduleIdle();
        break;
    default:
        break;
    }
    // The filter only watches: the event always goes on unchanged.
    return TRzChildForm::eventFilter(watched, event);
}

QWidget* TRzChildGroupBarForm::pnlLeft() const {
    return FSplitter->UpperLeft();
}

QWidget* TRzChildGroupBarForm::pnlRight() const {
    return FSplitter->LowerRight();
}

void TRzChildGroupBarForm::ScheduleIdle() {
    // Requests while the timer is pending fold into its single run; three key releases before the
    // loop is free give one IdleUpdate.
    if (!FIdleTimer->isActive()) FIdleTimer->start();
}

void TRzChildGroupBarForm::MarkAllDirty() {
    FSelectionDirty = true;
    FTasksDirty = true;
    ScheduleIdle();
}

void TRzChildGroupBarForm::MarkSelectionDirty() {
    FSelectionDirty = true;
    ScheduleIdle();
}

void TRzChildGroupBarForm::MarkTasksDirty() {
    FTasksDirty = true;
    ScheduleIdle();
}

void TRzChildGroupBarForm::HookGrid(TGrid* grid) {
    if (!grid) return;
    // Pressing only notes the drag; the selection is marked dirty on release, not at each move.
    connect(grid, &TGrid::MouseDown, this, [this] { FMouseDown = true; });
    connect(grid, &TGrid::MouseUp, this, [this] {
        FMouseDown = false;
        MarkSelectionDirty();
    });
    connect(grid, &TGrid::KeyDown, this, [this](int key) {
        // Space and the navigation keys can move the selection; typing other keys marks nothing.
        switch (key) {
        case Qt::Key_Space:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            MarkSelectionDirty();
            break;
        default:
            break;
        }
    });
    connect(grid, &TGrid::SelectionChanged, this, [this] { MarkSelectionDirty(); });
}

void TRzChildGroupBarForm::SetSelectedItem(void* record) {
    // Setting the same record again neither signals nor rebuilds the tasks.
    if (record == FSelectedItem) return;
    FSelectedItem = record;
    emit SelectedItemChanged();
    MarkTasksDirty();
}

void TRzChildGroupBarForm::SetMode(int mode) {
    if (mode == FMode) return;
    FMode = mode;
    MarkTasksDirty();
    emit ModeChanged();
}

void TRzChildGroupBarForm::RequestRefresh() {
    if (IsScreenShown())
        RefreshScreen();
    else
        FRefreshPending = true;
}

void TRzChildGroupBarForm::IdleUpdate() {
    // With updates off, the task bar is repainted once when they are turned back on, not at each
    // step of a rebuild.
    FTasks->setUpdatesEnabled(false);
    // Each flag is cleared before its handler runs, and the selection comes first: if
    // UpdateSelection changes the selected item, the tasks it marks dirty are rebuilt in this same
    // pass.
    if (FSelectionDirty) {
        FSelectionDirty = false;
        UpdateSelection();
    }
    if (FTasksDirty) {
        FTasksDirty = false;
        RebuildTasks();
    }
    FTasks->setUpdatesEnabled(true);
    // The action updates come last, so they see the new selection and the rebuilt tasks.
    for (TActionList* list : findChildren<TActionList*>())
        list->UpdateActions();
}

void TRzChildGroupBarForm::DoShow() {
    TRzChildForm::DoShow();
    // The task side never cuts a group's caption or a task.
    FSplitter->SetMinLeftWidth(FTasks->NeededWidth());
    // A refresh requested while hidden runs here, before the tasks are scrolled and the idle
    // handling is scheduled.
    if (FRefreshPending) RefreshScreen();
    FTasks->ScrollToTop();
    // The tasks and actions are brought up to date on showing even when no input follows.
    ScheduleIdle();
}

void TRzChildGroupBarForm::ApplyProgramLook() {
    TRzChildForm::ApplyProgramLook();
    FTasks->ApplyProgramLook();
    // The bar's needed width is read again after it takes the look, for the splitter's left
    // minimum.
    FSplitter->SetMinLeftWidth(FTasks->NeededWidth());
    FSplitter->SetBarColors(QColor(rgbGreyBlue), QColor(rgbGreen));
}
