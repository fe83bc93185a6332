#pragma once
// The task manager's record: every live task, and the start and end tasks of the last project
// recalculation.

#include <set>
#include <vector>

#include "framework/kernel/record_fields.h"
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

    // Every field, once, in stored order: the task list by object id; the start and end tasks
    // are worked out again by the next recalculation.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(p.tasks, Unsaved(p.startTasks), Unsaved(p.endTasks));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPTaskManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTaskManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
    // The task list and sets are moved, not copied.
    void TakeFrom(CZRStateUndoObjectData& other) override {
        auto& o = static_cast<CQPTaskManagerProp&>(other);
        if (&o != this) {
            hmp::framework::MoveFields(Fields(*this), Fields(o));
        }
    }
};
