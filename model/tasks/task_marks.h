#pragma once
// A set of objects keyed by their object ids, each with a flag, walked in id order. The first
// insertion of an id holds. Ids at or above zero are tested in a flag array indexed by id, so an
// insertion costs the same in a project of any size and touches little memory; the walk sorts
// only what was inserted.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

template <class Object>
class CIdMarksT {
public:
    struct Entry {
        int32_t id;
        Object* object;
        bool flag;
    };

    // False when the id is marked already (its first object and flag stay).
    bool Insert(int32_t id, Object* object, bool flag) {
        if (id >= 0 && id < kDenseIds) {
            const auto slot = static_cast<size_t>(id);
            if (slot >= seen_.size()) {
                seen_.resize(std::max(slot + 1, seen_.size() * 2), 0);
            }
            if (seen_[slot] != 0) {
                return false;
            }
            seen_[slot] = 1;
        } else if (!others_.insert(id).second) {
            return false;
        }
        if (!entries_.empty() && entries_.back().id > id) {
            sorted_ = false;
        }
        entries_.push_back(Entry{id, object, flag});
        return true;
    }
    bool Contains(int32_t id) const {
        if (id >= 0 && id < kDenseIds) {
            const auto slot = static_cast<size_t>(id);
            return slot < seen_.size() && seen_[slot] != 0;
        }
        return others_.count(id) != 0;
    }
    bool IsEmpty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    void Clear() {
        for (const Entry& entry : entries_) {
            if (entry.id >= 0 && entry.id < kDenseIds) {
                seen_[static_cast<size_t>(entry.id)] = 0;
            }
        }
        entries_.clear();
        others_.clear();
        sorted_ = true;
    }
    // Every entry in id order, and the set emptied.
    std::vector<Entry> Take() {
        if (!sorted_) {
            SortById();
        }
        for (const Entry& entry : entries_) {
            if (entry.id >= 0 && entry.id < kDenseIds) {
                seen_[static_cast<size_t>(entry.id)] = 0;
            }
        }
        others_.clear();
        sorted_ = true;
        std::vector<Entry> taken = std::move(entries_);
        entries_.clear();
        return taken;
    }

private:
    // Ids from here on go to the hash set, so a stray id cannot size the array.
    static constexpr int32_t kDenseIds = 1 << 26;
    // From this many entries on they are sorted by their ids' bytes, not by comparisons.
    static constexpr size_t kRadixFrom = 256;

    // The ids are distinct, so any sort gives the one order.
    void SortById() {
        if (entries_.size() < kRadixFrom) {
            std::sort(entries_.begin(), entries_.end(),
                      [](const Entry& a, const Entry& b) { return a.id < b.id; });
            return;
        }
        // The sign bit flipped: negative ids come first, as they compare.
        const auto key = [](const Entry& entry) {
            return static_cast<uint32_t>(entry.id) ^ 0x80000000u;
        };
        std::array<std::array<size_t, 256>, 4> counts{};
        for (const Entry& entry : entries_) {
            const uint32_t k = key(entry);
            ++counts[0][k & 0xFFu];
            ++counts[1][(k >> 8) & 0xFFu];
            ++counts[2][(k >> 16) & 0xFFu];
            ++counts[3][k >> 24];
        }
        const size_t n = entries_.size();
        spare_.resize(n);
        for (size_t byte = 0; byte < 4; ++byte) {
            std::array<size_t, 256>& count = counts[byte];
            const uint32_t shift = static_cast<uint32_t>(byte) * 8;
            // A byte that all ids share leaves the order as it is.
            if (count[(key(entries_.front()) >> shift) & 0xFFu] == n) {
                continue;
            }
            size_t at = 0;
            for (size_t& slot : count) {
                at += std::exchange(slot, at);
            }
            for (const Entry& entry : entries_) {
                spare_[count[(key(entry) >> shift) & 0xFFu]++] = entry;
            }
            entries_.swap(spare_);
        }
    }

    std::vector<uint8_t> seen_;
    std::vector<Entry> entries_;
    std::vector<Entry> spare_;  // the radix sort's other buffer
    std::unordered_set<int32_t> others_;
    bool sorted_ = true;
};
