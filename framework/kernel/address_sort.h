#pragma once
// Sorts pointers into address order (std::less) in linear time: a least-significant-digit radix
// sort over the address bits that differ between them. Short lists use std::sort.

#include <algorithm>
#include <array>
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
    constexpr unsigned kDigitBits = 11;
    constexpr uintptr_t kDigitMask = (uintptr_t{1} << kDigitBits) - 1;
    std::vector<T*> buffer(items.size());
    T** from = items.data();
    T** to = buffer.data();
    std::array<size_t, kDigitMask + 2> starts{};
    for (unsigned shift = 0; shift < sizeof(uintptr_t) * 8; shift += kDigitBits) {
        if (((varying >> shift) & kDigitMask) == 0) {
            continue;  // every item has the same digit here
        }
        starts.fill(0);
        for (size_t i = 0; i < items.size(); ++i) {
            ++starts[((reinterpret_cast<uintptr_t>(from[i]) >> shift) & kDigitMask) + 1];
        }
        for (size_t d = 1; d < starts.size(); ++d) {
            starts[d] += starts[d - 1];
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const size_t digit = (reinterpret_cast<uintptr_t>(from[i]) >> shift) & kDigitMask;
            to[starts[digit]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != items.data()) {
        std::copy(from, from + items.size(), items.data());
    }
}

}  // namespace hmp::framework
