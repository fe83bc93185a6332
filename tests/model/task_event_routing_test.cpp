// Each event the task manager follows reaches its own handler: one batch holding only that event
// marks the tasks that handler marks (with its keep flag) and asks for the project recalculation
// when that handler does; the others are not taken and change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel_event_base.h"
#include "model/kernel_factory.h"
#include "model/outline/project_events.h"
#include "model/tasks/task_recalc_strategy.h"
#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

// Notes each task recalculated at the batch end by name, with its keep flag.
class NamingStrategy : public CQPTaskRecalcStrategy {
public:
    // The log is borrowed, not owned. The fixture gives the same vector to three of these
    // strategies, so the recalculations of one batch land in one list whichever kind of task was
    // run.
    NamingStrategy(CZRContextT<ql_ClassID>* context, std::function<std::string(CQPTask*)> name,
                   std::vector<std::string>* log)
        : CQPTaskRecalcStrategy(context), name_(std::move(name)), log_(log) {}
    void Recalc() override {
        // An entry is the task's name and its flag, so the task recalculated with assignmentsFixed
        // set gives "task:1". The base class is not called, so no dates or costs are worked out
        // here.
        log_->push_back(name_(task) + ":" + std::to_string(assignmentsFixed));
    }

private:
    std::function<std::string(CQPTask*)> name_;
    std::vector<std::string>* log_;
};

// Another class of event under an id the manager takes.
class ForeignEvent : public CZRKernelEventBase {
public:
    explicit ForeignEvent(CZREventEnum id) : id_(id) {}
    CZREventEnum GetEventID() const override { return id_; }
    // The kind is answered by the id alone, so the event passes for the real one by id and differs
    // only in its C++ class.
    bool IsKindOf(CZREventEnum id) const override { return id == id_; }
    std::unique_ptr<CZRKernelEventBase> Clone() const override {
        return std::make_unique<ForeignEvent>(*this);
    }

private:
    CZREventEnum id_;
};

// A class below a task event's own class, under that event's id.
class DerivedStartEvent : public CQPEventTaskUpdateStartDate {
public:
    using CQPEventTaskUpdateStartDate::CQPEventTaskUpdateStartDate;
};

class TaskEventRouting : public ::testing::Test {
protected:
    TaskEventRouting() {
        tasks = GetTaskManagerObject(&k.Objects());
        task = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), 1.0 / 3.0);
        other = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), 1.0 / 3.0);
        resource = k.AddResource();
        assignment = k.Assign(resource, task, 100);
        // The names are found by comparing pointers when a recalculation runs. A task that is none
        // of the three shows up as "?", which matches no expected list.
        const auto name = [this](CQPTask* t) -> std::string {
            return t == task ? "task" : t == other ? "other" : t == k.Root() ? "root" : "?";
        };
        // Each of the three kinds gets its own recording strategy, so a recalculated phase or
        // milestone is logged just as a plain task is. The strategies go in after the tasks and
        // the assignment are made.
        for (int32_t kind : {kQPTaskKindTask, kQPTaskKindPhase, kQPTaskKindMilestone}) {
            tasks->GetRecalcStrategyFactory()->SetStrategy(
                kind, std::make_unique<NamingStrategy>(k.Objects().GetContext(), name, &log));
        }
    }

    // The result is what OnEvent returned: 0 when a handler took the event, -1 when none did.
    struct Outcome {
        int32_t result;
        bool projectRecalc;
        std::vector<std::string> recalculated;  // sorted
    };

    // The event delivered alone in a batch, as the kernel's event manager delivers it.
    Outcome Deliver(const CZREventT<CZREventEnum>& event) {
        log.clear();
        CZREventBatchT<CZREventEnum> batch;
        // The calls keep the order of a real delivery: flush, batch, event, batch end. The marked
        // tasks are recalculated in OnBatchEnd, so the log is complete only after it. A request
        // for the project recalculation must not carry over between deliveries: "name" expects
        // none right after "task deleted" expects one.
        tasks->OnFlushBegin();
        tasks->OnBatchBegin(batch);
        Outcome outcome;
        outcome.result = tasks->OnEvent(event);
        tasks->OnBatchEnd(batch);
        outcome.projectRecalc = tasks->IsRecalculationNeeded();
        // Sorting takes the order of recalculation out of the comparison, so expected lists must
        // be written sorted, "other:0" before "task:1". Duplicates stay, so a task recalculated
        // twice in one batch would fail the case.
        std::sort(log.begin(), log.end());
        outcome.recalculated = log;
        return outcome;
    }

    ResourceFixture k;
    CQPTaskManager* tasks = nullptr;
    CQPTask* task = nullptr;
    CQPTask* other = nullptr;
    CQPResource* resource = nullptr;
    CQPAssignment* assignment = nullptr;
    std::vector<std::string> log;
};

TEST_F(TaskEventRouting, EachEventReachesItsHandler) {
    // The assignment events below are built from this pointer, so the test stops here if the
    // assignment was not made.
    ASSERT_NE(assignment, nullptr);
    using Names = std::vector<std::string>;
    const Names none;
    struct Case {
        const char* what;
        std::unique_ptr<CZREventT<CZREventEnum>> event;
        Outcome expected;
    };
    const auto taken = [](bool projectRecalc, Names recalculated) {
        return Outcome{0, projectRecalc, std::move(recalculated)};
    };
    const Outcome ignored{-1, false, {}};
    std::vector<Case> cases;
    const auto add = [&cases](const char* what, std::unique_ptr<CZREventT<CZREventEnum>> event,
                              Outcome expected) {
        // A case holds a unique_ptr and can only be moved. The list is therefore filled one by
        // one, since a braced initializer list would have to copy its elements.
        cases.push_back({what, std::move(event), std::move(expected)});
    };

    // Tasks.
    add("task added", std::make_unique<CQPEventTaskAdd>(task), taken(true, none));
    // The event only reports a deletion. The task itself stays in the project, so the later cases
    // can go on using it.
    add("task deleted", std::make_unique<CQPEventTaskDel>(task), taken(true, none));
    // Taken without any effect: the result is 0, which sets it apart from an ignored event, though
    // nothing is marked or requested.
    add("name", std::make_unique<CQPEventTaskUpdateName>(task), taken(false, none));
    add("note", std::make_unique<CQPEventTaskUpdateNote>(task), ignored);
    add("deadline", std::make_unique<CQPEventTaskUpdateDeadline>(task), ignored);
    add("early start", std::make_unique<CQPEventTaskUpdateDesignEarlyStart>(task), ignored);
    const Names taskAlone{"task:0"};
    add("start", std::make_unique<CQPEventTaskUpdateStartDate>(task), taken(true, taskAlone));
    add("finish", std::make_unique<CQPEventTaskUpdateFinishDate>(task), taken(true, taskAlone));
    add("duration", std::make_unique<CQPEventTaskUpdateDuration>(task), taken(true, taskAlone));
    add("scheduled start", std::make_unique<CQPEventTaskUpdateDesignStartDate>(task),
        taken(true, taskAlone));
    add("scheduled finish", std::make_unique<CQPEventTaskUpdateDesignFinishDate>(task),
        taken(true, taskAlone));
    add("scheduled duration", std::make_unique<CQPEventTaskUpdateDesignDuration>(task),
        taken(true, taskAlone));
    add("complete", std::make_unique<CQPEventTaskUpdateComplete>(task), taken(true, taskAlone));
    add("cost", std::make_unique<CQPEventTaskUpdateCost>(task), taken(true, taskAlone));
    add("base cost", std::make_unique<CQPEventTaskUpdateBaseCost>(task), taken(true, taskAlone));
    // This event carries a tree item instead of a task, yet the task behind it must be marked, and
    // with the flag set, unlike the date and cost events above.
    add("parent",
        std::make_unique<CQPEventTreeItemChangeParent>(task->GetTreeItem(), nullptr, nullptr),
        taken(true, {"task:1"}));
    add("item added", std::make_unique<CQPEventTreeItemAdd>(task->GetTreeItem()), ignored);

    // Assignments.
    const Names taskKept{"task:1"};
    add("assignment added", std::make_unique<CQPEventAssignmentAdd>(assignment),
        taken(false, taskKept));
    // The event brings the task and resource itself. Its task is marked with 0, where adding the
    // same assignment gives 1.
    add("assignment deleted",
        std::make_unique<CQPEventAssignmentDel>(assignment, task, resource, 100.0),
        taken(false, taskAlone));
    // One event marks two tasks with different flags. The assignment still belongs to task in the
    // model, which gets 1, while other is named only by the event and gets 0.
    add("assignment moved", std::make_unique<CQPEventAssignmentUpdateTask>(assignment, task, other),
        taken(false, {"other:0", "task:1"}));
    add("assignment resource",
        std::make_unique<CQPEventAssignmentUpdateResource>(assignment, resource, nullptr),
        taken(false, taskKept));
    add("assignment units", std::make_unique<CQPEventAssignmentUpdateUse>(assignment, 50.0, 100.0),
        taken(false, taskKept));
    add("assignment work", std::make_unique<CQPEventAssignmentUpdateManHour>(assignment, 1.0),
        taken(false, taskKept));
    add("assignment periods", std::make_unique<CQPEventAssignmentUpdateManHourPeriods>(assignment),
        taken(false, taskKept));

    // Resources.
    add("standard rate", std::make_unique<CQPEventResourceUpdateStdCost>(resource),
        taken(false, taskKept));
    // The event names only the resource. The task marked is the one the resource is assigned to,
    // so other, which has no assignment, is absent.
    add("cost accrual", std::make_unique<CQPEventResourceUpdateCostAccrual>(resource),
        taken(false, taskKept));
    add("resource type", std::make_unique<CQPEventResourceUpdateType>(resource), ignored);

    // Links (without a link object the handlers read only what the event carries).
    add("link added", std::make_unique<CQPEventLinkAdd>(nullptr), taken(true, none));
    // Of the two tasks carried, only the second is marked. A changed source marks neither, and a
    // changed target marks both.
    add("link deleted", std::make_unique<CQPEventLinkDel>(nullptr, other, task),
        taken(true, taskAlone));
    add("link source", std::make_unique<CQPEventLinkUpdateFrom>(nullptr, other, task),
        taken(true, none));
    add("link lag", std::make_unique<CQPEventLinkUpdateLag>(nullptr, 0.0, 1.0), taken(true, none));
    add("link type", std::make_unique<CQPEventLinkUpdateType>(nullptr, 0, 1), taken(true, none));
    add("link target", std::make_unique<CQPEventLinkUpdateTo>(nullptr, other, task),
        taken(true, {"other:0", "task:0"}));

    // Calendars and kernel properties.
    add("calendar", std::make_unique<CQPEventCalendarMSUpdate>(nullptr), taken(true, none));
    add("calendar added", std::make_unique<CQPEventCalendarMSAdd>(nullptr), ignored);
    // The whole project is marked, the root included, each with the flag set. The default date
    // below arrives in the same event class, so the property's id decides the outcome.
    add("hours per day", std::make_unique<CZREventUpdateKernelProp>(kQPPropHoursPerDay),
        taken(true, {"other:1", "root:1", "task:1"}));
    add("default date", std::make_unique<CZREventUpdateKernelProp>(kQPPropDefaultDate),
        taken(false, none));

    // Another class under a taken id is not read; a class below the handler's is.
    add("foreign start", std::make_unique<ForeignEvent>(CQPEventTaskUpdateStartDate::kId), ignored);
    add("foreign property", std::make_unique<ForeignEvent>(ZR_EVENT_UPDATE_KERNEL_PROP), ignored);
    // The class check must accept subclasses: a comparison for the exact type would turn this
    // event away.
    add("derived start", std::make_unique<DerivedStartEvent>(task), taken(true, taskAlone));

    // The cases share one fixture and run in order. The checks are not fatal, so one failing case
    // does not hide the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome got = Deliver(*c.event);
        EXPECT_EQ(got.result, c.expected.result);
        EXPECT_EQ(got.projectRecalc, c.expected.projectRecalc);
        EXPECT_EQ(got.recalculated, c.expected.recalculated);
        // What the manager says it takes is what it hands to a handler.
        if (dynamic_cast<const ForeignEvent*>(c.event.get()) == nullptr) {
            // Foreign events are left out because TakesEvent sees only the id. For the start
            // date's id it answers true, while the foreign event under that id still comes back
            // with -1.
            EXPECT_EQ(tasks->TakesEvent(c.event->GetEventID()), c.expected.result == 0);
        }
    }
}

}  // namespace
