// The time-scale model: today, rounding and stepping, cell widths, zoom, listeners, undo and
// the stored record.

#include "gantt/time_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "tests/gantt/time_scale_fixture.h"

namespace {

using namespace hmp::gantt::test;

// Pinning the clock makes the default dates predictable: a new time scale starts at kToday.
// TearDown puts the default clock back, also after a test that installed a clock of its own.
class TimeScale : public PinnedClockTest {};

// --- today and the defaults ----------------------------------------------------------------

std::time_t g_now = 0;
// The clock is installed as the address of a plain function, which cannot carry a value of its
// own, so the moment it reports is passed through g_now.
std::time_t SettableNow() {
    return g_now;
}

// A day number is the seconds divided by 86400, rounded down, plus 25569: 1199664000 / 86400 =
// 13885, which gives 39454. The case of -1 guards the rounding, because cutting towards zero would
// leave it on 1 January 1970.
TEST_F(TimeScale, TodayIsTheUtcDateOfTheClock) {
    struct Case {
        std::time_t now;
        double today;
    } cases[] = {
        {0, 25569.0},                   // 1 January 1970
        {-1, 25568.0},                  // a second earlier is the day before
        {1199664000 + 86399, 39454.0},  // 7 January 2008, 23:59:59
        {1199664000 + 86400, 39455.0},  // 8 January 2008, 00:00
    };
    hmp::gantt::SetClock(&SettableNow);
    for (const Case& c : cases) {
        g_now = c.now;
        EXPECT_EQ(hmp::gantt::TodayUtc(), c.today) << c.now;
    }
}

TEST_F(TimeScale, ANewTimeScaleShowsWeeksOverDaysFromToday) {
    CQPTimeScale timeScale;
    EXPECT_EQ(timeScale.GetTopTierUnits(), kQPUnitWeeks);
    EXPECT_EQ(timeScale.GetBottomTierUnits(), kQPUnitDays);
    EXPECT_EQ(timeScale.GetBottomTierCount(), 1);
    EXPECT_EQ(timeScale.GetScale(), 1.0);
    EXPECT_EQ(timeScale.GetTopTierAlign(), kQPAlignLeft);
    EXPECT_EQ(timeScale.GetBottomTierAlign(), kQPAlignCenter);
    EXPECT_EQ(timeScale.GetWeekStart(), 0);
    EXPECT_EQ(timeScale.GetStartDate(), kToday);
    EXPECT_EQ(timeScale.GetRangeStart(), kToday);
    EXPECT_EQ(timeScale.GetRangeEnd(), kToday + 28);
    EXPECT_EQ(timeScale.GetCalendar(), nullptr);
    // The default scale of 1 belongs to level 5, weeks over days, so a new time scale already sits
    // on a zoom level.
    EXPECT_EQ(CQPTimeScale::FindZoomLevel(timeScale.GetScale()), 5);
}

// --- rounding and stepping -----------------------------------------------------------------

struct RoundCase {
    const char* what;
    int32_t unit;
    // How many units lie between two boundaries of the grid: 15 with minutes makes quarter-hour
    // cells.
    int32_t count;
    // 0 for Sunday up to 6 for Saturday. It is varied in the week rows; the other units pass 0.
    int32_t weekStart;
    double date;
    double expected;
};

// What counts as nearest depends on the unit. Quarters and half years turn at their middle, while
// thirds of months, single months and single years go back to their beginning, so 20 December
// gives 1 January of the same year. Steps of 5 hours or 7 minutes, which do not divide a day or an
// hour evenly, leave the date untouched.
TEST_F(TimeScale, RoundDateGoesToTheNearestBoundaryOfItsGrid) {
    const RoundCase cases[] = {
        {"quarters: Feb back", kQPUnitQuarters, 1, 0, D(2008, 2, 15), D(2008, 1, 1)},
        {"quarters: Mar forward", kQPUnitQuarters, 1, 0, D(2008, 3, 15), D(2008, 4, 1)},
        {"quarters: Dec into next year", kQPUnitQuarters, 1, 0, D(2008, 12, 20), D(2009, 1, 1)},
        {"half years: Mar back", kQPUnitHalfYears, 1, 0, D(2008, 3, 31), D(2008, 1, 1)},
        {"half years: Apr forward", kQPUnitHalfYears, 1, 0, D(2008, 4, 1), D(2008, 7, 1)},
        {"half years: Oct into next year", kQPUnitHalfYears, 1, 0, D(2008, 10, 2), D(2009, 1, 1)},
        {"thirds: 10th", kQPUnitThirdsOfMonths, 1, 0, D(2008, 1, 10), D(2008, 1, 1)},
        {"thirds: 11th", kQPUnitThirdsOfMonths, 1, 0, D(2008, 1, 11), D(2008, 1, 11)},
        {"thirds: 31st", kQPUnitThirdsOfMonths, 1, 0, D(2008, 1, 31), D(2008, 1, 21)},
        {"thirds: count 2", kQPUnitThirdsOfMonths, 2, 0, D(2008, 1, 15), D(2008, 1, 1)},
        {"weeks from Sunday: Tuesday back", kQPUnitWeeks, 1, 0, D(2008, 1, 8), D(2008, 1, 6)},
        {"weeks from Sunday: Friday forward", kQPUnitWeeks, 1, 0, D(2008, 1, 11), D(2008, 1, 13)},
        {"weeks from Monday: Thursday back", kQPUnitWeeks, 1, 1, D(2008, 1, 10), D(2008, 1, 7)},
        {"weeks from Monday: Friday forward", kQPUnitWeeks, 1, 1, D(2008, 1, 11), D(2008, 1, 14)},
        {"weeks from Saturday", kQPUnitWeeks, 1, 6, D(2008, 1, 7), D(2008, 1, 5)},
        // Grids of several units take the boundary at or before half a unit later.
        {"two weeks: back", kQPUnitWeeks, 2, 0, D(2008, 1, 16), D(2008, 1, 6)},
        {"two weeks: forward", kQPUnitWeeks, 2, 0, D(2008, 1, 17), D(2008, 1, 20)},
        {"days: noon goes to the next day", kQPUnitDays, 1, 0, D(2008, 1, 7, 12), D(2008, 1, 8)},
        {"days: before noon stays", kQPUnitDays, 1, 0, D(2008, 1, 7, 11, 59), D(2008, 1, 7)},
        {"hours count 5: unchanged", kQPUnitHours, 5, 0, D(2008, 1, 7, 4, 20),
         D(2008, 1, 7, 4, 20)},
        {"hours count 6: 04:00 forward", kQPUnitHours, 6, 0, D(2008, 1, 7, 4), D(2008, 1, 7, 6)},
        {"hours count 6: 02:00 back", kQPUnitHours, 6, 0, D(2008, 1, 7, 2), D(2008, 1, 7)},
        {"hours count 6: 22:00 to midnight", kQPUnitHours, 6, 0, D(2008, 1, 7, 22), D(2008, 1, 8)},
        {"minutes count 15: back", kQPUnitMinutes, 15, 0, D(2008, 1, 7, 8, 7), D(2008, 1, 7, 8, 0)},
        {"minutes count 15: forward", kQPUnitMinutes, 15, 0, D(2008, 1, 7, 8, 8),
         D(2008, 1, 7, 8, 15)},
        {"minutes count 7: unchanged", kQPUnitMinutes, 7, 0, D(2008, 1, 7, 8, 8),
         D(2008, 1, 7, 8, 8)},
        {"months count 1: to the month's first", kQPUnitMonths, 1, 0, D(2008, 3, 20),
         D(2008, 3, 1)},
        {"months count 3: on a grid from year 0", kQPUnitMonths, 3, 0, D(2008, 5, 20),
         D(2008, 4, 1)},
        {"years count 1: to the year's first", kQPUnitYears, 1, 0, D(2008, 12, 20), D(2008, 1, 1)},
        {"years count 5", kQPUnitYears, 5, 0, D(2008, 6, 1), D(2005, 1, 1)},
        {"an unknown unit leaves the date", 9, 1, 0, D(2008, 1, 7, 13), D(2008, 1, 7, 13)},
    };
    for (const RoundCase& c : cases) {
        double date = c.date;
        // For the two-week rows the boundaries are 6 and 20 January, and half a unit is 3.5 days.
        // From the 16th that reaches the middle of the 19th, short of the next boundary, so the
        // date goes back to the 6th. From the 17th it reaches the middle of the 20th, and the date
        // goes forward.
        CQPTimeScale::RoundDate(c.unit, c.count, date, c.weekStart);
        // Hours and minutes are fractions of a day that a double may not hold exactly, so the
        // comparison allows a tiny difference.
        EXPECT_TRUE(SameMoment(date, c.expected)) << c.what;
    }
}

TEST_F(TimeScale, RoundedWeeksLandOnTheWeekStartForEveryWeekStart) {
    for (int32_t weekStart = 0; weekStart < 7; ++weekStart) {
        for (int32_t count : {1, 2, 3}) {
            // Steps of 0.75 visit midnight, 18:00, noon and 06:00 in turn, and being exact in a
            // double they do not drift over the two months.
            for (double date = D(2008, 1, 1); date < D(2008, 3, 1); date += 0.75) {
                double rounded = date;
                CQPTimeScale::RoundDate(kQPUnitWeeks, count, rounded, weekStart);
                CZRDateTime fields;
                fields.FromOleDate(rounded);
                ASSERT_EQ(fields.dayOfWeek, weekStart) << date;
                ASSERT_LE(std::fabs(rounded - date), 3.5 * 7 * count);
                // A rounded start is a week boundary for the week stepping too.
                double stepped = rounded;
                CQPTimeScale::StepDate(kQPUnitWeeks, 0, stepped, weekStart);
                ASSERT_EQ(stepped, rounded);
            }
        }
    }
}

// The month-based units step by their index; they agree with the framework's stepping.
TEST_F(TimeScale, StepDateAgreesWithTheFrameworkForMonthBasedUnits) {
    // Month ends, a leap day and a year's end, where a day number may not exist in the month
    // stepped to, several with a time of day, and the OLE calendar's day 0.
    const double dates[] = {D(2008, 1, 1),     D(2008, 1, 10, 23, 59), D(2008, 1, 31, 12),
                            D(2008, 2, 29),    D(2008, 6, 30, 6),      D(2008, 12, 31, 18),
                            D(1899, 12, 30, 6)};
    // This counts through the unit numbers, so it relies on the month-based units being
    // consecutive, from years to thirds of months.
    for (int32_t unit = kQPUnitYears; unit <= kQPUnitThirdsOfMonths; ++unit) {
        for (double date : dates) {
            // Backwards, nowhere and forwards. Both -40 and 37 cross into another year for every
            // unit tried, even thirds of months with 36 to a year.
            for (int32_t n : {-40, -3, -1, 0, 1, 2, 37}) {
                double ours = date;
                CQPTimeScale::StepDate(unit, n, ours, 0);
                double framework = date;
                ::StepDate(unit, n, framework, 0);
                // Exact equality on purpose: the two implementations must yield the same double,
                // not just the same moment.
                EXPECT_EQ(ours, framework) << "unit " << unit << " n " << n << " date " << date;
            }
        }
    }
}

TEST_F(TimeScale, StepDateTakesAnySizeOfStepAndStepsUnknownUnitsByDays) {
    double far = D(2008, 1, 15);
    CQPTimeScale::StepDate(kQPUnitThirdsOfMonths, 2000000000, far, 0);
    EXPECT_GT(far, D(9999, 1, 1));
    double back = D(2008, 1, 15);
    // The smallest int32_t cannot be negated within its type, and that many years is about 26
    // billion months, beyond 32 bits as well. The check asks for direction and distance only.
    CQPTimeScale::StepDate(kQPUnitYears, std::numeric_limits<int32_t>::min(), back, 0);
    EXPECT_LT(back, D(-9999, 1, 1));
    double day = D(2008, 1, 7, 13, 30);
    // 42 is no known unit. Two days on from 13:30 on the 7th is the start of the 9th, so the step
    // also drops the time of day.
    CQPTimeScale::StepDate(42, 2, day, 0);
    EXPECT_TRUE(SameMoment(day, D(2008, 1, 9)));
}

// --- cell width and zoom -------------------------------------------------------------------

TEST_F(TimeScale, CellWidthFollowsTheTiers) {
    struct Case {
        int32_t top;
        int32_t bottom;
        int32_t count;
        double width;
    } cases[] = {
        // The exact ratio: three months to a quarter (2.9999999999999996 in plain doubles,
        // which would give two cells and a width of 125).
        {kQPUnitQuarters, kQPUnitMonths, 1, 100},
        {kQPUnitYears, kQPUnitHalfYears, 1, 80},
        {kQPUnitMonths, kQPUnitWeeks, 1, 120},
        {kQPUnitWeeks, kQPUnitDays, 1, 70},
        {kQPUnitHours, kQPUnitMinutes, 15, 70},
        // Equal units take the top tier's minimum.
        {kQPUnitWeeks, kQPUnitWeeks, 1, 220},
        // Two 12-hour cells under a day are stretched to the day's 230.
        {kQPUnitDays, kQPUnitHours, 12, 115},
        // More bottom units per cell than the top unit holds: one cell, the top's minimum.
        {kQPUnitWeeks, kQPUnitDays, 10, 220},
        {kQPUnitThirdsOfMonths, kQPUnitDays, 4, 130},
    };
    for (const auto& c : cases) {
        CQPTimeScale timeScale;
        timeScale.SetTopTierUnits(c.top);
        timeScale.SetBottomTierUnits(c.bottom);
        timeScale.SetBottomTierCount(c.count);
        EXPECT_DOUBLE_EQ(timeScale.GetCellWidth(), c.width)
            << c.top << "/" << c.bottom << "x" << c.count;
    }
}

TEST_F(TimeScale, ZoomLevelsSetTheirTiersScaleAndWidth) {
    struct Case {
        int32_t top;
        int32_t bottom;
        int32_t count;
        // Bottom cells per day: 15 minutes gives 24 * 60 / 15 = 96, three days give 1/3.
        // Month-based cells count 31 days to the month, so a quarter has 93 and a half year 186.
        double scale;
        double width;
    } levels[] = {
        {kQPUnitYears, kQPUnitHalfYears, 1, 1.0 / 186, 80},
        {kQPUnitYears, kQPUnitQuarters, 1, 1.0 / 93, 110},
        {kQPUnitQuarters, kQPUnitMonths, 1, 1.0 / 31, 100},
        {kQPUnitMonths, kQPUnitWeeks, 1, 1.0 / 7, 120},
        {kQPUnitMonths, kQPUnitDays, 3, 1.0 / 3, 70},
        {kQPUnitWeeks, kQPUnitDays, 1, 1.0, 70},
        {kQPUnitDays, kQPUnitHours, 6, 4.0, 70},
        {kQPUnitDays, kQPUnitHours, 2, 12.0, 70},
        {kQPUnitHours, kQPUnitMinutes, 15, 96.0, 70},
    };
    // The bound comes from the class while the rows are local, so a zoom level added there needs a
    // row here, or the index runs past the table.
    for (int32_t level = 0; level < CQPTimeScale::kZoomLevelCount; ++level) {
        const Case& c = levels[level];
        CQPTimeScale timeScale;
        timeScale.SetZoomLevel(level);
        EXPECT_EQ(timeScale.GetTopTierUnits(), c.top) << level;
        EXPECT_EQ(timeScale.GetBottomTierUnits(), c.bottom) << level;
        EXPECT_EQ(timeScale.GetBottomTierCount(), c.count) << level;
        EXPECT_DOUBLE_EQ(timeScale.GetScale(), c.scale) << level;
        EXPECT_DOUBLE_EQ(timeScale.GetCellWidth(), c.width) << level;
        // Going from level to scale and back must return the same level, which needs the levels'
        // scales to be distinct.
        EXPECT_EQ(CQPTimeScale::FindZoomLevel(timeScale.GetScale()), level);
    }
}

TEST_F(TimeScale, ZoomStepsToTheNeighbouringLevelsAndStopsAtTheEnds) {
    EXPECT_EQ(CQPTimeScale::FindZoomLevel(1.0), 5);
    // As far from level 5 (1) as from level 6 (4): the finer level.
    EXPECT_EQ(CQPTimeScale::FindZoomLevel(2.5), 6);
    // Scales beyond either end of the table still find a level, the coarsest or the finest one.
    EXPECT_EQ(CQPTimeScale::FindZoomLevel(1e-9), 0);
    EXPECT_EQ(CQPTimeScale::FindZoomLevel(1e9), 8);

    CQPTimeScale in;
    in.ZoomIn();
    EXPECT_EQ(in.GetTopTierUnits(), kQPUnitDays);
    EXPECT_EQ(in.GetBottomTierUnits(), kQPUnitHours);
    EXPECT_EQ(in.GetBottomTierCount(), 6);
    EXPECT_EQ(in.GetScale(), 4.0);

    CQPTimeScale out;
    out.ZoomOut();
    EXPECT_EQ(out.GetTopTierUnits(), kQPUnitMonths);
    EXPECT_EQ(out.GetBottomTierUnits(), kQPUnitDays);
    EXPECT_EQ(out.GetBottomTierCount(), 3);
    EXPECT_DOUBLE_EQ(out.GetScale(), 1.0 / 3);

    // Both queries hand back the neighbouring level through their argument. This time scale is at
    // level 4 after one step out from level 5, so the neighbours are 5 and 3.
    int32_t next = 0;
    int32_t previous = 0;
    EXPECT_TRUE(out.CanZoomIn(next));
    EXPECT_EQ(next, 5);
    EXPECT_TRUE(out.CanZoomOut(previous));
    EXPECT_EQ(previous, 3);

    CQPTimeScale finest;
    finest.SetZoomLevel(8);
    // At the finest level there is no neighbour to report, and zooming in anyway leaves scale and
    // tiers as they were.
    EXPECT_FALSE(finest.CanZoomIn(next));
    finest.ZoomIn();
    EXPECT_EQ(finest.GetScale(), 96.0);
    EXPECT_EQ(finest.GetBottomTierUnits(), kQPUnitMinutes);

    CQPTimeScale coarsest;
    coarsest.SetZoomLevel(0);
    EXPECT_FALSE(coarsest.CanZoomOut(previous));
    coarsest.ZoomOut();
    EXPECT_DOUBLE_EQ(coarsest.GetScale(), 1.0 / 186);
    EXPECT_EQ(coarsest.GetBottomTierUnits(), kQPUnitHalfYears);

    // Levels outside the table change nothing.
    CQPTimeScale plain;
    plain.SetZoomLevel(9);
    plain.SetZoomLevel(-1);
    EXPECT_EQ(plain.GetScale(), 1.0);
    EXPECT_EQ(plain.GetTopTierUnits(), kQPUnitWeeks);
}

// Each rounding starts from the previous result; the date first asked for is not remembered. The
// quarter pulls 9 January back to Tuesday the 1st, and the weeks take that to Sunday 30 December.
// Rounding 9 January itself to weeks would have given 6 January.
TEST_F(TimeScale, ZoomingReRoundsTheStartToTheNewBottomTier) {
    CQPTimeScale timeScale;
    timeScale.SetStartDate(D(2008, 1, 9));
    timeScale.SetZoomLevel(1);  // quarters
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 1));
    timeScale.SetZoomLevel(3);  // weeks from Sunday
    EXPECT_EQ(timeScale.GetStartDate(), D(2007, 12, 30));
}

// --- listeners -----------------------------------------------------------------------------

class RecordingListener : public CQPTimeScaleEventListener {
public:
    void OnScaleChanged() override { log.push_back("scale"); }
    void OnStartChanged(double oldStart) override {
        // The cast cuts the old start to whole days, which keeps the log text short and free of
        // decimals.
        log.push_back("start from " + std::to_string(static_cast<int64_t>(oldStart)));
    }
    std::vector<std::string> log;
};

// Counts the layouts.
class CountingTimeScale : public CQPTimeScale {
public:
    // Counts and then does the real work, so the time scale behaves as usual. A layout made by the
    // base constructor would not be counted, since virtual calls do not reach a derived class at
    // that point.
    void UpdateLayout() override {
        ++layouts;
        CQPTimeScale::UpdateLayout();
    }
    int layouts = 0;
};

TEST_F(TimeScale, AStartThatRoundsToTheCurrentOneSendsNothingAndLaysNothingOut) {
    CountingTimeScale timeScale;
    RecordingListener listener;
    timeScale.AddListener(&listener);
    // The comparison that matters is made after rounding: 11:00 is before noon, so the day stays
    // the 7th and equals the current start.
    timeScale.SetStartDate(D(2008, 1, 7, 11));  // rounds back to the 7th
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(timeScale.layouts, 0);

    timeScale.SetStartDate(D(2008, 1, 9, 13));  // the 10th
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 10));
    // The listener is told the start being left, 39454, not the new one.
    EXPECT_EQ(listener.log, std::vector<std::string>{"start from 39454"});
    EXPECT_EQ(timeScale.layouts, 1);
}

TEST_F(TimeScale, TheSameCountDoesNothingAndANewCountReRoundsTheStart) {
    CountingTimeScale timeScale;
    RecordingListener listener;
    timeScale.AddListener(&listener);
    timeScale.SetBottomTierCount(1);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(timeScale.layouts, 0);

    // Days in threes count from OLE day 0: 39454 rounds to 39453.
    timeScale.SetBottomTierCount(3);
    EXPECT_EQ(timeScale.GetStartDate(), 39453.0);
    // The new count moves the start but does not touch the scale, so no scale message follows.
    EXPECT_EQ(listener.log, std::vector<std::string>{"start from 39454"});
}

TEST_F(TimeScale, ListenersHearScaleChangesInOrderUnlessDisabled) {
    CQPTimeScale timeScale;
    RecordingListener first;
    RecordingListener second;
    RecordingListener disabled;
    disabled.SetEnabled(false);
    timeScale.AddListener(&first);
    timeScale.AddListener(&disabled);
    timeScale.AddListener(&second);
    timeScale.AddListener(&first);  // already there: stays first, hears once
    // The disabled listener keeps its place in the list; it is passed over when messages go out.
    ASSERT_EQ(timeScale.GetListeners().size(), 3u);

    timeScale.ResetScale();
    EXPECT_EQ(first.log, std::vector<std::string>{"scale"});
    EXPECT_EQ(second.log, std::vector<std::string>{"scale"});
    EXPECT_TRUE(disabled.log.empty());

    // A zoom that changes the count: the start re-rounds, the scale changes.
    first.log.clear();
    timeScale.SetZoomLevel(4);  // months over days in threes
    // The start is re-rounded before the scale is announced, so a listener told of the scale comes
    // after the start has settled.
    EXPECT_EQ(first.log, (std::vector<std::string>{"start from 39454", "scale"}));
}

TEST_F(TimeScale, DestroyingEitherSideDetachesTheOther) {
    // Held by pointer so that the test can destroy the time scale while a listener is still alive.
    auto timeScale = std::make_unique<CQPTimeScale>();
    {
        // Leaving the block destroys this listener, and its destructor has to take it off the
        // list; otherwise the ResetScale below would call a dead object.
        RecordingListener shortLived;
        timeScale->AddListener(&shortLived);
        EXPECT_EQ(shortLived.GetTimeScale(), timeScale.get());
    }
    EXPECT_TRUE(timeScale->GetListeners().empty());
    timeScale->ResetScale();  // nobody left to call

    RecordingListener listener;
    timeScale->AddListener(&listener);
    EXPECT_EQ(listener.GetStartDate(), kToday);
    timeScale.reset();
    // The time scale's destructor clears the listener's pointer back to it. Without that, the
    // calls below would go through a dangling pointer.
    EXPECT_EQ(listener.GetTimeScale(), nullptr);
    // Detached, the forwarders fall back.
    double start = 1.0;
    double end = 2.0;
    // With no time scale behind them, conversion and snapping return the date they were given, the
    // start is 0, and asking for a cell reports failure.
    EXPECT_EQ(listener.DateToViewX(39000.5), 39000.5);
    EXPECT_EQ(listener.GetStartDate(), 0.0);
    EXPECT_FALSE(listener.GetCellAround(39000.5, start, end));
    EXPECT_EQ(listener.SnapStart(39000.25), 39000.25);
    EXPECT_EQ(listener.SnapEnd(39000.75), 39000.75);
}

TEST_F(TimeScale, AListenerMovesBetweenTimeScalesAndMayLeaveWhileItIsTold) {
    CQPTimeScale a;
    CQPTimeScale b;
    RecordingListener listener;
    a.AddListener(&listener);
    b.AddListener(&listener);
    // A listener belongs to one time scale at a time, so adding it to the second takes it off the
    // first.
    EXPECT_TRUE(a.GetListeners().empty());
    EXPECT_EQ(listener.GetTimeScale(), &b);

    // The first listener removes the second while it is told; the second is not called.
    struct Leaving : RecordingListener {
        // Both pointers are borrowed; the objects belong to the test body and outlive the call.
        CQPTimeScale* from = nullptr;
        CQPTimeScaleEventListener* other = nullptr;
        void OnScaleChanged() override {
            RecordingListener::OnScaleChanged();
            // The list shrinks while the time scale is working through it, so the notification
            // must cope with entries vanishing ahead of it.
            from->RemoveListener(other);
        }
    } leaving;
    leaving.from = &b;
    leaving.other = &listener;
    // Listeners are called in the order they were added. Removing this one and adding it again
    // puts it behind the one that will remove it.
    b.RemoveListener(&listener);
    b.AddListener(&leaving);
    b.AddListener(&listener);
    b.ResetScale();
    EXPECT_EQ(leaving.log.size(), 1u);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(listener.GetTimeScale(), nullptr);
}

// --- undo ----------------------------------------------------------------------------------

TEST_F(TimeScale, UndoLeavesTheTimeScaleAsItIs) {
    CZRStateUndoManager undo;
    undo.BeginGroup();
    // Made while a group is open, so that the undo manager would have its chance to pick the
    // object up.
    auto timeScale = std::make_unique<CQPTimeScale>();
    undo.EndGroup();

    undo.BeginGroup();
    timeScale->SetTopTierUnits(kQPUnitMonths);
    timeScale->SetBottomTierUnits(kQPUnitWeeks);
    timeScale->ResetScale();
    timeScale->SetStartDate(D(2008, 3, 3));
    undo.EndGroup();
    undo.Undo();
    EXPECT_EQ(timeScale->GetTopTierUnits(), kQPUnitMonths);
    EXPECT_EQ(timeScale->GetBottomTierUnits(), kQPUnitWeeks);
    // ResetScale derives the scale from the bottom tier, one week cell per seven days. Undo leaves
    // this derived value alone just like the ones set directly.
    EXPECT_DOUBLE_EQ(timeScale->GetScale(), 1.0 / 7);
    // 3 March is a Monday, and the weeks start on Sunday, so the start was rounded to the 2nd when
    // it was set. Undo does not bring back the earlier date.
    EXPECT_EQ(timeScale->GetStartDate(), D(2008, 3, 2));

    // Its record holds nothing: any two compare equal.
    CQPTimeScaleProp a;
    CQPTimeScaleProp b;
    EXPECT_TRUE(a.IsEqual(b));
}

// The owner alone frees a time scale: a group cancelled around its making leaves it alive.
TEST_F(TimeScale, ACancelledUndoGroupDoesNotTakeTheTimeScaleAway) {
    CZRStateUndoManager undo;
    undo.BeginGroup();
    auto timeScale = std::make_unique<CQPTimeScale>();
    // Cancelling still needs the matching EndGroup. If either call freed the time scale, the lines
    // below would use a dead object and the unique_ptr would free it a second time.
    undo.CancelGroup();
    undo.EndGroup();
    timeScale->SetStartDate(D(2008, 2, 1));
    EXPECT_EQ(timeScale->GetStartDate(), D(2008, 2, 1));
    EXPECT_FALSE(undo.IsRegistered(timeScale.get()));
}

// --- the stored record ---------------------------------------------------------------------

TEST_F(TimeScale, TheRecordIsFiftySixBytesInItsFieldOrder) {
    CQPTimeScale timeScale;
    // The zoom comes before the start because it fixes the grid: with cells of six hours, 13:00
    // rounds back to 12:00, which is the .5 in 39454.5.
    timeScale.SetZoomLevel(6);
    timeScale.SetRange(39450.25, 39500.0);
    timeScale.SetStartDate(D(2008, 1, 7, 13));
    timeScale.SetTopTierAlign(kQPAlignRight);
    timeScale.SetBottomTierAlign(kQPAlignLeft);
    timeScale.SetWeekStart(1);
    ASSERT_EQ(timeScale.GetStartDate(), 39454.5);
    // Four doubles and six 32-bit integers, 4 * 8 + 6 * 4 = 56 bytes, each stored with its lowest
    // byte first and without padding. A changed order or width would make records already stored
    // unreadable.
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40,  // scale 4
        0x00, 0x00, 0x00, 0x00, 0xD0, 0x43, 0xE3, 0x40,  // start 39454.5
        0x00, 0x00, 0x00, 0x00, 0x48, 0x43, 0xE3, 0x40,  // range start 39450.25
        0x00, 0x00, 0x00, 0x00, 0x80, 0x49, 0xE3, 0x40,  // range end 39500
        0x06, 0x00, 0x00, 0x00,                          // top unit: days
        0x07, 0x00, 0x00, 0x00,                          // bottom unit: hours
        0x02, 0x00, 0x00, 0x00,                          // top alignment: right
        0x00, 0x00, 0x00, 0x00,                          // bottom alignment: left
        0x06, 0x00, 0x00, 0x00,                          // count
        0x01, 0x00, 0x00, 0x00,                          // week start: Monday
    };
    EXPECT_EQ(Store(timeScale), expected);
}

TEST_F(TimeScale, EveryValidRecordRoundTripsBitForBit) {
    // Odd but valid values: a range that ends before it starts, a tiny scale, the largest count,
    // starts that lie off their grid. Loading judges each field on its own and does not re-round
    // the start, or these would not come back unchanged.
    const Record records[] = {
        {1.0, 39454.0, 39454.0, 39482.0, 5, 6, 0, 1, 1, 0},
        {96.0, 39454.333333333336, -1e9, 1e300, 7, 8, 2, 2, 15, 6},
        {1e-300, -0.0, 0.1, -693593.5, 0, 0, 1, 0, std::numeric_limits<int32_t>::max(), 3},
        {1.0 / 3, 2958465.99999, 2958465.0, 12.0, 3, 6, 0, 1, 3, 1},
    };
    for (const Record& record : records) {
        const Bytes bytes = RecordBytes(record);
        CQPTimeScale timeScale;
        ASSERT_TRUE(Load(timeScale, bytes));
        // Comparing bytes is stricter than comparing doubles: -0.0 equals 0.0 as a number, but a
        // lost sign shows here.
        EXPECT_EQ(Store(timeScale), bytes) << record.scale;
    }
}

// Each row spoils one field or one kind of field, and the rest must come through as stored. The
// fallback is fixed, not worked out from the neighbours: a bad scale becomes 1 even though
// six-hour cells would call for 4.
TEST_F(TimeScale, BadFieldsLoadAsTheirDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Record record;
        // What storing the time scale again must give. Bad dates fall back to those of a new time
        // scale, today and 28 days later, which is why the pinned clock matters here.
        Record expected;
    } cases[] = {
        {"scale 0",
         {0.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1},
         {1.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1}},
        {"scale negative",
         {-2.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1},
         {1.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1}},
        {"scale infinite",
         {inf, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1},
         {1.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1}},
        {"dates not finite",
         {4.0, nan, -inf, inf, 6, 7, 2, 0, 6, 1},
         {4.0, kToday, kToday, kToday + 28, 6, 7, 2, 0, 6, 1}},
        {"units out of range",
         {4.0, 39000, 38990, 39100, -1, 9, 2, 0, 6, 1},
         {4.0, 39000, 38990, 39100, kQPUnitWeeks, kQPUnitDays, 2, 0, 6, 1}},
        {"alignments out of range",
         {4.0, 39000, 38990, 39100, 6, 7, 3, -1, 6, 1},
         {4.0, 39000, 38990, 39100, 6, 7, kQPAlignLeft, kQPAlignCenter, 6, 1}},
        {"count 0",
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 0, 1},
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 1, 1}},
        {"count negative",
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, -5, 1},
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 1, 1}},
        {"week start 7",
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 7},
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 0}},
        {"week start negative",
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, -1},
         {4.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 0}},
    };
    for (const Case& c : cases) {
        CQPTimeScale timeScale;
        // A bad value is replaced without failing the archive, in contrast to a record that is too
        // short.
        ASSERT_TRUE(Load(timeScale, RecordBytes(c.record))) << c.what;
        EXPECT_EQ(Store(timeScale), RecordBytes(c.expected)) << c.what;
    }
}

TEST_F(TimeScale, ACutRecordFailsTheArchiveAndChangesNothing) {
    const Bytes full = RecordBytes({4.0, 39000, 38990, 39100, 6, 7, 2, 0, 6, 1});
    // Nothing at all, just the complete scale, and one byte short of the full 56.
    for (size_t length : {size_t{0}, size_t{8}, size_t{55}}) {
        CQPTimeScale timeScale;
        const Bytes before = Store(timeScale);
        EXPECT_FALSE(Load(timeScale, Bytes(full.begin(), full.begin() + length))) << length;
        // With 8 bytes the new scale of 4 has arrived whole, yet the time scale must still hold 1.
        // Loading therefore has to read the entire record before it takes over any field.
        EXPECT_EQ(Store(timeScale), before) << length;
    }
}

}  // namespace
