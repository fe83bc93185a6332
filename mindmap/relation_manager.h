#pragma once
// The relation manager creates and deletes relations and their per-page positions, keeps the
// index from branches to relations and from relations to their positions, carries out the
// changes of relation data, and keeps the ends of a relation on its branches' borders when a
// branch moves.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/record_fields.h"
#include "mindmap/class_ids.h"
#include "mindmap/mind_map_manager.h"
#include "mindmap/object_refs.h"
#include "mindmap/relation.h"

class CQMEventManager;
class CQMEventBranchPosUpdatePos;

class IQMRelationManager : public virtual IZRObject {
public:
    // The first relation entered under from whose ends are from and to (direction matters).
    virtual IQMRelation* FindRelation(IQMBranch* from, IQMBranch* to) const = 0;
    // The relation from a to b, made with one position per page showing both tasks; the
    // existing one when there is one; null for null or equal branches or branches that share
    // no page.
    virtual IQMRelation* AddRelation(IQMBranch* a, IQMBranch* b) = 0;
    virtual void DeleteRelationsOfBranch(IQMBranch* branch) = 0;
    // Deletes one relation between a and b, in either direction.
    virtual void DeleteRelation(IQMBranch* a, IQMBranch* b) = 0;
    virtual void DeleteRelationObject(IQMRelation* relation) = 0;
    // Moves the relation's index entry from the old branch to the new one.
    virtual void MoveRelationToBranch(IQMRelation* relation, IQMBranch* newBranch,
                                      IQMBranch* oldBranch) = 0;
};

class CQMRelationManagerProp : public CZRStateUndoObjectData {
public:
    // Every relation twice: under its from branch and under its to branch.
    hmp::mindmap::RefMultiMap<CQMBranch, CQMRelation> branches;
    hmp::mindmap::RefMultiMap<CQMRelation, CQMRelationPos> relations;

    // Every field, once.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        return hmp::framework::FieldList(ByRef(p.branches), ByRef(p.relations));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQMRelationManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQMRelationManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};

class CQMRelationManager : public CQMKernelManager, public IQMRelationManager {
public:
    explicit CQMRelationManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassRelationManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassRelationManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMRelationManagerProp>();
    }
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    bool OnCheckLoad() override;
    void OnEndLoad() override;

    int32_t OnEvent(const Event& event) override;

    // IQMRelationManager
    IQMRelation* FindRelation(IQMBranch* from, IQMBranch* to) const override;
    IQMRelation* AddRelation(IQMBranch* a, IQMBranch* b) override;
    void DeleteRelationsOfBranch(IQMBranch* branch) override;
    void DeleteRelation(IQMBranch* a, IQMBranch* b) override;
    void DeleteRelationObject(IQMRelation* relation) override;
    void MoveRelationToBranch(IQMRelation* relation, IQMBranch* newBranch,
                              IQMBranch* oldBranch) override;

    const CQMRelationManagerProp* State() const {
        return const_cast<CQMRelationManager*>(this)->GetCurrentStateAs<CQMRelationManagerProp>();
    }
    // The relations entered under the branch, in map order.
    std::vector<CQMRelation*> GetRelationsOfBranch(const CQMBranch* branch) const;
    std::vector<CQMRelationPos*> GetPositionsOfRelation(const CQMRelation* relation) const;
    CQMRelationPos* FindRelationPos(const CQMRelation* relation, const CQPProject* page) const;

    // Setters the relation objects forward to.
    void SetFrom(CQMRelation* relation, CQMBranch* branch);
    void SetTo(CQMRelation* relation, CQMBranch* branch);
    void SetFromPoint(CQMRelationPos* pos, double x, double y);
    void SetToPoint(CQMRelationPos* pos, double x, double y);
    void SetFromVector(CQMRelationPos* pos, double x, double y);
    void SetToVector(CQMRelationPos* pos, double x, double y);
    void SetRelationFlag(CQMRelationPos* pos, bool on);

    // Where the ray from the box's centre along the vector leaves the box. False for a zero
    // vector, which points nowhere: callers keep the end they have.
    static bool BorderPoint(double x, double y, double width, double height, double vx, double vy,
                            CZRPoint& point);

private:
    // Deletes the relation, its positions and exactly its own index entries.
    void RemoveRelation(CQMRelation* relation);
    int32_t OnBranchPosUpdatePos(const CQMEventBranchPosUpdatePos& event);

    CZREventHandlerTableT<CZREventEnum, CQMRelationManager> handlers_;
    // The record's maps as stored.
    hmp::mindmap::StoredRefMapPair<hmp::mindmap::RefMultiMap<CQMBranch, CQMRelation>,
                                   hmp::mindmap::RefMultiMap<CQMRelation, CQMRelationPos>>
        stored_;
};

// The kernel's relation manager, or null.
CQMRelationManager* GetRelationManager(CZRObjectManagerT<ql_ClassID>* objects);
