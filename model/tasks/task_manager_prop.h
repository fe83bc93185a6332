#pragma once
// The task manager's record: every live task, and the start and end tasks of the last project
// recalculation.

#include <set>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

// Orders tasks by object id (a null task first), so walks over a set repeat from run to run.
struct CQPTaskIdLess {
    bool operator()(const CQPTask* a, const CQPTask* b) const;
};
using CQPTaskIdSet = std::set<CQPTask*, CQPTaskIdLess>;

class CQPTaskManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPTask, ql_ClassID>> tasks;  // creation order, pasted appended
    CQPTaskIdSet startTasks;                                // no incoming dependency-graph edge
    CQPTaskIdSet endTasks;                                  // no outgoing edge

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
