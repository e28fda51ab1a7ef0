#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCreditorsSystem;
class TUserDialogs;
struct Account_Rec;

// The rules of the chart of accounts screen, of its use as the account picker, and of the
// small dialog that adds or changes one account. Codes are compared as the chart keeps them:
// codes that differ only in letter case are different accounts. Texts are Windows-1252.

// The dialog host's caption while the screen picks an account.
extern const char* const SelectAccountCaption; // "Select an Account Code"

// Grid columns.
constexpr int ccAccountCode = 0;
constexpr int ccAccountName = 1;

// One data row of the grid; the row of an empty chart carries no account.
struct TChartRow {
    Account_Rec* Account = nullptr;
    std::string Code;
    std::string Name;
};

// What the selected rows allow.
struct TChartSelection {
    int Mode = 0;                   // how many accounts: 0 none, 1 one, 2 several
    Account_Rec* Account = nullptr; // the selected account, only when there is exactly one
    bool DeleteEnabled = false;
    std::string DeleteCaption;  // "Delete ", "Delete this account", "Delete these accounts"
    bool ChangeEnabled = false; // exactly one account

    // Enter or a double-click closes the picker with OK only on an account.
    bool CanPick() const { return Account != nullptr; }
};

class TChartRules {
public:
    explicit TChartRules(TCreditorsSystem& system) : FSystem(system) {}

    // One row per account in the chart's order; an empty chart gives one empty row.
    std::vector<TChartRow> Rows() const;
    // Column ccAccountCode in the chart's order, ccAccountName by names without regard to letter
    // case; equal rows keep their order.
    static void SortRows(std::vector<TChartRow>& rows, int column, bool ascending);
    // The row the picker selects for its initial code: the account with exactly that code, else
    // the first whose code equals it ignoring letter case; -1 for none.
    static int PreselectedRow(const std::vector<TChartRow>& rows, std::string_view code);
    // The accounts of the selected rows (rows without one are left out).
    static TChartSelection Selection(const std::vector<Account_Rec*>& selected);
    // The picker's result: the selected account's code after OK, else the initial code.
    static std::string PickedCode(const std::string& initialCode, bool closedWithOk,
                                  const Account_Rec* selected);

    // "Delete account code \"CODE - NAME\" - Are you sure?" with every "&" doubled.
    static std::string DeleteConfirmationText(const Account_Rec& account);
    // Asks; Yes removes the account from the chart and broadcasts the change. True when deleted.
    bool DeleteAccount(Account_Rec& account, TUserDialogs& dialogs);

private:
    TCreditorsSystem& FSystem;
};

// The controls of the account dialog.
enum class TAccountControl { Code, Description, PostingAllowed };

// "eAccountCode", "eDescription", "cbPostingAllowed".
const char* AccountControlName(TAccountControl control);
// "Account code:", "Description:", "Posting allowed".
const char* AccountControlCaption(TAccountControl control);
// 20 for the code, 60 for the description, 0 otherwise.
int AccountFieldLength(TAccountControl control);

struct TAccountFailure {
    TAccountControl Control;
    std::string Message;

    const char* ControlName() const { return AccountControlName(Control); }
};

struct TAccountFields {
    std::string Code;
    std::string Description;
    bool PostingAllowed = true;
};

// Adds an account to the chart or changes one.
class TAccountEdit {
public:
    // Adding.
    explicit TAccountEdit(TCreditorsSystem& system);
    // Changing an account of the chart.
    TAccountEdit(TCreditorsSystem& system, Account_Rec& account);

    bool IsAdding() const { return FAccount == nullptr; }
    // "Add an Account" or "Change Account \"CODE\"".
    std::string Title() const;

    TAccountFields Fields;

    // Code (trimmed) not empty and held by no other account, description (trimmed) not empty.
    std::optional<TAccountFailure> Validate() const;
    // After Validate passed: the account added or changed (re-sorted when its code changed),
    // and the change broadcast. The company is not saved here.
    Account_Rec& Store();

private:
    TCreditorsSystem& FSystem;
    Account_Rec* FAccount = nullptr;
};
