#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// One stretch of working time within a day, as fractions of the day (8:00 is 1/3).
struct SQPWorkingInterval {
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const SQPWorkingInterval&, const SQPWorkingInterval&) = default;
};

// The definition of one day: a week day of a calendar or one excepted date.
struct SQPCalendarDay {
    bool isDefault = true;  // take the definition from the base calendar (week days only)
    bool isWorking = false;
    std::vector<SQPWorkingInterval> intervals;  // start order, never overlapping or touching
};

namespace hmp::model {

// A governing excepted day found along a calendar's base chain.
struct ExceptedDayRef {
    int32_t day = 0;  // whole-day number
    const SQPCalendarDay* record = nullptr;
};

// Whole-day number of a date (truncated toward zero); none when it is not finite or does not
// fit an int32, which is outside the model.
inline std::optional<int32_t> WholeDayNumber(double date) {
    // The dates whose truncation fits; false for NaN and the infinities.
    constexpr double kBelow = static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0;
    constexpr double kAbove = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
    if (!(date > kBelow && date < kAbove)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(date);  // truncates toward zero
}

// Week-day index, 0 Sunday to 6 Saturday, of a whole-day number: (n mod 7) - 1 with the
// truncated remainder, plus 7 when negative. Day 1 (31 December 1899) is a Sunday.
constexpr int WeekDayIndexOfDay(int64_t day) {
    const int index = static_cast<int>(day % 7) - 1;
    return index < 0 ? index + 7 : index;
}

// Week-day index of a date through its whole-day number; -1 for a date outside the model.
int WeekDayIndex(double date);

// The record that answers for days outside the model or week days out of range.
const SQPCalendarDay& NonWorkingDay();

}  // namespace hmp::model

// What the working-time arithmetic reads of a calendar.
class IQPCalendarMSGetData {
public:
    virtual ~IQPCalendarMSGetData() = default;

    // True when at least one resolved week day is working and has an interval.
    virtual bool HasWorkingTime() const = 0;
    // The excepted day that governs the date along the base chain, else its resolved week day.
    virtual const SQPCalendarDay& GetDayFor(double date) const = 0;

    // The two below let long walks skip ordinary weeks: every day that no excepted day governs
    // is its resolved week day, so a run of such days repeats the week.

    // The calendar's week day 0..6, resolved through the base chain unless ownOnly.
    virtual const SQPCalendarDay& GetWeekDay(int day, bool ownOnly) const = 0;
    // Appends the excepted days that govern the days first..last (whole-day numbers), ascending,
    // each with the record that governs it.
    virtual void GetExceptedDaysBetween(int32_t first, int32_t last,
                                        std::vector<hmp::model::ExceptedDayRef>& out) const = 0;
};
