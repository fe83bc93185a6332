#pragma once
// What the model's list managers share: lookups in their lists of references, the index walk
// over such a list, and reading past the id list that old documents keep in a manager.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/kernel/iterator.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/record_storage.h"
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

// The order of a manager's listed objects: a number per object that grows along the list. Objects
// are only ever appended to a list or erased from it, so numbers handed out on appending keep
// the list's order without renumbering.
template <class Object>
class CListOrderT {
public:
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
    std::unordered_map<const Object*, uint64_t> order_;
    uint64_t next_ = 0;
};

// A manager's listed objects by a key they refer to (a task, a resource, a pair of them), each
// key's objects in list order, so a lookup gives what a filtered walk of the list would.
template <class Key, class Object, class Hash = std::hash<Key>>
class CListedByKeyT {
public:
    void Clear() { byKey_.clear(); }
    void Add(const Key& key, Object* object, const CListOrderT<Object>& order) {
        std::vector<Object*>& objects = byKey_[key];
        const uint64_t number = order.Of(object);
        // Objects are mostly indexed as they are appended to the list: after every other one.
        if (objects.empty() || order.Of(objects.back()) <= number) {
            objects.push_back(object);
            return;
        }
        const auto at = std::upper_bound(
            objects.begin(), objects.end(), number,
            [&order](uint64_t value, const Object* listed) { return value < order.Of(listed); });
        objects.insert(at, object);
    }
    void Remove(const Key& key, const Object* object) {
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            return;
        }
        std::vector<Object*>& objects = found->second;
        objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
        if (objects.empty()) {
            byKey_.erase(found);
        }
    }
    // Empty for a key nothing refers to.
    const std::vector<Object*>& Find(const Key& key) const {
        static const std::vector<Object*> kNone;
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? kNone : found->second;
    }

private:
    std::unordered_map<Key, std::vector<Object*>, Hash> byKey_;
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
