#pragma once
// What the model's list managers share: lookups in their lists of references, the index walk
// over such a list, and reading past the id list that old documents keep in a manager.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/kernel/iterator.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/record_storage.h"
#include "framework/kernel/slab_carver.h"
#include "model/class_ids.h"

class CZRArch;

// The position of object in list, matched by object id; -1 when it is not listed.
template <class Ref, class Object>
int32_t IndexOfObject(const std::vector<Ref>& list, const Object* object) {
    if (object == nullptr) {
        return -1;
    }
    const int32_t id = object->GetObjectID();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].GetObjectID() == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The object at index in list, or null when index is outside it.
template <class Ref>
auto ObjectAt(const std::vector<Ref>& list, int32_t index) -> decltype(list.front().Get()) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<size_t>(index)].Get();
}

// Documents of format 1 list the manager's object ids in its record; the list is rebuilt as the
// objects load, so a load reads past it.
void SkipOldObjectIdList(CZRArch& archive, CZRObjectManagerT<ql_ClassID>* objects);

// A manager's stored form: an old document's id list, skipped, then the record's stored fields.
template <class Prop>
void SerializeManagerRecord(CZRArch& archive, CZRObjectManagerT<ql_ClassID>* objects, Prop* prop) {
    SkipOldObjectIdList(archive, objects);
    if (objects != nullptr && prop != nullptr) {
        hmp::framework::SerializeFields(archive, *objects, Prop::Fields(*prop));
    }
}

// Walks a manager's list by index, forward (direction 1) or backward (-1). Derived names the
// list through static Count(const Manager&) and At(const Manager&, int32_t).
template <class Derived, class Manager, class Object, class Interface>
class CManagerListAlgT : public IteratorAlgorithmBaseT<Object, Interface> {
    using Base = IteratorAlgorithmBaseT<Object, Interface>;

public:
    CManagerListAlgT(Manager* manager, int32_t direction)
        : manager_(manager), direction_(direction), index_(0) {
        if (direction_ < 0 && manager_ != nullptr) {
            index_ = Count() - 1;
        }
    }

    using Base::Clone;
    using Base::GetCurrent;
    using Base::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<Object*>>& out) const override {
        out = std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    void Next() override { index_ = Bounded(index_ + direction_); }
    void Prev() override { index_ = Bounded(index_ - direction_); }
    bool IsDone() const override { return manager_ == nullptr || index_ < 0 || index_ >= Count(); }
    Object* GetCurrent(Object*& out) const override {
        out = IsDone() ? nullptr : Derived::At(*manager_, index_);
        return out;
    }
    bool IsSamePosition(const IteratorAlgorithmT<Object*>& other) const override {
        const auto* that = dynamic_cast<const CManagerListAlgT*>(&other);
        return that && that->manager_ == manager_ && that->index_ == index_;
    }

protected:
    int32_t Count() const { return manager_ ? Derived::Count(*manager_) : 0; }

    Manager* manager_;
    int32_t direction_;
    int32_t index_;

private:
    // One past either end at the most, so a step back from there comes in again.
    int32_t Bounded(int32_t index) const {
        const int32_t count = Count();
        if (index >= count) {
            return count;
        }
        return index < 0 ? -1 : index;
    }
};

// The single nodes of one hash container, carved from the container's own slabs and recycled
// by size; arrays (the bucket table) go to the general heap. An index holds a node per object,
// and the general heap adds a header and rounding to each. Used by one container only, so it
// is no more shared between threads than the container is.
class CNodeArena {
public:
    CNodeArena() = default;
    CNodeArena(const CNodeArena&) = delete;
    CNodeArena& operator=(const CNodeArena&) = delete;

    static constexpr size_t kMaxNode = 64;

    void* Allocate(size_t bytes) {
        const size_t size = RoundedSize(bytes);
        return carver_.Take(size / kAlign - 1, size);
    }
    void Free(void* block, size_t bytes) {
        const size_t size = RoundedSize(bytes);
        carver_.Give(block, size / kAlign - 1, size);
    }

private:
    static constexpr size_t kAlign = 8;
    static constexpr size_t kSlabBytes = 16 * 1024;
    static size_t RoundedSize(size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

    hmp::framework::SlabCarver carver_{kSlabBytes, kMaxNode / kAlign};
};

// The allocator that gives a container's single nodes from its arena.
template <class T>
class CNodeAllocatorT {
public:
    using value_type = T;

    explicit CNodeAllocatorT(CNodeArena* arena) : arena_(arena) {}
    template <class U>
    CNodeAllocatorT(const CNodeAllocatorT<U>& other) : arena_(other.Arena()) {}

    T* allocate(size_t count) {
        if (count == 1 && FromArena()) {
            return static_cast<T*>(arena_->Allocate(sizeof(T)));
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count) {
        if (count == 1 && FromArena()) {
            arena_->Free(block, sizeof(T));
        } else {
            std::allocator<T>().deallocate(block, count);
        }
    }
    CNodeArena* Arena() const { return arena_; }
    friend bool operator==(const CNodeAllocatorT& a, const CNodeAllocatorT& b) {
        return a.arena_ == b.arena_;
    }

private:
    static constexpr bool FromArena() {
        return sizeof(T) >= sizeof(void*) && sizeof(T) <= CNodeArena::kMaxNode && alignof(T) <= 8;
    }

    CNodeArena* arena_;
};

// The order of a manager's listed objects: a number per object that grows along the list. Objects
// are only ever appended to a list or erased from it, so numbers handed out on appending keep
// the list's order without renumbering.
template <class Object>
class CListOrderT {
public:
    CListOrderT() = default;
    CListOrderT(const CListOrderT&) = delete;
    CListOrderT& operator=(const CListOrderT&) = delete;

    void Clear() {
        order_.clear();
        next_ = 0;
    }
    // Numbered after every object so far.
    void Append(const Object* object) { order_[object] = next_++; }
    void Forget(const Object* object) { order_.erase(object); }
    // After every numbered object when the object has no number.
    uint64_t Of(const Object* object) const {
        const auto found = order_.find(object);
        return found == order_.end() ? std::numeric_limits<uint64_t>::max() : found->second;
    }

private:
    using Entry = std::pair<const Object* const, uint64_t>;

    CNodeArena nodes_;  // before the map, which gives its nodes back to it
    std::unordered_map<const Object*, uint64_t, std::hash<const Object*>,
                       std::equal_to<const Object*>, CNodeAllocatorT<Entry>>
        order_{0, std::hash<const Object*>(), std::equal_to<const Object*>(),
               CNodeAllocatorT<Entry>(&nodes_)};
    uint64_t next_ = 0;
};

// A manager's listed objects by a key they refer to (a task, a resource, a pair of them), each
// key's objects in list order, so a lookup gives what a filtered walk of the list would. Up to
// kInline objects of a key are held in place.
template <class Key, class Object, class Hash = std::hash<Key>, uint32_t kInline = 1>
class CListedByKeyT {
public:
    CListedByKeyT() = default;
    CListedByKeyT(const CListedByKeyT&) = delete;
    CListedByKeyT& operator=(const CListedByKeyT&) = delete;

    void Clear() { byKey_.clear(); }
    void Add(const Key& key, Object* object, const CListOrderT<Object>& order) {
        Add(key, object, order.Of(object), order);
    }
    // The same for an object whose number in the order is known.
    void Add(const Key& key, Object* object, uint64_t number, const CListOrderT<Object>& order) {
        Entry& objects = byKey_[key];
        const std::span<Object* const> listed = objects.View();
        // Objects are mostly indexed as they are appended to the list: after every other one.
        if (listed.empty() || order.Of(listed.back()) <= number) {
            objects.Insert(listed.size(), object);
            return;
        }
        const auto at = std::upper_bound(
            listed.begin(), listed.end(), number,
            [&order](uint64_t value, const Object* other) { return value < order.Of(other); });
        objects.Insert(static_cast<size_t>(at - listed.begin()), object);
    }
    void Remove(const Key& key, const Object* object) {
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            return;
        }
        found->second.RemoveAll(object);
        if (found->second.View().empty()) {
            byKey_.erase(found);
        }
    }
    // Empty for a key nothing refers to; valid until the next Add, Remove or Clear.
    std::span<Object* const> Find(const Key& key) const {
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? std::span<Object* const>() : found->second.View();
    }

private:
    // One key's objects. Most keys have one or two (a link's pair of tasks, a task's links), so
    // the first kInline are held in place and only a longer list takes a heap array.
    class Entry {
    public:
        Entry() = default;
        Entry(Entry&& other) noexcept
            : size_(std::exchange(other.size_, 0)),
              capacity_(std::exchange(other.capacity_, kInline)) {
            if (capacity_ > kInline) {
                many_ = std::exchange(other.many_, nullptr);
            } else {
                std::copy(other.held_, other.held_ + kInline, held_);
            }
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        Entry& operator=(Entry&&) = delete;
        ~Entry() {
            if (capacity_ > kInline) {
                delete[] many_;
            }
        }

        std::span<Object* const> View() const {
            return {capacity_ > kInline ? many_ : held_, size_};
        }
        void Insert(size_t at, Object* object) {
            if (size_ == capacity_) {
                const uint32_t capacity = capacity_ * 2;
                auto* grown = new Object*[capacity];
                Object* const* old = capacity_ > kInline ? many_ : held_;
                std::copy(old, old + size_, grown);
                if (capacity_ > kInline) {
                    delete[] many_;
                }
                many_ = grown;
                capacity_ = capacity;
            }
            Object** objects = capacity_ > kInline ? many_ : held_;
            std::copy_backward(objects + at, objects + size_, objects + size_ + 1);
            objects[at] = object;
            ++size_;
        }
        void RemoveAll(const Object* object) {
            Object** objects = capacity_ > kInline ? many_ : held_;
            size_ = static_cast<uint32_t>(std::remove(objects, objects + size_, object) - objects);
        }

    private:
        union {
            Object* held_[kInline] = {};
            Object** many_;
        };
        uint32_t size_ = 0;
        uint32_t capacity_ = kInline;  // kInline: the objects are held in held_
    };

    using Node = std::pair<const Key, Entry>;

    CNodeArena nodes_;  // before the map, which gives its nodes back to it
    std::unordered_map<Key, Entry, Hash, std::equal_to<Key>, CNodeAllocatorT<Node>> byKey_{
        0, Hash(), std::equal_to<Key>(), CNodeAllocatorT<Node>(&nodes_)};
};

// Walks the objects a manager handed over when the walk began (a filtered part of its list),
// forward (direction 1) or backward (-1). Changes to the list after that do not move the walk.
template <class Object, class Interface>
class CSnapshotAlgT : public IteratorAlgorithmBaseT<Object, Interface> {
    using Base = IteratorAlgorithmBaseT<Object, Interface>;

public:
    CSnapshotAlgT(std::vector<Object*> objects, int32_t direction)
        : objects_(std::make_shared<const std::vector<Object*>>(std::move(objects))),
          direction_(direction < 0 ? -1 : 1),
          index_(direction_ < 0 ? Count() - 1 : 0) {}

    using Base::Clone;
    using Base::GetCurrent;
    using Base::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<Object*>>& out) const override {
        out = std::make_unique<CSnapshotAlgT>(*this);
    }
    void Next() override { index_ = Bounded(index_ + direction_); }
    void Prev() override { index_ = Bounded(index_ - direction_); }
    bool IsDone() const override { return index_ < 0 || index_ >= Count(); }
    Object* GetCurrent(Object*& out) const override {
        out = IsDone() ? nullptr : (*objects_)[static_cast<size_t>(index_)];
        return out;
    }
    bool IsSamePosition(const IteratorAlgorithmT<Object*>& other) const override {
        const auto* that = dynamic_cast<const CSnapshotAlgT*>(&other);
        return that && that->index_ == index_ && that->direction_ == direction_ &&
               (that->objects_ == objects_ || *that->objects_ == *objects_);
    }

private:
    int32_t Count() const { return static_cast<int32_t>(objects_->size()); }
    // One past either end at the most, so a step back from there comes in again.
    int32_t Bounded(int32_t index) const {
        if (index >= Count()) {
            return Count();
        }
        return index < 0 ? -1 : index;
    }

    std::shared_ptr<const std::vector<Object*>> objects_;
    int32_t direction_;
    int32_t index_;
};
