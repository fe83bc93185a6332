#pragma once
// One snapshot of a link.

#include <cstdint>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPLinkProp : public CZRStateUndoObjectData {
public:
    CZRObjectPtrT<CQPTask, ql_ClassID> fromTask;  // predecessor
    CZRObjectPtrT<CQPTask, ql_ClassID> toTask;    // successor
    double lag = 0.0;                             // model days
    int32_t type = -1;
    int32_t lagUnit = 2;

    // Every field, once, in stored order: the lag compares exactly. Older files knew no lag
    // unit: their lags are in days.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(p.fromTask, p.toTask, p.lag,
                                         hmp::framework::Since(3, p.lagUnit, int32_t{2}), p.type);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPLinkProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPLinkProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
