#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Values.h"

class TDBItem;

// What a change notification is about.
enum class TChanged {
    Period,  // the cutoff period, and with it the session's dates
    Company, // the open company: closing, opened, or its details changed
    Supplier,
    Invoice, // invoices and credit notes
    Payment, // voiding is a change
    Account, // the chart; its accounts are bare records, so none is named
    PaymentMethod,
    BankAccount,
};

// How it changed.
enum class TChangeKind {
    General, // not about one record (many at once): whatever shows them is read afresh
    Added,
    Changed,
    Deleted, // out of its list; the record itself lives until the notification has gone round
    Closing, // the company is about to close: its records are still there
    Opened,  // another company is open
};

// A change notification. It is sent once the change is complete: the record in its list (or
// out of it), and the company file written when the operation saves. One per record changed.
struct TChange {
    TChanged What;
    TChangeKind How;
    TDBItem* Record = nullptr;
    bool operator==(const TChange&) const = default;
};

// Kinds given to the status handler.
constexpr int skBegin = 0;       // text: the current action
constexpr int skProgress = 1;    // number: percentage, anything outside 0-100 hides it
constexpr int skEnd = 2;         // the long operation ended
constexpr int skSessionDate = 3; // text: "Session date: dd/mm/yy"

// Cutoff periods.
constexpr int cpAllData = 0;
constexpr int cpThreeMonths = 1;
constexpr int cpSixMonths = 2;
constexpr int cpTwelveMonths = 3;

// Receives change notifications; called synchronously on the one GUI thread.
class IBroadcastReceiver {
public:
    virtual ~IBroadcastReceiver() = default;
    virtual void ReceiveBroadcast(const TChange& change) = 0;
};

class TDBSystem;
using TStatusHandler =
    std::function<void(TDBSystem* sender, const std::string& text, int kind, int number)>;

// Fixes the session date for the process (--session-date); NoDate removes the fixed date.
void SetSessionDateOverride(Date date);
Date SessionDateOverride();
// The date a session starts on: the fixed date, else RAVELIN_SESSION_DATE ("YYYY-MM-DD") when
// valid, else today from the system clock.
Date SessionToday();

// Base of the company system object: change notifications, status display, session and cutoff
// dates, and the country-dependent texts. Records reach the system that holds them through
// TDBItem::System(); there is no process-wide "current" system.
class TDBSystem {
public:
    TDBSystem();
    virtual ~TDBSystem();
    TDBSystem(const TDBSystem&) = delete;
    TDBSystem& operator=(const TDBSystem&) = delete;

    // The main window receives every notification first; null removes it.
    void SetMainReceiver(IBroadcastReceiver* receiver) { FMainReceiver = receiver; }
    IBroadcastReceiver* MainReceiver() const { return FMainReceiver; }
    // Screens receive notifications in registration order; a screen registers once.
    void RegisterScreen(IBroadcastReceiver* screen);
    void UnregisterScreen(IBroadcastReceiver* screen);
    const std::vector<IBroadcastReceiver*>& Screens() const { return FScreens; }
    void Broadcast(const TChange& change);
    // Called by every Invalidate of a record held in this system's lists.
    virtual void ItemInvalidated(TDBItem*) {}

    void SetStatusHandler(TStatusHandler handler) { FStatusHandler = std::move(handler); }
    // Calls the status handler, when one is set.
    void UpdateStatus(int kind, const std::string& text, int number = 0);
    void ShowStatus(const std::string& text) { UpdateStatus(skBegin, text, 0); }
    void ShowProgress(int percent) { UpdateStatus(skProgress, std::string(), percent); }
    void ClearStatus() { UpdateStatus(skEnd, std::string(), 0); }

    // Fixed on first use after ResetDates; every call reports it to the status handler.
    Date SessionDate();
    // SessionDate moved back by the cutoff period; 0 for all data.
    Date CutoffDate();
    int CutoffPeriod() const { return FCutoffPeriod; }
    // A change resets the dates and is broadcast (the period changed).
    void SetCutoffPeriod(int period);
    void ResetDates();

    // The company's country code; the company system reports its company's.
    virtual int Country() const;
    // The supplier with this LRN in the open company, or null.
    virtual TDBItem* FindSupplierByLRN(LRN lrn) const;

    // The user's number settings used by MoneyToText (Windows-1252 texts).
    void SetNumberFormat(std::string thousandSeparator, std::string decimalPoint);
    const std::string& ThousandSeparator() const { return FThousandSeparator; }
    const std::string& DecimalPoint() const { return FDecimalPoint; }

    void DateToText(Date date, std::string& text) const;
    std::string DateToText(Date date) const;
    void MoneyToText(int options, std::string& text, Money amount) const;
    std::string MoneyToText(int options, Money amount) const;
    std::string MoneyDisplayFormat() const;
    std::string TaxName() const;

private:
    IBroadcastReceiver* FMainReceiver = nullptr;
    std::vector<IBroadcastReceiver*> FScreens;
    TStatusHandler FStatusHandler;
    Date FSessionDate = 0;
    Date FCutoffDate = 0;
    int FCutoffPeriod = cpAllData;
    std::string FThousandSeparator = ",";
    std::string FDecimalPoint = ".";
};
