#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The accelerators of a window as the user meets them: the underlined letters its shown
// controls carry, and what Alt + each letter reaches. Alt + a letter is pressed for real
// (QTest), and the shortcut it fires is caught before it acts, so nothing runs meanwhile.

// The underlined letter of a caption ('A' for "&Add"), or 0.
inline QChar AcceleratorOf(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty()) return QChar();
    const int key = mnemonic[0].key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QChar('0' + (key - Qt::Key_0));
    return QChar();
}

inline std::string Describe(const QObject* object) {
    if (!object) return "nothing";
    std::string text = object->metaObject()->className();
    if (!object->objectName().isEmpty()) text += " " + object->objectName().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(object))
        text += " \"" + button->text().toStdString() + "\"";
    else if (auto* label = qobject_cast<const QLabel*>(object))
        text += " \"" + label->text().toStdString() + "\"";
    else if (auto* action = qobject_cast<const QAction*>(object))
        text += " \"" + action->text().toStdString() + "\"";
    return text;
}

struct TShownAccelerator {
    QChar Letter;
    QWidget* Control; // the control that shows it
    QObject* Target;  // what Alt + the letter must reach: the control, or its button's action
    std::string Where;
};

// The underlined letters of the window's controls that are shown now: buttons (task items and
// toolbar buttons too), captions with a buddy, group-box titles and tabs.
inline std::vector<TShownAccelerator> ShownAccelerators(QWidget* window) {
    std::vector<TShownAccelerator> found;
    auto add = [&](const QString& caption, QWidget* control, QObject* target) {
        const QChar letter = AcceleratorOf(caption);
        if (letter.isNull()) return;
        std::string where = Describe(control);
        // A group box or a tab bar: which title.
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLabel*>(control))
            where += " \"" + caption.toStdString() + "\"";
        found.push_back({letter, control, target, where});
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            auto* tool = qobject_cast<QToolButton*>(w);
            QAction* action = tool ? tool->defaultAction() : nullptr;
            add(button->text(), button,
                action && action->shortcut() == QKeySequence::mnemonic(button->text())
                    ? static_cast<QObject*>(action)
                    : button);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy() && label->buddy()->isVisible()) add(label->text(), label, label);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(group->title(), group, group);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) add(tabs->tabText(i), tabs, tabs);
        }
    }
    return found;
}

// Catches the shortcut events Alt + a letter fires, keeping them from acting.
class TShortcutCatcher : public QObject {
public:
    struct TCaught {
        QObject* Receiver;
        bool Ambiguous;
    };
    TShortcutCatcher() { qApp->installEventFilter(this); }
    ~TShortcutCatcher() override { qApp->removeEventFilter(this); }

    // What Alt + the letter reaches in the window (which must be the active window).
    std::vector<TCaught> Press(QWidget* window, QChar letter) {
        FCaught.clear();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) focus = window;
        const int key = letter.isDigit() ? Qt::Key_0 + (letter.unicode() - '0')
                                         : Qt::Key_A + (letter.unicode() - 'A');
        QTest::keyClick(focus, static_cast<Qt::Key>(key), Qt::AltModifier);
        return FCaught;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        FCaught.push_back({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
        return true;
    }

private:
    std::vector<TCaught> FCaught;
};

// Checks the window's accelerators: no letter shown twice, every shown letter (of an enabled
// control) reaches its control alone, and every Alt + letter that reaches anything reaches a
// control showing that letter. Letters the window takes by its own key handling (the main
// window's menus) are passed over by the sweep; they may still not be shown twice.
inline void CheckAccelerators(QWidget* window, const QString& skippedLetters = QString()) {
    SCOPED_TRACE("window " + Describe(window));
    ASSERT_TRUE(window->isActiveWindow()) << "the window must be active for its shortcuts";
    const std::vector<TShownAccelerator> shown = ShownAccelerators(window);
    std::map<QChar, const TShownAccelerator*> byLetter;
    for (const TShownAccelerator& a : shown) {
        auto [at, fresh] = byLetter.emplace(a.Letter, &a);
        EXPECT_TRUE(fresh) << "Alt+" << QString(a.Letter).toStdString() << " is shown by "
                           << at->second->Where << " and by " << a.Where;
    }
    TShortcutCatcher catcher;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QChar letter(c);
        if (skippedLetters.contains(letter)) continue;
        const std::string key = std::string("Alt+") + c;
        const std::vector<TShortcutCatcher::TCaught> caught = catcher.Press(window, letter);
        auto shownAt = byLetter.find(letter);
        if (shownAt == byLetter.end()) {
            for (const auto& hit : caught)
                ADD_FAILURE() << key << " reaches " << Describe(hit.Receiver)
                              << ", which shows no such letter";
            continue;
        }
        const TShownAccelerator& a = *shownAt->second;
        if (!a.Control->isEnabled()) continue;
        ASSERT_EQ(caught.size(), 1u) << key << " shown by " << a.Where << " reaches "
                                     << (caught.empty() ? "nothing" : "more than one control");
        EXPECT_FALSE(caught[0].Ambiguous) << key << " is taken twice";
        EXPECT_EQ(caught[0].Receiver, a.Target)
            << key << " shown by " << a.Where << " reaches " << Describe(caught[0].Receiver);
    }
}

// The underlined letters of a menu's items (no two alike).
inline void CheckMenuAccelerators(QMenu* menu) {
    SCOPED_TRACE("menu " + Describe(menu));
    std::map<QChar, QString> seen;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QChar letter = AcceleratorOf(action->text());
        if (letter.isNull()) continue;
        auto [at, fresh] = seen.emplace(letter, action->text());
        EXPECT_TRUE(fresh) << QString(letter).toStdString() << " in \"" << at->second.toStdString()
                           << "\" and \"" << action->text().toStdString() << "\"";
    }
}
