#pragma once

#include "app/cfClass.h"

class QTimer;
class TSplitter;
class TVMGroupBar;

// A working screen with a task bar: below the title a splitter VSplitter (155 pixels, 26 %,
// between 10 % and 33 %, margins 60 and 399) with the task group bar gbTasks on the left
// (pnlLeft) and the screen's content on the right (pnlRight, RightLayout()).
// Selection and task changes are collected in dirty flags and handled once at idle time:
// UpdateSelection for a dirty selection, RebuildTasks for dirty tasks.
class TRzChildGroupBarForm : public TRzChildForm {
    Q_OBJECT
public:
    explicit TRzChildGroupBarForm(QWidget* parent = nullptr);

    TSplitter* VSplitter() const { return FSplitter; }
    TVMGroupBar* gbTasks() const { return FTasks; }
    QWidget* pnlLeft() const;
    QWidget* pnlRight() const;
    QVBoxLayout* RightLayout() const { return FRightLayout; }

    virtual void UpdateSelection() {}
    virtual void RebuildTasks() {}
    // Rebuilds the screen's content; the base clears the refresh-pending flag.
    virtual void RefreshScreen() { FRefreshPending = false; }
    // Marks the selection and the tasks for an update.
    virtual void MarkAllDirty();

    void MarkSelectionDirty();
    void MarkTasksDirty();
    bool SelectionDirty() const { return FSelectionDirty; }
    bool TasksDirty() const { return FTasksDirty; }
    bool MouseIsDown() const { return FMouseDown; }

    // Takes over the grid's mouse, key and selection events to mark the selection dirty.
    void HookGrid(TGrid* grid);

    // The selected record: a change fires SelectedItemChanged and marks the tasks dirty.
    void* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(void* record);
    int Mode() const { return FMode; }
    void SetMode(int mode);

    // RefreshScreen now when the screen is shown, else when it is shown next.
    void RequestRefresh();
    bool RefreshPending() const { return FRefreshPending; }

    // The idle-time handling: dirty selection, then dirty tasks, then the action updates.
    void IdleUpdate();

    void ApplyProgramLook() override;

signals:
    void SelectedItemChanged();
    void ModeChanged();

protected:
    void DoShow() override;
    // User input may change what the actions offer: the idle handling runs after it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleIdle();

    TSplitter* FSplitter;
    TVMGroupBar* FTasks;
    QVBoxLayout* FRightLayout;
    QTimer* FIdleTimer;
    bool FSelectionDirty = false;
    bool FTasksDirty = false;
    bool FMouseDown = false;
    int FMode = 0;
    void* FSelectedItem = nullptr;
    bool FRefreshPending = false;
};
