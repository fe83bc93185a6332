#pragma once
// The document's calendars and the conversion of durations between display units (0 minutes,
// 1 hours, 2 days, 3 weeks, 4 months; any other value is the model unit) and model days of 24
// working hours.

#include <cstdint>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "framework/services/filter.h"
#include "model/class_ids.h"
#include "model/scheduling/calendar_ms_interface.h"

class IQPCalendarManagerMS : public virtual IZRObject, public IZRDurationConverter {
public:
    virtual IteratorT<IQPCalendarMS*> CreateCalendarIterator() = 0;
    virtual IteratorT<IQPCalendarMS*> CreateReverseCalendarIterator() = 0;
    virtual IQPCalendarMS* CreateCalendar() = 0;
    // The first calendar of the list (the standard calendar); null when there is none.
    virtual IQPCalendarMS* GetDefaultCalendar() const = 0;
    double ConvertFromDays(double value, int32_t unit) const override = 0;
    double ConvertToDays(double value, int32_t unit) const override = 0;
};

// The kernel's calendar manager, or null when the kernel has none.
inline IQPCalendarManagerMS* GetCalendarManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPCalendarManagerMS>(
                                object_manager->GetManagerByClassID(kQPClassCalendarManagerMS))
                          : nullptr;
}
