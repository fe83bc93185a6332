#pragma once
// The assignment manager's record: the assignments in creation and load order.

#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPAssignmentManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPAssignment, ql_ClassID>> assignments;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::model::SameObjectIDs(
            assignments, static_cast<const CQPAssignmentManagerProp&>(other).assignments);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        assignments = static_cast<const CQPAssignmentManagerProp&>(other).assignments;
    }
};
