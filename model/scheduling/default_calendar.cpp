/*
 * Keeps one working week, seven day flags and a single list of intervals shared by all days, and
 * copies it into a calendar on request. Every access goes through GetData, so the record with its
 * built-in week appears at the first read or write. AddWorkingInterval keeps the list in start
 * order, Serialize stores or replaces the whole week, and ApplyTo pushes it out through the
 * calendar's setters.
 */
#include "model/scheduling/default_calendar.h"

#include <cmath>

#include "framework/persistence/arch.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/numeric.h"
#include "framework/services/string_manager.h"
#include "model/scheduling/calendar_ms_interface.h"

CQPDefaultCalendarProp& CQPDefaultCalendar::GetData() {
    if (!data_) {
        data_ = std::make_unique<CQPDefaultCalendarProp>();
    }
    return *data_;
}

bool CQPDefaultCalendar::IsWorkingDay(int32_t day) {
    return day >= 0 && day <= 6 && GetData().working[static_cast<size_t>(day)];
}

void CQPDefaultCalendar::SetWorkingDay(int32_t day, bool working) {
    if (day >= 0 && day <= 6) {
        GetData().working[static_cast<size_t>(day)] = working;
    }
}

bool CQPDefaultCalendar::AddWorkingInterval(double start, double end) {
    if (hmp::framework::NearlyEqual(start, end)) {
        return true;
    }
    auto& intervals = GetData().intervals;
    auto position = intervals.begin();
    for (auto it = intervals.begin(); it != intervals.end(); ++it) {
        // Both comparisons are strict, so 0.5 to 0.52 is accepted beside 0.3333 to 0.5, while 0.4
        // to 0.52 is refused.
        if (end > it->start && start < it->end) {
            return true;
        }
        // The new interval goes behind the last one that ends at or before its start; with none,
        // it goes to the front.
        if (it->end <= start) {
            position = it + 1;
        }
    }
    intervals.insert(position, SQPWorkingInterval{start, end});
    return false;
}

int32_t CQPDefaultCalendar::GetWorkingIntervalCount() {
    return static_cast<int32_t>(GetData().intervals.size());
}

SQPWorkingInterval CQPDefaultCalendar::GetWorkingInterval(int32_t i) {
    const auto& intervals = GetData().intervals;
    return i >= 0 && static_cast<size_t>(i) < intervals.size() ? intervals[static_cast<size_t>(i)]
                                                               : SQPWorkingInterval{};
}

void CQPDefaultCalendar::Serialize(CZRArch& archive) {
    CQPDefaultCalendarProp& data = GetData();
    if (archive.IsStoring()) {
        archive << static_cast<int32_t>(data.intervals.size());
        for (const SQPWorkingInterval& interval : data.intervals) {
            archive << interval.start << interval.end;
        }
        for (bool working : data.working) {
            archive << working;
        }
        return;
    }
    int32_t count = 0;
    archive >> count;
    if (!archive.CheckCount(count, 16)) {
        return;
    }
    CQPDefaultCalendarProp loaded;
    // A new record already holds the two built-in intervals; without this they would stay ahead of
    // the loaded ones.
    loaded.intervals.clear();
    for (int32_t i = 0; i < count; ++i) {
        SQPWorkingInterval interval;
        archive >> interval.start >> interval.end;
        loaded.intervals.push_back(interval);
    }
    for (bool& working : loaded.working) {
        archive >> working;
    }
    // The week is replaced only after the last flag was read without failure.
    if (!archive.IsFailed()) {
        data = std::move(loaded);
    }
}

void CQPDefaultCalendar::ApplyTo(IQPCalendarMS& calendar) {
    if (const char16_t* name =
            GetStringManager()->GetText(hmp::services::texts::KernelWorkspaceCalendarName)) {
        calendar.SetName(name);
    }
    for (int32_t day = 0; day < 7; ++day) {
        calendar.SetWeekDayWorking(day, IsWorkingDay(day));
        calendar.ClearWeekDayIntervals(day);
        // Days off receive the intervals too; only their working flag differs.
        for (const SQPWorkingInterval& interval : GetData().intervals) {
            calendar.AddWeekDayInterval(day, interval.start, interval.end);
        }
    }
}

CQPDefaultCalendar& GetApplicationDefaultCalendar() {
    static CQPDefaultCalendar calendar;
    return calendar;
}
