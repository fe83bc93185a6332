// The task recalculation reads a task's assignments from the assignment manager's index by task:
// the same assignments, in the same order, as the walk over the manager's interface
// (CQPTask::CollectAssignments), and its strategy is handed them in that order.

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/tasks/task_assignments_p.h"
#include "model/tasks/task_recalc_strategy.h"
#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

using Assignments = std::vector<CQPAssignment*>;

// Notes which part of the recalculation runs and the assignments it is handed.
class OrderStrategy : public CQPTaskRecalcStrategyTM {
public:
    using CQPTaskRecalcStrategyTM::CQPTaskRecalcStrategyTM;

    void RecalcCost(std::span<CQPAssignment* const> assignments) override {
        calls.emplace_back("cost", Assignments(assignments.begin(), assignments.end()));
    }
    void RecalcDates() override { calls.emplace_back("dates", Assignments()); }
    void RecalcFromAssignments(std::span<CQPAssignment* const> assignments) override {
        if (nested) {
            std::exchange(nested, nullptr)();
        }
        calls.emplace_back("assignments", Assignments(assignments.begin(), assignments.end()));
    }
    bool IsApplicable() const override { return true; }

    std::vector<std::pair<std::string, Assignments>> calls;
    // Run once at the start of the next RecalcFromAssignments.
    std::function<void()> nested;
};

class TaskAssignments : public ::testing::Test {
protected:
    TaskAssignments() {
        auto made = std::make_unique<OrderStrategy>(k.Objects().GetContext());
        strategy = made.get();
        GetTaskManagerObject(&k.Objects())
            ->GetRecalcStrategyFactory()
            ->SetStrategy(kQPTaskKindTask, std::move(made));
    }

    CQPTask* NewTask() { return k.AddTask(kMonday + Hours(8), kMonday + Hours(17), 1.0 / 3.0); }

    // The task's assignments as the recalculation reads them, and whether one is of a work
    // resource.
    static std::pair<Assignments, bool> Read(const CQPTask* task) {
        std::vector<CQPAssignment*> out;
        const bool work = hmp::model::CollectRecalcAssignments(*task, out);
        return {Assignments(out.begin(), out.end()), work};
    }
    // The same through the manager's interface.
    static std::pair<Assignments, bool> Walk(const CQPTask* task) {
        std::list<IQPAssignment*> out;
        const bool work = task->CollectAssignments(out);
        Assignments concrete;
        for (IQPAssignment* assignment : out) {
            concrete.push_back(dynamic_cast<CQPAssignment*>(assignment));
        }
        return {concrete, work};
    }

    ResourceFixture k;
    OrderStrategy* strategy = nullptr;
};

// Work and material resources by turns, work first.
std::vector<int32_t> Alternating(size_t count) {
    std::vector<int32_t> types;
    for (size_t i = 0; i < count; ++i) {
        types.push_back(i % 2 == 0 ? kQPResourceWork : kQPResourceMaterial);
    }
    return types;
}
// Their order as read: the work ones from the last back, then the material ones.
std::vector<size_t> AlternatingOrder(size_t count) {
    std::vector<size_t> order;
    for (size_t i = count; i-- > 0;) {
        if (i % 2 == 0) {
            order.push_back(i);
        }
    }
    for (size_t i = 1; i < count; i += 2) {
        order.push_back(i);
    }
    return order;
}

TEST_F(TaskAssignments, WorkOnesComeFirstLatestFirstThenTheOthersInListOrder) {
    constexpr int32_t W = kQPResourceWork;
    constexpr int32_t M = kQPResourceMaterial;
    const struct {
        std::vector<int32_t> types;  // of the resources, in the order they are assigned
        std::vector<size_t> order;   // the assignments as read, by that order
        bool work;
    } cases[] = {
        {{}, {}, false},
        {{M}, {0}, false},
        {{M, M}, {0, 1}, false},
        {{W}, {0}, true},
        {{W, W}, {1, 0}, true},
        {{M, M, W}, {2, 0, 1}, true},
        {{W, M, W, M, W}, {4, 2, 0, 1, 3}, true},
        {{M, W, M}, {1, 0, 2}, true},
        // Many.
        {Alternating(40), AlternatingOrder(40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        CQPTask* task = NewTask();
        Assignments made;
        for (const int32_t type : c.types) {
            made.push_back(k.Assign(k.AddResource(type), task, 100));
            ASSERT_NE(made.back(), nullptr);
        }
        Assignments expected;
        for (const size_t i : c.order) {
            expected.push_back(made[i]);
        }
        EXPECT_EQ(Read(task), std::make_pair(expected, c.work));
        EXPECT_EQ(Walk(task), Read(task));

        // The strategy gets them in the same order: placed from the assignments when one is of
        // a work resource, from the entered dates otherwise, and costed from all of them.
        strategy->calls.clear();
        task->Recalculate(false);
        const std::vector<std::pair<std::string, Assignments>> calls{
            c.work ? std::make_pair(std::string("assignments"), expected)
                   : std::make_pair(std::string("dates"), Assignments()),
            {"cost", expected}};
        EXPECT_EQ(strategy->calls, calls);
    }
}

TEST_F(TaskAssignments, FollowTheAssignmentsAsTheyChange) {
    CQPTask* task = NewTask();
    CQPTask* other = NewTask();
    CQPResource* material = k.AddResource(kQPResourceMaterial);
    CQPAssignment* a = k.Assign(k.AddResource(), task, 100);
    CQPAssignment* b = k.Assign(material, task, 2);
    CQPAssignment* c = k.Assign(k.AddResource(), task, 50);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Read(task), std::make_pair(Assignments{c, a, b}, true));

    // Moved to another task.
    k.assignments->SetAssignmentTask(a, other);
    EXPECT_EQ(Read(task), std::make_pair(Assignments{c, b}, true));
    EXPECT_EQ(Read(other), std::make_pair(Assignments{a}, true));

    // A material resource turned into a work one: its assignment joins the work ones.
    material->SetType(kQPResourceWork);
    EXPECT_EQ(Read(task), std::make_pair(Assignments{c, b}, true));

    // Deleted, then the deletion undone.
    k.assignments->DeleteAssignment(c);
    EXPECT_EQ(Read(task), std::make_pair(Assignments{b}, true));
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_EQ(Read(task), std::make_pair(Assignments{c, b}, true));

    // The last one gone: the task is placed from its entered dates again.
    k.assignments->DeleteAssignment(b);
    k.assignments->DeleteAssignment(c);
    EXPECT_EQ(Read(task), std::make_pair(Assignments{}, false));
    for (CQPTask* t : {task, other}) {
        EXPECT_EQ(Walk(t), Read(t));
    }
}

// A run started inside another (by what the outer one writes) reads its own task's assignments
// and leaves the outer run's as they were.
TEST_F(TaskAssignments, ARunInsideAnotherLeavesTheOuterOnesAssignments) {
    CQPTask* outer = NewTask();
    CQPTask* inner = NewTask();
    CQPAssignment* a = k.Assign(k.AddResource(), outer, 100);
    Assignments many;
    for (int i = 0; i < 20; ++i) {
        many.insert(many.begin(), k.Assign(k.AddResource(), inner, 100));
    }
    strategy->nested = [this, inner] {
        CQPTask* running = std::exchange(strategy->task, inner);
        strategy->Recalc();
        strategy->task = running;
    };
    strategy->calls.clear();
    outer->Recalculate(false);
    const std::vector<std::pair<std::string, Assignments>> calls{
        {"assignments", many}, {"cost", many}, {"assignments", {a}}, {"cost", {a}}};
    EXPECT_EQ(strategy->calls, calls);
}

}  // namespace
