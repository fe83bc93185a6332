// A task that its own recalculation's events mark again in the next pass is left as that run
// left it where running it again changes nothing. The project must come out as with every
// marked task recalculated: the same model events in the same order, the same saved bytes, the
// same undo; and where something the run read changed after it, the task must run again.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/assignment_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "model/tasks/task_recalc_strategy.h"
#include "tests/model/task_entry_fixture.h"

namespace {

using task_entry_test::kDay;
using task_entry_test::Project;

// Counts the recalculations of ordinary tasks, by task id.
class CountingStrategy : public CQPTaskRecalcStrategyTask {
public:
    CountingStrategy(CZRContextT<ql_ClassID>* context, std::map<int32_t, int32_t>* runs)
        : CQPTaskRecalcStrategyTask(context), runs_(runs) {}
    void Recalc() override {
        if (task != nullptr) {
            ++(*runs_)[task->GetObjectID()];
        }
        CQPTaskRecalcStrategyTask::Recalc();
    }

private:
    std::map<int32_t, int32_t>* runs_;
};

// A listener after the task manager that, at the end of the first pass it sees after being
// armed, does something to the project the task manager is not told about in that pass.
class AfterListener : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnBatchEnd(const Batch& /*batch*/) override {
        if (action) {
            std::exchange(action, nullptr)();
        }
        return 0;
    }
    std::function<void()> action;
};

// Two projects built alike, the second recalculating every marked task, each with a listener
// after its task manager.
struct Pair {
    explicit Pair(bool assigned = true) : skipping(true, assigned), plain(true, assigned) {
        plain.tasks->SetRerunSkipping(false);
        for (int32_t side = 0; side < 2; ++side) {
            Side(side).kernel->GetKernelEventManager()->AddListener(&after[side]);
        }
    }
    ~Pair() {
        for (int32_t side = 0; side < 2; ++side) {
            Side(side).kernel->GetKernelEventManager()->RemoveListener(&after[side]);
        }
    }
    Project& Side(int32_t side) { return side == 0 ? skipping : plain; }
    // The same edit on both, in one transaction each.
    void Edit(const std::function<void(Project&, AfterListener&)>& edit) {
        for (int32_t side = 0; side < 2; ++side) {
            Project& p = Side(side);
            p.kernel->BeginTransaction();
            edit(p, after[side]);
            p.kernel->EndTransaction();
        }
    }
    void ExpectAlike() {
        EXPECT_EQ(skipping.events.TakePosted(), plain.events.TakePosted());
        EXPECT_EQ(skipping.Save(), plain.Save());
    }
    Project skipping;
    Project plain;
    AfterListener after[2];
};

// Tasks under the root, made in one transaction with a duration, a link from the one before and,
// when assigned, the worker: their runs at the transaction's end move them, and their own events
// mark them in the next pass.
std::vector<CQPTask*> AddChain(Project& p, int32_t count, bool assigned) {
    std::vector<CQPTask*> made;
    for (int32_t i = 0; i < count; ++i) {
        CQPTask* task = p.Add(p.root);
        task->SetDuration((1 + i % 3) * kDay, 2);
        if (!made.empty()) {
            p.links->AddLink(made.back(), task, 2, 0.0, 2, false);
        }
        if (assigned) {
            GetAssignmentManagerObject(p.objects)->AddAssignment(p.worker, task, 100.0);
        }
        made.push_back(task);
    }
    return made;
}

TEST(TaskRerun, RunsATaskOnceWhereItsOwnEventsAloneMarkItAgain) {
    Pair pair;
    std::map<int32_t, int32_t> skippingRuns;
    std::map<int32_t, int32_t> plainRuns;
    for (auto [p, runs] : {std::pair{&pair.skipping, &skippingRuns}, {&pair.plain, &plainRuns}}) {
        p->tasks->GetRecalcStrategyFactory()->SetStrategy(
            kQPTaskKindTask, std::make_unique<CountingStrategy>(p->objects->GetContext(), runs));
    }
    std::vector<CQPTask*> chains[2];
    for (int32_t side = 0; side < 2; ++side) {
        Project& p = side == 0 ? pair.skipping : pair.plain;
        std::map<int32_t, int32_t>& runs = side == 0 ? skippingRuns : plainRuns;
        p.kernel->BeginTransaction();
        chains[side] = AddChain(p, 6, false);
        runs.clear();  // from here on: the runs of the transaction's end
        p.kernel->EndTransaction();
    }
    pair.ExpectAlike();
    for (size_t i = 0; i < chains[0].size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t id = chains[0][i]->GetObjectID();
        ASSERT_EQ(id, chains[1][i]->GetObjectID());
        EXPECT_EQ(skippingRuns[id], 1);
        // The chain's head does not move at the transaction's end.
        EXPECT_EQ(plainRuns[id], i == 0 ? 1 : 2);
    }
}

// Something a task's run read changes after the run, without anything marking the task but its
// own events: it must run again.
struct ChangedCase {
    const char* name;
    std::function<void(Project&, AfterListener&)> edit;
};

const ChangedCase kChanged[] = {
    // The predecessor is made after its successor, so it runs after it at the batch end.
    {"a_predecessor_that_runs_after_it",
     [](Project& p, AfterListener&) {
         CQPTask* last = p.Add(p.root);
         CQPTask* middle = p.Add(p.root);
         CQPTask* head = p.Add(p.root);
         for (CQPTask* task : {last, middle, head}) {
             task->SetDuration(2 * kDay, 2);
         }
         p.links->AddLink(p.second, head, 2, 0.0, 2, false);
         p.links->AddLink(head, middle, 2, 0.0, 2, false);
         p.links->AddLink(middle, last, 0, kDay, 2, false);
     }},
    {"a_phase_whose_child_phase_runs_after_it",
     [](Project& p, AfterListener&) {
         CQPTask* outer = p.Add(p.root);
         CQPTask* inner = p.Add(outer);
         p.Add(inner)->SetDuration(2 * kDay, 2);
         p.Add(outer)->SetDuration(kDay, 2);
     }},
    {"its_cost_set_after_its_run",
     [](Project& p, AfterListener& after) {
         CQPTask* task = AddChain(p, 3, false).back();
         after.action = [task] { task->SetCost(123.0); };
     }},
};

class TaskRerunChanged : public ::testing::TestWithParam<ChangedCase> {};

TEST_P(TaskRerunChanged, RunsTheTaskAgain) {
    Pair pair;
    pair.Edit(GetParam().edit);
    pair.ExpectAlike();
}

INSTANTIATE_TEST_SUITE_P(Inputs, TaskRerunChanged, ::testing::ValuesIn(kChanged),
                         [](const auto& info) { return std::string(info.param.name); });

// Random transactions of edits: the events, bytes and undo of recalculating every marked task.
TEST(TaskRerun, GivesTheEventsBytesAndUndoOfRecalculatingEachTime) {
    constexpr int32_t kSteps = 5;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Pair pair(seed % 2 == 0);
        std::vector<CQPTask*> made[2] = {
            {pair.skipping.phase, pair.skipping.first, pair.skipping.second},
            {pair.plain.phase, pair.plain.first, pair.plain.second}};
        std::mt19937 random(seed);
        const std::vector<uint8_t> before = pair.plain.Save();
        for (int32_t step = 0; step < kSteps; ++step) {
            std::vector<uint32_t> draws(20 * 8);
            for (uint32_t& draw : draws) {
                draw = random();
            }
            for (int32_t side = 0; side < 2; ++side) {
                Project& p = side == 0 ? pair.skipping : pair.plain;
                std::vector<CQPTask*>& in = made[side];
                size_t next = 0;
                auto pick = [&](int32_t n) {
                    return static_cast<int32_t>(draws[next++] % static_cast<uint32_t>(n));
                };
                p.kernel->BeginTransaction();
                for (int32_t i = 0; i < 20; ++i) {
                    next = static_cast<size_t>(i) * 8;
                    const int32_t what = pick(9);
                    CQPTask* task = in[static_cast<size_t>(pick(static_cast<int32_t>(in.size())))];
                    CQPTask* other = in[static_cast<size_t>(pick(static_cast<int32_t>(in.size())))];
                    // Quarter days from a Friday morning over the weekend.
                    const double start = 45999.0 + 4.0 + 0.25 * pick(14);
                    const double span = kDay * 0.5 * pick(6);
                    const int32_t type = pick(4);
                    const bool flag = pick(2) == 0;
                    switch (what) {
                        case 0:
                            in.push_back(p.Add(flag ? p.root : task));
                            break;
                        case 1:
                            task->SetStartAndFinish(start, start + span / kDay);
                            break;
                        case 2:
                            task->SetDuration(span, 2);
                            break;
                        case 3:
                            task->SetStartAndDuration(start, span, 2);
                            break;
                        case 4:
                            task->SetMilestone(flag);
                            break;
                        case 5:
                        case 6:
                            // Either way round: a predecessor made after its successor too.
                            p.links->AddLink(other, task, type, 0.5 * pick(3), 2, false);
                            break;
                        case 7:
                            GetAssignmentManagerObject(p.objects)->AddAssignment(p.worker, task,
                                                                                 50.0 * (1 + type));
                            break;
                        default:
                            task->SetCompleteByDate(start);
                            break;
                    }
                }
                p.kernel->EndTransaction();
            }
            ASSERT_EQ(pair.skipping.events.TakePosted(), pair.plain.events.TakePosted())
                << "step " << step;
            ASSERT_EQ(pair.skipping.Save(), pair.plain.Save()) << "step " << step;
        }
        ASSERT_NE(pair.plain.Save(), before);
        for (Project* p : {&pair.skipping, &pair.plain}) {
            for (int32_t step = 0; step < kSteps; ++step) {
                ASSERT_TRUE(p->undo.Undo());
            }
        }
        EXPECT_EQ(pair.skipping.events.TakePosted(), pair.plain.events.TakePosted());
        EXPECT_EQ(pair.skipping.Save(), before);
        EXPECT_EQ(pair.plain.Save(), before);
    }
}

}  // namespace
