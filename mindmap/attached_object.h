/*
 * Declares two kernel objects, each paired with a record class that holds its fields.
 * CreateStateData makes the record, and GetCurrentState and State hand out the current one for
 * writing and for reading. References run from a position to its object and its branch position,
 * and from an object to its branch. Neither class lists its dependents, so going the other way
 * takes the manager's maps.
 */
#pragma once
// An attached object is a shape that belongs to a branch; an attached-object position is where
// it stands beside one branch position. Changes go through the attached-object manager.

#include <cstdint>
#include <memory>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/record_fields.h"
#include "framework/services/geometry.h"
#include "mindmap/mind_map_interfaces.h"
#include "mindmap/object_refs.h"

class CQMBranch;
class CQMBranchPos;
class CQMAttachedObjectManager;

class CQMAttachedObjectProp : public CZRStateUndoObjectData {
public:
    // Unset in a new record; the manager assigns it right after creating the object and also
    // indexes the object under this branch.
    hmp::mindmap::Ref<CQMBranch> branch;
    double width = 0.0;
    double height = 0.0;

    // Every field, once, in stored order, doubles exactly.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        // The order of this list, not that of the members, fixes the stored layout: the branch is
        // declared first but stored last. Self is deduced as const or non-const, so one list
        // serves both reading and writing.
        return hmp::framework::FieldList(p.width, p.height, ByRef(p.branch));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CQMAttachedObject : public IQMAttachedObject, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMAttachedObject(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassAttachedObject; }
    // Matches this exact class id and no base or interface id.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassAttachedObject; }
    // The base is named explicitly because an unqualified call would reach this override again and
    // recurse without end.
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    // The record type made here must be the one that GetCurrentState and State ask for.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMAttachedObjectProp>();
    }
    void Serialize(CZRArch& archive) override;

    CQMAttachedObjectProp* GetCurrentState() { return GetCurrentStateAs<CQMAttachedObjectProp>(); }
    // The cast lets const methods reach the state accessor, while the const result keeps them from
    // changing the record. The result can be null, which callers check.
    const CQMAttachedObjectProp* State() const {
        return const_cast<CQMAttachedObject*>(this)->GetCurrentStateAs<CQMAttachedObjectProp>();
    }
    CQMBranch* GetBranchObject() const;

    // IQMAttachedObject
    IQMBranch* GetBranch() const override;
    void SetSize(double width, double height) override;
    CZRSize GetSize() const override;
    IQMAttachedObjectPos* GetPosInPage(IQPProject* project) const override;

private:
    // Looked up through the object manager at each call, not cached; null when there is none.
    CQMAttachedObjectManager* Manager() const;
};

class CQMAttachedObjectPosProp : public CZRStateUndoObjectData {
public:
    // The manager sets both references in AddAttachedObject. The first tells apart the positions
    // of several objects that stand beside one branch position.
    hmp::mindmap::Ref<CQMAttachedObject> attachedObject;
    hmp::mindmap::Ref<CQMBranchPos> branchPos;
    // Not an offset from the branch position: when that moves, the manager adds the same shift to
    // these values. They stay 0, 0 until a position is set.
    double x = 0.0;
    double y = 0.0;

    // Every field, once, in stored order, doubles exactly.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        return hmp::framework::FieldList(p.x, p.y, ByRef(p.attachedObject), ByRef(p.branchPos));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

// Stored as: x double, y double, attached-object reference, branch-position reference.
class CQMAttachedObjectPos : public IQMAttachedObjectPos, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMAttachedObjectPos(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassAttachedObjectPos; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassAttachedObjectPos; }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMAttachedObjectPosProp>();
    }
    void Serialize(CZRArch& archive) override;

    CQMAttachedObjectPosProp* GetCurrentState() {
        return GetCurrentStateAs<CQMAttachedObjectPosProp>();
    }
    const CQMAttachedObjectPosProp* State() const {
        return const_cast<CQMAttachedObjectPos*>(this)
            ->GetCurrentStateAs<CQMAttachedObjectPosProp>();
    }
    // The concrete-type getters serve the manager, which compares pointers and builds index keys
    // from them; the interface getters below return the same objects.
    CQMAttachedObject* GetAttachedObjectObject() const;
    CQMBranchPos* GetBranchPosObject() const;

    // IQMAttachedObjectPos
    IQMAttachedObject* GetAttachedObject() const override;
    IQMBranchPos* GetBranchPos() const override;
    // Inside a transaction; nothing when unchanged.
    void SetPosition(double x, double y) override;
    CZRPoint GetPosition() const override;
};
