#include "gantt/cell_text.h"

#include <langinfo.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hmp::gantt {

namespace {

// Below this the tenths of a value fit in 64 bits with room to spare.
constexpr double kTenthsExactBelow = 1.0e15;
// Decimal points up to this many bytes take the short path; below kTenthsExactBelow a text has
// at most 16 digits and a sign besides the point.
constexpr size_t kShortRadix = 8;
constexpr size_t kShortText = 17 + kShortRadix + 1;

// The magnitude of `value` in tenths, rounded as printf rounds: to the nearest, a tie to the
// even one. Exact: value = mantissa * 2^-shift, so its tenths are 10 * mantissa >> shift.
uint64_t RoundedTenths(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const auto biased = static_cast<int32_t>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int32_t shift = 1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        shift = 1075 - biased;
    }
    // Below 1e15 the shift is at least 3; from 61 on, 10 * mantissa (under 2^57) is less than
    // half a tenth.
    if (shift >= 61) {
        return 0;
    }
    const uint64_t scaled = mantissa * 10;
    uint64_t tenths = scaled >> shift;
    const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (tenths & 1) != 0)) {
        ++tenths;
    }
    return tenths;
}

}  // namespace

void AppendFixed1(std::u16string& text, double value) {
    // 309 integer digits at most for a finite double, a sign, a point and the decimal.
    char buffer[330];
    const char* radix = nl_langinfo(RADIXCHAR);
    if (radix != nullptr && radix[0] != '\0' && std::isfinite(value)) {
        const size_t radix_length = std::strlen(radix);
        if (std::fabs(value) < kTenthsExactBelow && radix_length <= kShortRadix) {
            // The common case is widened into a small buffer and appended in one go: appending
            // narrow ranges to a wide string makes a temporary string each time.
            const uint64_t tenths = RoundedTenths(value);
            const char* const digits_end =
                std::to_chars(buffer, buffer + sizeof buffer, tenths / 10).ptr;
            char16_t wide[kShortText];
            char16_t* at = wide;
            if (std::signbit(value)) {
                *at++ = u'-';
            }
            at = std::copy(static_cast<const char*>(buffer), digits_end, at);
            at = std::copy(radix, radix + radix_length, at);
            *at++ = static_cast<char16_t>(u'0' + tenths % 10);
            text.append(wide, static_cast<size_t>(at - wide));
            return;
        }
        const char* end = nullptr;
        const char* point = nullptr;
        if (std::fabs(value) < kTenthsExactBelow) {
            const uint64_t tenths = RoundedTenths(value);
            char* at = buffer;
            if (std::signbit(value)) {
                *at++ = '-';
            }
            at = std::to_chars(at, buffer + sizeof buffer, tenths / 10).ptr;
            point = at;
            *at++ = '.';
            *at++ = static_cast<char>('0' + tenths % 10);
            end = at;
        } else if (const auto [last, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                            std::chars_format::fixed, 1);
                   error == std::errc()) {
            // to_chars rounds as printf does.
            end = last;
            point = last - 2;
        }
        if (end != nullptr) {
            // Both write the C locale's point; printf writes the locale's.
            text.append(static_cast<const char*>(buffer), point);
            text.append(radix, radix + radix_length);
            text.append(point + 1, end);
            return;
        }
    }
    // Infinities and NaNs keep printf's spelling.
    const int length = std::snprintf(buffer, sizeof buffer, "%.1f", value);
    if (length > 0) {
        text.append(buffer, buffer + std::min(static_cast<size_t>(length), sizeof buffer - 1));
    }
}

std::u16string Fixed1(double value) {
    std::u16string text;
    AppendFixed1(text, value);
    return text;
}

}  // namespace hmp::gantt
