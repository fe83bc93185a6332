#pragma once
// Arithmetic on the time scale's grid of units: unit lookups that never leave their tables,
// and the index of the unit ("slot") holding a date, on which the stepping of dates depends
// alone.

#include <cstdint>

namespace hmp::gantt::grid {

inline int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

// A unit outside 0..8 counts as Days.
inline int32_t UnitIndex(int32_t unit) {
    return unit >= 0 && unit <= 8 ? unit : 6;
}

double UnitsPerDay(int32_t unit);
// trunc(units per day of `fine` / units per day of `coarse`), computed exactly.
int64_t NominalRatio(int32_t coarse, int32_t fine);
// The shortest real length of a unit in days (a month of 28 days, a third of 8, ...).
double ShortestDays(int32_t unit);

// The index of the unit holding the date (years, half years, ... counted from year 0; weeks
// from OLE day 1 + week start; days, hours and minutes from OLE day 0), as the framework's date
// stepping sees it: two dates of one slot step to the same dates.
int64_t SlotOf(int32_t unit, double date, int32_t weekStart);
// 00:00 on the first day of a slot of a month-based unit (Years .. Thirds of months).
double SlotStart(int32_t unit, int64_t slot);
// A date inside the slot.
double DateInSlot(int32_t unit, int64_t slot, int32_t weekStart);

}  // namespace hmp::gantt::grid
