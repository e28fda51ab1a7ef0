#include "app/ScreenClasses.h"

#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "app/cfChart.h"
#include "app/frmMain.h"
#include "session/CompanySession.h"
#include "transactions/ui/frmBankAccounts.h"
#include "transactions/ui/frmInvoiceEnter.h"
#include "transactions/ui/frmPaymentEntry.h"
#include "transactions/ui/frmSupplier.h"
#include "transactions/ui/frmTransactionList.h"

#include <type_traits>

namespace {

// A screen works on the company of the main window it is built in, and the screens that post
// requests post them to that window; the dialog host belongs to the main window too. None
// outside a main window.
TMainForm* MainWindowOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* main = qobject_cast<TMainForm*>(widget)) return main;
    return nullptr;
}

// Screens that keep settings of the session are given it; the others only its company.
// Those that post requests are given the main window's queue as well.
template <class T> void RegisterCompanyScreen(const char* name) {
    RegisterScreenClass(name, [](QWidget* parent) -> TRzChildForm* {
        TMainForm* main = MainWindowOf(parent);
        if (!main) return nullptr;
        if constexpr (std::is_constructible_v<T, TCompanySession&, IRequestQueue&, QWidget*>)
            return new T(main->Session(), *main, parent);
        else if constexpr (std::is_constructible_v<T, TCreditorsSystem&, IRequestQueue&, QWidget*>)
            return new T(main->Company(), *main, parent);
        else
            return new T(main->Company(), parent);
    });
}

} // namespace

// The screens of the main window ("SupplierForm", "InvoiceListForm", "InvoiceEnterForm",
// "PaymentListForm", "PaymentEntryForm", "CreditNoteListForm", "CreditNoteEnterForm") and of
// the dialog host ("PaymentMethodsForm", "BankAccountsForm", "ChartForm") are registered
// here as their modules join the program. A screen that is not registered has no page, and
// the actions that show it are disabled.
void RegisterChildScreenClasses() {
    RegisterCompanyScreen<TSupplierForm>(snSupplierForm);
    RegisterCompanyScreen<TInvoiceListForm>(snInvoiceListForm);
    RegisterCompanyScreen<TPaymentListForm>(snPaymentListForm);
    RegisterCompanyScreen<TCreditNoteListForm>(snCreditNoteListForm);
    RegisterCompanyScreen<TPaymentEntryForm>(snPaymentEntryForm);
    RegisterCompanyScreen<TPaymentMethodsForm>(snPaymentMethodsForm);
    RegisterCompanyScreen<TBankAccountsForm>(snBankAccountsForm);
    RegisterCompanyScreen<TChartForm>(snChartForm);
    RegisterCompanyScreen<TInvoiceEnterForm>(snInvoiceEnterForm);
    RegisterCompanyScreen<TCreditNoteEnterForm>(snCreditNoteEnterForm);
}
