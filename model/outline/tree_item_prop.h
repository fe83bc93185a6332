#pragma once
// One snapshot of an outline node.

#include <cstdint>
#include <vector>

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

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPTreeItemProp&>(other);
        return object.GetObjectID() == o.object.GetObjectID() &&
               parent.GetObjectID() == o.parent.GetObjectID() &&
               hmp::model::SameObjectIDs(children, o.children) &&
               hmp::model::SameObjectIDs(linkedItems, o.linkedItems) &&
               master.GetObjectID() == o.master.GetObjectID() && position == o.position;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTreeItemProp&>(other);
        if (&o != this) {
            object = o.object;
            parent = o.parent;
            children = o.children;
            linkedItems = o.linkedItems;
            master = o.master;
            position = o.position;
        }
    }
};
