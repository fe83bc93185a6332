// Loading the task information data for one selected task (the sheet's and the pane's load on
// every selection change) in generated projects of 1,000 and 10,000 tasks with one assignment
// per task: the general fields, the predecessor candidates of the task's outline, its link
// rows and one resource row per resource. The candidates walk the outline once, so the time
// grows with the project; the ratio of the two sizes should stay near 10.
// WalkOutline is the floor under it: the same outline walked with nothing done per item. Once
// the project outgrows the processor's caches each item read costs a memory fetch, so compare
// SetTasks's ratio with this one's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/project_generator.h"
#include "dialogs/task_info_dlg_controller.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task.h"
#include "reports/format_manager.h"

namespace {

void SetTasksOnOneTask(benchmark::State& state) {
    hmp::bench::GeneratedProject project =
        hmp::bench::GenerateProject(static_cast<int32_t>(state.range(0)));
    CQLFormatManager formats;
    CQPTaskInfoDlgController controller;
    controller.InitData();
    // A task in the middle of the outline.
    CQPTask* task = project.tasks[project.tasks.size() / 2];
    const std::vector<IQPTreeItem*> items{task->GetTreeItem()};
    for (auto _ : state) {
        controller.SetTasks(items, project.kernel.get(), &formats);
        benchmark::DoNotOptimize(controller.GetTaskData()->candidates.size());
    }
    state.counters["candidates"] = static_cast<double>(controller.GetTaskData()->candidates.size());
    state.counters["resources"] =
        static_cast<double>(controller.GetTaskData()->resourceRows.size());
}

void WalkOutline(benchmark::State& state) {
    hmp::bench::GeneratedProject project =
        hmp::bench::GenerateProject(static_cast<int32_t>(state.range(0)));
    IQPTreeItemManager* tree = project.tasks.front()->GetTreeItem()->GetTreeItemManager();
    size_t items = 0;
    for (auto _ : state) {
        items = 0;
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            benchmark::DoNotOptimize(it.GetCurrent());
            ++items;
        }
    }
    state.counters["items"] = static_cast<double>(items);
}

}  // namespace

BENCHMARK(WalkOutline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetTasksOnOneTask)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
