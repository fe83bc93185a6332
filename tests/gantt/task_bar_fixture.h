#pragma once
// A plain drawing kernel that can make task bars (a small manager registers their creators),
// bars placed the way the Gantt controller places them, and a listener that records the
// draw-kernel events with the completed length or deadline offset the bar showed at delivery.

#include <gtest/gtest.h>

#include <vector>

#include "drawing/style_manager.h"
#include "gantt/chart_styles.h"
#include "gantt/task_drawing.h"
#include "tests/drawing/draw_kernel_fixture.h"

namespace hmp::gantt::test {

inline ClassID g_bar_maker_record;
inline const bool g_bar_maker_registered = [] {
    RegisterTypeDescriptor(&g_bar_maker_record, "HmpTestTaskBarMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

class TaskBarMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_bar_maker_record; }
    void RegisterCreators(CreatorMap& creators) override { RegisterTaskDrawingCreators(creators); }
};

// One delivered event: its id and what the bar reported then.
struct SeenEvent {
    int32_t id = 0;
    IQLDTaskDrawing* bar = nullptr;
    double complete_length = 0.0;
    double deadline_offset = 0.0;
};

class EventRecorder : public CZRDDrawKernelEventListener {
public:
    int32_t OnEvent(const CZRDDrawKernelEvent& event) override {
        SeenEvent seen;
        seen.id = event.GetEventID();
        if (const auto* task = dynamic_cast<const CQLDDrawKernelEventTaskBase*>(&event)) {
            seen.bar = task->GetTaskDrawing();
            if (seen.bar) {
                seen.complete_length = seen.bar->GetCompleteLength();
                seen.deadline_offset = seen.bar->GetDeadlineOffset();
            }
        }
        events.push_back(seen);
        return 0;
    }
    std::vector<SeenEvent> events;
};

struct BarKernel : hmp::drawing::test::BuiltKernel {
    explicit BarKernel(CZRStateUndoManager* undo = nullptr) : BuiltKernel(undo) {
        InBracket([&] {
            kernel.GetObjectManager()->RegisterClass(&g_bar_maker_record,
                                                     &hmp::drawing::MakeObject<TaskBarMaker>);
        });
        Undo().ClearAll();
        kernel.GetDrawManager()->GetEventManager().AddListener(&recorder);
    }

    // A bar as the controller sets one up: kind, span, completion, then the deadline.
    CQLDTaskDrawing* NewBar(int32_t kind, double x, double right, double centre_y = 20.0,
                            double complete_x = -1e9) {
        auto* bar = dynamic_cast<CQLDTaskDrawing*>(
            kernel.GetDrawManager()->CreateDrawing(ZR_CLASS_ID(CQLDTaskDrawing)));
        if (!bar) {
            return nullptr;
        }
        InBracket([&] {
            bar->SetKind(kind);
            bar->SetBarSpan(x, right, centre_y);
            bar->SetCompleteX(complete_x, -1.0);
            bar->EndUpdate();
        });
        return bar;
    }

    // The default style with the chart's colours.
    void UseChartColours() {
        InBracket([&] { ApplyChartStyleValues(*kernel.GetStyleManager()->GetDefaultStyle()); });
    }

    int32_t Steps() { return Undo().GetUndoCount(); }

    EventRecorder recorder;
};

}  // namespace hmp::gantt::test
