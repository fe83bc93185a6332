#pragma once
// OLE dates: doubles counting days since 30 December 1899, the fraction being the time of
// day (for dates before that day the fraction counts away from zero). CZRDateTime splits
// them into calendar fields with integer Julian-day arithmetic.

#include <cstdint>
#include <string>

class CZRDateTime {
public:
    int32_t year = 0;       // proleptic Gregorian
    int32_t month = 0;      // 1..12 (ToOleDate also takes -10..0: months before January)
    int32_t day = 0;        // 1..31
    int32_t hour = 0;       // 0..23, 24 when the seconds carried into a new day
    int32_t minute = 0;     // 0..59
    int32_t second = 0;     // 0..59
    int32_t dayOfWeek = 0;  // 0 Sunday .. 6 Saturday

    void Clear();
    // Today's date in the user's time zone, at 00:00.
    void SetToToday();
    void FromOleDate(double date);
    double ToOleDate() const;
    void UpdateDayOfWeek();
};

// Period kinds of StepDate.
enum EZRDateStep : int32_t {
    kStepYear = 0,
    kStepHalfYear = 1,
    kStepQuarter = 2,
    kStepMonth = 3,
    kStepTenDays = 4,
    kStepWeek = 5,
    kStepDay = 6,
    kStepHour = 7,
    kStepMinute = 8,
};

// Moves `date` to the start of the period `count` periods after (before, when negative) the
// one holding it; count 0 gives the start of the current period. `weekStart` is the first day
// of a week (0 Sunday .. 6 Saturday). An unknown kind leaves the date unchanged.
void StepDate(int32_t kind, int32_t count, double& date, int32_t weekStart);

// Date forms of FormatOleDate.
enum EZRDateForm : int32_t { kDateFormLong = 0, kDateFormShort = 1 };

// Writes the date part of `date` in the user's long (0) or short (1) date format, taken from
// the user's locale (LC_ALL, LC_TIME or LANG). `text` is empty when formatting fails.
void FormatOleDate(std::u16string& text, int32_t form, double date);

namespace hmp::framework {

// While one lives on the thread, FormatOleDate reads the locale variables once, at the first
// call inside the outermost scope, instead of on every call. For loops that format many dates
// and set no locale variable meanwhile; scopes nest.
class DateLocaleScope {
public:
    DateLocaleScope();
    ~DateLocaleScope();
    DateLocaleScope(const DateLocaleScope&) = delete;
    DateLocaleScope& operator=(const DateLocaleScope&) = delete;
};

}  // namespace hmp::framework
