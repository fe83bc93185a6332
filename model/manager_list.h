#pragma once
// What the model's list managers share: lookups in their lists of references, the index walk
// over such a list, and reading past the id list that old documents keep in a manager.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/iterator.h"
#include "framework/kernel/object_manager.h"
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
