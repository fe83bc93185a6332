// Loading the task information data for one selected task in generated projects of 1,000 and
// 10,000 tasks with one assignment per task: the general fields, whether any task may be linked
// to it, its link rows and one resource row per resource. The ratio of the two sizes should
// stay near 10.
// - SetTasksOnOneTask: loads with nothing changed in between (the pane on every selection
//   change). The outline read by an earlier load is kept, and the candidate list is not made
//   until read.
// - SetTasksAndReadCandidates: each load's candidate list read as well (the Predecessors page
//   shown), one copy of the kept outline per load.
// - SetTasksAfterAnEdit: another task renamed before each load (outside the timing), so each
//   load reads the outline again.
// WalkOutline is the floor under a reread: the same outline walked with nothing done per item.
// Once the project outgrows the processor's caches each item read costs a memory fetch.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/project_generator.h"
#include "dialogs/task_info_dlg_controller.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task.h"
#include "reports/format_manager.h"

namespace {

enum class Load { kOnly, kReadCandidates, kAfterAnEdit };

void LoadOneTask(benchmark::State& state, Load load) {
    hmp::bench::GeneratedProject project =
        hmp::bench::GenerateProject(static_cast<int32_t>(state.range(0)));
    CQLFormatManager formats;
    CQPTaskInfoDlgController controller;
    controller.InitData();
    // A task in the middle of the outline, and another one to rename.
    CQPTask* task = project.tasks[project.tasks.size() / 2];
    CQPTask* renamed = project.tasks[project.tasks.size() / 3];
    const std::vector<IQPTreeItem*> items{task->GetTreeItem()};
    int32_t edits = 0;
    for (auto _ : state) {
        if (load == Load::kAfterAnEdit) {
            state.PauseTiming();
            project.kernel->BeginTransaction();
            renamed->SetName(++edits % 2 == 0 ? u"Renamed task" : u"Task renamed");
            project.kernel->EndTransaction();
            state.ResumeTiming();
        }
        controller.SetTasks(items, project.kernel.get(), &formats);
        benchmark::DoNotOptimize(controller.GetTaskData()->linksPageUnavailable);
        if (load == Load::kReadCandidates) {
            benchmark::DoNotOptimize(controller.GetTaskData()->candidates.size());
        }
    }
    state.counters["candidates"] = static_cast<double>(controller.GetTaskData()->candidates.size());
    state.counters["resources"] =
        static_cast<double>(controller.GetTaskData()->resourceRows.size());
}

void SetTasksOnOneTask(benchmark::State& state) {
    LoadOneTask(state, Load::kOnly);
}

void SetTasksAndReadCandidates(benchmark::State& state) {
    LoadOneTask(state, Load::kReadCandidates);
}

void SetTasksAfterAnEdit(benchmark::State& state) {
    LoadOneTask(state, Load::kAfterAnEdit);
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
BENCHMARK(SetTasksAndReadCandidates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetTasksAfterAnEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
