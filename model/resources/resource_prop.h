#pragma once
// Records of resources: the abstract resource-assignable object holds nothing; a resource its
// fields.

#include <cstdint>
#include <string>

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

    // The rate compares exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPResourceProp&>(other);
        return name == o.name && note == o.note && hyperlink == o.hyperlink && email == o.email &&
               standardRate == o.standardRate && type == o.type && costAccrual == o.costAccrual &&
               calendar.GetObjectID() == o.calendar.GetObjectID() && rateUnit == o.rateUnit;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPResourceProp&>(other);
        if (&o != this) {
            name = o.name;
            note = o.note;
            hyperlink = o.hyperlink;
            email = o.email;
            standardRate = o.standardRate;
            rateUnit = o.rateUnit;
            type = o.type;
            costAccrual = o.costAccrual;
            calendar = o.calendar;
        }
    }
};
