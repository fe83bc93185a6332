// Tasks and the task manager: defaults of new tasks, the scheduling type, every setter's events,
// undo step and no-op on an equal value, deletion of phases, the stored record by kernel version,
// completion from work profiles, task iteration, copy and paste, and placement in other projects.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "tests/model/task_fixture.h"

namespace {

using task_test::FakeResource;
using task_test::TaskFixture;

// Writes an event as the hex id, a colon and the object's id, or -1 for no object, to match the
// entries of the fixture's log. The deletion event 0x10402 on object 77 gives "10402:77". The
// longest result, 8 hex digits, the colon and 11 characters of a signed number, fits the 32 bytes.
std::string E(CZREventEnum id, const CZRObjectT<ql_ClassID>* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%x:%d", static_cast<unsigned>(id),
                  object ? object->GetObjectID() : -1);
    return text;
}

constexpr double kWednesday = 45000.0;  // the fixture's default date, midnight
// Dates and durations are counted in days, so kWednesday + 8 * kHour is 8:00 on that day.
constexpr double kHour = 1.0 / 24;

class TaskTest : public ::testing::Test, public TaskFixture {
protected:
    // SetterTest and CompletionTest pass true because they need the fake assignment manager.
    // Without it the assignments pointer may be null, which Clear allows for.
    explicit TaskTest(bool withAssignments = false) : TaskFixture(withAssignments) {}

    CQPTask* Root(CQPProject* project) { return project->GetTask(); }
    CQPTask* AddTask(CQPTask* parent) {
        return dynamic_cast<CQPTask*>(Tasks()->AddChildTask(parent, -1));
    }
    // Keeps the log entries whose hex id starts with 104 or 106, in the order they were posted.
    // Other events of the same edit therefore don't disturb the exact comparisons, while a wrong
    // order among the kept ones still fails. rfind with position 0 is a test for the prefix.
    std::vector<std::string> TaskEvents() {
        std::vector<std::string> out;
        for (const std::string& e : log.events) {
            if (e.rfind("104", 0) == 0 || e.rfind("106", 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Forgets what the preparation of a test recorded, so the next checks see the step under test
    // alone. The undo history is not touched, which is why tests read the undo count first and
    // compare against it.
    void Clear() {
        log.events.clear();
        recalcs.clear();
        if (assignments != nullptr) {
            assignments->calls.clear();
        }
    }
    // Writes the computed values as a recalculation would.
    void Schedule(CQPTask* task, double start, double finish, double duration) {
        // One transaction makes the three values one undo step. They are not checked against each
        // other here, so a test may give a duration that differs from finish minus start, such as
        // 10 to 15 with 2 days of work.
        kernel->BeginTransaction();
        Tasks()->SetTaskDesignStartDate(task, start);
        Tasks()->SetTaskDesignFinishDate(task, finish);
        Tasks()->SetTaskDesignDuration(task, duration);
        kernel->EndTransaction();
    }
};

TEST_F(TaskTest, NewTasksTakeNumberedNamesOneDayAndTheStartOfProjectOrParent) {
    CQPProject* project = AddProject();
    // The root task took the first task number before it was named after the project.
    EXPECT_EQ(Root(project)->GetName(), u"Project1");
    Clear();
    CQPTask* first = AddTask(Root(project));
    CQPTask* second = AddTask(Root(project));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), u"Task2");
    EXPECT_EQ(second->GetName(), u"Task3");
    // The property holds the next free task number: the root took 1 and the two children 2 and 3,
    // which leaves 4.
    EXPECT_EQ(Properties()->GetProperty(0x111)->GetAsInt64(), 4);

    // Directly under the root: the project's start; one working day of 8 hours.
    EXPECT_DOUBLE_EQ(first->GetStartDate(), kWednesday);
    EXPECT_DOUBLE_EQ(first->GetDesignStartDate(), kWednesday);
    // The entered finish starts out equal to the start, not eight hours later. With scheduling
    // type 2 the start and the duration decide, so this value doesn't count yet.
    EXPECT_DOUBLE_EQ(first->GetFinishDate(), kWednesday);
    // The stored duration is in days of 24 hours, so 8 hours are 1/3. Unit 2 counts working days
    // of 8 hours, and the same duration read in that unit is 1.
    EXPECT_NEAR(first->GetDuration(), 8 * kHour, 1e-12);
    EXPECT_EQ(first->GetDurationUnit(), 2);
    EXPECT_NEAR(first->GetDurationInUnit(), 1.0, 1e-12);
    EXPECT_EQ(first->GetSchedulingType(), 2);
    EXPECT_EQ(first->State()->lastEditedItem, kQPEditedStart);
    EXPECT_EQ(first->State()->previouslyEditedItem, kQPEditedDuration);
    EXPECT_DOUBLE_EQ(first->GetDesignESEFSlack(), -1.0);
    EXPECT_EQ(first->GetHyperlinkValue(), -1);
    EXPECT_TRUE(first->IsTask());
    // Each new task was recalculated with its assignments kept.
    EXPECT_FALSE(recalcs.empty());

    // Under a task: that task's scheduled start; a milestone parent stops being one.
    ASSERT_TRUE(second->SetMilestone(true));
    // The scheduled start is put at noon of the next day, away from the entered start at Wednesday
    // midnight, so the nested task's start shows which of the two was taken over.
    Schedule(second, kWednesday + 1.5, kWednesday + 2, 8 * kHour);
    CQPTask* nested = AddTask(second);
    EXPECT_DOUBLE_EQ(nested->GetStartDate(), kWednesday + 1.5);
    EXPECT_FALSE(second->State()->milestone);
    EXPECT_TRUE(second->IsPhase());
    // A task with children can't be made a milestone, and the setter reports that by returning
    // false.
    EXPECT_FALSE(second->SetMilestone(true));

    // Index -1 and an index beyond the children append.
    CQPTask* last = dynamic_cast<CQPTask*>(Tasks()->AddChildTask(Root(project), 99));
    // The root already has first at index 0 and second at 1, so the task added with index 99 must
    // be found at 2.
    EXPECT_EQ(Root(project)->GetChildTask(2), last);
    EXPECT_EQ(Root(project)->GetChildTask(3), nullptr);
    EXPECT_EQ(Root(project)->GetChildTask(-1), nullptr);
}

// One row of the table. The edited items are 1 for the start, 2 for the finish and 3 for the
// duration. The type tells which pair counts: 1 finish and duration, 2 start and duration, 3 both
// dates.
struct TypeCase {
    int32_t last;
    int32_t previous;
    int32_t type;
    // The date edited most recently, 1 for the start or 2 for the finish. A duration edit is
    // passed over: last 3 with previous 2 gives 2.
    int32_t fixedDate;
};

class SchedulingTypeTest : public TaskTest, public ::testing::WithParamInterface<TypeCase> {};

// Writes the two fields straight into the current record, within a transaction, instead of calling
// setters. That way pairs such as 4 and 0 can be tested too, and the result doesn't depend on how
// the setters keep these fields.
TEST_P(SchedulingTypeTest, FollowsLastAndPreviouslyEditedItem) {
    CQPTask* task = AddTask(Root(AddProject()));
    kernel->BeginTransaction();
    task->GetCurrentState()->lastEditedItem = GetParam().last;
    task->GetCurrentState()->previouslyEditedItem = GetParam().previous;
    kernel->EndTransaction();
    EXPECT_EQ(task->GetSchedulingType(), GetParam().type);
    EXPECT_EQ(task->GetLastEditedDate(), GetParam().fixedDate);
}

// A repeated item, 1 and 1 or 3 and 3, counts as start and duration, type 2. Codes outside 1 to 3
// give type 0, and the date is then the finish if it is one of the two items and otherwise the
// start: 0 and 2 give 2, while 4 and 0 give 1.
INSTANTIATE_TEST_SUITE_P(Table, SchedulingTypeTest,
                         ::testing::Values(TypeCase{1, 2, 3, 1}, TypeCase{1, 3, 2, 1},
                                           TypeCase{1, 1, 2, 1}, TypeCase{2, 1, 3, 2},
                                           TypeCase{2, 3, 1, 2}, TypeCase{3, 2, 1, 2},
                                           TypeCase{3, 1, 2, 1}, TypeCase{3, 3, 2, 1},
                                           TypeCase{0, 2, 0, 2}, TypeCase{4, 0, 0, 1}));

TEST_F(TaskTest, EditsMoveTheSchedulingType) {
    CQPTask* task = AddTask(Root(AddProject()));
    // A new task has the start as its last edit and the duration before it. This edit makes the
    // finish the last one and moves the start to second place; the duration drops out.
    task->SetFinishDate(kWednesday + 3);
    EXPECT_EQ(task->GetSchedulingType(), 3);  // finish after start: both fixed
    task->SetDuration(1.0, 2);
    EXPECT_EQ(task->GetSchedulingType(), 1);  // duration after finish: the finish drives
    // The pair setters replace both edited items at once, so the type afterwards doesn't depend on
    // the earlier history.
    task->SetStartAndFinish(kWednesday, kWednesday + 2);
    EXPECT_EQ(task->GetSchedulingType(), 3);
    // The 0.5 is in days of 24 hours although unit 2 is given. The unit is stored beside the value
    // and doesn't scale it; SetDurationInUnit is the setter that converts.
    task->SetStartAndDuration(kWednesday + 1, 0.5, 2);
    EXPECT_EQ(task->GetSchedulingType(), 2);
    EXPECT_DOUBLE_EQ(task->GetStartDate(), kWednesday + 1);
    EXPECT_DOUBLE_EQ(task->GetDuration(), 0.5);
}

// One setter called with a value that differs from the new task's.
struct SetterCase {
    const char* name;
    std::function<void(CQPTask*)> set;
    // The events in the order they must be posted, all of them on the edited task.
    std::vector<CZREventEnum> events;
    // What the fake assignment manager must have recorded. It stays empty for setters that leave
    // the assignments alone.
    std::vector<std::string> assignmentCalls;
    // keep flags of the recalculations, in order
    std::vector<int> recalcs;
    // Must be false for a new task and true after set, because the test checks it both after the
    // call and after the undo.
    std::function<bool(CQPTask*)> changed;
};

std::vector<SetterCase> SetterCases() {
    // Five days and six hours after the default date, so it differs from the dates a new task
    // holds. The lambdas capture it by value because they outlive this function.
    const double d = kWednesday + 5.25;
    return {
        {"name",
         [](CQPTask* t) { t->SetName(u"Renamed"); },
         {CQPEventTaskUpdateName::kId},
         {},
         {},
         [](CQPTask* t) { return t->GetName() == u"Renamed"; }},
        {"note",
         [](CQPTask* t) { t->SetNote(u"A note"); },
         {CQPEventTaskUpdateNote::kId},
         {},
         {},
         [](CQPTask* t) { return t->GetNote() == u"A note"; }},
        {"hyperlink",
         [](CQPTask* t) { t->SetHyperlink(u"http://x", 4); },
         {CQPEventTaskUpdateHyperlink::kId},
         {},
         {},
         [](CQPTask* t) {
             return t->GetHyperlink() == u"http://x" && t->GetHyperlinkValue() == 4;
         }},
        {"start",
         [d](CQPTask* t) { t->SetStartDate(d); },
         {CQPEventTaskUpdateStartDate::kId},
         {"start"},
         {1},
         [d](CQPTask* t) { return t->GetStartDate() == d; }},
        {"finish",
         [d](CQPTask* t) { t->SetFinishDate(d); },
         {CQPEventTaskUpdateFinishDate::kId},
         {"finish"},
         {1},
         [d](CQPTask* t) { return t->GetFinishDate() == d; }},
        {"duration",
         [](CQPTask* t) { t->SetDuration(2.0, 3); },
         {CQPEventTaskUpdateDuration::kId},
         {"duration"},
         {1},
         [](CQPTask* t) { return t->GetDuration() == 2.0 && t->GetDurationUnit() == 3; }},
        {"duration in unit",
         [](CQPTask* t) { t->SetDurationInUnit(16.0, 1); },
         {CQPEventTaskUpdateDuration::kId},
         {"duration"},
         {1},
         [](CQPTask* t) { return std::fabs(t->GetDuration() - 16 * kHour) < 1e-12; }},
        {"start and duration",
         [d](CQPTask* t) { t->SetStartAndDuration(d, 2.0, 2); },
         {CQPEventTaskUpdateStartDate::kId, CQPEventTaskUpdateDuration::kId},
         {"start+duration"},
         {1},
         [d](CQPTask* t) { return t->GetStartDate() == d && t->GetDuration() == 2.0; }},
        {"start and finish",
         [d](CQPTask* t) { t->SetStartAndFinish(d, d + 1); },
         {CQPEventTaskUpdateStartDate::kId, CQPEventTaskUpdateFinishDate::kId},
         {"start+finish"},
         {1},
         [d](CQPTask* t) { return t->GetStartDate() == d && t->GetFinishDate() == d + 1; }},
        {"milestone",
         [](CQPTask* t) { t->SetMilestone(true); },
         {CQPEventTaskUpdateSetMiletone::kId},
         {},
         {0},
         [](CQPTask* t) { return t->IsMilestone(); }},
        {"complete",
         [](CQPTask* t) { t->SetComplete(0.5); },
         {CQPEventTaskUpdateComplete::kId},
         {},
         {},
         [](CQPTask* t) { return t->GetComplete() == 0.5; }},
        {"base cost",
         [](CQPTask* t) { t->SetBaseCost(120.0); },
         {CQPEventTaskUpdateBaseCost::kId},
         {},
         {},
         [](CQPTask* t) { return t->GetBaseCost() == 120.0; }},
        {"cost",
         [](CQPTask* t) { t->SetCost(80.0); },
         {CQPEventTaskUpdateCost::kId},
         {},
         {},
         [](CQPTask* t) { return t->GetCost() == 80.0; }},
        {"has deadline",
         [](CQPTask* t) { t->SetHasDeadline(true); },
         {CQPEventTaskUpdateDeadline::kId},
         {},
         {},
         [](CQPTask* t) { return t->HasDeadline(); }},
        {"deadline",
         [d](CQPTask* t) { t->SetDeadline(d); },
         {CQPEventTaskUpdateDeadline::kId},
         {},
         {},
         [d](CQPTask* t) { return t->GetDeadline() == d; }},
    };
}

class SetterTest : public TaskTest {
protected:
    SetterTest() : TaskTest(true) {}
};

TEST_F(SetterTest, EachSetterPostsItsEventsInOneUndoStepAndIgnoresAnEqualValue) {
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.name);
        // Every case gets its own project and task, so no setter starts from values or edited
        // items left by the case before.
        CQPTask* task = AddTask(Root(AddProject()));
        // A copy by value: the setter changes the task's record, and the undo is compared with
        // what the record held before.
        const CQPTaskProp before = *task->State();
        Clear();
        // Creating the project and the task has filled the undo history already, so the checks
        // below are relative to this count.
        const int32_t steps = undo.GetUndoCount();

        c.set(task);
        ASSERT_TRUE(c.changed(task));
        std::vector<std::string> expected;
        for (CZREventEnum id : c.events) {
            expected.push_back(E(id, task));
        }
        EXPECT_EQ(TaskEvents(), expected);
        EXPECT_EQ(assignments->calls, c.assignmentCalls);
        std::vector<std::string> recalculated;
        for (int keep : c.recalcs) {
            // The log of recalculations holds the task's id and the keep flag, as in "12:1". The
            // date and duration setters recalculate with 1, the milestone with 0.
            recalculated.push_back(std::to_string(task->GetObjectID()) + ":" +
                                   std::to_string(keep));
        }
        EXPECT_EQ(recalcs, recalculated);
        EXPECT_EQ(undo.GetUndoCount(), steps + 1);

        // The same value again: nothing at all.
        Clear();
        c.set(task);
        // Looks at the whole log rather than TaskEvents, so an event of any other kind posted by
        // the repeated call fails as well.
        EXPECT_TRUE(log.events.empty());
        EXPECT_TRUE(recalcs.empty());
        EXPECT_TRUE(assignments->calls.empty());
        EXPECT_EQ(undo.GetUndoCount(), steps + 1);

        // One undo step takes the change back whole.
        ASSERT_TRUE(undo.Undo());
        // Compares the whole record and not just the edited value. Edited items or a duration unit
        // left over from the setter would be found here.
        EXPECT_TRUE(task->State()->IsEqual(before));
        EXPECT_FALSE(c.changed(task));
    }
}

TEST_F(SetterTest, EdgeCasesOfTheSetters) {
    CQPProject* project = AddProject();
    CQPTask* task = AddTask(Root(project));
    Clear();

    // A start equal within 1e-6 after the start was the last edit: nothing.
    task->SetStartDate(task->GetStartDate() + 0.5e-6);
    // The tolerance of 1e-6 day is roughly 0.09 seconds, so a tiny rounding difference in a date
    // doesn't count as an edit.
    EXPECT_TRUE(log.events.empty());
    // After a finish edit, the same start is recorded as the last edit and recalculated.
    task->SetFinishDate(kWednesday + 1);
    Clear();
    // The value stays the same, but its role changes: the edited items go from finish after start
    // to start after finish. Both orders mean type 3, yet the last edited date moves from the
    // finish to the start, so the call is not a no-op.
    task->SetStartDate(task->GetStartDate());
    EXPECT_EQ(TaskEvents(), (std::vector<std::string>{E(CQPEventTaskUpdateStartDate::kId, task)}));
    EXPECT_EQ(recalcs.size(), 1u);

    // A negative duration is stored as 0; the same days in another unit still change.
    task->SetDuration(-2.0, 2);
    EXPECT_EQ(task->GetDuration(), 0.0);
    Clear();
    task->SetDuration(0.0, 1);
    EXPECT_EQ(task->GetDurationUnit(), 1);
    EXPECT_EQ(recalcs.size(), 1u);

    // A finish before the start moves to the start.
    task->SetStartAndFinish(kWednesday + 2, kWednesday + 1);
    EXPECT_EQ(task->GetFinishDate(), kWednesday + 2);

    // A note changed from one text to another is an undoable step with its event.
    task->SetNote(u"first");
    Clear();
    const int32_t steps = undo.GetUndoCount();
    task->SetNote(u"second");
    EXPECT_EQ(TaskEvents(), (std::vector<std::string>{E(CQPEventTaskUpdateNote::kId, task)}));
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(task->GetNote(), u"first");

    // Renaming a root task renames its project as well.
    Clear();
    Root(project)->SetName(u"Plan");
    // The task's own event comes first and the project's second. The expected list pins that
    // order.
    EXPECT_EQ(TaskEvents(), (std::vector<std::string>{E(CQPEventTaskUpdateName::kId, Root(project)),
                                                      E(CQPEventProjectUpdateName::kId, project)}));

    // Milestone: the same flag answers true without an event.
    ASSERT_TRUE(task->SetMilestone(true));
    Clear();
    EXPECT_TRUE(task->SetMilestone(true));
    EXPECT_TRUE(log.events.empty());
    Clear();
    EXPECT_TRUE(task->SetMilestone(false));
    EXPECT_EQ(TaskEvents(),
              (std::vector<std::string>{E(CQPEventTaskUpdateResetMiletone::kId, task)}));

    // Shift: 0 does nothing; without work assignments the start moves to the shifted scheduled
    // start and the scheduled duration becomes the entered one.
    Schedule(task, kWednesday + 1, kWednesday + 2, 0.25);
    Clear();
    task->ShiftBy(0.0);
    EXPECT_TRUE(log.events.empty());
    task->ShiftBy(2.0);
    // The scheduled start of +1 shifted by 2 gives +3. The entered start is still +2 from the pair
    // set above, so shifting that one would have given +4.
    EXPECT_DOUBLE_EQ(task->GetStartDate(), kWednesday + 3);
    EXPECT_DOUBLE_EQ(task->GetDuration(), 0.25);
}

TEST_F(SetterTest, ComputedValueSettersPostOnChangeAndTheCriticalFlagAlways) {
    CQPTask* task = AddTask(Root(AddProject()));
    Clear();
    kernel->BeginTransaction();
    Tasks()->SetTaskDesignStartDate(task, kWednesday + 1);
    // Half the tolerance away from the value just set, so it posts nothing, and the expected list
    // holds a single event for the scheduled start.
    Tasks()->SetTaskDesignStartDate(task, kWednesday + 1 + 0.5e-6);
    Tasks()->SetTaskDesignEarlyStart(task, kWednesday);
    Tasks()->SetTaskDesignESEFSlack(task, 0.0);
    Tasks()->SetTaskCriticalPath(task, false);
    // Repeats the value of the call before and must still post. Both events are in the expected
    // list.
    Tasks()->SetTaskCriticalPath(task, false);
    kernel->EndTransaction();
    EXPECT_EQ(TaskEvents(),
              (std::vector<std::string>{E(CQPEventTaskUpdateDesignStartDate::kId, task),
                                        E(CQPEventTaskUpdateDesignEarlyStart::kId, task),
                                        E(CQPEventTaskUpdateDesignESEFSlack::kId, task),
                                        E(CQPEventTaskUpdateDesignIsCriticalPath::kId, task),
                                        E(CQPEventTaskUpdateDesignIsCriticalPath::kId, task)}));
    EXPECT_DOUBLE_EQ(task->GetDesignESEFSlackInUnit(1), 0.0);

    // Each critical-path event carries the flag its setter left, changed or not.
    struct Flags : CZREventListenerT<CZREventEnum> {
        int32_t OnEvent(const Event& event) override {
            // The flag is read from the event and not from the task. Events are delivered when the
            // transaction closes, and by then the task holds just the last value, so asking the
            // task would give false three times instead of true, true, false.
            if (const auto* mark =
                    dynamic_cast<const CQPEventTaskUpdateDesignIsCriticalPath*>(&event)) {
                seen.push_back(mark->IsCritical());
            }
            return 0;
        }
        std::vector<bool> seen;
    } flags;
    kernel->GetChainedEventManager()->AddListener(&flags);
    kernel->BeginTransaction();
    Tasks()->SetTaskCriticalPath(task, true);
    Tasks()->SetTaskCriticalPath(task, true);
    Tasks()->SetTaskCriticalPath(task, false);
    kernel->EndTransaction();
    // The listener is a local variable, so it has to be removed before it goes out of scope, or
    // the manager would keep a pointer to a dead object.
    kernel->GetChainedEventManager()->RemoveListener(&flags);
    EXPECT_EQ(flags.seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(task->IsCriticalPath());
}

TEST_F(TaskTest, DeletingAPhaseDeletesItsSubtreeChildrenFirstAndUndoBringsItBack) {
    CQPProject* project = AddProject();
    CQPTask* phase = AddTask(Root(project));
    CQPTask* a = AddTask(phase);
    CQPTask* b = AddTask(phase);
    CQPTask* a1 = AddTask(a);
    // The outline is now the root with phase and other below it, a and b below phase, and a1 below
    // a. Deleting phase must take four tasks and leave other.
    CQPTask* other = AddTask(Root(project));
    const int32_t count = Tasks()->GetTaskCount();
    Clear();

    Root(project)->DeleteChildTask(0);

    std::vector<std::string> dels;
    for (const std::string& e : log.events) {
        if (e.rfind("10402:", 0) == 0) {
            dels.push_back(e);
        }
    }
    ASSERT_EQ(dels.size(), 4u);
    // The phase must be the last one reported, so a listener hears of its descendants first. The
    // order among a, b and a1 is left open.
    EXPECT_EQ(dels.back(), E(CQPEventTaskDel::kId, phase));
    for (CQPTask* t : {a, b, a1}) {
        // The search stops short of the last entry, which is the phase, so finding a task here
        // also proves that it was reported before the phase.
        EXPECT_NE(std::find(dels.begin(), dels.end() - 1, E(CQPEventTaskDel::kId, t)),
                  dels.end() - 1);
        // The pointers can still be used after the deletion: a deleted object stays in memory so
        // that undo can bring the very same object back, as the checks after Undo rely on.
        EXPECT_TRUE(t->IsDeleted());
    }
    EXPECT_TRUE(phase->IsDeleted());
    EXPECT_EQ(Tasks()->GetTaskCount(), count - 4);
    EXPECT_EQ(Root(project)->GetChildCount(), 1);
    EXPECT_EQ(Root(project)->GetChildTask(0), other);
    // Out-of-range indices delete nothing.
    Root(project)->DeleteChildTask(1);
    // One child is left, at index 0, so 1 is the first index beyond the end and -1 the first
    // before the beginning. Here -1 doesn't mean the last child, unlike when adding.
    Root(project)->DeleteChildTask(-1);
    EXPECT_EQ(Tasks()->GetTaskCount(), count - 4);

    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(phase->IsDeleted());
    EXPECT_FALSE(a1->IsDeleted());
    EXPECT_EQ(Tasks()->GetTaskCount(), count);
    EXPECT_EQ(Root(project)->GetChildTask(0), phase);
    EXPECT_EQ(a->GetChildTask(0), a1);
    // Positions count the outline from top to bottom with the root at 0: phase 1, a 2, a1 3. The
    // subtree is back in its old order and not appended at the end.
    EXPECT_EQ(a1->GetTreeItem()->GetPosition(), 3);
}

// A task's kind and child count, and an item's task, are what the current records say after
// every edit, undo, redo and cancelled transaction: a faster read must not keep an answer that
// a record no longer gives.
TEST_F(TaskTest, KindAndChildCountFollowTheRecordsThroughEditsUndoAndRedo) {
    CQPProject* project = AddProject();
    CQPTask* root = Root(project);
    CQPTask* a = AddTask(root);
    CQPTask* b = AddTask(root);
    CQPTask* c = AddTask(root);
    std::vector<CQPTask*> tasks{root, a, b, c};
    // Works out the answers from the raw records and compares the getters with them. No expected
    // value may come from the getters themselves, or a stale answer would be compared with itself.
    const auto expectRecordsAnswer = [&](const std::string& when) {
        for (CQPTask* task : tasks) {
            const CQPTreeItem* item = task->GetTreeItem();
            // A deleted or undone task may have no tree item or no current record. It then counts
            // as having no children and no milestone flag, and the getters must cope with that
            // too.
            const CQPTreeItemProp* itemRecord = item != nullptr ? item->State() : nullptr;
            const auto children =
                itemRecord != nullptr ? static_cast<int32_t>(itemRecord->children.size()) : 0;
            const bool milestone = task->State() != nullptr && task->State()->milestone;
            // Children win over the milestone flag: a record that has both is a phase.
            const int32_t kind = children > 0 ? kQPTaskKindPhase
                                 : milestone  ? kQPTaskKindMilestone
                                              : kQPTaskKindTask;
            const std::string which = when + ", task " + std::to_string(task->GetObjectID());
            EXPECT_EQ(task->GetChildCount(), children) << which;
            EXPECT_EQ(task->GetKind(), kind) << which;
            EXPECT_EQ(task->IsPhase(), children > 0) << which;
            EXPECT_EQ(task->IsMilestone(), kind == kQPTaskKindMilestone) << which;
            EXPECT_EQ(task->IsTask(), kind == kQPTaskKindTask) << which;
            if (item != nullptr) {
                CQPTreeItemObject* object =
                    itemRecord != nullptr ? itemRecord->object.Get() : nullptr;
                EXPECT_EQ(item->GetTaskRef(), object != nullptr ? object->GetTask() : nullptr)
                    << which;
            }
        }
    };
    expectRecordsAnswer("created");
    // Starts the undo history here, so undoing every step leads back to the four tasks just
    // created and not to an empty kernel.
    undo.ClearUndo();

    CQPTask* d = nullptr;
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    // The edits build on each other and must stay in this order. The first makes b a milestone, d
    // makes it a phase, and c joins d below it. Once c and d have left, b has no children and may
    // become a milestone again, which a phase may not.
    const Edit edits[] = {
        {"b made a milestone", [&] { ASSERT_TRUE(b->SetMilestone(true)); }},
        {"d added under b",
         [&] {
             d = AddTask(b);
             // The check captures the list by reference, so d is included from here on, even while
             // an undo has taken it away. That is when a remembered answer would be wrong.
             tasks.push_back(d);
         }},
        {"c indented under b", [&] { c->GetTreeItem()->ShiftRight(); }},
        {"a deleting d, cancelled",
         [&] {
             kernel->BeginTransaction();
             // Child 0 is d, because c was indented below b later. The answers are checked once
             // with the deletion pending and, by the loop, again after the cancel, which restores
             // the records without an Undo.
             b->DeleteChildTask(0);
             expectRecordsAnswer("d deleted inside the transaction");
             kernel->CancelTransaction();
         }},
        {"c outdented", [&] { c->GetTreeItem()->ShiftLeft(); }},
        {"d deleted", [&] { b->DeleteChildTask(0); }},
        {"b made a milestone again", [&] { ASSERT_TRUE(b->SetMilestone(true)); }},
    };
    for (const Edit& edit : edits) {
        edit.run();
        expectRecordsAnswer(edit.name);
    }
    EXPECT_TRUE(d->IsDeleted());
    EXPECT_TRUE(b->IsMilestone());

    const int32_t steps = undo.GetUndoCount();
    // Without this guard an empty history would skip both loops below, and the test would say
    // nothing about undo and redo.
    ASSERT_GT(steps, 0);
    for (int32_t i = 0; i < steps; ++i) {
        ASSERT_TRUE(undo.Undo());
        // Checked after every single step, since an answer that is wrong halfway could be right
        // again at the end.
        expectRecordsAnswer("undo " + std::to_string(i + 1));
    }
    EXPECT_TRUE(d->IsDeleted());  // added after the undo history began: gone again
    EXPECT_FALSE(b->IsMilestone());
    for (int32_t i = 0; i < steps; ++i) {
        ASSERT_TRUE(undo.Redo());
        expectRecordsAnswer("redo " + std::to_string(i + 1));
    }
    EXPECT_TRUE(b->IsMilestone());
    EXPECT_EQ(b->GetChildCount(), 0);
}

TEST_F(TaskTest, IterationWalksTheTaskListInBothDirections) {
    // With no tasks an iterator is done from the start, and asking it for the current task gives
    // null.
    EXPECT_TRUE(Tasks()->CreateTaskIterator(false).IsDone());
    EXPECT_TRUE(Tasks()->CreateReverseTaskIterator(true).IsDone());
    EXPECT_EQ(Tasks()->CreateTaskIterator(false).GetCurrent(), nullptr);

    CQPProject* project = AddProject();
    CQPTask* a = AddTask(Root(project));
    CQPTask* b = AddTask(Root(project));
    // The manager's list order, which here is also the order of creation. The element type is the
    // interface because that is what the iterators return, and the vectors are compared directly.
    const std::vector<IQPTask*> order{Root(project), a, b};
    // The root has children and is therefore a phase, yet it is expected with the flag set as well
    // as without: tasksOnly doesn't leave phases out.
    for (bool tasksOnly : {false, true}) {
        std::vector<IQPTask*> forward;
        auto it = Tasks()->CreateTaskIterator(tasksOnly);
        for (; !it.IsDone(); it.Next()) {
            forward.push_back(it.GetCurrent());
        }
        EXPECT_EQ(forward, order);
        // Moving on from the end is allowed and leaves the iterator done.
        it.Next();
        EXPECT_TRUE(it.IsDone());
        std::vector<IQPTask*> backward;
        for (auto r = Tasks()->CreateReverseTaskIterator(tasksOnly); !r.IsDone(); r.Next()) {
            backward.push_back(r.GetCurrent());
        }
        EXPECT_EQ(backward, (std::vector<IQPTask*>{b, a, Root(project)}));
    }
    auto x = Tasks()->CreateTaskIterator(false);
    auto y = Tasks()->CreateTaskIterator(false);
    // Two iterators made separately have the same position when they stand at the same place of
    // the list; they need not be copies of each other.
    EXPECT_TRUE(x.GetAlgorithm()->IsSamePosition(*y.GetAlgorithm()));
    y.Next();
    EXPECT_FALSE(x.GetAlgorithm()->IsSamePosition(*y.GetAlgorithm()));
    // A copy keeps the position of its source. y has moved one step past the root, so the copy
    // stands at a.
    auto copy = y;
    EXPECT_EQ(copy.GetCurrent(), a);
}

// ---------------------------------------------------------------------------------------------
// Stored record

struct StoredTask {
    int32_t version;
};

// Builds a store with one task by hand, in the layout of the given version. Values are written one
// by one and not through the model's own saving, so older layouts can still be produced. Order and
// width of each value are part of the format: one value of another type would shift everything
// after it.
std::vector<uint8_t> TaskRecord(int32_t version) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    archive << version << int32_t{1} << int32_t{kQPClassTask} << int32_t{77} << int32_t{-1};
    archive << true << false;                                 // has deadline, milestone
    archive << 10.0 << 2.0 << 45003.0 << 45001.0 << 0.25;     // base cost .. complete
    archive << 30.0 << 45010.0 << 1.5 << 45002.5 << 45001.5;  // cost .. design start
    // Version 10 puts its seven values in the middle of the record, before the texts. A reader
    // that doesn't skip them for version 9 would take the name's bytes for dates.
    if (version >= 10) {
        archive << 45001.0 << 45002.0 << 45003.0 << 45004.0 << 2.0 << 2.0 << true;
    }
    archive.WriteWString(u"Stored");
    archive.WriteWString(u"Its note");
    archive << int32_t{2} << int32_t{1} << int32_t{3};
    // Version 11 adds the hyperlink and its value at the very end.
    if (version >= 11) {
        archive.WriteWString(u"http://h");
        archive << int32_t{9};
    }
    // Tell() is the end of what was written. The buffer itself may be longer, so copying stops
    // there.
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Searches by name, so a test needn't know the id a task has after loading. Gives the first match,
// or null if there is none, which the truncated load below relies on.
CQPTask* FindTask(CZRObjectManagerT<ql_ClassID>& objects, const std::u16string& name) {
    for (const auto& [id, object] : objects.GetObjects()) {
        // The manager holds objects of several classes; the cast gives null for those that are not
        // tasks.
        auto* task = dynamic_cast<CQPTask*>(object);
        if (task != nullptr && task->GetName() == name) {
            return task;
        }
    }
    return nullptr;
}

class StoredTaskTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(StoredTaskTest, RecordReadsTheValuesItsVersionCarries) {
    const int32_t version = GetParam();
    TaskFixture kernel;
    std::vector<uint8_t> bytes = TaskRecord(version);
    CZRArch reader(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(kernel.Objects().Serialize(reader));
    CQPTask* task = FindTask(kernel.Objects(), u"Stored");
    ASSERT_NE(task, nullptr);
    const CQPTaskProp& p = *task->State();
    EXPECT_TRUE(p.hasDeadline);
    EXPECT_FALSE(p.milestone);
    EXPECT_EQ(p.baseCost, 10.0);
    EXPECT_EQ(p.duration, 2.0);
    EXPECT_EQ(p.finish, 45003.0);
    EXPECT_EQ(p.start, 45001.0);
    EXPECT_EQ(p.complete, 0.25);
    EXPECT_EQ(p.cost, 30.0);
    EXPECT_EQ(p.deadline, 45010.0);
    EXPECT_EQ(p.designDuration, 1.5);
    EXPECT_EQ(p.designFinish, 45002.5);
    EXPECT_EQ(p.designStart, 45001.5);
    EXPECT_EQ(p.note, u"Its note");
    EXPECT_EQ(p.lastEditedItem, 2);
    EXPECT_EQ(p.previouslyEditedItem, 1);
    EXPECT_EQ(p.durationUnit, 3);
    // The record stands alone, without an outline, so the task loads with no tree item. Loading
    // must accept that.
    EXPECT_EQ(task->GetTreeItem(), nullptr);
    if (version >= 10) {
        EXPECT_EQ(p.earlyStart, 45001.0);
        EXPECT_EQ(p.lateFinish, 45004.0);
        EXPECT_EQ(p.esefSlack, 2.0);
        EXPECT_TRUE(p.criticalPath);
    } else {
        // Values missing from the stored version keep their defaults: 0 for the four dates and -1
        // for the slacks. A slack of 0 would be a real value, as the setter test shows, so it
        // can't stand for an absent one.
        EXPECT_EQ(p.earlyStart, 0.0);
        EXPECT_EQ(p.earlyFinish, 0.0);
        EXPECT_EQ(p.lateStart, 0.0);
        EXPECT_EQ(p.lateFinish, 0.0);
        EXPECT_EQ(p.esefSlack, -1.0);
        EXPECT_EQ(p.lslfSlack, -1.0);
        EXPECT_FALSE(p.criticalPath);
    }
    if (version >= 11) {
        EXPECT_EQ(p.hyperlink, u"http://h");
        EXPECT_EQ(p.hyperlinkValue, 9);
    } else {
        EXPECT_EQ(p.hyperlink, u"");
        EXPECT_EQ(p.hyperlinkValue, -1);
    }

    // One value short: the load is refused and leaves no task behind.
    TaskFixture other;
    // Dropping one byte cuts the last value short: the duration unit in versions 9 and 10, the
    // hyperlink's value in 11. The reader must notice this at the end of the data, after most of
    // the task has been read.
    bytes.pop_back();
    CZRArch truncated(bytes.data(), bytes.size(), true);
    EXPECT_FALSE(other.Objects().Serialize(truncated));
    EXPECT_EQ(FindTask(other.Objects(), u"Stored"), nullptr);
}

// Both sides of each change of the layout: 9 has neither addition, 10 has the first, 11 has both.
INSTANTIATE_TEST_SUITE_P(Versions, StoredTaskTest, ::testing::Values(9, 10, 11));

TEST_F(TaskTest, SavedTasksLoadBackWithTheirListAndOutline) {
    CQPProject* project = AddProject();
    CQPTask* a = AddTask(Root(project));
    CQPTask* b = AddTask(a);
    a->SetNote(u"n");
    b->SetHyperlink(u"h", 3);
    kernel->BeginTransaction();
    // The critical flag and the hyperlink above give b values other than the defaults in the parts
    // that versions 10 and 11 added, so losing either part in a round trip is noticed.
    Tasks()->SetTaskCriticalPath(b, true);
    kernel->EndTransaction();
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch writer(&file, false);
    ASSERT_TRUE(Objects().Serialize(writer));
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    TaskFixture loaded;
    CZRArch reader(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(loaded.Objects().Serialize(reader));
    // Asserted and not just expected, since the lines below use list indices 1 and 2. The list is
    // the root, a and b.
    ASSERT_EQ(loaded.Tasks()->GetTaskCount(), 3);
    CQPTask* la = loaded.Tasks()->GetTaskAt(1);
    CQPTask* lb = loaded.Tasks()->GetTaskAt(2);
    EXPECT_TRUE(la->State()->IsEqual(*a->State()));
    EXPECT_TRUE(lb->State()->IsEqual(*b->State()));
    // Compares pointers: the loaded outline must lead to the same object as the loaded task list,
    // not to a second copy of the task.
    EXPECT_EQ(la->GetChildTask(0), lb);
    EXPECT_TRUE(la->IsPhase());
}

// ---------------------------------------------------------------------------------------------
// Completion from work profiles

class CompletionTest : public TaskTest {
protected:
    CompletionTest() : TaskTest(true) {}
    void SetUp() override {
        task = AddTask(Root(AddProject()));
        // Small round numbers in place of real dates keep the fractions easy to follow. The
        // scheduled duration of 2 is less than the span from 10 to 15.
        Schedule(task, 10.0, 15.0, 2.0);
    }
    // A period is given as start, finish and work, so {10, 14, 2} is 2 units of work spread evenly
    // at 0.5 a day. The assignment is returned so that a test can set its cost as well.
    task_test::FakeAssignment* Assign(int32_t type,
                                      std::vector<IQPAssignment::SQPManHourPeriod> periods) {
        resources.push_back(std::make_unique<FakeResource>(type));
        task_test::FakeAssignment* a = assignments->Add(task, resources.back().get());
        a->periods = std::move(periods);
        return a;
    }
    // Sets the completion by date and returns the fraction the task stored for it. DateAt goes the
    // other way. Both overwrite the previous completion, so the checks can run in any order.
    double CompleteBy(double date) {
        task->SetCompleteByDate(date);
        return task->GetComplete();
    }
    double DateAt(double fraction) {
        task->SetComplete(fraction);
        return task->GetCompleteDate();
    }

    CQPTask* task = nullptr;
    // Owns the fake resources. The assignments get plain pointers to them, and holding each
    // through unique_ptr keeps its address the same when the vector grows.
    std::vector<std::unique_ptr<FakeResource>> resources;
};

TEST_F(CompletionTest, FractionAndDateFollowTheWorkOfTheWorkResources) {
    // Work 1 over [10, 12] and 1 over [14, 15]: total 2; the material quantity does not count.
    Assign(kQPResourceWork, {{10.0, 12.0, 1.0}, {14.0, 15.0, 1.0}});
    Assign(kQPResourceMaterial, {{10.0, 15.0, 50.0}});
    struct Case {
        double date;
        double fraction;
    };
    // Day 9 lies before the work. By 11 half of the first period is done, 0.5 of 2. Day 13 is in
    // the gap, with 1 of 2 done. By 14.5 it is 1.5 of 2, and 20 lies past the end.
    for (const Case& c :
         {Case{9.0, 0.0}, Case{11.0, 0.25}, Case{13.0, 0.5}, Case{14.5, 0.75}, Case{20.0, 1.0}}) {
        EXPECT_NEAR(CompleteBy(c.date), c.fraction, 1e-12) << c.date;
    }
    EXPECT_NEAR(DateAt(0.25), 11.0, 1e-12);
    // Half the work is done from day 12 until the gap ends at 14. The answer is the earliest of
    // these dates, so going from a date in the gap to a fraction and back doesn't return the same
    // date.
    EXPECT_NEAR(DateAt(0.5), 12.0, 1e-12);
    EXPECT_NEAR(DateAt(0.75), 14.5, 1e-12);
    EXPECT_EQ(DateAt(0.0), 10.0);  // the scheduled start
    EXPECT_EQ(DateAt(1.0), 15.0);  // the scheduled finish
}

TEST_F(CompletionTest, OverlappingAssignmentsAddTheirRates) {
    // Rates 0.5 over [10, 14] and 0.5 over [12, 14]: total 3; by 13, 1 + 1 = 2 done.
    Assign(kQPResourceWork, {{10.0, 14.0, 2.0}});
    Assign(kQPResourceWork, {{12.0, 14.0, 1.0}});
    // The same sum by assignment: the first has done 3 days at 0.5, which is 1.5, the second 1 day
    // at 0.5, together 2 of 3.
    EXPECT_NEAR(CompleteBy(13.0), 2.0 / 3, 1e-12);
    EXPECT_NEAR(DateAt(2.0 / 3), 13.0, 1e-9);
    // Half of 3 is 1.5. By day 12 the first assignment has done 1; from there both together do 1 a
    // day, so the missing 0.5 takes until 12.5.
    EXPECT_NEAR(DateAt(0.5), 12.5, 1e-9);
}

TEST_F(CompletionTest, ZeroWorkAndZeroLengthPeriodsGiveFiniteValues) {
    // The first period has work but no length, so work divided by time would divide by zero. The
    // second has length but no work.
    Assign(kQPResourceWork, {{12.0, 12.0, 1.0}, {12.0, 13.0, 0.0}});
    // The dates lie before, exactly on, inside and after the two periods. Only the bounds are
    // pinned, not which fraction such a profile should give.
    for (double date : {9.0, 11.0, 12.0, 12.5, 20.0}) {
        const double fraction = CompleteBy(date);
        EXPECT_TRUE(std::isfinite(fraction)) << date;
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
    EXPECT_TRUE(std::isfinite(DateAt(0.5)));
    EXPECT_TRUE(std::isfinite(task->GetCostInRange(10.0, 20.0)));

    // A task of no scheduled duration is done once its date has passed.
    Schedule(task, 12.0, 12.0, 0.0);
    EXPECT_EQ(CompleteBy(13.0), 1.0);
    EXPECT_EQ(CompleteBy(11.0), 0.0);
}

TEST_F(TaskTest, WithoutAssignmentsCompletionFollowsWorkingTime) {
    CQPProject* project = AddProject();
    CQPTask* task = AddTask(Root(project));
    // Wednesday 8:00, one working day of 8 hours (8:00-12:00, 13:00-17:00).
    Schedule(task, kWednesday + 8 * kHour, kWednesday + 17 * kHour, 8 * kHour);
    // Half of 8 working hours is 4, and from 8:00 that is 12:00. Halving the elapsed time from
    // 8:00 to 17:00 would give 12:30, so the lunch break must have been left out.
    task->SetComplete(0.5);
    EXPECT_NEAR(task->GetCompleteDate(), kWednesday + 12 * kHour, 1e-9);
    // From 8:00 to 10:00 are 2 of the 8 working hours, 0.25. The two dates after it lie before the
    // start and after the finish and are held to 0 and 1.
    task->SetCompleteByDate(kWednesday + 10 * kHour);
    EXPECT_NEAR(task->GetComplete(), 0.25, 1e-9);
    task->SetCompleteByDate(kWednesday);
    EXPECT_EQ(task->GetComplete(), 0.0);
    task->SetCompleteByDate(kWednesday + 3);
    EXPECT_EQ(task->GetComplete(), 1.0);

    // A phase: the point between its scheduled dates.
    AddTask(task);
    Schedule(task, kWednesday, kWednesday + 2, 16 * kHour);
    // For a phase the calendar plays no part: half of the two days from Wednesday midnight is
    // Thursday midnight, although no one works then.
    task->SetComplete(0.5);
    EXPECT_DOUBLE_EQ(task->GetCompleteDate(), kWednesday + 1);
}

TEST_F(CompletionTest, CostInRangeSumsAssignmentsAndProratesTheBaseCost) {
    Assign(kQPResourceWork, {{10.0, 12.0, 1.0}})->cost = 40.0;
    Assign(kQPResourceMaterial, {})->cost = 2.5;
    // 40 and 2.5 add up to 42.5. The material assignment counts here, whereas for completion its
    // quantity was left out.
    EXPECT_DOUBLE_EQ(task->GetCostInRange(0.0, 100.0), 42.5);
    // Base cost over a scheduled working day, half of it in range.
    Schedule(task, kWednesday + 8 * kHour, kWednesday + 17 * kHour, 8 * kHour);
    task->SetBaseCost(100.0);
    // The range begins at midnight and ends at noon, but the task works from 8:00, so 4 of its 8
    // hours fall inside and half of the base cost is due.
    EXPECT_NEAR(task->GetBaseCostInRange(kWednesday, kWednesday + 12 * kHour), 50.0, 1e-9);
    EXPECT_EQ(task->GetBaseCostInRange(kWednesday + 2, kWednesday + 3), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Copy, paste and placement

std::vector<uint8_t> Copy(CZRObjectManagerT<ql_ClassID>& objects, std::vector<int32_t> ids) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch writer(&file, false);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and can't
    // be used in a function that returns one.
    EXPECT_TRUE(objects.SaveObjects(writer, std::move(ids)));
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Loads copied objects into a manager. The tests that paste under an item pass its id as parameter
// 0. The bytes are taken by value because the reader needs a buffer it may write to, so one
// payload can be pasted from a const vector. The translation map is required by the call and not
// looked at here.
bool Paste(CZRObjectManagerT<ql_ClassID>& objects, std::vector<uint8_t> bytes,
           std::map<int32_t, int32_t> parameters) {
    CZRArch reader(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    return objects.LoadObjects(reader, std::move(parameters), translation);
}

TEST_F(TaskTest, PastedItemsJoinTheTargetWithTheirTasksInOneStep) {
    CQPProject* project = AddProject();
    CQPTask* phase = AddTask(Root(project));
    phase->SetName(u"P");
    CQPTask* child = AddTask(phase);
    child->SetName(u"C");
    CQPTask* target = AddTask(Root(project));
    target->SetName(u"T");
    const int32_t count = Tasks()->GetTaskCount();
    // The selection names the items; the manager adds their tasks.
    const std::vector<uint8_t> payload =
        Copy(Objects(), {phase->GetTreeItem()->GetObjectID(), child->GetTreeItem()->GetObjectID()});
    Clear();
    const int32_t steps = undo.GetUndoCount();

    ASSERT_TRUE(Paste(Objects(), payload, {{0, target->GetTreeItem()->GetObjectID()}}));

    // Items, tasks and their place below the target all arrive in one undo step, so the single
    // Undo at the end must remove everything.
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(Tasks()->GetTaskCount(), count + 2);
    ASSERT_EQ(target->GetChildCount(), 1);
    auto* pasted = dynamic_cast<CQPTask*>(target->GetChildTask(0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, phase);
    // The pasted task keeps its name; it doesn't get a new number as an added task would.
    EXPECT_EQ(pasted->GetName(), u"P");
    ASSERT_EQ(pasted->GetChildCount(), 1);
    EXPECT_EQ(pasted->GetChildTask(0)->GetName(), u"C");
    EXPECT_EQ(pasted->GetTreeItem()->GetManager(), project->GetOutline());
    // Counted from the root at 0: phase 1, child 2, target 3, so the pasted item follows its new
    // parent at 4.
    EXPECT_EQ(pasted->GetTreeItem()->GetPosition(), 4);
    // One add event for each of the two pasted tasks, as if they had been added by hand.
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const std::string& e) { return e.rfind("10401:", 0) == 0; }),
              2);
    // The original stays where it was.
    EXPECT_EQ(Root(project)->GetChildTask(0), phase);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(target->GetChildCount(), 0);
    EXPECT_EQ(Tasks()->GetTaskCount(), count);
}

// Pasting under a parent that other outlines mirror mirrors the pasted items there, subtree
// included, so later changes repeated on the mirrors by index find the same children.
TEST_F(TaskTest, PasteIntoAMirroredParentMirrorsThePastedSubtree) {
    CQPProject* host = AddProject();
    CQPProject* shown = AddProject();
    // Places shown inside host, so host's outline gets a project item that mirrors the root item
    // of shown. From now on a child added to shown's root needs a counterpart there.
    Root(shown)->InsertIntoProject(0, host->GetTreeItem());
    // Appended after the project item, which therefore stays child 0 of host, where the test looks
    // for it below.
    CQPTask* phase = AddTask(Root(host));
    AddTask(phase);
    const std::vector<uint8_t> payload =
        Copy(Objects(), {phase->GetTreeItem()->GetObjectID(),
                         phase->GetTreeItem()->GetChildItem(0)->GetObjectID()});

    ASSERT_TRUE(Paste(Objects(), payload, {{0, shown->GetTreeItem()->GetObjectID()}}));

    ASSERT_EQ(Root(shown)->GetChildCount(), 1);
    CQPTreeItem* pasted = shown->GetTreeItem()->GetChildItem(0);
    EXPECT_EQ(pasted->GetChildCount(), 1);
    CQPTreeItem* mirror = host->GetTreeItem()->GetChildItem(0);
    ASSERT_TRUE(mirror->IsProjectItem());
    ASSERT_EQ(mirror->GetChildCount(), 1);
    // A mirrored item points to its original through GetMaster, and the two share one task. A
    // mirror with a task of its own would have made a second copy of the pasted task.
    EXPECT_EQ(mirror->GetChildItem(0)->GetMaster(), pasted);
    EXPECT_EQ(mirror->GetChildItem(0)->GetTaskRef(), pasted->GetTaskRef());
    ASSERT_EQ(mirror->GetChildItem(0)->GetChildCount(), 1);
    EXPECT_EQ(mirror->GetChildItem(0)->GetChildItem(0)->GetMaster(), pasted->GetChildItem(0));
    // The link is kept on both sides: the mirror names its master, and the master lists its
    // mirrors, here the single one in host.
    EXPECT_EQ(pasted->GetChildItem(0)->GetLinkedItemCount(), 1);

    // A task added under the pasted item appears in the mirror at the same place.
    AddTask(pasted->GetTaskRef());
    // The task was added to the pasted item only and is repeated on the mirror by index. That
    // works because both had one child before; had the paste left the mirror empty, index 1 would
    // not exist there.
    EXPECT_EQ(mirror->GetChildItem(0)->GetChildCount(), 2);
    EXPECT_EQ(mirror->GetChildItem(0)->GetChildItem(1)->GetMaster(), pasted->GetChildItem(1));
}

TEST_F(TaskTest, PastedProjectComesWithItsOutline) {
    CQPProject* project = AddProject();
    CQPTask* a = AddTask(Root(project));
    AddTask(a);
    // The selection has to name the project, its outline items and their tasks. The root's item
    // and task are added after the loop.
    std::vector<int32_t> ids{project->GetObjectID()};
    for (auto it = project->GetOutline()->CreateItemIterator(nullptr, true); !it.IsDone();
         it.Next()) {
        ids.push_back(it.GetCurrent()->GetObjectID());
        ids.push_back(it.GetCurrent()->GetTaskRef()->GetObjectID());
    }
    ids.push_back(project->GetTreeItem()->GetObjectID());
    ids.push_back(Root(project)->GetObjectID());
    const std::vector<uint8_t> payload = Copy(Objects(), ids);
    Clear();

    // No parameters: a pasted project stands by itself and needs no parent item.
    ASSERT_TRUE(Paste(Objects(), payload, {}));

    ASSERT_EQ(Projects()->GetProjectCount(), 2);
    CQPProject* copy = Projects()->GetProjectAt(1);
    EXPECT_NE(copy->GetOutline(), project->GetOutline());
    ASSERT_NE(copy->GetTask(), nullptr);
    EXPECT_EQ(copy->GetName(), project->GetName());
    ASSERT_EQ(copy->GetTask()->GetChildCount(), 1);
    EXPECT_EQ(copy->GetTask()->GetChildTask(0)->GetChildCount(), 1);
    EXPECT_EQ(copy->GetTask()->GetProject(), copy);
    // Three tasks in the original, the root, a and its child, and the same three again in the
    // copy.
    EXPECT_EQ(Tasks()->GetTaskCount(), 6);
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), E(CQPEventProjectAdd::kId, copy)),
              log.events.end());
}

TEST_F(TaskTest, APlacedProjectIsShownAndItsTasksRecalculated) {
    CQPProject* host = AddProject();
    AddTask(Root(host));
    CQPProject* shown = AddProject();
    CQPTask* inner = AddTask(Root(shown));
    Clear();
    // Host's root has one child, so index 5 is beyond the end. The call returns the root task of
    // the placed project, not a new task.
    IQPTask* placed = Root(shown)->InsertIntoProject(5, host->GetTreeItem());
    EXPECT_EQ(placed, Root(shown));
    ASSERT_EQ(Root(host)->GetChildCount(), 2);
    // The position is clamped to the outline: the project item comes last.
    EXPECT_EQ(Root(host)->GetChildTask(1), Root(shown));
    // The same task has a different item in each outline. In host it is found below the project
    // item; in its own project it is the task's main item; without a project there is none.
    EXPECT_EQ(inner->GetTreeItemInProject(host),
              host->GetTreeItem()->GetChildItem(1)->GetChildItem(0));
    EXPECT_EQ(inner->GetTreeItemInProject(shown), inner->GetTreeItem());
    EXPECT_EQ(inner->GetTreeItemInProject(nullptr), nullptr);
    // Recalculated with the keep flag 0, unlike new tasks. The placed root and the task inside it
    // must both be in the log, at any place.
    EXPECT_NE(std::find(recalcs.begin(), recalcs.end(),
                        std::to_string(Root(shown)->GetObjectID()) + ":0"),
              recalcs.end());
    EXPECT_NE(
        std::find(recalcs.begin(), recalcs.end(), std::to_string(inner->GetObjectID()) + ":0"),
        recalcs.end());
    std::vector<CQPProject*> projects;
    EXPECT_TRUE(Tasks()->CollectTaskProjects(inner, projects));
    // The task's own project comes first, then the one it is shown in.
    EXPECT_EQ(projects, (std::vector<CQPProject*>{shown, host}));
    // Root(host) belongs to host alone, because host is not placed in shown. The list passed in is
    // replaced and not added to, or the two projects found before would still be there.
    EXPECT_TRUE(Tasks()->CollectCommonProjects(inner, Root(host), projects));
    EXPECT_EQ(projects, (std::vector<CQPProject*>{host}));
    // Deleting the shown project's item from the host leaves that project whole.
    Root(host)->DeleteChildTask(1);
    // Deleting the project item takes away the mirrors in host. The tasks belong to shown and must
    // survive.
    EXPECT_FALSE(inner->IsDeleted());
    EXPECT_EQ(Root(host)->GetChildCount(), 1);
    // No task to place gives null back, not a failure.
    EXPECT_EQ(Tasks()->InsertTaskIntoProject(nullptr, 0, host->GetTreeItem()), nullptr);
}

TEST_F(TaskTest, StoredMirrorListsThatNameMissingOrForeignItemsAreRefused) {
    CQPProject* host = AddProject();
    CQPProject* shown = AddProject();
    CQPTask* inner = AddTask(Root(shown));
    Root(shown)->InsertIntoProject(0, host->GetTreeItem());
    const auto save = [this] {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch writer(&file, false);
        Objects().Serialize(writer);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    };
    // Loads the bytes into a fresh kernel, so nothing left from an earlier attempt can supply an
    // item that the stored data lacks.
    const auto loads = [](std::vector<uint8_t> bytes) {
        TaskFixture target;
        CZRArch reader(bytes.data(), bytes.size(), true);
        return target.Objects().Serialize(reader);
    };
    // The untouched model must load first. Otherwise the refusals below could have some other
    // cause than the entry added to the list.
    ASSERT_TRUE(loads(save()));

    // A mirror list naming an item that is gone.
    CQPTreeItem* gone = AddTask(Root(host))->GetTreeItem();
    // The project item is child 0 of host, so the task just added is child 1.
    Root(host)->DeleteChildTask(1);
    kernel->BeginTransaction();
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> ref;
    ref = gone;
    // Writes to the record directly to get a list with a bad entry. The entry for the real mirror
    // in host stays in place, so a loader that checked just the first one would miss the new one.
    inner->GetTreeItem()->GetCurrentState()->linkedItems.push_back(ref);
    kernel->EndTransaction();
    EXPECT_FALSE(loads(save()));
    // Takes back the added entry alone; the deletion before it stays. That the model loads again
    // shows the entry was the reason for the refusal.
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(loads(save()));

    // A mirror list naming an item that does not point back at it.
    kernel->BeginTransaction();
    // This item exists and will be found when loading, but inner's item is not its master.
    // Checking that a named item exists is therefore not enough.
    ref = host->GetTreeItem();
    inner->GetTreeItem()->GetCurrentState()->linkedItems.push_back(ref);
    kernel->EndTransaction();
    EXPECT_FALSE(loads(save()));
}

}  // namespace
