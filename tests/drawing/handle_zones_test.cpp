// Resize handles, trigger and edit-text zones: where EnableHandles puts the handles, how a
// dragged handle resizes its drawing (proportional or not, with the minimum size) and what a
// trigger counts.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "drawing/handle_zones.h"
#include "drawing/inner_message.h"
#include "drawing_fixture.h"

namespace hmp::drawing::test {
namespace {

struct Place {
    double x, y, w, h;
};

void ExpectPlace(CZRDActiveZone* zone, Place p) {
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetOrigin().x, p.x);
    EXPECT_EQ(zone->GetOrigin().y, p.y);
    EXPECT_EQ(zone->GetSize().cx, p.w);
    EXPECT_EQ(zone->GetSize().cy, p.h);
}

// The mask bits, the handle classes' records and their cursors belong together: a layout
// that took a zone for the wrong handle would put it on the wrong edge.
TEST(Handles, BitsAndRecordsMapBothWays) {
    const struct {
        const ClassID* (*record)();
        const ClassID* class_record;
        int32_t cursor;
    } bits[8] = {
        {&HLRecord, ZR_CLASS_ID(CZRDHLActiveZone), 2},
        {&HRRecord, ZR_CLASS_ID(CZRDHRActiveZone), 2},
        {&VTRecord, ZR_CLASS_ID(CZRDVTActiveZone), 3},
        {&VBRecord, ZR_CLASS_ID(CZRDVBActiveZone), 3},
        {&RTRecord, ZR_CLASS_ID(CZRDRTActiveZone), 3},
        {&RBRecord, ZR_CLASS_ID(CZRDRBActiveZone), 3},
        {&LBRecord, ZR_CLASS_ID(CZRDLBActiveZone), 3},
        {&LTRecord, ZR_CLASS_ID(CZRDLTActiveZone), 3},
    };
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(HandleRecord(bit), bits[bit].record());
        EXPECT_EQ(HandleRecord(bit), bits[bit].class_record);
        EXPECT_EQ(HandleBit(bits[bit].record()), bit);
        EXPECT_EQ(HandleCursor(bit), bits[bit].cursor);
    }
    for (int outside : {-1, 8, 100}) {
        EXPECT_EQ(HandleRecord(outside), nullptr);
    }
    for (const ClassID* other : {static_cast<const ClassID*>(nullptr), ZR_CLASS_ID(CZRDActiveZone),
                                 ZR_CLASS_ID(CZRDDrawing), ZR_CLASS_ID(CZRDClicableActiveZone)}) {
        EXPECT_EQ(HandleBit(other), -1);
    }
}

TEST(Handles, EnableHandlesLaysTheBandsOutOnTheRectangle) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 100, 50);
    EXPECT_TRUE(box->EnableHandles(255));
    //        (-4,-4) LT | (4,-4) top 92 wide | RT (96,-4)
    //   left (-4,4) 42 tall                right (96,4) 42 tall
    //        (-4,46) LB | (4,46) bottom    | RB (96,46)
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDHLActiveZone)), {-4, 4, 8, 42});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDHRActiveZone)), {96, 4, 8, 42});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDVTActiveZone)), {4, -4, 92, 8});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDVBActiveZone)), {4, 46, 92, 8});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDRTActiveZone)), {96, -4, 8, 8});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDRBActiveZone)), {96, 46, 8, 8});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDLBActiveZone)), {-4, 46, 8, 8});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDLTActiveZone)), {-4, -4, 8, 8});
    EXPECT_EQ(box->GetZoneCount(), 8);
    EXPECT_EQ(box->FindZone(ZR_CLASS_ID(CZRDHLActiveZone))->GetCursor(), 2);
    EXPECT_EQ(box->FindZone(ZR_CLASS_ID(CZRDVTActiveZone))->GetCursor(), 3);
    EXPECT_EQ(box->FindZone(ZR_CLASS_ID(CZRDLTActiveZone))->GetCursor(), 3);

    // 3 afterwards: the six others are hidden, not deleted, and nothing is laid out again.
    k.InBracket([&] { box->FindZone(ZR_CLASS_ID(CZRDHLActiveZone))->SetOrigin(CZRPoint(7, 7)); });
    EXPECT_FALSE(box->EnableHandles(3));
    EXPECT_EQ(box->GetZoneCount(), 8);
    int visible = 0;
    for (int32_t i = 0; i < box->GetZoneCount(); ++i) {
        visible += box->GetZone(i)->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(box->FindZone(ZR_CLASS_ID(CZRDHLActiveZone))->GetOrigin().x, 7.0);

    // A record that is not a handle's changes nothing.
    EXPECT_FALSE(box->EnableHandle(ZR_CLASS_ID(CZRDActiveZone), 255));
    EXPECT_EQ(box->GetZoneCount(), 8);
}

// EnableHandles against EnableHandle bit by bit and a layout when one was made: the same
// zones in the same order, shown, placed and with the same cursors, through a run of masks with
// resizes and zones of other kinds in between.
TEST(Handles, EnableHandlesAgreesWithEnablingEachHandle) {
    struct Step {
        int32_t mask;
        CZRSize size;     // resized to this first
        bool other_zone;  // a plain zone is made first
    };
    const Step steps[] = {
        {3, {100, 50}, false},   {0, {100, 50}, false}, {255, {60, 20}, true},
        {0x90, {60, 20}, false}, {3, {10, 80}, false},  {0x0c, {10, 80}, true},
        {255, {200, 5}, false},  {0, {200, 5}, false},  {0x41, {30, 30}, true},
    };
    DrawingKernel k;
    Box* fast = k.NewBox(0, 0, 100, 50);
    Box* slow = k.NewBox(0, 0, 100, 50);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& step = steps[i];
        bool fast_made = false;
        bool slow_made = false;
        k.InBracket([&] {
            for (Box* box : {fast, slow}) {
                box->SetSize(step.size);
                if (step.other_zone) {
                    box->CreateZone(CZRDActiveZone::kCursorHand, ZR_CLASS_ID(CZRDActiveZone));
                }
            }
            fast_made = fast->EnableHandles(step.mask);
            for (int bit = 0; bit < 8; ++bit) {
                slow_made = slow->EnableHandle(HandleRecord(bit), step.mask) || slow_made;
            }
            if (slow_made) {
                slow->LayoutResizeHandles();
            }
        });
        EXPECT_EQ(fast_made, slow_made);
        ASSERT_EQ(fast->GetZoneCount(), slow->GetZoneCount());
        for (int32_t z = 0; z < fast->GetZoneCount(); ++z) {
            SCOPED_TRACE("zone " + std::to_string(z));
            CZRDActiveZone* a = fast->GetZone(z);
            CZRDActiveZone* b = slow->GetZone(z);
            ASSERT_EQ(a->GetClassID(), b->GetClassID());
            EXPECT_EQ(a->IsVisible(), b->IsVisible());
            EXPECT_EQ(a->GetCursor(), b->GetCursor());
            ExpectPlace(a, {b->GetOrigin().x, b->GetOrigin().y, b->GetSize().cx, b->GetSize().cy});
        }
    }
    EXPECT_GT(fast->GetZoneCount(), 8);
}

TEST(Handles, OnlyTheSideHandlesSpanTheFullHeight) {
    DrawingKernel k;
    Box* box = k.NewBox(10, 10, 100, 50);
    EXPECT_TRUE(box->EnableHandles(3));
    EXPECT_EQ(box->GetZoneCount(), 2);
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDHLActiveZone)), {-4, 0, 8, 50});
    ExpectPlace(box->FindZone(ZR_CLASS_ID(CZRDHRActiveZone)), {96, 0, 8, 50});
    EXPECT_FALSE(box->EnableHandles(0));
    EXPECT_FALSE(box->FindZone(ZR_CLASS_ID(CZRDHRActiveZone))->IsVisible());
}

TEST(Handles, ADraggedHandleResizesItsDrawing) {
    //   a 100 x 50 box at (0, 0); each case drags one handle with or without a modifier
    struct Case {
        const char* what;
        const ClassID* handle;
        CZRSize delta;
        uint32_t keys;
        Place after;
    };
    const Case cases[] = {
        {"right edge, Shift: proportional about the middle",
         ZR_CLASS_ID(CZRDHRActiveZone),
         {10, 0},
         1,
         {0, -2.5, 110, 55}},
        {"right edge, no key", ZR_CLASS_ID(CZRDHRActiveZone), {10, 0}, 0, {0, 0, 110, 50}},
        {"right-bottom corner, no key: proportional",
         ZR_CLASS_ID(CZRDRBActiveZone),
         {10, 0},
         0,
         {0, 0, 110, 55}},
        {"right-bottom corner, Ctrl: free",
         ZR_CLASS_ID(CZRDRBActiveZone),
         {10, 0},
         2,
         {0, 0, 110, 50}},
        {"left edge past the minimum: refused",
         ZR_CLASS_ID(CZRDHLActiveZone),
         {99.5, 0},
         0,
         {0, 0, 100, 50}},
        {"left edge", ZR_CLASS_ID(CZRDHLActiveZone), {30, 0}, 0, {30, 0, 70, 50}},
        {"right edge below the minimum: stops at 2",
         ZR_CLASS_ID(CZRDHRActiveZone),
         {-99.5, 0},
         0,
         {0, 0, 2, 50}},
        {"top edge below the minimum: stops at 2",
         ZR_CLASS_ID(CZRDVTActiveZone),
         {0, 60},
         0,
         {0, 48, 100, 2}},
        {"bottom edge", ZR_CLASS_ID(CZRDVBActiveZone), {0, 5}, 0, {0, 0, 100, 55}},
        {"left-top corner, Alt: free", ZR_CLASS_ID(CZRDLTActiveZone), {10, 5}, 4, {10, 5, 90, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingKernel k;
        auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
        k.InBracket([&] {
            box->SetOrigin(CZRPoint(0, 0));
            box->SetSize(CZRSize(100, 50));
        });
        box->EnableHandles(255);
        k.Manager().SetKeyFlags(c.keys);
        CZRDActiveZone* handle = box->FindZone(c.handle);
        const int32_t steps = k.Steps();
        k.InBracket([&] { handle->MoveBy(c.delta); });
        EXPECT_DOUBLE_EQ(box->GetOrigin().x, c.after.x);
        EXPECT_DOUBLE_EQ(box->GetOrigin().y, c.after.y);
        EXPECT_DOUBLE_EQ(box->GetSize().cx, c.after.w);
        EXPECT_DOUBLE_EQ(box->GetSize().cy, c.after.h);
        EXPECT_LE(k.Steps(), steps + 1);
        // The handle is back on its place on the new rectangle.
        if (c.handle == ZR_CLASS_ID(CZRDHRActiveZone)) {
            EXPECT_DOUBLE_EQ(handle->GetOrigin().x, c.after.w - 4);
        }
    }
}

TEST(Handles, AProportionalResizeOfAFlatDrawingKeepsNoAspect) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 100, 50);
    k.InBracket([&] { box->CZRDActiveZone::SetSize(CZRSize(100, 0)); });
    box->ResizeRight(10, true);
    EXPECT_EQ(box->GetSize().cx, 110.0);
    EXPECT_EQ(box->GetSize().cy, 0.0);
    box->ResizeBottomRight(10, 0, true);
    EXPECT_EQ(box->GetSize().cx, 120.0);
    EXPECT_TRUE(std::isfinite(box->GetSize().cy));
}

// A drawing makes zones of zone classes only, never of a drawing class; asked again in any
// order, each class keeps its answer.
TEST(Handles, CreateZoneTakesZoneClassesThatAreNoDrawings) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 100, 50);
    const struct {
        const ClassID* record;
        bool made;
    } cases[] = {
        {ZR_CLASS_ID(CZRDHLActiveZone), true},      {ZR_CLASS_ID(CZRDDrawing), false},
        {ZR_CLASS_ID(CZRDTriggerActiveZone), true}, {ZR_CLASS_ID(CZRDLayer), false},
        {ZR_CLASS_ID(CZRDActiveZone), true},        {ZR_CLASS_ID(CZRDClicableActiveZone), true},
        {ZR_CLASS_ID(CZRDObject), false},           {nullptr, false},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(round) + (c.record ? " made" : " null"));
            const int32_t before = box->GetZoneCount();
            CZRDActiveZone* zone = nullptr;
            k.InBracket([&] { zone = box->CreateZone(CZRDActiveZone::kCursorHand, c.record); });
            EXPECT_EQ(zone != nullptr, c.made);
            EXPECT_EQ(box->GetZoneCount(), before + (c.made ? 1 : 0));
            if (zone != nullptr) {
                EXPECT_EQ(zone->GetClassID(), c.record);
            }
        }
    }
}

// A layout hands the click zones, and only those, to LayoutClickZone in zone order, each
// time it runs.
TEST(Handles, LayoutHandsEachClickZoneOver) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 100, 50);
    const struct {
        const ClassID* record;
        bool click;
    } zones[] = {
        {ZR_CLASS_ID(CZRDActiveZone), false},   {ZR_CLASS_ID(CZRDClicableActiveZone), true},
        {ZR_CLASS_ID(CZRDHLActiveZone), false}, {ZR_CLASS_ID(CZRDTriggerActiveZone), true},
        {ZR_CLASS_ID(CZRDActiveZone), false},   {ZR_CLASS_ID(CZRDClicableActiveZone), true},
    };
    std::vector<CZRDActiveZone*> clicks;
    k.InBracket([&] {
        for (const auto& z : zones) {
            CZRDActiveZone* zone = box->CreateZone(CZRDActiveZone::kCursorHand, z.record);
            ASSERT_NE(zone, nullptr);
            if (z.click) {
                clicks.push_back(zone);
            }
        }
    });
    for (double width : {120.0, 80.0, 200.0}) {
        SCOPED_TRACE(width);
        box->click_layouts.clear();
        k.InBracket([&] { box->LayoutResizeHandles(); });
        EXPECT_EQ(box->click_layouts, clicks);
        box->click_layouts.clear();
        k.InBracket([&] { box->SetSize(CZRSize(width, 50)); });
        EXPECT_EQ(box->click_layouts, clicks);
    }
}

TEST(Handles, ATriggerCountsClicksAndTellsItsDrawing) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 100, 50);
    CZRDActiveZone* zone = nullptr;
    k.InBracket([&] { zone = box->CreateZone(5, ZR_CLASS_ID(CZRDTriggerActiveZone)); });
    auto* trigger = dynamic_cast<CZRDTriggerActiveZone*>(zone);
    ASSERT_NE(trigger, nullptr);
    // The click message reaches the drawing's listeners through the drawing's own handler.
    struct Clicks : CZRListener {
        bool OnNotify(CZRBroadcaster*, CZRNotification* m) override {
            clicks += dynamic_cast<CZRDInnerMessageClickZone*>(m) != nullptr;
            return false;
        }
        int clicks = 0;
    } heard;
    trigger->AddListener(&heard);
    trigger->Click(CZRPoint(1, 1));
    EXPECT_EQ(trigger->GetClickCount(), 1);
    EXPECT_EQ(trigger->IsOn(), 1);
    trigger->Click(CZRPoint(1, 1));
    EXPECT_EQ(trigger->GetClickCount(), 2);
    EXPECT_EQ(trigger->IsOn(), 0);
    EXPECT_EQ(heard.clicks, 2);
    // Hidden, it counts nothing.
    k.InBracket([&] { trigger->SetVisible(false); });
    trigger->Click(CZRPoint(1, 1));
    EXPECT_EQ(trigger->GetClickCount(), 2);

    // The stored form ends with the count; the count is undone like any zone value.
    const Bytes saved = Store(*trigger);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(Bytes(saved.end() - 4, saved.end()), (Bytes{2, 0, 0, 0}));
    ASSERT_TRUE(k.Undo().Undo());  // the hiding
    ASSERT_TRUE(k.Undo().Undo());  // the second click
    EXPECT_EQ(trigger->GetClickCount(), 1);
}

}  // namespace
}  // namespace hmp::drawing::test
