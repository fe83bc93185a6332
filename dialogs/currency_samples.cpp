/*
 * Formats the sample number once, then joins the symbol to it in four ways, in position order.
 */
#include "dialogs/currency_samples.h"

#include <algorithm>
#include <charconv>

namespace hmp::dialogs {

std::array<std::u16string, 4> CurrencySamples(const std::u16string& symbol, int digits) {
    const int precision = std::clamp(digits, 0, 16);
    // Ample room: with 16 decimals the text has 18 characters, so the result needs no error check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, kCurrencySampleValue,
                                      std::chars_format::fixed, precision);
    const std::u16string number(buffer, result.ptr);
    return {symbol + number, number + symbol, symbol + u" " + number, number + u" " + symbol};
}

}  // namespace hmp::dialogs
