#pragma once
// Synthetic projects for the scheduling benchmarks: tasks in phases of 10 to 50, about one
// finish-start link per task (some into other phases) and one assignment per task on a few work
// resources, each with its own calendar. The same seed gives the same project.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"

class CQPTask;

namespace hmp::bench {

struct GeneratedProject {
    std::unique_ptr<CZRStateUndoManager> undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::vector<CQPTask*> tasks;  // the leaf tasks, in creation order
    std::vector<CQPTask*> phases;
};

// A project kernel holding taskCount leaf tasks; the undo history is cleared.
GeneratedProject GenerateProject(int32_t taskCount, uint32_t seed = 1);

}  // namespace hmp::bench
