#pragma once

#include "app/frmBaseForm.h"
#include "common/Values.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QButtonGroup;
class QSpinBox;
class TComboBoxManagerBase;
class TDBItem;
class TMsgAsHint;
class TExtCollection;

// One option a launcher asks for; the dialog creates its control and writes the chosen
// value back into the option when it closes.
class TReportOption {
public:
    explicit TReportOption(std::string caption) : FCaption(std::move(caption)) {}
    virtual ~TReportOption() = default;
    const std::string& Caption() const { return FCaption; }

private:
    std::string FCaption;
};

class TBooleanReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    bool Checked = false;
    QCheckBox* Control = nullptr;
};

class TDateReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    Date Value = 0;
    QLineEdit* Control = nullptr;
};

class TDateRangeReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    Date FromDate = 0;
    Date ToDate = 0;
    QLineEdit* FromControl = nullptr;
    QLineEdit* ToControl = nullptr;
};

class TIntegerReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    int Value = 0;
    QSpinBox* Control = nullptr;
};

class TRadioGroupReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    std::vector<std::string> Items;
    int ItemIndex = 0;
    QButtonGroup* Control = nullptr;
};

// A choice of one record from a list, after extra items such as "All".
class TFilterReportOption : public TReportOption {
public:
    using TReportOption::TReportOption;
    std::vector<TDBItem*> Records;
    std::vector<std::string> ExtraItems; // stored with one leading blank
    TDBItem* Selected = nullptr;         // none for an extra item
    int ItemIndex = 0;
    QComboBox* Control = nullptr;
};

// The options of the launcher being run, in the order the dialog shows them.
class TReportOptionList {
public:
    TBooleanReportOption* AddBoolean(const std::string& caption, bool checked);
    TDateReportOption* AddDate(const std::string& caption, Date day);
    TDateRangeReportOption* AddDateRange(const std::string& caption, Date fromDay, Date toDay);
    TFilterReportOption* AddFilter(const std::string& caption, std::vector<TDBItem*> records);
    // Adds an extra item to the last filter added.
    void AddFilterItem(const std::string& text);
    TIntegerReportOption* AddInteger(const std::string& caption, int value);
    TRadioGroupReportOption* AddRadioGroup(const std::string& caption);
    // Adds an item to the last radio group added.
    void AddRadioItem(const std::string& caption);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TReportOption* Item(int index) const { return FItems.at(index).get(); }

private:
    std::vector<std::unique_ptr<TReportOption>> FItems;
    TFilterReportOption* FLastFilter = nullptr;
    TRadioGroupReportOption* FLastRadio = nullptr;
};

// The one option list every launcher refills.
TReportOptionList& ReportOptionList();

// Dates the options accept: 01/01/2000 to 31/12/2099. Empty when the text is such a date
// (written "dd/mm/yyyy"), otherwise the alert to show.
QString CheckReportDate(const QString& text, Date& value);
QString ReportDateText(Date day);

class TReportOptionsForm : public TBaseForm {
    Q_OBJECT
public:
    TReportOptionsForm(TReportOptionList& options, Date sessionDate, QWidget* parent = nullptr);
    ~TReportOptionsForm() override;

    // Checks one date edit; an invalid date is reported below it and replaced by the
    // session date.
    void CheckDateEdit(QLineEdit* edit);
    // What OK does: closes with the OK result unless a date range is reversed.
    bool Confirm();
    // Copies the controls' values into the options and lets go of the controls.
    void ReadBack();
    TMsgAsHint* Hint() const { return FHint; }
    // The combo-box manager of a filter option while the dialog holds its control.
    TComboBoxManagerBase* FilterManager(const TFilterReportOption* option) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* NewDateEdit(Date day);
    QComboBox* NewFilterCombo(TFilterReportOption& option);

    // A filter's records in a list of their own (owned by the option's records' lists).
    struct TFilterBinding {
        const TFilterReportOption* Option;
        std::unique_ptr<TExtCollection> Records;
        std::unique_ptr<TComboBoxManagerBase> Manager;
    };

    TReportOptionList& FOptions;
    Date FSessionDate;
    QGroupBox* FGroup;
    QFormLayout* FLayout;
    TMsgAsHint* FHint;
    QWidget* FFirstControl = nullptr;
    // The controls the options are entered in.
    int FInputCount = 0;
    std::vector<TFilterBinding> FFilters;
};

// Replaces the modal run of the options dialog (tests): answers whether it was confirmed.
using TReportOptionsHook = std::function<bool(TReportOptionsForm& form)>;
void SetReportOptionsHook(TReportOptionsHook hook);

// Shows the options under the launcher's caption; true when the user confirmed. The
// options hold the chosen values either way.
bool ShowReportOptions(const std::string& caption, TReportOptionList& options, int helpContext,
                       Date sessionDate);
