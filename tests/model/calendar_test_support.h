#pragma once

#include "model/scheduling/calendar_data.h"

// Calendars and dates shared by the calendar tests.
namespace hmp::model::test {

constexpr double Hours(double h) {
    return h / 24.0;
}

// Monday 13 March 2023 and the days around it.
constexpr double kMonday = 44998.0;
constexpr double kTuesday = kMonday + 1;
constexpr double kWednesday = kMonday + 2;
constexpr double kThursday = kMonday + 3;
constexpr double kPreviousFriday = kMonday - 3;
constexpr double kPreviousSaturday = kMonday - 2;

inline SQPCalendarDay WorkingDay(std::initializer_list<SQPWorkingInterval> intervals) {
    return SQPCalendarDay{false, true, intervals};
}

// Monday to Friday 8:00-12:00 and 13:00-17:00; the weekend holds the same hours, not working.
inline CQPCalendarMSData StandardWeek() {
    CQPCalendarMSData data;
    data.name = u"Standard";
    for (int day = 0; day < 7; ++day) {
        SQPCalendarDay& record = data.weekDays[static_cast<size_t>(day)];
        record.isDefault = false;
        record.isWorking = day >= 1 && day <= 5;
        record.intervals = {{Hours(8), Hours(12)}, {Hours(13), Hours(17)}};
    }
    return data;
}

// A calendar that takes every week day from its base.
inline CQPCalendarMSData DerivedWeek(int32_t baseId) {
    CQPCalendarMSData data;
    data.name = u"Derived";
    data.baseCalendarId = baseId;
    return data;
}

}  // namespace hmp::model::test
