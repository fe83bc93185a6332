/*
 * Builds a complete chart kernel for a test and gives short ways to reach its parts, add bars and
 * links, and turn its objects into bytes and back. The constructor fills the default styles, so
 * they are in place before a test adds its first drawing. The accessors and helpers go through the
 * one kernel member, and changes to existing objects belong inside InBracket.
 */
#pragma once
// A chart kernel (the Gantt draw manager and the chart's default styles) with bars and links
// made the way the Gantt controller makes them.

#include <gtest/gtest.h>

#include <vector>

#include "drawing/style_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "tests/drawing/draw_kernel_fixture.h"

namespace hmp::gantt::test {

struct ChartKernel {
    explicit ChartKernel(CZRStateUndoManager* undo = nullptr) : kernel(undo) {
        kernel.CreateDefaultStyles();
    }

    CQLGanttDrawManager& Manager() {
        return *dynamic_cast<CQLGanttDrawManager*>(kernel.GetDrawManager());
    }
    CZRDContext& Context() { return *kernel.GetContext(); }
    CZRStateUndoManager& Undo() { return *kernel.GetUndoManager(); }
    CZRDStyle& DefaultStyle() { return *kernel.GetStyleManager()->GetDefaultStyle(); }
    // With an undo manager passed in, this also counts the steps other kernels recorded on it.
    int32_t Steps() { return Undo().GetUndoCount(); }

    // A failed ASSERT inside f returns from f alone, so EndUpdate still runs.
    template <class F>
    void InBracket(F f) {
        Context().BeginUpdate();
        f();
        Context().EndUpdate();
    }

    // A task bar from x to right on the row centred at y.
    CQLDTaskDrawing* Bar(double x, double right, double y, int32_t kind = CQLDTaskDrawing::kTask) {
        CQLDTaskDrawing* bar = Manager().CreateTaskDrawing();
        // A failed creation is handed to the caller as null.
        if (bar) {
            InBracket([&] {
                bar->SetKind(kind);
                bar->SetBarSpan(x, right, y);
                bar->SetCompleteX(x, -1.0);
            });
        }
        return bar;
    }

    CQLDGanttLink* Link(int32_t type, CZRDDrawing* from, CZRDDrawing* to) {
        return Manager().CreateLink(type, from, to);
    }

    // The route in chart coordinates.
    static std::vector<CZRPoint> Route(CQLDGanttLink* link) {
        std::vector<CZRPoint> points;
        link->CopyRoute(points);
        const CZRPoint origin = link->GetOrigin();
        // CopyRoute gives points relative to the link's origin: with origin (50, 20), a point (5,
        // 0) becomes (55, 20).
        for (CZRPoint& p : points) {
            p.x += origin.x;
            p.y += origin.y;
        }
        return points;
    }

    hmp::drawing::test::Bytes Save() {
        CZRMemoryFile file(size_t{0}, 256);
        CZRArch archive(&file, false);
        EXPECT_TRUE(kernel.GetObjectManager()->SerializeObjects(archive));
        // Tell marks the end of what was written, and the bytes are copied out before the file
        // goes away.
        return hmp::drawing::test::Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    // Takes its own copy of the bytes and returns the result unchecked, so a test can also expect
    // a failure.
    bool Load(hmp::drawing::test::Bytes bytes) {
        CZRArch archive(bytes.data(), bytes.size(), true);
        return kernel.GetObjectManager()->SerializeObjects(archive);
    }

    CQLDrawKernel kernel;
};

// Lays points out as x, y, x, y, so a route can be compared with a plain list of numbers.
inline std::vector<double> Flat(const std::vector<CZRPoint>& points) {
    std::vector<double> flat;
    for (const CZRPoint& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return flat;
}

}  // namespace hmp::gantt::test
