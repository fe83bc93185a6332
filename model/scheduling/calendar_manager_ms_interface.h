#pragma once
// The document's calendars and the conversion of durations between display units (0 minutes,
// 1 hours, 2 days, 3 weeks, 4 months; any other value is the model unit) and model days of 24
// working hours.

#include <cstdint>

#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/scheduling/calendar_ms_interface.h"

// To derive from IZRDurationConverter (the filter engine's conversion side) once that interface
// is in the framework; the two conversions below keep its signatures for that.
class IQPCalendarManagerMS : public virtual IZRObject {
public:
    virtual IteratorT<IQPCalendarMS*> CreateCalendarIterator() = 0;
    virtual IteratorT<IQPCalendarMS*> CreateReverseCalendarIterator() = 0;
    virtual IQPCalendarMS* CreateCalendar() = 0;
    // The first calendar of the list (the standard calendar); null when there is none.
    virtual IQPCalendarMS* GetDefaultCalendar() const = 0;
    virtual double ConvertFromDays(double value, int32_t unit) const = 0;
    virtual double ConvertToDays(double value, int32_t unit) const = 0;
};

// The kernel's calendar manager, or null when the kernel has none.
inline IQPCalendarManagerMS* GetCalendarManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? dynamic_cast<IQPCalendarManagerMS*>(
                                object_manager->GetManagerByClassID(kQPClassCalendarManagerMS))
                          : nullptr;
}
