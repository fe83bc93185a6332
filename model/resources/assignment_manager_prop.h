#pragma once
// The assignment manager's record: the assignments in creation and load order, and the stamp of
// the last change to the list or to a listed assignment's task or resource (the manager's index
// of assignments by task and resource is current while it carries the same stamp).

#include <cstdint>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPAssignmentManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPAssignment, ql_ClassID>> assignments;
    int64_t stamp = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPAssignmentManagerProp&>(other);
        return stamp == o.stamp && hmp::model::SameObjectIDs(assignments, o.assignments);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPAssignmentManagerProp&>(other);
        assignments = o.assignments;
        stamp = o.stamp;
    }
};
