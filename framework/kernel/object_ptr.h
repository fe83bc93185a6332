#pragma once
// The reference one kernel object keeps to another: the object and its id, so that a reference
// can be written by id and bound again after a load (see the object manager's ReadObjectRef and
// RebindObjectRefs).

#include <cstddef>
#include <cstdint>

#include "framework/kernel/object_manager.h"

template <class T>
class CZRObjectPtr {
public:
    using Object = CZRObjectT<T>;

    CZRObjectPtr() = default;
    // The object and its id; whether a load still has to bind a reference belongs to the
    // reference itself and is not copied.
    CZRObjectPtr(const CZRObjectPtr& other)
        : object_(other.object_), object_id_(other.object_id_) {}
    CZRObjectPtr& operator=(const CZRObjectPtr& other) {
        object_ = other.object_;
        object_id_ = other.object_id_;
        return *this;
    }
    // Only ends the reference: the object is neither deleted nor unregistered.
    virtual ~CZRObjectPtr() = default;

    // A non-null object sets the pointer and takes its id; null (or an object of a class the
    // reference cannot hold) empties the reference.
    void Assign(Object* object) {
        if (object && Accepts(object)) {
            object_ = object;
            object_id_ = object->GetObjectID();
        } else {
            Reset();
        }
    }
    void Reset() {
        object_ = nullptr;
        object_id_ = -1;
    }

    Object* GetObject() const { return object_; }
    int32_t GetObjectID() const { return object_id_; }
    bool IsNull() const { return object_ == nullptr; }

    // What a reader does with a stored reference: the id alone, the pointer cleared until the
    // load re-binds it.
    void SetUnbound(int32_t object_id) {
        object_ = nullptr;
        object_id_ = object_id;
    }

    // Whether the object is of the class this reference holds. A typed reference refuses the
    // others, so a damaged file that names an object of the wrong class yields an empty
    // reference instead of a pointer of the wrong type.
    virtual bool Accepts(const Object* object) const { return object != nullptr; }

protected:
    // For a caller whose static type already proves the class: no Accepts check.
    void Bind(Object* object) {
        object_ = object;
        object_id_ = object->GetObjectID();
    }

private:
    friend class CZRObjectManagerT<T>;

    Object* object_ = nullptr;
    int32_t object_id_ = -1;
    // Set when a load lists the reference for binding, cleared once it is bound: a reference
    // listed twice is bound once.
    bool rebind_pending_ = false;
};

// A reference that gives its object as class C.
template <class C, class T>
class CZRObjectPtrT : public CZRObjectPtr<T> {
public:
    using Base = CZRObjectPtr<T>;
    using typename Base::Object;

    CZRObjectPtrT() = default;
    explicit CZRObjectPtrT(C* object) { Assign(object); }
    CZRObjectPtrT(const CZRObjectPtrT&) = default;
    CZRObjectPtrT& operator=(const CZRObjectPtrT&) = default;
    CZRObjectPtrT& operator=(C* object) {
        Assign(object);
        return *this;
    }

    using Base::Assign;
    // A C* is a C: only null empties the reference.
    void Assign(C* object) {
        if (object) {
            Base::Bind(static_cast<Object*>(object));
        } else {
            Base::Reset();
        }
    }
    void Assign(std::nullptr_t) { Base::Reset(); }

    // Accepts lets in only objects of class C, so the cast back is sound.
    C* Get() const { return static_cast<C*>(Base::GetObject()); }
    C* operator->() const { return Get(); }
    explicit operator bool() const { return !Base::IsNull(); }

    bool Accepts(const Object* object) const override {
        return dynamic_cast<const C*>(object) != nullptr;
    }
};
