#pragma once
// Object id -> slot (a non-negative index into the owner's table). Ids come from the kernel's
// counter, so nearly all are small and dense: those index an array (four bytes an id, no node and
// no hashing per entry). Negative ids, and ids at or above the bound the caller gives (the
// counter's next value), go to a hash map, so a stray id cannot size the array.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace hmp::model {

class IdSlots {
public:
    static constexpr int32_t kNone = -1;

    // The slot of the id; kNone when it has none.
    int32_t Find(int32_t id) const {
        if (id >= 0 && static_cast<size_t>(id) < dense_.size()) {
            const int32_t slot = dense_[static_cast<size_t>(id)];
            if (slot != kNone || sparse_.empty()) {
                return slot;
            }
        }
        if (sparse_.empty()) {
            return kNone;
        }
        const auto found = sparse_.find(id);
        return found == sparse_.end() ? kNone : found->second;
    }
    // Gives an id that has no slot yet the slot; the array reaches as far as bound.
    void Add(int32_t id, int32_t slot, int32_t bound) {
        if (id >= 0 && (static_cast<size_t>(id) < dense_.size() || id < bound)) {
            const auto index = static_cast<size_t>(id);
            if (index >= dense_.size()) {
                // The vector grows by doubling, so a run of new ids costs little.
                dense_.resize(index + 1, kNone);
            }
            dense_[index] = slot;
        } else {
            sparse_[id] = slot;
        }
    }
    void Clear() {
        dense_.clear();
        sparse_.clear();
    }

private:
    std::vector<int32_t> dense_;
    std::unordered_map<int32_t, int32_t> sparse_;
};

}  // namespace hmp::model
