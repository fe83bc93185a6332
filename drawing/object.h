#pragma once
// Base of every drawing-kernel object: a class record for kind-of tests, an object id in the
// drawing kernel, the kernel context, a parent reference kept in the undo snapshot, and the
// listener side of the broadcaster link. A deleted object hears nothing until undo brings it
// back.

#include <cstdint>
#include <memory>

#include "drawing/context.h"
#include "framework/kernel/broadcaster.h"
#include "framework/kernel/cached_cast.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/object_ptr.h"
#include "framework/kernel/state_undo_object.h"

class CZRDObject;

using CZRDObjectRef = CZRObjectPtrT<CZRDObject, const ClassID*>;

// The class check of every parent reference: the answer of dynamic_cast, kept per dynamic type.
template <>
bool CZRDObjectRef::Accepts(const CZRObjectT<const ClassID*>* object) const;

// Base of every snapshot record of the drawing kernel. Its numbers compare exactly.
class CZRDObjectProp : public CZRStateUndoObjectData {
public:
    // The parent's id alone decides: a reloaded parent is a new object under the same id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRDObjectRef parent;
};

class CZRDObject : public CZRObject_RTTIObject, public CZRStateUndoObject, public CZRListener {
public:
    // Takes an object id from the context's object manager and registers the undo part with
    // the context's undo manager (which accepts it only inside an update bracket).
    explicit CZRDObject(CZRDContext* context);
    ~CZRDObject() override;

    virtual bool IsAlive() const { return !IsDeleted(); }
    // The parent reference as an int32 object id (-1 for none).
    void Serialize(CZRArch& archive) override;
    // Sets the class's defaults; the object manager calls it right after creating the object.
    virtual void Reset() {}
    int32_t GetID() const { return GetObjectID(); }
    const ClassID* GetTypeDescriptor() const override;
    // Null when there is none, or the object is deleted.
    virtual CZRDObject* GetParent() const;
    CZRDContext* GetContext() const;
    // Null stores the id -1.
    virtual void SetParent(CZRDObject* parent);

    // Saved and copied only while alive and not part of a temporary drawing (a copy shown
    // during a move, its zones, its children): a save in the middle of a gesture must not
    // write the copies.
    bool IsValid() const override { return IsAlive() && !IsTemporaryPart(); }
    virtual bool IsTemporaryDrawing() const { return false; }
    bool IsTemporaryPart() const;
    void OnCreated() override { Reset(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    void OnDelete() override;
    void OnUndoRedo(int32_t change_code) override;
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override { return false; }
};

namespace hmp::drawing {

// A creator for the object manager: makes a C in a drawing-kernel context, null in any other.
template <class C>
CZRObjectT<const ClassID*>* MakeObject(CZRContextT<const ClassID*>* context) {
    auto* drawing_context = hmp::framework::CachedCast<CZRDContext>(context);
    return drawing_context ? new C(drawing_context) : nullptr;
}

}  // namespace hmp::drawing
