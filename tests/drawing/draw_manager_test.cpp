// The draw manager's drawing list and layers: new drawings go to the current layer, layer
// deletion with its refusals and one-step undo, hit tests through the layers from the top
// down, and the stored form with the current layer.

#include <gtest/gtest.h>

#include <vector>

#include "drawing/selection_manager.h"
#include "drawing_fixture.h"

namespace hmp::drawing::test {
namespace {

// Builds boxes through the draw manager and checks where they land: in the manager's list, in a
// layer's list or under a parent box. Create asks the manager for a drawing of the given class
// record, then places it in one bracket, and returns null when the result is not a Box. The
// current layer decides where a new box goes, so the tests set it before they call Create. Each
// test owns its kernels, so no state passes between tests. Hit tests, undo and a save with a load
// then read the same lists back.
Box* Create(DrawingKernel& k, double x, double y, double w, double h,
            const ClassID* record = &g_box_record) {
    auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(record));
    if (box) {
        k.InBracket([&] {
            box->SetOrigin(CZRPoint(x, y));
            box->SetSize(CZRSize(w, h));
        });
    }
    return box;
}

TEST(DrawManager, NewDrawingsJoinTheListAndTheCurrentLayer) {
    DrawingKernel k;
    ASSERT_EQ(k.Manager().GetLayerCount(), 1);
    CZRDLayer* base = k.Manager().GetLayerAt(0);
    EXPECT_EQ(k.Manager().GetCurrentLayer(), base);
    Box* a = Create(k, 0, 0, 10, 10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetParent(), &k.Manager());
    EXPECT_EQ(a->GetLayer(), base);
    EXPECT_EQ(k.Manager().GetDrawings(), std::vector<CZRDDrawing*>{a});
    EXPECT_EQ(base->GetDrawings(), std::vector<CZRDDrawing*>{a});

    CZRDLayer* top = k.Manager().AddLayer();
    EXPECT_FALSE(k.Manager().SetCurrentLayer(nullptr));
    EXPECT_TRUE(k.Manager().SetCurrentLayer(top));
    Box* b = Create(k, 0, 0, 10, 10);
    EXPECT_EQ(b->GetLayer(), top);

    // A drawing made a child leaves the list and its layer; taken out, it has neither.
    Box* parent = Create(k, 50, 50, 10, 10);
    k.InBracket([&] { parent->AddChild(b); });
    EXPECT_EQ(k.Manager().IndexOf(b), -1);
    EXPECT_EQ(top->IndexOf(b), -1);
    EXPECT_EQ(b->GetLayer(), top);  // its parent's
    // The second call returns false because the first already took the box out of the list. With b
    // gone since it became a child, removing its parent leaves the top layer empty.
    EXPECT_TRUE(k.Manager().Remove(parent));
    EXPECT_FALSE(k.Manager().Remove(parent));
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_EQ(parent->GetLayer(), nullptr);
    EXPECT_TRUE(top->IsEmpty());
}

TEST(DrawManager, DeleteLayerRefusesTheLastAndUndoesInOneStep) {
    DrawingKernel k;
    CZRDLayer* base = k.Manager().GetLayerAt(0);
    EXPECT_FALSE(k.Manager().DeleteLayer(base));  // the only layer
    CZRDLayer* top = k.Manager().AddLayer();
    ASSERT_TRUE(k.Manager().SetCurrentLayer(top));
    Box* a = Create(k, 0, 0, 10, 10);
    Box* b = Create(k, 20, 0, 10, 10);
    // The child hangs under a and does not appear in the layer's list, so it can die and come back
    // only through its parent.
    Box* child = k.NewBox(1, 1, 2, 2);
    k.InBracket([&] { a->AddChild(child); });
    // This layer comes from the object store and was not added to the manager. Two layers exist by
    // now, so the refusal below cannot come from the last-layer rule.
    CZRDLayer* stranger = nullptr;
    k.InBracket([&] {
        stranger = dynamic_cast<CZRDLayer*>(k.Objects().CreateObject(ZR_CLASS_ID(CZRDLayer)));
    });
    EXPECT_FALSE(k.Manager().DeleteLayer(stranger));

    const int32_t steps = k.Steps();
    EXPECT_TRUE(k.Manager().DeleteLayer(top));
    EXPECT_EQ(k.Steps(), steps + 1);
    EXPECT_EQ(k.Manager().GetCurrentLayer(), base);  // the first layer
    EXPECT_EQ(k.Manager().GetLayers(), std::vector<CZRDLayer*>{base});
    // The old pointers stay usable after the deletion: undo revives the same objects, which is why
    // the comparisons below can use them again.
    for (CZRDObject* object : std::vector<CZRDObject*>{top, a, b, child}) {
        EXPECT_FALSE(object->IsAlive());
    }
    EXPECT_TRUE(k.Manager().IsEmpty());

    ASSERT_TRUE(k.Undo().Undo());
    for (CZRDObject* object : std::vector<CZRDObject*>{top, a, b, child}) {
        EXPECT_TRUE(object->IsAlive());
    }
    EXPECT_EQ(k.Manager().GetLayers(), (std::vector<CZRDLayer*>{base, top}));
    EXPECT_EQ(top->GetDrawings(), (std::vector<CZRDDrawing*>{a, b}));
    EXPECT_EQ(k.Manager().GetDrawings(), (std::vector<CZRDDrawing*>{a, b}));
    EXPECT_EQ(a->GetDrawings(), std::vector<CZRDDrawing*>{child});
    EXPECT_EQ(k.Manager().HitTest(CZRPoint(25, 5)), b);
}

TEST(DrawManager, HitTestsRunFromTheTopLayerDownOverVisibleSelectableLayers) {
    //   base: a (0,0 10x10)      top: b (5,5 10x10), hidden or unselectable in some cases
    DrawingKernel k;
    Box* a = Create(k, 0, 0, 10, 10);
    CZRDLayer* top = k.Manager().AddLayer();
    ASSERT_TRUE(k.Manager().SetCurrentLayer(top));
    // The ring record lets the class filters below tell b from a, although both are Box objects in
    // C++.
    Box* b = Create(k, 5, 5, 10, 10, &g_ring_record);
    struct Case {
        const char* what;
        bool visible, selectable;
        CZRDActiveZone* at_7_7;
        size_t collected;
    };
    const Case cases[] = {
        {"both layers", true, true, b, 2},
        {"top hidden", false, true, a, 1},
        {"top not selectable", true, false, a, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k.InBracket([&] {
            top->SetVisible(c.visible);
            top->SetSelectable(c.selectable);
        });
        EXPECT_EQ(k.Manager().HitTest(CZRPoint(7, 7)), c.at_7_7);
        EXPECT_EQ(k.Manager().CollectZonesInRect(CZRRect(0, 0, 20, 20)).size(), c.collected);
    }
    // The drawing list itself: last first, selected ones skipped on request, by class.
    EXPECT_EQ(k.Manager().HitTestDrawing(7, 7, false, nullptr), b);
    // The last case left the top layer unselectable and b is still found, so this search does not
    // depend on that flag.
    EXPECT_EQ(k.Manager().HitTestDrawing(7, 7, false, ZR_CLASS_ID(CZRDDrawing)), b);  // derived
    // The ring record does not count as the box record, so b is passed over and a, below it, is
    // hit.
    EXPECT_EQ(k.Manager().HitTestDrawing(7, 7, false, &g_box_record), a);
    b->Select();
    EXPECT_EQ(k.Manager().HitTestDrawing(7, 7, true, nullptr), a);
    EXPECT_EQ(k.Manager().HitTestDrawing(7, 7, false, &g_ring_record), b);
    EXPECT_EQ(k.Manager().HitTestDrawing(50, 50, false, nullptr), nullptr);
    // The first rectangle lies in both boxes, the second in b alone. At this point b is selected
    // and its layer unselectable, and b is not returned for either.
    EXPECT_EQ(k.Manager().FindDrawingInRect(CZRRect(8, 8, 9, 9)), a);
    EXPECT_EQ(k.Manager().FindDrawingInRect(CZRRect(12, 12, 14, 14)), nullptr);
}

TEST(DrawManager, StoredFormKeepsTheListTheLayersAndTheCurrentLayer) {
    DrawingKernel source;
    CZRDLayer* top = source.Manager().AddLayer();
    Create(source, 0, 0, 10, 10);
    ASSERT_TRUE(source.Manager().SetCurrentLayer(top));
    Create(source, 20, 0, 10, 10);

    DrawingKernel target;
    ASSERT_TRUE(target.Load(source.Save()));
    ASSERT_EQ(target.Manager().GetLayerCount(), 2);
    // Loading makes new objects, so layers are compared by index in the target and not by the
    // source's pointers.
    EXPECT_EQ(target.Manager().GetCurrentLayer(), target.Manager().GetLayerAt(1));
    const std::vector<CZRDDrawing*> drawings = target.Manager().GetDrawings();
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[1]->GetOrigin().x, 20.0);
    EXPECT_EQ(drawings[1]->GetLayer(), target.Manager().GetLayerAt(1));
    EXPECT_EQ(drawings[0]->GetParent(), &target.Manager());
    // A new drawing after the load goes to the loaded current layer.
    Box* more = Create(target, 0, 0, 1, 1);
    EXPECT_EQ(more->GetLayer(), target.Manager().GetLayerAt(1));
}

}  // namespace
}  // namespace hmp::drawing::test
