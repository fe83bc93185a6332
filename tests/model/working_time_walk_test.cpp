// The fast walks against a plain day-by-day walk over randomised calendars.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "model/scheduling/calendar_data.h"
#include "model/scheduling/working_time.h"

namespace {

using hmp::model::CalendarDataResolver;
using hmp::model::kWorkStopTolerance;
using hmp::model::WorkingTimeCollector;

// One day at a time through GetDayFor, as plainly as possible.
namespace plain {

bool Add(const IQPCalendarMSGetData& cal, double start, double work, double& finish,
         WorkingTimeCollector* collector) {
    finish = start;
    if (!cal.HasWorkingTime()) {
        return false;
    }
    double rest = work;
    for (double day = std::trunc(start); rest > kWorkStopTolerance; day += 1) {
        const SQPCalendarDay& record = cal.GetDayFor(day);
        if (!record.isWorking) {
            continue;
        }
        for (const SQPWorkingInterval& i : record.intervals) {
            if (rest <= kWorkStopTolerance) {
                break;
            }
            if (day + i.end <= start) {
                continue;
            }
            const double m = start > day + i.start ? start - day : i.start;
            finish = day + i.end;
            rest -= i.end - m;
            if (rest <= kWorkStopTolerance) {
                finish = day + i.end + rest;
            }
            if (collector) {
                (*collector)[day + m] = finish;
            }
        }
    }
    return true;
}

bool Subtract(const IQPCalendarMSGetData& cal, double finish, double work, double& start,
              WorkingTimeCollector* collector) {
    start = finish;
    if (!cal.HasWorkingTime()) {
        return false;
    }
    double rest = work;
    for (double day = std::trunc(finish); rest > kWorkStopTolerance; day -= 1) {
        const SQPCalendarDay& record = cal.GetDayFor(day);
        if (!record.isWorking) {
            continue;
        }
        for (auto i = record.intervals.rbegin(); i != record.intervals.rend(); ++i) {
            if (rest <= kWorkStopTolerance) {
                break;
            }
            if (day + i->start >= finish) {
                continue;
            }
            const double end = finish < day + i->end ? finish - day : i->end;
            start = day + i->start;
            rest -= end - i->start;
            if (rest <= kWorkStopTolerance) {
                start = day + i->start - rest;
            }
            if (collector) {
                (*collector)[start] = day + end;
            }
        }
    }
    return true;
}

bool Between(const IQPCalendarMSGetData& cal, double start, double finish, double& work,
             WorkingTimeCollector* collector) {
    work = 0;
    if (start - finish > kWorkStopTolerance) {
        return false;
    }
    if (std::fabs(start - finish) <= kWorkStopTolerance) {
        return true;
    }
    if (!cal.HasWorkingTime()) {
        return false;
    }
    for (double day = std::trunc(start); day <= finish; day += 1) {
        const SQPCalendarDay& record = cal.GetDayFor(day);
        if (!record.isWorking) {
            continue;
        }
        for (const SQPWorkingInterval& i : record.intervals) {
            if (day + i.end <= start) {
                continue;
            }
            if (day + i.start >= finish) {
                break;
            }
            const double a = start > day + i.start ? start - day : i.start;
            const double b = finish < day + i.end ? finish - day : i.end;
            work += b - a;
            if (collector) {
                (*collector)[day + a] = day + b;
            }
        }
    }
    return true;
}

double Next(const IQPCalendarMSGetData& cal, double x) {
    if (!cal.HasWorkingTime()) {
        return x;
    }
    for (double day = std::trunc(x);; day += 1) {
        const SQPCalendarDay& record = cal.GetDayFor(day);
        if (record.isWorking) {
            for (const SQPWorkingInterval& i : record.intervals) {
                if (x <= day + i.end) {
                    return x < day + i.start ? day + i.start : x;
                }
            }
        }
    }
}

double Previous(const IQPCalendarMSGetData& cal, double x) {
    if (!cal.HasWorkingTime()) {
        return x;
    }
    for (double day = std::trunc(x);; day -= 1) {
        const SQPCalendarDay& record = cal.GetDayFor(day);
        if (record.isWorking) {
            for (auto i = record.intervals.rbegin(); i != record.intervals.rend(); ++i) {
                if (x >= day + i->start) {
                    return x > day + i->end ? day + i->end : x;
                }
            }
        }
    }
}

}  // namespace plain

constexpr double kOrigin = 45000.0;
constexpr int kSpan = 2400;  // days either side of the origin that excepted days fall into

class RandomCalendars {
public:
    explicit RandomCalendars(uint32_t seed) : random_(seed) {
        base_ = RandomWeek(false);
        derived_ = RandomWeek(true);
        third_ = RandomWeek(true);
        AddExceptedDays(base_, Uniform(0, 150));
        AddExceptedDays(derived_, Uniform(0, 150));
        AddExceptedDays(third_, Uniform(0, 20));
    }

    const CalendarDataResolver& Base() const { return baseCalendar_; }
    const CalendarDataResolver& Derived() const { return derivedCalendar_; }
    const CalendarDataResolver& Third() const { return thirdCalendar_; }

    int Uniform(int low, int high) { return std::uniform_int_distribution<>(low, high)(random_); }
    double Real(double low, double high) {
        return std::uniform_real_distribution<>(low, high)(random_);
    }
    // A date near the origin, on a quarter hour or anywhere.
    double Date() {
        const double day = kOrigin + Uniform(-kSpan, kSpan);
        return Uniform(0, 1) ? day + Uniform(0, 96) / 96.0 : day + Real(0, 1);
    }

private:
    SQPCalendarDay RandomDay(bool isDefault) {
        SQPCalendarDay day{isDefault, Uniform(0, 9) < 6, {}};
        const int count = Uniform(0, 3);
        for (int i = 0; i < count; ++i) {
            const int a = Uniform(0, 95);
            const int b = Uniform(a + 1, std::min(96, a + 40));
            hmp::model::InsertWorkingInterval(day, a / 96.0, b / 96.0);  // refusals are fine
        }
        return day;
    }

    CQPCalendarMSData RandomWeek(bool derived) {
        CQPCalendarMSData data;
        for (auto& day : data.weekDays) {
            day = RandomDay(derived && Uniform(0, 1) == 0);
        }
        return data;
    }

    void AddExceptedDays(CQPCalendarMSData& data, int count) {
        for (int i = 0; i < count; ++i) {
            data.exceptedDays[static_cast<int32_t>(kOrigin) + Uniform(-kSpan, kSpan)] =
                RandomDay(true);
        }
    }

    std::mt19937 random_;
    CQPCalendarMSData base_;
    CQPCalendarMSData derived_;
    CQPCalendarMSData third_;
    CalendarDataResolver baseCalendar_{base_};
    CalendarDataResolver derivedCalendar_{derived_, &baseCalendar_};
    CalendarDataResolver thirdCalendar_{third_, &derivedCalendar_};
};

// Dates agree to well under a millisecond: the walks differ only in the rounding of the sums.
constexpr double kClose = 1e-8;

void ExpectSamePieces(const WorkingTimeCollector& fast, const WorkingTimeCollector& plain) {
    ASSERT_EQ(fast.size(), plain.size());
    for (auto a = fast.begin(), b = plain.begin(); a != fast.end(); ++a, ++b) {
        ASSERT_NEAR(a->first, b->first, kClose);
        ASSERT_NEAR(a->second, b->second, kClose);
    }
}

TEST(WorkingTimeWalk, FastWalksAgreeWithTheDayByDayWalk) {
    int compared = 0;
    int withoutWorkingTime = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        RandomCalendars calendars(seed);
        for (const CalendarDataResolver* calendar :
             {&calendars.Base(), &calendars.Derived(), &calendars.Third()}) {
            if (!calendar->HasWorkingTime()) {
                ++withoutWorkingTime;
                double date = 0;
                EXPECT_FALSE(hmp::model::AddWorkingTime(*calendar, kOrigin, 5.0, date));
                continue;
            }
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " case " << i);
                const double x = calendars.Date();
                // Mostly long amounts: up to a few years of working time.
                const double work = i % 3 == 0 ? calendars.Real(0, 2) : calendars.Real(0, 200);
                const bool collect = i % 4 == 0;
                WorkingTimeCollector fastPieces, plainPieces;
                auto* fp = collect ? &fastPieces : nullptr;
                auto* pp = collect ? &plainPieces : nullptr;

                double fast = 0, plain = 0;
                ASSERT_EQ(hmp::model::AddWorkingTime(*calendar, x, work, fast, fp),
                          plain::Add(*calendar, x, work, plain, pp));
                ASSERT_NEAR(fast, plain, kClose) << "add " << x << " + " << work;
                ExpectSamePieces(fastPieces, plainPieces);

                fastPieces.clear();
                plainPieces.clear();
                ASSERT_EQ(hmp::model::SubtractWorkingTime(*calendar, x, work, fast, fp),
                          plain::Subtract(*calendar, x, work, plain, pp));
                ASSERT_NEAR(fast, plain, kClose) << "subtract " << x << " - " << work;
                ExpectSamePieces(fastPieces, plainPieces);

                // Measuring back what was added gives the amount, up to the stop tolerance.
                double finish = 0, measured = 0;
                ASSERT_TRUE(hmp::model::AddWorkingTime(*calendar, x, work, finish));
                ASSERT_TRUE(hmp::model::GetWorkingTimeBetween(*calendar, x, finish, measured));
                ASSERT_NEAR(measured, work, 2 * kWorkStopTolerance);

                const double y = x + calendars.Real(-5, 2000);
                fastPieces.clear();
                plainPieces.clear();
                ASSERT_EQ(hmp::model::GetWorkingTimeBetween(*calendar, x, y, fast, fp),
                          plain::Between(*calendar, x, y, plain, pp));
                ASSERT_NEAR(fast, plain, kClose) << "between " << x << " and " << y;
                ExpectSamePieces(fastPieces, plainPieces);

                ASSERT_EQ(hmp::model::GetNextWorkingMoment(*calendar, x),
                          plain::Next(*calendar, x));
                ASSERT_EQ(hmp::model::GetPreviousWorkingMoment(*calendar, x),
                          plain::Previous(*calendar, x));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 250);
    EXPECT_LT(withoutWorkingTime, 15);
}

// Under a pin the walks read the excepted days from what the pin fetched before, over ranges
// that grow as the walks wander: every answer, taken in random steps near and far apart, forward
// and backward, is the one of the same calendar unpinned, to the bit and to the day record.
TEST(WorkingTimeWalk, PinnedWalksAnswerAsUnpinnedOnes) {
    struct Step {
        double x;
        double y;
        double work;
    };
    // Every operation's answers for one step, day records by address.
    const auto answers = [](const IQPCalendarMSGetData& calendar, const Step& step) {
        std::vector<double> out;
        double value = 0;
        out.push_back(hmp::model::AddWorkingTime(calendar, step.x, step.work, value));
        out.push_back(value);
        out.push_back(hmp::model::SubtractWorkingTime(calendar, step.x, step.work, value));
        out.push_back(value);
        out.push_back(hmp::model::GetWorkingTimeBetween(calendar, step.x, step.y, value));
        out.push_back(value);
        out.push_back(hmp::model::GetNextWorkingMoment(calendar, step.x));
        out.push_back(hmp::model::GetPreviousWorkingMoment(calendar, step.y));
        out.push_back(hmp::model::GetDayStart(calendar, step.y));
        out.push_back(hmp::model::GetDayFinish(calendar, step.x));
        out.push_back(
            hmp::model::GetWorkingTimeInDay(calendar, step.x, step.x, step.x + 0.3, true, true));
        for (const double date : {step.x, step.y, step.x + 1, step.y - 1}) {
            EXPECT_EQ(&hmp::model::GetDayFor(calendar, date), &calendar.GetDayFor(date)) << date;
        }
        return out;
    };
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomCalendars calendars(seed);
        std::vector<Step> steps;
        for (int i = 0; i < 60; ++i) {
            const double x = i % 5 == 0      ? calendars.Date()
                             : steps.empty() ? kOrigin
                                             : steps.back().x + calendars.Real(-40, 40);
            steps.push_back({x, x + calendars.Real(-3, 300),
                             i % 4 == 0 ? calendars.Real(0, 200) : calendars.Real(0, 3)});
        }
        const std::vector<const CalendarDataResolver*> all = {&calendars.Third(), &calendars.Base(),
                                                              &calendars.Derived()};
        std::vector<std::vector<double>> unpinned;
        for (const Step& step : steps) {
            for (const CalendarDataResolver* calendar : all) {
                unpinned.push_back(answers(*calendar, step));
            }
        }
        hmp::model::WeekPins pins;
        for (const CalendarDataResolver* calendar : all) {
            pins.Add(calendar);
        }
        size_t k = 0;
        for (const Step& step : steps) {
            for (const CalendarDataResolver* calendar : all) {
                ASSERT_EQ(answers(*calendar, step), unpinned[k++]) << step.x << " " << step.y;
            }
        }
    }
}

// Whole weeks are taken at once only where no excepted day of the chain lies: a holiday of the
// base calendar deep inside a long walk still moves the finish by its working time.
TEST(WorkingTimeWalk, ExceptedDaysDeepInsideLongWalksCount) {
    CQPCalendarMSData baseData;
    for (int day = 1; day <= 5; ++day) {
        baseData.weekDays[static_cast<size_t>(day)] = SQPCalendarDay{false, true, {{0.25, 0.75}}};
    }
    CQPCalendarMSData derivedData;
    CalendarDataResolver base{baseData};
    CalendarDataResolver derived{derivedData, &base};
    const double monday = 44998.0;  // 13 March 2023
    double before = 0;
    ASSERT_TRUE(hmp::model::AddWorkingTime(derived, monday, 500 * 0.5, before));
    EXPECT_DOUBLE_EQ(before, monday + 7 * 99 + 4 + 0.75);  // 500 days: 100 weeks less a day

    baseData.exceptedDays[static_cast<int32_t>(monday) + 7 * 50 + 2] = SQPCalendarDay{};
    double after = 0;
    ASSERT_TRUE(hmp::model::AddWorkingTime(derived, monday, 500 * 0.5, after));
    EXPECT_DOUBLE_EQ(after, before + 3);  // Friday's work moves to the next Monday

    derivedData.exceptedDays[static_cast<int32_t>(monday) + 7 * 60 + 6] =
        SQPCalendarDay{true, true, {{0.25, 0.75}}};  // a working Saturday
    ASSERT_TRUE(hmp::model::AddWorkingTime(derived, monday, 500 * 0.5, after));
    EXPECT_DOUBLE_EQ(after, before);

    double start = 0;
    ASSERT_TRUE(hmp::model::SubtractWorkingTime(derived, after, 500 * 0.5, start));
    EXPECT_DOUBLE_EQ(start, monday + 0.25);
    double work = 0;
    ASSERT_TRUE(hmp::model::GetWorkingTimeBetween(derived, monday, after, work));
    EXPECT_NEAR(work, 250.0, 1e-9);
}

// Every answer of the walks from one start, with the pieces they count, as bits: a NaN date
// compares too.
std::vector<uint64_t> WalkAnswers(const IQPCalendarMSGetData& calendar, double x, double work) {
    std::vector<uint64_t> out;
    const auto put = [&out](double value) { out.push_back(std::bit_cast<uint64_t>(value)); };
    const auto putPieces = [&put](const WorkingTimeCollector& pieces) {
        put(static_cast<double>(pieces.size()));
        for (const auto& [from, to] : pieces) {
            put(from);
            put(to);
        }
    };
    double value = 0;
    WorkingTimeCollector pieces;
    put(hmp::model::AddWorkingTime(calendar, x, work, value, &pieces) ? 1 : 0);
    put(value);
    putPieces(pieces);
    put(hmp::model::AddWorkingTime(calendar, x, work, value) ? 1 : 0);
    put(value);
    pieces.clear();
    put(hmp::model::SubtractWorkingTime(calendar, x, work, value, &pieces) ? 1 : 0);
    put(value);
    putPieces(pieces);
    put(hmp::model::SubtractWorkingTime(calendar, x, work, value) ? 1 : 0);
    put(value);
    pieces.clear();
    put(hmp::model::GetWorkingTimeBetween(calendar, x, x + work, value, &pieces) ? 1 : 0);
    put(value);
    putPieces(pieces);
    put(hmp::model::GetNextWorkingMoment(calendar, x));
    put(hmp::model::GetPreviousWorkingMoment(calendar, x));
    return out;
}

// Calendars the first-day and first-week reads have to get right, by name.
struct NamedCalendars {
    CQPCalendarMSData standardData;
    CQPCalendarMSData holidayData;   // the standard week, holidays and a short day near the starts
    CQPCalendarMSData derivedData;   // on the holiday calendar, with its own days
    CQPCalendarMSData idleData;      // no working time in its week, some excepted working days
    CQPCalendarMSData unusableData;  // working time only outside the day: walks cannot use it
    CalendarDataResolver standard{standardData};
    CalendarDataResolver holiday{holidayData};
    CalendarDataResolver derived{derivedData, &holiday};
    CalendarDataResolver idle{idleData};
    CalendarDataResolver unusable{unusableData};

    NamedCalendars() {
        for (size_t day = 0; day < 7; ++day) {
            SQPCalendarDay& record = standardData.weekDays[day];
            record = SQPCalendarDay{false, day >= 1 && day <= 5, {}};
            hmp::model::InsertWorkingInterval(record, 8.0 / 24, 12.0 / 24);
            hmp::model::InsertWorkingInterval(record, 13.0 / 24, 17.0 / 24);
            unusableData.weekDays[day] = SQPCalendarDay{false, true, {{0.9, 1.2}}};
            idleData.weekDays[day] = SQPCalendarDay{false, false, {}};
        }
        holidayData = standardData;
        const auto first = static_cast<int32_t>(kOrigin);
        for (const int32_t day : {first, first + 1, first + 9, first + 30, first + 31}) {
            holidayData.exceptedDays[day] = SQPCalendarDay{};
        }
        holidayData.exceptedDays[first + 3] = SQPCalendarDay{true, true, {{0.3, 1.0 / 3}}};
        for (size_t day = 0; day < 7; ++day) {
            derivedData.weekDays[day].isDefault = day != 6;
        }
        derivedData.weekDays[6] = SQPCalendarDay{false, true, {{0.375, 0.5}}};  // Saturday mornings
        derivedData.exceptedDays[first + 1] = SQPCalendarDay{true, true, {{0.25, 0.75}}};
        derivedData.exceptedDays[first + 2] = SQPCalendarDay{true, false, {}};
        derivedData.exceptedDays[first - 2] = SQPCalendarDay{true, true, {{0.0, 1.0}}};
        idleData.exceptedDays[first + 2] = SQPCalendarDay{true, true, {{0.25, 0.75}}};
    }
};

// Under a pin whose excepted days are fetched already, a walk reads its first day, or the first
// week of a moment search, from them and sets up no window; it must still answer to the bit, with
// the same pieces, as the walk of the same calendar unpinned: for amounts that end within the
// first day, on its tolerance, within the first week and far beyond, from starts on excepted
// days, on interval bounds, before the day range and outside the model.
TEST(WorkingTimeWalk, WalksFromFetchedExceptedDaysAnswerAsUnpinnedOnes) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double day = kOrigin;  // a Wednesday
    const double starts[] = {
        day,  // an excepted day off on the holiday calendar
        day + 8.0 / 24,
        day + 1 + 0.25,  // an excepted working day of the derived calendar
        day + 2 + 12.0 / 24,
        day + 3 + 0.3,  // a short excepted day
        day + 3 + 1.0 / 3,
        day + 4 + 17.0 / 24,
        day + 5 + 16.5 / 24,
        day + 6 + 0.4,
        day + 7 - 1e-9,
        day - 2 + 0.5,
        day + 29 + 0.99,
        -3.25,  // before the first day: the first day is taken whole
        -0.5,
        0.0,
        2147483647.5,  // the last day of the model
        -2147483647.5,
        3e9,
        kNaN,
        kInf,
    };
    const double amounts[] = {
        0.0,
        1e-6,
        kWorkStopTolerance,
        2 * kWorkStopTolerance,
        1.0 / 24,
        4.0 / 24,
        1.0 / 6 + kWorkStopTolerance / 2,
        1.0 / 3,
        1.0 / 3 + 1e-7,
        0.5,
        1.0,
        5.0 / 3,
        2.0,
        40.0,
        150.0,
        -0.25,
        -3.0,
        kInf,
        kNaN,
    };
    RandomCalendars random(7);
    NamedCalendars named;
    const std::vector<const IQPCalendarMSGetData*> calendars = {
        &named.standard, &named.holiday, &named.derived,    &named.idle,
        &named.unusable, &random.Base(), &random.Derived(), &random.Third()};
    for (size_t c = 0; c < calendars.size(); ++c) {
        const IQPCalendarMSGetData& calendar = *calendars[c];
        std::vector<std::vector<uint64_t>> unpinned;
        for (const double x : starts) {
            for (const double work : amounts) {
                unpinned.push_back(WalkAnswers(calendar, x, work));
            }
        }
        const hmp::model::WeekPin pin(&calendar);
        // The first round fetches the excepted days as the walks go; the second reads them.
        for (int round = 0; round < 2; ++round) {
            size_t k = 0;
            for (const double x : starts) {
                for (const double work : amounts) {
                    ASSERT_EQ(WalkAnswers(calendar, x, work), unpinned[k++])
                        << "calendar " << c << " round " << round << " start " << x << " work "
                        << work;
                }
            }
        }
    }
}

// The same over random calendars, starts and amounts, with the pin's excepted days fetched far
// around the starts first.
TEST(WorkingTimeWalk, WalksUnderAWarmPinAnswerAsUnpinnedOnes) {
    for (uint32_t seed = 40; seed < 46; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomCalendars calendars(seed);
        struct Case {
            double x;
            double work;
        };
        std::vector<Case> cases;
        for (int i = 0; i < 40; ++i) {
            const double work = i % 4 == 0   ? calendars.Real(0, 200)
                                : i % 4 == 1 ? calendars.Real(0, 8)
                                             : calendars.Real(0, 1);
            cases.push_back({calendars.Date(), work});
        }
        for (const CalendarDataResolver* calendar :
             {&calendars.Base(), &calendars.Derived(), &calendars.Third()}) {
            std::vector<std::vector<uint64_t>> unpinned;
            for (const Case& c : cases) {
                unpinned.push_back(WalkAnswers(*calendar, c.x, c.work));
            }
            const hmp::model::WeekPin pin(calendar);
            // Fetches the excepted days over the whole span and more.
            double far = 0;
            hmp::model::GetWorkingTimeBetween(*calendar, kOrigin - 4 * kSpan, kOrigin + 4 * kSpan,
                                              far);
            for (size_t i = 0; i < cases.size(); ++i) {
                ASSERT_EQ(WalkAnswers(*calendar, cases[i].x, cases[i].work), unpinned[i])
                    << cases[i].x << " + " << cases[i].work;
            }
        }
    }
}

// A pin with a change count forgets the excepted days it fetched once the count moves: a day made
// excepted after the walks read it is seen by the next walk that starts on it.
TEST(WorkingTimeWalk, AMovedChangeCountDropsTheFetchedExceptedDays) {
    NamedCalendars named;
    const double tuesday = kOrigin + 6 + 9.0 / 24;  // an ordinary day of the holiday calendar
    const auto answers = [&named, tuesday] {
        return WalkAnswers(named.derived, tuesday, 2.0 / 24);
    };
    uint64_t changes = 0;
    hmp::model::WeekPins pins;
    pins.Add(&named.derived, &changes);
    const std::vector<uint64_t> before = answers();
    EXPECT_EQ(answers(), before);

    struct Edit {
        const char* name;
        CQPCalendarMSData* data;
        SQPCalendarDay record;
    };
    const Edit edits[] = {
        {"a holiday on the base", &named.holidayData, SQPCalendarDay{}},
        {"own short hours", &named.derivedData, SQPCalendarDay{true, true, {{0.5, 0.55}}}},
        {"own day off", &named.derivedData, SQPCalendarDay{true, false, {}}},
    };
    std::vector<uint64_t> previous = before;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.data->exceptedDays[static_cast<int32_t>(tuesday)] = edit.record;
        ++changes;
        const std::vector<uint64_t> pinned = answers();
        EXPECT_NE(pinned, previous);
        const CalendarDataResolver freshBase{named.holidayData};
        const CalendarDataResolver fresh{named.derivedData, &freshBase};
        EXPECT_EQ(pinned, WalkAnswers(fresh, tuesday, 2.0 / 24));
        previous = pinned;
    }
}

// Lookups of pins remember the last ones found: with more calendars pinned than remembered,
// pins coming and going (the pins move in memory as more come) and calendars changed between
// pins, every calendar answers as it does unpinned at that moment.
TEST(WorkingTimeWalk, PinLookupsFollowPinsThatComeAndGo) {
    std::vector<std::unique_ptr<CQPCalendarMSData>> data;
    std::vector<std::unique_ptr<CalendarDataResolver>> calendars;
    for (int i = 0; i < 12; ++i) {
        data.push_back(std::make_unique<CQPCalendarMSData>(NamedCalendars().standardData));
        // Each calendar starts its working day an hour later than the one before.
        for (SQPCalendarDay& record : data.back()->weekDays) {
            record.intervals = {{i / 24.0, (i + 1) / 24.0}};
        }
        calendars.push_back(std::make_unique<CalendarDataResolver>(*data.back()));
    }
    const double x = kOrigin + 0.5 / 24;
    const auto expected = [&](size_t i) {
        const CQPCalendarMSData copy = *data[i];
        return WalkAnswers(CalendarDataResolver{copy}, x, 0.5 / 24);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            hmp::model::WeekPins pins;
            for (size_t i = 0; i < calendars.size(); ++i) {
                pins.Add(calendars[i].get());
                // The earlier calendars in turn, more than the lookups remember.
                for (size_t j = 0; j <= i; ++j) {
                    ASSERT_EQ(WalkAnswers(*calendars[j], x, 0.5 / 24), expected(j)) << i << j;
                    ASSERT_EQ(WalkAnswers(*calendars[i], x, 0.5 / 24), expected(i)) << i << j;
                }
            }
        }
        // Unpinned again: a change is seen at once.
        for (size_t i = 0; i < calendars.size(); ++i) {
            data[i]->weekDays[3].isWorking = !data[i]->weekDays[3].isWorking;  // x's day
            ASSERT_EQ(WalkAnswers(*calendars[i], x, 0.5 / 24), expected(i)) << i;
        }
    }
}

// Walks that outrun the excepted days fetched for them at first, on a calendar whose days hold
// amounts binary fractions cannot: weeks off a few days either side of the starts make a walk
// fetch further windows, and where a window ends bounds a run of days summed at once. Under a
// warm pin the walk reads its first day on its own and must still place the windows where the
// unpinned walk does, which shows where the amount left meets the stop tolerance.
TEST(WorkingTimeWalk, LongWalksPastTheirFirstWindowRoundAsUnpinnedOnes) {
    CQPCalendarMSData data;
    for (size_t day = 0; day < 7; ++day) {
        data.weekDays[day] =
            SQPCalendarDay{false, day >= 1 && day <= 5, {{0.1, 0.35}, {0.4, 0.77}}};
    }
    const auto first = static_cast<int32_t>(kOrigin);
    for (int32_t day = first - 40; day <= first + 40; ++day) {
        if (std::abs(day - first) > 6) {
            data.exceptedDays[day] = SQPCalendarDay{};
        }
    }
    const CalendarDataResolver calendar{data};
    const double starts[] = {kOrigin + 0.2, kOrigin + 1 + 0.5, kOrigin - 2 + 0.75};
    // For each day's last interval end, the two neighbouring amounts between which the walk stops
    // going on to the next working day: there the last units of the sums decide.
    std::vector<std::pair<double, double>> cases;
    for (const double x : starts) {
        for (int day = 0; day < 200; ++day) {
            const double end = std::trunc(x) + day + 0.77;
            double work = 0;
            ASSERT_TRUE(hmp::model::GetWorkingTimeBetween(calendar, x, end, work));
            const auto stops = [&calendar, x, end](double amount) {
                double finish = 0;
                hmp::model::AddWorkingTime(calendar, x, amount, finish);
                return finish < end + 0.01;
            };
            double low = work - 1e-3;
            double high = work + 1e-3;
            if (work < 1 || !stops(low) || stops(high)) {
                continue;  // a day off
            }
            while (std::nextafter(low, high) < high) {
                const double middle = low + (high - low) / 2;
                (stops(middle) ? low : high) = middle;
            }
            cases.emplace_back(x, low);
            cases.emplace_back(x, high);
        }
    }
    ASSERT_GT(cases.size(), 300u);
    std::vector<std::vector<uint64_t>> unpinned;
    for (const auto& [x, work] : cases) {
        unpinned.push_back(WalkAnswers(calendar, x, work));
    }
    const hmp::model::WeekPin pin(&calendar);
    double far = 0;
    hmp::model::GetWorkingTimeBetween(calendar, kOrigin - 500, kOrigin + 500, far);
    for (size_t k = 0; k < cases.size(); ++k) {
        ASSERT_EQ(WalkAnswers(calendar, cases[k].first, cases[k].second), unpinned[k])
            << cases[k].first << " + " << cases[k].second;
    }
}

}  // namespace
