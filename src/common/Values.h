#pragma once

#include <cstdint>

// Amounts in cents (pence); a tax rate held in a Money field counts hundredths of a percent.
using Money = std::int64_t;
// Day number: day 0 is 1 January 1600; 0 means no date, -1 an invalid calendar date.
using Date = std::int32_t;
// Record number, unique per record kind within a company; 0 means none.
using LRN = std::int32_t;

constexpr Date NoDate = 0;
constexpr Date BadDate = -1;
constexpr LRN NoLRN = 0;

// Country codes of a company.
constexpr int ctNewZealand = 0;
constexpr int ctAustralia = 1;
constexpr int ctUnitedKingdom = 2;

// Sums of amounts read from a file. Real books stay far inside 64 bits, but a damaged file
// may hold anything: these wrap around instead of overflowing, so such a file gives wrong
// totals rather than undefined behaviour.
constexpr Money MoneyAdd(Money a, Money b) {
    return static_cast<Money>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr Money MoneySub(Money a, Money b) {
    return static_cast<Money>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr Money MoneyNeg(Money a) {
    return static_cast<Money>(0 - static_cast<std::uint64_t>(a));
}
