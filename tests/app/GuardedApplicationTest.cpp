// An error thrown by an event handler is shown and the program goes on; only running out of
// memory ends it, after the fatal handler (which saves the company) has run.

#include "app/GuardedApplication.h"
#include "app/YesNoDlg.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Throws what it is told to from its event handler, and counts the events it handled.
class TThrowingObject : public QObject {
public:
    // TThrow picks what the handler throws on the next User event; Nothing lets that event count
    // as handled.
    enum class TThrow { Nothing, Error, Unknown, OutOfMemory };
    TThrow Next = TThrow::Nothing;
    int Handled = 0;

    // Only QEvent::User is intercepted and other events go to QObject::event. Next is reset to
    // Nothing before anything is thrown, so only the first User event after Next is set throws,
    // and the one after it is handled normally.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        const TThrow what = Next;
        Next = TThrow::Nothing;
        switch (what) {
        case TThrow::Error:
            throw std::runtime_error("There is no supplier with the LRN 8");
        case TThrow::Unknown:
            throw 42;
        case TThrow::OutOfMemory:
            throw std::bad_alloc();
        case TThrow::Nothing:
            break;
        }
        // Handled rises only when the handler returns without throwing, so a failing event leaves
        // it unchanged.
        ++Handled;
        return true;
    }
};

class GuardedApplicationTest : public ::testing::Test {
public:
    // The hook records each dialog request in Shown and returns its DefaultResult, so no dialog
    // waits for a user.
    void SetUp() override {
        ASSERT_NE(dynamic_cast<TGuardedApplication*>(QApplication::instance()), nullptr);
        SetDialogHook([this](const TDialogRequest& r) {
            Shown.push_back(r);
            return r.DefaultResult;
        });
    }
    // Clearing the hook keeps it from outliving the fixture whose Shown it captures.
    void TearDown() override { SetDialogHook({}); }

    std::vector<TDialogRequest> Shown;
};

TEST_F(GuardedApplicationTest, AnErrorInAHandlerIsShownAndTheEventsAfterItAreStillDelivered) {
    struct TCase {
        TThrowingObject::TThrow Throw;
        const char* Text;
    };
    // A std::runtime_error is shown with its own message; a thrown int, which carries no message,
    // is shown with the general text.
    for (const TCase& c :
         {TCase{TThrowingObject::TThrow::Error, "There is no supplier with the LRN 8"},
          TCase{TThrowingObject::TThrow::Unknown, "An unexpected error occurred."}}) {
        SCOPED_TRACE(c.Text);
        Shown.clear();
        TThrowingObject target;
        target.Next = c.Throw;
        // Both events are posted before processing, so Handled being 1 proves the second event was
        // delivered after the first one threw.
        QApplication::postEvent(&target, new QEvent(QEvent::User));
        QApplication::postEvent(&target, new QEvent(QEvent::User));
        QApplication::processEvents();
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].Kind, TDialogKind::Error);
        EXPECT_EQ(Shown[0].Caption, "Error");
        EXPECT_EQ(Shown[0].Text, c.Text);
        // The event after the failing one reached its handler: the program went on.
        EXPECT_EQ(target.Handled, 1);
    }
}

// The first click's slot throws and must give one error dialog; the second click, with fail
// cleared, must still reach the slot and show nothing, so clicks is 2 and Shown stays at 1.
TEST_F(GuardedApplicationTest, AClickWhoseSlotThrowsLeavesTheWindowWorking) {
    QPushButton button("Save");
    int clicks = 0;
    bool fail = true;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (fail) throw std::runtime_error("Cannot save");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, "Cannot save");
    fail = false;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Shown.size(), 1u);
}

using GuardedApplicationDeathTest = GuardedApplicationTest;

// EXPECT_EXIT runs the block in a child process. The std::bad_alloc must reach the fatal handler
// with the out-of-memory text, and the process must then exit with code 1. The handler prints to
// stderr, where the expected text is matched.
TEST_F(GuardedApplicationDeathTest, RunningOutOfMemoryRunsTheFatalHandlerThenEnds) {
    auto* app = static_cast<TGuardedApplication*>(QApplication::instance());
    EXPECT_EXIT(
        {
            app->SetFatalHandler([](const std::string& text) {
                std::fprintf(stderr, "fatal handler: %s\n", text.c_str());
            });
            TThrowingObject target;
            target.Next = TThrowingObject::TThrow::OutOfMemory;
            QEvent event(QEvent::User);
            QApplication::sendEvent(&target, &event);
        },
        ::testing::ExitedWithCode(1),
        "fatal handler: Ravelin has run out of memory and must close");
}

} // namespace
