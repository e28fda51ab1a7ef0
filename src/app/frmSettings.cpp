/*
 * Edits the open company's own details and its accountant's details in a modal dialog with two
 * tabs of text fields, each limited to Windows-1252 text. EditCompanyDetails drives one use: it
 * fills the fields from the company record and runs the dialog. Save reaches OKClicked, which
 * closes the dialog only once Validate passes. On Save, StoreToCompany writes every field back,
 * marks the company set up and saves it. A cancelled, never-set-up company may be removed.
 * UpdateAccountantSupplier sends the accountant supplier through a supplier editor hook when one
 * is set, and otherwise through the company system.
 */
#include "app/frmSettings.h"

#include "app/AppLook.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/Win1252Edit.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/IniSettings.h"
#include "model/MoneyUtils.h"
#include "model/Validation.h"
#include "model/crObj.h"
#include "session/CompanySession.h"
#include "transactions/SupplierEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

namespace {

// Page indexes in the order the constructor adds the tabs; Fail uses them to bring the page
// holding a rejected field to the front.
constexpr int tabGeneral = 0;
constexpr int tabAccountant = 1;
// Character limit given to every line edit; Store also cuts text to each record field's own
// length.
constexpr int FieldLength = 60;

// A QPointer becomes null when the form it points to is destroyed, so SettingsForm returns null
// afterwards.
QPointer<TSettingsForm> GSettingsForm;

// A function-local static, so the hook starts as null. SetNewSupplierEditor replaces it. While it
// is null, UpdateAccountantSupplier falls back to the company system's own sync.
ISupplierEditDialog*& NewSupplierEditor() {
    static ISupplierEditDialog* editor = nullptr;
    return editor;
}

// The label is the edit's buddy, so the caption's shortcut key focuses the edit. An empty caption
// gives an unlabelled row, as the address continuation lines use. An empty hint sets no tooltip.
QLineEdit* AddEdit(QWidget* owner, QFormLayout* form, const QString& caption, const QString& name,
                   const QString& hint) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    RestrictToWin1252(edit, FieldLength);
    edit->setMinimumWidth(280);
    if (!hint.isEmpty()) edit->setToolTip(hint);
    auto* label = new QLabel(caption, owner);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

QFormLayout* MakeForm(QWidget* page) {
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

template <int N> void Store(ShortStr<N>& field, const QLineEdit* edit) {
    field.Assign(FromQ(edit->text())); // cut to the field's length
}

template <int N> void Load(QLineEdit* edit, const ShortStr<N>& field) {
    edit->setText(ToQ(field.View()));
}

} // namespace

TSettingsForm* SettingsForm() {
    return GSettingsForm;
}

void SetSettingsForm(TSettingsForm* form) {
    GSettingsForm = form;
}

void SetNewSupplierEditor(ISupplierEditDialog* editor) {
    NewSupplierEditor() = editor;
}

TSettingsForm::TSettingsForm(TCompanySession& session, QWidget* parent)
    : TModalBaseForm(parent), FSession(session), FSystem(session.Company()) {
    // Renaming OK to Save and keeping it from closing the dialog routes every click through
    // OKClicked, which closes only on valid input.
    setObjectName("SettingsForm");
    btnOK()->setText("&Save");
    SetOKClosesDialog(false);
    FTabs = new QTabWidget(lcForm());
    FTabs->setObjectName("pcSettings");
    RootLayout()->addWidget(FTabs);

    auto* general = new QWidget(FTabs);
    general->setObjectName("tsGeneral");
    QFormLayout* form = MakeForm(general);
    FCompanyName =
        AddEdit(general, form, "Your company name:", "edtCompanyName", "Enter your company name");
    // Four address rows, with the caption only on the first.
    for (int i = 0; i < 4; ++i)
        FAddress[i] = AddEdit(general, form, i == 0 ? "Your address:" : "",
                              QString("edtAddress%1").arg(i + 1), "Enter your address");
    FContactName = AddEdit(general, form, "Your name:", "edtContactName", "Enter your name.");
    FPhone =
        AddEdit(general, form, "Your phone number:", "edtPhone", "Enter your telephone number.");
    FFax = AddEdit(general, form, "Your fax number:", "edtFax", "Enter your fax number.");
    FEMail = AddEdit(general, form, "Your email address:", "edtEMail",
                     "Enter your return e-mail address.");
    FCountry = new QComboBox(general);
    FCountry->setObjectName("cbCountry");
    FCountry->setToolTip("The country decides the currency sign and the name of the tax");
    // Each item's data holds the country code; LoadFromCompany finds the item by it with findData,
    // and StoreToCompany reads it back with currentData.
    for (int country : {ctNewZealand, ctAustralia, ctUnitedKingdom})
        FCountry->addItem(CountryName(country), country);
    auto* countryLabel = new QLabel("Country:", general);
    countryLabel->setBuddy(FCountry);
    form->addRow(countryLabel, FCountry);
    FCountryNote = new QLabel(
        "A new country changes only how money and tax are shown and named (the currency sign, "
        "\"GST\" or \"VAT\"); amounts already entered stay as they are.",
        general);
    FCountryNote->setObjectName("lblCountryNote");
    FCountryNote->setWordWrap(true);
    form->addRow(QString(), FCountryNote);
    // The system locale is captured once here. SetLocaleName can replace it before LoadFromCompany
    // uses it to suggest a country for a company never set up.
    FLocaleName = FromQ(QLocale::system().name());
    FUseChart = new QCheckBox("Use chart of accounts?", general);
    FUseChart->setObjectName("chkUseChart");
    form->addRow(QString(), FUseChart);
    FTaxRate = new QDoubleSpinBox(general);
    FTaxRate->setObjectName("speTaxRate");
    // The box holds percent with two decimals, matching the record's whole hundredths of a
    // percent.
    FTaxRate->setRange(-100, 100);
    FTaxRate->setSingleStep(0.5);
    FTaxRate->setDecimals(2);
    FTaxRate->setSuffix("%");
    auto* taxLabel = new QLabel("Default tax rate:", general);
    taxLabel->setBuddy(FTaxRate);
    form->addRow(taxLabel, FTaxRate);
    // Loaded and stored, but not offered.
    taxLabel->setVisible(false);
    FTaxRate->setVisible(false);
    FTabs->addTab(general, "General");

    auto* accountant = new QWidget(FTabs);
    accountant->setObjectName("tsAccountant");
    form = MakeForm(accountant);
    FPracticeName = AddEdit(accountant, form, "Accounting practice name:", "edtPracticeName",
                            "What accounting practice do you use?");
    // Only the first three practice address lines get a hint; the fourth passes an empty hint and
    // so has no tooltip.
    for (int i = 0; i < 4; ++i)
        FPracticeAddress[i] = AddEdit(accountant, form, i == 0 ? "Address:" : "",
                                      QString("edtPracticeAddress%1").arg(i + 1),
                                      i < 3 ? "Enter your accountant's address." : "");
    FPracticeContact = AddEdit(accountant, form, "Contact:", "edtPracticeContact",
                               "Who handles your accounting work?");
    FPracticePhone = AddEdit(accountant, form, "Phone number:", "edtPracticePhone",
                             "Enter your accountant's telephone number.");
    FPracticeFax = AddEdit(accountant, form, "Fax number:", "edtPracticeFax",
                           "Enter your accountant's fax number.");
    FPracticeEMail = AddEdit(accountant, form, "Email address:", "edtPracticeEMail",
                             "Enter your accountant's e-mail address.");
    FPracticeWebsite = AddEdit(accountant, form, "Website:", "edtPracticeWebsite", "");
    FSupplierFromPractice =
        new QCheckBox("Create a supplier from your accountant's details?", accountant);
    FSupplierFromPractice->setObjectName("chkSupplierFromPractice");
    form->addRow(QString(), FSupplierFromPractice);
    FTabs->addTab(accountant, "Accountant");

    ApplyLook(this);
}

void TSettingsForm::LoadFromCompany() {
    const Company_Rec& rec = FSystem.CompanyRec;
    Load(FCompanyName, rec.Company_Name);
    Load(FAddress[0], rec.Address_L1);
    Load(FAddress[1], rec.Address_L2);
    Load(FAddress[2], rec.Address_L3);
    Load(FAddress[3], rec.Address_L4);
    Load(FContactName, rec.Contact_Name);
    Load(FPhone, rec.Phone_No);
    Load(FFax, rec.Fax_No);
    Load(FEMail, rec.EMail_Address);
    // A company never saved takes the country the settings or the system's locale suggest.
    const int country = rec.Setup_Completed
                            ? CountryFromCode(rec.Country)
                            : DefaultCountry(FSession.Settings().CountryStored,
                                             FSession.Settings().Country, FLocaleName);
    // If the code is not one of the three listed countries, findData gives -1 and the box shows no
    // selection.
    FCountry->setCurrentIndex(FCountry->findData(country));
    // The note about changing the country is shown only once the company has been set up.
    FCountryNote->setVisible(rec.Setup_Completed);
    FUseChart->setChecked(rec.Use_Chart);
    // The record holds hundredths of a percent: 1250 is shown as 12.50%.
    FTaxRate->setValue(static_cast<double>(rec.DefaultTaxRate) / 100.0);
    Load(FPracticeName, rec.Practice_Name);
    Load(FPracticeAddress[0], rec.Practice_Address_L1);
    Load(FPracticeAddress[1], rec.Practice_Address_L2);
    Load(FPracticeAddress[2], rec.Practice_Address_L3);
    Load(FPracticeAddress[3], rec.Practice_Address_L4);
    Load(FPracticeContact, rec.Practice_Contact_Name);
    Load(FPracticePhone, rec.Practice_Phone_No);
    Load(FPracticeFax, rec.Practice_Fax_No);
    Load(FPracticeEMail, rec.Practice_EMail_Address);
    Load(FPracticeWebsite, rec.Practice_Website);
    FSupplierFromPractice->setChecked(rec.Supplier_From_Practice);
}

void TSettingsForm::SetLocaleName(const QString& name) {
    FLocaleName = FromQ(name);
}

// Fail always returns false, so Validate can return its result directly. It switches the tab
// before the alert so the control it points at is visible.
bool TSettingsForm::Fail(int tab, QWidget* control, const QString& message) {
    FTabs->setCurrentIndex(tab);
    msgHint()->ShowAlert(control, message);
    return false;
}

// Checks run in tab order and stop at the first failure, so only one alert is shown at a time.
bool TSettingsForm::Validate() {
    // The same rule as every other place a company is named.
    const std::string problem = CompanyNameProblem(FromQ(FCompanyName->text()));
    if (!problem.empty()) return Fail(tabGeneral, FCompanyName, ToQ(problem));
    // The free-name check uses the trimmed text, so a name that differs only by surrounding spaces
    // is still a duplicate.
    const QString name = FCompanyName->text().trimmed();
    if (!FSession.IsCompanyNameFree(FromQ(name)))
        return Fail(tabGeneral, FCompanyName,
                    "This company already exists, please enter a different company name");
    std::string message;
    // The same message string is reused by each later check that fills it.
    if (!ValidateEmail(FromQ(FEMail->text()), message))
        return Fail(tabGeneral, FEMail, ToQ(message));
    if (FPracticeName->text().trimmed().isEmpty())
        return Fail(tabAccountant, FPracticeName, "You must enter an accountant name");
    if (!ValidateEmail(FromQ(FPracticeEMail->text()), message))
        return Fail(tabAccountant, FPracticeEMail, ToQ(message));
    // ValidateWebAddress may rewrite the address. The rewritten text goes back into the field even
    // when the check fails, so the user sees what was judged.
    std::string website = FromQ(FPracticeWebsite->text());
    bool websiteOk = ValidateWebAddress(website, message);
    FPracticeWebsite->setText(ToQ(website)); // the normalised text in any case
    if (!websiteOk) return Fail(tabAccountant, FPracticeWebsite, ToQ(message));
    return true;
}

void TSettingsForm::StoreToCompany() {
    TCreditorsSystem& system = FSystem;
    Company_Rec& rec = system.CompanyRec;
    Store(rec.Company_Name, FCompanyName);
    Store(rec.Address_L1, FAddress[0]);
    Store(rec.Address_L2, FAddress[1]);
    Store(rec.Address_L3, FAddress[2]);
    Store(rec.Address_L4, FAddress[3]);
    Store(rec.Contact_Name, FContactName);
    Store(rec.Phone_No, FPhone);
    Store(rec.Fax_No, FFax);
    Store(rec.EMail_Address, FEMail);
    rec.Country = static_cast<std::uint8_t>(FCountry->currentData().toInt());
    rec.Use_Chart = FUseChart->isChecked();
    // Percent is turned back into hundredths with rounding: 12.5 becomes 1250. llround rounds
    // halves away from zero, so 12.345 (1234.5) becomes 1235.
    rec.DefaultTaxRate = static_cast<Money>(std::llround(FTaxRate->value() * 100.0));
    Store(rec.Practice_Name, FPracticeName);
    Store(rec.Practice_Address_L1, FPracticeAddress[0]);
    Store(rec.Practice_Address_L2, FPracticeAddress[1]);
    Store(rec.Practice_Address_L3, FPracticeAddress[2]);
    Store(rec.Practice_Address_L4, FPracticeAddress[3]);
    Store(rec.Practice_Contact_Name, FPracticeContact);
    Store(rec.Practice_Phone_No, FPracticePhone);
    Store(rec.Practice_Fax_No, FPracticeFax);
    Store(rec.Practice_EMail_Address, FPracticeEMail);
    Store(rec.Practice_Website, FPracticeWebsite);
    rec.Supplier_From_Practice = FSupplierFromPractice->isChecked();
    // Once this is set, later loads take the stored country, and a Cancel in EditCompanyDetails no
    // longer removes the company.
    rec.Setup_Completed = true;
    // The accountant supplier is synced before SaveCompany writes the company.
    if (rec.Supplier_From_Practice) UpdateAccountantSupplier(FSystem);
    system.SaveCompany();
}

void TSettingsForm::OKClicked() {
    // On a failed check the dialog stays open, with the alert on the offending field.
    if (Validate()) done(mrOk);
}

void TSettingsForm::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    // For a company not yet set up, the whole name is selected so typing replaces the placeholder
    // name.
    if (!FSystem.CompanyRec.Setup_Completed) {
        FCompanyName->setFocus(Qt::OtherFocusReason);
        FCompanyName->selectAll();
    }
}

bool TSettingsForm::EditCompanyDetails() {
    TCreditorsSystem& system = FSystem;
    // The title shows the name as stored, not any edits the user types afterwards.
    setWindowTitle("Company Details for " + ToQ(system.CompanyRec.Company_Name.View()));
    SetHelpContext(115);
    FTabs->setCurrentIndex(tabGeneral);
    // Clears a hint left over from an earlier run of this same form before the fields are
    // reloaded.
    msgHint()->Hide();
    LoadFromCompany();
    if (exec() == mrOk) {
        // A wait cursor is shown while the fields are written and the company saved.
        TWaitCursor wait;
        StoreToCompany();
        return true;
    }
    // A company whose details were never saved is not kept, unless it already holds records
    // (made by the command line or an import): those are never thrown away by a Cancel. Nor
    // is the only company: the first company would only be made again, so it stays (not set
    // up) and the details are asked for at the next start.
    if (!system.CompanyRec.Setup_Completed && system.HasOpenCompany() && !system.HoldsRecords() &&
        FSession.Companies().Count() > 1)
        FSession.RemoveCompany(system.CompanyGUID());
    // Cancel returns false whether or not the company was removed.
    return false;
}

void UpdateAccountantSupplier(TCreditorsSystem& system) {
    // A new accountant's supplier goes through the supplier dialog's rules, which add it when
    // the user saves it.
    if (ISupplierEditDialog* editor = NewSupplierEditor())
        SyncAccountantSupplier(system, *editor);
    else
        system.SyncAccountantSupplier();
}
