#pragma once
// The calendar manager's record: the calendars in creation and load order, the standard
// calendar first.

#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPCalendarManagerMSProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPCalendarMS, ql_ClassID>> calendars;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::model::SameObjectIDs(
            calendars, static_cast<const CQPCalendarManagerMSProp&>(other).calendars);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        calendars = static_cast<const CQPCalendarManagerMSProp&>(other).calendars;
    }
};
