// The tree grid on a generated outline: phases of twenty tasks each, ten text columns.
//
// BM_GridBuildRows builds every node, row and cell in one update bracket; the commit lays the
// rows out once. 100,000 tasks against 10,000 should cost at most 12 times as much: rows are
// placed in ascending order, so the layout appends without a search per row.
//
// BM_GridRowAtY finds rows by position over a screen's height in the middle of the grid; the
// lookup is a binary search, so 100,000 rows cost about as much as 100.
//
// BM_GridPaintScreen draws one screen (800 x 600, scrolled to the middle) through the view's
// Draw into a painter that records nothing: only the visible rows and columns are visited, so
// 100,000 rows should cost at most 1.5 times as much as 100.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/support/null_graphics.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "ui/view/view.h"

namespace {

constexpr int kColumns = 10;
constexpr int kTasksPerPhase = 20;

std::unique_ptr<CZRGridKernel> BuildGrid(int tasks) {
    auto kernel = std::make_unique<CZRGridKernel>(nullptr);
    kernel->Init();
    CZRGridControl* grid = kernel->GetGridControl();
    CZRGridControlContext* context = kernel->GetContext();
    context->BeginUpdate();
    for (int c = 0; c < kColumns; ++c) {
        grid->AddColumn(80, u"Column");
    }
    CZRGridControlNode* phase = nullptr;
    for (int t = 0; t < tasks; ++t) {
        if (t % kTasksPerPhase == 0) {
            phase = grid->GetRoot()->InsertChild(-1);
            phase->GetHeldRow()->GetCell(0)->SetText(u"Phase");
        }
        CZRGridControlRow* row = phase->InsertChild(-1)->GetHeldRow();
        for (int c = 0; c < kColumns; ++c) {
            row->GetCell(c)->SetText(u"Task text");
        }
    }
    context->EndUpdate();
    return kernel;
}

void BM_GridBuildRows(benchmark::State& state) {
    for (auto _ : state) {
        auto kernel = BuildGrid(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(kernel->GetGridControl()->GetTotalHeight());
        state.PauseTiming();
        kernel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridBuildRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridRowAtY(benchmark::State& state) {
    auto kernel = BuildGrid(static_cast<int>(state.range(0)));
    CZRGridControl* grid = kernel->GetGridControl();
    const double middle = grid->GetTotalHeight() / 2;
    for (auto _ : state) {
        int32_t position = -1;
        // One screen of 600 units, a lookup every 20.
        for (double y = middle; y < middle + 600; y += 20) {
            benchmark::DoNotOptimize(grid->RowAtY(y, position, true));
        }
    }
}
BENCHMARK(BM_GridRowAtY)->Arg(100)->Arg(100000);

// A host of 800 x 600 scrolled to a settable origin.
class ScreenHost : public CZRView {
public:
    CZRRect GetClientRect() override { return CZRRect(0, 0, 800, 600); }
    CZRPoint GetScrollOrigin() override { return origin; }
    CZRPoint origin;
};

void BM_GridPaintScreen(benchmark::State& state) {
    auto kernel = BuildGrid(static_cast<int>(state.range(0)));
    CZRGridControl* grid = kernel->GetGridControl();
    grid->ShowHeaderRow(true);
    ScreenHost host;
    CZRView window(&host);
    window.AddListener(grid);
    const double middle = std::max(grid->GetTotalHeight() / 2 - 300, 0.0);
    host.origin = CZRPoint(0, middle);
    hmp::bench::NullGraphics painter;
    const CZRRect screen(0, middle, 800, middle + 600);
    for (auto _ : state) {
        grid->Draw(&painter, screen);
        benchmark::DoNotOptimize(grid->GetPaintedCellCount());
    }
    window.RemoveListener(grid);
}
BENCHMARK(BM_GridPaintScreen)->Arg(100)->Arg(100000);

}  // namespace
