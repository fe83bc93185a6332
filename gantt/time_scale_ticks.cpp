// The working side of the time scale: ticks and their labels, snapping bar ends to working
// time, and the scroll model.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/services/date_time.h"
#include "framework/services/numeric.h"
#include "gantt/time_scale.h"
#include "gantt/time_scale_grid_p.h"
#include "model/scheduling/calendar_ms_interface.h"

namespace {

// Indexed by the half (0 or 1) and the quarter (0 to 3) of the year in FormatTickLabel, so four
// entries are enough.
constexpr const char* kOrdinals[] = {"1st", "2nd", "3rd", "4th"};
constexpr const char* kLongMonths[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kShortWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// No screen needs more; a caller's absurd x range stops here.
constexpr size_t kTickLimit = size_t{1} << 20;

// Absorbs rounding where working time is compared with zero and where a time of day is compared
// with the calendar's day start or finish.
constexpr double kWorkTolerance = hmp::framework::kEqualTolerance;

// Turns one byte into one UTF-16 unit, which is right for the ASCII labels built here but would
// garble multi-byte text.
std::u16string Widen(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c != '\0'; ++c) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

// In OLE dates the whole part is the day and the size of the fraction is the time, also before day
// zero: -1.25 is 06:00 on day -1, and truncating gives 0.25 where floor would give 0.75.
double TimeOfDay(double date) {
    return std::fabs(date - std::trunc(date));
}

}  // namespace

// --- ticks -------------------------------------------------------------------------------

void CQPTimeScale::BuildTicks(std::vector<QPTimeScaleTick>& top,
                              std::vector<QPTimeScaleTick>& bottom, double leftX,
                              double rightX) const {
    BuildTierTicks(top, topUnit_, -1, leftX, rightX);
    BuildTierTicks(bottom, bottomUnit_, bottomCount_, leftX, rightX);
}

void CQPTimeScale::BuildTierTicks(std::vector<QPTimeScaleTick>& ticks, int32_t unit, int32_t count,
                                  double leftX, double rightX) const {
    // The count -1 marks the top tier, so it must be read before the next line raises it to 1.
    // That clamp also keeps the grid division below from dividing by zero.
    const bool topTier = count == -1;
    count = std::max(count, 1);
    ticks.clear();
    const auto append = [&](double date) {
        QPTimeScaleTick tick;
        tick.date = date;
        tick.x = DateToX(date);
        FormatTickLabel(tick.label, date, unit, topTier);
        ticks.push_back(std::move(tick));
    };

    // The first tick: the grid of count units at or before the left edge, then the start of
    // its unit (for weeks the week-start day).
    const double perDay = UnitsPerDay(unit);
    const double cd = static_cast<double>(count);
    double date = XToDate(leftX);
    // A left edge that converts to no finite date falls back to the start date, so the grid has a
    // date to begin from.
    if (!std::isfinite(date)) {
        date = startDate_;
    }
    // Rounds down to a multiple of count units counted from date zero, not from leftX. With day
    // units and a count of 3, 45001.6 becomes 3 * floor(15000.53) = 45000, and scrolling within
    // that cell keeps the same first tick.
    date = cd * std::floor(date * perDay / cd) / perDay;
    StepDate(unit, 0, date, weekStart_);
    append(date);

    // The narrowest width a cell can have, so that span / cellX below gives an upper bound on the
    // cells even for units of varying length such as months.
    const double cellX = XPerDay() * hmp::gantt::grid::ShortestDays(unit) * cd;
    const double span = rightX - ticks.front().x;
    // The conditions are negated so that NaN fails them too. A range ending at or before the first
    // tick, or a scale without a positive width, leaves just that first tick.
    if (!(span > 0.0) || !(cellX > 0.0) || !std::isfinite(cellX)) {
        return;
    }
    // At most one tick more than the range from the first tick to rightX holds cells, even
    // where dates stop moving (at the far ends of the calendar).
    const double cells = std::ceil(span / cellX * (1.0 + 1e-9));
    // Compared as doubles before the cast, because converting a value too large for size_t is
    // undefined. A span of 100 with cells of at least 30 gives 4 cells and so at most 5 ticks.
    const size_t limit =
        cells >= static_cast<double>(kTickLimit) ? kTickLimit : static_cast<size_t>(cells) + 1;
    // Unless a limit stops it, the loop ends with a tick at or beyond rightX, which closes the
    // last visible cell.
    while (ticks.size() < limit && rightX > ticks.back().x) {
        double next = date;
        StepDate(unit, count, next, weekStart_);
        // A step that does not move forward, or gives NaN, ends the tier instead of adding the
        // same tick until the limit.
        if (!(next > date)) {
            break;
        }
        date = next;
        append(date);
    }
}

// Builds the label in a local buffer and widens it at the end. The top tier gets the fuller
// wording and the bottom tier a short one; a unit out of range leaves the text empty.
void CQPTimeScale::FormatTickLabel(std::u16string& text, double date, int32_t unit, bool topTier) {
    text.clear();
    if (unit < 0 || unit >= kUnitCount) {
        return;
    }
    CZRDateTime f;
    f.FromOleDate(date);
    const int32_t m = f.month - 1;  // 0..11
    // Divisions by the month's index, so that every month of a half year or quarter names it
    // (tick dates fall on their first month).
    const int32_t half = m / 6;
    // For August m is 7, so half is 1 and quarter is 2: "2nd Half" and "3rd Quarter" in the top
    // tier, "H2" and "Qtr 3" in the bottom one.
    const int32_t quarter = m / 3;
    const int32_t year = f.year;
    char buffer[64];
    switch (unit) {
        case kQPUnitYears:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%04d", year);
            } else {
                // FloorMod keeps the two digits non-negative for years below zero as well; 2005
                // gives '05.
                std::snprintf(buffer, sizeof buffer, " '%02d",
                              static_cast<int32_t>(hmp::gantt::grid::FloorMod(year, 100)));
            }
            break;
        case kQPUnitHalfYears:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%s Half %04d", kOrdinals[half], year);
            } else {
                std::snprintf(buffer, sizeof buffer, "H%d", half + 1);
            }
            break;
        case kQPUnitQuarters:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%s Quarter %04d", kOrdinals[quarter], year);
            } else {
                std::snprintf(buffer, sizeof buffer, "Qtr %d", quarter + 1);
            }
            break;
        case kQPUnitMonths:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%s %04d", kLongMonths[m], year);
            } else {
                std::snprintf(buffer, sizeof buffer, "%s", kShortMonths[m]);
            }
            break;
        case kQPUnitThirdsOfMonths:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%02d %s", f.day, kLongMonths[m]);
            } else {
                // Days 1 to 10 give B, 11 to 20 give M, and the rest of the month, whatever its
                // length, gives E.
                std::snprintf(buffer, sizeof buffer, "%s",
                              f.day <= 10 ? "B" : (f.day <= 20 ? "M" : "E"));
            }
            break;
        case kQPUnitWeeks:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%02d %s %04d", f.day, kShortMonths[m], year);
            } else {
                std::snprintf(buffer, sizeof buffer, "%02d.%02d", f.day, f.month);
            }
            break;
        case kQPUnitDays:
            if (topTier) {
                // dayOfWeek counts from Sunday as 0 while the table starts at Monday: 0 becomes
                // index 6, "Sun", and 1 becomes index 0, "Mon".
                std::snprintf(buffer, sizeof buffer, "%s %02d %s",
                              kShortWeekdays[(f.dayOfWeek + 6) % 7], f.day, kShortMonths[m]);
            } else {
                std::snprintf(buffer, sizeof buffer, "%02d", f.day);
            }
            break;
        case kQPUnitHours:
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%02d:%02d", f.hour, f.minute);
            } else {
                std::snprintf(buffer, sizeof buffer, "%02d", f.hour);
            }
            break;
        default:  // minutes
            if (topTier) {
                std::snprintf(buffer, sizeof buffer, "%02d:%02d", f.hour, f.minute);
            } else {
                std::snprintf(buffer, sizeof buffer, "%02d", f.minute);
            }
            break;
    }
    text = Widen(buffer);
}

// --- working time ------------------------------------------------------------------------

bool CQPTimeScale::HasNoWork(double from, double to) const {
    double work = 0.0;
    // Without a calendar, or when its query fails, the answer is false, so the snapping methods
    // treat an unknown span as working and leave the date alone.
    return calendar_ != nullptr && calendar_->GetWorkingTimeBetween(from, to, work, nullptr) &&
           work <= kWorkTolerance;
}

bool CQPTimeScale::IsNonWorkingSpan(double from, double to) const {
    return HasNoWork(from, to);
}

double CQPTimeScale::SnapStartToWorkingTime(double date) const {
    if (calendar_ == nullptr || !std::isfinite(date)) {
        return date;
    }
    if (bottomUnit_ == kQPUnitDays) {
        const double firstWork = calendar_->GetDayStart(date);
        // With work starting at 08:00, a start at 06:00 (45000.25) moves back to midnight, 45000,
        // so the bar fills the day cell from its left edge; a start at noon stays.
        return TimeOfDay(date) <= firstWork + kWorkTolerance ? std::trunc(date) : date;
    }
    if (bottomUnit_ == kQPUnitHours) {
        double cellStart = 0.0;
        double cellEnd = 0.0;
        GetCellAround(date, cellStart, cellEnd);
        // A cell wholly without work pushes the start to its end. Otherwise, if just the part
        // before the date is free of work, the start moves back to the cell's edge: with work from
        // 08:30, a start at 08:30 in the cell from 08:00 to 09:00 becomes 08:00.
        if (HasNoWork(cellStart, cellEnd)) {
            return cellEnd;
        }
        return HasNoWork(cellStart, date) ? cellStart : date;
    }
    return date;
}

double CQPTimeScale::SnapEndToWorkingTime(double date) const {
    if (calendar_ == nullptr || !std::isfinite(date)) {
        return date;
    }
    if (bottomUnit_ == kQPUnitDays) {
        // The finish must be above zero, or the test below would hold for every time of day. With
        // a finish at 17:00, an end at 18:00 (45000.75) moves to the next midnight, 45001.
        const double lastWork = calendar_->GetDayFinish(date);
        return lastWork > 0.0 && TimeOfDay(date) >= lastWork - kWorkTolerance
                   ? std::trunc(date + 1.0)
                   : date;
    }
    if (bottomUnit_ == kQPUnitHours) {
        double cellStart = 0.0;
        double cellEnd = 0.0;
        GetCellAround(date, cellStart, cellEnd);
        // Mirrors the start: an end in a cell without work retreats to the cell's start, and an
        // end with no work left after it in its cell extends to the cell's end.
        if (HasNoWork(cellStart, cellEnd)) {
            return cellStart;
        }
        return HasNoWork(date, cellEnd) ? cellEnd : date;
    }
    return date;
}

// --- scroll model ------------------------------------------------------------------------

void CQPTimeScale::UpdateLayout() {
    double first = 0.0;
    double last = 0.0;
    GetRoundedRange(first, last);
    const double perDay = XPerDay();
    // x counts from the rounded range start.
    double left = 0.0;
    double right = (last - first) * perDay;
    // A negative x scale makes the right edge negative, so the edges are swapped to keep left at
    // or below right.
    if (left > right) {
        std::swap(left, right);
    }
    frame_.left = left;
    frame_.right = right;
    // With a rounded start of 45000, a start date of 45003 and 20 x units per day, this is 60.
    // OnScroll inverts the same formula.
    scroll_.x = (startDate_ - first) * perDay;
}

// Kind 0 takes x as an absolute scroll position. Kinds 1 and 2 use x just for its direction
// against the scroll position last set by UpdateLayout, an equal x counting as forward. Other
// kinds change nothing, and x is returned as given.
double CQPTimeScale::OnScroll(int32_t kind, double x) {
    switch (kind) {
        case 0:
            SetStartDate(GetRoundedRangeStart() + x / XPerDay());
            break;
        case 1:
        case 2:
            if (x < scroll_.x) {
                StepBack(kind == 2);
            } else {
                StepForward(kind == 2);
            }
            break;
        default:
            break;
    }
    return x;
}
