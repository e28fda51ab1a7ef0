/*
 * Supplies the rules behind three things: the chart of accounts screen, its use as an account
 * picker, and the dialog that adds or changes one account. All of them work on the chart held by a
 * TCreditorsSystem. TChartRules turns the chart into grid rows, sorts them and finds the row to
 * preselect. It also turns a set of selected accounts into what the screen's buttons allow, and
 * asks the user before it deletes. TAccountEdit copies one account into editable fields, or starts
 * blank when adding. Validate must pass before Store writes the fields back, changing the held
 * account or adding a new one that it then holds.
 */
#include "transactions/ChartRules.h"

#include "codecs/CRacIO.h"
#include "common/database/Collections.h"
#include "common/lib/SysUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"

#include <algorithm>

const char* const SelectAccountCaption = "Select an Account Code";

namespace {

// Name, caption and field length of one account dialog control; Length is 0 for the check box,
// which takes no typed text.
struct TControlInfo {
    const char* Name;
    const char* Caption;
    int Length;
};

// In the order of TAccountControl.
constexpr TControlInfo ControlInfo[] = {
    {"eAccountCode", "Account code:", 20},
    {"eDescription", "Description:", 60},
    {"cbPostingAllowed", "Posting allowed", 0},
};

// The enum value indexes ControlInfo directly, so each enumerator added to TAccountControl needs
// its row at the same position, or this reads the wrong row or past the array.
const TControlInfo& Info(TAccountControl control) {
    return ControlInfo[static_cast<int>(control)];
}

} // namespace

const char* AccountControlName(TAccountControl control) {
    return Info(control).Name;
}

const char* AccountControlCaption(TAccountControl control) {
    return Info(control).Caption;
}

int AccountFieldLength(TAccountControl control) {
    return Info(control).Length;
}

// --- The screen and the picker ---------------------------------------------------------------

std::vector<TChartRow> TChartRules::Rows() const {
    std::vector<TChartRow> rows;
    // At least one slot is reserved, because an empty chart still yields one row.
    rows.reserve(static_cast<std::size_t>(std::max(FSystem.Chart.Count(), 1)));
    for (Account_Rec* account : FSystem.Chart)
        rows.push_back({account, account->Account_Code.Str(), account->Account_Description.Str()});
    // A default TChartRow has a null Account and empty texts; PreselectedRow skips such rows, and
    // Selection skips the null pointers they give.
    if (rows.empty()) rows.emplace_back();
    return rows;
}

void TChartRules::SortRows(std::vector<TChartRow>& rows, int column, bool ascending) {
    // The name column compares with CompareTextNoCase; any other column value compares the codes
    // with CompareText.
    auto compare = [column](const TChartRow& a, const TChartRow& b) {
        return column == ccAccountName ? CompareTextNoCase(a.Name, b.Name)
                                       : CompareText(a.Code, b.Code);
    };
    // stable_sort keeps equal rows in their prior order in both directions, because descending
    // flips the comparison instead of reversing the vector afterwards.
    std::stable_sort(rows.begin(), rows.end(), [&](const TChartRow& a, const TChartRow& b) {
        int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
}

// An exact match returns at once; the first match ignoring letter case is only remembered.
// Example: rows "abc" then "ABC" with code "ABC" give 1, not 0; with code "Abc" they give 0.
int TChartRules::PreselectedRow(const std::vector<TChartRow>& rows, std::string_view code) {
    if (code.empty()) return -1;
    int caseless = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Account) continue;
        if (rows[i].Code == code) return static_cast<int>(i);
        if (caseless < 0 && CompareTextNoCase(rows[i].Code, code) == 0)
            caseless = static_cast<int>(i);
    }
    return caseless;
}

// Null entries stand for rows without an account and are not counted. Example: three accounts give
// Mode 2, no Account, delete enabled with "Delete these accounts" and change disabled; no accounts
// give Mode 0 and the bare "Delete " caption.
TChartSelection TChartRules::Selection(const std::vector<Account_Rec*>& selected) {
    TChartSelection s;
    int count = 0;
    for (Account_Rec* account : selected) {
        if (!account) continue;
        ++count;
        s.Account = account;
    }
    s.Mode = std::min(count, 2);
    // With several accounts the loop left the last one in Account, so it is cleared here.
    if (count != 1) s.Account = nullptr;
    s.DeleteEnabled = count > 0;
    s.DeleteCaption = "Delete ";
    if (count == 1) s.DeleteCaption += "this account";
    if (count > 1) s.DeleteCaption += "these accounts";
    s.ChangeEnabled = count == 1;
    return s;
}

std::string TChartRules::PickedCode(const std::string& initialCode, bool closedWithOk,
                                    const Account_Rec* selected) {
    // OK with nothing selected still returns the initial code.
    return closedWithOk && selected ? selected->Account_Code.Str() : initialCode;
}

std::string TChartRules::DeleteConfirmationText(const Account_Rec& account) {
    return "Delete account code \"" + EscapeAmpersands(account.Account_Code.Str()) + " - " +
           EscapeAmpersands(account.Account_Description.Str()) + "\" - Are you sure?";
}

bool TChartRules::DeleteAccount(Account_Rec& account, TUserDialogs& dialogs) {
    // A No answer returns false with the chart untouched.
    if (!dialogs.AskYesNo(DeleteConfirmationText(account))) return false;
    FSystem.RemoveAccount(&account);
    return true;
}

// --- The account dialog ----------------------------------------------------------------------

TAccountEdit::TAccountEdit(TCreditorsSystem& system) : FSystem(system) {}

// The fields start as the account's stored values, so a Store with no edits writes the same values
// back.
TAccountEdit::TAccountEdit(TCreditorsSystem& system, Account_Rec& account)
    : FSystem(system), FAccount(&account) {
    Fields.Code = account.Account_Code.Str();
    Fields.Description = account.Account_Description.Str();
    Fields.PostingAllowed = account.Posting_Allowed;
}

std::string TAccountEdit::Title() const {
    if (IsAdding()) return "Add an Account";
    // Shows the code as stored in the account, not the one being typed into Fields.
    return "Change Account \"" + FAccount->Account_Code.Str() + "\"";
}

std::optional<TAccountFailure> TAccountEdit::Validate() const {
    using C = TAccountControl;
    const std::string code = TrimText(Fields.Code);
    if (code.empty()) return TAccountFailure{C::Code, "You must enter an account code"};
    // Looked up as it will be stored (cut to the field's length).
    const Account_Rec* holder = FSystem.Chart.FindByCode(code);
    // The account being changed may keep its own code; only another holder of the code is refused.
    if (holder && holder != FAccount)
        return TAccountFailure{C::Code, "This account code already exists"};
    if (TrimText(Fields.Description).empty())
        return TAccountFailure{C::Description, "You must enter a description for the account"};
    return std::nullopt;
}

Account_Rec& TAccountEdit::Store() {
    // A change starts from a copy of the stored record so that fields the dialog does not show
    // keep their values; an addition starts from a default record.
    Account_Rec rec = FAccount ? *FAccount : Account_Rec{};
    rec.Account_Code.Assign(TrimText(Fields.Code));
    rec.Account_Description.Assign(TrimText(Fields.Description));
    rec.Posting_Allowed = Fields.PostingAllowed;
    if (FAccount) {
        FSystem.ChangeAccount(FAccount, rec);
        return *FAccount;
    }
    std::unique_ptr<Account_Rec> account(New_Account_Rec());
    *account = rec;
    // Holding the added account turns a second Store into a change of it instead of another
    // addition.
    FAccount = FSystem.AddAccount(std::move(account));
    return *FAccount;
}
