// The chart kernel: its draw manager, its default style with the chart's colours, the
// network-node style and the creation operations the controllers call.
#include <gtest/gtest.h>

#include "chart_kernel_fixture.h"
#include "drawing/style_attrib.h"

namespace hmp::gantt::test {
namespace {

// One row of an expected style. The colour flag decides which fields are read: {5, true, 0, 20,
// 100, 0} means red 0, green 20, blue 100 with the last 0 ignored, and {7, false, 0, 0, 0, 42}
// means the integer 42.
struct Expected {
    int32_t id;
    bool colour;
    uint8_t red, green, blue;  // a colour of kind 1
    int64_t number;            // an integer
};

// With own_only true the attribute must sit in the style itself; with false it may come from a
// parent style. A failed ASSERT leaves just this function, so a caller's loop goes on to the next
// row, and the id in the message tells the rows apart.
void ExpectAttrib(CZRDStyle& style, const Expected& e, bool own_only) {
    IZRStyleAttrib* attrib = style.FindAttrib(e.id, own_only, false);
    ASSERT_NE(attrib, nullptr) << e.id;
    if (e.colour) {
        const auto* colour = dynamic_cast<IZRStyleAttribColor*>(attrib);
        ASSERT_NE(colour, nullptr) << e.id;
        const KV_COLOR c = colour->GetColor();
        EXPECT_EQ(c.Kind(), 1) << e.id;
        // The first component stays 0, and red, green and blue follow it in that order.
        EXPECT_EQ(c.value[0], 0) << e.id;
        EXPECT_EQ(c.value[1], e.red) << e.id;
        EXPECT_EQ(c.value[2], e.green) << e.id;
        EXPECT_EQ(c.value[3], e.blue) << e.id;
    } else {
        const auto* variant = dynamic_cast<IZRStyleAttribVariant*>(attrib);
        ASSERT_NE(variant, nullptr) << e.id;
        EXPECT_EQ(variant->GetValue().GetAsInt64(), e.number) << e.id;
    }
}

TEST(ChartKernel, DefaultStyleHoldsTheChartColours) {
    const Expected table[] = {
        {2, true, 0, 200, 0, 0},       {5, true, 0, 20, 100, 0},      {6, true, 100, 120, 255, 0},
        {7, false, 0, 0, 0, 42},       {256, true, 100, 255, 120, 0}, {257, true, 0, 100, 20, 0},
        {258, false, 0, 0, 0, 42},     {259, true, 120, 120, 120, 0}, {260, true, 20, 20, 20, 0},
        {261, false, 0, 0, 0, 42},     {262, true, 44, 44, 44, 0},    {263, true, 230, 100, 40, 0},
        {264, true, 255, 255, 178, 0}, {265, false, 0, 0, 0, 41},     {266, true, 0, 0, 0, 0},
        {267, true, 230, 100, 40, 0},  {268, true, 255, 255, 178, 0}, {269, false, 0, 0, 0, 41},
    };
    ChartKernel k;
    // Looks at the style's own attributes, so a value that was merely inherited would not pass.
    for (const Expected& e : table) {
        ExpectAttrib(k.DefaultStyle(), e, true);
    }
    EXPECT_NE(dynamic_cast<CQLGanttDrawManager*>(k.kernel.GetDrawManager()), nullptr);
}

TEST(ChartKernel, KernelDefaultsTheChartReadsAreUnchanged) {
    ChartKernel chart;
    // A kernel without the chart's additions is the reference, so the expected values are read
    // from it and not repeated here.
    hmp::drawing::test::BuiltKernel plain;
    CZRDStyle& theirs = *plain.kernel.GetStyleManager()->GetDefaultStyle();
    // None of these ids is in the table of chart colours above; an id the chart starts to override
    // must leave this list.
    for (int32_t id : {1, 3, 4, 13, 14, 15, 16, 18}) {
        IZRStyleAttrib* a = chart.DefaultStyle().FindAttrib(id, true, false);
        IZRStyleAttrib* b = theirs.FindAttrib(id, true, false);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_NE(b, nullptr) << id;
        // The chart's attribute picks the kind of comparison, and the plain kernel's must then be
        // of the same kind.
        if (const auto* ca = dynamic_cast<IZRStyleAttribColor*>(a)) {
            const auto* cb = dynamic_cast<IZRStyleAttribColor*>(b);
            ASSERT_NE(cb, nullptr) << id;
            EXPECT_TRUE(ca->GetColor().IsEqual(cb->GetColor())) << id;
        } else {
            const auto* va = dynamic_cast<IZRStyleAttribVariant*>(a);
            const auto* vb = dynamic_cast<IZRStyleAttribVariant*>(b);
            ASSERT_NE(va, nullptr) << id;
            ASSERT_NE(vb, nullptr) << id;
            EXPECT_TRUE(va->GetValue().IsEqual(vb->GetValue())) << id;
        }
    }
}

TEST(ChartKernel, BuildingOneOnADocumentsUndoManagerLeavesItsHistoryAlone) {
    // Declared before the charts so that it is destroyed after them, since both work on it.
    CZRStateUndoManager undo;
    ChartKernel first(&undo);
    first.Bar(10, 50, 20);
    // Taken before the second chart exists, so the loop below undoes exactly what the first chart
    // and its bar recorded.
    const int32_t steps = undo.GetUndoCount();
    ASSERT_GT(steps, 0);
    ChartKernel second(&undo);
    // Filling the second chart's default styles must add no step, or the user's next undo would
    // act on those styles.
    EXPECT_EQ(undo.GetUndoCount(), steps);
    // Undo takes back the bar, not the new chart's colours.
    for (int32_t i = 0; i < steps; ++i) {
        ASSERT_TRUE(undo.Undo());
    }
    EXPECT_TRUE(first.Manager().GetDrawings().empty());
    ExpectAttrib(second.DefaultStyle(), {5, true, 0, 20, 100, 0}, true);
    ExpectAttrib(second.DefaultStyle(), {264, true, 255, 255, 178, 0}, true);
    // Its own kernel starts with no history either.
    ChartKernel alone;
    // The constructor has already created the default styles here too, yet nothing is left to
    // undo.
    EXPECT_EQ(alone.Steps(), 0);
}

TEST(ChartKernel, NodeStyleHoldsItsValuesAndResetStateRestoresThem) {
    const Expected table[] = {
        {285, true, 46, 255, 32, 0},   {270, true, 192, 192, 192, 0}, {271, true, 223, 223, 223, 0},
        {272, true, 223, 223, 223, 0}, {273, true, 239, 239, 239, 0}, {274, true, 239, 239, 239, 0},
        {275, true, 255, 255, 255, 0}, {276, true, 255, 255, 255, 0}, {278, true, 111, 111, 111, 0},
        {283, true, 111, 111, 111, 0}, {284, true, 111, 111, 111, 0}, {282, true, 111, 111, 111, 0},
        {279, false, 0, 0, 0, 10},     {280, false, 0, 0, 0, 8},      {281, false, 0, 0, 0, 8},
        {277, false, 0, 0, 0, 1},
    };
    ChartKernel k;
    CQLNDStyle* style = k.Manager().GetNodeStyle();
    ASSERT_NE(style, nullptr);
    for (const Expected& e : table) {
        ExpectAttrib(*style, e, true);
    }
    // The ids in the table are distinct and each was found above, so equal counts mean the style
    // has no further attributes of its own.
    EXPECT_EQ(style->GetAttribs().size(), std::size(table));
    // Everything else comes from the chart's default style.
    EXPECT_EQ(style->GetParentStyle(), &k.DefaultStyle());
    // Id 264 isn't in the table, so this lookup has to reach the parent, and it finds the colour
    // the default style holds.
    ExpectAttrib(*style, {264, true, 255, 255, 178, 0}, false);

    // Overwrites one of the style's own colours directly, so that the reset has something to
    // restore.
    k.InBracket([&] {
        dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(270, true, false))
            ->SetColor(KV_COLOR(0x00FF0000u));
    });
    k.Manager().ResetState();
    ExpectAttrib(*style, {270, true, 192, 192, 192, 0}, true);
    // The reset refills the existing style and does not replace it, so pointers taken before it
    // still match.
    EXPECT_EQ(k.Manager().GetNodeStyle(), style);
}

// Asking the object manager for the class a second time must give back the same object, and it
// must be the one the draw manager returns as its node style.
TEST(ChartKernel, NodeStyleIsMadeOnce) {
    ChartKernel k;
    CZRObjectManager_RTTIObject& objects = *k.kernel.GetObjectManager();
    CZRObjectT<const ClassID*>* first = nullptr;
    CZRObjectT<const ClassID*>* second = nullptr;
    k.InBracket([&] {
        first = objects.CreateObject(ZR_CLASS_ID(CQLNDStyle));
        second = objects.CreateObject(ZR_CLASS_ID(CQLNDStyle));
    });
    // Needed beside the next check, because two failed creations would also compare equal.
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(dynamic_cast<CQLNDStyle*>(first), k.Manager().GetNodeStyle());
}

TEST(ChartKernel, CreationOperations) {
    ChartKernel k;
    IQLDTaskDrawing* a = k.Manager().CreateTaskDrawingInterface();
    IQLDTaskDrawing* b = k.Manager().CreateTaskDrawingInterface();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The interface pointers are cast back to the concrete class because the handle getters are
    // called on it and the links take drawings.
    auto* bar_a = dynamic_cast<CQLDTaskDrawing*>(a);
    auto* bar_b = dynamic_cast<CQLDTaskDrawing*>(b);
    ASSERT_NE(bar_a, nullptr);
    // A bar made here has its handles: the draw manager made their classes.
    EXPECT_NE(bar_a->GetCompleteHandle(), nullptr);
    EXPECT_NE(bar_a->GetDeadlineHandle(), nullptr);
    const size_t drawings = k.Manager().GetDrawings().size();
    // Two bars give two entries, so their handles are not in this list.
    EXPECT_EQ(drawings, 2u);

    // A link needs both ends. With either one null the call returns null, and the unchanged count
    // below shows that no half-made link stays in the list.
    EXPECT_EQ(k.Manager().CreateLinkInterface(CQLDGanttLink::kFinishStart, bar_a, nullptr),
              nullptr);
    EXPECT_EQ(k.Manager().CreateLinkInterface(CQLDGanttLink::kFinishStart, nullptr, bar_b),
              nullptr);
    EXPECT_EQ(k.Manager().GetDrawings().size(), drawings);

    IQLDGanttLink* link =
        k.Manager().CreateLinkInterface(CQLDGanttLink::kFinishStart, bar_a, bar_b);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLinkType(), CQLDGanttLink::kFinishStart);
    // The bar is converted to the interface type first, so both sides of the comparison are
    // pointers to the same base.
    EXPECT_EQ(link->GetFromDrawing(), static_cast<IZRDDrawing*>(bar_a));
    EXPECT_EQ(link->GetToDrawing(), static_cast<IZRDDrawing*>(bar_b));
    // Links go first in the list, under the bars.
    EXPECT_EQ(k.Manager().GetDrawings().front(), dynamic_cast<CZRDDrawing*>(link));
    EXPECT_EQ(k.Manager().GetHeaderHeight(), 0.0);
}

}  // namespace
}  // namespace hmp::gantt::test
