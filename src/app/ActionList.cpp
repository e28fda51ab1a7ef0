/*
 * Keeps actions together with their execute and update handlers, all gated by the list's active
 * flag. Add creates each action as a child of the list and routes its triggered signal to the
 * stored handler. UpdateActions and Execute do nothing while the list is inactive.
 */
#include "app/ActionList.h"

#include <QAction>

TActionList::TActionList(QObject* parent) : QObject(parent) {}

QAction* TActionList::Add(const QString& name, const QString& caption, TExecute onExecute,
                          TUpdate onUpdate) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    FActions.append(action);
    FEntries.push_back({action, std::move(onExecute), std::move(onUpdate)});
    // The handler is looked up when the action fires, so a suspended list ignores the click
    // although the action stays connected.
    connect(action, &QAction::triggered, this, [this, action] {
        if (!FActive) return;
        for (const TEntry& entry : FEntries)
            if (entry.Action == action && entry.OnExecute) {
                entry.OnExecute();
                break;
            }
    });
    return action;
}

QAction* TActionList::Find(const QString& name) const {
    for (QAction* action : FActions)
        if (action->objectName() == name) return action;
    return nullptr;
}

void TActionList::UpdateActions() {
    if (!FActive) return;
    for (const TEntry& entry : FEntries)
        if (entry.OnUpdate) entry.OnUpdate(entry.Action);
}

bool TActionList::Execute(QAction* action) {
    if (!FActive || !action || !action->isEnabled() || !FActions.contains(action)) return false;
    action->trigger();
    return true;
}
