/*
 * Holds one resource's values as an undo record whose comparison and copying both run through the
 * same Fields list, so a field missing from that list would be neither compared nor copied.
 */
#pragma once
// Records of resources: the abstract resource-assignable object holds nothing; a resource its
// fields.

#include <cstdint>
#include <string>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPResAssignObjectProp : public CZRStateUndoObjectData {};

class CQPResourceProp : public CQPResAssignObjectProp {
public:
    std::u16string name;
    std::u16string note;
    std::u16string hyperlink;
    std::u16string email;
    double standardRate = 0.0;
    int32_t rateUnit = 2;
    int32_t type = 1;  // work
    int32_t costAccrual = 1;
    CZRObjectPtrT<CQPCalendarMS, ql_ClassID> calendar;

    // Every field, once, in stored order: the rate compares exactly.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(p.calendar, p.standardRate, p.costAccrual, p.type, p.email,
                                         p.name, p.note, p.rateUnit,
                                         hmp::framework::Since(10, p.hyperlink));
    }

    // The cast is unchecked, so the caller must pass another CQPResourceProp; the same holds for
    // CopyFrom.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPResourceProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPResourceProp&>(other);
        // Copying a record onto itself is skipped, since source and target fields would be the
        // same objects.
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
