#pragma once
// Concrete drawings for the drawing tests and the drawing fuzz target: a box that paints its
// rectangle, a second class of it, and the manager that makes both. Saved scenes name them by
// their record names, so the tests' saved scenes seed the fuzz target.

#include <vector>

#include "drawing/drawing.h"
#include "drawing/manager.h"
#include "drawing/object.h"

namespace hmp::drawing::test {

// The record names the saved scenes carry.
inline ClassID g_box_record;
inline ClassID g_ring_record;
inline ClassID g_maker_record;
inline const bool g_records = [] {
    RegisterTypeDescriptor(&g_box_record, "HmpTestBox", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_ring_record, "HmpTestRing", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_maker_record, "HmpTestBoxMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

// Paints its rectangle.
class Box : public CZRDDrawing {
public:
    using CZRDDrawing::CZRDDrawing;
    const ClassID* GetTypeDescriptor() const override { return &g_box_record; }
    void Paint(IKVGraphics& graphics) override {
        const CZRSize size = GetSize();
        graphics.AddRectangle(0.0, 0.0, size.cx, size.cy);
    }
    void LayoutClickZone(CZRDActiveZone* zone) override { click_layouts.push_back(zone); }

    // The zones handed to LayoutClickZone, in order.
    std::vector<CZRDActiveZone*> click_layouts;
};

class Ring : public Box {
public:
    using Box::Box;
    const ClassID* GetTypeDescriptor() const override { return &g_ring_record; }
};

class BoxMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        creators[&g_box_record] = &MakeObject<Box>;
        creators[&g_ring_record] = &MakeObject<Ring>;
    }
};

}  // namespace hmp::drawing::test
