/*
 * Keeps the company-wide session state: session and cutoff dates computed lazily and cached until
 * ResetDates. It also holds the screens that receive change broadcasts, a status callback, and
 * number formatting that pairs the fixed country with the chosen separators.
 */
#include "model/DBSystem.h"

#include <algorithm>
#include <cstdlib>

#include "model/DateUtils.h"
#include "model/MoneyUtils.h"

namespace {

// Process-wide, shared by every company; NoDate while no override is set.
Date FixedSessionDate = NoDate;

} // namespace

void SetSessionDateOverride(Date date) {
    // A zero or negative date clears the override instead of being stored.
    FixedSessionDate = date > 0 ? date : NoDate;
}

Date SessionDateOverride() {
    return FixedSessionDate;
}

// Priority: the override, then an ISO date in RAVELIN_SESSION_DATE, then the system date; an
// unparsable or non-positive value falls through to the next source.
Date SessionToday() {
    if (FixedSessionDate > 0) return FixedSessionDate;
    if (const char* fixed = std::getenv("RAVELIN_SESSION_DATE")) {
        Date date;
        if (ParseIsoDate(fixed, date) && date > 0) return date;
    }
    return SystemToday();
}

TDBSystem::TDBSystem() = default;

TDBSystem::~TDBSystem() = default;

void TDBSystem::RegisterScreen(IBroadcastReceiver* screen) {
    // Null and duplicate registrations are ignored, so each screen receives each broadcast once.
    if (!screen || std::find(FScreens.begin(), FScreens.end(), screen) != FScreens.end()) return;
    FScreens.push_back(screen);
}

void TDBSystem::UnregisterScreen(IBroadcastReceiver* screen) {
    // Removes every copy of the pointer; an unregistered pointer is a no-op.
    FScreens.erase(std::remove(FScreens.begin(), FScreens.end(), screen), FScreens.end());
}

void TDBSystem::Broadcast(const TChange& change) {
    if (FMainReceiver) FMainReceiver->ReceiveBroadcast(change);
    // By index: a handler may register or unregister screens while the message goes round.
    for (std::size_t i = 0; i < FScreens.size(); ++i)
        FScreens[i]->ReceiveBroadcast(change);
}

void TDBSystem::UpdateStatus(int kind, const std::string& text, int number) {
    // Without a handler the status is dropped; note the handler takes the text before the kind.
    if (FStatusHandler) FStatusHandler(this, text, kind, number);
}

Date TDBSystem::SessionDate() {
    // Zero means not yet computed; the date is then kept until ResetDates, so a later override
    // applies only after a reset. The status line is sent on every call.
    if (FSessionDate == 0) FSessionDate = SessionToday();
    UpdateStatus(skSessionDate, "Session date: " + ::DateToText(FSessionDate), 0);
    return FSessionDate;
}

Date TDBSystem::CutoffDate() {
    if (FCutoffDate != 0) return FCutoffDate;
    int months;
    switch (FCutoffPeriod) {
    case cpThreeMonths:
        months = 3;
        break;
    case cpSixMonths:
        months = 6;
        break;
    case cpTwelveMonths:
        months = 12;
        break;
    default:
        // Any other period means no cutoff; 0 is returned and not cached.
        return 0;
    }
    // For cpSixMonths the cutoff is six months before the session date, cached until ResetDates.
    FCutoffDate = IncDateMonths(SessionDate(), -months);
    return FCutoffDate;
}

void TDBSystem::SetCutoffPeriod(int period) {
    // An unchanged period sends no broadcast and keeps the cached dates.
    if (period == FCutoffPeriod) return;
    FCutoffPeriod = period;
    // Clears both dates so the cutoff is recomputed from a fresh session date under the new
    // period.
    ResetDates();
    Broadcast({TChanged::Period, TChangeKind::Changed});
}

void TDBSystem::ResetDates() {
    FSessionDate = 0;
    FCutoffDate = 0;
}

int TDBSystem::Country() const {
    // Fixed, so money text, display format and tax name below all follow this country.
    return ctNewZealand;
}

TDBItem* TDBSystem::FindSupplierByLRN(LRN lrn) const {
    // This definition finds no supplier for any LRN, so transaction names through it read
    // "UnKnown".
    return nullptr;
}

void TDBSystem::SetNumberFormat(std::string thousandSeparator, std::string decimalPoint) {
    FThousandSeparator = std::move(thousandSeparator);
    FDecimalPoint = std::move(decimalPoint);
}

void TDBSystem::DateToText(Date date, std::string& text) const {
    text = ::DateToText(date);
}

std::string TDBSystem::DateToText(Date date) const {
    return ::DateToText(date);
}

void TDBSystem::MoneyToText(int options, std::string& text, Money amount) const {
    text = ::MoneyToText(options, amount, Country(), FThousandSeparator, FDecimalPoint);
}

std::string TDBSystem::MoneyToText(int options, Money amount) const {
    return ::MoneyToText(options, amount, Country(), FThousandSeparator, FDecimalPoint);
}

std::string TDBSystem::MoneyDisplayFormat() const {
    return ::MoneyDisplayFormat(Country());
}

std::string TDBSystem::TaxName() const {
    return ::TaxName(Country());
}
