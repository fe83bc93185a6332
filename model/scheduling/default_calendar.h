#pragma once
// The application's default working week, a preference from which the standard calendar of
// every new project document is filled.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/scheduling/calendar_types.h"

class CZRArch;
class IQPCalendarMS;

class CQPDefaultCalendarProp {
public:
    std::array<bool, 7> working{false, true, true, true, true, true, false};  // Sunday first
    std::vector<SQPWorkingInterval> intervals{{0.3333333333333333, 0.5},
                                              {0.5416666666666666, 0.7083333333333334}};
};

class CQPDefaultCalendar {
public:
    // The record, created on first use.
    CQPDefaultCalendarProp& GetData();
    bool IsWorkingDay(int32_t day);
    void SetWorkingDay(int32_t day, bool working);
    // True when the interval was refused: empty, or overlapping one already there (touching is
    // allowed here).
    bool AddWorkingInterval(double start, double end);
    int32_t GetWorkingIntervalCount();
    SQPWorkingInterval GetWorkingInterval(int32_t i);
    // The interval count and intervals, then the seven working flags. A load that fails leaves
    // the week as it was.
    void Serialize(CZRArch& archive);

    // Fills a new document's standard calendar: the keyed name, then each week day's working
    // flag and intervals.
    void ApplyTo(IQPCalendarMS& calendar);

private:
    std::unique_ptr<CQPDefaultCalendarProp> data_;
};

// The process's one default calendar.
CQPDefaultCalendar& GetApplicationDefaultCalendar();
