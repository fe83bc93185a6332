// The Gantt view of generated MS Project files, measured on the release build:
//
// - BM_ImportModelOnly against BM_OpenIntoGanttView: the XML import into a bare project kernel,
//   and the document's import of the same file with the project's grid rows, task bars and link
//   drawings built. Goal: opening into the view costs at most 2 times the import.
// - BM_DurationEdit at 1,000 and 10,000 tasks: one duration typed into the last task, stored in
//   one step; timed is the Gantt controller's share, its batch of the edit's events with the
//   rows and bars it changed brought up to date. The model's recalculation of the whole network
//   comes with every edit in both sizes and is measured by project_recalc_bench. Goal: at most
//   2 times as much at 10,000. Under `valgrind --tool=callgrind --instr-atstart=no
//   --toggle-collect='*TimedListener::*'` only the edits are instrumented and only the
//   controller's share is counted.
// - BM_PaintChartScreen at 100 and 100,000 tasks: one 1000 x 600 screen of the chart over the
//   middle rows, background included, painted into a painter that records nothing. Goal: the
//   larger costs at most 1.5 times the smaller. Each size's document is opened once per run.
//   Under `valgrind --tool=callgrind --instr-atstart=no` only the painting is instrumented:
//   the inclusive cost of CZRDDrawManager::Paint over its calls is the cost of one screen.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HMP_BENCH_START_INSTRUMENTATION() CALLGRIND_START_INSTRUMENTATION
#else
#define HMP_BENCH_START_INSTRUMENTATION()
#endif

#include "app/document.h"
#include "bench/support/ignored_currency.h"
#include "bench/support/ms_project_xml_generator.h"
#include "bench/support/null_graphics.h"
#include "drawing/draw_manager_view.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "msproject/ms_project_import.h"
#include "platform/utf.h"
#include "ui/grid/grid_control.h"
#include "ui/view/view_interfaces.h"

namespace {

// A generated file per task count, written once per run and removed at exit.
class GeneratedFiles {
public:
    ~GeneratedFiles() {
        for (const auto& file : paths_) {
            std::remove(file.second.c_str());
        }
    }
    std::u16string Path(int32_t tasks) {
        std::string& path = paths_[tasks];
        if (path.empty()) {
            path = "/tmp/hmp-gantt-bench-" + std::to_string(::getpid()) + "-" +
                   std::to_string(tasks) + ".xml";
            std::ofstream(path, std::ios::binary) << hmp::bench::MakeMSProjectXml(tasks);
        }
        return hmp::platform::FromUtf8(path);
    }

private:
    std::map<int32_t, std::string> paths_;
};

GeneratedFiles& Files() {
    static GeneratedFiles files;
    return files;
}

// A document that imported a generated file, with its project's Gantt view built.
struct OpenDocument {
    explicit OpenDocument(int32_t tasks) : document(std::make_unique<CQPDocument>()) {
        if (!document->InitDocument() ||
            document->ImportMSProjectXml(Files().Path(tasks).c_str()) ==
                CQPDocument::XmlImport::kFailed) {
            return;
        }
        project = document->GetLastAddedProject();
        CQPGanttViewData* data =
            project != nullptr
                ? document->GetGanttViewManager()->FindViewData(project->GetObjectID())
                : nullptr;
        controller = data != nullptr ? data->GetController() : nullptr;
    }
    bool Ok() const { return controller != nullptr && controller->GetDrawManager() != nullptr; }

    std::unique_ptr<CQPDocument> document;
    CQPProject* project = nullptr;
    CQPGanttController* controller = nullptr;
};

// One opened document per task count for the whole run: opening the largest takes minutes,
// and Google Benchmark calls a benchmark function more than once.
OpenDocument& Opened(int32_t tasks) {
    static std::map<int32_t, std::unique_ptr<OpenDocument>> opened;
    std::unique_ptr<OpenDocument>& open = opened[tasks];
    if (!open) {
        open = std::make_unique<OpenDocument>(tasks);
    }
    return *open;
}

void BM_ImportModelOnly(benchmark::State& state) {
    const std::u16string path = Files().Path(static_cast<int32_t>(state.range(0)));
    IgnoredCurrency currency;
    for (auto _ : state) {
        state.PauseTiming();
        auto undo = std::make_unique<CZRStateUndoManager>();
        auto kernel = CreateProjectKernel(undo.get());
        state.ResumeTiming();
        const bool imported = ImportMSProjectXml(path.c_str(), kernel.get(), &currency);
        state.PauseTiming();
        if (!imported) {
            state.SkipWithError("the import failed");
        }
        kernel.reset();
        undo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportModelOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenIntoGanttView(benchmark::State& state) {
    const std::u16string path = Files().Path(static_cast<int32_t>(state.range(0)));
    size_t rows = 0;
    size_t links = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CQPDocument>();
        if (!document->InitDocument()) {
            state.SkipWithError("the document could not be made");
            return;
        }
        state.ResumeTiming();
        const bool imported =
            document->ImportMSProjectXml(path.c_str()) != CQPDocument::XmlImport::kFailed;
        state.PauseTiming();
        CQPProject* project = document->GetLastAddedProject();
        CQPGanttViewData* data =
            imported && project != nullptr
                ? document->GetGanttViewManager()->FindViewData(project->GetObjectID())
                : nullptr;
        if (data == nullptr || data->GetController()->GetRecord() == nullptr) {
            state.SkipWithError("no Gantt view after the import");
            return;
        }
        rows = data->GetController()->GetRecord()->tasks.size();
        links = data->GetController()->GetRecord()->links.size();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_OpenIntoGanttView)->Arg(10000)->Unit(benchmark::kMillisecond);

// The last task of the outline that is neither a phase nor a milestone.
IQPTask* LastPlainTask(CQPProject& project) {
    IQPTask* last = nullptr;
    for (auto it = project.GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
         it.Next()) {
        IQPTask* task = it.GetCurrent()->GetObject();
        if (!task->IsPhase() && !task->IsMilestone()) {
            last = task;
        }
    }
    return last;
}

// Stands in for the controller among the kernel's listeners: hands every call on and adds up
// the time the controller took. A batch is timed whole, from its begin to its end: the events
// between are the controller's to take, and a clock read around each of them would cost more
// than most of them do.
class TimedListener : public CZREventListenerT<CZREventEnum> {
public:
    explicit TimedListener(CZREventListenerT<CZREventEnum>& inner) : inner_(inner) {}
    int32_t OnBatchBegin(const Batch& batch) override {
        batch_start_ = std::chrono::steady_clock::now();
        return inner_.OnBatchBegin(batch);
    }
    int32_t OnEvent(const Event& event) override { return inner_.OnEvent(event); }
    bool TakesEvent(CZREventEnum id) const override { return inner_.TakesEvent(id); }
    int32_t OnBatchEnd(const Batch& batch) override {
        const int32_t result = inner_.OnBatchEnd(batch);
        seconds_ +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - batch_start_).count();
        return result;
    }
    int32_t OnFlushBegin() override {
        return Timed([&] { return inner_.OnFlushBegin(); });
    }
    int32_t OnFlushEnd() override {
        return Timed([&] { return inner_.OnFlushEnd(); });
    }
    double TakeSeconds() {
        const double taken = seconds_;
        seconds_ = 0.0;
        return taken;
    }

private:
    template <class F>
    int32_t Timed(F call) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t result = call();
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }

    CZREventListenerT<CZREventEnum>& inner_;
    std::chrono::steady_clock::time_point batch_start_;
    double seconds_ = 0.0;
};

void BM_DurationEdit(benchmark::State& state) {
    OpenDocument& open = Opened(static_cast<int32_t>(state.range(0)));
    IQPTask* task = open.Ok() ? LastPlainTask(*open.project) : nullptr;
    if (task == nullptr) {
        state.SkipWithError("no task to edit");
        return;
    }
    CZRKernel<ql_ClassID>& kernel = *open.document->GetKernel();
    CZRStateUndoManager& undo = *open.document->GetStateUndoManager();
    CZREventManagerT<CZREventEnum>& events = *kernel.GetChainedEventManager();
    TimedListener timed(*open.controller);
    events.RemoveListener(open.controller);
    events.AddListener(&timed);
    const double duration = task->GetDurationInUnit();
    const int32_t unit = task->GetDurationUnit();
    int64_t edits = 0;
    int64_t rows = 0;
    HMP_BENCH_START_INSTRUMENTATION();
    for (auto _ : state) {
        // Alternately a day longer and back, so that every edit changes the task.
        kernel.BeginTransaction();
        task->SetDurationInUnit(duration + static_cast<double>(++edits % 2), unit);
        kernel.EndTransaction();
        state.SetIterationTime(timed.TakeSeconds());
        rows += open.controller->GetLastUpdateCounts().rows;
        if (edits % 64 == 0) {
            undo.ClearAll();
        }
    }
    undo.ClearAll();
    events.RemoveListener(&timed);
    events.AddListener(open.controller);
    state.counters["tasks"] = static_cast<double>(state.range(0));
    state.counters["rows"] = edits > 0 ? static_cast<double>(rows) / edits : 0.0;
}
BENCHMARK(BM_DurationEdit)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// A window of fixed size and scroll position for the chart's view.
class ScreenHost : public IZRViewController {
public:
    ScreenHost(double width, double height, CZRPoint origin)
        : client_(0, 0, width, height), origin_(origin) {}
    IZRDocument* GetDocument() override { return nullptr; }
    IZRView* GetView() override { return nullptr; }
    IZRViewService* GetViewService() override { return nullptr; }
    IKVGraphics* GetGraphics() override { return nullptr; }
    bool IsVisible() override { return true; }
    void Show(bool) override {}
    void SetFocus() override {}
    CZRRect GetClientRect() override { return client_; }
    void ReservedRect(CZRRect) override {}
    CZRRect GetScrollArea() override { return area_; }
    void SetScrollArea(CZRRect area) override { area_ = area; }
    void SetScrollBars(bool, bool) override {}
    void ScrollTo(double x, double y) override { origin_ = CZRPoint(x, y); }
    CZRPoint GetScrollOrigin() override { return origin_; }
    bool SetCursorPos(double, double) override { return true; }
    int32_t GetCursorKind() override { return 0; }
    void SetCursorKind(int32_t) override {}
    void InvalidateRect(CZRRect) override {}
    void InvalidateAll() override {}
    void RedrawRect(CZRRect) override {}
    void UpdateWindow() override {}
    bool IsPainting() override { return true; }
    bool IsPointInUpdateRegion(CZRPoint) override { return true; }
    bool IsRectInUpdateRegion(CZRRect) override { return true; }
    void DoDragDrop(const int32_t*, int32_t) override {}
    void HideDragImage() override {}
    void ShowDragImage() override {}

private:
    CZRRect client_;
    CZRRect area_;
    CZRPoint origin_;
};

void BM_PaintChartScreen(benchmark::State& state) {
    OpenDocument& open = Opened(static_cast<int32_t>(state.range(0)));
    if (!open.Ok()) {
        state.SkipWithError("no Gantt view");
        return;
    }
    CQLGanttDrawManager& manager = *open.controller->GetDrawManager();
    CZRGridControl& grid = *open.controller->GetGridControl();
    // The screen over the middle row, from the project's start.
    const auto& rows = grid.GetShownRows();
    const CZRGridControlCustom::ShownRow& middle = rows[rows.size() / 2];
    ScreenHost host(1000, 600, CZRPoint(0, middle.top));
    manager.GetView().AttachHost(&host);
    const CZRRect screen = manager.GetVisibleRect();
    hmp::bench::NullGraphics graphics;
    // The first paint lays out and indexes the drawings.
    manager.Paint(graphics, screen);
    HMP_BENCH_START_INSTRUMENTATION();
    for (auto _ : state) {
        manager.Paint(graphics, screen);
    }
    manager.GetView().DetachHost();
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_PaintChartScreen)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
