#pragma once
// The four cost samples shown for the currency positions: 1.23456789 written with the symbol and
// the number of decimal digits, in position order 0 "S1.23", 1 "1.23S", 2 "S 1.23", 3 "1.23 S".

#include <array>
#include <string>

namespace hmp::dialogs {

// The number the samples show.
inline constexpr double kCurrencySampleValue = 1.23456789;

// Digits are clamped to 0..16. The number is always written with '.', whatever the locale.
std::array<std::u16string, 4> CurrencySamples(const std::u16string& symbol, int digits);

}  // namespace hmp::dialogs
