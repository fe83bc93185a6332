// The draw manager over one layer of boxes in a 100-column grid, of which a 400 x 300 window
// shows 50 (10 columns by 5 rows in the scene's middle).
//
// BM_DrawManagerHitTest asks for the zone under 50 points of the window; BM_DrawManagerPaint
// paints the window into a painter that records nothing. The layer's spatial index looks only
// at the drawings near the point or the window, so 100,000 drawings should cost at most 2 times
// as much as 1,000.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/null_graphics.h"
#include "drawing/draw_kernel.h"
#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "drawing/drawing.h"
#include "drawing/manager.h"

namespace {

ClassID g_bench_box_record;
ClassID g_bench_maker_record;
const bool g_bench_records = [] {
    RegisterTypeDescriptor(&g_bench_box_record, "HmpBenchBox", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_bench_maker_record, "HmpBenchBoxMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

class BenchBox : public CZRDDrawing {
public:
    using CZRDDrawing::CZRDDrawing;
    const ClassID* GetTypeDescriptor() const override { return &g_bench_box_record; }
    void Paint(IKVGraphics& graphics) override {
        const CZRSize size = GetSize();
        graphics.BeginPath();
        graphics.AddRectangle(0.0, 0.0, size.cx, size.cy);
    }
};

class BenchBoxMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_bench_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        creators[&g_bench_box_record] = &hmp::drawing::MakeObject<BenchBox>;
    }
};

constexpr int kColumns = 100;
constexpr double kPitch = 40.0;  // 30 x 20 boxes, 40 apart: 10 x 5 in a 400 x 300 window

struct Scene {
    explicit Scene(int count) : kernel(nullptr) {
        kernel.CreateDefaultStyles();
        CZRDContext& context = *kernel.GetContext();
        context.BeginUpdate();
        kernel.GetObjectManager()->RegisterClass(&g_bench_maker_record,
                                                 &hmp::drawing::MakeObject<BenchBoxMaker>);
        CZRDDrawManager& manager = *kernel.GetDrawManager();
        for (int i = 0; i < count; ++i) {
            CZRDDrawing* box = manager.CreateDrawing(&g_bench_box_record);
            box->SetOrigin(CZRPoint((i % kColumns) * kPitch, (i / kColumns) * (kPitch * 1.5)));
            box->SetSize(CZRSize(30, 20));
        }
        context.EndUpdate();
        kernel.GetUndoManager()->ClearAll();
        const int rows = (count + kColumns - 1) / kColumns;
        window = CZRRect(45 * kPitch, (rows / 2) * kPitch * 1.5, 45 * kPitch + 400,
                         (rows / 2) * kPitch * 1.5 + 300);
    }
    CZRDrawKernel kernel;
    CZRRect window;
};

void BM_DrawManagerHitTest(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    CZRDDrawManager& manager = *scene.kernel.GetDrawManager();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const CZRPoint p(scene.window.left + (i % 10) * kPitch + 5,
                             scene.window.top + (i / 10) * kPitch * 1.5 + 5);
            hits += manager.HitTest(p) != nullptr;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_pass"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_DrawManagerHitTest)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DrawManagerPaint(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    CZRDDrawManager& manager = *scene.kernel.GetDrawManager();
    hmp::bench::NullGraphics graphics;
    for (auto _ : state) {
        manager.DrawContent(graphics, &scene.window);
    }
}
BENCHMARK(BM_DrawManagerPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
