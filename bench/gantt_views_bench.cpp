// Opening a saved document of 1,000 and of 10,000 tasks in one project, with its Gantt view
// data: every task has a grid row and a task bar tied to it in section 330. The goal: the
// 10,000-task document opens in at most 12 times the time of the 1,000-task one.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/document.h"
#include "drawing/context.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "model/class_ids.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_kernel.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The saved document: one project of `count` tasks, each tied to a row and a bar.
Bytes SavedDocument(int32_t count) {
    CQPDocument document;
    document.InitDocument();
    auto* projects = dynamic_cast<IQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    CZRKernel<ql_ClassID>& kernel = *document.GetKernel();
    // All tasks go into one transaction, closed before the controller lookup below, which needs
    // the new project's ID.
    kernel.BeginTransaction();
    IQPProject* project = projects->AddProject();
    for (int32_t i = 0; i < count; ++i) {
        project->GetRootTask()->AddChildTask(-1)->SetName(u"Task");
    }
    kernel.EndTransaction();

    CQPGanttController& controller =
        *document.GetGanttViewManager()->GetController(project->GetObjectID());
    CZRGridKernel& grid = *controller.GetGridKernel();
    CQLDrawKernel& chart = *controller.GetDrawKernel();
    // The reference form of dynamic_cast throws std::bad_cast on a manager of another type, where
    // the pointer form used for projects above would yield null.
    auto& manager = dynamic_cast<CQLGanttDrawManager&>(*chart.GetDrawManager());
    kernel.BeginTransaction();
    // Both update brackets sit inside the transaction and close in reverse order before it ends,
    // so rows, bars and the task map change as one step.
    grid.GetContext()->BeginUpdate();
    chart.GetContext()->BeginUpdate();
    auto* record = controller.GetCurrentStateAs<CQPGanttControllerProp>();
    for (auto it = project->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
         it.Next()) {
        // An item that already has an entry keeps its row and bar. Without this test the
        // assignment below would replace the entry and leave the first pair in the grid and chart
        // with no task tied to them.
        if (record->tasks.count(it.GetCurrent()) != 0) {
            continue;
        }
        CZRGridControlNode* row = grid.GetGridControl()->GetRoot()->InsertChild(-1);
        CQLDTaskDrawing* bar = manager.CreateTaskDrawing();
        bar->SetText(u"Task");
        record->tasks[it.GetCurrent()] = QPGanttTaskEntry{bar, row};
    }
    chart.GetContext()->EndUpdate();
    grid.GetContext()->EndUpdate();
    kernel.EndTransaction();

    CZRMemoryFile file(size_t{0}, 1 << 20);
    CZRArch archive(&file, false);
    document.Serialize(archive);
    // Tell() is the end of what was written, so buffer space beyond it stays out. The bytes are
    // copied because the file goes away on return.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// The document is built and saved once, before the loop. Each pass then reads those same bytes
// into a new document, and only the archive's set-up and Serialize are timed.
void BM_OpenWithGanttViews(benchmark::State& state) {
    Bytes saved = SavedDocument(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CQPDocument>();
        document->InitDocument();
        state.ResumeTiming();
        CZRArch archive(saved.data(), saved.size(), true);
        if (!document->Serialize(archive)) {
            state.SkipWithError("the saved document did not load");
            return;
        }
        state.PauseTiming();
        // Destroyed by hand while the clock is stopped; left to the end of the scope, the teardown
        // would run after ResumeTiming and count as opening time.
        document.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(saved.size());
}

// Ten times the tasks at linear cost takes ten times as long, so the limit of 12 leaves a fifth on
// top for growth beyond linear.
BENCHMARK(BM_OpenWithGanttViews)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
