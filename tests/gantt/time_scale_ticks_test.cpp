// The working side of the time scale: tick lists and labels, the cell around a date, snapping
// bar ends to working time, and the scroll model.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "gantt/time_scale.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "platform/utf.h"
#include "tests/gantt/time_scale_fixture.h"

namespace {

using namespace hmp::gantt::test;

// Drives CQPTimeScale through its public calls: a test sets tiers, a start date and sometimes a
// range or calendar, then compares ticks, labels, cells, snapped dates or scroll state with dates
// worked out by hand or with a slower reference. ExpectTierShape holds the rules shared by tick
// lists, and WalkToCell recomputes a cell step by step so that GetCellAround has something to
// agree with. The snapping tests also build a project kernel, because working hours come from its
// standard calendar. Dates are doubles counted in days, so 1.0 is a day and 1.0 / 1440 a minute,
// and x 0 in a tick list is the scale's start date.
class TimeScaleTicks : public PinnedClockTest {};

// Converts the UTF-16 labels to UTF-8 so that whole lists compare with plain string literals and a
// mismatch prints readably.
std::vector<std::string> Labels(const std::vector<QPTimeScaleTick>& ticks) {
    std::vector<std::string> labels;
    for (const QPTimeScaleTick& tick : ticks) {
        labels.push_back(hmp::platform::ToUtf8(tick.label));
    }
    return labels;
}

// What every tier list promises: ascending dates, x from DateToX, the first tick at or before
// the left edge and only the last one at or past the right edge.
void ExpectTierShape(const CQPTimeScale& timeScale, const std::vector<QPTimeScaleTick>& ticks,
                     double leftX, double rightX) {
    // Guards front() and back() below, which are undefined on an empty vector. The assertion
    // returns from this helper only; the calling test carries on with its next line.
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(ticks.front().x, leftX);
    EXPECT_GE(ticks.back().x, rightX);
    for (size_t i = 0; i < ticks.size(); ++i) {
        // Exact equality on purpose: a tick's x has to be the very double DateToX gives for its
        // date, or grid lines and bars placed through DateToX could drift apart.
        EXPECT_EQ(ticks[i].x, timeScale.DateToX(ticks[i].date));
        if (i > 0) {
            EXPECT_GT(ticks[i].date, ticks[i - 1].date);
        }
        // Taken with the check on back().x, this makes the list stop at the first tick that
        // reaches the right edge, with no surplus ticks behind it.
        if (i + 1 < ticks.size()) {
            EXPECT_LT(ticks[i].x, rightX);
        }
    }
}

// --- ticks and labels ----------------------------------------------------------------------

TEST_F(TimeScaleTicks, DaysOverSixHourCellsTickAtMidnightSixNoonAndEighteen) {
    CQPTimeScale timeScale;
    timeScale.SetTopTierUnits(kQPUnitDays);
    timeScale.SetBottomTierUnits(kQPUnitHours);
    timeScale.SetBottomTierCount(6);
    timeScale.ResetScale();
    timeScale.SetStartDate(D(2008, 1, 7));
    const double leftX = 0.0;
    // The right edge lies at 23:00, between the 18:00 tick and midnight. Neither tier may stop
    // before it, so the bottom list runs on to a second "00" and the top list to "Tue 08 Jan".
    const double rightX = timeScale.DateToX(D(2008, 1, 7, 23));
    std::vector<QPTimeScaleTick> top;
    std::vector<QPTimeScaleTick> bottom;
    timeScale.BuildTicks(top, bottom, leftX, rightX);

    EXPECT_EQ(Labels(bottom), (std::vector<std::string>{"00", "06", "12", "18", "00"}));
    EXPECT_TRUE(SameMoment(bottom[1].date, D(2008, 1, 7, 6)));
    EXPECT_TRUE(SameMoment(bottom[3].date, D(2008, 1, 7, 18)));
    EXPECT_EQ(Labels(top), (std::vector<std::string>{"Mon 07 Jan", "Tue 08 Jan"}));
    ExpectTierShape(timeScale, top, leftX, rightX);
    ExpectTierShape(timeScale, bottom, leftX, rightX);
}

TEST_F(TimeScaleTicks, WeeksFromMondayTickOnMondaysWhateverTheStart) {
    // Fourteen consecutive starts put each weekday at the left edge twice, so a tick that merely
    // follows the start date instead of the week start would show up.
    for (double start = D(2008, 1, 1); start < D(2008, 1, 15); start += 1.0) {
        CQPTimeScale timeScale;
        timeScale.SetWeekStart(1);
        timeScale.SetStartDate(start);
        // The left edges fall before, on and after the start date. At 28 units per day, the
        // default scale the layout test checks, -35 is a day and a quarter before the start and 13
        // is a little under half a day after it.
        for (double leftX : {-35.0, 0.0, 13.0}) {
            std::vector<QPTimeScaleTick> ticks;
            const double rightX = leftX + 400.0;
            timeScale.BuildTierTicks(ticks, kQPUnitWeeks, -1, leftX, rightX);
            ExpectTierShape(timeScale, ticks, leftX, rightX);
            for (const QPTimeScaleTick& tick : ticks) {
                CZRDateTime fields;
                fields.FromOleDate(tick.date);
                EXPECT_EQ(fields.dayOfWeek, 1) << tick.date;
                EXPECT_EQ(fields.hour, 0);
            }
        }
    }
}

// The first tick is at or before the left edge and the list ends with the first tick at or past
// the right edge. On a boundary one tick meets both conditions. At half a day, "09" lies left of
// the right edge, so "10" has to follow. With the right edge at -500, "09" is already past it and
// the list ends there.
TEST_F(TimeScaleTicks, AnEmptyOrReversedRangeStillGivesATick) {
    CQPTimeScale timeScale;
    timeScale.SetStartDate(D(2008, 1, 9));
    const double halfDay = timeScale.DateToX(D(2008, 1, 9, 12));
    struct Case {
        const char* what;
        double leftX;
        double rightX;
        std::vector<std::string> labels;
    } cases[] = {
        {"left = right on a boundary", 0.0, 0.0, {"09"}},
        {"left = right inside a cell: the cell's two ends", halfDay, halfDay, {"09", "10"}},
        {"right before left", 0.0, -500.0, {"09"}},
    };
    for (const Case& c : cases) {
        // Starts with two blank ticks in the list: BuildTierTicks has to replace what the caller
        // passes in, and appending would leave two extra labels in front.
        std::vector<QPTimeScaleTick> ticks = {QPTimeScaleTick{}, QPTimeScaleTick{}};
        timeScale.BuildTierTicks(ticks, kQPUnitDays, 1, c.leftX, c.rightX);
        EXPECT_EQ(Labels(ticks), c.labels) << c.what;
    }
}

// Every tier, at every zoom level, holds at most one tick more than its x range holds cells
// of the unit's shortest length.
TEST_F(TimeScaleTicks, ATierHoldsAtMostOneTickMoreThanItsRangeHoldsCells) {
    // Indexed by the unit constant, so the order has to match their values from years (0) to
    // minutes (8). The entries are the shortest case of each unit: January to June and January to
    // March of a common year, February, and the 8 days from 21 to 28 February. A shorter cell
    // allows more ticks, so these lengths keep the bound valid for any date.
    const double shortestDays[] = {365, 181, 90, 28, 8, 7, 1, 1.0 / 24, 1.0 / 1440};
    for (int32_t level = 0; level < CQPTimeScale::kZoomLevelCount; ++level) {
        CQPTimeScale timeScale;
        timeScale.SetZoomLevel(level);
        // One day after the start sits at x = one day's width, because the start itself is at x 0.
        // It is measured again for each zoom level since the level changes the scale.
        const double perDay = timeScale.DateToX(timeScale.GetStartDate() + 1.0);
        for (double width : {0.5, 700.0, 5000.0}) {
            std::vector<QPTimeScaleTick> top;
            std::vector<QPTimeScaleTick> bottom;
            timeScale.BuildTicks(top, bottom, -200.0, -200.0 + width);
            ExpectTierShape(timeScale, top, -200.0, -200.0 + width);
            ExpectTierShape(timeScale, bottom, -200.0, -200.0 + width);
            const double bottomCell = perDay * shortestDays[timeScale.GetBottomTierUnits()] *
                                      timeScale.GetBottomTierCount();
            // Measured from the first tick, not from the left edge, because that tick may lie up
            // to a cell further left.
            const double span = -200.0 + width - bottom.front().x;
            // A span of 100 over cells 28 wide gives ceil(3.57) + 1 = 5 ticks: at 0, 28, 56, 84
            // and 112. Longer cells, such as a 31-day month, only lower the number.
            EXPECT_LE(bottom.size(), std::ceil(span / bottomCell) + 1) << level;
        }
    }
}

// A record read with dates at the far end of the calendar: the dates stop moving, the tier
// stops too.
TEST_F(TimeScaleTicks, TicksAtTheFarEndOfTheCalendarStop) {
    CQPTimeScale timeScale;
    // At 1e300 neighbouring doubles are vastly more than a day apart, so adding a minute or an
    // hour gives the same value back. A loop that waits for the date to pass the right edge would
    // never end, and coming back from BuildTicks at all is part of what is tested.
    ASSERT_TRUE(Load(timeScale, RecordBytes({96.0, 1e300, 1e300, 1e300, kQPUnitHours,
                                             kQPUnitMinutes, 0, 0, 1, 0})));
    std::vector<QPTimeScaleTick> top;
    std::vector<QPTimeScaleTick> bottom;
    timeScale.BuildTicks(top, bottom, 0.0, 1e6);
    // ExpectTierShape cannot be used here: dates that no longer move can neither ascend nor reach
    // the right edge. The test settles for a list that stays short.
    EXPECT_LE(top.size(), 2u);
    EXPECT_LE(bottom.size(), 2u);
    double cellStart = 0.0;
    double cellEnd = 0.0;
    EXPECT_TRUE(timeScale.GetCellAround(1e300, cellStart, cellEnd));
    // Zooming and stepping also do date arithmetic on the stuck start, so they have to return too
    // and leave a scale that still yields at least one bottom tick.
    timeScale.ZoomOut();
    timeScale.StepForward(true);
    timeScale.BuildTicks(top, bottom, 0.0, 1e6);
    EXPECT_FALSE(bottom.empty());
}

TEST_F(TimeScaleTicks, LabelsReadAsTheRulerShowsThem) {
    // Each row fixes the text for one unit in one tier. Thirds of a month start on the 1st, 11th
    // and 21st and read B, M and E in the bottom tier, and short years keep two digits, so 1905
    // gives " '05" with its leading space.
    struct Case {
        double date;
        int32_t unit;
        bool top;
        const char* label;
    } cases[] = {
        {D(2008, 1, 1), kQPUnitYears, true, "2008"},
        {D(2008, 1, 1), kQPUnitYears, false, " '08"},
        {D(2008, 1, 1), kQPUnitHalfYears, true, "1st Half 2008"},
        {D(2008, 7, 1), kQPUnitHalfYears, true, "2nd Half 2008"},
        {D(2008, 7, 1), kQPUnitHalfYears, false, "H2"},
        {D(2008, 4, 1), kQPUnitQuarters, true, "2nd Quarter 2008"},
        {D(2008, 10, 1), kQPUnitQuarters, true, "4th Quarter 2008"},
        {D(2008, 4, 1), kQPUnitQuarters, false, "Qtr 2"},
        {D(2008, 1, 1), kQPUnitMonths, true, "January 2008"},
        {D(2008, 12, 1), kQPUnitMonths, false, "Dec"},
        {D(2008, 1, 11), kQPUnitThirdsOfMonths, true, "11 January"},
        {D(2008, 1, 1), kQPUnitThirdsOfMonths, false, "B"},
        {D(2008, 1, 11), kQPUnitThirdsOfMonths, false, "M"},
        {D(2008, 1, 21), kQPUnitThirdsOfMonths, false, "E"},
        {D(2008, 1, 7), kQPUnitWeeks, true, "07 Jan 2008"},
        {D(2008, 1, 7), kQPUnitWeeks, false, "07.01"},
        {D(2008, 1, 7), kQPUnitDays, true, "Mon 07 Jan"},
        {D(2008, 1, 13), kQPUnitDays, true, "Sun 13 Jan"},
        {D(2008, 1, 7), kQPUnitDays, false, "07"},
        {D(2008, 1, 7, 8), kQPUnitHours, true, "08:00"},
        {D(2008, 1, 7, 8), kQPUnitHours, false, "08"},
        {D(2008, 1, 7, 8, 15), kQPUnitMinutes, true, "08:15"},
        {D(2008, 1, 7, 8, 15), kQPUnitMinutes, false, "15"},
        {D(1905, 1, 1), kQPUnitYears, false, " '05"},
        // Dates inside a half year or quarter name theirs (December used to run off the
        // ordinals).
        {D(2008, 12, 15), kQPUnitQuarters, true, "4th Quarter 2008"},
        {D(2008, 12, 15), kQPUnitQuarters, false, "Qtr 4"},
        {D(2008, 3, 31), kQPUnitQuarters, false, "Qtr 1"},
        {D(2008, 6, 20), kQPUnitHalfYears, true, "1st Half 2008"},
        {D(2008, 12, 20), kQPUnitHalfYears, false, "H2"},
        {D(2008, 1, 7), 9, true, ""},
        {D(2008, 1, 7), -1, false, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that the label is overwritten. For the units 9 and -1, outside the
        // known range, the result has to be empty rather than whatever the caller had there.
        std::u16string text = u"old";
        CQPTimeScale::FormatTickLabel(text, c.date, c.unit, c.top);
        EXPECT_EQ(hmp::platform::ToUtf8(text), c.label) << c.unit << (c.top ? " top" : "");
    }
}

// --- the cell around a date ----------------------------------------------------------------

// The cell found by walking from the rounded start, one step at a time.
void WalkToCell(const CQPTimeScale& timeScale, double date, double& cellStart, double& cellEnd) {
    const int32_t unit = timeScale.GetBottomTierUnits();
    const int32_t count = timeScale.GetBottomTierCount();
    const int32_t weekStart = timeScale.GetWeekStart();
    double v = timeScale.GetStartDate();
    CQPTimeScale::RoundDate(unit, count, v, weekStart);
    if (v < date) {
        do {
            // Remembers v before stepping, so that after the loop cellStart is the last boundary
            // at or before the date. With daily cells from the 7th and the date 10th noon, v ends
            // on the 11th and cellStart on the 10th.
            cellStart = v;
            CQPTimeScale::StepDate(unit, count, v, weekStart);
        } while (v <= date);
        cellEnd = cellStart;
        CQPTimeScale::StepDate(unit, count, cellEnd, weekStart);
    } else {
        do {
            // Mirror image: cellEnd ends as the earliest boundary at or after the date. With daily
            // cells from the 7th and the date on the 4th, the loop leaves v on the 3rd and cellEnd
            // on the 4th.
            cellEnd = v;
            CQPTimeScale::StepDate(unit, -count, v, weekStart);
        } while (v >= date);
        cellStart = cellEnd;
        CQPTimeScale::StepDate(unit, -count, cellStart, weekStart);
    }
}

TEST_F(TimeScaleTicks, TheCellAroundADateIsTheOneTheWalkFinds) {
    // Mixes single and multiple counts, units of fixed and of varying length, and one week start
    // other than 0, since a direct lookup may need different arithmetic for each.
    struct Tier {
        int32_t unit;
        int32_t count;
        int32_t weekStart;
    } tiers[] = {
        {kQPUnitYears, 1, 0},
        {kQPUnitYears, 3, 0},
        {kQPUnitHalfYears, 1, 0},
        {kQPUnitQuarters, 2, 0},
        {kQPUnitMonths, 1, 0},
        {kQPUnitMonths, 5, 0},
        {kQPUnitThirdsOfMonths, 1, 0},
        {kQPUnitThirdsOfMonths, 4, 0},
        {kQPUnitWeeks, 1, 0},
        {kQPUnitWeeks, 2, 3},
        {kQPUnitDays, 1, 0},
        {kQPUnitDays, 7, 0},
        {kQPUnitHours, 1, 0},
        {kQPUnitHours, 6, 0},
        // Counts that do not divide the day or the hour leave the start unrounded: the first
        // steps are uneven.
        {kQPUnitHours, 5, 0},
        {kQPUnitMinutes, 15, 0},
        {kQPUnitMinutes, 7, 0},
    };
    for (const Tier& tier : tiers) {
        CQPTimeScale timeScale;
        timeScale.SetBottomTierUnits(tier.unit);
        timeScale.SetWeekStart(tier.weekStart);
        timeScale.SetBottomTierCount(tier.count);
        timeScale.SetStartDate(D(2008, 1, 7, 10, 20));
        // Read back from the scale, so that the dates below are built around the start it really
        // holds.
        const double start = timeScale.GetStartDate();
        // The walk's own boundaries before and after the start, their middles, and the start.
        std::vector<double> dates = {start};
        double boundary = start;
        CQPTimeScale::RoundDate(tier.unit, tier.count, boundary, tier.weekStart);
        double back = boundary;
        double forward = boundary;
        // Each round adds a boundary and a point inside its cell on both sides, giving 17 dates
        // per tier together with the start. The fractions 0.37 and 0.61 keep the inner points off
        // the boundaries and off the middle of the cell.
        for (int i = 0; i < 4; ++i) {
            double next = forward;
            CQPTimeScale::StepDate(tier.unit, tier.count, next, tier.weekStart);
            dates.insert(dates.end(), {forward, forward + (next - forward) * 0.37});
            forward = next;
            double previous = back;
            CQPTimeScale::StepDate(tier.unit, -tier.count, previous, tier.weekStart);
            dates.insert(dates.end(), {previous, previous + (back - previous) * 0.61});
            back = previous;
        }
        for (double date : dates) {
            double walkedStart = 0.0;
            double walkedEnd = 0.0;
            WalkToCell(timeScale, date, walkedStart, walkedEnd);
            double cellStart = 0.0;
            double cellEnd = 0.0;
            ASSERT_TRUE(timeScale.GetCellAround(date, cellStart, cellEnd));
            // Compared as exact doubles: jumping straight to a cell has to give the same bits as
            // stepping there, or a cell edge would differ from the tick drawn at the same place.
            EXPECT_EQ(cellStart, walkedStart) << tier.unit << "x" << tier.count << " at " << date;
            EXPECT_EQ(cellEnd, walkedEnd) << tier.unit << "x" << tier.count << " at " << date;
        }
    }
}

// Pins the boundary rule with plain day cells: the 10th, after the start, gives the 10th to 11th;
// the 4th, before it, gives the 3rd to 4th; and the start itself, the 7th, counts with the dates
// before and gives the 6th to 7th.
TEST_F(TimeScaleTicks, ABoundaryOpensTheCellAfterTheStartAndClosesItBefore) {
    CQPTimeScale timeScale;
    timeScale.SetStartDate(D(2008, 1, 7));
    double cellStart = 0.0;
    double cellEnd = 0.0;
    timeScale.GetCellAround(D(2008, 1, 10), cellStart, cellEnd);
    EXPECT_EQ(cellStart, D(2008, 1, 10));
    EXPECT_EQ(cellEnd, D(2008, 1, 11));
    timeScale.GetCellAround(D(2008, 1, 4), cellStart, cellEnd);
    EXPECT_EQ(cellStart, D(2008, 1, 3));
    EXPECT_EQ(cellEnd, D(2008, 1, 4));
    timeScale.GetCellAround(D(2008, 1, 7), cellStart, cellEnd);
    EXPECT_EQ(cellStart, D(2008, 1, 6));
    EXPECT_EQ(cellEnd, D(2008, 1, 7));
}

// Far from the start the cell is found at once: thirty years of minutes away.
TEST_F(TimeScaleTicks, TheCellAroundAFarDateIsTheMinuteHoldingIt) {
    CQPTimeScale timeScale;
    timeScale.SetBottomTierUnits(kQPUnitMinutes);
    timeScale.SetStartDate(D(2008, 1, 7));
    // One minute on each side of the start. The later one is nearly 16 million minute steps away,
    // which is why the comparison with WalkToCell is not repeated here.
    for (double minute : {D(2038, 3, 1, 7, 31), D(1978, 3, 1, 7, 31)}) {
        double cellStart = 0.0;
        double cellEnd = 0.0;
        // Twenty seconds into the minute keeps the date off a boundary, where the answer would
        // depend on the side of the start it lies on.
        timeScale.GetCellAround(minute + 20.0 / 86400, cellStart, cellEnd);
        EXPECT_TRUE(SameMoment(cellStart, minute)) << minute;
        EXPECT_TRUE(SameMoment(cellEnd - cellStart, 1.0 / 1440));
    }
}

// --- snapping ------------------------------------------------------------------------------

// A project kernel whose standard calendar works Monday to Friday, 08:00-12:00 and
// 13:00-17:00.
class Snapping : public PinnedClockTest {
protected:
    void SetUp() override {
        PinnedClockTest::SetUp();
        // The kernel is given the address of undo, so undo has to exist before this call and
        // outlive the kernel.
        kernel = CreateProjectKernel(&undo);
        ASSERT_NE(kernel, nullptr);
        standard = GetCalendarManagerMS(kernel->GetObjectManager())->GetDefaultCalendar();
        ASSERT_NE(standard, nullptr);
        // The working week is written to the calendar inside a transaction, which is closed before
        // a test reads any working time.
        kernel->BeginTransaction();
        CQPDefaultCalendar week;
        week.ApplyTo(*standard);
        kernel->EndTransaction();
        // The scale gets a start but no calendar here. Tests that need working time call
        // SetCalendar themselves, which leaves the case without a calendar testable.
        timeScale.SetStartDate(D(2008, 1, 7));
    }

    void UseHours(int32_t count) {
        timeScale.SetBottomTierUnits(kQPUnitHours);
        timeScale.SetBottomTierCount(count);
    }

    // The order of these members matters: they are destroyed from last to first, so the scale goes
    // before the kernel whose calendar it may refer to, and the kernel before the undo manager it
    // was created with.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    // Borrowed from the kernel's calendar manager; the fixture does not delete it.
    IQPCalendarMS* standard = nullptr;
    CQPTimeScale timeScale;
};

struct SnapCase {
    const char* what;
    int32_t hoursCount;  // 0: Days
    bool start;
    double date;
    double expected;
};

// A start moves back to its cell's start when the cell has work but none before the date; an end
// moves on to the cell's end when none follows. With two-hour cells, 12:30 lies in 12:00-14:00,
// whose work begins at 13:00, so a start goes to 12:00 while an end stays. A cell without any work
// pushes a start to its end and an end to its start on hours, yet on days the date stays, as the
// Saturday rows show.
TEST_F(Snapping, BarEndsLeaveNonWorkingTimeOnTheBottomTiersGrid) {
    timeScale.SetCalendar(standard);
    const SnapCase cases[] = {
        {"days: start at the first work goes to midnight", 0, true, D(2008, 1, 7, 8),
         D(2008, 1, 7)},
        {"days: start later stays", 0, true, D(2008, 1, 7, 10), D(2008, 1, 7, 10)},
        {"days: end at the last work goes to the next midnight", 0, false, D(2008, 1, 7, 17),
         D(2008, 1, 8)},
        {"days: end earlier stays", 0, false, D(2008, 1, 7, 16), D(2008, 1, 7, 16)},
        {"days: Saturday start stays", 0, true, D(2008, 1, 12, 8), D(2008, 1, 12, 8)},
        {"days: Saturday end stays", 0, false, D(2008, 1, 12, 17), D(2008, 1, 12, 17)},
        {"hours: start in a cell without work goes to its end", 1, true, D(2008, 1, 7, 7, 30),
         D(2008, 1, 7, 8)},
        {"hours: start at lunch goes to the afternoon", 1, true, D(2008, 1, 7, 12, 30),
         D(2008, 1, 7, 13)},
        {"hours: start in working time stays", 1, true, D(2008, 1, 7, 8, 30), D(2008, 1, 7, 8, 30)},
        {"hours: end at lunch goes back to noon", 1, false, D(2008, 1, 7, 12, 30),
         D(2008, 1, 7, 12)},
        {"hours: end in working time stays", 1, false, D(2008, 1, 7, 11, 30),
         D(2008, 1, 7, 11, 30)},
        {"2 hours: start after the cell's idle half goes to its start", 2, true,
         D(2008, 1, 7, 12, 30), D(2008, 1, 7, 12)},
        {"2 hours: end before the cell's idle half goes to its end", 2, false,
         D(2008, 1, 7, 17, 30), D(2008, 1, 7, 18)},
        {"2 hours: end with work after it stays", 2, false, D(2008, 1, 7, 12, 30),
         D(2008, 1, 7, 12, 30)},
    };
    for (const SnapCase& c : cases) {
        // Units and count are set again for each row, so a row does not depend on the one before
        // it.
        if (c.hoursCount == 0) {
            timeScale.SetBottomTierUnits(kQPUnitDays);
            timeScale.SetBottomTierCount(1);
        } else {
            UseHours(c.hoursCount);
        }
        const double snapped = c.start ? timeScale.SnapStartToWorkingTime(c.date)
                                       : timeScale.SnapEndToWorkingTime(c.date);
        EXPECT_TRUE(SameMoment(snapped, c.expected)) << c.what;
    }
}

TEST_F(Snapping, WithoutACalendarOrOnOtherUnitsDatesStay) {
    // These dates would move if snapping applied: with the calendar and day cells, 07:30 has no
    // work before it and 17:00 none after it. That makes an unchanged value meaningful, both
    // without a calendar and on minutes.
    const double date = D(2008, 1, 7, 7, 30);
    EXPECT_EQ(timeScale.SnapStartToWorkingTime(date), date);
    EXPECT_EQ(timeScale.SnapEndToWorkingTime(D(2008, 1, 7, 17)), D(2008, 1, 7, 17));
    EXPECT_FALSE(timeScale.IsNonWorkingSpan(D(2008, 1, 12), D(2008, 1, 13)));
    timeScale.SetCalendar(standard);
    timeScale.SetBottomTierUnits(kQPUnitMinutes);
    timeScale.SetBottomTierCount(15);
    EXPECT_EQ(timeScale.SnapStartToWorkingTime(date), date);
    EXPECT_EQ(timeScale.SnapEndToWorkingTime(D(2008, 1, 7, 17)), D(2008, 1, 7, 17));
    // Through a listener.
    CQPTimeScaleEventListener listener;
    // Back on days, where 17:00 does snap, so the next midnight coming out of the listener shows
    // that it asks the scale it was added to.
    timeScale.SetBottomTierUnits(kQPUnitDays);
    timeScale.SetBottomTierCount(1);
    timeScale.AddListener(&listener);
    EXPECT_EQ(listener.SnapEnd(D(2008, 1, 7, 17)), D(2008, 1, 8));
}

// The spans are a whole weekend, the lunch hour and the first working hour. The last check
// reverses the weekend, which would count as non-working the right way round.
TEST_F(Snapping, ASpanWithoutWorkIsNonWorking) {
    timeScale.SetCalendar(standard);
    EXPECT_TRUE(timeScale.IsNonWorkingSpan(D(2008, 1, 12), D(2008, 1, 14)));
    EXPECT_TRUE(timeScale.IsNonWorkingSpan(D(2008, 1, 7, 12), D(2008, 1, 7, 13)));
    EXPECT_FALSE(timeScale.IsNonWorkingSpan(D(2008, 1, 7, 8), D(2008, 1, 7, 9)));
    // Backwards is no span at all.
    EXPECT_FALSE(timeScale.IsNonWorkingSpan(D(2008, 1, 14), D(2008, 1, 12)));
}

// --- scroll model --------------------------------------------------------------------------

class RecordingListener : public CQPTimeScaleEventListener {
public:
    // Keeps the start from before each change, so the list gives both the number of notifications
    // and what they reported.
    void OnStartChanged(double oldStart) override { starts.push_back(oldStart); }
    std::vector<double> starts;
};

TEST_F(TimeScaleTicks, TheLayoutSpansTheRoundedRangeFromItsStart) {
    CQPTimeScale timeScale;
    timeScale.SetRange(D(2008, 1, 3, 9), D(2008, 2, 1, 15));
    timeScale.SetStartDate(D(2008, 1, 10));
    // View x is counted from date zero, so the view x of date 1.0 is the width of one day, 28
    // here.
    const double perDay = timeScale.DateToViewX(1.0);
    EXPECT_DOUBLE_EQ(perDay, 0.4 * 70);
    EXPECT_EQ(timeScale.GetViewFrame().left, 0.0);
    // The range is widened to whole days: 3 January 09:00 goes down to the 3rd and 1 February
    // 15:00 up to the 2nd, 30 days or 840 units. The scroll position is the start's distance from
    // the rounded range start, 7 days or 196 units.
    EXPECT_DOUBLE_EQ(timeScale.GetViewFrame().right, 30 * perDay);  // 3 Jan .. 2 Feb
    EXPECT_DOUBLE_EQ(timeScale.GetScrollPosition().x, 7 * perDay);
    EXPECT_DOUBLE_EQ(timeScale.ViewXToDate(timeScale.DateToViewX(39454.5)), 39454.5);
    EXPECT_DOUBLE_EQ(timeScale.XToDate(timeScale.DateToX(39454.5)), 39454.5);

    // A range given backwards still makes a frame from left to right.
    timeScale.SetRange(D(2008, 2, 1), D(2008, 1, 22));
    // The frame is measured from the date given first, 1 February, so 22 January lies 10 days to
    // its left at a negative x and the right edge is 0.
    EXPECT_EQ(timeScale.GetViewFrame().left, -10 * perDay);
    EXPECT_EQ(timeScale.GetViewFrame().right, 0.0);
}

TEST_F(TimeScaleTicks, AThumbAtTheCurrentPositionLeavesTheStartAlone) {
    CQPTimeScale timeScale;
    timeScale.SetRange(D(2008, 1, 3, 9), D(2008, 2, 1, 15));
    timeScale.SetStartDate(D(2008, 1, 10));
    RecordingListener listener;
    timeScale.AddListener(&listener);
    const double x = timeScale.GetScrollPosition().x;
    // Kind 0 is the thumb, whose x is an absolute position. Dropping it where it already stands
    // must neither change the start nor notify listeners.
    EXPECT_EQ(timeScale.OnScroll(0, x), x);
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 10));
    EXPECT_TRUE(listener.starts.empty());

    const double perDay = timeScale.DateToViewX(1.0);
    // The thumb lands at 7 + 3.2 = 10.2 days from the range start. The start goes to the whole
    // day, 13 January, and the scroll position to 10 days, while the call still returns the x it
    // was given. The move is reported once, with the old start.
    EXPECT_EQ(timeScale.OnScroll(0, x + 3.2 * perDay), x + 3.2 * perDay);
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 13));
    EXPECT_DOUBLE_EQ(timeScale.GetScrollPosition().x, 10 * perDay);
    EXPECT_EQ(listener.starts, std::vector<double>{D(2008, 1, 10)});
}

// For lines and pages only the direction of x from the current position counts, not the distance:
// 1 unit is a small part of a day yet moves a whole day, and 50 units are under two days yet move
// a week.
TEST_F(TimeScaleTicks, LineAndPageScrollsStepTheBottomAndTopTiers) {
    CQPTimeScale timeScale;
    timeScale.SetRange(D(2008, 1, 1), D(2008, 3, 1));
    timeScale.SetStartDate(D(2008, 1, 13));  // a Sunday
    const double x = timeScale.GetScrollPosition().x;
    struct Step {
        int32_t kind;
        double x;
        double start;
    } steps[] = {
        {1, x + 1, D(2008, 1, 14)},   // a line forward: one day
        {1, x - 1, D(2008, 1, 13)},   // a line back
        {2, x + 50, D(2008, 1, 20)},  // a page forward: one week
        {2, x - 50, D(2008, 1, 13)},  // a page back
        {7, x + 50, D(2008, 1, 13)},  // not a scroll kind
    };
    for (const Step& step : steps) {
        const double current = timeScale.GetScrollPosition().x;
        // The table gives x relative to the first position, but the start has moved since. Keeping
        // the offset and adding the current position turns x + 1 into one unit past wherever the
        // scale stands now.
        const double target = step.x - x + current;
        EXPECT_EQ(timeScale.OnScroll(step.kind, target), target);
        EXPECT_EQ(timeScale.GetStartDate(), step.start) << step.kind;
    }
}

TEST_F(TimeScaleTicks, ScrollingPastTheRangeWidensIt) {
    CQPTimeScale timeScale;
    timeScale.SetRange(D(2008, 1, 6), D(2008, 1, 20));
    timeScale.SetStartDate(D(2008, 1, 20));
    double x = timeScale.GetScrollPosition().x;
    // The start already sits on the range end, so a page of one week leads outside. The range end
    // follows to the 27th, and the frame grows to the 21 days from 6 to 27 January.
    timeScale.OnScroll(2, x + 1);
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 27));
    EXPECT_EQ(timeScale.GetRangeEnd(), D(2008, 1, 27));
    const double perDay = timeScale.DateToViewX(1.0);
    EXPECT_DOUBLE_EQ(timeScale.GetViewFrame().right, 21 * perDay);

    timeScale.SetStartDate(D(2008, 1, 6));
    // Read again because SetStartDate has moved the position; the old x would lie to the right and
    // make this a step forward.
    x = timeScale.GetScrollPosition().x;
    timeScale.OnScroll(1, x - 1);
    EXPECT_EQ(timeScale.GetStartDate(), D(2008, 1, 5));
    EXPECT_EQ(timeScale.GetRangeStart(), D(2008, 1, 5));
    // The position is measured from the range start, which has moved to the 5th together with the
    // start date, so it is 0 and not negative. The frame gains that day and spans 22.
    EXPECT_EQ(timeScale.GetScrollPosition().x, 0.0);
    EXPECT_DOUBLE_EQ(timeScale.GetViewFrame().right, 22 * perDay);
}

}  // namespace
