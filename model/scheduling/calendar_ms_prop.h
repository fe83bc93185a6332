#pragma once
// One snapshot of a calendar: its data and the bound base calendar.

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"
#include "model/scheduling/calendar_data.h"

class CQPCalendarMSProp : public CZRStateUndoObjectData {
public:
    // data.baseCalendarId always names the same object as baseCalendar; set both through
    // SetBaseCalendar.
    CQPCalendarMSData data;
    CZRObjectPtrT<CQPCalendarMS, ql_ClassID> baseCalendar;

    void SetBaseCalendar(const CZRObjectPtrT<CQPCalendarMS, ql_ClassID>& base) {
        baseCalendar = base;
        data.baseCalendarId = base.GetObjectID();
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPCalendarMSProp&>(other);
        return data.IsEqual(o.data) && baseCalendar.GetObjectID() == o.baseCalendar.GetObjectID();
    }
    // Deep: the excepted days are copied.
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPCalendarMSProp&>(other);
        if (&o != this) {
            data.CopyFrom(o.data);
            baseCalendar = o.baseCalendar;
        }
    }
    void ClearExceptedDays() { data.ClearExceptedDays(); }
};
