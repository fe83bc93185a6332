#pragma once
// The task manager's record: every live task, and the start and end tasks of the last project
// recalculation.

#include <set>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPTaskManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPTask, ql_ClassID>> tasks;  // creation order, pasted appended
    std::set<CQPTask*> startTasks;                          // no incoming dependency-graph edge
    std::set<CQPTask*> endTasks;                            // no outgoing edge

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPTaskManagerProp&>(other);
        return hmp::model::SameObjectIDs(tasks, o.tasks) && startTasks == o.startTasks &&
               endTasks == o.endTasks;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTaskManagerProp&>(other);
        if (&o != this) {
            tasks = o.tasks;
            startTasks = o.startTasks;
            endTasks = o.endTasks;
        }
    }
};
