#pragma once
// The calendar manager's record: the calendars in creation and load order, the standard
// calendar first.

#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPCalendarManagerMSProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPCalendarMS, ql_ClassID>> calendars;

    // Every field, once: the list is rebuilt as the calendars load.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.calendars));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPCalendarManagerMSProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPCalendarManagerMSProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
