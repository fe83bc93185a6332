// Laying the network diagram out afresh (graph, columns, rows, one box per task and one link
// drawing per edge) for generated projects of 1,000 and 10,000 tasks in phases with about one
// link per task. The goal is near-linear growth: 10,000 tasks cost at most 12 times 1,000.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/kernel/broadcaster.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "support/project_generator.h"
#include "views/view_document.h"

namespace {

class BenchDocument : public IQPViewDocument {
public:
    explicit BenchDocument(hmp::bench::GeneratedProject& project) : project_(project) {}
    CZRKernel<ql_ClassID>* GetKernel() const override { return project_.kernel.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override { return project_.undo.get(); }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return false; }
    void SetPrinting(bool) override {}
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }

private:
    hmp::bench::GeneratedProject& project_;
    CZRBroadcaster broadcaster_;
};

void BM_NetDiagramRebuild(benchmark::State& state) {
    hmp::bench::GeneratedProject project =
        hmp::bench::GenerateProject(static_cast<int32_t>(state.range(0)));
    BenchDocument document(project);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<CQPNetDiagramViewData>(&document, nullptr, nullptr);
        state.ResumeTiming();
        view->GetController()->Rebuild();
        state.PauseTiming();
        if (view->GetController()->GetRecords().empty()) {
            state.SkipWithError("nothing was laid out");
        }
        view.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NetDiagramRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
