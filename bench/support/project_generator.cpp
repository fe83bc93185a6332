/*
 * Builds a project through the model's own managers inside a single kernel transaction. Resources
 * come first, because each task is given its duration, link and assignment as soon as it is
 * created. The growing list of leaf tasks decides when to stop and also supplies the predecessors
 * for links. One Random drives the choices, so the order of the draws is part of the result.
 */
#include "bench/support/project_generator.h"

#include <algorithm>

#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_manager.h"

namespace hmp::bench {

namespace {

// A small fixed generator, so every run builds the same project.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    // Unsigned arithmetic wraps by definition, which the step relies on. The low 8 bits are
    // dropped because they repeat after short cycles in such a generator, which would show in the
    // small remainders taken by Between.
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Both ends are included: Between(10, 50) adds a remainder of 0 to 40 to 10. high must not be
    // below low, as low - 1 would divide by zero.
    int32_t Between(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(Next() % static_cast<uint32_t>(high - low + 1));
    }

private:
    uint32_t state_;
};

constexpr int32_t kResourceCount = 8;

}  // namespace

GeneratedProject GenerateProject(int32_t taskCount, uint32_t seed) {
    GeneratedProject result;
    // The kernel gets a plain pointer to the undo manager. The result declares undo before kernel,
    // so the kernel is destroyed first.
    result.undo = std::make_unique<CZRStateUndoManager>();
    result.kernel = CreateProjectKernel(result.undo.get());
    CZRKernel<ql_ClassID>& kernel = *result.kernel;
    CZRObjectManagerT<ql_ClassID>& objects = *kernel.GetObjectManager();
    Random random(seed);

    kernel.BeginTransaction();
    objects.RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
    objects.RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
    auto* projects =
        dynamic_cast<CQPProjectManager*>(objects.GetManagerByClassID(kQPClassProjectManager));
    auto* project = dynamic_cast<CQPProject*>(projects->AddProject());
    CQPTask* root = project->GetTask();
    IQPLinkManager* links = GetLinkManager(&objects);
    CQPResourceManager* resources = GetResourceManagerObject(&objects);
    CQPAssignmentManager* assignments = GetAssignmentManagerObject(&objects);

    std::vector<IQPResource*> workers;
    for (int32_t r = 0; r < kResourceCount; ++r) {
        IQPResource* resource = resources->CreateResource(kQPResourceWork, true);
        // Each resource's own calendar: some also work on Saturdays.
        if (auto* own = dynamic_cast<CQPResource*>(resource)) {
            // With eight resources this picks 0, 3 and 6. Day 6 is Saturday, and times are
            // fractions of a day, here 8:00 to 12:00.
            if (CQPCalendarMS* calendar = own->GetCalendarMS(); calendar != nullptr && r % 3 == 0) {
                calendar->SetWeekDayDefault(6, false);
                calendar->SetWeekDayWorking(6, true);
                calendar->AddWeekDayInterval(6, 8.0 / 24.0, 12.0 / 24.0);
            }
        }
        workers.push_back(resource);
    }

    // Only leaf tasks count, phases come on top. The last phase takes what is left, so it can have
    // fewer than 10 tasks: with 5 still to make, its size is 5. A count of zero builds no phase.
    while (static_cast<int32_t>(result.tasks.size()) < taskCount) {
        CQPTask* phase = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
        result.phases.push_back(phase);
        const int32_t size =
            std::min(random.Between(10, 50), taskCount - static_cast<int32_t>(result.tasks.size()));
        CQPTask* previous = nullptr;
        for (int32_t i = 0; i < size; ++i) {
            auto* task = dynamic_cast<CQPTask*>(phase->AddChildTask(-1));
            // A third of a day is eight hours, so the values run from 1/3 to 5/3 in such steps.
            task->SetDuration(random.Between(1, 5) / 3.0, 2);
            // About nine in ten tasks follow the one before them in the phase. The others, and the
            // first of each phase, draw from all tasks made so far, those of the current phase
            // included. The very first task gets no link. Predecessors are always older, so no
            // cycle can arise.
            if (previous != nullptr && random.Between(0, 9) != 0) {
                links->AddLink(previous, task, 2, 0.0, 2, false);
            } else if (!result.tasks.empty()) {
                // Into another phase: from an earlier task.
                const auto from =
                    static_cast<size_t>(random.Next() % static_cast<uint32_t>(result.tasks.size()));
                links->AddLink(result.tasks[from], task, 2, 0.0, 2, false);
            }
            assignments->AddAssignment(
                workers[static_cast<size_t>(random.Between(0, kResourceCount - 1))], task, 100.0);
            result.tasks.push_back(task);
            previous = task;
        }
    }
    kernel.EndTransaction();
    // Comes after the commit, so that the step for building the project is dropped as well.
    result.undo->ClearAll();
    return result;
}

}  // namespace hmp::bench
