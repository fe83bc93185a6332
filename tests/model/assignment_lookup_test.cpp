// The assignment manager finds the assignment of a task and a resource through the shorter of
// the task's and the resource's lists: the answer is always the first such assignment in list
// order, however long either list is, also after assignments move between tasks and resources.
// Also the assignment's quick reads (its resource as the model class, its span) and the pool
// the recalculation memo keeps its entries in.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_recalc_strategy.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task.h"
#include "tests/model/project_root.h"

namespace {

constexpr int kTasks = 12;
constexpr int kResources = 12;

// A project of kTasks tasks and kResources work resources.
struct Lookup {
    Lookup() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        CQPTask* root = AddProjectRoot(&Objects());
        for (CQPTask*& task : tasks) {
            task = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
        }
        for (CQPResAssignObject*& resource : resources) {
            resource = dynamic_cast<CQPResAssignObject*>(
                GetResourceManager(&Objects())->CreateResource(kQPResourceWork, false));
        }
        kernel->EndTransaction();
        undo.ClearAll();
    }
    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPAssignmentManager* Assignments() { return GetAssignmentManagerObject(&Objects()); }

    // What a walk of the list finds: the first assignment of the task and the resource.
    CQPAssignment* FirstListed(int task, int resource) {
        for (int32_t i = 0; i < Assignments()->GetAssignmentCount(); ++i) {
            CQPAssignment* assignment = Assignments()->GetAssignmentAt(i);
            if (assignment != nullptr && assignment->GetTaskObject() == tasks[task] &&
                assignment->GetResourceObject() == resources[resource]) {
                return assignment;
            }
        }
        return nullptr;
    }
    CQPAssignment* Find(int task, int resource) {
        return Assignments()->FindAssignment(resources[resource], tasks[task]);
    }
    CQPAssignment* Add(int task, int resource) {
        return Assignments()->AddAssignment(resources[resource], tasks[task], 100.0);
    }
    // Every pair of task and resource is found as the walk finds it.
    void ExpectAllAsWalked(const std::string& what) {
        for (int task = 0; task < kTasks; ++task) {
            for (int resource = 0; resource < kResources; ++resource) {
                EXPECT_EQ(Find(task, resource), FirstListed(task, resource))
                    << what << ": task " << task << ", resource " << resource;
            }
        }
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::array<CQPTask*, kTasks> tasks = {};
    std::array<CQPResAssignObject*, kResources> resources = {};
};

// Every pair of the first tasks and the first resources, added resource by resource.
std::vector<std::pair<int, int>> Grid(int taskCount, int resourceCount) {
    std::vector<std::pair<int, int>> pairs;
    for (int resource = 0; resource < resourceCount; ++resource) {
        for (int task = 0; task < taskCount; ++task) {
            pairs.emplace_back(task, resource);
        }
    }
    return pairs;
}

TEST(AssignmentLookup, FindsTheFirstListedWhateverTheListLengths) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pairs;  // (task, resource), in the order added
    };
    const std::vector<Case> cases = {
        // Task 0 has every resource; each resource has only task 0.
        {"a long task list", Grid(1, kResources)},
        // Resource 0 is on every task; each task has only resource 0.
        {"a long resource list", Grid(kTasks, 1)},
        // Both lists long: the task's shorter, the resource's shorter, both alike.
        {"task lists shorter", Grid(kTasks, kResources - 2)},
        {"resource lists shorter", Grid(kTasks - 2, kResources)},
        {"lists alike", Grid(kTasks, kResources)},
        // Short lists both ways.
        {"a few", {{3, 1}, {1, 3}, {3, 3}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup project;
        for (const auto& [task, resource] : c.pairs) {
            CQPAssignment* added = project.Add(task, resource);
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(project.Find(task, resource), added);
            // Adding the pair again gives the one already there.
            EXPECT_EQ(project.Add(task, resource), added);
        }
        EXPECT_EQ(project.Assignments()->GetAssignmentCount(),
                  static_cast<int32_t>(c.pairs.size()));
        project.ExpectAllAsWalked(c.name);
    }
}

TEST(AssignmentLookup, TwoAssignmentsOfOnePairGiveTheFirstListed) {
    Lookup p;
    // Task 0 gets a long list, task 1 a short one; resource 1 a long one, resource 2 a short one.
    for (int resource = 3; resource < kResources; ++resource) {
        ASSERT_NE(p.Add(0, resource), nullptr);
    }
    for (int task = 3; task < kTasks; ++task) {
        ASSERT_NE(p.Add(task, 1), nullptr);
    }
    struct Case {
        const char* name;
        int task;
        int resource;
    };
    const Case cases[] = {
        {"long task list, short resource list", 0, 2},
        {"short task list, long resource list", 1, 1},
        {"short task list, short resource list", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first of the pair is listed before the others, which come to the pair later by
        // a move of their task or of their resource.
        CQPAssignment* first = p.Add(c.task, c.resource);
        ASSERT_NE(first, nullptr);
        CQPAssignment* byTask = p.Add(2, c.resource);
        ASSERT_NE(byTask, nullptr);
        p.Assignments()->SetAssignmentTask(byTask, p.tasks[c.task]);
        EXPECT_EQ(p.Find(c.task, c.resource), first);
        CQPAssignment* byResource = p.Add(c.task, 0);
        ASSERT_NE(byResource, nullptr);
        p.Assignments()->SetAssignmentResource(byResource, p.resources[c.resource]);
        EXPECT_EQ(p.Find(c.task, c.resource), first);
        p.ExpectAllAsWalked(c.name);
        // Without the first, the one listed next is found.
        p.Assignments()->DeleteAssignment(first);
        EXPECT_EQ(p.Find(c.task, c.resource), byTask);
        p.ExpectAllAsWalked(c.name);
        p.Assignments()->DeleteAssignment(byTask);
        p.Assignments()->DeleteAssignment(byResource);
        EXPECT_EQ(p.Find(c.task, c.resource), nullptr);
        p.ExpectAllAsWalked(c.name);
    }
    // Undo puts every change back: the index is built again from the record.
    while (p.undo.Undo()) {
    }
    EXPECT_EQ(p.Assignments()->GetAssignmentCount(), 0);
    p.ExpectAllAsWalked("after undo");
}

TEST(AssignmentLookup, AssignmentGivesItsResourceAsTheModelClass) {
    Lookup p;
    p.kernel->BeginTransaction();
    auto* material = dynamic_cast<CQPResAssignObject*>(
        GetResourceManager(&p.Objects())->CreateResource(kQPResourceMaterial, false));
    p.kernel->EndTransaction();
    ASSERT_NE(material, nullptr);
    CQPAssignment* work = p.Add(0, 0);
    CQPAssignment* quantity = p.Assignments()->AddAssignment(material, p.tasks[0], 2.0);
    ASSERT_NE(work, nullptr);
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(work->GetResourceAsResource(), dynamic_cast<CQPResource*>(p.resources[0]));
    EXPECT_EQ(work->GetResourceType(), kQPResourceWork);
    EXPECT_EQ(quantity->GetResourceAsResource(), dynamic_cast<CQPResource*>(material));
    EXPECT_EQ(quantity->GetResourceType(), kQPResourceMaterial);
}

// The recalculation memo's pool hands out each block once at a time and takes blocks back for
// reuse: a map that fills, empties and fills again keeps every value it holds.
TEST(RecalcNodePool, MapKeepsItsValuesThroughRefills) {
    struct Small {
        int64_t value = 0;
    };
    struct Large {  // too large for a block: from the general heap
        std::array<int64_t, 32> values = {};
    };
    CQPRecalcNodePool pool;
    using SmallEntry = std::pair<const int, Small>;
    using LargeEntry = std::pair<const int, Large>;
    std::unordered_map<int, Small, std::hash<int>, std::equal_to<int>,
                       CQPRecalcNodeAllocatorT<SmallEntry>>
        small{0, std::hash<int>(), std::equal_to<int>(),
              CQPRecalcNodeAllocatorT<SmallEntry>(&pool)};
    std::unordered_map<int, Large, std::hash<int>, std::equal_to<int>,
                       CQPRecalcNodeAllocatorT<LargeEntry>>
        large{0, std::hash<int>(), std::equal_to<int>(),
              CQPRecalcNodeAllocatorT<LargeEntry>(&pool)};
    const auto check = [&](int round, int count) {
        ASSERT_EQ(small.size(), static_cast<size_t>(count));
        for (const auto& [key, entry] : small) {
            EXPECT_EQ(entry.value, int64_t{key} * 7 + round) << key;
        }
        for (const auto& [key, entry] : large) {
            EXPECT_EQ(entry.values.front(), int64_t{key} + round) << key;
            EXPECT_EQ(entry.values.back(), int64_t{key} - round) << key;
        }
    };
    for (int round = 0; round < 3; ++round) {
        const int count = 1000 + 500 * round;
        for (int key = 0; key < count; ++key) {
            small[key].value = int64_t{key} * 7 + round;
            Large& entry = large[key];
            entry.values.front() = int64_t{key} + round;
            entry.values.back() = int64_t{key} - round;
        }
        check(round, count);
        // Erasing every other one and adding them back reuses the blocks given back.
        for (int key = 0; key < count; key += 2) {
            small.erase(key);
        }
        for (int key = 0; key < count; key += 2) {
            small[key].value = int64_t{key} * 7 + round;
        }
        check(round, count);
        small.clear();
        large.clear();
    }
}

}  // namespace

namespace {

// GetSpan gives what GetStart and GetFinish give, for every kind of task, with periods and
// without: a task's own periods give the span, the task's dates stand in otherwise.
TEST(AssignmentSpan, IsStartAndFinish) {
    struct Case {
        const char* name;
        bool milestone;
        bool phase;    // the task gets a child
        bool periods;  // the assignment holds a period of its own
    };
    const Case cases[] = {
        {"task with periods", false, false, true},
        {"task without periods", false, false, false},
        {"milestone with periods", true, false, true},
        {"phase with periods", false, true, true},
        {"phase without periods", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup p;
        CQPTask* task = p.tasks[0];
        CQPAssignment* assignment = p.Add(0, 0);
        ASSERT_NE(assignment, nullptr);
        p.kernel->BeginTransaction();
        if (c.milestone) {
            task->SetMilestone(true);
        }
        if (c.phase) {
            ASSERT_NE(task->AddChildTask(-1), nullptr);
        }
        p.kernel->EndTransaction();
        p.kernel->BeginTransaction();
        CQPAssignmentProp* prop = assignment->GetCurrentState();
        ASSERT_NE(prop, nullptr);
        prop->periods.clear();
        if (c.periods) {
            // Far from the task's dates, so the two sources differ.
            prop->periods[1000.25] = {1000.5, 0.25};
            prop->periods[1001.25] = {1001.75, 0.5};
        }
        p.kernel->EndTransaction();
        double start = -1.0;
        double finish = -1.0;
        ASSERT_TRUE(assignment->GetSpan(start, finish));
        double expectedStart = -2.0;
        double expectedFinish = -2.0;
        ASSERT_TRUE(assignment->GetStart(expectedStart));
        ASSERT_TRUE(assignment->GetFinish(expectedFinish));
        EXPECT_EQ(start, expectedStart);
        EXPECT_EQ(finish, expectedFinish);
        EXPECT_EQ(start == 1000.25 && finish == 1001.75, c.periods && !c.milestone && !c.phase);
    }
}

}  // namespace
