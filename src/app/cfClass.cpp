/*
 * Builds the base working screen: a zero-margin vertical layout stacks a 57-pixel gradient title
 * panel over a content widget that takes all remaining height, with an alert hint beside them.
 * ScreenShown and ScreenHidden set the shown flag first and then call the virtual DoShow and
 * DoHide, so a derived screen extending those already sees the right IsScreenShown. Every
 * TActionList below the screen is switched on and off together with it.
 */
#include "app/cfClass.h"

#include "app/ActionList.h"
#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/Panels.h"
#include "app/Win1252Edit.h"

#include <QLabel>
#include <QVBoxLayout>

// Qt::Widget makes the screen a plain child inside its tab sheet rather than a window of its own.
TRzChildForm::TRzChildForm(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Widget);
    setFont(UIFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FTitlePanel = new TGradientPanel(this);
    FTitlePanel->setObjectName("pnlTitle");
    // The title band keeps this height however long the title is; the word-wrapped label wraps
    // inside it.
    FTitlePanel->setFixedHeight(57);
    FTitlePanel->SetTransparent(false);
    FTitlePanel->SetColors(QColor(rgbLight), QColor(rgbPale));
    auto* titleLayout = new QVBoxLayout(FTitlePanel);
    titleLayout->setContentsMargins(12, 0, 12, 0);
    FTitle = new QLabel(FTitlePanel);
    FTitle->setObjectName("lTitle");
    FTitle->setWordWrap(true);
    FTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text, so a title holding markup characters is shown as typed.
    FTitle->setTextFormat(Qt::PlainText);
    QFont titleFont("Tahoma");
    titleFont.setPixelSize(24);
    FTitle->setFont(titleFont);
    titleLayout->addWidget(FTitle);
    layout->addWidget(FTitlePanel);

    FContent = new QWidget(this);
    FContent->setObjectName("pnlContent");
    FContentLayout = new QVBoxLayout(FContent);
    FContentLayout->setContentsMargins(0, 0, 0, 0);
    FContentLayout->setSpacing(0);
    layout->addWidget(FContent, 1);

    FAlert = new TMsgAsHint(this);
    FAlert->SetTimeout(2500);
    // Called from the constructor, this runs this class's version even for a derived screen;
    // TRzChildGroupBarForm calls its own again at the end of its constructor.
    ApplyProgramLook();
}

TRzChildForm::~TRzChildForm() = default;

void TRzChildForm::ReceiveBroadcast(const TChange&) {}

void TRzChildForm::HandleRequest(const TScreenRequest& request) {
    if (request.Action == TScreenAction::SelectFirstControl) SelectFirstControl();
}

void TRzChildForm::SelectFirstControl() {
    QWidget* control = FFirstControl;
    // Only a control that can take the focus gets it; a null, hidden, disabled or unfocusable one
    // leaves the focus where it is.
    if (control && control->isVisible() && control->isEnabled() &&
        control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
}

QString TRzChildForm::Title() const {
    return FTitle->text();
}

void TRzChildForm::SetTitle(const QString& text) {
    FTitle->setText(text);
}

void TRzChildForm::SetTitleWidth(int width) {
    // With the title at x 12 and a width of 500 the label gets 488; a width below its x gives 0,
    // not a negative width.
    FTitle->setFixedWidth(qMax(0, width - FTitle->x()));
}

void TRzChildForm::ShowGridAlert(TGrid* grid, int column, int row, bool selectFirst,
                                 const QString& text) {
    if (!grid) return;
    if (selectFirst) {
        grid->BeginUpdate();
        grid->SelectCell(column, row);
        grid->EndUpdate();
    }
    // Scrolling comes before the rectangle is read, so the rectangle matches where the cell is now
    // drawn.
    grid->ScrollToCell(column, row);
    QRect cell = grid->CellRect(column, row);
    // The cell rectangle is in viewport coordinates, so it is mapped through the viewport to place
    // the alert one pixel under the cell.
    QPoint below = grid->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
    FAlert->ShowAlertAt(below, text, cell.width());
    grid->setFocus(Qt::OtherFocusReason);
}

void TRzChildForm::ScreenShown() {
    FShown = true;
    DoShow();
}

void TRzChildForm::ScreenHidden() {
    FShown = false;
    DoHide();
}

void TRzChildForm::DoShow() {
    // Run on every show, so edits added since the last show are covered too.
    RestrictEditsToWin1252(this);
    SetActionListsActive(true);
    FTitlePanel->update();
}

void TRzChildForm::DoHide() {
    // A hint still showing would otherwise stay up over the next screen.
    FAlert->Hide();
    SetActionListsActive(false);
}

void TRzChildForm::SetActionListsActive(bool active) {
    // findChildren searches all descendants, so action lists nested in inner panels are switched
    // too.
    for (TActionList* list : findChildren<TActionList*>())
        list->SetActive(active);
}

void TRzChildForm::ApplyProgramLook() {
    FTitlePanel->SetTransparent(false);
    FTitlePanel->SetColors(QColor(rgbLight), QColor(rgbPale));
    QPalette pal = FTitle->palette();
    pal.setColor(QPalette::WindowText, QColor(rgbGreen));
    FTitle->setPalette(pal);
}

void TRzChildForm::Post(const TScreenRequest& request) {
    PostRequestTo(this, request);
}
