// The whole-project recalculation and one duration edit end to end, on generated projects.

#include <benchmark/benchmark.h>

#include <map>

#include "bench/support/project_generator.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/tree_item.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"

namespace {

hmp::bench::GeneratedProject& Project(int32_t taskCount) {
    static std::map<int32_t, hmp::bench::GeneratedProject> projects;
    auto found = projects.find(taskCount);
    if (found == projects.end()) {
        found = projects.emplace(taskCount, hmp::bench::GenerateProject(taskCount)).first;
    }
    return found->second;
}

void BM_ProjectRecalc(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(static_cast<int32_t>(state.range(0)));
    CQPTaskManager* tasks = GetTaskManagerObject(project.kernel->GetObjectManager());
    for (auto _ : state) {
        tasks->RecalculateProject();
    }
    project.undo->ClearAll();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectRecalc)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One edit of a task early in the project: transaction, events, the cascade over its
// successors, the project recalculation and the undo step; then its undo.
void BM_EditDuration(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(10000);
    CQPTask* task = project.tasks[project.tasks.size() / 10];
    const double before = task->GetDuration();
    for (auto _ : state) {
        task->SetDuration(before + 1.0, 2);
        state.PauseTiming();
        project.undo->Undo();
        state.ResumeTiming();
    }
    project.undo->ClearAll();
}
BENCHMARK(BM_EditDuration)->Unit(benchmark::kMillisecond);

void BM_EditDurationUndo(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(10000);
    CQPTask* task = project.tasks[project.tasks.size() / 10];
    const double before = task->GetDuration();
    for (auto _ : state) {
        state.PauseTiming();
        task->SetDuration(before + 1.0, 2);
        state.ResumeTiming();
        project.undo->Undo();
    }
    project.undo->ClearAll();
}
// The undo alone takes microseconds against the untimed edit's milliseconds: a fixed count keeps
// the run from repeating the edit tens of thousands of times.
BENCHMARK(BM_EditDurationUndo)->Iterations(50)->Unit(benchmark::kMillisecond);

// The edit and its undo together, to set against one full recalculation of the same project.
void BM_EditDurationAndUndo(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(10000);
    CQPTask* task = project.tasks[project.tasks.size() / 10];
    const double before = task->GetDuration();
    for (auto _ : state) {
        task->SetDuration(before + 1.0, 2);
        project.undo->Undo();
    }
    project.undo->ClearAll();
}
BENCHMARK(BM_EditDurationAndUndo)->Unit(benchmark::kMillisecond);

// The undo of a step that changes the dependency graph: a new link, then an indent (which
// makes a phase of the task above). The steps themselves are not timed.
void BM_LinkAddUndo(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(10000);
    CQPLinkManager* links = GetLinkManagerObject(project.kernel->GetObjectManager());
    CQPTask* from = project.tasks[project.tasks.size() / 10];
    CQPTask* to = project.tasks[project.tasks.size() / 2];
    for (auto _ : state) {
        state.PauseTiming();
        if (links->AddLink(from, to, 2, 0.0, 2, false) != kQPLinkDone) {
            state.SkipWithError("the link was refused");
            break;
        }
        state.ResumeTiming();
        project.undo->Undo();
    }
    project.undo->ClearAll();
}
BENCHMARK(BM_LinkAddUndo)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_IndentUndo(benchmark::State& state) {
    hmp::bench::GeneratedProject& project = Project(10000);
    CQPTask* task = project.tasks[project.tasks.size() / 2];
    for (auto _ : state) {
        state.PauseTiming();
        task->GetTreeItem()->ShiftRight();
        state.ResumeTiming();
        project.undo->Undo();
    }
    project.undo->ClearAll();
}
BENCHMARK(BM_IndentUndo)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
