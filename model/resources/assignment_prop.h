#pragma once
// One snapshot of an assignment.

#include <map>
#include <utility>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPAssignmentProp : public CZRStateUndoObjectData {
public:
    // start -> (finish, work), by ascending start.
    using PeriodMap = std::map<double, std::pair<double, double>>;

    CZRObjectPtrT<CQPTask, ql_ClassID> task;
    CZRObjectPtrT<CQPResAssignObject, ql_ClassID> resource;
    double units = 0.0;
    double work = 0.0;
    PeriodMap periods;

    // Units, work and period starts exactly; a period's finish and work within the tolerance.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPAssignmentProp&>(other);
        if (units != o.units || task.GetObjectID() != o.task.GetObjectID() ||
            resource.GetObjectID() != o.resource.GetObjectID() || work != o.work ||
            periods.size() != o.periods.size()) {
            return false;
        }
        using hmp::framework::EqualWithinBand;
        for (auto a = periods.begin(), b = o.periods.begin(); a != periods.end(); ++a, ++b) {
            if (a->first != b->first || !EqualWithinBand(a->second.first, b->second.first) ||
                !EqualWithinBand(a->second.second, b->second.second)) {
                return false;
            }
        }
        return true;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPAssignmentProp&>(other);
        if (&o != this) {
            task = o.task;
            resource = o.resource;
            units = o.units;
            work = o.work;
            periods = o.periods;
        }
    }
};
