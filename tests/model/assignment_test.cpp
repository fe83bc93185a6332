/*
 * Checks how assignments of resources to tasks get their work, dated periods and cost, and how
 * they follow changes to tasks, calendars, resource types and stored records. Each test builds its
 * own ResourceFixture, sets up a resource and a task, assigns one to the other, and then reads the
 * result back through the assignment, its manager or the periods the fixture returns. Dates and
 * work are both counted in days, so 8 hours of work is 1/3, and one full standard day gives two
 * periods split by the lunch break. Tests of undo clear the undo history after the set-up, so that
 * a single Undo covers just the step under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

// Equals Hours(8), so an expected work may be written either way: kThird * 0.5 and Hours(4) are
// the same amount.
constexpr double kThird = 1.0 / 3.0;  // 8 working hours in model days

// Periods as (start, finish, work) for comparison.
void ExpectPeriods(const std::vector<IQPAssignment::SQPManHourPeriod>& got,
                   const std::vector<IQPAssignment::SQPManHourPeriod>& want) {
    // A differing count ends the comparison here, which keeps want[i] below in range. The
    // assertion leaves only this helper, so the calling test goes on with its next line.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is in days: 1e-9 of a day is under a tenth of a millisecond, enough for
        // rounding but far below any shift a test looks for.
        EXPECT_NEAR(got[i].start, want[i].start, 1e-9);
        EXPECT_NEAR(got[i].finish, want[i].finish, 1e-9);
        EXPECT_NEAR(got[i].work, want[i].work, 1e-9);
    }
}

// No periods sum to 0. The sum can differ from the assignment's own work, which is held apart from
// the periods.
double Sum(const std::vector<IQPAssignment::SQPManHourPeriod>& periods) {
    double total = 0.0;
    for (const auto& p : periods) {
        total += p.work;
    }
    return total;
}

// Monday 8:00 to 17:00: one working day of the standard calendar.
CQPTask* OneDayTask(ResourceFixture& k) {
    // The span is 9 hours but the duration is 8, because the break from 12:00 to 13:00 is not
    // working time. At 100 units this duration becomes the work of the assignment.
    return k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
}

// Work divided by the units gives the working time to fill. At 50 units, 4 hours of work fill the
// 8 hours of Monday; 8 hours of work need 16, which runs to Tuesday 17:00.
TEST(Assignments, HalfTimeOnAThirdOfADayOfWorkEndsTuesdayEvening) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    k.events.ids.clear();
    CQPAssignment* a = k.Assign(r, t, 50);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(k.events.Count(CQPEventAssignmentAdd::kId), 1);
    // Work from the task's duration and the units; half time doubles the span.
    EXPECT_NEAR(a->GetWork(2), kThird * 0.5, 1e-9);
    ExpectPeriods(k.Periods(a), {{kMonday + Hours(8), kMonday + Hours(12), Hours(2)},
                                 {kMonday + Hours(13), kMonday + Hours(17), Hours(2)}});
    // One assignment per resource and task: the second call changes nothing.
    EXPECT_EQ(k.Assign(r, t, 100), a);
    // The units still being 50 shows that the repeated call returned the existing assignment
    // without taking over its 100.
    EXPECT_EQ(a->GetUnits(), 50);

    // Dropped so that the counts below cover SetWork alone, without the events of adding the
    // assignment.
    k.events.ids.clear();
    a->SetWork(8, 1);  // hours
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
    EXPECT_NEAR(a->GetWork(1), 8, 1e-9);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
    ExpectPeriods(k.Periods(a), {{kMonday + Hours(8), kMonday + Hours(12), Hours(2)},
                                 {kMonday + Hours(13), kMonday + Hours(17), Hours(2)},
                                 {kTuesday + Hours(8), kTuesday + Hours(12), Hours(2)},
                                 {kTuesday + Hours(13), kTuesday + Hours(17), Hours(2)}});
    double start = 0;
    double finish = 0;
    ASSERT_TRUE(a->GetStart(start));
    ASSERT_TRUE(a->GetFinish(finish));
    EXPECT_NEAR(start, kMonday + Hours(8), 1e-9);
    EXPECT_NEAR(finish, kTuesday + Hours(17), 1e-9);
    // One change of work sends each of the two events once, although the work and all the periods
    // are replaced.
    EXPECT_EQ(k.events.Count(CQPEventAssignmentUpdateManHour::kId), 1);
    EXPECT_EQ(k.events.Count(CQPEventAssignmentUpdateManHourPeriods::kId), 1);

    // The reverse iterator starts at the last period, Tuesday 13:00, and ends at the first, Monday
    // 8:00.
    std::vector<double> backward;
    for (auto it = a->CreateReversePeriodIterator(); !it.IsDone(); it.Next()) {
        backward.push_back(it.GetCurrent().start);
    }
    EXPECT_EQ(backward.size(), 4u);
    EXPECT_NEAR(backward.front(), kTuesday + Hours(13), 1e-9);
    EXPECT_NEAR(backward.back(), kMonday + Hours(8), 1e-9);
}

TEST(Assignments, AWorkResourceWithoutACalendarGetsOneWhenAssigned) {
    ResourceFixture k;
    // Created through the manager instead of the fixture's AddResource, as this test is about a
    // resource that has no calendar yet.
    auto* r = dynamic_cast<CQPResource*>(k.resources->CreateResource(kQPResourceWork, false));
    auto* sand =
        dynamic_cast<CQPResource*>(k.resources->CreateResource(kQPResourceMaterial, false));
    CQPTask* t = OneDayTask(k);
    k.Assign(sand, t, 4);
    // Material does not need a calendar of its own: its assignment is spread over the task's
    // working time, so assigning it creates none.
    EXPECT_EQ(sand->GetCalendarMS(), nullptr);
    CQPAssignment* a = k.Assign(r, t, 100);
    ASSERT_NE(r->GetCalendarMS(), nullptr);
    // The calendar made on assignment takes the resource's name. It has standard working hours,
    // which is why the one-day task gives two periods below.
    EXPECT_EQ(r->GetCalendarMS()->GetName(), r->GetName());
    EXPECT_EQ(k.Periods(a).size(), 2u);
    // Arguments that are not the model's objects make nothing.
    EXPECT_EQ(k.assignments->AddAssignment(static_cast<IQPResource*>(r), nullptr, 100), nullptr);
    EXPECT_EQ(k.assignments->AddAssignment(nullptr, static_cast<IQPTask*>(t), 100), nullptr);
}

// The task stays on Monday while the resource is off that day, so the periods must begin on
// Tuesday. With 8 hours of work at half time they cover 16 working hours, Tuesday and Wednesday,
// in four periods.
TEST(Assignments, FollowTheResourceCalendarNotTheTasks) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    // The resource's calendar no longer takes Monday from the standard one: it is off then.
    r->GetCalendarMS()->SetWeekDayDefault(1, false);
    CQPAssignment* a = k.Assign(r, OneDayTask(k), 50);
    // Unit 2 differs between setter and getter: SetWork takes working days of 8 hours, so 1.0 is
    // passed here, while GetWork(2) returns the stored value, 1/3.
    a->SetWork(kThird * 3, 2);  // one working day of 8 hours, in days
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
    const auto periods = k.Periods(a);
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_NEAR(periods.front().start, kTuesday + Hours(8), 1e-9);
    EXPECT_NEAR(periods.back().finish, kWednesday + Hours(17), 1e-9);

    // Changing the resource calendar moves the assignment at the end of the step.
    r->GetCalendarMS()->SetWeekDayDefault(1, true);
    // No recalculation is called for here; the calendar change by itself has to bring the periods
    // back to Monday.
    EXPECT_NEAR(k.Periods(a).front().start, kMonday + Hours(8), 1e-9);
}

// The resource's calendar takes its Monday from the standard one, so a change there has to reach
// assignments that use the standard calendar only indirectly. The work stays at 8 hours; only its
// place moves.
TEST(Assignments, ChangingTheStandardCalendarMovesAssignmentsOfDerivedCalendars) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPAssignment* a = k.Assign(r, OneDayTask(k), 100);
    ASSERT_NEAR(k.Periods(a).front().start, kMonday + Hours(8), 1e-9);
    k.Standard()->SetWeekDayWorking(1, false);
    EXPECT_NEAR(k.Periods(a).front().start, kTuesday + Hours(8), 1e-9);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
}

TEST(Assignments, MaterialIsSpreadEvenlyOverTheTasksWorkingTime) {
    ResourceFixture k;
    CQPResource* sand = k.AddResource(kQPResourceMaterial);
    sand->SetStandardRate(2);
    // Three working days, Monday 8:00 to Wednesday 17:00.
    CQPTask* t = k.AddTask(kMonday + Hours(8), kWednesday + Hours(17), 1.0);
    CQPAssignment* a = k.Assign(sand, t, 10);
    const auto periods = k.Periods(a);
    // Three days with two working intervals each give six periods of equal length, so each gets
    // 10/6 of the quantity.
    ASSERT_EQ(periods.size(), 6u);
    for (const auto& p : periods) {
        EXPECT_NEAR(p.work, 10.0 / 6, 1e-9);
    }
    EXPECT_NEAR(Sum(periods), 10, 1e-9);
    EXPECT_NEAR(a->GetWork(2), 10, 1e-9);
    EXPECT_NEAR(a->GetWork(1), 10, 1e-9);  // a quantity, never converted
    // The whole quantity at the standard rate: 10 units at 2 each.
    EXPECT_NEAR(a->GetCostByUnits(), 20, 1e-9);
    // Material cost in a range: the units' share of the work in it at the standard rate, so the
    // ranges add up to the cost by units.
    EXPECT_NEAR(k.assignments->GetAssignmentCost(a, kMonday, kTuesday), 20.0 / 3, 1e-9);
    EXPECT_NEAR(k.assignments->GetAssignmentCost(a, kMonday, kWednesday + 1), 20, 1e-9);
}

// A range that cuts a period takes the share of its work that lies inside. At full time the share
// in hours equals the working hours in the range, and at a rate of 10 per hour the cost is ten
// times that.
TEST(Assignments, WorkAndCostOverPartialPeriods) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    r->SetStandardRate(10);
    r->SetRateUnit(1);  // per hour
    // Two working days at full time: 16 hours of work.
    CQPTask* t = k.AddTask(kMonday + Hours(8), kTuesday + Hours(17), 2 * kThird);
    CQPAssignment* a = k.Assign(r, t, 100);
    ASSERT_EQ(k.Periods(a).size(), 4u);
    struct Case {
        double from;
        double to;
        // Expected working hours within the range; both the expected work and the expected cost
        // are derived from it.
        double hours;
    };
    const Case cases[] = {
        {kMonday, kWednesday, 16},                      // everything
        {kMonday + Hours(10), kMonday + Hours(12), 2},  // half of one period
        {kMonday + Hours(10), kMonday + Hours(15), 4},  // into the next period
        {kMonday + Hours(12), kMonday + Hours(13), 0},  // the lunch break
        {kMonday + Hours(16), kTuesday + Hours(9), 2},  // over the night
        {kWednesday, kWednesday + 1, 0},                // after the last period
        {kMonday + Hours(11), kMonday + Hours(11), 0},  // an empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_NEAR(k.assignments->GetAssignmentWork(a, c.from, c.to), Hours(c.hours), 1e-9);
        EXPECT_NEAR(k.assignments->GetAssignmentCost(a, c.from, c.to), 10 * c.hours, 1e-6);
        // Asking the resource for its work on the task must agree with asking the manager for the
        // assignment's work.
        EXPECT_NEAR(r->GetWorkOnTask(c.from, c.to, t), Hours(c.hours), 1e-9);
    }
    // This resource has a single assignment, so its totals, overall and within the project, equal
    // that assignment's: 16 hours at 10.
    EXPECT_NEAR(r->GetCost(kMonday, kWednesday), 160, 1e-6);
    EXPECT_NEAR(r->GetCostInProject(kMonday, kWednesday, k.Project(), false), 160, 1e-6);
    EXPECT_NEAR(r->GetWorkInProject(kMonday, kWednesday, k.Project(), false), 2 * kThird, 1e-9);
    // A missing task, project or assignment gives a cost of 0 rather than a failure.
    EXPECT_EQ(r->GetCostOnTask(kMonday, kWednesday, nullptr), 0);
    EXPECT_EQ(r->GetCostInProject(kMonday, kWednesday, nullptr, false), 0);
    EXPECT_EQ(k.assignments->GetAssignmentCost(nullptr, kMonday, kWednesday), 0);
}

// Cases without work: no periods, no work and no cost, and never a value that is no number.
TEST(Assignments, NoUnitsNoWorkOrNoWorkingTimeGiveNoWorkAndNoCost) {
    struct Case {
        const char* what;
        int32_t type;
        double units;
        double start;
        double finish;
        double duration;
        // The work the assignment itself reports, which need not be 0 although there are no
        // periods. Negative units give 1/3 * -0.5, and material over the lunch break keeps its
        // quantity of 5.
        double expectedWork;
    };
    const Case cases[] = {
        {"work resource at 0 units", kQPResourceWork, 0, kMonday + Hours(8), kMonday + Hours(17),
         kThird, 0},
        {"work resource at negative units", kQPResourceWork, -50, kMonday + Hours(8),
         kMonday + Hours(17), kThird, -kThird * 0.5},
        {"work resource on a task of no duration", kQPResourceWork, 100, kMonday + Hours(8),
         kMonday + Hours(8), 0, 0},
        {"material of 0 units", kQPResourceMaterial, 0, kMonday + Hours(8), kMonday + Hours(17),
         kThird, 0},
        {"material on a task without working time", kQPResourceMaterial, 5, kMonday + Hours(12),
         kMonday + Hours(13), 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case, so that no assignment of an earlier case counts towards the
        // work or the overallocation checked here.
        ResourceFixture k;
        CQPResource* r = k.AddResource(c.type);
        r->SetStandardRate(10);
        CQPAssignment* a = k.Assign(r, k.AddTask(c.start, c.finish, c.duration), c.units);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(k.Periods(a).empty());
        // Dividing by zero units or by zero working time would give an infinity or a NaN, which
        // would then spread into every total built on this work.
        EXPECT_TRUE(std::isfinite(a->GetWork(2)));
        EXPECT_NEAR(a->GetWork(2), c.expectedWork, 1e-9);
        const double work = k.assignments->GetAssignmentWork(a, kMonday, kTuesday);
        const double cost = k.assignments->GetAssignmentCost(a, kMonday, kTuesday);
        // Compared exactly: work and cost in a range come from the periods, and with none there is
        // nothing to round, even where the assignment's own work is -1/6 or 5.
        EXPECT_EQ(work, 0);
        EXPECT_EQ(cost, 0);
        EXPECT_FALSE(r->IsOverallocated(kMonday, kTuesday));
    }
}

// Both ways in are covered: creating an assignment with such a value makes none, and setting one
// on an existing assignment leaves the earlier value in place.
TEST(Assignments, ValuesThatAreNoNumberAreRefused) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    EXPECT_EQ(k.Assign(r, t, std::numeric_limits<double>::quiet_NaN()), nullptr);
    // This also shows that the refused call left nothing behind: an assignment it had made would
    // be returned here with its own units, and the check for 100 would fail.
    CQPAssignment* a = k.Assign(r, t, 100);
    a->SetUnits(std::numeric_limits<double>::infinity());
    a->SetWork(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_EQ(a->GetUnits(), 100);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
}

TEST(Assignments, ADateSpanThatOnlyTouchesAnIntervalGivesNoEmptyPeriod) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPAssignment* a = k.Assign(r, OneDayTask(k), 100);
    // 13:00 is where the afternoon starts: it adds nothing.
    k.assignments->SetAssignmentDates(a, true, kMonday + Hours(10), true, kMonday + Hours(13));
    ExpectPeriods(k.Periods(a), {{kMonday + Hours(10), kMonday + Hours(12), Hours(2)}});
    EXPECT_NEAR(a->GetWork(2), Hours(2), 1e-9);
}

// The flags say which dates are given; the 0 passed with a false flag is not used as a date. One
// date keeps the work and moves the span, while two dates fix the span and set the work from it.
TEST(Assignments, SettingDatesMovesTheSpanOrChangesTheWork) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPAssignment* a = k.Assign(r, OneDayTask(k), 100);
    // The finish alone: the start moves back by the work at the units.
    k.assignments->SetAssignmentDates(a, false, 0, true, kTuesday + Hours(12));
    double start = 0;
    a->GetStart(start);
    // Counting 8 hours back from Tuesday 12:00 takes the 4 hours of Tuesday morning and then
    // Monday afternoon from 17:00 to 13:00.
    EXPECT_NEAR(start, kMonday + Hours(13), 1e-9);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
    // Both dates: the work follows.
    k.assignments->SetAssignmentDates(a, true, kMonday + Hours(8), true, kWednesday + Hours(17));
    // Monday 8:00 to Wednesday 17:00 holds three working days, 24 hours at 100 units.
    EXPECT_NEAR(a->GetWork(2), 3 * kThird, 1e-9);
    EXPECT_EQ(k.Periods(a).size(), 6u);
}

// The limit lies inside a working interval, so the first period has to begin in the middle of it
// and not at the next interval's start.
TEST(Assignments, ALinkLimitMovesTheStartToItExactly) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    const double limit = kMonday + Hours(9.5);
    k.assignments->SetLinkLimitsProvider([t, limit](CQPTask* task, SQPLinkDateLimits& limits) {
        if (task != t) {
            // Returning false means there is no limit for that task.
            return false;
        }
        limits.hasES = true;
        limits.ES = limit;
        return true;
    });
    CQPAssignment* a = k.Assign(r, t, 100);
    double start = 0;
    double finish = 0;
    a->GetStart(start);
    a->GetFinish(finish);
    EXPECT_NEAR(start, limit, 1e-9);
    // From 9:30, Monday offers 2.5 hours before lunch and 4 after it. The remaining 1.5 of the 8
    // hours end on Tuesday at 9:30.
    EXPECT_NEAR(finish, kTuesday + Hours(9.5), 1e-9);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);

    // Limits given by the caller take the place of the fetched ones.
    ASSERT_TRUE(
        k.assignments->RecalcAssignmentWithLimits(a, 0, kMonday + Hours(13), true, 0, false));
    a->GetStart(start);
    // The provider still answers 9:30 for this task, so a start of 13:00 can only come from the
    // limit passed in.
    EXPECT_NEAR(start, kMonday + Hours(13), 1e-9);
    CQPResource* sand = k.AddResource(kQPResourceMaterial);
    // Limits apply to work resources; for material the call reports false.
    EXPECT_FALSE(
        k.assignments->RecalcAssignmentWithLimits(k.Assign(sand, t, 1), 0, 0, true, 0, false));
}

// Neither a milestone nor a task with children has a span of its own to fill with work, so
// recalculating an assignment on either leaves it without periods.
TEST(Assignments, MilestonesAndPhasesKeepNoPeriods) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 100);
    ASSERT_FALSE(k.Periods(a).empty());
    // A milestone's assignment reads the milestone's date even while it still holds periods.
    k.kernel->BeginTransaction();
    // The state is written directly instead of through setters, and both fields change inside one
    // transaction so that they take effect together.
    t->GetCurrentState()->milestone = true;
    t->GetCurrentState()->designStart = kTuesday;
    k.kernel->EndTransaction();
    double start = 0;
    a->GetStart(start);
    EXPECT_EQ(start, kTuesday);
    k.assignments->RecalcAssignment(a, 1, true);
    EXPECT_TRUE(k.Periods(a).empty());

    CQPTask* phase = OneDayTask(k);
    CQPAssignment* b = k.Assign(r, phase, 100);
    // Gaining a child turns the task into a phase after its assignment was made, so the
    // recalculation has to remove periods that no longer apply.
    phase->AddChildTask(-1);
    k.assignments->RecalcAssignment(b, 1, true);
    EXPECT_TRUE(k.Periods(b).empty());
    EXPECT_EQ(k.assignments->GetAssignmentWork(b, kMonday, kWednesday), 0);
}

// Units mean a percentage for work and a quantity for material, so the old number cannot be
// carried over: 7 units of material would become 7 percent. A change to work sets 100, a change to
// material sets 1, and the work and periods follow.
TEST(Assignments, ChangingTheResourceTypeSetsTheUnits) {
    ResourceFixture k;
    CQPResource* r = k.AddResource(kQPResourceMaterial);
    CQPTask* t = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 7);
    r->SetType(kQPResourceWork);
    EXPECT_EQ(a->GetUnits(), 100);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
    EXPECT_EQ(k.Periods(a).size(), 2u);
    r->SetType(kQPResourceMaterial);
    EXPECT_EQ(a->GetUnits(), 1);
    EXPECT_NEAR(a->GetWork(2), 1, 1e-9);
    EXPECT_NEAR(Sum(k.Periods(a)), 1, 1e-9);
}

TEST(Assignments, DeletingATaskDeletesItsAssignmentsAndUndoBringsThemBack) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPResource* s = k.AddResource();
    CQPTask* t = OneDayTask(k);
    CQPTask* other = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 100);
    CQPAssignment* b = k.Assign(s, t, 50);
    CQPAssignment* kept = k.Assign(r, other, 100);
    k.undo.ClearUndo();
    k.events.ids.clear();
    // The index is the position among the root's children: t was added first, so it is 0 and the
    // other task stays.
    k.Root()->DeleteChildTask(0);
    EXPECT_TRUE(t->IsDeleted());
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());
    EXPECT_FALSE(kept->IsDeleted());
    EXPECT_EQ(k.assignments->GetAssignmentCount(), 1);
    EXPECT_EQ(k.events.Count(CQPEventAssignmentDel::kId), 2);

    ASSERT_TRUE(k.undo.Undo());
    // Nothing is left to undo, so the task and both its assignments were deleted in one step.
    EXPECT_FALSE(k.undo.CanUndo());
    EXPECT_FALSE(t->IsDeleted());
    EXPECT_FALSE(a->IsDeleted());
    EXPECT_EQ(k.assignments->GetAssignmentCount(), 3);
    // Undo revives the same objects rather than making new ones, so pointers held from before the
    // deletion are valid and lookups return them again.
    EXPECT_EQ(k.assignments->FindAssignment(r, t), a);
    EXPECT_EQ(k.Periods(b).size(), 2u);
    ASSERT_TRUE(k.undo.Redo());
    EXPECT_TRUE(a->IsDeleted());
}

// The resource is the only link between the two assignments, which lie on different tasks.
// Deleting it has to take both along, and a single Undo has to restore all three with their links
// and work.
TEST(Assignments, DeletingAResourceDeletesItsAssignmentsAndUndoBringsThemBack) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 100);
    CQPAssignment* b = k.Assign(r, OneDayTask(k), 100);
    k.undo.ClearUndo();
    k.resources->DeleteResource(r);
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());
    EXPECT_EQ(k.assignments->GetAssignmentCount(), 0);
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_FALSE(k.undo.CanUndo());
    EXPECT_FALSE(r->IsDeleted());
    EXPECT_EQ(k.assignments->GetAssignmentCount(), 2);
    EXPECT_EQ(a->GetResource(), r);
    EXPECT_NEAR(a->GetWork(2), kThird, 1e-9);
}

TEST(Assignments, IteratorsFilterByTaskResourceAndProject) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPResource* s = k.AddResource(kQPResourceMaterial);
    CQPTask* t1 = OneDayTask(k);
    CQPTask* t2 = OneDayTask(k);
    IQPAssignment* a = k.Assign(r, t1, 100);
    IQPAssignment* b = k.Assign(s, t1, 2);
    IQPAssignment* c = k.Assign(r, t2, 100);
    // The iterator is taken by value and used up by the walk, so each check below creates a new
    // one.
    auto walk = [](IteratorT<IQPAssignment*> it) {
        std::vector<IQPAssignment*> out;
        for (; !it.IsDone(); it.Next()) {
            out.push_back(it.GetCurrent());
        }
        return out;
    };
    using List = std::vector<IQPAssignment*>;
    // Assignments come in the order they were made, and the filtered iterators keep that order;
    // the reverse ones give exactly the opposite.
    EXPECT_EQ(walk(k.assignments->CreateIterator()), (List{a, b, c}));
    EXPECT_EQ(walk(k.assignments->CreateReverseIterator()), (List{c, b, a}));
    EXPECT_EQ(walk(k.assignments->CreateIteratorByTask(t1)), (List{a, b}));
    EXPECT_EQ(walk(k.assignments->CreateReverseIteratorByTask(t1)), (List{b, a}));
    EXPECT_EQ(walk(k.assignments->CreateIteratorByResource(r)), (List{a, c}));
    EXPECT_EQ(walk(k.assignments->CreateReverseIteratorByResource(r)), (List{c, a}));
    EXPECT_EQ(walk(k.assignments->CreateIteratorByProject(k.Project(), false)), (List{a, b, c}));
    EXPECT_TRUE(walk(k.assignments->CreateIteratorByProject(nullptr, true)).empty());
    // Both the resource and the task have assignments, just not with each other, so a lookup must
    // match on the pair.
    EXPECT_EQ(k.assignments->FindAssignment(static_cast<IQPResource*>(s), t2), nullptr);

    std::list<CQPAssignment*> collected;
    EXPECT_TRUE(k.assignments->CollectTaskAssignments(t1, collected));
    EXPECT_EQ(collected.front(), a);
    EXPECT_EQ(collected.back(), b);
    k.assignments->DeleteAssignmentOf(static_cast<IQPResource*>(s), t1);
    EXPECT_EQ(walk(k.assignments->CreateIterator()), (List{a, c}));
}

// The manager is told of new dates without the task itself being changed: t stays on Monday until
// Place is called near the end. Each call therefore starts from the dates passed to it, or from
// the task's unchanged Monday start.
TEST(Assignments, TaskChangesPlaceTheWorkAssignmentsAgain) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPResource* sand = k.AddResource(kQPResourceMaterial);
    CQPTask* t = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 100);
    CQPAssignment* m = k.Assign(sand, t, 3);
    IQPAssignmentManager* manager = k.assignments;

    manager->OnTaskStartChanged(t, kTuesday + Hours(8));
    double start = 0;
    double finish = 0;
    a->GetStart(start);
    a->GetFinish(finish);
    EXPECT_NEAR(start, kTuesday + Hours(8), 1e-9);
    EXPECT_NEAR(finish, kTuesday + Hours(17), 1e-9);
    // Material assignments wait for the task's own recalculation.
    EXPECT_NEAR(k.Periods(m).front().start, kMonday + Hours(8), 1e-9);

    manager->OnTaskFinishChanged(t, kWednesday + Hours(17));
    a->GetStart(start);
    // The 8 hours of work are kept and counted back from Wednesday 17:00, which gives 8:00 the
    // same day.
    EXPECT_NEAR(start, kWednesday + Hours(8), 1e-9);

    // A duration: the span from the task's scheduled start, with the work that fits in it.
    manager->OnTaskDurationChanged(t, 2 * kThird);
    a->GetStart(start);
    a->GetFinish(finish);
    EXPECT_NEAR(start, kMonday + Hours(8), 1e-9);
    EXPECT_NEAR(finish, kTuesday + Hours(17), 1e-9);
    EXPECT_NEAR(a->GetWork(2), 2 * kThird, 1e-9);

    manager->OnTaskStartAndFinishChanged(t, kMonday + Hours(13), kMonday + Hours(17));
    // With both dates given the work is what fits between them, so it drops from 16 hours to the 4
    // of Monday afternoon.
    EXPECT_NEAR(a->GetWork(2), Hours(4), 1e-9);
    manager->OnTaskStartAndDurationChanged(t, kTuesday + Hours(8), kThird);
    a->GetFinish(finish);
    // The 8 hours of duration from Tuesday 8:00, with the break left out, end at 17:00.
    EXPECT_NEAR(finish, kTuesday + Hours(17), 1e-9);

    std::list<CQPAssignment*> list;
    k.assignments->CollectTaskAssignments(t, list);
    k.Place(t, kWednesday + Hours(8), kWednesday + Hours(17), kThird);
    // The material assignment is passed along with the work one, as the list holds all of the
    // task's assignments. Its quantity of 3 stays the same and is spread over Wednesday, where the
    // task now lies.
    k.assignments->RecalcMaterialAssignments(std::vector<CQPAssignment*>(list.begin(), list.end()));
    EXPECT_NEAR(k.Periods(m).front().start, kWednesday + Hours(8), 1e-9);
    EXPECT_NEAR(Sum(k.Periods(m)), 3, 1e-9);
}

// Unlike the direct notifications above, this goes through the task's own setter. The empty undo
// history after one Undo shows that the date and the moved periods belong to one step.
TEST(Assignments, TheTaskSettersMoveTheWorkAssignmentsInTheSameUndoStep) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPTask* t = OneDayTask(k);
    CQPAssignment* a = k.Assign(r, t, 100);
    k.undo.ClearUndo();
    t->SetStartDate(kTuesday + Hours(8));
    EXPECT_NEAR(k.Periods(a).front().start, kTuesday + Hours(8), 1e-9);
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_FALSE(k.undo.CanUndo());
    EXPECT_NEAR(k.Periods(a).front().start, kMonday + Hours(8), 1e-9);
}

// Assignment records of older and current documents.
class AssignmentPersistence : public ::testing::Test {
protected:
    void SetUp() override {
        r = k.AddResource();
        t = OneDayTask(k);
        // The records name the task and the resource by the ids they have here, as a file that
        // held them too would: a load binds only ids that its file holds.
        k.Objects().AddIDTranslation(t->GetObjectID(), t->GetObjectID());
        k.Objects().AddIDTranslation(r->GetObjectID(), r->GetObjectID());
    }
    // Builds the part of a record that all tested versions share: class, 900, task id, resource id
    // and units. The result is also kept in bytes, so a test can extend it with Append and
    // AppendInt and load that instead of the returned copy.
    std::vector<uint8_t> Record(int32_t version, double units) {
        KernelStream stream(version, 1);
        stream.Int(kQPClassAssignment).Int(900).Int(t->GetObjectID()).Int(r->GetObjectID());
        stream.Double(units);
        bytes = stream.Bytes();
        return bytes;
    }
    // Takes the last assignment, as a loaded one is placed after those already there. Only
    // meaningful after a load that succeeded.
    CQPAssignment* Loaded() {
        return k.assignments->GetAssignmentAt(k.assignments->GetAssignmentCount() - 1);
    }
    void Append(std::initializer_list<double> values) {
        for (double v : values) {
            // Adds the values' bytes as they lie in memory, without any separator, so the order of
            // the calls is the layout of the record.
            const auto* p = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), p, p + sizeof v);
        }
    }
    void AppendInt(int32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }

    ResourceFixture k;
    CQPResource* r = nullptr;
    CQPTask* t = nullptr;
    std::vector<uint8_t> bytes;
};

// Such a record ends after the units. Work and periods are derived from the task as for a new
// assignment: 8 hours at 50 units give 4 hours, in two periods.
TEST_F(AssignmentPersistence, VersionFourMakesWorkAndPeriodsAfterTheLoad) {
    ASSERT_TRUE(k.Load(Record(4, 50)));
    CQPAssignment* a = Loaded();
    ASSERT_EQ(a->GetTask(), t);
    EXPECT_EQ(a->GetResource(), r);
    EXPECT_EQ(a->GetUnits(), 50);
    EXPECT_NEAR(a->GetWork(2), kThird * 0.5, 1e-9);
    EXPECT_NEAR(Sum(k.Periods(a)), kThird * 0.5, 1e-9);
    EXPECT_EQ(k.Periods(a).size(), 2u);
}

TEST_F(AssignmentPersistence, VersionFiveReadsWorkAndPeriodsAsStored) {
    Record(5, 50);
    Append({0.25});
    // The number of periods that follow, each as start, finish and work. It counts the stored
    // ones, including the three that do not survive the load.
    AppendInt(4);
    Append({kMonday + Hours(8), kMonday + Hours(9), 0.1});
    Append({kMonday + Hours(8), kMonday + Hours(10), 0.2});   // same start: replaces the first
    Append({std::nan(""), kMonday + Hours(11), 0.1});         // damaged: dropped
    Append({kMonday + Hours(13), kMonday + Hours(13), 0.1});  // no length: dropped
    ASSERT_TRUE(k.Load(bytes));
    CQPAssignment* a = Loaded();
    // The stored work is kept exactly, although the one remaining period holds only 0.2: nothing
    // is recalculated from the units or the periods.
    EXPECT_EQ(a->GetWork(2), 0.25);
    ExpectPeriods(k.Periods(a), {{kMonday + Hours(8), kMonday + Hours(10), 0.2}});
}

TEST_F(AssignmentPersistence, CurrentRecordsRoundTripByteForByte) {
    CQPAssignment* a = k.Assign(r, t, 50);
    // Gives the assignment other work than its units and the task's duration would, 8 hours
    // instead of 4, so a load that recalculated instead of reading would show.
    a->SetWork(8, 1);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    a->Serialize(writer);
    // Tell() marks the end of what was written, so just that part of the buffer is taken.
    std::vector<uint8_t> stored(file.GetBuffer(), file.GetBuffer() + file.Tell());

    KernelStream stream(11, 1);
    // Serialize writes what follows these two values, so they have to be put in front to make a
    // full record.
    stream.Int(kQPClassAssignment).Int(900);
    bytes = stream.Bytes();
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    ASSERT_TRUE(k.Load(bytes));
    CQPAssignment* copy = Loaded();
    // The load adds a second assignment for the same resource and task, where Assign would have
    // returned the existing one.
    ASSERT_NE(copy, a);
    EXPECT_TRUE(copy->State()->IsEqual(*a->State()));
    CZRMemoryFile again(size_t{0}, 256);
    CZRArch rewriter(&again, false);
    copy->Serialize(rewriter);
    // Comparing the bytes also catches a field that is written but left out of IsEqual, or one
    // that changes slightly on reading.
    EXPECT_EQ(std::vector<uint8_t>(again.GetBuffer(), again.GetBuffer() + again.Tell()), stored);
}

TEST_F(AssignmentPersistence, ATruncatedRecordFailsTheLoadAndChangesNothing) {
    CQPAssignment* a = k.Assign(r, t, 50);
    Record(5, 50);
    Append({0.25});
    // Announces three periods, but the data ends after the start of the first, so reading fails in
    // the middle of a record.
    AppendInt(3);
    Append({kMonday + Hours(8)});
    EXPECT_FALSE(k.Load(bytes));
    // The count includes the assignment made before the load and nothing from the broken record,
    // whose units and work had been complete.
    EXPECT_EQ(k.assignments->GetAssignmentCount(), 1);
    EXPECT_NEAR(a->GetWork(2), kThird * 0.5, 1e-9);
}

}  // namespace
