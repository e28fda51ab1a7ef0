/*
 * Builds the task bar: a scroll area of collapsible groups, each a painted caption strip over a
 * body of task items and separators. A task item mirrors one action's caption, enabled state and
 * visibility, and a click or its Alt shortcut triggers that action. Each group keeps its items and
 * their actions in two parallel lists, which lets the bar find and trigger a task by caption
 * pattern. The bar and the groups also report the width that shows every caption whole.
 */
#include "app/VMGroupBar.h"

#include "app/QtText.h"

#include <QAction>
#include <QFrame>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

// Example: pattern "*Rep*" against caption "&Reports" folds to "*rep*" and "reports", has stars at
// both ends and a length above 2, so it tests contains("rep") and matches. A lone "*" counts as
// both starting and ending with a star, so it matches anything.
bool CaptionMatches(const QString& pattern, const QString& caption) {
    const QString text = StripAccelerators(caption).toCaseFolded();
    const QString p = pattern.toCaseFolded();
    bool starts = p.startsWith(u'*');
    bool ends = p.endsWith(u'*');
    if (starts && ends) {
        if (p.size() <= 2) return true;
        return text.contains(p.mid(1, p.size() - 2));
    }
    if (starts) return text.endsWith(p.mid(1));
    if (ends) return text.startsWith(p.left(p.size() - 1));
    // Without stars the whole folded caption must equal the pattern, so an empty pattern matches
    // only an empty caption.
    return text == p;
}

TTaskItem::TTaskItem(QAction* action, QWidget* parent) : QAbstractButton(parent), FAction(action) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // A click triggers the action, and every later change of the action repaints this item, so
    // FollowAction runs once here to take the action's current state.
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &TTaskItem::FollowAction);
    FollowAction();
}

void TTaskItem::FollowAction() {
    // The underlined letter of the caption becomes the item's own shortcut (Alt + the
    // letter); any other key stays the action's.
    setText(FAction->text());
    setEnabled(FAction->isEnabled());
    setVisible(FAction->isVisible());
    // A tooltip that only repeats the caption (without its accelerator marks) is dropped, so it
    // never shows as a redundant popup.
    setToolTip(FAction->toolTip() != StripAccelerators(FAction->text()) ? FAction->toolTip()
                                                                        : QString());
    update();
}

QSize TTaskItem::sizeHint() const {
    // The width is the caption without its accelerator marks plus 12, which covers the 6 and 2
    // pixel insets that paintEvent leaves. The height is the line height plus 6.
    return QSize(fontMetrics().horizontalAdvance(StripAccelerators(text())) + 12,
                 fontMetrics().height() + 6);
}

void TTaskItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont f = font();
    // The link-style underline shows only while the mouse is over an enabled item.
    f.setUnderline(FHover && isEnabled());
    painter.setFont(f);
    painter.setPen(isEnabled() ? QColor(rgbDarkText) : QColor(0x8A9499));
    // TextShowMnemonic draws the accelerator letter underlined instead of showing the ampersand.
    painter.drawText(rect().adjusted(6, 0, -2, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

bool TTaskItem::event(QEvent* event) {
    // Alt + the underlined letter runs the task at once: the item takes no focus and shows
    // no press.
    if (event->type() == QEvent::Shortcut) {
        if (isEnabled()) click();
        // The shortcut event is consumed even when the item is disabled, so it never reaches the
        // base button.
        return true;
    }
    return QAbstractButton::event(event);
}

void TTaskItem::enterEvent(QEnterEvent* event) {
    FHover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TTaskItem::leaveEvent(QEvent* event) {
    FHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

TVMGroup::TVMGroup(const QString& caption, QWidget* parent) : QWidget(parent), FCaption(caption) {
    auto* layout = new QVBoxLayout(this);
    // The caption is painted, not a widget. The top margin reserves its strip, so the body starts
    // below it.
    layout->setContentsMargins(0, FCaptionHeight, 0, 0);
    layout->setSpacing(0);
    FBody = new QWidget(this);
    FBodyLayout = new QVBoxLayout(FBody);
    FBodyLayout->setContentsMargins(6, 4, 6, 6);
    FBodyLayout->setSpacing(0);
    layout->addWidget(FBody);
    setCursor(Qt::ArrowCursor);
}

void TVMGroup::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TVMGroup::SetCaptionHeight(int height) {
    // paintEvent and mousePressEvent both read FCaptionHeight, so the layout margin must change
    // with it, or the body would overlap the strip or leave a gap.
    FCaptionHeight = height;
    layout()->setContentsMargins(0, height, 0, 0);
    update();
}

void TVMGroup::SetItemHeight(int height) {
    FItemHeight = height;
    // This resizes only the existing task items; items added later get the height in AddItem.
    Relayout();
}

void TVMGroup::SetOpened(bool opened) {
    FOpened = opened;
    // Hiding the body leaves only the caption strip, which is still clickable to reopen the group.
    FBody->setVisible(opened);
    update();
}

void TVMGroup::SetColors(const QColor& caption, const QColor& body) {
    FCaptionColor = caption;
    FBodyColor = body;
    update();
}

TTaskItem* TVMGroup::AddItem(QAction* action) {
    auto* item = new TTaskItem(action, FBody);
    item->setFixedHeight(FItemHeight);
    FBodyLayout->addWidget(item);
    FItems.push_back(item);
    // FItems and FActions grow together, so index i names the same entry in both; ItemAction
    // depends on this.
    FActions.push_back(action);
    return item;
}

void TVMGroup::AddSeparator() {
    auto* line = new QFrame(FBody);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color: #9EAEB3;");
    FBodyLayout->addWidget(line);
    FItems.push_back(line);
    // The null action keeps the two lists aligned and tells SetClickByCaption to skip the
    // separator.
    FActions.push_back(nullptr);
}

QAction* TVMGroup::ItemAction(int index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return FActions[static_cast<size_t>(index)];
}

namespace {
// The caption's text starts this far in; the open/closed mark takes the room at the right.
constexpr int CaptionIndent = 8;
constexpr int MarkRoom = 20;
} // namespace

int TVMGroup::NeededWidth() const {
    QFont bold = font();
    bold.setBold(true);
    // Example: a caption 100 pixels wide needs 8 + 100 + 20 + 4 = 132. A task with a size hint of
    // 150 inside body margins of 6 and 6 needs 162, which is the result.
    int width = CaptionIndent + QFontMetrics(bold).horizontalAdvance(StripAccelerators(FCaption)) +
                MarkRoom + 4;
    const QMargins body = FBodyLayout->contentsMargins();
    for (QWidget* item : FItems)
        if (auto* task = qobject_cast<TTaskItem*>(item))
            width = qMax(width, task->sizeHint().width() + body.left() + body.right());
    return width;
}

void TVMGroup::Relayout() {
    for (QWidget* item : FItems)
        if (auto* task = qobject_cast<TTaskItem*>(item)) task->setFixedHeight(FItemHeight);
}

void TVMGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect caption(0, 0, width(), FCaptionHeight);
    QLinearGradient g(caption.topLeft(), caption.topRight());
    g.setColorAt(0, FCaptionColor);
    // The caption fades from its colour at the left to a colour lightened to 140 percent at the
    // right.
    g.setColorAt(1, FCaptionColor.lighter(140));
    painter.fillRect(caption, g);
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(CaptionIndent, 0, -MarkRoom, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, StripAccelerators(FCaption));
    // The open/closed mark.
    painter.drawText(caption.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
                     FOpened ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
    if (FOpened)
        painter.fillRect(QRect(0, FCaptionHeight, width(), height() - FCaptionHeight),
                         FBodyColor.lighter(108));
}

void TVMGroup::mousePressEvent(QMouseEvent* event) {
    // A press anywhere in the caption strip toggles the group. Presses in the body fall through to
    // the base.
    if (event->position().y() < FCaptionHeight) SetOpened(!FOpened);
    QWidget::mousePressEvent(event);
}

TVMGroupBar::TVMGroupBar(QWidget* parent) : QScrollArea(parent) {
    setObjectName("gbTasks");
    // With a resizable widget the container follows the viewport width. The horizontal bar is
    // turned off, so groups are never wider than the view.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContainer = new QWidget();
    FContainer->setObjectName("gbTasksContainer");
    FLayout = new QVBoxLayout(FContainer);
    FLayout->setContentsMargins(FBorderSize, FBorderSize, FBorderSize, FBorderSize);
    FLayout->setSpacing(FBorderSize);
    // The trailing stretch keeps the groups packed at the top; AddGroup inserts each new group
    // just before it.
    FLayout->addStretch(1);
    setWidget(FContainer);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TVMGroupBar::Scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TVMGroupBar::Scrolled);
    ApplyProgramLook();
}

TVMGroup* TVMGroupBar::AddGroup(const QString& caption) {
    auto* group = new TVMGroup(caption, FContainer);
    group->setFont(font());
    // The group is placed before the stretch, which stays last.
    FLayout->insertWidget(FLayout->count() - 1, group);
    FGroups.push_back(group);
    return group;
}

TVMGroup* TVMGroupBar::Group(int index) const {
    if (index < 0 || index >= GroupCount()) return nullptr;
    return FGroups[static_cast<size_t>(index)];
}

void TVMGroupBar::ClearGroups() {
    for (TVMGroup* group : FGroups)
        delete group;
    FGroups.clear();
}

void TVMGroupBar::SetBorderSize(int size) {
    FBorderSize = size;
    FLayout->setContentsMargins(size, size, size, size);
    FLayout->setSpacing(size);
}

bool TVMGroupBar::SetClickByCaption(const QString& pattern) {
    // The text is split at the first slash only. Without a slash, every group is searched for the
    // item pattern.
    QString groupPattern, itemPattern = pattern;
    qsizetype slash = pattern.indexOf(u'/');
    if (slash >= 0) {
        groupPattern = pattern.left(slash);
        itemPattern = pattern.mid(slash + 1);
    }
    for (TVMGroup* group : FGroups) {
        if (slash >= 0 && !CaptionMatches(groupPattern, group->Caption())) continue;
        for (int i = 0; i < group->ItemCount(); ++i) {
            QAction* action = group->ItemAction(i);
            if (action && CaptionMatches(itemPattern, action->text())) {
                // The first matching task in bar order wins, even if a later group also matches.
                action->trigger();
                return true;
            }
        }
        // With a group given, only the first matching group is searched.
        if (slash >= 0) return false;
    }
    return false;
}

int TVMGroupBar::NeededWidth() const {
    int width = 0;
    for (TVMGroup* group : FGroups)
        width = qMax(width, group->NeededWidth());
    // Both borders and the width of a vertical scroll bar are added to the widest group.
    return width + 2 * FBorderSize + verticalScrollBar()->sizeHint().width();
}

void TVMGroupBar::ScrollToTop() {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void TVMGroupBar::ApplyProgramLook() {
    setFont(UIFont());
    // Auto-fill makes the container paint its palette Window colour behind the groups and in the
    // border gaps.
    FContainer->setAutoFillBackground(true);
    QPalette pal = FContainer->palette();
    pal.setColor(QPalette::Window, QColor(rgbLight));
    FContainer->setPalette(pal);
    // Existing groups are updated here; groups added later take the bar's font in AddGroup.
    for (TVMGroup* group : FGroups) {
        group->setFont(UIFont());
        group->SetColors(QColor(rgbGreen), QColor(rgbPale));
    }
}
