#pragma once
// The object manager's id -> object table. Ids come from a counter, so nearly all of them are
// small and dense: those live in an array indexed by id (a pointer each, where a tree map spends
// a 48-byte node per object). Negative ids and ids far above the rest live in a map. Walks go in
// ascending id over both, as the map alone would.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

template <class Object>
class CZRObjectTableT {
public:
    using value_type = std::pair<const int32_t, Object*>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CZRObjectTableT::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        const_iterator() = default;

        value_type operator*() const {
            return FromDense() ? value_type(static_cast<int32_t>(dense_), table_->dense_[dense_])
                               : value_type(sparse_->first, sparse_->second);
        }
        pointer operator->() const { return pointer{**this}; }
        const_iterator& operator++() {
            if (FromDense()) {
                ++dense_;
                SkipEmpty();
            } else {
                ++sparse_;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.table_ == b.table_ && a.dense_ == b.dense_ && a.sparse_ == b.sparse_;
        }

    private:
        friend class CZRObjectTableT;
        using Sparse = typename std::map<int32_t, Object*>::const_iterator;

        const_iterator(const CZRObjectTableT* table, size_t dense, Sparse sparse)
            : table_(table), dense_(dense), sparse_(sparse) {
            SkipEmpty();
        }
        // The next entry in id order is the array's unless the map holds a lower id.
        bool FromDense() const {
            if (dense_ >= table_->dense_.size()) {
                return false;
            }
            return sparse_ == table_->sparse_.end() ||
                   static_cast<int64_t>(dense_) < static_cast<int64_t>(sparse_->first);
        }
        void SkipEmpty() {
            const std::vector<Object*>& dense = table_->dense_;
            while (dense_ < dense.size() && dense[dense_] == nullptr) {
                ++dense_;
            }
        }

        const CZRObjectTableT* table_ = nullptr;
        size_t dense_ = 0;
        Sparse sparse_{};
    };
    using iterator = const_iterator;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const_iterator begin() const { return const_iterator(this, low_, sparse_.begin()); }
    const_iterator end() const { return const_iterator(this, dense_.size(), sparse_.end()); }

    const_iterator find(int32_t id) const {
        if (id >= 0 && static_cast<size_t>(id) < dense_.size() &&
            dense_[static_cast<size_t>(id)] != nullptr) {
            // The map entries below id come before it in the walk.
            return const_iterator(this, static_cast<size_t>(id), sparse_.upper_bound(id));
        }
        const auto found = sparse_.find(id);
        if (found == sparse_.end()) {
            return end();
        }
        // So do the array entries below it.
        const size_t after = id < 0 ? 0 : std::min(dense_.size(), static_cast<size_t>(id) + 1);
        return const_iterator(this, std::max(after, low_), found);
    }
    size_t count(int32_t id) const { return Lookup(id) != nullptr ? 1 : 0; }
    // The object under the id; null when it names nothing.
    Object* Lookup(int32_t id) const {
        if (id >= 0 && static_cast<size_t>(id) < dense_.size()) {
            if (Object* object = dense_[static_cast<size_t>(id)]) {
                return object;
            }
        }
        if (sparse_.empty()) {
            return nullptr;
        }
        const auto found = sparse_.find(id);
        return found == sparse_.end() ? nullptr : found->second;
    }

    // Enters a non-null object under an id that names nothing yet; false otherwise.
    bool emplace(int32_t id, Object* object) {
        if (object == nullptr || Lookup(id) != nullptr) {
            return false;
        }
        if (id >= 0 && (static_cast<size_t>(id) < dense_.size() ||
                        static_cast<size_t>(id) < 2 * count_ + 1024)) {
            const auto index = static_cast<size_t>(id);
            if (index == dense_.size()) {
                dense_.push_back(object);  // the counter's next id, the common case
            } else {
                if (index > dense_.size()) {
                    dense_.resize(index + 1, nullptr);
                }
                dense_[index] = object;
            }
            low_ = std::min(low_, index);
        } else {
            sparse_.emplace(id, object);
        }
        ++count_;
        return true;
    }
    void erase(const_iterator at) {
        if (at == end()) {
            return;
        }
        const int32_t id = (*at).first;
        const auto index = static_cast<size_t>(id);
        if (id >= 0 && index < dense_.size() && dense_[index] != nullptr) {
            dense_[index] = nullptr;
            while (!dense_.empty() && dense_.back() == nullptr) {
                dense_.pop_back();
            }
            while (low_ < dense_.size() && dense_[low_] == nullptr) {
                ++low_;
            }
            low_ = std::min(low_, dense_.size());
        } else {
            sparse_.erase(id);
        }
        --count_;
    }

private:
    std::vector<Object*> dense_;
    // Every array slot below it is empty.
    size_t low_ = 0;
    std::map<int32_t, Object*> sparse_;
    size_t count_ = 0;
};
