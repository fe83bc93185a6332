#pragma once
// A compact table from an object's address to one flag: open addressing in one array of words,
// each the address with the flag in its low bits, so a lookup reads one or two cache lines
// wherever the object itself lies. Addresses must be aligned to at least 4 bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hmp::gantt {

class ShownFlagTable {
public:
    enum class Found { kNone, kFalse, kTrue };

    Found Find(const void* key) const {
        if (slots_.empty() || key == nullptr) {
            return Found::kNone;
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(key);
        for (size_t i = Home(address);; i = (i + 1) & (slots_.size() - 1)) {
            const uintptr_t slot = slots_[i];
            if (slot == 0) {
                return Found::kNone;
            }
            if ((slot & ~kStateBits) == address) {
                const uintptr_t state = slot & kStateBits;
                return state == kTrue    ? Found::kTrue
                       : state == kFalse ? Found::kFalse
                                         : Found::kNone;
            }
        }
    }

    // Starts loading the slot a Find of key reads first.
    void Prefetch(const void* key) const {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[Home(reinterpret_cast<uintptr_t>(key))]);
        }
    }

    void Set(const void* key, bool flag) { Put(key, flag ? kTrue : kFalse); }

    // The key stays in its slot, marked unknown: the probe chains of other keys stay whole.
    void Forget(const void* key) {
        if (Find(key) != Found::kNone) {
            Put(key, kForgotten);
        }
    }

    void Clear() {
        if (used_ != 0) {
            std::fill(slots_.begin(), slots_.end(), uintptr_t{0});
            used_ = 0;
        }
    }

    size_t SlotsUsed() const { return used_; }

private:
    static constexpr uintptr_t kFalse = 1;
    static constexpr uintptr_t kTrue = 2;
    static constexpr uintptr_t kForgotten = 3;
    static constexpr uintptr_t kStateBits = 3;
    static constexpr size_t kMinSlots = 64;

    size_t Home(uintptr_t address) const {
        const uint64_t mixed = static_cast<uint64_t>(address >> 2) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 32) & (slots_.size() - 1);
    }

    void Put(const void* key, uintptr_t state) {
        if (key == nullptr) {
            return;
        }
        if ((used_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(key);
        for (size_t i = Home(address);; i = (i + 1) & (slots_.size() - 1)) {
            uintptr_t& slot = slots_[i];
            if (slot == 0) {
                slot = address | state;
                ++used_;
                return;
            }
            if ((slot & ~kStateBits) == address) {
                slot = address | state;
                return;
            }
        }
    }

    // Twice the slots, forgotten keys left behind.
    void Grow() {
        std::vector<uintptr_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? kMinSlots : old.size() * 2, 0);
        used_ = 0;
        for (const uintptr_t slot : old) {
            if (slot != 0 && (slot & kStateBits) != kForgotten) {
                Put(reinterpret_cast<const void*>(slot & ~kStateBits), slot & kStateBits);
            }
        }
    }

    std::vector<uintptr_t> slots_;
    size_t used_ = 0;
};

}  // namespace hmp::gantt
