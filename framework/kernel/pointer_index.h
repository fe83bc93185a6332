#pragma once
// A map from non-null pointers to places, kept in one flat table with linear probing: no
// allocation per entry, and a lookup touches one or two cache lines. Removal shifts the
// entries that probed past the freed slot back, so the table never holds tombstones. At most
// half the slots are in use. A place is any plain value, size_t by default; kNone and Find
// serve integral places.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace hmp::framework {

template <class Place>
class PointerIndexT {
public:
    static constexpr Place kNone = static_cast<Place>(-1);

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

    // The place stored for key, or kNone.
    Place Find(const void* key) const {
        const Place* place = FindPlace(key);
        return place != nullptr ? *place : kNone;
    }

    // The place stored for key, to read or change in place; null when key is not stored.
    const Place* FindPlace(const void* key) const {
        if (size_ == 0) {
            return nullptr;
        }
        for (size_t slot = Home(key);; slot = Next(slot)) {
            const Entry& entry = slots_[slot];
            if (entry.key == key) {
                return &entry.place;
            }
            if (entry.key == nullptr) {
                return nullptr;
            }
        }
    }
    Place* FindPlace(const void* key) {
        return const_cast<Place*>(std::as_const(*this).FindPlace(key));
    }

    // Stores the place for key, replacing the one it had.
    void Set(const void* key, Place place) { *TryEmplace(key, place).first = place; }

    // The place of key, stored as place when key was not stored yet; the flag tells whether
    // it was.
    std::pair<Place*, bool> TryEmplace(const void* key, Place place) {
        if (Place* found = FindPlace(key)) {
            return {found, false};
        }
        if ((size_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        size_t slot = Home(key);
        while (slots_[slot].key != nullptr) {
            slot = Next(slot);
        }
        ++size_;
        slots_[slot] = Entry{key, place};
        return {&slots_[slot].place, true};
    }

    // False when key was not stored.
    bool Erase(const void* key) {
        if (size_ == 0) {
            return false;
        }
        size_t hole = Home(key);
        while (slots_[hole].key != key) {
            if (slots_[hole].key == nullptr) {
                return false;
            }
            hole = Next(hole);
        }
        // Moves back each following entry whose home does not lie between the hole and it.
        for (size_t slot = Next(hole); slots_[slot].key != nullptr; slot = Next(slot)) {
            const size_t home = Home(slots_[slot].key);
            const bool stays =
                hole < slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
            if (!stays) {
                slots_[hole] = slots_[slot];
                hole = slot;
            }
        }
        slots_[hole] = Entry{};
        --size_;
        return true;
    }

    // Keeps the slots for the entries to come.
    void Clear() {
        if (size_ != 0) {
            std::fill(slots_.begin(), slots_.end(), Entry{});
            size_ = 0;
        }
    }

    // Room for count entries without growing.
    void Reserve(size_t count) {
        size_t wanted = 16;
        while (wanted < count * 2) {
            wanted *= 2;
        }
        if (wanted > slots_.size()) {
            Rehash(wanted);
        }
    }

private:
    struct Entry {
        const void* key = nullptr;
        Place place{};
    };

    size_t Home(const void* key) const {
        // Fibonacci hashing: the multiply spreads the aligned low bits over the high ones.
        const uint64_t mixed =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> shift_);
    }
    size_t Next(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    void Grow() { Rehash(slots_.empty() ? 16 : slots_.size() * 2); }

    void Rehash(size_t count) {
        std::vector<Entry> old(count);
        old.swap(slots_);
        shift_ = 64;
        for (size_t n = count; n > 1; n /= 2) {
            --shift_;
        }
        for (const Entry& entry : old) {
            if (entry.key != nullptr) {
                size_t slot = Home(entry.key);
                while (slots_[slot].key != nullptr) {
                    slot = Next(slot);
                }
                slots_[slot] = entry;
            }
        }
    }

    std::vector<Entry> slots_;  // a power of two in size, or empty
    size_t size_ = 0;
    int shift_ = 64;
};

using PointerIndex = PointerIndexT<size_t>;

}  // namespace hmp::framework
