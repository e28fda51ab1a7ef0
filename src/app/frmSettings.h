#pragma once

#include "app/frmBase.h"

#include <string>

class ISupplierEditDialog;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// The company details dialog: the open company's own details ("General") and its
// accountant's ("Accountant"). Saving marks the set-up completed and writes the company;
// cancelling a company whose set-up was never completed deletes that company.
class TCompanySession;
class TCreditorsSystem;

class TSettingsForm : public TModalBaseForm {
    Q_OBJECT
public:
    explicit TSettingsForm(TCompanySession& session, QWidget* parent = nullptr);

    // The whole run: load, show modally, validate, store and save (or delete a new company
    // on Cancel). True when the details were saved.
    bool EditCompanyDetails();

    // Loads every field from the company record.
    void LoadFromCompany();
    // Checks the fields in order; the first failure switches to its tab, shows the alert
    // under its edit and answers false.
    bool Validate();
    // Writes every field back, marks the set-up completed, brings the accountant's supplier
    // up to date when asked to and saves the company.
    void StoreToCompany();

    QTabWidget* pcSettings() const { return FTabs; }
    QLineEdit* edtCompanyName() const { return FCompanyName; }
    QLineEdit* edtAddress(int line) const { return FAddress[line]; }
    QLineEdit* edtContactName() const { return FContactName; }
    QLineEdit* edtPhone() const { return FPhone; }
    QLineEdit* edtFax() const { return FFax; }
    QLineEdit* edtEMail() const { return FEMail; }
    // "Country:" New Zealand, Australia, United Kingdom (item data the country code).
    QComboBox* cbCountry() const { return FCountry; }
    // Says that a changed country changes only how money and tax are shown and named (shown
    // for a company already set up).
    QLabel* lblCountryNote() const { return FCountryNote; }
    // The locale whose territory suggests a new company's country ("en_GB"); the system's by
    // default.
    void SetLocaleName(const QString& name);
    QCheckBox* chkUseChart() const { return FUseChart; }
    QDoubleSpinBox* speTaxRate() const { return FTaxRate; }
    QLineEdit* edtPracticeName() const { return FPracticeName; }
    QLineEdit* edtPracticeAddress(int line) const { return FPracticeAddress[line]; }
    QLineEdit* edtPracticeContact() const { return FPracticeContact; }
    QLineEdit* edtPracticePhone() const { return FPracticePhone; }
    QLineEdit* edtPracticeFax() const { return FPracticeFax; }
    QLineEdit* edtPracticeEMail() const { return FPracticeEMail; }
    QLineEdit* edtPracticeWebsite() const { return FPracticeWebsite; }
    QCheckBox* chkSupplierFromPractice() const { return FSupplierFromPractice; }

protected:
    void OKClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    TCompanySession& FSession;
    TCreditorsSystem& FSystem;
    bool Fail(int tab, QWidget* control, const QString& message);

    QTabWidget* FTabs;
    QLineEdit* FCompanyName;
    QLineEdit* FAddress[4];
    QLineEdit* FContactName;
    QLineEdit* FPhone;
    QLineEdit* FFax;
    QLineEdit* FEMail;
    QComboBox* FCountry;
    QLabel* FCountryNote;
    std::string FLocaleName;
    QCheckBox* FUseChart;
    QDoubleSpinBox* FTaxRate;
    QLineEdit* FPracticeName;
    QLineEdit* FPracticeAddress[4];
    QLineEdit* FPracticeContact;
    QLineEdit* FPracticePhone;
    QLineEdit* FPracticeFax;
    QLineEdit* FPracticeEMail;
    QLineEdit* FPracticeWebsite;
    QCheckBox* FSupplierFromPractice;
};

// The program's company details dialog (created at start-up, null before).
TSettingsForm* SettingsForm();
void SetSettingsForm(TSettingsForm* form);

// Brings the supplier coded "ACCTNT" in line with the company's practice details: an
// existing one is updated and broadcast as changed; a missing one is created with them,
// offered to the new-supplier editor when one is installed (dropped when it is cancelled),
// else added to the supplier list at once, broadcast as added.
void UpdateAccountantSupplier(TCreditorsSystem& system);
// The supplier dialog a new accountant's supplier is offered in (not owned; null for none:
// the supplier is then added at once). Start-up installs the program's.
void SetNewSupplierEditor(ISupplierEditDialog* editor);
