/*
 * Builds a modal dialog that holds a page control of three screens with their tabs hidden, and
 * keeps one program-wide pointer to it. ShowSetupScreen switches to the named screen, sets the
 * title and help context, sets the splitter when the screen is a group-bar form, and then runs the
 * dialog modally. ShowChildScreen only switches to the screen.
 */
#include "app/ChildFormDlg.h"

#include "app/AppLook.h"
#include "app/PageControl.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/Splitter.h"
#include "app/cfGroupBar.h"
#include "app/cfUtils.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Because this is a QPointer, ChildFormDialog returns null once the dialog is destroyed, even if
// SetChildFormDialog was never cleared.
QPointer<TChildFormDialog> GDialog;
}

TChildFormDialog* ChildFormDialog() {
    return GDialog;
}

void SetChildFormDialog(TChildFormDialog* dialog) {
    GDialog = dialog;
}

TChildFormDialog::TChildFormDialog(QWidget* parent) : TModalBaseForm(parent) {
    setObjectName("ChildFormDialog");
    FPages = new TPageControl(lcForm());
    FPages->setObjectName("pcPages");
    // Wide enough for the bank accounts page to show its three columns beside its tasks.
    FPages->setMinimumSize(860, 500);
    RootLayout()->setContentsMargins(0, 0, 0, 0);
    RootLayout()->addWidget(FPages, 1);
    btnCancel()->setVisible(false);
    AddScreen(FPages, snPaymentMethodsForm, "Payment Methods");
    AddScreen(FPages, snBankAccountsForm, "Bank Accounts");
    AddScreen(FPages, snChartForm, "Select an Account Code");
    ApplyLook(this);
    // The tabs are hidden because screens are reached only by name, one at a time.
    for (int i = 0; i < FPages->PageCount(); ++i)
        FPages->Page(i)->SetTabVisible(false);
}

bool TChildFormDialog::HasScreen(const QString& name) const {
    TTabSheet* sheet = FindScreenTab(name);
    // A tab that FindScreenTab returns may belong to another page control; only one on FPages
    // counts.
    return sheet && sheet->PageControl() == FPages;
}

TRzChildForm* TChildFormDialog::ShowChildScreen(const QString& name) {
    TTabSheet* sheet = FindScreenTab(name);
    if (!sheet || sheet->PageControl() != FPages) return nullptr;
    TRzChildForm* screen = SwitchTo(FPages, sheet);
    if (screen) screen->Post({TScreenAction::SelectFirstControl});
    return screen;
}

void TChildFormDialog::ShowSetupScreen(const QString& name, const QString& caption, int helpContext,
                                       double splitterPercent) {
    TRzChildForm* screen = ShowChildScreen(name);
    if (!screen) return;
    setWindowTitle(caption);
    SetHelpContext(helpContext);
    if (auto* groupBar = qobject_cast<TRzChildGroupBarForm*>(screen))
        groupBar->VSplitter()->SetPercent(splitterPercent);
    exec();
}

void TChildFormDialog::ShowPaymentMethods() {
    ShowSetupScreen(snPaymentMethodsForm, "Payment Method Setup", 146, 45);
}

void TChildFormDialog::ShowBankAccounts() {
    ShowSetupScreen(snBankAccountsForm, "Bank Account Setup", 147, 38);
}
