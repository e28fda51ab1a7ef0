#pragma once

#include "app/AppLook.h"

#include <QScrollArea>
#include <vector>

#include <QAbstractButton>

class QAction;
class QVBoxLayout;

// One task of a group: a link-like caption (accelerator underlined, left-aligned) that follows
// its action's caption, enabled state and visibility, and fires the action when clicked or by
// Alt + the underlined letter while it is shown.
class TTaskItem : public QAbstractButton {
    Q_OBJECT
public:
    TTaskItem(QAction* action, QWidget* parent = nullptr);
    QAction* Action() const { return FAction; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FollowAction();

    QAction* FAction;
    bool FHover = false;
};

// One group of the task bar: a caption over a list of task items (each bound to an action,
// whose caption, enabled state and visibility it follows) and separators.
class TVMGroup : public QWidget {
    Q_OBJECT
public:
    TVMGroup(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(int height);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    bool Opened() const { return FOpened; }
    void SetOpened(bool opened);
    void SetColors(const QColor& caption, const QColor& body);

    TTaskItem* AddItem(QAction* action);
    void AddSeparator();
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    // The action of item i, null for a separator.
    QAction* ItemAction(int index) const;
    // The width that shows the caption with its open/closed mark, and every task, whole.
    int NeededWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Relayout();

    QString FCaption;
    int FCaptionHeight = 30;
    int FItemHeight = 26;
    bool FOpened = true;
    QColor FCaptionColor = QColor(rgbGreen);
    QColor FBodyColor = QColor(rgbPale);
    QWidget* FBody;
    QVBoxLayout* FBodyLayout;
    std::vector<QWidget*> FItems; // task items or separator frames
    std::vector<QAction*> FActions;
};

// The task bar of the group-bar screens: groups of task items in a scroll area.
class TVMGroupBar : public QScrollArea, public ILookable {
    Q_OBJECT
public:
    explicit TVMGroupBar(QWidget* parent = nullptr);

    TVMGroup* AddGroup(const QString& caption);
    int GroupCount() const { return static_cast<int>(FGroups.size()); }
    TVMGroup* Group(int index) const;
    void ClearGroups();
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int size);

    // Clicks the first task whose caption matches: "group/item" or "item"; letter case and
    // the accelerator marks of captions are ignored; "*x*" contains x ("**" or "*" matches
    // everything), "*x" ends with x, "x*" starts with x, otherwise the whole caption.
    // True when an item matched.
    bool SetClickByCaption(const QString& pattern);

    void ScrollToTop();
    void ApplyProgramLook() override;
    // The width that shows every group's caption and tasks whole, beside a scroll bar.
    int NeededWidth() const;

signals:
    // Vertical or horizontal scrolling.
    void Scrolled();

private:
    QWidget* FContainer;
    QVBoxLayout* FLayout;
    std::vector<TVMGroup*> FGroups;
    int FBorderSize = 8;
};

// The caption matching rule of SetClickByCaption for one pattern part.
bool CaptionMatches(const QString& pattern, const QString& caption);
