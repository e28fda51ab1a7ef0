/*
 * Builds the modal dialog frame: a fixed-size layout with the form's content area above a
 * right-aligned row of OK, Cancel and Help, and a hint for messages. OK goes through the virtual
 * OKClicked, which closes with mrOk only while FOKCloses holds, so a subclass can check its fields
 * first; Cancel closes with mrCancel. Each show hooks caption labels to their buddies, decides on
 * Help, and sizes and centres the dialog.
 */
#include "app/frmBase.h"

#include "app/AppHelp.h"
#include "app/MsgAsHint.h"
#include "app/Win1252Edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Marks a label whose clicks are already filtered, so repeated shows do not hook it twice.
const char* const CaptionHookedProperty = "ravelinCaptionHooked";
}

TModalBaseForm::TModalBaseForm(QWidget* parent) : TBaseForm(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The window takes its layout's size and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    FContent = new QWidget(this);
    FContent->setObjectName("lcForm");
    FRootLayout = new QVBoxLayout(FContent);
    FRootLayout->setObjectName("lcFormGroup_Root");
    FRootLayout->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(FContent, 1);

    FButtons = new QWidget(this);
    FButtons->setObjectName("btnDlg");
    FButtonLayout = new QHBoxLayout(FButtons);
    FButtonLayout->setContentsMargins(10, 6, 10, 10);
    // The stretch ahead of the buttons pushes them to the right.
    FButtonLayout->addStretch(1);
    FOK = new QPushButton(tr("&OK"), FButtons);
    FOK->setObjectName("btnOK");
    // As default button, OK is pressed by Enter.
    FOK->setDefault(true);
    FCancel = new QPushButton(tr("Cancel"), FButtons);
    FCancel->setObjectName("btnCancel");
    FHelp = new QPushButton(tr("&Help"), FButtons);
    FHelp->setObjectName("btnHelp");
    // Hidden until showEvent knows whether there is help to show.
    FHelp->setVisible(false);
    for (QPushButton* b : {FOK, FCancel, FHelp}) {
        b->setMinimumWidth(75);
        FButtonLayout->addWidget(b);
    }
    outer->addWidget(FButtons);

    connect(FOK, &QPushButton::clicked, this, [this] { OKClicked(); });
    connect(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(FHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(FHelpContext); });

    FHint = new TMsgAsHint(this);
    FHint->SetTimeout(2500);
}

void TModalBaseForm::OKClicked() {
    // With FOKCloses false, OK does nothing here and the dialog stays open.
    if (FOKCloses) done(mrOk);
}

void TModalBaseForm::SizeToFit() {
    // The layout is brought up to date first, so adjustSize takes controls added or changed since
    // construction.
    if (layout()) layout()->activate();
    adjustSize();
}

void TModalBaseForm::showEvent(QShowEvent* event) {
    HookCaptionClicks();
    RestrictEditsToWin1252(this);
    // A help context of 0 or a missing help file keeps Help hidden.
    FHelp->setVisible(FHelpContext > 0 && HelpFileExists());
    // The title of a small dialog is not cut.
    FContent->setMinimumWidth(TitleBarWidth(this));
    SizeToFit();
    // Centred after sizing, so the final size is what gets centred.
    CenterOnMainWindow(this);
    TBaseForm::showEvent(event);
}

void TModalBaseForm::HookCaptionClicks() {
    for (QLabel* label : findChildren<QLabel*>()) {
        // Only captions with a buddy are hooked, each once.
        if (!label->buddy() || label->property(CaptionHookedProperty).toBool()) continue;
        label->setProperty(CaptionHookedProperty, true);
        label->installEventFilter(this);
    }
}

bool TModalBaseForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            QWidget* control = label->buddy();
            if (control && control->isVisible() && control->isEnabled() &&
                control->focusPolicy() != Qt::NoFocus)
                control->setFocus(Qt::MouseFocusReason);
        }
    }
    return TBaseForm::eventFilter(watched, event);
}
