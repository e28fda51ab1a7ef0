#pragma once

#include "app/frmBase.h"
#include "transactions/SupplierEdit.h"
#include "transactions/ui/Postit.h" // the note dialog, EditNote

#include <string>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCreditorsSystem;
class tSupplier;

// The supplier dialog: the supplier's code, name, address, contact, phone, fax, e-mail, web
// address and note, with "&Save" and "Cancel". The tax rate, the account the invoices are
// coded to and how the supplier is paid are loaded and stored back, but not offered.
// The rules (what is shown, the checks in their order, storing) are TSupplierEdit's; the
// dialog binds its controls to TSupplierEdit::Fields and shows the first failed check as an
// alert under its control.
class TSupplierEditDlg : public TModalBaseForm, public ISupplierEditDialog {
    Q_OBJECT
public:
    explicit TSupplierEditDlg(TCreditorsSystem& system, QWidget* parent = nullptr);
    ~TSupplierEditDlg() override;

    // Shows the dialog modally on the rules' fields; true once "&Save" found them valid.
    bool Execute(TSupplierEdit& edit) override;
    void Busy(bool on) override;

    // Binds the controls to the rules (null: to none): title, help context, fields, the code
    // edit's state and the note's change. Execute binds for its run.
    void Bind(TSupplierEdit* edit);
    // The rules' fields into the controls and back.
    void LoadFields();
    void ReadFields();
    // Reads the controls and runs the checks; the first failure is shown at its control.
    bool Validate();

    // The control of a field of the rules.
    QWidget* Control(TSupplierControl control) const;
    QLineEdit* eCode() const { return FCode; }
    QLineEdit* eName() const { return FName; }
    QLineEdit* eAddress(int line) const { return FAddress[line]; }
    QLineEdit* eContact() const { return FContact; }
    QLineEdit* ePhone() const { return FPhone; }
    QLineEdit* eFax() const { return FFax; }
    QLineEdit* eMail() const { return FMail; }
    QLineEdit* eWebsite() const { return FWebsite; }
    TPostit* Postit() const { return FPostit; }
    QDoubleSpinBox* eDefaultTaxRate() const { return FTaxRate; }
    QLineEdit* eDefaultCode() const { return FDefaultCode; }
    QComboBox* cbPayFromAccount() const { return FPayFromAccount; }
    QComboBox* cbPaymentMethod() const { return FPaymentMethod; }
    // The groups that are not offered.
    QWidget* TaxRateGroup() const { return FTaxGroup; }
    QWidget* DefaultCodeGroup() const { return FCodeGroup; }
    QWidget* PaymentGroup() const { return FPayGroup; }

    // The rules of the running dialog (null outside Execute).
    TSupplierEdit* Edit() const { return FEdit; }

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;
    // Enter moves to the next control instead of closing the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* AddEdit(class QFormLayout* form, TSupplierControl control);
    void FillCombos();

    TCreditorsSystem& FSystem;
    TSupplierEdit* FEdit = nullptr;
    QLineEdit* FCode;
    QLineEdit* FName;
    QLineEdit* FAddress[4];
    QLineEdit* FContact;
    QLineEdit* FPhone;
    QLineEdit* FFax;
    QLineEdit* FMail;
    QLineEdit* FWebsite;
    TPostit* FPostit;
    QWidget* FTaxGroup;
    QLabel* FTaxLabel;
    QDoubleSpinBox* FTaxRate;
    QWidget* FCodeGroup;
    QLineEdit* FDefaultCode;
    QWidget* FPayGroup;
    QComboBox* FPayFromAccount;
    QComboBox* FPaymentMethod;
    // What the tax-rate spin showed when loaded: an untouched spin keeps the stored rate, even
    // one beyond the spin's range.
    double FLoadedTaxRate = 0;
};

// Runs a supplier dialog built for the one run, only when a flow asks for it (the accountant's
// supplier is offered only when it is missing), with the normal cursor over a busy caller.
class TSupplierDialogOnDemand : public ISupplierEditDialog {
public:
    TSupplierDialogOnDemand(TCreditorsSystem& system, QWidget* parent)
        : FSystem(system), FParent(parent) {}
    bool Execute(TSupplierEdit& edit) override;
    void Busy(bool on) override;

private:
    TCreditorsSystem& FSystem;
    QWidget* FParent;
};

// What the rest of the window calls. Each runs the dialog modally over parent (the main
// window when none) on the company given.

// Runs the dialog on a blank supplier; true when it was saved, the new supplier (numbered,
// listed, broadcast and saved) then in *added when added is given.
bool AddSupplierDialog(TCreditorsSystem& system, QWidget* parent = nullptr,
                       tSupplier** added = nullptr);
// Runs the dialog on a supplier of the company; true when it was saved.
bool EditSupplierDialog(TCreditorsSystem& system, tSupplier& supplier, QWidget* parent = nullptr);
// After the company details were saved with the supplier from the practice on: the
// accountant's supplier takes the practice details, or a missing one is offered in the dialog.
// The supplier, or null when there is none.
tSupplier* SyncAccountantSupplierDialog(TCreditorsSystem& system, QWidget* parent = nullptr);
