/*
 * Works out what a date or a week day means for a calendar, from its own data first and then from
 * its base calendars. The getters come down to GetWeekDay and FindExceptedDayNumber, which climb
 * the chain through WalkChain, and GetDayFor joins the two by letting an excepted day win over the
 * week day. Data and base links are only read here, through the two virtual getters of the derived
 * object. References and pointers handed out lead into those records, so they must not be kept
 * across a change to them.
 */
#include "model/scheduling/calendar_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmp::model {

// A date without a whole-day number gives -1, an index for which GetWeekDay answers the shared
// non-working day.
int WeekDayIndex(double date) {
    const auto day = WholeDayNumber(date);
    return day ? WeekDayIndexOfDay(*day) : -1;
}

// One constant day serves the lookups that fail, so they can return a reference that stays valid.
const SQPCalendarDay& NonWorkingDay() {
    static const SQPCalendarDay day{false, false, {}};
    return day;
}

// An interval cannot cross midnight: 0.9 to 0.1 fails start < end and has to be split over two
// days.
bool IsValidWorkingInterval(double start, double end) {
    return std::isfinite(start) && std::isfinite(end) && start >= 0.0 && end <= 1.0 && start < end;
}

// With 0.33-0.5 in the day, adding 0.5-0.6 is refused because the ends touch, while 0.55-0.6 goes
// in behind it. The whole list is checked before the insert, so a refusal leaves the day as it
// was.
bool InsertWorkingInterval(SQPCalendarDay& day, double start, double end) {
    auto position = day.intervals.begin();
    for (auto it = day.intervals.begin(); it != day.intervals.end(); ++it) {
        if (it->start <= end && it->end >= start) {
            return false;
        }
        // The list is in start order without overlaps, so the last interval wholly before the new
        // one marks the place to insert.
        if (it->end < start) {
            position = it + 1;
        }
    }
    day.intervals.insert(position, SQPWorkingInterval{start, end});
    return true;
}

namespace {

bool SameIntervals(const SQPCalendarDay& a, const SQPCalendarDay& b) {
    return a.intervals == b.intervals;
}

// Visits the calendar and each base up the chain until visit returns true. A base that was
// passed already ends the chain, so a looping chain is cut where it closes.
template <class Visit>
void WalkChain(const CQPCalendarResolver& first, Visit&& visit) {
    constexpr size_t kInline = 8;  // real chains are one or two long
    std::array<const CQPCalendarResolver*, kInline> seenInline{};
    std::vector<const CQPCalendarResolver*> seenMore;
    size_t count = 0;
    // Calendars are told apart by address. The first eight are kept in the array, so a chain of
    // usual length allocates nothing; later ones go to the vector.
    auto seen = [&](const CQPCalendarResolver* cal) {
        for (size_t i = 0; i < std::min(count, kInline); ++i) {
            if (seenInline[i] == cal) {
                return true;
            }
        }
        return std::find(seenMore.begin(), seenMore.end(), cal) != seenMore.end();
    };
    // The check comes before the visit, so no calendar is visited twice: A with base B with base A
    // visits A and B, then stops.
    for (const CQPCalendarResolver* cal = &first; cal != nullptr && !seen(cal);
         cal = cal->GetBaseResolver()) {
        if (count < kInline) {
            seenInline[count] = cal;
        } else {
            seenMore.push_back(cal);
        }
        ++count;
        if (visit(*cal)) {
            return;
        }
    }
}

}  // namespace

}  // namespace hmp::model

using hmp::model::ExceptedDayRef;

bool CQPCalendarMSData::IsEqual(const CQPCalendarMSData& other) const {
    if (name != other.name || exceptedDays.size() != other.exceptedDays.size() ||
        baseCalendarId != other.baseCalendarId) {
        return false;
    }
    for (size_t i = 0; i < weekDays.size(); ++i) {
        const SQPCalendarDay& a = weekDays[i];
        const SQPCalendarDay& b = other.weekDays[i];
        if (a.isDefault != b.isDefault || a.isWorking != b.isWorking ||
            !hmp::model::SameIntervals(a, b)) {
            return false;
        }
    }
    // The sizes were found equal above, so b cannot run past its end while a is still inside. Both
    // maps are sorted by day number, which makes the pairwise comparison enough.
    for (auto a = exceptedDays.begin(), b = other.exceptedDays.begin(); a != exceptedDays.end();
         ++a, ++b) {
        if (a->first != b->first || a->second.isWorking != b->second.isWorking ||
            !hmp::model::SameIntervals(a->second, b->second)) {
            return false;
        }
    }
    return true;
}

void CQPCalendarMSData::CopyFrom(const CQPCalendarMSData& other) {
    if (this != &other) {
        *this = other;
    }
}

void CQPCalendarMSData::ClearExceptedDays() {
    exceptedDays.clear();
}

// Only the resolved week counts: a calendar whose working time lies solely in excepted days
// answers false, as does one whose working days have no intervals.
bool CQPCalendarResolver::HasWorkingTime() const {
    for (int day = 0; day < 7; ++day) {
        const SQPCalendarDay& record = GetWeekDay(day, false);
        if (record.isWorking && !record.intervals.empty()) {
            return true;
        }
    }
    return false;
}

const SQPCalendarDay& CQPCalendarResolver::GetDayFor(double date) const {
    const auto day = hmp::model::WholeDayNumber(date);
    if (!day) {
        return hmp::model::NonWorkingDay();
    }
    // An excepted day found anywhere up the chain beats even the calendar's own week day: if the
    // base excepts a certain Monday, that date follows the base although this calendar defines its
    // own Mondays.
    if (const SQPCalendarDay* excepted = FindExceptedDayNumber(*day, false)) {
        return *excepted;
    }
    return GetWeekDay(hmp::model::WeekDayIndexOfDay(*day), false);
}

const SQPCalendarDay& CQPCalendarResolver::GetWeekDay(int day, bool ownOnly) const {
    if (day < 0 || day > 6) {
        return hmp::model::NonWorkingDay();
    }
    // The calendar's own day, when it has one, without walking the chain.
    const SQPCalendarDay& own = GetCalendarData().weekDays[static_cast<size_t>(day)];
    if (!own.isDefault || ownOnly) {
        return own;
    }
    // The walk visits at least this calendar, so result is set before it is read. When each day
    // passed is marked default, the record of the last calendar reached answers.
    const SQPCalendarDay* result = nullptr;
    hmp::model::WalkChain(*this, [&](const CQPCalendarResolver& cal) {
        result = &cal.GetCalendarData().weekDays[static_cast<size_t>(day)];
        return !result->isDefault || ownOnly;
    });
    return *result;
}

const SQPCalendarDay* CQPCalendarResolver::FindExceptedDay(double date, bool ownOnly) const {
    const auto day = hmp::model::WholeDayNumber(date);
    return day ? FindExceptedDayNumber(*day, ownOnly) : nullptr;
}

const SQPCalendarDay* CQPCalendarResolver::FindExceptedDayNumber(int32_t day, bool ownOnly) const {
    const SQPCalendarDay* result = nullptr;
    hmp::model::WalkChain(*this, [&](const CQPCalendarResolver& cal) {
        const auto& days = cal.GetCalendarData().exceptedDays;
        if (auto it = days.find(day); it != days.end()) {
            result = &it->second;
            return true;
        }
        // With ownOnly the walk ends after the first calendar; otherwise it climbs until one has
        // the day.
        return ownOnly;
    });
    return result;
}

void CQPCalendarResolver::GetExceptedDaysBetween(int32_t first, int32_t last,
                                                 std::vector<ExceptedDayRef>& out) const {
    if (first > last) {
        return;
    }
    // Results are appended behind what the caller already has in out. The place is kept as an
    // index because push_back may move the elements and invalidate iterators.
    const size_t begin = out.size();
    size_t calendars = 0;
    hmp::model::WalkChain(*this, [&](const CQPCalendarResolver& cal) {
        const auto& days = cal.GetCalendarData().exceptedDays;
        const size_t middle = out.size();
        for (auto it = days.lower_bound(first); it != days.end() && it->first <= last; ++it) {
            out.push_back(ExceptedDayRef{it->first, &it->second});
        }
        // A stable merge keeps the nearer calendar's day first where both have the date.
        if (calendars++ > 0 && middle != out.size()) {
            std::inplace_merge(
                out.begin() + static_cast<std::ptrdiff_t>(begin),
                out.begin() + static_cast<std::ptrdiff_t>(middle), out.end(),
                [](const ExceptedDayRef& a, const ExceptedDayRef& b) { return a.day < b.day; });
        }
        return false;
    });
    // With own days 10 and 12 and base days 10 and 11, the merge gives 10 own, 10 base, 11, 12;
    // unique keeps the first of equal days, so the own 10 remains.
    if (calendars > 1) {
        auto end = std::unique(
            out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [](const ExceptedDayRef& a, const ExceptedDayRef& b) { return a.day == b.day; });
        out.erase(end, out.end());
    }
}

bool CQPCalendarResolver::HasBaseLoop() const {
    const CQPCalendarResolver* last = this;
    hmp::model::WalkChain(*this, [&](const CQPCalendarResolver& cal) {
        last = &cal;
        return false;
    });
    // The walk stops before the end of the chain only where a base was passed already.
    return last->GetBaseResolver() != nullptr;
}

bool CQPCalendarResolver::IsWeekDayDefault(int day) const {
    return day >= 0 && day <= 6 && GetBaseResolver() != nullptr &&
           GetCalendarData().weekDays[static_cast<size_t>(day)].isDefault;
}

bool CQPCalendarResolver::IsWeekDayWorking(int day) const {
    return GetWeekDay(day, false).isWorking;
}

// Intervals are counted even when the day is not working, unlike in GetDateIntervalCount: a
// non-working Sunday that holds two intervals gives 2 here and 0 there.
int32_t CQPCalendarResolver::GetWeekDayIntervalCount(int day) const {
    return static_cast<int32_t>(GetWeekDay(day, false).intervals.size());
}

SQPWorkingInterval CQPCalendarResolver::GetWeekDayInterval(int day, int32_t i) const {
    const auto& intervals = GetWeekDay(day, false).intervals;
    return i >= 0 && static_cast<size_t>(i) < intervals.size() ? intervals[static_cast<size_t>(i)]
                                                               : SQPWorkingInterval{};
}

bool CQPCalendarResolver::IsExceptedDayWorking(double date) const {
    const SQPCalendarDay* day = FindExceptedDay(date, false);
    return day != nullptr && day->isWorking;
}

int32_t CQPCalendarResolver::GetExceptedDayIntervalCount(double date) const {
    const SQPCalendarDay* day = FindExceptedDay(date, false);
    return day != nullptr && day->isWorking ? static_cast<int32_t>(day->intervals.size()) : 0;
}

SQPWorkingInterval CQPCalendarResolver::GetExceptedDayInterval(double date, int32_t i) const {
    const SQPCalendarDay* day = FindExceptedDay(date, false);
    if (day == nullptr || !day->isWorking || i < 0 ||
        static_cast<size_t>(i) >= day->intervals.size()) {
        return {};
    }
    return day->intervals[static_cast<size_t>(i)];
}

bool CQPCalendarResolver::IsWorkingDate(double date) const {
    return GetDayFor(date).isWorking;
}

int32_t CQPCalendarResolver::GetDateIntervalCount(double date) const {
    const SQPCalendarDay& day = GetDayFor(date);
    return day.isWorking ? static_cast<int32_t>(day.intervals.size()) : 0;
}

SQPWorkingInterval CQPCalendarResolver::GetDateInterval(double date, int32_t i) const {
    const SQPCalendarDay& day = GetDayFor(date);
    if (!day.isWorking || i < 0 || static_cast<size_t>(i) >= day.intervals.size()) {
        return {};
    }
    return day.intervals[static_cast<size_t>(i)];
}

// If A has base B and B has base C, giving C the base A walks A, B, C and finds this calendar.
// HasBaseLoop then covers a loop further up that does not include this calendar.
bool CQPCalendarResolver::WouldLoopWithBase(const CQPCalendarResolver* base) const {
    if (base == nullptr) {
        return false;
    }
    bool loop = false;
    hmp::model::WalkChain(*base, [&](const CQPCalendarResolver& cal) {
        loop = &cal == this;
        return loop;
    });
    return loop || base->HasBaseLoop();
}
