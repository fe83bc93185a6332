// What a task bar paints, read from the recording painter: the shapes by kind, their pens and
// brushes from the chart's style, the text and its measuring, deadline, critical outline, halo
// and the half-transparent preview copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_bar_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

using hmp::test::RecordedCall;

constexpr int32_t kTask = CQLDTaskDrawing::kTask;
constexpr int32_t kPhase = CQLDTaskDrawing::kPhase;
constexpr int32_t kMilestone = CQLDTaskDrawing::kMilestone;

// The recording painter, also counting text measurements.
class Painter : public hmp::test::CKVRecordingGraphics {
public:
    // Notes each string handed over for measuring, then lets the base painter supply the widths,
    // so the tests can tell a fresh measurement from a width the bar had already stored.
    int32_t MeasureCharWidths(const char16_t* text, int32_t length, const CKVFont& font,
                              double* widths, int32_t capacity) override {
        measured.emplace_back(text, static_cast<size_t>(length));
        return CKVRecordingGraphics::MeasureCharWidths(text, length, font, widths, capacity);
    }
    // The painting calls (fills, strokes, text), in order.
    std::vector<const RecordedCall*> Marks() const {
        // The result points into the painter's own list of calls, so take it after the drawing is
        // done and while the painter lives. Path-building calls such as AddLine are left out,
        // which makes an index into the result a position in the paint order.
        std::vector<const RecordedCall*> marks;
        for (const RecordedCall& call : calls) {
            if (call.name == "FillAndStrokePath" || call.name == "StrokePath" ||
                call.name == "DrawTextBox") {
                marks.push_back(&call);
            }
        }
        return marks;
    }
    std::vector<std::u16string> measured;
};

// A colour keeps alpha in its first element; this moves it to the end, so expectations read red,
// green, blue, alpha.
std::vector<uint8_t> Rgba(const KV_COLOR& c) {
    return {c.value[1], c.value[2], c.value[3], c.value[0]};
}

TEST(TaskBarPaint, OrderIsBodyTextDeadlineCriticalHalo) {
    BarKernel k;
    k.UseChartColours();
    // The bar runs from x 10 to x 50 with its completion at 26. That lies strictly between the
    // ends, so the completed part is painted as a shape of its own.
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 26.0);
    k.InBracket([&] {
        bar->SetText(u"Ann");
        bar->SetDeadline(70.0, true);
        bar->SetCritical(true);
    });
    bar->SetHighlighted(true);
    Painter painter;
    bar->Draw(painter, nullptr);
    const std::vector<const RecordedCall*> marks = painter.Marks();
    // Body, completed part, text, deadline, critical outline and halo make six. It is an ASSERT
    // because the lines below index up to marks[5].
    ASSERT_EQ(marks.size(), 6u);
    // Body, then the completed part over it: both with the body pen (colour 1, width 1).
    EXPECT_EQ(marks[0]->name, "FillAndStrokePath");
    EXPECT_EQ(Rgba(marks[0]->brush->color1), (std::vector<uint8_t>{0, 20, 100, 255}));
    EXPECT_EQ(Rgba(marks[0]->brush->color2), (std::vector<uint8_t>{100, 120, 255, 255}));
    EXPECT_EQ(Rgba(marks[0]->pen->color), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(marks[0]->pen->width, 1.0);
    EXPECT_EQ(marks[1]->name, "FillAndStrokePath");
    EXPECT_EQ(Rgba(marks[1]->brush->color1), (std::vector<uint8_t>{0, 100, 20, 255}));
    EXPECT_EQ(Rgba(marks[1]->brush->color2), (std::vector<uint8_t>{100, 255, 120, 255}));
    EXPECT_EQ(marks[2]->name, "DrawTextBox");
    EXPECT_EQ(marks[2]->text, u"Ann");
    // Deadline marker: light yellow over orange, black outline.
    EXPECT_EQ(marks[3]->name, "FillAndStrokePath");
    EXPECT_EQ(Rgba(marks[3]->brush->color1), (std::vector<uint8_t>{255, 255, 178, 255}));
    EXPECT_EQ(Rgba(marks[3]->pen->color), (std::vector<uint8_t>{0, 0, 0, 255}));
    // Critical outline: stroked only, 3 wide, light red.
    EXPECT_EQ(marks[4]->name, "StrokePath");
    EXPECT_EQ(marks[4]->pen->width, 3.0);
    EXPECT_EQ(Rgba(marks[4]->pen->color), (std::vector<uint8_t>{240, 130, 130, 255}));
    // Halo: translucent green fill, an invisible outline.
    EXPECT_EQ(marks[5]->name, "FillAndStrokePath");
    EXPECT_EQ(Rgba(marks[5]->brush->color1), (std::vector<uint8_t>{0, 200, 100, 70}));
    // The pen is optional, so its presence is asserted before it is dereferenced. The outline
    // counts as invisible through its alpha of 0, not through a missing pen.
    ASSERT_TRUE(marks[5]->pen.has_value());
    EXPECT_EQ(marks[5]->pen->color.value[0], 0);
}

TEST(TaskBarPaint, GradientsSpanTheWholeBar) {
    BarKernel k;
    k.UseChartColours();
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 20.0);
    Painter painter;
    bar->Draw(painter, nullptr);
    const std::vector<const RecordedCall*> marks = painter.Marks();
    ASSERT_EQ(marks.size(), 2u);
    // The body and the completed part must carry the same gradient, although the completed part is
    // just 10 of the bar's 40 units wide.
    for (const RecordedCall* mark : marks) {
        // Pattern 42: the first colour at the bottom, the second at the top, over 0..10.
        ASSERT_EQ(mark->brush->kind, hmp::ui::kBrushGradient);
        EXPECT_EQ(mark->brush->start.y, 10.0);
        EXPECT_EQ(mark->brush->end.y, 0.0);
        // Half of the bar's width of 40. A gradient fitted to the completed part alone would have
        // its middle at 5.
        EXPECT_EQ(mark->brush->start.x, 20.0);
    }
}

// The inset is 2.6, or half the width where the bar is too narrow for two of them: width 3 gives
// 1.5 and width 6 gives 2.6. At 5.2 both rules meet. At width 5 the left and right insets coincide
// at 2.5, so the straight edges shrink to nothing and the two round ends remain.
TEST(TaskBarPaint, BarShapeHasRoundEndsAndNarrowBarsHalveTheirInset) {
    struct Case {
        double width, inset;
    };
    for (const Case c :
         {Case{5.0, 2.5}, Case{6.0, 2.6}, Case{5.2, 2.6}, Case{3.0, 1.5}, Case{40.0, 2.6}}) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(kTask, 0.0, c.width);
        Painter painter;
        bar->Draw(painter, nullptr);
        const std::vector<const RecordedCall*> lines = painter.Calls("AddLine");
        const std::vector<const RecordedCall*> curves = painter.Calls("AddBezier");
        ASSERT_EQ(lines.size(), 2u) << c.width;
        ASSERT_EQ(curves.size(), 2u);
        const double l = c.inset;
        const double r = c.width - c.inset;
        // The control points lie a third of the height of 10 beyond the straight part. A Bezier
        // built this way bulges three quarters of that distance, 2.5, so the round end stays
        // within the inset of 2.6.
        const double third = 10.0 / 3.0;
        EXPECT_EQ(lines[0]->args, (std::vector<double>{l, 0.0, r, 0.0})) << c.width;
        EXPECT_EQ(curves[0]->args,
                  (std::vector<double>{r, 0.0, r + third, 0.0, r + third, 10.0, r, 10.0}));
        EXPECT_EQ(lines[1]->args, (std::vector<double>{r, 10.0, l, 10.0}));
        EXPECT_EQ(curves[1]->args,
                  (std::vector<double>{l, 10.0, l - third, 10.0, l - third, 0.0, l, 0.0}));
        // Painted at the bar's place.
        EXPECT_EQ(lines[0]->device[0].x, l);
        // The shape is built in the bar's own coordinates and moved when painted: local y 0
        // arrives at 15. The bar starts at x 0 here, so x is the same in both systems.
        EXPECT_EQ(lines[0]->device[0].y, 15.0);
    }
}

TEST(TaskBarPaint, CompletedPartCoversWhatTheHandleSays) {
    struct Case {
        double complete_x;
        size_t fills;     // body, completed
        double done_end;  // right end of the completed shape's top line + inset
    };
    // A completion at the left end paints the body alone, one in the middle paints body and
    // completed part, and one at the right end is again a single shape, spanning the full 40.
    for (const Case c : {Case{10.0, 1, 0.0}, Case{30.0, 2, 20.0}, Case{50.0, 1, 40.0}}) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, c.complete_x);
        Painter painter;
        bar->Draw(painter, nullptr);
        ASSERT_EQ(painter.Count("FillAndStrokePath"), c.fills) << c.complete_x;
        if (c.done_end > 0.0) {
            // Each shape adds two lines, the top one first, so this picks the top line of the last
            // shape: index 2 with two fills, index 0 with one. Its right x is 17.4 for a
            // completion at 30, and the inset of 2.6 brings that to 20, which is 30 less the bar's
            // left end of 10.
            const RecordedCall* top = painter.Calls("AddLine")[2 * (c.fills - 1)];
            EXPECT_DOUBLE_EQ(top->args[2] + 2.6, c.done_end) << c.complete_x;
        }
    }
}

TEST(TaskBarPaint, PhaseIsABracketWithFeetAndNoText) {
    BarKernel k;
    k.UseChartColours();
    CQLDTaskDrawing* bar = k.NewBar(kPhase, 10.0, 50.0, 20.0, 30.0);
    k.InBracket([&] { bar->SetText(u"never shown"); });
    // A phase has no complete handle to show; the controller still places it.
    k.InBracket([&] { bar->SetCompleteX(30.0, -1.0); });
    Painter painter;
    bar->Draw(painter, nullptr);
    EXPECT_EQ(painter.Count("DrawTextBox"), 0u);
    // A phase's text is not even measured, so setting one costs nothing at paint time.
    EXPECT_TRUE(painter.measured.empty());
    const std::vector<const RecordedCall*> rects = painter.Calls("AddRectangle");
    ASSERT_EQ(rects.size(), 2u);
    // The bracket's bar fills the upper 5 of the height of 10 across the full width. The completed
    // part has the same height and ends at 20, the completion at 30 less the left end at 10.
    EXPECT_EQ(rects[0]->args, (std::vector<double>{0.0, 0.0, 40.0, 5.0}));
    EXPECT_EQ(rects[1]->args, (std::vector<double>{0.0, 0.0, 20.0, 5.0}));
    const std::vector<const RecordedCall*> lines = painter.Calls("AddLine");
    ASSERT_EQ(lines.size(), 4u);
    // Each foot drops from the bar's lower corner to the full height, then slants back 5 inwards.
    // The right foot mirrors the left one about the middle of the 40.
    EXPECT_EQ(lines[0]->args, (std::vector<double>{0.0, 5.0, 0.0, 10.0}));
    EXPECT_EQ(lines[1]->args, (std::vector<double>{0.0, 10.0, 5.0, 5.0}));
    EXPECT_EQ(lines[2]->args, (std::vector<double>{40.0, 5.0, 40.0, 10.0}));
    EXPECT_EQ(lines[3]->args, (std::vector<double>{40.0, 10.0, 35.0, 5.0}));
    const std::vector<const RecordedCall*> marks = painter.Marks();
    // Two rectangles and two feet. The completed part is painted last, hence marks[3] below.
    ASSERT_EQ(marks.size(), 4u);
    // Phase colours on the upper half; the completed part green.
    EXPECT_EQ(Rgba(marks[0]->pen->color), (std::vector<uint8_t>{20, 20, 20, 255}));
    EXPECT_EQ(Rgba(marks[0]->brush->color2), (std::vector<uint8_t>{120, 120, 120, 255}));
    EXPECT_EQ(marks[0]->brush->start.y, 5.0);
    EXPECT_EQ(Rgba(marks[3]->brush->color1), (std::vector<uint8_t>{0, 100, 20, 255}));
    EXPECT_EQ(Rgba(marks[3]->pen->color), (std::vector<uint8_t>{20, 20, 20, 255}));
}

TEST(TaskBarPaint, MilestoneIsADiamondInItsSquare) {
    BarKernel k;
    k.UseChartColours();
    // The second x of 90 leaves no trace in the diamond, which reaches 5 to each side of x 30,
    // half its height of 10.
    CQLDTaskDrawing* bar = k.NewBar(kMilestone, 30.0, 90.0);
    Painter painter;
    bar->Draw(painter, nullptr);
    const std::vector<const RecordedCall*> lines = painter.Calls("AddLine");
    // Three sides are added as lines; there is no AddLine for the fourth, from the left point back
    // to the top.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->device[0].x, 30.0);  // top point at the milestone's x
    EXPECT_EQ(lines[0]->device[0].y, 15.0);
    EXPECT_EQ(lines[0]->device[1].x, 35.0);
    EXPECT_EQ(lines[1]->device[1].y, 25.0);
    EXPECT_EQ(lines[2]->device[1].x, 25.0);
    const std::vector<const RecordedCall*> marks = painter.Marks();
    ASSERT_EQ(marks.size(), 1u);
    // Pattern 41: light yellow at the top, orange at the bottom.
    EXPECT_EQ(Rgba(marks[0]->brush->color1), (std::vector<uint8_t>{255, 255, 178, 255}));
    EXPECT_EQ(Rgba(marks[0]->brush->color2), (std::vector<uint8_t>{230, 100, 40, 255}));
    EXPECT_EQ(marks[0]->brush->start.y, 0.0);
    EXPECT_EQ(marks[0]->brush->end.y, 10.0);
    EXPECT_EQ(Rgba(marks[0]->pen->color), (std::vector<uint8_t>{44, 44, 44, 255}));
}

TEST(TaskBarPaint, DeadlineMarkerIsADownArrowAtTheOffset) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetDeadline(70.0, true); });
    Painter painter;
    bar->Draw(painter, nullptr);
    // The tip sits at 70 - 10 = 60 in the bar's coordinates. The shaft is 5 wide, from 57.5 to
    // 62.5, and reaches halfway down; there the head spreads to 55 and 65 and narrows to the tip
    // at y 10.
    const RecordedCall* arrow = painter.Last("AddPolyline");
    ASSERT_NE(arrow, nullptr);
    // d = 60 - 5 = 55.
    EXPECT_EQ(arrow->args, (std::vector<double>{57.5, 0.0, 62.5, 0.0, 62.5, 5.0, 65.0, 5.0, 60.0,
                                                10.0, 55.0, 5.0, 57.5, 5.0}));
    EXPECT_EQ(arrow->device[4].x, 70.0);  // the tip at the deadline
    EXPECT_EQ(arrow->device[4].y, 25.0);
}

TEST(TaskBarPaint, TextIsMeasuredOnceRightOfTheBarAndRepainted) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    Painter empty;
    bar->Draw(empty, nullptr);
    EXPECT_TRUE(empty.measured.empty());
    EXPECT_EQ(empty.Count("DrawTextBox"), 0u);

    k.InBracket([&] { bar->SetText(u"Ann; Bob"); });
    Painter first;
    bar->Draw(first, nullptr);
    ASSERT_EQ(first.measured.size(), 1u);
    EXPECT_EQ(first.measured[0], u"Ann; Bob");
    // The recording painter gives each character a width of 6, and the bar adds 5 to the sum: 48 +
    // 5 = 53, the width of the box below.
    EXPECT_EQ(bar->GetTextWidth(), 8 * 6.0 + 5.0);
    const RecordedCall* box = first.Last("DrawTextBox");
    ASSERT_NE(box, nullptr);
    // Centred on the bar's centre line (a box of no height aligns about its origin).
    EXPECT_EQ(box->args, (std::vector<double>{46.0, 5.0, 53.0, 0.0}));
    EXPECT_EQ(box->flags, 0x60000u);
    EXPECT_EQ(box->device[0].x, 56.0);
    // The bounds grew: a repaint reaching over the text was asked for.
    const std::vector<CZRRect>& repainted = k.Updater().GetCommittedInvalidRects();
    ASSERT_FALSE(repainted.empty());
    EXPECT_GE(repainted.back().right, 50.0 + 6.0 + 53.0);

    Painter second;
    bar->Draw(second, nullptr);
    EXPECT_TRUE(second.measured.empty());
    EXPECT_EQ(second.Count("DrawTextBox"), 1u);

    // A new text, or a forgotten width, is measured at the next paint.
    k.InBracket([&] { bar->SetText(u"Cy"); });
    Painter third;
    bar->Draw(third, nullptr);
    ASSERT_EQ(third.measured.size(), 1u);
    EXPECT_EQ(bar->GetTextWidth(), 2 * 6.0 + 5.0);
    // The text stays the same here; dropping the stored width is enough to bring on another
    // measurement.
    bar->ForgetTextWidth();
    Painter fourth;
    bar->Draw(fourth, nullptr);
    EXPECT_EQ(fourth.measured.size(), 1u);
}

TEST(TaskBarPaint, PaintTestReachesTheTextAndWaitsForTheFirstMeasure) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetText(u"abc"); });
    // Unmeasured: painted whatever the clip, so that it gets measured.
    const CZRRect far_right(500.0, 0.0, 600.0, 100.0);
    EXPECT_TRUE(bar->UpdateBounds(&far_right));
    Painter painter;
    // This paint measures the text as 3 * 6 + 5 = 23, and from then on the clip decides.
    bar->Draw(painter, nullptr);
    EXPECT_FALSE(bar->UpdateBounds(&far_right));
    // Text box from 56 to 79; the repaint margin takes the bar 7 further.
    const CZRRect over_text(84.0, 15.0, 90.0, 25.0);
    EXPECT_TRUE(bar->UpdateBounds(&over_text));
    const CZRRect below(10.0, 40.0, 50.0, 60.0);
    EXPECT_FALSE(bar->UpdateBounds(&below));
}

TEST(TaskBarPaint, HaloOnlyOnScreen) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    bar->SetHighlighted(true);
    Painter screen;
    bar->Draw(screen, nullptr);
    Painter paper;
    // The output flag is what tells the bar it is painting for paper. The bar stays highlighted,
    // so the missing second fill comes from the flag.
    paper.SetOutputFlag(true);
    bar->Draw(paper, nullptr);
    EXPECT_EQ(screen.Count("FillAndStrokePath"), 2u);
    EXPECT_EQ(paper.Count("FillAndStrokePath"), 1u);
    // The halo's shape lies 4 outside the bar.
    const RecordedCall* halo_top = screen.Calls("AddLine")[2];
    EXPECT_EQ(halo_top->args, (std::vector<double>{-4.0 + 2.6, -4.0, 44.0 - 2.6, -4.0}));
}

TEST(TaskBarPaint, PreviewCopyPaintsEverythingAtHalfAlpha) {
    BarKernel k;
    k.UseChartColours();
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 30.0);
    k.InBracket([&] {
        bar->SetText(u"Ann");
        bar->SetDeadline(70.0, true);
    });
    CQLDTaskDrawing* copy = nullptr;
    k.InBracket([&] { copy = dynamic_cast<CQLDTaskDrawing*>(bar->Clone()); });
    ASSERT_NE(copy, nullptr);
    // Being temporary is what halves the alpha. It is set on the copy, so the original is left
    // alone.
    copy->SetTemporary(true);
    k.InBracket([&] { copy->SetCritical(true); });
    Painter painter;
    copy->Draw(painter, nullptr);
    const std::vector<const RecordedCall*> marks = painter.Marks();
    // Body, completed part, text, deadline and critical outline. Nothing is highlighted, so there
    // is no halo.
    ASSERT_EQ(marks.size(), 5u);
    for (const RecordedCall* mark : marks) {
        // Not every mark has both a pen and a brush, the stroked outline for one, so each is
        // checked where it is present.
        if (mark->pen) {
            EXPECT_EQ(mark->pen->color.value[0], 128) << mark->name;
        }
        if (mark->brush) {
            EXPECT_EQ(mark->brush->color1.value[0], 128) << mark->name;
        }
    }
    // The bar itself paints opaque.
    Painter original;
    bar->Draw(original, nullptr);
    EXPECT_EQ(original.Marks()[0]->brush->color1.value[0], 255);
}

}  // namespace
}  // namespace hmp::gantt::test
