#pragma once
// One snapshot of a link.

#include <cstdint>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPLinkProp : public CZRStateUndoObjectData {
public:
    CZRObjectPtrT<CQPTask, ql_ClassID> fromTask;  // predecessor
    CZRObjectPtrT<CQPTask, ql_ClassID> toTask;    // successor
    int32_t type = -1;
    double lag = 0.0;  // model days
    int32_t lagUnit = 2;

    // The lag compares exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPLinkProp&>(other);
        return fromTask.GetObjectID() == o.fromTask.GetObjectID() &&
               toTask.GetObjectID() == o.toTask.GetObjectID() && type == o.type && lag == o.lag &&
               lagUnit == o.lagUnit;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPLinkProp&>(other);
        if (&o != this) {
            fromTask = o.fromTask;
            toTask = o.toTask;
            type = o.type;
            lag = o.lag;
            lagUnit = o.lagUnit;
        }
    }
};
