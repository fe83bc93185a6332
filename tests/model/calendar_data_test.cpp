/*
 * Checks how a date is turned into the working hours of a calendar that may inherit from another
 * one. The fixture links two resolvers, a derived one and its base, over plain data records that
 * the tests edit directly; the resolvers read those records live, so an edit shows up in the next
 * query without any refresh. A date is first looked up among the excepted days along the chain of
 * bases, and its week day decides if none is found. Separate tests cover the week day number, the
 * interval rules, chains that close into a loop, and comparing and copying records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/scheduling/calendar_data.h"
#include "model/scheduling/working_time.h"
#include "tests/model/calendar_test_support.h"

namespace {

using hmp::model::CalendarDataResolver;
using hmp::model::ExceptedDayRef;
using hmp::model::InsertWorkingInterval;
using hmp::model::WeekDayIndex;
using namespace hmp::model::test;

// The date is a day number whose fraction is the time of day. The index runs from 0 for Sunday to
// 6 for Saturday, and -1 stands for a date that has no usable day number.
struct WeekDayCase {
    double date;
    int index;
};

// The expected values equal (n + 6) mod 7 for the truncated day number n, with the remainder kept
// non-negative. For 44998 that is 45004 mod 7 = 1, a Monday. For -7 the sum is -1, which C++ %
// leaves negative, so it has to be wrapped to 6. NaN, infinity and 3e9 must be rejected before the
// conversion to an integer, because converting a value that does not fit is undefined.
TEST(CalendarWeekDay, IndexFollowsTheTruncatedDayNumber) {
    const WeekDayCase cases[] = {
        {1.0, 0},  // 31 December 1899, a Sunday
        {2.0, 1},  // Monday
        {3.0, 2},
        {4.0, 3},
        {5.0, 4},
        {6.0, 5},
        {7.0, 6},   // Saturday
        {0.0, 6},   // 30 December 1899, a Saturday
        {0.75, 6},  // the time of day does not matter
        {-0.5, 6},  // truncates toward zero: still day 0
        {-1.0, 5},  // 29 December 1899, a Friday
        {-1.5, 5},  //
        {-2.0, 4},
        {-3.0, 3},
        {-4.0, 2},
        {-5.0, 1},
        {-6.0, 0},      // 24 December 1899, a Sunday
        {-7.0, 6},      // 23 December 1899, a Saturday
        {-8.25, 5},     //
        {44998.0, 1},   // Monday 13 March 2023
        {45000.5, 3},   // Wednesday 15 March 2023 at noon
        {45004.99, 0},  // Sunday 19 March 2023
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
        {3e9, -1},  // beyond an int32 day number
    };
    for (const WeekDayCase& c : cases) {
        EXPECT_EQ(WeekDayIndex(c.date), c.index) << "date " << c.date;
    }
}

TEST(CalendarInterval, InsertionKeepsOrderAndRefusesTouchingOrOverlapping) {
    SQPCalendarDay day{false, true, {}};
    EXPECT_TRUE(InsertWorkingInterval(day, Hours(8), Hours(12)));
    // Neighbouring intervals need a real gap between them: 12:00 to 13:00 shares only its start
    // with the end of 8:00 to 12:00 and is still refused.
    EXPECT_FALSE(InsertWorkingInterval(day, Hours(12), Hours(13)));  // touches the end
    EXPECT_FALSE(InsertWorkingInterval(day, Hours(7), Hours(8)));    // touches the start
    EXPECT_FALSE(InsertWorkingInterval(day, Hours(9), Hours(10)));   // inside
    EXPECT_FALSE(InsertWorkingInterval(day, Hours(6), Hours(20)));   // around it
    EXPECT_TRUE(InsertWorkingInterval(day, Hours(13), Hours(17)));
    EXPECT_TRUE(InsertWorkingInterval(day, Hours(18), Hours(20)));
    EXPECT_TRUE(InsertWorkingInterval(day, Hours(2), Hours(4)));
    // Goes into the gap between 12:00 and 13:00 after later intervals are already stored, so the
    // position has to be found by time and not by order of insertion.
    EXPECT_TRUE(InsertWorkingInterval(day, Hours(12.5), Hours(12.75)));
    // Overlaps 13:00 to 17:00 and also touches the interval that starts at 18:00.
    EXPECT_FALSE(InsertWorkingInterval(day, Hours(16), Hours(18)));
    const std::vector<SQPWorkingInterval> expected = {
        {Hours(2), Hours(4)},   {Hours(8), Hours(12)},  {Hours(12.5), Hours(12.75)},
        {Hours(13), Hours(17)}, {Hours(18), Hours(20)},
    };
    // Five insertions succeeded and five were refused; the exact list also proves that a refused
    // call leaves the day unchanged.
    EXPECT_EQ(day.intervals, expected);
}

// Bounds are fractions of one day, with 0 and 1 both allowed, and the start must lie strictly
// before the end. NaN compares false with everything, so the check has to demand that the
// conditions hold; testing for their opposites would let NaN through.
TEST(CalendarInterval, ValidityChecksBoundsAndOrder) {
    EXPECT_TRUE(hmp::model::IsValidWorkingInterval(0.0, 1.0));
    EXPECT_TRUE(hmp::model::IsValidWorkingInterval(0.75, 1.0));
    EXPECT_FALSE(hmp::model::IsValidWorkingInterval(0.5, 0.5));
    EXPECT_FALSE(hmp::model::IsValidWorkingInterval(0.6, 0.5));
    EXPECT_FALSE(hmp::model::IsValidWorkingInterval(-0.1, 0.5));
    EXPECT_FALSE(hmp::model::IsValidWorkingInterval(0.5, 1.1));
    EXPECT_FALSE(hmp::model::IsValidWorkingInterval(std::numeric_limits<double>::quiet_NaN(), 0.5));
}

// Members are initialised in the order of declaration, so each record stands before the resolver
// that reads it, and the base resolver before the one that points to it. Keep that order when
// adding members.
class CalendarResolution : public ::testing::Test {
protected:
    CQPCalendarMSData standardData = StandardWeek();
    CQPCalendarMSData derivedData = DerivedWeek(1);
    CalendarDataResolver standard{standardData};
    CalendarDataResolver derived{derivedData, &standard};
};

TEST_F(CalendarResolution, DefaultWeekDaysFollowTheBase) {
    const double monday = kMonday + Hours(10);
    EXPECT_TRUE(derived.GetDayFor(monday).isWorking);
    // With true as second argument the derived calendar's own record is returned without resolving
    // it. Its isWorking says nothing about the real Monday as long as the record is marked
    // default.
    EXPECT_FALSE(derived.GetWeekDay(1, true).isWorking);  // own record: still default
    standardData.weekDays[1].isWorking = false;
    EXPECT_FALSE(derived.GetDayFor(monday).isWorking);  // follows the change of its base

    derivedData.weekDays[1] = WorkingDay({{Hours(9), Hours(15)}});
    EXPECT_TRUE(derived.GetDayFor(monday).isWorking);
    EXPECT_EQ(derived.GetDayFor(monday).intervals.front().start, Hours(9));
    // Monday now has a record of its own that is not default, so emptying the base's Monday must
    // leave the derived one with its single interval.
    standardData.weekDays[1].intervals.clear();
    EXPECT_EQ(derived.GetDayFor(monday).intervals.size(), 1u);  // no longer follows
}

// An excepted day of the base outranks even a week day that the derived calendar defines itself:
// Wednesday is 6:00 to 22:00 here, yet the base's day off wins. The order is own excepted day,
// then the base's, then the week day.
TEST_F(CalendarResolution, ExceptedDaysOfTheBaseApplyToEveryDerivedCalendar) {
    derivedData.weekDays[3] = WorkingDay({{Hours(6), Hours(22)}});
    // Excepted days are keyed by the whole day number, so the time of day is cut off. A
    // value-initialised day is non-working and has no intervals.
    standardData.exceptedDays[static_cast<int32_t>(kWednesday)] = SQPCalendarDay{};
    EXPECT_FALSE(derived.GetDayFor(kWednesday + Hours(10)).isWorking);
    EXPECT_TRUE(derived.IsExceptedDay(kWednesday));
    // True limits the search to the calendar's own records, false continues through its bases.
    EXPECT_EQ(derived.FindExceptedDay(kWednesday, true), nullptr);
    EXPECT_NE(derived.FindExceptedDay(kWednesday, false), nullptr);
    EXPECT_TRUE(derived.GetDayFor(kWednesday + 7).isWorking);  // a week later: the week day

    // The derived calendar's own excepted day comes first.
    derivedData.exceptedDays[static_cast<int32_t>(kWednesday)] =
        WorkingDay({{Hours(10), Hours(11)}});
    EXPECT_TRUE(derived.GetDayFor(kWednesday).isWorking);
    EXPECT_EQ(derived.GetDayFor(kWednesday).intervals.size(), 1u);
}

// Working time needs a day that is marked working and also has at least one interval, after
// default days have been resolved through the base.
TEST_F(CalendarResolution, HasWorkingTimeReadsTheResolvedWeek) {
    EXPECT_TRUE(derived.HasWorkingTime());
    for (int day = 0; day < 7; ++day) {
        standardData.weekDays[static_cast<size_t>(day)].isWorking = false;
    }
    EXPECT_FALSE(standard.HasWorkingTime());
    EXPECT_FALSE(derived.HasWorkingTime());
    derivedData.weekDays[6] = SQPCalendarDay{false, true, {}};  // working without intervals
    EXPECT_FALSE(derived.HasWorkingTime());
    derivedData.weekDays[6].intervals = {{Hours(9), Hours(10)}};
    EXPECT_TRUE(derived.HasWorkingTime());
    // Resolution goes from derived to base only; hours added to the derived calendar never reach
    // its base.
    EXPECT_FALSE(standard.HasWorkingTime());
}

// Day 105 exists in both calendars and must appear once, with the derived record. Days 99 and 120
// lie just outside the range from 100 to 119. The result is ordered by day although the entries
// come from two maps.
TEST_F(CalendarResolution, ExceptedDaysBetweenMergeTheChainNearestFirst) {
    standardData.exceptedDays[100] = SQPCalendarDay{};
    standardData.exceptedDays[105] = SQPCalendarDay{};
    standardData.exceptedDays[120] = SQPCalendarDay{};
    derivedData.exceptedDays[99] = WorkingDay({{0.25, 0.5}});
    derivedData.exceptedDays[105] = WorkingDay({{0.25, 0.5}});
    derivedData.exceptedDays[110] = SQPCalendarDay{};
    std::vector<ExceptedDayRef> days;
    derived.GetExceptedDaysBetween(100, 119, days);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].day, 100);
    // Comparing addresses shows that the entry refers to the stored record itself and is not a
    // copy of it.
    EXPECT_EQ(days[0].record, &standardData.exceptedDays[100]);
    EXPECT_EQ(days[1].day, 105);
    EXPECT_EQ(days[1].record, &derivedData.exceptedDays[105]);
    EXPECT_EQ(days[2].day, 110);
    days.clear();
    derived.GetExceptedDaysBetween(121, 200, days);
    EXPECT_TRUE(days.empty());
}

TEST_F(CalendarResolution, LoopingBaseChainsEndWhereTheyClose) {
    CQPCalendarMSData thirdData = DerivedWeek(2);
    CalendarDataResolver third{thirdData, &derived};
    EXPECT_FALSE(third.HasBaseLoop());
    // The chain third, derived, standard ends normally. Making third the base of standard would
    // close it, as would making standard its own base, while standard as the base of third only
    // shortens the chain.
    EXPECT_TRUE(standard.WouldLoopWithBase(&third));
    EXPECT_TRUE(standard.WouldLoopWithBase(&standard));
    EXPECT_FALSE(third.WouldLoopWithBase(&standard));

    // As a damaged file could have it: standard -> third -> derived -> standard.
    standardData.weekDays[1].isDefault = true;
    standardData.exceptedDays[7] = SQPCalendarDay{};
    // SetBase accepts the loop, so every later walk along the bases has to stop by itself.
    standard.SetBase(&third);
    EXPECT_TRUE(standard.HasBaseLoop());
    EXPECT_TRUE(third.HasBaseLoop());
    CQPCalendarMSData outsideData;
    CalendarDataResolver outside{outsideData};
    EXPECT_TRUE(outside.WouldLoopWithBase(&third));  // the loop does not pass through it
    // Each calendar resolves up to the one whose base was passed already.
    EXPECT_TRUE(third.GetWeekDay(1, false).isDefault);
    // Tuesday is not default in standard, so it is found before the chain closes. Monday is
    // default in all three calendars, and the walk ends on standard's record with the flag still
    // set.
    EXPECT_TRUE(third.GetWeekDay(2, false).isWorking);
    // Day 8 is in none of the calendars, so this search goes once round the loop and must then
    // give up.
    EXPECT_EQ(third.FindExceptedDayNumber(8, false), nullptr);
    EXPECT_NE(third.FindExceptedDayNumber(7, false), nullptr);
    EXPECT_TRUE(third.HasWorkingTime());

    double finish = 0;
    EXPECT_TRUE(hmp::model::AddWorkingTime(third, kMonday, 1.0, finish));

    CQPCalendarMSData selfData = DerivedWeek(9);
    CalendarDataResolver self{selfData};
    self.SetBase(&self);
    EXPECT_TRUE(self.HasBaseLoop());
    EXPECT_FALSE(self.HasWorkingTime());
    // With no working time to find, the calculation has to report failure instead of searching
    // forward without end.
    EXPECT_FALSE(hmp::model::AddWorkingTime(self, kMonday, 1.0, finish));
}

TEST_F(CalendarResolution, GettersResolveThroughTheBase) {
    derivedData.weekDays[6] = WorkingDay({{Hours(9), Hours(13)}});
    standardData.exceptedDays[static_cast<int32_t>(kWednesday)] = SQPCalendarDay{};
    derivedData.exceptedDays[static_cast<int32_t>(kThursday)] =
        WorkingDay({{Hours(10), Hours(11)}, {Hours(14), Hours(15)}});
    const SQPWorkingInterval none{};
    const SQPWorkingInterval morning{Hours(8), Hours(12)};

    EXPECT_TRUE(derived.IsWeekDayDefault(1));
    EXPECT_FALSE(derived.IsWeekDayDefault(6));
    // A week day index outside 0 to 6 is answered with false, a count of 0 or an empty interval,
    // never with an error.
    EXPECT_FALSE(derived.IsWeekDayDefault(7));
    EXPECT_FALSE(standard.IsWeekDayDefault(1));
    standardData.weekDays[1].isDefault = true;
    EXPECT_FALSE(standard.IsWeekDayDefault(1));  // no base: never default

    // Both Monday records are marked default by now. The chain ends at standard, which has no
    // base, so its own record decides despite the flag.
    EXPECT_TRUE(derived.IsWeekDayWorking(1));
    EXPECT_FALSE(derived.IsWeekDayWorking(0));
    EXPECT_TRUE(derived.IsWeekDayWorking(6));
    EXPECT_FALSE(derived.IsWeekDayWorking(-1));
    // Week day getters return the stored hours even for a day off. The date getters below report 0
    // intervals for the same Sunday, because they take working state into account.
    EXPECT_EQ(derived.GetWeekDayIntervalCount(0), 2);  // not working, still has its hours
    EXPECT_EQ(derived.GetWeekDayIntervalCount(6), 1);
    EXPECT_EQ(derived.GetWeekDayIntervalCount(9), 0);
    EXPECT_EQ(derived.GetWeekDayInterval(2, 0), morning);
    EXPECT_EQ(derived.GetWeekDayInterval(2, 2), none);
    EXPECT_EQ(derived.GetWeekDayInterval(-3, 0), none);

    EXPECT_TRUE(derived.IsExceptedDay(kWednesday + 0.5));
    EXPECT_FALSE(derived.IsExceptedDayWorking(kWednesday));
    EXPECT_EQ(derived.GetExceptedDayIntervalCount(kWednesday), 0);
    EXPECT_TRUE(derived.IsExceptedDayWorking(kThursday));
    EXPECT_EQ(derived.GetExceptedDayIntervalCount(kThursday), 2);
    EXPECT_EQ(derived.GetExceptedDayInterval(kThursday, 1),
              (SQPWorkingInterval{Hours(14), Hours(15)}));
    EXPECT_EQ(derived.GetExceptedDayInterval(kThursday, 2), none);
    // Tuesday is a working day but not an excepted one, so the excepted day getters answer false
    // and an empty interval.
    EXPECT_FALSE(derived.IsExceptedDayWorking(kTuesday));
    EXPECT_EQ(derived.GetExceptedDayInterval(kTuesday, 0), none);

    EXPECT_TRUE(derived.IsWorkingDate(kTuesday + 0.9));
    EXPECT_FALSE(derived.IsWorkingDate(kWednesday));
    EXPECT_TRUE(derived.IsWorkingDate(kThursday));
    EXPECT_EQ(derived.GetDateIntervalCount(kTuesday), 2);
    EXPECT_EQ(derived.GetDateIntervalCount(kWednesday), 0);
    EXPECT_EQ(derived.GetDateIntervalCount(kMonday - 1), 0);  // Sunday
    EXPECT_EQ(derived.GetDateInterval(kTuesday, 0), morning);
    EXPECT_EQ(derived.GetDateInterval(kMonday - 1, 0), none);  // Sunday, not working
    EXPECT_EQ(derived.GetDateInterval(kThursday, 0), (SQPWorkingInterval{Hours(10), Hours(11)}));
}

TEST(CalendarData, EqualityAndCopy) {
    const CQPCalendarMSData original = [] {
        CQPCalendarMSData data = StandardWeek();
        data.exceptedDays[45000] = WorkingDay({{0.25, 0.5}});
        data.baseCalendarId = 4;
        return data;
    }();
    CQPCalendarMSData copy;
    copy.CopyFrom(original);
    EXPECT_TRUE(copy.IsEqual(original));

    // Applies one change to a fresh copy and compares in both directions, so a difference must be
    // noticed whichever record is asked.
    auto differs = [&](auto change) {
        CQPCalendarMSData other;
        other.CopyFrom(original);
        change(other);
        return !other.IsEqual(original) && !original.IsEqual(other);
    };
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.weekDays[2].isDefault = true; }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.weekDays[0].isWorking = true; }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.weekDays[5].intervals[1].end = 0.75; }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.name = u"Other"; }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.baseCalendarId = -1; }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.exceptedDays[45001] = {}; }));
    // Moves the excepted day to another date while its content and the number of entries stay the
    // same, which only a comparison of the keys can detect.
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) {
        auto node = d.exceptedDays.extract(45000);
        node.key() = 45002;
        d.exceptedDays.insert(std::move(node));
    }));
    EXPECT_TRUE(differs([](CQPCalendarMSData& d) { d.exceptedDays[45000].isWorking = false; }));
    EXPECT_TRUE(
        differs([](CQPCalendarMSData& d) { d.exceptedDays[45000].intervals[0].start = 0.2; }));
    // An excepted day's isDefault is not part of its definition.
    EXPECT_FALSE(differs([](CQPCalendarMSData& d) { d.exceptedDays[45000].isDefault = false; }));

    // Clearing the copy must not touch the original, so the two may not share their excepted days.
    copy.ClearExceptedDays();
    EXPECT_TRUE(copy.exceptedDays.empty());
    EXPECT_EQ(original.exceptedDays.size(), 1u);
}

}  // namespace
