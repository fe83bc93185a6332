// Task recalculation on real calendars, links and assignments: the scheduling types with and
// without link limits, milestone placement, phase roll-up, costs, and dates from assignments.
// Each table row holds a small network and the scheduled values it must come out with.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"
#include "tests/model/calendar_test_support.h"

namespace {

using hmp::model::test::Hours;
using hmp::model::test::kMonday;
using hmp::model::test::kPreviousFriday;
using hmp::model::test::kPreviousSaturday;
using hmp::model::test::kThursday;
using hmp::model::test::kTuesday;
using hmp::model::test::kWednesday;

// The standard calendar works Monday to Friday 8:00-12:00 and 13:00-17:00.
constexpr double kDay = 8.0 / 24.0;  // one working day of 8 hours, in model days
constexpr double kHour = 1.0 / 24.0;
constexpr double kFriday = kMonday + 4;
constexpr double kSaturday = kMonday + 5;
constexpr double kNextMonday = kMonday + 7;

constexpr double At(double day, double hour) {
    return day + Hours(hour);
}

// A document kernel with every model manager the recalculation reaches.
class RecalcKernel {
public:
    RecalcKernel() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        Objects().SetFormatVersion(11);
        kernel->BeginTransaction();
        Objects().RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
        auto* properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        properties->SetString(0x110, u"Task");
        properties->SetString(0x112, u"Project");
        properties->SetString(0x114, u"Resource");
        properties->SetDouble(0x116, At(kMonday, 8));
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        Objects().RegisterClass(kQPClassLinkManager, &CQPLinkManager::Create);
        Objects().RegisterClass(kQPClassDependencyManager, &CQPDependencyManager::Create);
        Objects().RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
        Objects().RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
        Objects().RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
        Objects().RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
        auto* projects =
            dynamic_cast<CQPProjectManager*>(Objects().GetManagerByClassID(kQPClassProjectManager));
        project = dynamic_cast<CQPProject*>(projects->AddProject());
        kernel->EndTransaction();
        // These tests watch one task's recalculation; the change tracking that carries it on
        // after each delivery has tests of its own.
        Tasks()->SetEnabled(false);
        undo.ClearUndo();
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPTaskManager* Tasks() { return GetTaskManagerObject(&Objects()); }
    CQPLinkManager* Links() { return GetLinkManagerObject(&Objects()); }
    CQPAssignmentManager* Assignments() { return GetAssignmentManagerObject(&Objects()); }
    CQPResourceManager* Resources() { return GetResourceManagerObject(&Objects()); }

    CQPTask* Add(CQPTask* parent = nullptr) {
        if (parent == nullptr) {
            parent = project->GetTask();
        }
        return dynamic_cast<CQPTask*>(parent->AddChildTask(-1));
    }
    void Link(CQPTask* from, CQPTask* to, int32_t type, double lag = 0.0) {
        ASSERT_EQ(Links()->AddLink(from, to, type, lag, 2, false), kQPLinkDone);
    }
    CQPResource* AddResource(int32_t type, double rate, int32_t rateUnit = 1) {
        auto* resource = dynamic_cast<CQPResource*>(Resources()->CreateResource(type, true));
        resource->SetStandardRate(rate);
        resource->SetRateUnit(rateUnit);
        return resource;
    }
    CQPAssignment* Assign(CQPResource* resource, CQPTask* task, double units) {
        return dynamic_cast<CQPAssignment*>(Assignments()->AddAssignment(
            static_cast<IQPResource*>(resource), static_cast<IQPTask*>(task), units));
    }
    // Entered values written straight into the record with an edit history that gives no
    // scheduling type; then the task is recalculated.
    void EnterUnscheduled(CQPTask* task, double start, double finish, double duration) {
        kernel->BeginTransaction();
        CQPTaskProp* prop = task->GetCurrentState();
        prop->start = start;
        prop->finish = finish;
        prop->duration = duration;
        prop->lastEditedItem = 0;
        prop->previouslyEditedItem = 0;
        kernel->EndTransaction();
        Tasks()->RecalculateTask(task, true);
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQPProject* project = nullptr;
};

void ExpectScheduled(const IQPTask* task, double start, double finish, double duration) {
    EXPECT_NEAR(task->GetDesignStartDate(), start, 1e-9);
    EXPECT_NEAR(task->GetDesignFinishDate(), finish, 1e-9);
    EXPECT_NEAR(task->GetDesignDuration(), duration, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Ordinary tasks: scheduling type, calendar and link limits.

// Predecessors of the networks: P runs Tuesday 8:00 to Wednesday 17:00, Q the previous Friday.
enum class Pred { P, Q };
struct LinkIn {
    Pred from;
    int32_t type;
    double lag;
};

struct TypeCase {
    const char* name;
    int32_t type;  // how T is entered: 2 start+duration, 1 duration then finish, 3 start+finish,
                   // 0 all three with no edit history
    double start, finish, duration;  // entered (those the type uses)
    std::vector<LinkIn> links;       // into T
    double wantStart, wantFinish, wantDuration;
};

constexpr int32_t kSS = kQPLinkStartToStart;
constexpr int32_t kFS = kQPLinkFinishToStart;
constexpr int32_t kFF = kQPLinkFinishToFinish;
constexpr int32_t kSF = kQPLinkStartToFinish;

// ES from P by start-to-start: Tuesday 8:00. EF from P by finish-to-finish: Wednesday 17:00.
// Q's limits (previous Friday) lie before every entered date and move nothing.
const TypeCase kTypeCases[] = {
    // Type 2: the start drives.
    {"T2", 2, At(kMonday, 8), 0, kDay, {}, At(kMonday, 8), At(kMonday, 17), kDay},
    {"T2_ES",
     2,
     At(kMonday, 8),
     0,
     kDay,
     {{Pred::P, kSS, 0}},
     At(kTuesday, 8),
     At(kTuesday, 17),
     kDay},
    {"T2_EF",
     2,
     At(kMonday, 8),
     0,
     kDay,
     {{Pred::P, kFF, 0}},
     At(kWednesday, 8),
     At(kWednesday, 17),
     kDay},
    {"T2_EarlierES",
     2,
     At(kMonday, 8),
     0,
     kDay,
     {{Pred::Q, kSS, 0}},
     At(kMonday, 8),
     At(kMonday, 17),
     kDay},
    {"T2_SaturdayStart",
     2,
     At(kPreviousSaturday, 10),
     0,
     kDay,
     {},
     At(kMonday, 8),
     At(kMonday, 17),
     kDay},
    {"T2_LunchStart", 2, At(kMonday, 12.5), 0, kDay, {}, At(kMonday, 13), At(kTuesday, 12), kDay},
    // A finish-to-start lag of minus one working hour: ES is Wednesday 16:00.
    {"T2_NegativeLag",
     2,
     At(kMonday, 8),
     0,
     kDay,
     {{Pred::P, kFS, -kHour}},
     At(kWednesday, 16),
     At(kThursday, 16),
     kDay},
    // Both limits of the same kind: the latest one wins.
    {"T2_LatestESWins",
     2,
     At(kMonday, 8),
     0,
     kDay,
     {{Pred::Q, kFS, 0}, {Pred::P, kSS, 0}},
     At(kTuesday, 8),
     At(kTuesday, 17),
     kDay},
    // Type 1: the finish drives.
    {"T1", 1, 0, At(kMonday, 17), kDay, {}, At(kMonday, 8), At(kMonday, 17), kDay},
    {"T1_ES",
     1,
     0,
     At(kMonday, 17),
     kDay,
     {{Pred::P, kSS, 0}},
     At(kTuesday, 8),
     At(kTuesday, 17),
     kDay},
    {"T1_EF",
     1,
     0,
     At(kMonday, 17),
     kDay,
     {{Pred::P, kFF, 0}},
     At(kWednesday, 8),
     At(kWednesday, 17),
     kDay},
    {"T1_EarlierEF",
     1,
     0,
     At(kMonday, 17),
     kDay,
     {{Pred::Q, kSF, 0}},
     At(kMonday, 8),
     At(kMonday, 17),
     kDay},
    {"T1_FinishAt18", 1, 0, At(kMonday, 18), kDay, {}, At(kMonday, 8), At(kMonday, 17), kDay},
    {"T1_SundayFinish",
     1,
     0,
     At(kMonday - 1, 12),
     kDay,
     {},
     At(kPreviousFriday, 8),
     At(kPreviousFriday, 17),
     kDay},
    // Type 3: both dates fixed, the duration is the working time between them (12 hours here).
    {"T3",
     3,
     At(kMonday, 8),
     At(kTuesday, 12),
     0,
     {},
     At(kMonday, 8),
     At(kTuesday, 12),
     12 * kHour},
    // Raised by ES, the task keeps its working duration and moves its finish.
    {"T3_ES",
     3,
     At(kMonday, 8),
     At(kTuesday, 12),
     0,
     {{Pred::P, kSS, 0}},
     At(kTuesday, 8),
     At(kWednesday, 12),
     12 * kHour},
    {"T3_EF",
     3,
     At(kMonday, 8),
     At(kTuesday, 12),
     0,
     {{Pred::P, kFF, 0}},
     At(kTuesday, 13),
     At(kWednesday, 17),
     12 * kHour},
    {"T3_EarlierES",
     3,
     At(kMonday, 8),
     At(kTuesday, 12),
     0,
     {{Pred::Q, kSS, 0}},
     At(kMonday, 8),
     At(kTuesday, 12),
     12 * kHour},
    {"T3_OffHours",
     3,
     At(kMonday, 7),
     At(kTuesday, 19),
     0,
     {},
     At(kMonday, 8),
     At(kTuesday, 17),
     2 * kDay},
    // Type 0: the entered values stand, limits or not.
    {"T0", 0, At(kMonday, 10), At(kTuesday, 11), 0.25, {}, At(kMonday, 10), At(kTuesday, 11), 0.25},
    {"T0_ES",
     0,
     At(kMonday, 10),
     At(kTuesday, 11),
     0.25,
     {{Pred::P, kSS, 0}},
     At(kMonday, 10),
     At(kTuesday, 11),
     0.25},
    {"T0_EF",
     0,
     At(kMonday, 10),
     At(kTuesday, 11),
     0.25,
     {{Pred::P, kFF, 0}},
     At(kMonday, 10),
     At(kTuesday, 11),
     0.25},
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class SchedulingTypeRecalc : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SchedulingTypeRecalc, ScheduledValuesFollowTypeCalendarAndLimits) {
    const TypeCase& c = GetParam();
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kTuesday, 8), 2 * kDay, 2);
    ExpectScheduled(p, At(kTuesday, 8), At(kWednesday, 17), 2 * kDay);
    CQPTask* q = k.Add();
    q->SetStartAndDuration(At(kPreviousFriday, 8), kDay, 2);
    CQPTask* t = k.Add();
    for (const LinkIn& link : c.links) {
        k.Link(link.from == Pred::P ? p : q, t, link.type, link.lag);
    }

    // Each setter recalculates the task at once.
    switch (c.type) {
        case 2:
            t->SetStartAndDuration(c.start, c.duration, 2);
            break;
        case 1:
            t->SetDuration(c.duration, 2);
            t->SetFinishDate(c.finish);
            break;
        case 3:
            t->SetStartAndFinish(c.start, c.finish);
            break;
        default:
            k.EnterUnscheduled(t, c.start, c.finish, c.duration);
            break;
    }
    ASSERT_EQ(t->GetSchedulingType(), c.type);
    ExpectScheduled(t, c.wantStart, c.wantFinish, c.wantDuration);
}

INSTANTIATE_TEST_SUITE_P(Table, SchedulingTypeRecalc, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskRecalc, ALimitFollowsThePredecessorWhenTheTaskIsRecalculatedAgain) {
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPTask* t = k.Add();
    k.Link(p, t, kFS, kDay);  // one working day after P's finish
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    // The limit falls on Tuesday 17:00, the end of a working day: the start is the next morning.
    ExpectScheduled(t, At(kWednesday, 8), At(kWednesday, 17), kDay);

    // The predecessor moves; the successor follows once it is recalculated.
    p->SetStartDate(At(kWednesday, 8));
    k.Tasks()->RecalculateTask(t, true);
    ExpectScheduled(t, At(kFriday, 8), At(kFriday, 17), kDay);
}

TEST(TaskRecalc, TheRecalculationIsUndoneWithTheEdit) {
    RecalcKernel k;
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    k.undo.ClearUndo();
    t->SetStartDate(At(kPreviousSaturday, 9));
    ExpectScheduled(t, At(kMonday, 8), At(kMonday, 17), kDay);
    t->SetDuration(2 * kDay, 2);
    ExpectScheduled(t, At(kMonday, 8), At(kTuesday, 17), 2 * kDay);
    k.undo.Undo();
    ExpectScheduled(t, At(kMonday, 8), At(kMonday, 17), kDay);
    EXPECT_NEAR(t->GetDuration(), kDay, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Milestones: on a working moment, or exactly at the end of a day's working time.

struct MilestoneCase {
    const char* name;
    double entered;
    std::vector<LinkIn> links;  // into the milestone
    double want;
};

const MilestoneCase kMilestoneCases[] = {
    {"FridayAt17Stays", At(kFriday, 17), {}, At(kFriday, 17)},
    {"FridayAt18MovesToMonday", At(kFriday, 18), {}, At(kNextMonday, 8)},
    {"NoonStays", At(kMonday, 12), {}, At(kMonday, 12)},
    {"LunchMovesToAfternoon", At(kMonday, 12.5), {}, At(kMonday, 13)},
    {"EarlyMorningMovesTo8", At(kMonday, 6), {}, At(kMonday, 8)},
    {"SaturdayAt17MovesToMonday", At(kSaturday, 17), {}, At(kNextMonday, 8)},
    {"ESFromStartToStart", At(kMonday, 8), {{Pred::P, kSS, 0}}, At(kTuesday, 8)},
    // The predecessor's finish is the end of Wednesday's working time: the milestone stays there.
    {"ESFromFinishToStart", At(kMonday, 8), {{Pred::P, kFS, 0}}, At(kWednesday, 17)},
    {"EFFromFinishToFinish", At(kMonday, 8), {{Pred::P, kFF, 0}}, At(kWednesday, 17)},
    // ES Tuesday 8:00 from P; EF from Q's finish plus three working days: Wednesday 17:00.
    {"LaterOfESAndEF",
     At(kMonday, 8),
     {{Pred::P, kSS, 0}, {Pred::Q, kFF, 3 * kDay}},
     At(kWednesday, 17)},
    {"EarlierLimitMovesNothing", At(kThursday, 10), {{Pred::P, kFS, 0}}, At(kThursday, 10)},
};

void PrintTo(const MilestoneCase& c, std::ostream* os) {
    *os << c.name;
}

class MilestoneRecalc : public ::testing::TestWithParam<MilestoneCase> {};

TEST_P(MilestoneRecalc, DateLandsOnAWorkingMoment) {
    const MilestoneCase& c = GetParam();
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kTuesday, 8), 2 * kDay, 2);
    CQPTask* q = k.Add();
    q->SetStartAndDuration(At(kPreviousFriday, 8), kDay, 2);
    CQPTask* m = k.Add();
    for (const LinkIn& link : c.links) {
        k.Link(link.from == Pred::P ? p : q, m, link.type, link.lag);
    }
    ASSERT_TRUE(m->SetMilestone(true));
    m->SetStartDate(c.entered);
    ExpectScheduled(m, c.want, c.want, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, MilestoneRecalc, ::testing::ValuesIn(kMilestoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Phases: dates span the children, duration sums them.

struct Node {
    const char* name;
    const char* parent;  // null: under the project's root
    bool milestone;
    double start;
    double finish;    // 0: entered with start and duration instead
    double duration;  // as entered
};

struct Rollup {
    const char* phase;
    double start, finish, duration;
    // In days, as the windows show a phase's duration: the working time between its dates.
    double shownDays;
};

struct PhaseCase {
    const char* name;
    std::vector<Node> nodes;  // parents before their children
    std::vector<Rollup> want;
};

const PhaseCase kPhaseCases[] = {
    {"ParallelChildren",
     {{"Ph", nullptr, false, 0, 0, 0},
      {"A", "Ph", false, At(kMonday, 8), 0, kDay},
      {"B", "Ph", false, At(kMonday, 8), 0, kDay}},
     {{"Ph", At(kMonday, 8), At(kMonday, 17), 2 * kDay, 1}}},
    {"SequentialChildren",
     {{"Ph", nullptr, false, 0, 0, 0},
      {"A", "Ph", false, At(kMonday, 8), 0, kDay},
      {"B", "Ph", false, At(kTuesday, 8), 0, kDay}},
     {{"Ph", At(kMonday, 8), At(kTuesday, 17), 2 * kDay, 2}}},
    // The inner phase counts with its scheduled duration, ordinary children with their own.
    {"NestedPhases",
     {{"Out", nullptr, false, 0, 0, 0},
      {"In", "Out", false, 0, 0, 0},
      {"A", "In", false, At(kMonday, 8), 0, kDay},
      {"B", "In", false, At(kTuesday, 8), 0, 2 * kDay},
      {"C", "Out", false, At(kThursday, 8), 0, kDay}},
     {{"In", At(kMonday, 8), At(kWednesday, 17), 3 * kDay, 3},
      {"Out", At(kMonday, 8), At(kThursday, 17), 4 * kDay, 4}}},
    {"MilestoneChild",
     {{"Ph", nullptr, false, 0, 0, 0},
      {"A", "Ph", false, At(kMonday, 8), 0, kDay},
      {"M", "Ph", true, At(kWednesday, 12), 0, 0}},
     {{"Ph", At(kMonday, 8), At(kWednesday, 12), kDay, 2.5}}},
    // A child with fixed dates is scheduled over three days but entered with one: the phase
    // sums what was entered.
    {"ChildWithFixedDates",
     {{"Ph", nullptr, false, 0, 0, 0}, {"A", "Ph", false, At(kMonday, 8), At(kWednesday, 17), 0}},
     {{"Ph", At(kMonday, 8), At(kWednesday, 17), kDay, 3}}},
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class PhaseRecalc : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseRecalc, RollsUpItsChildren) {
    const PhaseCase& c = GetParam();
    RecalcKernel k;
    std::map<std::string, CQPTask*> tasks;
    std::vector<CQPTask*> order;
    for (const Node& node : c.nodes) {
        CQPTask* task = k.Add(node.parent ? tasks.at(node.parent) : nullptr);
        tasks[node.name] = task;
        order.push_back(task);
        if (node.milestone) {
            task->SetMilestone(true);
            task->SetStartDate(node.start);
        } else if (node.finish != 0) {
            task->SetStartAndFinish(node.start, node.finish);
        } else if (node.start != 0) {
            task->SetStartAndDuration(node.start, node.duration, 2);
        }
    }
    // Children before their phases.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->IsPhase()) {
            k.Tasks()->RecalculateTask(*it, true);
        }
    }
    for (const Rollup& want : c.want) {
        SCOPED_TRACE(want.phase);
        const CQPTask* phase = tasks.at(want.phase);
        ASSERT_TRUE(phase->IsPhase());
        ExpectScheduled(phase, want.start, want.finish, want.duration);
        EXPECT_EQ(phase->GetDurationUnit(), 2);
        EXPECT_NEAR(phase->GetDesignDurationInUnit(), want.shownDays, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PhaseRecalc, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhaseRecalc, IgnoresItsOwnEnteredDatesAndLinks) {
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kWednesday, 8), kDay, 2);
    CQPTask* ph = k.Add();
    ph->SetStartAndDuration(At(kFriday, 8), 4 * kDay, 2);
    CQPTask* a = k.Add(ph);
    a->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    // The link into the phase limits the task inside it, not the phase's own dates.
    k.Link(p, ph, kSS);
    k.Tasks()->RecalculateTask(ph, true);
    ExpectScheduled(ph, At(kMonday, 8), At(kMonday, 17), kDay);
    k.Tasks()->RecalculateTask(a, true);
    ExpectScheduled(a, At(kWednesday, 8), At(kWednesday, 17), kDay);
}

// ---------------------------------------------------------------------------------------------
// Costs.

TEST(CostRecalc, TaskCostIsWorkCostPlusMaterialUnitsTimesRate) {
    RecalcKernel k;
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPResource* worker = k.AddResource(kQPResourceWork, 10.0);   // 10 per hour
    CQPResource* sand = k.AddResource(kQPResourceMaterial, 3.0);  // 3 per unit
    k.Assign(worker, t, 100);                                     // 8 hours: 80
    k.Assign(sand, t, 5);                                         // 5 units: 15
    k.Tasks()->RecalculateTask(t, true);
    EXPECT_NEAR(t->GetCost(), 95.0, 1e-6);

    // A dearer worker: the next recalculation prices the same 8 hours anew.
    worker->SetStandardRate(20.0);
    k.Tasks()->RecalculateTask(t, true);
    EXPECT_NEAR(t->GetCost(), 175.0, 1e-6);
}

TEST(CostRecalc, MilestoneCostsOnlyItsMaterial) {
    RecalcKernel k;
    CQPTask* m = k.Add();
    m->SetMilestone(true);
    m->SetStartDate(At(kMonday, 10));
    CQPResource* worker = k.AddResource(kQPResourceWork, 10.0);
    CQPResource* sand = k.AddResource(kQPResourceMaterial, 3.0);
    CQPAssignment* work = k.Assign(worker, m, 100);
    k.Assign(sand, m, 4);
    k.Tasks()->RecalculateTask(m, false);
    // The work assignment keeps no work and no periods on a milestone.
    EXPECT_NEAR(work->GetWork(2), 0.0, 1e-12);
    EXPECT_TRUE(work->CreatePeriodIterator().IsDone());
    EXPECT_NEAR(m->GetCost(), 12.0, 1e-9);
    ExpectScheduled(m, At(kMonday, 10), At(kMonday, 10), 0.0);
}

struct CostChild {
    double start, duration;  // entered, type 2
    double baseCost;
    double complete;
    double materialUnits;  // at 2 per unit
};

struct PhaseCostCase {
    const char* name;
    std::vector<CostChild> children;
    double cost, baseCost, complete;
};

const PhaseCostCase kPhaseCostCases[] = {
    // Complete: (1 day × 0.5 + 1 day × 1.0) / 2 days.
    {"TwoTasks",
     {{At(kMonday, 8), kDay, 100, 0.5, 10}, {At(kTuesday, 8), kDay, 50, 1.0, 5}},
     30,
     150,
     0.75},
    // Weighted by the scheduled duration: a three-day child done weighs thrice.
    {"WeightedByDuration",
     {{At(kMonday, 8), 3 * kDay, 0, 1.0, 0}, {At(kMonday, 8), kDay, 0, 0.0, 1}},
     2,
     0,
     0.75},
    // Children without duration give no completion.
    {"NoDuration", {{At(kMonday, 8), 0, 20, 1.0, 3}, {At(kMonday, 8), 0, 0, 1.0, 0}}, 6, 20, 0.0},
};

void PrintTo(const PhaseCostCase& c, std::ostream* os) {
    *os << c.name;
}

class PhaseCostRecalc : public ::testing::TestWithParam<PhaseCostCase> {};

TEST_P(PhaseCostRecalc, SumsCostsAndWeighsCompletion) {
    const PhaseCostCase& c = GetParam();
    RecalcKernel k;
    CQPResource* material = k.AddResource(kQPResourceMaterial, 2.0);
    CQPTask* ph = k.Add();
    for (const CostChild& child : c.children) {
        CQPTask* task = k.Add(ph);
        task->SetStartAndDuration(child.start, child.duration, 2);
        task->SetBaseCost(child.baseCost);
        task->SetComplete(child.complete);
        if (child.materialUnits > 0) {
            k.Assign(material, task, child.materialUnits);
            k.Tasks()->RecalculateTask(task, true);
        }
    }
    k.Tasks()->RecalculateTask(ph, true);
    EXPECT_NEAR(ph->GetCost(), c.cost, 1e-9);
    EXPECT_NEAR(ph->GetBaseCost(), c.baseCost, 1e-9);
    EXPECT_NEAR(ph->GetComplete(), c.complete, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, PhaseCostRecalc, ::testing::ValuesIn(kPhaseCostCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Dates from assignments.

double PeriodSum(const IQPAssignment* assignment) {
    double total = 0.0;
    for (auto it = assignment->CreatePeriodIterator(); !it.IsDone(); it.Next()) {
        total += it.GetCurrent().work;
    }
    return total;
}

TEST(AssignmentRecalc, DatesSpanTheWorkAndDurationIsTheUnionOfThePeriods) {
    RecalcKernel k;
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPResource* ann = k.AddResource(kQPResourceWork, 0);
    CQPResource* bob = k.AddResource(kQPResourceWork, 0);
    k.Assign(ann, t, 100);                     // Monday 8:00-17:00
    CQPAssignment* b = k.Assign(bob, t, 100);  // 16 hours: Monday and Tuesday
    b->SetWork(16, 1);
    k.Tasks()->RecalculateTask(t, true);
    // Monday's hours are worked by both and count once: 16 working hours, not 24.
    ExpectScheduled(t, At(kMonday, 8), At(kTuesday, 17), 2 * kDay);
}

TEST(AssignmentRecalc, AnEnteredStartMovesTheAssignmentsAndTheTaskFollowsThem) {
    RecalcKernel k;
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPResource* ann = k.AddResource(kQPResourceWork, 10.0);
    CQPAssignment* a = k.Assign(ann, t, 100);
    a->SetWork(16, 1);
    k.Tasks()->RecalculateTask(t, true);
    ExpectScheduled(t, At(kMonday, 8), At(kTuesday, 17), 2 * kDay);
    // The setter places the assignment at the new start; the task's dates follow from it.
    t->SetStartDate(At(kWednesday, 13));
    ExpectScheduled(t, At(kWednesday, 13), At(kFriday, 12), 2 * kDay);
    EXPECT_NEAR(t->GetCost(), 160.0, 1e-6);
}

TEST(AssignmentRecalc, LinkLimitsMoveTheAssignmentsUnlessTheyAreKept) {
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPResource* ann = k.AddResource(kQPResourceWork, 0);
    CQPResource* bob = k.AddResource(kQPResourceWork, 0);
    k.Assign(ann, t, 100);
    CQPAssignment* b = k.Assign(bob, t, 50);  // half time: 4 hours of work over Monday
    k.Tasks()->RecalculateTask(t, true);
    ExpectScheduled(t, At(kMonday, 8), At(kMonday, 17), kDay);

    // ES: one working hour before P's finish.
    k.Link(p, t, kFS, -kHour);
    // Kept: the assignments stand where they are, and so do the task's dates.
    k.Tasks()->RecalculateTask(t, true);
    ExpectScheduled(t, At(kMonday, 8), At(kMonday, 17), kDay);
    // Placed again: each assignment starts at ES exactly.
    k.Tasks()->RecalculateTask(t, false);
    ExpectScheduled(t, At(kMonday, 16), At(kTuesday, 16), kDay);
    double start = 0;
    double finish = 0;
    ASSERT_TRUE(b->GetStart(start));
    ASSERT_TRUE(b->GetFinish(finish));
    EXPECT_NEAR(start, At(kMonday, 16), 1e-9);
    EXPECT_NEAR(finish, At(kTuesday, 16), 1e-9);
    EXPECT_NEAR(PeriodSum(b), kDay * 0.5, 1e-9);
}

TEST(AssignmentRecalc, MaterialIsSpreadOverTheSpanOfTheWork) {
    RecalcKernel k;
    CQPTask* t = k.Add();
    t->SetStartAndDuration(At(kMonday, 8), kDay, 2);
    CQPResource* ann = k.AddResource(kQPResourceWork, 0);
    CQPResource* sand = k.AddResource(kQPResourceMaterial, 1.5);
    CQPAssignment* work = k.Assign(ann, t, 100);
    CQPAssignment* material = k.Assign(sand, t, 10);
    work->SetWork(24, 1);  // three working days
    k.Tasks()->RecalculateTask(t, true);
    ExpectScheduled(t, At(kMonday, 8), At(kWednesday, 17), 3 * kDay);
    // The ten units follow the task's new span, a third on each day.
    double start = 0;
    double finish = 0;
    ASSERT_TRUE(material->GetStart(start));
    ASSERT_TRUE(material->GetFinish(finish));
    EXPECT_NEAR(start, At(kMonday, 8), 1e-9);
    EXPECT_NEAR(finish, At(kWednesday, 17), 1e-9);
    EXPECT_NEAR(PeriodSum(material), 10.0, 1e-9);
    EXPECT_NEAR(k.Assignments()->GetAssignmentWork(material, kTuesday, kWednesday), 10.0 / 3, 1e-9);
    // Cost: 10 units × 1.5.
    EXPECT_NEAR(t->GetCost(), 15.0, 1e-9);
}

TEST(AssignmentRecalc, OnlyMaterialAssignmentsScheduleFromTheEnteredValues) {
    RecalcKernel k;
    CQPTask* p = k.Add();
    p->SetStartAndDuration(At(kTuesday, 8), kDay, 2);
    CQPTask* t = k.Add();
    CQPResource* sand = k.AddResource(kQPResourceMaterial, 2.0);
    CQPAssignment* material = k.Assign(sand, t, 6);
    k.Link(p, t, kSS);
    t->SetStartAndDuration(At(kPreviousSaturday, 8), kDay, 2);
    ExpectScheduled(t, At(kTuesday, 8), At(kTuesday, 17), kDay);
    EXPECT_NEAR(t->GetCost(), 12.0, 1e-9);
    EXPECT_NEAR(PeriodSum(material), 6.0, 1e-9);
}

TEST(AssignmentRecalc, APhaseKeepsNoPeriodsOnItsAssignments) {
    RecalcKernel k;
    CQPTask* ph = k.Add();
    CQPResource* ann = k.AddResource(kQPResourceWork, 10.0);
    CQPAssignment* a = k.Assign(ann, ph, 100);
    ASSERT_GT(PeriodSum(a), 0.0);
    CQPTask* child = k.Add(ph);
    child->SetStartAndDuration(At(kTuesday, 8), kDay, 2);
    k.Tasks()->RecalculateTask(ph, true);
    EXPECT_TRUE(a->CreatePeriodIterator().IsDone());
    ExpectScheduled(ph, At(kTuesday, 8), At(kTuesday, 17), kDay);
    EXPECT_NEAR(ph->GetCost(), 0.0, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Factory.

TEST(TaskRecalcFactory, OneStrategyPerKindMadeOnceAndIdleBetweenRuns) {
    RecalcKernel k;
    CQPTaskRecalcStrategyFactory* factory = k.Tasks()->GetRecalcStrategyFactory();
    ASSERT_EQ(factory, k.Tasks()->GetRecalcStrategyFactory());
    CQPTask* ph = k.Add();
    CQPTask* t = k.Add(ph);
    CQPTask* m = k.Add();
    m->SetMilestone(true);
    EXPECT_NE(dynamic_cast<CQPTaskRecalcStrategyTask*>(factory->GetStrategy(t)), nullptr);
    EXPECT_NE(dynamic_cast<CQPTaskRecalcStrategyPhase*>(factory->GetStrategy(ph)), nullptr);
    EXPECT_NE(dynamic_cast<CQPTaskRecalcStrategyMilstone*>(factory->GetStrategy(m)), nullptr);
    CQPTaskRecalcStrategy* strategy = factory->GetStrategy(t);
    EXPECT_EQ(strategy, factory->GetStrategy(t));
    EXPECT_EQ(factory->GetStrategy(nullptr), nullptr);
    k.Tasks()->RecalculateTask(t, false);
    EXPECT_EQ(strategy->task, nullptr);

    // A strategy run on a task of another kind leaves it alone.
    strategy->task = m;
    strategy->Recalc();
    strategy->task = nullptr;
    EXPECT_NEAR(m->GetDesignDuration(), 0.0, 1e-12);
}

// A strategy put in for a kind answers for that kind alone; put in for no kind it is dropped;
// taken out, the kind's own is made again.
TEST(TaskRecalcFactory, AStrategyPutInAnswersForItsKindAlone) {
    RecalcKernel k;
    CQPTaskRecalcStrategyFactory* factory = k.Tasks()->GetRecalcStrategyFactory();
    CZRContextT<ql_ClassID>* context = k.Tasks()->GetObjectManager()->GetContext();
    CQPTask* ph = k.Add();
    CQPTask* t = k.Add(ph);
    CQPTask* m = k.Add();
    m->SetMilestone(true);
    CQPTaskRecalcStrategy* phaseOwn = factory->GetStrategy(ph);
    CQPTaskRecalcStrategy* milestoneOwn = factory->GetStrategy(m);

    auto made = std::make_unique<CQPTaskRecalcStrategyTask>(context);
    CQPTaskRecalcStrategy* putIn = made.get();
    factory->SetStrategy(kQPTaskKindTask, std::move(made));
    factory->SetStrategy(3, std::make_unique<CQPTaskRecalcStrategyTask>(context));
    factory->SetStrategy(-1, std::make_unique<CQPTaskRecalcStrategyTask>(context));
    EXPECT_EQ(factory->GetStrategy(t), putIn);
    EXPECT_EQ(factory->GetStrategy(ph), phaseOwn);
    EXPECT_EQ(factory->GetStrategy(m), milestoneOwn);

    factory->SetStrategy(kQPTaskKindTask, nullptr);
    CQPTaskRecalcStrategy* remade = factory->GetStrategy(t);
    EXPECT_NE(dynamic_cast<CQPTaskRecalcStrategyTask*>(remade), nullptr);
    EXPECT_EQ(factory->GetStrategy(t), remade);
    EXPECT_EQ(factory->GetStrategy(ph), phaseOwn);
}

}  // namespace
