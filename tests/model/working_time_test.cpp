/*
 * Checks the working-time functions against calendars small enough to work out by hand. The
 * fixture keeps calendar records together with resolvers that read them, and most tests run a
 * table of cases over one or more of those resolvers. The functions return success or an amount,
 * hand dates and sums back through a reference and can also fill a collector with the pieces they
 * counted. Later tests place pins around the same calls; a pin is never passed to a call, so its
 * scope and the order of declarations decide what it affects. Dates and amounts of work are both
 * in days, so 1.0 of work means 24 working hours.
 */
#include "model/scheduling/working_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "model/scheduling/calendar_data.h"
#include "tests/model/calendar_test_support.h"

namespace {

using hmp::model::CalendarDataResolver;
using hmp::model::WorkingTimeCollector;
using namespace hmp::model::test;

// Results are sums of fractions such as 1/24, which binary floating point cannot hold exactly, so
// computed dates are compared with a tolerance. Exact comparison is kept for values that must come
// back unchanged or as a plain zero.
constexpr double kSame = 1e-9;  // days; well below a millisecond

// Walks both collectors side by side in order of piece start. The size check has to come first: it
// leaves this helper on a mismatch, so the loop, which tests only the end of actual, cannot run
// past the end of expected. Leaving the helper does not end the calling test.
void ExpectSamePieces(const WorkingTimeCollector& actual, const WorkingTimeCollector& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (auto a = actual.begin(), e = expected.begin(); a != actual.end(); ++a, ++e) {
        EXPECT_NEAR(a->first, e->first, kSame);
        EXPECT_NEAR(a->second, e->second, kSame);
    }
}

// The standard week, a calendar derived from it with a holiday on the standard calendar
// (Wednesday), a working Saturday morning of its own and a working Sunday as an own excepted day.
class WorkingTime : public ::testing::Test {
protected:
    // The resolvers are already constructed when this body runs, so the changes below count only
    // because a resolver looks at its data when it is asked. Tests that edit the records later
    // rely on the same thing.
    WorkingTime() {
        // Excepted days are keyed by whole day number, hence the cast. A default record stands for
        // a day without working time.
        holidayData.exceptedDays[static_cast<int32_t>(kWednesday)] = SQPCalendarDay{};
        // Index 6 is Saturday; elsewhere in these tests 2 is Tuesday, 4 Thursday and 5 Friday.
        derivedData.weekDays[6] = WorkingDay({{Hours(9), Hours(13)}});
        derivedData.exceptedDays[static_cast<int32_t>(kMonday - 1)] =
            WorkingDay({{Hours(10), Hours(12)}});
    }

    // Any letter other than S and H gives the derived calendar. The reference is to the fixture's
    // own object, so a pin made from its address and a later call through the same letter mean the
    // same calendar.
    const IQPCalendarMSGetData& Calendar(char which) const {
        return which == 'S'   ? static_cast<const IQPCalendarMSGetData&>(standard)
               : which == 'H' ? static_cast<const IQPCalendarMSGetData&>(holiday)
                              : derived;
    }

    // Keep the data above the resolvers and holiday above derived: members are constructed in
    // order of declaration, and each resolver is tied to objects declared before it.
    CQPCalendarMSData standardData = StandardWeek();
    CQPCalendarMSData holidayData = StandardWeek();
    CQPCalendarMSData derivedData = DerivedWeek(2);
    CalendarDataResolver standard{standardData};
    CalendarDataResolver holiday{holidayData};
    CalendarDataResolver derived{derivedData, &holiday};
};

// Calendar S: standard week; H: standard week with Wednesday a holiday; D: derived from H with
// Saturday 9:00-13:00 working and the Sunday before the Monday working 10:00-12:00.
struct MoveCase {
    // Shared by the adding and the subtracting test. For adding, from is the start and expected
    // the finish; for subtracting, from is the finish and expected the start.
    char calendar;
    double from;
    double work;
    double expected;
};

// A finish that falls on the end of an interval stays there instead of moving to the next
// interval. Examples: 1.0 from Monday 8:00 is three days of 8 hours, so Wednesday 17:00; 10/3 is
// 80 hours, so ten working days and the Friday of the second week. On D, 4 hours from Saturday
// 12:00 use 1 hour of Saturday, 2 of Sunday and 1 of Monday. Negative work walks backwards.
TEST_F(WorkingTime, AddWorkingTime) {
    const MoveCase cases[] = {
        {'S', kPreviousFriday + Hours(16), Hours(2), kMonday + Hours(9)},
        {'S', kMonday + Hours(8), Hours(8), kMonday + Hours(17)},  // not Tuesday 8:00
        {'S', kMonday + Hours(8), 1.0, kWednesday + Hours(17)},
        {'S', kMonday + Hours(7), Hours(1), kMonday + Hours(9)},
        {'S', kMonday + Hours(12.5), Hours(1), kMonday + Hours(14)},
        {'S', kPreviousSaturday + Hours(10), Hours(1), kMonday + Hours(9)},
        {'S', kMonday + Hours(9), -Hours(2), kPreviousFriday + Hours(16)},
        {'S', kMonday + Hours(8), 10.0 / 3.0, kMonday + 11 + Hours(17)},  // two weeks
        {'H', kTuesday + Hours(16), Hours(2), kThursday + Hours(9)},
        {'H', kMonday + Hours(8), 1.0, kThursday + Hours(17)},
        {'D', kPreviousFriday + Hours(16), Hours(2), kPreviousSaturday + Hours(10)},
        {'D', kPreviousSaturday + Hours(12), Hours(4), kMonday + Hours(9)},
        {'D', kTuesday + Hours(16), Hours(2), kThursday + Hours(9)},
    };
    for (const MoveCase& c : cases) {
        double finish = 0;
        EXPECT_TRUE(hmp::model::AddWorkingTime(Calendar(c.calendar), c.from, c.work, finish));
        EXPECT_NEAR(finish, c.expected, kSame)
            << c.calendar << " from " << c.from << " work " << c.work;
    }
}

// The mirror of adding: a start that falls on the beginning of an interval stays there, so Monday
// 14:00 less one hour is 13:00, not 12:00. On D, Monday 9:00 less 4 hours takes 1 hour of Monday,
// 2 of Sunday and 1 of Saturday, ending at Saturday 12:00. Negative work walks forwards.
TEST_F(WorkingTime, SubtractWorkingTime) {
    const MoveCase cases[] = {
        {'S', kMonday + Hours(9), Hours(2), kPreviousFriday + Hours(16)},
        {'S', kMonday + Hours(17), Hours(8), kMonday + Hours(8)},
        {'S', kWednesday + Hours(17), 1.0, kMonday + Hours(8)},
        {'S', kMonday + Hours(14), Hours(1), kMonday + Hours(13)},
        {'S', kMonday + Hours(20), Hours(1), kMonday + Hours(16)},
        {'S', kPreviousFriday + Hours(16), -Hours(2), kMonday + Hours(9)},
        {'S', kMonday + 11 + Hours(17), 10.0 / 3.0, kMonday + Hours(8)},
        {'H', kThursday + Hours(9), Hours(2), kTuesday + Hours(16)},
        {'D', kMonday + Hours(9), Hours(2), kMonday - 1 + Hours(11)},
        {'D', kMonday + Hours(9), Hours(4), kPreviousSaturday + Hours(12)},
    };
    for (const MoveCase& c : cases) {
        double start = 0;
        EXPECT_TRUE(hmp::model::SubtractWorkingTime(Calendar(c.calendar), c.from, c.work, start));
        EXPECT_NEAR(start, c.expected, kSame)
            << c.calendar << " from " << c.from << " work " << c.work;
    }
}

// The flag ok is the expected return value. It is false when finish lies before start, and the
// work handed back is then still expected to be zero.
struct BetweenCase {
    char calendar;
    double start;
    double finish;
    bool ok;
    double work;
};

// In the first case the span lies inside working time and is a thousand times kSame, so the
// expected 0.0 is a real answer for a tiny span and not an effect of the tolerance. In the last
// one D gives 1 hour of Friday, 4 of Saturday, 2 of Sunday and 1 of Monday.
TEST_F(WorkingTime, GetWorkingTimeBetween) {
    const BetweenCase cases[] = {
        {'S', kMonday + Hours(8), kMonday + Hours(8) + 0.000001, true, 0.0},
        {'S', kMonday + Hours(8) + Hours(1.0 / 60), kMonday + Hours(8), false, 0.0},
        {'S', kMonday + Hours(8), kPreviousFriday + 7 + Hours(17), true, Hours(40)},
        {'S', kPreviousFriday + Hours(16), kMonday + Hours(9), true, Hours(2)},
        {'S', kMonday + Hours(10), kMonday + Hours(12.5), true, Hours(2)},
        {'S', kPreviousSaturday, kMonday, true, 0.0},
        {'S', kMonday, kMonday + 28, true, Hours(160)},
        {'H', kTuesday + Hours(8), kThursday + Hours(17), true, Hours(16)},
        {'D', kPreviousFriday + Hours(16), kMonday + Hours(9), true, Hours(1 + 4 + 2 + 1)},
    };
    for (const BetweenCase& c : cases) {
        // Starts at an impossible value, so a call that fails without writing its result would be
        // noticed.
        double work = -1;
        EXPECT_EQ(hmp::model::GetWorkingTimeBetween(Calendar(c.calendar), c.start, c.finish, work),
                  c.ok)
            << c.calendar << " " << c.start << ".." << c.finish;
        EXPECT_NEAR(work, c.work, kSame) << c.calendar << " " << c.start << ".." << c.finish;
    }
}

struct MomentCase {
    char calendar;
    double date;
    double next;
    double previous;
};

// Both ends of an interval count as working moments: Tuesday 12:00 and 13:00 each answer
// themselves in both directions, while 12:30 goes on to 13:00 or back to 12:00. On D the search
// has to find the own Saturday and the excepted Sunday before it reaches the inherited days.
TEST_F(WorkingTime, NextAndPreviousWorkingMoment) {
    const MomentCase cases[] = {
        {'S', kPreviousSaturday + Hours(10), kMonday + Hours(8), kPreviousFriday + Hours(17)},
        {'S', kTuesday + Hours(12.5), kTuesday + Hours(13), kTuesday + Hours(12)},
        {'S', kTuesday + Hours(12), kTuesday + Hours(12), kTuesday + Hours(12)},
        {'S', kTuesday + Hours(13), kTuesday + Hours(13), kTuesday + Hours(13)},
        {'S', kMonday + Hours(7), kMonday + Hours(8), kPreviousFriday + Hours(17)},
        {'S', kTuesday + Hours(17.5), kWednesday + Hours(8), kTuesday + Hours(17)},
        {'S', kTuesday + Hours(10), kTuesday + Hours(10), kTuesday + Hours(10)},
        {'H', kWednesday + Hours(10), kThursday + Hours(8), kTuesday + Hours(17)},
        {'D', kPreviousSaturday + Hours(14), kMonday - 1 + Hours(10),
         kPreviousSaturday + Hours(13)},
        {'D', kMonday + Hours(7), kMonday + Hours(8), kMonday - 1 + Hours(12)},
    };
    for (const MomentCase& c : cases) {
        const IQPCalendarMSGetData& calendar = Calendar(c.calendar);
        EXPECT_NEAR(hmp::model::GetNextWorkingMoment(calendar, c.date), c.next, kSame)
            << c.calendar << " " << c.date;
        EXPECT_NEAR(hmp::model::GetPreviousWorkingMoment(calendar, c.date), c.previous, kSame)
            << c.calendar << " " << c.date;
    }
}

struct DayCase {
    // Only the day counts here; the first case passes 15:00 and still expects all 8 hours.
    double date;
    // Limits are full dates, unlike the pieces below, and each is looked at only when its flag is
    // set. The zeros in the table are therefore unused limits, not dates.
    double from;
    double to;
    bool useFrom;
    bool useTo;
    double amount;
    // Bounds are fractions of the day, without the day number.
    WorkingTimeCollector pieces;
};

// Limits cut the intervals they fall into: from 10:00 to 14:00 leaves 10:00-12:00 and 13:00-14:00,
// which is 3 hours. Limits of 12:00 and 13:00 touch two intervals without covering any of them,
// and no empty piece may be reported.
TEST_F(WorkingTime, WorkingTimeInOneDay) {
    const double m = kMonday;
    const DayCase cases[] = {
        {m + Hours(15),
         0,
         0,
         false,
         false,
         Hours(8),
         {{Hours(8), Hours(12)}, {Hours(13), Hours(17)}}},
        {m,
         m + Hours(10),
         0,
         true,
         false,
         Hours(6),
         {{Hours(10), Hours(12)}, {Hours(13), Hours(17)}}},
        {m,
         0,
         m + Hours(14),
         false,
         true,
         Hours(5),
         {{Hours(8), Hours(12)}, {Hours(13), Hours(14)}}},
        {m,
         m + Hours(10),
         m + Hours(14),
         true,
         true,
         Hours(3),
         {{Hours(10), Hours(12)}, {Hours(13), Hours(14)}}},
        {m, m + Hours(12.5), 0, true, false, Hours(4), {{Hours(13), Hours(17)}}},
        {m, m + Hours(12), m + Hours(13), true, true, 0.0, {}},
        {m, m + Hours(18), 0, true, false, 0.0, {}},
        {kPreviousSaturday, 0, 0, false, false, 0.0, {}},
        {kWednesday, 0, 0, false, false, Hours(8), {{Hours(8), Hours(12)}, {Hours(13), Hours(17)}}},
    };
    for (const DayCase& c : cases) {
        WorkingTimeCollector pieces;
        EXPECT_NEAR(hmp::model::GetWorkingTimeInDay(standard, c.date, c.from, c.to, c.useFrom,
                                                    c.useTo, &pieces),
                    c.amount, kSame)
            << c.date << " " << c.from << " " << c.to;
        SCOPED_TRACE(testing::Message() << c.date << " " << c.from << " " << c.to);
        ExpectSamePieces(pieces, c.pieces);
    }
    // The collector may be left out. Wednesday has 8 hours on the standard calendar, so the zero
    // comes from the holiday alone.
    EXPECT_EQ(hmp::model::GetWorkingTimeInDay(holiday, kWednesday, 0, 0, false, false), 0.0);
}

// The answers are times of day, and the time in the date passed is ignored: Monday 20:00 still
// gives 8:00. A day without working time answers 0.0 for both ends, which a caller cannot tell
// from midnight by the value alone.
TEST_F(WorkingTime, DayStartAndFinish) {
    EXPECT_EQ(hmp::model::GetDayStart(standard, kMonday + Hours(20)), Hours(8));
    EXPECT_EQ(hmp::model::GetDayFinish(standard, kMonday), Hours(17));
    EXPECT_EQ(hmp::model::GetDayStart(standard, kPreviousSaturday), 0.0);
    EXPECT_EQ(hmp::model::GetDayFinish(standard, kPreviousSaturday), 0.0);
    EXPECT_EQ(hmp::model::GetDayStart(holiday, kWednesday), 0.0);
    EXPECT_EQ(hmp::model::GetDayStart(derived, kPreviousSaturday), Hours(9));
    EXPECT_EQ(hmp::model::GetDayFinish(derived, kMonday - 1), Hours(12));
    // Changed after the resolver was built, and the resolver is expected to see it.
    standardData.weekDays[2].intervals.clear();  // working, but no intervals
    EXPECT_EQ(hmp::model::GetDayStart(standard, kTuesday), 0.0);
    EXPECT_EQ(hmp::model::GetDayFinish(standard, kTuesday), 0.0);
}

// The walks report pieces as full dates, in contrast to the fractions of a day from
// GetWorkingTimeInDay.
TEST_F(WorkingTime, CollectorsReceiveEveryCountedPiece) {
    const double f = kPreviousFriday;
    const double m = kMonday;
    WorkingTimeCollector pieces;
    double date = 0;
    ASSERT_TRUE(hmp::model::AddWorkingTime(standard, f + Hours(16), Hours(2), date, &pieces));
    // The last piece is cut at the finish found: 1 hour of Friday, then Monday from 8:00 to 9:00.
    WorkingTimeCollector expected = {{f + Hours(16), f + Hours(17)}, {m + Hours(8), date}};
    ExpectSamePieces(pieces, expected);
    EXPECT_NEAR(date, m + Hours(9), kSame);

    pieces.clear();
    ASSERT_TRUE(hmp::model::SubtractWorkingTime(standard, m + Hours(9), Hours(2), date, &pieces));
    // Walking backwards cuts the earliest piece instead, so the start found is the beginning of
    // the first one. Pieces keep their start before their finish in this direction too.
    expected = {{date, f + Hours(17)}, {m + Hours(8), m + Hours(9)}};
    ExpectSamePieces(pieces, expected);
    EXPECT_NEAR(date, f + Hours(16), kSame);

    pieces.clear();
    double work = 0;
    ASSERT_TRUE(hmp::model::GetWorkingTimeBetween(standard, m + Hours(10), m + 1 + Hours(14), work,
                                                  &pieces));
    expected = {{m + Hours(10), m + Hours(12)},
                {m + Hours(13), m + Hours(17)},
                {m + 1 + Hours(8), m + 1 + Hours(12)},
                {m + 1 + Hours(13), m + 1 + Hours(14)}};
    ExpectSamePieces(pieces, expected);
    EXPECT_NEAR(work, Hours(11), kSame);

    // Three weeks with a holiday: every day's pieces, also those of the weeks taken at once.
    pieces.clear();
    // 14 working days of 8 hours: the first week gives 4 because of the holiday, the next two give
    // 5 each, so the walk ends on the third Friday, kMonday + 18. Two pieces a day make 28.
    ASSERT_TRUE(hmp::model::AddWorkingTime(holiday, m + Hours(8), Hours(8 * 14), date, &pieces));
    EXPECT_NEAR(date, m + 18 + Hours(17), kSame);
    EXPECT_EQ(pieces.size(), 28u);
    EXPECT_EQ(pieces.count(kWednesday + Hours(8)), 0u);
    // The lookup needs the exact key, so the start of a piece in a later week has to equal the day
    // number plus Hours(8) to the last bit.
    EXPECT_EQ(pieces.count(kWednesday + 7 + Hours(8)), 1u);
    EXPECT_EQ(pieces.begin()->first, m + Hours(8));
    EXPECT_NEAR(pieces.rbegin()->second, date, kSame);
}

// Zero work must not move a date to a working moment: Saturday stays Saturday. It also succeeds on
// a calendar that never works, where any other amount fails.
TEST_F(WorkingTime, ZeroWorkAnswersTheGivenDateAtOnce) {
    CQPCalendarMSData idleData = StandardWeek();
    for (auto& day : idleData.weekDays) {
        // The intervals stay in the record; clearing the flag is enough to make the day idle.
        day.isWorking = false;
    }
    CalendarDataResolver idle{idleData};
    for (const IQPCalendarMSGetData* calendar :
         {static_cast<const IQPCalendarMSGetData*>(&standard),
          static_cast<const IQPCalendarMSGetData*>(&idle)}) {
        double date = 0;
        EXPECT_TRUE(hmp::model::AddWorkingTime(*calendar, kPreviousSaturday, 0.0, date));
        EXPECT_EQ(date, kPreviousSaturday);
        EXPECT_TRUE(hmp::model::SubtractWorkingTime(*calendar, kPreviousSaturday, 0.0, date));
        EXPECT_EQ(date, kPreviousSaturday);
    }
}

// Calendars on which no walk can end: each must answer at once instead of hanging.
TEST(WorkingTimeWithoutWorkingTime, WalksEndAtOnce) {
    // Inside the normal Monday hours, so a walk that looked only at the usual times and not at the
    // damaged records would find work at once.
    const double x = kMonday + Hours(10);
    std::vector<CQPCalendarMSData> calendars;
    calendars.push_back([] {  // nothing working
        CQPCalendarMSData data = StandardWeek();
        for (auto& day : data.weekDays) {
            day.isWorking = false;
        }
        return data;
    }());
    calendars.push_back([] {  // working days without intervals
        CQPCalendarMSData data = StandardWeek();
        for (auto& day : data.weekDays) {
            day.intervals.clear();
        }
        return data;
    }());
    calendars.push_back([] {  // only empty intervals, as a damaged file could hold them
        CQPCalendarMSData data = StandardWeek();
        for (auto& day : data.weekDays) {
            // A working day with an interval of length zero: a walk could step over it week after
            // week without using up any work.
            day.intervals = {{0.5, 0.5}};
        }
        return data;
    }());
    calendars.push_back([] {  // not-a-number bounds
        CQPCalendarMSData data = StandardWeek();
        for (auto& day : data.weekDays) {
            // Every ordered comparison with a NaN is false, so a loop that waits for a bound to be
            // passed might never see that happen.
            day.intervals = {{std::nan(""), std::nan("")}};
        }
        return data;
    }());
    for (size_t i = 0; i < calendars.size(); ++i) {
        // Excepted working days do not make a week of working time.
        calendars[i].exceptedDays[static_cast<int32_t>(kTuesday)] =
            WorkingDay({{Hours(8), Hours(9)}});
        const CalendarDataResolver calendar{calendars[i]};
        // Failed walks must overwrite this with the date they were given, so the caller gets its
        // own date back rather than a half-walked one.
        double date = -1;
        EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, x, 1.0, date)) << i;
        EXPECT_EQ(date, x) << i;
        EXPECT_FALSE(hmp::model::SubtractWorkingTime(calendar, x, 1.0, date)) << i;
        EXPECT_EQ(date, x) << i;
        EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, x, -1.0, date)) << i;
        EXPECT_EQ(date, x) << i;
        double work = -1;
        // The span contains the excepted Tuesday with its one hour, yet the answer is failure and
        // 0.0, not a partial sum. The two searches below likewise return x although that Tuesday
        // lies ahead.
        EXPECT_FALSE(hmp::model::GetWorkingTimeBetween(calendar, x, x + 3000, work)) << i;
        EXPECT_EQ(work, 0.0) << i;
        EXPECT_EQ(hmp::model::GetNextWorkingMoment(calendar, x), x) << i;
        EXPECT_EQ(hmp::model::GetPreviousWorkingMoment(calendar, x), x) << i;
    }
}

// Day numbers have to fit 32 bits, so a date of 1e10 is out of range from the start, while a walk
// of 1e12 starts on a good date and would leave the range on its way. Both have to fail, as do
// infinity and NaN.
TEST(WorkingTimeOutsideTheModel, DatesAndAmountsBeyondTheDayRangeFail) {
    const CQPCalendarMSData data = StandardWeek();
    const CalendarDataResolver calendar{data};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double date = -1;
    EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, kMonday, inf, date));
    EXPECT_EQ(date, kMonday);
    EXPECT_FALSE(hmp::model::SubtractWorkingTime(calendar, kMonday, inf, date));
    EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, kMonday, 1e12, date));  // past day 2^31
    EXPECT_EQ(date, kMonday);
    EXPECT_FALSE(hmp::model::SubtractWorkingTime(calendar, kMonday, 1e12, date));
    EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, nan, 1.0, date));
    EXPECT_FALSE(hmp::model::AddWorkingTime(calendar, 1e10, 1.0, date));
    double work = -1;
    EXPECT_FALSE(hmp::model::GetWorkingTimeBetween(calendar, kMonday, inf, work));
    EXPECT_FALSE(hmp::model::GetWorkingTimeBetween(calendar, nan, kMonday, work));
    EXPECT_EQ(work, 0.0);
    // The searches have no way to report failure, so a date they cannot handle comes back
    // unchanged. NaN needs isnan because it never equals itself.
    EXPECT_EQ(hmp::model::GetNextWorkingMoment(calendar, 1e10), 1e10);
    EXPECT_TRUE(std::isnan(hmp::model::GetPreviousWorkingMoment(calendar, nan)));
    EXPECT_EQ(hmp::model::GetDayStart(calendar, nan), 0.0);
    EXPECT_EQ(hmp::model::GetWorkingTimeInDay(calendar, inf, 0, 0, false, false), 0.0);
}

}  // namespace

namespace {

// Every operation the walks share, on one calendar, as numbers to compare.
std::vector<double> AllOperations(const IQPCalendarMSGetData& calendar) {
    std::vector<double> results;
    double value = 0.0;
    // The success flag is stored as 1 or 0. The 36 hours from Friday 10:00 tell the calendars
    // apart: S ends on Thursday 15:00, H loses Wednesday and ends on Friday 15:00, and D gains 6
    // hours at the weekend, loses Wednesday and ends on Thursday 17:00.
    results.push_back(
        hmp::model::AddWorkingTime(calendar, kPreviousFriday + Hours(10), 1.5, value));
    // Pushed in a separate statement, after the call has written it; the next call reuses the
    // variable.
    results.push_back(value);
    results.push_back(hmp::model::SubtractWorkingTime(calendar, kTuesday + Hours(15), 1.5, value));
    results.push_back(value);
    results.push_back(
        hmp::model::GetWorkingTimeBetween(calendar, kPreviousFriday, kThursday + 14, value));
    results.push_back(value);
    results.push_back(hmp::model::GetNextWorkingMoment(calendar, kPreviousSaturday + Hours(10)));
    results.push_back(
        hmp::model::GetPreviousWorkingMoment(calendar, kPreviousSaturday + Hours(10)));
    return results;
}

}  // namespace

// A pinned week answers for its own calendar only, exactly as the resolved week does.
TEST_F(WorkingTime, APinnedWeekGivesTheSameAnswersAndOnlyForItsCalendar) {
    // The reference answers are taken before the pin exists. Results are compared exactly, without
    // a tolerance, so a pinned week has to lead to the very same numbers.
    for (const char pin : {'S', 'H', 'D'}) {
        std::map<char, std::vector<double>> unpinned;
        for (const char which : {'S', 'H', 'D'}) {
            unpinned[which] = AllOperations(Calendar(which));
        }
        const hmp::model::WeekPin week(&Calendar(pin));
        // D comes first on purpose for the pins of S and H: an operation on another calendar must
        // neither use the pinned week nor fill it with its own.
        for (const char which : {'D', 'S', 'H'}) {
            EXPECT_EQ(AllOperations(Calendar(which)), unpinned[which]) << pin << which;
        }
    }
    // The derived calendar works on Saturday morning; the standard one does not.
    EXPECT_NE(AllOperations(Calendar('D')), AllOperations(Calendar('S')));
}

// The week is read at the first operation under the pin, and a pin leaves nothing behind: a later
// change of the calendar is seen at once, and an inner pin hands its calendar back.
TEST_F(WorkingTime, APinReadsTheWeekWhenFirstUsedAndKeepsNothingAfterwards) {
    const double saturday = kPreviousSaturday + Hours(10);
    {
        const hmp::model::WeekPin week(&Calendar('S'));
        // The flag alone makes Saturday 10:00 a working moment, so the record must already hold
        // intervals around that time.
        standardData.weekDays[6].isWorking = true;  // before the first operation
        EXPECT_EQ(hmp::model::GetNextWorkingMoment(Calendar('S'), saturday), saturday);
        {
            // S works on this Saturday now and H does not, so a week leaking from the outer pin
            // would answer Saturday instead of Monday 8:00.
            const hmp::model::WeekPin inner(&Calendar('H'));
            EXPECT_EQ(hmp::model::GetNextWorkingMoment(Calendar('H'), saturday),
                      kMonday + Hours(8));
        }
        EXPECT_EQ(hmp::model::GetNextWorkingMoment(Calendar('S'), saturday), saturday);
    }
    standardData.weekDays[6].isWorking = false;
    EXPECT_EQ(hmp::model::GetNextWorkingMoment(Calendar('S'), saturday), kMonday + Hours(8));
    // A new pin on the same calendar has to read the week afresh; reusing the one read under the
    // first pin would still show Saturday as working.
    const hmp::model::WeekPin again(&Calendar('S'));
    EXPECT_EQ(hmp::model::GetNextWorkingMoment(Calendar('S'), saturday), kMonday + Hours(8));
}

// Nested pins, of other calendars or the same one, each read before or after the inner pin: every
// calendar still gets the answers it gets unpinned, inside the inner pin and after it.
TEST_F(WorkingTime, NestedPinsGiveEachCalendarItsOwnAnswers) {
    std::map<char, std::vector<double>> unpinned;
    for (const char which : {'S', 'H', 'D'}) {
        unpinned[which] = AllOperations(Calendar(which));
    }
    for (const char outer : {'S', 'H', 'D'}) {
        for (const char inner : {'S', 'H', 'D'}) {
            // The extra parentheses keep the comma inside the braces from splitting the macro
            // argument in two.
            SCOPED_TRACE((std::string{outer, inner}));
            const hmp::model::WeekPin week(&Calendar(outer));
            // Makes the outer pin read its week before the inner one is created, so there is
            // something to hand back afterwards.
            EXPECT_EQ(AllOperations(Calendar(outer)), unpinned[outer]);
            {
                const hmp::model::WeekPin pin(&Calendar(inner));
                for (const char which : {'D', 'S', 'H'}) {
                    EXPECT_EQ(AllOperations(Calendar(which)), unpinned[which]) << which;
                }
            }
            // The inner pin is gone here. The outer calendar must have its own week again, and the
            // others must not see what the inner pin held.
            for (const char which : {'H', 'D', 'S'}) {
                EXPECT_EQ(AllOperations(Calendar(which)), unpinned[which]) << which;
            }
        }
    }
}

namespace {

// AllOperations and a walk long enough to take whole weeks at once.
std::vector<double> OperationsWithLongWalks(const IQPCalendarMSGetData& calendar) {
    std::vector<double> results = AllOperations(calendar);
    double value = 0.0;
    // 20.0 is 480 hours, or 60 days of 8 hours: twelve full weeks on the standard calendar. The 90
    // days below cover twelve weeks and six days, so whole weeks and a remainder are both used.
    results.push_back(hmp::model::AddWorkingTime(calendar, kMonday + Hours(9), 20.0, value));
    results.push_back(value);
    results.push_back(hmp::model::GetWorkingTimeBetween(calendar, kMonday, kMonday + 90, value));
    results.push_back(value);
    return results;
}

}  // namespace

// Pins with a change count, on a calendar and on one derived from it: after a change of the base
// calendar and a move of the count, both answer as fresh calendars with the changed week do.
TEST_F(WorkingTime, PinsWithAChangeCountReadTheWeekAgainOnceTheCountMoves) {
    // Declared before the pins, which are given its address, so that it outlives them.
    uint64_t changes = 0;
    hmp::model::WeekPins pins;
    pins.Add(&Calendar('H'), &changes);
    pins.Add(&Calendar('D'), &changes);
    // A calendar added twice is held once and a null calendar is not held at all, which leaves two
    // pins.
    pins.Add(&Calendar('H'), &changes);
    pins.Add(nullptr, &changes);
    EXPECT_EQ(pins.Size(), 2u);
    // Copies the records as they are at the moment of the call and builds new resolvers on them.
    // Their addresses differ from those of the pinned calendars, so the expected answers do not
    // come from the pins under test.
    const auto fresh = [this](char which) {
        CQPCalendarMSData holidayCopy = holidayData;
        CQPCalendarMSData derivedCopy = derivedData;
        const CalendarDataResolver h{holidayCopy};
        // Based on the copied holiday calendar, so a change of the base week reaches the derived
        // one here as well.
        const CalendarDataResolver d{derivedCopy, &h};
        return OperationsWithLongWalks(which == 'H' ? static_cast<const IQPCalendarMSGetData&>(h)
                                                    : d);
    };
    struct Step {
        const char* name;
        int day;
        SQPCalendarDay record;
    };
    // The steps add up: by the last one Thursday is off, Tuesday has 13 hours and Friday only 2.
    // Each changes a day that D takes from H.
    const Step steps[] = {
        {"Thursday off", 4, SQPCalendarDay{false, false, {}}},
        {"long Tuesday", 2, WorkingDay({{Hours(6), Hours(12)}, {Hours(13), Hours(20)}})},
        {"short Friday", 5, WorkingDay({{Hours(9), Hours(11)}})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // This round also makes the pins read the current week, so that the round after the change
        // has an outdated week to get rid of.
        for (const char which : {'H', 'D'}) {
            EXPECT_EQ(OperationsWithLongWalks(Calendar(which)), fresh(which)) << which;
        }
        holidayData.weekDays[static_cast<size_t>(step.day)] = step.record;
        // The count has to move after the record is changed and before the next operation, since
        // it is what tells the pins to read again. The derived calendar is asked first afterwards,
        // so it cannot rely on its base having been refreshed by an earlier call.
        ++changes;
        for (const char which : {'D', 'H'}) {
            EXPECT_EQ(OperationsWithLongWalks(Calendar(which)), fresh(which)) << which;
        }
    }
}
