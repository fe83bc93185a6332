#pragma once
// A map from an object's address to a small value: open addressing with linear probing in one
// array of slots, so a lookup reads one or two cache lines and an insert allocates nothing but
// the array's growth. A removal shifts the rest of its run back instead of leaving a marker.
// The null address is never a key.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hmp::gantt {

template <class V>
class AddressMap {
public:
    // The key's value, or null.
    const V* Find(const void* key) const {
        if (used_ == 0 || key == nullptr) {
            return nullptr;
        }
        for (size_t i = Home(key);; i = Next(i)) {
            const Slot& slot = slots_[i];
            if (slot.key == key) {
                return &slot.value;
            }
            if (slot.key == nullptr) {
                return nullptr;
            }
        }
    }

    void Set(const void* key, const V& value) {
        if (key == nullptr) {
            return;
        }
        if ((used_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& slot = slots_[i];
            if (slot.key == key) {
                slot.value = value;
                return;
            }
            if (slot.key == nullptr) {
                slot = Slot{key, value};
                ++used_;
                return;
            }
        }
    }

    void Erase(const void* key) {
        if (used_ == 0 || key == nullptr) {
            return;
        }
        size_t hole = Home(key);
        while (slots_[hole].key != key) {
            if (slots_[hole].key == nullptr) {
                return;
            }
            hole = Next(hole);
        }
        // A later slot of the run moves into the hole unless its home lies after the hole.
        for (size_t i = Next(hole); slots_[i].key != nullptr; i = Next(i)) {
            const size_t home = Home(slots_[i].key);
            const bool stays = hole < i ? hole < home && home <= i : hole < home || home <= i;
            if (!stays) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Slot{};
        --used_;
    }

    void Clear() {
        if (used_ != 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            used_ = 0;
        }
    }

    size_t Size() const { return used_; }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };
    static constexpr size_t kMinSlots = 64;

    // The top bits of the product: they mix every bit of the address.
    size_t Home(const void* key) const {
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? kMinSlots : old.size() * 2, Slot{});
        shift_ = 64 - static_cast<uint32_t>(std::countr_zero(slots_.size()));
        used_ = 0;
        for (const Slot& slot : old) {
            if (slot.key != nullptr) {
                Set(slot.key, slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    uint32_t shift_ = 64;  // set by Grow before any key is placed
};

}  // namespace hmp::gantt
