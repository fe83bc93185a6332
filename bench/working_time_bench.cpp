// Adding a short and a long amount of working time on a derived calendar with many excepted days.
#include <benchmark/benchmark.h>

#include "model/scheduling/calendar_data.h"
#include "model/scheduling/working_time.h"

namespace {

constexpr double kMonday = 44998.0;  // 13 March 2023
constexpr double kWorkingDay = 8.0 / 24.0;

// A standard week as base; the derived calendar follows it. 500 excepted days in all, spread
// over the span the long walk crosses: holidays on the base calendar, and on the derived one
// days off and working Saturdays by turns.
struct Calendars {
    CQPCalendarMSData baseData;
    CQPCalendarMSData derivedData;
    hmp::model::CalendarDataResolver base{baseData};
    hmp::model::CalendarDataResolver derived{derivedData, &base};

    Calendars() {
        derivedData.baseCalendarId = 1;
        for (int day = 0; day < 7; ++day) {
            SQPCalendarDay& record = baseData.weekDays[static_cast<size_t>(day)];
            record = SQPCalendarDay{false, day >= 1 && day <= 5, {}};
            hmp::model::InsertWorkingInterval(record, 8.0 / 24, 12.0 / 24);
            hmp::model::InsertWorkingInterval(record, 13.0 / 24, 17.0 / 24);
        }
        const int32_t first = static_cast<int32_t>(kMonday);
        for (int i = 0; i < 250; ++i) {
            baseData.exceptedDays[first + 3 + 12 * i] = SQPCalendarDay{};
            const int32_t own = first + 9 + 12 * i;
            if (i % 2 == 0) {
                derivedData.exceptedDays[own] = SQPCalendarDay{};
            } else {
                const int32_t saturday = own + (6 - hmp::model::WeekDayIndexOfDay(own));
                SQPCalendarDay day{true, true, {}};
                hmp::model::InsertWorkingInterval(day, 9.0 / 24, 13.0 / 24);
                derivedData.exceptedDays[saturday] = day;
            }
        }
    }
};

void AddWorkingDays(benchmark::State& state) {
    static const Calendars calendars;
    const double work = static_cast<double>(state.range(0)) * kWorkingDay;
    double finish = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            hmp::model::AddWorkingTime(calendars.derived, kMonday + 8.0 / 24, work, finish));
        benchmark::DoNotOptimize(finish);
    }
    state.counters["calendar_days"] = finish - kMonday;
}
BENCHMARK(AddWorkingDays)->Arg(2)->Arg(2000);

void SubtractWorkingDays(benchmark::State& state) {
    static const Calendars calendars;
    const double work = static_cast<double>(state.range(0)) * kWorkingDay;
    const double finish = kMonday + 3000 + 17.0 / 24;
    double start = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            hmp::model::SubtractWorkingTime(calendars.derived, finish, work, start));
        benchmark::DoNotOptimize(start);
    }
    state.counters["calendar_days"] = finish - start;
}
BENCHMARK(SubtractWorkingDays)->Arg(2)->Arg(2000);

}  // namespace
