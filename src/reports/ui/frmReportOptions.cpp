/*
 * Builds and runs the report options dialog. A launcher fills the shared option list through the
 * Add methods, then ShowReportOptions builds a TReportOptionsForm over it and runs it modally or
 * through the test hook; ReadBack then copies each control's value into its option and forgets the
 * control. The form makes one row per option in list order and keeps, for each filter option, a
 * non-owning record list and a combo-box manager in FFilters until ReadBack. Dates are checked
 * when an edit is left, again on OK, and then ranges are compared. An event filter on the option
 * controls turns Enter into OK or into a move to the next control.
 */
#include "reports/ui/frmReportOptions.h"

#include "app/Grid.h"
#include "app/MsgAsHint.h"
#include "app/QtText.h"
#include "app/UpdateMgr.h"
#include "model/DBItem.h"
#include "model/DateUtils.h"
#include "model/crObj.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// When set, ShowReportOptions calls it instead of exec(); an empty function means the real modal
// run.
TReportOptionsHook GOptionsHook;

// Year bounds of CheckReportDate; its alerts show 1 January of MinYear and 31 December of MaxYear.
constexpr int MinYear = 2000;
constexpr int MaxYear = 2099;

} // namespace

// Each Add method sets the option's starting value, hands ownership to FItems and returns a raw
// pointer. The pointer stays valid until Clear, because growing the vector moves the unique_ptrs,
// not the options.
TBooleanReportOption* TReportOptionList::AddBoolean(const std::string& caption, bool checked) {
    auto option = std::make_unique<TBooleanReportOption>(caption);
    option->Checked = checked;
    auto* result = option.get();
    FItems.push_back(std::move(option));
    return result;
}

TDateReportOption* TReportOptionList::AddDate(const std::string& caption, Date day) {
    auto option = std::make_unique<TDateReportOption>(caption);
    option->Value = day;
    auto* result = option.get();
    FItems.push_back(std::move(option));
    return result;
}

TDateRangeReportOption* TReportOptionList::AddDateRange(const std::string& caption, Date fromDay,
                                                        Date toDay) {
    auto option = std::make_unique<TDateRangeReportOption>(caption);
    option->FromDate = fromDay;
    option->ToDate = toDay;
    auto* result = option.get();
    FItems.push_back(std::move(option));
    return result;
}

// Also remembered as FLastFilter, so that the AddFilterItem calls that follow attach to this
// filter.
TFilterReportOption* TReportOptionList::AddFilter(const std::string& caption,
                                                  std::vector<TDBItem*> records) {
    auto option = std::make_unique<TFilterReportOption>(caption);
    option->Records = std::move(records);
    FLastFilter = option.get();
    FItems.push_back(std::move(option));
    return FLastFilter;
}

void TReportOptionList::AddFilterItem(const std::string& text) {
    // Before any AddFilter, or after Clear, the text is dropped. The stored text gets one blank,
    // and NewFilterCombo adds another when showing it, so "All" is shown with two blanks in front.
    if (FLastFilter) FLastFilter->ExtraItems.push_back(" " + text);
}

TIntegerReportOption* TReportOptionList::AddInteger(const std::string& caption, int value) {
    auto option = std::make_unique<TIntegerReportOption>(caption);
    option->Value = value;
    auto* result = option.get();
    FItems.push_back(std::move(option));
    return result;
}

TRadioGroupReportOption* TReportOptionList::AddRadioGroup(const std::string& caption) {
    auto option = std::make_unique<TRadioGroupReportOption>(caption);
    // Remembered so that the AddRadioItem calls that follow attach to this group. A group given no
    // items shows an empty box.
    FLastRadio = option.get();
    FItems.push_back(std::move(option));
    return FLastRadio;
}

void TReportOptionList::AddRadioItem(const std::string& caption) {
    // Items are numbered by position; that position becomes the button id that ReadBack stores in
    // ItemIndex.
    if (FLastRadio) FLastRadio->Items.push_back(caption);
}

void TReportOptionList::Clear() {
    FItems.clear();
    // Reset with the items, so that a later AddFilterItem or AddRadioItem cannot write into an
    // option that has been freed.
    FLastFilter = nullptr;
    FLastRadio = nullptr;
}

TReportOptionList& ReportOptionList() {
    // Made on first call and shared by every launcher; options of the previous report stay until
    // Clear.
    static TReportOptionList list;
    return list;
}

QString ReportDateText(Date day) {
    int y = 0, m = 0, d = 0;
    // Empty text when DecodeDate refuses the value; otherwise two-digit day and month and a
    // four-digit year.
    if (!DecodeDate(day, y, m, d)) return QString();
    return QDate(y, m, d).toString("dd/MM/yyyy");
}

QString CheckReportDate(const QString& text, Date& value) {
    // The "d/M/yyyy" pattern takes one- or two-digit day and month after trimming. value is
    // written only on success and keeps its old contents on any alert. Checks run validity first,
    // then the lower bound, then the upper.
    QDate date = QDate::fromString(text.trimmed(), "d/M/yyyy");
    if (!date.isValid()) return "Please enter a valid date";
    if (date.year() < MinYear)
        return "The minimum date allowed is " + ReportDateText(EncodeDate(MinYear, 1, 1));
    if (date.year() > MaxYear)
        return "The maximum date allowed is " + ReportDateText(EncodeDate(MaxYear, 12, 31));
    value = EncodeDate(date.year(), date.month(), date.day());
    return QString();
}

// Options of a class not matched below get no row and no control. FFirstControl becomes the first
// control made, and showEvent focuses it.
TReportOptionsForm::TReportOptionsForm(TReportOptionList& options, Date sessionDate,
                                       QWidget* parent)
    : TBaseForm(parent), FOptions(options), FSessionDate(sessionDate) {
    setObjectName("ReportOptionsForm");
    setWindowTitle("Report Options");
    FHint = new TMsgAsHint(this);
    auto* outer = new QVBoxLayout(this);
    FGroup = new QGroupBox(this);
    FGroup->setObjectName("lcFormGroup1");
    FLayout = new QFormLayout(FGroup);
    outer->addWidget(FGroup);

    // The options are made before the buttons, so that Tab goes through them in the order
    // they are shown and reaches OK and Cancel last.
    for (int i = 0; i < FOptions.Count(); ++i) {
        TReportOption* option = FOptions.Item(i);
        QWidget* first = nullptr;
        // Each branch stores its control in the option for Confirm and ReadBack. FInputCount
        // counts the inputs Enter can land in: a range adds two, and a radio group adds one per
        // button.
        if (auto* b = dynamic_cast<TBooleanReportOption*>(option)) {
            b->Control = new QCheckBox(ToQ(b->Caption()), FGroup);
            b->Control->setChecked(b->Checked);
            FLayout->addRow(b->Control);
            first = b->Control;
            ++FInputCount;
        } else if (auto* d = dynamic_cast<TDateReportOption*>(option)) {
            d->Control = NewDateEdit(d->Value);
            FLayout->addRow(ToQ(d->Caption()), d->Control);
            first = d->Control;
            ++FInputCount;
        } else if (auto* r = dynamic_cast<TDateRangeReportOption*>(option)) {
            r->FromControl = NewDateEdit(r->FromDate);
            r->ToControl = NewDateEdit(r->ToDate);
            FLayout->addRow("From:", r->FromControl);
            FLayout->addRow("To:", r->ToControl);
            first = r->FromControl;
            FInputCount += 2;
        } else if (auto* n = dynamic_cast<TIntegerReportOption*>(option)) {
            n->Control = new QSpinBox(FGroup);
            // QSpinBox::setValue clamps a starting Value outside 0 to 999 into that range.
            n->Control->setRange(0, 999);
            n->Control->setValue(n->Value);
            FLayout->addRow(ToQ(n->Caption()), n->Control);
            first = n->Control;
            ++FInputCount;
        } else if (auto* g = dynamic_cast<TRadioGroupReportOption*>(option)) {
            auto* box = new QGroupBox(ToQ(g->Caption()), FGroup);
            auto* boxLayout = new QVBoxLayout(box);
            g->Control = new QButtonGroup(box);
            for (size_t k = 0; k < g->Items.size(); ++k) {
                auto* button = new QRadioButton(ToQ(g->Items[k]), box);
                boxLayout->addWidget(button);
                // The item's position is the button id, so checkedId() later gives the item index
                // directly.
                g->Control->addButton(button, static_cast<int>(k));
                ++FInputCount;
            }
            // The dialog always starts on the first item, whatever ItemIndex held before. With no
            // items button(0) is null, nothing is checked, and this group supplies no first
            // control.
            if (auto* button = g->Control->button(0)) {
                button->setChecked(true);
                first = button;
            }
            FLayout->addRow(box);
        } else if (auto* f = dynamic_cast<TFilterReportOption*>(option)) {
            f->Control = NewFilterCombo(*f);
            FLayout->addRow(ToQ(f->Caption()), f->Control);
            first = f->Control;
            ++FInputCount;
        }
        if (!FFirstControl) FFirstControl = first;
    }
    // Covers every widget in the group at this point, combo-box and radio-button children
    // included, so Enter is caught wherever the focus sits among the options. The buttons below
    // are outside the group and keep their own Enter handling.
    for (QWidget* w : FGroup->findChildren<QWidget*>())
        w->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("btnOK");
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    outer->addWidget(buttons);
    // OK only closes through the range check.
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter presses the button that has the focus (the options pass it on, see eventFilter).
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);
    // With no options at all, OK takes the first focus.
    if (!FFirstControl) FFirstControl = ok;
    adjustSize();
}

TReportOptionsForm::~TReportOptionsForm() = default;

void TReportOptionsForm::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // The first option, not OK: one Enter must not print at once.
    if (FFirstControl) FFirstControl->setFocus(Qt::OtherFocusReason);
}

// The binding owns the collection (made with false, so it does not own the records). The manager
// holds a raw pointer to it, and both live in FFilters until ReadBack clears them.
QComboBox* TReportOptionsForm::NewFilterCombo(TFilterReportOption& option) {
    auto* combo = new TRecordComboBox(FGroup);
    combo->setMinimumWidth(300);
    // The records in a list of their own that does not own them, for the manager's columns
    // (code and name), so that two records of one name can be told apart.
    auto records = std::make_unique<TExtCollectionOf<TDBItem>>(false);
    for (TDBItem* record : option.Records)
        records->Add(record);
    auto manager = std::make_unique<TSimpleComboBoxManager<TDBItem>>(combo, records.get());
    // The extra items go on top after every refresh, each with one more blank in front.
    const std::vector<std::string> extras = option.ExtraItems;
    auto addExtras = [combo, extras] {
        QSignalBlocker block(combo);
        for (size_t k = 0; k < extras.size(); ++k)
            combo->insertItem(static_cast<int>(k), ToQ(" " + extras[k]));
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    };
    manager->SetOnAfterRefresh(addExtras);
    // Run once now so the extras are present from the start; the manager runs it again after each
    // refresh.
    addExtras();
    FFilters.push_back({&option, std::move(records), std::move(manager)});
    return combo;
}

// A linear search. It answers null for an option with no combo and for any option after ReadBack
// has cleared FFilters.
TComboBoxManagerBase* TReportOptionsForm::FilterManager(const TFilterReportOption* option) const {
    for (const TFilterBinding& binding : FFilters)
        if (binding.Option == option) return binding.Manager.get();
    return nullptr;
}

QLineEdit* TReportOptionsForm::NewDateEdit(Date day) {
    auto* edit = new QLineEdit(ReportDateText(day), FGroup);
    // Ten characters fit dd/mm/yyyy. editingFinished fires on Enter or when focus leaves the edit.
    edit->setMaxLength(10);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CheckDateEdit(edit); });
    return edit;
}

// After a bad entry the edit holds the session date's text, so a later CheckReportDate on it reads
// that date.
void TReportOptionsForm::CheckDateEdit(QLineEdit* edit) {
    Date value = 0;
    QString alert = CheckReportDate(edit->text(), value);
    if (alert.isEmpty()) return;
    FHint->ShowAlert(edit, alert);
    edit->setText(ReportDateText(FSessionDate));
}

bool TReportOptionsForm::Confirm() {
    // The first pass puts every date edit right, so the second pass can read the edits without
    // looking at alerts.
    for (int i = 0; i < FOptions.Count(); ++i) {
        TReportOption* option = FOptions.Item(i);
        if (auto* d = dynamic_cast<TDateReportOption*>(option)) {
            CheckDateEdit(d->Control);
        } else if (auto* r = dynamic_cast<TDateRangeReportOption*>(option)) {
            CheckDateEdit(r->FromControl);
            CheckDateEdit(r->ToControl);
        }
    }
    for (int i = 0; i < FOptions.Count(); ++i) {
        auto* r = dynamic_cast<TDateRangeReportOption*>(FOptions.Item(i));
        if (!r) continue;
        Date from = 0, to = 0;
        CheckReportDate(r->FromControl->text(), from);
        CheckReportDate(r->ToControl->text(), to);
        // Compares the encoded days, so equal dates pass. Only the first reversed range is
        // flagged, and the dialog stays open.
        if (to < from) {
            FHint->ShowAlert(r->ToControl, "The to date cannot be before the from date");
            return false;
        }
    }
    accept();
    return true;
}

void TReportOptionsForm::ReadBack() {
    // Runs whether the dialog was confirmed or cancelled, so the options keep what was shown
    // either way. Each Control is nulled because the widgets die with the form.
    for (int i = 0; i < FOptions.Count(); ++i) {
        TReportOption* option = FOptions.Item(i);
        if (auto* b = dynamic_cast<TBooleanReportOption*>(option)) {
            if (b->Control) b->Checked = b->Control->isChecked();
            b->Control = nullptr;
        } else if (auto* d = dynamic_cast<TDateReportOption*>(option)) {
            // A date text that fails the check leaves the previous value, since CheckReportDate
            // writes only on success.
            if (d->Control) CheckReportDate(d->Control->text(), d->Value);
            d->Control = nullptr;
        } else if (auto* r = dynamic_cast<TDateRangeReportOption*>(option)) {
            if (r->FromControl) CheckReportDate(r->FromControl->text(), r->FromDate);
            if (r->ToControl) CheckReportDate(r->ToControl->text(), r->ToDate);
            r->FromControl = r->ToControl = nullptr;
        } else if (auto* n = dynamic_cast<TIntegerReportOption*>(option)) {
            if (n->Control) n->Value = n->Control->value();
            n->Control = nullptr;
        } else if (auto* g = dynamic_cast<TRadioGroupReportOption*>(option)) {
            // checkedId() is -1 when no button is checked, as with an empty group.
            if (g->Control) g->ItemIndex = g->Control->checkedId();
            g->Control = nullptr;
        } else if (auto* f = dynamic_cast<TFilterReportOption*>(option)) {
            if (f->Control) {
                // The combo row with the extras counted, so with one extra the records start at
                // row 1.
                f->ItemIndex = f->Control->currentIndex();
                auto* manager = static_cast<TSimpleComboBoxManager<TDBItem>*>(FilterManager(f));
                // None for an extra item.
                f->Selected = manager ? manager->SelectedItem() : nullptr;
            }
            f->Control = nullptr;
        }
    }
    // Cleared only after the loop, because Selected above is read through these managers.
    FFilters.clear();
}

bool TReportOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A date edit is checked first, so a bad date is replaced before confirming or moving
            // on.
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) CheckDateEdit(edit);
            // With one option Enter is OK; with more it walks through them rather than
            // confirming at the first.
            if (FInputCount == 1)
                Confirm();
            else
                focusNextChild();
            // Swallowing the key keeps Enter from also reaching the dialog's own default-button
            // handling.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void SetReportOptionsHook(TReportOptionsHook hook) {
    GOptionsHook = std::move(hook);
}

bool ShowReportOptions(const std::string& caption, TReportOptionList& options, int helpContext,
                       Date sessionDate) {
    // Built on the stack, so ReadBack must run before it goes out of scope. The help context is
    // kept as a dynamic property on the form.
    TReportOptionsForm form(options, sessionDate, MainWindowWidget());
    form.setProperty("HelpContext", helpContext);
    form.setWindowTitle(ToQ(caption));
    bool confirmed = false;
    if (GOptionsHook)
        confirmed = GOptionsHook(form);
    else
        confirmed = form.exec() == QDialog::Accepted;
    form.ReadBack();
    return confirmed;
}
