#pragma once
// Flat tables of model objects in object-id order (the address breaks ties), the order in which
// the Gantt controller walks its items and links on every run. Each object's id is read once,
// when its entry is made, and kept in an array of its own: a lookup searches that array without
// reading any object, a walk runs over contiguous entries, and a copy is two blocks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class IQPLink;
class IQPTreeItem;

namespace hmp::gantt {

// The object's id; -1 for null.
int32_t ObjectIdOf(const IQPTreeItem* object);
int32_t ObjectIdOf(const IQPLink* object);

// Whether (a_id, a) comes before (b_id, b).
template <class T>
bool IdOrderLess(int32_t a_id, const T* a, int32_t b_id, const T* b) {
    return a_id != b_id ? a_id < b_id : std::less<const T*>()(a, b);
}

// A map from objects to values in id order, with the part of std::map's interface its users
// need. Entries are std::pair<T*, V>, so walks read `first` and `second` as over a map.
template <class T, class V>
class IdOrderedMap {
public:
    using value_type = std::pair<T*, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void clear() {
        ids_.clear();
        entries_.clear();
    }
    void reserve(size_t count) {
        ids_.reserve(count);
        entries_.reserve(count);
    }

    iterator find(const T* object) { return begin() + Find(object); }
    const_iterator find(const T* object) const { return begin() + Find(object); }
    bool contains(const T* object) const { return Find(object) != size(); }
    size_t count(const T* object) const { return contains(object) ? 1 : 0; }
    V& at(const T* object) {
        const size_t i = Find(object);
        if (i == size()) {
            throw std::out_of_range("IdOrderedMap::at");
        }
        return entries_[i].second;
    }
    const V& at(const T* object) const { return const_cast<IdOrderedMap&>(*this).at(object); }

    // The entry of the object, made with a default value when there is none.
    V& operator[](T* object) {
        const int32_t id = ObjectIdOf(object);
        const size_t i = LowerBound(id, object);
        if (i == size() || entries_[i].first != object) {
            ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(i), id);
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i),
                            value_type(object, V{}));
        }
        return entries_[i].second;
    }

    iterator erase(const_iterator position) {
        const auto i = position - entries_.cbegin();
        ids_.erase(ids_.begin() + i);
        return entries_.erase(position);
    }
    size_t erase(const T* object) {
        const size_t i = Find(object);
        if (i == size()) {
            return 0;
        }
        erase(begin() + static_cast<std::ptrdiff_t>(i));
        return 1;
    }
    // Removes the entries at the positions, given in ascending order, in one pass.
    void EraseAt(const std::vector<size_t>& positions) {
        if (positions.empty()) {
            return;
        }
        size_t kept = positions.front();
        size_t next = 0;
        for (size_t i = positions.front(); i < size(); ++i) {
            if (next < positions.size() && positions[next] == i) {
                ++next;
                continue;
            }
            ids_[kept] = ids_[i];
            entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
        ids_.resize(kept);
        entries_.resize(kept);
    }

    // Adds entries for objects that are not in the map, given in any order, each once. Only the
    // entries from the first new one's place on are moved.
    void InsertNew(std::vector<value_type> added) {
        if (added.empty()) {
            return;
        }
        std::vector<std::pair<int32_t, size_t>> order;
        order.reserve(added.size());
        for (size_t i = 0; i < added.size(); ++i) {
            order.emplace_back(ObjectIdOf(added[i].first), i);
        }
        const auto less = [&added](const auto& a, const auto& b) {
            return IdOrderLess<T>(a.first, added[a.second].first, b.first, added[b.second].first);
        };
        // Objects made one after another come in id order already.
        if (!std::is_sorted(order.begin(), order.end(), less)) {
            std::sort(order.begin(), order.end(), less);
        }
        // Merged from the back, so the entries before the first new one stay where they are.
        size_t old_end = size();
        size_t write = size() + added.size();
        ids_.resize(write);
        entries_.resize(write);
        for (size_t j = order.size(); j-- > 0;) {
            const int32_t id = order[j].first;
            T* object = added[order[j].second].first;
            while (old_end > 0 &&
                   IdOrderLess<T>(id, object, ids_[old_end - 1], entries_[old_end - 1].first)) {
                --old_end;
                --write;
                ids_[write] = ids_[old_end];
                entries_[write] = std::move(entries_[old_end]);
            }
            --write;
            ids_[write] = id;
            entries_[write] = std::move(added[order[j].second]);
        }
    }

    // Appends an entry that comes after every entry in the map; the caller knows its id.
    void AppendInOrder(int32_t id, T* object, V value) {
        ids_.push_back(id);
        entries_.emplace_back(object, std::move(value));
    }

    // The id the entry at the position was made with.
    int32_t IdAt(size_t position) const { return ids_[position]; }

    bool operator==(const IdOrderedMap& other) const { return entries_ == other.entries_; }

private:
    size_t LowerBound(int32_t id, const T* object) const {
        size_t i =
            static_cast<size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
        // Objects sharing an id follow one another by address.
        while (i < size() && ids_[i] == id && std::less<const T*>()(entries_[i].first, object)) {
            ++i;
        }
        return i;
    }
    // The position of the object's entry, or size().
    size_t Find(const T* object) const {
        const size_t i = LowerBound(ObjectIdOf(object), object);
        return i < size() && entries_[i].first == object ? i : size();
    }

    std::vector<int32_t> ids_;
    std::vector<value_type> entries_;
};

// The change flags of one batch by object, in id order. Marks are kept apart as they come, so
// a walk over the entries stays valid while marks are added; Settle sorts them in and leaves one
// entry per object with its flags ORed together.
template <class T>
class IdOrderedChanges {
public:
    struct Entry {
        T* object;
        int32_t flags;
        int32_t id;
    };
    using iterator = typename std::vector<Entry>::iterator;

    void Mark(T* object, int32_t flags) {
        pending_.push_back(Entry{object, flags, ObjectIdOf(object)});
    }

    void Settle() {
        if (pending_.empty()) {
            return;
        }
        const auto less = [](const Entry& a, const Entry& b) {
            return IdOrderLess<T>(a.id, a.object, b.id, b.object);
        };
        if (!std::is_sorted(pending_.begin(), pending_.end(), less)) {
            std::sort(pending_.begin(), pending_.end(), less);
        }
        const size_t settled = entries_.size();
        entries_.insert(entries_.end(), pending_.begin(), pending_.end());
        pending_.clear();
        std::inplace_merge(entries_.begin(),
                           entries_.begin() + static_cast<std::ptrdiff_t>(settled), entries_.end(),
                           less);
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (kept > 0 && entries_[kept - 1].object == entries_[i].object) {
                entries_[kept - 1].flags |= entries_[i].flags;
            } else {
                entries_[kept++] = entries_[i];
            }
        }
        entries_.resize(kept);
    }

    // The flags of the object as of the last Settle, or null.
    const int32_t* FindSettled(const T* object) const {
        const int32_t id = ObjectIdOf(object);
        const auto found = std::lower_bound(
            entries_.begin(), entries_.end(), object, [id](const Entry& entry, const T* key) {
                return IdOrderLess<T>(entry.id, entry.object, id, key);
            });
        return found != entries_.end() && found->object == object ? &found->flags : nullptr;
    }

    void clear() {
        entries_.clear();
        pending_.clear();
    }
    bool IsSettled() const { return pending_.empty(); }

    // Walks see the settled entries only.
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
};

}  // namespace hmp::gantt
