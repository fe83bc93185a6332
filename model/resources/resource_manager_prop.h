#pragma once
// The resource manager's record: the resources in creation and load order.

#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPResourceManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPResource, ql_ClassID>> resources;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::model::SameObjectIDs(
            resources, static_cast<const CQPResourceManagerProp&>(other).resources);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        resources = static_cast<const CQPResourceManagerProp&>(other).resources;
    }
};
