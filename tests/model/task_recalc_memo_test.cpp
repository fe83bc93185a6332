// While a recalculation memo is open, the setters' recalculation of a plain task reuses what an
// earlier one computed from the same inputs. Over random edits of alike tasks (dates on and off
// working time, links, assignments, milestones, children) the project must come out as without
// the memo: the same model events in the same order, the same saved bytes, the same undo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/assignment_manager.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/model/task_entry_fixture.h"

namespace {

using task_entry_test::kDay;
using task_entry_test::Project;

constexpr double kMonday = 45999.0;  // 8 December 2025
constexpr int32_t kFriday = 5;       // week days from Sunday

// The project's own tasks, then those the edits add.
std::vector<CQPTask*> Tasks(Project& p) {
    return {p.phase, p.first, p.second};
}

// One transaction of edits, the memo open through it in the project that uses one.
void Transaction(Project& p, bool with_memo, const std::function<void()>& edit) {
    p.kernel->BeginTransaction();
    if (with_memo) {
        p.tasks->BeginRecalcMemo();
    }
    edit();
    if (with_memo) {
        p.tasks->EndRecalcMemo();
    }
    p.kernel->EndTransaction();
}

// One random edit, the same on both projects. The values come from small sets, so many tasks
// share their entered values and the memo answers most recalculations.
void Edit(std::mt19937& random, Project& a, std::vector<CQPTask*>& in_a, Project& b,
          std::vector<CQPTask*>& in_b) {
    auto pick = [&](int32_t n) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    };
    // Quarter days from a Friday morning over the weekend: working, evening and weekend times.
    auto date = [&] { return kMonday + 4.0 + 0.25 * pick(14); };
    auto work = [&] { return kDay * 0.5 * pick(6); };
    const int32_t what = pick(10);
    const auto count = static_cast<int32_t>(in_a.size());
    const auto at = static_cast<size_t>(pick(count));
    const auto other = static_cast<size_t>(pick(count));
    const double start = date();
    const double span = work();
    const int32_t type = pick(4);
    const bool flag = pick(2) == 0;
    const bool under_root = pick(3) != 0;
    for (auto [p, made] : {std::pair{&a, &in_a}, std::pair{&b, &in_b}}) {
        CQPTask* task = (*made)[at];
        switch (what) {
            case 0:
                made->push_back(p->Add(under_root ? p->root : task));
                break;
            case 1:
                task->SetStartAndFinish(start, start + span / kDay);
                break;
            case 2:
                task->SetDuration(span, 2);
                break;
            case 3:
                task->SetStartDate(start);
                break;
            case 4:
                task->SetFinishDate(start);
                break;
            case 5:
                task->SetStartAndDuration(start, span, 2);
                break;
            case 6:
                task->SetMilestone(flag);
                break;
            case 7:
                p->links->AddLink((*made)[other], task, type, 0.0, 2, false);
                break;
            case 8:
                GetAssignmentManagerObject(p->objects)->AddAssignment(p->worker, task, 100.0);
                break;
            default:
                task->SetCompleteByDate(start);
                break;
        }
    }
}

TEST(TaskRecalcMemo, GivesTheEventsBytesAndUndoOfRecalculatingEachTime) {
    constexpr int32_t kSteps = 5;  // transactions of random edits, each one undo step
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Half the runs start without any assignment in the kernel.
        Project memo(true, seed % 2 == 0);
        Project plain(true, seed % 2 == 0);
        std::vector<CQPTask*> in_memo = Tasks(memo);
        std::vector<CQPTask*> in_plain = Tasks(plain);
        std::mt19937 random(seed);
        const std::vector<uint8_t> before = plain.Save();
        for (int32_t step = 0; step < kSteps; ++step) {
            plain.kernel->BeginTransaction();
            Transaction(memo, true, [&] {
                for (int32_t i = 0; i < 20; ++i) {
                    Edit(random, memo, in_memo, plain, in_plain);
                }
            });
            plain.kernel->EndTransaction();
            ASSERT_EQ(memo.events.TakePosted(), plain.events.TakePosted()) << "step " << step;
            ASSERT_EQ(memo.Save(), plain.Save()) << "step " << step;
        }
        const std::vector<uint8_t> edited = plain.Save();
        ASSERT_NE(edited, before);
        for (Project* p : {&memo, &plain}) {
            for (int32_t step = 0; step < kSteps; ++step) {
                ASSERT_TRUE(p->undo.Undo());
            }
        }
        EXPECT_EQ(memo.events.TakePosted(), plain.events.TakePosted());
        EXPECT_EQ(memo.Save(), before);
        EXPECT_EQ(plain.Save(), before);
    }
}

// A second task entered with the first one's dates, duration and finish, but for one input the
// recalculation reads: the memo must not hand it the first one's answer.
struct AlikeCase {
    const char* name;
    std::function<void(Project&, CQPTask*)> enter;  // the second task's entry
};

// Start and finish, then the duration: scheduled from the start.
void EnterAlike(Project& p, CQPTask* task) {
    const double start = p.first->GetDesignStartDate() + 1.0;
    task->SetStartAndFinish(start, start + 3.0);
    task->SetDuration(kDay, 2);
}

const AlikeCase kAlike[] = {
    {"scheduled_from_the_finish",
     [](Project& p, CQPTask* task) {
         const double start = p.first->GetDesignStartDate() + 1.0;
         task->SetStartDate(start);
         task->SetFinishDate(start + 3.0);
         task->SetDuration(kDay, 2);
     }},
    {"after_a_linked_predecessor",
     [](Project& p, CQPTask* task) {
         p.links->AddLink(p.first, task, 2, 0.0, 2, false);
         EnterAlike(p, task);
     }},
    {"with_an_assignment",
     [](Project& p, CQPTask* task) {
         GetAssignmentManagerObject(p.objects)->AddAssignment(p.worker, task, 50.0);
         EnterAlike(p, task);
     }},
    {"a_milestone",
     [](Project& p, CQPTask* task) {
         task->SetMilestone(true);
         EnterAlike(p, task);
     }},
    {"a_phase",
     [](Project& p, CQPTask* task) {
         p.Add(task)->SetDuration(2 * kDay, 2);
         EnterAlike(p, task);
     }},
    {"after_its_start_day_stopped_working",
     [](Project& p, CQPTask* task) {
         IQPCalendarMS* calendar = GetCalendarManager(p.objects)->GetDefaultCalendar();
         const double start = calendar->GetNextWorkingMoment(p.first->GetDesignStartDate() + 1.0);
         const auto day = static_cast<int64_t>(std::floor(start - kMonday));
         calendar->SetWeekDayWorking(static_cast<int32_t>((day % 7 + 7 + 1) % 7), false);
         EnterAlike(p, task);
     }},
};

class TaskRecalcMemoAlike : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(TaskRecalcMemoAlike, GivesTheSecondTaskItsOwnAnswer) {
    Project memo(true, false);
    Project plain(true, false);
    for (Project* p : {&memo, &plain}) {
        Transaction(*p, p == &memo, [p] {
            EnterAlike(*p, p->Add(p->root));
            GetParam().enter(*p, p->Add(p->root));
        });
    }
    EXPECT_EQ(memo.events.TakePosted(), plain.events.TakePosted());
    EXPECT_EQ(memo.Save(), plain.Save());
}

INSTANTIATE_TEST_SUITE_P(Inputs, TaskRecalcMemoAlike, ::testing::ValuesIn(kAlike),
                         [](const auto& info) { return std::string(info.param.name); });

// A memo is dropped when it closes: a task entered afterwards is recalculated afresh, here on a
// changed working day.
TEST(TaskRecalcMemo, ForgetsItsAnswersWhenItCloses) {
    Project memo(true, false);
    Project plain(true, false);
    auto enter = [](Project& p) {
        p.Add(p.root)->SetStartAndFinish(kMonday + 4.25, kMonday + 4.5);
    };
    for (Project* p : {&memo, &plain}) {
        Transaction(*p, p == &memo, [&] { enter(*p); });
        Transaction(*p, false, [p] {
            GetCalendarManager(p->objects)->GetDefaultCalendar()->SetWeekDayWorking(kFriday, false);
        });
        Transaction(*p, p == &memo, [&] { enter(*p); });
    }
    EXPECT_EQ(memo.events.TakePosted(), plain.events.TakePosted());
    EXPECT_EQ(memo.Save(), plain.Save());
}

}  // namespace
