#pragma once
// The saved id -> new id table a load fills. A file stores its objects in ascending id order
// from a counter, so the saved ids of one load are nearly all a compact ascending range: those
// live in an array indexed from the first saved id (one slot each, where a tree map spends a
// node per object). Ids below that start or far above the rest live in a map.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace hmp::framework {

class IdTranslation {
public:
    // Records saved -> now; a saved id given again takes the newer value.
    void Add(int32_t saved, int32_t now) {
        if (dense_.empty() && sparse_.empty()) {
            base_ = saved;
        }
        const int64_t slot = int64_t{saved} - base_;
        if (slot >= 0 && slot < static_cast<int64_t>(dense_.size())) {
            int64_t& entry = dense_[static_cast<size_t>(slot)];
            count_ += entry == kAbsent ? 1 : 0;
            entry = now;
            return;
        }
        if (slot >= 0 && slot < static_cast<int64_t>(4 * count_ + 1024)) {
            // The map may have held the saved id: widening moves it into its slot.
            Widen(static_cast<size_t>(slot) + 1);
            int64_t& entry = dense_[static_cast<size_t>(slot)];
            count_ += entry == kAbsent ? 1 : 0;
            entry = now;
            return;
        }
        const auto [at, added] = sparse_.insert_or_assign(saved, now);
        count_ += added ? 1 : 0;
    }

    // The id the saved id's object has now; nothing when the saved id was not recorded.
    std::optional<int32_t> Find(int32_t saved) const {
        const int64_t slot = int64_t{saved} - base_;
        if (slot >= 0 && slot < static_cast<int64_t>(dense_.size())) {
            const int64_t entry = dense_[static_cast<size_t>(slot)];
            if (entry != kAbsent) {
                return static_cast<int32_t>(entry);
            }
            return std::nullopt;  // the array's range holds no map entries
        }
        if (sparse_.empty()) {
            return std::nullopt;
        }
        const auto found = sparse_.find(saved);
        return found == sparse_.end() ? std::nullopt : std::optional<int32_t>(found->second);
    }

    // Makes room for a load of `count` objects.
    void Reserve(size_t count) { dense_.reserve(count); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        // The array's storage stays for the next load.
        dense_.clear();
        sparse_.clear();
        count_ = 0;
        base_ = 0;
    }

    // Every entry, in ascending saved id.
    std::map<int32_t, int32_t> ToMap() const {
        std::map<int32_t, int32_t> entries(sparse_);
        for (size_t slot = 0; slot < dense_.size(); ++slot) {
            if (dense_[slot] != kAbsent) {
                entries.emplace_hint(entries.end(), static_cast<int32_t>(base_ + slot),
                                     static_cast<int32_t>(dense_[slot]));
            }
        }
        return entries;
    }

private:
    static constexpr int64_t kAbsent = INT64_MIN;

    // Grows the array to `size` slots, taking over the map entries the new range covers.
    void Widen(size_t size) {
        const size_t old_size = dense_.size();
        dense_.resize(size, kAbsent);
        if (sparse_.empty()) {
            return;
        }
        const auto from = [this](int64_t saved) {
            return saved > INT32_MAX ? sparse_.end()
                                     : sparse_.lower_bound(static_cast<int32_t>(saved));
        };
        const auto first = from(base_ + static_cast<int64_t>(old_size));
        const auto last = from(base_ + static_cast<int64_t>(size));
        for (auto it = first; it != last; ++it) {
            dense_[static_cast<size_t>(int64_t{it->first} - base_)] = it->second;
        }
        sparse_.erase(first, last);
    }

    // Slot i holds the new id of saved id base_ + i, or kAbsent.
    std::vector<int64_t> dense_;
    int64_t base_ = 0;
    std::map<int32_t, int32_t> sparse_;
    size_t count_ = 0;
};

}  // namespace hmp::framework
