#pragma once
// The attached-object manager creates and deletes attached objects and their positions, keeps
// the index from branches to attached objects and from branch positions to attached-object
// positions, deletes attached objects with their branch and moves their positions with their
// branch position.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/record_fields.h"
#include "mindmap/attached_object.h"
#include "mindmap/class_ids.h"
#include "mindmap/mind_map_manager.h"
#include "mindmap/object_refs.h"

class CQMEventManager;
class CQMEventBranchDel;
class CQMEventBranchPosDel;
class CQMEventBranchPosUpdatePos;

class IQMAttachedObjectManager : public virtual IZRObject {
public:
    // A new attached object of the position's branch, its position on the branch position's
    // page set to (x, y); null for a null position or when nothing could be made.
    virtual IQMAttachedObjectPos* AddAttachedObjectAt(IQMBranchPos* pos, double x, double y) = 0;
    // A new attached object with one position per branch position of the branch; null for a
    // null branch or when it cannot be made.
    virtual IQMAttachedObject* AddAttachedObject(IQMBranch* branch) = 0;
    virtual void DeleteAttachedObject(IQMAttachedObject* object) = 0;
};

class CQMAttachedObjectManagerProp : public CZRStateUndoObjectData {
public:
    hmp::mindmap::RefMultiMap<CQMBranch, CQMAttachedObject> branches;
    hmp::mindmap::RefMultiMap<CQMBranchPos, CQMAttachedObjectPos> positions;

    // Every field, once.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        return hmp::framework::FieldList(ByRef(p.branches), ByRef(p.positions));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQMAttachedObjectManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQMAttachedObjectManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};

class CQMAttachedObjectManager : public CQMKernelManager, public IQMAttachedObjectManager {
public:
    explicit CQMAttachedObjectManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassAttachedObjectManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassAttachedObjectManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMAttachedObjectManagerProp>();
    }
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    bool OnCheckLoad() override;
    void OnEndLoad() override;

    int32_t OnEvent(const Event& event) override;

    // IQMAttachedObjectManager
    IQMAttachedObjectPos* AddAttachedObjectAt(IQMBranchPos* pos, double x, double y) override;
    IQMAttachedObject* AddAttachedObject(IQMBranch* branch) override;
    void DeleteAttachedObject(IQMAttachedObject* object) override;

    void SetAttachedObjectSize(CQMAttachedObject* object, double width, double height);

    const CQMAttachedObjectManagerProp* State() const {
        return const_cast<CQMAttachedObjectManager*>(this)
            ->GetCurrentStateAs<CQMAttachedObjectManagerProp>();
    }
    std::vector<CQMAttachedObject*> GetObjectsOfBranch(const CQMBranch* branch) const;
    std::vector<CQMAttachedObjectPos*> GetPositionsOf(const CQMBranchPos* pos) const;
    // The position of the object among those of the branch position; null when none.
    CQMAttachedObjectPos* FindPosition(const CQMBranchPos* pos,
                                       const CQMAttachedObject* object) const;

private:
    void RemoveAttachedObject(CQMAttachedObject* object);
    void RemoveAttachedObjectPos(CQMAttachedObjectPos* pos);
    int32_t OnBranchDel(const CQMEventBranchDel& event);
    int32_t OnBranchPosDel(const CQMEventBranchPosDel& event);
    int32_t OnBranchPosUpdatePos(const CQMEventBranchPosUpdatePos& event);

    CZREventHandlerTableT<CZREventEnum, CQMAttachedObjectManager> handlers_;
    // The record's maps as stored.
    hmp::mindmap::StoredRefMapPair<hmp::mindmap::RefMultiMap<CQMBranch, CQMAttachedObject>,
                                   hmp::mindmap::RefMultiMap<CQMBranchPos, CQMAttachedObjectPos>>
        stored_;
};

// The kernel's attached-object manager, or null.
CQMAttachedObjectManager* GetAttachedObjectManager(CZRObjectManagerT<ql_ClassID>* objects);
