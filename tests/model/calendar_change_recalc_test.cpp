// Tasks follow a change of the calendar they are scheduled on: a task without work resources
// follows the project calendar, a task with a work resource follows that resource's calendar
// (derived from the project calendar). One calendar edit is one undo step that moves both back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task_manager.h"
#include "tests/model/calendar_test_support.h"
#include "tests/model/resource_managers_setup.h"

namespace {

using hmp::model::test::Hours;
using hmp::model::test::kMonday;
using hmp::model::test::kTuesday;
using hmp::model::test::kWednesday;

constexpr double kTwoWorkingDays = 16.0 / 24.0;

struct CalendarChangeCase {
    const char* name;
    bool resourceCalendar;  // else the project calendar
    int32_t weekday;        // made non-working
    double plainStart, plainFinish;
    double staffedStart, staffedFinish;
};

// Both tasks start on Monday 8:00 and need two working days.
const CalendarChangeCase kCases[] = {
    {"ProjectMondayOff", false, 1, kTuesday + Hours(8), kWednesday + Hours(17), kTuesday + Hours(8),
     kWednesday + Hours(17)},
    {"ResourceTuesdayOff", true, 2, kMonday + Hours(8), kTuesday + Hours(17), kMonday + Hours(8),
     kWednesday + Hours(17)},
};

class CalendarChangeRecalc : public ::testing::TestWithParam<CalendarChangeCase> {
protected:
    CalendarChangeRecalc() : kernel(CreateProjectKernel(&undo)) {
        objects = kernel->GetObjectManager();
        CQPProject* project = AddProjectWithResourceManagers(*kernel);
        plain = project->GetTask()->AddChildTask(-1);
        staffed = project->GetTask()->AddChildTask(-1);
        worker = GetResourceManagerObject(objects)->CreateResource(kQPResourceWork, true);
        for (IQPTask* task : {plain, staffed}) {
            task->SetStartAndDuration(kMonday + Hours(8), kTwoWorkingDays, 2);
        }
        GetAssignmentManagerObject(objects)->AddAssignment(worker, staffed, 100.0);
        undo.ClearAll();
    }

    static void ExpectSpan(const IQPTask* task, double start, double finish) {
        EXPECT_NEAR(task->GetDesignStartDate(), start, 1e-6);
        EXPECT_NEAR(task->GetDesignFinishDate(), finish, 1e-6);
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    IQPTask* plain = nullptr;
    IQPTask* staffed = nullptr;
    IQPResource* worker = nullptr;
};

TEST_P(CalendarChangeRecalc, TasksOnTheChangedCalendarMoveAndUndoMovesThemBack) {
    const CalendarChangeCase& c = GetParam();
    IQPCalendarMS* standard = GetCalendarManager(objects)->GetDefaultCalendar();
    ASSERT_EQ(worker->GetCalendar()->GetBaseCalendar(), standard);
    ExpectSpan(plain, kMonday + Hours(8), kTuesday + Hours(17));
    ExpectSpan(staffed, kMonday + Hours(8), kTuesday + Hours(17));

    IQPCalendarMS* calendar = c.resourceCalendar ? worker->GetCalendar() : standard;
    // As the calendar dialog writes a week day: its own record, then the day's values.
    kernel->BeginTransaction();
    calendar->SetWeekDayDefault(c.weekday, false);
    calendar->SetWeekDayWorking(c.weekday, false);
    kernel->EndTransaction();

    ExpectSpan(plain, c.plainStart, c.plainFinish);
    ExpectSpan(staffed, c.staffedStart, c.staffedFinish);
    ASSERT_EQ(undo.GetUndoCount(), 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(calendar->IsWeekDayWorking(c.weekday));
    ExpectSpan(plain, kMonday + Hours(8), kTuesday + Hours(17));
    ExpectSpan(staffed, kMonday + Hours(8), kTuesday + Hours(17));
}

INSTANTIATE_TEST_SUITE_P(Table, CalendarChangeRecalc, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
