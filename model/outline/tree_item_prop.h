#pragma once
// One snapshot of an outline node.

#include <cstdint>
#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPTreeItemProp : public CZRStateUndoObjectData {
public:
    CZRObjectPtrT<CQPTreeItemObject, ql_ClassID> object;           // the task (or root task) shown
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> parent;                 // empty at a root
    std::vector<CZRObjectPtrT<CQPTreeItem, ql_ClassID>> children;  // outline order
    std::vector<CZRObjectPtrT<CQPTreeItem, ql_ClassID>> linkedItems;  // on a master
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> master;                    // empty on a master
    int32_t position = -1;  // 1-based outline position, 0 for the root

    // Every field, once, in stored order: object references by id.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(p.parent, p.object, p.master, p.children, p.linkedItems,
                                         p.position);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPTreeItemProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTreeItemProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
