#pragma once
// A working-time calendar as the rest of the system sees it. Setters go to the calendar
// manager, which changes the record and announces the change; getters resolve through the base
// calendar. Week days 0 Sunday to 6 Saturday; dates are OLE dates; amounts of working time are
// days of 24 working hours.

#include <cstdint>
#include <string>

#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/scheduling/calendar_types.h"
#include "model/scheduling/working_time.h"

// The working-time arithmetic of a calendar. The collector, when given, receives every piece of
// working time counted.
class IQPCalendarMSGeneral : public virtual IZRObject {
public:
    virtual bool AddWorkingTime(double start, double work, double& finish,
                                hmp::model::WorkingTimeCollector* collector) const = 0;
    virtual bool GetWorkingTimeBetween(double start, double finish, double& work,
                                       hmp::model::WorkingTimeCollector* collector) const = 0;
    virtual bool SubtractWorkingTime(double finish, double work, double& start,
                                     hmp::model::WorkingTimeCollector* collector) const = 0;
    virtual double GetNextWorkingMoment(double date) const = 0;
    virtual double GetPreviousWorkingMoment(double date) const = 0;
    virtual double GetDayStart(double date) const = 0;
    virtual double GetDayFinish(double date) const = 0;
    virtual double GetWorkingTimeInDay(double date, double from, double to, bool useFrom,
                                       bool useTo,
                                       hmp::model::WorkingTimeCollector* collector) const = 0;
};

class IQPCalendarMS : public IQPCalendarMSGeneral {
public:
    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetName() const = 0;
    // Null clears the base.
    virtual void SetBaseCalendar(IQPCalendarMS* calendar) = 0;
    virtual IQPCalendarMS* GetBaseCalendar() const = 0;
    virtual void SetWeekDayDefault(int32_t day, bool isDefault) = 0;
    virtual bool IsWeekDayDefault(int32_t day) const = 0;
    virtual void SetWeekDayWorking(int32_t day, bool working) = 0;
    virtual bool IsWeekDayWorking(int32_t day) const = 0;
    virtual void ClearWeekDayIntervals(int32_t day) = 0;
    virtual bool AddWeekDayInterval(int32_t day, double start, double end) = 0;
    virtual int32_t GetWeekDayIntervalCount(int32_t day) const = 0;
    virtual SQPWorkingInterval GetWeekDayInterval(int32_t day, int32_t i) const = 0;
    virtual bool IsExceptedDay(double date) const = 0;
    virtual void SetExceptedDay(double date, bool excepted) = 0;
    virtual void ClearExceptedDays() = 0;
    virtual void SetExceptedDayWorking(double date, bool working) = 0;
    virtual bool IsExceptedDayWorking(double date) const = 0;
    // The calendar's own excepted days, ascending, as whole dates.
    virtual IteratorT<double> CreateExceptedDayIterator() const = 0;
    virtual void ClearExceptedDayIntervals(double date) = 0;
    virtual bool AddExceptedDayInterval(double date, double start, double end) = 0;
    virtual int32_t GetExceptedDayIntervalCount(double date) const = 0;
    virtual SQPWorkingInterval GetExceptedDayInterval(double date, int32_t i) const = 0;
    virtual bool IsWorkingDate(double date) const = 0;
    virtual int32_t GetDateIntervalCount(double date) const = 0;
    virtual SQPWorkingInterval GetDateInterval(double date, int32_t i) const = 0;
};

namespace hmp::model {

// How far past a date the scheduled-moment rules look: about a tenth of a millisecond, far above
// the rounding of an OLE date and far below a minute.
inline constexpr double kWorkingMomentProbe = 1e-9;

// A scheduled start never sits where working time ends: at the end of a working interval, or in
// time without work, it moves on to the start of the next interval. A date inside working time, or
// at the start of an interval, stays. A calendar without working time leaves every date.
inline double GetScheduledStartMoment(const IQPCalendarMSGeneral& calendar, double date) {
    const double next = calendar.GetNextWorkingMoment(date + kWorkingMomentProbe);
    return next - date > 2 * kWorkingMomentProbe ? next : date;
}

// The same for a scheduled finish: at the start of a working interval, or in time without work, it
// moves back to the end of the previous interval.
inline double GetScheduledFinishMoment(const IQPCalendarMSGeneral& calendar, double date) {
    const double previous = calendar.GetPreviousWorkingMoment(date - kWorkingMomentProbe);
    return date - previous > 2 * kWorkingMomentProbe ? previous : date;
}

}  // namespace hmp::model
