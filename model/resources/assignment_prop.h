#pragma once
// One snapshot of an assignment.

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CZRArch;

class CQPAssignmentProp : public CZRStateUndoObjectData {
public:
    // start -> (finish, work), by ascending start.
    using PeriodMap = std::map<double, std::pair<double, double>>;

    // The periods in a field list: starts compare exactly, a period's finish and work within
    // the tolerance. Stored as an int32 count and (start, finish, work) each; a load drops
    // damaged or empty periods, and a later period with the same start replaces the earlier.
    template <class Map>
    struct PeriodsField {
        Map& value;

        template <class Other>
        bool operator==(const PeriodsField<Other>& other) const {
            if (value.size() != other.value.size()) {
                return false;
            }
            using hmp::framework::EqualWithinBand;
            for (auto a = value.begin(), b = other.value.begin(); a != value.end(); ++a, ++b) {
                if (a->first != b->first || !EqualWithinBand(a->second.first, b->second.first) ||
                    !EqualWithinBand(a->second.second, b->second.second)) {
                    return false;
                }
            }
            return true;
        }
        template <class Other>
        PeriodsField& operator=(const PeriodsField<Other>& other) {
            value = other.value;
            return *this;
        }
        void StoreTo(CZRArch& archive) const { StorePeriods(archive, value); }
        void LoadFrom(CZRArch& archive, int32_t) const { LoadPeriods(archive, value); }
    };

    CZRObjectPtrT<CQPTask, ql_ClassID> task;
    CZRObjectPtrT<CQPResAssignObject, ql_ClassID> resource;
    double units = 0.0;
    double work = 0.0;
    PeriodMap periods;

    // Every field, once, in stored order: units and work compare exactly. Files before version 5
    // hold the units alone.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Finite;
        using hmp::framework::Since;
        return hmp::framework::FieldList(
            p.task, p.resource, Finite(p.units), Since(5, Finite(p.work)),
            Since(5, PeriodsField<std::remove_reference_t<decltype((p.periods))>>{p.periods}));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPAssignmentProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPAssignmentProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }

private:
    static void StorePeriods(CZRArch& archive, const PeriodMap& periods);
    static void LoadPeriods(CZRArch& archive, PeriodMap& periods);
};
