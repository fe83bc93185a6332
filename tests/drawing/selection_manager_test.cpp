// The selection: list and flags in step, no undo step of its own, emptied by undo and redo,
// never stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/selection_manager.h"
#include "drawing_fixture.h"

namespace hmp::drawing::test {
namespace {

struct SelectionKernel : DrawingKernel {
    CZRDSelectionManager& Selection() { return *kernel.GetSelectionManager(); }
};

TEST(SelectionManager, KeepsListAndFlagsInStepWithoutUndoSteps) {
    SelectionKernel k;
    ASSERT_EQ(k.Manager().GetSelectionManager(), &k.Selection());
    Box* a = k.NewBox(0, 0, 5, 5);
    Box* b = k.NewBox(10, 0, 5, 5);
    Box* c = k.NewBox(20, 0, 5, 5);
    // Taken after the boxes exist, so that steps from creating them do not count. The comparison
    // further down then covers selecting and deselecting alone.
    const int32_t steps = k.Steps();

    b->Select();
    a->Select();
    b->Select();  // selected already: neither list nor order change
    // The list keeps the order of selection, here b before a, and not the order of creation.
    EXPECT_EQ(k.Selection().GetDrawings(), (std::vector<CZRDDrawing*>{b, a}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    EXPECT_FALSE(k.Selection().Remove(c));
    EXPECT_FALSE(k.Selection().Remove(nullptr));
    EXPECT_EQ(k.Selection().GetCount(), 2);
    EXPECT_EQ(k.Selection().IndexOf(c), -1);

    b->Deselect();
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(k.Selection().GetDrawings(), std::vector<CZRDDrawing*>{a});
    EXPECT_EQ(k.Steps(), steps);

    // Deleting a selected drawing takes it out of the selection.
    a->DeleteDrawing();
    EXPECT_TRUE(k.Selection().IsEmpty());
    // Undo revives the drawing but not its place in the selection, so callers must select it
    // again.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(a->IsAlive());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(k.Selection().IsEmpty());
}

TEST(SelectionManager, UndoAndRedoEmptyTheSelection) {
    SelectionKernel k;
    Box* a = k.NewBox(0, 0, 5, 5);
    Box* b = k.NewBox(10, 0, 5, 5);
    // The move supplies the step that the first pass undoes and the second redoes. Selecting again
    // between the two must not discard the redo step, or the second pass would fail.
    a->SetOrigin(CZRPoint(1, 1));
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        a->Select();
        b->Select();
        ASSERT_TRUE(undo ? k.Undo().Undo() : k.Undo().Redo());
        EXPECT_TRUE(k.Selection().IsEmpty());
        EXPECT_FALSE(a->IsSelected());
        EXPECT_FALSE(b->IsSelected());
    }
}

TEST(SelectionManager, ASavedKernelHoldsNoSelection) {
    SelectionKernel k;
    Box* a = k.NewBox(0, 0, 5, 5);
    CZRDLayer* layer = k.NewLayer();
    // Putting the box into the new layer lets the test find it after loading as the first drawing
    // of the last layer.
    k.InBracket([&] { a->SetLayer(layer); });
    a->Select();
    const Bytes bytes = k.Save();
    // Built from the iterator range, so zero bytes in the stored form do not cut the search short.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("CZRDSelectionManager"), std::string::npos);

    SelectionKernel target;
    ASSERT_TRUE(target.Load(bytes));
    CZRDDrawing* loaded = target.LastLayer()->GetAt(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsSelected());
    EXPECT_TRUE(target.Selection().IsEmpty());
}

}  // namespace
}  // namespace hmp::drawing::test
