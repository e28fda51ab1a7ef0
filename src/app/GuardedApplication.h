#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The program's application object: an error thrown by an event handler is caught where Qt
// delivers the event, shown in the program's message window, and the program goes on with its
// data as it was (every change operation checks everything before it changes anything).
// Qt itself would end the program, losing whatever was not yet saved.
class TGuardedApplication : public QApplication {
public:
    // What is done with a caught error; by default an "Error" message box.
    using TErrorShower = std::function<void(const std::string& text)>;
    // Called when the program cannot go on (out of memory): it should save what it can and
    // say so; the program then ends.
    using TFatalHandler = std::function<void(const std::string& text)>;

    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    void SetErrorShower(TErrorShower shower) { FShowError = std::move(shower); }
    void SetFatalHandler(TFatalHandler handler) { FFatal = std::move(handler); }

private:
    void ShowError(const std::string& text);

    TErrorShower FShowError;
    TFatalHandler FFatal;
    bool FShowing = false;
};
