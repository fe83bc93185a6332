// The fast walks against a plain day-by-day walk over randomised calendars.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

}  // namespace
