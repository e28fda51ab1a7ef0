/*
 * Builds the modal supplier dialog and the free functions the window calls to add, edit or sync a
 * supplier through it. The constructor lays out the detail edits and the note in two columns, then
 * three hidden groups for stored values the dialog does not offer. Bind copies
 * TSupplierEdit::Fields into the controls and Save runs Validate, which reads them back, runs the
 * rules' checks and alerts at the control of the first failure. The dialog is passed as an
 * ISupplierEditDialog to AddSupplier, EditSupplier or SyncAccountantSupplier, and Execute binds it
 * only for the modal run. An exception from those flows is shown as a message and counts as not
 * saved.
 */
#include "transactions/ui/frmSupplierEdit.h"

#include "app/AppDialogs.h"
#include "app/AppLook.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/Win1252Edit.h"
#include "app/YesNoDlg.h"
#include "model/crObj.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The code edit takes upper case only, and only what Windows-1252 can store.
class TUpperCaseValidator : public TWin1252Validator {
public:
    using TWin1252Validator::TWin1252Validator;
    // The text is upper-cased in place before the Windows-1252 check, so both the check and the
    // edit see the upper-case form, whether typed or pasted.
    State validate(QString& input, int& pos) const override {
        input = input.toUpper();
        return TWin1252Validator::validate(input, pos);
    }
};

// The least width of each detail edit, in pixels.
constexpr int EditWidth = 300;

// With no parent the dialog goes over the main window.
QWidget* Owner(QWidget* parent) {
    return parent ? parent : MainWindowWidget();
}

// findData gives -1 for an LRN that is not listed, such as an account no longer in the company;
// index 0 is then chosen, which FillCombos makes the blank NoLRN item.
void SelectLRN(QComboBox* combo, LRN lrn) {
    const int index = combo->findData(lrn);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

// An empty combo (index -1) reads as NoLRN; otherwise the item's data, which FillCombos set to an
// LRN.
LRN SelectedLRN(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? NoLRN : combo->currentData().toInt();
}

// A failure of the dialog's rules that the window cannot mend shows as a message.
void ShowStoreError(const std::exception& e) {
    MessageBoxError(ApplicationTitle, ToQ(e.what()));
}

} // namespace

// Save does not close the dialog by itself: OKClicked closes it only once Validate passes.
TSupplierEditDlg::TSupplierEditDlg(TCreditorsSystem& system, QWidget* parent)
    : TModalBaseForm(parent), FSystem(system) {
    setObjectName("SupplierEditDlg");
    btnOK()->setText("&Save");
    btnOK()->setObjectName("btnSave");
    SetOKClosesDialog(false);

    // Two columns: the detail form takes the spare width (stretch 1), the note column keeps its
    // own.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    RootLayout()->addLayout(columns);

    auto* details = new QFormLayout;
    details->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    details->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    columns->addLayout(details, 1);
    using C = TSupplierControl;
    FCode = AddEdit(details, C::Code);
    // The validator is parented to the edit, so it is deleted with it.
    FCode->setValidator(new TUpperCaseValidator(FCode));
    FCode->setMaximumWidth(120);
    FName = AddEdit(details, C::Name);
    FAddress[0] = AddEdit(details, C::Address1);
    FAddress[1] = AddEdit(details, C::Address2);
    FAddress[2] = AddEdit(details, C::Address3);
    FAddress[3] = AddEdit(details, C::Address4);
    FContact = AddEdit(details, C::Contact);
    FPhone = AddEdit(details, C::Phone);
    FFax = AddEdit(details, C::Fax);
    FMail = AddEdit(details, C::EMail);
    FWebsite = AddEdit(details, C::Website);

    // The note has a fixed size; the stretch under it keeps it at the top of its column.
    FPostit = new TPostit(lcForm());
    FPostit->setFixedSize(220, 230);
    auto* noteColumn = new QVBoxLayout;
    noteColumn->addWidget(FPostit);
    noteColumn->addStretch(1);
    columns->addLayout(noteColumn);

    // Loaded and stored back, but not offered.
    FTaxGroup = new QWidget(lcForm());
    FTaxGroup->setObjectName("lgTaxRate");
    auto* taxLayout = new QFormLayout(FTaxGroup);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    FTaxLabel = new QLabel(FTaxGroup);
    FTaxLabel->setObjectName("lTaxRate");
    taxLayout->addRow(FTaxLabel);
    FTaxRate = new QDoubleSpinBox(FTaxGroup);
    FTaxRate->setObjectName(SupplierControlName(C::TaxRate));
    // Two decimals within ±100; a stored rate beyond this is still kept by ReadFields, through
    // FLoadedTaxRate.
    FTaxRate->setRange(-100, 100);
    FTaxRate->setSingleStep(0.5);
    FTaxRate->setDecimals(2);
    FTaxRate->setSuffix("%");
    auto* taxCaption = new QLabel(SupplierControlCaption(C::TaxRate), FTaxGroup);
    taxCaption->setBuddy(FTaxRate);
    taxLayout->addRow(taxCaption, FTaxRate);
    RootLayout()->addWidget(FTaxGroup);

    auto* codeGroup = new QGroupBox("When I purchase goods from this supplier:", lcForm());
    FCodeGroup = codeGroup;
    FCodeGroup->setObjectName("lgDefaultCode");
    auto* codeLayout = new QFormLayout(codeGroup);
    FDefaultCode = new QLineEdit(codeGroup);
    FDefaultCode->setObjectName(SupplierControlName(C::DefaultCode));
    RestrictToWin1252(FDefaultCode, SupplierFieldLength(C::DefaultCode));
    auto* codeCaption = new QLabel(SupplierControlCaption(C::DefaultCode), codeGroup);
    codeCaption->setBuddy(FDefaultCode);
    codeLayout->addRow(codeCaption, FDefaultCode);
    RootLayout()->addWidget(FCodeGroup);

    auto* payGroup = new QGroupBox("When I pay this supplier....", lcForm());
    FPayGroup = payGroup;
    FPayGroup->setObjectName("lgPayment");
    auto* payLayout = new QFormLayout(payGroup);
    FPayFromAccount = new QComboBox(payGroup);
    FPayFromAccount->setObjectName(SupplierControlName(C::PayFromAccount));
    FPaymentMethod = new QComboBox(payGroup);
    FPaymentMethod->setObjectName(SupplierControlName(C::PaymentMethod));
    // One loop gives both combos their caption and row; the caption is picked by which combo is at
    // hand.
    for (QComboBox* combo : {FPayFromAccount, FPaymentMethod}) {
        auto* caption = new QLabel(
            SupplierControlCaption(combo == FPayFromAccount ? C::PayFromAccount : C::PaymentMethod),
            payGroup);
        caption->setBuddy(combo);
        payLayout->addRow(caption, combo);
    }
    RootLayout()->addWidget(FPayGroup);

    // All three start hidden; Validate shows one only when its control fails a check.
    for (QWidget* group : {FTaxGroup, FCodeGroup, FPayGroup})
        group->setVisible(false);

    // Tab follows the order of the dialog: the details, the note, then the buttons.
    QWidget* order[] = {FCode,       FName,        FAddress[0],     FAddress[1],
                        FAddress[2], FAddress[3],  FContact,        FPhone,
                        FFax,        FMail,        FWebsite,        FPostit->mNotes(),
                        FTaxRate,    FDefaultCode, FPayFromAccount, FPaymentMethod,
                        btnOK(),     btnCancel()};
    // Starting from the second entry links each control to the one before it: 18 entries make 17
    // links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    ApplyLook(this);
}

TSupplierEditDlg::~TSupplierEditDlg() = default;

// Each edit is capped at its field's stored length in Windows-1252, is at least EditWidth wide,
// and takes the next form row with its caption as buddy, so the caption's accelerator focuses it.
QLineEdit* TSupplierEditDlg::AddEdit(QFormLayout* form, TSupplierControl control) {
    auto* edit = new QLineEdit(lcForm());
    edit->setObjectName(SupplierControlName(control));
    RestrictToWin1252(edit, SupplierFieldLength(control));
    edit->setMinimumWidth(EditWidth);
    auto* label = new QLabel(SupplierControlCaption(control), lcForm());
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

// Validate and showEvent use this to find where to alert or put focus. Notes maps to the note's
// memo rather than the TPostit itself; a value outside the listed ones gives null.
QWidget* TSupplierEditDlg::Control(TSupplierControl control) const {
    using C = TSupplierControl;
    switch (control) {
    case C::Code:
        return FCode;
    case C::Name:
        return FName;
    case C::Address1:
        return FAddress[0];
    case C::Address2:
        return FAddress[1];
    case C::Address3:
        return FAddress[2];
    case C::Address4:
        return FAddress[3];
    case C::Contact:
        return FContact;
    case C::Phone:
        return FPhone;
    case C::Fax:
        return FFax;
    case C::EMail:
        return FMail;
    case C::Website:
        return FWebsite;
    case C::Notes:
        return FPostit->mNotes();
    case C::TaxRate:
        return FTaxRate;
    case C::DefaultCode:
        return FDefaultCode;
    case C::PayFromAccount:
        return FPayFromAccount;
    case C::PaymentMethod:
        return FPaymentMethod;
    }
    return nullptr;
}

// Both combos are cleared first, as LoadFields runs for every bind. Each starts with a blank item
// carrying NoLRN, so "none" can be chosen and SelectLRN has a fallback at index 0, then one item
// per bank account or payment method in the system's order, with its LRN as data.
void TSupplierEditDlg::FillCombos() {
    FPayFromAccount->clear();
    FPayFromAccount->addItem(QString(), NoLRN);
    for (TBank_Account* account : FSystem.BankAccounts)
        FPayFromAccount->addItem(ToQ(account->GetName()), account->GetLRN());
    FPaymentMethod->clear();
    FPaymentMethod->addItem(QString(), NoLRN);
    for (TPaymentMethod* method : FSystem.PaymentMethods)
        FPaymentMethod->addItem(ToQ(method->GetName()), method->GetLRN());
}

void TSupplierEditDlg::LoadFields() {
    const TSupplierFields& f = FEdit->Fields;
    FCode->setText(ToQ(f.Code));
    FName->setText(ToQ(f.Name));
    for (int i = 0; i < 4; ++i)
        FAddress[i]->setText(ToQ(f.Address[static_cast<std::size_t>(i)]));
    FContact->setText(ToQ(f.Contact));
    FPhone->setText(ToQ(f.Phone));
    FFax->setText(ToQ(f.Fax));
    FMail->setText(ToQ(f.EMail));
    FWebsite->setText(ToQ(f.Website));
    FPostit->SetText(f.Notes);
    FTaxLabel->setText(ToQ(FSystem.TaxName()) +
                       " on this supplier's invoices and credit notes is usually charged at....");
    // The rate is held in hundredths of the shown percentage: a stored 1750 shows as 17.50%.
    FTaxRate->setValue(static_cast<double>(f.TaxRate) / 100.0);
    // Taken after setValue, so it holds the clamped value: a stored 25000 shows as 100.00,
    // FLoadedTaxRate is 100.0, and an untouched spin compares equal, leaving 25000 in place.
    FLoadedTaxRate = FTaxRate->value();
    FDefaultCode->setText(ToQ(f.DefaultCode));
    // The items must exist before SelectLRN can find the stored LRNs.
    FillCombos();
    SelectLRN(FPayFromAccount, f.PayFromAccount);
    SelectLRN(FPaymentMethod, f.PaymentMethod);
}

void TSupplierEditDlg::ReadFields() {
    TSupplierFields& f = FEdit->Fields;
    f.SetCode(FromQ(FCode->text()));
    f.Name = FromQ(FName->text());
    for (int i = 0; i < 4; ++i)
        f.Address[static_cast<std::size_t>(i)] = FromQ(FAddress[i]->text());
    f.Contact = FromQ(FContact->text());
    f.Phone = FromQ(FPhone->text());
    f.Fax = FromQ(FFax->text());
    f.EMail = FromQ(FMail->text());
    f.Website = FromQ(FWebsite->text());
    f.Notes = FPostit->MemoText();
    // The spin shows the rate only to two decimals within ±100 %: the loaded rate stays
    // unless the spin was changed.
    if (FTaxRate->value() != FLoadedTaxRate)
        f.TaxRate = static_cast<Money>(std::llround(FTaxRate->value() * 100.0));
    f.DefaultCode = FromQ(FDefaultCode->text());
    f.PayFromAccount = SelectedLRN(FPayFromAccount);
    f.PaymentMethod = SelectedLRN(FPaymentMethod);
}

bool TSupplierEditDlg::Validate() {
    // The checks run on what is on screen, not on what was loaded.
    ReadFields();
    std::optional<TSupplierFailure> failure = FEdit->Validate();
    // The web address as the check wrote it, whether it passed or not.
    FWebsite->setText(ToQ(FEdit->Fields.Website));
    if (!failure) return true;
    QWidget* control = Control(failure->Control);
    // A stored value the dialog does not offer can still be refused (a default account code
    // that left the chart): its group is shown, so that the user can mend it.
    for (QWidget* group : {FTaxGroup, FCodeGroup, FPayGroup})
        if (group->isAncestorOf(control) && !group->isVisible()) {
            group->setVisible(true);
            // The dialog is resized to make room for the group just shown.
            SizeToFit();
        }
    // Only the first failure is shown; the dialog stays open.
    msgHint()->ShowAlert(control, ToQ(failure->Message));
    return false;
}

void TSupplierEditDlg::OKClicked() {
    if (Validate()) done(mrOk);
}

// Hiding the hint first clears an alert left from an earlier run. Unbinding drops the note's
// callback, so a later note change cannot reach rules that are no longer bound.
void TSupplierEditDlg::Bind(TSupplierEdit* edit) {
    FEdit = edit;
    msgHint()->Hide();
    if (!edit) {
        FPostit->SetOnTextChange({});
        return;
    }
    setWindowTitle(ToQ(edit->Title()));
    SetHelpContext(edit->HelpContext());
    LoadFields();
    // Whether the code may be changed is the rules' call, checked on each bind.
    FCode->setEnabled(edit->CodeEnabled());
    // While a stored supplier is edited, a changed note is kept at once.
    FPostit->SetOnTextChange([this](TPostit& note) {
        // Each change goes to the rules as it happens, not at Save.
        if (FEdit) FEdit->NoteChanged(note.Text());
    });
}

// Binding before exec loads the fields before the dialog shows; unbinding after keeps Edit() null
// outside the run, also when the dialog was cancelled.
bool TSupplierEditDlg::Execute(TSupplierEdit& edit) {
    Bind(&edit);
    const bool saved = exec() == mrOk;
    Bind(nullptr);
    return saved;
}

void TSupplierEditDlg::Busy(bool on) {
    ShowWaitCursor(on);
}

// Once on screen, focus goes to the control the rules name; a line edit has its text selected, so
// typing replaces it. Nothing is done while unbound.
void TSupplierEditDlg::showEvent(QShowEvent* event) {
    TModalBaseForm::showEvent(event);
    if (!FEdit) return;
    QWidget* first = Control(FEdit->FirstFocus());
    first->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(first)) edit->selectAll();
}

void TSupplierEditDlg::keyPressEvent(QKeyEvent* event) {
    // Plain Enter on any control but a button moves focus to the next control; on a button, or
    // with a modifier, the base handles the key.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        event->accept();
        return;
    }
    TModalBaseForm::keyPressEvent(event);
}

// --- What the window calls -----------------------------------------------------------------

bool AddSupplierDialog(TCreditorsSystem& system, QWidget* parent, tSupplier** added) {
    // Cleared first, so the caller finds null after a cancel or an exception.
    if (added) *added = nullptr;
    TSupplierEditDlg dialog(system, Owner(parent));
    try {
        // A null supplier means nothing was added, and false is returned.
        tSupplier* supplier = AddSupplier(system, dialog);
        if (added) *added = supplier;
        return supplier != nullptr;
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

bool EditSupplierDialog(TCreditorsSystem& system, tSupplier& supplier, QWidget* parent) {
    TSupplierEditDlg dialog(system, Owner(parent));
    try {
        return EditSupplier(system, supplier, dialog);
    } catch (const std::exception& e) {
        ShowStoreError(e);
        return false;
    }
}

bool TSupplierDialogOnDemand::Execute(TSupplierEdit& edit) {
    // A fresh dialog for each run. The arrow override cursor shows a normal pointer over a caller
    // that set a wait cursor; restoring it afterwards gives the caller's cursor back.
    TSupplierEditDlg dialog(FSystem, Owner(FParent));
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool saved = dialog.Execute(edit);
    QApplication::restoreOverrideCursor();
    return saved;
}

void TSupplierDialogOnDemand::Busy(bool on) {
    ShowWaitCursor(on);
}

tSupplier* SyncAccountantSupplierDialog(TCreditorsSystem& system, QWidget* parent) {
    // No dialog is built unless Execute is called on this runner.
    TSupplierDialogOnDemand dialog(system, parent);
    return SyncAccountantSupplier(system, dialog);
}
