// Vector drawings: the walk by sections, playback through the recording painter with the
// style's attributes where the picture sets none, paths and bounds, copies, resizes, the stored
// form inside a kernel, and a picture for a person to look at (pictures/vector-drawing.png).

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/draw_manager.h"
#include "drawing/style.h"
#include "drawing/vector_drawing.h"
#include "drawing_fixture.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/color.h"
#include "ui/qt/gdi_plus_draw.h"
#include "vector_pictures.h"

namespace hmp::drawing::test {
namespace {

using hmp::test::CKVRecordingGraphics;
using hmp::test::RecordedCall;

// Tests vector drawings, whose picture is a list of records split into sections. Tests write
// records with PictureBuilder, then paint into a recording painter and check the calls, or rebuild
// the paths and check groups and bounds. Attributes missing from the picture come from the default
// style, which VectorKernel lets a test change. A picture edited record by record needs
// RebuildPaths before its bounds are read, while resizing and loading refresh them on their own.
// The last test paints a real image and checks single pixels.
constexpr uint32_t kRed = 0xFF0000FF;  // 0xAABBGGRR
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kGrey = 0xFF808080;

// Reduces a colour to one comparable number. Expected colours go through it too, so the checks
// don't depend on the byte order of the constants.
uint32_t Argb(const KV_COLOR& color) {
    return KVColorToArgb(color);
}

struct VectorKernel : DrawingKernel {
    // The measuring graphics is set for the whole program, not per kernel, so the destructor must
    // clear it before the recorder goes. When a test holds two kernels, the later one supplies it,
    // and once that one is gone none is set.
    VectorKernel() { hmp::drawing::SetTextMeasuringGraphics(&measure); }
    ~VectorKernel() { hmp::drawing::SetTextMeasuringGraphics(nullptr); }

    // The size given here is the drawing's own and is independent of the picture's bounds; the
    // copy test gives 5 x 5 to a picture reaching (50, 30).
    CZRDVectorDrawing* NewVector(double x = 0, double y = 0, double w = 100, double h = 50) {
        auto* drawing = dynamic_cast<CZRDVectorDrawing*>(
            Manager().CreateDrawing(ZR_CLASS_ID(CZRDVectorDrawing)));
        InBracket([&] {
            drawing->SetOrigin(CZRPoint(x, y));
            drawing->SetSize(CZRSize(w, h));
        });
        return drawing;
    }
    // Colours of the default style that every drawing inherits.
    void SetStyleColor(int32_t id, uint32_t rgb) {
        // A failed ASSERT inside the lambda leaves just the lambda, so the test itself carries on
        // after the failure.
        InBracket([&] {
            auto* color = dynamic_cast<IZRStyleAttribColor*>(
                Styles().GetDefaultStyle()->FindAttrib(id, false, false));
            ASSERT_NE(color, nullptr);
            color->SetColor(KV_COLOR(rgb));
        });
    }
    // The counterpart for attributes that hold a number, such as the shadow's distance and angle.
    void SetStyleNumber(int32_t id, double value) {
        InBracket([&] {
            auto* number = dynamic_cast<IZRStyleAttribVariant*>(
                Styles().GetDefaultStyle()->FindAttrib(id, false, false));
            ASSERT_NE(number, nullptr);
            number->SetDouble(value);
        });
    }
    // Receives the text measuring; painting goes to a separate recorder in each test, so measuring
    // cannot disturb its call counts.
    CKVRecordingGraphics measure;
};

// --- the walk by sections ---------------------------------------------------------------------

struct WalkCase {
    const char* name;
    std::vector<int32_t> kinds;
    // The sections the walk accepts, in order; empty when even the first one does not qualify.
    std::vector<CZRDVectorDrawing::SectionKind> sections;
};

class VectorDrawingWalk : public ::testing::TestWithParam<WalkCase> {};

// Builds a picture from bare record kinds, since the order of kinds is all these cases vary. In
// "second_without_begin" the record after the first section end is a group begin, so the walk
// stops with one section.
TEST_P(VectorDrawingWalk, SectionsAreClassifiedAndTheWalkStopsAtOneThatDoesNotQualify) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder b(*drawing);
    for (int32_t kind : GetParam().kinds) {
        b.Record(kind);
    }
    std::vector<CZRDVectorDrawing::SectionKind> kinds;
    for (const auto& section : drawing->GetSections()) {
        kinds.push_back(section.kind);
    }
    EXPECT_EQ(kinds, GetParam().sections);
}

using K = CZRDVectorDrawing;
// Within a section a text beats a raster and a raster beats a group, whatever their order. A
// section with attributes alone is listed as skipped, and one without an end record is not listed
// at all.
INSTANTIATE_TEST_SUITE_P(
    Pictures, VectorDrawingWalk,
    ::testing::Values(
        WalkCase{"geometry",
                 {kVFSBegin, kVFPen, kVFGBegin, kVFGStart, kVFGEnd, kVFSEnd},
                 {K::kGeometry}},
        // The first section may start with any record; it is not read as an attribute.
        WalkCase{"first_record_any_kind", {kVFPen, kVFGBegin, kVFSEnd}, {K::kGeometry}},
        WalkCase{"text_before_group", {kVFSBegin, kVFText, kVFGBegin, kVFSEnd}, {K::kText}},
        WalkCase{"clip_then_group_then_raster",
                 {kVFSBegin, kVFClip, kVFGBegin, kVFRaster, kVFSEnd},
                 {K::kRaster}},
        WalkCase{"text_wins_over_raster", {kVFSBegin, kVFRaster, kVFText, kVFSEnd}, {K::kText}},
        WalkCase{"attributes_only", {kVFSBegin, kVFPen, kVFSEnd}, {K::kSkipped}},
        WalkCase{"no_end", {kVFSBegin, kVFGBegin, kVFGEnd}, {}},
        WalkCase{"second_without_begin",
                 {kVFSBegin, kVFGBegin, kVFSEnd, kVFGBegin, kVFSEnd},
                 {K::kGeometry}},
        WalkCase{"three_sections",
                 {kVFSBegin, kVFGBegin, kVFSEnd, kVFSBegin, kVFText, kVFSEnd, kVFSBegin, kVFRaster,
                  kVFSEnd},
                 {K::kGeometry, K::kText, K::kRaster}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- playback -----------------------------------------------------------------------------

// One stroked line with no pen in the picture.
void StrokedLine(CZRDVectorFormat& picture) {
    // The two Group arguments are fill and stroke, in that order, so this line is stroked and not
    // filled.
    PictureBuilder(picture).Section().Group(false, true).Start(0, 0).Line(40, 0).GroupEnd().End();
}

struct PenCase {
    const char* name;
    bool selected;
    uint32_t color;
};

class VectorDrawingPen : public ::testing::TestWithParam<PenCase> {};

// Colour 1 of the style draws the line normally, and colour 2 replaces it while the drawing is
// selected.
TEST_P(VectorDrawingPen, WithoutAPenInThePictureTheStylesPenDraws) {
    VectorKernel k;
    k.SetStyleColor(1, kRed);
    k.SetStyleColor(2, kBlue);
    CZRDVectorDrawing* drawing = k.NewVector();
    StrokedLine(*drawing);
    // The selection frame is drawn round the picture's bounds, which are worked out here.
    drawing->RebuildPaths();
    drawing->SetSelected(GetParam().selected);
    CKVRecordingGraphics g;
    drawing->Paint(g);
    const auto strokes = g.Calls("StrokePath");
    // A selected drawing has a second stroke, the frame.
    ASSERT_EQ(strokes.size(), GetParam().selected ? 2u : 1u);
    EXPECT_EQ(Argb(strokes[0]->pen->color), Argb(KV_COLOR(GetParam().color)));
    EXPECT_EQ(g.Count("FillPath"), 0u);
    if (GetParam().selected) {
        // The frame round the picture's bounds, in colour 2.
        EXPECT_EQ(Argb(strokes[1]->pen->color), Argb(KV_COLOR(kBlue)));
        // The frame is the last rectangle added. The line from (0, 0) to (40, 0) has no height, so
        // neither has the frame.
        const RecordedCall* frame = g.Last("AddRectangle");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->args, (std::vector<double>{0, 0, 40, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Selection, VectorDrawingPen,
                         ::testing::Values(PenCase{"not_selected", false, kRed},
                                           PenCase{"selected", true, kBlue}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second section has no pen record of its own, so its stroke must come out with the same
// colour, width and kind as the first.
TEST(VectorDrawing, APenInThePictureDrawsAndCarriesIntoLaterSections) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Pen(kGreen, 2.5, 7)  // a style outside 0-4 plays as dash-dot
        .Group(false, true)
        .Start(0, 0)
        .Line(10, 0)
        .GroupEnd()
        .End()
        .Section()
        .Group(false, true)
        .Start(0, 5)
        .Line(10, 5)
        .GroupEnd()
        .End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    const auto strokes = g.Calls("StrokePath");
    ASSERT_EQ(strokes.size(), 2u);
    for (const RecordedCall* stroke : strokes) {
        EXPECT_EQ(Argb(stroke->pen->color), Argb(KV_COLOR(kGreen)));
        EXPECT_EQ(stroke->pen->width, 2.5);
        EXPECT_EQ(stroke->pen->kind, hmp::ui::kPenDashDot);
    }
}

TEST(VectorDrawing, AGroupWithNeitherFillNorStrokeDrawsNothing) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Group(false, false)
        .Start(0, 0)
        .Line(10, 0)
        .Rect(0, 0, 5, 5)
        .GroupEnd()
        .End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    EXPECT_EQ(g.Count("StrokePath") + g.Count("FillPath"), 0u);
    // The outline is not even sent to the painter, although the figure is still ended.
    EXPECT_EQ(g.Count("AddLine") + g.Count("AddRectangle"), 0u);
    const RecordedCall* end = g.Last("EndFigure");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->args[0], 1.0);  // ended closed
}

struct ShadowCase {
    const char* name;
    // Together with the angle in radians this fixes the offset: distance * cos(pi/4 - angle)
    // across and distance * sin(pi/4 - angle) down fit the cases below. Distance 10 at angle 0
    // gives 10 * 0.7071 = 7.071 both ways.
    double distance;
    double angle;
    double dx, dy;  // the shadow's offset; no shadow when both are 0
};

class VectorDrawingShadow : public ::testing::TestWithParam<ShadowCase> {};

// With a shadow the figure is painted twice, first grey and shifted, then in its own brush, so
// fills and strokes both come to 2.
TEST_P(VectorDrawingShadow, TheShadowIsFilledAndStrokedUnderItsOffsetFirst) {
    const ShadowCase& c = GetParam();
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Brush(kGreen)
        .Shadow(kGrey, c.angle, c.distance)
        .Group(true, true)
        .Start(10, 10)
        .Rect(10, 10, 30, 20)
        .GroupEnd()
        .End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    const auto fills = g.Calls("FillPath");
    const bool shadow = c.dx != 0.0 || c.dy != 0.0;
    ASSERT_EQ(fills.size(), shadow ? 2u : 1u);
    ASSERT_EQ(g.Count("StrokePath"), shadow ? 2u : 1u);
    // The figure's own fill comes last in both cases, hence back() and not an index.
    EXPECT_EQ(Argb(fills.back()->brush->color1), Argb(KV_COLOR(kGreen)));
    // The transform pushed for the shadow must be popped again, or the figure and whatever follows
    // it would be shifted as well.
    EXPECT_EQ(g.TransformDepth(), 0u);
    if (!shadow) {
        EXPECT_EQ(g.Count("Translate"), 0u);
        return;
    }
    EXPECT_EQ(Argb(fills[0]->brush->color1), Argb(KV_COLOR(kGrey)));
    const RecordedCall* move = g.Last("Translate");
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->args[0], c.dx, 1e-9);
    EXPECT_NEAR(move->args[1], c.dy, 1e-9);
    // The shadow's fill comes before the figure's, inside a pushed transform.
    const std::vector<std::string> names = g.Names();
    const auto push = std::find(names.begin(), names.end(), "PushTransform");
    const auto first_fill = std::find(names.begin(), names.end(), "FillPath");
    EXPECT_LT(push - names.begin(), first_fill - names.begin());
}

INSTANTIATE_TEST_SUITE_P(Offsets, VectorDrawingShadow,
                         ::testing::Values(ShadowCase{"distance_10_angle_0", 10, 0,
                                                      7.0710678118654755, 7.0710678118654755},
                                           ShadowCase{"distance_0", 0, 0, 0, 0},
                                           // pi/4 - pi/4: straight to the right
                                           ShadowCase{"distance_4_angle_quarter_pi", 4, M_PI / 4, 4,
                                                      0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VectorDrawing, TheStylesShadowDistanceAndAngleApplyWhenThePictureHasNoShadow) {
    VectorKernel k;
    // Attributes 11 and 12 carry the shadow's distance and angle, so 10 and 0 must give the same
    // offset as the first shadow case.
    k.SetStyleNumber(11, 10.0);
    k.SetStyleNumber(12, 0.0);
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Group(true, false)
        .Start(0, 0)
        .Rect(0, 0, 5, 5)
        .GroupEnd()
        .End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    // One fill for the shadow and one for the rectangle; the group has no stroke.
    EXPECT_EQ(g.Count("FillPath"), 2u);
    const RecordedCall* move = g.Last("Translate");
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->args[0], 7.0710678118654755, 1e-9);
}

struct TextCase {
    const char* name;
    double right, bottom;
    bool limit;
    // The call expected for the box. DrawTextBox gets left, top, width and height, so 110 - 10 =
    // 100 and 40 - 20 = 20; without a limit the height is 100000. DrawTextAt gets just the corner,
    // for a width of 0 (right 10) or a height of -20 (bottom 0).
    const char* call;
    std::vector<double> args;
};

class VectorDrawingText : public ::testing::TestWithParam<TextCase> {};

//   the text record's box starts at (10, 20)
TEST_P(VectorDrawingText, TextDrawsInItsBoxOrAtItsCorner) {
    const TextCase& c = GetParam();
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Font(u"Serif", 11, 0x1000)
        .TextColors(kRed)
        .Text(10, 20, c.right, c.bottom, u"Words", c.limit)
        .End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    // Exactly one text call of either sort may be made; otherwise looking up the expected one
    // could hide a second.
    ASSERT_EQ(g.Count("DrawTextBox") + g.Count("DrawTextAt"), 1u);
    const RecordedCall* text = g.Last(c.call);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->args, c.args);
    EXPECT_EQ(text->text, u"Words");
    EXPECT_EQ(Argb(text->brush->color1), Argb(KV_COLOR(kRed)));
    // The font record's 0x1000 is checked where the text is laid out in a box.
    if (std::string(c.call) == "DrawTextBox") {
        EXPECT_EQ(text->flags, 0x1000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, VectorDrawingText,
    ::testing::Values(TextCase{"limited", 110, 40, true, "DrawTextBox", {10, 20, 100, 20}},
                      TextCase{"unlimited", 110, 40, false, "DrawTextBox", {10, 20, 100, 100000}},
                      TextCase{"no_width", 10, 40, true, "DrawTextAt", {10, 20}},
                      TextCase{"negative_height", 110, 0, false, "DrawTextAt", {10, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorDrawing, ATextWithoutAttributesTakesTheStylesFontAndTextColour) {
    VectorKernel k;
    // The picture has no text colour record, so colour 18 of the default style has to show up in
    // the brush.
    k.SetStyleColor(18, kBlue);
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing).Section().Text(0, 0, 50, 20, u"Plain").End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    const RecordedCall* text = g.Last("DrawTextBox");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Argb(text->brush->color1), Argb(KV_COLOR(kBlue)));
    EXPECT_EQ(text->flags, 0u);
}

TEST(VectorDrawing, ARasterTurnsAboutItsCornerByTheAngleInDegrees) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder b(*drawing);
    b.Section();
    // The builder hands back the record itself, so the angle and the bitmap can still be filled in
    // before the section ends.
    VF_RASTER& raster = b.Raster(20, 30, 60, 50, true);
    raster.angle = 0.5;
    auto bitmap = std::make_shared<KVBMContext>();
    bitmap->Create(4, 2);
    raster.SetBitmap(bitmap);
    b.End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    const RecordedCall* turn = g.Last("Rotate");
    ASSERT_NE(turn, nullptr);
    // The angle 0.5 is in radians and Rotate takes degrees. The expected value is 0.5 *
    // 57.29577951309, which differs from 0.5 * 180 / pi = 28.64788975654116 by more than
    // EXPECT_DOUBLE_EQ allows, so this check also pins the conversion factor.
    EXPECT_DOUBLE_EQ(turn->args[0], 28.647889756545);
    const RecordedCall* move = g.Last("Translate");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->args, (std::vector<double>{20, 30}));
    const RecordedCall* draw = g.Last("DrawBitmapContextRect");
    ASSERT_NE(draw, nullptr);
    // The corner (20, 30) has moved into the Translate, so the bitmap is drawn at (0, 0) with the
    // box's size, 60 - 20 = 40 by 50 - 30 = 20.
    EXPECT_EQ(draw->args, (std::vector<double>{0, 0, 40, 20}));
    EXPECT_EQ(g.TransformDepth(), 0u);
}

TEST(VectorDrawing, AnUnstretchedRasterKeepsTheBitmapsSizeAndNoTurnMeansNoTransform) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder b(*drawing);
    b.Section();
    b.Raster(20, 30, 60, 50, false);
    b.End();
    CKVRecordingGraphics g;
    drawing->Paint(g);
    EXPECT_EQ(g.Count("Rotate") + g.Count("PushTransform"), 0u);
    const RecordedCall* draw = g.Last("DrawBitmapContextRect");
    ASSERT_NE(draw, nullptr);
    // With no turn the corner goes straight into the call, and without stretching the width and
    // height are passed as 0 and not as 40 and 20.
    EXPECT_EQ(draw->args, (std::vector<double>{20, 30, 0, 0}));
}

TEST(VectorDrawing, APictureWithoutAFirstSectionPaintsNothingEvenSelected) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    // The section end is left out on purpose: the walk then finds no section, so neither the line
    // nor the selection frame is painted.
    PictureBuilder(*drawing).Section().Group(false, true).Start(0, 0).Line(10, 0).GroupEnd();
    drawing->SetSelected(true);
    CKVRecordingGraphics g;
    drawing->Paint(g);
    EXPECT_TRUE(g.calls.empty());
}

// --- paths, bounds, copies and resizes -----------------------------------------------------------

TEST(VectorDrawingPaths, GroupsByPenWidthAndBoundsThatIncludeTheOrigin) {
    //   section 1: pen 4, a filled rectangle (20,10)-(60,30)       -> group 4, area path
    //   section 2: no pen, a stroked line (30,40)-(90,40)          -> group 4 (carried over)
    //   section 3: pen 2, a filled figure of two records           -> group 2, extra path
    //   section 4: text "Hello" at (5, 50), no width: 30 x 12       -> group 1, area path
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing)
        .Section()
        .Pen(kRed, 4)
        .Group(true, true)
        .Start(20, 10)
        .Rect(20, 10, 60, 30)
        .GroupEnd()
        .End()
        .Section()
        .Group(false, true)
        .Start(30, 40)
        .Line(90, 40)
        .GroupEnd()
        .End()
        .Section()
        .Pen(kRed, 2)
        .Group(true, false)
        .Start(0, 0)
        .Rect(70, 0, 80, 5)
        .Ellipse(70, 0, 80, 5)
        .GroupEnd()
        .End()
        .Section()
        .Text(5, 50, 5, 50, u"Hello")
        .End();
    drawing->RebuildPaths();
    // The right edge 90 is the end of the line and the bottom 62 is the text's top 50 plus its
    // height 12. Nothing visible starts left of 5, so the left edge 0 comes from the origin.
    EXPECT_TRUE(SameRect(drawing->GetPictureBounds(), CZRRect(0, 0, 90, 62)));
    const auto& groups = drawing->GetPathGroups();
    // Four sections give three groups, because the second has no pen and joins the group of width
    // 4.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->width, 4);
    EXPECT_FALSE(groups[0]->area->IsEmpty());
    EXPECT_FALSE(groups[0]->outline->IsEmpty());
    // A pen of width 4 reaches 2 to each side of the line at y = 40, so 41.9 is just inside the
    // band that ends at 42.
    EXPECT_TRUE(groups[0]->outline->HitTest(CZRPoint(60, 41.9)));  // band of 4 round the line
    EXPECT_EQ(groups[1]->width, 2);
    EXPECT_TRUE(groups[1]->area->IsEmpty());
    // A filled figure made of two records is kept as an extra path, and the group's area path
    // stays empty.
    EXPECT_EQ(groups[1]->extras.size(), 1u);
    // The text goes to width 1 and does not take over the pen width 2 of the section before it.
    EXPECT_EQ(groups[2]->width, 1);
    EXPECT_TRUE(SameRect(groups[2]->area->GetBounds(), CZRRect(5, 50, 35, 62)));
}

TEST(VectorDrawingPaths, ACopyTakesTheSizeOfItsPicturesBoundsWhichIncludeTheOrigin) {
    VectorKernel k;
    CZRDVectorDrawing* source = k.NewVector(0, 0, 5, 5);
    PictureBuilder(*source)
        .Section()
        .Pen(kRed, 3)
        .Group(true, true)
        .Start(10, 10)
        .Rect(10, 10, 50, 30)
        .GroupEnd()
        .End();
    CZRDVectorDrawing* copy = nullptr;
    k.InBracket([&] { copy = dynamic_cast<CZRDVectorDrawing*>(source->Clone()); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRecordCount(), source->GetRecordCount());
    // Neither the source's size of 5 nor the rectangle's width of 40 is taken: the bounds run from
    // the origin to (50, 30).
    EXPECT_EQ(copy->GetSize().cx, 50);
    EXPECT_EQ(copy->GetSize().cy, 30);

    // A picture left of and below the origin: the bounds still reach (0, 0).
    CZRDVectorDrawing* wide = k.NewVector();
    PictureBuilder(*wide)
        .Section()
        .Group(true, false)
        .Start(0, 0)
        .Rect(-20, 5, 30, 40)
        .GroupEnd()
        .End();
    k.InBracket([&] { copy->CopyFrom(*wide); });
    // The copy replaced the picture it held.
    EXPECT_EQ(copy->GetRecordCount(), wide->GetRecordCount());
    // The width is 30 - (-20) = 50, as before. The height changes from 30 to 40, since the bounds
    // start at 0 and not at the rectangle's top of 5.
    EXPECT_EQ(copy->GetSize().cx, 50);
    EXPECT_EQ(copy->GetSize().cy, 40);
}

TEST(VectorDrawingPaths, ResizingScalesThePictureByTheChange) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector(0, 0, 100, 50);
    PictureBuilder(*drawing)
        .Section()
        .Group(true, true)
        .Start(10, 5)
        .Rect(10, 5, 90, 45)
        .Poly({{0, 0}, {100, 50}})
        .GroupEnd()
        .End()
        .Section()
        .Text(10, 20, 60, 40, u"x")
        .End();
    // The factors are new size over old size: 200 / 100 = 2 across and 50 / 50 = 1 down. The x
    // values of the records double, and the y values stay.
    k.InBracket([&] { drawing->ResizePicture(CZRSize(200, 50)); });
    EXPECT_EQ(drawing->GetSize().cx, 200);
    // Records are numbered across sections, with section and group marks counted: 0 and 1 open, 2
    // is the start point, 3 this rectangle, 4 the polyline, 5 and 6 close, 7 opens the second
    // section and 8 is the text.
    auto* rect = dynamic_cast<VF_RECT*>(drawing->GetRecord(3));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->rect.ToRect().left, 20);
    EXPECT_EQ(rect->rect.ToRect().right, 180);
    EXPECT_EQ(rect->rect.ToRect().top, 5);
    EXPECT_EQ(rect->rect.ToRect().bottom, 45);
    EXPECT_EQ(XY(dynamic_cast<VF_GSTART*>(drawing->GetRecord(2))->point), XY(20, 5));
    EXPECT_EQ(XY(dynamic_cast<VF_POLYLINE*>(drawing->GetRecord(4))->points[1]), XY(200, 50));
    auto* text = dynamic_cast<VF_TEXT*>(drawing->GetRecord(8));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.right, 120);
    EXPECT_EQ(text->rect.bottom, 40);
    // The paths follow.
    EXPECT_EQ(drawing->GetPictureBounds().right, 200);

    // The same size again changes nothing.
    k.InBracket([&] { drawing->ResizePicture(CZRSize(200, 50)); });
    // Scaling by 2 once more would have given 360.
    EXPECT_EQ(rect->rect.right, 180);
}

TEST(VectorDrawingZones, HitsAndSearchesGoByTheBoundingRectangle) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector(10, 10, 20, 20);
    EXPECT_EQ(drawing->HitTest(CZRPoint(15, 15)), drawing);
    EXPECT_EQ(drawing->HitTest(CZRPoint(5, 15)), nullptr);
    // The drawing covers 10 to 30 both ways, so a search starting at 30 still meets its edge and
    // one starting at 31 does not.
    EXPECT_EQ(drawing->CollectZonesInRect(CZRRect(30, 30, 40, 40)).size(), 1u);  // edges touch
    EXPECT_TRUE(drawing->CollectZonesInRect(CZRRect(31, 31, 40, 40)).empty());
    k.InBracket([&] { drawing->SetVisible(false); });
    // A hidden drawing is found neither by a point nor by a rectangle that covers it.
    EXPECT_EQ(drawing->HitTest(CZRPoint(15, 15)), nullptr);
    EXPECT_TRUE(drawing->CollectZonesInRect(CZRRect(0, 0, 40, 40)).empty());

    CZRRect rect(0, 0, 10, 10);
    drawing->AdjustInvalidRect(rect);
    EXPECT_TRUE(SameRect(rect, CZRRect(0, 0, 10, 10)));
    drawing->SetSelected(true);
    drawing->AdjustInvalidRect(rect);
    // While the drawing is selected the rectangle grows by 1 at the left and top and by 5 at the
    // right and bottom; unselected, it was left alone above.
    EXPECT_TRUE(SameRect(rect, CZRRect(-1, -1, 15, 15)));
    // All eight resize handles.
    EXPECT_EQ(drawing->GetZoneCount(), 8);
}

// --- stored form --------------------------------------------------------------------------------

Bytes PictureBytes(CZRDVectorFormat& picture) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    picture.Serialize(archive);
    // Takes the bytes up to the write position, not the whole buffer, which may be larger than
    // what was written.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Returns the first vector drawing in the object table, or null, so it suits kernels that hold a
// single one.
CZRDVectorDrawing* FindVector(DrawingKernel& k) {
    for (const auto& entry : k.Objects().GetObjects()) {
        if (auto* drawing = dynamic_cast<CZRDVectorDrawing*>(entry.second)) {
            return drawing;
        }
    }
    return nullptr;
}

TEST(VectorDrawingStorage, ThePictureIsStoredAfterTheDrawingAndLoadsWithItsPaths) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector(5, 6, 100, 50);
    // The walk stops after the first section; the records behind it are stored all the same.
    PictureBuilder(*drawing)
        .Section()
        .Group(true, true)
        .Start(0, 0)
        .Rect(0, 0, 70, 30)
        .GroupEnd()
        .End();
    // These records must come back too, although they add no section to the walk.
    FillEveryKind(*drawing);
    const Bytes picture = PictureBytes(*drawing);
    const Bytes saved = k.Save();
    // The picture's bytes close the drawing's stored form.
    ASSERT_NE(std::search(saved.begin(), saved.end(), picture.begin(), picture.end()), saved.end());

    VectorKernel again;
    ASSERT_TRUE(again.Load(saved));
    CZRDVectorDrawing* loaded = FindVector(again);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(PictureBytes(*loaded), picture);
    EXPECT_EQ(loaded->GetOrigin().x, 5);
    // No RebuildPaths call is made here, so loading must have built the paths. The right bound 70
    // comes from the rectangle in the first section alone.
    EXPECT_FALSE(loaded->GetPathGroups().empty());
    EXPECT_EQ(loaded->GetPictureBounds().right, 70);
    // Its own stored form again holds the same picture.
    const Bytes stored = Store(*loaded);
    EXPECT_NE(std::search(stored.begin(), stored.end(), picture.begin(), picture.end()),
              stored.end());
}

TEST(VectorDrawingStorage, AnUnknownRecordKindFailsTheLoadAndTheKernelStaysAsItWas) {
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector();
    PictureBuilder(*drawing).Section().Group(false, true).Start(0, 0).Line(10, 0).GroupEnd().End();
    const Bytes picture = PictureBytes(*drawing);
    Bytes saved = k.Save();
    auto at = std::search(saved.begin(), saved.end(), picture.begin(), picture.end());
    // The next line writes at a fixed distance from this position, so the search must have
    // succeeded.
    ASSERT_NE(at, saved.end());
    *(at + 76) = 22;  // the first record's kind

    VectorKernel target;
    // The target starts with a drawing of its own, so a load that clears or half fills the kernel
    // before failing changes the bytes compared at the end.
    target.NewVector(1, 1, 10, 10);
    const Bytes before = target.Save();
    EXPECT_FALSE(target.Load(saved));
    EXPECT_EQ(target.Save(), before);
}

// --- the picture for a person to look at -----------------------------------------------------

TEST(VectorDrawingPicture, AFigureWithItsShadowATextBoxATurnedBitmapAndTheSelection) {
    //   a filled and stroked arrow-like figure with a grey shadow down-right, a blue ellipse,
    //   a text box under them, a 40 x 30 bitmap of four colour bands turned by 0.3, and the
    //   selection frame round the picture's bounds
    VectorKernel k;
    CZRDVectorDrawing* drawing = k.NewVector(20, 20, 360, 260);
    PictureBuilder b(*drawing);
    b.Section()
        .Pen(0xFF503010, 3)
        .Brush(0xFF40C0F0)
        .Shadow(0xFFA0A0A0, 0.0, 8)
        .Group(true, true)
        .Start(20, 20)
        .Poly({{20, 20}, {160, 20}, {200, 70}, {160, 120}, {20, 120}, {60, 70}, {20, 20}})
        .GroupEnd()
        .End();
    // A shadow record with distance 0 means that no shadow is drawn for the ellipse.
    b.Section()
        .Pen(0xFF802000, 2)
        .Brush(0xFFF0B060)
        .Shadow(0xFFA0A0A0, 0.0, 0)
        .Group(true, true)
        .Start(230, 20)
        .Ellipse(230, 20, 330, 100)
        .GroupEnd()
        .End();
    b.Section()
        .Font(u"DejaVu Sans", 12)
        .TextColors(0xFF202020)
        .Text(20, 150, 200, 230, u"A recorded picture: figure, shadow, text and a turned bitmap.")
        .End();
    b.Section();
    VF_RASTER& raster = b.Raster(250, 150, 330, 210, true);
    raster.angle = 0.3;
    std::vector<uint32_t> pixels(40 * 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t bands[4] = {0xFFE04040, 0xFF40B040, 0xFF4060E0, 0xFFE0C020};
            // Column x falls into band x / 10, so columns 0 to 9 take the first colour and 30 to
            // 39 the fourth.
            pixels[static_cast<size_t>(y * 40 + x)] = bands[x / 10];
        }
    }
    auto bitmap = std::make_shared<KVBMContext>();
    // These pixels are 0xAARRGGBB, unlike the 0xAABBGGRR of the pen and brush colours: the third
    // band 0xFF4060E0 is expected back as red 0x40, green 0x60 and blue 0xE0.
    bitmap->CreateFromPixels(40, 30, pixels.data());
    raster.SetBitmap(bitmap);
    b.End();
    drawing->RebuildPaths();
    drawing->SetSelected(true);

    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it is gone before the image is saved and its
        // pixels are read.
        CKVGdiPlusDraw g(&image);
        g.SetAntialias(true);
        // Draw places the picture at the drawing's origin (20, 20), which is why the pixel checks
        // add 20 to picture coordinates.
        drawing->Draw(g, nullptr);
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(
        image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("vector-drawing.png")));

    // Figure fill, its shadow below-right of the lower point, the ellipse, the bitmap's middle.
    EXPECT_EQ(image.pixelColor(20 + 100, 20 + 70), QColor(0xF0, 0xC0, 0x40));
    // The figure ends at y = 120, or 121.5 with its pen of width 3. Its shadow lies 8 * 0.7071 =
    // 5.66 lower and so reaches past 125, which leaves 123 in the shadow alone.
    EXPECT_EQ(image.pixelColor(20 + 100, 20 + 123), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(image.pixelColor(20 + 280, 20 + 60), QColor(0x60, 0xB0, 0xF0));
    // The bitmap's point (50, 30) of its 80 x 60 box, turned by 0.3 about (250, 150): the
    // third band.
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    // The usual rotation formula, shifted by the corner and the origin: x is 270 + 47.8 - 8.9 =
    // 308.9 and y is 170 + 14.8 + 28.7 = 213.4, cut to pixel (308, 213). The bitmap is stretched
    // from 40 to 80 across, so x = 50 reads column 25, and 25 / 10 is band 2 counting from 0.
    const QColor band = image.pixelColor(static_cast<int>(20 + 250 + 50 * c - 30 * s),
                                         static_cast<int>(20 + 150 + 50 * s + 30 * c));
    // A tolerance is allowed here because the bitmap is both stretched and turned, which can blend
    // neighbouring pixels.
    EXPECT_NEAR(band.red(), 0x40, 8);
    EXPECT_NEAR(band.green(), 0x60, 8);
    EXPECT_NEAR(band.blue(), 0xE0, 8);
    // Above the picture's bounds nothing is drawn.
    EXPECT_EQ(image.pixelColor(200, 5), QColor(Qt::white));
}

}  // namespace
}  // namespace hmp::drawing::test
