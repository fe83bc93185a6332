// Rounding and stepping dates on the time scale's grid, and the cell around a date.

#include <algorithm>
#include <cmath>

#include "framework/services/date_time.h"
#include "gantt/time_scale.h"
#include "gantt/time_scale_grid_p.h"

namespace hmp::gantt::grid {

namespace {

// Units per day as exact fractions: numerator and denominator.
constexpr int64_t kPerDayNum[9] = {1, 1, 1, 1, 1, 1, 1, 24, 1440};
constexpr int64_t kPerDayDen[9] = {372, 186, 93, 31, 10, 7, 1, 1, 1};
// February of a common year sets several of these: its last third runs from the 21st to the 28th,
// 8 days, the first quarter has 31 + 28 + 31 = 90 and the first half year 181.
constexpr double kShortestDays[9] = {365, 181, 90, 28, 8, 7, 1, 1.0 / 24, 1.0 / 1440};

// Far past any date the framework splits; keeps years in range for absurd steps.
constexpr int64_t kYearLimit = 10000000;

int64_t DayNumber(const CZRDateTime& fields) {
    CZRDateTime midnight = fields;
    // With the time cleared the OLE value is whole, so the cast below cuts nothing off, before day
    // 0 as well.
    midnight.hour = midnight.minute = midnight.second = 0;
    return static_cast<int64_t>(midnight.ToOleDate());
}

double MakeDate(int64_t year, int64_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                int32_t second = 0) {
    CZRDateTime fields;
    // The clamp must come before the narrowing: a huge step count can push a 64-bit year past
    // int32_t.
    fields.year = static_cast<int32_t>(std::clamp(year, -kYearLimit, kYearLimit));
    fields.month = static_cast<int32_t>(month);
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return fields.ToOleDate();
}

// The date of a day number with a time of day.
double DayDate(int64_t day, int32_t hour, int32_t minute, int32_t second) {
    // Going through the fields matters before day 0, where an OLE time fraction counts away from
    // zero: -1.25 is 06:00 on day -1, so adding hours / 24 to the day would give another time.
    CZRDateTime fields;
    fields.FromOleDate(static_cast<double>(day));
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return fields.ToOleDate();
}

int64_t ThirdOf(int32_t day) {
    // Days 1 to 10 give 0 and 11 to 20 give 1; the cap keeps day 31, which divides to 3, in the
    // last third.
    return std::min<int64_t>((day - 1) / 10, 2);
}

}  // namespace

double UnitsPerDay(int32_t unit) {
    const int32_t u = UnitIndex(unit);
    return static_cast<double>(kPerDayNum[u]) / static_cast<double>(kPerDayDen[u]);
}

int64_t NominalRatio(int32_t coarse, int32_t fine) {
    const int32_t c = UnitIndex(coarse);
    const int32_t f = UnitIndex(fine);
    // Cross-multiplying keeps the ratio in integers until one truncating division: years over
    // months is 372 / 31 = 12, months over weeks 31 / 7 = 4.
    return (kPerDayNum[f] * kPerDayDen[c]) / (kPerDayDen[f] * kPerDayNum[c]);
}

double ShortestDays(int32_t unit) {
    return kShortestDays[UnitIndex(unit)];
}

int64_t SlotOf(int32_t unit, double date, int32_t weekStart) {
    CZRDateTime f;
    f.FromOleDate(date);
    const int64_t year = f.year;
    const int64_t month = f.month - 1;
    switch (UnitIndex(unit)) {
        case kQPUnitYears:
            return year;
        case kQPUnitHalfYears:
            return 2 * year + month / 6;
        case kQPUnitQuarters:
            return 4 * year + month / 3;
        case kQPUnitMonths:
            return 12 * year + month;
        case kQPUnitThirdsOfMonths:
            return 36 * year + 3 * month + ThirdOf(f.day);
        case kQPUnitWeeks: {
            const int64_t ws = FloorMod(weekStart, 7);
            // Goes back to the week's first day, so the division below is exact. With Monday weeks
            // (ws 1), Thursday, OLE day 5, goes back 3 days to day 2, and (2 - 1 - 1) / 7 is slot
            // 0.
            const int64_t first = DayNumber(f) - FloorMod(f.dayOfWeek - ws, 7);
            return FloorDiv(first - 1 - ws, 7);
        }
        case kQPUnitHours:
            // Built from the split fields, not from the fraction, so slots keep rising with time
            // before day 0: 06:00 on day -1 is -24 + 6 = -18.
            return DayNumber(f) * 24 + f.hour;
        case kQPUnitMinutes:
            return DayNumber(f) * 1440 + f.hour * 60 + f.minute;
        default:
            return DayNumber(f);
    }
}

double SlotStart(int32_t unit, int64_t slot) {
    switch (UnitIndex(unit)) {
        case kQPUnitYears:
            return MakeDate(slot, 1, 1);
        case kQPUnitHalfYears:
            return MakeDate(FloorDiv(slot, 2), FloorMod(slot, 2) * 6 + 1, 1);
        case kQPUnitQuarters:
            return MakeDate(FloorDiv(slot, 4), FloorMod(slot, 4) * 3 + 1, 1);
        case kQPUnitMonths:
            return MakeDate(FloorDiv(slot, 12), FloorMod(slot, 12) + 1, 1);
        case kQPUnitThirdsOfMonths: {
            // Splits the 36 thirds of a year: r = 4 is month 4 / 3 + 1 = 2 and day 1 * 10 + 1 =
            // 11, so 11 February. The floor versions keep r in 0..35 for negative slots too.
            const int64_t r = FloorMod(slot, 36);
            return MakeDate(FloorDiv(slot, 36), r / 3 + 1, static_cast<int32_t>(r % 3) * 10 + 1);
        }
        default:
            return static_cast<double>(slot);
    }
}

// Picks dates away from the slot's edges where the unit has room, so a small error in the double
// cannot land in a neighbouring slot. The days used, 5, 15 and 25, exist in every month.
double DateInSlot(int32_t unit, int64_t slot, int32_t weekStart) {
    switch (UnitIndex(unit)) {
        case kQPUnitYears:
            return MakeDate(slot, 6, 15);
        case kQPUnitHalfYears:
            return MakeDate(FloorDiv(slot, 2), FloorMod(slot, 2) * 6 + 3, 15);
        case kQPUnitQuarters:
            return MakeDate(FloorDiv(slot, 4), FloorMod(slot, 4) * 3 + 2, 15);
        case kQPUnitMonths:
            return MakeDate(FloorDiv(slot, 12), FloorMod(slot, 12) + 1, 15);
        case kQPUnitThirdsOfMonths: {
            const int64_t r = FloorMod(slot, 36);
            return MakeDate(FloorDiv(slot, 36), r / 3 + 1, static_cast<int32_t>(r % 3) * 10 + 5);
        }
        case kQPUnitWeeks:
            // Midnight of the week's fourth day.
            return static_cast<double>(1 + FloorMod(weekStart, 7) + 7 * slot + 3);
        case kQPUnitHours:
            return DayDate(FloorDiv(slot, 24), static_cast<int32_t>(FloorMod(slot, 24)), 30, 0);
        case kQPUnitMinutes: {
            const int64_t r = FloorMod(slot, 1440);
            return DayDate(FloorDiv(slot, 1440), static_cast<int32_t>(r / 60),
                           static_cast<int32_t>(r % 60), 30);
        }
        default:
            return static_cast<double>(slot);
    }
}

}  // namespace hmp::gantt::grid

using hmp::gantt::grid::FloorDiv;
using hmp::gantt::grid::FloorMod;
using hmp::gantt::grid::SlotOf;
using hmp::gantt::grid::SlotStart;

void CQPTimeScale::RoundDate(int32_t unit, int32_t count, double& date, int32_t weekStart) {
    if (!std::isfinite(date)) {
        return;
    }
    // A count of 0 or less acts as 1, which also keeps the divisions and the remainder below off
    // zero.
    const int64_t c = std::max(count, 1);
    const double cd = static_cast<double>(c);
    // count x trunc((value + 0.5) / count): the nearest boundary of a grid of count units.
    const auto nearest = [c, cd](double value) {
        return c * static_cast<int64_t>(std::trunc((value + 0.5) / cd));
    };
    CZRDateTime f;
    f.FromOleDate(date);
    const double year = f.year;
    const double month = f.month - 1;
    switch (unit) {
        case kQPUnitYears:
            date = SlotStart(unit, nearest(year));
            return;
        case kQPUnitHalfYears:
            // The month adds a fraction of a half year, so the second part of each half moves up:
            // April gives 3 / 6 + 0.5 = 1, that is 1 July, while March stays at 1 January.
            // Quarters work alike, with March going to 1 April. Years, months and thirds pass
            // whole numbers and therefore go to the start of their own unit when count is 1.
            date = SlotStart(unit, nearest(2.0 * year + month / 6.0));
            return;
        case kQPUnitQuarters:
            date = SlotStart(unit, nearest(4.0 * year + month / 3.0));
            return;
        case kQPUnitMonths:
            date = SlotStart(unit, nearest(12.0 * year + month));
            return;
        case kQPUnitThirdsOfMonths: {
            const double third = f.day < 11 ? 0.0 : (f.day < 21 ? 1.0 : 2.0);
            date = SlotStart(unit, nearest(36.0 * year + 3.0 * month + third));
            return;
        }
        case kQPUnitWeeks: {
            // Sunday weeks count from OLE day 1 (Sunday 31 December 1899); other weeks from the
            // first later day that is their week start.
            const double anchor = 1.0 + static_cast<double>(FloorMod(weekStart, 7));
            // With Monday weeks and count 1 the anchor is 2: Thursday, day 5, gives 3 / 7 + 0.5 =
            // 0.93 and goes back to day 2, Friday, day 6, gives 1.07 and goes on to day 9.
            date = 7.0 * cd * std::trunc(((date - anchor) / 7.0 + 0.5) / cd) + anchor;
            return;
        }
        case kQPUnitDays:
            // The half is half a day whatever the count: with count 2, 45001.4 goes to 45000 and
            // 45001.6 to 45002.
            date = cd * std::trunc((date + 0.5) / cd);
            return;
        case kQPUnitHours:
        case kQPUnitMinutes: {
            const int64_t perDay = unit == kQPUnitHours ? 24 : 1440;
            const int64_t perSlot = unit == kQPUnitHours ? 24 : 60;
            // Only a count that divides the day's hours or the hour's minutes makes a grid that
            // starts afresh at each midnight.
            if (perSlot % c != 0) {
                return;
            }
            const double slots = static_cast<double>(perDay / c);
            const double day = std::trunc(date);
            // Rounds the time of day alone. With 15 minutes there are 96 slots: 10:08 is 40.53,
            // plus 0.5 truncates to 41, which is 10:15.
            date = day + std::trunc(slots * (date - day) + 0.5) / slots;
            return;
        }
        default:
            return;
    }
}

void CQPTimeScale::StepDate(int32_t unit, int32_t n, double& date, int32_t weekStart) {
    if (!std::isfinite(date)) {
        return;
    }
    const int32_t u = hmp::gantt::grid::UnitIndex(unit);
    // The result is the start of a unit, so the day and time are lost: 17 March plus 2 months is 1
    // May, and n = 0 gives 1 March. Weeks and finer units go to the framework's function, whose
    // leading :: is needed because this member hides the name.
    if (u <= kQPUnitThirdsOfMonths) {
        // Month-based units by their index, so a step of any size costs the same.
        date = SlotStart(u, SlotOf(u, date, weekStart) + n);
        return;
    }
    ::StepDate(u, n, date, weekStart);
}

bool CQPTimeScale::GetCellAround(double date, double& cellStart, double& cellEnd) const {
    const int32_t unit = bottomUnit_;
    const int32_t count = std::max(bottomCount_, 1);
    const int32_t ws = weekStart_;
    double v = startDate_;
    // The grid hangs on the rounded start date, not on slot 0, so cells of several units line up
    // with the chart's left edge.
    RoundDate(unit, count, v, ws);
    // The k-th boundary of the walk from v by count units: stepping depends only on the slot
    // a date lies in, so a date inside the slot before (after) stands for the boundary.
    const int64_t s0 = SlotOf(unit, v, ws);
    const auto boundary = [&](int64_t k) {
        if (k == 0) {
            return v;
        }
        // With s0 = 100 and count 3, k = 2 steps 3 on from slot 103 to 106, and k = -2 steps 3
        // back from 97 to 94. Any k thus costs one step.
        const int64_t from = s0 + (k > 0 ? k - 1 : k + 1) * count;
        double d = hmp::gantt::grid::DateInSlot(unit, from, ws);
        StepDate(unit, k > 0 ? count : -count, d, ws);
        return d;
    };
    // The boundary at or before the date: estimated from the slots, settled by comparison.
    int64_t k = FloorDiv(SlotOf(unit, date, ws) - s0, count);
    // The estimate is corrected down first, then up, by at most four cells each way, so the search
    // ends whatever the date.
    for (int i = 0; i < 4 && boundary(k) > date; ++i) {
        --k;
    }
    for (int i = 0; i < 4 && boundary(k + 1) <= date; ++i) {
        ++k;
    }
    // With day cells and a start of 45000, date 45002 gives 45002 to 45003, but date 45000 gives
    // 44999 to 45000.
    if (v < date) {
        cellStart = boundary(k);
        cellEnd = cellStart;
        StepDate(unit, count, cellEnd, ws);
    } else {
        const double atOrBefore = boundary(k);
        // A date inside a cell before the start takes the next boundary as its end: 44998.5 gives
        // 44998 to 44999.
        cellEnd = atOrBefore == date ? atOrBefore : boundary(k + 1);
        cellStart = cellEnd;
        StepDate(unit, -count, cellStart, ws);
    }
    return true;
}
