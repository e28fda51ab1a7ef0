#include "app/ScreenClasses.h"

#include "app/ScreenRegistry.h"

// The screens of the main window ("SupplierForm", "InvoiceListForm", "InvoiceEnterForm",
// "PaymentListForm", "PaymentEntryForm", "CreditNoteListForm", "CreditNoteEnterForm") and of
// the dialog host ("PaymentMethodsForm", "BankAccountsForm", "ChartForm") are registered
// here as their modules join the program, e.g.
//     RegisterScreenClass<TSupplierForm>("SupplierForm");
// A screen that is not registered has no page, and the actions that show it are disabled.
void RegisterChildScreenClasses() {}
