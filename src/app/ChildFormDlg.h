#pragma once

#include "app/frmBase.h"

class TPageControl;
class TRzChildForm;

// The dialog host: a modal dialog whose content is a page control of screens (payment
// methods, bank accounts, the chart), shown one at a time. It has no Cancel button.
class TChildFormDialog : public TModalBaseForm {
    Q_OBJECT
public:
    explicit TChildFormDialog(QWidget* parent = nullptr);

    TPageControl* pcPages() const { return FPages; }

    // Switches to the named screen and posts 0x8402 to it; null when there is no such screen.
    TRzChildForm* ShowChildScreen(const QString& name);
    // Whether the named screen exists in the host.
    bool HasScreen(const QString& name) const;

    // "Payment Method Setup" (help 146) and "Bank Account Setup" (help 147): the screen with
    // its task bar at 45 % and 38 %, shown modally.
    void ShowPaymentMethods();
    void ShowBankAccounts();

private:
    void ShowSetupScreen(const QString& name, const QString& caption, int helpContext,
                         double splitterPercent);

    TPageControl* FPages;
};

// The program's dialog host (created at start-up, null before).
TChildFormDialog* ChildFormDialog();
void SetChildFormDialog(TChildFormDialog* dialog);
