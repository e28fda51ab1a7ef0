#include "app/AppHelp.h"

#include "app/frmBase.h"
#include "app/frmHelp.h"
#include "common/lib/DirMgr.h"
#include "common/lib/ProgramFiles.h"
#include "common/lib/SysUtils.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include <memory>

namespace {

std::string GHelpFileName;
bool GHelpFileExists = false;
std::unique_ptr<TGuide> GGuide;
QPointer<THelpWindow> GWindow;

const TGuide* Guide() {
    if (!GHelpFileExists) return nullptr;
    if (!GGuide)
        GGuide = std::make_unique<TGuide>(
            QFileInfo(QString::fromStdString(GHelpFileName)).absolutePath());
    return GGuide.get();
}

// A screen's help context is its property "HelpContext", a dialog's that of its base.
int HelpContextOf(const QWidget* widget) {
    if (auto* dialog = qobject_cast<const TModalBaseForm*>(widget))
        if (dialog->HelpContext() > 0) return dialog->HelpContext();
    bool ok = false;
    const int context = widget->property("HelpContext").toInt(&ok);
    return ok ? context : 0;
}

// The page of the widget itself: its help context, else its object name in the contents.
QString OwnPage(const TGuide& guide, const QWidget* widget) {
    QString page = guide.PageForContext(HelpContextOf(widget));
    if (page.isEmpty()) page = guide.PageForScreen(widget->objectName());
    return page;
}

void OpenPage(const QString& page) {
    const TGuide* guide = Guide();
    if (!guide || guide->IsEmpty()) return;
    if (!GWindow) {
        GWindow = new THelpWindow(*guide);
        GWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Over a modal dialog the help must be modal too, or the dialog would block it.
    const Qt::WindowModality modality =
        QApplication::activeModalWidget() && QApplication::activeModalWidget() != GWindow
            ? Qt::ApplicationModal
            : Qt::NonModal;
    if (GWindow->windowModality() != modality) {
        GWindow->hide();
        GWindow->setWindowModality(modality);
    }
    GWindow->ShowPage(page.isEmpty() ? QStringLiteral("index") : page);
    GWindow->show();
    GWindow->raise();
    GWindow->activateWindow();
}

class THelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        // The widget the key goes to; for a key still on its way, the focused one.
        QWidget* widget = qobject_cast<QWidget*>(watched);
        if (!widget) widget = QApplication::focusWidget();
        if (!widget) widget = QApplication::activeWindow();
        // F1 in the help window itself stays there.
        if (widget && GWindow && (widget == GWindow || GWindow->isAncestorOf(widget))) return true;
        ShowHelpFor(widget);
        return true;
    }
};

} // namespace

void SetHelpFileName(const std::string& fileName) {
    delete GWindow.data(); // it shows the guide that goes
    GHelpFileName = fileName;
    GHelpFileExists = !fileName.empty() && FileExists(fileName);
    GGuide.reset();
}

const std::string& HelpFileName() {
    return GHelpFileName;
}

bool HelpFileExists() {
    return GHelpFileExists;
}

std::string DefaultHelpFileName(const TDirManager& dirs) {
    return ProgramDataDir(dirs) + "guide/index.html";
}

void ShowHelpContents() {
    OpenPage(QString());
}

void ShowHelpContext(int context) {
    OpenPage(QString::fromStdString(HelpPageForContext(context)));
}

std::string HelpPageForContext(int context) {
    const TGuide* guide = Guide();
    return guide ? guide->PageForContext(context).toStdString() : std::string();
}

std::string HelpPageFor(QWidget* widget) {
    const TGuide* guide = Guide();
    if (!guide || !widget) return std::string();
    // The widget and those that hold it, across the windows that own dialogs.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const QString page = OwnPage(*guide, w);
        if (!page.isEmpty()) return page.toStdString();
    }
    // A window whose own page is the screen it shows (the main window's toolbar has the
    // focus, say): the visible screen that has one.
    QWidget* window = widget->window();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible()) continue;
        const QString page = OwnPage(*guide, child);
        if (!page.isEmpty()) return page.toStdString();
    }
    return std::string();
}

void ShowHelpFor(QWidget* widget) {
    OpenPage(QString::fromStdString(HelpPageFor(widget)));
}

void InstallHelpKey() {
    static QPointer<THelpKeyFilter> filter;
    if (filter || !qApp) return;
    filter = new THelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

THelpWindow* HelpWindow() {
    return GWindow.data();
}

void CloseHelpWindow() {
    delete GWindow.data();
    GGuide.reset();
}
