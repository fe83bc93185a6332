// Admitting one link: the duplicate test, the shared-project test and the cycle search, the
// link's creation and the graph patch at the end of its step. In a project of n tasks in phases
// of 100 with n links, and in a ladder of n rungs (two tasks per rung, each linked to both tasks
// of the next rung: 2^n paths from the top). The new link's predecessor is a fresh task, so the
// search walks everything below the successor and finds nothing. Each iteration's link is undone
// again outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"

namespace {

struct Document {
    Document() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        kernel->BeginTransaction();
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        Objects().RegisterClass(kQPClassLinkManager, &CQPLinkManager::Create);
        Objects().RegisterClass(kQPClassDependencyManager, &CQPDependencyManager::Create);
        Objects().RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
        Objects().RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        Objects().RegisterClass(kZRClassKernelProperty,
                                &CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>::Create);
        auto* projects =
            dynamic_cast<CQPProjectManager*>(Objects().GetManagerByClassID(kQPClassProjectManager));
        root = dynamic_cast<CQPProject*>(projects->AddProject())->GetTask();
        kernel->EndTransaction();
        undo.SetLimit(30);
        undo.ClearAll();
    }
    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPLinkManager* Links() { return GetLinkManagerObject(&Objects()); }
    CQPTask* Add(CQPTask* parent) { return dynamic_cast<CQPTask*>(parent->AddChildTask(-1)); }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQPTask* root = nullptr;
};

// Times AddLink(from, to) and takes the link back after each iteration.
void AdmitAndUndo(benchmark::State& state, Document& document, CQPTask* from, CQPTask* to) {
    for (auto _ : state) {
        const int32_t code =
            document.Links()->AddLink(from, to, kQPLinkFinishToStart, 0.0, 2, false);
        state.PauseTiming();
        if (code != kQPLinkDone || !document.undo.Undo()) {
            state.SkipWithError("the link was not admitted");
            break;
        }
        document.undo.ClearRedo();
        state.ResumeTiming();
    }
}

void BM_AdmitLinkIntoProject(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Document document;
    std::vector<CQPTask*> tasks;
    document.kernel->BeginTransaction();
    CQPTask* phase = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 0) {
            phase = document.Add(document.root);
        }
        tasks.push_back(document.Add(phase));
    }
    // A chain through every task, and one link from every tenth task ten tasks on.
    int links = 0;
    for (int i = 1; i < n; ++i, ++links) {
        document.Links()->AddLink(tasks[i - 1], tasks[i], kQPLinkFinishToStart, 0.0, 2, false);
    }
    for (int i = 0; links < n && i + 10 < n; i += 10) {
        if (document.Links()->AddLink(tasks[i], tasks[i + 10], kQPLinkStartToStart, 0.0, 2,
                                      false) == kQPLinkDone) {
            ++links;
        }
    }
    CQPTask* fresh = document.Add(document.root);
    document.kernel->EndTransaction();
    document.undo.ClearAll();
    AdmitAndUndo(state, document, fresh, tasks.front());
    state.counters["links"] = document.Links()->GetLinkCount();
    state.SetComplexityN(n);
}
BENCHMARK(BM_AdmitLinkIntoProject)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AdmitLinkIntoLadder(benchmark::State& state) {
    const int rungs = static_cast<int>(state.range(0));
    Document document;
    document.kernel->BeginTransaction();
    std::vector<CQPTask*> left;
    std::vector<CQPTask*> right;
    for (int i = 0; i < rungs; ++i) {
        left.push_back(document.Add(document.root));
        right.push_back(document.Add(document.root));
        if (i > 0) {
            for (CQPTask* from : {left[i - 1], right[i - 1]}) {
                document.Links()->AddLink(from, left[i], kQPLinkFinishToStart, 0.0, 2, false);
                document.Links()->AddLink(from, right[i], kQPLinkFinishToStart, 0.0, 2, false);
            }
        }
    }
    CQPTask* fresh = document.Add(document.root);
    document.kernel->EndTransaction();
    document.undo.ClearAll();
    AdmitAndUndo(state, document, fresh, left.front());
    state.SetComplexityN(rungs);
}
BENCHMARK(BM_AdmitLinkIntoLadder)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
