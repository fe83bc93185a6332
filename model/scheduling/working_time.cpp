#include "model/scheduling/working_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/scheduling/calendar_data.h"

// The walks follow the calendar day by day, but a run of days that no excepted day governs
// repeats the resolved week, so such a run is taken at once with the running sums of the week's
// working time. Days are only taken so where each is counted in full (a start before the day, a
// finish after its end) and where more than a day's work is left afterwards, so the day on which
// a walk ends and the pieces it counts are those of the plain day walk; the amounts differ from it
// only in the rounding of their sums.
//
// A date is compared with an interval's bounds as dates (day + bound): a date built as
// day + 13/24 is then exactly 13:00, where its time of day (date - day) can round below it.

namespace hmp::model {
namespace {

constexpr int64_t kFirstDay = std::numeric_limits<int32_t>::min();
constexpr int64_t kLastDay = std::numeric_limits<int32_t>::max();
constexpr int64_t kLargestWindow = int64_t{1} << 24;

// The resolved week of a calendar, with running sums of its days' working time so that any run
// of ordinary days is measured at once.
struct Week {
    std::array<const SQPCalendarDay*, 7> days{};
    std::array<double, 22> sums{};  // sums[k]: the days with indices 0..k-1, taken mod 7
    double total = 0.0;             // working time of one whole week
    double longestDay = 0.0;
    bool usable = false;          // valid intervals and some working time: walks make progress
    bool hasWorkingTime = false;  // the calendar's own answer, read with the week

    const SQPCalendarDay& Day(int64_t day) const { return *days[WeekDayIndexOfDay(day)]; }

    // Working time of the `count` ordinary days from `first` on, each counted whole.
    double Amount(int64_t first, int64_t count) const {
        const auto index = static_cast<size_t>(WeekDayIndexOfDay(first));
        const auto part = static_cast<size_t>(count % 7);
        return static_cast<double>(count / 7) * total + (sums[index + part] - sums[index]);
    }

    // The most ordinary days, at most `limit`, from `first` on (forward) or up to `first`
    // (backward) whose working time stays below `budget`.
    int64_t DaysWithin(int64_t first, int64_t limit, double budget, bool forward) const {
        if (!(budget > 0.0) || limit <= 0) {
            return 0;
        }
        if (Amount(forward ? first : first - limit + 1, limit) < budget) {
            return limit;  // the usual case far from the end of a walk
        }
        int64_t weeks = limit / 7;
        const double byWork = std::floor(budget / total);
        if (byWork < static_cast<double>(weeks)) {
            weeks = static_cast<int64_t>(byWork);
        }
        while (weeks > 0 && static_cast<double>(weeks) * total >= budget) {
            --weeks;
        }
        int64_t count = 7 * weeks;
        const int64_t most = std::min(limit, count + 6);
        while (count < most && Amount(forward ? first : first - count, count + 1) < budget) {
            ++count;
        }
        return count;
    }
};

Week LoadWeek(const IQPCalendarMSGetData& calendar) {
    Week week;
    week.hasWorkingTime = calendar.HasWorkingTime();
    bool valid = true;
    std::array<double, 7> amounts{};
    for (int index = 0; index < 7; ++index) {
        const SQPCalendarDay& day = calendar.GetWeekDay(index, false);
        week.days[static_cast<size_t>(index)] = &day;
        if (!day.isWorking) {
            continue;
        }
        for (const SQPWorkingInterval& interval : day.intervals) {
            valid = valid && IsValidWorkingInterval(interval.start, interval.end);
            amounts[static_cast<size_t>(index)] += interval.end - interval.start;
        }
        week.longestDay = std::max(week.longestDay, amounts[static_cast<size_t>(index)]);
    }
    for (size_t k = 1; k < week.sums.size(); ++k) {
        week.sums[k] = week.sums[k - 1] + amounts[(k - 1) % 7];
    }
    week.total = week.sums[7];
    week.usable = valid && week.total > 0.0 && std::isfinite(week.total);
    return week;
}

// The excepted days of a pinned calendar over the range of days fetched so far: a walk under a pin
// reads them here instead of through the base chain each time.
struct ExceptedCache {
    std::vector<ExceptedDayRef> days;
    int64_t first = 0;
    int64_t last = -1;
    bool loaded = false;

    // The cached days within first..last, fetching the range (joined to the one held) when it is
    // not held whole. A later fetch moves the days: the span holds until the next call.
    std::span<const ExceptedDayRef> Between(const IQPCalendarMSGetData& calendar, int64_t from,
                                            int64_t to) {
        if (!loaded || from < first || to > last) {
            if (loaded) {
                from = std::min(from, first);
                to = std::max(to, last);
            }
            days.clear();
            calendar.GetExceptedDaysBetween(static_cast<int32_t>(from), static_cast<int32_t>(to),
                                            days);
            first = from;
            last = to;
            loaded = true;
        }
        const auto byDay = [](const ExceptedDayRef& ref, int64_t day) { return ref.day < day; };
        const auto begin = std::lower_bound(days.begin(), days.end(), from, byDay);
        const auto end = std::lower_bound(begin, days.end(), to + 1, byDay);
        return {begin, end};
    }
};

// The pinned calendars of this thread, innermost last, each with its week once read.
struct PinnedWeek {
    const IQPCalendarMSGetData* calendar = nullptr;
    const uint64_t* changes = nullptr;  // null: the calendar does not change while pinned
    uint64_t loadedAt = 0;              // *changes when the week was read
    bool loaded = false;
    Week week;
    ExceptedCache excepted;

    // The record of the day when the cached excepted days cover it; null when they do not.
    const SQPCalendarDay* HeldDay(int64_t day) const {
        if (!excepted.loaded || day < excepted.first || day > excepted.last) {
            return nullptr;
        }
        if (!excepted.days.empty()) {
            const auto it = std::lower_bound(
                excepted.days.begin(), excepted.days.end(), day,
                [](const ExceptedDayRef& ref, int64_t value) { return ref.day < value; });
            if (it != excepted.days.end() && it->day == day) {
                return it->record;
            }
        }
        return &week.Day(day);
    }
};
thread_local std::vector<PinnedWeek> pinned;

// The last two calendars found pinned, latest first: walks ask for the same one or two
// calendars many times in a row. Plain pointers into `pinned`, forgotten whenever a pin comes or
// goes, so no lookup has to touch the vector itself.
struct PinHits {
    std::array<PinnedWeek*, 2> pins{};
    void Forget() { pins = {}; }
};
thread_local PinHits hits;

// The outermost pin of the calendar, as it stands; null when the calendar is not pinned.
PinnedWeek* OutermostPin(const IQPCalendarMSGetData& calendar) {
    PinnedWeek* const first = hits.pins[0];
    if (first != nullptr && first->calendar == &calendar) {
        return first;
    }
    PinnedWeek* const second = hits.pins[1];
    if (second != nullptr && second->calendar == &calendar) {
        hits.pins = {second, first};
        return second;
    }
    for (PinnedWeek& pin : pinned) {
        if (pin.calendar == &calendar) {
            hits.pins = {&pin, first};
            return &pin;
        }
    }
    return nullptr;
}

bool IsPinned(const IQPCalendarMSGetData& calendar) {
    return OutermostPin(calendar) != nullptr;
}

// The outermost pin of the calendar (whose promise covers the inner ones), its week and excepted
// days read again when the calendar changed since; null when the calendar is not pinned.
[[gnu::noinline]] void LoadPin(PinnedWeek& pin, const IQPCalendarMSGetData& calendar) {
    pin.week = LoadWeek(calendar);
    pin.excepted = ExceptedCache();
    pin.loaded = true;
    pin.loadedAt = pin.changes != nullptr ? *pin.changes : 0;
}

inline PinnedWeek* FindPin(const IQPCalendarMSGetData& calendar) {
    PinnedWeek* pin = hits.pins[0];
    if (pin == nullptr || pin->calendar != &calendar) {
        pin = OutermostPin(calendar);
        if (pin == nullptr) {
            return nullptr;
        }
    }
    if (!pin->loaded || (pin->changes != nullptr && *pin->changes != pin->loadedAt)) {
        LoadPin(*pin, calendar);
    }
    return pin;
}

// The excepted days a walk passes, fetched a window at a time; under a pin, from the pin's cache.
class ExceptedDays {
public:
    // pin: the calendar's pin as FindPin answers it. The first window starts at origin, the day
    // the walk starts on, even when the walk asks for a later day first: the windows, which bound
    // the runs of days taken at once, are the same however the first day was counted.
    ExceptedDays(const IQPCalendarMSGetData& calendar, PinnedWeek* pin, int64_t window,
                 int64_t origin)
        : calendar_(calendar),
          window_(std::clamp<int64_t>(window, 32, kLargestWindow)),
          pin_(pin),
          origin_(origin) {}

    // The first excepted day at or after day, or the day after the fetched window.
    int64_t NextFrom(int64_t day) {
        if (!loaded_ || day < first_ || day > last_) {
            const int64_t from = loaded_ || day < origin_ ? day : origin_;
            Load(from, std::min(from + window_, kLastDay));
            position_ = 0;
        }
        while (position_ < Count() && days_[Index()].day < day) {
            ++position_;
        }
        return position_ < Count() ? days_[Index()].day : last_ + 1;
    }

    // The last excepted day at or before day, or the day before the fetched window.
    int64_t PreviousFrom(int64_t day) {
        if (!loaded_ || day < first_ || day > last_) {
            const int64_t to = loaded_ || day > origin_ ? day : origin_;
            Load(std::max(to - window_, kFirstDay), to);
            position_ = Count() - 1;
        }
        while (position_ >= 0 && days_[Index()].day > day) {
            --position_;
        }
        return position_ >= 0 ? days_[Index()].day : first_ - 1;
    }

    // The record of the day that NextFrom or PreviousFrom just answered.
    const SQPCalendarDay& Record() const { return *days_[Index()].record; }

private:
    void Load(int64_t first, int64_t last) {
        if (pin_ != nullptr) {
            days_ = pin_->excepted.Between(calendar_, first, last);
        } else {
            own_.clear();
            calendar_.GetExceptedDaysBetween(static_cast<int32_t>(first),
                                             static_cast<int32_t>(last), own_);
            days_ = own_;
        }
        first_ = first;
        last_ = last;
        loaded_ = true;
        window_ = std::min(window_ * 2, kLargestWindow);
    }
    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(days_.size()); }
    size_t Index() const { return static_cast<size_t>(position_); }

    const IQPCalendarMSGetData& calendar_;
    int64_t window_;
    PinnedWeek* pin_;
    int64_t origin_;
    std::vector<ExceptedDayRef> own_;
    std::span<const ExceptedDayRef> days_;
    int64_t first_ = 0;
    int64_t last_ = -1;
    bool loaded_ = false;
    std::ptrdiff_t position_ = 0;
};

// Days a walk of this much work is likely to cross, to size the first window.
int64_t WindowFor(double work, const Week& week) {
    const double weeks = work / week.total;
    if (!(weeks < static_cast<double>(kLargestWindow))) {
        return kLargestWindow;
    }
    return 7 * static_cast<int64_t>(weeks) + 14;
}

// Puts every interval of the ordinary days first..last into the collector.
void CollectWholeDays(const Week& week, int64_t first, int64_t last,
                      WorkingTimeCollector& collector) {
    for (int64_t day = first; day <= last; ++day) {
        const SQPCalendarDay& record = week.Day(day);
        if (!record.isWorking) {
            continue;
        }
        const double d = static_cast<double>(day);
        for (const SQPWorkingInterval& interval : record.intervals) {
            collector.insert_or_assign(d + interval.start, d + interval.end);
        }
    }
}

void AddInDay(const SQPCalendarDay& record, int64_t day, double start, double& rest, double& finish,
              WorkingTimeCollector* collector) {
    if (!record.isWorking) {
        return;
    }
    const double d = static_cast<double>(day);
    const double t = start - d;
    for (const SQPWorkingInterval& interval : record.intervals) {
        if (rest <= kWorkStopTolerance) {
            break;
        }
        if (d + interval.end <= start) {
            continue;
        }
        const double from = start > d + interval.start ? t : interval.start;
        finish = d + interval.end;
        rest = rest - (interval.end - from);
        if (rest <= kWorkStopTolerance) {
            finish = d + interval.end + rest;
        }
        if (collector != nullptr) {
            collector->insert_or_assign(d + from, finish);
        }
    }
}

void SubtractInDay(const SQPCalendarDay& record, int64_t day, double finish, double& rest,
                   double& start, WorkingTimeCollector* collector) {
    if (!record.isWorking) {
        return;
    }
    const double d = static_cast<double>(day);
    const double t = finish - d;
    for (auto it = record.intervals.rbegin(); it != record.intervals.rend(); ++it) {
        if (rest <= kWorkStopTolerance) {
            break;
        }
        if (d + it->start >= finish) {
            continue;
        }
        const double to = finish < d + it->end ? t : it->end;
        start = d + it->start;
        rest = rest - (to - it->start);
        if (rest <= kWorkStopTolerance) {
            start = d + it->start - rest;
        }
        if (collector != nullptr) {
            collector->insert_or_assign(start, d + to);
        }
    }
}

void MeasureInDay(const SQPCalendarDay& record, int64_t day, double start, double finish,
                  double& work, WorkingTimeCollector* collector) {
    if (!record.isWorking) {
        return;
    }
    const double d = static_cast<double>(day);
    for (const SQPWorkingInterval& interval : record.intervals) {
        if (d + interval.end <= start) {
            continue;
        }
        if (d + interval.start >= finish) {
            break;
        }
        const double from = start > d + interval.start ? start - d : interval.start;
        const double to = finish < d + interval.end ? finish - d : interval.end;
        work += to - from;
        if (collector != nullptr) {
            collector->insert_or_assign(d + from, d + to);
        }
    }
}

// The walks below take the calendar's week as read by the caller: from the calendar's pin (then
// also given) or read for this one call. Under a pin, the first day is read from the pin's cached
// excepted days where they hold it, so that an amount used up within that day needs no window of
// excepted days; the walk goes on from the next day otherwise, as the day-by-day loop would.

bool AddWalk(const IQPCalendarMSGetData& calendar, const Week& week, PinnedWeek* pin, double start,
             double work, double& finish, WorkingTimeCollector* collector) {
    if (!week.hasWorkingTime) {
        return false;
    }
    const auto firstDay = WholeDayNumber(start);
    // An endless amount or a week without usable working time would never be used up.
    if (!firstDay || !std::isfinite(work) || !week.usable) {
        return false;
    }
    double rest = work;
    double result = start;
    int64_t day = *firstDay;
    if (pin != nullptr && !(start - static_cast<double>(day) < 0.0)) {
        if (const SQPCalendarDay* record = pin->HeldDay(day)) {
            AddInDay(*record, day, start, rest, result, collector);
            ++day;
        }
    }
    if (rest > kWorkStopTolerance) {
        ExceptedDays excepted(calendar, pin, WindowFor(work, week), *firstDay);
        while (rest > kWorkStopTolerance) {
            if (day > kLastDay) {
                return false;
            }
            const int64_t nextExcepted = excepted.NextFrom(day);
            if (nextExcepted == day) {
                AddInDay(excepted.Record(), day, start, rest, result, collector);
                ++day;
                continue;
            }
            if (start - static_cast<double>(day) < 0.0) {
                const int64_t count = week.DaysWithin(
                    day, nextExcepted - day, rest - kWorkStopTolerance - week.longestDay, true);
                if (count > 0) {
                    if (collector != nullptr) {
                        CollectWholeDays(week, day, day + count - 1, *collector);
                    }
                    rest -= week.Amount(day, count);
                    day += count;
                    continue;
                }
            }
            AddInDay(week.Day(day), day, start, rest, result, collector);
            ++day;
        }
    }
    finish = result;
    return true;
}

bool SubtractWalk(const IQPCalendarMSGetData& calendar, const Week& week, PinnedWeek* pin,
                  double finish, double work, double& start, WorkingTimeCollector* collector) {
    if (!week.hasWorkingTime) {
        return false;
    }
    const auto lastDay = WholeDayNumber(finish);
    if (!lastDay || !std::isfinite(work) || !week.usable) {
        return false;
    }
    double rest = work;
    double result = finish;
    int64_t day = *lastDay;
    if (pin != nullptr && !(finish - static_cast<double>(day) > 1.0)) {
        if (const SQPCalendarDay* record = pin->HeldDay(day)) {
            SubtractInDay(*record, day, finish, rest, result, collector);
            --day;
        }
    }
    if (rest > kWorkStopTolerance) {
        ExceptedDays excepted(calendar, pin, WindowFor(work, week), *lastDay);
        while (rest > kWorkStopTolerance) {
            if (day < kFirstDay) {
                return false;
            }
            const int64_t previousExcepted = excepted.PreviousFrom(day);
            if (previousExcepted == day) {
                SubtractInDay(excepted.Record(), day, finish, rest, result, collector);
                --day;
                continue;
            }
            if (finish - static_cast<double>(day) > 1.0) {
                const int64_t count =
                    week.DaysWithin(day, day - previousExcepted,
                                    rest - kWorkStopTolerance - week.longestDay, false);
                if (count > 0) {
                    if (collector != nullptr) {
                        CollectWholeDays(week, day - count + 1, day, *collector);
                    }
                    rest -= week.Amount(day - count + 1, count);
                    day -= count;
                    continue;
                }
            }
            SubtractInDay(week.Day(day), day, finish, rest, result, collector);
            --day;
        }
    }
    start = result;
    return true;
}

bool MeasureWalk(const IQPCalendarMSGetData& calendar, const Week& week, PinnedWeek* pin,
                 double start, double finish, double& work, WorkingTimeCollector* collector) {
    if (!week.hasWorkingTime) {
        return false;
    }
    const auto firstDay = WholeDayNumber(start);
    const auto finishDay = WholeDayNumber(finish);
    if (!firstDay || !finishDay || !week.usable) {
        return false;
    }
    // The last day that lies wholly before the finish.
    const int64_t lastWholeDay = static_cast<int64_t>(std::ceil(finish)) - 2;
    double total = 0.0;
    int64_t day = *firstDay;
    if (pin != nullptr && !(start - static_cast<double>(day) < 0.0)) {
        if (const SQPCalendarDay* record = pin->HeldDay(day)) {
            MeasureInDay(*record, day, start, finish, total, collector);
            ++day;
        }
    }
    if (static_cast<double>(day) <= finish) {
        ExceptedDays excepted(calendar, pin, static_cast<int64_t>(*finishDay) - *firstDay + 1,
                              *firstDay);
        while (static_cast<double>(day) <= finish) {
            const int64_t nextExcepted = excepted.NextFrom(day);
            if (nextExcepted == day) {
                MeasureInDay(excepted.Record(), day, start, finish, total, collector);
                ++day;
                continue;
            }
            if (start - static_cast<double>(day) < 0.0 && day <= lastWholeDay) {
                const int64_t count = std::min(nextExcepted - day, lastWholeDay - day + 1);
                if (collector != nullptr) {
                    CollectWholeDays(week, day, day + count - 1, *collector);
                }
                total += week.Amount(day, count);
                day += count;
                continue;
            }
            MeasureInDay(week.Day(day), day, start, finish, total, collector);
            ++day;
        }
    }
    work = total;
    return true;
}

// The first working moment of the day at or after date; nullopt when the day has none.
std::optional<double> NextMomentInDay(const SQPCalendarDay& record, int64_t day, double date) {
    if (!record.isWorking) {
        return std::nullopt;
    }
    const double d = static_cast<double>(day);
    for (const SQPWorkingInterval& interval : record.intervals) {
        if (date <= d + interval.end) {
            return date < d + interval.start ? d + interval.start : date;
        }
    }
    return std::nullopt;
}

// The last working moment of the day at or before date; nullopt when the day has none.
std::optional<double> PreviousMomentInDay(const SQPCalendarDay& record, int64_t day, double date) {
    if (!record.isWorking) {
        return std::nullopt;
    }
    const double d = static_cast<double>(day);
    for (auto it = record.intervals.rbegin(); it != record.intervals.rend(); ++it) {
        if (date >= d + it->start) {
            return date > d + it->end ? d + it->end : date;
        }
    }
    return std::nullopt;
}

// Days the moment searches read from a pin's cached excepted days before they set up a window.
constexpr int64_t kHeldMomentDays = 7;

double NextMomentWalk(const IQPCalendarMSGetData& calendar, const Week& week, PinnedWeek* pin,
                      double date) {
    if (!week.hasWorkingTime) {
        return date;
    }
    const auto firstDay = WholeDayNumber(date);
    if (!firstDay || !week.usable) {
        return date;
    }
    int64_t day = *firstDay;
    if (pin != nullptr) {
        const int64_t end = std::min(day + kHeldMomentDays, kLastDay + 1);
        for (; day < end; ++day) {
            const SQPCalendarDay* record = pin->HeldDay(day);
            if (record == nullptr) {
                break;
            }
            if (const auto moment = NextMomentInDay(*record, day, date)) {
                return *moment;
            }
        }
    }
    ExceptedDays excepted(calendar, pin, 64, *firstDay);
    for (; day <= kLastDay; ++day) {
        const SQPCalendarDay& record =
            excepted.NextFrom(day) == day ? excepted.Record() : week.Day(day);
        if (const auto moment = NextMomentInDay(record, day, date)) {
            return *moment;
        }
    }
    return date;
}

double PreviousMomentWalk(const IQPCalendarMSGetData& calendar, const Week& week, PinnedWeek* pin,
                          double date) {
    if (!week.hasWorkingTime) {
        return date;
    }
    const auto lastDay = WholeDayNumber(date);
    if (!lastDay || !week.usable) {
        return date;
    }
    int64_t day = *lastDay;
    if (pin != nullptr) {
        const int64_t end = std::max(day - kHeldMomentDays, kFirstDay - 1);
        for (; day > end; --day) {
            const SQPCalendarDay* record = pin->HeldDay(day);
            if (record == nullptr) {
                break;
            }
            if (const auto moment = PreviousMomentInDay(*record, day, date)) {
                return *moment;
            }
        }
    }
    ExceptedDays excepted(calendar, pin, 64, *lastDay);
    for (; day >= kFirstDay; --day) {
        const SQPCalendarDay& record =
            excepted.PreviousFrom(day) == day ? excepted.Record() : week.Day(day);
        if (const auto moment = PreviousMomentInDay(record, day, date)) {
            return *moment;
        }
    }
    return date;
}

}  // namespace

bool AddWorkingTime(const IQPCalendarMSGetData& calendar, double start, double work, double& finish,
                    WorkingTimeCollector* collector) {
    if (work < 0.0) {
        return SubtractWorkingTime(calendar, start, -work, finish, collector);
    }
    finish = start;
    if (work == 0.0) {
        return true;
    }
    if (PinnedWeek* pin = FindPin(calendar)) {
        return AddWalk(calendar, pin->week, pin, start, work, finish, collector);
    }
    return AddWalk(calendar, LoadWeek(calendar), nullptr, start, work, finish, collector);
}

bool SubtractWorkingTime(const IQPCalendarMSGetData& calendar, double finish, double work,
                         double& start, WorkingTimeCollector* collector) {
    if (work < 0.0) {
        return AddWorkingTime(calendar, finish, -work, start, collector);
    }
    start = finish;
    if (work == 0.0) {
        return true;
    }
    if (PinnedWeek* pin = FindPin(calendar)) {
        return SubtractWalk(calendar, pin->week, pin, finish, work, start, collector);
    }
    return SubtractWalk(calendar, LoadWeek(calendar), nullptr, finish, work, start, collector);
}

bool GetWorkingTimeBetween(const IQPCalendarMSGetData& calendar, double start, double finish,
                           double& work, WorkingTimeCollector* collector) {
    work = 0.0;
    const double diff = start - finish;
    if (diff > kWorkStopTolerance) {
        return false;
    }
    if (std::fabs(diff) <= kWorkStopTolerance) {
        return true;
    }
    if (PinnedWeek* pin = FindPin(calendar)) {
        return MeasureWalk(calendar, pin->week, pin, start, finish, work, collector);
    }
    return MeasureWalk(calendar, LoadWeek(calendar), nullptr, start, finish, work, collector);
}

double GetNextWorkingMoment(const IQPCalendarMSGetData& calendar, double date) {
    if (PinnedWeek* pin = FindPin(calendar)) {
        return NextMomentWalk(calendar, pin->week, pin, date);
    }
    return NextMomentWalk(calendar, LoadWeek(calendar), nullptr, date);
}

double GetPreviousWorkingMoment(const IQPCalendarMSGetData& calendar, double date) {
    if (PinnedWeek* pin = FindPin(calendar)) {
        return PreviousMomentWalk(calendar, pin->week, pin, date);
    }
    return PreviousMomentWalk(calendar, LoadWeek(calendar), nullptr, date);
}

const SQPCalendarDay& GetDayFor(const IQPCalendarMSGetData& calendar, double date) {
    PinnedWeek* pin = FindPin(calendar);
    if (pin == nullptr) {
        return calendar.GetDayFor(date);
    }
    const auto day = WholeDayNumber(date);
    if (!day) {
        return NonWorkingDay();
    }
    if (const SQPCalendarDay* record = pin->HeldDay(*day)) {
        return *record;
    }
    // A day past the range held fetches the next stretch with it: walks go day by day.
    constexpr int64_t kStretch = 256;
    const auto found = pin->excepted.Between(calendar, std::max(*day - kStretch, kFirstDay),
                                             std::min(*day + kStretch, kLastDay));
    for (const ExceptedDayRef& ref : found) {
        if (ref.day == *day) {
            return *ref.record;
        }
    }
    return pin->week.Day(*day);
}

double GetDayStart(const IQPCalendarMSGetData& calendar, double date) {
    const SQPCalendarDay& record = GetDayFor(calendar, date);
    return record.isWorking && !record.intervals.empty() ? record.intervals.front().start : 0.0;
}

double GetDayFinish(const IQPCalendarMSGetData& calendar, double date) {
    const SQPCalendarDay& record = GetDayFor(calendar, date);
    return record.isWorking && !record.intervals.empty() ? record.intervals.back().end : 0.0;
}

double GetWorkingTimeInDay(const IQPCalendarMSGetData& calendar, double date, double from,
                           double to, bool useFrom, bool useTo, WorkingTimeCollector* collector) {
    const SQPCalendarDay& record = GetDayFor(calendar, date);
    const auto day = WholeDayNumber(date);
    if (!record.isWorking || !day) {
        return 0.0;
    }
    const double d0 = static_cast<double>(*day);
    double amount = 0.0;
    for (const SQPWorkingInterval& interval : record.intervals) {
        double s = interval.start;
        double e = interval.end;
        bool raised = false;
        if (useFrom) {
            if (d0 + e <= from) {
                continue;
            }
            if (from > d0 + s) {
                s = from - d0;
                raised = true;
            }
        }
        if (useTo) {
            if (raised ? to <= from : to <= d0 + s) {
                continue;
            }
            if (to < d0 + e) {
                e = to - d0;
            }
        }
        amount += e - s;
        if (collector != nullptr) {
            collector->insert_or_assign(s, e);
        }
    }
    return amount;
}

WeekPin::WeekPin(const IQPCalendarMSGetData* calendar) : WeekPin(calendar, nullptr) {}

WeekPin::WeekPin(const IQPCalendarMSGetData* calendar, const uint64_t* changes) {
    if (calendar == nullptr || IsPinned(*calendar)) {
        return;
    }
    PinnedWeek pin;
    pin.calendar = calendar;
    pin.changes = changes;
    pinned.push_back(std::move(pin));
    hits.Forget();
    pushed_ = true;
}

WeekPin::~WeekPin() {
    if (!pushed_) {
        return;
    }
    pinned.pop_back();
    hits.Forget();
}

WeekPins::~WeekPins() {
    while (!pins_.empty()) {
        pins_.pop_back();
    }
}

void WeekPins::Add(const IQPCalendarMSGetData* calendar, const uint64_t* changes) {
    if (calendar == nullptr ||
        std::find(calendars_.begin(), calendars_.end(), calendar) != calendars_.end()) {
        return;
    }
    calendars_.push_back(calendar);
    pins_.push_back(std::make_unique<WeekPin>(calendar, changes));
}

}  // namespace hmp::model
