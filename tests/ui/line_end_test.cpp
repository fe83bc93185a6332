/*
 * Draws line ends into a recording graphics object instead of a real surface and checks the calls
 * it received. DrawLineEnd fills the recorder, Paints groups the flat call list into fills and
 * strokes with their paths, and ExpectLine and ExpectCircle compare the coordinates. Expected
 * positions are table points times kLineEndScale, turned by the angle and moved to the tip, with y
 * growing downwards. The paints point into the recorder's call list, so a recorder has to outlive
 * the paints taken from it.
 */
#include "ui/graphics/line_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/recording_graphics.h"

namespace {

using hmp::test::CKVRecordingGraphics;
using hmp::test::RecordedCall;

// One fill or stroke with the path it painted: the AddLine and AddEllipse calls since the
// BeginPath before it.
struct Paint {
    // Tells a filled shape from a stroked one, which the path alone does not show.
    std::string op;  // "FillPath" or "StrokePath"
    // Points into the recorder's calls and gives access to the brush or pen of the paint.
    const RecordedCall* call = nullptr;
    std::vector<const RecordedCall*> path;
};

// Replays the recorded calls in order and keeps the current path as it goes. Calls of other names
// are passed over, so state changes between the paints do not disturb the result.
std::vector<Paint> Paints(const CKVRecordingGraphics& g) {
    std::vector<Paint> paints;
    std::vector<const RecordedCall*> path;
    for (const RecordedCall& call : g.calls) {
        if (call.name == "BeginPath") {
            // Without this, a spoke's path would also hold the spokes drawn before it, and the
            // checks for one segment per path would fail.
            path.clear();
        } else if (call.name == "AddLine" || call.name == "AddEllipse") {
            path.push_back(&call);
        } else if (call.name == "FillPath" || call.name == "StrokePath") {
            // The path is copied and not cleared, so a fill and a stroke after the same BeginPath
            // would both list the same segments.
            paints.push_back({call.name, &call, path});
        }
    }
    return paints;
}

// Expected positions as plain pairs, so that the case tables can be written with nested braces.
struct Point {
    double x;
    double y;
};

// Direction counts: a segment recorded from end to start fails. The tolerance of 0.01 fits
// expected values written with two decimals, such as 109.06 for 100 + 30 * 0.302. A failed ASSERT
// leaves this helper but not the calling test.
void ExpectLine(const RecordedCall* line, Point from, Point to, const std::string& what) {
    ASSERT_EQ(line->name, "AddLine") << what;
    EXPECT_NEAR(line->args[0], from.x, 0.01) << what;
    EXPECT_NEAR(line->args[1], from.y, 0.01) << what;
    EXPECT_NEAR(line->args[2], to.x, 0.01) << what;
    EXPECT_NEAR(line->args[3], to.y, 0.01) << what;
}

// The centre and radius of an AddEllipse call on a circle's bounding square.
void ExpectCircle(const RecordedCall* ellipse, Point centre, double radius) {
    // Checked first because the arguments mean something else for a line: there the last two are
    // an end point, here they are a width and a height.
    ASSERT_EQ(ellipse->name, "AddEllipse");
    EXPECT_NEAR(ellipse->args[2], 2 * radius, 0.01);
    EXPECT_NEAR(ellipse->args[3], 2 * radius, 0.01);
    // The first two arguments are the corner of the bounding square, so the radius is added to
    // reach the centre. A circle of radius 7.55 around (107.55, 100) is recorded with the corner
    // (100, 92.45) and the size 15.1.
    EXPECT_NEAR(ellipse->args[0] + radius, centre.x, 0.01);
    EXPECT_NEAR(ellipse->args[1] + radius, centre.y, 0.01);
}

// The marker's colour. It differs from the pen's blue, so a colour check shows which of the two
// was used.
KV_COLOR Red() {
    KV_COLOR red;
    KV_COLOR::FromRGB(red, 0xFF0000FF);
    return red;
}

// Dashed and blue on purpose: a stroke has to keep the width and the dash kind of this pen while
// its colour is replaced.
CKVPen BluePen(double width) {
    return CKVPen(KV_COLOR(0xFFFF0000), width, hmp::ui::kPenDash);
}

}  // namespace

// The fill takes a solid brush in the marker's colour and nothing of the pen. The path holds two
// of the triangle's three edges; no edge back to the tip is recorded for a fill.
TEST(LineEnd, FilledTriangleAtAngleZero) {
    CKVRecordingGraphics g;
    DrawLineEnd(g, 100, 100, 2, 0, Red(), BluePen(1));
    const std::vector<Paint> paints = Paints(g);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].op, "FillPath");
    ASSERT_EQ(paints[0].path.size(), 2u);
    ExpectLine(paints[0].path[0], {100, 100}, {109.06, 109.06}, "first edge");
    ExpectLine(paints[0].path[1], {109.06, 109.06}, {109.06, 90.94}, "second edge");
    const CKVBrush& brush = *paints[0].call->brush;
    EXPECT_EQ(brush.kind, hmp::ui::kBrushSolid);
    EXPECT_TRUE(brush.color1.IsEqual(Red()));
}

// A table point (x, y) goes to (x cos t - y sin t, x sin t + y cos t). At 90 degrees (30, 30)
// becomes (-30, 30), which scaled and moved to the tip is (90.94, 109.06). At 45 degrees it
// becomes (0, 42.43), giving (100, 112.81). The angle -90 has to give the same points as 270.
TEST(LineEnd, AngleTurnsTheTableClockwiseAboutTheTip) {
    // Marker 1: spokes from the tip to table points (30, 30) and (30, -30).
    const struct {
        int32_t angle;
        Point a;
        Point b;
    } cases[] = {
        {0, {109.06, 109.06}, {109.06, 90.94}}, {90, {90.94, 109.06}, {109.06, 109.06}},
        {180, {90.94, 90.94}, {90.94, 109.06}}, {270, {109.06, 90.94}, {90.94, 90.94}},
        {-90, {109.06, 90.94}, {90.94, 90.94}}, {45, {100, 112.81}, {112.81, 100}},
    };
    for (const auto& c : cases) {
        CKVRecordingGraphics g;
        DrawLineEnd(g, 100, 100, 1, c.angle, Red(), BluePen(1.5));
        const std::vector<Paint> paints = Paints(g);
        const std::string what = "angle " + std::to_string(c.angle);
        ASSERT_EQ(paints.size(), 2u) << what;
        for (const Paint& paint : paints) {
            EXPECT_EQ(paint.op, "StrokePath") << what;
            // Spokes are stroked one by one, each after its own BeginPath, not as one joined path.
            ASSERT_EQ(paint.path.size(), 1u) << what;
            // The line's pen with the marker's colour.
            EXPECT_TRUE(paint.call->pen->color.IsEqual(Red())) << what;
            EXPECT_EQ(paint.call->pen->width, 1.5) << what;
            EXPECT_EQ(paint.call->pen->kind, hmp::ui::kPenDash) << what;
        }
        // The paints come in table order, so the first spoke is the one to (30, 30).
        ExpectLine(paints[0].path[0], {100, 100}, c.a, what);
        ExpectLine(paints[1].path[0], {100, 100}, c.b, what);
    }
}

// The centre lies one radius from the tip in the direction of the angle, so the circle's edge
// passes through the tip whichever way the line runs.
TEST(LineEnd, CirclesTouchTheTip) {
    const double r = 25 * hmp::ui::kLineEndScale;
    // Pins the scale itself, since the cases below compute their expected values from it: 7.55 /
    // 25 is 0.302, and the tolerance allows about 0.0002 either way.
    EXPECT_NEAR(r, 7.55, 0.005);
    const struct {
        int32_t marker;
        int32_t angle;
        const char* op;
        Point centre;
    } cases[] = {
        {12, 0, "FillPath", {100 + r, 100}},
        {13, 0, "StrokePath", {100 + r, 100}},
        {12, 90, "FillPath", {100, 100 + r}},
        {13, 180, "StrokePath", {100 - r, 100}},
    };
    for (const auto& c : cases) {
        CKVRecordingGraphics g;
        DrawLineEnd(g, 100, 100, c.marker, c.angle, Red(), BluePen(1));
        const std::vector<Paint> paints = Paints(g);
        ASSERT_EQ(paints.size(), 1u) << c.marker;
        EXPECT_EQ(paints[0].op, c.op) << c.marker;
        ASSERT_EQ(paints[0].path.size(), 1u);
        ExpectCircle(paints[0].path[0], c.centre, r);
    }
}

TEST(LineEnd, DiscWithOutlineClosesTheOutlineOnItsFirstPoint) {
    // Marker 48: a disc of radius 25 whose centre is 55 back from the tip, then the outline
    // through (0, 0) (40, 10) (10, -25) (40, 10) (10, 25) (40, 10) and back to the tip.
    CKVRecordingGraphics g;
    // With the tip at the origin and angle 0, an expected point is just the table point times the
    // scale.
    DrawLineEnd(g, 0, 0, 48, 0, Red(), BluePen(1));
    const std::vector<Paint> paints = Paints(g);
    const double k = hmp::ui::kLineEndScale;
    // One fill for the disc and six strokes for the six outline points.
    ASSERT_EQ(paints.size(), 7u);
    EXPECT_EQ(paints[0].op, "FillPath");
    ExpectCircle(paints[0].path[0], {55 * k, 0}, 25 * k);
    const Point outline[] = {{0, 0},           {40 * k, 10 * k}, {10 * k, -25 * k},
                             {40 * k, 10 * k}, {10 * k, 25 * k}, {40 * k, 10 * k}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(paints[1 + i].op, "StrokePath");
        ASSERT_EQ(paints[1 + i].path.size(), 1u);
        // The modulo joins the last point to the first: segment 5 runs from outline[5] to
        // outline[0], the tip.
        ExpectLine(paints[1 + i].path[0], outline[i], outline[(i + 1) % 6],
                   "segment " + std::to_string(i));
    }
}

// The counts depend on the marker's kind and its number of points, not on the position or angle.
// The pen has to have a width above zero here, because a pen of width zero drops the strokes.
TEST(LineEnd, EachKindPaintsItsShareOfFillsAndStrokes) {
    // Closed outlines stroke every edge including the closing one; spokes one per point after
    // the hub; discs and rings one circle and an outline when they have points after the first.
    const struct {
        int32_t marker;
        size_t fills;
        size_t strokes;
    } cases[] = {
        {2, 1, 0},   {8, 1, 0},  {1, 0, 2},  {37, 0, 5}, {19, 0, 3},  {7, 0, 8},
        {35, 0, 18}, {12, 1, 0}, {13, 0, 1}, {47, 0, 7}, {58, 1, 16}, {59, 0, 5},
    };
    for (const auto& c : cases) {
        CKVRecordingGraphics g;
        DrawLineEnd(g, 10, 20, c.marker, 30, Red(), BluePen(2));
        EXPECT_EQ(g.Count("FillPath"), c.fills) << c.marker;
        EXPECT_EQ(g.Count("StrokePath"), c.strokes) << c.marker;
    }
    // The last edge of a closed outline returns to its first point: marker 19 ends at the tip.
    CKVRecordingGraphics g;
    // Same three corners as the filled marker 2, but here the edge back to the tip is recorded as
    // a stroke of its own.
    DrawLineEnd(g, 100, 100, 19, 0, Red(), BluePen(1));
    const std::vector<Paint> paints = Paints(g);
    ASSERT_EQ(paints.size(), 3u);
    ExpectLine(paints[2].path[0], {109.06, 90.94}, {100, 100}, "closing edge");
}

// Runs through all the numbers that have a shape, 1 to 60. A disc with an outline keeps its disc
// and loses the outline.
TEST(LineEnd, PenOfWidthZeroStrokesNothingButFillsStay) {
    for (int32_t marker = 1; marker <= 60; ++marker) {
        const hmp::ui::LineEndEntry* entry = hmp::ui::LineEnd(marker);
        ASSERT_NE(entry, nullptr);
        CKVRecordingGraphics g;
        DrawLineEnd(g, 50, 50, marker, 45, Red(), BluePen(0));
        EXPECT_EQ(g.Count("StrokePath"), 0u) << marker;
        // The expected fill is read from the table entry's kind, so the test needs no list of
        // filled markers.
        const bool fills =
            entry->kind == hmp::ui::kLineEndFilledPolygon || entry->kind == hmp::ui::kLineEndDisc;
        EXPECT_EQ(g.Count("FillPath"), fills ? 1u : 0u) << marker;
    }
}

// Not even a BeginPath may be recorded. INT32_MIN is included because negating it would overflow.
TEST(LineEnd, NumbersWithoutAShapeDrawNothing) {
    for (const int32_t marker : {0, 61, 62, -1, 1000, INT32_MIN}) {
        CKVRecordingGraphics g;
        DrawLineEnd(g, 50, 50, marker, 0, Red(), BluePen(1));
        EXPECT_TRUE(g.calls.empty()) << marker;
    }
    // The table lookup gives null for 62 and -1. The numbers 0 and 61 are checked here by what
    // they draw, not by their entry.
    EXPECT_EQ(hmp::ui::LineEnd(62), nullptr);
    EXPECT_EQ(hmp::ui::LineEnd(-1), nullptr);
}
