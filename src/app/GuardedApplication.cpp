/*
 * Catches any exception thrown by an event handler where Qt delivers the event. Running out of
 * memory logs the message, calls the fatal handler if one is set, and ends the process at once.
 * Any other exception is logged and shown through ShowError, and the event then counts as
 * unhandled. ShowError uses the shower given to SetErrorShower, else an error message box.
 */
#include "app/GuardedApplication.h"

#include "app/QtText.h"
#include "app/YesNoDlg.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        const std::string text = "Ravelin has run out of memory and must close.";
        std::fprintf(stderr, "ravelin: %s\n", text.c_str());
        if (FFatal) FFatal(text);
        // _Exit runs no destructors or atexit handlers, so nothing more is attempted once the
        // fatal handler has returned.
        std::_Exit(1);
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("An unexpected error occurred.");
    }
    return false;
}

void TGuardedApplication::ShowError(const std::string& text) {
    std::fprintf(stderr, "ravelin: %s\n", text.c_str());
    // An error raised while its own message is up is only logged: a second box over the
    // first would stack without end.
    if (FShowing) return;
    FShowing = true;
    try {
        if (FShowError)
            FShowError(text);
        else
            MessageBoxError("Error", ToQ(text));
    } catch (...) {
    }
    FShowing = false;
}
