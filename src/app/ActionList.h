#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;

// A list of actions that can be suspended as a whole: a suspended list's actions neither
// update nor fire (the screens' lists are suspended while the screen is hidden).
class TActionList : public QObject {
    Q_OBJECT
public:
    using TExecute = std::function<void()>;
    using TUpdate = std::function<void(QAction*)>;

    explicit TActionList(QObject* parent = nullptr);

    // A new action owned by the list; the update handler runs in UpdateActions.
    QAction* Add(const QString& name, const QString& caption, TExecute onExecute,
                 TUpdate onUpdate = TUpdate());
    QAction* Find(const QString& name) const;
    const QList<QAction*>& Actions() const { return FActions; }

    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }
    // Runs every update handler while the list is active.
    void UpdateActions();
    // Fires the action as a click would: only when the list is active and the action enabled.
    bool Execute(QAction* action);

private:
    struct TEntry {
        QAction* Action;
        TExecute OnExecute;
        TUpdate OnUpdate;
    };
    QList<QAction*> FActions;
    std::vector<TEntry> FEntries;
    bool FActive = true;
};
