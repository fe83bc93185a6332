#pragma once
// The dependency manager's record: the stamp of the graph that matches this state. The graph
// itself lives in the manager, outside the undo records, so an undo step does not copy it; a
// state whose stamp differs from the manager's graph (after an undo, a redo or a rolled-back
// transaction) has its graph built again from the model.

#include <cstdint>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"

class CQPDependencyManagerProp : public CZRStateUndoObjectData {
public:
    int64_t stamp = 0;

    // Every field, once: the stamp is the graph's, never stored.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.stamp));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPDependencyManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPDependencyManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
