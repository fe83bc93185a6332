#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/scheduling/calendar_types.h"

// Working-time arithmetic over a calendar's days. Amounts are in days of 24 working hours; dates
// are OLE dates. A calendar object forwards its eight arithmetic operations here.
namespace hmp::model {

// An amount at or below this counts as used up.
inline constexpr double kWorkStopTolerance = 0.00001;

// Pieces of working time counted by an operation: start -> end (dates, or fractions of the day
// for GetWorkingTimeInDay).
using WorkingTimeCollector = std::map<double, double>;

// finish := start plus work of working time. False when the calendar has no working time (finish
// stays start); a negative work subtracts, a work of 0 answers start at once.
bool AddWorkingTime(const IQPCalendarMSGetData& calendar, double start, double work, double& finish,
                    WorkingTimeCollector* collector = nullptr);

// work := the working time from start to finish. False when start lies after finish or the
// calendar has no working time.
bool GetWorkingTimeBetween(const IQPCalendarMSGetData& calendar, double start, double finish,
                           double& work, WorkingTimeCollector* collector = nullptr);

// start := finish minus work of working time; the mirror image of AddWorkingTime.
bool SubtractWorkingTime(const IQPCalendarMSGetData& calendar, double finish, double work,
                         double& start, WorkingTimeCollector* collector = nullptr);

// The first working moment at or after date; the end of an interval counts as working.
double GetNextWorkingMoment(const IQPCalendarMSGetData& calendar, double date);
// The last working moment at or before date; the start of an interval counts as working.
double GetPreviousWorkingMoment(const IQPCalendarMSGetData& calendar, double date);

// The record that governs the date's day, as calendar.GetDayFor answers; under a pin, read from
// the pinned week and the excepted days fetched so far.
const SQPCalendarDay& GetDayFor(const IQPCalendarMSGetData& calendar, double date);

// Start of the first / end of the last interval of the date's day; 0 when it has none.
double GetDayStart(const IQPCalendarMSGetData& calendar, double date);
double GetDayFinish(const IQPCalendarMSGetData& calendar, double date);

// Working time of the date's day, cut to [from, to] where useFrom / useTo ask for it.
double GetWorkingTimeInDay(const IQPCalendarMSGetData& calendar, double date, double from,
                           double to, bool useFrom, bool useTo,
                           WorkingTimeCollector* collector = nullptr);

// While a pin lives, the operations on its calendar read the calendar's week once, at the first
// of them, instead of resolving it through the base calendars each time. For a run of arithmetic
// that changes no calendar (the project recalculation); pins nest and keep their weeks read.
class WeekPin {
public:
    explicit WeekPin(const IQPCalendarMSGetData* calendar);
    // For a run that may change calendars: the week is read again once the count behind
    // `changes`, which moves with every change of a calendar, has moved since the last reading.
    WeekPin(const IQPCalendarMSGetData* calendar, const uint64_t* changes);
    ~WeekPin();
    WeekPin(const WeekPin&) = delete;
    WeekPin& operator=(const WeekPin&) = delete;

private:
    // False for a calendar pinned already: the outermost pin serves it.
    bool pushed_ = false;
};

// Pins on several calendars, each pinned once, released innermost first.
class WeekPins {
public:
    WeekPins() = default;
    ~WeekPins();
    WeekPins(const WeekPins&) = delete;
    WeekPins& operator=(const WeekPins&) = delete;

    // Nothing for a null calendar or one this set pins already.
    void Add(const IQPCalendarMSGetData* calendar, const uint64_t* changes = nullptr);
    size_t Size() const { return calendars_.size(); }

private:
    std::vector<const IQPCalendarMSGetData*> calendars_;
    std::vector<std::unique_ptr<WeekPin>> pins_;
};

}  // namespace hmp::model
