#include "app/ScreenClasses.h"

#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/frmMain.h"
#include "transactions/ui/frmSupplier.h"

namespace {

// A screen works on the company of the main window whose page holds it.
TCreditorsSystem* CompanyOfWindow(QWidget* page) {
    for (QWidget* w = page; w; w = w->parentWidget())
        if (auto* main = qobject_cast<TMainForm*>(w)) return &main->Company();
    return nullptr;
}

// Registers a screen class whose constructor takes the company and the parent.
template <class T> void RegisterCompanyScreenClass(const QString& name) {
    RegisterScreenClass(name, [](QWidget* parent) -> TRzChildForm* {
        TCreditorsSystem* company = CompanyOfWindow(parent);
        return company ? new T(*company, parent) : nullptr;
    });
}

} // namespace

// The screens of the main window ("SupplierForm", "InvoiceListForm", "InvoiceEnterForm",
// "PaymentListForm", "PaymentEntryForm", "CreditNoteListForm", "CreditNoteEnterForm") and of
// the dialog host ("PaymentMethodsForm", "BankAccountsForm", "ChartForm") are registered
// here as their modules join the program. A screen that is not registered has no page, and
// the actions that show it are disabled.
void RegisterChildScreenClasses() {
    RegisterCompanyScreenClass<TSupplierForm>(snSupplierForm);
}
