/*
 * Declares two kernel objects and the undoable records behind them: one record holds which
 * branches are joined, the other where the line meets them on a page. A relation can have several
 * positions, and each position refers back to its relation and its page. The objects keep no data
 * of their own beside the record, so what they return follows whichever record is current.
 */
#pragma once
// A relation joins two branches with a line of its own; a relation position is its geometry on
// one page. Both read their current records; changes go through the relation manager.

#include <cstdint>
#include <memory>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/record_fields.h"
#include "framework/services/geometry.h"
#include "mindmap/mind_map_interfaces.h"
#include "mindmap/object_refs.h"

class CQMBranch;
class CQPProject;
class CQMRelationManager;

class CQMRelationProp : public CZRStateUndoObjectData {
public:
    // The ends are ordered: looking up a relation from A to B does not find one from B to A.
    hmp::mindmap::Ref<CQMBranch> from;
    hmp::mindmap::Ref<CQMBranch> to;

    // Every field, once, in stored order.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        // IsEqual, CopyFrom and Serialize all work from this list. A field left out would be
        // neither compared, copied nor stored, and a changed order would no longer match data
        // stored earlier.
        return hmp::framework::FieldList(ByRef(p.from), ByRef(p.to));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CQMRelation : public IQMRelation, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMRelation(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassRelation; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassRelation; }
    // The qualified name is needed: a plain IsDeleted() would call this override again without
    // end.
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    // Must create the same record class that GetCurrentState and State ask for.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMRelationProp>();
    }
    void Serialize(CZRArch& archive) override;

    CQMRelationProp* GetCurrentState() { return GetCurrentStateAs<CQMRelationProp>(); }
    const CQMRelationProp* State() const {
        // The cast only serves to reach the record from a const object; it is handed back as
        // const, so const getters cannot change it.
        return const_cast<CQMRelation*>(this)->GetCurrentStateAs<CQMRelationProp>();
    }
    // These return the concrete class, which the manager compares and indexes by; GetFrom and
    // GetTo give the same branches as interfaces.
    CQMBranch* GetFromBranch() const;
    CQMBranch* GetToBranch() const;

    // IQMRelation
    void SetFrom(IQMBranch* branch) override;
    IQMBranch* GetFrom() const override;
    void SetTo(IQMBranch* branch) override;
    IQMBranch* GetTo() const override;
    IQMRelationPos* GetPosInPage(IQPProject* project) const override;

private:
    CQMRelationManager* Manager() const;
};

class CQMRelationPosProp : public CZRStateUndoObjectData {
public:
    hmp::mindmap::Ref<CQMRelation> relation;
    hmp::mindmap::Ref<CQPProject> project;  // the page
    // Where the line meets the border of the from branch; recomputed when that branch moves on
    // this page.
    CZRPoint fromPoint;
    CZRPoint toPoint;
    // Direction from the from branch's centre towards the point on its border. A zero vector has
    // no direction, so a branch move then leaves fromPoint as it is.
    CZRPoint fromVector;
    CZRPoint toVector;
    bool relationFlag = false;  // not stored: a load clears it

    // Every field, once, in stored order, doubles exactly.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        // Points are listed coordinate by coordinate, ahead of the references. The flag stands in
        // the list but is wrapped as unsaved.
        return hmp::framework::FieldList(p.fromPoint.x, p.fromPoint.y, p.toPoint.x, p.toPoint.y,
                                         p.fromVector.x, p.fromVector.y, p.toVector.x, p.toVector.y,
                                         ByRef(p.relation), ByRef(p.project),
                                         hmp::framework::Unsaved(p.relationFlag));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CQMRelationPos : public IQMRelationPos, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMRelationPos(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassRelationPos; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassRelationPos; }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMRelationPosProp>();
    }
    void Serialize(CZRArch& archive) override;

    // Writable access to the record; changes made through it post no event by themselves, which is
    // why the public setters go through the manager.
    CQMRelationPosProp* GetCurrentState() { return GetCurrentStateAs<CQMRelationPosProp>(); }
    const CQMRelationPosProp* State() const {
        return const_cast<CQMRelationPos*>(this)->GetCurrentStateAs<CQMRelationPosProp>();
    }
    CQMRelation* GetRelationObject() const;
    CQPProject* GetPage() const;

    // IQMRelationPos
    IQMRelation* GetRelation() const override;
    void SetFromPoint(double x, double y) override;
    CZRPoint GetFromPoint() const override;
    void SetToPoint(double x, double y) override;
    CZRPoint GetToPoint() const override;
    void SetFromVector(double x, double y) override;
    CZRPoint GetFromVector() const override;
    void SetToVector(double x, double y) override;
    CZRPoint GetToVector() const override;
    void SetRelationFlag(bool on) override;
    bool GetRelationFlag() const override;

private:
    CQMRelationManager* Manager() const;
};
