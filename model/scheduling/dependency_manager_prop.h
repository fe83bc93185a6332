#pragma once
// The dependency manager's record: the graph and whether it reflects the whole model.

#include <cstdint>

#include "framework/kernel/state_undo_object.h"
#include "model/scheduling/dependency_graph.h"

class CQPDependencyManagerProp : public CZRStateUndoObjectData {
public:
    CQPDependencyGraph graph;
    int32_t built = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPDependencyManagerProp&>(other);
        return graph.IsEqual(o.graph) && built == o.built;
    }
    // Edges, both indexes and the id counter.
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPDependencyManagerProp&>(other);
        if (&o != this) {
            graph = o.graph;
            built = o.built;
        }
    }
};
