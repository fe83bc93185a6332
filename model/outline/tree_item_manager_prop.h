#pragma once
// The outline tree manager's record: its root item.

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPTreeItemManagerProp : public CZRStateUndoObjectData {
public:
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> rootItem;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return rootItem.GetObjectID() ==
               static_cast<const CQPTreeItemManagerProp&>(other).rootItem.GetObjectID();
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        rootItem = static_cast<const CQPTreeItemManagerProp&>(other).rootItem;
    }
};
