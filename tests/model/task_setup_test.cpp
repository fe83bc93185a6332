// A task setup recalculates the tasks made in it once, when it closes. Whatever is done to them
// meanwhile (their own setters, children, shifts, deletion, nested setups), the project must
// come out as when every setter recalculates at once: the same saved bytes, the same model events
// and the same undo and redo.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/model/task_entry_fixture.h"

namespace {

using task_entry_test::kDay;
using task_entry_test::Project;

// The same edit is run on two separate projects, so it has to reach its objects through the
// Project it is given and must not keep a task pointer from one run to the next.
struct SetupCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::function<void(Project&)> edit;  // runs inside an open setup
};

const SetupCase kCases[] = {
    {"entered_like_an_import",
     [](Project& p) {
         CQPTask* task = p.Add(p.phase);
         // The finish goes in before the duration, so the duration is the last edited item and the
         // finish the one before it: the pair for which the finish drives the schedule.
         task->SetFinishDate(p.first->GetDesignFinishDate() + 5 * kDay);
         task->SetDuration(2 * kDay, 2);
     }},
    {"a_child_of_a_new_phase_starts_at_its_scheduled_start",
     [](Project& p) {
         CQPTask* parent = p.Add(p.root);
         parent->SetStartDate(p.second->GetDesignFinishDate() + 0.3);
         parent->SetDuration(4 * kDay, 2);
         // A new child takes its parent's scheduled start. The parent's start and duration were
         // entered a moment ago inside the open setup, so a scheduled start not yet brought up to
         // date would end up stored in the child.
         CQPTask* child = p.Add(parent);
         child->SetDuration(kDay / 2, 2);
     }},
    {"shifted_from_its_scheduled_start",
     [](Project& p) {
         CQPTask* task = p.Add(p.phase);
         task->SetStartDate(p.first->GetDesignStartDate() + 0.7);
         task->SetDuration(3 * kDay, 2);
         // A shift counts from the scheduled start, so a computed value is read here before the
         // setup has closed.
         task->ShiftBy(2.0);
     }},
    {"made_a_milestone_with_both_dates",
     [](Project& p) {
         CQPTask* task = p.Add(p.phase);
         task->SetStartAndFinish(p.first->GetDesignStartDate() + 1.0,
                                 p.first->GetDesignStartDate() + 3.0);
         task->SetMilestone(true);
     }},
    {"made_and_deleted",
     [](Project& p) {
         CQPTask* task = p.Add(p.phase);
         task->SetDuration(2 * kDay, 2);
         p.Add(p.phase)->SetDuration(kDay, 2);
         p.phase->DeleteChildTask(2);
     }},
    {"an_existing_task_edited_beside_new_ones",
     [](Project& p) {
         p.Add(p.phase)->SetDuration(kDay, 2);
         p.first->SetDuration(6 * kDay, 2);
         // Reads p.second's scheduled finish just after p.first was lengthened. If that moves
         // p.second, a stale date would be stored as this task's start and show up in the saved
         // bytes.
         p.Add(p.phase)->SetStartDate(p.second->GetDesignFinishDate());
     }},
    {"nested_setups",
     [](Project& p) {
         CQPTask* outer = p.Add(p.phase);
         p.tasks->BeginTaskSetup();
         CQPTask* inner = p.Add(p.phase);
         inner->SetDuration(3 * kDay, 2);
         p.tasks->EndTaskSetup();
         // The inner setup has ended but the outer one is still open, and the inner task's
         // scheduled finish must already be right because it is stored as an entered date here.
         outer->SetStartDate(inner->GetDesignFinishDate());
         outer->SetDuration(kDay, 2);
     }},
};

class TaskSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(TaskSetup, GivesTheProjectOfRecalculatingAtEverySetter) {
    Project once(true);
    Project each(false);
    const std::vector<uint8_t> before = each.Save();
    // Both projects must start from identical bytes, or a later difference could not be put down
    // to the edit.
    ASSERT_EQ(once.Save(), before);
    for (Project* p : {&once, &each}) {
        // The transaction encloses the whole setup, so the edit is one undo step and the single
        // Undo below must lead back to the bytes in before.
        p->kernel->BeginTransaction();
        p->tasks->BeginTaskSetup();
        GetParam().edit(*p);
        p->tasks->EndTaskSetup();
        p->kernel->EndTransaction();
    }
    const std::vector<uint8_t> edited = each.Save();
    // An edit without effect would let the comparisons below pass while proving nothing.
    ASSERT_NE(edited, before);
    EXPECT_EQ(once.Save(), edited);
    EXPECT_EQ(once.events.Take(), each.events.Take());

    ASSERT_TRUE(once.undo.Undo());
    ASSERT_TRUE(each.undo.Undo());
    EXPECT_EQ(once.Save(), before);
    EXPECT_EQ(each.Save(), before);
    EXPECT_EQ(once.events.Take(), each.events.Take());
    ASSERT_TRUE(once.undo.Redo());
    ASSERT_TRUE(each.undo.Redo());
    EXPECT_EQ(once.Save(), edited);
    EXPECT_EQ(once.events.Take(), each.events.Take());
}

INSTANTIATE_TEST_SUITE_P(Edits, TaskSetup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside a transaction the setup's own one holds the deliveries back: the new task's values
// are scheduled before any listener hears of it.
TEST(TaskSetupAlone, SchedulesTheNewTaskBeforeItsEventsAreDelivered) {
    Project p(true);
    p.tasks->BeginTaskSetup();
    CQPTask* task = p.Add(p.phase);
    task->SetStartDate(p.second->GetDesignFinishDate());
    task->SetDuration(2 * kDay, 2);
    EXPECT_TRUE(p.events.seen.empty());
    p.tasks->EndTaskSetup();
    EXPECT_FALSE(p.events.seen.empty());
    EXPECT_NEAR(task->GetDesignDuration(), 2 * kDay, 1e-9);
    // A lower bound is enough: the scheduled start need not equal the entered date.
    EXPECT_GE(task->GetDesignStartDate(), p.second->GetDesignFinishDate());
}

}  // namespace
