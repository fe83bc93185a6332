#pragma once
// Sorts pointers into address order (std::less) in linear time: a least-significant-digit radix
// sort over the span of address bits that differ between them. Short lists use std::sort.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace hmp::framework {

template <class T>
void SortByAddress(std::vector<T*>& items) {
    constexpr size_t kShortList = 1024;
    if (items.size() < kShortList) {
        std::sort(items.begin(), items.end(), std::less<T*>());
        return;
    }
    uintptr_t any = 0;
    uintptr_t all = ~uintptr_t{0};
    for (T* item : items) {
        const auto value = reinterpret_cast<uintptr_t>(item);
        any |= value;
        all &= value;
    }
    const uintptr_t varying = any ^ all;
    if (varying == 0) {
        return;  // all the same
    }
    // The digits cover only the bits that vary, in as few passes as digits of up to
    // kMaxDigitBits allow, all of one width.
    constexpr unsigned kMaxDigitBits = 12;
    const auto low = static_cast<unsigned>(std::countr_zero(varying));
    const unsigned span = static_cast<unsigned>(std::bit_width(varying)) - low;
    const unsigned passes = (span + kMaxDigitBits - 1) / kMaxDigitBits;
    const unsigned digit_bits = (span + passes - 1) / passes;
    const uintptr_t digit_mask = (uintptr_t{1} << digit_bits) - 1;
    std::vector<T*> buffer(items.size());
    T** from = items.data();
    T** to = buffer.data();
    std::vector<size_t> starts(digit_mask + 2);
    for (unsigned shift = low; shift < low + span; shift += digit_bits) {
        if (((varying >> shift) & digit_mask) == 0) {
            continue;  // every item has the same digit here
        }
        std::fill(starts.begin(), starts.end(), 0);
        for (size_t i = 0; i < items.size(); ++i) {
            ++starts[((reinterpret_cast<uintptr_t>(from[i]) >> shift) & digit_mask) + 1];
        }
        for (size_t d = 1; d < starts.size(); ++d) {
            starts[d] += starts[d - 1];
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const size_t digit = (reinterpret_cast<uintptr_t>(from[i]) >> shift) & digit_mask;
            to[starts[digit]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != items.data()) {
        std::copy(from, from + items.size(), items.data());
    }
}

}  // namespace hmp::framework
