#pragma once
// The dependency manager's record: the stamp of the graph that matches this state. The graph
// itself lives in the manager, outside the undo records, so an undo step does not copy it; a
// state whose stamp differs from the manager's graph (after an undo, a redo or a rolled-back
// transaction) has its graph built again from the model.

#include <cstdint>

#include "framework/kernel/state_undo_object.h"

class CQPDependencyManagerProp : public CZRStateUndoObjectData {
public:
    int64_t stamp = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return stamp == static_cast<const CQPDependencyManagerProp&>(other).stamp;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        stamp = static_cast<const CQPDependencyManagerProp&>(other).stamp;
    }
};
