#pragma once

// The names that screens are registered, found and shown by (the class name without its "T").

// The working screens of the main window.
inline constexpr char snSupplierForm[] = "SupplierForm";
inline constexpr char snInvoiceListForm[] = "InvoiceListForm";
inline constexpr char snInvoiceEnterForm[] = "InvoiceEnterForm";
inline constexpr char snPaymentListForm[] = "PaymentListForm";
inline constexpr char snPaymentEntryForm[] = "PaymentEntryForm";
inline constexpr char snCreditNoteListForm[] = "CreditNoteListForm";
inline constexpr char snCreditNoteEnterForm[] = "CreditNoteEnterForm";

// The screens of the dialog host.
inline constexpr char snPaymentMethodsForm[] = "PaymentMethodsForm";
inline constexpr char snBankAccountsForm[] = "BankAccountsForm";
inline constexpr char snChartForm[] = "ChartForm";
