#pragma once
// One snapshot of a calendar: its data and the bound base calendar.

#include <cstdint>
#include <type_traits>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"
#include "model/scheduling/calendar_data.h"

class CZRArch;

class CQPCalendarMSProp : public CZRStateUndoObjectData {
public:
    // The calendar data in a field list: compared as CQPCalendarMSData::IsEqual compares, copied
    // deep (the excepted days too). Stored as the name, 7 and the week days, then the count and
    // the excepted days by number; before version 4 a day carries no default flag.
    template <class Data>
    struct DataField {
        Data& value;

        template <class Other>
        bool operator==(const DataField<Other>& other) const {
            return value.IsEqual(other.value);
        }
        template <class Other>
        DataField& operator=(const DataField<Other>& other) {
            value.CopyFrom(other.value);
            return *this;
        }
        void StoreTo(CZRArch& archive) const { StoreData(archive, value); }
        void LoadFrom(CZRArch& archive, int32_t version) const {
            LoadData(archive, value, version);
        }
    };

    // data.baseCalendarId always names the same object as baseCalendar; set both through
    // SetBaseCalendar.
    CQPCalendarMSData data;
    CZRObjectPtrT<CQPCalendarMS, ql_ClassID> baseCalendar;

    // Every field, once, in stored order. Files before version 4 knew no base calendar.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(
            DataField<std::remove_reference_t<decltype((p.data))>>{p.data},
            hmp::framework::Since(4, p.baseCalendar, CZRObjectPtrT<CQPCalendarMS, ql_ClassID>()));
    }

    void SetBaseCalendar(const CZRObjectPtrT<CQPCalendarMS, ql_ClassID>& base) {
        baseCalendar = base;
        data.baseCalendarId = base.GetObjectID();
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPCalendarMSProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPCalendarMSProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
    void ClearExceptedDays() { data.ClearExceptedDays(); }

    static void StoreData(CZRArch& archive, const CQPCalendarMSData& data);
    static void LoadData(CZRArch& archive, CQPCalendarMSData& data, int32_t version);
};
